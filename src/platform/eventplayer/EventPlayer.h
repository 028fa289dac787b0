#pragma once
// The event player: plays rendered event lists on the 32 outputs against its own
// copy of the song clock, on its own real-time thread.
//
// How it plays
// - Each list is copied, checked and sorted by time when it is handed over. At
//   one moment note-offs come before patch changes and those before note-ons, so
//   a note ending where the next one of the same key starts never cuts it; a note
//   whose off lies at the very moment of its on keeps its order.
// - The thread sleeps to the absolute moment of the next event (minus the lead
//   its sink asks for) and hands over every event due by then, in time order
//   across the lists. While stopped it waits without a time limit.
// - Every sounding note is counted per output and key. A key sounds while any
//   list holds it; the note-off goes out when the last holder lets go.
// - Muting a list ends its sounding notes at once and skips its note-ons;
//   its patch changes still go out, so it unmutes with the right sound.
// - Stopping ends every note the player started and pauses at once, on the
//   caller's thread: Player_IsPaused is true as soon as Player_Stop returns.
// - Notes of the recorded channel's list whose key is held live (the counts of
//   Player_CopyRecActiveNotes) are neither started nor ended by the list.
//
// Replacing a list while playing (Channel_UpdateModded, or AddEvents on a list
// number that holds one)
// - Everything up to the moment already handed over counts as played: the new
//   list goes on with its first event after that moment, and its notes that
//   began before it are not started late.
// - A note that the old list holds sounding keeps sounding when the new list has
//   a note of the same output and key sounding at that moment; the new list's
//   note-off then ends it. Every other note of the old list ends at once.
//
// Every call is safe from any thread; the program makes them from the main thread.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/eventplayer/RenderEvent.h"
#include "platform/eventplayer/MidiOutSink.h"
#include "platform/eventplayer/PlayerClock.h"
#include "platform/eventplayer/PlayerSink.h"
#include "platform/eventplayer/SynthSink.h"

namespace mvr::corvane {

inline constexpr int kPlayerOutputs = 32;
inline constexpr int kStreamEntries = 42;
inline constexpr int kMaxLists = 199;
inline constexpr int kMaxListSlot = 255;                       // header slots accepted
inline constexpr std::int32_t kMaxListRecords = 16 * 1024 * 1024;  // records in one list
inline constexpr std::int32_t kOutputModeSynth = -1;
inline constexpr std::int32_t kOutputModeMidi = 0;
// How far (real ms) the clock may be from the start beat when it is checked.
inline constexpr double kClockToleranceMs = 50.0;

// One of the 42 entries of Init_BassStreamData.
struct StreamEntry {
    std::int32_t IsVSTi = 0;       // 1: the output plays a VST instrument
    std::int32_t MidiChannel = 0;  // its MIDI channel on the instrument
    std::int32_t Handle = 0;       // the instrument, or the output's synthesizer stream
};

using OutputHandles = std::array<std::uint32_t, kPlayerOutputs>;
using StreamTable = std::array<StreamEntry, kStreamEntries>;
using LiveNoteTable = std::array<std::int32_t, 128>;

class EventPlayer {
public:
    explicit EventPlayer(PlayerTimeSource& time = SystemTimeSource());
    ~EventPlayer();
    EventPlayer(const EventPlayer&) = delete;
    EventPlayer& operator=(const EventPlayer&) = delete;

    // The sink of the synthesizer outputs (not owned; nullptr: the built-in one,
    // on the audio engine's frame clock) and of the VST-instrument outputs (not
    // owned; nullptr: their events are dropped). The MIDI-out sink is built in.
    void SetSynthSink(PlayerSink* sink);
    void SetInstrumentSink(PlayerSink* sink);

