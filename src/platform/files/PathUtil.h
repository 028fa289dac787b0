#pragma once
// Paths as the program writes them ("data\chords.txt", "\Drums\") and as Linux
// stores them. Every file the program opens goes through ToNative; names that the
// program stores in its own letter case are found on disk without regard to case.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mvr::fs {

// "\" and "/" both separate folders; the result uses "/" only, with runs of
// separators collapsed (a leading "//" stays a single "/").
std::string ToNative(std::string_view path);

// Joins a folder and a name with exactly one separator, whichever either side used.
std::string Join(std::string_view folder, std::string_view name);

std::filesystem::path ToPath(std::string_view utf8Path);
std::string FromPath(const std::filesystem::path& p);

// The path of an existing file or folder that matches `path` when every part is
// compared without regard to case (an exact match wins). Empty when none exists.
std::optional<std::string> FindNoCase(std::string_view path);

// Exists/IsFile/IsFolder look the name up without regard to case.
bool Exists(std::string_view path);
bool IsFile(std::string_view path);
bool IsFolder(std::string_view path);
// The path to open for `path`: the existing match when there is one, else the
// native form of the path itself (for a file about to be created).
std::string Resolve(std::string_view path);
// The path to write for a file the user named (in a Save or export dialog):
// its folder found without regard to case, its file name kept exactly as
// given. Another file whose name differs only in case is a different file on
// this system and is never taken for it.
std::string ResolveFolder(std::string_view path);

struct FolderEntry {
    std::string name;  // file name without folder, UTF-8
    std::string path;  // full native path
    bool isFolder = false;  // a folder, or a link to one
    bool isLink = false;    // a symbolic link (to whatever it points at)
    std::uintmax_t size = 0;
    std::chrono::system_clock::time_point modified{};  // a file's last change
};

// A folder's entries sorted by name without regard to case (ties by exact name),
// so that every index built from a listing is the same on every machine.
// Empty when the folder does not exist or cannot be read.
std::vector<FolderEntry> ListFolder(std::string_view folder);

// What tells one state of a file or folder from another: whether it exists, its
// kind, size and last change (to the nanosecond). Equal stamps: unchanged.
struct PathStamp {
    bool exists = false;
    bool isFolder = false;
    std::uintmax_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const PathStamp&) const = default;
};
// One look at the path (the exact path, following links).
PathStamp StampOf(std::string_view path);

// Creates one folder level; true when it exists afterwards as a folder. When it
// cannot be made, `error` (when given) has the system's reason.
bool CreateFolder(std::string_view path, std::string* error = nullptr);
// Creates the folder and any missing parents.
bool CreateFolders(std::string_view path);

// The folder of the running executable (no trailing separator).
std::string ProgramFolder();
// Tests and tools that run from elsewhere name the program folder themselves.
void SetProgramFolder(std::string folder);

// The user's home folder ($HOME; "/tmp" when it is not set), as the special
// folders below are found from it.
std::string HomeFolder();

enum class SpecialFolder {
    Documents,              // the user's documents
    ApplicationData,        // the user's roaming settings: XDG config home
    CommonApplicationData,  // shared by all users: the first XDG config dir
    LocalApplicationData,   // the user's local data: XDG data home
};
// The special folder's path without a trailing separator; the per-user ones are
// created when missing, as they always exist on the systems the paths file was
// written for. Empty when the folder cannot be named.
std::string GetSpecialFolderPath(SpecialFolder which);

// The per-user runtime folder (XDG_RUNTIME_DIR, else UserTempFolder()); empty
// when neither is there.
std::string RuntimeFolder();
// A folder of this user's own in /tmp ("/tmp/melvora-<uid>", mode 0700), the
// same whatever the session's environment says. nullopt when it cannot be made or
// is not safe to use (a link, or a folder of another user).
std::optional<std::string> UserTempFolder();

}  // namespace mvr::fs
