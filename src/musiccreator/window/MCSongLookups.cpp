/*
 * Plain scans and a bounds-checked access over the global song's arrays, in which a record with
 * Used at 0 counts as absent. Results are positions in the whole array, free records included.
 */
#include "musiccreator/window/MCSongLookups.h"

namespace mvr {

MCData* UsedEventAt(std::int32_t EventI) {
    // The sign is tested first, because a negative index cast to size_t would become a huge
    // number.
    if (EventI < 0 || static_cast<std::size_t>(EventI) >= MCSong.Events.size()) return nullptr;
    MCData& e = MCSong.Events[static_cast<std::size_t>(EventI)];
    return e.Used != 0 ? &e : nullptr;
}

std::int32_t EventWithID(std::int32_t ID) {
    for (std::size_t i = 0; i < MCSong.Events.size(); ++i)
        if (MCSong.Events[i].Used != 0 && MCSong.Events[i].ID == ID) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t LaneOfTrack(std::int32_t TrackID) {
    for (std::size_t i = 0; i < MCSong.Channels.size(); ++i)
        if (MCSong.Channels[i].Used != 0 && MCSong.Channels[i].TrackID == TrackID) return static_cast<std::int32_t>(i);
    return -1;
}

}  // namespace mvr
