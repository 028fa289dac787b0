// Plug-in editors embedded in Qt windows through their X11 window ids, kept
// alive by the idle timer, on a private X server (the test program starts its
// own Xvfb and runs Qt's xcb platform on it).

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <memory>

#include "platform/audio/AudioEngine.h"
#include "platform/vst/PluginHost.h"
#include "platform/vst/plugins/PluginAccess.h"
#include "support/PrivateXServer.h"

// Last: the X headers define plain names as macros.
#include <X11/Xlib.h>

namespace mvr::test {
namespace {

// The defaults describe a window that is not there; LookAt returns them unchanged when it finds
// none.
struct XWindow {
    bool exists = false;
    unsigned long parent = 0;
    int width = 0, height = 0;
};

// Asks the X server over a connection of its own, so the answer does not depend on what Qt or the
// plug-in believe about the window.
XWindow LookAt(unsigned long window) {
    XWindow w;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return w;
    // Xlib's default handler ends the process on an error such as a bad window id, which is an
    // expected answer here. The handler is process-wide, so the old one is put back below.
    XErrorHandler old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes a;
    if (window != 0 && XGetWindowAttributes(d, window, &a) != 0) {
        w.exists = true;
        w.width = a.width;
        w.height = a.height;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, window, &root, &parent, &children, &count) != 0) {
            w.parent = parent;
            // Xlib allocates the child list and leaves freeing it to the caller; it can be null
            // when there are no children.
            if (children != nullptr) XFree(children);
        }
    }
    // Waits until the server has answered everything, so late errors still meet the quiet handler
    // and not the restored one.
    XSync(d, False);
    XSetErrorHandler(old);
    XCloseDisplay(d);
    return w;
}

// Timers fire only while events are processed, so a plain sleep would leave the editors without
// idle calls.
void RunEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class EditorWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // main chooses the platform: anything but xcb means there is no X server to embed into.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0));
        mixer_ = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    }
    void TearDown() override {
        // The teardown also runs after a skip, when the engine was never started; the same
        // condition keeps the two in step.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) audio::Free();
    }
    audio::Handle mixer_ = 0;
};

// Covers both ways an editor ends: closed by the host while its effect lives on, and removed
// together with its effect.
TEST_F(EditorWindows, TwoEditorsOpenInTheirWindowsIdleAndClose) {
    using EditorWindowFn = unsigned long(vst::AEffect*);
    using IdleCallsFn = int(vst::AEffect*);
    const vst::PluginHandle first = vst::SetEffect(mixer_, TestPluginFile("mvr_editor"), 0, 100);
    const vst::PluginHandle second = vst::SetEffect(mixer_, TestPluginFile("mvr_editor"), 0, 99);
    ASSERT_TRUE(first != 0 && second != 0);
    // These two functions are exported by the test plug-in and report its own window id and idle
    // count.
    auto* editorWindow = PluginCall<EditorWindowFn>("mvr_editor", "mvrtest_EditorWindow");
    auto* idleCalls = PluginCall<IdleCallsFn>("mvr_editor", "mvrtest_EditorIdleCalls");

    QWidget holders[2];
    vst::AEffect* effects[2] = {};
    const vst::PluginHandle handles[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        vst::PluginInfo info;
        ASSERT_TRUE(vst::GetInfo(handles[i], info));
        effects[i] = info.aeffect;
        holders[i].resize(info.editorWidth, info.editorHeight);
        holders[i].show();
        // winId makes Qt create the native window if there is none yet, so the editor gets a real
        // parent id.
        ASSERT_TRUE(vst::EmbedEditor(handles[i], holders[i].winId()));
    }
    // Gives the idle timer time for the more than three calls expected of each editor.
    RunEventsFor(300);
    for (int i = 0; i < 2; ++i) {
        const XWindow editor = LookAt(editorWindow(effects[i]));
        ASSERT_TRUE(editor.exists) << i;
        EXPECT_EQ(editor.parent, holders[i].winId()) << "the editor sits inside its Qt window";
        EXPECT_EQ(editor.width, 320);
        EXPECT_EQ(editor.height, 240);
        EXPECT_GT(idleCalls(effects[i]), 3) << "the idle timer keeps the editor going";
    }

    // The first is closed by the host; the second goes with its effect.
    const unsigned long secondWindow = editorWindow(effects[1]);
    // A window id of 0 closes the editor. The effect stays loaded, so the plug-in can still be
    // asked for its window and idle count.
    EXPECT_TRUE(vst::EmbedEditor(first, 0));
    EXPECT_EQ(editorWindow(effects[0]), 0u);
    EXPECT_TRUE(vst::RemoveEffect(mixer_, second));
    // The id was read before the removal, since the effect behind effects[1] must not be used
    // afterwards.
    EXPECT_FALSE(LookAt(secondWindow).exists);
    const int idle = idleCalls(effects[0]);
    RunEventsFor(100);
    EXPECT_EQ(idleCalls(effects[0]), idle) << "a closed editor is not idled";
    EXPECT_TRUE(vst::RemoveEffect(mixer_, first));
}

TEST_F(EditorWindows, APluginWithoutEditorRefusesOne) {
    const vst::PluginHandle h = vst::SetEffect(mixer_, TestPluginFile("mvr_gain"), 0, 100);
    QWidget holder;
    holder.show();
    EXPECT_FALSE(vst::EmbedEditor(h, holder.winId()));
    EXPECT_TRUE(vst::EmbedEditor(h, 0)) << "closing what is not open is no error";
    vst::RemoveEffect(mixer_, h);
}

}  // namespace
}  // namespace mvr::test

// The order matters: googletest reads its flags first, then the server starts, and QApplication
// comes last because it picks its platform from the environment when constructed.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no X server.
    std::unique_ptr<mvr::test::PrivateXServer> server;
    // Without a server Qt runs offscreen, and the tests skip themselves in SetUp.
    if (::testing::GTEST_FLAG(list_tests) == false && mvr::test::PrivateXServer::Available())
        server = std::make_unique<mvr::test::PrivateXServer>();
    ::setenv("QT_QPA_PLATFORM", server && server->Running() ? "xcb" : "offscreen", 1);
    // Declared after the server and so destroyed before it, which keeps the display there until Qt
    // has let go of it.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
