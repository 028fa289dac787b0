#pragma once
// While it lives, files this process writes may grow to a given size only (a
// full disk, as a save sees it): a write past it fails instead of ending the
// process. The limit before is restored at the end of the scope.

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace mvr::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        ok_ = ::getrlimit(RLIMIT_FSIZE, &before_) == 0;
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        EXPECT_TRUE(ok_) << "the file-size limit could not be set";
    }
    ~FileSizeLimit() {
        if (ok_) ::setrlimit(RLIMIT_FSIZE, &before_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    bool ok_ = false;
};

}  // namespace mvr::test
