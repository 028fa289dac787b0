#include <gtest/gtest.h>

#include <unistd.h>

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
    for (const auto& c : cases) EXPECT_EQ(process::SplitCommandLine(c.line), c.words) << c.line;
}

TEST(Process, StartsAndWaitsForTheProgramToEnd) {
    mvr::test::TempDir dir;
    const std::string marker = dir / "ran";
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

TEST(Process, OnlyOneHolderOfTheInstanceLock) {
    mvr::test::TempDir dir;
    mvr::test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path());
    const std::string name = "melvora-test-" + std::to_string(::getpid());
    EXPECT_TRUE(process::AcquireSingleInstance(name));
    EXPECT_FALSE(process::AcquireSingleInstance(name));
}
