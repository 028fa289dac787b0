// A save killed at any moment leaves the target as the old project or the new
// one, never a mixture or a truncated file: a child process saves over the
// target again and again and is killed (SIGKILL) after a random delay, a
// thousand times (a quarter of that under a sanitizer, where every fork and save
// is several times slower and the kills prove nothing more). Saves killed while
// their hidden file is written leave nothing behind once the project is opened
// or saved again: neither that file nor the takes copied for a new project ID.

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "ProjectTestSupport.h"
#include "audio/AudioFiles.h"
#include "platform/files/AtomicFile.h"
#include "project/LoadProject.h"
#include "project/SaveProject.h"
#include "support/Sanitizers.h"

namespace mvr::test {
namespace {

// A child process that saves `target` without end, killed after `delayUs`;
// false when the fork or the wait failed.
bool KillASaveAfter(const std::string& target, long delayUs) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        for (;;) SaveProject_To_File(target, false, false);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ::kill(child, SIGKILL);
    int status = 0;
    return ::waitpid(child, &status, 0) == child;
}

// The hidden files ".<name>.XXXXXX" in `folder` of saves of `name`.
std::vector<std::string> HiddenFilesOf(const std::string& folder, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("." + name + ".", 0) == 0) out.push_back(e.path().string());
    return out;
}

// A child process that saves `target` (with `save`) once or without end, killed
// as soon as the save's hidden file appears beside the target: the kill falls
// while that file is written, or just after. False when the child could not be
// started, or ended before its hidden file was seen.
bool KillASaveWhileItWrites(const std::string& target, const std::function<void()>& save) {
    const std::string folder = std::filesystem::path(target).parent_path().string();
    const std::string hidden = "." + std::filesystem::path(target).filename().string() + ".";
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0) return false;
    const pid_t child = ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0 ? -1 : ::fork();
    if (child < 0) {
        ::close(watch);
        return false;
    }
    if (child == 0) {
        for (;;) save();
    }
    bool seen = false;
    alignas(inotify_event) char events[4096];
    while (!seen) {
        pollfd p{watch, POLLIN, 0};
        // Only a guard against a child that never saves: the wait ends on the file.
        if (::poll(&p, 1, 60000) <= 0) break;
        const ssize_t n = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; n > 0 && at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if (e->len > 0 && std::string(e->name).rfind(hidden, 0) == 0) seen = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(watch);
    return seen;
}

class SaveCrashTest : public ProjectTest {
protected:
    // Saves the project of a channel "Old" as `name` in the test's folder,
    // then, with a channel "New" of `notes` notes added, as "new.mvr": the bytes
    // of each (the project in memory is the new one).
    std::pair<std::string, std::string> OldAndNewProjects(const std::string& name, int notes) {
        AddMidiChannel("Old", 0);
        EXPECT_TRUE(SaveProject_To_File(dir / name, false, false));
        const std::string oldBytes = dir.Read(name);
        const std::int32_t slot = AddMidiChannel("New", 1);
        for (int i = 0; i < notes; ++i) AddNote(Events(slot), i * 0.125, static_cast<std::uint8_t>(30 + i % 60));
        EXPECT_TRUE(SaveProject_To_File(dir / "new.mvr", false, false));
        return {oldBytes, dir.Read("new.mvr")};
    }
};

TEST_F(SaveCrashTest, SavesKilledAtRandomMomentsLeaveTheOldOrTheNewProject) {
    const std::string target = dir / "song.mvr";
    const auto [oldBytes, newBytes] = OldAndNewProjects("song.mvr", 200);
    ASSERT_NE(oldBytes, newBytes);

    // The kills fall anywhere from before a child's first save starts to about
    // when it ends, whatever the speed of the machine and its disk: the delays
    // scale with the time from a fork to the end of a child's first save (the
    // median of five).
    std::vector<long> samples;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(SaveProject_To_File(target, false, false) ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        samples.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now() - start)
                                                .count()));
    }
    std::sort(samples.begin(), samples.end());
    const long saveUs = samples[samples.size() / 2];
    std::mt19937 random(20240611);
    std::uniform_int_distribution<long> delayUs(0, std::max<long>(saveUs, 200));
    const int runs = (kUnderAddressSanitizer || kUnderThreadSanitizer) ? 250 : 1000;
    int sawOld = 0, sawNew = 0;
    for (int run = 0; run < runs; ++run) {
        // No save runs now: a plain write puts the old project back.
        ASSERT_TRUE(fs::WriteWorkFile(target, oldBytes));
        ASSERT_TRUE(KillASaveAfter(target, delayUs(random)));
        const std::string now = dir.Read("song.mvr");
        if (now == oldBytes) ++sawOld;
        else if (now == newBytes) ++sawNew;
        else FAIL() << "run " << run << ": the target holds " << now.size() << " bytes of neither project";
    }
    // The kills came both before and after a save was complete.
    EXPECT_GT(sawOld, 0) << sawNew << " new of " << runs << ", a save taking " << saveUs << " us";
    EXPECT_GT(sawNew, 0) << sawOld << " old of " << runs << ", a save taking " << saveUs << " us";
}

