#pragma once
// The VST 2 plug-in host: loads plug-in libraries (Linux .so files) by path and
// runs them as instruments or as effects in the audio engine, with their
// parameters, programs, bypass switch and editor windows.
//
// A loaded plug-in is named by a plug-in handle (never 0). An instrument is
// loaded as a decoding stream of the engine that renders the plug-in when
// pulled; the program renders instruments through the melvora library instead,
// which drives the same plug-in with its MIDI events, and keeps the stream only
// as the plug-in's channel. An effect is loaded onto an engine channel (a mixer)
// as a DSP that runs the plug-in over the channel's float samples, with no
// conversion to 16 bits on the way; on channel 0 it is
// loaded on no channel, to read what it reports about itself (a probe).
//
// Threads. Loading, freeing, parameters, programs and editors are calls of the
// main thread. The engine's rendering threads run the plug-ins' processing; a
// call that must not overlap it (programs, resuming, chunks) holds the
// plug-in's processing while it runs (HoldProcessing), and the output device's
// thread then skips that plug-in for the block rather than wait (the effect
// passes its input through, the instrument stream gives silence). Every call
// into a plug-in runs under the fault guard: a plug-in that faults gives the
// call's failure result (or silence) and the program goes on. One that faults
// while it processes (a crash, a stack overflow, an abort(), a C++ exception in
// processReplacing) is not called to process again: from then on it is bypassed
// (see TakeFault), whatever its bypass switch says, until it is freed.
//
// A plug-in library, once loaded, stays loaded until the process ends.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/audio/AudioTypes.h"
#include "platform/vst/FaultGuard.h"

