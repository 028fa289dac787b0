/*
 * Ties a folder on disk and a changed environment variable to the lifetime of an object, so both
 * are undone when a test's scope ends, even after a failed assertion.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/files/PathUtil.h"

namespace mvr::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "melvora-test-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so tmpl holds the real folder name
    // afterwards.
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(const std::string& name) const { return fs::Join(path_, name); }

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const std::string p = *this / name;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    return p;
}

std::string TempDir::Read(const std::string& name) const {
    // A file that cannot be opened reads as an empty text.
    std::ifstream in(*this / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) : name_(name) {
    // The value is copied before setenv can invalidate the pointer. A variable that was unset
    // leaves old_ empty, and is unset again at the end instead of becoming an empty text.
    if (const char* v = std::getenv(name.c_str())) old_ = v;
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (old_) {
        ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

}  // namespace mvr::test
