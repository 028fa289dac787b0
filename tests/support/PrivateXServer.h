#pragma once
// A private X server (Xvfb) for tests and benchmarks that need real key
// presses: it picks a free display number itself, and DISPLAY names it while the
// object lives. Keys are pressed and released through the XTest extension, as a
// keyboard would.

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/Xvfb.h"

typedef struct _XDisplay Display;

namespace mvr::test {

class PrivateXServer {
public:
    // Whether the Xvfb program is installed.
    static bool Available();

    // Starts the server and sets DISPLAY; Running() tells whether it came up.
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool Running() const { return display_ != nullptr; }
    const std::string& DisplayName() const { return server_.Name(); }

    // Presses or releases the key that carries `keysym` (an X keysym such as
    // XK_a), and waits until the server has it.
    bool Key(unsigned long keysym, bool down);
    // The keyboard's repeat: the first repeat of a held key after DelayMs, then
    // one every IntervalMs.
    bool KeyRepeat(unsigned& DelayMs, unsigned& IntervalMs) const;
    bool SetKeyRepeat(unsigned DelayMs, unsigned IntervalMs);
    // Moves the pointer to x, y of the screen and clicks its left button there,
    // as a mouse would; waits until the server has it.
    bool Click(int x, int y);
    // The pointer moved to x, y of the screen, and the left button pressed or
    // let go where the pointer is, as a hand drags with a mouse; each waits
    // until the server has it.
    bool MoveTo(int x, int y);
    bool Button(bool down);
    // The server's key code for a keysym, 0 when no key carries it.
    int KeyCodeOf(unsigned long keysym) const;
    // A connection of our own, for requests a test makes itself.
    Display* Connection() const { return display_; }
    // Where a window stands in the screen's stack, counted from the bottom: the
    // place of the top-level window holding it (the frame a window manager put
    // around it). -1 when the window is not on the screen.
    int StackPlace(unsigned long window) const;
    // The top-level window holding a window (its frame under a window manager),
    // 0 when the window is not on the screen.
    unsigned long TopLevelOf(unsigned long window) const;
    // The top-level window the server shows at x, y of the screen, the one a
    // click there reaches; 0 for the bare root.
    unsigned long TopLevelAt(int x, int y) const;
    // The window holding the server's keyboard focus; 0 for none, 1 for the
    // pointer's window (PointerRoot).
    unsigned long FocusWindow() const;
    // Gives the keyboard to no window, as when the user is in another
    // program's window; whether the server has it so.
    bool FocusNowhere();
    // Gives the keyboard to a window on the screen, as a window manager does
    // when the user clicks it; whether the server has it so.
    bool FocusOn(unsigned long window);
    // Whether the window is mapped and all its ancestors too (not iconified).
    bool Viewable(unsigned long window) const;
    // The colours (0xRRGGBB) the screen shows in a rectangle, row by row;
    // empty when they cannot be read.
    std::vector<std::uint32_t> ScreenColours(int x, int y, int width, int height) const;

private:
    XvfbDisplay server_;
    std::optional<std::string> oldDisplay_;
    Display* display_ = nullptr;
};

// The keyboard repeating as a desktop's does, the first repeat 250 ms after the
// press and one every 30 ms, for as long as this lives; then the server's own
// repeat again.
class DesktopKeyRepeat {
public:
    explicit DesktopKeyRepeat(PrivateXServer& server);
    ~DesktopKeyRepeat();
    DesktopKeyRepeat(const DesktopKeyRepeat&) = delete;
    DesktopKeyRepeat& operator=(const DesktopKeyRepeat&) = delete;

    // Whether the repeat was set.
    bool Set() const { return set_; }

private:
    PrivateXServer& server_;
    bool saved_ = false;
    bool set_ = false;
    unsigned delay_ = 0, interval_ = 0;
};

// A window manager (openbox) on a private server for as long as this lives,
// so that windows are framed, stacked and focused as on a desktop: it raises
// the window it activates, and keeps a window above the window it belongs to.
class XWindowManager {
public:
    // Whether openbox is installed; a test that needs it skips without.
    static bool Available();
    // Starts it and waits until it manages the screen; Running() tells whether it did.
    explicit XWindowManager(const PrivateXServer& server);
    ~XWindowManager();
    XWindowManager(const XWindowManager&) = delete;
    XWindowManager& operator=(const XWindowManager&) = delete;

    bool Running() const { return running_; }

private:
    pid_t pid_ = -1;
    bool running_ = false;
};

}  // namespace mvr::test
