#pragma once
// The piano-roll editor of one MIDI channel, without its window: the view
// records of the channel's events, the zoom and scroll state, what is drawn
// (as retained lists of items, see DrawnItem.h), the play line and the
// recording-area markers, the overlays, the rules and marks, the settings, the
// edit commands, the change notifications and the mouse gestures. The window
// (ui/editors/events) derives from it, paints its items, feeds it the mouse and
// keys, and overrides the few calls below that need a window.
//
// Every change goes to the dispatcher as messages (EditorServices); the
// dispatcher changes the model and calls the notifications back. Main thread
// only.
//
// The members are grouped by concern; each group's definitions live in their
// own source file (EventsEditorView.cpp, EventsEditorSettings.cpp,
// EventsEditorRules.cpp, EventsEditorOverlays.cpp, EventsEditorCommands.cpp,
// EventsEditorDrag.cpp).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editors/events/DrawnItem.h"
#include "editors/events/EventViewRecord.h"
#include "model/ViewInterfaces.h"
#include "transport/RunServices.h"

namespace mvr {

// A scroll bar's state as the logic keeps it; the window mirrors it.
struct ScrollBarState {
    bool Enabled = true;
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    std::int32_t Value = 0;
    std::int32_t SmallChange = 1;
    std::int32_t LargeChange = 1;
};

// A full-height marker of the container (the play line, the recording area).
struct MarkerState {
    bool Visible = false;
    std::int32_t X = 0;  // container pixels
};

class EventsEditorModel : public EventsEditorView, public RunEditorView {
public:
    EventsEditorModel();
    ~EventsEditorModel() override;

    // ---- Window calls: the window overrides them; headless they keep state only ----
    void SetCaption(const std::string& Caption) override { this->Caption = Caption; }
    void ShowEditor() override { Visible = true; }
    bool IsVisible() const override { return Visible; }
    void SetPlayMode(bool PlayMode) override { this->PlayMode = PlayMode; }
    // The items changed: the window repaints them (and mirrors the scroll bars).
    virtual void ItemsChanged() {}
    // The millisecond clock the timers and the resize redraw read (the window's
    // timer clock; tests set their own).
    virtual std::int32_t TickMs() const;
    // Raised to the window when the user double-clicks another channel's
    // outline: that channel's editor opens at this zoom and these scroll
    // positions. Headless it records the last request.
    struct ExtChannelEventClickedArgs {
        double CurZoom = 0.0;
        std::int32_t VScrollValue = 0, CurPosX = 0, ChannelID = 0;
    };
    virtual void ExtChannelEventClicked(double pCurZoom, std::int32_t pVScrollValue, std::int32_t pCurPosX,
                                        std::int32_t pChannelID) {
        LastExtChannelEventClicked = {pCurZoom, pVScrollValue, pCurPosX, pChannelID};
    }
    ExtChannelEventClickedArgs LastExtChannelEventClicked;

    std::string Caption;
    bool Visible = false;

    // ---- Public variables set by the code that creates the editor or runs the song ----
    // (CC, Setup, Use_Global_Song_MaxLength, ChannelID, Rec_StartTime, Rec_EndTime: EventsEditorView)
    std::int32_t Use_Shadows = -1;  // -1: every label has a shadow
    bool SkipResizeRedraw = false;
    bool PlayMode = false;

    // ---- View records and geometry ----
    static constexpr std::int32_t kNoteAreaHeight = 2304;  // 128 rows of 18
    std::int32_t RowHeight = 18;
    double CurZoom = 1.0 / 14.0;  // beats per pixel; set from the zoom table at initialisation
    std::int32_t ScrollX = 0;     // pixels
    ViewRecordTable ViewRecords;

    // Song pixels of a time in beats: t / CurZoom to the nearest pixel, halves to even.
    std::int32_t TimeToPixel(double t) const;
    // Pane pixels of a time: TimeToPixel(t) - ScrollX.
    std::int32_t TimeToViewX(double t) const { return TimeToPixel(t) - ScrollX; }

    void BuildViewRecord(std::int32_t Index, std::int32_t EventI, bool RecMode);
    void LoadData_From_ChannelClass() override;
    void AddEvent(std::int32_t ID, std::int32_t CC_Index, bool RecMode, bool SelectEvent) override;

    // ---- Layout and drawing ----
    // The control's inner size; the layout of the panes follows it.
    void Resize(std::int32_t Width, std::int32_t Height);
    std::int32_t ControlWidth = 0, ControlHeight = 0;
    std::int32_t ContainerWidth = 0, ContainerHeight = 0;  // the pane below the toolbar
    std::int32_t NoteAreaWidth() const { return ContainerWidth + 2; }
    std::int32_t NoteAreaTop = 0;  // the note area's top in the container (0 or negative)
    ScrollBarState VScroll1, HScroll1;
    std::int32_t LastResizeTime = 0;
    bool ResizeRedrawPending = false;  // the window's 500 ms resize timer is running
    // The resize timer's tick: redraws once 500 ms have passed since the last resize.
    void ResizeTimerTick();

    DrawnPanes Items;
    MarkerState TimePosLine, RecStartTimeShape, RecEndTimeShape;
    bool RefLinesVisible = false;
    std::array<std::string, 128> RefLabelCaptions;  // row i: note 127 - i

    void Update_View() override;  // the full redraw
    void ShowEventLabel(std::int32_t Index);
    void Update_HScrollBar() override;
    void UpdateZoom(double NewZoom);
    void Show_RefLines() override;
    void Hide_RefLines() override;
    void Disable_H_Scrollbar() override;
    void Enable_h_Scrollbar() override;
    void PlayPos_Set(double Stime) override;
    void TimePos_SetStartTime(double StartTime, bool AutoScroll, bool JumpBackAtEnd) override;
    bool TimePos_SetCurTime(double CurTime, bool AutoScroll, bool UpdateMarkerOnly) override;
    void TimePos_End() override;
    // The horizontal scroll bar's change: ScrollX = its value, then a redraw.
    void HScroll1_Change();
    // Moving the vertical scroll bar moves the note area's top.
    void VScroll1_Change();

