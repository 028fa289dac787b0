// Runs the real program: one instance per user, an orderly close on a termination
// request (also while a start-up message is open), the splash window over the
// main window on a real X server, a paths file with a huge value, and the end
// when the X server goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <cmath>

#include "platform/audio/SoundFontBuilder.h"
#include "platform/files/PathUtil.h"
#include "support/PrivatePulseServer.h"
#include "support/LateWindowManager.h"
#include "support/PrivateXServer.h"
#include "support/ProgramFolder.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"
#include "support/Xvfb.h"
#include "platform/files/AtomicFile.h"

// After our headers: X11 defines names that would clash with theirs.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

using Env = std::map<std::string, std::string>;
using Clock = std::chrono::steady_clock;

// A folder of the test's own holding a program folder (the built program and its
// files, with the test's paths file beside them) and the program's home. The
// programs started from it name their instance after it.
class ProgramDir : public mvr::test::TempDir {
public:
    explicit ProgramDir(const std::string& pathsFile = mvr::test::kProgramPathsFile) {
        namespace sfs = std::filesystem;
        const sfs::path from = MELVORA_OUTPUT_DIR;
        const sfs::path to = *this / "prog";
        sfs::create_directories(to);
        for (const char* name : {"Melvora2", "libmelvora.so", "libmvrDInput.so"}) {
            std::error_code ec;
            sfs::create_hard_link(from / name, to / name, ec);
            if (ec) sfs::copy_file(from / name, to / name, sfs::copy_options::overwrite_existing);
        }
        for (const char* folder : {"data", "help"}) sfs::copy(from / folder, to / folder, sfs::copy_options::recursive);
        Write("prog/paths.cfg", pathsFile);
        // A small SoundFont of the test's own as the default list, whatever the
        // system's General MIDI SoundFont is (a large one makes every start slow).
        const std::string font = Write("fonts/sine.sf2", mvr::test::SineFont("Sine", 100));
        Write("cfg/Melvora/defaultsf2.cfg", font + "\r\n");
    }
    // The shipped song template as the user's "songs/first song.mvr"; its path
    // (empty, and a failure, when the build has not written the templates).
    std::string WriteFirstSong() {
        std::string song;
        if (!mvr::fs::ReadWholeFile(std::string(MELVORA_OUTPUT_DIR) + "/templates/Simple song.mvr", song)) {
            ADD_FAILURE() << "the build has not written the templates";
            return {};
        }
        return Write("songs/first song.mvr", song);
    }
    ~ProgramDir() {
        // The instance lock the programs left behind.
        std::string lock = "Melvora2-" + Tag() + ".lock";
        for (char& c : lock) {
            if (c == '/') c = '_';
        }
        if (const auto folder = mvr::fs::UserTempFolder()) std::filesystem::remove(*folder + "/" + lock);
    }
    std::string Tag() const { return Path(); }
};

// A started program; one the test left running is killed at the end of its scope.
struct Program {
    pid_t pid = -1;
    int exitCode = -1;  // once it has ended
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    Program(Program&& o) noexcept : pid(std::exchange(o.pid, -1)), exitCode(o.exitCode) {}
    ~Program();
};

// The exit code, or -1 when the program did not end within the time.
int WaitFor(Program& p, int ms);

Program::~Program() {
    if (pid > 0 && WaitFor(*this, 0) == -1) {
        ::kill(pid, SIGKILL);
        WaitFor(*this, 5000);
    }
}

