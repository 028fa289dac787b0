#include "platform/files/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/PathUtil.h"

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

}  // namespace

PendingFile::~PendingFile() { Discard(); }

bool PendingFile::Open(std::string_view path, std::string* error, TargetName targetName) {
    Discard();
    target_ = targetName == TargetName::AsGiven ? ResolveFolder(path) : Resolve(path);
    const auto slash = target_.find_last_of('/');
    folder_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : target_.substr(0, slash));
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);

    std::string tmpl = folder_ + "/." + name + ".XXXXXX";
    fd_ = ::mkstemp(tmpl.data());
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

bool PendingFile::Commit(std::string* error) {
    if (fd_ < 0) return Fail(error, "no file to complete for " + target_);
    if (::fsync(fd_) != 0) {
        Fail(error, "cannot flush " + temp_);
        Discard();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        Fail(error, "cannot close " + temp_);
        Discard();
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        Fail(error, "cannot replace " + target_);
        Discard();
        return false;
    }
    temp_.clear();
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

bool ReadWholeFile(std::string_view path, std::string& bytes) {
    // Only a plain file: a folder opens as a stream whose size is nonsense.
    const auto real = FindNoCase(path);
    if (!real || !IsFile(*real)) return false;
    std::ifstream in(*real, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(bytes.data(), size)) return false;
    return true;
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
