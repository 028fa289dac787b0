/*
 * Runs hot keys for the main window in two stages. A key release or a table entry becomes the
 * pending request, and the tick of the main window's timer runs it. When that run leaves the
 * deferred-function state marked as started, a second timer is started here, and its single tick
 * does the rest once the first has returned. InstallHotKeys has to come first: until then
 * gRunFuncTimer is null and no deferred function gets started from here.
 */
#include "ui/input/HotKeyWindows.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <set>

#include "input/KeyAccessTable.h"
#include "ui/input/frmKeyAccess.h"
#include "program/HotKeyRunner.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/CommandGuard.h"

namespace mvr {
namespace {

constexpr int kHotKeyTimerMs = 100;
constexpr int kRunFuncTimerMs = 10;

QPointer<QTimer> gRunFuncTimer;
QPointer<frmKeyAccess> gKeyAccess;

// Key releases in the keyboard pane become hot-key requests. Only a key whose
// press the pane saw counts: the Enter or Escape that closed a dialog is
// released after the focus came back here, and must not run "Play song" or
// "Stop recording/playing".
class PaneKeyReleases final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat can deliver releases while the key is still down; skipping them leaves
            // one request for one held key.
            if (!key->isAutoRepeat()) {
                if (event->type() == QEvent::KeyPress)
                    pressed_.insert(key->key());
                else if (pressed_.erase(key->key()) > 0)
                    PostHotKeyRequest(key, qobject_cast<QWidget*>(watched));
            }
        }
        // The base class answers false, so the pane still receives the key it would have had
        // without the filter.
        return QObject::eventFilter(watched, event);
    }

private:
    std::set<int> pressed_;
};

void KeyPressRunFuncTimer_Timer() {
    // A QTimer repeats until stopped, so it stops before the tick; an event loop run inside the
    // tick could otherwise fire it again.
    if (gRunFuncTimer) gRunFuncTimer->stop();
    KeyPressRunFuncTimer_Tick();
}

}  // namespace

// The pane owns its filter, which goes when the pane does. Call this once for a pane: a second
// filter would post the same release again.
void PostHotKeysFrom(QWidget* Pane) { Pane->installEventFilter(new PaneKeyReleases(Pane)); }

void InstallHotKeys(QWidget* mainWindow, QWidget* keyboardPane, QTimer* globalKeyPressTimer, QMenu* helpMenu) {
    if (globalKeyPressTimer) {
        globalKeyPressTimer->stop();
        globalKeyPressTimer->setInterval(kHotKeyTimerMs);
        ConnectCommand(globalKeyPressTimer, &QTimer::timeout, globalKeyPressTimer, [] { GlobalKeyPressTimer_Timer(); });
    }
    // A repeated call replaces the timer instead of leaving two running; on the first call the
    // pointer is null and the delete does nothing.
    delete gRunFuncTimer.data();
    gRunFuncTimer = new QTimer(mainWindow);
    gRunFuncTimer->setObjectName(QStringLiteral("KeyPressRunFuncTimer"));
    gRunFuncTimer->setInterval(kRunFuncTimerMs);
    ConnectCommand(gRunFuncTimer.data(), &QTimer::timeout, gRunFuncTimer.data(), [] { KeyPressRunFuncTimer_Timer(); });

    if (keyboardPane) PostHotKeysFrom(keyboardPane);

    if (helpMenu) {
        auto* item = new QAction(QStringLiteral("Keyboard Access"), helpMenu);
        item->setObjectName(QStringLiteral("mnuHelp_3"));
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        // Stays null when the menu has no separator, and insertAction then appends the item at the
        // end.
        QAction* before = nullptr;
        for (QAction* a : helpMenu->actions()) {
            if (a->isSeparator()) {
                before = a;
                break;
            }
        }
        helpMenu->insertAction(before, item);
        ConnectCommand(item, &QAction::triggered, helpMenu, [] { ShowKeyAccessWindow(); });
    }
}

void GlobalKeyPressTimer_Timer() {
    GlobalKeyPressTimer_Tick(StopHotKeyTimer);
    if (KeyPressRunFuncTimer().Started && gRunFuncTimer) gRunFuncTimer->start();
}

QTimer* KeyPressRunFuncTimerObject() { return gRunFuncTimer.data(); }

void PostHotKeyEntryRequest(std::int32_t EntryI) {
    // An index outside the table leaves any pending request as it was and the timer untouched.
    if (EntryI < 0 || EntryI >= kKeyAccessEntries) return;
    const KeyAccessEntry& e = KeyAccessTable()[static_cast<std::size_t>(EntryI)];
    KeyAccessRequest.KeyCode = e.KeyCode;
    KeyAccessRequest.Shift = e.Shift;
    KeyAccessRequest.EntryI = EntryI;
    StartHotKeyTimer();
}

void RunHotKeyFunctionNow(const std::string& FunctionName) {
    const auto& table = KeyAccessTable();
    // The first entry with the name wins; the return below keeps a later duplicate from running
    // too.
    for (std::int32_t i = 0; i < kKeyAccessEntries; ++i) {
        if (table[static_cast<std::size_t>(i)].FunctionName != FunctionName) continue;
        Run_KeyAccessFunction(0, 0, i);
        if (KeyPressRunFuncTimer().Started && gRunFuncTimer) gRunFuncTimer->start();
        return;
    }
}

QWidget* ShowKeyAccessWindow() {
    // The window deletes itself on closing, which resets this QPointer to null, so the next call
    // builds a new one.
    if (!gKeyAccess) {
        gKeyAccess = new frmKeyAccess(MainWindowWidget());
        gKeyAccess->setAttribute(Qt::WA_DeleteOnClose);
    }
    gKeyAccess->ShowCentred();
    return gKeyAccess.data();
}

}  // namespace mvr