namespace mvr::vst {

struct AEffect;

using PluginHandle = std::uint32_t;

// The sample rate and block size announced to plug-ins.
inline constexpr std::uint32_t kDefaultRate = 44100;
inline constexpr std::int32_t kBlockFrames = 1024;

// What a plug-in reports about itself, in the order and widths of the record the
// VST list stores (its three names are 80-character texts, NUL-terminated).
struct PluginInfo {
    std::uint32_t channelHandle = 0;  // the engine channel it sits on (an instrument: its own stream)
    std::int32_t uniqueID = 0;
    char effectName[80] = {};
    std::int32_t effectVersion = 0;
    std::int32_t effectVstVersion = 0;
    std::int32_t hostVstVersion = 0;  // the interface version our host announces
    char productName[80] = {};
    char vendorName[80] = {};
    std::int32_t vendorVersion = 0;
    std::int32_t chansIn = 0;
    std::int32_t chansOut = 0;
    std::int32_t initialDelay = 0;
    std::int32_t hasEditor = 0;       // 1 when it has an editor of its own
    std::int32_t editorWidth = 0;     // pixels; 0 when it does not say
    std::int32_t editorHeight = 0;
    AEffect* aeffect = nullptr;       // its effect record (for the melvora library)
    std::int32_t isInstrument = 0;    // 1 for an instrument (a synth)
    std::uint32_t dspHandle = 0;      // an effect on a channel: the engine's DSP handle
};

// One parameter's texts: name, unit and the value as the plug-in shows it. Each
// is 16 characters; a text of 16 characters has no terminator.
struct ParamInfo {
    char name[16] = {};
    char unit[16] = {};
    char display[16] = {};
};

// Loads a plug-in as an instrument: a stream of `rate` Hz and `chans` (1 or 2)
// channels with the engine's stream flags (audio::kStreamDecode). 0 when the
// engine is not started, the library cannot be loaded, is no VST 2 plug-in, or
// faults while it starts.
PluginHandle CreateInstrument(std::uint32_t rate, std::uint32_t chans, const std::string& path, std::uint32_t flags);
// Frees an instrument: its stream, then the plug-in.
bool FreeInstrument(PluginHandle plugin);
// Gives an instrument whose stream went with a stopped engine a new stream on
// the running one (same rate, channels and flags); true when it has a live stream.
bool RenewInstrumentStream(PluginHandle plugin, std::uint32_t flags);
// Loads a plug-in as an effect on an engine channel at a DSP priority (higher
// runs first); channel 0: on no channel. `flags` is kept for the caller's sake.
PluginHandle SetEffect(audio::Handle channel, const std::string& path, std::uint32_t flags, int priority);
// Takes an effect off its channel (0 for one on no channel) and frees it.
bool RemoveEffect(audio::Handle channel, PluginHandle plugin);
// Moves an effect (not a probe) onto another engine channel at a DSP priority,
// the plug-in kept as it is: off its former channel when that still exists
// (one freed with the engine has taken the effect's DSP with it). False, with
// the effect where it was, for a handle that names no effect or a handle that
// names no channel.
bool MoveEffect(PluginHandle plugin, audio::Handle channel, int priority);

bool GetInfo(PluginHandle plugin, PluginInfo& info);

// Bypass: an effect passes its input through, an instrument stream is silent.
bool GetBypass(PluginHandle plugin);
bool SetBypass(PluginHandle plugin, bool bypass);

// Parameters, 0 .. count - 1, with values 0.0 .. 1.0. A bad handle or index
// gives 0, 0.0 or false.
std::int32_t GetParamCount(PluginHandle plugin);
float GetParam(PluginHandle plugin, std::int32_t index);
bool SetParam(PluginHandle plugin, std::int32_t index, float value);
bool GetParamInfo(PluginHandle plugin, std::int32_t index, ParamInfo& info);

// Programs, 0 .. count - 1. The name is empty for a bad handle or index.
std::int32_t GetProgramCount(PluginHandle plugin);
std::string GetProgramName(PluginHandle plugin, std::int32_t index);
bool SetProgram(PluginHandle plugin, std::int32_t index);

// Switches the plug-in off and on again, so it starts afresh (drops its tails).
bool Resume(PluginHandle plugin);

// Holds (true) or releases (false) the plug-in's processing: while held, no
// engine thread processes it. Holding waits for a block in progress. Main thread.
bool HoldProcessing(PluginHandle plugin, bool hold);

// Opens the plug-in's editor inside a native window (an X11 window id) and keeps
// it alive with the idle timer; window 0 closes the editor. False when the
// plug-in has no editor or refuses. Needs the X11 window system (Qt's xcb
// platform) and a running Qt event loop for the idle timer.
bool EmbedEditor(PluginHandle plugin, std::uintptr_t window);
// Asked by a plug-in that wants its editor resized (width, height in pixels);
// main thread. Unset: the request is refused.
void SetEditorSizeHook(PluginHandle plugin, std::function<void(int width, int height)> hook);
// Runs one idle pass over every open editor (what the idle timer does).
void IdleEditors();

// Plug-ins that faulted while they processed. The engine's thread that caught
// the fault marks the plug-in (nothing allocated, nothing waited for); the main
// thread takes each such plug-in once: true with its handle and its fault, false
// when none is waiting.
bool TakeFault(PluginHandle& plugin, Fault& fault);
// Marks a plug-in as faulted from outside (the melvora library caught the fault
// while it rendered the instrument): bypassed from then on; TakeFault does not
// give it. False for an unknown handle or one that has faulted already.
bool MarkFaulted(PluginHandle plugin, const Fault& fault);
// Whether the plug-in has faulted (its fault into `fault` when given).
bool GetFault(PluginHandle plugin, Fault* fault = nullptr);

// Why the last load (CreateInstrument, SetEffect) on this thread loaded nothing.
enum class LoadFailure {
    None,            // it loaded
    NotStarted,      // the engine is not started, or the channel or channel count is refused
    NotALibrary,     // the file cannot be opened as a library
    NoEntryPoint,    // the library has no plug-in entry point
    Crashed,         // it faulted while it started
    Refused,         // its entry point gave no VST 2 plug-in, or it cannot process
};
LoadFailure LastLoadFailure();

// Plug-ins loaded now (instruments, effects, probes), for tests and diagnostics.
int LoadedPluginCount();

}  // namespace mvr::vst