// Starts the program of the test's folder with a private home; `changes` adds to
// or replaces the environment (an empty value removes the variable).
Program Start(const ProgramDir& dir, const Env& changes = {}, std::vector<std::string> args = {}) {
    Env env = {{"QT_QPA_PLATFORM", "offscreen"},
               {"HOME", dir.Path()},
               {"XDG_CONFIG_HOME", dir / "cfg"},
               {"XDG_DATA_HOME", dir / "share"},
               {"XDG_RUNTIME_DIR", dir / "run"},
               {"MELVORA_INSTANCE_TAG", dir.Tag()},
               {"MELVORA_AUDIO_DEVICE", "nosound"},
               {"VST_PATH", dir / "vst"},
               {"PATH", "/usr/bin:/bin"}};
    // A sanitizer build's program keeps the options the tests run with.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) env[name] = value;
    }
    for (const auto& [name, value] : changes) env[name] = value;
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    std::vector<std::string> lines;
    for (const auto& [name, value] : env) {
        if (!value.empty()) lines.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (auto& e : lines) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = dir / "prog/Melvora2";
    std::vector<char*> argv{exe.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Program p;
    if (::posix_spawn(&p.pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) p.pid = -1;
    return p;
}

// The processor time (user and system) a running process has used so far, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name (which may hold spaces) start after its ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

int WaitFor(Program& p, int ms) {
    for (int waited = 0;; waited += 20) {
        if (p.exitCode >= 0 || p.pid <= 0) return p.exitCode;
        int status = 0;
        if (::waitpid(p.pid, &status, WNOHANG) == p.pid) {
            p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return p.exitCode;
        }
        if (waited >= ms) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool WaitUntil(const std::function<bool()>& condition, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The first viewable window of the program of the given type ("Splash",
// "Normal", "Dialog") and its place in the stack (0 is the top), or -1.
int StackPlace(const std::vector<mvr::test::XTopLevel>& windows, const std::string& type) {
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].viewable && windows[i].type == type) return static_cast<int>(i);
    }
    return -1;
}

// The colours (0xRRGGBB) of a rectangle of a window, row by row, as the X server
// holds them; empty when they cannot be read.
std::vector<std::uint32_t> WindowColours(const std::string& display, unsigned long window, int x, int y, int width,
                                         int height) {
    std::vector<std::uint32_t> out;
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return out;
    // A window gone meanwhile is no reason to end the test program.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (XImage* image = XGetImage(d, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap)) {
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint32_t>(XGetPixel(image, i, j)) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return out;
}

// The lines of dark text in a rectangle of light ground: runs of rows that hold a dark pixel.
int TextLines(const std::vector<std::uint32_t>& colours, int width) {
    int lines = 0;
    bool inLine = false;
    for (std::size_t row = 0; width > 0 && (row + 1) * static_cast<std::size_t>(width) <= colours.size(); ++row) {
        bool dark = false;
        for (int i = 0; i < width && !dark; ++i) {
            const std::uint32_t c = colours[row * static_cast<std::size_t>(width) + static_cast<std::size_t>(i)];
            dark = ((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80;
        }
        if (dark && !inLine) ++lines;
        inLine = dark;
    }
    return lines;
}

}  // namespace

TEST(Program, ASecondStartFindsTheFirstWhateverItsRuntimeFolder) {
    ProgramDir dir;
    Program first = Start(dir);
    ASSERT_GT(first.pid, 0);
    // The first instance is up once its start-up's last write of the settings,
    // the plug-in check's switch back on, is in.
    const std::string ini = dir / "cfg/Melvora/Melvora.ini";
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::filesystem::exists(ini) &&
                   dir.Read("cfg/Melvora/Melvora.ini").find("VST_EnablePlugins_Setting=True") != std::string::npos;
        },
        10000));
    const auto before = std::filesystem::last_write_time(ini);

    std::filesystem::create_directories(dir / "other-run");
    std::filesystem::permissions(dir / "other-run", std::filesystem::perms::owner_all);
    const struct {
        const char* what;
        Env env;
    } seconds[] = {{"the same runtime folder", {}},
                   {"another runtime folder", {{"XDG_RUNTIME_DIR", dir / "other-run"}}},
                   {"no runtime folder", {{"XDG_RUNTIME_DIR", ""}}}};
    for (const auto& c : seconds) {
        Program second = Start(dir, c.env);
        ASSERT_GT(second.pid, 0);
        EXPECT_EQ(WaitFor(second, 10000), 0) << c.what;
    }
    EXPECT_EQ(std::filesystem::last_write_time(ini), before);  // touched nothing
    EXPECT_EQ(WaitFor(first, 0), -1);                         // the first still runs

    ::kill(first.pid, SIGTERM);
    EXPECT_EQ(WaitFor(first, 20000), 0);
    EXPECT_NE(dir.Read("cfg/Melvora/Melvora.ini").find("Global_FirstRun=0"), std::string::npos);
}

TEST(Program, TheSplashStaysAboveTheMainWindowUntilItCloses) {
    // Under a sanitizer the start-up may take longer than the splash's two seconds
    // on a busy machine, leaving no moment with both windows up: the stacking is
    // checked by the plain build.
    if (mvr::test::kSanitizerSlowdown > 1) GTEST_SKIP() << "the start-up under a sanitizer outlasts the splash";
    if (!mvr::test::XvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    mvr::test::XvfbDisplay x;
    ASSERT_FALSE(x.Name().empty());
    // A start-up slower than the splash's two seconds (a busy machine) leaves no
    // time with both windows up: such a start is tried again, four times at most. The
    // look that first finds the main window may still catch the moment between
    // its mapping and the splash's raise; every later one must find the splash on top.
    std::vector<bool> splashOnTop;  // at each look that finds both windows
    for (int start = 0; start < 5 && splashOnTop.size() < 2; ++start) {
        splashOnTop.clear();
        ProgramDir dir;
        Program p = Start(dir, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x.Name()}});
        ASSERT_GT(p.pid, 0);
        bool splashSeen = false;
        bool splashGone = false;
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < end && WaitFor(p, 0) == -1) {
            const auto windows = mvr::test::StackedWindows(x.Name(), "Melvora");
            const int splash = StackPlace(windows, "Splash");
            const int main = StackPlace(windows, "Normal");
            if (splash >= 0) splashSeen = true;
            if (splashSeen && splash < 0 && main >= 0) {
                splashGone = true;
                break;
            }
            if (splash >= 0 && main >= 0) splashOnTop.push_back(splash < main);
        }
        // A look may miss a splash that a slow start shows only briefly: such a
        // start is tried again; a splash once seen must close, over the main window.
        if (splashSeen) {
            EXPECT_TRUE(splashGone);
        }
        ::kill(p.pid, SIGTERM);
        EXPECT_EQ(WaitFor(p, 20000), 0);
    }
    ASSERT_GE(splashOnTop.size(), 2u);
    const auto below = std::count(splashOnTop.begin() + 1, splashOnTop.end(), false);
    EXPECT_EQ(below, 0) << "of " << splashOnTop.size() << " looks at both windows";
}

