#pragma once
// What the controls' window tests share: reading painted pixels, and the events
// QTest has no helper for (the pointer leaving a widget, a key's auto-repeat).

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <cstdint>

#include "ui/controls/DrawnLogic.h"

namespace mvr::test {

// The colour painted at x, y of a widget, as 0x00BBGGRR.
inline std::int32_t PixelAt(QWidget& w, int x, int y) {
    const QColor c = w.grab().toImage().pixelColor(x, y);
    return controls::ComposeRGB(c.red(), c.green(), c.blue());
}

inline std::int32_t ToValue(const QColor& c) { return controls::ComposeRGB(c.red(), c.green(), c.blue()); }

// A control of w x h pixels at the top-left of a shown host window, made active when asked
// (for tests that need the keyboard focus).
template <typename Control>
struct Shown {
    QWidget host;
    Control* control;
    Shown(int w, int h, bool active = false) : control(new Control(&host)) {
        host.resize(w + 20, h + 20);
        control->setGeometry(0, 0, w, h);
        host.show();
        if (active) {
            host.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        }
    }
};

// Moves the pointer over a widget to p. The platform reports no move to the point the
// pointer is already at (which a test before may have left it on), so it first goes
// to a neighbouring point.
inline void MoveTo(QWidget& w, QPoint p) {
    QTest::mouseMove(&w, p + QPoint(1, 1));
    QTest::mouseMove(&w, p);
}

inline void SendLeave(QWidget& w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w, &leave);
}

// A key press as the platform repeats it while the key is held.
inline void SendAutoRepeat(QWidget& w, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, true);
    QApplication::sendEvent(&w, &press);
}

}  // namespace mvr::test
