#pragma once
// Running this test program again on a private X server, on the X platform, for
// the tests that take their pictures or drive a session on a real window system
// as well as offscreen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/RunAndRead.h"
#include "support/Sanitizers.h"
#include "support/Xvfb.h"

namespace mvr::test {

// Why the program cannot be run again here (empty when it can): CI's run under
// AddressSanitizer has no time for a second run, or Xvfb or xwininfo is not
// installed. Under ThreadSanitizer the second run is checked as the first is.
inline std::string WhyNotRerunOnXvfb() {
    if (kUnderAddressSanitizer) return "a second run under AddressSanitizer does not fit CI's time";
    if (!XvfbDisplay::Available()) return "Xvfb or xwininfo is not installed";
    return {};
}

// Runs this program again on a fresh Xvfb with the tests of `filter` (`moreEnv`:
// further "NAME=value" words for env, where the display's name stands for
// "{display}"), and checks that it ended well having passed `passed` tests.
inline void RerunOnXvfb(const std::string& filter, int passed, std::string moreEnv = {}) {
    XvfbDisplay x;
    ASSERT_FALSE(x.Name().empty());
    for (std::size_t at = moreEnv.find("{display}"); at != std::string::npos; at = moreEnv.find("{display}"))
        moreEnv.replace(at, 9, x.Name());
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    int status = -1;
    // (From a folder that exists: the tests before may have removed the current one.)
    const std::string out = RunAndRead("cd / && env QT_QPA_PLATFORM=xcb DISPLAY=" + x.Name() + " " + moreEnv + " '" +
                                           self + "' --gtest_filter='" + filter + "' 2>&1",
                                       &status);
    EXPECT_EQ(status, 0) << out;
    const std::string summary = "[  PASSED  ] " + std::to_string(passed) + (passed == 1 ? " test." : " tests.");
    EXPECT_NE(out.find(summary), std::string::npos) << out;
}

}  // namespace mvr::test
