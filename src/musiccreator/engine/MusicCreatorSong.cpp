/*
 * Holds the program's song and moves it to and from the project file's section, besides setting up
 * an empty one. The writer stores only the events in use, renumbered, followed by one blank
 * record. The three readers share ReadSection, which fills a temporary ReadSong, and Adopt, which
 * moves it into MCSong once the section has been read completely. Version 1 passes through
 * ConvertVersion1 between the two, which also writes to the channel table.
 */
#include "musiccreator/engine/MusicCreatorSong.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "model/Convert_V1.h"
#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MCStyles.h"

namespace mvr {

MusicCreatorSong MCSong;

namespace {

constexpr std::int32_t kFirstID = std::numeric_limits<std::int32_t>::min();
constexpr std::size_t kNewSongEvents = 101;
constexpr std::size_t kNewSongLanes = 6;
constexpr std::size_t kNewSongBars = 101;
constexpr std::int32_t kNewSongLastBar = 30;
constexpr std::size_t kV2Lanes = 16;

template <typename T>
void PutLE(std::uint8_t* p, T v) {
    using U = std::make_unsigned_t<T>;
    // Taken as unsigned so that the shifts of a negative value bring down plain bits: an int16 of
    // -2 becomes 0xFFFE and is stored as FE FF.
    const U u = static_cast<U>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}

template <typename T>
T GetLE(const std::uint8_t* p) {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
    return static_cast<T>(u);
}

// The song as read from a section, before it replaces the program's.
struct ReadSong {
    std::int32_t KeyMode = 0;
    std::int32_t KeyNote = 0;
    std::vector<MCData> Events;
    std::int32_t NextID = 0;
    std::vector<MCChannelData> Channels;
    std::vector<BarsData> Bars;
    std::int32_t LastBar = 0;
};

// Reads a section whose lane count is stored (version 3) or fixed at 16.
bool ReadSection(io::BinaryReader& r, std::int64_t Position, bool storedLaneCount, ReadSong& out) {
    if (!r.Seek(Position)) return false;
    out.KeyMode = r.ReadInt32();
    out.KeyNote = r.ReadInt32();
    const std::int32_t n = r.ReadInt32();
    // The section holds n + 1 records, the last being the writer's blank one. The extra 4 bytes
    // are the next ID that follows them. Checking both before the resize keeps a damaged count
    // from being allocated.
    if (!r.Ok() || n < 0 || !r.CanRead((static_cast<std::int64_t>(n) + 1) * kMCDataBytes + 4)) return false;
    out.Events.resize(static_cast<std::size_t>(n) + 1);
    for (MCData& d : out.Events) d = ReadMCData(r);
    out.NextID = r.ReadInt32();
    std::int64_t lanes = kV2Lanes;
    if (storedLaneCount) {
        const std::int32_t c = r.ReadInt32();
        if (!r.Ok() || c < 0) return false;
        // A last index, so even a stored 0 means one lane; this is why the writer puts out at
        // least one.
        lanes = static_cast<std::int64_t>(c) + 1;
    }
    // The extra 8 bytes are the two bar bounds read after the lanes.
    if (!r.CanRead(lanes * kMCChannelDataBytes + 8)) return false;
    out.Channels.resize(static_cast<std::size_t>(lanes));
    for (MCChannelData& c : out.Channels) c = ReadMCChannelData(r);
    const std::int32_t u = r.ReadInt32();
    const std::int32_t p = r.ReadInt32();
    // The writer writes all U + 1 bars; the reader reads those in use. A bar
    // array the section does not hold is damage (and would be allocated whole).
    if (!r.Ok() || u < 0 || p < -1 || p > u || !r.CanRead((static_cast<std::int64_t>(u) + 1) * kBarsDataBytes))
        return false;
    // Bars above p stay blank at full array size, and p = -1 reads none.
    out.Bars.assign(static_cast<std::size_t>(u) + 1, BarsData{});
    for (std::int32_t b = 0; b <= p; ++b) out.Bars[static_cast<std::size_t>(b)] = ReadBarsData(r);
    out.LastBar = p;
    return r.Ok();
}

void Adopt(ReadSong& s) {
    MCSong.KeyMode = s.KeyMode;
    MCSong.KeyNote = s.KeyNote;
    // The next ID must lie above every ID in use.
    std::int64_t next = s.NextID;
    // Kept in 64 bits because ID + 1 can pass the int32 range. With a stored next ID of 5 and a
    // used event of ID 9, the counter becomes 10; free records do not count.
    for (const MCData& d : s.Events)
        if (d.Used != 0 && d.ID >= next) next = static_cast<std::int64_t>(d.ID) + 1;
    MCSong.IDCounter = static_cast<std::int32_t>(std::min<std::int64_t>(next, std::numeric_limits<std::int32_t>::max()));
    MCSong.Events = std::move(s.Events);
    MCSong.Channels = std::move(s.Channels);
    MCSong.Bars = std::move(s.Bars);
    MCSong.pvUbound_BarsData = s.LastBar;
}

// A QChord as the settings block holds it in memory: the first generation's
// 52-byte form (length in milliseconds) and the current 60-byte form. The name
// is 10 UTF-16 characters at offset 1 in both.
constexpr std::size_t kQChordV1Image = 52;
constexpr std::size_t kQChordImage = mcblock::kChordImageBytes;

// Picks the fields out by byte offset, leaving Length in milliseconds for Convert_QChordData_V1.
// The name at bytes 1 to 20 is not taken over; the caller passes it on from the block itself.
QChordDataV1 QChordFromV1Image(const std::uint8_t* p) {
    QChordDataV1 q;
    q.Count = p[0];
    q.Octave = p[21];
    q.Guitar = GetLE<std::int16_t>(p + 22);
    q.Length = GetLE<std::int32_t>(p + 24);
    q.Root = p[28];
    q.ChordType = p[29];
    std::memcpy(q.Notes.data(), p + 30, 6);
    q.Repeat = p[36];
    q.Volume = p[37];
    q.StepCount = p[38];
    std::memcpy(q.Steps.data(), p + 39, 10);
    q.StepTime = GetLE<std::int16_t>(p + 50);
    return q;
}

// A clean-guitar block of the first generation in the current layout.
void ConvertCleanGuitarBlockV1(std::array<std::uint8_t, 201>& block) {
    // Built apart from the source because the new chord image is 8 bytes longer and would
    // overwrite fields not yet moved. Everything behind the chord shifts by those 8 bytes:
    // SpeedExp from 56 to 64, PickPattern from 57 to 65, PickPatternBase from 97 to 105. Bytes
    // from 145 on end up 0.
    std::array<std::uint8_t, 201> out{};
    std::memcpy(out.data(), block.data(), 4);
    QChordData chord;
    Convert_QChordData_V1(QChordFromV1Image(block.data() + 4), chord);
    mcblock::ChordToImage(chord, block.data() + 4 + 1, out.data() + 4);
    out[4 + kQChordImage] = block[4 + kQChordV1Image];                        // SpeedExp
    std::memcpy(out.data() + 65, block.data() + 4 + kQChordV1Image + 1, 40);  // PickPattern
    std::memcpy(out.data() + 105, block.data() + 4 + kQChordV1Image + 41, 40);  // PickPatternBase
    block = out;
}

void ConvertVersion1(ReadSong& s) {
    // Events name their lane only by TrackID, so the lanes are walked first to collect the tracks
    // whose blocks need converting.
    std::vector<std::int16_t> cleanLanes;
    for (MCChannelData& c : s.Channels) {
        if (c.Used == 0) continue;
        const std::int32_t m = GetChannelIndex(c.ChannelID);
        // Its track is not collected either, so the events on it keep their blocks as read.
        if (m < 0) continue;  // a lane of no channel: nothing to convert
        ChannelRecord& rec = ChannelTable[static_cast<std::size_t>(m)];
        if (c.Style == MCStyle_GuitarClean && cleanLanes.size() < 16) cleanLanes.push_back(c.TrackID);
        if (c.Style == MCStyle_GuitarDist) {
            rec.CustomInt[0] = 0;
            rec.CustomInt[1] = 0;
            c.Reserved[0] = 0;
            c.Reserved[1] = 0;
        }
        // The piano fallback goes to the channel only; the lane keeps the style it was read with.
        rec.Style = (c.Style == MCStyle_GuitarClean || c.Style == MCStyle_GuitarDist || c.Style == MCStyle_Bass)
                        ? c.Style
                        : static_cast<std::uint8_t>(MCStyle_Piano);
    }
    for (MCData& d : s.Events) {
        if (d.Used == 0) continue;
        if (std::find(cleanLanes.begin(), cleanLanes.end(), d.TrackID) == cleanLanes.end()) continue;
        ConvertCleanGuitarBlockV1(d.CtrlData);
    }
}

}  // namespace

void InitNewFileSettings() {
    MCSong.KeyNote = 0;
    MCSong.KeyMode = 0;
    MCSong.Events.assign(kNewSongEvents, MCData{});
    MCSong.Channels.assign(kNewSongLanes, MCChannelData{});
    MCSong.Bars.assign(kNewSongBars, BarsData{});
    MCSong.pvUbound_BarsData = kNewSongLastBar;
    MCSong.IDCounter = kFirstID;
    arranger::ArrangerHost* host = arranger::InstalledArrangerHost();
    if (host) host->ResetForNewSong();
    arranger::FitBarsToSong(true);
    if (host) host->ShowNewSong();
}

void ResetMusicCreatorSong() {
    InitNewFileSettings();
    // Set after InitNewFileSettings, so it replaces whatever the arranger's reset left in the
    // table.
    MCSong.EventBoxCreatorIDs.assign(5, std::array<std::int32_t, 6>{});
}

bool WriteMusicCreatorData(io::BinaryWriter& FileNo, std::int64_t Position) {
    FileNo.Seek(Position);
    FileNo.WriteInt32(MCSong.KeyMode);
    FileNo.WriteInt32(MCSong.KeyNote);
    // Counted ahead because the count is stored before the records. Both loops must test Used the
    // same way, or the count would not match what follows.
    std::int32_t n = 0;
    for (const MCData& d : MCSong.Events)
        if (d.Used == -1) ++n;
    FileNo.WriteInt32(n);
    std::int32_t k = 0;
    for (const MCData& d : MCSong.Events) {
        if (d.Used != -1) continue;
        MCData copy = d;
        // Renumbers a copy without gaps, leaving the song's own IDs alone. Three events in use get
        // -2147483648 to -2147483646, and the next ID written below is -2147483645.
        copy.ID = kFirstID + k++;
        WriteMCData(FileNo, copy);
    }
    // The reader expects n + 1 records, so without this blank one it would take the following
    // bytes for an event.
    WriteMCData(FileNo, MCData{});
    FileNo.WriteInt32(kFirstID + n);
    // The lane and bar arrays as the reader needs them: at least one lane, and
    // at least as many bars as are in use, whatever the song in memory holds
    // (a song never set up has empty arrays).
    const auto lanes = std::max<std::int32_t>(static_cast<std::int32_t>(MCSong.Channels.size()), 1);
    FileNo.WriteInt32(lanes - 1);
    for (std::int32_t c = 0; c < lanes; ++c)
        WriteMCChannelData(FileNo, static_cast<std::size_t>(c) < MCSong.Channels.size()
                                       ? MCSong.Channels[static_cast<std::size_t>(c)]
                                       : MCChannelData{});
    const std::int32_t lastBar = std::max(MCSong.pvUbound_BarsData, -1);
    // A song never set up has no bars but a last bar of 30, so 31 blank bars are written with both
    // bounds at 30. That satisfies the reader, which refuses a last bar above the array's bound.
    const std::int32_t bars = std::max({static_cast<std::int32_t>(MCSong.Bars.size()), lastBar + 1, 1});
    FileNo.WriteInt32(bars - 1);
    FileNo.WriteInt32(lastBar);
    // Bars past the last one in use are written blank even when memory still holds chords there.
    for (std::int32_t b = 0; b < bars; ++b)
        WriteBarsData(FileNo, b <= lastBar && static_cast<std::size_t>(b) < MCSong.Bars.size()
                                  ? MCSong.Bars[static_cast<std::size_t>(b)]
                                  : BarsData{});
    return true;
}

bool ReadMusicCreatorDataV3(io::BinaryReader& FileNo, std::int64_t Position) {
    ReadSong s;
    if (!ReadSection(FileNo, Position, true, s)) return false;
    Adopt(s);
    return true;
}

bool ReadMusicCreatorDataV2(io::BinaryReader& FileNo, std::int64_t Position) {
    ReadSong s;
    if (!ReadSection(FileNo, Position, false, s)) return false;
    Adopt(s);
    return true;
}

bool ReadMusicCreatorDataV1(io::BinaryReader& FileNo, std::int64_t Position) {
    ReadSong s;
    if (!ReadSection(FileNo, Position, false, s)) return false;
    // Runs only after the whole section was read, so a damaged one leaves the channel table alone
    // too.
    ConvertVersion1(s);
    Adopt(s);
    return true;
}

}  // namespace mvr
