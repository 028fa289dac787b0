// The editor holder window with real editors embedded: Qt's xcb platform on a
// private Xvfb that the test program starts itself. The test editor and one of
// Debian's LSP plug-ins (an X11 and Cairo editor) open inside the holder's
// editor area, under the presets bar. With MELVORA_HOLDER_SCREENSHOT naming a
// PNG file, the LSP test saves a picture of its window there.

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>

#include "PluginWindowsFixture.h"
#include "support/PrivateXServer.h"

// Last: the X headers define plain names as macros.
#include <X11/Xlib.h>

namespace mvr::test {
namespace {

constexpr const char* kLspPlugin = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";

struct XWindow {
    bool exists = false;
    unsigned long parent = 0;
    int width = 0, height = 0;
    std::vector<unsigned long> children;
};

XWindow LookAt(unsigned long window) {
    XWindow w;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return w;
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
            for (unsigned int i = 0; i < count; ++i) w.children.push_back(children[i]);
            if (children != nullptr) XFree(children);
        }
    }
    XSync(d, False);
    XSetErrorHandler(old);
    XCloseDisplay(d);
    return w;
}

void RunEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class EmbeddedHolder : public PluginWindows {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "Xvfb is not installed";
        PluginWindows::SetUp();
    }
    void TearDown() override {
        if (QGuiApplication::platformName() == QLatin1String("xcb")) PluginWindows::TearDown();
    }
};

TEST_F(EmbeddedHolder, TheTestEditorSitsInTheEditorAreaUnderTheBarUntilTheUnload) {
    using EditorWindowFn = unsigned long(vst::AEffect*);
    LoadedVSTClass* o = LoadEffect("mvr_editor");
    frmVSTHolder* w = HolderOf(o);
    ASSERT_NE(w, nullptr);
    RunEventsFor(300);
    EXPECT_EQ(w->Content()->size(), QSize(320, 265));
    EXPECT_EQ(w->Picture1()->geometry(), QRect(0, 24, 320, 240));

    vst::PluginInfo info;
    ASSERT_TRUE(vst::GetInfo(o->VSTHandle, info));
    auto* editorWindow = PluginCall<EditorWindowFn>("mvr_editor", "mvrtest_EditorWindow");
    ASSERT_NE(editorWindow, nullptr);
    const unsigned long editor = editorWindow(info.aeffect);
    const XWindow x = LookAt(editor);
    ASSERT_TRUE(x.exists);
    EXPECT_EQ(x.parent, static_cast<unsigned long>(w->Picture1()->winId())) << "embedded in Picture1";
    EXPECT_EQ(x.width, 320);
    EXPECT_EQ(x.height, 240);

    // The user's close hides the window and keeps the editor open in it.
    w->close();
    EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(editorWindow(info.aeffect), editor);
    o->ShowWindow();
    RunEventsFor(100);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(LookAt(editor).parent, static_cast<unsigned long>(w->Picture1()->winId()));

    const unsigned long area = w->Picture1()->winId();
    ASSERT_TRUE(UnloadVSTEffect(o->Key));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RunEventsFor(100);
    EXPECT_FALSE(LookAt(editor).exists) << "the unload closes the editor";
    EXPECT_FALSE(LookAt(area).exists) << "and its window";
}

// A list entry without an editor size keeps the designed window; a resize in
// the normal state gives the editor area the inner width and the height below
// the bar, a minimised window leaves it as it was.
TEST_F(EmbeddedHolder, WithoutASizeTheDesignHoldsAndTheAreaFollowsResizesButNotMinimising) {
    const std::int32_t entry = AddEntry("mvr_editor", "Sizeless");
    list.entries[entry].Info.editorWidth = 0;
    list.entries[entry].Info.editorHeight = 0;
    LoadedVSTClass* o = FindLoadedVSTEffect(LoadVSTEffect(entry, mixer, 100));
    frmVSTHolder* w = HolderOf(o);
    ASSERT_NE(w, nullptr);
    RunEventsFor(200);
    EXPECT_EQ(w->size(), QSize(380, 251)) << "5700 x 3765 twips";
    EXPECT_FALSE(LookAt(w->Picture1()->winId()).children.empty()) << "the editor is embedded";

    w->resize(520, 430);
    RunEventsFor(100);
    const QSize inner = w->Content()->size();
    EXPECT_EQ(w->Picture1()->geometry(), QRect(0, 24, inner.width(), inner.height() - 25));
    const XWindow area = LookAt(w->Picture1()->winId());
    EXPECT_EQ(area.width, inner.width());
    EXPECT_EQ(area.height, inner.height() - 25);

    const QRect before = w->Picture1()->geometry();
    w->showMinimized();
    RunEventsFor(100);
    ASSERT_TRUE(w->isMinimized());
    EXPECT_EQ(w->Picture1()->geometry(), before);
    w->showNormal();
    RunEventsFor(100);
    EXPECT_EQ(w->Picture1()->geometry(), before);
    ASSERT_TRUE(UnloadVSTEffect(o->Key));
}

TEST_F(EmbeddedHolder, AnLspEditorOpensEmbedded) {
    if (!std::filesystem::exists(kLspPlugin)) GTEST_SKIP() << kLspPlugin << " is not installed";
    ASSERT_EQ(list.AddProbed(kLspPlugin, "LSP Compressor"), 0);
    ASSERT_NE(list.entries[0].Info.hasEditor, 0);

    LoadedVSTClass* o = FindLoadedVSTEffect(LoadVSTEffect(0, mixer, 100));
    frmVSTHolder* w = HolderOf(o);
    ASSERT_NE(w, nullptr);
    RunEventsFor(1500);
    const XWindow area = LookAt(w->Picture1()->winId());
    ASSERT_TRUE(area.exists);
    EXPECT_FALSE(area.children.empty()) << "the editor's window sits in the editor area";
    EXPECT_GT(w->Picture1()->width(), 100);
    EXPECT_GT(w->Picture1()->height(), 100);
    if (const char* file = std::getenv("MELVORA_HOLDER_SCREENSHOT")) {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(file)));
    }
    ASSERT_TRUE(UnloadVSTEffect(o->Key));
}

}  // namespace
}  // namespace mvr::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no X server.
    std::unique_ptr<mvr::test::PrivateXServer> server;
    if (::testing::GTEST_FLAG(list_tests) == false && mvr::test::PrivateXServer::Available())
        server = std::make_unique<mvr::test::PrivateXServer>();
    ::setenv("QT_QPA_PLATFORM", server && server->Running() ? "xcb" : "offscreen", 1);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