// The hidden temporary files ".song.mvr.XXXXXX" of saves killed half-way: the
// next save of the same name removes every one whose writer is gone, and only
// those: a live writer's file, and files of other names, stay.
TEST_F(SaveCrashTest, TheNextSaveRemovesTheHiddenFilesOfKilledSavesAndOnlyThose) {
    const std::string target = dir / "song.mvr";
    const std::int32_t slot = AddMidiChannel("Lead", 0);
    for (int i = 0; i < 2000; ++i) AddNote(Events(slot), i * 0.25, static_cast<std::uint8_t>(40 + i % 40));
    const auto hidden = [&] { return static_cast<int>(HiddenFilesOf(dir.Path(), "song.mvr").size()); };

    // Saves killed while their files are half-written: all of them write at
    // once (so none finds another's file abandoned) and are killed together.
    constexpr int kHalfWritten = 5;
    const auto killHalfWritten = [&] {
        std::vector<pid_t> children;
        for (int i = 0; i < kHalfWritten; ++i) {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                fs::PendingFile file;
                const bool opened = file.Open(target) && file.Write(std::string(100000, 'x'));
                const char c = opened ? 1 : 0;
                [[maybe_unused]] const auto n = ::write(ready[1], &c, 1);
                for (;;) ::pause();
            }
            char c = 0;
            ASSERT_EQ(::read(ready[0], &c, 1), 1);
            ::close(ready[0]);
            ::close(ready[1]);
            children.push_back(child);
            ASSERT_EQ(c, 1);
        }
        for (const pid_t child : children) {
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        }
    };
    killHalfWritten();
    EXPECT_EQ(hidden(), kHalfWritten);
    // Saves killed at random moments; each save of a child removes what those before it left.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    for (int run = 0; run < 40; ++run) {
        ASSERT_TRUE(KillASaveAfter(target, delayUs(random)));
    }
    // A save that runs to its end in another process leaves none of them.
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) ::_exit(SaveProject_To_File(target, false, false) ? 0 : 1);
    int saved = 0;
    ASSERT_EQ(::waitpid(saver, &saved, 0), saver);
    ASSERT_TRUE(WIFEXITED(saved) && WEXITSTATUS(saved) == 0);
    EXPECT_EQ(hidden(), 0);
    // A writer that is alive, leftovers again and a file of another name.
    fs::PendingFile live;
    ASSERT_TRUE(live.Open(target));
    ASSERT_TRUE(live.Write("a save under way"));
    killHalfWritten();
    const std::string otherName = dir.Write(".other.mvr.AbC123", "another file's");
    const int before = hidden();
    EXPECT_EQ(before, kHalfWritten + 1);

    ASSERT_TRUE(SaveProject_To_File(target, false, false));
    EXPECT_EQ(hidden(), 1);  // the live writer's
    EXPECT_TRUE(std::filesystem::exists(live.TempPath()));
    EXPECT_TRUE(std::filesystem::exists(otherName));
    EXPECT_EQ(dir.Read("song.mvr").substr(0, 4), "MVR2");
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(hidden(), 0);
}

