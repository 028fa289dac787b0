#pragma once
// Keys that the program's input controls take for themselves. A key typed into
// a list, a combo or spin box or a text field belongs to that control, in every
// window: it never also becomes the main window's hot key. Whether a key was
// taken is decided where it arrived: its press may go into a control (or an
// open menu) and its release land elsewhere, after the focus moved on. The same
// watch of the keys the window system delivers tells the hot keys which presses
// a window received, which release and press were only the key's repeat, and
// which modifiers went with a key; and it keeps the rest of the press that ended
// a run (input/KeyAccessTable.h) from every window.

#include <cstdint>
#include <functional>

class QKeyEvent;
class QWidget;

namespace mvr {

// Whether Control, holding the keyboard focus, takes Key itself: every key for
// a list, a combo or spin box and a text field, and for the controls inside
// them (a combo box's text and its open list); the stepping keys for a slider;
// Space for a button or check box, and Enter too for a dialog's push button
// that Enter presses.
bool ControlTakesKey(const QWidget* Control, int Key);

// From now on the key presses and releases the window system delivers are
// watched, so that KeyTakenByControl knows where each one arrived, and the key
// that ended a run reaches no window until it is pressed anew: Esc that ends a
// test neither cancels the dialog under it, nor does its key repeat. Once per
// application; later calls do nothing.
void WatchKeysTakenByControls();

// Whether the key of this release belongs to an input control: its press went
// into one or into an open menu, or the release arrives at one. Where the
// window system delivered the release, the control it went to decides. A
// release the program sent itself went to `At` (the widget whose handler has
// it) or to a control inside it: the one with the focus, when it is inside.
bool KeyTakenByControl(const QKeyEvent* Release, const QWidget* At = nullptr);

// Whether the window system delivered this release, the last one it delivered,
// to a window without delivering its press there (a window shortcut took it).
bool ReleaseWithoutItsPress(const QKeyEvent* Release);
// Whether this press, not marked as a repeat, is the window system's key repeat
// of the key's last release, sent as a release and a press with one time: the
// key never went up.
bool RepeatsLastRelease(const QKeyEvent* Press);
// The modifier mask (1 Shift, 2 Ctrl, 4 Alt) a key's release goes with: every
// modifier held while the key was down, at its press or at any moment before
// this release, whichever was let go first. A release the window system did not
// deliver (one a window sends itself) has its own modifiers.
std::int32_t ModifiersHeldWith(const QKeyEvent* Release);
// Observer is called with every press the window system delivers that is not
// marked as a repeat, once the watch has taken it in (WatchKeysTakenByControls
// starts the watch). A later call replaces it.
void WatchKeyPresses(std::function<void(const QKeyEvent&)> Observer);

}  // namespace mvr
