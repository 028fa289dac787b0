#pragma once
// The hot keys in the main window: its hot-key timer runs the pending request,
// a 10 ms deferred-function timer starts a recording or a playback after the
// tick has returned, key releases in its keyboard pane post requests, and its
// Help menu gets the item "Keyboard Access" (Ctrl+K) that shows the hot-key
// window.

#include <cstdint>
#include <string>

class QMenu;
class QTimer;
class QWidget;

namespace mvr {

// Called once by the main window as it is built. The timer is the main window's
// GlobalKeyPressTimer (100 ms from here on); the item goes before the Help
// menu's first separator.
void InstallHotKeys(QWidget* mainWindow, QWidget* keyboardPane, QTimer* globalKeyPressTimer, QMenu* helpMenu);
// The key releases in Pane post hot-key requests, for the keys whose press the
// pane saw (the keyboard pane's own rule, for the main window's other panes).
void PostHotKeysFrom(QWidget* Pane);

// The tick of the main window's hot-key timer; windows that handle a key
// themselves may call it at once to run the pending request.
void GlobalKeyPressTimer_Timer();
// The deferred-function timer (nullptr before InstallHotKeys).
QTimer* KeyPressRunFuncTimerObject();

// Makes table entry `EntryI` the pending request (its key and mask) and starts
// the hot-key timer, which runs it at its next tick.
void PostHotKeyEntryRequest(std::int32_t EntryI);

// Runs the hot key of the table entry bound to FunctionName at once (a window
// shortcut's way; the program's busy test still applies), starting a deferred
// recording or playback as the timer does. Nothing when no entry has it.
void RunHotKeyFunctionNow(const std::string& FunctionName);

// Shows the hot-key window modeless over the main window (the open one again
// when there is one); returns it.
QWidget* ShowKeyAccessWindow();

}  // namespace mvr
