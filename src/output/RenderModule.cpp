/*
 * Turns the events of the channel table into timed records and hands them to the event player.
 * RenderAllChannels builds the channel lists, adds the Music Creator's, sizes the player's buffers
 * from their count and longest length, and then copies each list over under its position.
 * RenderModifiedChannel finds that position again by counting channels, so both must agree on
 * which channels count. Notes and patch changes become records directly, while QChords and Music
 * Creator events go through players made by the installed factories. Services and factories are
 * shared globals, and an unset service falls back to the program's own.
 */
#include "output/RenderModule.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <variant>

#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "output/PartPlayers.h"
#include "output/GCM_Midi.h"
#include "model/PatchLists.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"
#include "base/VGetTickCount.h"

namespace mvr {

namespace {

// InUse is compared with exactly this value, so a slot holding any other nonzero value counts as
// free.
constexpr std::int16_t kInUse = -1;
// Notes this short or shorter are not rendered.
constexpr double kShortestNote = 0.001;
constexpr std::int64_t kStopGiveUpMs = 5000;

// The program's event player.
class LibraryCalls final : public RenderPlayerCalls {
public:
    std::int16_t Init_Buffers(std::int32_t LastListIndex, std::int32_t LongestList) override {
        return corvane::Init_Buffers(LastListIndex, LongestList);
    }
    bool AddEvents(std::int32_t ListNumber, const RenderEvent* Records, std::int32_t LastIndex) override {
        return corvane::AddEvents(ListNumber, Records, LastIndex);
    }
    bool Channel_UpdateModded(std::int32_t ListNumber, const RenderEvent* Records, std::int32_t LastIndex) override {
        return corvane::Channel_UpdateModded(ListNumber, Records, LastIndex);
    }
    void Player_Stop() override { corvane::Player_Stop(); }
    std::int16_t Player_IsPaused() override { return corvane::Player_IsPaused(); }
};

RenderServices gServices;
PartPlayerServices gPartPlayers;

// Chosen anew on each call, so a changed service takes effect from the next call. The service
// pointer is not owned here; its object must outlive its use.
RenderPlayerCalls& Player() { return gServices.Player ? *gServices.Player : EventPlayerCalls(); }

std::int64_t NowMs() { return gServices.NowMs ? gServices.NowMs() : clock::MonotonicMs(); }

void ProcessEvents() {
    if (gServices.ProcessEvents)
        gServices.ProcessEvents();
    else
        ui::DoEvents();
}

// Both full and single-channel rendering number their lists with this test. Changing it in one
// place only would send a modified channel to the wrong list. The slot is not range-checked, so
// callers must pass a valid one.
bool IsMidiChannelInUse(std::int32_t slot) {
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
    return r.InUse == kInUse && !IsAudioChannel(r);
}

// The returned pointer is borrowed from ChannelObjects. Null covers a slot out of range, a slot
// not in use and a slot without an event list, which lets RenderChannel treat them alike.
ChannelClass* EventListOf(std::int32_t slot) {
    if (slot < 0 || slot >= kUserChannelSlots) return nullptr;
    if (ChannelTable[static_cast<std::size_t>(slot)].InUse != kInUse) return nullptr;
    return ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get();
}

void RenderPatchChange(Render_MidiEventColClass& list, std::int32_t output, double start, std::int32_t patchIndex) {
    const PatchEntry* e = PatchAt(MelodicPatchList, patchIndex);
    if (!e) return;
    // The direct call passes the font handle, which the record has no room for; the record carries
    // only bank and program, placed at the event's own time.
    Midi_SetPatch(output, e->Program, e->Bank, static_cast<std::int32_t>(e->Font));
    AddRenderEvent(list, output, start, RenderNote_PatchChange, PackPatchValue(e->Bank, e->Program));
}

void RenderQChord(Render_MidiEventColClass& list, std::int32_t output, double start, const QChordData& chord) {
    if (!gPartPlayers.NewQChord) return;
    std::unique_ptr<QChordPlayer> player = gPartPlayers.NewQChord();
    if (!player) return;
    player->WorkClock = &SharedSongClock;
    // The octave and NotesVolume are settled by this call, so it must come before Render_GetEvents
    // reads the volume. The active octave is given as 0, whatever octave is active elsewhere.
    player->SetQchordData(chord, 0, start);
    player->Render_GetEvents(list, output, player->NotesVolume, true, chord.Length);
}

void RenderMCEvent(Render_MidiEventColClass& list, std::int32_t slot, double start, const MCEventData& event) {
    // The part starts earlier by its lead-in: an event at beat 4 with a lead-in of 1 starts at 3.
    // At beat 0.5 the result is -0.5, and the whole event is left out, not just its lead-in.
    const double offset = start - event.PrePatternLength;
    if (offset < 0.0 || !gPartPlayers.NewMCPart) return;  // its lead-in would begin before the song
    std::unique_ptr<MCPartPlayer> part = gPartPlayers.NewMCPart();
    if (!part) return;
    part->PlayBassPreEvent = true;
    part->AutoAddPreLength = true;
    // SetStyle creates the part player, so it precedes the calls that hand over its timing and
    // settings.
    part->SetStyle(event.Style);
    part->SetClassParams(offset, event.Length, slot, false);
    part->LoadData(event.CtrlData);
    part->Render_GetEvents(list);
}

}  // namespace

RenderPlayerCalls& EventPlayerCalls() {
    // Built on the first call and kept from then on, so the returned reference stays valid between
    // calls.
    static LibraryCalls library;
    return library;
}

RenderServices& RenderModuleServices() { return gServices; }

PartPlayerServices& PartPlayers() { return gPartPlayers; }

void ResetPartPlayers() { gPartPlayers = PartPlayerServices{}; }

void ResetRenderModule() { gServices = RenderServices{}; }

// --- Render_MidiEventColClass ----------------------------------------------------------

std::int32_t Render_MidiEventColClass::Room() const {
    // Room is worked out from the count, not stored. With 202 records, over is 1, which rounds up
    // to one step and gives 401; 401 records still give 401, and 402 give 601.
    const std::int32_t over = TotalEvents() - kFirstRoom;
    if (over <= 0) return kFirstRoom;
    return kFirstRoom + (over + kRoomStep - 1) / kRoomStep * kRoomStep;
}

void Render_MidiEventColClass::AddEvent(std::int16_t Channel, double Time, std::int16_t Note, std::int16_t Value) {
    events_.push_back(RenderEvent{Time, Channel, Note, Value, 0});
}

bool Render_MidiEventColClass::CopyDataToDll(std::int32_t ListNumber) {
    // The closing record goes into the list itself, so a list should be handed over once; a second
    // call would append another. The last index passed on is that of the closing record.
    AddEvent(0, 0.0, 0, 0);
    return Player().AddEvents(ListNumber, events_.data(), TotalEvents() - 1);
}

bool Render_MidiEventColClass::CopyDataToDll_ModdedChannel(std::int32_t ListNumber) {
    AddEvent(0, 0.0, 0, 0);
    return Player().Channel_UpdateModded(ListNumber, events_.data(), TotalEvents() - 1);
}

bool Render_MidiEventColClass::GetEvent(std::int32_t Index, std::int16_t& Channel, double& Time, std::int16_t& Note,
                                        std::int16_t& Value) const {
    if (Index < 0 || Index >= TotalEvents()) return false;
    const RenderEvent& e = events_[static_cast<std::size_t>(Index)];
    Channel = e.Channel;
    Time = e.Time;
    Note = e.Note;
    Value = e.Value;
    return true;
}

void AddRenderEvent(Render_MidiEventColClass& List, std::int32_t Channel, double Time, std::int32_t Note,
                    std::int32_t Value) {
    List.AddEvent(static_cast<std::int16_t>(Channel), Time, static_cast<std::int16_t>(Note),
                  static_cast<std::int16_t>(Value));
}

// --- Rendering ---------------------------------------------------------------------------

Render_MidiEventColClass RenderChannelHeader(std::int32_t SlotIndex) {
    Render_MidiEventColClass list;
    AddRenderEvent(list, 0, 0.0, RenderNote_ListHeader, SlotIndex);
    return list;
}

Render_MidiEventColClass RenderChannel(std::int32_t SlotIndex) {
    Render_MidiEventColClass list = RenderChannelHeader(SlotIndex);
    const ChannelClass* cc = EventListOf(SlotIndex);
    if (!cc) return list;
    const std::int32_t output = ChannelOutputNumber(SlotIndex);

    cc->ForEachEventInOrder([&](std::int32_t, double start, std::int32_t type, std::int32_t, const EventData& data) {
        switch (type) {
            case EventType_Note:
                // The kind of data is checked as well as the event type, so data of another kind
                // or a null pointer adds nothing.
                if (const auto* const* note = std::get_if<const NoteData*>(&data); note && *note) {
                    const NoteData& n = **note;
                    if (n.Length > kShortestNote) {
                        AddRenderEvent(list, output, start, n.Note, n.Velocity);
                        // Value 0 marks the off record. A note at beat 2 with length 0.5 gives
                        // records at 2.0 and 2.5, and an event at 2.25 comes after both, so the
                        // list is not sorted by time.
                        AddRenderEvent(list, output, start + n.Length, n.Note, 0);
                    }
                }
                break;
            case EventType_QChord:
                if (const auto* const* chord = std::get_if<const QChordData*>(&data); chord && *chord)
                    RenderQChord(list, output, start, **chord);
                break;
            case EventType_PatchChange:
                if (const auto* patch = std::get_if<std::int32_t>(&data))
                    RenderPatchChange(list, output, start, *patch);
                break;
            case EventType_MCEvent:
                if (const auto* const* mc = std::get_if<const MCEventData*>(&data); mc && *mc)
                    RenderMCEvent(list, SlotIndex, start, **mc);
                break;
            default:
                break;  // data blocks and audio clips have no sound here
        }
        return true;
    });
    return list;
}

bool RenderAllChannels(bool BuildMC, std::int16_t RecChannel) {
    std::vector<Render_MidiEventColClass> lists;
    std::int32_t longest = 0;
    for (std::int32_t s = 0; s < kUserChannelSlots; ++s) {
        if (!IsMidiChannelInUse(s)) continue;
        // The recording channel still gets a list, if only a header, so that the channels after it
        // keep the list numbers RenderModifiedChannel works out.
        lists.push_back(s == RecChannel ? RenderChannelHeader(s) : RenderChannel(s));
        // Counted before the closing record is added, so it equals the last index the longest list
        // is handed over with: 10 records plus the closing one end at index 10.
        longest = std::max(longest, lists.back().TotalEvents());
    }
    if (BuildMC && gPartPlayers.MC_PreparePlayback) gPartPlayers.MC_PreparePlayback();
    if (gPartPlayers.MC_RenderSong) {
        for (Render_MidiEventColClass& l : gPartPlayers.MC_RenderSong()) {
            longest = std::max(longest, l.TotalEvents());
            lists.push_back(std::move(l));
        }
    }
    // The buffers must be set up before any list is copied. With no lists the last index passed is
    // -1, and the loop below does nothing.
    if (Player().Init_Buffers(static_cast<std::int32_t>(lists.size()) - 1, longest) == 0) return false;
    for (std::size_t k = 0; k < lists.size(); ++k) lists[k].CopyDataToDll(static_cast<std::int32_t>(k));
    return true;
}

void RenderModifiedChannel(std::int32_t SlotIndex) {
    std::int32_t listNumber = 0;
    // With slots 0, 1 and 3 in use and slot 1 an audio channel, slot 3 gets list number 1. This
    // matches the player's lists only while the same channels are in use as at the last full
    // rendering. The Music Creator's lists come after the channels and do not affect the count.
    for (std::int32_t s = 0; s < SlotIndex && s < kUserChannelSlots; ++s)
        if (IsMidiChannelInUse(s)) ++listNumber;
    RenderChannel(SlotIndex).CopyDataToDll_ModdedChannel(listNumber);
}

bool StopPlayerAndWait() {
    // Shared by all calls, because handling window events can lead back into this function. A
    // nested call still polls and can time out, but does not pump events itself.
    static bool waiting = false;
    const ui::PumpGuard guard(waiting);
    RenderPlayerCalls& player = Player();
    player.Player_Stop();
    const std::int64_t begun = NowMs();
    // The state is tested before the time limit, so a player that has already paused returns true
    // without any events being run.
    while (player.Player_IsPaused() == 0) {
        if (NowMs() - begun >= kStopGiveUpMs) return false;
        if (!guard.Nested()) ProcessEvents();
        // The short sleep keeps the wait from occupying a processor core between polls.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace mvr
