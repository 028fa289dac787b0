#pragma once
// Rendering of the MIDI channels into the event lists the event player plays: one
// list per MIDI channel in use, in channel-table order, then the Music Creator's
// lists. Each list opens with its header record (the channel's slot) and is handed
// over with a closing record (RenderEvent.h). After the header the records follow
// in the order they were appended, so a note's off record follows its on record.
// Rendering changes nothing in the model; patch-change events are also sent to
// their output at once. Main thread only.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/ServiceHooks.h"
#include "platform/eventplayer/RenderEvent.h"

namespace mvr {

// One list of RenderEvent records. Room for 201 records at first, 200 more each
// time an append finds it full.
class Render_MidiEventColClass {
public:
    static constexpr std::int32_t kFirstRoom = 201;
    static constexpr std::int32_t kRoomStep = 200;

    std::int32_t TotalEvents() const { return static_cast<std::int32_t>(events_.size()); }
    // The records the list has room for before it grows again.
    std::int32_t Room() const;

    void AddEvent(std::int16_t Channel, double Time, std::int16_t Note, std::int16_t Value);
    // Makes room in memory for this many records in all, ahead of appending them
    // (Room() still counts as the list grows).
    void Reserve(std::int32_t Records) { events_.reserve(static_cast<std::size_t>(std::max(Records, 0))); }
    // Appends the closing record and hands the list to the event player as list
    // ListNumber (AddEvents), or as the replacement of a playing list
    // (Channel_UpdateModded). The player's answer.
    bool CopyDataToDll(std::int32_t ListNumber);
    bool CopyDataToDll_ModdedChannel(std::int32_t ListNumber);
    // Reads record Index back; false, the out values unchanged, outside the list.
    bool GetEvent(std::int32_t Index, std::int16_t& Channel, double& Time, std::int16_t& Note,
                  std::int16_t& Value) const;

    const std::vector<RenderEvent>& Records() const { return events_; }

private:
    std::vector<RenderEvent> events_;
};

// Appends one record; Channel, Note and Value are narrowed to 16 bits.
void AddRenderEvent(Render_MidiEventColClass& List, std::int32_t Channel, double Time, std::int32_t Note,
                    std::int32_t Value);

// A list holding only the header of a slot.
Render_MidiEventColClass RenderChannelHeader(std::int32_t SlotIndex);
// The header and every event of the channel in a slot: notes longer than 0.001
// beat as an on and an off record, patch changes (sent to the output at once as
// well), QChords and Music Creator events through their players. A slot without
// an event list gives the header alone.
Render_MidiEventColClass RenderChannel(std::int32_t SlotIndex);

// Renders every MIDI channel in use (RecChannel's list: its header only; -1 for
// none), then the Music Creator's lists (prepared first when BuildMC), and hands
// them over as lists 0, 1, ... False, with nothing handed over, when the player
// refuses its buffers.
bool RenderAllChannels(bool BuildMC, std::int16_t RecChannel);
// Re-renders the channel in a slot and replaces its list in the running player;
// the list number counts the MIDI channels in use below the slot.
void RenderModifiedChannel(std::int32_t SlotIndex);
// Stops the player and lets pending window events run until it reports paused.
// The player pauses as it stops; should it not, the wait ends after 5 s with
// false.
bool StopPlayerAndWait();

// The event player's calls that rendering makes.
class RenderPlayerCalls {
public:
    virtual ~RenderPlayerCalls() = default;
    virtual std::int16_t Init_Buffers(std::int32_t LastListIndex, std::int32_t LongestList) = 0;
    virtual bool AddEvents(std::int32_t ListNumber, const RenderEvent* Records, std::int32_t LastIndex) = 0;
    virtual bool Channel_UpdateModded(std::int32_t ListNumber, const RenderEvent* Records, std::int32_t LastIndex) = 0;
    virtual void Player_Stop() = 0;
    virtual std::int16_t Player_IsPaused() = 0;
};

// The program's event player.
RenderPlayerCalls& EventPlayerCalls();

struct RenderServices {
    // Unset: the program's event player.
    RenderPlayerCalls* Player = nullptr;
    // Runs pending window events (unset: the platform's message pump).
    std::function<void()> ProcessEvents;
    // Monotonic milliseconds (unset: the program's clock).
    std::function<std::int64_t()> NowMs;
};

// Every member of RenderServices, for the start-up wiring's check.
inline constexpr auto kRenderServiceHooks = hooks::List(hooks::Hook("Player", &RenderServices::Player),
                                                        hooks::Hook("ProcessEvents", &RenderServices::ProcessEvents),
                                                        hooks::Hook("NowMs", &RenderServices::NowMs));
static_assert(hooks::ListsEveryMember<RenderServices>(kRenderServiceHooks), "list every member of RenderServices");
RenderServices& RenderModuleServices();
void ResetRenderModule();

}  // namespace mvr
