#pragma once
// The piano-roll control of one MIDI channel: the editor's logic
// (EventsEditorModel) in a widget. It lays out the toolbar row, the container
// with the note area, the two rules and the marks strip, and the two scroll
// bars; it paints the logic's retained item lists with QPainter, keeps the
// scroll bars and the logic's scroll state in step both ways, finds the event
// label under the pointer for the label mouse events, and feeds the keys to
// the logic. Main thread only.

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editors/events/EventsEditorModel.h"

class QPainter;

namespace mvr {

namespace controls {
class LongScrollbar;
class CoolToolBar;
}
class frmEvEd_SetVol;
class frmPianoLayout;
class frmQChordConfig;
class frmEvEd_MCEventProperties;

class EventsEditorCtrl : public QWidget, public EventsEditorModel {
    Q_OBJECT
public:
    explicit EventsEditorCtrl(QWidget* parent = nullptr);
    ~EventsEditorCtrl() override;

    // The pixel heights of the panes of the container (the toolbar row lies above it).
    static constexpr int kToolbarHeight = 24;
    static constexpr int kScrollBarSize = 17;
    static constexpr int kTimeRuleTop = -1, kTimeRuleHeight = 17;
    static constexpr int kBarRuleTop = 16, kBarRuleHeight = 13;
    static constexpr int kMarksStripHeight = 15;

    // The window that holds the control answers the window calls: its caption,
    // showing it, whether it is visible, and the overlay jump. Without a host
    // the control itself is the window.
    struct Host {
        std::function<void(const std::string&)> SetCaption;
        std::function<void()> Show;
        std::function<bool()> IsVisible;
        std::function<void(double, std::int32_t, std::int32_t, std::int32_t)> ExtChannelEventClicked;
        // The control is being released: the window goes with it.
        std::function<void()> Released;
    };
    void SetHost(Host host) { host_ = std::move(host); }

    // EventsEditorModel's window calls.
    void SetCaption(const std::string& Caption) override;
    void ShowEditor() override;
    bool IsVisible() const override;
    void ItemsChanged() override;
    void ExtChannelEventClicked(double pCurZoom, std::int32_t pVScrollValue, std::int32_t pCurPosX,
                                std::int32_t pChannelID) override;

    // The width the row above the notes needs at the font in use: the toolbar,
    // the marks box, the cursor read-out with room for its caption and a
    // reading far into a song, and the zoom box showing its widest entry. Where
    // the control is narrower, the zoom box leaves the read-out its room first,
    // then goes past the right edge rather than over the marks box.
    int TopRowWidth() const;

    // Where each pane lies in the control's pixels.
    QRect ContainerRect() const;
    QPoint NoteAreaOrigin() const;  // the note area's (0, 0): moves with the vertical scroll
    QPoint PaneOrigin(DrawnPane pane) const;

    // The event label (its index in the note area's list) at a point of the
    // control, the topmost one; -1 for none.
    int LabelItemAt(const QPoint& pos) const;

    // The last label mouse event of each kind the control handed to the logic
    // (What: 'D' down, 'M' move, 'U' up, 'C' click; Index -1 before the first).
    struct LabelCall {
        char What = 0;
        std::int32_t Index = -1, Button = 0, Shift = 0, X = 0, Y = 0;
    };
    LabelCall LastDown, LastMove, LastUp, LastClick;

    // The controls, by their names.
    controls::LongScrollbar* HScroll1Bar() const { return hscroll_; }
    QScrollBar* VScroll1Bar() const { return vscroll_; }
    QToolButton* Command1() const { return command1_; }
    // The boxes, made ready (editable and filled) when first asked for.
    QComboBox* Combo1() const {
        const_cast<EventsEditorCtrl*>(this)->ReadyBoxes();
        return combo1_;
    }
    QComboBox* Combo2() const {
        const_cast<EventsEditorCtrl*>(this)->ReadyBoxes();
        return combo2_;
    }
    QLabel* referenceLabel() const { return referenceLabel_; }
    QWidget* CoolToolBar1() const { return toolbar_; }
    QTimer* ResizeTimer() { return &resizeTimer_; }

    // ---- Drag timers, text widths and drag shapes (EventsEditorCtrlDrag.cpp) ----
    // The millisecond clock the drag timers and the resize redraw read; empty:
    // the program's clock. Tests set their own.
    std::function<std::int32_t()> TimerClock;
    std::int32_t TickMs() const override;
    // A caption's width in pixels in its drawn font.
    std::int32_t TextWidth(DrawnFont Font, const std::string& Caption) const override;
    // The timers a drag asks for: 200 ms auto-scroll of a move and of a resize,
    // and the 2000 ms "Copy Mode" label. They run while the logic's flags are on.
    QTimer* MoveEventsScrollTimer() { return &moveScrollTimer_; }
    QTimer* ResizeEventsScrollTimer() { return &resizeScrollTimer_; }
    QTimer* CopyModeTimer() { return &copyModeTimer_; }
    // A move cancelled with Escape: the main window's hot keys pause, so the
    // Escape does not reach them too.
    void DragCancelled() override;

