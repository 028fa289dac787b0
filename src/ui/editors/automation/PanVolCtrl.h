#pragma once
// The drawn control of one automation curve: the editor's logic
// (PanVolEditorModel) in a widget. It lays out the time rule, the drawing area,
// the scroll bar, the help button, the two read-outs and the marks and zoom
// boxes; it paints the logic's retained item lists with QPainter, keeps the
// scroll bar and the boxes in step with the logic, feeds it the mouse, and
// shows the two popup menus without waiting. Main thread only.

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "editors/automation/PanVolEditorModel.h"

class QPainter;

namespace mvr {

namespace controls {
class LongScrollbar;
}

// Paints the time rule and the drawing area of `m` (control pixels, the
// rule at the top, the area below it), as the control does.
void PaintPanVol(QPainter& p, const PanVolEditorModel& m);

class PanVolCtrl : public QWidget, public PanVolEditorModel {
    Q_OBJECT
public:
    explicit PanVolCtrl(QWidget* parent = nullptr);
    ~PanVolCtrl() override;

    // The window that holds the control: its caption, showing it, and the
    // control being released (the window goes with it).
    struct Host {
        std::function<void(const std::string&)> SetCaption;
        std::function<void()> Show;
        std::function<void()> Released;
    };
    void SetHost(Host host) { host_ = std::move(host); }

    // PanVolEditorModel's window calls.
    void SetCaption(const std::string& Caption) override;
    void ShowEditor() override;
    void ItemsChanged() override;
    void ShowPointMenu() override;
    void ShowAreaMenu() override;
    void ShowHelp() override;
    void StopHotKeyTimer() override;
    void ScrollTimerChanged() override;

    // Where the drawing area lies in the control's pixels.
    QRect AreaRect() const;
    QPoint PointOf(const MapViewPoint& p) const;  // a point's centre, control pixels

    // The scroll timer runs on the window's clock unless a test drives it
    // (AdvanceClock) after turning this off.
    void SetRealTimers(bool on) { realTimers_ = on; }

    // The controls, by their names.
    controls::LongScrollbar* HScroll1() const { return hscroll_; }
    QComboBox* Combo1() const { return combo1_; }
    QComboBox* Combo2() const { return combo2_; }
    QLabel* Label4() const { return label4_; }
    QLabel* Label5() const { return label5_; }
    QToolButton* wbButton5() const { return help_; }
    QMenu* PopMnu_PointClick() const { return pointMenu_; }
    QMenu* PopMnu_FreeAreaClick() const { return areaMenu_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Mirror();
    void PlaceControls();

    Host host_;
    controls::LongScrollbar* hscroll_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* label5_ = nullptr;
    QToolButton* help_ = nullptr;
    QMenu* pointMenu_ = nullptr;
    QMenu* areaMenu_ = nullptr;
    QTimer scrollTimer_;
    // Where the font in use needs more room than the design's: the value
    // readout's width, and how far the marks and zoom boxes move right of the
    // design's places to leave it whole.
    int readoutWidth_ = 40;
    int boxesShift_ = 0;
    bool realTimers_ = true;
    bool mirroring_ = false;
    bool built_ = false;
};

}  // namespace mvr
