#include "ui/program/WindowRoutines.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "ui/program/ControlKeys.h"
#include "ui/program/frmHTMLView.h"
#include "input/InputHandler.h"
#include "input/KeyAccessTable.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"
#include "platform/ui/VirtualKeys.h"

namespace mvr {
namespace {

QPointer<QWidget> gMainWindow;
QPointer<QWidget> gKeyboardPane;
QPointer<QTimer> gHotKeyTimer;
QPointer<QWidget> gMusicCreator;
QPointer<QWidget> gLocked;
bool gProgramClosing = false;

QColor FromBgr(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The program's own windows with an owner (the Music Creator over the main
// window, the pattern editor over the Music Creator) stay above it, as tool
// windows do: whenever an owner is activated, which brings it to the front,
// the windows it owns that are on the screen come up again in front of it, the
// one used last in front.
bool IsOwnedWindow(const QWidget& w) {
    return w.isWindow() && w.windowType() == Qt::Window && w.parentWidget() != nullptr;
}

class OwnedWindows final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate || !watched->isWidgetType()) return false;
        auto* active = static_cast<QWidget*>(watched);
        if (!active->isWindow()) return false;
        if (IsOwnedWindow(*active)) lastUsed_[active] = ++uses_;
        std::vector<QWidget*> owned;
        Collect(*active, owned);
        if (owned.empty()) return false;
        std::sort(owned.begin(), owned.end(),
                  [this](QWidget* a, QWidget* b) { return lastUsed_.value(a) < lastUsed_.value(b); });
        // After the window system has brought the owner up.
        QMetaObject::invokeMethod(
            this, [owned = std::vector<QPointer<QWidget>>(owned.begin(), owned.end())] {
                for (const QPointer<QWidget>& w : owned)
                    if (w && w->isVisible() && !w->isMinimized()) w->raise();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    // The windows Owner owns on the screen, and theirs.
    static void Collect(const QWidget& owner, std::vector<QWidget*>& out) {
        for (QWidget* child : owner.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!IsOwnedWindow(*child) || !child->isVisible() || child->isMinimized()) continue;
            out.push_back(child);
            Collect(*child, out);
        }
    }

    QHash<const QWidget*, quint64> lastUsed_;
    quint64 uses_ = 0;
};
QPointer<OwnedWindows> gOwnedWindows;

// The virtual-key code of a key event.
std::int32_t VirtualKeyOf(const QKeyEvent& key) {
    return ui::VirtualKeyFromQtKey(key.key(), (key.modifiers() & Qt::KeypadModifier) != 0);
}

// A key event's key and the window system's time of it.
struct KeyTime {
    int Key = 0;
    quint64 Time = 0;
};
// The release that the pending hot-key request came from.
KeyTime gPosted;

// A press a window received: a new press of a key ends the mark of a key that
// played in a run; the window system's key repeat, sent as a release and a
// press with one time, withdraws the request its release posted (the key never
// went up: the real release posts it again).
void HotKeyPress(const QKeyEvent& key) {
    if (!RepeatsLastRelease(&key)) {
        KeyPressedAgain(KeyCodeOfKey(key.nativeScanCode(), VirtualKeyOf(key)));
    } else if (gHotKeyTimer && gHotKeyTimer->isActive() && gPosted.Key == key.key() &&
               gPosted.Time == key.timestamp() && KeyAccessRequest.EntryI == -1) {
        gHotKeyTimer->stop();
    }
}

}  // namespace

void RegisterMainWindow(QWidget* mainWindow, QWidget* keyboardPane, QTimer* hotKeyTimer) {
    gMainWindow = mainWindow;
    gKeyboardPane = keyboardPane;
    gHotKeyTimer = hotKeyTimer;
    WatchKeysTakenByControls();
    WatchKeyPresses(HotKeyPress);
    if (!gOwnedWindows && qApp) {
        gOwnedWindows = new OwnedWindows(qApp);
        qApp->installEventFilter(gOwnedWindows);
    }
}

void RegisterMusicCreatorWindow(QWidget* window) {
    gMusicCreator = window;
    WatchKeysTakenByControls();
}

QWidget* MainWindowWidget() { return gMainWindow.data(); }

void ShowCentredOver(QWidget* Window, QWidget* Owner) {
    if (Owner) {
        const QRect o = Owner->frameGeometry();
        Window->move(o.x() + (o.width() - Window->width()) / 2, o.y() + (o.height() - Window->height()) / 2);
    }
    Window->show();
    if (Owner && Owner->window()->windowHandle() && Window->windowHandle())
        Window->windowHandle()->setTransientParent(Owner->window()->windowHandle());
    Window->raise();
    Window->activateWindow();
}

void DisableMainWindows() {
    if (gMainWindow) gMainWindow->setEnabled(false);
    if (gMusicCreator) gMusicCreator->setEnabled(false);
}

void EnableMainWindows(bool Focus) {
    if (gMainWindow) gMainWindow->setEnabled(true);
    if (gMusicCreator) gMusicCreator->setEnabled(true);
    if (gMainWindow && Focus) {
        gMainWindow->activateWindow();
        gMainWindow->setFocus();
    }
}

void EnableMusicCreatorWindow() {
    if (!gMusicCreator) return;
    gMusicCreator->setEnabled(true);
    gMusicCreator->activateWindow();
    gMusicCreator->setFocus();
}

void MarkDialogClosed() {
    if (gHotKeyTimer) gHotKeyTimer->stop();
    KeyAccessRequest.DialogClosedTime = clock::TickCount32();
}

bool KeyPlayedInRun(const QKeyEvent* event) {
    return event != nullptr && KeyPlayed(KeyCodeOfKey(event->nativeScanCode(), VirtualKeyOf(*event)));
}

void PostHotKeyRequest(const QKeyEvent* event, const QWidget* at) {
    if (event == nullptr || event->isAutoRepeat()) return;
    // The letter of a window shortcut, and a key that played in a run, are theirs.
    if (ReleaseWithoutItsPress(event)) return;
    if (KeyPlayedInRun(event)) return;
    if (KeyTakenByControl(event, at)) {
        StopHotKeyTimer();
        return;
    }
    const std::int32_t key = VirtualKeyOf(*event);
    // Ctrl, Shift or Alt let go after the key they went with leave that key's
    // request pending: a hand lets go of both at once, the modifier a moment later.
    const bool pending = gHotKeyTimer && gHotKeyTimer->isActive() && KeyAccessRequest.KeyCode != 0;
    if (IsModifierKey(key) && pending && !IsModifierKey(KeyAccessRequest.KeyCode)) return;
    KeyAccessRequest.KeyCode = key;
    KeyAccessRequest.Shift = ModifiersHeldWith(event);
    KeyAccessRequest.EntryI = -1;
    gPosted = {event->key(), event->timestamp()};
    if (gHotKeyTimer) gHotKeyTimer->start();
}

void StopHotKeyTimer() {
    if (gHotKeyTimer) gHotKeyTimer->stop();
}

void StartHotKeyTimer() {
    if (gHotKeyTimer) gHotKeyTimer->start();
}

void FocusMainPane() {
    if (gKeyboardPane) gKeyboardPane->setFocus();
}

void ShowHelpPage(const std::string& page) {
    frmHTMLView* view = frmHTMLView::Instance(MainWindowWidget());
    view->SetHTMLFile(QString::fromStdString(page + ".html"));
    view->show();
}

bool ProgramClosing() { return gProgramClosing; }

void SetProgramClosing(bool closing) { gProgramClosing = closing; }

int LockUpdate(QWidget* window) {
    if (window == gLocked.data()) return 0;
    if (gLocked) gLocked->setUpdatesEnabled(true);
    gLocked = window;
    if (window) window->setUpdatesEnabled(false);
    return 1;
}

QWidget* LockedWindow() { return gLocked.data(); }

void SetTopMost(QWidget* window) {
    if (!window) return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (visible) window->show();
}

void SetNotTopMost(QWidget* window) {
    if (!window) return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible) window->show();
}

