#pragma once
// Lumetra's player window: the video pane, the caption box under it, and a row
// of controls above (Open, Play/Pause, Rewind, Back, Forward, the time display,
// the volume). It owns the script player and runs its passes on a 10 ms timer;
// the player writes the caption, the Next button and the pause notice here.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "tools/lumetra/PlayerClass.h"
#include "tools/lumetra/VideoDemoFile.h"
#include "tools/lumetra/ViewerState.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace mvr::lumetra {

class ActiveMovieControl;
class ClockedTimer;
class VideoHolderWidget;

class frmEdit_Lumetra final : public QWidget, public PlayerView {
public:
    frmEdit_Lumetra(ViewerState& state, ActiveMovieControl& media, QWidget* parent = nullptr);
    ~frmEdit_Lumetra() override;

    // Play or pause the script.
    void button_Play_Click();
    // Rebuilds the player from the script in memory (a running playback is
    // stopped first) and goes to 0.
    void button_UpdateVideo_Click();

    // The window the video is drawn in.
    VideoHolderWidget* VideoOwner() const { return Picture_VideoOwner; }
    PlayerClass* Player() const { return player_.get(); }
    // Who loads a script's video while the script editor is not there.
    void SetScriptLoader(ScriptLoadEditor* loader) { loader_ = loader; }
    // Called when the user closes the window; the program ends there.
    std::function<void()> onUserClose;
    // Opens a script through the script editor when it is shown (true then).
    std::function<bool()> OpenInEditor;
    // Switches the editor's position timers on as the script plays, off as it pauses.
    std::function<void(bool)> SwitchEditorTimers;
    // The caption for a script: "Lumetra [" + its path without extension + "]".
    static QString CaptionFor(const std::string& scriptPath);
    // Asks for a file of the type: the path, or empty.
    std::string OpenFileDialog(const std::string& typeName, const std::string& extension);

    // PlayerView
    void SetCaptionText(const std::string& text) override;
    void SetNextButtonVisible(bool visible) override;
    void SetPauseNoticeVisible(bool visible) override;
    void StartHighlightFlash() override;
    void PlaybackEnded() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void ShowPlayIcon(bool playIcon);
    void button_Open_Click();
    void button_Next_Click();
    void JumpBy(double seconds);
    void Timer3_Timer();
    void TextBackTimer_Timer();
    void PassTimer_Timer();
    double TimelinePos() const;
    double TimelineLength() const;

    ViewerState& state_;
    ActiveMovieControl& media_;
    std::unique_ptr<PlayerClass> player_;
    ScriptLoadEditor* loader_ = nullptr;

    QToolButton* button_Open = nullptr;
    QToolButton* button_Bookmarks = nullptr;
    QToolButton* button_Play = nullptr;
    QToolButton* button_Rewind = nullptr;
    QToolButton* button_Back = nullptr;
    QToolButton* button_Forward = nullptr;
    QWidget* Picture_LCD = nullptr;
    QLabel* Label_LCD = nullptr;
    QLabel* Label1_0 = nullptr;
    QScrollBar* HScroll_Volume = nullptr;
    QPushButton* button_UpdateVideo = nullptr;
    VideoHolderWidget* Picture_VideoOwner = nullptr;
    QWidget* Picture_AutoPaused = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    QPushButton* button_Next = nullptr;
    QWidget* Picture3_0 = nullptr;
    QWidget* Picture3_1 = nullptr;
    ClockedTimer* Timer3 = nullptr;
    ClockedTimer* TextBackTimer = nullptr;
    ClockedTimer* PassTimer = nullptr;
};

}  // namespace mvr::lumetra
