#pragma once
// A window that sees the keys before its controls: Enter and Escape pressed on
// any control of the window (not in a box it opened) run the window's own
// handlers instead of the control's. A key released in one of its text or combo
// boxes stops the main window's pending hot key.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace mvr {

class KeyPreview : public QObject {
    Q_OBJECT
public:
    // Lives as long as `window`.
    KeyPreview(QWidget* window, std::function<void()> onEnter, std::function<void()> onEscape);
    ~KeyPreview() override;
    // The control the key was pressed on, while a handler runs.
    QWidget* Target() const { return target_.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> target_;
    std::function<void()> onEnter_;
    std::function<void()> onEscape_;
};

}  // namespace mvr
