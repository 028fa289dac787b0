#pragma once
// The arranger's lanes (MCChannelData records) and the project channels bound to
// them: adding a lane for a style, free TrackIDs and instance numbers, the
// channel names, and the lane order. The dispatcher's messages a new lane sends
// are passed in (LaneSends), so this stays below the dispatcher; the program
// builds them over SendMsg (program/MCLaneMessages.h). Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::arranger {

// At most this many lanes: TrackIDs and instance numbers run from 0 to 50.
inline constexpr std::int32_t kMaxLanes = 51;
inline constexpr const char* kTooManyLanesMessage = "Can't create more than 51 Music Creator channels";

// "Drums", "Clean Guitar", "Distorted Guitar", "Bass Guitar", "Piano" by MCStyle.
extern const std::array<const char*, 5> StyleDisplayNames;

// The smallest 0..50 not used as TrackID by a lane in use; 0 when all are taken.
std::int32_t GetFreeTrackID();
// The smallest 0..50 not used as instance number by a lane in use of the style;
// 0 when all are taken.
std::int32_t GetFreeInstanceNumber(std::uint8_t Style);
// How many lanes are in use.
std::int32_t UsedLaneCount();
// The project channel's name of a lane: "MC " and the style name without its
// trailing blanks, then " " and InstanceN + 1 when InstanceN is above 0.
std::string LaneChannelName(const MCChannelData& Lane);

// The messages a new lane sends; each is called once, in the order of the
// members. AddChannel creates a MIDI project channel at the last list position
// without an undo step of its own, with the channel style byte (1 clean guitar,
// 2 distorted guitar, 3 bass, 4 drums and piano), and returns its ID or
// Const_NoValue (the dispatcher told the user already). SetPatch and SetPan
// record no undo step. DeleteChannel takes a new channel away again when its
// undo step could not be recorded.
struct LaneSends {
    std::function<std::int32_t(std::uint8_t ChannelStyle)> AddChannel;
    std::function<void(std::int32_t ChannelID, std::int32_t Patch)> SetPatch;
    std::function<void(std::int32_t ChannelID, std::int32_t Pan)> SetPan;
    std::function<void(std::int32_t ChannelID)> DeleteChannel;
};

enum class AddLaneOutcome {
    Added,
    DrumsExist,        // a second drums lane: refused without a message
    TooManyLanes,      // 51 lanes in use: refused with kTooManyLanesMessage
    ChannelTableFull,  // the dispatcher refused the channel (and said so)
    UndoFailed,        // the undo step could not be recorded: the channel was taken away
    BadStyle,          // a style outside 0..4: nothing happens
};
struct AddLaneResult {
    AddLaneOutcome Outcome = AddLaneOutcome::BadStyle;
    std::int32_t Record = -1;     // the lane's MCChannelData index when added
    std::int32_t ChannelID = -1;  // its project channel when added
};

// Adds a lane of Style and its project channel: a free record (the array grows
// by 10 when none is free), the channel through Sends.AddChannel, the undo step
// "add MC channel" (taken before the record is filled, so undoing it removes
// both), the record (order 90, style name, free instance and TrackID, in use,
// Auto on), the channel record's Music Creator flag (drums: output 9), the
// style's patch, pan, style byte and patch references, the channel's name
// (also in the main window's channel list), and the lanes renumbered. The
// window redraws afterwards. The caller checks the distorted-guitar limit first.
AddLaneResult AddMCChannel(std::uint8_t Style, const LaneSends& Sends);

// The lanes in use get orders 0, 1, 2, ... by their current orders, ties in
// record order.
void RenumberTrackOrder();
// The lane at record Index changes places with the one above (Up) or below
// (Down) and the lanes are renumbered. The top lane going up, the bottom lane
// going down, or a record not in use change nothing; returns whether the order
// changed (the window then redraws).
bool MoveLaneUp(std::int32_t Index);
bool MoveLaneDown(std::int32_t Index);

}  // namespace mvr::arranger
