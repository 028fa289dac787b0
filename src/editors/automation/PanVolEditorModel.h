#pragma once
// The automation map editor of one curve (an output's pan or volume curve, or
// an audio channel's own), without its window: the control's copy of the
// points, the zoom and scroll state, what is drawn (as retained lists of items
// in stacking order), the read-outs, the marks box, the mouse gestures, the two
// popup menus and the edit commands. The window (ui/editors/automation)
// derives from it, paints its items, feeds it the mouse and overrides the few
// calls below that need a window.
//
// The editor never writes into the curve: every edit records its undo step and
// goes to the dispatcher as messages (EditorServices); the dispatcher changes
// the curve and then reloads and redraws the editor. Main thread only.
//
// Definitions: PanVolEditorView.cpp (points, drawing, read-outs, marks),
// PanVolEditorEdit.cpp (mouse, menus, edit commands and their tables).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editors/events/DrawnItem.h"
#include "model/ViewInterfaces.h"

namespace mvr {

// One point as the editor keeps it, in time order.
struct MapViewPoint {
    bool Used = false;
    std::int32_t Value = 0;   // 0..127
    double TimePos = 0.0;     // beats; the fixed last point keeps -1.0 (the song end)
    std::int32_t ID = 0;
    bool Selected = false;
    friend bool operator==(const MapViewPoint&, const MapViewPoint&) = default;
};

struct PanVolZoomEntry {
    float BeatsPerPixel = 0.0f;
    std::string ZoomText;
    bool IsDefaultZoom = false;
};

// What a drawn item of the curve editor shows.
enum class CurveItemKind : std::uint8_t {
    CentreLine,  // the pan curve's row-64 line
    Segment,     // a curve segment between two handles
    BarLine,     // a bar's line across the drawing area
    NoteLine,    // a note of the channel drawn behind the curve
    Handle,      // a point's 9 x 9 handle
    Caption,     // "Max"/"Min", "Right"/"Left"
    PlayLine,
    RubberBand,
    EndPanel,    // the panel over everything after the song end
    RuleTick,    // a bar's tick in the time rule
    RuleNumber,  // a bar's number in the time rule
};

// One item. Lines run from (X, Y) to (X2, Y2); rectangles are X, Y, W, H.
struct CurveItem {
    CurveItemKind Kind = CurveItemKind::Handle;
    std::int32_t X = 0, Y = 0, W = 0, H = 0, X2 = 0, Y2 = 0;
    Rgb Colour{};   // line colour, or the fill of a rectangle
    Rgb Border{};   // a rectangle's border (handles, rubber band)
    bool Filled = true;
    std::int32_t LineWidth = 1;
    std::string Caption;
    std::int32_t Tag = -1;  // handles: the point's index; bar items: the bar number
    friend bool operator==(const CurveItem&, const CurveItem&) = default;
};
using CurveItemList = std::vector<CurveItem>;

// Which curve the editor shows, and the messages and undo captions of its kind.
enum class CurveTarget : std::uint8_t { OutputPan, OutputVolume, AudioPan, AudioVolume };

struct CurveMessages {
    std::int32_t MoveTime, MoveValue, AfterMove, AfterChange, Add, AfterAdd, AfterPaste, Delete, AfterDelete;
};
enum class CurveEdit : std::uint8_t { Add, Paste, Cut, Delete, Move };

const CurveMessages& MessagesOf(CurveTarget Target);
// The undo caption of an edit; CurveWord is " pan " or " vol " (audio curves).
std::string UndoCaptionOf(CurveTarget Target, CurveEdit Edit);

// The value read-out of a value under the cursor: WMode 1 pan, else volume.
std::string ValueReadout(std::int32_t WMode, std::int32_t Value);

class PanVolEditorModel : public PanVolEditorView {
public:
    PanVolEditorModel();
    ~PanVolEditorModel() override;

    // Fixed geometry (pixels).
    static constexpr std::int32_t kRuleHeight = 24;
    static constexpr std::int32_t kAreaTop = 24;
    static constexpr std::int32_t kAreaHeight = 129;
    static constexpr std::int32_t kScrollTop = 152;
    static constexpr std::int32_t kScrollHeight = 17;
    static constexpr std::int32_t kControlHeight = 169;
    static constexpr std::int32_t kHandleSize = 9;
    static constexpr std::int32_t kScrollTimerMs = 200;
    static constexpr const char* kHelpPage = "window-Volume Pan Editor";
    static constexpr const char* kNoRoomMessage = "Can't add another point at this position";