    // Mode kOutputModeSynth or kOutputModeMidi; in MIDI mode Handles[0] is the
    // MIDI-out device. Any other mode leaves every output silent.
    void Init_SetOutput(std::int32_t Mode, const OutputHandles& Handles);
    void Init_BassStreamData(const StreamTable& Entries);
    // Readies LastListIndex + 1 empty lists (-1: none). 0 when refused (a count
    // or length out of range); the previous lists are then kept.
    std::int16_t Init_Buffers(std::int32_t LastListIndex, std::int32_t LongestList);
    // Copies records 0..LastIndex: the header, the events, the closing record.
    // False, and nothing changed, when the list number is not readied, the header
    // or the closing record is missing, or LastIndex is out of range. Events with
    // an output, note or value out of range are skipped.
    bool AddEvents(std::int32_t ListNumber, const RenderEvent* Records, std::int32_t LastIndex);
    // The same for a list already playing; the list is found by its number when
    // that list names the same slot, else by the slot its header names.
    bool Channel_UpdateModded(std::int32_t ListNumber, const RenderEvent* Records, std::int32_t LastIndex);
    void Player_SetPos(double Beat);
    void Channel_SetVolFactor(std::int32_t Slot, float Factor);
    void Channel_SetMute(std::int32_t Slot, std::int32_t Muted);
    void Player_SetRecChannelI(std::int32_t Slot);
    void clock_SetPars(float Factor, std::int32_t BPM, double BaseMS, std::int32_t SegStartMS,
                       double SegStartBeat);
    // 1 while the clock is not acceptable for a start at StartBeat (unusable
    // parameters, or it reaches StartBeat more than kClockToleranceMs from now),
    // else 0.
    std::int32_t clock_CheckValid(double StartBeat);
    void Player_Start();
    void Player_Stop();
    std::int16_t Player_IsPaused();
    void Player_CopyRecActiveNotes(const LiveNoteTable& Counts);

    // Not calls of the library: for tests and diagnostics.
    double PositionAtUs(std::int64_t us) const;
    int SoundingNoteCount() const;
    // The velocity factor of a channel slot; 1 for a slot outside the table.
    float ChannelVolFactor(std::int32_t Slot) const;

private:
    enum Rank : std::uint8_t { kOff = 0, kPatch = 1, kOn = 2, kLateOff = 3 };

    struct PlayEvent {
        double time = 0.0;
        std::uint8_t rank = kOn;
        std::uint8_t output = 0;
        std::uint8_t note = 0;     // notes
        std::uint8_t value = 0;    // velocity (on)
        std::uint8_t program = 0;  // patch
        std::uint8_t bank = 0;     // patch
    };

    struct Held {
        std::uint16_t key = 0;  // output * 128 + note
        std::uint16_t count = 0;
    };

    struct PlayList {
        bool present = false;
        int slot = 0;
        std::vector<PlayEvent> events;
        std::size_t cursor = 0;
        std::vector<Held> held;  // notes this list holds sounding (room for every key it starts)
    };

    struct Route {
        PlayerSink* sink = nullptr;
        SinkTarget target;
    };

    static bool BuildList(const RenderEvent* records, std::int32_t lastIndex, PlayList& out);
    void ThreadMain();
    std::int64_t DispatchDueLocked(std::int64_t nowUs);
    void DispatchLocked(PlayList& list, const PlayEvent& e);
    void EndListNotesLocked(PlayList& list, std::int64_t nowUs);
    void EndAllNotesLocked(std::int64_t nowUs);
    void ReleaseKeyLocked(std::uint16_t key, std::uint16_t count, std::int64_t dueUs);
    // Puts `list` in place of list `index` and returns the list it replaced.
    PlayList ReplaceListLocked(std::size_t index, PlayList&& list);
    std::size_t ResumeCursorLocked(const PlayList& list) const;
    void RebuildRoutesLocked();
    std::int64_t MomentUsLocked(double beat) const;
    void Deliver(int output, const SinkEvent& event, std::int64_t dueUs);
    bool SlotMuted(int slot) const { return slotMuted_[static_cast<std::size_t>(slot)]; }

    PlayerTimeSource& time_;

    // mutex_ guards everything below. The thread holds it while it hands events
    // over (a few microseconds per event) and releases it while it sleeps.
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool quit_ = false;
    bool playing_ = false;

    ClockPars pars_;
    std::int64_t leadUs_ = 0;

    std::vector<PlayList> lists_;
    bool buffersReady_ = false;
    double startBeat_ = -std::numeric_limits<double>::infinity();
    bool anyHandedOver_ = false;  // since the last position
    double handedThrough_ = 0.0;  // beat up to which events have been handed over

    std::array<float, kMaxListSlot + 1> slotFactor_{};
    std::array<bool, kMaxListSlot + 1> slotMuted_{};
    std::int32_t recSlot_ = -1;
    LiveNoteTable live_{};

    std::array<std::uint16_t, kPlayerOutputs * 128> keyCount_{};
    std::array<std::int64_t, kPlayerOutputs * 128> keyOnDue_{};

    std::int32_t mode_ = kOutputModeMidi;
    OutputHandles handles_{};
    StreamTable streams_{};
    MidiOutSink midiSink_;
    SynthSink builtInSynth_;
    PlayerSink* synthSink_ = &builtInSynth_;
    PlayerSink* instrumentSink_ = nullptr;
    std::array<Route, kPlayerOutputs> routes_{};

    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace mvr::corvane
