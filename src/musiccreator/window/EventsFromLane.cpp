/*
 * Copies the events of one lane into another, bar by bar, as new events that carry over the start,
 * the chord and as much of the length as fits before the target lane's next event. The source is
 * given by its position among the lanes in use, the target by its record index, and both are
 * turned into track IDs to match events. The undo step is recorded before the first event is
 * added.
 */
#include "musiccreator/window/EventsFromLane.h"

#include <cmath>
#include <optional>
#include <vector>

#include "model/UndoPush.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::arranger {

namespace {

constexpr float kShortestCopy = 0.5f;
constexpr std::uint8_t kRecomputeForChord = 255;

// The lane record of the SelI-th lane in use, counted in record order; 0 when none.
std::size_t SourceLane(std::int32_t SelI) {
    std::int32_t n = 0;
    for (std::size_t i = 0; i < MCSong.Channels.size(); ++i) {
        // Unused records do not count: with records 0, 2 and 3 in use, SelI 1 yields record 2.
        if (MCSong.Channels[i].Used == 0) continue;
        if (n == SelI) return i;
        ++n;
    }
    return 0;
}

// The start of the target lane's next event: the earliest used one starting at or after Time.
std::optional<float> NextStart(std::int16_t TrackID, float Time) {
    // The comparison includes Time itself, so an event of the target at the same start leaves no
    // room. Copying a lane onto itself therefore adds nothing, as each event finds its own start.
    std::optional<float> next;
    for (const MCData& d : MCSong.Events)
        if (d.Used != 0 && d.TrackID == TrackID && d.StartTime >= Time && (!next || d.StartTime < *next))
            next = d.StartTime;
    return next;
}

}  // namespace

std::int32_t AddEventsFromLane(std::int32_t SelI, std::int32_t TargetChannelI, std::int32_t AddEventsMode) {
    if (SelI == kListCancelled) return -1;
    if (TargetChannelI < 0 || static_cast<std::size_t>(TargetChannelI) >= MCSong.Channels.size() ||
        MCSong.Channels[static_cast<std::size_t>(TargetChannelI)].Used == 0)
        return -1;
    if (!UndoPush(UndoPushKind::MusicCreator, "Add events from channel")) return -1;
    const std::int16_t source = MCSong.Channels[SourceLane(SelI)].TrackID;
    const std::int16_t target = MCSong.Channels[static_cast<std::size_t>(TargetChannelI)].TrackID;
    // Read once, so bars gained while copies are added do not lengthen the loop.
    const std::int32_t lastBar = MCSong.pvUbound_BarsData;
    std::int32_t added = 0;
    for (std::int32_t k = 0; k <= lastBar && k < static_cast<std::int32_t>(MCSong.Bars.size()); ++k) {
        if (AddEventsMode != kAddEventsAllBars && MCSong.Bars[static_cast<std::size_t>(k)].Selected == 0) continue;
        // Bar 3 covers beats 12 up to but not including 16; an event at 16 belongs to bar 4 and is
        // not taken twice.
        const float from = 4.0f * static_cast<float>(k);
        const float to = from + 4.0f;
        // The array may grow while copies are added: events are taken by index.
        for (std::size_t i = 0; i < MCSong.Events.size(); ++i) {
            const MCData& L = MCSong.Events[i];
            if (L.Used == 0 || L.TrackID != source || !(L.StartTime >= from && L.StartTime < to)) continue;
            // The values are taken out now because adding an event may reallocate the array and
            // leave L dangling.
            const float start = L.StartTime;
            float length = L.Length;
            const std::uint8_t chordNote = L.CtrlData[mcblock::kChordNote];
            const std::uint8_t chordType = L.CtrlData[mcblock::kChordType];
            if (!Track_CanStartAt(start, target, false)) continue;
            // With a start of 8, a length of 4 and the next event at 10, the copy gets length 2.
            if (const std::optional<float> next = NextStart(target, start); next && *next - start < length)
                length = *next - start;
            if (!(length >= kShortestCopy)) continue;
            // Called with true only once the length has passed, so a copy that is too short never
            // gets this far.
            Track_CanStartAt(start, target, true);
            const std::int32_t copy = AddMCEvent(TargetChannelI, start, length);
            if (copy < 0) continue;
            // Looked up by index after the add, since references from before it may be invalid.
            MCData& c = MCSong.Events[static_cast<std::size_t>(copy)];
            c.CtrlData[mcblock::kChordNote] = chordNote;
            c.CtrlData[mcblock::kChordType] = chordType;
            c.CtrlData[mcblock::kRecompute] = kRecomputeForChord;
            ++added;
        }
    }
    if (ArrangerHost* host = InstalledArrangerHost()) host->Update_View();
    return added;
}

}  // namespace mvr::arranger
