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
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editors/events/DrawnItem.h"
#include "editors/events/EventViewRecord.h"
#include "model/EventRecords.h"
#include "model/ModelGlobals.h"
#include "model/ViewInterfaces.h"
#include "transport/RunServices.h"

namespace mvr {

class QChordPlayer;
class MCPartPlayer;
class VGetTickCount;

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
    // A run of many events added at once (a paste) tells the window once, at its
    // end, instead of once or twice per event: while ItemsChangedHeld is above 0,
    // AddEvent and Update_HScrollBar only note that the items changed, and
    // ReleaseItemsChanged tells the window when the last hold ends. Nothing is
    // painted in between, so the window ends as it would have.
    // The event labels (and shadows) shown while held are listed when the hold
    // ends, all at once.
    std::int32_t ItemsChangedHeld = 0;
    bool ItemsChangedPending = false;
    void ItemsChangedUnlessHeld();
    void ReleaseItemsChanged();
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
    // Whether the records and the drawing may wait until first needed: true in a
    // window never shown yet (a load makes one hidden editor per channel). The
    // records are then built when first read or changed, and a full redraw is
    // left pending (ViewPending) until the window shows or an item list is read;
    // the redraws a full redraw includes (the rules, the marks, the markers) only
    // note that meanwhile. Headless: never.
    virtual bool DeferWhileHidden() const { return false; }
    bool ViewPending = false;
    // Builds what was left for later: the records, then the pending redraw.
    void CatchUp();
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
    // The label and shadow of a used record in view; false when it shows none.
    bool MakeEventLabel(std::int32_t Index, DrawnItem& Label, DrawnItem& Shadow) const;
    // Lists the 128 reference lines and captions (from RefLabelCaptions) under
    // the events when RefLinesVisible, else takes them out of the list.
    void PlaceRefLines();
    void Update_HScrollBar() override;
    // The latest end (start + length) over the used records, -1 with none. It is
    // kept while the records change only by AddEvent, so that adding many events
    // does not walk the records once per event, and worked out again otherwise.
    double RecordsEnd();
    double RecordsEndCache = -1.0;
    std::uint64_t RecordsEndGeneration = ~std::uint64_t{0};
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

    // ---- Markers as drawn items (EventsEditorMarkers.cpp) ----
    // Lists the visible recording-area markers and, over them, the play line in
    // the container's items (4-pixel hatched shapes and a not-xor line over the
    // container's height), replacing the ones listed before. The window calls it
    // whenever the items change.
    void PlaceMarkerItems();
    static constexpr std::int32_t kRecMarkerWidth = 4;

    std::int32_t LabelsUsed = 0;  // event labels listed by the last redraw (and AddEvent since)
    // The tag (record index) of the label a drag holds, -1 without a drag: a
    // redraw keeps that label as it is, with its shadow, instead of listing the
    // record's label anew.
    std::int32_t DragLabelIndex = -1;
    std::int16_t ViewComplete = 0;
    std::int16_t VScrollCentrePending = -1;
    std::int16_t JumpBackAtEnd = 0;
    std::int16_t HScrollLocked = 0;
    double PlayScrollOrigin = 0.0;
    std::int16_t TimePosActive = 0;
    double SongPos = 0.0;

    // ---- Zoom, grid, snap, marks drawing and settings ----
    // The zoom levels of the zoom box, slot 0 first ("2000 %" .. "40 %").
    struct ZoomEntry {
        float BeatsPerPixel = 0.0f;
        std::string ZoomText;
        std::int16_t IsDefaultZoom = 0;  // -1 only for "100 %"
    };
    static constexpr int kZoomSlots = 21;
    std::array<ZoomEntry, kZoomSlots> ZoomTable{};
    std::int32_t ZoomLastIndex = 17;
    // The zoom box: its list and the text it shows.
    std::vector<std::string> ZoomComboItems;
    std::string ZoomComboText;
    // Fills the zoom table and the zoom box and sets CurZoom to 100 %.
    void InitZoomList();
    // The text of the level whose zoom equals Zoom in single precision; empty for none.
    std::string ZoomTextOf(double Zoom) const;

