#pragma once
// Records of the program's first generation, whose times and lengths are in
// milliseconds, and their conversion into the current records (beats at the
// project tempo SongBPM, so callers set the tempo before converting).

#include <array>
#include <cstdint>

#include "model/EventRecords.h"
#include "platform/files/BinaryFile.h"

namespace mvr {

// 6 bytes stored.
struct NoteDataV1 {
    std::uint8_t Note = 0;
    std::uint8_t Velocity = 0;
    std::int32_t Length = 0;  // milliseconds
};

// 41 bytes stored: a QChordData without picking and pattern number, its length
// in milliseconds.
struct QChordDataV1 {
    std::uint8_t Count = 0;
    std::array<char, 10> Name{};
    std::uint8_t Octave = 0;
    std::int16_t Guitar = 0;
    std::int32_t Length = 0;  // milliseconds
    std::uint8_t Root = 0;
    std::uint8_t ChordType = 0;
    std::array<std::uint8_t, 6> Notes{};
    std::uint8_t Repeat = 0;
    std::uint8_t Volume = 0;
    std::uint8_t StepCount = 0;
    std::array<std::uint8_t, 10> Steps{};
    std::int16_t StepTime = 0;
};

inline constexpr int kChannelEventV1Bytes = 19;
inline constexpr int kNoteDataV1Bytes = 6;
inline constexpr int kQChordDataV1Bytes = 41;

// Milliseconds to beats at SongBPM.
double MillisecondsToBeatsAtSongTempo(std::int32_t ms);

// An event slot: a ChannelEvent whose start is stored as whole milliseconds;
// the start read is converted to beats.
ChannelEvent ReadChannelEventV1(io::BinaryReader& r);
NoteDataV1 ReadNoteDataV1(io::BinaryReader& r);
QChordDataV1 ReadQChordDataV1(io::BinaryReader& r);

// Fills NewNote from OldNote: the length becomes beats at SongBPM.
void Convert_NoteData_V1(const NoteDataV1& OldNote, NoteData& NewNote);
// Fills NewQChord from OldQChord: the length becomes beats at SongBPM; Picking
// and PatternNumber of NewQChord keep what they held.
void Convert_QChordData_V1(const QChordDataV1& OldQChord, QChordData& NewQChord);

}  // namespace mvr
