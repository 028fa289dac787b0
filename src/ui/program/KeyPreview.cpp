#include "ui/program/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>

#include "ui/program/ControlKeys.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

KeyPreview::KeyPreview(QWidget* window, std::function<void()> onEnter, std::function<void()> onEscape,
                       bool PostsHotKeys)
    : QObject(window),
      window_(window),
      onEnter_(std::move(onEnter)),
      onEscape_(std::move(onEscape)),
      postsHotKeys_(PostsHotKeys) {
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() { qApp->removeEventFilter(this); }

bool KeyPreview::Inside(const QWidget* widget) const {
    // A message box or dialog the window opened is a window of its own, not inside it.
    return widget != nullptr && window_ && (widget == window_.data() || window_->isAncestorOf(widget));
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (!window_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!Inside(widget)) return false;
    // A key event a control leaves goes on to its parents: it was handled where it arrived.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (event == lastEvent_ && event->type() == lastType_ && key->key() == lastKey_ && lastReceiver_ &&
        widget != lastReceiver_.data() && widget->isAncestorOf(lastReceiver_.data()))
        return false;
    lastEvent_ = event;
    lastType_ = event->type();
    lastKey_ = key->key();
    lastReceiver_ = widget;

    if (event->type() == QEvent::KeyRelease) {
        // A key one of its controls took stops the pending hot key; a tool
        // window's other keys become the hot-key request.
        if (postsHotKeys_)
            PostHotKeyRequest(key, widget);
        else if (KeyTakenByControl(key, widget))
            StopHotKeyTimer();
        return false;
    }
    if (!window_->isEnabled()) return false;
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