// A termination request while a start-up message waits for its OK: the message
// closes, the program ends, and it saves its settings when the main window had
// read them.
TEST(Program, ATerminationDuringAStartUpMessageClosesInOrder) {
    if (!mvr::test::XvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    mvr::test::XvfbDisplay x;
    ASSERT_FALSE(x.Name().empty());
    const struct {
        const char* what;
        std::string paths;
        std::string settings;
        bool savesSettings;
    } cases[] = {
        {"the config folder cannot be created", "config = {AppEXE}\\missing\\config\n", "", false},
        {"the output device cannot be opened", mvr::test::kProgramPathsFile, "[Config]\nGlobal_MidiSetup_OutDevice=0\n", true},
    };
    for (const auto& c : cases) {
        ProgramDir dir(c.paths);
        if (!c.settings.empty()) dir.Write("cfg/Melvora/Melvora.ini", c.settings);
        Program p = Start(dir, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x.Name()}});
        ASSERT_GT(p.pid, 0);
        EXPECT_TRUE(WaitUntil(
            [&] { return StackPlace(mvr::test::StackedWindows(x.Name(), "Melvora"), "Dialog") >= 0; }, 20000))
            << c.what;
        ::kill(p.pid, SIGTERM);
        EXPECT_EQ(WaitFor(p, 20000), c.savesSettings ? 0 : 1) << c.what;
        const std::string ini = dir.Read("cfg/Melvora/Melvora.ini");
        EXPECT_EQ(ini.find("Global_FirstRun=0") != std::string::npos, c.savesSettings) << c.what;
        if (c.savesSettings) {
            EXPECT_NE(ini.find("Global_MidiSetup_OutDevice=0"), std::string::npos) << c.what;
        }
        }
}

