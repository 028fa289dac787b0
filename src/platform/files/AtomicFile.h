#pragma once
// Replacing a file so that a crash or a full disk never leaves it half-written:
// the bytes go to a temporary file in the same folder, are flushed to disk, and
// the temporary file is renamed over the target.

#include <string>
#include <string_view>

namespace mvr::fs {

// How the target's name is found: AnyCase for the program's own files (an
// existing file whose name differs only in case is the one replaced), AsGiven
// for a file the user named (its folder found without case, its name exactly
// as given; see ResolveFolder).
enum class TargetName { AnyCase, AsGiven };

// Writes `bytes` as the whole new content of `path`. On failure the old file is
// untouched, the temporary file is removed and `error` (when given) says why.
bool ReplaceFileAtomically(std::string_view path, std::string_view bytes, std::string* error = nullptr,
                           TargetName name = TargetName::AnyCase);

// A file written piece by piece that replaces its target only once complete:
// the bytes go to a temporary file in the target's folder (through Fd, or by a
// library that opens TempPath itself); Commit flushes it and renames it over the
// target. Until then the target is as it was; a file never committed is removed
// when the object goes.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the temporary file for `path`; false (and `error` says why) when it
    // cannot be created.
    bool Open(std::string_view path, std::string* error = nullptr, TargetName targetName = TargetName::AnyCase);
    int Fd() const { return fd_; }
    const std::string& TempPath() const { return temp_; }
    // Writes all of `bytes` at the end, or at `offset` when it is not negative.
    bool Write(std::string_view bytes, long long offset = -1);
    bool Commit(std::string* error = nullptr);
    // Renames the temporary file over the target without flushing it to disk:
    // for a file the program can build again from others (a clip's overview from
    // its WAV file). A crash of the program still never leaves it half-written;
    // only a failure of the whole system can leave it short or empty.
    bool CommitUnflushed(std::string* error = nullptr);
    // Removes the temporary file.
    void Discard();

private:
    bool Finish(bool flush, std::string* error);

    std::string target_;
    std::string folder_;
    std::string temp_;
    int fd_ = -1;
};

// Temporary files are named ".<name>.XXXXXX" beside their target and locked by
// their writer (flock) until they are renamed or removed. Opening a new one for
// a target first removes that target's temporary files whose writer is gone, so
// a writer killed half-way leaves nothing behind for long. This does that for
// `name` in `folder`; the temporary files of live writers stay.
void RemoveAbandonedTemps(std::string_view folder, std::string_view name);
// The same for every target in `folder` whose name ends in `extension` (compared
// without regard to case), as ".mvr": what killed writers of such files left.
void RemoveAbandonedTempsOfKind(std::string_view folder, std::string_view extension);

// A file written in place, piece by piece, each write handed to the system at
// once (nothing waits in a buffer of the program), so that a program that dies
// leaves every byte it wrote: for a file that must stay readable while it grows.
class InPlaceFile {
public:
    InPlaceFile() = default;
    ~InPlaceFile() { Close(); }
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;

    // Removes any file at `path` and creates it empty; false when it cannot.
    bool Create(std::string_view path, std::string* error = nullptr);
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Writes all of `bytes` at the end, or at `offset` when it is not negative.
    // On failure the bytes that did go out stay.
    bool Write(std::string_view bytes, long long offset = -1);
    // The file's length now; -1 when none is open or it cannot be read.
    long long Length() const;
    void Close();

private:
    int fd_ = -1;
};

// Reads a whole file; false when it cannot be opened or read, with the system's
// reason in `error` ("Permission denied", "Is a directory") when given.
bool ReadWholeFile(std::string_view path, std::string& bytes, std::string* error = nullptr);

// Copies the file at `from` over `to` (made when missing, cut to the copy
// otherwise). False when it cannot be read or written, with `error` saying which
// and why ("cannot write /a/b: No space left on device"); what was written stays.
bool CopyWholeFile(std::string_view from, std::string_view to, std::string* error = nullptr);

// Writes `bytes` as the whole content of `path`, or appends them to it, in one
// plain write: for the program's own work files in its temp folder, which
// nothing else reads and which a crash may lose. The file is closed again before
// the call returns. False (and `error` says why) when it cannot be written.
bool WriteWorkFile(std::string_view path, std::string_view bytes, bool append = false, std::string* error = nullptr);

}  // namespace mvr::fs
