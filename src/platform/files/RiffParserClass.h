#pragma once
// Reads a file in the RIFF chunk format, the container of SoundFont 2 and WAV
// files. One walk over the file records every chunk header in a flat table, in the
// order the headers occur (a pre-order walk of the chunk tree); queries then find
// chunks by identifier, type and ancestor and read their data. The file is never
// written.
//
// Sizes read from the file are checked as they are read: a negative size ends the
// walk; a chunk that claims more than its container or the file holds is cut to
// what is there (a truncated WAV file keeps its shortened "data" chunk, with the
// size it really has); the last bytes of a container that cannot hold a whole
// header are skipped, so every chunk lies inside its container; and no read goes
// past the end of the file.
//
// Use: OpenFile (or OpenMemory), ParseFile, any number of queries, CloseFile (or
// the destructor). The table outlives CloseFile; the two data reads do not.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mvr::io {

struct RiffChunk {
    std::array<char, 4> ID{};       // the chunk identifier, compared case-sensitively
    std::int32_t DataSize = 0;      // the header's size, cut to what the container and the file hold
    std::int32_t PaddedSize = 0;    // DataSize made even: the bytes the data takes in the file
    std::int64_t DataPos = 0;       // 1-based position of the first data byte
    std::int32_t Level = -1;        // nesting: -1 outside every container, 0 inside the outermost, ...
    std::int32_t OwnerChunkI = -1;  // the innermost RIFF or LIST holding the chunk; -1 for none
    std::array<char, 4> ExtraId{};  // RIFF and LIST: the form or list type; others: four NULs
    std::int32_t DeclaredSize = 0;  // the size field as the header gives it

    // The header claimed more than the file or its container holds.
    bool Truncated() const { return DeclaredSize != DataSize; }
    std::string_view Id() const { return {ID.data(), ID.size()}; }
    std::string_view Type() const { return {ExtraId.data(), ExtraId.size()}; }
};

class RiffParserClass {
public:
    // FindChunk's ParentChunkI for "anywhere in the file".
    static constexpr std::int32_t kAnywhere = -10;

    RiffParserClass() = default;
    ~RiffParserClass() { CloseFile(); }
    RiffParserClass(const RiffParserClass&) = delete;
    RiffParserClass& operator=(const RiffParserClass&) = delete;

    // Opens a file for reading and empties the tables; false when it cannot be
    // opened.
    bool OpenFile(const std::string& FileName);
    // Reads bytes in memory as the file; they stay the caller's and must outlive
    // the parser's reads.
    void OpenMemory(std::string_view bytes);
    void CloseFile();

    // Walks the whole file and fills the chunk table.
    void ParseFile();

    // A text dump of the table: one line per chunk, indented by its level (or, in
    // order-print mode, preceded by level + 1); containers with their type. False
    // when the file cannot be written.
    bool Print_ParsedData(const std::string& OutFileName, bool OrderPrintMode) const;

    // The first chunk at or after StartI whose identifier is the first four
    // characters of ID, whose type is ExtraId (an empty ExtraId takes any), and
    // which lies, at any depth, inside chunk ParentChunkI (kAnywhere: anywhere).
    // -1 when none does.
    std::int32_t FindChunk(std::int32_t StartI, std::string_view ID, std::string_view ExtraId,
                           std::int32_t ParentChunkI) const;
    // The record's identifier, type, owner and data size; a ChunkI outside the
    // table leaves the out arguments as they are and returns false.
    bool GetChunkInfo(std::int32_t ChunkI, std::string& ID, std::string& ExtraId, std::int32_t& OwnerChunkI,
                      std::int32_t& datasize) const;
    // The record's 1-based data position; 0 for a ChunkI outside the table.
    std::int64_t GetChunkDataPos(std::int32_t ChunkI) const;
    // Reads `datasize` bytes (-1: the chunk's DataSize) from the chunk's data
    // position, as 8-bit text or bytes. A size larger than the chunk reads on into
    // the bytes after it, up to the end of the file. A size of 0 or less, or a
    // ChunkI outside the table, leaves the out argument as it is.
    void ReadData(std::int32_t ChunkI, std::string& wString, std::int32_t datasize);
    void ReadData_BytesArray(std::int32_t ChunkI, std::vector<std::uint8_t>& DataBytes, std::int32_t datasize);

    // The highest index in use; -1 when the table is empty.
    std::int32_t LastChunkIndex() const { return static_cast<std::int32_t>(chunks_.size()) - 1; }
    // A record of the table (ChunkI from 0 to LastChunkIndex()).
    const RiffChunk& Chunk(std::int32_t ChunkI) const { return chunks_[static_cast<std::size_t>(ChunkI)]; }
    std::int64_t FileLength() const { return length_; }
    // Exactly n bytes from a 1-based position into dst; false (nothing promised
    // of dst) when they are not all in the file.
    bool ReadAt(std::int64_t pos1, void* dst, std::size_t n);
    // The same, safe to call from several threads at once.
    bool ReadAtShared(std::int64_t pos1, void* dst, std::size_t n) const;

private:
    struct OpenList {
        std::int32_t ChunkI = 0;
        std::int64_t EndPos = 0;   // 0-based offset just past the container's padded data
        std::int64_t DataEnd = 0;  // 0-based offset just past its data
    };

    bool Valid(std::int32_t ChunkI) const { return ChunkI >= 0 && ChunkI <= LastChunkIndex(); }
    std::int64_t Readable(std::int32_t ChunkI, std::int32_t datasize) const;
    bool Descends(std::int32_t i, std::int32_t ancestor) const;

    int fd_ = -1;  // the file, read with positioned reads
    std::string_view memory_;
    bool inMemory_ = false;
    bool open_ = false;
    std::int64_t length_ = 0;
    std::vector<RiffChunk> chunks_;
    std::vector<OpenList> stack_;
};

}  // namespace mvr::io