// A save of a large project killed while it writes: the target is still the
// old project or the new one, and opening it removes the hidden files that
// killed saves of projects in its folder left; a save that runs on (another
// copy of the program) keeps its file, and files of other kinds stay. At
// start-up the folders of the recent files are cleaned the same way.
TEST_F(SaveCrashTest, OpeningAProjectRemovesWhatSavesKilledHalfWayLeftBesideIt) {
    const std::string target = dir / "song.mvr";
    const auto [oldBytes, newBytes] = OldAndNewProjects("song.mvr", 60000);
    ASSERT_GT(newBytes.size(), 2000000u);

    // Saves killed until one leaves its hidden file (a kill may come just
    // after a save's rename instead).
    int kills = 0;
    while (HiddenFilesOf(dir.Path(), "song.mvr").empty() && kills < 20) {
        ASSERT_TRUE(KillASaveWhileItWrites(target, [&] { SaveProject_To_File(target, false, false); }));
        ++kills;
    }
    const std::vector<std::string> left = HiddenFilesOf(dir.Path(), "song.mvr");
    ASSERT_FALSE(left.empty()) << kills << " kills left no hidden file";
    const std::string now = dir.Read("song.mvr");
    EXPECT_TRUE(now == oldBytes || now == newBytes) << "the target holds " << now.size() << " bytes of neither project";

    // Another copy of the program saving another project meanwhile, and a file
    // of another kind with a name of the same shape.
    fs::PendingFile live;
    ASSERT_TRUE(live.Open(dir / "other.mvr"));
    ASSERT_TRUE(live.Write("a save under way"));
    const std::string notOurs = dir.Write(".notes.txt.AbC123", "kept");

    NewProject();
    ASSERT_TRUE(LoadProject_From_File(target, true, false));
    EXPECT_TRUE(HiddenFilesOf(dir.Path(), "song.mvr").empty());
    EXPECT_TRUE(std::filesystem::exists(live.TempPath()));
    EXPECT_TRUE(std::filesystem::exists(notOurs));
    EXPECT_EQ(Rec(0).Name.substr(0, 3), "Old");
    EXPECT_EQ(ChannelSlotInUse(1), now == newBytes);
    ASSERT_TRUE(live.Commit());

    // At start-up: the folder of a recent file, where a save of another name was killed.
    const std::string elsewhere = dir / "elsewhere/tune.mvr";
    std::filesystem::create_directories(dir / "elsewhere");
    ASSERT_TRUE(KillASaveWhileItWrites(elsewhere, [&] {
        fs::PendingFile file;
        if (file.Open(elsewhere) && file.Write(std::string(1000000, 'x'))) for (;;) ::pause();
    }));
    ASSERT_EQ(HiddenFilesOf(dir / "elsewhere", "tune.mvr").size(), 1u);
    RecentFiles[0] = dir / "elsewhere/TUNE.MVR";
    RecentFiles[1] = target;
    RemoveAbandonedSavesOfRecentProjects();
    EXPECT_TRUE(HiddenFilesOf(dir / "elsewhere", "tune.mvr").empty());
}

// The first save of a project with three takes, killed once it has taken an ID
// (its marker and the takes copied to that ID) and while it writes the file:
// saved again in a new run, the project takes the next ID, and only that ID's
// files stay in the audio folder; another project's files are not touched.
TEST_F(SaveCrashTest, TakesCopiedByAKilledFirstSaveGoWhenTheProjectIsSavedAgain) {
    const std::string target = dir / "song.mvr";
    AddAudioChannel("Voice");
    const std::int32_t midi = AddMidiChannel("Keys", 0);
    for (int i = 0; i < 60000; ++i) AddNote(Events(midi), i * 0.125, static_cast<std::uint8_t>(30 + i % 60));
    const auto takes = [&] {
        for (int k = 1; k <= 3; ++k) {
            dir.Write("audio/0-" + std::to_string(k) + ".wav", std::string(200000, static_cast<char>('0' + k)));
            dir.Write("audio/0-" + std::to_string(k) + ".snp", "overview " + std::to_string(k));
        }
    };
    const std::string otherSong = dir.Write("other.mvr", "another project");
    dir.Write("audio/7.idp", otherSong + "\r\n");
    dir.Write("audio/7-1.wav", "another project's take");
    const auto audioFiles = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Audio())) names.insert(e.path().filename().string());
        return names;
    };

    // Killed until the kill fell before the save had replaced the target.
    int kills = 0;
    do {
        std::filesystem::remove(target);
        for (const char* f : {"1.idp", "1-1.wav", "1-2.wav", "1-3.wav", "1-1.snp", "1-2.snp", "1-3.snp"})
            std::filesystem::remove(dir / ("audio/" + std::string(f)));
        takes();
        ASSERT_TRUE(KillASaveWhileItWrites(target, [&] {
            SaveProject_To_File(target, false, false);
            ::_exit(0);
        }));
        ++kills;
    } while (std::filesystem::exists(target) && kills < 20);
    ASSERT_FALSE(std::filesystem::exists(target)) << kills << " kills all came after the save";
    const std::set<std::string> killed = audioFiles();
    for (const char* f : {"1.idp", "1-1.wav", "1-2.wav", "1-3.wav", "1-1.snp", "1-2.snp", "1-3.snp", "0-1.wav"})
        EXPECT_EQ(killed.count(f), 1u) << f << " after the kill";

    // The next run saves the project again.
    EXPECT_EQ(ProjectID, 0);
    ASSERT_TRUE(SaveProject_To_File(target, false, false));
    EXPECT_EQ(ProjectID, 2);
    EXPECT_EQ(audioFiles(), (std::set<std::string>{"2.idp", "2-1.wav", "2-1.snp", "2-2.wav", "2-2.snp", "2-3.wav",
                                                  "2-3.snp", "7.idp", "7-1.wav"}));
    EXPECT_EQ(dir.Read("audio/2-3.wav"), std::string(200000, '3'));
}

}  // namespace
}  // namespace mvr::test
