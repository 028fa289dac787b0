#pragma once
// Every sound made from MIDI data passes through here, in two layers.
//
// The senders, by output number 0..31, turn a note, patch, pan or volume into
// what the open output takes: a short message on the MIDI-out device (MIDI
// channel = output number mod 16), an event on the output's synthesizer stream,
// or an event queued for the output's VST instrument. While the MIDI capture of
// an export is on (MidiCapture.h) they append to the capture instead of sounding,
// each output to its own track, outputs 16..31 included whatever the open output.
//
// The bridge, by channel-table slot or by output: it finds a channel's output,
// sends only notes flagged live while the event player plays a run
// (ThreadEngineRunning), keeps the counts of live and held notes, looks patches
// up in the patch lists and plays the outputs' pan and volume curves.
//
// Main thread only. Notes must lie in 0..127 and output numbers in 0..31; calls
// outside these ranges do nothing.

#include <array>
#include <cstdint>
#include <functional>

#include "base/ServiceHooks.h"
#include "output/AudioLibraryCalls.h"

namespace mvr {

// --- Bridge state (whole run) ----------------------------------------------------

// On while the event player plays the rendered song: only live notes are sent.
extern bool ThreadEngineRunning;
// Per MIDI note, the notes held live; handed to the event player after each change.
using LiveNoteCountTable = std::array<std::int32_t, 128>;
extern LiveNoteCountTable LiveNoteCounts;
// Per output number (0..99; only 0..31 occur) and note, the notes sounding
// through OutChannel_NoteOn.
inline constexpr int kHeldNoteOutputs = 100;
extern std::array<std::array<std::int32_t, 128>, kHeldNoteOutputs> HeldNoteCounts;
// Per output number, the patch-list index last sent by Channel_SetPatch.
extern std::array<std::int32_t, 32> OutputCurrentPatch;
// Per output, the pan and volume last sent by the automation steps; -1 forces
// the next send.
extern std::array<std::int32_t, 32> LastPanSent;
extern std::array<std::int32_t, 32> LastVolumeSent;
// The output whose notes the recording piano window shows (-1 none).
extern std::int32_t ShownOutChannelI;
// The drum notes the drum parts and the drum pattern editor treat as cymbals.
extern std::array<std::int32_t, 10> CymbalNotes;
// The metronome's click: a drum note on output 9 and its volume in percent.
extern std::int32_t MetronomeNote;
extern std::int32_t MetronomeVolume;

// The keys a VST instrument gets note-offs for when all its notes are ended.
inline constexpr std::int32_t kInstrumentNotesOffFirstKey = 40;
inline constexpr std::int32_t kInstrumentNotesOffLastKey = 110;

// The plug-in host's MIDI event queue of the VST instruments: queues one event
// for the instrument of VstHandle on MIDI channel Chan, with the event codes of
// the synthesizer streams (AudioLib::kMidiEvent...: 1 note, key in bits 0-7 of
// Param, velocity in bits 8-15, velocity 0 ending the note; 12 volume; 13 pan;
// 18 all notes off). 1 when queued, -1 when no instrument has
// that handle or its queue (100 events) is full; the queue is handed to the
// instrument when its stream next renders.
//
// An offline rendering (an export) places each event at its own frame instead:
// Frame is a frame of VST_RenderedFrames, the frames the instrument's stream has
// rendered (-1 for an unknown handle). A queue that cannot place events queues
// them as BASS_VST2_ProcessEvent does.
class VSTEventQueue {
public:
    virtual ~VSTEventQueue() = default;
    virtual std::int32_t BASS_VST2_ProcessEvent(std::int32_t VstHandle, std::int32_t Chan, std::int32_t Event,
                                                std::int32_t Param, std::int32_t Reserved) = 0;
    virtual std::int32_t BASS_VST2_ProcessEventAt(std::int32_t VstHandle, std::int32_t Chan, std::int32_t Event,
                                                  std::int32_t Param, std::int64_t /*Frame*/) {
        return BASS_VST2_ProcessEvent(VstHandle, Chan, Event, Param, 0);
    }
    virtual std::int64_t VST_RenderedFrames(std::int32_t /*VstHandle*/) { return -1; }
};

// What the senders and the bridge ask of others; unset entries do the plain
// thing named.
struct MidiSendServices {
    // The VST instruments' event queue (unset: instrument events are dropped).
    VSTEventQueue* Instruments = nullptr;
    // Lets the output render once, which hands the instruments their queues
    // (unset: the audio library's update).
    std::function<void()> UpdateOutput;
    // An event on MIDI channel 0 of a synthesizer stream (unset: the audio
    // library's stream event).
    std::function<void(AudioLib::Handle Stream, std::int32_t Event, std::uint32_t Param)> StreamEvent;
    // Replaces a synthesizer stream's font list by one entry (unset: the audio
    // library's font setting).
    std::function<void(AudioLib::Handle Stream, const AudioLib::MidiFont& Font)> StreamSetFont;
    // The recording piano window's marks (unset: no window shows them).
    std::function<void(std::int32_t Note)> ShowNote;
    std::function<void(std::int32_t Note)> HideNote;
    // Hands the live-note counts to the event player (unset: the program's
    // event player).
    std::function<void(const LiveNoteCountTable& Counts)> HandLiveNotes;
};

// Every member of MidiSendServices, for the start-up wiring's check.
inline constexpr auto kMidiSendHooks = hooks::List(
    hooks::Hook("Instruments", &MidiSendServices::Instruments),
    hooks::Hook("UpdateOutput", &MidiSendServices::UpdateOutput),
    hooks::Hook("StreamEvent", &MidiSendServices::StreamEvent),
    hooks::Hook("StreamSetFont", &MidiSendServices::StreamSetFont),
    hooks::Hook("ShowNote", &MidiSendServices::ShowNote),
    hooks::Hook("HideNote", &MidiSendServices::HideNote),
    hooks::Hook("HandLiveNotes", &MidiSendServices::HandLiveNotes));
static_assert(hooks::ListsEveryMember<MidiSendServices>(kMidiSendHooks), "list every member of MidiSendServices");
MidiSendServices& MidiServices();

// The audio library's side of StreamEvent and StreamSetFont, as the program
// installs them; stream 0 (no stream) takes nothing.
void SynthStreamEvent(AudioLib::Handle Stream, std::int32_t Event, std::uint32_t Param);
void SynthStreamSetFont(AudioLib::Handle Stream, const AudioLib::MidiFont& Font);

// --- Senders, by output number --------------------------------------------------------

void Midi_NoteOn(std::int32_t OutputNumber, std::int32_t Note, std::int32_t Velocity);
void Midi_NoteOff(std::int32_t OutputNumber, std::int32_t Note, std::int32_t Velocity);
// Bank select and program change. On the synthesizer a Font other than 0 first
// becomes the stream's only font, with that program as its one preset (every
// preset on the drum output); an instrument output changes its stream, not the
// instrument. On a MIDI-out device outputs 16..31 send nothing.
void Midi_SetPatch(std::int32_t OutputNumber, std::int32_t Program, std::int32_t Bank, std::int32_t Font);
// Controllers 10 and 7, values 0..127; on a MIDI-out device outputs 16..31 send
// nothing.
void Midi_SetPan(std::int32_t OutputNumber, std::int32_t Pan);
void Midi_SetVolume(std::int32_t OutputNumber, std::int32_t Volume);
// Controller 120 on every output (so twice per MIDI channel); on the synthesizer
// also the streams' all-notes-off and, for instrument outputs, the instruments'
// all-notes-off with note-offs for keys 40..110.
void Midi_AllNotesOff();
void Midi_ChannelNotesOff(std::int32_t OutputNumber);

// --- Bridge ------------------------------------------------------------------------------

// The output number a channel-table slot plays on: its output's number when the
// slot is in use, else 0 (also for -1).
std::int32_t ChannelOutputNumber(std::int32_t ChannelIndex);

// By channel-table slot; no held counts. IsLive notes count in LiveNoteCounts.
void Channel_NoteOn(std::int32_t ChannelIndex, std::int32_t Note, std::int32_t Velocity, bool IsLive);
void Channel_NoteOff(std::int32_t ChannelIndex, std::int32_t Note, std::int32_t Velocity, bool IsLive);
// By output number, counted per output and note: a note ends when its last
// holder lets go.
void OutChannel_NoteOn(std::int32_t OutputNumber, std::int32_t Note, std::int32_t Velocity, bool IsLive);
void OutChannel_NoteOff(std::int32_t OutputNumber, std::int32_t Note, std::int32_t Velocity, bool IsLive);
// Zeroes the live counts without handing them over (the start of a run).
void ClearLiveNoteCounts();
// Zeroes the held counts (the start of a run).
void ClearHeldNoteCounts();

// Sends patch PatchIndex (of the drum list on output 9, else the melodic list)
// on the slot's output and remembers it in OutputCurrentPatch.
void Channel_SetPatch(std::int32_t ChannelIndex, std::int32_t PatchIndex);
// The patch and pan of every channel in use on output OutputIndex, in table
// order (the last one's stay).
void SendOutChannelPatch(std::int32_t OutputIndex);
// SendOutChannelPatch for outputs 0..31.
void SendAllPatches();

// The outputs' curves at a beat: each output whose value differs from the last
// sent gets it.
void PlayPanAutomationAt(double TimePos);
void PlayVolumeAutomationAt(double TimePos);
// As PlayVolumeAutomationAt with values below 64 raised to 64.
void PlayVolumeAutomationFloor(double TimePos);
// PlayVolumeAutomationFloor(0): the volumes a run ends with.
void ApplyVolumeAutomationStart();
// Sends output OutputIndex the volume its curve last sent again (nothing when
// none was sent yet): after a volume set past the curve's record of it.
void ResendOutputVolume(std::int32_t OutputIndex);

void Init_CymbalNotes();
bool IsCymbalNote(std::int32_t Note);

// A program start: no run, counts zero, patch 0 remembered on every output, -1
// last pan and volume, no output shown, the metronome's note 44 at 70 %, default
// services. Cymbal notes stay.
void ResetGCMMidi();

}  // namespace mvr
