#include "mvrDInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <array>
#include <cstring>
#include <string_view>

#include "KeyCodeTable.h"

namespace {

// The connection stands for the input object, the keyboard record for the
// device; both empty while the library is closed.
struct KeyboardDevice {
    std::array<std::uint8_t, 256> scanOfKeyCode{};  // 0: the key code has no scan code
    Window window = 0;
    bool foreground = false;
    bool acquired = false;
};

Display* gConnection = nullptr;
KeyboardDevice* gKeyboard = nullptr;

// X requests about a window that may be gone report an error instead of ending
// the process: the handler is ours for the duration of one call.
int gXErrors = 0;
int CountXError(Display*, XErrorEvent*) {
    ++gXErrors;
    return 0;
}

class XErrorTrap {
public:
    explicit XErrorTrap(Display* d) : display_(d) {
        gXErrors = 0;
        previous_ = XSetErrorHandler(&CountXError);
    }
    ~XErrorTrap() { XSetErrorHandler(previous_); }
    // Waits for the server's answers and tells whether any request failed.
    bool Failed() {
        XSync(display_, False);
        return gXErrors != 0;
    }

private:
    Display* display_;
    XErrorHandler previous_;
};

// Learns which scan code each key code of the server stands for, by the key
// names the server gives; without names, the evdev driver's numbering.
void LearnKeyCodes(Display* d, KeyboardDevice& kb) {
    bool named = false;
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(d, &opcode, &event, &error, &major, &minor)) {
        XErrorTrap trap(d);
        if (XkbDescPtr desc = XkbGetMap(d, 0, XkbUseCoreKbd)) {
            if (XkbGetNames(d, XkbKeyNamesMask, desc) == Success && desc->names && desc->names->keys) {
                for (int code = desc->min_key_code; code <= desc->max_key_code && code < 256; ++code) {
                    const char* name = desc->names->keys[code].name;
                    const std::uint8_t scan =
                        mvr::dinput::ScanCodeOfName(std::string_view(name, strnlen(name, XkbKeyNameLength)));
                    kb.scanOfKeyCode[static_cast<std::size_t>(code)] = scan;
                    named = named || scan != 0;
                }
            }
            XkbFreeKeyboard(desc, 0, True);
        }
        named = named && !trap.Failed();
    }
    if (!named) {
        for (int code = 0; code < 256; ++code)
            kb.scanOfKeyCode[static_cast<std::size_t>(code)] =
                mvr::dinput::ScanCodeOfEvdevKeyCode(static_cast<std::uint8_t>(code));
    }
}

// Whether the focus is on the device's window or a window inside it.
bool WindowHasFocus(Display* d, Window window) {
    XErrorTrap trap(d);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    const Window root = DefaultRootWindow(d);
    for (int depth = 0; focus != 0 && focus != PointerRoot && focus != root && depth < 64; ++depth) {
        if (focus == window) return !trap.Failed();
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, focus, &rootReturn, &parent, &children, &count)) break;
        if (children) XFree(children);
        focus = parent;
    }
    return false;
}

bool IsWindow(Display* d, Window window) {
    XErrorTrap trap(d);
    XWindowAttributes attributes;
    const Status ok = XGetWindowAttributes(d, window, &attributes);
    return !trap.Failed() && ok != 0;
}

bool ValidFlags(std::int32_t flags, bool& foreground) {
    const bool exclusive = (flags & MVRDI_EXCLUSIVE) != 0;
    const bool nonExclusive = (flags & MVRDI_NONEXCLUSIVE) != 0;
    foreground = (flags & MVRDI_FOREGROUND) != 0;
    const bool background = (flags & MVRDI_BACKGROUND) != 0;
    if (exclusive == nonExclusive || foreground == background) return false;
    return !(exclusive && background);  // a keyboard is never taken from every program
}

}  // namespace

MVRDI_EXPORT std::int32_t DI_Init(std::int32_t window, std::int32_t, std::int32_t cooperativeFlags) {
    DI_Term();  // a second opening starts afresh rather than leaking the first
    gConnection = XOpenDisplay(nullptr);
    if (!gConnection) return 0;
    auto* kb = new KeyboardDevice;
    gKeyboard = kb;
    LearnKeyCodes(gConnection, *kb);
    bool foreground = false;
    if (!ValidFlags(cooperativeFlags, foreground) ||
        (foreground && !IsWindow(gConnection, static_cast<Window>(static_cast<std::uint32_t>(window))))) {
        DI_Term();
        return 0;
    }
    kb->foreground = foreground;
    kb->window = static_cast<Window>(static_cast<std::uint32_t>(window));
    return 1;
}

MVRDI_EXPORT std::int32_t DI_Acquire() {
    if (!gConnection || !gKeyboard) return 0;
    if (gKeyboard->acquired) return 1;
    if (gKeyboard->foreground && !WindowHasFocus(gConnection, gKeyboard->window)) return 0;
    gKeyboard->acquired = true;
    return 1;
}

MVRDI_EXPORT std::int32_t DI_GetDeviceState(std::uint8_t* buffer) {
    if (!gConnection || !gKeyboard || !gKeyboard->acquired || !buffer) return 0;
    if (gKeyboard->foreground && !WindowHasFocus(gConnection, gKeyboard->window)) {
        gKeyboard->acquired = false;  // the input was lost with the focus
        return 0;
    }
    char keys[32] = {};
    XQueryKeymap(gConnection, keys);
    std::memset(buffer, 0, 256);
    for (int code = 0; code < 256; ++code) {
        if ((static_cast<unsigned char>(keys[code / 8]) >> (code % 8)) & 1) {
            const std::uint8_t scan = gKeyboard->scanOfKeyCode[static_cast<std::size_t>(code)];
            if (scan != 0) buffer[scan] = 0x80;
        }
    }
    return 1;
}

MVRDI_EXPORT std::int32_t DI_UnAcquire() {
    if (gKeyboard) gKeyboard->acquired = false;
    return 1;
}

MVRDI_EXPORT void DI_Term() {
    if (!gConnection) return;
    if (gKeyboard) {
        gKeyboard->acquired = false;
        delete gKeyboard;
        gKeyboard = nullptr;
    }
    XCloseDisplay(gConnection);
    gConnection = nullptr;
}