    // New and moved times snap down to the grid. Not kept with the project.
    std::int16_t SnapOn = -1;
    // The grid (1/GridDivision beat) and the length of added notes live in the
    // channel's Setup; without one the editor keeps its own.
    EventsEditorSetup& Settings() { return Setup ? *Setup : OwnSettings; }
    const EventsEditorSetup& Settings() const { return Setup ? *Setup : OwnSettings; }
    EventsEditorSetup OwnSettings;
    // Time rounded down to the grid when SnapOn; otherwise unchanged.
    double SnapToGrid(double Time) const;
    // The align-to-grid menu's item for the current grid: 2 for 1/1 .. 6 for 1/16.
    std::int32_t GridMenuIndex() const;

    // The chords of the song key offered by the chord rule's bar menu.
    struct KeyChord {
        std::uint8_t ChordNote = 0;  // pitch class
        std::uint8_t ChordType = 0;  // 0 major, 1 minor
    };
    std::array<KeyChord, 8> KeyChords{};
    // Slots 0..6 from the Music Creator song's key.
    void BuildKeyChordList();
    // A key chord's name in the current notation ("Cm", "D#").
    std::string KeyChordCaption(std::int32_t Slot) const;

    // The context submenus: elements created on first use, then reused and hidden.
    struct MenuEntry {
        std::string Caption;
        bool Checked = false;
        bool Visible = true;
        bool Enabled = true;
    };
    using MenuArray = std::vector<MenuEntry>;
    // The fixed entries of the volume submenus.
    std::array<std::int32_t, 6> VolumePresets{127, 110, 100, 80, 60, 40};
    MenuArray Mnu_SetVol, Mnu_SetVol2, Mnu_SetVol3;  // QChord, note and mixed-events menus
    // Fills a volume submenu: the presets with CommonVolume (-1: the volumes
    // differ) ticked or inserted at its place, then "-" and "...".
    void PrepareVolumeMenu(MenuArray& Menu, std::int32_t CommonVolume);
    // The QChord menu's chord types: one element per chord type, "-", "custom".
    MenuArray Mnu_Sub_ChordType;
    void ResetChordTypeMenu();
    // Ticks the selected QChords' common chord type; the window then opens the
    // QChord menu (OpenQChordMenu).
    void ShowQChordMenu();
    virtual void OpenQChordMenu() { QChordMenuRequests++; }
    std::int32_t QChordMenuRequests = 0;

    // The marks over the note area and in the marks strip. Over the note area a
    // mark is a MarkBand item drawn as its border only (Opaque false), at the
    // bottom of the stacking order; in the strip a filled MarkBand and, over it,
    // its MarkLabel (Tag: the MarksTable slot).
    void UpdateMarksView();
    // Moves the bar and beat lines to the bottom of the note area's stacking order.
    void LowerGridLines();
    // The play line at pane pixel X.
    void SetPlayLineX(std::int32_t X) { TimePosLine.X = X; }
    // The main window's key timer and the control's shortcut timer stop (after an input box).
    virtual void StopKeyTimers() { KeyTimersStopped++; }
    std::int32_t KeyTimersStopped = 0;

    // The width in pixels of a caption in a font (the window measures it;
    // headless a fixed width per character).
    virtual std::int32_t TextWidth(DrawnFont Font, const std::string& Caption) const;

    // ---- Time rule, chord rule, marks box ----
    // The rules lie at the container's top: the chord rule (17 px, DrawnPane::BarRule,
    // tooltip "Time Rule") above the bar rule (13 px, DrawnPane::TimeRule, tooltip
    // "Bar Rule": bar numbers and tempo changes). With the chord rule hidden the
    // bar rule moves to the top.
    static constexpr std::int32_t kChordRuleHeight = 17;
    static constexpr std::int32_t kBarRuleHeight = 13;
    static constexpr std::int32_t kMarksStripHeight = 15;
    // The note area's BarLine items are drawn dash-dot; its BeatLine and
    // TempoLine items solid.
    bool ChordRuleVisible = true;
    std::int32_t BarRuleTop = kChordRuleHeight;
    void UpdateTimeRule() override;
    void UpdateMCNotesRule() override;
    // Writes RefLabelCaptions (row i: note 127 - i) and the captions of the
    // RefLabel items shown (their Tag is the row).
    void Update_RefLabels_Captions() override;
    void LoadMarks() override;
    void Align_SetAlignForDrums() override;
    // The marks box: its rows (mark names by start), the MarksTable slot of each
    // row, and its text.
    std::vector<std::string> MarksComboItems;
    std::array<std::int32_t, 100> MarksComboMap{};
    std::string MarksComboText = "Marks";

private:
    // The zoom table is filled as the editor is made (this member's initialiser
    // runs after CurZoom's).
    bool ZoomListReady_ = (InitZoomList(), true);

public:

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

