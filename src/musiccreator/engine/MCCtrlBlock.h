#pragma once
// The settings block of one accompaniment part: 200 bytes moved as one raw image
// between the part editors, the song's events, the channels' events and the
// players. Its fields sit at fixed offsets (the same in memory and in files):
// four common bytes, then a layout of the part's style. Texts are UTF-16LE,
// blank-padded, and read trimmed of blanks. Bytes a style does not name are
// carried through untouched. This is the one place that knows the offsets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/EventRecords.h"

namespace mvr {

// The 201-byte field that carries a block (its last byte is never used).
using MCBlockField = std::array<std::uint8_t, 201>;

namespace mcblock {
inline constexpr std::size_t kBytes = 200;
// Common to every style.
inline constexpr std::size_t kChordNote = 0;
inline constexpr std::size_t kChordType = 1;
inline constexpr std::size_t kInitialised = 2;  // 0: the editor fills its defaults
inline constexpr std::size_t kRecompute = 3;    // 255: the editor recomputes root and type
// Drums.
inline constexpr std::size_t kPatternSet = 4;
inline constexpr std::size_t kPatternName = 6;  // 40 characters
inline constexpr std::size_t kOptionalOn = 86;  // 5 x int16, groups 1..5
// Clean guitar and piano.
inline constexpr std::size_t kChord = 4;  // the 60-byte QChord image
inline constexpr std::size_t kChordImageBytes = 60;
inline constexpr std::size_t kSpeedExp = 64;
inline constexpr std::size_t kPickPattern = 65;      // 20 characters
inline constexpr std::size_t kPickPatternBase = 105;  // 20 characters
// Distorted guitar.
inline constexpr std::size_t kRiffName = 4;  // 40 characters
inline constexpr std::size_t kRiffSet = 84;
inline constexpr std::size_t kOctave = 88;
// Bass.
inline constexpr std::size_t kFillName = 4;  // 40 characters
inline constexpr std::size_t kFillSet = 84;
inline constexpr std::size_t kPreName = 88;  // 40 characters
inline constexpr std::size_t kPreSet = 168;
inline constexpr std::size_t kKeyRoot = 170;

inline constexpr std::size_t kNameChars = 40;
inline constexpr std::size_t kPickPatternChars = 20;

// The QChord image of a clean-guitar block (count, UTF-16 name, octave, voicing
// flag, length, root, type, notes, repeat, volume, picking, pattern number,
// steps, step time) to and from the record.
QChordData ChordFromImage(const std::uint8_t* image);
void ChordToImage(const QChordData& chord, std::uint8_t* image);
// As above with the image's 20 name bytes taken as they are (UTF-16LE).
void ChordToImage(const QChordData& chord, const std::uint8_t* utf16Name, std::uint8_t* image);
}  // namespace mcblock

// Read access to a block.
class ConstMCCtrlBlock {
public:
    explicit ConstMCCtrlBlock(const std::uint8_t* bytes) : p_(bytes) {}
    explicit ConstMCCtrlBlock(const MCBlockField& field) : p_(field.data()) {}

