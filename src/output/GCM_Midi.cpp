#include "output/GCM_Midi.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "model/GlobalChannelsManager.h"
#include "output/DueStamp.h"
#include "output/MidiCapture.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "output/midiapi.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/midi/MidiDevices.h"

namespace mvr {

static_assert(std::is_same_v<LiveNoteCountTable, corvane::LiveNoteTable>,
              "the event player reads the counts as they are");

bool ThreadEngineRunning = false;
LiveNoteCountTable LiveNoteCounts{};
std::array<std::array<std::int32_t, 128>, kHeldNoteOutputs> HeldNoteCounts{};
std::array<std::int32_t, 32> OutputCurrentPatch{};
namespace {
std::array<std::int32_t, 32> NothingSent() {
    std::array<std::int32_t, 32> a;
    a.fill(-1);
    return a;
}
}  // namespace
std::array<std::int32_t, 32> LastPanSent = NothingSent();
std::array<std::int32_t, 32> LastVolumeSent = NothingSent();
std::int32_t ShownOutChannelI = -1;
std::array<std::int32_t, 10> CymbalNotes{};
std::int32_t MetronomeNote = 44;
std::int32_t MetronomeVolume = 70;

namespace {

constexpr std::int16_t kInUse = -1;
constexpr std::int32_t kVolumeFloor = 64;
// The release velocity of a captured note ended by the next of its key, as the
// channel players end their notes.
constexpr std::int32_t kCaptureNoteOffVelocity = 100;

MidiSendServices gServices;

bool ValidOutput(std::int32_t n) { return n >= 0 && n < kOutputChannelCount; }
bool ValidNote(std::int32_t note) { return note >= 0 && note < 128; }
// A data byte of a message: 0..127 (a value outside is taken as the nearest end,
// so that it cannot spill into the status bit or the next byte).
std::uint32_t DataByte(std::int32_t v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 127)); }
std::uint8_t Byte(std::int32_t v) { return static_cast<std::uint8_t>(DataByte(v)); }

bool SynthActive() { return DirectXOutputActive != 0; }

// A short message to the MIDI-out device, while the synthesizer is not the open
// output.
void ComposeAndSend(std::int32_t status, std::int32_t data1, std::int32_t data2) {
    if (SynthActive() || MidiOutHandle == 0) return;
    midi::SendShortMsg(MidiOutHandle,
                       static_cast<std::uint32_t>(status) + DataByte(data1) * 256u + DataByte(data2) * 65536u);
}

void StreamEvent(std::int32_t n, std::int32_t event, std::uint32_t param) {
    const AudioLib::Handle stream = GetSynthStream(n);
    if (gServices.StreamEvent)
        gServices.StreamEvent(stream, event, param);
    else
        SynthStreamEvent(stream, event, param);
}

void StreamSetFont(std::int32_t n, const AudioLib::MidiFont& font) {
    const AudioLib::Handle stream = GetSynthStream(n);
    if (gServices.StreamSetFont)
        gServices.StreamSetFont(stream, font);
    else
        SynthStreamSetFont(stream, font);
}

void InstrumentEvent(std::int32_t n, std::int32_t event, std::int32_t param) {
    if (!gServices.Instruments) return;
    const OutputChannelRecord& oc = OutputChannels[static_cast<std::size_t>(n)];
    // An offline rendering places the event at its own frame of the block pulled
    // next, as it places the synthesizer's.
    if (const std::int64_t ahead = stamp::FramesAhead(); ahead >= 0) {
        const std::int64_t rendered = gServices.Instruments->VST_RenderedFrames(oc.VSTiHandle);
        if (rendered >= 0) {
            gServices.Instruments->BASS_VST2_ProcessEventAt(oc.VSTiHandle, oc.VSTiMidiChannel, event, param,
                                                            rendered + ahead);
            return;
        }
    }
    gServices.Instruments->BASS_VST2_ProcessEvent(oc.VSTiHandle, oc.VSTiMidiChannel, event, param, 0);
}

void UpdateOutput() {
    if (gServices.UpdateOutput)
        gServices.UpdateOutput();
    else
        AudioLib::Update();
}

void HandLiveNotes() {
    if (gServices.HandLiveNotes)
        gServices.HandLiveNotes(LiveNoteCounts);
    else
        corvane::Player_CopyRecActiveNotes(LiveNoteCounts);
}

void CountLive(std::int32_t note, int change) {
    std::int32_t& count = LiveNoteCounts[static_cast<std::size_t>(note)];
    // A release without its press (a key held down when the run began) must not
    // leave the note counted as held for the rest of the run.
    count = std::max(0, count + change);
    HandLiveNotes();
}

