#pragma once
// Small arrangements written straight into the Music Creator song's arrays, for
// the part-box hosting tests (lanes and events at chosen records).

#include <array>
#include <cstdint>
#include <initializer_list>

#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::test {

// Lane record Index in use: TrackID, style, main channel ID and display order.
inline MCChannelData& PutLane(std::size_t Index, std::int16_t TrackID, std::uint8_t Style, std::int32_t ChannelID = 0,
                              std::uint8_t DisplayOrder = 90) {
    if (MCSong.Channels.size() <= Index) MCSong.Channels.resize(Index + 1);
    MCChannelData& c = MCSong.Channels[Index];
    c = MCChannelData{};
    c.Used = -1;
    c.TrackID = TrackID;
    c.Style = Style;
    c.ChannelID = ChannelID;
    c.DisplayOrder = DisplayOrder;
    return c;
}

// Event record Index in use on TrackID from Start for Length beats, with its ID.
inline MCData& PutEvent(std::size_t Index, std::int16_t TrackID, float Start, float Length, std::int32_t ID) {
    if (MCSong.Events.size() <= Index) MCSong.Events.resize(Index + 1);
    MCData& e = MCSong.Events[Index];
    e = MCData{};
    e.Used = -1;
    e.TrackID = TrackID;
    e.StartTime = Start;
    e.Length = Length;
    e.ID = ID;
    return e;
}

// A piano or clean-guitar settings block (given its defaults) of free notes
// struck together, in the 201-byte field an event carries.
std::array<std::uint8_t, 201> ChordPartBlock(std::initializer_list<int> Notes);

}  // namespace mvr::test