    // ---- Overlaid channels' shapes, kept between redraws ----
    // What an overlaid channel's outlines are made of, read from its list in the
    // list's order and read again once the list changed (its Revision), so that
    // a redraw of a long channel starts near the view instead of at its start.
    struct OverlayShapes {
        struct Shape {
            double Start = 0.0, Length = 0.0;
            std::int32_t Top = 0;
            bool Drawn = false;  // audio clips show none, yet end the walk like the others
        };
        const ChannelClass* List = nullptr;
        std::uint64_t Revision = 0;
        std::vector<Shape> Items;
        std::vector<double> Reach;  // the latest start or end up to each shape
        // The first shape from which on one may start or end at or after Pixel.
        std::size_t FirstReaching(double Pixel, double Zoom) const;
    };
    std::map<std::int32_t, OverlayShapes> OverlayShapeCache;  // by channel ID
    const OverlayShapes& OverlayShapesOf(std::int32_t wChannelID, const ChannelClass& cc);

    // ---- Change notifications and edit commands ----
    void EventDeleted(std::int32_t EventID) override;
    void EventMoved(std::int32_t EventID, double NewTime, double AddTime) override;
    void EventResized(std::int32_t EventID, double NewLength, double AddTime) override;
    void EventNoteChanged(std::int32_t EventID, std::int32_t NewNote, std::int32_t AddNote) override;
    void EventPropertiesChanged(std::int32_t EventID) override;
    void UNDO_Create_SelectedIDs_List() override;
    void UNDO_Load_SelectedIDs_List() override;
    std::vector<std::int32_t> UndoSelectedIDs;
    std::int32_t UndoSelectedLast = -1;

    // The commands. Each caller records its undo step first (the toolbar, the
    // menus, the keys); the commands send their messages through EditorSendMsg.
    void DeleteSelectedEvents();
    // X in pixels of the note area's visible part, Y in note-area pixels.
    // Where an event added at (X, Y) of the visible note area starts (snapped,
    // never before the song) and the row it lies on.
    struct AddPoint {
        double Start;
        std::int32_t Row;
    };
    AddPoint AddPointAt(std::int32_t X, std::int32_t Y) const;
    void AddNoteAt(std::int32_t X, std::int32_t Y);
    void AddQChordAt(std::int32_t X, std::int32_t Y);
    // Copies the selected events into Clipboards[ClipboardIndex]; the earliest
    // start among them (20000000 with nothing selected, the clipboard kept).
    double Copy_SelectedEvents_To_Clipboard();
    void Paste_Events_From_Clipboard(double AddStartTime);
    // One Msg_AddEvent per event of the clipboard's list but audio clips, at its
    // start plus Offset; Music Creator events take the channel's Style.
    void SendPastedEvents(const ChannelClass& Copied, double Offset, std::uint8_t Style);
    void AlignSelectedToGrid(std::int32_t Division);
    void ShowTimePropertiesDialog();
    // The read-out of the toolbar row: X a song pixel, Y a note-area pixel.
    void UpdateCursorReadout(std::int32_t X, std::int32_t Y);
    std::string ReferenceCaption = "Time: Note:";
    // Opens the time properties dialog with the selection's common length and
    // earliest start (the window opens its dialog; headless the request is kept).
    virtual void OpenTimePropertiesDialog(double Length, double StartTime);
    struct TimePropertiesRequest {
        double Length = 0.0, StartTime = 0.0;
    };
    std::vector<TimePropertiesRequest> TimePropertiesRequests;
    // The channel's table slot for its undo steps.
    std::int32_t UndoChannelIndex() const;
    // The grid and the new-note length as the settings hold them now.
    std::int32_t GridDivisionNow() const;
    double NewNoteLengthNow() const;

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

