#pragma once
// The output device: a MIDI-out device, the MIDI mapper or the SoundFont
// synthesizer of the audio engine with its 32 streams; the device lists shown by
// the device dialog; the master volume; and the tables handed to the event player
// before each run.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "base/ServiceHooks.h"
#include "platform/audio/AudioTypes.h"
#include "platform/eventplayer/EventPlayer.h"
#include "platform/midi/MidiDevices.h"

namespace mvr {

// Device IDs: the synthesizer, the mapper, then the MIDI-out devices 0..n-1.
inline constexpr std::int32_t DirectXDeviceID = -1000;
inline constexpr std::int32_t MidiMapperID = -1;
inline constexpr std::int32_t kSynthSampleRate = 44100;
inline constexpr int kMidiDeviceTableSize = 51;

struct MidiDeviceEntry {
    std::string Name;
    std::int32_t DeviceID = 0;
    std::uint8_t IsSynth = 0;
};

// -1 while the synthesizer is the open output, else 0. Only OpenOutputDevice
// changes it.
extern std::int32_t DirectXOutputActive;
// The audio engine runs and SynthStreams exist.
extern bool SynthRunning;
// The open MIDI-out device, 0 when none.
extern midi::DeviceHandle MidiOutHandle;
extern std::int32_t OutputSampleRate;
// One synthesizer stream per output number.
extern std::array<audio::Handle, 32> SynthStreams;
// The handles handed to the event player: the streams, or in MIDI mode the
// MIDI-out device in element 0. Kept apart so that the stream table is never
// overwritten.
extern std::array<std::uint32_t, 32> PlayerOutputHandles;
// The 42 {VST instrument 1/0, MIDI channel, instrument or stream} entries handed
// to the event player with them (entries 32..41 stay zero).
extern corvane::StreamTable PlayerStreamTable;
// The synthesizer's entry in the output device list, the last one.
inline constexpr const char* kSynthDeviceName = "DirectSound 8 (DirectX)";
extern std::array<MidiDeviceEntry, kMidiDeviceTableSize> MidiOutDevices;
extern std::array<MidiDeviceEntry, kMidiDeviceTableSize> MidiInDevices;
extern std::int32_t MidiOutLast;
extern std::int32_t MidiInLast;

// What this module asks of others; unset entries do the plain thing named.
struct OutputDeviceServices {
    // The handle of the loaded VST instrument under a key; false when none is
    // loaded under it (unset: none ever is).
    std::function<bool(const std::string& key, std::int32_t& handle)> FindInstrument;
    // Told after OpenOutputDevice has opened a device (or failed to), so that what
    // depends on the kind of output follows it (unset: nothing follows).
    std::function<void()> DeviceOpened;
    // The stream that makes the sound of the loaded VST instrument under a key
    // (its wrapper stream); 0 when none is loaded under it (unset: none ever is).
    std::function<audio::Handle(const std::string& key)> InstrumentStream;
};

// Every member of OutputDeviceServices, for the start-up wiring's check.
inline constexpr auto kOutputDeviceHooks = hooks::List(hooks::Hook("FindInstrument", &OutputDeviceServices::FindInstrument),
                                                      hooks::Hook("DeviceOpened", &OutputDeviceServices::DeviceOpened),
                                                      hooks::Hook("InstrumentStream", &OutputDeviceServices::InstrumentStream));
static_assert(hooks::ListsEveryMember<OutputDeviceServices>(kOutputDeviceHooks),
              "list every member of OutputDeviceServices");
extern OutputDeviceServices OutputServices;

// How an output sounds: on the MIDI-out device while the synthesizer is not the
// open output, else on its VST instrument when it has one, else on its stream.
enum class OutputKind { MidiDevice, VSTi, SoundFont };
OutputKind OutputKindOf(std::int32_t OutputNumber);

void OpenOutputDevice(std::int32_t DeviceID, bool FreeSynth);
void CloseOutputDevice(bool FreeSynth);
bool AudioEngine_Init(std::int32_t SampleRate);
std::int32_t AudioEngine_SetBuffer();
void CreateSynthStreams(bool Decode);
void AudioEngine_Free();
audio::Handle GetSynthStream(std::int32_t OutputNumber);
std::uint32_t GetOutChannelHandle(std::int32_t OutputNumber);
void SetupPlayerOutput();
void EnumMidiDevices();
// The master volume, 0..65535: the audio engine's output gain while the
// synthesizer is the output. With a MIDI-out device there is no volume of ours:
// the query fails (Left is left as it was) and setting does nothing.
bool GetMasterVolume(std::int32_t& Left);
void SetMasterVolume(std::int32_t Volume);
// The master volume bar's value for a queried left volume: at least 5000 (a
// failed query leaves 0), times 0.0015259 to the nearest integer (halves to
// even): 65535 shows 100, the floor 8.
inline constexpr std::int32_t kMasterVolumeFloor = 5000;
std::int32_t MasterVolumeBarValue(std::int32_t Left);
// The volume the bar's value NewValue (0..100) sets: NewValue x 655.35 to the
// nearest integer (halves to even).
std::int32_t MasterVolumeFromBar(std::int32_t NewValue);

// The state of a program start (no device open, empty tables); for tests.
void ResetOutputDevices();

}  // namespace mvr
