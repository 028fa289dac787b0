/*
 * Holds a file's bytes in memory for reading or building, with a 0-based pos_ behind the 1-based
 * positions callers see. Reads of raw bytes and texts pass through Take, which checks bounds and
 * moves pos_ only on success. Once failed_ is set, later reads fail too, even after a good Seek,
 * until ClearFailure or another LoadFile. The writer collects bytes in a growing buffer that
 * SaveTo puts on disk in one go.
 */
#include "platform/files/BinaryFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/files/AtomicFile.h"
#include "platform/text/Encoding.h"

namespace mvr::io {

BinaryReader::BinaryReader(std::string bytes) : data_(std::move(bytes)) {}

bool BinaryReader::LoadFile(std::string_view path, std::string* error) {
    data_.clear();
    pos_ = 0;
    failed_ = pastEnd_ = false;
    if (!fs::ReadWholeFile(path, data_, error)) {
        // A read that broke off midway may have left the buffer sized and partly filled.
        data_.clear();
        failed_ = true;
        return false;
    }
    return true;
}

bool BinaryReader::Seek(std::int64_t pos1) {
    // With 10 bytes, 11 is the end and valid; 12 also sets pastEnd_, while 0 only fails.
    if (pos1 < 1 || pos1 > Size() + 1) {
        if (!failed_ && pos1 > Size() + 1) pastEnd_ = true;
        failed_ = true;
        return false;
    }
    pos_ = pos1 - 1;
    return true;
}

bool BinaryReader::Take(std::int64_t n, const char*& p) {
    if (failed_ || !CanRead(n)) {
        if (!failed_ && n > Remaining()) pastEnd_ = true;
        failed_ = true;
        return false;
    }
    p = data_.data() + pos_;
    pos_ += n;
    return true;
}

bool BinaryReader::ReadInto(void* to, std::int64_t n) {
    const char* p;
    // A negative n must stop here, since the memset below would turn it into a huge size.
    if (n <= 0) return n == 0 && !failed_;
    if (!Take(n, p)) {
        std::memset(to, 0, static_cast<std::size_t>(n));
        return false;
    }
    std::memcpy(to, p, static_cast<std::size_t>(n));
    return true;
}

std::string BinaryReader::ReadBytes(std::int64_t n) {
    const char* p;
    if (!Take(n, p)) return {};
    return std::string(p, static_cast<std::size_t>(n));
}

std::string BinaryReader::ReadText16() {
    // The count is unsigned: a text may hold up to 65535 bytes.
    const std::uint16_t n = ReadUInt16();
    return text::FromStoredText(ReadBytes(n));
}

std::string BinaryReader::ReadFixedText(std::int64_t n) { return text::FromStoredText(ReadBytes(n)); }

void BinaryWriter::Seek(std::int64_t pos1) {
    if (pos1 < 1) pos1 = 1;
    pos_ = pos1 - 1;
}

void BinaryWriter::PutGrowing(const void* p, std::size_t n) {
    const auto end = static_cast<std::size_t>(pos_) + n;
    // At least doubling keeps repeated appends cheap: 4 bytes more on a full 256 give 512, not
    // 260.
    data_.resize(std::max({end, 2 * data_.size(), std::size_t{256}}), '\0');
    std::memcpy(data_.data() + pos_, p, n);
    pos_ = static_cast<std::int64_t>(end);
    // Overwriting earlier bytes never shrinks the written size.
    if (end > size_) size_ = end;
}

void BinaryWriter::WriteText16(std::string_view utf8) {
    const std::string bytes = text::ToStoredText(utf8, kLargestText16);
    WriteUInt16(static_cast<std::uint16_t>(bytes.size()));
    WriteBytes(bytes);
}

void BinaryWriter::WriteFixedText(std::string_view utf8, std::int64_t n) {
    WriteBytes(text::ToFixedStoredText(utf8, static_cast<std::size_t>(n < 0 ? 0 : n)));
}

bool BinaryWriter::SaveTo(std::string_view path, std::string* error) const {
    // Data() first trims the spare room, so its zeros stay out of the file.
    return fs::ReplaceFileAtomically(path, Data(), error);
}

}  // namespace mvr::io