// A paths file of 10 MB: the message that the config folder cannot be created
// comes without a long freeze, and names the folder.
// New plug-ins on a real X server: the scanner beside the program shows its
// window with the log while it scans (a plug-in that hangs its probe keeps it up
// until the scanner ends itself and the next run finishes); the next start runs
// no scanner. While the probe hangs, the scanner's window asks to stay above the
// other windows (the splash stays on top, and a window manager would put it
// over a window that does not ask), its log already names the file probed,
// and the splash shows its picture, painted before the program waits.
TEST(Program, NewPlugInsShowTheScannersLogAndTheNextStartRunsNoScanner) {
    if (!mvr::test::XvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    mvr::test::XvfbDisplay x;
    ASSERT_FALSE(x.Name().empty());
    ProgramDir dir;
    namespace sfs = std::filesystem;
    sfs::copy_file(sfs::path(MELVORA_OUTPUT_DIR) / "kestrin", dir / "prog/kestrin");
    sfs::create_directories(dir / "vst");
    sfs::copy_file(std::string(MELVORA_TEST_PLUGIN_DIR) + "/mvr_gain.so", dir / "vst/a.so");
    sfs::copy_file(std::string(MELVORA_TEST_PLUGIN_DIR) + "/mvr_faulty.so", dir / "vst/m.so");
    const Env display = {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x.Name()}, {"MVR_FAULTY_MODE", "hang"}};
    // A window manager that shows windows late, as real ones do: the program's
    // look at its events right after showing the splash comes too early to paint it.
    const mvr::test::LateWindowManager manager(x.Name(), std::chrono::milliseconds(300));
    ASSERT_TRUE(manager.Running());
    const auto mainWindowUp = [&] {
        return StackPlace(mvr::test::StackedWindows(x.Name(), "Melvora"), "Normal") >= 0;
    };
    {
        Program p = Start(dir, display);
        ASSERT_GT(p.pid, 0);
        mvr::test::XTopLevel scanner;
        EXPECT_TRUE(WaitUntil(
            [&] {
                for (const auto& w : mvr::test::StackedWindows(x.Name(), "Kestrin"))
                    if (w.name == "Kestrin" && w.viewable && w.width == 358 && w.height == 256) scanner = w;
                return scanner.id != 0;
            },
            30000));
        EXPECT_TRUE(scanner.above) << "the scanner's window does not ask to stay above the splash";
        // The log's text box, without its frame and scroll bar: "m.so" over "a.so",
        // on the screen while m.so's probe hangs.
        int lines = 0;
        EXPECT_TRUE(WaitUntil(
            [&] {
                lines = TextLines(WindowColours(x.Name(), scanner.id, 8, 24, 300, 220), 300);
                return lines == 2;
            },
            8000))
            << lines << " lines of the log on the screen";
        // The splash's left edge: the picture's blue ground, not the picture of a
        // window never painted (nor its grey, drawn as disabled).
        mvr::test::XTopLevel splash;
        for (const auto& w : mvr::test::StackedWindows(x.Name(), "Melvora"))
            if (w.viewable && w.type == "Splash") splash = w;
        ASSERT_NE(splash.id, 0u) << "the splash is not up while the scanner runs";
        const std::vector<std::uint32_t> edge = WindowColours(x.Name(), splash.id, 2, 4, 10, splash.height - 8);
        ASSERT_FALSE(edge.empty());
        const auto ground = std::count_if(edge.begin(), edge.end(), [](std::uint32_t c) {
            return (c & 0xFF) >= 0x30 && (c & 0xFF) > ((c >> 16) & 0xFF) + 0x10;
        });
        EXPECT_EQ(ground, static_cast<std::ptrdiff_t>(edge.size()))
            << "the splash is not painted: " << std::hex << edge.front() << " " << edge[edge.size() / 2];
        EXPECT_TRUE(WaitUntil(mainWindowUp, 60000));
        ::kill(p.pid, SIGTERM);
        EXPECT_EQ(WaitFor(p, 20000), 0);
    }
    // A scanner that would note its run.
    sfs::remove(dir / "prog/kestrin");
    const std::string script = dir.Write("prog/kestrin", "#!/bin/sh\ntouch \"" + dir / "scanned" + "\"\n");
    sfs::permissions(script, sfs::perms::owner_all);
    Program p = Start(dir, display);
    ASSERT_GT(p.pid, 0);
    EXPECT_TRUE(WaitUntil(mainWindowUp, 60000));
    EXPECT_FALSE(sfs::exists(dir / "scanned"));
    ::kill(p.pid, SIGTERM);
    EXPECT_EQ(WaitFor(p, 20000), 0);
}

