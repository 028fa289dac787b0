#pragma once
// The push operations through which an edit records its undo step before it
// changes the project. The undo stacks implement this interface and install
// themselves at start-up; until something is installed the pushes do nothing
// (as while undo is not enabled). Callers use UndoPush below.
//
// A push either records its whole step or changes nothing: when a work file
// cannot be written, both stacks and the project's changed mark stay as they
// were, the user is told ("Can't write the undo file: " and the path) and the
// result says so. The edit that asked for the step must then not happen.

#include <array>
#include <cstdint>
#include <string>

namespace mvr {

// Item kinds that callers pass with UndoPushKind::Item.
inline constexpr std::int32_t UndoKind_ChannelAdded = 6;
inline constexpr std::int32_t UndoKind_ChannelRemoved = 7;

// What a step holds. Index and Param mean what the comment says; unnamed ones are unused.
enum class UndoPushKind : std::uint8_t {
    ChannelEvents,     // Index: table slot
    MusicCreator,      //
    TempoMap,          //
    SongAndMC,         // the Music Creator, every channel's events and the output curves
    ChannelAdded,      // Index: channel ID (with the Music Creator)
    ChannelRemoved,    // Index: channel ID (with the Music Creator and the curves)
    ChannelFX,         // Index: effect slot
    Item,              // Index: table slot; Param: the item kind (UndoClass.h)
    ChannelAndMaps,    // Index: table slot (with every curve)
    AllChannels,       // every channel's events and every curve
    AllChannelsAndMC,  // the same and the Music Creator
    ChannelRecord,     // Index: table slot
    ChannelVolume,     // Index: table slot: its volume curve (the output's, or an audio channel's own) and its record
    VolumeMap,         // Index: output
    AudioCurve,        // Index: channel ID; Param: 0 volume, 1 pan
    ChannelName,       // Index: table slot
    PanMap,            // Index: output: its pan curve and the record of the first channel on it
};
inline constexpr std::size_t kUndoPushKinds = 17;

// The name of a kind, and which of Index and Param it reads.
struct UndoPushKindInfo {
    const char* Name;
    bool UsesIndex;
    bool UsesParam;
};
const UndoPushKindInfo& DescribeUndoPush(UndoPushKind What);

struct UndoPushRequest {
    UndoPushKind What;
    std::string Caption;
    std::int32_t Index = 0;
    std::int32_t Param = 0;
};

struct UndoPushResult {
    bool Recorded = true;
    std::string File;   // the work file that could not be written
    std::string Error;  // what the file system said
    explicit operator bool() const { return Recorded; }
};

inline constexpr const char* kUndoFileErrorMessage = "Can't write the undo file: ";

class UndoPushTarget {
public:
    virtual ~UndoPushTarget() = default;
    virtual UndoPushResult Push(const UndoPushRequest& Request) = 0;
    // Drops the newest step (an edit that turned out not to happen).
    virtual void PopUndoStep() = 0;
};

// Installs the target (not owned; nullptr: pushes do nothing). Returns the previous one.
UndoPushTarget* InstallUndoPushTarget(UndoPushTarget* target);
// The installed target; nullptr when none is.
UndoPushTarget* InstalledUndoPushTarget();

// Records a step through the installed target; a step that nothing records counts as recorded.
UndoPushResult UndoPush(UndoPushKind What, const std::string& Caption, std::int32_t Index = 0, std::int32_t Param = 0);
void PopUndoStep();

}  // namespace mvr
