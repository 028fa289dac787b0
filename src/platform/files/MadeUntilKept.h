#pragma once
// What an operation has made on disk so far (files, folders): when it fails
// half-way they go again, the newest first (a folder only while it is empty),
// so that it leaves nothing behind; one that succeeds keeps them.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/PathUtil.h"

namespace mvr::fs {

class MadeUntilKept {
public:
    MadeUntilKept() = default;
    MadeUntilKept(const MadeUntilKept&) = delete;
    MadeUntilKept& operator=(const MadeUntilKept&) = delete;
    ~MadeUntilKept() {
        if (kept_) return;
        std::error_code ec;
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) std::filesystem::remove(ToPath(Resolve(*it)), ec);
    }

    // Notes a file or folder that was made (or is about to be).
    void Made(const std::string& path) { made_.push_back(path); }
    // The operation succeeded: everything stays.
    void Keep() { kept_ = true; }

private:
    std::vector<std::string> made_;
    bool kept_ = false;
};

}  // namespace mvr::fs
