#pragma once
// A window that sees the keys before its controls.
// - Enter and Escape pressed on any of its controls (not in a box it opened) run
//   the window's own handlers, when it has them, instead of the control's.
// - A key released in one of its input controls (ControlKeys.h) stops the main
//   window's pending hot key, so typing never runs one.
// - In a tool window (PostsHotKeys), every other key released becomes the main
//   window's pending hot-key request.
// It watches the whole application, so controls made later (rows made on
// demand) are covered too; each key event is handled once, where it arrives
// first, not again as it travels up to the control's parents.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QEvent;

namespace mvr {

class KeyPreview : public QObject {
    Q_OBJECT
public:
    // Lives as long as `window`. Empty handlers leave Enter and Escape to the controls.
    KeyPreview(QWidget* window, std::function<void()> onEnter, std::function<void()> onEscape,
               bool PostsHotKeys = false);
    // A tool window's: hot-key requests, no Enter or Escape handlers.
    explicit KeyPreview(QWidget* window) : KeyPreview(window, nullptr, nullptr, true) {}
    ~KeyPreview() override;
    // The control the key was pressed on, while a handler runs.
    QWidget* Target() const { return target_.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Inside(const QWidget* widget) const;

    QPointer<QWidget> window_;
    QPointer<QWidget> target_;
    std::function<void()> onEnter_;
    std::function<void()> onEscape_;
    bool postsHotKeys_;
    // The key event last handled and where it arrived, to know it again on its way up.
    const QEvent* lastEvent_ = nullptr;
    int lastType_ = 0;
    int lastKey_ = 0;
    QPointer<QWidget> lastReceiver_;
};

}  // namespace mvr
