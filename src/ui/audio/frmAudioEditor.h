#pragma once
// The audio editor window of one audio channel: the editor (AudioEditorModel)
// as the client widget of a child window of the main window's frame. It builds
// the controls at their design places, makes a widget for every element the
// editor loads (lane captions and lines, grid lines, ruler ticks and labels,
// mark shapes and labels, drag outlines, the play cursor and the take band)
// and for every clip view, mirrors the editor's state into them, and feeds the
// editor the user's acts: toolbar clicks, box choices, scrolling, resizing,
// mouse releases on the lanes, keys, the shared popup menus' choices and the
// volume dialog's answer.
//
// It lives as long as its channel: the user's close only hides its frame; the
// frame goes when the channel releases the editor, or with the main frame.

#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/editor/AudioEditorModel.h"
#include "ui/audio/AudioEditorWindows.h"

class QComboBox;
class QFrame;
class QLabel;
class QMdiArea;
class QScrollBar;

namespace mvr {

namespace controls {
class CoolToolBar;
}
class frmAudioEditor;
class frmSetVol;
class WavViewCtrl;

// The child window of the frame that holds one audio editor.
// (Neither class declares signals: no meta-object of their own, so their header
// never meets the events editor's colour type in one generated unit.)
class frmAudioEditorFrame : public QMdiSubWindow {
public:
    explicit frmAudioEditorFrame(QWidget* parent = nullptr);
    ~frmAudioEditorFrame() override;
    frmAudioEditor* Editor() const { return editor_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class frmAudioEditor;
    friend std::unique_ptr<AudioEditorView> CreateAudioEditorWindow(QMdiArea*, bool);
    frmAudioEditor* editor_ = nullptr;
};

class frmAudioEditor : public QWidget, public AudioEditorModel {
public:
    // The design size of the client area.
    static constexpr int kClientWidth = 760, kClientHeight = 523;

    explicit frmAudioEditor(QWidget* parent = nullptr);
    ~frmAudioEditor() override;

    // AudioEditorView's window calls.
    void SetCaption(const std::string& NewCaption) override;
    void ShowEditor() override;
    // Counts the full redraws (for the merged redraw after resizes).
    void UpdateView() override;
    std::int32_t UpdateViewCalls = 0;

    QSize sizeHint() const override { return {kClientWidth, kClientHeight}; }

    // The frame window (nullptr once it has gone).
    frmAudioEditorFrame* Frame() const { return frame_; }
    // The widget of an element (nullptr when not loaded) and of a clip view.
    QWidget* ElementWidget(AudioElement Kind, std::int32_t I = 0) const;
    WavViewCtrl* WavViewWidget(std::int32_t N) const;
    // An element's object name: the array's name and "_" and the index, or the
    // single shape's name.
    static QString ElementName(AudioElement Kind, std::int32_t I);

    // The controls, by their names.
    controls::CoolToolBar* CoolToolBar1() const { return toolbar_; }
    QComboBox* Combo1() const { return combo1_; }
    QComboBox* Combo2() const { return combo2_; }
    QComboBox* Combo3() const { return combo3_; }
    QScrollBar* HScroll1Bar() const { return hscroll_; }
    QScrollBar* VScroll1Bar() const { return vscroll_; }
    QWidget* Picture1() const { return picture1_; }
    QWidget* Picture2() const { return picture2_; }
    QWidget* Picture3() const { return picture3_; }
    QWidget* Picture4() const { return picture4_; }
    QWidget* Picture5() const { return picture5_; }
    QTimer* ScrollTimer() { return &scrollTimer_; }
    QTimer* UpdateViewTimer() { return &updateViewTimer_; }
    // The open volume dialog (nullptr when none).
    frmSetVol* VolumeDialog() const;

protected:
    // ---- The editor's hooks ----
    void ElementLoaded(AudioElement Kind, std::int32_t I) override;
    void ElementChanged(AudioElement Kind, std::int32_t I) override;
    WavViewLogic* NewWavView(std::int32_t N) override;
    void ZoomBoxesChanged() override;
    void MarksBoxChanged() override;
    void ScrollBarsChanged() override;
    void LayoutChanged() override;
    void Picture4Moved() override;
    std::int32_t TextWidth(AudioEditorFont Font, const std::string& Text) const override;
    void StartScrollTimer() override;
    void StopScrollTimer() override;
    void RestartUpdateViewTimer() override;
    void StopUpdateViewTimer() override;
    void PopupLaneMenu(const std::string& TakeCaption, bool TakeChecked) override;
    void PopupAlignMenu(std::int32_t CheckedItem) override;
    void PopupClipMenu() override;
    void OpenVolumeDialog(std::int32_t ScreenX, std::int32_t ScreenY) override;
    void EnableMainWindowsAfterDialog() override;
    std::pair<std::int32_t, std::int32_t> PointerOnScreen() const override;
    void DialogClosed() override;
    void EndPreview() override;
    void StartPreview(std::uint32_t Stream, std::int32_t LengthMs) override;

    // ---- Qt events ----
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class frmAudioEditorFrame;
    friend std::unique_ptr<AudioEditorView> CreateAudioEditorWindow(QMdiArea*, bool);
    void BuildControls();
    void BuildToolbar();
    // The lane surface's mouse: a release runs MouseUp, then Click when the
    // press was on it too.
    void LaneMouseRelease(QMouseEvent* event);
    // Mirrors without raising the controls' own change handlers.
    void MirrorScrollBar(QScrollBar* bar, const EditorScrollBar& state);
    void MirrorElement(AudioElement Kind, std::int32_t I);
    QWidget* ParentOf(AudioElement Kind) const;
    // Pops a shared menu up at the pointer; Chosen gets the choice, -1 when the
    // menu closed without one.
    void PopupShared(int Which, void (AudioEditorModel::*Chosen)(std::int32_t));

    frmAudioEditorFrame* frame_ = nullptr;
    controls::CoolToolBar* toolbar_ = nullptr;
    QWidget* line5_ = nullptr;
    QWidget* line1_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QComboBox* combo3_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label4_ = nullptr;
    QWidget* picture2_ = nullptr;
    QWidget* picture3_ = nullptr;
    QWidget* line2_ = nullptr;
    QFrame* picture1_ = nullptr;
    QWidget* viewport_ = nullptr;  // Picture1's inside, which clips the lanes
    QWidget* picture4_ = nullptr;
    QWidget* picture5_ = nullptr;
    QScrollBar* vscroll_ = nullptr;
    QScrollBar* hscroll_ = nullptr;
    QTimer scrollTimer_;
    QTimer updateViewTimer_;
    std::array<std::vector<QWidget*>, kAudioElementKinds> widgets_;
    std::array<std::vector<std::uint64_t>, kAudioElementKinds> zorders_;
    std::vector<WavViewCtrl*> wavWidgets_;
    QPointer<frmSetVol> volumeDialog_;
    bool mirroring_ = false;
    bool lanePressed_ = false;
};

}  // namespace mvr
