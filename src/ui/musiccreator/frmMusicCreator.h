#pragma once
// The Music Creator window: the arranger of the automatic accompaniment. One
// instance for the whole run, made hidden by the main window at start-up. From
// top to bottom: toolbar and header fields (tempo, song key, zoom), the ruler
// strip (marks, tempo changes, bar numbers, chord ruler), the timeline with one
// lane per Music Creator channel beside its track-panel row, and the help pane
// at the right. What it decides lives in musiccreator/window (arranger::).

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/ViewInterfaces.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/window/ArrangerRuler.h"
#include "ui/musiccreator/window/MCBoxInteraction.h"
#include "ui/musiccreator/window/MCCanvasHost.h"
#include "ui/musiccreator/window/MCChordRuler.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QTextBrowser;

namespace mvr {

namespace controls {
class CoolToolBar;
class wbButton;
}  // namespace controls

class TrackPanelRow;
class MCTrackMenus;

class MCBarMenus;
class MCHelpPane;
class MCSharedMenus;

class frmMusicCreator : public QWidget, public MusicCreatorView, public arranger::ArrangerHost {
    Q_OBJECT
public:
    // DpiX/DpiY: the screen's dots per inch (0: the screen's own).
    explicit frmMusicCreator(QWidget* Owner = nullptr, double DpiX = 0.0, double DpiY = 0.0);
    ~frmMusicCreator() override;

    // ---- MusicCreatorView ----
    void msgPatchChanged(std::int32_t ChannelID, std::int32_t NewPatch) override;
    void msgMuteStatusChanged(std::int32_t ChannelID, bool NewStatus) override;
    void msgSoloStatusChanged(std::int32_t ChannelID, bool NewStatus) override;
    void msgVolumeChanged(std::int32_t ChannelID, std::int32_t NewValue) override;
    void msgUpdateAllPanValues() override;
    void SetTempoText(const std::string& Text) override;
    void Update_View() override;
    void UpdateMarksComboBox() override;
    void UpdatePlayPos(double CurTime, bool AutoScroll) override;
    void View_UpdateMarks() override;
    void ShowNormalAndFocus() override;
    std::int32_t GetMCData_BeatsLength() override;
    void BarNotes_SetChord(std::int32_t BarN, std::int32_t ChordNote, std::int32_t ChordType) override;
    void Bars_AddFreeBars(std::int32_t StartBar, std::int32_t BarTotal) override;
    void Bars_DeleteBars(std::int32_t StartBar, std::int32_t BarTotal) override;
    void View_UpdateTrackList() override;
    void UNDO_SaveToFile(const std::string& FileName) override;
    void UNDO_LoadFromFile(const std::string& FileName) override;
    void SetToolbarButtonCaption(std::int32_t Index, const std::string& Caption) override;
    std::string ToolbarButtonCaption(std::int32_t Index) const;
    void LoadFile_UpdateView() override;
    void SetHelpFile(const std::string& Page) override;
    void LoadHelp_BasedOnChannels() override;
    std::int32_t WindowState() override;
    void ShowAtStartUp(std::int32_t WindowState) override;

    // ---- ArrangerHost ----
    std::int32_t PixelsPerBeat() const override { return pixelsPerBeat_; }
    std::int32_t RulerWidth() const override;
    void SetHScrollRange(std::int32_t Max, bool Enabled) override;
    void ResetForNewSong() override;
    void ShowNewSong() override;

    // ---- Further public members ----
    void msgPanChanged(std::int32_t ChannelID, std::int32_t NewValue);
    void View_UpdateRuleBar();
    void View_UpdateTempoLabels();
    // "+" (0) and "-" (1); the main window's tempo toolbar calls it too.
    void Command4_Click(std::int32_t Index);
    void Disable();
    void EnableAndSetFocus();
    // The add-channel dialog's result: ExitValue 1 = "Add" with DataType the style.
    void frmMC_AddChannelobj_Closed(std::int32_t ExitValue, std::int32_t DataType);
    // The lane whose "Options" button was clicked last (its record index).
    std::int32_t TrackOptionsTarget = -1;
    // Where the ruler was right-clicked, and the mark before it (-1 none).
    double RulerClickBeat = 0.0;
    std::int32_t RulerPrevMarkIndex = -1;
    // The mark whose label was clicked.
    std::int32_t MenuMarkI = -1;
    // Per item of the marks list, its slot in MarksTable.
    std::vector<std::int32_t> MarksComboMap;
    // "Scroll on Playback".
    bool ScrollOnPlayback() const;

