// A save killed at any moment leaves the target as the old project or the new
// one, never a mixture or a truncated file: a child process saves over the
// target again and again and is killed (SIGKILL) after a random delay, a
// thousand times (a quarter of that under a sanitizer, where every fork and save
// is several times slower and the kills prove nothing more).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "ProjectTestSupport.h"
#include "platform/files/AtomicFile.h"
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

class SaveCrashTest : public ProjectTest {};

TEST_F(SaveCrashTest, SavesKilledAtRandomMomentsLeaveTheOldOrTheNewProject) {
    const std::string target = dir / "song.mvr";
    AddMidiChannel("Old", 0);
    ASSERT_TRUE(SaveProject_To_File(target, false, false));
    const std::string oldBytes = dir.Read("song.mvr");
    const std::int32_t slot = AddMidiChannel("New", 1);
    for (int i = 0; i < 200; ++i) AddNote(Events(slot), i * 0.5, static_cast<std::uint8_t>(40 + i % 40));
    ASSERT_TRUE(SaveProject_To_File(dir / "new.mvr", false, false));
    const std::string newBytes = dir.Read("new.mvr");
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
    const auto hidden = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path().filename().string().rfind(".song.mvr.", 0) == 0) ++n;
        return n;
    };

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

}  // namespace
}  // namespace mvr::test
