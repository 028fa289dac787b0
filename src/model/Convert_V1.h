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

// An event slot as stored: a ChannelEvent whose start is whole milliseconds.
struct ChannelEventV1 {
    std::int32_t ID = 0;
    std::int32_t StartMS = 0;
    std::uint8_t EventType = 0;
    std::int32_t DataIndex = 0;
    std::int16_t Valid = 0;
    std::int32_t NextI = 0;
};

template <class IO>
constexpr void Fields(IO& f, ChannelEventV1& e) {
    f(e.ID);
    f(e.StartMS);
    f(e.EventType);
    f(e.DataIndex);
    f(io::Bool16{e.Valid});
    f(e.NextI);
}
template <class IO>
constexpr void Fields(IO& f, NoteDataV1& n) {
    f(n.Note);
    f(n.Velocity);
    f(n.Length);
}
template <class IO>
constexpr void Fields(IO& f, QChordDataV1& q) {
    f(q.Count);
    f(q.Name);
    f(q.Octave);
    f(q.Guitar);
    f(q.Length);
    f(q.Root);
    f(q.ChordType);
    f(q.Notes);
    f(q.Repeat);
    f(q.Volume);
    f(q.StepCount);
    f(q.Steps);
    f(q.StepTime);
}

static_assert(io::RecordBytes<ChannelEventV1>() == kChannelEventV1Bytes);
static_assert(io::RecordBytes<NoteDataV1>() == kNoteDataV1Bytes);
static_assert(io::RecordBytes<QChordDataV1>() == kQChordDataV1Bytes);

// Milliseconds to beats at SongBPM.
double MillisecondsToBeatsAtSongTempo(std::int32_t ms);

// An event slot: a ChannelEvent whose start is stored as whole milliseconds;
// the start read is converted to beats.
ChannelEvent ReadChannelEventV1(io::BinaryReader& r);
inline NoteDataV1 ReadNoteDataV1(io::BinaryReader& r) { return io::ReadFields<NoteDataV1>(r); }
inline QChordDataV1 ReadQChordDataV1(io::BinaryReader& r) { return io::ReadFields<QChordDataV1>(r); }

// Fills NewNote from OldNote: the length becomes beats at SongBPM.
void Convert_NoteData_V1(const NoteDataV1& OldNote, NoteData& NewNote);
// Fills NewQChord from OldQChord: the length becomes beats at SongBPM; Picking
// and PatternNumber of NewQChord keep what they held.
void Convert_QChordData_V1(const QChordDataV1& OldQChord, QChordData& NewQChord);

}  // namespace mvr