    std::int32_t LabelsUsed = 0;
    std::int32_t DragLabelIndex = -1;
    std::int16_t ViewComplete = 0;
    std::int16_t VScrollCentrePending = -1;
    std::int16_t JumpBackAtEnd = 0;
    std::int16_t HScrollLocked = 0;
    double PlayScrollOrigin = 0.0;
    std::int16_t TimePosActive = 0;
    double SongPos = 0.0;

    // ---- Zoom, grid, snap, marks drawing and settings ----
    // The marks over the note area and in the marks strip.
    void UpdateMarksView();
    // Moves the bar and beat lines to the bottom of the note area's stacking order.
    void LowerGridLines();

    // ---- Time rule, chord rule, marks box ----
    void UpdateTimeRule() override;
    void UpdateMCNotesRule() override;
    void Update_RefLabels_Captions() override;
    void LoadMarks() override;
    void Align_SetAlignForDrums() override;

    // ---- Overlay channels ----
    // Other channels' events drawn as plain outlines behind the editor's own; the
    // list of channels is Setup's overlay slots.
    void CView_AddChannel_wCondition(std::int32_t ChannelID) override;
    void CView_UpdateChannel(std::int32_t ChannelID) override;
    void CView_HideEventsFromChannel(std::int32_t ChannelID) override;
    std::int32_t CView_ShowSelChannels(std::int32_t StartI);
    // Adds the channel unless a used slot holds it (the editor's own channel too:
    // it is never drawn); with no free slot nothing happens.
    void CView_AddChannel(std::int32_t ID);
    // Frees the first used slot holding the channel.
    void CView_RemoveChannel(std::int32_t ID);
    // Redraws one overlaid channel's outlines; returns 0.
    std::int32_t CView_ShowEventsFromChannel(std::int32_t wChannelID);
    // The overlay chooser's answer: every outline hidden, the list made the
    // chosen channels in their order, the view redrawn.
    void CView_SetChannels(const std::vector<std::int32_t>& IDs);
    // Takes over another editor's zoom and scroll positions.
    void CView_ShowEvEditor(double pCurZoom, std::int32_t pCurPosX, std::int32_t pVScroll1Value);

    // The pool of outlines. Hidden ones are free for the next drawing; new ones
    // are appended when none is free and kept. The visible ones are listed in the
    // note area's items (kind Outline, drawn as their border only: Opaque false),
    // directly behind the shadows and labels, the one drawn last lowest.
    struct OverlayOutline {
        bool Visible = false;
        std::int32_t Left = 0, Top = 0, Width = 0;  // note-area pixels of the view
        std::int32_t Tag = 0;                       // the channel it belongs to
        std::uint64_t BackOrder = 0;                // later ones lie behind earlier ones
    };
    static constexpr std::int32_t kOutlineHeight = 15;
    static constexpr Rgb kOutlineBorder{124, 146, 175};
    std::vector<OverlayOutline> Shape2 = std::vector<OverlayOutline>(1);
    // The channel whose outline lies at (X, Y) of the note area, the topmost one
    // first; -1 when none does.
    std::int32_t OverlayChannelAt(std::int32_t X, std::int32_t Y) const;
    // Lists the visible outlines in the note area's items again, behind the rest.
    void SyncOutlineItems();
    std::uint64_t OutlineBackCounter = 0;

    // ---- Change notifications and edit commands ----
    void EventDeleted(std::int32_t EventID) override;
    void EventMoved(std::int32_t EventID, double NewTime, double AddTime) override;
    void EventResized(std::int32_t EventID, double NewLength, double AddTime) override;
    void EventNoteChanged(std::int32_t EventID, std::int32_t NewNote, std::int32_t AddNote) override;
    void EventPropertiesChanged(std::int32_t EventID) override;
    void UNDO_Create_SelectedIDs_List() override;
    void UNDO_Load_SelectedIDs_List() override;

    // ---- Selection and drag editing ----
    // A label's mouse: the window finds the label under the pointer (the topmost
    // event label of the note area's list) and passes its Tag (the record index)
    // with the position in the label's own pixels. Button 1 left, 2 right; Shift
    // bits 1 Shift, 2 Ctrl, 4 Alt. Click follows MouseUp.
    void Label1_MouseDown(std::int32_t Index, std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void Label1_MouseMove(std::int32_t Index, std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void Label1_MouseUp(std::int32_t Index, std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void Label1_Click(std::int32_t Index);
    // The control's keys during a drag; true when the key was used.
    bool Drag_KeyDown(std::int32_t KeyCode, std::int32_t Shift);
    bool Drag_KeyPress(std::int32_t KeyAscii);
    bool Drag_KeyUp(std::int32_t KeyCode, std::int32_t Shift);
    // The 200 ms auto-scroll timers and the 2000 ms "Copy Mode" timer.
    void MoveEvents_ScrollTimer_Tick();
    void ResizeEvents_ScrollTimer_Tick();
    void CopyModeTimer_Tick();
    // The pointer on the screen as the window last saw it (its mouse events'
    // global positions), read where the editor asks for the screen pointer.
    std::int32_t PointerScreenX = 0, PointerScreenY = 0;
    // Where the note area's top-left corner lies on the screen.
    std::int32_t NoteAreaScreenX = 0, NoteAreaScreenY = 0;
};

}  // namespace mvr
