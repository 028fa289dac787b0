#pragma once
// The audio editor of one audio channel, without its window: the clip-view
// records, zoom and scroll, the lanes, rulers and grid, the play cursor, the
// recording-area markers and the marks, the toolbar and menu commands, the
// mouse editing of clips, the clipboard and crossfade, the import and the
// preview. The window (ui/audio/frmAudioEditor) derives from it, creates the
// widgets of its element arrays and clip views, mirrors the state below into
// them and feeds the model the user's acts; headless, the elements and the clip
// views are plain records that the tests read.
//
// Every change of the channel's clips goes to the dispatcher as messages after
// one undo step; the dispatcher changes the model and calls the public members
// back. Main thread only.
//
// Definitions by concern: AudioEditorModel.cpp (records, elements, zoom,
// snap), AudioEditorLanes.cpp (UpdateView, scrolling, resize),
// AudioEditorRulers.cpp, AudioEditorMarks.cpp (cursor, markers, marks),
// AudioEditorCommands.cpp (toolbar, lane menu, take labels, volume dialog),
// AudioEditorDrag.cpp (clip mouse editing), AudioEditorClipboard.cpp (copy,
// paste, crossfade), AudioEditorImport.cpp, AudioEditorClipMenu.cpp (clip menu,
// preview).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/editor/WavViewLogic.h"
#include "model/EventRecords.h"
#include "model/ViewInterfaces.h"

namespace mvr {

// One clip shown by the editor.
struct ClipViewRecord {
    std::int16_t Used = 0;  // -1 holds a clip, 0 free
    std::int32_t EventID = 0;
    std::int16_t Take = 0;  // 0 = "Take 1"
    double StartTime = 0.0;
    double LengthBeats = 0.0;
    std::int32_t LengthMS = 0;
    std::int16_t Selected = 0;  // -1 selected
};

// The element arrays of the window and its single shapes.
enum class AudioElement : std::uint8_t {
    TakeLabel,       // lane captions on the lane surface
    TakeLine1,       // the two separator lines under each lane
    TakeLine2,
    BarLine,         // grid lines on the lane surface
    BeatLine,
    Line3,           // chord ruler ticks
    Label3,          // chord ruler labels
    Line4,           // bar ruler ticks
    Label2,          // bar numbers
    TempoLabel,      // tempo changes on the bar ruler
    TempoLine,
    MarkAreaShape,   // mark areas over the lanes
    MarkAreaShape2,  // marks on the marks strip
    MarkAreaLabel,   // mark names on the marks strip
    MoveEvShape,     // drag outlines
    PlayCursor,      // the single shapes (element 0 only)
    SelTakeShape,
    RecStartTimeShape,
    RecEndTimeShape,
};
inline constexpr std::size_t kAudioElementKinds = 19;

// One element as the editor places it. Lines keep their ends in Left/Top
// (X1, Y1) and Width/Height (X2 - X1, Y2 - Y1).
struct ElementState {
    bool Visible = false;
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    std::string Caption;
    std::string Tag;
    std::uint32_t FillColour = 0;    // shapes: fill; labels: unused
    std::uint32_t BorderColour = 0;  // shapes: border; lines: colour
    std::uint64_t ZOrder = 0;        // higher lies in front; 0 as loaded
};

// A scroll bar as the editor keeps it; the window mirrors it.
struct EditorScrollBar {
    bool Enabled = true;
    std::int32_t Max = 0;
    std::int32_t Value = 0;
    std::int32_t SmallChange = 1;
    std::int32_t LargeChange = 1;
    std::string Tag;  // HScroll1: "1" while there is a range to scroll, else "0"
};

// Places and sizes of the window's controls that the resize moves.
struct AudioEditorLayout {
    std::int32_t ClientWidth = 760, ClientHeight = 523;
    std::int32_t Line1X2 = 760;
    std::int32_t Picture1Left = 0, Picture1Top = 52, Picture1Width = 553, Picture1Height = 365;
    std::int32_t Picture2Width = 550, Picture3Width = 550;
    std::int32_t Picture4Width = 549;  // the inner width of Picture1
    std::int32_t Picture5Top = 346, Picture5Width = 549;
    std::int32_t VScroll1Left = 556, VScroll1Height = 365;
    std::int32_t HScroll1Top = 420, HScroll1Width = 553;
    static constexpr std::int32_t kPicture1Border = 2;  // both sides together
    static constexpr std::int32_t kPicture4Height = 10000;  // the lane surface: full-height lines and shapes
    static constexpr std::int32_t kPicture5Height = 15;     // the marks strip
    // Picture1's inner size (ScaleWidth, ScaleHeight).
    std::int32_t InnerWidth() const { return Picture1Width - kPicture1Border; }
    std::int32_t InnerHeight() const { return Picture1Height - kPicture1Border; }
};

// One entry of a zoom box.
struct AudioZoomEntry {
    float Value = 0.0f;
    std::string Caption;
    bool IsDefault = false;
};

// The fonts the editor measures text in.
enum class AudioEditorFont : std::uint8_t { Ruler, Tempo, Mark };

class AudioEditorModel : public AudioEditorView {
public:
    AudioEditorModel();
    ~AudioEditorModel() override;
    AudioEditorModel(const AudioEditorModel&) = delete;
    AudioEditorModel& operator=(const AudioEditorModel&) = delete;

