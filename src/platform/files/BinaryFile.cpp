#include "platform/files/BinaryFile.h"

#include <bit>
#include <cstring>

#include "platform/files/AtomicFile.h"
#include "platform/text/Encoding.h"

namespace mvr::io {
namespace {

template <typename T>
T LoadLE(const char* p) {
    using U = std::make_unsigned_t<T>;
    U v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        v |= static_cast<U>(static_cast<U>(static_cast<unsigned char>(p[i])) << (8 * i));
    }
    return static_cast<T>(v);
}

template <typename T>
void StoreLE(char* out, T value) {
    using U = std::make_unsigned_t<T>;
    const U v = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

BinaryReader::BinaryReader(std::string bytes) : data_(std::move(bytes)) {}

bool BinaryReader::LoadFile(std::string_view path) {
    data_.clear();
    pos_ = 0;
    failed_ = false;
    if (!fs::ReadWholeFile(path, data_)) {
        data_.clear();
        failed_ = true;
        return false;
    }
    return true;
}

bool BinaryReader::Seek(std::int64_t pos1) {
    if (pos1 < 1 || pos1 > Size() + 1) {
        failed_ = true;
        return false;
    }
    pos_ = pos1 - 1;
    return true;
}

bool BinaryReader::Take(std::int64_t n, const char*& p) {
    if (failed_ || !CanRead(n)) {
        failed_ = true;
        return false;
    }
    p = data_.data() + pos_;
    pos_ += n;
    return true;
}

std::uint8_t BinaryReader::ReadByte() {
    const char* p;
    return Take(1, p) ? static_cast<std::uint8_t>(*p) : 0;
}
std::int16_t BinaryReader::ReadInt16() {
    const char* p;
    return Take(2, p) ? LoadLE<std::int16_t>(p) : 0;
}
std::uint16_t BinaryReader::ReadUInt16() {
    const char* p;
    return Take(2, p) ? LoadLE<std::uint16_t>(p) : 0;
}
std::int32_t BinaryReader::ReadInt32() {
    const char* p;
    return Take(4, p) ? LoadLE<std::int32_t>(p) : 0;
}
std::uint32_t BinaryReader::ReadUInt32() {
    const char* p;
    return Take(4, p) ? LoadLE<std::uint32_t>(p) : 0;
}
std::int64_t BinaryReader::ReadInt64() {
    const char* p;
    return Take(8, p) ? LoadLE<std::int64_t>(p) : 0;
}
float BinaryReader::ReadSingle() {
    const char* p;
    return Take(4, p) ? std::bit_cast<float>(LoadLE<std::uint32_t>(p)) : 0.0f;
}
double BinaryReader::ReadDouble() {
    const char* p;
    return Take(8, p) ? std::bit_cast<double>(LoadLE<std::uint64_t>(p)) : 0.0;
}
bool BinaryReader::ReadBool16() { return ReadInt16() != 0; }

std::string BinaryReader::ReadBytes(std::int64_t n) {
    const char* p;
    if (!Take(n, p)) return {};
    return std::string(p, static_cast<std::size_t>(n));
}

std::string BinaryReader::ReadText16() {
    // The count is unsigned: a text may hold up to 65535 bytes.
    const std::uint16_t n = ReadUInt16();
    return text::Cp1252ToUtf8(ReadBytes(n));
}

std::string BinaryReader::ReadFixedText(std::int64_t n) { return text::Cp1252ToUtf8(ReadBytes(n)); }

void BinaryWriter::Seek(std::int64_t pos1) {
    if (pos1 < 1) pos1 = 1;
    pos_ = pos1 - 1;
}

void BinaryWriter::Put(const void* p, std::size_t n) {
    if (static_cast<std::size_t>(pos_) == data_.size()) {
        // Writing at the end, the common case: append without clearing first.
        data_.append(static_cast<const char*>(p), n);
        pos_ += static_cast<std::int64_t>(n);
        return;
    }
    const auto end = static_cast<std::size_t>(pos_) + n;
    if (data_.size() < static_cast<std::size_t>(pos_)) data_.resize(static_cast<std::size_t>(pos_), '\0');
    if (data_.size() < end) data_.resize(end);
    std::memcpy(data_.data() + pos_, p, n);
    pos_ = static_cast<std::int64_t>(end);
}

void BinaryWriter::WriteByte(std::uint8_t v) { Put(&v, 1); }
void BinaryWriter::WriteInt16(std::int16_t v) {
    char b[2];
    StoreLE(b, v);
    Put(b, 2);
}
void BinaryWriter::WriteUInt16(std::uint16_t v) {
    char b[2];
    StoreLE(b, v);
    Put(b, 2);
}
void BinaryWriter::WriteInt32(std::int32_t v) {
    char b[4];
    StoreLE(b, v);
    Put(b, 4);
}
void BinaryWriter::WriteUInt32(std::uint32_t v) {
    char b[4];
    StoreLE(b, v);
    Put(b, 4);
}
void BinaryWriter::WriteInt64(std::int64_t v) {
    char b[8];
    StoreLE(b, v);
    Put(b, 8);
}
void BinaryWriter::WriteSingle(float v) { WriteUInt32(std::bit_cast<std::uint32_t>(v)); }
void BinaryWriter::WriteDouble(double v) {
    char b[8];
    StoreLE(b, std::bit_cast<std::uint64_t>(v));
    Put(b, 8);
}
void BinaryWriter::WriteBool16(bool v) { WriteInt16(v ? -1 : 0); }
void BinaryWriter::WriteBytes(std::string_view bytes) { Put(bytes.data(), bytes.size()); }

void BinaryWriter::WriteText16(std::string_view utf8) {
    std::string bytes = text::Utf8ToCp1252(utf8);
    if (bytes.size() > kLargestText16) bytes.resize(kLargestText16);
    WriteUInt16(static_cast<std::uint16_t>(bytes.size()));
    WriteBytes(bytes);
}

void BinaryWriter::WriteFixedText(std::string_view utf8, std::int64_t n) {
    std::string bytes = text::Utf8ToCp1252(utf8);
    bytes.resize(static_cast<std::size_t>(n < 0 ? 0 : n), ' ');
    WriteBytes(bytes);
}

bool BinaryWriter::SaveTo(std::string_view path, std::string* error) const {
    return fs::ReplaceFileAtomically(path, data_, error);
}

}  // namespace mvr::io