// The instrument's all-notes-off and a note-off for every key it may hold.
void InstrumentNotesOff(std::int32_t n) {
    InstrumentEvent(n, AudioLib::kMidiEventNotesOff, 0);
    for (std::int32_t key = kInstrumentNotesOffFirstKey; key <= kInstrumentNotesOffLastKey; ++key)
        InstrumentEvent(n, AudioLib::kMidiEventNote, key);
}

// Outputs 16..31 share the MIDI channels of 0..15 on a device, which takes only
// their notes.
bool DeviceDropsController(std::int32_t n) { return !SynthActive() && n > 15; }

// The number of output OutputIndex, 0 for an index that names no output.
std::int32_t OutputNumberOf(std::int32_t OutputIndex) {
    if (!ValidOutput(OutputIndex)) return 0;
    return OutputChannels[static_cast<std::size_t>(OutputIndex)].OutputNumber;
}

// The drum list on the drum output, the melodic list elsewhere.
const std::vector<PatchEntry>& PatchListOf(std::int32_t Output) {
    return Output == kDrumOutput ? DrumPatchList : MelodicPatchList;
}

// A note on or off.
void SendNote(std::int32_t OutputNumber, bool On, std::int32_t Note, std::int32_t Velocity) {
    if (!ValidOutput(OutputNumber) || !ValidNote(Note)) return;
    const std::int32_t c = OutputNumber % 16;
    const std::int32_t status = (On ? 0x90 : 0x80) + c;
    if (MidiCaptureMode) {
        CaptureMidiMessage(OutputNumber, {static_cast<std::uint8_t>(status), Byte(Note), Byte(Velocity)});
        return;
    }
    ComposeAndSend(status, Note, Velocity);
    if (!SynthActive()) return;
    // The synthesizer and the instruments end a note with velocity 0.
    const std::uint32_t velocity = On ? DataByte(Velocity) : 0;
    if (OutputKindOf(OutputNumber) == OutputKind::VSTi)
        InstrumentEvent(OutputNumber, AudioLib::kMidiEventNote, Note + static_cast<std::int32_t>(velocity) * 256);
    else
        StreamEvent(OutputNumber, AudioLib::kMidiEventNote, static_cast<std::uint32_t>(Note) + velocity * 65536u);
}

// Controller `Controller` (pan 10, volume 7) on a MIDI-out device; event `Event`
// of the synthesizer stream or the instrument.
void SendController(std::int32_t OutputNumber, std::int32_t Controller, std::int32_t Event, std::int32_t Value) {
    if (!ValidOutput(OutputNumber)) return;
    const std::int32_t c = OutputNumber % 16;
    // The capture keeps every output's own track, whatever the open output takes.
    if (MidiCaptureMode) {
        CaptureMidiMessage(OutputNumber, {static_cast<std::uint8_t>(0xB0 + c), Byte(Controller), Byte(Value)});
        return;
    }
    if (DeviceDropsController(OutputNumber)) return;
    ComposeAndSend(0xB0 + c, Controller, Value);
    if (!SynthActive()) return;
    if (OutputKindOf(OutputNumber) == OutputKind::VSTi)
        InstrumentEvent(OutputNumber, Event, static_cast<std::int32_t>(DataByte(Value)));
    else
        StreamEvent(OutputNumber, Event, DataByte(Value));
}

template <class Send>
void PlayCurveStep(std::array<PanVol_Class, 32>& curves, std::array<std::int32_t, 32>& last, double TimePos,
                   std::int32_t floor, Send send) {
    for (int i = 0; i < kOutputChannelCount; ++i) {
        std::int32_t v = curves[static_cast<std::size_t>(i)].Play_GetValue_At_TimePos(TimePos);
        if (v < floor) v = floor;
        if (v == last[static_cast<std::size_t>(i)]) continue;
        send(OutputNumberOf(i), v);
        last[static_cast<std::size_t>(i)] = v;
    }
}

}  // namespace

MidiSendServices& MidiServices() { return gServices; }

void SynthStreamEvent(AudioLib::Handle Stream, std::int32_t Event, std::uint32_t Param) {
    if (Stream != 0) AudioLib::MIDI_StreamEvent(Stream, 0, Event, Param);
}

void SynthStreamSetFont(AudioLib::Handle Stream, const AudioLib::MidiFont& Font) {
    if (Stream != 0) AudioLib::MIDI_StreamSetFonts(Stream, &Font, 1);
}

// --- Senders ---------------------------------------------------------------------------

void Midi_NoteOn(std::int32_t OutputNumber, std::int32_t Note, std::int32_t Velocity) {
    SendNote(OutputNumber, true, Note, Velocity);
}

void Midi_NoteOff(std::int32_t OutputNumber, std::int32_t Note, std::int32_t Velocity) {
    SendNote(OutputNumber, false, Note, Velocity);
}