    void ClearSelection();
    bool AutoScrollWhileDragging(std::int32_t X, std::int32_t Y, bool Horizontal, bool Vertical);
    void HideMoveShapes();
    void UpdateDragOutlines();

    // The outlines of a move or a resize (element i of the pool; the window
    // paints the visible ones over the labels, later ones on top).
    struct OutlineShape {
        bool Visible = false;
        std::int32_t X = 0, Y = 0, W = 0, H = 0;  // note-area pixels
        std::int32_t Tag = 0;  // label top before a row move; width before a resize
        bool Red = false;      // red border (copy), else black
    };
    std::vector<OutlineShape> MoveShape;
    // "Copy Mode", red and bold, at CopyModeLabelTop in the note area.
    bool CopyModeLabelVisible = false;
    std::int32_t CopyModeLabelTop = 0;
    // The timers the window runs while these are on (ticks call the members above).
    bool MoveEventsScrollTimerOn = false, ResizeEventsScrollTimerOn = false, CopyModeTimerOn = false;
    // The west-east sizing pointer over the label under the mouse.
    bool SizingPointer = false;
    // The labels' geometry, as drawn: the item of record Index in the note area's
    // list, or where ShowEventLabel puts it.
    struct LabelBox {
        std::int32_t X = 0, Y = 0, W = 0, H = 15;
    };
    LabelBox LabelRect(std::int32_t Index) const;

    // The right click's decision: which menu opens, with which common volume
    // (-1 differing) and whether "Volume" may be chosen. The window opens the
    // menu; headless the decision is kept.
    enum class EventMenu { None, Note, QChord, MCEvent, Various };
    struct MenuDecision {
        EventMenu Menu = EventMenu::None;
        std::int32_t CommonVolume = Const_NoValue;
        bool VolumeEnabled = true;
    };
    virtual void OpenEventMenu(const MenuDecision& Decision);
    std::vector<MenuDecision> MenuRequests;
    // The main window's hot keys pause after a cancelled drag.
    virtual void DragCancelled() {}

    // ---- Context menus (EventsEditorMenus.cpp) ----
    // Each menu is one indexed list of entries ("-" a separator; an entry that is
    // not Visible is no entry at all). The window builds its popups from these
    // lists at each opening and calls the menu's handler with the chosen index.
    enum class EditorMenu { Note, QChord, MCEvent, Various, NoteArea, Bar, TimeRule, Mark };
    static MenuArray MenuOf(std::initializer_list<const char*> Captions);
    MenuArray Mnu_NoteProp = MenuOf({"Note Properties...", "Time Properties...", "Volume", "-", "Cut", "Copy", "-",
                                     "Delete", "-", "Align to beats"});
    MenuArray Mnu_QchordProp = MenuOf({"Chord Properties...", "Chord type", "Time Properties...", "Volume", "-",
                                       "Cut", "Copy", "-", "Delete", "-", "Align to beats"});
    // Index 2 is no entry.
    MenuArray Mnu_MCEventProp = MenuOf({"Properties...", "Time Properties...", "", "-", "Cut", "Copy", "-", "Delete",
                                        "-", "Align to beats"});
    MenuArray Mnu_VariousProp = MenuOf({"Time Properties...", "Volume", "-", "Cut", "Copy", "-", "Delete", "-",
                                        "Align to beats"});
    MenuArray Mnu_PictureRClick = MenuOf({"Add Note", "Add Qchord", "-", "Play from here", "-",
                                          "Set start of mark (recording area)", "Set end of mark (recording area)",
                                          "-", "Paste"});
    MenuArray Mnu_BarRClick = MenuOf({"C", "Dm", "Em", "F", "G", "Am", "Bm", "-", "Insert free bar",
                                      "Insert multiple free bars...", "-", "Delete Bar"});
    MenuArray Mnu_TimeRuleRClick = MenuOf({"Add new Tempo change..."});
    MenuArray mnuMarkClick = MenuOf({"Set mark color...", "-", "Delete"});
    // The align submenus of the four event menus (mnuAlignToBeats1..4) are alike.
    MenuArray mnuAlignToBeats = MenuOf({"1/1 beats", "1/2 beats", "1/4 beats", "1/8 beats", "1/16 beats"});
    MenuArray& MenuEntries(EditorMenu Which);
    // Pops a menu up at the pointer without waiting; headless the request is kept.
    virtual void ShowEditorMenu(EditorMenu Which) { EditorMenuRequests.push_back(Which); }
    std::vector<EditorMenu> EditorMenuRequests;
    // Fills the submenus of the event menu the right click chose (volume, chord
    // type, "Volume" enabled) and shows it.
    void PrepareEventMenu(const MenuDecision& Decision);

