/*
 * Checks how command lines are split, how a program is started and waited for, and how a named
 * lock keeps a second holder out. The start test runs a real shell that leaves a file behind as
 * proof of its work. The lock test changes XDG_RUNTIME_DIR between attempts, because the lock must
 * not depend on it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/files/PathUtil.h"
#include "platform/process/Process.h"
#include "support/TempDir.h"

namespace process = mvr::process;

TEST(Process, SplitsCommandLinesAtBlanksOutsideQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"kestrin", {"kestrin"}},
        {"\"/opt/my programs/kestrin\" --scan  x", {"/opt/my programs/kestrin", "--scan", "x"}},
        {"a \"\" b", {"a", "", "b"}},
        {"   ", {}},
    };
    // Quotes group blanks into one word and are dropped. A pair with nothing between them still
    // gives an empty word, while a run of blanks gives none.
    for (const auto& c : cases) EXPECT_EQ(process::SplitCommandLine(c.line), c.words) << c.line;
}

TEST(Process, StartsAndWaitsForTheProgramToEnd) {
    mvr::test::TempDir dir;
    const std::string marker = dir / "ran";
    // The sleep comes before the echo, so a call that returned early would find no marker file.
    // The single quotes lie inside the double ones and reach the shell as part of its one script
    // word.
    const auto r = process::StartAndWait("/bin/sh -c \"sleep 0.2; echo x > '" + marker + "'; exit 3\"");
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(dir.Read("ran"), "x\n");  // it had finished when the call returned
}

TEST(Process, AMissingProgramIsReportedWithTheSystemsReason) {
    const auto r = process::StartAndWait("/no/such/program arg");
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.errorText.empty());
}

TEST(Process, OnlyOneHolderOfTheInstanceLockWhateverTheRuntimeFolder) {
    mvr::test::TempDir dir;
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    mvr::test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir / "a");
    // The process id keeps test runs at the same time from competing for one lock.
    const std::string name = "melvora-test/" + std::to_string(::getpid());  // '/' is no folder
    EXPECT_TRUE(process::AcquireSingleInstance(name));
    for (const std::optional<std::string>& other : {std::optional<std::string>(dir / "a"),
                                                   std::optional<std::string>(dir / "b"),
                                                   std::optional<std::string>()}) {
        mvr::test::ScopedEnv again("XDG_RUNTIME_DIR", other);
        // The lock taken above is still held, so even this same process is refused, with the first
        // folder, another one or the variable unset.
        EXPECT_FALSE(process::AcquireSingleInstance(name)) << other.value_or("unset");
    }
    EXPECT_TRUE(process::AcquireSingleInstance(name + "-other"));
    for (const char* lock : {".lock", "-other.lock"}) {
        // The lock files lie in the user's temporary folder, outside the TempDir, so they are
        // removed by hand. The '/' of the name has become '_', as in "melvora-test_123.lock" for
        // process 123.
        std::filesystem::remove(*mvr::fs::UserTempFolder() + "/melvora-test_" + std::to_string(::getpid()) + lock);
    }
}
