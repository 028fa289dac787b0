#pragma once
// The program's calls into the audio library (the engine of platform/audio), with
// the arguments, numbers and meanings the sound-output code passes: the version
// check, start-up with its error codes, the buffer settings, file streams, channel
// control, effects, synthesizer streams, their events and SoundFonts.
//
// Paths are the program's own ("\" or "/", any letter case); they are found on
// disk the way every file the program opens is found.

#include <cstdint>
#include <string>

#include "platform/audio/AudioTypes.h"

namespace mvr::AudioLib {

using Handle = audio::Handle;

// Numbers the program passes.
inline constexpr std::int32_t kDefaultDevice = -1;
inline constexpr std::uint32_t kInitLatency = 0x100;        // Init: measure the latency
inline constexpr std::uint32_t kStreamAutoFree = 0x40000;   // the stream frees itself when done
inline constexpr std::uint32_t kStreamDecode = 0x200000;    // a decoding stream (a mixer pulls it)
inline constexpr std::int32_t kConfigBuffer = 0;            // SetConfig: buffer length in ms
inline constexpr std::int32_t kConfigUpdatePeriod = 1;      // SetConfig: update period in ms

// Error codes of ErrorGetCode that the program tells apart; other failures give -1.
inline constexpr std::int32_t kErrorOk = 0;
inline constexpr std::int32_t kErrorMemory = 1;         // "Not enough memory"
inline constexpr std::int32_t kErrorFormat = 6;         // "Invalid output format"
inline constexpr std::int32_t kErrorAlreadyStarted = 14;  // "Device already initialized"
inline constexpr std::int32_t kErrorCreate = 33;        // a file could not be created
inline constexpr std::int32_t kErrorNotAvailable = 37;  // not available for this channel or format
inline constexpr std::int32_t kErrorWmaCodec = 1001;    // the WMA encoder is missing
inline constexpr std::int32_t kErrorUnknown = -1;

// Synthesizer stream event codes.
inline constexpr std::int32_t kMidiEventNote = 1;       // key in bits 0-15, velocity in bits 16-31 (0 releases)
inline constexpr std::int32_t kMidiEventProgram = 2;
inline constexpr std::int32_t kMidiEventDrums = 6;
inline constexpr std::int32_t kMidiEventBank = 10;
inline constexpr std::int32_t kMidiEventVolume = 12;
inline constexpr std::int32_t kMidiEventPan = 13;
inline constexpr std::int32_t kMidiEventNotesOff = 18;

// Channel states of ChannelIsActive.
inline constexpr std::int32_t kActiveStopped = 0;
inline constexpr std::int32_t kActivePlaying = 1;
inline constexpr std::int32_t kActivePaused = 3;

// One entry of a synthesizer stream's font list.
struct MidiFont {
    Handle Font = 0;
    std::int32_t Preset = -1;  // -1: every preset of the font
    std::int32_t Bank = 0;
};

struct Info {
    std::int32_t MinBuffer = 0;  // ms: the shortest buffer the device keeps up with
    std::int32_t Latency = 0;    // ms
    std::uint32_t Rate = 0;
};

// The engine's version: the high word is 0x0203.
std::uint32_t GetVersion();
// Starts the engine on `device` (-1: the default) at `rate`; `window` and
// `classId` are accepted for the caller's sake and not used. False on failure;
// then ErrorGetCode tells why.
bool Init(std::int32_t device, std::uint32_t rate, std::uint32_t flags, void* window, const void* classId);
// The code of the calling thread's last failure (see the kError numbers).
std::int32_t ErrorGetCode();
bool GetInfo(Info& info);
bool SetConfig(std::int32_t option, std::uint32_t value);
std::uint32_t GetConfig(std::int32_t option);
bool Free();
// Lets the output render once more now, so that queued events are taken.
bool Update();

// A stream from a file (or, with `mem`, from the bytes in `file`); 0 on failure.
Handle StreamCreateFile(bool mem, const std::string& file, std::uint64_t offset, std::uint64_t length,
                        std::uint32_t flags);
bool StreamFree(Handle handle);

// A mixer of `chans` channels at `rate`: with kStreamDecode another mixer pulls
// it, else it plays once ChannelPlay starts it. 0 on failure.
Handle Mixer_StreamCreate(std::uint32_t rate, std::int32_t chans, std::uint32_t flags);
// Adds a decoding channel to a mixer (`flags` are accepted and not used).
bool Mixer_StreamAddChannel(Handle mixer, Handle channel, std::uint32_t flags);
// Takes a channel out of its mixer.
bool Mixer_ChannelRemove(Handle channel);

bool ChannelPlay(Handle handle, bool restart);
bool ChannelStop(Handle handle);
bool ChannelPause(Handle handle);
// 1 while playing (kActive...).
std::int32_t ChannelIsActive(Handle handle);
bool ChannelSetPosition(Handle handle, std::uint64_t pos);
// Where the channel is, in bytes of its own samples; -1 for a handle that names no channel.
std::int64_t ChannelGetPosition(Handle handle);
// The bytes of `seconds` of the channel's own samples (its rate and channel
// count, 16-bit), counted in whole frames; -1 for a handle that names no channel.
std::int64_t ChannelSeconds2Bytes(Handle handle, double seconds);
// Frequency in Hz (0: the channel's own rate), volume 0..100 and pan -100..100,
// applied where the channel is mixed; kKeep... leaves a value as it is.
inline constexpr std::int32_t kKeepFrequency = -1;
inline constexpr std::int32_t kKeepVolume = -1;
inline constexpr std::int32_t kKeepPan = -101;
bool ChannelSetAttributes(Handle handle, std::int32_t freq, std::int32_t volume, std::int32_t pan);
// Whether a handle still names a channel (a stream that freed itself names none).
bool ChannelExists(Handle handle);

// An effect of a type (0 chorus, 2 distortion, 3 echo, 4 flanger, 8 reverb) at a
// priority; 0 on failure.
Handle ChannelSetFX(Handle handle, std::int32_t type, std::int32_t priority);
bool ChannelRemoveFX(Handle handle, Handle fx);
// `params` holds the effect's parameter record (16, 28, 28, 20 or 20 bytes).
bool FXSetParameters(Handle fx, const void* params);

// A synthesizer stream of `channels` MIDI channels; 0 on failure.
Handle MIDI_StreamCreate(std::int32_t channels, std::uint32_t flags, std::uint32_t rate);
// `count` streams alike at once (faster than one by one); out[i] is 0 for one not made.
bool MIDI_StreamCreateSet(std::int32_t count, std::int32_t channels, std::uint32_t flags, std::uint32_t rate, Handle* out);
bool MIDI_StreamEvent(Handle stream, std::int32_t channel, std::int32_t event, std::uint32_t param);
// Starts the stream over on a synthesizer whose voices have never sounded, its
// channels' settings kept (see audio::RenewSynth).
bool MIDI_StreamRenew(Handle stream);
// Replaces the stream's font list; an earlier entry wins.
bool MIDI_StreamSetFonts(Handle stream, const MidiFont* fonts, std::int32_t count);
Handle MIDI_FontInit(const std::string& file, std::uint32_t flags);
// Reads a font ahead of its MIDI_FontInit (see audio::PrefetchFont).
void MIDI_FontPrefetch(const std::string& file);
bool MIDI_FontFree(Handle font);

// A DSP routine on a channel at a priority (higher first); 0 on failure.
Handle ChannelSetDSP(Handle handle, audio::DspProc proc, void* user, std::int32_t priority);
bool ChannelRemoveDSP(Handle handle, Handle dsp);
// Pulls up to `length` bytes from a decoding channel; the bytes given, or -1.
std::int64_t ChannelGetData(Handle handle, void* buffer, std::uint32_t length);

// The sample format of a WAV export, as the Windows structure holds it.
struct WaveFormatEx {
    std::uint16_t FormatTag = 0;       // 1: PCM
    std::uint16_t Channels = 0;
    std::uint32_t SamplesPerSec = 0;
    std::uint32_t AvgBytesPerSec = 0;
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;
    std::uint16_t ExtraSize = 0;
};
// Encode_StartACMFile: start paused.
inline constexpr std::uint32_t kEncodePause = 0x20;
// A WAV file of what `handle` gives after its DSPs; only 16-bit PCM in the
// channel's own rate and channel count. 0 on failure (kErrorCreate,
// kErrorNotAvailable).
Handle Encode_StartACMFile(Handle handle, const WaveFormatEx& format, std::uint32_t flags, const std::string& file);
bool Encode_SetPaused(Handle encoder, bool paused);
// Completes and closes the file; false when it could not be completed.
bool Encode_Stop(Handle encoder);
// A WMA file at `bitrate` bits per second, fed with WMA_EncodeWrite (`flags`
// are accepted and not used). 0 on failure (kErrorCreate, kErrorNotAvailable,
// kErrorWmaCodec).
Handle WMA_EncodeOpenFile(std::uint32_t freq, std::uint32_t chans, std::uint32_t flags, std::uint32_t bitrate,
                          const std::string& file);
bool WMA_EncodeWrite(Handle encoder, const void* buffer, std::uint32_t length);
// The frames the WMA codec holds back before the first sample written (a
// decoder's output starts that many frames in); -1 for an unknown encoder.
std::int64_t WMA_EncodeDelay(Handle encoder);
// Completes and closes the file; false when it could not be completed.
bool WMA_EncodeClose(Handle encoder);
// Ends an encoder without completing its file: what it wrote is removed and
// a file of the target's name is left as it was.
bool Encode_Discard(Handle encoder);

}  // namespace mvr::AudioLib