    // The handlers, by the chosen entry's index.
    void Mnu_NoteProp_Click(std::int32_t Index);
    void Mnu_QchordProp_Click(std::int32_t Index);
    void Mnu_MCEventProp_Click(std::int32_t Index);
    void Mnu_VariousProp_Click(std::int32_t Index);
    void Mnu_SetVol_Click(std::int32_t Index);   // the QChord menu's volumes
    void Mnu_SetVol2_Click(std::int32_t Index);  // the note menu's
    void Mnu_SetVol3_Click(std::int32_t Index);  // the mixed menu's
    // "..." opens the Volume dialog, a number sets every selected event's volume.
    void SetSelectedEventsVolume(const std::string& Caption);
    void Mnu_Sub_ChordType_Click(std::int32_t Index);
    void mnuAlignToBeats1_Click(std::int32_t Index);
    void Mnu_PictureRClick_Click(std::int32_t Index);
    void Mnu_BarRClick_Click(std::int32_t Index);
    void Mnu_TimeRuleRClick_Click(std::int32_t Index);
    void mnuMarkClick_Click(std::int32_t Index);

    // The right clicks that open the menus. Positions in visible pixels of the
    // pane (the note area: x from the view's left edge, y in note-area pixels).
    // The empty note area: its menu, unless recording.
    void NoteArea_RightClick(std::int32_t X, std::int32_t Y);
    // The bar rule (bar numbers and tempo labels) and its bar-number labels: a
    // right click opens the tempo-change menu; left clicks do nothing here.
    void Picture3_MouseUp(std::int32_t Button, std::int32_t X);
    void Picture3_Click();
    // A tempo label (Tag: the tempo change's ID): the shared tempo menu.
    void TempoLabel_MouseUp(std::int32_t Tag, std::int32_t Button);
    void TempoLabel_Click(std::int32_t Tag);
    // A chord-rule label (Tag: its bar): the bar menu, not while busy.
    void Label3_MouseUp(std::int32_t Tag, std::int32_t Button);
    void Label3_Click(std::int32_t Tag);
    // A mark label (Tag: its MarksTable slot): the mark menu.
    void MarkAreaLabel_MouseUp(std::int32_t Tag, std::int32_t Button);
    void MarkAreaLabel_Click(std::int32_t Tag);
    std::int32_t MenuAreaX = 0, MenuAreaY = 0;  // where the note-area menu was opened
    std::int32_t RuleUpX = 0, RuleButton = 0;
    std::int32_t TempoLabelButton = 0, ChordRuleButton = 0, MarkLabelButton = 0;
    std::int32_t ClickedBar = 0, ClickedMark = 0;

    // The shared tempo menu for a tempo change; headless the ID is kept.
    virtual void OpenTempoLabelMenu(std::int32_t TempoID) { TempoMenuRequests.push_back(TempoID); }
    std::vector<std::int32_t> TempoMenuRequests;
    // "Play from here": the transport plays from the play position.
    virtual void PlayFromPlayPos();
    // Whether the bar menu's entries can be chosen (a Music Creator window exists).
    static bool BarMenuEnabled();

