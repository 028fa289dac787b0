/*
 * Turns paths written with either slash, and in any letter case, into names that exist on disk,
 * and finds the standard folders of the program and the user. FindNoCase is the centre: the
 * existence tests, Resolve and ListFolder go through it, and the two folder makers reach it
 * through Resolve. StampOf skips that lookup and takes the path as spelled. Failures come back as
 * false, an empty value or a default stamp. The one piece of shared state is the program folder,
 * kept under a mutex.
 */
#include "platform/files/PathUtil.h"

#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include "platform/text/Encoding.h"

namespace mvr::fs {
namespace {

// Guards gProgramFolder, where an empty string means that no folder has been stored yet.
std::mutex gProgramFolderLock;
std::string gProgramFolder;

bool IsSep(char c) { return c == '/' || c == '\\'; }

// A variable that is set but empty counts as not set, so the fallback is used for it too.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') return v;
    return fallback;
}

}  // namespace

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::string(home) : std::string("/tmp");
}

std::string ToNative(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        const char n = IsSep(c) ? '/' : c;
        // Comparing with the last character written, not the last one read, collapses mixed runs
        // as well: "a\/b" becomes "a/b". A single separator at the end stays.
        if (n == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(n);
    }
    return out;
}

// Separators at the front of the name are dropped, so a name that looks absolute still lands
// inside the folder: "data" and "\Drums\" give "data/Drums/".
std::string Join(std::string_view folder, std::string_view name) {
    std::string a = ToNative(folder);
    std::string b = ToNative(name);
    while (!b.empty() && b.front() == '/') b.erase(b.begin());
    // back() below needs a non-empty string, and a separator added here would turn a relative name
    // into an absolute one.
    if (a.empty()) return b;
    if (a.back() != '/') a.push_back('/');
    return a + b;
}

std::filesystem::path ToPath(std::string_view utf8Path) {
    return std::filesystem::path(ToNative(utf8Path));
}

std::string FromPath(const std::filesystem::path& p) { return p.string(); }

std::optional<std::string> FindNoCase(std::string_view path) {
    // The system opens no path of PATH_MAX bytes or more: such a name is never
    // looked at (a damaged settings value may be megabytes long).
    if (path.size() >= PATH_MAX) return std::nullopt;
    const std::string native = ToNative(path);
    if (native.empty()) return std::nullopt;
    std::error_code ec;
    if (std::filesystem::exists(native, ec)) return native;

    // Walk part by part, matching each missing part without regard to case.
    std::filesystem::path p(native);
    // `current` is the folder to read next and `built` is the answer. For a relative path
    // `current` starts at "." so that there is a folder to list, while `built` starts empty so
    // that the result gets no "./" in front.
    std::filesystem::path current = p.is_absolute() ? p.root_path() : std::filesystem::path(".");
    std::filesystem::path built = p.is_absolute() ? p.root_path() : std::filesystem::path();
    for (const auto& part : p.relative_path()) {
        const std::string want = part.string();
        // A separator at the end of the path gives an empty last part; it names nothing to look
        // up.
        if (want.empty()) continue;
        std::filesystem::path candidate = current / part;
        // An exact match of this part wins, and saves reading the folder.
        if (std::filesystem::exists(candidate, ec)) {
            current = candidate;
            built /= part;
            continue;
        }
        // No name in a folder is longer than NAME_MAX bytes, and lowering keeps
        // the length: a longer part names nothing.
        if (want.size() > NAME_MAX) return std::nullopt;
        const std::string wantLower = text::ToLower(want);
        bool found = false;
        std::string bestName;
        // A folder is listed in no fixed order, so among names that fold alike the smallest by
        // bytes is taken: "DATA" before "Data". When the folder cannot be opened the loop has
        // nothing to visit and the part counts as not found.
        for (const auto& entry : std::filesystem::directory_iterator(current, ec)) {
            const std::string name = entry.path().filename().string();
            if (text::ToLower(name) == wantLower && (!found || name < bestName)) {
                bestName = name;
                found = true;
            }
        }
        if (!found) return std::nullopt;
        current /= bestName;
        built /= bestName;
    }
    return built.string();
}

bool Exists(std::string_view path) { return FindNoCase(path).has_value(); }

bool IsFile(std::string_view path) {
    auto p = FindNoCase(path);
    std::error_code ec;
    return p && std::filesystem::is_regular_file(*p, ec);
}