    // State the tests and the canvas host read.
    std::int32_t ViewStartBeat() const { return viewStartBeat_; }
    std::int32_t LastPlayPos() const { return lastPlayPos_; }
    // The align-to-grid step and the new events' length in beats, from the set-up menu.
    double GridStep() const { return gridStep_; }
    double NewEventLength() const { return newEventLength_; }
    bool HelpShown() const;
    MCHelpPane* HelpPane() const { return helpPane_; }
    // The chord, note, list and grouped pattern menus the window lends, with their results.
    MCSharedMenus& SharedMenus() const { return *sharedMenus_; }
    // The name of the page the help pane shows ("" for none).
    std::string HelpPage() const;
    const std::array<arranger::ZoomLevel, 12>& ZoomLevels() const { return zoomLevels_; }
    // A lane's height on this screen (drums 150, piano 102, the others 120 at 96 dpi).
    std::int32_t GetTrackHeight(std::int32_t Style) const;
    // The canvas (its boxes), the ruler strip and the timeline's viewport.
    QWidget* Canvas() const { return picture4_; }
    // The part boxes on the canvas, their proxies, workers and preview.
    MCCanvasHost* CanvasHost() const { return canvasHost_.get(); }
    QWidget* Ruler() const { return picture1_; }
    QWidget* Viewport() const { return picture3_; }
    // The play cursor's segments on the canvas, top to bottom.
    const std::vector<QWidget*>& PosShapes() const { return posShape_; }
    // The part boxes the cursor reads: each box's top, left and width on the
    // canvas. The canvas host installs it; none by default.
    std::function<std::vector<arranger::BoxSpan>()> ShownBoxes;
    // The clock of the deferred redraw (milliseconds); the system's by default.
    std::function<std::int64_t()> Now;
    // Runs the deferred redraw's timer once (the timer's tick).
    void ResizeTimer1_Timer();

    // ---- Event boxes, song key and events from another lane ----
    // The selection, drags and drag shapes of the event boxes.
    MCBoxInteraction* BoxInteraction() const { return boxInteraction_.get(); }
    bool AlignToGrid() const { return alignToGrid_; }
    // The song key change to NewKey (0..11) and NewMode (0 major, 1 minor), from
    // the key boxes, the main window's key menus and its key popup.
    void UpdateSongKey(std::int32_t NewKey, std::int32_t NewMode);
    // True while the window itself sets its key boxes.
    bool SettingKeyCombos() const { return settingKeyCombos_; }
    // The channel pick list's answer for "Events from channel" (2) or "Events
    // from channel (selected bars)" (3) on lane TrackOptionsTarget; SelI the
    // chosen line, -1000 when cancelled.
    std::int32_t AddEventsMode = 2;
    void frmListObj_Closed(std::int32_t SelI, const std::string& Text);
    // The grid, the chord ruler, its menus and the bar drags.
    MCChordRuler* ChordRuler() const { return chordRuler_.get(); }
    // The event box menu, the rows' track menu and its "Select channel" list.
    MCTrackMenus* TrackMenus() const { return trackMenus_.get(); }
    void View_UpdateGrid() { chordRuler_->View_UpdateGrid(); }
    void View_UpdateChordBar() { chordRuler_->View_UpdateChordBar(); }
    // The commands of the bar menu, the bar chord menu and the free-space menu.
    MCBarMenus* BarMenus() const { return barMenus_.get(); }
    // The chord dialog's close, and a chord of the bar chord menu: with
    // ExitValue 1 the set-bar-chord message for the menu's bar; the window is
    // enabled again and takes the focus.
    void frmMC_SetChordObj_Closed(std::int32_t ExitValue, std::int32_t ChordNote, std::int32_t ChordType);

protected:
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildControls();
    void BuildHelpPane();
    void BuildMenus();
    void LoadWindow();
    void Relayout();
    // Widens the header's lists to their entries and keeps the header's
    // controls from covering one another.
    void FitHeader();
    void UpdateHScrollRange();
    std::int32_t VisibleBeats() const;
    bool SongArraysExist() const;
    // The grid and the rulers (bar numbers, marks, chords, tempo labels) of a
    // window shown and not minimised; a hidden window's wait for its showing.
    bool RulersSeen() const;
    void View_UpdateRulers();
    void RedrawStaleRulers();

    // Toolbar and header.
    void CoolToolBar3_ButtonClicked(std::int32_t Index);
    void Text1_Commit();
    void Combo2_Click(std::int32_t Item);
    void Combo4_Click(std::int32_t Item);
    void HScroll1_Change(std::int32_t Value);
    void VScroll1_Change(std::int32_t Value);
    void ShowSetupPopup();
    void ShowPlayFromPopup();
    void Command3_Click();

