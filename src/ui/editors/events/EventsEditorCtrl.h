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

namespace mvr {

namespace controls {
class LongScrollbar;
class CoolToolBar;
}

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
    QComboBox* Combo1() const { return combo1_; }
    QComboBox* Combo2() const { return combo2_; }
    QLabel* referenceLabel() const { return referenceLabel_; }
    QWidget* CoolToolBar1() const { return toolbar_; }
    QTimer* ResizeTimer() { return &resizeTimer_; }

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
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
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
    bool mirroring_ = false;
    // Toolbar and boxes (EventsEditorToolbarCtrl.cpp).
    void BuildToolbar();
    void MirrorBoxes();
    controls::CoolToolBar* coolToolBar_ = nullptr;
    QPointer<QWidget> timeProperties_;
    QPointer<QWidget> overlayChooser_;
    // The label a button went down on: its record and its rectangle at the press.
    std::int32_t pressedTag_ = -1;
    QRect pressedRect_;
};

}  // namespace mvr
