/*
 * Turns a click on empty canvas into a song change: a new event on the lane under the pointer, or
 * the clipboard's events pasted at the clicked bar. Both commands first convert X to a whole beat
 * and leave before recording an undo step when that fails. Adding also refreshes the lane layout,
 * looks for room on the lane and gives the new event its chord. The song is changed only after the
 * undo step has been recorded.
 */
#include "musiccreator/window/BarCommands.h"

#include <algorithm>

#include "model/UndoPush.h"
#include "musiccreator/engine/ArrangerClipboard.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::arranger {

namespace {

constexpr std::uint8_t kRecomputeForChord = 255;
// The shortest room "Add new event" fills, and the room it takes without a next event.
constexpr double kLeastRoom = 1.0 / 16.0;
constexpr double kRoomWithoutNext = 100.0;
// The lane search's first best distance.
constexpr std::int32_t kFarAway = 1000000;

// The lane record whose top lies nearest at or above Y; -1 when none.
std::int32_t LaneAbove(std::int32_t Y, const MCCanvasLayout& Layout) {
    std::int32_t best = kFarAway;
    std::int32_t lane = -1;
    for (std::size_t i = 0; i < MCSong.Channels.size(); ++i) {
        const MCChannelData& c = MCSong.Channels[i];
        // A lane without a place on the canvas (damaged project) takes no click.
        if (c.Used == 0 || Layout.PlacedLane(c.TrackID) != static_cast<std::int32_t>(i)) continue;
        // A lane has no lower limit here, so a click below the last lane goes to that lane. With
        // tops 0 and 154, Y = 160 gives distances 160 and 6, and the second lane is taken.
        const std::int32_t d = Y - Layout.TrackTop[static_cast<std::size_t>(c.TrackID)];
        if (d >= 0 && d < best) {
            best = d;
            lane = static_cast<std::int32_t>(i);
        }
    }
    return lane;
}

}  // namespace

// --- The free-space menu ---------------------------------------------------------------------

std::optional<std::int32_t> BeatUnderX(std::int32_t X, const MCTimeScale& Scale) {
    if (Scale.PixelsPerBeat <= 0 || X < 0) return std::nullopt;
    // Integer division drops the part of the beat before the pointer: at 24 pixels per beat and
    // view start 8, X = 50 gives 2 + 8 = beat 10.
    return X / Scale.PixelsPerBeat + Scale.ViewStartBeat;
}

AddEventAnswer AddEventOnFreeSpace(std::int32_t X, std::int32_t Y, const MCTimeScale& Scale, double NewEventLength,
                                   MCCanvasLayout& Layout) {
    AddEventAnswer answer;
    const std::optional<std::int32_t> beat = BeatUnderX(X, Scale);
    if (!beat) return answer;
    // LaneAbove reads TrackTop and the placed lanes, so both must match the song's present lanes.
    Layout.View_UpdateTrackLayout();
    const std::int32_t lane = LaneAbove(Y, Layout);
    if (lane < 0) return answer;
    if (!UndoPush(UndoPushKind::MusicCreator, kAddEventCaption)) return answer;
    // From here the undo step exists. NoRoom stands unless an event is really added, also when
    // AddMCEvent gives a negative index.
    answer.Outcome = AddEventOutcome::NoRoom;
    const std::int16_t track = MCSong.Channels[static_cast<std::size_t>(lane)].TrackID;
    const double T = *beat;
    bool covered = false;
    double room = kRoomWithoutNext;
    for (const MCData& d : MCSong.Events) {
        if (d.Used == 0 || d.TrackID != track) continue;
        const double start = d.StartTime;
        // The end is exclusive: an event at 8 with length 4 covers beats 8 to 11, and beat 12 is
        // free.
        if (start <= T && T < start + static_cast<double>(d.Length)) {
            covered = true;
            break;
        }
        if (start > T) room = std::min(room, start - T);
    }
    if (!covered && room >= kLeastRoom) {
        // With T = 8, the next event at 10 and a NewEventLength of 4, room is 2 and the new event
        // gets length 2.
        const double length = std::min(room, NewEventLength);
        const std::int32_t e = AddMCEvent(lane, static_cast<float>(T), static_cast<float>(length));
        if (e >= 0) {
            MCData& d = MCSong.Events[static_cast<std::size_t>(e)];
            // Four beats make a bar, so beat 9 lies in bar 2. A beat past the bar array, or a bar
            // without a chord, falls back to the song's key.
            const std::int32_t bar = *beat / 4;
            if (bar >= 0 && bar < static_cast<std::int32_t>(MCSong.Bars.size()) &&
                MCSong.Bars[static_cast<std::size_t>(bar)].HasChord != 0) {
                d.CtrlData[mcblock::kChordNote] = MCSong.Bars[static_cast<std::size_t>(bar)].ChordNote;
                d.CtrlData[mcblock::kChordType] = MCSong.Bars[static_cast<std::size_t>(bar)].ChordType;
            } else {
                d.CtrlData[mcblock::kChordNote] = static_cast<std::uint8_t>(std::clamp(MCSong.KeyNote, 0, 11));
                d.CtrlData[mcblock::kChordType] = MCSong.KeyMode == 0 ? 0 : 1;
            }
            d.CtrlData[mcblock::kRecompute] = kRecomputeForChord;
            answer = {AddEventOutcome::Added, e};
            if (ArrangerHost* host = InstalledArrangerHost()) host->Update_View();
        }
    }
    FitBarsToSong(false);
    return answer;
}

std::int32_t FreeSpace_Paste(std::int32_t X, const MCTimeScale& Scale) {
    if (ArrangerClipboard().ClipboardKind != ClipboardKind_Events) return -1;
    const std::optional<std::int32_t> beat = BeatUnderX(X, Scale);
    if (!beat) return -1;
    if (!UndoPush(UndoPushKind::MusicCreator, kPasteCaption)) return -1;
    // PasteEvents takes a bar, not a beat: a click on beat 9 passes bar 2.
    return PasteEvents(*beat / 4);
}

}  // namespace mvr::arranger
