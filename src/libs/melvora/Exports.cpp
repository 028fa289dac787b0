// The library's export table: each export under its plain name with C linkage,
// a thin call into the module that does the work.

#include "libs/melvora/DspCallbacks.h"
#include "libs/melvora/HolderWindows.h"
#include "libs/melvora/HostCalls.h"
#include "libs/melvora/LevelMeter.h"
#include "libs/melvora/VstRender.h"
#include "libs/melvora/VstSlots.h"
#include "platform/vst/MelvoraInterface.h"

using namespace mvr::libmelvora;

extern "C" {

void BindHostCalls(const MelvoraHostCalls* calls) { SetHostCalls(calls); }

// Success is the slot's index, which may be 0, so only -1 means failure: a handle the host does
// not know, or no slot left.
std::int32_t VST_InitForDecode(std::uint32_t vstHandle) { return InitForDecode(vstHandle); }

void VST_FreeHandleData(std::uint32_t vstHandle) { FreeHandleData(vstHandle); }

// ProcessEvent turns the code into MIDI bytes: channel 2, code 12 and param 100 queue 0xB2, 7,
// 100. A code it does not know queues nothing and returns 0. The last parameter is ignored.
std::int32_t BASS_VST2_ProcessEvent(std::uint32_t vstHandle, std::int32_t midiChannel, std::int32_t eventCode,
                                    std::int32_t param, std::int32_t) {
    return ProcessEvent(vstHandle, midiChannel, eventCode, param);
}

// The bytes skip ProcessEvent's translation, so the caller puts the channel into the status
// itself; each value is cut to its low 8 bits.
std::int32_t BASS_VST2_ProcessEventRaw(std::uint32_t vstHandle, std::int32_t status, std::int32_t data1,
                                       std::int32_t data2, std::int32_t) {
    return AddMidiEvent(vstHandle, status, data1, data2);
}

// The frame is read on the engine's clock while the output device renders the stream, otherwise on
// the count VST_RenderedFrames gives. An event whose frame has passed goes out at the start of the
// next block.
std::int32_t BASS_VST2_ProcessEventAt(std::uint32_t vstHandle, std::int32_t midiChannel, std::int32_t eventCode,
                                      std::int32_t param, std::int64_t frame) {
    return ProcessEvent(vstHandle, midiChannel, eventCode, param, frame);
}

// Only VST_StreamProc advances this count; VST_GetData leaves it and the event queue alone.
std::int64_t VST_RenderedFrames(std::uint32_t vstHandle) { return RenderedFrames(vstHandle); }

std::int32_t VST_getChunk(std::uint32_t vstHandle, void** chunk) { return GetChunk(vstHandle, chunk); }

std::int32_t VST_setChunk(std::uint32_t vstHandle, const void* chunk, std::int32_t size) {
    return SetChunk(vstHandle, chunk, size);
}

// Here -1 means the plug-in has the flag; 0 means it lacks it or the handle is unknown.
std::int32_t VST_effFlagsProgramChunks(std::uint32_t vstHandle) { return FlagsProgramChunks(vstHandle); }

// The callback runs with threadlock held, and that mutex is not recursive: calling an export that
// takes it, such as VST_GetData, from inside the callback would deadlock. Returns 0 when the
// callback was not run.
std::int32_t VST_RunHeld(std::uint32_t vstHandle, void (*fn)(void*), void* user) {
    return RunHeld(vstHandle, fn, user);
}

std::int32_t VST_TestMidiEvent(std::uint32_t vstHandle) { return TestMidiEvent(vstHandle); }

void VST_FreeDLL() { FreeDLL(); }

std::int32_t VST_TakeFault(std::uint32_t* vstHandle, std::int32_t* signal, std::uintptr_t* address,
                           std::int32_t* flags) {
    std::uint32_t handle = 0;
    mvr::vst::Fault fault;
    bool atEvents = false;
    // Taking a fault marks it as taken, so each is reported once, though its slot stays silent
    // until it is registered anew or released.
    if (!TakeFault(handle, fault, atEvents)) return 0;
    if (vstHandle != nullptr) *vstHandle = handle;
    if (signal != nullptr) *signal = fault.signal;
    if (address != nullptr) *address = fault.address;
    if (flags != nullptr) *flags = (atEvents ? kFaultAtEvents : 0) | (fault.stackOverflow ? kFaultStackOverflow : 0);
    return 1;
}

mvr::audio::StreamProc VST_GetStreamProcAddress() { return &VST_StreamProc; }

std::int32_t VST_GetData(std::uint32_t vstHandle, std::int32_t lengthBytes, void* buffer, std::int32_t mono) {
    return GetData(vstHandle, lengthBytes, buffer, mono != 0);
}

std::int32_t VST_TestData(std::uint32_t vstHandle) { return TestData(vstHandle); }

// The module's function has the same name and the using directive makes both visible, so the call
// must be qualified to be unambiguous.
mvr::audio::DspProc get_GetLevelDSP_memaddress() { return mvr::libmelvora::get_GetLevelDSP_memaddress(); }

std::int32_t GetLevelListI(std::uint32_t channel) { return mvr::libmelvora::GetLevelListI(channel); }

void GetRMSLevel(std::uint32_t channel, std::int32_t* left, std::int32_t* right) {
    // The module fills references, so locals stand in for whichever pointer the caller left null.
    std::int32_t l = 0;
    std::int32_t r = 0;
    mvr::libmelvora::GetRMSLevel(channel, l, r);
    if (left != nullptr) *left = l;
    if (right != nullptr) *right = r;
}

mvr::audio::DspProc get_GainDSP_memaddress() { return &GainDSP; }

mvr::audio::DspProc get_RemoveVocalsDSP_memaddress() { return &RemoveVocalsDSP; }

mvr::audio::DspProc get_WMAEncoderFillDSP_memaddress() { return &WMAEncoderFillDSP; }

std::uint32_t VST_CreateWindow(std::int32_t) { return mvr::libmelvora::VST_CreateWindow(); }

void VST_CloseWindowsThread() { mvr::libmelvora::VST_CloseWindowsThread(); }

}  // extern "C"