    std::uint8_t Byte(std::size_t at) const { return p_[at]; }
    std::int16_t Int16(std::size_t at) const {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p_[at] | (p_[at + 1] << 8)));
    }
    // `chars` UTF-16LE characters from `at`, as UTF-8 with the blanks at both ends removed.
    std::string Text(std::size_t at, std::size_t chars) const;

    std::uint8_t ChordNote() const { return p_[mcblock::kChordNote]; }
    std::uint8_t ChordType() const { return p_[mcblock::kChordType]; }
    std::uint8_t Initialised() const { return p_[mcblock::kInitialised]; }
    std::uint8_t Recompute() const { return p_[mcblock::kRecompute]; }

    std::int16_t PatternSet() const { return Int16(mcblock::kPatternSet); }
    std::string PatternName() const { return Text(mcblock::kPatternName, mcblock::kNameChars); }
    // Group 1..5; true when its value is -1.
    bool OptionalOn(std::int32_t Group) const;
    std::int16_t OptionalValue(std::int32_t Group) const;

    QChordData Chord() const { return mcblock::ChordFromImage(p_ + mcblock::kChord); }
    std::uint8_t SpeedExp() const { return p_[mcblock::kSpeedExp]; }
    std::string PickPattern() const { return Text(mcblock::kPickPattern, mcblock::kPickPatternChars); }
    std::string PickPatternBase() const { return Text(mcblock::kPickPatternBase, mcblock::kPickPatternChars); }

    std::string RiffName() const { return Text(mcblock::kRiffName, mcblock::kNameChars); }
    std::int16_t RiffSet() const { return Int16(mcblock::kRiffSet); }
    std::uint8_t Octave() const { return p_[mcblock::kOctave]; }

    std::string FillName() const { return Text(mcblock::kFillName, mcblock::kNameChars); }
    std::int16_t FillSet() const { return Int16(mcblock::kFillSet); }
    std::string PreName() const { return Text(mcblock::kPreName, mcblock::kNameChars); }
    std::int16_t PreSet() const { return Int16(mcblock::kPreSet); }
    std::uint8_t KeyRoot() const { return p_[mcblock::kKeyRoot]; }

protected:
    const std::uint8_t* p_;
};

// Read and write access to a block.
class MCCtrlBlock : public ConstMCCtrlBlock {
public:
    explicit MCCtrlBlock(std::uint8_t* bytes) : ConstMCCtrlBlock(bytes), w_(bytes) {}
    explicit MCCtrlBlock(MCBlockField& field) : ConstMCCtrlBlock(field.data()), w_(field.data()) {}

    void SetByte(std::size_t at, std::uint8_t v) { w_[at] = v; }
    void SetInt16(std::size_t at, std::int16_t v);
    // `text` as `chars` UTF-16LE characters from `at`, blank-filled and cut.
    void SetText(std::size_t at, std::string_view text, std::size_t chars);

    void SetChordNote(std::uint8_t v) { w_[mcblock::kChordNote] = v; }
    void SetChordType(std::uint8_t v) { w_[mcblock::kChordType] = v; }
    void SetInitialised(std::uint8_t v) { w_[mcblock::kInitialised] = v; }
    void SetRecompute(std::uint8_t v) { w_[mcblock::kRecompute] = v; }

    void SetPatternSet(std::int16_t v) { SetInt16(mcblock::kPatternSet, v); }
    void SetPatternName(std::string_view v) { SetText(mcblock::kPatternName, v, mcblock::kNameChars); }
    void SetOptionalValue(std::int32_t Group, std::int16_t v);

    void SetChord(const QChordData& chord) { mcblock::ChordToImage(chord, w_ + mcblock::kChord); }
    void SetSpeedExp(std::uint8_t v) { w_[mcblock::kSpeedExp] = v; }
    void SetPickPattern(std::string_view v) { SetText(mcblock::kPickPattern, v, mcblock::kPickPatternChars); }
    void SetPickPatternBase(std::string_view v) { SetText(mcblock::kPickPatternBase, v, mcblock::kPickPatternChars); }

    void SetRiffName(std::string_view v) { SetText(mcblock::kRiffName, v, mcblock::kNameChars); }
    void SetRiffSet(std::int16_t v) { SetInt16(mcblock::kRiffSet, v); }
    void SetOctave(std::uint8_t v) { w_[mcblock::kOctave] = v; }

    void SetFillName(std::string_view v) { SetText(mcblock::kFillName, v, mcblock::kNameChars); }
    void SetFillSet(std::int16_t v) { SetInt16(mcblock::kFillSet, v); }
    void SetPreName(std::string_view v) { SetText(mcblock::kPreName, v, mcblock::kNameChars); }
    void SetPreSet(std::int16_t v) { SetInt16(mcblock::kPreSet, v); }
    void SetKeyRoot(std::uint8_t v) { w_[mcblock::kKeyRoot] = v; }

private:
    std::uint8_t* w_;
};

}  // namespace mvr
