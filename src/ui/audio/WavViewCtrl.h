#pragma once
// The drawn clip view of the audio editor: one clip's waveform along the song's
// time axis, its fade areas, its selection colours and the play cursor, inside
// a one-pixel border. What it draws is decided by WavViewLogic; this widget
// draws it into an off-screen surface (VirtualDC) at every UpdateView, copies
// the surface at every paint and paints the cursor over it from CursorX, so no
// pixel is read back from the screen. Its five mouse events go to the window.

#include <QWidget>
#include <cstdint>

#include "audio/editor/WavViewLogic.h"
#include "ui/controls/VirtualDC.h"

namespace mvr {

class WavViewCtrl : public QWidget, public WavViewLogic {
    Q_OBJECT
public:
    explicit WavViewCtrl(QWidget* parent = nullptr);
    ~WavViewCtrl() override;

    void ZOrderFront() override;
    // The surface of the last UpdateView (not created before the first one with an overview).
    const controls::VirtualDC& Surface() const { return surface_; }
    // The control as painted now (surface, border and cursor), for tests and pictures.
    QImage Picture();

Q_SIGNALS:
    // Button: 1 left, 2 right, 4 middle; Shift: 1 Shift, 2 Ctrl, 4 Alt; X and Y in control pixels.
    void Click();
    void DblClick();
    void MouseDown(int Button, int Shift, double X, double Y);
    void MouseMove(int Button, int Shift, double X, double Y);
    void MouseUp(int Button, int Shift, double X, double Y);

protected:
    void Placed() override;
    void DrawSurface() override;
    void CursorMoved(std::int32_t OldX, std::int32_t NewX) override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    controls::VirtualDC surface_;
    bool afterDoubleClick_ = false;  // the release that ends a double click raises no Click
};

}  // namespace mvr
