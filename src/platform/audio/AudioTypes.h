#pragma once
// Basic types shared by the audio engine and the code that plugs into it.

#include <cstdint>

namespace mvr::audio {

// A stream, channel, mixer, effect, DSP or font handle; 0 names nothing.
using Handle = std::uint32_t;

// A DSP routine run on a channel's rendered block: 16-bit interleaved samples,
// `lengthBytes` long, changed in place. Runs on the rendering thread.
using DspProc = void (*)(Handle dsp, Handle channel, void* buffer, std::uint32_t lengthBytes, void* user);
// The same on the engine's own float samples (full scale at +-1.0), `frames`
// interleaved frames of the channel's channel count, changed in place: nothing
// is converted on the way, and values beyond full scale pass on as they are.
using FloatDspProc = void (*)(Handle dsp, Handle channel, float* samples, std::uint32_t frames, void* user);

// Fills a callback stream: write up to `lengthBytes` of 16-bit interleaved samples
// into `buffer` and return the number of bytes written; add kStreamProcEnd to the
// result when the stream has nothing more to give. Runs on the rendering thread:
// no waiting, no allocation, no files.
using StreamProc = std::uint32_t (*)(Handle stream, void* buffer, std::uint32_t lengthBytes, void* user);
inline constexpr std::uint32_t kStreamProcEnd = 0x80000000u;

// Why the last call of the calling thread failed (LastError()).
enum class ErrorCode : int {
    None = 0,
    OutOfMemory,      // the system refused memory
    FileOpen,         // the file cannot be opened
    Driver,           // the sound device refused to start
    BadHandle,        // the handle names nothing (or something of another kind)
    BadFormat,        // sample rate or channel count not supported
    BadPosition,      // the position lies outside the stream
    NotStarted,       // the engine is not started
    AlreadyStarted,   // the engine is already started
    IllegalParameter, // an argument is out of range
    NoDevice,         // no such device
    NotAvailable,     // the operation does not apply to this kind of channel
    FileFormat,       // the file is not of a format the engine reads (or is damaged)
    Ended,            // the channel has nothing more to give
    QueueFull,        // too many events waiting for a stream that is not rendered
    AlreadyInUse,     // would make a mixer a source of itself
    FileCreate,       // the file cannot be created
    NoCodec,          // the encoder this needs is not available
};

// Flags of the calls that create channels (CreateFileStream, CreateMixer, ...).
enum StreamFlags : std::uint32_t {
    kStreamDefault = 0,
    // A decoding channel: it is not played on the device but pulled, by a mixer or
    // by GetData.
    kStreamDecode = 1u << 0,
    // The channel frees itself when it ends while the device or a mixer plays it.
    kStreamFreeWhenDone = 1u << 1,
};

// The playing state of a channel (State()).
enum class ChannelState : int {
    Stopped = 0,  // stopped, never started, or ended
    Playing = 1,  // playing (a decoding channel: ready to be pulled)
    Stalled = 2,  // playing, but its data is late (a file read has not caught up)
    Paused = 3,
};

// The kind of object a handle names.
enum class ChannelKind : int {
    FileStream,
    CallbackStream,
    Mixer,
    SynthStream,
};

// The built-in effects; the numbers are the type numbers the program passes.
enum class FxType : int {
    Chorus = 0,
    Distortion = 2,
    Echo = 3,
    Flanger = 4,
    Reverb = 8,
};

// Channel attributes that SetAttributes leaves as they are.
inline constexpr int kKeepFrequency = -1;
inline constexpr int kKeepVolume = -1;
inline constexpr int kKeepPan = -101;

// One entry of a synthesizer stream's font list. `preset` -1: every preset of the
// font answers under its own bank and program (`bank` is added to the font's bank
// numbers, normally 0). `preset` p >= 0: only the font's preset p answers, to
// program p in bank `bank`.
struct FontEntry {
    Handle font = 0;
    std::int32_t preset = -1;
    std::int32_t bank = 0;
};

// A MIDI event for a synthesizer stream. Build one with the helpers below.
struct SynthEvent {
    enum class Kind : std::uint8_t {
        NoteOn,      // a = key 0..127, b = velocity 1..127 (0 releases the key)
        NoteOff,     // a = key
        Program,     // a = program 0..127
        Bank,        // a = bank number (applies at the next program or drums event)
        Drums,       // a = 1: a percussion channel (drum kits), 0: melodic
        Volume,      // a = 0..127 (controller 7)
        Pan,         // a = 0..127 (controller 10; 64 = centre)
        AllNotesOff, // releases every held key of the channel
        AllSoundOff, // silences the channel at once
        Controller,  // a = controller number 0..127, b = value 0..127
        PitchBend,   // a = 0..16383, 8192 = centre
    };
    Kind kind = Kind::NoteOff;
    std::uint8_t channel = 0;  // MIDI channel of the stream, from 0
    std::uint16_t a = 0;
    std::uint16_t b = 0;

    static constexpr SynthEvent NoteOn(int ch, int key, int velocity) { return Make(Kind::NoteOn, ch, key, velocity); }
    static constexpr SynthEvent NoteOff(int ch, int key) { return Make(Kind::NoteOff, ch, key, 0); }
    static constexpr SynthEvent Program(int ch, int program) { return Make(Kind::Program, ch, program, 0); }
    static constexpr SynthEvent Bank(int ch, int bank) { return Make(Kind::Bank, ch, bank, 0); }
    static constexpr SynthEvent Drums(int ch, bool on) { return Make(Kind::Drums, ch, on ? 1 : 0, 0); }
    static constexpr SynthEvent Volume(int ch, int value) { return Make(Kind::Volume, ch, value, 0); }
    static constexpr SynthEvent Pan(int ch, int value) { return Make(Kind::Pan, ch, value, 0); }
    static constexpr SynthEvent AllNotesOff(int ch) { return Make(Kind::AllNotesOff, ch, 0, 0); }
    static constexpr SynthEvent AllSoundOff(int ch) { return Make(Kind::AllSoundOff, ch, 0, 0); }
    static constexpr SynthEvent Controller(int ch, int number, int value) { return Make(Kind::Controller, ch, number, value); }
    static constexpr SynthEvent PitchBend(int ch, int value) { return Make(Kind::PitchBend, ch, value, 0); }

private:
    static constexpr SynthEvent Make(Kind k, int ch, int a, int b) {
        SynthEvent e;
        e.kind = k;
        e.channel = static_cast<std::uint8_t>(ch);
        e.a = static_cast<std::uint16_t>(a);
        e.b = static_cast<std::uint16_t>(b);
        return e;
    }
};

}  // namespace mvr::audio
