// Runs the real program: one instance per user, and an orderly close on a
// termination request.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/TempDir.h"

extern char** environ;

namespace {

struct Program {
    pid_t pid = -1;
};

Program Start(const mvr::test::TempDir& dir) {
    const std::string exe = std::string(MELVORA_OUTPUT_DIR) + "/Melvora2";
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen",
                                    "HOME=" + dir.Path(),
                                    "XDG_CONFIG_HOME=" + (dir / "cfg"),
                                    "XDG_DATA_HOME=" + (dir / "share"),
                                    "XDG_RUNTIME_DIR=" + dir.Path(),
                                    "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = exe;
    char* argv[] = {arg0.data(), nullptr};
    Program p;
    if (::posix_spawn(&p.pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) p.pid = -1;
    return p;
}

// The exit code, or -1 when the program did not end within the time.
int WaitFor(const Program& p, int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        int status = 0;
        const pid_t r = ::waitpid(p.pid, &status, WNOHANG);
        if (r == p.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

}  // namespace

TEST(Program, ASecondStartEndsAtOnceAndTheFirstSavesItsSettingsOnClose) {
    mvr::test::TempDir dir;
    std::filesystem::create_directories(dir / "cfg");
    Program first = Start(dir);
    ASSERT_GT(first.pid, 0);
    // The first instance is up once it has written its installation ID.
    const std::string ini = dir / "cfg/Melvora/Melvora.ini";
    for (int i = 0; i < 500 && !std::filesystem::exists(ini); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(std::filesystem::exists(ini));
    const auto before = std::filesystem::last_write_time(ini);

    Program second = Start(dir);
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(WaitFor(second, 10000), 0);
    EXPECT_EQ(std::filesystem::last_write_time(ini), before);  // touched nothing
    EXPECT_EQ(WaitFor(first, 0), -1);                         // the first still runs

    ::kill(first.pid, SIGTERM);
    EXPECT_EQ(WaitFor(first, 20000), 0);
    EXPECT_NE(dir.Read("cfg/Melvora/Melvora.ini").find("Global_FirstRun=0"), std::string::npos);
}