TEST(Program, AHugeValueInThePathsFileGivesItsMessageAtOnce) {
    if (!mvr::test::XvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    mvr::test::XvfbDisplay x;
    ASSERT_FALSE(x.Name().empty());
    ProgramDir dir("config = {AppEXE}\\" + std::string(10'000'000, 'a') + "\ntemp = {AppEXE}\\temp\n");
    for (int i = 0; i < 50; ++i) dir.Write("prog/file" + std::to_string(i), "x");
    Program p = Start(dir, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x.Name()}});
    ASSERT_GT(p.pid, 0);
    // It froze for minutes before. The bound is on the processor time the program
    // spent until its message was up (a second or two), which a busy machine does
    // not stretch as it stretches the wall-clock time.
    ASSERT_TRUE(WaitUntil(
        [&] { return StackPlace(mvr::test::StackedWindows(x.Name(), "Melvora"), "Dialog") >= 0; },
        120000 * mvr::test::kSanitizerSlowdown));
    EXPECT_LT(CpuSeconds(p.pid), 8.0 * mvr::test::kSanitizerSlowdown);
    ::kill(p.pid, SIGTERM);
    EXPECT_EQ(WaitFor(p, 20000), 1);
}

TEST(Program, ItsSynthesizerOpensAStreamOnAPulseAudioServer) {
    if (!mvr::test::PrivatePulseServer::Available()) GTEST_SKIP() << "pulseaudio is not installed";
    mvr::test::PrivatePulseServer pulse;
    ASSERT_TRUE(pulse.Running()) << "the PulseAudio server did not start";
    ASSERT_TRUE(pulse.SinkInputs().empty());
    ProgramDir dir;
    // The system's default sound device: the server's null sink through RtAudio.
    Program p = Start(dir, {{"MELVORA_AUDIO_DEVICE", ""}, {"PULSE_SERVER", pulse.Address()}});
    ASSERT_GT(p.pid, 0);
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (pulse.SinkInputs().empty() && Clock::now() < end && WaitFor(p, 0) == -1)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<std::string> streams = pulse.SinkInputs();
    ASSERT_EQ(streams.size(), 1u);
    ::kill(p.pid, SIGTERM);
    EXPECT_EQ(WaitFor(p, 20000), 0);
    EXPECT_TRUE(pulse.SinkInputs().empty());  // the stream closes with the program
}

