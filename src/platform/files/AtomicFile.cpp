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

// Writes every byte, going on after interrupted or partial writes; false with errno set.
bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool ReplaceFileAtomically(std::string_view path, std::string_view bytes, std::string* error) {
    const std::string target = Resolve(path);
    const auto slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    std::string tmpl = folder + "/." + name + ".XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return Fail(error, "cannot create a temporary file in " + folder);

    // Keep the permissions of the file being replaced, or the usual ones for a new file.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    if (!WriteAll(fd, bytes)) {
        Fail(error, "cannot write " + tmpl);
        ::close(fd);
        ::unlink(tmpl.c_str());
        return false;
    }
    if (::fsync(fd) != 0) {
        Fail(error, "cannot flush " + tmpl);
        ::close(fd);
        ::unlink(tmpl.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        Fail(error, "cannot close " + tmpl);
        ::unlink(tmpl.c_str());
        return false;
    }
    if (::rename(tmpl.c_str(), target.c_str()) != 0) {
        Fail(error, "cannot replace " + target);
        ::unlink(tmpl.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool ReadWholeFile(std::string_view path, std::string& bytes) {
    const auto real = FindNoCase(path);
    if (!real) return false;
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
