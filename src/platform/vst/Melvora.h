#pragma once
// The program's side of the melvora library: the library (libmelvora.so) is
// loaded by name at the first call, handed the host calls (the plug-in host and
// the audio engine), and each export is bound by name at its first call; the
// library then stays loaded for the rest of the run. A call that cannot be made
// (no library, no such export) gives the export's failure value: -1, 0, nullptr,
// or nothing done.
//
// The names are the exports' own (see MelvoraInterface.h for what each does).
// Linux knows no calling conventions or decorated names to choose from: each
// export has its one plain C name.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/audio/AudioTypes.h"
#include "platform/vst/FaultGuard.h"
#include "platform/vst/MelvoraInterface.h"

namespace mvr::melvora {

std::int32_t VST_InitForDecode(std::uint32_t vstHandle);
void VST_FreeHandleData(std::uint32_t vstHandle);
std::int32_t BASS_VST2_ProcessEvent(std::uint32_t vstHandle, std::int32_t midiChannel, std::int32_t eventCode,
                                    std::int32_t param, std::int32_t ignored);
std::int32_t BASS_VST2_ProcessEventRaw(std::uint32_t vstHandle, std::int32_t status, std::int32_t data1,
                                       std::int32_t data2, std::int32_t ignored);
// Queues an event for a frame (see MelvoraInterface.h); -1 as BASS_VST2_ProcessEvent.
std::int32_t BASS_VST2_ProcessEventAt(std::uint32_t vstHandle, std::int32_t midiChannel, std::int32_t eventCode,
                                      std::int32_t param, std::int64_t frame);
std::int64_t VST_RenderedFrames(std::uint32_t vstHandle);
std::int32_t VST_getChunk(std::uint32_t vstHandle, void** chunk);
std::int32_t VST_setChunk(std::uint32_t vstHandle, const void* chunk, std::int32_t size);
std::int32_t VST_effFlagsProgramChunks(std::uint32_t vstHandle);
// Runs `fn` while melvora renders no instrument and the plug-in is not
// processed; without the library (nothing renders through it) `fn` runs under
// the plug-in's own processing hold. False, without running it, for a handle
// that names no loaded plug-in.
bool RunHeld(std::uint32_t vstHandle, const std::function<void()>& fn);
std::int32_t VST_TestMidiEvent(std::uint32_t vstHandle);
void VST_FreeDLL();
audio::StreamProc VST_GetStreamProcAddress();
std::int32_t VST_GetData(std::uint32_t vstHandle, std::int32_t lengthBytes, void* buffer, std::int32_t mono);
std::int32_t VST_TestData(std::uint32_t vstHandle);
audio::DspProc get_GetLevelDSP_memaddress();
std::int32_t GetLevelListI(std::uint32_t channel);
// A channel the meter never saw reads 51 and 50; without the library both stay as they were.
void GetRMSLevel(std::uint32_t channel, std::int32_t& left, std::int32_t& right);
audio::DspProc get_GainDSP_memaddress();
audio::DspProc get_RemoveVocalsDSP_memaddress();
audio::DspProc get_WMAEncoderFillDSP_memaddress();
std::uint32_t VST_CreateWindow(std::int32_t ignored);
void VST_CloseWindowsThread();

// A plug-in the library stopped calling because it faulted while it rendered it
// or handed it its MIDI events (atEvents), not yet taken: true with its VST
// handle and fault, once per plug-in; false when none waits or the library is
// not loaded. Main thread.
bool TakePluginFault(std::uint32_t& vstHandle, vst::Fault& fault, bool& atEvents);

// The host calls the program hands the library: the plug-in host and the audio
// engine. Tests that link the library's code themselves hand it the same table.
const MelvoraHostCalls& HostCalls();

// The library file: the program folder's libmelvora.so unless set. Set it before
// the first call; a library already loaded stays in use.
void SetLibraryFile(std::string path);
std::string LibraryFile();
bool LibraryLoaded();

}  // namespace mvr::melvora