void Midi_SetPatch(std::int32_t OutputNumber, std::int32_t Program, std::int32_t Bank, std::int32_t Font) {
    if (!ValidOutput(OutputNumber)) return;
    const std::int32_t c = OutputNumber % 16;
    if (MidiCaptureMode) {
        CaptureMidiMessage(OutputNumber, {static_cast<std::uint8_t>(0xB0 + c), 0, Byte(Bank), 0,
                                          static_cast<std::uint8_t>(0xC0 + c), Byte(Program)});
        return;
    }
    if (DeviceDropsController(OutputNumber)) return;
    ComposeAndSend(0xB0 + c, 0, Bank);
    ComposeAndSend(0xC0 + c, Program, 0);
    if (!SynthActive()) return;
    // Also for an instrument output: its stream changes, the instrument does not.
    if (Font != 0) {
        AudioLib::MidiFont entry;
        entry.Font = static_cast<AudioLib::Handle>(Font);
        entry.Preset = OutputNumber == kDrumOutput ? -1 : static_cast<std::int32_t>(DataByte(Program));
        entry.Bank = static_cast<std::int32_t>(DataByte(Bank));
        StreamSetFont(OutputNumber, entry);
    }
    StreamEvent(OutputNumber, AudioLib::kMidiEventBank, DataByte(Bank));
    StreamEvent(OutputNumber, AudioLib::kMidiEventProgram, DataByte(Program));
}

void Midi_SetPan(std::int32_t OutputNumber, std::int32_t Pan) {
    SendController(OutputNumber, 10, AudioLib::kMidiEventPan, Pan);
}

void Midi_SetVolume(std::int32_t OutputNumber, std::int32_t Volume) {
    SendController(OutputNumber, 7, AudioLib::kMidiEventVolume, Volume);
}

void Midi_AllNotesOff() {
    for (std::int32_t i = 0; i < kOutputChannelCount; ++i) ComposeAndSend(0xB0 + i % 16, 120, 0);
    if (!SynthActive()) return;
    std::vector<std::int32_t> instrumentsDone;
    instrumentsDone.reserve(kOutputChannelCount);
    for (std::int32_t i = 0; i < kOutputChannelCount; ++i) {
        if (OutputKindOf(i) == OutputKind::VSTi) {
            const std::int32_t handle = OutputChannels[static_cast<std::size_t>(i)].VSTiHandle;
            // An instrument takes 100 queued events: the notes-off of an earlier
            // output on it go to the instrument first, so that these fit.
            if (std::find(instrumentsDone.begin(), instrumentsDone.end(), handle) != instrumentsDone.end())
                UpdateOutput();
            else
                instrumentsDone.push_back(handle);
            InstrumentNotesOff(i);
        }
        StreamEvent(i, AudioLib::kMidiEventNotesOff, 0);
    }
}

void Midi_ChannelNotesOff(std::int32_t OutputNumber) {
    if (!ValidOutput(OutputNumber)) return;
    ComposeAndSend(0xB0 + OutputNumber % 16, 120, 0);
    if (!SynthActive()) return;
    if (OutputKindOf(OutputNumber) == OutputKind::VSTi) InstrumentNotesOff(OutputNumber);
    StreamEvent(OutputNumber, AudioLib::kMidiEventNotesOff, 0);
}

// --- Bridge ----------------------------------------------------------------------------

std::int32_t ChannelOutputNumber(std::int32_t ChannelIndex) {
    if (ChannelIndex < 0 || ChannelIndex >= kChannelTableSlots) return 0;
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(ChannelIndex)];
    if (r.InUse != kInUse) return 0;
    return OutputNumberOf(r.OutputIndex);
}

void Channel_NoteOn(std::int32_t ChannelIndex, std::int32_t Note, std::int32_t Velocity, bool IsLive) {
    if (!ValidNote(Note)) return;
    if (IsLive) CountLive(Note, +1);
    if (ThreadEngineRunning && !IsLive) return;
    Midi_NoteOn(ChannelOutputNumber(ChannelIndex), Note, Velocity);
}

void Channel_NoteOff(std::int32_t ChannelIndex, std::int32_t Note, std::int32_t Velocity, bool IsLive) {
    if (!ValidNote(Note)) return;
    if (IsLive) CountLive(Note, -1);
    if (ThreadEngineRunning && !IsLive) return;
    Midi_NoteOff(ChannelOutputNumber(ChannelIndex), Note, Velocity);
}

