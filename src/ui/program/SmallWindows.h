#pragma once
// Three small windows: "Mouse", which shows the mouse buttons held and turns
// holding H into left clicks; "Welcome", the first-run window; and "Test Form",
// the developer window that adds test notes and test undo steps.

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include "program/MouseStatusLogic.h"

class QLabel;
class QFrame;

namespace mvr {

class frmMouseStatus : public QWidget {
    Q_OBJECT
public:
    explicit frmMouseStatus(QWidget* owner);
    ~frmMouseStatus() override;
    // One left click at the pointer's place (in the program's own windows).
    void ClickDaMouse();
    QFrame* FrameL() const { return frames_[0]; }
    QFrame* FrameR() const { return frames_[1]; }
    QTimer* Timer1() { return &timer_; }
    // One tick with these states (the timer reads them from the keyboard and mouse).
    void Tick(bool hDown, bool leftDown, bool rightDown);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MouseStatusLogic logic_;
    QFrame* frames_[2];
    QTimer timer_;
    bool hDown_ = false;
};

class frmVideoFirstTime : public QDialog {
    Q_OBJECT
public:
    explicit frmVideoFirstTime(QWidget* owner);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* Image1_;
};

class frmTestMisc : public QWidget {
    Q_OBJECT
public:
    explicit frmTestMisc(QWidget* owner);
    // "Add notes to current channel" and "Do Undo".
    void AddNotes();
    void DoUndo();
};

// The pictures these windows show, drawn by the program.
QPixmap WelcomePicture(const QSize& size);
// The welcome picture's words: the keys play in practice (Ctrl+P), and a
// recording goes to the selected channel (Ctrl+R).
inline constexpr const char* kWelcomeText =
    "Play your PC keyboard as an instrument: press Ctrl+P to practise, then play notes and chords on "
    "the keys. To record, select a channel and press Ctrl+R. Open Help > Contents to learn more.";

}  // namespace mvr
