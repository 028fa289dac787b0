#pragma once
// A private X server (Xvfb) for tests and benchmarks that need real key
// presses: it picks a free display number itself, and DISPLAY names it while the
// object lives. Keys are pressed and released through the XTest extension, as a
// keyboard would.

#include <optional>
#include <string>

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
    // The server's key code for a keysym, 0 when no key carries it.
    int KeyCodeOf(unsigned long keysym) const;
    // A connection of our own, for requests a test makes itself.
    Display* Connection() const { return display_; }

private:
    XvfbDisplay server_;
    std::optional<std::string> oldDisplay_;
    Display* display_ = nullptr;
};

}  // namespace mvr::test
