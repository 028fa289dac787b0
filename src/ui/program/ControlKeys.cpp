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

#include "input/InputHandler.h"
#include "input/KeyAccessTable.h"
#include "input/KeyboardClass.h"
#include "platform/ui/VirtualKeys.h"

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

// The modifier mask (1 Shift, 2 Ctrl, 4 Alt) of a key event's modifiers.
std::int32_t MaskOf(const QKeyEvent& key) { return ui::ShiftMaskFromQtModifiers(static_cast<int>(key.modifiers())); }

// The mask bit of Shift, Ctrl or Alt themselves; 0 for any other key.
std::int32_t ModifierBit(int Key) {
    switch (Key) {
        case Qt::Key_Shift: return 1;
        case Qt::Key_Control: return 2;
        case Qt::Key_Alt: return 4;
        default: return 0;
    }
}

// One physical key: its key code where the window system gives one (a digit
// with Shift and without is the same key), else its Qt key.
quint64 PhysicalKey(const QKeyEvent& key) {
    return key.nativeScanCode() != 0 ? key.nativeScanCode() : (quint64{1} << 32) | static_cast<quint32>(key.key());
}

// Where the window system delivers a key: the open menu or list, else the
// control that has the focus.
QWidget* DeliveryTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

// Sees every key the window system delivers, once, at the window that hands it
// on to its control (keys the program sends to a control itself pass by it),
// and stops there the events that belong to the press that ended a run.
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
    // The modifiers held while the key of this release was down, when it is the
    // last release delivered; -1 for another.
    std::int32_t HeldModifiers(const QKeyEvent* Release) const {
        return Release == release_ && Release->key() == releaseKey_ && Release->timestamp() == releaseTime_
                   ? releaseMask_
                   : -1;
    }
    std::function<void(const QKeyEvent&)> PressObserver;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || qobject_cast<QWindow*>(watched) == nullptr)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const std::int32_t code = KeyCodeOf(*key);
        if (PartOfRunEndingPress(*key, code)) {
            // No window sees it; the key is up once it is let go.
            if (type == QEvent::KeyRelease && !key->isAutoRepeat()) {
                down_.erase(key->key());
                heldDown_.erase(PhysicalKey(*key));
                codesDown_.erase(code);
            }
            return true;
        }
        QWidget* receiver = DeliveryTarget();
        TrackModifiers(*key);
        if (type == QEvent::KeyRelease) {
            release_ = event;
            releaseKey_ = key->key();
            releaseTime_ = key->timestamp();
            releaseReceiver_ = receiver;
            if (!key->isAutoRepeat()) {
                lastRelease_ = {event, key->key(), key->timestamp(), down_.erase(key->key()) > 0};
                codesDown_.erase(code);
            }
        } else if (!key->isAutoRepeat()) {
            pressTaken_[key->key()] =
                QApplication::activePopupWidget() != nullptr || ControlTakesKey(receiver, key->key());
            down_.insert(key->key());
            codesDown_.insert(code);
            if (PressObserver) PressObserver(*key);
        }
        return false;
    }

private:
    static std::int32_t KeyCodeOf(const QKeyEvent& key) {
        return KeyCodeOfKey(key.nativeScanCode(),
                            ui::VirtualKeyFromQtKey(key.key(), (key.modifiers() & Qt::KeypadModifier) != 0));
    }

    // Whether this event is part of the press that ended a run, which the run
    // took: its press when it comes after the run ended, the key repeat (events
    // marked as repeats, or a release and a press with one time) and the release.
    // The first press after that release is a new one: the mark ends there.
    bool PartOfRunEndingPress(const QKeyEvent& key, std::int32_t code) {
        const RunEndingKeyMark mark = RunEndingKey();
        if (mark.KeyCode < 0 || code != mark.KeyCode) return false;
        if (mark.Number != ending_.Number) {
            // The key is down: its next event is its release, or its press when
            // the run read the keyboard before this press came here. Without
            // the keyboard library the run read the key from the events that
            // came here: one that is not down any more was let go before the
            // run saw it, and its next press is a new one.
            ending_ = {mark.Number, false, false, 0};
            if (!DirectInputReady && codesDown_.count(code) == 0) {
                ForgetRunEndingKey();
                return false;
            }
        }
        if (key.isAutoRepeat()) return true;
        if (key.type() == QEvent::KeyRelease) {
            ending_.PressSeen = true;
            ending_.Released = true;
            ending_.ReleaseTime = key.timestamp();
            return true;
        }
        // Its press comes here once, unless it went to another program's window.
        const bool partOfIt = ending_.Released ? key.timestamp() == ending_.ReleaseTime
                                               : !ending_.PressSeen && mark.PressReachesWindows;
        ending_.PressSeen = true;
        if (!partOfIt) ForgetRunEndingKey();
        return partOfIt;
    }

    // Every modifier held while a key is down goes with it: those its press
    // came with, Shift, Ctrl or Alt pressed or let go while it is down (held
    // until that moment), and those its release comes with. The key repeat
    // (a release and a press with one time, or events marked as repeats)
    // continues the key's hold; a new press starts it again.
    void TrackModifiers(const QKeyEvent& key) {
        const quint64 id = PhysicalKey(key);
        const bool press = key.type() == QEvent::KeyPress;
        std::int32_t now = MaskOf(key);
        if (press && !key.isAutoRepeat() && !RepeatsLastRelease(&key))
            held_[id] = now;
        else
            held_[id] |= now;
        if (!press) releaseMask_ = held_[id];
        if (!press && !key.isAutoRepeat())
            heldDown_.erase(id);
        else if (press)
            heldDown_.insert(id);
        // Shift, Ctrl or Alt themselves: held now, or until now.
        now |= ModifierBit(key.key());
        for (const quint64 other : heldDown_)
            if (other != id) held_[other] |= now;
    }

    const QEvent* release_ = nullptr;
    int releaseKey_ = 0;
    quint64 releaseTime_ = 0;
    QPointer<QWidget> releaseReceiver_;
    std::unordered_map<int, bool> pressTaken_;
    // The keys whose press a window received and that have not been let go (by
    // Qt key, and by the key code a run reads), and the last release not marked
    // as a repeat: its key, the window system's time of it, and whether a window
    // had received its press.
    std::unordered_set<int> down_;
    std::unordered_set<std::int32_t> codesDown_;
    struct {
        const QEvent* Event = nullptr;
        int Key = 0;
        quint64 Time = 0;
        bool PressSeen = false;
    } lastRelease_;
    // The modifiers each physical key went with in its present or last hold,
    // the keys held now, and the modifiers of the last release.
    std::unordered_map<quint64, std::int32_t> held_;
    std::unordered_set<quint64> heldDown_;
    std::int32_t releaseMask_ = 0;
    // The press that ended a run, as far as its events came: the mark it
    // belongs to, whether its press and its release have come, and the time
    // of its (last) release.
    struct {
        std::uint32_t Number = 0;
        bool PressSeen = false;
        bool Released = false;
        quint64 ReleaseTime = 0;
    } ending_;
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

std::int32_t ModifiersHeldWith(const QKeyEvent* Release) {
    if (Release == nullptr) return 0;
    const std::int32_t held = gWatch ? gWatch->HeldModifiers(Release) : -1;
    return held >= 0 ? held | MaskOf(*Release) : MaskOf(*Release);
}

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
