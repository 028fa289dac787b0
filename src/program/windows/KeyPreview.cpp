#include "program/windows/KeyPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "program/windows/WindowRoutines.h"

namespace mvr {

KeyPreview::KeyPreview(QWidget* window, std::function<void()> onEnter, std::function<void()> onEscape)
    : QObject(window), window_(window), onEnter_(std::move(onEnter)), onEscape_(std::move(onEscape)) {
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() { qApp->removeEventFilter(this); }

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (!window_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyRelease) {
        // Typing in a text or combo box never becomes a hot key.
        if (widget != nullptr && widget->window() == window_.data() &&
            (qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<QComboBox*>(widget) != nullptr))
            StopHotKeyTimer();
        return false;
    }
    // Only the window's own controls: a message box it opened is a window of its own.
    if (widget == nullptr || widget->window() != window_.data() || !window_->isEnabled()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    target_ = widget;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && onEnter_) {
        onEnter_();
        return true;
    }
    if (key->key() == Qt::Key_Escape && onEscape_) {
        onEscape_();
        return true;
    }
    return false;
}

}  // namespace mvr