bool IsFolder(std::string_view path) {
    auto p = FindNoCase(path);
    std::error_code ec;
    return p && std::filesystem::is_directory(*p, ec);
}

std::string Resolve(std::string_view path) {
    if (auto p = FindNoCase(path)) return *p;
    // The file does not exist yet: keep its name, but find its folder without case.
    const std::string native = ToNative(path);
    // Without a slash, or with the sole slash at the front, there is no folder part whose case
    // could differ, so the path goes back as it is.
    const auto slash = native.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return native;
    // The tail starts at the slash itself, so the two pieces join without adding one:
    // "Data\New.txt" with "data" on disk gives "data/New.txt". When the folder is not found
    // either, the native path is returned unchanged.
    if (auto folder = FindNoCase(native.substr(0, slash))) return *folder + native.substr(slash);
    return native;
}

// Differs from Resolve in its first step: the whole path is tested by its exact spelling instead
// of through FindNoCase. With "Song.txt" on disk, "song.txt" stays "song.txt", while its folder is
// still matched without case.
std::string ResolveFolder(std::string_view path) {
    const std::string native = ToNative(path);
    std::error_code ec;
    if (std::filesystem::exists(native, ec)) return native;
    const auto slash = native.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return native;
    if (auto folder = FindNoCase(native.substr(0, slash))) return *folder + native.substr(slash);
    return native;
}

