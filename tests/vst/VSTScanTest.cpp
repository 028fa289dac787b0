// The plug-in scan over folders of the test's own (VST_PATH), with the test
// plug-ins: what is probed, what the list and its file hold afterwards, the
// folders searched, and the scanner program's way of running it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/vst/plugins/PluginAccess.h"
#include "support/MemoryStore.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "vst/VSTList.h"
#include "vst/VSTScan.h"

namespace mvr::test {
namespace {

namespace sfs = std::filesystem;

// A world for one scan: the config folder, the plug-in folder "vst" named by
// VST_PATH, the settings store, the console, the synthesizer output on, and a
// probe that counts.
struct ScanWorld {
    // Declared first because the initialisers below use it: members are built in declaration order
    // and destroyed in reverse, so the folder outlasts the environment settings that name it.
    TempDir dir;
    MemoryStore store;
    RecordingUi ui;
    ScopedEnv vstPath{"VST_PATH", dir / "vst"};
    ScopedEnv faultyMode{"MVR_FAULTY_MODE", "load"};
    // Read before the constructor body switches the output on, so the destructor can put back the
    // value the process had before.
    std::int32_t savedOutput = DirectXOutputActive;
    // Filled by the probe the constructor installs. A test that assigns its own options.Probe
    // bypasses this list and has to keep its own.
    std::vector<std::string> probed;
    std::vector<std::string> progress;
    VSTScanOptions options;

    // Points the process-wide state at the test folder and empties it: the paths, the output flag,
    // the custom path and the list are globals, so anything left by an earlier test would change
    // what a scan finds. The two callbacks capture this, so a ScanWorld must stay where it was
    // built and not be copied.
    ScanWorld() {
        // The / operator binds tighter than +, so the folder is joined to "config" first and the
        // text is put around the result. The "Recurse dir " expectations further down rely on the
        // same order.
        const std::string paths = dir.Write("paths.cfg", "config = " + dir / "config" + "\n");
        sfs::create_directories(dir / "config");
        sfs::create_directories(dir / "vst");
        EXPECT_TRUE(AppPaths().LoadPaths(paths, true));
        DirectXOutputActive = -1;
        VST_CustomPath.clear();
        VST_ResetAllData = false;
        ClearVSTList();
        // Wraps the real probe: the path is noted before the call, so an attempt counts even when
        // the probe fails.
        options.Probe = [this](const std::string& path, vst::PluginInfo& info) {
            probed.push_back(path);
            return ProbeVSTPlugin(path, info);
        };
        options.Progress = [this](const std::string& line) { progress.push_back(line); };
    }
    // Undoes the constructor's changes to the globals. The body runs while the members still
    // exist, so the test folder is still there at this point.
    ~ScanWorld() {
        DirectXOutputActive = savedOutput;
        VST_CustomPath.clear();
        ClearVSTList();
        AppPaths().Clear();
    }
    // A copy of a test plug-in at a path inside the test folder.
    std::string Copy(const std::string& plugin, const std::string& name) const {
        // The name may contain subfolders, which are created on the way; a file already at that
        // path is replaced. The full path is returned in the form the list stores, so tests can
        // compare it directly with DllPath.
        const std::string to = dir / name;
        sfs::create_directories(sfs::path(to).parent_path());
        sfs::copy_file(TestPluginFile(plugin), to, sfs::copy_options::overwrite_existing);
        return to;
    }
    // Runs the scan with this world's options. With checkOnly the result tells whether something
    // is due: 1 for a new or marked file, 0 for none. Force does not mean probing everything
    // again, since the forced scans below leave files of unchanged size alone.
    std::int32_t Scan(bool force = false, bool checkOnly = false) {
        return ScanVSTPlugins(true, force, checkOnly, options);
    }
    // The raw bytes of the list file, so that two states of the file can be compared exactly, free
    // entries included.
    std::string Stored() const { return dir.Read("config/vstlist.dat"); }
    // The valid entries' paths, in list order.
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < VSTList().ValidCount(); ++i) out.push_back(VSTList()[i].DllPath);
        return out;
    }
    // Finds a valid entry by its full path. The reference points into the global list, so use it
    // before the next scan or ClearVSTList.
    const VSTListEntry& At(const std::string& path) const {
        // Static because a reference to it is returned. ADD_FAILURE does not stop the test, so the
        // caller goes on and reads this default entry instead of a dangling one.
        static const VSTListEntry none;
        for (std::int32_t i = 0; i < VSTList().ValidCount(); ++i)
            if (VSTList()[i].DllPath == path) return VSTList()[i];
        ADD_FAILURE() << "no entry for " << path;
        return none;
    }
    // Counts lines equal to the whole text; a line that merely contains it does not count.
    int ConsoleCount(const std::string& line) const {
        return static_cast<int>(std::count(ui.log.begin(), ui.log.end(), line));
    }
    // The list as the file holds it.
    VSTListTable FromFile() const {
        // Reads into a table of its own, so looking at the file leaves the global list as it is,
        // even in the middle of a scan.
        VSTListTable t;
        ReadVSTListBytes(Stored(), t);
        return t;
    }
};

