#pragma once
// The Music Creator song: the song key, the accompaniment events (MCData), the
// lanes they belong to (MCChannelData) and the chord ruler of one chord per
// four-beat bar (BarsData). The arranger window edits these arrays; the part
// players read them; the project file stores them in its "MusicCreator_Data"
// section (written in version 3, read in versions 1 to 3). Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/BinaryFile.h"
#include "platform/files/FieldList.h"

namespace mvr {

// One accompaniment event. 236 bytes stored.
struct MCData {
    std::int16_t Used = 0;  // -1 in use, 0 free
    float StartTime = 0.0f;  // beats
    float Length = 0.0f;     // beats
    std::int16_t Selected = 0;
    std::int16_t IsTemplate = 0;
    std::int16_t BarMoveFlag = 0;
    float BarMoveStart = 0.0f;
    float BarMoveLength = 0.0f;
    std::uint8_t ChannelIndex = 0;
    std::int32_t PlayLength = 0;
    std::int16_t TrackID = 0;
    std::int32_t ID = 0;
    std::array<std::uint8_t, 201> CtrlData{};  // the part's 200-byte settings block, then one unused byte
};

// One lane. 55 bytes stored.
struct MCChannelData {
    std::uint8_t DisplayOrder = 0;
    std::int16_t TrackID = 0;
    std::int32_t ChannelID = 0;
    std::array<char, 20> StyleName{};  // Windows-1252, blank-padded
    std::uint8_t InstanceN = 0;
    std::uint8_t Style = 0;
    std::int16_t Auto = 0;
    std::uint8_t PlayerSlot = 0;
    std::int16_t Used = 0;  // -1 in use
    std::array<std::uint8_t, 21> Reserved{};
};

// One bar of the chord ruler. 8 bytes stored.
struct BarsData {
    std::uint8_t ChordNote = 0;
    std::uint8_t ChordType = 0;
    std::int16_t HasChord = 0;  // -1 the bar has a chord
    std::int16_t BarMoveFlag = 0;
    std::int16_t Selected = 0;
};

inline constexpr int kMCDataBytes = 236;
inline constexpr int kMCChannelDataBytes = 55;
inline constexpr int kBarsDataBytes = 8;
inline constexpr int kMCCtrlBlockBytes = 200;

template <class IO>
constexpr void Fields(IO& f, MCData& d) {
    f(io::Bool16{d.Used});
    f(d.StartTime);
    f(d.Length);
    f(d.Selected);
    f(d.IsTemplate);
    f(d.BarMoveFlag);
    f(d.BarMoveStart);
    f(d.BarMoveLength);
    f(d.ChannelIndex);
    f(d.PlayLength);
    f(d.TrackID);
    f(d.ID);
    f(d.CtrlData);
}
template <class IO>
constexpr void Fields(IO& f, MCChannelData& c) {
    f(c.DisplayOrder);
    f(c.TrackID);
    f(c.ChannelID);
    f(c.StyleName);
    f(c.InstanceN);
    f(c.Style);
    f(c.Auto);
    f(c.PlayerSlot);
    f(io::Bool16{c.Used});
    f(c.Reserved);
}
template <class IO>
constexpr void Fields(IO& f, BarsData& b) {
    f(b.ChordNote);
    f(b.ChordType);
    f(io::Bool16{b.HasChord});
    f(b.BarMoveFlag);
    f(b.Selected);
}

static_assert(io::RecordBytes<MCData>() == kMCDataBytes);
static_assert(io::RecordBytes<MCChannelData>() == kMCChannelDataBytes);
static_assert(io::RecordBytes<BarsData>() == kBarsDataBytes);

struct MusicCreatorSong {
    std::int32_t KeyNote = 0;  // song key root 0..11
    std::int32_t KeyMode = 0;  // 0 major, other values minor
    std::vector<MCData> Events;
    std::vector<MCChannelData> Channels;
    std::vector<BarsData> Bars;
    std::int32_t pvUbound_BarsData = 30;  // the last bar in use
    std::int32_t IDCounter = -2147483647 - 1;  // the next event ID
    // The arranger's event-box creator IDs: one row per style (0..4), grown by the arranger.
    std::vector<std::array<std::int32_t, 6>> EventBoxCreatorIDs;
};

// The program's song.
extern MusicCreatorSong MCSong;

// The empty song of a new project: events 0..100 and lanes 0..5 all free, bars
// 0..100 without chords, IDs from -2147483648, C major; then the bars in use
// fitted to the song (a project without events: 0..10) with a forced redraw.
// The arranger window, when installed, resets its boxes before the fit and
// shows the new song after it.
void InitNewFileSettings();
// The new-project reset: the empty song, and an event-box creator table of 5
// rows by 6 columns, all 0.
void ResetMusicCreatorSong();

// The section at the 1-based Position. Writing (version 3) leaves the song as
// it is. A reader replaces the song only when its whole section could be read:
// every count and bound is checked against the bytes of the section, and a
// short or damaged section returns false with the song as it was. Version 1 also converts the older clean-guitar
// blocks and sets the style of the channels the lanes name (the channel table
// must be read first), at the current SongBPM.
bool WriteMusicCreatorData(io::BinaryWriter& FileNo, std::int64_t Position);
bool ReadMusicCreatorDataV3(io::BinaryReader& FileNo, std::int64_t Position);
bool ReadMusicCreatorDataV2(io::BinaryReader& FileNo, std::int64_t Position);
bool ReadMusicCreatorDataV1(io::BinaryReader& FileNo, std::int64_t Position);

// The records' stored forms.
inline void WriteMCData(io::BinaryWriter& w, const MCData& d) { io::WriteFields(w, d); }
inline MCData ReadMCData(io::BinaryReader& r) { return io::ReadFields<MCData>(r); }
inline void WriteMCChannelData(io::BinaryWriter& w, const MCChannelData& c) { io::WriteFields(w, c); }
inline MCChannelData ReadMCChannelData(io::BinaryReader& r) { return io::ReadFields<MCChannelData>(r); }
inline void WriteBarsData(io::BinaryWriter& w, const BarsData& b) { io::WriteFields(w, b); }
inline BarsData ReadBarsData(io::BinaryReader& r) { return io::ReadFields<BarsData>(r); }

}  // namespace mvr