void PaintNow(QWidget* window) {
    if (window == nullptr || !window->isVisible()) return;
    const bool mayRunEvents = !ui::ProcessingEvents();
    const auto runEvents = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    if (QWindow* handle = window->window()->windowHandle(); handle != nullptr && mayRunEvents) {
        // A window just shown is painted once the window system has mapped it.
        const QDeadlineTimer deadline(1000);
        runEvents();
        while (!handle->isExposed() && !deadline.hasExpired()) {
            QThread::msleep(2);
            runEvents();
        }
    }
    window->repaint();
    if (mayRunEvents) runEvents();
}

void SetMenuBackColor(QMenu* menu, std::uint32_t color) {
    if (!menu) return;
    const QString css = QStringLiteral("QMenu { background-color: %1; }").arg(FromBgr(color).name());
    menu->setStyleSheet(css);
    for (QAction* a : menu->actions()) {
        if (a->menu()) SetMenuBackColor(a->menu(), color);
    }
}

int WidthForText(const QWidget* Control, const QString& Text) {
    const int text = Control->fontMetrics().horizontalAdvance(Text);
    QStyle* style = Control->style();
    if (const auto* label = qobject_cast<const QLabel*>(Control)) {
        const int indent = label->indent() > 0 ? label->indent() : 0;
        return text + label->width() - label->contentsRect().width() + 2 * label->margin() + indent;
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(Control)) {
        // The box's frame, its text margins, and the two pixels it keeps each
        // side of the text (one more for the cursor).
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.rect = edit->rect();
        opt.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        const QRect room = style->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
        const QMargins m = edit->textMargins();
        return text + (edit->width() - room.width()) + m.left() + m.right() + 2 * 2 + 1;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(Control)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.rect = combo->rect();
        opt.editable = combo->isEditable();
        const QRect room = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        // An editable box's line edit keeps its own margins inside the field.
        return text + (combo->width() - room.width()) + (combo->isEditable() ? 2 * 2 + 1 : 0);
    }
    if (const auto* button = qobject_cast<const QPushButton*>(Control)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = Text;
        // Its frame, and the style's margin so that the caption does not touch it.
        const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
        return text + (button->width() - contents.width()) + style->pixelMetric(QStyle::PM_ButtonMargin, &opt, button);
    }
    return text;
}

