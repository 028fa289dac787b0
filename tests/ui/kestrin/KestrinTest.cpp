// Kestrin's start-up and scan in this process: its window, its log (newest
// line on top), the list it rewrites, the marker it writes only after a whole
// scan, and the start-up's failures.

#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <optional>

#include "base/AppPaths_Class.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/AtomicFile.h"
#include "platform/registry/Registry.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "ui/kestrin/frmKestrin.h"
#include "vst/VSTList.h"

using namespace mvr;
namespace sfs = std::filesystem;

namespace {

struct Kestrin : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};
    test::RecordingUi ui;

    void SetUp() override {
        test::UseProgramFolder(dir);
        AppPaths().Clear();
        sfs::create_directories(dir / "vst");
        sfs::create_directories(dir / "cfg/Melvora");
    }
    void TearDown() override {
        AppPaths().Clear();
        ClearVSTList();
        if (audio::IsStarted()) audio::Free();
    }

    // A test plug-in of the build, copied into the plug-in folder under `name`.
    std::string AddPlugin(const char* built, const std::string& name) {
        const std::string to = dir / ("vst/" + name);
        sfs::create_directories(sfs::path(to).parent_path());
        sfs::copy_file(std::string(MELVORA_TEST_PLUGIN_DIR) + "/" + built + ".so", to,
                       sfs::copy_options::overwrite_existing);
        return to;
    }
    std::string ListFile() const { return dir / "cfg/Melvora/vstlist.dat"; }
    std::string Marker() const { return dir / "cfg/Melvora/kestrin.out"; }

    // The list file as stored now.
    VSTListTable StoredList() const {
        std::string bytes;
        VSTListTable list;
        if (fs::ReadWholeFile(ListFile(), bytes)) ReadVSTListBytes(bytes, list);
        return list;
    }

    // Starts the program as its main does and lets its timer run the scan; the
    // code it ended with (nullopt: it did not end).
    struct Run {
        bool loaded = false;
        std::optional<int> ended;
        bool hiddenAfterLoad = false;
        bool shown = false;  // the window showed during the run
        bool engineAtEnd = false;
        std::string log;
        std::string shownText;  // the log box's text
    };
    Run RunKestrin(const std::function<void(frmKestrin&)>& prepare = {}) {
        Run r;
        frmKestrin w;
        w.EndProgram = [&](int code) {
            r.ended = code;
            r.shown = w.isVisible();
            r.engineAtEnd = audio::IsStarted();
        };
        if (prepare) prepare(w);
        r.loaded = w.Form_Load();
        r.hiddenAfterLoad = !w.isVisible();
        if (r.loaded) static_cast<void>(QTest::qWaitFor([&] { return r.ended.has_value(); }, 30000));
        ui.onProcessEvents = nullptr;
        r.log = w.LogText();
        r.shownText = w.textbox1()->toPlainText().toStdString();
        AppPaths().Clear();
        return r;
    }
};

TEST_F(Kestrin, TheWindowIsHiddenUntilTheFirstLineAndShowsTheNewestFileOnTop) {
    AddPlugin("mvr_sine", "a.so");
    AddPlugin("mvr_gain", "b.so");
    dir.Write("cfg/Melvora/kestrin.out", "from an earlier run");
    const Run r = RunKestrin([&](frmKestrin& w) {
        // The window as the program builds it.
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Kestrin"));
        EXPECT_EQ(w.size(), QSize(358, 256));
        EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
        ASSERT_NE(w.findChild<QLabel*>("Label1"), nullptr);
        EXPECT_EQ(w.Label1()->text(), QStringLiteral("Scanning"));
        EXPECT_EQ(w.Label1()->pos(), QPoint(4, 4));
        EXPECT_EQ(w.findChild<QPlainTextEdit*>("textbox1"), w.textbox1());
        EXPECT_EQ(w.textbox1()->geometry(), QRect(4, 20, 345, 229));
        EXPECT_TRUE(w.textbox1()->isReadOnly());
        EXPECT_EQ(w.Timer1()->interval(), 100);
    });
    ASSERT_TRUE(r.loaded);
    ASSERT_EQ(r.ended, 0);
    EXPECT_TRUE(r.hiddenAfterLoad);
    EXPECT_TRUE(r.shown);
    EXPECT_EQ(r.shownText, "b.so\na.so\n");
    EXPECT_EQ(r.log, "b.so\r\na.so\r\n");
    // An old marker is emptied and kept.
    ASSERT_TRUE(sfs::exists(Marker()));
    EXPECT_EQ(sfs::file_size(Marker()), 0u);

    const VSTListTable list = StoredList();
    ASSERT_EQ(list.UpperBound(), 2);
    EXPECT_EQ(list[0].DllPath, dir / "vst/a.so");
    EXPECT_EQ(list[1].DllPath, dir / "vst/b.so");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list[i].Loadable, -1) << i;
        EXPECT_EQ(list[i].Enabled, -1) << i;
        EXPECT_EQ(list[i].DllSize, static_cast<std::int32_t>(sfs::file_size(list[i].DllPath))) << i;
    }
    EXPECT_EQ(list[0].Info.isInstrument, 1);
    EXPECT_EQ(list[1].Info.isInstrument, 0);
    EXPECT_EQ(list[2].DllSize, 0);
    // Kestrin writes no console lines.
    EXPECT_EQ(ui.log, std::vector<std::string>{});
}

