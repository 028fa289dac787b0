#pragma once
// The audio engine: one output device, a graph of channels (file streams, callback
// streams, mixers and SoundFont synthesizer streams) with attributes, effects and
// DSP routines, and the SoundFonts the synthesizer streams play.
//
// Threads. Every call may come from any thread. The device renders on its own
// thread; a decoding channel pulled with GetData renders on the caller's thread.
// The device's rendering never waits on a lock another thread holds, never
// allocates or frees and never touches a file (file streams are read ahead by the
// engine's own I/O thread). A call that changes what a rendering thread uses
// (effects, DSPs, mixer sources, fonts, positions) builds the change on its own
// thread and waits at most for the block being rendered.
//
// Handles stay valid until they are freed or until Free(). Failing calls return
// 0, false or -1 and set LastError() for the calling thread.
//
// The clock and event queue that schedule synthesizer events from other threads
// are declared in SynthTiming.h.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioTypes.h"

namespace mvr::audio {

// ---- Engine ---------------------------------------------------------------

// The engine's interface level: the high word is the level the program checks
// for (2.3), the low word our own revision.
inline constexpr std::uint32_t kEngineVersion = 0x02030100u;
std::uint32_t Version();

// Why the last failing call of this thread failed.
ErrorCode LastError();

// Devices: 0 is the "no sound" device (keeps real time, throws the samples away);
// 1.. are the sound devices found; -1 (kDefaultDevice) takes the system's default
// sound device, or the "no sound" device when there is none. The environment
// variable MELVORA_AUDIO_DEVICE=nosound makes the default the "no sound" device.
inline constexpr int kDefaultDevice = -1;
inline constexpr int kNoSoundDevice = 0;

struct DeviceDescription {
    std::string name;
    std::string driver;     // "none", "ALSA", "PulseAudio", ...
    bool isDefault = false;
};
// Index = device number.
std::vector<DeviceDescription> ListOutputDevices();

// Init flags.
enum InitFlags : std::uint32_t {
    kInitDefault = 0,
    kInitMeasureLatency = 1u << 0,  // accepted; EngineInfo::latencyMs is always filled
};

// Starts the engine on a device at a sample rate (8000..192000 Hz).
// Errors: AlreadyStarted, NoDevice, BadFormat, Driver, OutOfMemory.
bool Init(int device, std::uint32_t rate, std::uint32_t flags);
// Stops the device and frees every channel, effect, DSP and font.
void Free();
bool IsStarted();

struct EngineInfo {
    std::uint32_t rate = 0;          // the engine's sample rate
    int device = 0;                  // the device number in use
    std::string deviceName;
    bool noSoundDevice = false;
    int minBufferMs = 0;             // the shortest buffer the device keeps up with
    int latencyMs = 0;               // the device's delay beyond the output buffer, to hearing a block
    int bufferFrames = 0;            // frames rendered per device period
};
bool GetInfo(EngineInfo& info);

// The output buffer: its length in ms (the device renders one period of this
// length at a time; the "no sound" device wakes once per period). Shorter
// lengths answer keys sooner and cost more CPU. Applied at once while running.
bool SetBufferLengthMs(int ms);
int BufferLengthMs();
// The same in frames, for exact periods (64..32768). BufferFrames is lock-free.
bool SetBufferFrames(int frames);
int BufferFrames();
// How often streams are refilled, in ms; 0 = only when the device asks. The
// device always pulls the graph itself, so this is kept for the callers' sake.
bool SetUpdatePeriodMs(int ms);
int UpdatePeriodMs();
// The share of real time the device spent rendering, in percent (smoothed).
float CpuLoad();
// The output gain (0..1, 1 at first): every sample the device plays is scaled by
// it; decoding channels pulled with GetData are not. It keeps its value over
// Free and Init. Lock-free.
void SetOutputGain(float gain);
float OutputGain();
// Waits until the output device takes blocks at its own pace again: a sound
// server that had rendered ahead before our stream joined it takes the device's
// first blocks and then none for up to 2 s, and what is played or recorded in
// that stretch comes late or never. True at once with the "no sound" device or
// when nothing runs; false when the device took no two further blocks within
// timeoutMs.
bool WaitForOutputFlow(int timeoutMs);
// Lets the output render once more now: returns when the device has rendered a
// further block (so queued events have been taken), or at once when nothing runs.
bool Update();

// The threads that render the sources of a mixer pulled with GetData side by
// side (3 sources or more; the result is the same as one by one). 0: one per
// core, the default; 1: the pulling thread alone.
void SetOfflineRenderThreads(int threads);
int OfflineRenderThreads();

// Whether the calling thread is rendering for the output device just now (inside
// a stream routine or DSP the device's block reaches). Such a thread must not
// wait: code it runs that would take a lock another thread may hold uses a
// try-lock and skips its work for the block instead.
bool RenderingForDevice();

// Where the chunk a stream routine (CreateCallbackStream) is asked for on the
// calling thread starts on the engine's frame clock (SynthTiming.h), while the
// output device renders it: the engine frame of its first frame, the engine's
// rate and the stream's own. False when the thread runs no stream routine for the
// device (an offline pull, or no routine at all): such a routine counts its own
// frames.
struct RoutineChunk {
    std::int64_t engineFrame = 0;
    std::uint32_t engineRate = 0;
    std::uint32_t streamRate = 0;
};
bool DeviceRoutineChunk(RoutineChunk& chunk);

// ---- Channels --------------------------------------------------------------

// A stream from a WAV, OGG Vorbis, FLAC (any format libsndfile reads) file, mono
// or stereo at any rate. `offset` and `length` (bytes, 0 = to the end) select a
// part of the file holding the audio file. Errors: FileOpen, FileFormat, BadFormat.
Handle CreateFileStream(const std::string& path, std::uint64_t offset, std::uint64_t length, std::uint32_t flags);
// What CreateFileStream would say of a whole file, without making a stream and
// with or without a started engine: None, or FileOpen, FileFormat, BadFormat.
ErrorCode ProbeFileStream(const std::string& path);
// A decoding stream (kStreamDecode) of the WMA audio in an ASF file (WMA 1, 2,
// Pro, Lossless, Voice), mono or stereo, as 16-bit samples at its own rate: the
// files CreateFileStream refuses as WMA. It decodes where it is pulled (GetData, a
// mixer pulled offline); the device never waits on it. Errors: FileOpen,
// FileFormat (no WMA stream in the file), NoCodec, NotAvailable (not decoding).
Handle CreateWmaFileStream(const std::string& path, std::uint64_t offset, std::uint64_t length, std::uint32_t flags);
// The same from bytes in memory (copied).
Handle CreateMemoryStream(const void* data, std::size_t size, std::uint32_t flags);
// A stream whose samples a routine gives (1 or 2 channels, 16-bit).
Handle CreateCallbackStream(std::uint32_t rate, std::uint32_t chans, std::uint32_t flags, StreamProc proc, void* user);
// A mixer: mixes its sources (decoding channels of any rate, mono or stereo) at
// `rate` into `chans` (1 or 2) channels. A mixer never ends.
Handle CreateMixer(std::uint32_t rate, std::uint32_t chans, std::uint32_t flags);
// Frees any channel (a mixer's sources are only taken out of it).
bool FreeStream(Handle channel);

// Play starts or resumes a channel (restart: from its start). On a decoding
// channel Play, Stop and Pause only decide whether its mixer pulls it.
bool Play(Handle channel, bool restart);
bool Stop(Handle channel);
bool Pause(Handle channel);
ChannelState State(Handle channel);

struct ChannelInfo {
    ChannelKind kind = ChannelKind::FileStream;
    std::uint32_t rate = 0;    // the channel's own sample rate
    std::uint32_t chans = 0;   // 1 or 2
    std::uint32_t flags = 0;   // StreamFlags
};
bool GetChannelInfo(Handle channel, ChannelInfo& info);

// Positions and lengths in bytes of 16-bit samples at the channel's own rate and
// channel count. Position: what the channel has given so far (file streams: where
// it reads). Length: -1 when the channel has no end.
std::int64_t GetPosition(Handle channel);
bool SetPosition(Handle channel, std::uint64_t bytes);
std::int64_t GetLength(Handle channel);
double BytesToSeconds(Handle channel, std::int64_t bytes);
std::int64_t SecondsToBytes(Handle channel, double seconds);

// Attributes, applied where the channel is mixed (the device or a mixer):
// frequency in Hz (0 = the channel's own rate, else 100..192000), volume 0..100,
// pan -100 (left) .. 100 (right). kKeep... leaves a value as it is.
bool SetAttributes(Handle channel, int frequency, int volume, int pan);
bool GetAttributes(Handle channel, int& frequency, int& volume, int& pan);

// Blocks the device rendered without the channel because another thread was
// rendering it at that moment (an offline pull, the engine's I/O thread applying a
// synthesizer's events): the device never waits for such a thread. (A mixer pulled
// offline waits instead.) -1 for a handle that names no channel.
std::int64_t SkippedBlocks(Handle channel);

// Pulls up to `lengthBytes` of 16-bit interleaved samples from a decoding channel
// that no mixer holds. Returns the bytes written (fewer at the end), or -1
// (Ended once nothing is left; NotAvailable for a playing or mixed channel).
std::int64_t GetData(Handle channel, void* buffer, std::uint32_t lengthBytes);
// The same as float samples (-1..1), `frames` frames; returns frames or -1.
std::int64_t GetDataFloat(Handle channel, float* buffer, std::uint32_t frames);

// ---- Mixers ---------------------------------------------------------------

// Adds a decoding channel to a mixer; a channel held by another mixer moves.
// Errors: NotAvailable (not a decoding channel), AlreadyInUse (a loop).
bool MixerAddSource(Handle mixer, Handle source);
// Takes a channel out of its mixer.
bool MixerRemoveSource(Handle source);
// The mixer that holds a channel, 0 when none.
Handle MixerOf(Handle source);

// ---- Effects and DSPs -----------------------------------------------------

// Effects and DSP routines run on a channel's own samples in order of priority,
// the highest first; of equal priorities the earlier set runs first.
Handle SetFx(Handle channel, FxType type, int priority);
bool RemoveFx(Handle channel, Handle fx);
// The effect's parameter record, byte for byte (see effects/EffectParams.h):
// reverb 16, chorus 28, flanger 28, echo 20, distortion 20 bytes. Values out of
// range are limited to the effect's range.
bool SetFxParameters(Handle fx, const void* record, std::size_t size);
bool GetFxParameters(Handle fx, void* record, std::size_t size);
// The record size of an effect's type; 0 for a handle that names no effect.
std::size_t FxRecordSize(Handle fx);
// The effects on a channel in the order they run (highest priority first); empty
// for a handle that names no channel.
struct ChannelFxEntry {
    Handle fx = 0;
    FxType type = FxType::Chorus;
    int priority = 0;
};
std::vector<ChannelFxEntry> ChannelFx(Handle channel);
Handle SetDsp(Handle channel, DspProc proc, void* user, int priority);
// A DSP routine on the float samples (see FloatDspProc); RemoveDsp takes it off.
Handle SetFloatDsp(Handle channel, FloatDspProc proc, void* user, int priority);
bool RemoveDsp(Handle channel, Handle dsp);

// ---- Encoders ----------------------------------------------------------------

// Where 16-bit samples go to be encoded (a WAV writer, the WMA encoder): the
// object behind an encoder handle. A DSP hands it a channel's blocks, so Write
// runs on the thread that renders that channel.
class Encoder {
public:
    virtual ~Encoder() = default;
    // 16-bit interleaved samples, `lengthBytes` long; false when it cannot take them.
    virtual bool Write(const void* samples, std::uint32_t lengthBytes) = 0;
};
// Gives an encoder a handle; the engine owns it from then on. Errors: NotStarted.
Handle AddEncoder(std::unique_ptr<Encoder> encoder);
// Hands samples to an encoder. Errors: BadHandle; false also when the encoder refuses them.
bool EncodeWrite(Handle encoder, const void* samples, std::uint32_t lengthBytes);
// Frees an encoder once a write in progress has ended.
bool FreeEncoder(Handle encoder);

// File encoders. Each writes beside its target and puts the file in place when
// it is stopped, so the target never holds half a file.
//
// A WAV file (16-bit PCM) of what a decoding channel gives, after all its DSPs,
// as it is pulled with GetData. `rate` and `chans` must be the channel's own.
// `paused`: nothing is written until SetEncoderPaused(false). Errors: BadHandle,
// NotAvailable (a playing channel, or a format other than the channel's),
// FileCreate.
Handle StartWavFileEncoder(Handle channel, std::uint32_t rate, std::uint32_t chans, const std::string& path,
                           bool paused);
// A WMA file (Windows Media Audio 2 in ASF) at `bitrate` bits per second, of the
// 16-bit samples handed to it with EncodeWrite. Errors: FileCreate, NotAvailable
// (a rate, channel count or bit rate the codec refuses), NoCodec.
Handle OpenWmaFileEncoder(std::uint32_t rate, std::uint32_t chans, std::uint32_t bitrate, const std::string& path);
bool SetEncoderPaused(Handle encoder, bool paused);
// The frames a file encoder's codec holds back: a decoder of the file starts with
// the sample written that many frames after the first (0 for WAV). -1 for a
// handle that names no file encoder (BadHandle).
std::int64_t EncoderDelayFrames(Handle encoder);
// Ends a file encoder: takes it off its channel, completes the file, puts it in
// place and frees the encoder. False (BadHandle, or FileCreate when a write
// failed or the file could not be completed: the target then stays as it was).
bool StopFileEncoder(Handle encoder);

// ---- SoundFonts and synthesizer streams -----------------------------------

// Loads a SoundFont 2 file; the same file loaded again shares its data. Errors:
// FileOpen, FileFormat.
Handle LoadFont(const std::string& path, std::uint32_t flags);
// Starts reading a font in the background, so that a LoadFont of it soon after
// finds it read (or waits for the rest); needs no started engine. A font never
// loaded is let go when the engine stops.
void PrefetchFont(const std::string& path);
// Frees a font; streams that list it lose it from their lists and stop their
// voices at their next block. Its samples stay in memory until no voice of any
// stream can still read them.
bool FreeFont(Handle font);
struct FontInfo {
    std::string path;
    std::string name;        // the font's title
    int presetCount = 0;
    std::uint64_t sampleBytes = 0;
};
bool GetFontInfo(Handle font, FontInfo& info);

// A synthesizer stream with `midiChannels` (1..64) MIDI channels, stereo, at
// `rate`. Channels start melodic, with program 0 of bank 0, volume 100 and pan 64.
Handle CreateSynthStream(int midiChannels, std::uint32_t flags, std::uint32_t rate);
// `count` such streams at once: out[i] is each one's handle, 0 where it could
// not be made; false when none was made. Their synthesizers are made in the
// background, side by side: until then a live pull hears silence and the events
// sent wait, an offline pull waits for them.
bool CreateSynthStreams(int count, int midiChannels, std::uint32_t flags, std::uint32_t rate, Handle* out);
// Replaces the stream's font list; an earlier entry wins where several fonts
// answer a program. Takes effect after the events queued before it.
bool SetSynthFonts(Handle stream, const FontEntry* entries, int count);
// Starts the stream over on a new synthesizer whose voices have never sounded (see
// SynthStream::Renew): from then on it plays the same notes the same way whatever
// it played before. Its channels keep their programs and controllers; what sounds
// stops. Waits for whoever renders the stream. Errors: BadHandle, OutOfMemory.
bool RenewSynth(Handle stream);
// Sends an event to sound at once (at the start of the next block), after the
// events sent before it.
bool SendSynthEvent(Handle stream, const SynthEvent& event);
// Voices sounding on a stream (all MIDI channels) after the last block it rendered.
int ActiveVoices(Handle stream);

// The voices each synthesizer stream may sound at once (default 64); applies to
// streams created afterwards.
void SetSynthVoiceLimit(int voices);

}  // namespace mvr::audio
