/*
 * Records the chunk headers of a RIFF file, or of a block of memory, in a flat table and answers
 * queries from it. Opening picks the source and empties the table, ParseFile fills it, and the
 * searches then work on the table alone. Header and data reads both end in ReadAtShared, which
 * checks the range and hides which source is in use. Positions passed to reads and stored in
 * DataPos are 1-based, while the walk itself counts from 0.
 */
#include "platform/files/RiffParserClass.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/PathUtil.h"

namespace mvr::io {

namespace {

bool IsContainer(const RiffChunk& c) { return c.Id() == "RIFF" || c.Id() == "LIST"; }

}  // namespace

bool RiffParserClass::OpenFile(const std::string& FileName) {
    CloseFile();
    chunks_.clear();
    stack_.clear();
    const std::filesystem::path path = fs::ToPath(fs::Resolve(FileName));
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st {};
    // Something other than a regular file, such as a folder or a pipe, may open but gets length 0,
    // so the walk records nothing and reads of one byte or more fail.
    length_ = (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) ? static_cast<std::int64_t>(st.st_size) : 0;
    open_ = true;
    return true;
}

void RiffParserClass::OpenMemory(std::string_view bytes) {
    CloseFile();
    chunks_.clear();
    stack_.clear();
    memory_ = bytes;
    inMemory_ = true;
    length_ = static_cast<std::int64_t>(bytes.size());
    open_ = true;
}

// May be called repeatedly, since fd_ is -1 after the first time. length_ and the table stay, so
// FileLength still answers, but reads fail once open_ is false.
void RiffParserClass::CloseFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    memory_ = {};
    inMemory_ = false;
    open_ = false;
}

bool RiffParserClass::ReadAt(std::int64_t pos1, void* dst, std::size_t n) { return ReadAtShared(pos1, dst, n); }