// A new user's first song: a project named on the command line plays at the
// first Play song (the Enter key), its notes heard on the sound server, with no
// practice or export run before to set the sound's routing up. The project is
// the shipped song template, whose piano opens alone on C4; the test's sine
// SoundFont plays it at 262 Hz.
TEST(Program, AProjectOnTheCommandLinePlaysAtTheFirstPlaySong) {
    if (!mvr::test::PrivatePulseServer::Available()) GTEST_SKIP() << "pulseaudio is not installed";
    if (!mvr::test::PrivateXServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
    mvr::test::PrivateXServer x;
    ASSERT_TRUE(x.Running()) << "the X server did not start";
    mvr::test::PrivatePulseServer pulse;
    ASSERT_TRUE(pulse.Running()) << "the PulseAudio server did not start";
    ProgramDir dir;
    mvr::test::WriteSettingsAfterFirstRun(dir);
    const std::string path = dir.WriteFirstSong();
    ASSERT_FALSE(path.empty());

    Program p = Start(dir,
                      {{"MELVORA_AUDIO_DEVICE", ""},
                       {"PULSE_SERVER", pulse.Address()},
                       {"QT_QPA_PLATFORM", "xcb"},
                       {"DISPLAY", x.DisplayName()}},
                      {path});
    ASSERT_GT(p.pid, 0);
    // Up once its caption names the project and the splash has gone.
    unsigned long mainWindow = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            mainWindow = 0;
            bool splash = false;
            for (const auto& w : mvr::test::StackedWindows(x.DisplayName(), "Melvora")) {
                if (w.viewable && w.type == "Splash") splash = true;
                if (w.viewable && w.type == "Normal" && w.name.find(path) != std::string::npos) mainWindow = w.id;
            }
            return mainWindow != 0 && !splash && !pulse.SinkInputs().empty();
        },
        60000 * mvr::test::kSanitizerSlowdown))
        << "the program did not come up with its project";

    // The keys go to the main window, as after a click on it.
    XSetInputFocus(x.Connection(), mainWindow, RevertToPointerRoot, CurrentTime);
    XSync(x.Connection(), False);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(pulse.StartRecording());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x.Key(XK_Return, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    x.Key(XK_Return, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const std::vector<std::int16_t> stereo = pulse.StopRecording();

    // The first 10 ms window with sound, and the pitch 100 to 300 ms into it.
    constexpr std::size_t kWindow = mvr::test::PrivatePulseServer::kRate / 100;
    const std::size_t frames = stereo.size() / 2;
    std::size_t onset = frames;
    for (std::size_t w = 0; w + kWindow <= frames && onset == frames; w += kWindow) {
        double sum = 0.0;
        for (std::size_t i = w; i < w + kWindow; ++i) sum += std::pow(stereo[2 * i], 2);
        if (std::sqrt(sum / kWindow) > 300.0) onset = w;
    }
    ASSERT_LT(onset, frames) << "nothing sounded";
    EXPECT_GT(onset, 300u * kWindow / 10) << "sound before Play song";
    const std::size_t from = onset + 10 * kWindow, to = onset + 30 * kWindow;
    ASSERT_LE(to, frames) << "the recording ends too soon after the sound";
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) ++crossings;
    EXPECT_NEAR(crossings / 0.2, 441.0 * std::pow(2.0, -9.0 / 12.0), 10.0);

    ::kill(p.pid, SIGTERM);
    EXPECT_EQ(WaitFor(p, 20000), 0);
}

// The X server going while a project is open: the program ends with the window
// system's error (its status 1), not with a crash in the windows its tables
// still hold.
TEST(Program, ItEndsWithTheXErrorWhenItsXServerGoes) {
    if (!mvr::test::XvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    auto x = std::make_unique<mvr::test::XvfbDisplay>();
    ASSERT_FALSE(x->Name().empty());
    ProgramDir dir;
    mvr::test::WriteSettingsAfterFirstRun(dir);
    const std::string path = dir.WriteFirstSong();
    ASSERT_FALSE(path.empty());

    Program p = Start(dir, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x->Name()}}, {path});
    ASSERT_GT(p.pid, 0);
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const auto& w : mvr::test::StackedWindows(x->Name(), "Melvora"))
                if (w.viewable && w.type == "Normal" && w.name.find(path) != std::string::npos) return true;
            return false;
        },
        60000 * mvr::test::kSanitizerSlowdown))
        << "the program did not come up with its project";
    x.reset();
    EXPECT_EQ(WaitFor(p, 20000), 1);
}
