#pragma once
// The fixed records of a channel's event list and their stored forms. Each record
// is written and read field by field, little-endian, without padding; fixed texts
// are kept as their raw single-byte (Windows-1252) characters so that a record
// read and written again is the same bytes.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "platform/files/BinaryFile.h"
#include "platform/files/FieldList.h"

namespace mvr {

// ChannelEventType
inline constexpr std::int32_t EventType_Note = 0;
inline constexpr std::int32_t EventType_QChord = 1;
inline constexpr std::int32_t EventType_Unused = 2;
inline constexpr std::int32_t EventType_PatchChange = 3;
inline constexpr std::int32_t EventType_Block = 4;
inline constexpr std::int32_t EventType_MCEvent = 5;
inline constexpr std::int32_t EventType_AudioClip = 6;

inline bool IsKnownEventType(std::int32_t type) { return type >= 0 && type <= 6; }

// One slot of a channel's event array. 23 bytes stored.
struct ChannelEvent {
    std::int32_t ID = 0;
    double StartTime = 0.0;
    std::uint8_t EventType = 0;
    std::int32_t DataIndex = 0;
    std::int16_t Valid = 0;  // -1 the slot holds an event, 0 free
    std::int32_t NextI = 0;  // next slot in start order, -1 after the last
};

// A note: also the per-key note of the key map. 10 bytes stored.
struct NoteData {
    std::uint8_t Note = 0;
    std::uint8_t Velocity = 0;
    double Length = 0.0;  // beats
};

// A QChord: a whole chord played from one key. 49 bytes stored.
struct QChordData {
    std::uint8_t Count = 0;          // notes in use, 1..6
    std::array<char, 10> Name{};     // Windows-1252, blank-padded
    std::uint8_t Octave = 0;         // 0 variable octave, else absolute notes
    std::int16_t Guitar = 0;         // non-zero: guitar voicing
    double Length = 0.0;             // beats
    std::uint8_t Root = 0;           // pitch class 0..11
    std::uint8_t ChordType = 0;      // 255: free notes
    std::array<std::uint8_t, 6> Notes{};
    std::uint8_t Repeat = 0;
    std::uint8_t Volume = 0;
    std::int16_t Picking = 0;
    std::int16_t PatternNumber = 0;
    std::uint8_t StepCount = 0;
    std::array<std::uint8_t, 10> Steps{};
    std::int16_t StepTime = 0;

