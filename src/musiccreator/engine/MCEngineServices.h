#pragma once
// What the accompaniment engine reaches outside itself: where its players' live
// notes go, the recording keyboard display, and the Music Creator window's
// hidden part editors and "Scroll on Playback" box. The program installs them
// at start-up; the window installs its own as it loads.

#include <cstdint>
#include <functional>

#include "base/ServiceHooks.h"

namespace mvr {

// Where the part players' live notes go: by channel-table slot (drums) or by
// output number (the others), each with the player's record mode as IsLive.
class MCNoteBridge {
public:
    virtual ~MCNoteBridge() = default;
    virtual void ChannelNoteOn(std::int32_t ChannelIndex, std::int32_t Note, std::int32_t Velocity, bool IsLive) = 0;
    virtual void ChannelNoteOff(std::int32_t ChannelIndex, std::int32_t Note, std::int32_t Velocity, bool IsLive) = 0;
    virtual void OutNoteOn(std::int32_t OutputNumber, std::int32_t Note, std::int32_t Velocity, bool IsLive) = 0;
    virtual void OutNoteOff(std::int32_t OutputNumber, std::int32_t Note, std::int32_t Velocity, bool IsLive) = 0;
};
// The bridge in use: the program's output bridge unless another is set.
MCNoteBridge& MCNotes();
// nullptr: the program's output bridge again. Returns the one set before.
MCNoteBridge* SetMCNoteBridge(MCNoteBridge* Bridge);

struct MCEngineServices {
    // Marks (Shown) or unmarks a note on the recording keyboard display
    // (unset: nothing is shown).
    std::function<void(std::int32_t Note, bool Shown)> ShowKeyNote;
    // Tells the arranger that blocks its hidden part editors report from now on
    // belong to no song event (unset: there is no arranger to tell).
    std::function<void()> Set_Safe_MCCtrlInternalData_EventI;
    // Passes a 200-byte block through the arranger's hidden part editor of a
    // style (load, update view, copy its block back). Unset: the block is left
    // as it is.
    std::function<void(std::int32_t Style, std::uint8_t* Block)> PassThroughPartEditor;
    // Whether the Music Creator window's "Scroll on Playback" box is not clear
    // (unset: no window, false).
    std::function<bool()> ScrollOnPlayback;
};

inline constexpr auto kMCEngineHooks = hooks::List(
    hooks::Hook("ShowKeyNote", &MCEngineServices::ShowKeyNote),
    hooks::Hook("Set_Safe_MCCtrlInternalData_EventI", &MCEngineServices::Set_Safe_MCCtrlInternalData_EventI),
    hooks::Hook("PassThroughPartEditor", &MCEngineServices::PassThroughPartEditor),
    hooks::Hook("ScrollOnPlayback", &MCEngineServices::ScrollOnPlayback));
static_assert(hooks::ListsEveryMember<MCEngineServices>(kMCEngineHooks), "list every member of MCEngineServices");
MCEngineServices& MCEngineHooks();

}  // namespace mvr