    // ---- Window calls; headless they keep state only --------------------------------
    void SetCaption(const std::string& NewCaption) override { Caption = NewCaption; }
    void ShowEditor() override { Visible = true; }
    std::string Caption = "Audio Editor";
    bool Visible = false;

    // The window's load steps (zoom boxes, snap, marks).
    void Form_Load();

    // ---- Public variables -------------------------------------------------------------
    // (CC, ChannelID: AudioEditorView)
    bool ViewGrid = false;
    bool ViewBarLines = false;
    bool ViewBeatLines = false;
    bool ViewTempoChanges = false;

    // ---- State --------------------------------------------------------------------------
    double PixelsPerBeat = 20.0;
    std::int32_t ViewStartBeat = 0;
    std::int32_t LaneHeight = 100;
    bool SnapToGrid = true;
    std::int32_t GridDivision = 1;
    struct MouseClick {
        std::int32_t Button = 0, Shift = 0, X = 0, Y = 0;
    };
    MouseClick LastClick;
    std::int32_t AutoScrollDir = 0;
    std::vector<AudioZoomEntry> ZoomList;
    std::vector<ClipViewRecord> ClipViews;  // 0..UBound

    AudioEditorLayout Layout;
    EditorScrollBar HScroll1, VScroll1;
    std::int32_t Picture4Top = 0;  // the lane surface's top in Picture1 (0 or negative)

    // ---- Records, zoom and snap (AudioEditorModel.cpp) ------------------------------
    void LoadData_From_CC(bool SaveSelectedList) override;
    void AddEvent_From_ChannelClass(std::int32_t EventI, std::int32_t CC_Index, bool FindEmptyEventI,
                                    bool SelectEvent) override;
    std::int32_t MaxTakeInUse() const;
    double SnapTimePos(double Beat) const;
    // Every record unselected; every visible clip view except ExceptView (-1
    // none) drawn unselected with its play cursor.
    void UnselectAllClips(std::int32_t ExceptView);
    bool RecordSelected(std::int32_t I) const;
    // The selected records' count minus one (-1 none), and the first one (0 none).
    void GetTotalSelected(std::int32_t& Result) const;
    void GetFirstSelectedI(std::int32_t& Result) const;
    // The channel's table slot, -1 when no user channel has ChannelID.
    std::int32_t ChannelSlot() const;

    // The zoom boxes: the 13 entries, their values and the selection.
    static const std::array<const char*, 13> kZoomCaptions;
    // A caption's value: the number before its last two characters / 100 x Scale,
    // held single and rounded halves to even.
    static float ZoomValueOf(const std::string& Caption, double Scale);
    void FillZoomBox(bool Horizontal);
    std::int32_t HZoomIndex = -1, VZoomIndex = -1;  // the entry selected in Combo1, Combo2
    void Combo1_Click(std::int32_t Index);
    void Combo2_Click(std::int32_t Index);