    // ---- Window calls: the window overrides them; headless they keep state only ----
    void SetCaption(const std::string& Caption) override { this->Caption = Caption; }
    void ShowEditor() override { Visible = true; }
    // The items, the read-outs or the scroll bar changed: the window repaints.
    virtual void ItemsChanged() {}
    // The popup menus: the window shows them without waiting; the chosen entry
    // comes back through PointMenuClick / AreaMenuClick. Headless: counted.
    virtual void ShowPointMenu() { ++PointMenuShown; }
    virtual void ShowAreaMenu() { ++AreaMenuShown; }
    // The help page, and the main window's hot-key timer stopped by a combo key.
    virtual void ShowHelp() { ++HelpShown; }
    virtual void StopHotKeyTimer() { ++HotKeyTimerStops; }
    std::string Caption;
    bool Visible = false;
    int PointMenuShown = 0, AreaMenuShown = 0, HelpShown = 0, HotKeyTimerStops = 0;

    // ---- PanVolEditorView ----
    void LoadData_From_Class() override;
    void UpdateView() override;
    void Update_HScrollBar() override;
    void SetControlColors(std::int32_t PVMode) override;
    void ShowTimeLine(double TimePos) override;
    void LoadMarks() override;
    void UpdateEventsView() override;

    // ---- State ----
    std::vector<MapViewPoint> MapViewPoints;
    std::int32_t LastPointIndex = -1;
    std::vector<MapViewPoint> DragBackup;
    double CurZoom = 1.0 / 14.0;
    std::int32_t ScrollX = 0;
    std::array<PanVolZoomEntry, 12> ZoomTable{};
    std::int32_t ZoomIndex = 6;  // the zoom box's entry
    std::vector<std::string> MarksComboItems;
    std::vector<std::int32_t> MarksComboMap;
    std::string MarksComboText = "Marks";
    std::string CurveWord = " vol ";

    // The control's width (the window sets it; Resize lays out the rest).
    std::int32_t ControlWidth = 540;
    std::int32_t AreaWidth = 540;  // Picture1
    std::int32_t RuleWidth = 280;  // Picture2
    // The room the controls right of the rule need beyond the design's 260
    // pixels where the window's font is wider than the design's (the window sets
    // it): the rule gives it up.
    std::int32_t ExtraControlsWidth = 0;

    // The scroll bar.
    bool HScrollEnabled = true;
    std::int32_t HScrollMax = 0;
    static constexpr std::int32_t kSmallChange = 10, kLargeChange = 50;

    // Colours and captions of the mode.
    Rgb AreaBackground{208, 210, 223}, SegmentColour{99, 105, 114}, NoteColour{128, 128, 128},
        PanelColour{128, 128, 144}, ReadoutColour{0, 0, 128};
    std::string TopCaption = "Max", BottomCaption = "Min";
    bool CentreLineVisible = false;
    static constexpr Rgb kControlBackground{224, 224, 224}, kRuleBackground{192, 192, 192},
        kSelectedHandle{255, 255, 255}, kHandle{192, 192, 255}, kHandleBorder{64, 64, 0},
        kBarLineColour{128, 128, 128}, kTickColour{64, 64, 64}, kCaptionColour{64, 64, 64},
        kCentreLineColour{95, 137, 109}, kRubberBandColour{64, 64, 64};

    // Read-outs.
    std::string PositionReadout;  // Label4
    std::string ValueReadoutText; // Label5
    bool ValueReadoutBold = false;

    // Play line and rubber band.
    bool PlayLineVisible = false;
    std::int32_t PlayLineX = 0;
    bool RubberBandVisible = false;
    std::int32_t BandX1 = 0, BandY1 = 0, BandX2 = 0, BandY2 = 0;

    // What is drawn, bottom to top, in the pane's pixels.
    CurveItemList AreaItems;  // Picture1
    CurveItemList RuleItems;  // Picture2
    // The point index each handle shows, in drawing order.
    std::vector<std::int32_t> HandlePoints;