    // Ruler.
    void Ruler_MouseUp(Qt::MouseButton Button, std::int32_t X);
    void Ruler_Click();
    void Label9_Click(std::int32_t Tag);
    void TempoLabel_Click(std::int32_t Index, Qt::MouseButton Button);
    void mnuMarkClick_Click(std::int32_t Index);
    void mnuMarkPictureClick_Click(std::int32_t Index);

    // Track rows (R: the row's index).
    std::int32_t RowChannelI(std::int32_t R) const;
    std::int32_t RowChannelID(std::int32_t R) const;
    void MuteLabel_Click(std::int32_t R);
    void SoloLabel_Click(std::int32_t R);
    void NHScrollbar1_Press(std::int32_t R);
    void NHScrollbar1_ValueChanged(std::int32_t R, std::int32_t NewValue);
    void NHScrollbar1_RightClick(std::int32_t R);
    void CoolHBar1_ChangedMouseUp(std::int32_t R, std::int32_t NewValue);
    void Label10_Click(std::int32_t R);
    void wbButton1_Click(std::int32_t R);
    void wbButton2_Click(std::int32_t R);
    void wbButton4_Click(std::int32_t R);
    void wbButton3_Click(std::int32_t R);
    TrackPanelRow* Row(std::int32_t R);
    void PaintRowSwitches(TrackPanelRow& Row, std::int32_t ChannelID);

    // A lane and its project channel for a style.
    void AddLane(std::int32_t Style);

    double dpiX_ = 96.0;
    double dpiY_ = 96.0;

    controls::CoolToolBar* coolToolBar3_ = nullptr;
    QLabel* label8_ = nullptr;
    QLineEdit* text1_ = nullptr;
    std::array<QPushButton*, 2> command4_{};
    QLabel* label3_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QComboBox* combo3_ = nullptr;
    QLabel* label4_ = nullptr;
    QComboBox* combo4_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QCheckBox* check2_ = nullptr;
    QWidget* picture1_ = nullptr;  // ruler strip
    QWidget* picture5_ = nullptr;  // track panel viewport
    QWidget* picture2_ = nullptr;  // track panel content
    QWidget* picture3_ = nullptr;  // timeline viewport
    QWidget* picture4_ = nullptr;  // canvas
    QScrollBar* vScroll1_ = nullptr;
    QScrollBar* hScroll1_ = nullptr;
    QPushButton* command3_ = nullptr;
    MCHelpPane* helpPane_ = nullptr;
    std::unique_ptr<MCSharedMenus> sharedMenus_;
    QWidget* tmpCtrlsContainer_ = nullptr;
    QTimer playTimer_;
    QTimer resizeTimer1_;
    QMenu* mnuMarkClickTop_ = nullptr;
    QMenu* mnuMarkPictureClickTop_ = nullptr;
    QMenu* mnuPlayfromTop_ = nullptr;

    // Ruler arrays: grown on demand, hidden when spare.
    std::vector<QFrame*> line1_;
    std::vector<QLabel*> beatNLabel_;
    std::vector<QLabel*> label9_;
    std::vector<QFrame*> shape6_;
    std::vector<QLabel*> tempoLabel_;
    std::vector<QFrame*> tempoLine_;
    std::vector<std::int32_t> tempoLabelTag_;
    QFrame* topPosShape_ = nullptr;
    // The cursor's segments on the canvas.
    std::vector<QWidget*> posShape_;
    std::vector<TrackPanelRow*> rows_;
    std::unique_ptr<MCTrackMenus> trackMenus_;

    std::array<arranger::ZoomLevel, 12> zoomLevels_{};
    std::int32_t pixelsPerBeat_ = 24;
    std::int32_t viewStartBeat_ = 0;
    std::int32_t lastPlayPos_ = 0;
    double gridStep_ = 1.0;
    double newEventLength_ = 4.0;
    bool alignToGrid_ = true;
    bool settingKeyCombos_ = false;
    bool settingScroll_ = false;
    std::int64_t lastResizeTime_ = 0;
    bool rulersStale_ = false;
    Qt::MouseButton rulerButton_ = Qt::NoButton;
    std::int32_t rulerX_ = 0;
    std::array<Qt::MouseButton, 1> tempoLabelButton_{Qt::NoButton};
    std::unique_ptr<MCCanvasHost> canvasHost_;
    std::unique_ptr<MCBoxInteraction> boxInteraction_;
    std::unique_ptr<MCBarMenus> barMenus_;
    std::unique_ptr<MCChordRuler> chordRuler_;
};

// Makes the program's Music Creator window (hidden), owned by Owner, and puts
// it into Views(); the window lives until the program ends.
frmMusicCreator* InstallMusicCreatorWindow(QWidget* Owner);

}  // namespace mvr