    // Lane geometry.
    std::int32_t LanePitch() const { return LaneHeight + 2; }
    std::int32_t BeatToX(double Beat) const;  // round((b - ViewStartBeat) x PixelsPerBeat)
    double XToBeat(double X) const { return X / PixelsPerBeat + ViewStartBeat; }
    std::int32_t TakeOfY(std::int32_t Y) const { return Y / LanePitch(); }

    // ---- Elements ---------------------------------------------------------------------
    // Element I of an array, loaded (with ElementLoaded) when it does not exist yet.
    ElementState& Element(AudioElement Kind, std::int32_t I = 0);
    // The elements loaded so far.
    std::int32_t ElementCount(AudioElement Kind) const;
    const ElementState* FindElement(AudioElement Kind, std::int32_t I = 0) const;
    // After changing an element's fields: the window mirrors it.
    void Changed(AudioElement Kind, std::int32_t I = 0) { ElementChanged(Kind, I); }
    void BringToFront(AudioElement Kind, std::int32_t I = 0);
    void SendToBack(AudioElement Kind, std::int32_t I = 0);
    // Hides the elements from First up.
    void HideFrom(AudioElement Kind, std::int32_t First);

    // The clip views WavView(n), loaded on demand and hidden until a redraw
    // places a clip on them; UpdateView uses them in order from element 0.
    WavViewLogic& WavView(std::int32_t N);
    std::int32_t WavViewCount() const { return static_cast<std::int32_t>(wavViews_.size()); }
    bool WavViewExists(std::int32_t N) const { return N >= 0 && N < WavViewCount(); }
    // The record index in a view's Tag, -1 for none.
    std::int32_t RecordOfView(std::int32_t N) const;

    // ---- Lanes and scrolling (AudioEditorLanes.cpp) -----------------------------------
    void UpdateView() override;
    void UpdateHScrollBar() override;
    void HScroll1_Change(std::int32_t Value);
    void VScroll1_Change(std::int32_t Value);
    void Combo3_Click(std::int32_t Index);
    void ScrollTimer_Timer();
    // The resize of a client area; nothing below 100 x 100.
    void Form_Resize(std::int32_t ClientWidth, std::int32_t ClientHeight);
    void UpdateViewTimer_Timer();
    std::int32_t ViewsShown = 0;  // clip views placed by the last UpdateView

    // ---- Rulers and grid (AudioEditorRulers.cpp) ---------------------------------------
    void UpdateTimeRule();
    void UpdateMCNotesRule();
    // The chord label of bar Bar: "" past the song's bars, "--" without a chord.
    static std::string ChordCaptionOfBar(std::int32_t Bar);

    // ---- Play cursor, markers and marks (AudioEditorMarks.cpp) -------------------------
    void UpdatePlayCursor(bool AutoScroll) override;
    void UpdateRecMarkers() override;
    void play_HScrollEnabled(bool NewStatus) override;
    void LoadMarks() override;
    void DrawMarks();
    // The marks box: its entries (name and table index) and its text.
    std::vector<std::pair<std::string, std::int32_t>> MarksItems;
    std::string MarksText = "Marks";
    // The take band's colour while the channel records (its own kept in its Tag).
    void SelTakeShape_SetRecordingColour(std::int32_t Colour) override;
    void SelTakeShape_RestoreColour() override;
    static std::uint32_t MarkBorderColour(std::uint32_t Colour);