// Brings up audio without a sound device around each test, because the real probe loads plug-ins
// through it. A ScanWorld is local to the test body and is therefore gone before TearDown runs.
class VSTScan : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body.
    void SetUp() override { ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0)); }
    void TearDown() override {
        audio::Free();
        EXPECT_EQ(vst::LoadedPluginCount(), 0) << "every probe is freed";
    }
};

TEST_F(VSTScan, ProbesEffectsInstrumentsAndFilesThatAreNoPlugins) {
    ScanWorld w;
    const std::string gain = w.Copy("mvr_gain", "vst/gain.so");
    // The upper-case extension shows that the ending is matched without regard to case. The
    // content is plain text, so the file is listed but fails as no library.
    const std::string junk = w.dir.Write("vst/junk.SO", "no plug-in here");
    const std::string faulty = w.Copy("mvr_faulty", "vst/zz faulty.so");
    const std::string sine = w.Copy("mvr_sine", "vst/sub/sine.so");

    EXPECT_EQ(w.Scan(), 0);
    // By name alone "sub" would come before "zz faulty.so"; sine is last because a folder's own
    // files are finished before its subfolders are entered.
    EXPECT_EQ(w.Paths(), (std::vector<std::string>{gain, junk, faulty, sine})) << "a folder's files, then its subfolders";
    struct Expect {
        std::string path;
        std::int16_t loadable;
        std::int32_t instrument;
        const char* name;
        std::int32_t problem;  // why it is not loadable
    };
    // Flags use -1 for true and 0 for false. A file that fails its probe still gets an entry, with
    // an empty name and the reason in LoadProblem.
    for (const Expect& e : {Expect{gain, -1, 0, "Test Gain", kLoadProblemNone},
                            Expect{junk, 0, 0, "", kLoadProblemNotALibrary},
                            Expect{faulty, 0, 0, "", kLoadProblemCrashed},
                            Expect{sine, -1, 1, "Test Sine", kLoadProblemNone}}) {
        const VSTListEntry& entry = w.At(e.path);
        EXPECT_EQ(entry.Loadable, e.loadable) << e.path;
        EXPECT_EQ(entry.LoadProblem, e.problem) << e.path;
        // Enabled is -1 for the files that failed as well: it is kept apart from whether the
        // plug-in can be loaded.
        EXPECT_EQ(entry.Enabled, -1) << e.path;
        EXPECT_EQ(entry.Info.isInstrument, e.instrument) << e.path;
        // The name sits in a fixed buffer of 80 characters, so it is cut at the first NUL before
        // comparing.
        EXPECT_EQ(TrimAtNul(std::string_view(entry.Info.effectName.data(), 80)), e.name) << e.path;
        EXPECT_EQ(entry.DllSize, static_cast<std::int32_t>(sfs::file_size(e.path))) << e.path;
    }
    // Entry 2 has no alias and no effect name, so the name shown is the file name without its
    // extension.
    EXPECT_EQ(GetVSTDisplayName(2), "zz faulty");
    // Four entries fill slots 0 to 3 and slot 4 is the free one that ends the list, so the upper
    // bound is 4 and not 3.
    EXPECT_EQ(VSTList().UpperBound(), 4) << "trimmed after the first free entry";
    EXPECT_EQ(w.Stored(), VSTListBytes(VSTList(), false));
    EXPECT_EQ(VST_CustomPath, w.dir / "vst/") << "the first loadable plug-in's folder, as found";
    EXPECT_EQ(w.progress, (std::vector<std::string>{"Scanning VST: gain.so", "Scanning VST: junk.SO",
                                                    "Scanning VST: zz faulty.so", "Scanning VST: sine.so"}));
    EXPECT_EQ(w.ui.log.front(), "...Scan vst");
    EXPECT_EQ(w.ConsoleCount("Recurse dir " + w.dir / "vst/"), 1);
    // The number in brackets tells a file probed in this scan (-1) from one already known and left
    // alone (0), as the later cases use it.
    EXPECT_EQ(w.ConsoleCount(" (-1) gain.so"), 1);
    // Four files give four runs, so the two failed probes count too.
    EXPECT_EQ(w.ui.eventRuns, 4) << "pending events run after every probe";
}