void OutChannel_NoteOn(std::int32_t OutputNumber, std::int32_t Note, std::int32_t Velocity, bool IsLive) {
    if (!ValidOutput(OutputNumber) || !ValidNote(Note)) return;
    std::int32_t& held = HeldNoteCounts[static_cast<std::size_t>(OutputNumber)][static_cast<std::size_t>(Note)];
    if (!(ThreadEngineRunning && !IsLive)) {
        // A MIDI file pairs each note-on with the next note-off of its key: a note
        // of a key already sounding ends the one before, and only the last
        // holder's release writes the closing note-off.
        if (MidiCaptureMode && held > 0) Midi_NoteOff(OutputNumber, Note, kCaptureNoteOffVelocity);
        Midi_NoteOn(OutputNumber, Note, Velocity);
        if (IsLive) CountLive(Note, +1);
    }
    ++held;
    if (ShownOutChannelI == OutputNumber && gServices.ShowNote) gServices.ShowNote(Note);
}

void OutChannel_NoteOff(std::int32_t OutputNumber, std::int32_t Note, std::int32_t Velocity, bool IsLive) {
    if (!ValidOutput(OutputNumber) || !ValidNote(Note)) return;
    if (IsLive) CountLive(Note, -1);
    std::int32_t& held = HeldNoteCounts[static_cast<std::size_t>(OutputNumber)][static_cast<std::size_t>(Note)];
    if (held <= 1) {
        if (!(ThreadEngineRunning && !IsLive)) Midi_NoteOff(OutputNumber, Note, Velocity);
        held = 0;
    } else {
        --held;  // another holder keeps the note sounding
    }
    if (ShownOutChannelI == OutputNumber && gServices.HideNote) gServices.HideNote(Note);
}

void ClearLiveNoteCounts() { LiveNoteCounts.fill(0); }

void ClearHeldNoteCounts() {
    for (auto& row : HeldNoteCounts) row.fill(0);
}

void Channel_SetPatch(std::int32_t ChannelIndex, std::int32_t PatchIndex) {
    const std::int32_t out = ChannelOutputNumber(ChannelIndex);
    OutputCurrentPatch[static_cast<std::size_t>(out)] = PatchIndex;
    if (const PatchEntry* e = PatchAt(PatchListOf(out), PatchIndex))
        Midi_SetPatch(out, e->Program, e->Bank, static_cast<std::int32_t>(e->Font));
}

void SendOutChannelPatch(std::int32_t OutputIndex) {
    if (!ValidOutput(OutputIndex)) return;
    const std::int32_t out = OutputNumberOf(OutputIndex);
    for (int i = 0; i < kUserChannelSlots; ++i) {
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(i)];
        if (r.InUse != kInUse || r.OutputIndex != OutputIndex) continue;
        // The list follows the output index, as the channel's patch does.
        if (const PatchEntry* e = PatchAt(PatchListOf(OutputIndex), r.Patch))
            Midi_SetPatch(out, e->Program, e->Bank, static_cast<std::int32_t>(e->Font));
        Midi_SetPan(out, r.Pan);
    }
}

void SendAllPatches() {
    for (int o = 0; o < kOutputChannelCount; ++o) SendOutChannelPatch(o);
}

void PlayPanAutomationAt(double TimePos) { PlayCurveStep(OutputPanMaps, LastPanSent, TimePos, 0, Midi_SetPan); }

void PlayVolumeAutomationAt(double TimePos) {
    PlayCurveStep(OutputVolumeMaps, LastVolumeSent, TimePos, 0, Midi_SetVolume);
}

void PlayVolumeAutomationFloor(double TimePos) {
    PlayCurveStep(OutputVolumeMaps, LastVolumeSent, TimePos, kVolumeFloor, Midi_SetVolume);
}

void ApplyVolumeAutomationStart() { PlayVolumeAutomationFloor(0.0); }

void ResendOutputVolume(std::int32_t OutputIndex) {
    if (!ValidOutput(OutputIndex)) return;
    const std::int32_t v = LastVolumeSent[static_cast<std::size_t>(OutputIndex)];
    if (v >= 0) Midi_SetVolume(OutputNumberOf(OutputIndex), v);
}

void Init_CymbalNotes() { CymbalNotes = {42, 44, 46, 49, 51, 52, 53, 55, 57, 59}; }

bool IsCymbalNote(std::int32_t Note) {
    return std::find(CymbalNotes.begin(), CymbalNotes.end(), Note) != CymbalNotes.end();
}

void ResetGCMMidi() {
    ThreadEngineRunning = false;
    ClearLiveNoteCounts();
    ClearHeldNoteCounts();
    OutputCurrentPatch.fill(0);
    LastPanSent.fill(-1);
    LastVolumeSent.fill(-1);
    ShownOutChannelI = -1;
    MetronomeNote = 44;
    MetronomeVolume = 70;
    gServices = MidiSendServices{};
}

}  // namespace mvr