    // ---- Context menus and the dialogs they open (EventsEditorCtrlMenus.cpp) ----
    // A menu pops up without blocking; choosing an entry runs its handler.
    void ShowEditorMenu(EditorMenu Which) override;
    void OpenTempoLabelMenu(std::int32_t TempoID) override;
    void OpenNotePropertiesDialog(const NotePropertiesRequest& Request) override;
    void OpenQChordPropertiesDialog(const QChordPropertiesRequest& Request) override;
    void OpenMCEventPropertiesDialog(const MCEventPropertiesRequest& Request) override;
    void OpenVolumeDialog(const VolumeDialogRequest& Request) override;
    // The menu shown last (nullptr once it is gone) and the dialogs opened last.
    QMenu* PopupMenu() const { return popup_; }
    QPointer<frmEvEd_SetVol> frmVolumeObj;
    QPointer<frmPianoLayout> frmPianoLayoutObj;
    QPointer<frmQChordConfig> frmQChordConfigOBJ;
    QPointer<frmEvEd_MCEventProperties> frmMCEventPropOBJ;
    // ---- Note-area mouse, keys and auditions ----
    // The editor's timers run on TimerClock and are pumped every 10 ms while one runs.
    void TimersChanged() override;
    QTimer* TimerPump() { return &timerPump_; }
    void StopMainHotKeyTimer() override;
    void RunMainHotKey() override;
    // Whether a point of the control lies on the note area (not on the rules or
    // the marks strip), and its note-area pixels.
    bool InNoteArea(const QPoint& pos) const;
    QPoint NoteAreaPoint(const QPoint& pos) const { return pos - NoteAreaOrigin(); }

    // ---- Toolbar, boxes, overlay chooser and dialogs (EventsEditorToolbarCtrl.cpp) ----
    // The toolbar's 14 buttons (each 20 x 20 with its picture and tooltip; a
    // click runs CoolToolBar1_ButtonClicked with the mouse button), the zoom and
    // marks boxes, the scroll bar's thumb and the overlay button reach the logic;
    // the logic's menus and dialogs open here.
    controls::CoolToolBar* ToolBar() const { return coolToolBar_; }
    void OpenNoteLengthMenu(const std::array<bool, 7>& Checked) override;
    void OpenGridMenu(std::int32_t CheckedIndex) override;
    void OpenOverlayChooser(const std::vector<std::int32_t>& Marked) override;
    void OpenTimePropertiesDialog(double Length, double StartTime) override;
    void EnableMainWindow() override;
    void ShowHelp(const std::string& Page) override;
    // How an editor shows the overlay chooser (the channel list's dialog, which
    // the main window installs): for channel SkipChannelID with the Marked
    // channels selected, Closed(1, chosen IDs) when confirmed. Returns the
    // dialog; unset, nothing opens.
    using OverlayChooserOpener = std::function<QWidget*(
        std::int32_t SkipChannelID, const std::vector<std::int32_t>& Marked,
        std::function<void(std::int32_t Exitvalue, const std::vector<std::int32_t>& Chosen)> Closed)>;
    static OverlayChooserOpener& OverlayChooser();
    // The open Time Properties dialog and overlay chooser (nullptr when none).
    QWidget* frmTimePropertiesOBJ() const { return timeProperties_; }
    QWidget* frmSelChannelsViewOBJ() const { return overlayChooser_; }
    // The toolbar's pictures, drawn here (button index 0..13).
    static QImage ToolbarPicture(std::int32_t Button);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A window not shown yet leaves its records and its drawing for later.
    bool DeferWhileHidden() const override { return !isVisible(); }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A release of a mouse button on the rules, a mark label or (the right one)
    // the empty note area: passed on to the menus; true when it was.
    bool MenuMouseRelease(QMouseEvent* event);
    QPointer<QMenu> popup_;
    // The scroll bars from the logic's state, without raising their changes.
    void MirrorScrollBars();
    void PlaceControls();
    void SeePointer(const QPointF& global);
    // The label item's rectangle in control pixels.
    QRect LabelRect(const DrawnItem& item) const;
    // The note area's item showing record Tag, or nullptr.
    const DrawnItem* LabelOfRecord(std::int32_t Tag) const;

    Host host_;
    QWidget* toolbar_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QLabel* referenceLabel_ = nullptr;
    controls::LongScrollbar* hscroll_ = nullptr;
    QScrollBar* vscroll_ = nullptr;
    QToolButton* command1_ = nullptr;
    QTimer resizeTimer_;
    // Drag timers, text widths and drag shapes (EventsEditorCtrlDrag.cpp).
    void SetUpDragTimers();
    // Starts and stops the drag timers as the logic's flags ask; after a
    // buttonless move over a label, shows the sizing pointer in a grab zone.
    void FollowDragState(const QEvent* e = nullptr);
    // The row move's drag step again, at the pointer's last place.
    void ReplayRowMoveStep();
    // The move and resize outlines and the "Copy Mode" label, in note-area pixels.
    void PaintDragShapes(QPainter& p) const;
    QTimer moveScrollTimer_, resizeScrollTimer_, copyModeTimer_;
    bool mirroring_ = false;
    // Toolbar and boxes (EventsEditorToolbarCtrl.cpp).
    void BuildToolbar();
    void MirrorBoxes();
    // The zoom and marks boxes get their text fields and their lists when the
    // editor is first shown (or a box is asked for): the many editors a load
    // makes hidden pay for neither until the user opens one.
    void ReadyBoxes();
    bool boxesReady_ = false;
    QObject* boxKeys_[2] = {nullptr, nullptr};
    // What MirrorBoxes wrote last into a box.
    struct BoxMirror {
        bool Valid = false, TextValid = false;
        int Count = 0;
        std::vector<std::string> Items;
        std::string Text;
        QString QText;
    };
    BoxMirror combo1Mirror_, combo2Mirror_;
    controls::CoolToolBar* coolToolBar_ = nullptr;
    QPointer<QWidget> timeProperties_;
    QPointer<QWidget> overlayChooser_;
    // The label a button went down on: its record and its rectangle at the press.
    std::int32_t pressedTag_ = -1;
    QRect pressedRect_;
    // A press on the empty note area holds the mouse until the buttons are up;
    // the release that ends a double click raises no click.
    bool areaPressed_ = false;
    bool doubleClickRelease_ = false;
    QTimer timerPump_;
};

}  // namespace mvr