TEST_F(VSTScan, EdgeCases) {
    // One scenario and the text that names it. An ASSERT inside run leaves that function alone, so
    // the cases after it still run.
    struct Case {
        const char* what;
        std::function<void(ScanWorld&)> run;
    };
    const Case cases[] = {
        {"a file whose size is unchanged is not probed again, even with a new date",
         [](ScanWorld& w) {
             const std::string gain = w.Copy("mvr_gain", "vst/gain.so");
             w.Scan();
             // Moves the date back by 40 days and leaves the size as it was, which shows that the
             // size decides.
             sfs::last_write_time(gain, sfs::last_write_time(gain) - std::chrono::hours(24 * 40));
             // Empties the list in memory, so the next scan has to work from what the file holds.
             // Most cases below do this between two scans for the same reason.
             ClearVSTList();
             EXPECT_EQ(w.Scan(), 0);
             // The count runs over both scans: the one probe belongs to the first.
             EXPECT_EQ(w.probed.size(), 1u);
             EXPECT_EQ(w.ConsoleCount(" (0) gain.so"), 1);
         }},
        {"a file the user asked to probe again is probed again, and only once",
         [](ScanWorld& w) {
             const std::string junk = w.dir.Write("vst/junk.so", "no plug-in here");
             w.Scan();
             ASSERT_EQ(w.At(junk).LoadProblem, kLoadProblemNotALibrary);
             // Puts the request in the place of the known reason and saves it, as the list is
             // cleared before the next scan and the mark has to survive in the file.
             VSTList()[0].LoadProblem = kLoadProblemProbeAgain;
             ASSERT_TRUE(SaveVSTList(false));
             ClearVSTList();
             EXPECT_EQ(w.Scan(false, true), 1) << "the start-up's check finds it due";
             ClearVSTList();
             w.Scan();
             // One probe from the first scan and one from the marked file; the check in between
             // reported 1 without probing.
             EXPECT_EQ(w.probed.size(), 2u);
             EXPECT_EQ(w.At(junk).LoadProblem, kLoadProblemNotALibrary);
             // The second probe replaced the mark with the real reason, so neither a check nor a
             // further scan finds the file due any more.
             ClearVSTList();
             EXPECT_EQ(w.Scan(false, true), 0);
             w.Scan();
             EXPECT_EQ(w.probed.size(), 2u);
         }},
        {"a file grown by a byte is probed again, keeps its alias and known problem, and is enabled again",
         [](ScanWorld& w) {
             const std::string amp = w.Copy("mvr_gain", "vst/AmpliTube 2.so");
             w.Scan();
             // This is a copy of the same gain plug-in that has no known problem under other
             // names, so the mark comes from the file name.
             EXPECT_EQ(w.At(amp).KnownProblem, -1);
             VSTList()[0].Alias = "Mine";
             VSTList()[0].Enabled = 0;
             ASSERT_TRUE(SaveVSTList(false));
             // The temporary stream is closed at the end of the statement, so the extra byte is on
             // disk before the scan reads the size.
             std::ofstream(amp, std::ios::app | std::ios::binary) << '\0';
             ClearVSTList();
             w.Scan();
             EXPECT_EQ(w.probed.size(), 2u);
             EXPECT_EQ(w.At(amp).Alias, "Mine");
             EXPECT_EQ(w.At(amp).KnownProblem, -1);
             // Switched to 0 above; a file that changed is treated as worth trying again, while
             // the alias survives.
             EXPECT_EQ(w.At(amp).Enabled, -1);
             EXPECT_EQ(w.At(amp).DllSize, static_cast<std::int32_t>(sfs::file_size(amp)));
         }},
        {"one folder named by the user's registry value and the custom path is searched once",
         [](ScanWorld& w) {
             w.Copy("mvr_gain", "Plugins/gain.so");
             // The first part of the key picks the registry branch: 0 is the user's and 1 the
             // machine's.
             w.store.registryValues[{0, "Software\\VST", "VSTPluginsPath"}] = w.dir / "Plugins";
             // Differs from the registry value in case and in the trailing slash; both have to be
             // levelled out for the two to count as one folder.
             VST_CustomPath = w.dir / "PLUGINS/";
             w.Scan();
             EXPECT_EQ(w.ConsoleCount(" (-1) gain.so"), 1);
             EXPECT_EQ(w.ConsoleCount(" (0) gain.so"), 0);
             EXPECT_EQ(w.Paths(), std::vector<std::string>{w.dir / "Plugins/gain.so"});
         }},
        {"a machine value equal to the user's is not searched; one differing in case is skipped as visited",
         [](ScanWorld& w) {
             w.Copy("mvr_gain", "P/gain.so");
             w.store.registryValues[{0, "Software\\VST", "VSTPluginsPath"}] = w.dir / "P";
             w.store.registryValues[{1, "Software\\VST", "VSTPluginsPath"}] = w.dir / "P";
             w.Scan();
             // Both values name the folder, but it is passed to the search just once.
             EXPECT_EQ(w.ConsoleCount("Recurse dir " + w.dir / "P"), 1);
             w.store.registryValues[{1, "Software\\VST", "VSTPluginsPath"}] = w.dir / "p";
             // Drops the first scan's lines so that the counts below belong to the second scan.
             w.ui.log.clear();
             ClearVSTList();
             w.Scan();
             EXPECT_EQ(w.ConsoleCount("Recurse dir " + w.dir / "p"), 1) << "passed to the search";
             EXPECT_EQ(w.ConsoleCount(" (0) gain.so"), 1) << "but found once";
         }},
        {"a check with nothing new trims and saves the list and gives 0",
         [](ScanWorld& w) {
             w.Copy("mvr_gain", "vst/gain.so");
             w.Scan();
             const std::string trimmed = w.Stored();
             // Adds five free entries at the end to give the check something to trim.
             VSTList().Resize(VSTList().UpperBound() + 5);
             ASSERT_TRUE(SaveVSTList(true));
             // Makes sure the longer list really reached the file; otherwise the comparison after
             // the check would prove nothing.
             ASSERT_GT(w.Stored().size(), trimmed.size());
             ClearVSTList();
             EXPECT_EQ(w.Scan(false, true), 0);
             EXPECT_EQ(w.Stored(), trimmed);
             EXPECT_EQ(w.probed.size(), 1u);
         }},
        {"a check with a new file gives 1, probes nothing and leaves the file",
         [](ScanWorld& w) {
             w.Copy("mvr_gain", "vst/gain.so");
             w.Scan();
             const std::string before = w.Stored();
             w.Copy("mvr_sine", "vst/new.so");
             ClearVSTList();
             EXPECT_EQ(w.Scan(false, true), 1);
             EXPECT_EQ(w.Stored(), before);
             EXPECT_EQ(w.probed.size(), 1u);
             // Slot 0 holds gain.so and slot 1 is the free end entry, so new.so was reported but
             // not added.
             EXPECT_EQ(VSTList().UpperBound(), 1) << "the list as loaded";
         }},
        {"plug-ins not in use and no force: 0, and neither the list nor its file changes",
         [](ScanWorld& w) {
             w.Copy("mvr_gain", "vst/gain.so");
             w.Scan();
             const std::string before = w.Stored();
             // A copy of the whole table, compared after both calls. The list is not cleared in
             // this case, since it must be seen to stay as it was.
             const VSTListTable list = VSTList();
             w.Copy("mvr_sine", "vst/new.so");
             DirectXOutputActive = 0;
             EXPECT_EQ(w.Scan(), 0);
             EXPECT_EQ(w.Scan(false, true), 0);
             EXPECT_EQ(VSTList(), list);
             EXPECT_EQ(w.Stored(), before);
             EXPECT_EQ(w.probed.size(), 1u);
         }},
        {"the first loadable plug-in's folder fills an empty custom path",
         [](ScanWorld& w) {
             // Sorts first but cannot be loaded, so "vst/" is passed over and the path comes from
             // x.so in "vst/a/".
             w.dir.Write("vst/0junk.so", "no plug-in");
             w.Copy("mvr_gain", "vst/a/x.so");
             w.Scan();
             EXPECT_EQ(VST_CustomPath, w.dir / "vst/a/");
             VST_CustomPath = "/elsewhere/";
             ClearVSTList();
             w.Scan();
             EXPECT_EQ(VST_CustomPath, "/elsewhere/") << "a custom path set stays";
         }},
        {"a new file in the slot of a compaction's end marker starts with no alias and no known problem",
         [](ScanWorld& w) {
             const std::string gone = w.Copy("mvr_gain", "vst/AmpliTube.so");
             w.Scan();
             // Leaves something recognisable in slot 0. The new file lands in that slot after the
             // old entry is dropped, and must not take over its alias or known problem.
             VSTList()[0].Alias = "Old";
             ASSERT_TRUE(SaveVSTList(false));
             sfs::remove(gone);
             const std::string fresh = w.Copy("mvr_gain", "vst/fresh.so");
             ClearVSTList();
             w.Scan();
             EXPECT_EQ(w.Paths(), std::vector<std::string>{fresh});
             EXPECT_EQ(w.At(fresh).Alias, "");
             EXPECT_EQ(w.At(fresh).KnownProblem, 0);
         }},
        {"folders and empty files named like plug-ins are skipped",
         [](ScanWorld& w) {
             // A folder with a plug-in's extension gets no entry itself but is still searched:
             // inner.so is found, after the files of the folder above.
             sfs::create_directories(w.dir / "vst/aaa.so");
             const std::string inner = w.Copy("mvr_gain", "vst/aaa.so/inner.so");
             w.dir.Write("vst/empty.so", "");
             const std::string gain = w.Copy("mvr_gain", "vst/gain.so");
             const std::string later = w.Copy("mvr_sine", "vst/zz.so");
             w.Scan();
             EXPECT_EQ(w.Paths(), (std::vector<std::string>{gain, later, inner}));
             // The slot past the last valid entry has size 0, the size an empty file would also
             // have.
             EXPECT_EQ(VSTList()[VSTList().UpperBound()].DllSize, 0);
             // A listed plug-in emptied, and one replaced by a folder: the entries
             // after them stay listed.
             // (A new empty file: the loaded library keeps its own.)
             sfs::remove(gain);
             w.dir.Write("vst/gain.so", "");
             sfs::remove(later);
             sfs::create_directories(later);
             ClearVSTList();
             w.Scan();
             // Both changed paths keep their places, and inner.so behind them has not been cut
             // off.
             EXPECT_EQ(w.Paths(), (std::vector<std::string>{gain, later, inner}));
         }},
        {"a link to a folder is never followed",
         [](ScanWorld& w) {
             const std::string gain = w.Copy("mvr_gain", "vst/gain.so");
             w.Copy("mvr_sine", "elsewhere/x.so");
             // Points back at the folder that contains it, so following it would lead round in a
             // circle. The second link would bring in x.so from outside.
             sfs::create_directory_symlink(w.dir / "vst", w.dir / "vst/loop");
             sfs::create_directory_symlink(w.dir / "elsewhere", w.dir / "vst/other");
             EXPECT_EQ(w.Scan(), 0);
             EXPECT_EQ(w.Paths(), std::vector<std::string>{gain});
         }},
        {"files are taken in name order without regard to case",
         [](ScanWorld& w) {
             const std::string b = w.Copy("mvr_gain", "vst/b.so");
             const std::string a = w.Copy("mvr_gain", "vst/A.so");
             const std::string c = w.Copy("mvr_gain", "vst/c.So");
             w.Scan();
             EXPECT_EQ(w.Paths(), (std::vector<std::string>{a, b, c}));
         }},
        {"the scanner's way: bare names, no console, folders searched again, its own custom path",
         [](ScanWorld& w) {
             // The second folder lies inside the first, so sine.so is met twice: once as part of
             // "vst" and once on its own.
             ScopedEnv overlap("VST_PATH", w.dir / "vst:" + w.dir / "vst/sub");
             const std::string gain = w.Copy("mvr_gain", "vst/gain.so");
             const std::string sine = w.Copy("mvr_sine", "vst/sub/sine.so");
             std::string custom;
             w.options.ConsoleLines = false;
             // Lets a folder be entered again. The entry made on the first visit then has a
             // matching size, which keeps sine.so from a second probe.
             w.options.SearchFoldersOnce = false;
             // Sends the folder found to the caller's string, which must outlive the scan; the
             // global VST_CustomPath stays empty.
             w.options.CustomPath = &custom;
             EXPECT_EQ(w.Scan(true), 0);
             EXPECT_EQ(w.Paths(), (std::vector<std::string>{gain, sine}));
             EXPECT_EQ(w.probed, (std::vector<std::string>{gain, sine})) << "found twice, probed once";
             EXPECT_EQ(w.progress, (std::vector<std::string>{"gain.so", "sine.so"}));
             EXPECT_TRUE(w.ui.log.empty());
             EXPECT_EQ(custom, w.dir / "vst/");
             EXPECT_EQ(VST_CustomPath, "");
         }},
        {"with a save before each probe the file holds the entry as not loadable while it is probed",
         [](ScanWorld& w) {
             const std::string gain = w.Copy("mvr_gain", "vst/gain.so");
             const std::string sine = w.Copy("mvr_sine", "vst/sine.so");
             w.options.SaveBeforeProbe = true;
             std::vector<std::string> watched;
             w.options.ProbeWatch = [&](const std::string& path) { watched.push_back(path); };
             // Looks at the file from inside the probe, the one moment when the provisional entry
             // can be seen. It replaces the counting probe, so w.probed stays empty here.
             w.options.Probe = [&](const std::string& path, vst::PluginInfo& info) {
                 const VSTListTable onDisk = w.FromFile();
                 bool seen = false;
                 for (std::int32_t i = 0; i <= onDisk.UpperBound(); ++i) {
                     if (onDisk[i].DllPath != path) continue;
                     seen = true;
                     EXPECT_EQ(onDisk[i].Loadable, 0);
                     EXPECT_EQ(onDisk[i].DllSize, static_cast<std::int32_t>(sfs::file_size(path)));
                 }
                 EXPECT_TRUE(seen) << path;
                 return ProbeVSTPlugin(path, info);
             };
             w.Scan(true);
             // The watch is called with the path before a probe and with an empty string after it,
             // so two files give four calls.
             EXPECT_EQ(watched, (std::vector<std::string>{gain, "", sine, ""}));
             EXPECT_EQ(w.FromFile().Entries()[0].Loadable, -1) << "the result replaces it";
             // Should the process end in the probe, the next scan finds it unchanged.
             VSTList()[1].Loadable = 0;
             VSTList()[1].Info = {};
             ASSERT_TRUE(SaveVSTList(true));
             ClearVSTList();
             w.probed.clear();
             w.options.Probe = nullptr;
             EXPECT_EQ(w.Scan(true), 0);
             // A real probe of this copy would give -1, so the 0 shows that the entry was taken
             // over unprobed.
             EXPECT_EQ(w.At(sine).Loadable, 0);
         }},
        {"a scan started while a scan lets events run does nothing",
         [](ScanWorld& w) {
             w.Copy("mvr_gain", "vst/gain.so");
             w.Copy("mvr_sine", "vst/sine.so");
             std::vector<std::int32_t> nested;
             // Tries to start a scan from inside the running one each time events are let through.
             // Two plug-ins give two attempts, and each returns 0 at once.
             w.ui.onProcessEvents = [&] { nested.push_back(ScanVSTPlugins(true, true, true)); };
             w.Scan();
             EXPECT_EQ(nested, (std::vector<std::int32_t>{0, 0}));
             EXPECT_EQ(w.probed.size(), 2u);
             EXPECT_EQ(w.Paths().size(), 2u);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new world for each case, destroyed before the next begins, so no folder, list or
        // setting carries over.
        ScanWorld w;
        k.run(w);
    }
}

TEST(VSTScanFolders, VSTPathElseTheLinuxFoldersThatExist) {
    TempDir dir;
    sfs::create_directories(dir / "a");
    sfs::create_directories(dir / "b");
    sfs::create_directories(dir / "home/.vst");
    sfs::create_directories(dir / "home/.lxvst");
    ScopedEnv home("HOME", dir / "home");
    {
        // Four parts come out of this: "a", "missing", an empty one and "b/". The two without an
        // existing folder are dropped, and "b/" does not get a second slash. The block ends the
        // setting before the variable is removed below.
        ScopedEnv path("VST_PATH", dir / "a:" + dir / "missing::" + dir / "b/");
        EXPECT_EQ(SystemVSTFolders(), (std::vector<std::string>{dir / "a/", dir / "b/"}));
    }
    ScopedEnv path("VST_PATH", std::nullopt);
    std::vector<std::string> expected;
    // These folders depend on the machine running the test, so the expectation is built from those
    // that exist, in the order the search uses. The two under HOME come last.
    for (const char* f : {"/usr/lib/vst", "/usr/lib/lxvst", "/usr/local/lib/vst", "/usr/local/lib/lxvst"})
        if (sfs::is_directory(f)) expected.push_back(std::string(f) + "/");
    expected.push_back(dir / "home/.vst/");
    expected.push_back(dir / "home/.lxvst/");
    EXPECT_EQ(SystemVSTFolders(), expected);

    EXPECT_TRUE(IsPluginFileName("x.SO"));
    // A name needs something before the extension, and the extension has to come last.
    EXPECT_FALSE(IsPluginFileName(".so"));
    EXPECT_FALSE(IsPluginFileName("x.so.1"));
    // Adds a forward slash despite its name, and leaves a path that already ends in one unchanged.
    EXPECT_EQ(AddTrailingBackslash("/a"), "/a/");
    EXPECT_EQ(AddTrailingBackslash("/a/"), "/a/");
}

}  // namespace
}  // namespace mvr::test

