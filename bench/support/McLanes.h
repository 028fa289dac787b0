#pragma once
// The Music Creator window benchmarks' lanes: a new song's settings with one
// lane of each kind (drums, clean guitar, distorted guitar, bass, piano), each
// on a channel the project does not hold, so the rows show no values.

#include <cstring>

#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::bench {

inline constexpr int kMcLanes = 5;

inline void AddMcLanes() {
    InitNewFileSettings();
    const char* names[kMcLanes] = {"Drums", "Clean Guitar", "Distorted Guitar", "Bass Guitar", "Piano"};
    for (int i = 0; i < kMcLanes; ++i) {
        MCChannelData& c = MCSong.Channels[static_cast<std::size_t>(i)];
        c.Used = -1;
        c.Style = static_cast<std::uint8_t>(i);
        c.TrackID = static_cast<std::int16_t>(i);
        c.DisplayOrder = static_cast<std::uint8_t>(i);
        c.ChannelID = 1000 + i;
        c.StyleName.fill(' ');
        std::memcpy(c.StyleName.data(), names[i], std::strlen(names[i]));
    }
}

}  // namespace mvr::bench