    // The name as UTF-8, blanks kept.
    std::string NameText() const;
    // Sets the name from UTF-8, cut or padded with blanks to its 10 stored bytes.
    void SetNameText(const std::string& utf8);
    // The name moved to root r from root OldRoot (RenameChordRoot); a name that
    // starts with no note name is kept.
    void RenameRoot(std::int32_t r, std::int32_t OldRoot = -1);
};

// The 101 bytes a data block carries; nothing in the program interprets them.
using BlockPayload = std::array<std::uint8_t, 101>;

// A data block. 123 bytes stored.
struct EventBlock {
    std::int16_t Used = 0;  // -1 in use, 0 free
    std::array<char, 20> Name{};
    BlockPayload Payload{};
};

// A Music Creator event. 222 bytes stored; its meaning is the Music Creator's.
struct MCEventData {
    std::uint8_t ChordNote = 0;  // chord root, pitch class 0..11
    std::uint8_t ChordType = 0;
    double Length = 0.0;            // beats
    double PrePatternLength = 0.0;  // beats of a bass lead-in, 0 for none
    std::int16_t Used = 0;          // the event store's in-use mark (-1); the Music Creator carries it through
    std::uint8_t Style = 0;
    std::array<std::uint8_t, 201> CtrlData{};  // part settings; byte 0 repeats the chord root
};

// An audio clip. 20 bytes stored; its meaning is the audio tracks'.
struct AudioClipData {
    std::int16_t Used = 0;  // -1 while held by an event store
    std::int32_t LengthMS = 0;
    std::int32_t FadeInEndMS = 0;     // -1: no fade-in
    std::int32_t FadeOutStartMS = 0;  // -1: no fade-out
    std::int16_t Take = 0;
    std::int32_t FileN = 0;
};

inline constexpr int kChannelEventBytes = 23;
inline constexpr int kNoteDataBytes = 10;
inline constexpr int kQChordDataBytes = 49;
inline constexpr int kEventBlockBytes = 123;
inline constexpr int kMCEventDataBytes = 222;
inline constexpr int kAudioClipDataBytes = 20;

// The data an event carries, as the event list's operations take and give it:
// the address of a record of the event's type, or a patch change's patch index.
// An event of type 2 carries nothing.
using EventData = std::variant<std::monostate, std::int32_t, const NoteData*, const QChordData*,
                               const BlockPayload*, const MCEventData*, const AudioClipData*>;

// Stored field lists, in stored order.
template <class IO>
constexpr void Fields(IO& f, ChannelEvent& e) {
    f(e.ID);
    f(e.StartTime);
    f(e.EventType);
    f(e.DataIndex);
    f(io::Bool16{e.Valid});
    f(e.NextI);
}
template <class IO>
constexpr void Fields(IO& f, NoteData& n) {
    f(n.Note);
    f(n.Velocity);
    f(n.Length);
}
template <class IO>
constexpr void Fields(IO& f, QChordData& q) {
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
    f(q.Picking);
    f(q.PatternNumber);
    f(q.StepCount);
    f(q.Steps);
    f(q.StepTime);
}
template <class IO>
constexpr void Fields(IO& f, EventBlock& b) {
    f(io::Bool16{b.Used});
    f(b.Name);
    f(b.Payload);
}
template <class IO>
constexpr void Fields(IO& f, MCEventData& m) {
    f(m.ChordNote);
    f(m.ChordType);
    f(m.Length);
    f(m.PrePatternLength);
    f(io::Bool16{m.Used});
    f(m.Style);
    f(m.CtrlData);
}
template <class IO>
constexpr void Fields(IO& f, AudioClipData& a) {
    f(io::Bool16{a.Used});
    f(a.LengthMS);
    f(a.FadeInEndMS);
    f(a.FadeOutStartMS);
    f(a.Take);
    f(a.FileN);
}

static_assert(io::RecordBytes<ChannelEvent>() == kChannelEventBytes);
static_assert(io::RecordBytes<NoteData>() == kNoteDataBytes);
static_assert(io::RecordBytes<QChordData>() == kQChordDataBytes);
static_assert(io::RecordBytes<EventBlock>() == kEventBlockBytes);
static_assert(io::RecordBytes<MCEventData>() == kMCEventDataBytes);
static_assert(io::RecordBytes<AudioClipData>() == kAudioClipDataBytes);

// Stored forms. A reader reads exactly the record's bytes; on a short read the
// reader is marked failed and the fields read as zeros.
inline void WriteChannelEvent(io::BinaryWriter& w, const ChannelEvent& e) { io::WriteFields(w, e); }
inline ChannelEvent ReadChannelEvent(io::BinaryReader& r) { return io::ReadFields<ChannelEvent>(r); }
inline void WriteNoteData(io::BinaryWriter& w, const NoteData& n) { io::WriteFields(w, n); }
inline NoteData ReadNoteData(io::BinaryReader& r) { return io::ReadFields<NoteData>(r); }
inline void WriteQChordData(io::BinaryWriter& w, const QChordData& q) { io::WriteFields(w, q); }
inline QChordData ReadQChordData(io::BinaryReader& r) { return io::ReadFields<QChordData>(r); }
inline void WriteEventBlock(io::BinaryWriter& w, const EventBlock& b) { io::WriteFields(w, b); }
inline EventBlock ReadEventBlock(io::BinaryReader& r) { return io::ReadFields<EventBlock>(r); }
inline void WriteMCEventData(io::BinaryWriter& w, const MCEventData& m) { io::WriteFields(w, m); }
inline MCEventData ReadMCEventData(io::BinaryReader& r) { return io::ReadFields<MCEventData>(r); }
inline void WriteAudioClipData(io::BinaryWriter& w, const AudioClipData& a) { io::WriteFields(w, a); }
inline AudioClipData ReadAudioClipData(io::BinaryReader& r) { return io::ReadFields<AudioClipData>(r); }

// What a reader of a stored payload found. A damaged payload (truncated, or with
// a count, bound or link that the bytes cannot hold) is refused: `ok` is false
// and the object is left empty. Damage that can be mended without guessing
// (dropped events or points, rebuilt links, renumbered IDs) leaves `ok` true and
// is counted in `repaired`.
struct LoadResult {
    bool ok = true;
    std::int32_t repaired = 0;
    explicit operator bool() const { return ok; }
};

}  // namespace mvr