    // ---- Commands (AudioEditorCommands.cpp) ---------------------------------------------
    void CoolToolBar1_ButtonClicked(std::int32_t Index);
    struct ToolbarButton {
        std::int32_t Index;
        const char* Caption;
        std::int32_t Left;
    };
    static const std::array<ToolbarButton, 16> kToolbarButtons;
    void Picture4_MouseUp(std::int32_t Button, std::int32_t Shift, double X, double Y);
    void Picture4_Click();
    // The lane menu's choice (-1 dismissed) for the take and beat of the click
    // that opened it.
    void LaneMenuChosen(std::int32_t Index);
    void AlignMenuChosen(std::int32_t Index);
    void TakeLabel_Click(std::int32_t Take);
    void VolumeDialog_Closed(std::int32_t Exitvalue, std::int32_t Curvalue);
    void ClampPlaybackTake(bool Redraw);
    void Split();
    void SetFade(bool FadeIn);
    void ChangeVolume();
    void CutSelected();
    void DeleteSelected();
    // What the toolbar and the clip menu share, each after its own checks and
    // under its own undo caption (a step that cannot be recorded stops them).
    // The selected clips deleted, copied first with Copy, the played take then
    // lowered with ClampTake.
    void DeleteSelectedClips(const std::string& Caption, bool Copy, bool ClampTake);
    // Record I's clip split OffsetMs after its start; the "Split event" warning
    // instead when either part would hold no audio.
    void SplitClipAt(std::int32_t I, std::int32_t OffsetMs);
    // Record I's fade-in end (FadeIn) or fade-out start at AtMs (-1: none); the
    // other fade moves so that the two never cross.
    void SetClipFade(std::int32_t I, bool FadeIn, std::int32_t AtMs, const std::string& Caption);
    // The event of record I: its list index, start and clip; false when it is gone.
    bool ReadRecordClip(std::int32_t I, std::int32_t& Index, double& Start, AudioClipData& Clip) const;
    // The lane menu's state when it opened.
    std::int32_t LaneMenuTake = 0;
    double LaneMenuPos = 0.0;

    // ---- Mouse editing of clips (AudioEditorDrag.cpp) ----------------------------------
    void WavView_MouseDown(std::int32_t Index, std::int32_t Button, std::int32_t Shift, double X, double Y);
    void WavView_MouseMove(std::int32_t Index, std::int32_t Button, std::int32_t Shift, double X, double Y);
    void WavView_MouseUp(std::int32_t Index, std::int32_t Button, std::int32_t Shift, double X, double Y);
    void WavView_Click(std::int32_t Index);
    void EventDeleted(std::int32_t EventID) override;
    void SetMouseMoveReserved(std::int32_t Index);
    void HideMoveOutlines();
    // Esc: the scroll timer stops and a drag ends without moving anything.
    void Form_KeyPress(std::int32_t KeyAscii);
    bool MouseArmed = false;
    bool Dragging = false;
    bool DragVertical = false;
    std::int32_t PressX = 0, PressY = 0, PressViewStart = 0;
    std::int32_t LastMoveX = 0, LastMoveY = 0;
    std::int32_t TakeOffsetMin = 0, TakeOffsetMax = 0, TakeOffset = 0;
    std::int32_t LastOutlineI = -1;
    bool ClickAllowed = false;
    std::int32_t ReleaseButton = 0, ReleaseShift = 0, ReleaseX = 0;
    std::int32_t FrontViewI = -1;

    // ---- Clipboard and crossfade (AudioEditorClipboard.cpp) ----------------------------
    void Copy_SelectedEvents_To_Clipboard();
    void Paste_Events_From_Clipboard(double AddStartTime);
    std::int32_t CrossfadeSelected();
    static void LimitFadeIn(AudioClipData& Clip);
    static void LimitFadeOut(AudioClipData& Clip);

    // ---- Import (AudioEditorImport.cpp) -------------------------------------------------
    void ImportWavFile(std::int16_t Take, double StartTime);
    static constexpr const char* kImportDialogTitle = "Import audio (WAV) file";

