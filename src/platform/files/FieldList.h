#pragma once
// One list of fields per stored record. A record with a fixed layout declares
//
//     template <class IO> constexpr void Fields(IO& f, Record& r) { f(r.A); f(io::Bool16{r.B}); ... }
//
// beside its struct, naming each field once in its stored order. The same list is
// run by a writer, a reader and a byte counter, so the two directions cannot
// disagree, and the record's size is checked where it is declared:
//
//     static_assert(io::RecordBytes<Record>() == kRecordBytes);
//
// Plain fields are the fixed-width integers, float and double (little-endian, as
// BinaryWriter/BinaryReader store them), a record with its own field list, and
// std::array of any of these (an array of single bytes is its raw bytes). Markers
// give the other stored forms:
//   Bool16{x}     a 16-bit Boolean: written -1 or 0; any non-zero value reads as
//                 -1 (true), so every reader of the model agrees on it.
//   Text16{s}     a 16-bit byte count and that many bytes of a stored text
//                 (Windows-1252 where that holds it, else UTF-8).
//   FixedText{s, n}  exactly n bytes of a stored text, cut or filled with blanks.
//   RawText16{s}  a 16-bit byte count and that many bytes as they are (a file
//                 path in the file system's own spelling).
//   Zeros<n>{}    n reserved bytes: written as zeros, skipped when read (a
//                 record keeps nothing of them in memory).
// A reader reads field by field: a short read marks the reader failed and leaves
// zeros in the fields it could not read.

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/files/BinaryFile.h"

namespace mvr::io {

template <class T>
struct Bool16 {
    static_assert(std::is_same_v<T, std::int16_t> || std::is_same_v<T, bool>);
    T& v;
};
template <class T>
Bool16(T&) -> Bool16<T>;

struct Text16 {
    std::string& v;
};

struct FixedText {
    std::string& v;
    std::int64_t n;
};

struct RawText16 {
    std::string& v;
};

template <std::int64_t N>
struct Zeros {};

namespace detail {

template <class T>
struct IsStdArray : std::false_type {};
template <class T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

template <class T>
inline constexpr bool kIsScalarField =
    std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int16_t> ||
    std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t> ||
    std::is_same_v<T, std::int64_t> || std::is_same_v<T, float> || std::is_same_v<T, double>;

template <class T>
inline constexpr bool kIsByte = sizeof(T) == 1 && (std::is_integral_v<T>);

// The shape of a record for the byte counter: a static object whose members the
// counter only names, never reads, so counting works at compile time for records
// with texts as well.
template <class R>
inline R RecordShape{};

}  // namespace detail

// Runs a field list through a BinaryWriter.
class FieldWriter {
public:
    explicit FieldWriter(BinaryWriter& w) : w_(w) {}

    template <class T>
    void operator()(T& v) {
        if constexpr (detail::kIsScalarField<T>) {
            if constexpr (std::is_same_v<T, std::int8_t>) w_.WriteByte(static_cast<std::uint8_t>(v));
            else if constexpr (std::is_same_v<T, std::uint8_t>) w_.WriteByte(v);
            else if constexpr (std::is_same_v<T, std::int16_t>) w_.WriteInt16(v);
            else if constexpr (std::is_same_v<T, std::uint16_t>) w_.WriteUInt16(v);
            else if constexpr (std::is_same_v<T, std::int32_t>) w_.WriteInt32(v);
            else if constexpr (std::is_same_v<T, std::uint32_t>) w_.WriteUInt32(v);
            else if constexpr (std::is_same_v<T, std::int64_t>) w_.WriteInt64(v);
            else if constexpr (std::is_same_v<T, float>) w_.WriteSingle(v);
            else w_.WriteDouble(v);
        } else if constexpr (detail::IsStdArray<T>::value) {
            using E = typename T::value_type;
            if constexpr (detail::kIsByte<E>) {
                w_.WriteBytes(std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
            } else {
                for (auto& e : v) (*this)(e);
            }
        } else {
            Fields(*this, v);
        }
    }
    template <class T>
    void operator()(Bool16<T> b) {
        w_.WriteInt16(b.v ? std::int16_t{-1} : std::int16_t{0});
    }
    void operator()(Text16 t) { w_.WriteText16(t.v); }
    void operator()(FixedText t) { w_.WriteFixedText(t.v, t.n); }
    template <std::int64_t N>
    void operator()(Zeros<N>) {
        static constexpr std::array<char, static_cast<std::size_t>(N)> kZeros{};
        w_.WriteBytes(std::string_view(kZeros.data(), kZeros.size()));
    }
    void operator()(RawText16 t) {
        const std::size_t n = t.v.size() < kLargestText16 ? t.v.size() : kLargestText16;
        w_.WriteUInt16(static_cast<std::uint16_t>(n));
        w_.WriteBytes(std::string_view(t.v).substr(0, n));
    }

private:
    BinaryWriter& w_;
};

// Runs a field list through a BinaryReader.
class FieldReader {
public:
    explicit FieldReader(BinaryReader& r) : r_(r) {}