    // The dialogs the menus open. The window creates them; headless the request
    // is kept.
    struct NotePropertiesRequest {
        std::int32_t TestOutputChannel = 0, Note = 64, Velocity = 127;
    };
    virtual void OpenNotePropertiesDialog(const NotePropertiesRequest& Request) {
        NotePropertiesRequests.push_back(Request);
    }
    std::vector<NotePropertiesRequest> NotePropertiesRequests;
    struct QChordPropertiesRequest {
        std::int32_t TestOutputChannel = 0;
        QChordData Work;
    };
    virtual void OpenQChordPropertiesDialog(const QChordPropertiesRequest& Request) {
        QChordPropertiesRequests.push_back(Request);
    }
    std::vector<QChordPropertiesRequest> QChordPropertiesRequests;
    struct MCEventPropertiesRequest {
        std::int32_t ChannelI = 0, StyleN = 0, Note = -1, ChordType = -1;
        MCEventData Record;  // the last selected event's; the dialog edits its settings block
    };
    virtual void OpenMCEventPropertiesDialog(const MCEventPropertiesRequest& Request) {
        MCEventPropertiesRequests.push_back(Request);
    }
    std::vector<MCEventPropertiesRequest> MCEventPropertiesRequests;
    struct VolumeDialogRequest {
        std::int32_t Volume = 100;  // the last selected note's or QChord's, 100 with none
        std::int32_t CursorX = 0, CursorY = 0;  // the pointer when the event menu opened (screen pixels)
    };
    virtual void OpenVolumeDialog(const VolumeDialogRequest& Request) { VolumeDialogRequests.push_back(Request); }
    std::vector<VolumeDialogRequest> VolumeDialogRequests;

    // Gesture state (-1 true, 0 false for the Integer flags).
    std::int16_t LabelPressed = 0;
    std::int32_t PressViewIndex = -1;
    std::int32_t PressX = 0, PressY = 0;
    std::int32_t PictureOriginX = 0, PictureOriginY = 0;
    std::int32_t PressScrollX = 0, PressPictureTop = 0;
    std::int16_t DragStarted = 0, VerticalDrag = 0, MoveOutlinesShown = 0;
    std::int32_t LastMoveOutline = -1, PressedOutline = -1;
    std::int32_t LastDragX = 0, LastDragY = 0, LastRowOffset = 0;
    std::int16_t CopyMode = 0, ResizeArmed = 0, Resizing = 0;
    std::int32_t ResizePressX = 0, ResizePressScrollX = 0, ResizeOriginX = 0;
    std::int32_t LastResizeX = 0, LastResizeOutline = -1, MinResizeDelta = 0;
    std::int16_t ScrollLeftAllowed = -1, ClickAllowed = 0;
    std::int32_t ReleaseButton = 0, ReleaseShift = 0;
    std::int32_t MenuCursorPosX = 0, MenuCursorPosY = 0;
    std::int32_t LastAutoScrollTime = 0;

    // ---- Note-area mouse, keys and auditions (EventsEditorMouse.cpp) ----
    // A timer of the editor, run on TickMs: started, it ticks every Interval
    // milliseconds until stopped. The window calls RunDueTimers every 10 ms while
    // one runs (TimersChanged tells it when that changes); tests move the clock
    // and call it themselves.
    struct EditorTimer {
        std::int32_t Interval = 0;
        bool Enabled = false;
        std::int32_t Due = 0;
    };
    EditorTimer SetNewPlayPosTimer{200}, selMoveTimer{200}, KeyPressTimer{50}, NoteOffTimer{1500},
        QchordOffTimer{10}, MCPlayerTimer{10};
    void StartTimer(EditorTimer& Timer);
    void StopTimer(EditorTimer& Timer);
    bool TimersRunning() const;
    // Runs the tick of every running timer whose time has come, once each.
    void RunDueTimers();
    virtual void TimersChanged() {}

