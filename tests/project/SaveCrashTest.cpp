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
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) SaveProject_To_File(target, false, false);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string now = dir.Read("song.mvr");
        if (now == oldBytes) ++sawOld;
        else if (now == newBytes) ++sawNew;
        else FAIL() << "run " << run << ": the target holds " << now.size() << " bytes of neither project";
    }
    // The kills came both before and after a save was complete.
    EXPECT_GT(sawOld, 0) << sawNew << " new of " << runs << ", a save taking " << saveUs << " us";
    EXPECT_GT(sawNew, 0) << sawOld << " old of " << runs << ", a save taking " << saveUs << " us";
}

}  // namespace
}  // namespace mvr::test