namespace mvr::test {
namespace {

TEST(VSTScanConfig, WithoutAConfigFolderNothingIsScannedOrSaved) {
    RecordingUi ui;
    // With the paths cleared the config folder cannot be looked up, so saving returns false with a
    // text and scanning throws, even when forced.
    AppPaths().Clear();
    ClearVSTList();
    std::string error;
    EXPECT_FALSE(SaveVSTList(true, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_THROW(ScanVSTPlugins(false, true, false), PathLookupError);
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.Texts()[0], "Error retrieving path: \r\nconfig");
}

}  // namespace
}  // namespace mvr::test

namespace mvr::test {
namespace {

// A scanner process that ends inside a probe: with a save before each probe the
// next scan goes past the plug-in that ended it and lists the rest.
TEST(VSTScanCrash, AScanThatEndsInAProbeIsGonePastTheNextTime) {
    // Used without the audio fixture, as the fake probe loads no library.
    ScanWorld w;
    // The three files have sizes 1, 2 and 3, so a stored size also tells which file it came from.
    const std::string a = w.dir.Write("vst/a.so", "A");
    const std::string crash = w.dir.Write("vst/b crash.so", "BB");
    const std::string c = w.dir.Write("vst/c.so", "CCC");
    const auto fakeProbe = [](const std::string& path, vst::PluginInfo& info) {
        // Ends the process without running destructors or exit handlers, so the scan gets no
        // chance to record a result and the child's copy of the world is not torn down.
        if (path.find("crash") != std::string::npos) ::_exit(3);  // the process ends in the probe
        info.effectName[0] = 'P';
        return true;
    };
    // The child works on a copy of the memory, so nothing it does to the list reaches the parent;
    // the two share just the files on disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        VSTScanOptions options;
        options.SaveBeforeProbe = true;
        options.ConsoleLines = false;
        options.Probe = fakeProbe;
        ScanVSTPlugins(true, true, false, options);
        ::_exit(0);  // never reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Code 3 comes from the fake probe. Had the scan run to its end, the child would have left
    // with 0.
    EXPECT_EQ(WEXITSTATUS(status), 3);

    // The file holds the first plug-in probed and the one that ended the run.
    ClearVSTList();
    const VSTListTable onDisk = w.FromFile();
    // Guards the two reads below: slots 0 and 1 are in use and a further one follows.
    ASSERT_GE(onDisk.UpperBound(), 2);
    EXPECT_EQ(onDisk[0].DllPath, a);
    EXPECT_EQ(onDisk[0].Loadable, -1);
    EXPECT_EQ(onDisk[1].DllPath, crash);
    EXPECT_EQ(onDisk[1].Loadable, 0);
    EXPECT_EQ(onDisk[1].DllSize, 2);
    // Stored before the probe began, as nothing could be written afterwards. The entry therefore
    // already states the outcome that holds if the process never returns.
    EXPECT_EQ(onDisk[1].LoadProblem, kLoadProblemCrashed);

    std::vector<std::string> probed;
    w.options.SaveBeforeProbe = true;
    w.options.Probe = [&](const std::string& path, vst::PluginInfo& info) {
        probed.push_back(path);
        return fakeProbe(path, info);
    };
    EXPECT_EQ(w.Scan(true), 0);
    // a.so and the file that ended the child are in the list with unchanged sizes, so c.so is the
    // one left to probe. Probing the second again would end the test process itself.
    EXPECT_EQ(probed, std::vector<std::string>{c});
    EXPECT_EQ(w.Paths(), (std::vector<std::string>{a, crash, c}));
    EXPECT_EQ(w.At(crash).Loadable, 0);
    EXPECT_EQ(w.At(c).Loadable, -1);
}

}  // namespace
}  // namespace mvr::test
