#pragma once
// What the controls' window tests share: reading painted pixels, and the events
// QTest has no helper for (the pointer leaving a widget, a key's auto-repeat).

#include <QApplication>
#include <QKeyEvent>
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