    // The empty note area (Picture1): X and Y in note-area pixels of the
    // visible part (X from the visible left edge, Y from the area's top).
    void Picture1_MouseDown(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void Picture1_MouseMove(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void Picture1_MouseUp(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void Picture1_Click();
    void Picture1_DblClick();
    // The rubber band (a SelShape item over the note area's items while shown).
    struct BandShape {
        bool Visible = false;
        std::int32_t X = 0, Y = 0, W = 0, H = 0;
    };
    BandShape selShape;
    static constexpr Rgb kBandBorder{0, 0, 128};
    void DrawSelectionRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
    // X in song pixels, Y in note-area pixels. Mode 0 selects what lies inside
    // and clears the rest, 1 adds what lies inside, 2 inverts it.
    void SelectEventsInRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t Mode);
    std::int16_t BandArmed = 0;
    std::int32_t BandStartX = 0, BandStartY = 0, BandCurX = 0, BandCurY = 0;
    std::int32_t AreaButton = 0, AreaUpX = 0, AreaUpY = 0;
    std::int16_t AreaClick = 0;
    void selMoveTimer_Tick();
    void SetNewPlayPosTimer_Tick();

    // Keys: a release not used by a drag waits 50 ms, then runs its shortcut or
    // goes to the main window's hot keys.
    void Control_KeyUp(std::int32_t KeyCode, std::int32_t Shift);
    // The window system's key repeat came as a release and a press: the key never
    // went up, so the release it seemed to be waits no more (the real one will).
    void Control_KeyRepeated(std::int32_t KeyCode);
    void KeyPressTimer_Tick();
    void HandleShortcutKey(std::int32_t KeyCode, std::int32_t Shift);
    std::int32_t PendingKeyCode = 0, PendingShift = 0;
    // The main window's hot-key timer stops (the editor handles the key), or
    // runs the pending hot key at once. Headless they are counted.
    virtual void StopMainHotKeyTimer() { MainHotKeyTimerStops++; }
    virtual void RunMainHotKey() { MainHotKeyRuns++; }
    std::int32_t MainHotKeyTimerStops = 0, MainHotKeyRuns = 0;

    // Auditions by double click on a label: a note for 1500 ms, a QChord for
    // 2000 ms, a Music Creator part for at most 8000 ms, through the channel's
    // output and never live. They end on their own, when replaced by the next
    // of their kind, and when the editor goes.
    void Label1_DblClick(std::int32_t Index);
    void NoteOffTimer_Tick();
    void QchordOffTimer_Tick();
    void MCPlayerTimer_Tick();
    // Ends every audition still sounding.
    void EndAuditions();
    struct AuditionState {
        AuditionState();
        ~AuditionState();  // ends what still sounds
        AuditionState(const AuditionState&) = delete;
        AuditionState& operator=(const AuditionState&) = delete;
        void EndNote();
        void EndQChord();
        void EndMCPart();
        std::int32_t ChannelI = -1;  // the channel's table slot at the audition's start
        std::int32_t AuditionNote = 0;
        bool NoteSounding = false;
        std::unique_ptr<QChordPlayer> AuditionQChord;
        bool QChordSounding = false;
        std::unique_ptr<MCPartPlayer> AuditionMCPlayer;
        bool MCSounding = false;
        std::unique_ptr<VGetTickCount> AuditionClock;
    };
    AuditionState Audition;
    std::int32_t QChordAuditionEnd = 0, MCAuditionEnd = 0;
    bool QChordEndNow = false;

private:
    void BuildAllRecords();
    void RedrawNow();  // Update_View's redraw
    DrawnList heldLabels_, heldShadows_;  // listed by ReleaseItemsChanged
    void ScrollBarTo(std::int32_t Value);
    void PlaceSelShape();
    std::int32_t AuditionChannelIndex() const;
    VGetTickCount& AuditionClockAt(double Start);

public:

    // ---- Toolbar, zoom and marks boxes, scroll thumb, overlay chooser, dialog answers ----
    // (EventsEditorToolbar.cpp)
    // The toolbar's buttons by index: 0 add note, 1 add QChord, 2 Time
    // Properties, 3 cut, 4 copy, 5 paste, 6 delete, 7 record, 8 play from the
    // current position, 9 stop, 10 grid menu, 11 help, 12 undo, 13 redo.
    // MouseButton 2 is the right button (buttons 0 and 1 then open the
    // default-length menu). Commands that change the events do nothing while the
    // main recorder records; record, play, undo and redo nothing while busy.
    void CoolToolBar1_ButtonClicked(std::int32_t Button_Index, std::int32_t MouseButton = 1);
    // The default-length menu's values, entry by entry ("4 beats" .. "1/16 beats").
    static constexpr std::array<double, 7> NoteLengthChoices{4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625};
    // Where the toolbar adds a note or a QChord: 50 px right of the visible left
    // edge (visible x), on the row in the middle of what is shown (note-area y).
    struct ToolbarPoint {
        std::int32_t X = 0, Y = 0;
    };
    ToolbarPoint ToolbarAddPoint() const;
    // Whether a song position (beats) lies in the visible part; -1 never does.
    bool TimeInView(double Pos) const;
    // The menus the toolbar opens. The window pops the shared menu up with these
    // check marks and reports the chosen entry (-1 when dismissed) to the
    // _Chosen call; headless the requests are kept.
    virtual void OpenNoteLengthMenu(const std::array<bool, 7>& Checked) { NoteLengthMenuRequests.push_back(Checked); }
    void NoteLengthMenu_Chosen(std::int32_t Index);
    std::vector<std::array<bool, 7>> NoteLengthMenuRequests;
    // CheckedIndex: 0 "None" .. 6 "1/16 beats".
    virtual void OpenGridMenu(std::int32_t CheckedIndex) { GridMenuRequests.push_back(CheckedIndex); }
    void GridMenu_Chosen(std::int32_t Index);
    std::vector<std::int32_t> GridMenuRequests;
    // 0 snap off (the division kept), 2..6 snap on with 1, 2, 4, 8, 16 steps a beat.
    void SetGridFromMenuIndex(std::int32_t Index);
    // The zoom box's entry (ZoomComboItems) and the marks box's row
    // (MarksComboItems) chosen; -1 for none.
    void Combo1_Click(std::int32_t Entry);
    void Combo2_Click(std::int32_t Entry);
    // The scroll bar's thumb dragged to Value: the view follows at most once per 50 ms.
    void HScroll1_Scroll(std::int32_t Value);
    std::int32_t LastScrollRedraw = 0;
    // The overlay-channels button: opens the chooser (not while busy) without the
    // shown channel, with the overlaid channels marked.
    void Command1_Click();
    virtual void OpenOverlayChooser(const std::vector<std::int32_t>& Marked) { OverlayChooserRequests.push_back(Marked); }
    std::vector<std::vector<std::int32_t>> OverlayChooserRequests;
    // The chooser confirmed (Exitvalue 1) with these channels chosen.
    void frmSelChannelsViewOBJ_Closed(std::int32_t Exitvalue, const std::vector<std::int32_t>& Chosen);
    // The answers of the edit dialogs; the first argument is 1 when the user
    // confirmed. Each enables the main window again, then records one undo step
    // and sends one message per selected event and the done message.
    void frmTimePropertiesOBJ_Closed(std::int32_t CloseMode, double Value, std::int32_t AddMode,
                                     std::int32_t PropertyI);
    void frmVolumeObj_Closed(std::int32_t CloseMode, std::int32_t Volume);
    void frmQChordConfigOBJ_Closed(std::int32_t Exitvalue, const QChordData& Work);
    // Chord: the piano layout's picked notes, element 0 their count.
    void frmPianoLayoutObj_Closed(std::int32_t Exitvalue, const std::vector<std::uint8_t>& Chord,
                                  std::int32_t Volume);
    // dataoffset: the dialog's 200-byte settings block; nullptr when it showed no
    // part box, and then only the chord changes.
    void frmMCEventPropOBJ_Closed(std::int32_t CloseMode, std::int32_t Note, std::int32_t ChordType,
                                  const std::uint8_t* dataoffset);
    // The main window takes input again (after an edit dialog); headless counted.
    virtual void EnableMainWindow() { ++MainWindowEnables; }
    std::int32_t MainWindowEnables = 0;
    // The transport's record, play and stop (the transport's commands), and the
    // help page; headless the help request is kept.
    virtual void RunRecord();
    virtual void RunPlay();
    virtual void RunStop();
    virtual void ShowHelp(const std::string& Page) { HelpRequests.push_back(Page); }
    std::vector<std::string> HelpRequests;

private:
    void ShowOutline(std::int32_t Index, const OutlineShape& Shape);
    void StopScrollTimers();
    void SetOutlinesRed(bool Red);
    bool CommitMove(std::int32_t sx, std::int32_t sy);
    void CommitResize(std::int32_t sx);
    void RightClick(std::int32_t Index);
    std::int32_t FindRecord(std::int32_t EventID) const;
};

}  // namespace mvr
