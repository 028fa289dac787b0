/*
 * Converts between a part's raw settings block and usable values, byte by byte at fixed offsets,
 * so the result does not depend on the host's byte order or alignment. Numbers are stored low byte
 * first, texts as UTF-16LE padded with spaces to a fixed width. The block classes only point at
 * the caller's bytes, which must outlive them and be long enough, because no access checks a
 * length.
 */
#include "musiccreator/engine/MCCtrlBlock.h"

#include <algorithm>
#include <cstring>

#include "platform/text/Encoding.h"

namespace mvr {
namespace {

std::int16_t GetInt16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
void PutInt16(std::uint8_t* p, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::uint8_t>(u & 0xFF);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}

}  // namespace

namespace mcblock {

QChordData ChordFromImage(const std::uint8_t* p) {
    QChordData q;
    q.Count = p[0];
    // The image's name is UTF-16; the record's is single-byte text.
    q.SetNameText(text::Utf16LeToUtf8(std::string_view(reinterpret_cast<const char*>(p + 1), 20)));
    q.Octave = p[21];
    q.Guitar = GetInt16(p + 22);
    std::uint64_t bits = 0;
    // The eight bytes at 24..31 are gathered from the highest down into an integer, whose bits are
    // then copied into Length; ChordToImage spreads them out again in the same order.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[24 + i];
    std::memcpy(&q.Length, &bits, sizeof bits);
    q.Root = p[32];
    q.ChordType = p[33];
    std::memcpy(q.Notes.data(), p + 34, 6);
    q.Repeat = p[40];
    q.Volume = p[41];
    q.Picking = GetInt16(p + 42);
    q.PatternNumber = GetInt16(p + 44);
    q.StepCount = p[46];
    std::memcpy(q.Steps.data(), p + 47, 10);
    q.StepTime = GetInt16(p + 58);
    return q;
}

void ChordToImage(const QChordData& q, std::uint8_t* p) {
    std::array<std::uint8_t, 20> name{};
    const std::string units = text::Utf8ToUtf16Le(q.NameText());
    // Twenty bytes hold ten UTF-16 units. A longer name is cut and a shorter one filled with 20 00
    // pairs, so "Am" becomes 41 00 6D 00 followed by eight blanks.
    for (std::size_t i = 0; i < name.size(); ++i)
        name[i] = i < units.size() ? static_cast<std::uint8_t>(units[i]) : (i % 2 == 0 ? ' ' : 0);
    ChordToImage(q, name.data(), p);
}

// Taking the name bytes unconverted lets a caller keep them exactly, where the route through the
// record's text might change them.
void ChordToImage(const QChordData& q, const std::uint8_t* utf16Name, std::uint8_t* p) {
    p[0] = q.Count;
    std::memcpy(p + 1, utf16Name, 20);
    p[21] = q.Octave;
    PutInt16(p + 22, q.Guitar);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &q.Length, sizeof bits);
    for (int i = 0; i < 8; ++i) p[24 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    p[32] = q.Root;
    p[33] = q.ChordType;
    std::memcpy(p + 34, q.Notes.data(), 6);
    p[40] = q.Repeat;
    p[41] = q.Volume;
    PutInt16(p + 42, q.Picking);
    PutInt16(p + 44, q.PatternNumber);
    p[46] = q.StepCount;
    std::memcpy(p + 47, q.Steps.data(), 10);
    PutInt16(p + 58, q.StepTime);
}

}  // namespace mcblock


std::string ConstMCCtrlBlock::Text(std::size_t at, std::size_t chars) const {
    // Names are nearly always ASCII: those are taken as they are, blanks cut.
    std::size_t first = chars, last = 0;
    // With first at chars and last at 0, an all-blank text leaves first above last and gives an
    // empty string. A zero unit is not a blank here and stays in the text.
    for (std::size_t i = 0; i < chars; ++i) {
        const std::uint8_t lo = p_[at + 2 * i], hi = p_[at + 2 * i + 1];
        if (hi != 0 || lo >= 0x80)
            return text::TrimBlanks(
                text::Utf16LeToUtf8(std::string_view(reinterpret_cast<const char*>(p_ + at), chars * 2)));
        if (lo != ' ') {
            first = std::min(first, i);
            last = i + 1;
        }
    }
    std::string out;
    if (first < last) {
        out.resize(last - first);
        for (std::size_t i = first; i < last; ++i) out[i - first] = static_cast<char>(p_[at + 2 * i]);
    }
    return out;
}

// A value other than -1 counts as off, and so does a group outside 1..5, for which OptionalValue
// gives 0.
bool ConstMCCtrlBlock::OptionalOn(std::int32_t Group) const { return OptionalValue(Group) == -1; }

std::int16_t ConstMCCtrlBlock::OptionalValue(std::int32_t Group) const {
    if (Group < 1 || Group > 5) return 0;
    return Int16(mcblock::kOptionalOn + 2 * static_cast<std::size_t>(Group - 1));
}

void MCCtrlBlock::SetInt16(std::size_t at, std::int16_t v) { PutInt16(w_ + at, v); }

void MCCtrlBlock::SetText(std::size_t at, std::string_view text, std::size_t chars) {
    const std::string units = text::Utf8ToUtf16Le(text);
    for (std::size_t i = 0; i < chars; ++i) {
        const std::size_t u = i * 2;
        // Both bytes of a unit must be present. Exactly 2 * chars bytes are written whatever the
        // text's length, so nothing of a longer earlier name remains.
        const bool have = u + 1 < units.size();
        w_[at + u] = have ? static_cast<std::uint8_t>(units[u]) : static_cast<std::uint8_t>(' ');
        w_[at + u + 1] = have ? static_cast<std::uint8_t>(units[u + 1]) : 0;
    }
}

void MCCtrlBlock::SetOptionalValue(std::int32_t Group, std::int16_t v) {
    if (Group < 1 || Group > 5) return;
    SetInt16(mcblock::kOptionalOn + 2 * static_cast<std::size_t>(Group - 1), v);
}

}  // namespace mvr