// A second run over the same files probes nothing and never shows; a file gone
// since is dropped from the list it rewrites.
TEST_F(Kestrin, ARunWithNothingNewRewritesTheListAndDropsWhatIsGone) {
    AddPlugin("mvr_sine", "a.so");
    AddPlugin("mvr_gain", "b.so");
    ASSERT_EQ(RunKestrin().ended, 0);
    std::string first;
    ASSERT_TRUE(fs::ReadWholeFile(ListFile(), first));
    sfs::remove(Marker());

    Run r = RunKestrin();
    EXPECT_EQ(r.ended, 0);
    EXPECT_FALSE(r.shown);
    EXPECT_EQ(r.log, "");
    std::string second;
    ASSERT_TRUE(fs::ReadWholeFile(ListFile(), second));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(sfs::exists(Marker()));

    sfs::remove(dir / "vst/a.so");
    r = RunKestrin();
    EXPECT_EQ(r.ended, 0);
    EXPECT_EQ(r.log, "");
    const VSTListTable list = StoredList();
    ASSERT_EQ(list.UpperBound(), 1);
    EXPECT_EQ(list[0].DllPath, dir / "vst/b.so");
    EXPECT_EQ(list[1].DllSize, 0);
}

// The same folder named by VST_PATH twice over (itself and a folder inside it)
// and by the custom folder: it is searched again each time, and every plug-in
// still gets one entry and one probe.
TEST_F(Kestrin, OverlappingFoldersGiveEachPlugInOneEntry) {
    AddPlugin("mvr_sine", "a.so");
    AddPlugin("mvr_gain", "sub/b.so");
    test::ScopedEnv folders("VST_PATH", dir / "vst" + ":" + dir / "vst/sub");
    ASSERT_TRUE(registry::SaveSetting("Melvora", "Config", "VST_CustomPath", dir / "vst"));
    const Run r = RunKestrin();
    ASSERT_EQ(r.ended, 0);
    EXPECT_EQ(r.log, "b.so\r\na.so\r\n");
    const VSTListTable list = StoredList();
    ASSERT_EQ(list.UpperBound(), 2);
    EXPECT_EQ(list[0].DllPath, dir / "vst/a.so");
    EXPECT_EQ(list[1].DllPath, dir / "vst/sub/b.so");
    // The custom folder was read, never written.
    EXPECT_EQ(registry::GetSetting("Melvora", "Config", "VST_CustomPath"), dir / "vst");
}

// A custom folder left empty is filled in the scan's own copy only.
TEST_F(Kestrin, TheCustomFolderIsNeverStored) {
    AddPlugin("mvr_gain", "b.so");
    std::string filled;
    const Run r = RunKestrin([&](frmKestrin& w) {
        const auto end = w.EndProgram;
        w.EndProgram = [&, end](int code) {
            filled = w.CustomPath();
            end(code);
        };
    });
    ASSERT_EQ(r.ended, 0);
    EXPECT_EQ(filled, dir / "vst/");
    EXPECT_EQ(registry::GetSetting("Melvora", "Config", "VST_CustomPath", "unset"), "unset");
}

// A close of the window while the scan runs is ignored: the engine stays, and the
// plug-ins after it are still probed.
TEST_F(Kestrin, ACloseWhileScanningIsIgnored) {
    AddPlugin("mvr_sine", "a.so");
    AddPlugin("mvr_gain", "b.so");
    frmKestrin* window = nullptr;
    int closes = 0;
    const Run r = RunKestrin([&](frmKestrin& w) {
        window = &w;
        ui.onProcessEvents = [&] {
            if (window->isVisible()) {
                ++closes;
                window->close();
            }
        };
    });
    ASSERT_EQ(r.ended, 0);
    EXPECT_GE(closes, 1);
    EXPECT_TRUE(r.engineAtEnd);
    const VSTListTable list = StoredList();
    ASSERT_EQ(list.UpperBound(), 2);
    EXPECT_EQ(list[0].Loadable, -1);
    EXPECT_EQ(list[1].Loadable, -1);
    EXPECT_TRUE(sfs::exists(Marker()));
}

// The start-up's failures: a message, then the end without a scan or a marker.
TEST_F(Kestrin, AStartThatCannotScanEndsWithoutAMarker) {
    AddPlugin("mvr_gain", "b.so");
    struct Case {
        const char* what;
        std::function<void()> setup;
        bool loads;
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {"the engine cannot start", [] { ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0)); }, false,
         "Error initializing the audio engine", "Error"},
        {"no paths file", [&] { sfs::remove(dir / "prog/paths.cfg"); }, false,
         "Couldn't find paths setup. Melvora will now exit", "Melvora"},
        {"no config folder in the paths file", [&] { dir.Write("prog/paths.cfg", "temp = {AppEXE}\\temp\n"); },
         true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::UseProgramFolder(dir);
        ui.messages.clear();
        c.setup();
        const Run r = RunKestrin();
        EXPECT_EQ(r.loaded, c.loads);
        if (c.loads) {
            EXPECT_EQ(r.ended, 1);
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        if (c.text != nullptr) {
            EXPECT_EQ(ui.messages[0].text, c.text);
            EXPECT_EQ(ui.messages[0].title, c.title);
        }
        EXPECT_EQ(r.log, "");
        EXPECT_FALSE(sfs::exists(Marker()));
        EXPECT_FALSE(sfs::exists(ListFile()));
        if (audio::IsStarted()) audio::Free();
    }
}

}  // namespace