    template <class T>
    void operator()(T& v) {
        if constexpr (detail::kIsScalarField<T>) {
            if constexpr (std::is_same_v<T, std::int8_t>) v = static_cast<std::int8_t>(r_.ReadByte());
            else if constexpr (std::is_same_v<T, std::uint8_t>) v = r_.ReadByte();
            else if constexpr (std::is_same_v<T, std::int16_t>) v = r_.ReadInt16();
            else if constexpr (std::is_same_v<T, std::uint16_t>) v = r_.ReadUInt16();
            else if constexpr (std::is_same_v<T, std::int32_t>) v = r_.ReadInt32();
            else if constexpr (std::is_same_v<T, std::uint32_t>) v = r_.ReadUInt32();
            else if constexpr (std::is_same_v<T, std::int64_t>) v = r_.ReadInt64();
            else if constexpr (std::is_same_v<T, float>) v = r_.ReadSingle();
            else v = r_.ReadDouble();
        } else if constexpr (detail::IsStdArray<T>::value) {
            using E = typename T::value_type;
            if constexpr (detail::kIsByte<E>) {
                r_.ReadInto(v.data(), static_cast<std::int64_t>(v.size()));
            } else {
                for (auto& e : v) (*this)(e);
            }
        } else {
            Fields(*this, v);
        }
    }
    template <class T>
    void operator()(Bool16<T> b) {
        const bool set = r_.ReadInt16() != 0;
        if constexpr (std::is_same_v<T, bool>) b.v = set;
        else b.v = set ? std::int16_t{-1} : std::int16_t{0};
    }
    void operator()(Text16 t) { t.v = r_.ReadText16(); }
    void operator()(FixedText t) { t.v = r_.ReadFixedText(t.n); }
    template <std::int64_t N>
    void operator()(Zeros<N>) {
        if (r_.CanRead(N)) r_.Seek(r_.Pos() + N);
        else r_.ReadBytes(N);  // fails the reader
    }
    void operator()(RawText16 t) {
        const std::uint16_t n = r_.ReadUInt16();
        t.v = r_.ReadBytes(n);
    }

private:
    BinaryReader& r_;
};

// Counts a field list's stored bytes; a counted text counts as empty (its two
// count bytes), so a record with texts gives its smallest size.
class FieldCounter {
public:
    std::int64_t bytes = 0;
    bool hasTexts = false;

    template <class T>
    constexpr void operator()(T& v) {
        if constexpr (detail::kIsScalarField<T>) {
            bytes += static_cast<std::int64_t>(sizeof(T));
        } else if constexpr (detail::IsStdArray<T>::value) {
            using E = typename T::value_type;
            if constexpr (detail::kIsByte<E>) {
                bytes += static_cast<std::int64_t>(std::tuple_size_v<T>);
            } else {
                for (auto& e : v) (*this)(e);
            }
        } else {
            Fields(*this, v);
        }
    }
    template <class T>
    constexpr void operator()(Bool16<T>) {
        bytes += 2;
    }
    constexpr void operator()(Text16) {
        bytes += 2;
        hasTexts = true;
    }
    constexpr void operator()(FixedText t) { bytes += t.n; }
    constexpr void operator()(RawText16) {
        bytes += 2;
        hasTexts = true;
    }
    template <std::int64_t N>
    constexpr void operator()(Zeros<N>) {
        bytes += N;
    }
};

template <class R>
void WriteFields(BinaryWriter& w, const R& rec) {
    FieldWriter f(w);
    Fields(f, const_cast<R&>(rec));  // the writer only reads the fields
}

template <class R>
void ReadFields(BinaryReader& r, R& rec) {
    FieldReader f(r);
    Fields(f, rec);
}

template <class R>
R ReadFields(BinaryReader& r) {
    R rec{};
    ReadFields(r, rec);
    return rec;
}

// The stored size of a record (with every counted text empty).
template <class R>
consteval std::int64_t RecordBytes() {
    FieldCounter c;
    Fields(c, detail::RecordShape<R>);
    return c.bytes;
}

// Whether a record holds counted texts (its size then depends on them).
template <class R>
consteval bool HasCountedTexts() {
    FieldCounter c;
    Fields(c, detail::RecordShape<R>);
    return c.hasTexts;
}

}  // namespace mvr::io