bool RiffParserClass::ReadAtShared(std::int64_t pos1, void* dst, std::size_t n) const {
    if (!open_ || pos1 < 1) return false;
    const std::int64_t from = pos1 - 1;
    // Comparing n with what is left, rather than adding it to `from`, keeps a huge position from
    // overflowing the sum.
    if (from > length_ || static_cast<std::int64_t>(n) > length_ - from) return false;
    if (n == 0) return true;
    if (inMemory_) {
        std::memcpy(dst, memory_.data() + from, n);
        return true;
    }
    if (fd_ < 0) return false;
    auto* out = static_cast<char*>(dst);
    std::size_t got = 0;
    while (got < n) {
        // pread takes its own offset and leaves the descriptor's position alone, so concurrent
        // reads do not disturb each other. It may return fewer bytes than asked, hence the loop.
        const ssize_t r = ::pread(fd_, out + got, n - got, static_cast<off_t>(from) + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        // Zero means the file ends earlier than it did when its length was taken.
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

void RiffParserClass::ParseFile() {
    chunks_.clear();
    stack_.clear();
    if (!open_) return;
    std::int64_t at = 0;  // 0-based offset of the next header
    for (;;) {
        // Close the containers that end here. A container whose data has no room
        // left for a header ends too: the bytes left in it are skipped.
        while (!stack_.empty() && (at >= stack_.back().EndPos || at + 8 > stack_.back().DataEnd)) {
            // Moves on to the padded end and never back. A LIST at offset 12 with size 30 has its
            // data at 20 and ends at 50; if its last chunk ends at 46, no header fits in the 4
            // bytes left and the walk goes on at 50.
            at = std::max(at, stack_.back().EndPos);
            stack_.pop_back();
        }
        if (at + 1 >= length_) break;  // fewer than two bytes left
        unsigned char head[8];
        if (!ReadAt(at + 1, head, sizeof head)) break;  // no whole header left
        const auto declared = static_cast<std::int32_t>(LoadUInt32LE(head + 4));
        if (declared < 0) break;  // would walk backwards, or round in a loop

        RiffChunk c;
        std::memcpy(c.ID.data(), head, 4);
        c.DeclaredSize = declared;
        const std::int64_t dataAt = at + 8;
        std::int64_t limit = length_;
        if (!stack_.empty()) limit = std::min(limit, stack_.back().DataEnd);
        const std::int64_t room = std::max<std::int64_t>(0, limit - dataAt);
        // In a file of 1044 bytes, a chunk with its header at 36 that declares 2000 bytes has its
        // data at 44 and is cut to 1000.
        c.DataSize = static_cast<std::int32_t>(std::min<std::int64_t>(declared, room));
        // RIFF data is padded to an even length: 13 bytes take 14 in the file. The pad byte is
        // stepped over but not counted in DataSize.
        c.PaddedSize = c.DataSize + (c.DataSize & 1);
        c.DataPos = dataAt + 1;
        // The stack holds the containers around this chunk, not the chunk itself: the outermost
        // RIFF gets -1 and the chunks directly in it get 0.
        c.Level = static_cast<std::int32_t>(stack_.size()) - 1;
        c.OwnerChunkI = stack_.empty() ? -1 : stack_.back().ChunkI;
        const bool first = chunks_.empty();
        chunks_.push_back(c);
        if (first && c.Id() != "RIFF") break;  // not a RIFF file: that one record

        // Taken after push_back, which may move the table; the type must go into the stored
        // record, not into the local copy.
        RiffChunk& rec = chunks_.back();
        // A container with fewer than 4 bytes of data has no room for its type. It is stepped over
        // like a plain chunk and its type stays four NULs.
        if (IsContainer(rec) && rec.DataSize >= 4 && ReadAt(rec.DataPos, rec.ExtraId.data(), 4)) {
            stack_.push_back({LastChunkIndex(), dataAt + rec.PaddedSize, dataAt + rec.DataSize});
            at = dataAt + 4;  // the first chunk inside
        } else {
            at = dataAt + rec.PaddedSize;
        }
    }
}

bool RiffParserClass::Print_ParsedData(const std::string& OutFileName, bool OrderPrintMode) const {
    std::string out;
    for (const RiffChunk& c : chunks_) {
        // Level starts at -1, so adding 1 puts the outermost chunk at 0 spaces and those directly
        // inside it at 4.
        if (OrderPrintMode)
            out += std::to_string(c.Level + 1) + " ";
        else
            out.append(static_cast<std::size_t>(4 * (c.Level + 1)), ' ');
        if (IsContainer(c)) {
            out.append(c.Id());
            out += "   '";
            out.append(c.Type());
            out += "' ";
        } else {
            out += "<";
            out.append(c.Id());
            out += ">";
        }
        out += "\r\n";
    }
    return fs::ReplaceFileAtomically(fs::Resolve(OutFileName), out);
}

bool RiffParserClass::Descends(std::int32_t i, std::int32_t ancestor) const {
    // Owners always come before the chunks they hold, so the walk ends.
    for (;;) {
        const std::int32_t owner = chunks_[static_cast<std::size_t>(i)].OwnerChunkI;
        // Tested before the ancestor, so an ancestor of -1 matches nothing. A chunk does not count
        // as its own ancestor either.
        if (owner == -1) return false;
        if (owner == ancestor) return true;
        i = owner;
    }
}

std::int32_t RiffParserClass::FindChunk(std::int32_t StartI, std::string_view ID, std::string_view ExtraId,
                                        std::int32_t ParentChunkI) const {
    // Stored identifiers are four characters long, so a shorter ID finds nothing: "fmt" does not
    // match "fmt ".
    const std::string_view id = ID.substr(0, 4);
    // A negative StartI begins at the first record. To go on after a hit, pass its index plus 1.
    for (std::int32_t i = std::max(StartI, 0); i <= LastChunkIndex(); ++i) {
        const RiffChunk& c = chunks_[static_cast<std::size_t>(i)];
        if (c.Id() != id) continue;
        // Plain chunks have a type of four NULs, so asking for a type such as "INFO" passes them
        // over.
        if (!ExtraId.empty() && c.Type() != ExtraId) continue;
        if (ParentChunkI == kAnywhere || Descends(i, ParentChunkI)) return i;
    }
    return -1;
}

bool RiffParserClass::GetChunkInfo(std::int32_t ChunkI, std::string& ID, std::string& ExtraId,
                                   std::int32_t& OwnerChunkI, std::int32_t& datasize) const {
    if (!Valid(ChunkI)) return false;
    const RiffChunk& c = Chunk(ChunkI);
    ID.assign(c.Id());
    ExtraId.assign(c.Type());
    OwnerChunkI = c.OwnerChunkI;
    datasize = c.DataSize;
    return true;
}

std::int64_t RiffParserClass::GetChunkDataPos(std::int32_t ChunkI) const {
    return Valid(ChunkI) ? Chunk(ChunkI).DataPos : 0;
}

// How many bytes a data read will fetch: the size asked for, limited by the end of the file and
// not by the chunk. With a file of 100 bytes and DataPos 91, asking for 50 gives 10. Negative
// sizes other than -1 give 0.
std::int64_t RiffParserClass::Readable(std::int32_t ChunkI, std::int32_t datasize) const {
    if (!Valid(ChunkI)) return 0;
    const RiffChunk& c = Chunk(ChunkI);
    const std::int64_t want = datasize == -1 ? c.DataSize : datasize;
    if (want <= 0) return 0;
    return std::min<std::int64_t>(want, std::max<std::int64_t>(0, length_ - (c.DataPos - 1)));
}

void RiffParserClass::ReadData(std::int32_t ChunkI, std::string& wString, std::int32_t datasize) {
    const std::int64_t n = Readable(ChunkI, datasize);
    if (n <= 0) return;
    // Read into a local buffer first, so a failed read leaves wString as it was.
    std::string bytes(static_cast<std::size_t>(n), '\0');
    if (ReadAt(Chunk(ChunkI).DataPos, bytes.data(), bytes.size())) wString = std::move(bytes);
}

void RiffParserClass::ReadData_BytesArray(std::int32_t ChunkI, std::vector<std::uint8_t>& DataBytes,
                                          std::int32_t datasize) {
    const std::int64_t n = Readable(ChunkI, datasize);
    if (n <= 0) return;
    // As in ReadData, DataBytes is replaced once the whole read has succeeded; its old contents
    // are not appended to.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    if (ReadAt(Chunk(ChunkI).DataPos, bytes.data(), bytes.size())) DataBytes = std::move(bytes);
}

}  // namespace mvr::io