    // ---- Clip menu and preview (AudioEditorClipMenu.cpp) -------------------------------
    // The clip menu's choice (-1 dismissed) for the view it opened on.
    void ClipMenuChosen(std::int32_t Index);
    // The right button released on clip view Index (WavView_Click): the play
    // position moves to the clicked point, the clip is selected unless it is
    // already, and the clip menu opens.
    void ClipMenu_RightClick(std::int32_t Index);
    void WavView_DblClick(std::int32_t Index);
    std::int32_t ClipMenuView = -1;  // the view the clip menu opened on
    std::int32_t ClipMenuOffsetMs = 0;  // the clicked point's offset into its clip

protected:
    // ---- Hooks for the window; headless defaults keep or count -------------------------
    virtual void ElementLoaded(AudioElement Kind, std::int32_t I) { (void)Kind, (void)I; }
    virtual void ElementChanged(AudioElement Kind, std::int32_t I) { (void)Kind, (void)I; }
    // A new clip view N (a plain one headless); the editor keeps the pointer, the
    // window owns its widget.
    virtual WavViewLogic* NewWavView(std::int32_t N);
    // The zoom boxes', the marks box's and the scroll bars' state changed.
    virtual void ZoomBoxesChanged() {}
    virtual void MarksBoxChanged() {}
    virtual void ScrollBarsChanged() {}
    virtual void LayoutChanged() {}
    virtual void Picture4Moved() {}
    // Text width in pixels (headless: 6 per character).
    virtual std::int32_t TextWidth(AudioEditorFont Font, const std::string& Text) const;
    // Timers.
    virtual void StartScrollTimer() { ScrollTimerOn = true; }
    virtual void StopScrollTimer() { ScrollTimerOn = false; }
    virtual void RestartUpdateViewTimer() { UpdateViewTimerOn = true; }
    virtual void StopUpdateViewTimer() { UpdateViewTimerOn = false; }
    // Popups that report through LaneMenuChosen, AlignMenuChosen, ClipMenuChosen.
    virtual void PopupLaneMenu(const std::string& TakeCaption, bool TakeChecked) {
        (void)TakeCaption, (void)TakeChecked;
        ++LaneMenuPopups;
    }
    virtual void PopupAlignMenu(std::int32_t CheckedItem) { AlignMenuChecked = CheckedItem, ++AlignMenuPopups; }
    virtual void PopupClipMenu() { ++ClipMenuPopups; }
    // The volume dialog at a screen point (its top-left), maximum 200, value 100;
    // the window disables the main windows and reports VolumeDialog_Closed.
    virtual void OpenVolumeDialog(std::int32_t ScreenX, std::int32_t ScreenY) {
        VolumeDialogAt = {ScreenX, ScreenY};
        ++VolumeDialogsOpened;
    }
    virtual void EnableMainWindowsAfterDialog() {}
    // The mouse pointer on the screen.
    virtual std::pair<std::int32_t, std::int32_t> PointerOnScreen() const { return PointerScreen; }
    // A file dialog of the window has closed (hot keys rest a moment).
    virtual void DialogClosed() {}
    // The transport's buttons.
    virtual void RunRecord();
    virtual void RunPlay();
    virtual void RunStop();
    // The preview: end a running one; start Stream (0 none) for LengthMs.
    virtual void EndPreview();
    virtual void StartPreview(std::uint32_t Stream, std::int32_t LengthMs);

public:
    // What the headless hooks keep, for tests.
    bool ScrollTimerOn = false;
    bool UpdateViewTimerOn = false;
    std::int32_t LaneMenuPopups = 0, AlignMenuPopups = 0, ClipMenuPopups = 0, VolumeDialogsOpened = 0;
    std::int32_t AlignMenuChecked = -1;
    std::pair<std::int32_t, std::int32_t> VolumeDialogAt{0, 0};
    std::pair<std::int32_t, std::int32_t> PointerScreen{0, 0};
    std::uint32_t PreviewStreamHeadless = 0;
    // The headless preview timer: its interval (the clip's length) and whether it
    // runs; PreviewTimer_Timer is its tick.
    std::int32_t PreviewIntervalMs = 0;
    bool PreviewTimerOn = false;
    void PreviewTimer_Timer();

private:
    // SelTakeShape, with its own colour when it is first loaded.
    ElementState& TakeBand();

    std::array<std::vector<ElementState>, kAudioElementKinds> elements_;
    std::uint64_t frontOrder_ = 1ULL << 32;
    std::uint64_t backOrder_ = 1ULL << 32;
    std::vector<WavViewLogic*> wavViews_;
    std::vector<std::unique_ptr<WavViewLogic>> ownedViews_;  // the headless ones
};

}  // namespace mvr
