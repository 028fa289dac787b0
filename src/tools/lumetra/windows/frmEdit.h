#pragma once
// Lumetra's script editor ("Editor"): the script as a list of one line per
// event, buttons to add the six kinds of event, delete, move, shift times and
// switch text mode, boxes for the current event's text, value and time, undo
// and redo, the file buttons (New, Open, Save, Save as...), and a small video
// area (path, "...", Load, a position slider, Play/Pause). It exists in both of
// the program's modes, hidden when viewing, and loads every script's video.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tools/lumetra/ScriptEditor.h"
#include "tools/lumetra/VideoDemoFile.h"
#include "tools/lumetra/ViewerState.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace mvr::lumetra {

class ClockedTimer;
class frmEdit_Lumetra;

class frmEdit final : public QWidget, public ScriptLoadEditor {
public:
    // Makes the timeline a new script gets.
    using TimelineFactory = std::function<std::unique_ptr<VideoPosWrapperClass>()>;
    frmEdit(ViewerState& state, frmEdit_Lumetra& player, TimelineFactory newTimeline, QWidget* parent = nullptr);
    ~frmEdit() override;

    // Rewrites the list from the script: one event's line, or the whole list
    // (NoEventID), the list box emptied and the selection forgotten first on request.
    void UpdateList(std::int32_t UpdateSingleEvent, bool ClearList, bool ClearSelection);
    // The file buttons: 0 Save, 1 Open, 2 Save as..., 3 New.
    void Command14_Click(int Index);
    // A new, empty script with no undo or redo.
    void CreateNewFile();
    // Loads the video named in the path box into the player window's pane.
    void LoadVideoButton_Click();
    // Opens the script lru.txt names.
    void LoadLRUFile();
    // The position timers, switched by the player window as the script plays.
    void SwitchPositionTimers(bool on);

    const std::string& CurrentFile() const { return CurrentFile_; }
    ScriptEditor& Editor() { return editor_; }
    // Called after lru.txt was written on a close; the program ends there.
    std::function<void()> onUserClose;

    // ScriptLoadEditor
    void ScriptReplaced() override { UpdateList(NoEventID, true, true); }
    void SetRelativePath(bool relative) override;
    void LoadVideo(const std::string& path) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void UpdateCaption();
    std::optional<std::int32_t> CurrentLineID() const;
    void List1_Click();
    void FillFields(std::int32_t id);
    void Text1_Change();
    void Text2_Change();
    void Text3_Change();
    void Text3UpdateList_Timer();
    void Timer1_Timer();
    void Timer2_Timer();
    void HScroll2_Change(int value);
    void Command16_Click();
    void Command12_Click();
    void SaveAs();
    void StopPlayer();
    // A command over the script, then the whole list rewritten.
    void Changed();

    ViewerState& state_;
    frmEdit_Lumetra& player_;
    TimelineFactory newTimeline_;
    ScriptEditor editor_;
    std::string CurrentFile_;
    double CurrentVideoPos = 0;
    std::int32_t PendingTimeID = NoEventID;
    std::string PendingTimeText;
    bool FillingFields = false;
    bool UpdatingList = false;
    bool SettingSlider = false;

    QListWidget* List1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QCheckBox* check_RelativePath = nullptr;
    QScrollBar* HScroll2 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    ClockedTimer* Timer1 = nullptr;
    ClockedTimer* Timer2 = nullptr;
    ClockedTimer* Text3UpdateList = nullptr;
};

}  // namespace mvr::lumetra
