// An effect (a plain pass-through) with an editor of a fixed 320 x 240 pixels:
// at effEditOpen it makes an X11 window of that size inside the host's window,
// on a connection of its own, and serves that connection at every idle call.

#include <X11/Xlib.h>

#include <atomic>

#include "TestPlugin.h"

namespace mvr::testplugin {
namespace {

constexpr short kWidth = 320;

// The host may have destroyed its window (and ours with it) before it closes
// the editor: the error that destroying ours again gives is of no matter.
int IgnoreError(Display*, XErrorEvent*) { return 0; }
constexpr short kHeight = 240;

class Editor final : public TestPlugin {
public:
    void Configure() {
        effect.numInputs = 2;
        effect.numOutputs = 2;
        effect.flags |= effFlagsHasEditor;
        effect.uniqueID = 0x4D564544;  // 'MVED'
    }

    ~Editor() override { CloseEditor(); }

    std::intptr_t Dispatch(std::int32_t opcode, std::int32_t, std::intptr_t, void* ptr, float) override {
        switch (opcode) {
            case effGetEffectName:
                CopyText(ptr, "Test Editor", kEffectNameChars);
                return 1;
            case effEditGetRect:
                rect = ERect{0, 0, kHeight, kWidth};
                *static_cast<ERect**>(ptr) = &rect;
                return 1;
            case effEditOpen:
                return OpenEditor(reinterpret_cast<Window>(ptr)) ? 1 : 0;
            case effEditClose:
                CloseEditor();
                return 1;
            case effEditIdle:
                idleCalls.fetch_add(1);
                if (display != nullptr)
                    while (XPending(display) > 0) {
                        XEvent event;
                        XNextEvent(display, &event);
                    }
                return 1;
            default:
                return 0;
        }
    }

    void Process(float** inputs, float** outputs, std::int32_t frames) override {
        for (std::int32_t f = 0; f < frames; ++f) {
            outputs[0][f] = inputs[0][f];
            outputs[1][f] = inputs[1][f];
        }
    }

    bool OpenEditor(Window parent) {
        CloseEditor();
        display = XOpenDisplay(nullptr);
        if (display == nullptr) return false;
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, parent, 0, 0, kWidth, kHeight, 0, BlackPixel(display, screen),
                                     WhitePixel(display, screen));
        XMapWindow(display, window);
        XSync(display, False);
        return true;
    }

    void CloseEditor() {
        if (display == nullptr) return;
        XErrorHandler old = XSetErrorHandler(&IgnoreError);
        XDestroyWindow(display, window);
        XSync(display, False);
        XSetErrorHandler(old);
        XCloseDisplay(display);
        display = nullptr;
        window = 0;
    }

    ERect rect{};
    Display* display = nullptr;
    Window window = 0;
    std::atomic<int> idleCalls{0};
};

}  // namespace
}  // namespace mvr::testplugin

using namespace mvr::testplugin;

MVRTEST_EXPORT AEffect* VSTPluginMain(HostCallback host) { return MakeEffect<Editor>(host); }

// The editor's own window (0 while closed) and the idle calls it has had.
MVRTEST_EXPORT unsigned long mvrtest_EditorWindow(AEffect* e) { return static_cast<Editor*>(Of(e))->window; }
MVRTEST_EXPORT int mvrtest_EditorIdleCalls(AEffect* e) { return static_cast<Editor*>(Of(e))->idleCalls.load(); }