int WidthForTitle(const QWidget* Window) {
    QFont font = QApplication::font("QTitleBar");
    font.setBold(true);
    const QFontMetrics fm(font);
    // The frame's icon and three buttons (minimise, maximise, close: window
    // managers keep their places on dialogs and tool windows too), each about as
    // wide as the title bar is high, with a gap around it.
    constexpr int kButtons = 4;
    const int button = fm.height() + 8;
    return fm.horizontalAdvance(Window->windowTitle()) + kButtons * (button + 4) + 2 * 8;
}

void FitWidthToTitle(QWidget* Window) {
    if (Window == nullptr) return;
    const int needed = WidthForTitle(Window);
    if (Window->minimumWidth() == Window->maximumWidth()) {
        if (Window->width() < needed) Window->setFixedWidth(needed);
        return;
    }
    // A window that a column of controls sizes (Qt's own dialogs make theirs as
    // they are first sized, and keep the window to it) gets the width as that
    // column's strut; any other as its minimum.
    (void)Window->sizeHint();
    auto* column = qobject_cast<QBoxLayout*>(Window->layout());
    if (column != nullptr &&
        (column->direction() == QBoxLayout::TopToBottom || column->direction() == QBoxLayout::BottomToTop)) {
        const QMargins m = column->contentsMargins();
        column->addStrut(needed - m.left() - m.right());
    } else if (Window->minimumWidth() < needed) {
        Window->setMinimumWidth(needed);
    }
}

void SetMenuItemBitmap(QMainWindow* window, const std::vector<int>& positionPath, const QPixmap& picture,
                       std::uint32_t backColor) {
    if (!window || positionPath.empty()) return;
    QMenuBar* bar = window->menuBar();
    if (!bar) return;
    QList<QAction*> actions = bar->actions();
    QMenu* holder = nullptr;
    for (std::size_t i = 0; i + 1 < positionPath.size(); ++i) {
        const int pos = positionPath[i];
        if (pos < 0 || pos >= actions.size() || !actions[pos]->menu()) return;
        holder = actions[pos]->menu();
        actions = holder->actions();
    }
    const int last = positionPath.back();
    if (last < 0 || last >= actions.size()) return;
    actions[last]->setIcon(QIcon(picture));
    actions[last]->setIconVisibleInMenu(true);
    if (holder) SetMenuBackColor(holder, backColor);
}

}  // namespace mvr
