#pragma once
// Little-endian readers and writers for the program's binary files. Records are
// written field by field (never a struct image). Positions are 1-based, as the
// stored formats hand them between sections. A reader never reads out of bounds:
// a read past the end fails, sets the failed flag for good and yields zeros.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace mvr::io {

// The most bytes a text with a 16-bit count holds.
inline constexpr std::size_t kLargestText16 = 65535;

// A little-endian 32-bit value at `p` (no allocation, any alignment).
inline std::uint32_t LoadUInt32LE(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

class BinaryReader {
public:
    BinaryReader() = default;
    explicit BinaryReader(std::string bytes);

    // Loads a whole file; false (and an empty reader) when it cannot be read,
    // with the system's reason in `error` when given.
    bool LoadFile(std::string_view path, std::string* error = nullptr);

    std::int64_t Size() const { return static_cast<std::int64_t>(data_.size()); }
    // 1-based position of the next byte to read (Size() + 1 at the end).
    std::int64_t Pos() const { return pos_ + 1; }
    // Moves to a 1-based position; positions 1..Size()+1 are valid.
    bool Seek(std::int64_t pos1);
    std::int64_t Remaining() const { return Size() - pos_; }
    bool AtEnd() const { return pos_ >= Size(); }
    // True when at least n more bytes can be read (n < 0 is never true).
    bool CanRead(std::int64_t n) const { return n >= 0 && n <= Remaining(); }
    // Whether every read so far succeeded.
    bool Ok() const { return !failed_; }
    bool Failed() const { return failed_; }
    // Whether the failure came from a read or a move past the end of the data
    // (the file ends too early) rather than from a caller's Fail.
    bool RanPastEnd() const { return pastEnd_; }
    // Marks the reader failed (a caller found the data inconsistent).
    void Fail() { failed_ = true; }
    // Forgets an earlier failure: a caller that reads independent parts of one
    // file (the sections of a project) starts each part afresh.
    void ClearFailure() { failed_ = pastEnd_ = false; }

    std::uint8_t ReadByte() { return GetLE<std::uint8_t>(); }
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(GetLE<std::uint16_t>()); }
    std::uint16_t ReadUInt16() { return GetLE<std::uint16_t>(); }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(GetLE<std::uint32_t>()); }
    std::uint32_t ReadUInt32() { return GetLE<std::uint32_t>(); }
    std::int64_t ReadInt64() { return static_cast<std::int64_t>(GetLE<std::uint64_t>()); }
    float ReadSingle() { return std::bit_cast<float>(GetLE<std::uint32_t>()); }
    double ReadDouble() { return std::bit_cast<double>(GetLE<std::uint64_t>()); }
    // A 16-bit Boolean: 0 is false, anything else true.
    bool ReadBool16() { return ReadInt16() != 0; }
    // Exactly n raw bytes; empty (and failed) when fewer remain.
    std::string ReadBytes(std::int64_t n);
    // Exactly n raw bytes into `to`; zeros there (and failed) when fewer remain.
    bool ReadInto(void* to, std::int64_t n);
    // An unsigned 16-bit byte count followed by that many bytes of a stored text
    // (Windows-1252, or UTF-8; see text::FromStoredText), as UTF-8.
    std::string ReadText16();
    // A fixed-length stored text of n bytes, as UTF-8 (padding kept).
    std::string ReadFixedText(std::int64_t n);

    const std::string& Data() const { return data_; }

private:
    bool Take(std::int64_t n, const char*& p);
    // One field, read in place: a field is read for every value of a record, so
    // the common case is a bound check and a few loads the compiler sees whole.
    template <typename U>
    U GetLE() {
        if (failed_ || pos_ > Size() - static_cast<std::int64_t>(sizeof(U))) {
            if (!failed_) pastEnd_ = true;
            failed_ = true;
            return 0;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(data_.data() + pos_);
        pos_ += static_cast<std::int64_t>(sizeof(U));
        U v = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i) v = static_cast<U>(v | (static_cast<U>(p[i]) << (8 * i)));
        return v;
    }

    std::string data_;
    std::int64_t pos_ = 0;
    bool failed_ = false;
    bool pastEnd_ = false;
};

class BinaryWriter {
public:
    // 1-based position of the next byte written.
    std::int64_t Pos() const { return pos_ + 1; }
    std::int64_t Size() const { return static_cast<std::int64_t>(size_); }
    // Moves to a 1-based position; writing there overwrites, and a position past
    // the end is reached by zero bytes.
    void Seek(std::int64_t pos1);

    void WriteByte(std::uint8_t v) { Put(&v, 1); }
    void WriteInt16(std::int16_t v) { PutLE(static_cast<std::uint16_t>(v)); }
    void WriteUInt16(std::uint16_t v) { PutLE(v); }
    void WriteInt32(std::int32_t v) { PutLE(static_cast<std::uint32_t>(v)); }
    void WriteUInt32(std::uint32_t v) { PutLE(v); }
    void WriteInt64(std::int64_t v) { PutLE(static_cast<std::uint64_t>(v)); }
    void WriteSingle(float v) { PutLE(std::bit_cast<std::uint32_t>(v)); }
    void WriteDouble(double v) { PutLE(std::bit_cast<std::uint64_t>(v)); }
    // A 16-bit Boolean: -1 for true, 0 for false.
    void WriteBool16(bool v) { WriteInt16(v ? -1 : 0); }
    void WriteBytes(std::string_view bytes) { Put(bytes.data(), bytes.size()); }
    // A UTF-8 text as an unsigned 16-bit byte count and its stored bytes
    // (text::ToStoredText; at most kLargestText16, a longer text is cut at the
    // end of a character).
    void WriteText16(std::string_view utf8);
    // A UTF-8 text as exactly n stored bytes, cut at the end of a character or
    // padded with blanks.
    void WriteFixedText(std::string_view utf8, std::int64_t n);

    // Room for n bytes in all, so a large file is not grown step by step.
    void Reserve(std::int64_t n) {
        if (n > 0 && static_cast<std::size_t>(n) > data_.size()) data_.resize(static_cast<std::size_t>(n), '\0');
    }

    const std::string& Data() const {
        data_.resize(size_);
        return data_;
    }
    std::string Take() {
        data_.resize(size_);
        pos_ = 0;
        size_ = 0;
        std::string out = std::move(data_);
        data_.clear();
        return out;
    }

    // Replaces the file at `path` with the bytes written (atomically).
    bool SaveTo(std::string_view path, std::string* error = nullptr) const;

private:
    // The buffer runs ahead of the bytes written (size_) and is zero past them,
    // so the common write is one copy into room already made.
    void Put(const void* p, std::size_t n) {
        if (n == 0) return;  // nothing to copy (and an empty source may have no address)
        const auto at = static_cast<std::size_t>(pos_);
        if (n <= data_.size() && at <= data_.size() - n) {
            std::memcpy(data_.data() + at, p, n);
            pos_ += static_cast<std::int64_t>(n);
            if (static_cast<std::size_t>(pos_) > size_) size_ = static_cast<std::size_t>(pos_);
            return;
        }
        PutGrowing(p, n);
    }
    template <typename U>
    void PutLE(U v) {
        char b[sizeof(U)];
        for (std::size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        Put(b, sizeof(U));
    }
    void PutGrowing(const void* p, std::size_t n);

    mutable std::string data_;  // zero past size_
    std::size_t size_ = 0;
    std::int64_t pos_ = 0;
};

}  // namespace mvr::io
