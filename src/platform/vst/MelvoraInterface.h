#pragma once
// The interface of the melvora library (libmelvora.so): the functions it exports
// under their plain names with C linkage, and the table of host calls through
// which it reaches the program's plug-in host and audio engine. The library
// defines these functions; the program loads the library by name and binds each
// export by name at its first call (platform/vst/Melvora.h), so nothing links
// against it.
//
// The library's exports take and return 32-bit values as the program's own
// binding expects them, except where an address is passed: those are typed
// pointers of the platform's width.

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace mvr::vst {
struct AEffect;
}

extern "C" {

// What the library asks of its host. The program hands the table over once,
// right after it has loaded the library (BindHostCalls); every entry is set.
struct MelvoraHostCalls {
    // The plug-in behind a plug-in handle: its effect record and its input and
    // output counts. 0 when the handle names no loaded plug-in.
    std::int32_t (*pluginInfo)(std::uint32_t plugin, mvr::vst::AEffect** effect, std::int32_t* chansIn,
                               std::int32_t* chansOut);
    // Holds (1) or releases (0) the plug-in's processing by the engine (its effect
    // DSP), around calls that must not overlap it. 0 for an unknown handle.
    std::int32_t (*holdPlugin)(std::uint32_t plugin, std::int32_t hold);
    // The channel count (1 or 2) of an engine channel; 0 when it names none.
    std::int32_t (*channelCount)(std::uint32_t channel);
    // Hands 16-bit samples to an engine encoder; 0 when it names none or refuses them.
    std::int32_t (*encodeWrite)(std::uint32_t encoder, const void* samples, std::uint32_t lengthBytes);
    // 1 while the calling thread renders for the output device (it must not wait).
    std::int32_t (*renderingForDevice)();
    // 1 while the calling thread runs a stream routine for the output device, with
    // where the chunk it is asked for starts: the engine frame of its first frame
    // (the clock the synthesizer's events are stamped on), the engine's rate and
    // the stream's. 0 otherwise (the stream is pulled offline).
    std::int32_t (*deviceChunk)(std::int64_t* engineFrame, std::uint32_t* engineRate, std::uint32_t* streamRate);
};

#define MELVORA_EXPORT __attribute__((visibility("default")))

// ---- binding ----
MELVORA_EXPORT void BindHostCalls(const MelvoraHostCalls* calls);

// ---- instance slots and MIDI event queue ----
MELVORA_EXPORT std::int32_t VST_InitForDecode(std::uint32_t vstHandle);
MELVORA_EXPORT void VST_FreeHandleData(std::uint32_t vstHandle);
MELVORA_EXPORT std::int32_t BASS_VST2_ProcessEvent(std::uint32_t vstHandle, std::int32_t midiChannel,
                                                   std::int32_t eventCode, std::int32_t param, std::int32_t ignored);
MELVORA_EXPORT std::int32_t BASS_VST2_ProcessEventRaw(std::uint32_t vstHandle, std::int32_t status,
                                                      std::int32_t data1, std::int32_t data2, std::int32_t ignored);
// The same event as BASS_VST2_ProcessEvent, to take effect at `frame`: a frame of
// the engine's clock while the output device renders the instrument, of
// VST_RenderedFrames while it is pulled offline. It reaches the plug-in in the
// block that holds that frame, with its place in the block as deltaFrames (at the
// start of the next block when the frame has passed). Up to 1024 such events
// wait besides the 100 of BASS_VST2_ProcessEvent.
MELVORA_EXPORT std::int32_t BASS_VST2_ProcessEventAt(std::uint32_t vstHandle, std::int32_t midiChannel,
                                                     std::int32_t eventCode, std::int32_t param, std::int64_t frame);
// Frames the instrument's stream has rendered; -1 for a handle without slot.
MELVORA_EXPORT std::int64_t VST_RenderedFrames(std::uint32_t vstHandle);
MELVORA_EXPORT std::int32_t VST_getChunk(std::uint32_t vstHandle, void** chunk);
MELVORA_EXPORT std::int32_t VST_setChunk(std::uint32_t vstHandle, const void* chunk, std::int32_t size);
MELVORA_EXPORT std::int32_t VST_effFlagsProgramChunks(std::uint32_t vstHandle);
// Runs fn(user) while no render of the instrument and no processing of the
// plug-in runs (a program switch, a restart); 0, without running it, for a
// handle that names no loaded plug-in.
MELVORA_EXPORT std::int32_t VST_RunHeld(std::uint32_t vstHandle, void (*fn)(void*), void* user);
MELVORA_EXPORT std::int32_t VST_TestMidiEvent(std::uint32_t vstHandle);
MELVORA_EXPORT void VST_FreeDLL();
// A plug-in that faulted while the library rendered it or handed it its events
// (the library calls it no more), not yet reported: its VST handle, the
// fault's signal (0 for a C++ exception) and address, and flags (below).
// Returns 1 when it gave one, 0 when none waits; each is given once.
MELVORA_EXPORT std::int32_t VST_TakeFault(std::uint32_t* vstHandle, std::int32_t* signal, std::uintptr_t* address,
                                          std::int32_t* flags);
inline constexpr std::int32_t kFaultAtEvents = 1;       // while it took its MIDI events
inline constexpr std::int32_t kFaultStackOverflow = 2;  // its thread's stack ran out

// ---- rendering ----
MELVORA_EXPORT mvr::audio::StreamProc VST_GetStreamProcAddress();
MELVORA_EXPORT std::int32_t VST_GetData(std::uint32_t vstHandle, std::int32_t lengthBytes, void* buffer,
                                        std::int32_t mono);
MELVORA_EXPORT std::int32_t VST_TestData(std::uint32_t vstHandle);

// ---- DSP callbacks and level list ----
MELVORA_EXPORT mvr::audio::DspProc get_GetLevelDSP_memaddress();
MELVORA_EXPORT std::int32_t GetLevelListI(std::uint32_t channel);
MELVORA_EXPORT void GetRMSLevel(std::uint32_t channel, std::int32_t* left, std::int32_t* right);
MELVORA_EXPORT mvr::audio::DspProc get_GainDSP_memaddress();
MELVORA_EXPORT mvr::audio::DspProc get_RemoveVocalsDSP_memaddress();
MELVORA_EXPORT mvr::audio::DspProc get_WMAEncoderFillDSP_memaddress();

// ---- editor holder windows ----
MELVORA_EXPORT std::uint32_t VST_CreateWindow(std::int32_t ignored);
MELVORA_EXPORT void VST_CloseWindowsThread();

}  // extern "C"