    // ---- Scrolling, zoom, layout ----
    void Resize(std::int32_t Width);
    void HScroll_Change(std::int32_t Value);
    void ZoomClick(std::int32_t Index);
    void MarksClick(std::int32_t Row);
    void HelpClick() { ShowHelp(); }
    void ComboKeyUp() { StopHotKeyTimer(); }
    void UpdateCursorReadout(std::int32_t X, std::int32_t Y);

    // ---- Coordinates ----
    std::int32_t TimeToX(double Time) const;  // the stored -1.0 is the song end
    static std::int32_t ValueToY(std::int32_t Value) { return 127 - Value; }
    double XToTime(std::int32_t X) const { return (X + ScrollX) * CurZoom; }

    // ---- Mouse (drawing-area pixels; Button 1 left 2 right; Shift 1 Shift 2 Ctrl) ----
    void MouseDown(std::int32_t Button, std::int32_t Shift, double X, double Y);
    void MouseMove(std::int32_t Button, std::int32_t Shift, double X, double Y);
    void MouseUp(std::int32_t Button, std::int32_t Shift, double X, double Y);
    void Click();
    void ScrollTimer_Timer();
    // The window's timer follows this flag (ScrollTimerChanged is raised on a change).
    bool ScrollTimerOn = false;
    virtual void ScrollTimerChanged() {}
    // Moves the timer's clock on: while the scroll timer runs it ticks every 200 ms.
    void AdvanceClock(std::int32_t Ms);

    // Menus by entry index: point menu 0 "Cut", 1 "Copy", 3 "Delete";
    // free-area menu 0 "Add Point", 2 "Paste...".
    void PointMenuClick(std::int32_t Index);
    void AreaMenuClick(std::int32_t Index);
    static const std::vector<std::string>& PointMenuCaptions();
    static const std::vector<std::string>& AreaMenuCaptions();

    // ---- Selection and edits ----
    std::int32_t HitTestPoint(std::int32_t X, std::int32_t Y) const;
    void ClearPointSelection();
    void SelectPointsInRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t Mode);
    bool AddPoint(double TimePos, std::int32_t Value, bool ShowMessage);
    void DeletePoint(std::int32_t Index);
    void CopySelectedPoints();
    void DeleteSelectedPoints();
    void PastePoints(double At);
    CurveTarget Target() const;
    // Ends a drag under way without moving anything (its points are gone).
    void CancelDrag();

    // Mouse state.
    std::int32_t DownX = 0, DownY = 0, DownScrollX = 0;
    bool DragPossible = false, Dragging = false, TimeMovable = false;
    // Set when the curve was read again while the button was held (an undo
    // during a drag): the drag ended there, and the release moves nothing.
    bool DragCancelled = false;
    double MinTimeDelta = 0, MaxTimeDelta = 0;
    double MinValueDelta = 0, MaxValueDelta = 0;
    std::int32_t MoveX = 0, MoveY = 0;
    bool RectSelecting = false, RectShown = false, ClickValid = false;
    std::int32_t UpX = 0, UpY = 0, UpButton = 0, UpShift = 0;

private:
    void InitZoomList();
    void DrawTimeRule();
    void BuildNoteLines();
    // Rebuilds the lists from the state kept by UpdateView and the rest.
    void Compose();
    bool RecordUndo(CurveEdit Edit);
    void SetScrollTimer(bool On);
    void DragDeltas(double X, double Y, std::int32_t& Dy, double& Dt) const;

    struct Line {
        std::int32_t X1, Y1, X2, Y2, Tag;
    };
    std::vector<Line> segments_, noteLines_, barLines_;
    // The drawn channel's events in chain order (start, length, row, slot), read
    // again when the channel changes; a redraw looks only at those that can reach
    // the view (all of them when the chain is out of start order).
    struct NoteSpan {
        double Start, Length;
        std::int32_t Row;  // the line's y: 127 less the event's base note
        std::int32_t Slot;
    };
    void ReadNoteSpans();
    std::vector<NoteSpan> spans_;
    const ChannelClass* spansOf_ = nullptr;
    std::uint64_t spansRevision_ = 0;
    double spansLongest_ = 0.0;
    bool spansSorted_ = true;
    std::vector<std::pair<std::int32_t, std::int32_t>> handleXY_;
    std::int32_t timerElapsed_ = 0;
    bool panelVisible_ = false;
    std::int32_t panelX_ = 0;
};

}  // namespace mvr