PathStamp StampOf(std::string_view path) {
    PathStamp stamp;
    struct stat st {};
    // A failed look returns the default stamp, so two looks at a missing path compare equal.
    if (::stat(ToNative(path).c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.isFolder = S_ISDIR(st.st_mode);
    stamp.size = static_cast<std::uintmax_t>(st.st_size);
    // Seconds are widened to 64 bits before the multiplication; 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

std::vector<FolderEntry> ListFolder(std::string_view folder) {
    std::vector<FolderEntry> out;
    auto real = FindNoCase(folder);
    if (!real) return out;
    const int dfd = ::open(real->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return out;
    // On success the DIR owns dfd and closedir closes it, so dfd is closed by hand just on the
    // failure path. It stays usable for the fstatat calls until then.
    DIR* dir = ::fdopendir(dfd);
    if (dir == nullptr) {
        ::close(dfd);
        return out;
    }
    // The root already ends in a slash; adding another would give "//name".
    const std::string base = real->back() == '/' ? *real : *real + "/";
    // Each entry is looked at relative to the open folder, so its path is not
    // walked again from the root.
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry e;
        e.name = name;
        e.path = base + e.name;
        unsigned char type = d->d_type;
        // Some file systems do not fill in d_type; the kind is then asked for without following
        // links, so that a link is still seen as one.
        if (type == DT_UNKNOWN) {
            struct stat ls {};
            if (::fstatat(dfd, d->d_name, &ls, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISLNK(ls.st_mode) ? DT_LNK : S_ISDIR(ls.st_mode) ? DT_DIR : S_ISREG(ls.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        e.isLink = type == DT_LNK;
        // A folder needs no further look: its size and date keep their defaults.
        if (type == DT_DIR) {
            e.isFolder = true;
        } else if (type == DT_REG || type == DT_LNK) {
            // One look at the file (or what the link names) gives its kind, size and date.
            struct stat st {};
            // With flags 0 the look follows links, so a link to a folder gets both isLink and
            // isFolder. A link to nothing fails here and is still listed, with size 0 and no date.
            if (::fstatat(dfd, d->d_name, &st, 0) == 0) {
                if (S_ISDIR(st.st_mode)) {
                    e.isFolder = true;
                } else if (S_ISREG(st.st_mode)) {
                    e.size = static_cast<std::uintmax_t>(st.st_size);
                    e.modified = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec) +
                                 std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                     std::chrono::nanoseconds(st.st_mtim.tv_nsec));
                }
            }
        }
        out.push_back(std::move(e));
    }
    ::closedir(dir);
    // LessNoCase's order, each name folded once rather than at every comparison.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(out.size());
    // Each key carries the entry's index, so the sort moves the small pairs while `out` stays in
    // place.
    for (std::size_t i = 0; i < out.size(); ++i) keys.emplace_back(text::ToLower(out[i].name), i);
    std::sort(keys.begin(), keys.end(), [&out](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return out[a.second].name < out[b.second].name;
    });
    std::vector<FolderEntry> sorted;
    sorted.reserve(out.size());
    // Entries are moved out after the sort has ended, because the comparison reads their names for
    // ties.
    for (const auto& k : keys) sorted.push_back(std::move(out[k.second]));
    return sorted;
}

bool CreateFolder(std::string_view path, std::string* error) {
    // Resolving first means that asking for "Data" accepts an existing "data" rather than making a
    // second folder beside it.
    const std::string native = Resolve(path);
    std::error_code ec;
    if (std::filesystem::is_directory(native, ec)) return true;
    if (::mkdir(native.c_str(), 0777) == 0) return true;
    // Saved at once, since the next system call may overwrite errno.
    const int why = errno;
    if (std::filesystem::is_directory(native, ec)) return true;  // made meanwhile by another
    if (error != nullptr) *error = std::strerror(why);
    return false;
}

bool CreateFolders(std::string_view path) {
    const std::string native = Resolve(path);
    std::error_code ec;
    std::filesystem::create_directories(native, ec);
    // The answer is what is on disk afterwards, not what the call reported: a folder that was
    // already there gives true, a plain file of that name false.
    return std::filesystem::is_directory(native, ec);
}

std::string ProgramFolder() {
    {
        // The lock is dropped before the executable is looked up, so two threads may both get that
        // far.
        std::lock_guard<std::mutex> lock(gProgramFolderLock);
        if (!gProgramFolder.empty()) return gProgramFolder;
    }
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the current working folder stands in.
    std::string folder = ec ? std::filesystem::current_path(ec).string() : exe.parent_path().string();
    std::lock_guard<std::mutex> lock(gProgramFolderLock);
    // Tested again under the lock: a folder stored meanwhile, by another thread or by
    // SetProgramFolder, is kept and returned.
    if (gProgramFolder.empty()) gProgramFolder = folder;
    return gProgramFolder;
}

void SetProgramFolder(std::string folder) {
    // An empty folder clears the stored one, and the next ProgramFolder call works it out again.
    // The size test below keeps "/" from being stripped to nothing.
    std::lock_guard<std::mutex> lock(gProgramFolderLock);
    while (folder.size() > 1 && IsSep(folder.back())) folder.pop_back();
    gProgramFolder = ToNative(folder);
}

std::string GetSpecialFolderPath(SpecialFolder which) {
    std::string path;
    bool perUser = true;
    switch (which) {
        case SpecialFolder::Documents:
            path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
            break;
        case SpecialFolder::ApplicationData:
            path = EnvOr("XDG_CONFIG_HOME", HomeFolder() + "/.config");
            break;
        case SpecialFolder::LocalApplicationData:
            path = EnvOr("XDG_DATA_HOME", HomeFolder() + "/.local/share");
            break;
        case SpecialFolder::CommonApplicationData: {
            perUser = false;
            std::string dirs = EnvOr("XDG_CONFIG_DIRS", "/etc/xdg");
            // The variable is a list separated by colons: "/etc/a:/etc/b" gives "/etc/a". Without
            // a colon find returns npos and substr takes the whole text.
            path = dirs.substr(0, dirs.find(':'));
            break;
        }
    }
    if (path.empty()) return path;
    path = ToNative(path);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The result is not checked: the path is returned even when the folder could not be made.
    if (perUser) CreateFolders(path);
    return path;
}

std::string RuntimeFolder() {
    const char* v = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    // The variable counts only when it names a folder that exists now.
    if (v != nullptr && *v != '\0' && std::filesystem::is_directory(v, ec)) return ToNative(v);
    return UserTempFolder().value_or(std::string());
}

std::optional<std::string> UserTempFolder() {
    const uid_t uid = ::getuid();
    const std::string folder = "/tmp/melvora-" + std::to_string(uid);
    ::mkdir(folder.c_str(), 0700);
    // /tmp is shared: another user may have made the name first, or put a link there.
    struct stat st {};
    // The result of mkdir is not used, as the folder usually exists already; this look decides.
    // lstat does not follow a link, so a link fails the folder test whatever it points at.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid) return std::nullopt;
    // An existing folder may be open to group or others: 0755 & 077 is 055, so it is narrowed to
    // 0700, or refused if that fails.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return std::nullopt;
    return folder;
}

}  // namespace mvr::fs
