#include "ui/program/ControlKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QWindow>

#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace mvr {
namespace {

// Lists, combo and spin boxes and text fields take every key typed into them.
bool TakesEveryKey(const QWidget* w) {
    return qobject_cast<const QAbstractItemView*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QLineEdit*>(w) != nullptr || qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
           qobject_cast<const QTextEdit*>(w) != nullptr || qobject_cast<const QPlainTextEdit*>(w) != nullptr;
}

bool IsSliderStep(int key) {
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End: return true;
        default: return false;
    }
}

// Where the window system delivers a key: the open menu or list, else the
// control that has the focus.
QWidget* DeliveryTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

// Sees every key the window system delivers, once, at the window that hands it
// on to its control (keys the program sends to a control itself pass by it).
class KeyWatch final : public QObject {
public:
    using QObject::QObject;

    // Whether the last press of Key went into a control that takes it, or into an open menu.
    bool PressTaken(int Key) const {
        const auto it = pressTaken_.find(Key);
        return it != pressTaken_.end() && it->second;
    }
    // The control a release arrived at, when it is the last release seen.
    const QWidget* ReceiverOf(const QKeyEvent* Release) const {
        return Release == release_ && Release->key() == releaseKey_ ? releaseReceiver_.data() : nullptr;
    }
    bool ReleaseWithoutItsPress(const QKeyEvent* Release) const {
        return Release == lastRelease_.Event && Release->key() == lastRelease_.Key &&
               Release->timestamp() == lastRelease_.Time && !lastRelease_.PressSeen;
    }
    bool RepeatsLastRelease(const QKeyEvent* Press) const {
        return !Press->isAutoRepeat() && lastRelease_.Time != 0 && Press->key() == lastRelease_.Key &&
               Press->timestamp() == lastRelease_.Time;
    }
    std::function<void(const QKeyEvent&)> PressObserver;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || qobject_cast<QWindow*>(watched) == nullptr)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        QWidget* receiver = DeliveryTarget();
        if (type == QEvent::KeyRelease) {
            release_ = event;
            releaseKey_ = key->key();
            releaseReceiver_ = receiver;
            if (!key->isAutoRepeat())
                lastRelease_ = {event, key->key(), key->timestamp(), down_.erase(key->key()) > 0};
        } else if (!key->isAutoRepeat()) {
            pressTaken_[key->key()] =
                QApplication::activePopupWidget() != nullptr || ControlTakesKey(receiver, key->key());
            down_.insert(key->key());
            if (PressObserver) PressObserver(*key);
        }
        return false;
    }

private:
    const QEvent* release_ = nullptr;
    int releaseKey_ = 0;
    QPointer<QWidget> releaseReceiver_;
    std::unordered_map<int, bool> pressTaken_;
    // The keys whose press a window received and that have not been let go, and
    // the last release not marked as a repeat: its key, the window system's
    // time of it, and whether a window had received its press.
    std::unordered_set<int> down_;
    struct {
        const QEvent* Event = nullptr;
        int Key = 0;
        quint64 Time = 0;
        bool PressSeen = false;
    } lastRelease_;
};

QPointer<KeyWatch> gWatch;

}  // namespace

bool ControlTakesKey(const QWidget* Control, int Key) {
    if (Control == nullptr) return false;
    // A control inside a box (a combo box's text, its open list) is part of it.
    for (const QWidget* w = Control; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget())
        if (TakesEveryKey(w)) return true;
    if (qobject_cast<const QAbstractSlider*>(Control) != nullptr) return IsSliderStep(Key);
    if (qobject_cast<const QAbstractButton*>(Control) != nullptr) {
        if (Key == Qt::Key_Space || Key == Qt::Key_Select) return true;
        const auto* push = qobject_cast<const QPushButton*>(Control);
        return push != nullptr && (Key == Qt::Key_Return || Key == Qt::Key_Enter) &&
               (push->isDefault() || push->autoDefault());
    }
    return false;
}

void WatchKeysTakenByControls() {
    if (gWatch || qApp == nullptr) return;
    gWatch = new KeyWatch(qApp);
    qApp->installEventFilter(gWatch);
}

bool ReleaseWithoutItsPress(const QKeyEvent* Release) {
    return Release != nullptr && gWatch && gWatch->ReleaseWithoutItsPress(Release);
}

bool RepeatsLastRelease(const QKeyEvent* Press) { return Press != nullptr && gWatch && gWatch->RepeatsLastRelease(Press); }

void WatchKeyPresses(std::function<void(const QKeyEvent&)> Observer) {
    if (gWatch) gWatch->PressObserver = std::move(Observer);
}

bool KeyTakenByControl(const QKeyEvent* Release, const QWidget* At) {
    if (Release == nullptr) return false;
    const QWidget* receiver = gWatch ? gWatch->ReceiverOf(Release) : nullptr;
    if (receiver == nullptr) {
        const QWidget* focus = DeliveryTarget();
        receiver = At == nullptr || (focus != nullptr && (focus == At || At->isAncestorOf(focus))) ? focus : At;
    }
    return ControlTakesKey(receiver, Release->key()) || (gWatch && gWatch->PressTaken(Release->key()));
}

}  // namespace mvr
