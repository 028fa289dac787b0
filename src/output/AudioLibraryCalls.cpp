/*
 * Translates the program's numeric flags, options and event codes into audio engine calls, and the
 * engine's errors back into the program's numbers. Most functions forward directly and keep no
 * state here, so handles and the last error belong to the engine. Stream, mixer and synthesizer
 * creation share one flag translation, and files to be read go through fs::Resolve first. The MIDI
 * event path does the most work: it unpacks the parameter, then either queues the event at a frame
 * or sends it at once.
 */
#include "output/AudioLibraryCalls.h"

#include <vector>

#include "output/DueStamp.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"
#include "platform/files/PathUtil.h"

namespace mvr::AudioLib {

namespace {

// Both bits can be set together. Bits without a line here are dropped silently, so a new stream
// flag needs its own translation.
std::uint32_t StreamFlags(std::uint32_t flags) {
    std::uint32_t out = audio::kStreamDefault;
    if ((flags & kStreamDecode) != 0) out |= audio::kStreamDecode;
    if ((flags & kStreamAutoFree) != 0) out |= audio::kStreamFreeWhenDone;
    return out;
}

}  // namespace

std::uint32_t GetVersion() { return audio::Version(); }

bool Init(std::int32_t device, std::uint32_t rate, std::uint32_t flags, void*, const void*) {
    // Only the latency bit is looked at; other start-up flags have no effect.
    const std::uint32_t engineFlags = (flags & kInitLatency) != 0 ? audio::kInitMeasureLatency : audio::kInitDefault;
    return audio::Init(device, rate, engineFlags);
}

std::int32_t ErrorGetCode() {
    // An engine error without a case of its own comes out as -1, so one the program must tell
    // apart needs a case here and a kError number.
    switch (audio::LastError()) {
        case audio::ErrorCode::None: return kErrorOk;
        case audio::ErrorCode::OutOfMemory: return kErrorMemory;
        case audio::ErrorCode::BadFormat: return kErrorFormat;
        case audio::ErrorCode::AlreadyStarted: return kErrorAlreadyStarted;
        case audio::ErrorCode::FileCreate: return kErrorCreate;
        case audio::ErrorCode::NotAvailable: return kErrorNotAvailable;
        case audio::ErrorCode::NoCodec: return kErrorWmaCodec;
        default: return kErrorUnknown;
    }
}

bool GetInfo(Info& info) {
    audio::EngineInfo engine;
    // On failure the caller's record is left untouched.
    if (!audio::GetInfo(engine)) return false;
    info.MinBuffer = engine.minBufferMs;
    info.Latency = engine.latencyMs;
    info.Rate = engine.rate;
    return true;
}

bool SetConfig(std::int32_t option, std::uint32_t value) {
    switch (option) {
        case kConfigBuffer: return audio::SetBufferLengthMs(static_cast<int>(value));
        case kConfigUpdatePeriod: return audio::SetUpdatePeriodMs(static_cast<int>(value));
        default: return false;
    }
}

std::uint32_t GetConfig(std::int32_t option) {
    switch (option) {
        case kConfigBuffer: return static_cast<std::uint32_t>(audio::BufferLengthMs());
        case kConfigUpdatePeriod: return static_cast<std::uint32_t>(audio::UpdatePeriodMs());
        // An unknown option gives all bits set, since 0 could be taken for a real setting.
        default: return 0xFFFFFFFFu;
    }
}

bool Free() {
    // Read before the engine is freed, since the result tells whether it had been running, not
    // whether freeing it succeeded.
    const bool wasStarted = audio::IsStarted();
    audio::Free();
    return wasStarted;
}

bool Update() { return audio::Update(); }

Handle StreamCreateFile(bool mem, const std::string& file, std::uint64_t offset, std::uint64_t length,
                        std::uint32_t flags) {
    if (mem) {
        // This check keeps the subtraction below from wrapping around. An offset equal to the size
        // passes and leaves zero bytes.
        if (offset > file.size()) return 0;
        std::uint64_t n = file.size() - offset;
        // A length of 0 means everything up to the end, and a longer one is clipped: 1000 bytes
        // with offset 200 and length 900 give 800.
        if (length > 0 && length < n) n = length;
        return audio::CreateMemoryStream(file.data() + offset, static_cast<std::size_t>(n), StreamFlags(flags));
    }
    // For a file, offset and length are passed on unchecked, with no clipping as in the memory
    // case.
    return audio::CreateFileStream(fs::Resolve(file), offset, length, StreamFlags(flags));
}

bool StreamFree(Handle handle) { return audio::FreeStream(handle); }

bool ChannelPlay(Handle handle, bool restart) { return audio::Play(handle, restart); }

bool ChannelStop(Handle handle) { return audio::Stop(handle); }

bool ChannelPause(Handle handle) { return audio::Pause(handle); }

// The engine's state goes out as a bare number, so its enumerators have to agree with the kActive
// constants (0, 1 and 3).
std::int32_t ChannelIsActive(Handle handle) { return static_cast<std::int32_t>(audio::State(handle)); }

bool ChannelSetPosition(Handle handle, std::uint64_t pos) { return audio::SetPosition(handle, pos); }

std::int64_t ChannelGetPosition(Handle handle) { return audio::GetPosition(handle); }

std::int64_t ChannelSeconds2Bytes(Handle handle, double seconds) { return audio::SecondsToBytes(handle, seconds); }

bool ChannelSetAttributes(Handle handle, std::int32_t freq, std::int32_t volume, std::int32_t pan) {
    // The three values are forwarded untranslated, so a "keep" number that differed from the
    // engine's would be taken as a real setting; this stops the build instead.
    static_assert(kKeepFrequency == audio::kKeepFrequency && kKeepVolume == audio::kKeepVolume &&
                  kKeepPan == audio::kKeepPan);
    return audio::SetAttributes(handle, freq, volume, pan);
}

bool ChannelExists(Handle handle) {
    audio::ChannelInfo info;
    // The channel's details are discarded; only whether the engine can supply them counts.
    return handle != 0 && audio::GetChannelInfo(handle, info);
}

// The engine refuses a type it does not have.
Handle ChannelSetFX(Handle handle, std::int32_t type, std::int32_t priority) {
    return audio::SetFx(handle, static_cast<audio::FxType>(type), priority);
}

bool ChannelRemoveFX(Handle handle, Handle fx) { return audio::RemoveFx(handle, fx); }

bool FXSetParameters(Handle fx, const void* params) {
    // The caller passes no size, so it is taken from the effect itself. The record at params must
    // be at least that long and of that effect's type.
    const std::size_t size = audio::FxRecordSize(fx);
    if (size == 0 || params == nullptr) return false;
    return audio::SetFxParameters(fx, params, size);
}

Handle Mixer_StreamCreate(std::uint32_t rate, std::int32_t chans, std::uint32_t flags) {
    // Mono or stereo only, tested while the count is still signed, because a negative one would
    // turn into a large unsigned number.
    if (chans < 1 || chans > 2) return 0;
    return audio::CreateMixer(rate, static_cast<std::uint32_t>(chans), StreamFlags(flags));
}

bool Mixer_StreamAddChannel(Handle mixer, Handle channel, std::uint32_t) { return audio::MixerAddSource(mixer, channel); }

bool Mixer_ChannelRemove(Handle channel) { return audio::MixerRemoveSource(channel); }

Handle MIDI_StreamCreate(std::int32_t channels, std::uint32_t flags, std::uint32_t rate) {
    return audio::CreateSynthStream(channels, StreamFlags(flags), rate);
}

bool MIDI_StreamCreateSet(std::int32_t count, std::int32_t channels, std::uint32_t flags, std::uint32_t rate, Handle* out) {
    return audio::CreateSynthStreams(count, channels, StreamFlags(flags), rate, out);
}

bool MIDI_StreamEvent(Handle stream, std::int32_t channel, std::int32_t event, std::uint32_t param) {
    // A fixed bound, not the channel count the stream was created with.
    if (channel < 0 || channel > 63) return false;
    using audio::SynthEvent;
    SynthEvent e;
    switch (event) {
        case kMidiEventNote: {
            // Key and velocity share one parameter: 0x0064003C is key 60 with velocity 100.
            const int key = static_cast<int>(param & 0xFFFF);
            const int velocity = static_cast<int>(param >> 16);
            // A key above 127 is refused, since changing it would sound another note, while too
            // high a velocity is merely limited to 127.
            if (key > 127) return false;
            // Velocity 0 has to become a release, as in the MIDI convention.
            e = velocity == 0 ? SynthEvent::NoteOff(channel, key) : SynthEvent::NoteOn(channel, key, velocity > 127 ? 127 : velocity);
            break;
        }
        // Masked, not limited: program 130 becomes 2. The bank number is cut to 14 bits in the
        // same way.
        case kMidiEventProgram: e = SynthEvent::Program(channel, static_cast<int>(param & 0x7F)); break;
        case kMidiEventDrums: e = SynthEvent::Drums(channel, param != 0); break;
        case kMidiEventBank: e = SynthEvent::Bank(channel, static_cast<int>(param & 0x3FFF)); break;
        // Limited, not masked, so 200 gives full volume 127 and does not wrap round to 72; pan is
        // treated alike.
        case kMidiEventVolume: e = SynthEvent::Volume(channel, static_cast<int>(param > 127 ? 127 : param)); break;
        case kMidiEventPan: e = SynthEvent::Pan(channel, static_cast<int>(param > 127 ? 127 : param)); break;
        case kMidiEventNotesOff: e = SynthEvent::AllNotesOff(channel); break;
        // An unknown code leaves before an event is queued or sent.
        default: return false;
    }
    // An offline rendering places the event at its own frame of the block pulled next.
    if (const std::int64_t ahead = stamp::FramesAhead(); ahead >= 0) {
        // The queue position counts from the stream's own start, so the frames already rendered
        // are added: 48000 rendered and 120 ahead give frame 48120.
        const std::int64_t rendered = audio::SynthStreamFrame(stream);
        // When no frame count is available (a negative number), the event falls through and is
        // sent at once.
        if (rendered >= 0) return audio::QueueSynthEvent(stream, rendered + ahead, e);
    }
    return audio::SendSynthEvent(stream, e);
}

bool MIDI_StreamRenew(Handle stream) { return audio::RenewSynth(stream); }

bool MIDI_StreamSetFonts(Handle stream, const MidiFont* fonts, std::int32_t count) {
    // A null list is accepted only with a count of 0, which passes an empty list on.
    if (count < 0 || (count > 0 && fonts == nullptr)) return false;
    std::vector<audio::FontEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    // Copied field by field into the engine's own entry type, in the given order, because the
    // order decides which font wins.
    for (std::int32_t i = 0; i < count; ++i) entries.push_back(audio::FontEntry{fonts[i].Font, fonts[i].Preset, fonts[i].Bank});
    return audio::SetSynthFonts(stream, entries.data(), count);
}

// Unlike stream flags, these reach the engine untranslated, so callers must pass the engine's own
// values.
Handle MIDI_FontInit(const std::string& file, std::uint32_t flags) { return audio::LoadFont(fs::Resolve(file), flags); }

// Resolved just as in MIDI_FontInit, so both calls give the engine the same path for the same
// file.
void MIDI_FontPrefetch(const std::string& file) { audio::PrefetchFont(fs::Resolve(file)); }

bool MIDI_FontFree(Handle font) { return audio::FreeFont(font); }

Handle ChannelSetDSP(Handle handle, audio::DspProc proc, void* user, std::int32_t priority) {
    return audio::SetDsp(handle, proc, user, priority);
}

bool ChannelRemoveDSP(Handle handle, Handle dsp) { return audio::RemoveDsp(handle, dsp); }

std::int64_t ChannelGetData(Handle handle, void* buffer, std::uint32_t length) {
    return audio::GetData(handle, buffer, length);
}

Handle Encode_StartACMFile(Handle handle, const WaveFormatEx& format, std::uint32_t flags, const std::string& file) {
    // The derived fields must agree with the basic ones: 44100 Hz stereo needs a BlockAlign of 4
    // and 176400 bytes per second.
    const bool pcm16 = format.FormatTag == 1 && format.BitsPerSample == 16 && format.Channels > 0 &&
                       format.BlockAlign == format.Channels * 2 &&
                       format.AvgBytesPerSec == format.SamplesPerSec * format.BlockAlign;
    // Returning 0 directly would record no error, and ErrorGetCode would then report on some
    // earlier call.
    if (!pcm16) {
        // Refused as the engine refuses a format it does not write.
        return audio::StartWavFileEncoder(handle, 0, 0, file, true);
    }
    // From here on only rate and channel count matter, as the check above has settled the other
    // fields; ExtraSize is not looked at.
    return audio::StartWavFileEncoder(handle, format.SamplesPerSec, format.Channels, file,
                                      (flags & kEncodePause) != 0);
}

bool Encode_SetPaused(Handle encoder, bool paused) { return audio::SetEncoderPaused(encoder, paused); }

bool Encode_Stop(Handle encoder) { return audio::StopFileEncoder(encoder); }

Handle WMA_EncodeOpenFile(std::uint32_t freq, std::uint32_t chans, std::uint32_t, std::uint32_t bitrate,
                          const std::string& file) {
    return audio::OpenWmaFileEncoder(freq, chans, bitrate, file);
}

bool WMA_EncodeWrite(Handle encoder, const void* buffer, std::uint32_t length) {
    return audio::EncodeWrite(encoder, buffer, length);
}

std::int64_t WMA_EncodeDelay(Handle encoder) { return audio::EncoderDelayFrames(encoder); }

// The same engine call as Encode_Stop, so WAV and WMA encoders are completed in one way.
bool WMA_EncodeClose(Handle encoder) { return audio::StopFileEncoder(encoder); }

bool Encode_Discard(Handle encoder) { return audio::FreeEncoder(encoder); }

}  // namespace mvr::AudioLib
