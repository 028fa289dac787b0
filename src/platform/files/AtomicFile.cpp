#include "platform/files/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"

namespace mvr::fs {
namespace {

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

// Writes every byte, at the end or at `offset` when it is not negative, going on
// after interrupted or partial writes; false with errno set.
bool WriteAll(int fd, std::string_view bytes, long long offset = -1) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, p, left) : ::pwrite(fd, p, left, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
        if (offset >= 0) offset += n;
    }
    return true;
}

constexpr std::size_t kTempSuffixLength = 6;  // mkstemp's XXXXXX

// The target's name when `entry` has the shape of a temporary file of ours,
// ".<name>." and six characters; empty otherwise.
std::string_view TempTargetName(std::string_view entry) {
    if (entry.size() < 3 + kTempSuffixLength || entry.front() != '.' ||
        entry[entry.size() - kTempSuffixLength - 1] != '.')
        return {};
    return entry.substr(1, entry.size() - kTempSuffixLength - 2);
}

// Removes the temporary file `path` when no writer holds it: its writer keeps
// an exclusive lock on it from creation until the rename, which the kernel
// drops when the writer dies. The file is removed only while this side holds
// the lock and only when the name still leads to the locked file.
void RemoveIfAbandoned(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat held {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        held.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
        ::unlink(path.c_str());
    ::close(fd);  // drops the lock
}

// Creates and locks a temporary file from `tmpl`; a file that a cleaner removed
// between its creation and the lock is made again.
int CreateLockedTemp(std::string& tmpl) {
    const std::string pattern = tmpl;
    for (int attempt = 0; attempt < 8; ++attempt) {
        tmpl = pattern;
        const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat st {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// Removes the abandoned temporary files in `folder` whose target's name passes `takes`.
template <class Takes>
void RemoveAbandonedTempsWhere(std::string_view folder, Takes takes) {
    const std::string dir(folder);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view target = TempTargetName(e->d_name);
        if (!target.empty() && takes(target)) found.push_back(e->d_name);
    }
    ::closedir(d);
    for (const std::string& f : found) RemoveIfAbandoned(dir + "/" + f);
}

}  // namespace

void RemoveAbandonedTemps(std::string_view folder, std::string_view name) {
    RemoveAbandonedTempsWhere(folder, [&](std::string_view target) { return target == name; });
}

void RemoveAbandonedTempsOfKind(std::string_view folder, std::string_view extension) {
    RemoveAbandonedTempsWhere(folder, [&](std::string_view target) {
        return target.size() > extension.size() &&
               text::EqualsNoCase(target.substr(target.size() - extension.size()), extension);
    });
}

PendingFile::~PendingFile() { Discard(); }

bool PendingFile::Open(std::string_view path, std::string* error, TargetName targetName) {
    Discard();
    target_ = targetName == TargetName::AsGiven ? ResolveFolder(path) : Resolve(path);
    const auto slash = target_.find_last_of('/');
    folder_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : target_.substr(0, slash));
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);

    // Writers of this name that died (a crash, a kill) left their temporary files.
    RemoveAbandonedTemps(folder_, name);
    std::string tmpl = folder_ + "/." + name + ".XXXXXX";
    fd_ = CreateLockedTemp(tmpl);
    if (fd_ < 0) return Fail(error, "cannot create a temporary file in " + folder_);
    temp_ = tmpl;

    // Keep the permissions of the file being replaced, or the usual ones for a new file.
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        ::fchmod(fd_, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    return true;
}

bool PendingFile::Write(std::string_view bytes, long long offset) {
    return fd_ >= 0 && WriteAll(fd_, bytes, offset);
}

bool PendingFile::Commit(std::string* error) { return Finish(true, error); }

bool PendingFile::CommitUnflushed(std::string* error) { return Finish(false, error); }

bool PendingFile::Finish(bool flush, std::string* error) {
    if (fd_ < 0) return Fail(error, "no file to complete for " + target_);
    if (flush && ::fsync(fd_) != 0) {
        Fail(error, "cannot flush " + temp_);
        Discard();
        return false;
    }
    // Renamed while still locked, so that no cleaner takes it for abandoned.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        Fail(error, "cannot replace " + target_);
        Discard();
        return false;
    }
    temp_.clear();
    // The bytes are on disk already (or need not be); closing only drops the lock.
    ::close(fd_);
    fd_ = -1;
    if (!flush) return true;
    // Make the rename itself durable.
    int dfd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void PendingFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool ReplaceFileAtomically(std::string_view path, std::string_view bytes, std::string* error, TargetName name) {
    PendingFile file;
    if (!file.Open(path, error, name)) return false;
    if (!file.Write(bytes)) return Fail(error, "cannot write " + file.TempPath());
    return file.Commit(error);
}

bool ReadWholeFile(std::string_view path, std::string& bytes, std::string* error) {
    const auto refuse = [error](int code) {
        if (error) *error = std::strerror(code);
        return false;
    };
    // Only a plain file: a folder opens as a stream whose size is nonsense.
    // (A pipe or a device is refused before it is opened, which could wait for ever.)
    const auto real = FindNoCase(path);
    if (!real) return refuse(ENOENT);
    struct stat st {};
    if (::stat(real->c_str(), &st) != 0) return refuse(errno);
    if (!S_ISREG(st.st_mode)) return refuse(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    const int fd = ::open(real->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return refuse(errno);
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return refuse(code);
    }
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;  // the file grew shorter while read
            ::close(fd);
            return refuse(code);
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

bool CopyWholeFile(std::string_view from, std::string_view to, std::string* error) {
    const std::string source(from), target(to);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(error, "cannot open " + source);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        const bool failed = Fail(error, "cannot create " + target);
        ::close(in);
        return failed;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = Fail(error, "cannot read " + source);
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                if (w == 0) errno = EIO;
                ok = Fail(error, "cannot write " + target);
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    if (::close(out) != 0 && ok) ok = Fail(error, "cannot write " + target);
    ::close(in);
    return ok;
}

bool InPlaceFile::Create(std::string_view path, std::string* error) {
    Close();
    const std::string target = Resolve(path);
    ::unlink(target.c_str());
    fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) return Fail(error, "cannot create " + target);
    return true;
}

bool InPlaceFile::Write(std::string_view bytes, long long offset) {
    // Writes at an offset leave the file's position where the last write at the
    // end put it.
    return fd_ >= 0 && WriteAll(fd_, bytes, offset);
}

long long InPlaceFile::Length() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

void InPlaceFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool WriteWorkFile(std::string_view path, std::string_view bytes, bool append, std::string* error) {
    const std::string target = Resolve(path);
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666);
    if (fd < 0) return Fail(error, "cannot open " + target);
    if (!WriteAll(fd, bytes)) {
        Fail(error, "cannot write " + target);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) return Fail(error, "cannot close " + target);
    return true;
}

}  // namespace mvr::fs
