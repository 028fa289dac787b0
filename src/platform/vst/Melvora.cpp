/*
 * Forwards calls to a shared library that is opened at the first call needing it, so the program
 * can run without that library. A wrapper goes through its macro to Bind, which caches the
 * export's address, and Bind goes to Library, which opens the file once and hands it kHostCalls,
 * the table through which the library calls back into the audio engine and the plug-in host. Where
 * an export cannot be bound, the wrapper gives its fallback or does nothing. A path given to
 * SetLibraryFile counts only if it is set before the library is loaded.
 */
#include "platform/vst/Melvora.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <type_traits>

#include "platform/audio/AudioEngine.h"
#include "platform/files/PathUtil.h"
#include "platform/vst/PluginHost.h"

namespace mvr::melvora {
namespace {

constexpr const char* kLibraryName = "libmelvora.so";

// Taken only on the way to loading; once gLibrary is set, callers pass on the atomic alone.
std::mutex gLoadLock;
std::string gLibraryFile;
// Never cleared and never closed here, so the export addresses that Bind caches stay usable.
std::atomic<void*> gLibrary{nullptr};

// ---- the host calls ----

std::int32_t PluginInfoCall(std::uint32_t plugin, vst::AEffect** effect, std::int32_t* chansIn,
                            std::int32_t* chansOut) {
    // The outputs are written only on success; after a 0 they hold whatever the library put there.
    vst::PluginInfo info;
    if (!vst::GetInfo(plugin, info)) return 0;
    *effect = info.aeffect;
    *chansIn = info.chansIn;
    *chansOut = info.chansOut;
    return 1;
}

std::int32_t HoldPluginCall(std::uint32_t plugin, std::int32_t hold) {
    return vst::HoldProcessing(plugin, hold != 0) ? 1 : 0;
}

// An unknown channel counts as 0 channels.
std::int32_t ChannelCountCall(std::uint32_t channel) {
    audio::ChannelInfo info;
    return audio::GetChannelInfo(channel, info) ? static_cast<std::int32_t>(info.chans) : 0;
}

std::int32_t EncodeWriteCall(std::uint32_t encoder, const void* samples, std::uint32_t lengthBytes) {
    return audio::EncodeWrite(encoder, samples, lengthBytes) ? 1 : 0;
}

std::int32_t RenderingForDeviceCall() { return audio::RenderingForDevice() ? 1 : 0; }

std::int32_t DeviceChunkCall(std::int64_t* engineFrame, std::uint32_t* engineRate, std::uint32_t* streamRate) {
    audio::RoutineChunk chunk;
    if (!audio::DeviceRoutineChunk(chunk)) return 0;
    *engineFrame = chunk.engineFrame;
    *engineRate = chunk.engineRate;
    *streamRate = chunk.streamRate;
    return 1;
}

// Filled by position, so the order must follow the fields of MelvoraHostCalls. The library gets
// this table's address, hence an object that lives as long as the program.
const MelvoraHostCalls kHostCalls = {&PluginInfoCall,  &HoldPluginCall,         &ChannelCountCall,
                                     &EncodeWriteCall, &RenderingForDeviceCall, &DeviceChunkCall};

// Loads the library and hands it the host calls, once; nullptr while it cannot be loaded.
void* Library() {
    if (void* lib = gLibrary.load(std::memory_order_acquire)) return lib;
    std::lock_guard lock(gLoadLock);
    // Another thread may have finished loading while this one waited for the lock.
    if (void* lib = gLibrary.load(std::memory_order_acquire)) return lib;
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a later call.
    void* lib = ::dlopen(LibraryFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    // A failure is not remembered: the next call tries the file again.
    if (lib == nullptr) return nullptr;
    // Bound before the handle is published: a thread that sees gLibrary set may call an export at
    // once, and that export may need the host calls.
    if (auto* bind = reinterpret_cast<decltype(&::BindHostCalls)>(::dlsym(lib, "BindHostCalls"))) bind(&kHostCalls);
    gLibrary.store(lib, std::memory_order_release);
    return lib;
}

// One export, bound at its first call; nullptr while it cannot be.
template <typename Fn>
Fn* Bind(std::atomic<Fn*>& slot, const char* name) {
    // Two threads may both find the slot empty; both look up the same address, so the double store
    // does no harm. A missing export stores null, which reads as unbound and is looked up again at
    // the next call.
    Fn* fn = slot.load(std::memory_order_acquire);
    if (fn == nullptr) {
        if (void* lib = Library()) {
            fn = reinterpret_cast<Fn*>(::dlsym(lib, name));
            slot.store(fn, std::memory_order_release);
        }
    }
    return fn;
}

// Binds the export of the same name as the C declaration `fn` and calls it, or
// gives `fallback`.
#define MELVORA_CALL(fn, fallback, ...)                                          \
    do {                                                                         \
        static std::atomic<std::remove_pointer_t<decltype(&::fn)>*> bound{};     \
        if (auto* f = Bind(bound, #fn)) return f(__VA_ARGS__);                   \
        return fallback;                                                         \
    } while (false)

// The static slot belongs to one expansion, so each wrapper caches its own export. The lookup uses
// the bare name, so the library must export it unmangled.
#define MELVORA_CALL_VOID(fn, ...)                                               \
    do {                                                                         \
        static std::atomic<std::remove_pointer_t<decltype(&::fn)>*> bound{};     \
        if (auto* f = Bind(bound, #fn)) f(__VA_ARGS__);                          \
    } while (false)

}  // namespace

std::int32_t VST_InitForDecode(std::uint32_t vstHandle) { MELVORA_CALL(VST_InitForDecode, -1, vstHandle); }

void VST_FreeHandleData(std::uint32_t vstHandle) { MELVORA_CALL_VOID(VST_FreeHandleData, vstHandle); }

std::int32_t BASS_VST2_ProcessEvent(std::uint32_t vstHandle, std::int32_t midiChannel, std::int32_t eventCode,
                                    std::int32_t param, std::int32_t ignored) {
    MELVORA_CALL(BASS_VST2_ProcessEvent, -1, vstHandle, midiChannel, eventCode, param, ignored);
}

std::int32_t BASS_VST2_ProcessEventRaw(std::uint32_t vstHandle, std::int32_t status, std::int32_t data1,
                                       std::int32_t data2, std::int32_t ignored) {
    MELVORA_CALL(BASS_VST2_ProcessEventRaw, -1, vstHandle, status, data1, data2, ignored);
}

std::int32_t BASS_VST2_ProcessEventAt(std::uint32_t vstHandle, std::int32_t midiChannel, std::int32_t eventCode,
                                      std::int32_t param, std::int64_t frame) {
    MELVORA_CALL(BASS_VST2_ProcessEventAt, -1, vstHandle, midiChannel, eventCode, param, frame);
}

std::int64_t VST_RenderedFrames(std::uint32_t vstHandle) {
    MELVORA_CALL(VST_RenderedFrames, std::int64_t{-1}, vstHandle);
}

std::int32_t VST_getChunk(std::uint32_t vstHandle, void** chunk) { MELVORA_CALL(VST_getChunk, -1, vstHandle, chunk); }

std::int32_t VST_setChunk(std::uint32_t vstHandle, const void* chunk, std::int32_t size) {
    MELVORA_CALL(VST_setChunk, -1, vstHandle, chunk, size);
}

// Falls back to 0 rather than -1, since -1 would read as true in a plain test of the flag.
std::int32_t VST_effFlagsProgramChunks(std::uint32_t vstHandle) {
    MELVORA_CALL(VST_effFlagsProgramChunks, 0, vstHandle);
}

// Returns whether fn ran. The export's 1 means it ran and 0 that it did not; -1, also the fallback
// without the library, leads to running it here.
bool RunHeld(std::uint32_t vstHandle, const std::function<void()>& fn) {
    vst::PluginInfo info;
    if (!vst::GetInfo(vstHandle, info)) return false;
    auto call = [](void* user) { (*static_cast<const std::function<void()>*>(user))(); };
    // The macro returns from the function around it; the lambda catches that value so that RunHeld
    // can go on.
    const std::int32_t ran = [&]() -> std::int32_t {
        MELVORA_CALL(VST_RunHeld, -1, vstHandle, call, const_cast<void*>(static_cast<const void*>(&fn)));
    }();
    if (ran == 1) return true;
    if (ran == 0) return false;
    // No library: nothing renders through it; hold the plug-in's own processing.
    const bool held = vst::HoldProcessing(vstHandle, true);
    fn();
    // Released only if the hold above succeeded, so that no hold is given back that was not taken
    // here.
    if (held) vst::HoldProcessing(vstHandle, false);
    return true;
}

std::int32_t VST_TestMidiEvent(std::uint32_t vstHandle) { MELVORA_CALL(VST_TestMidiEvent, -1, vstHandle); }

void VST_FreeDLL() { MELVORA_CALL_VOID(VST_FreeDLL); }

// Null when the export cannot be bound, so the result needs a test before it is used as a stream
// callback.
audio::StreamProc VST_GetStreamProcAddress() { MELVORA_CALL(VST_GetStreamProcAddress, nullptr); }

std::int32_t VST_GetData(std::uint32_t vstHandle, std::int32_t lengthBytes, void* buffer, std::int32_t mono) {
    MELVORA_CALL(VST_GetData, -1, vstHandle, lengthBytes, buffer, mono);
}

std::int32_t VST_TestData(std::uint32_t vstHandle) { MELVORA_CALL(VST_TestData, -1, vstHandle); }

audio::DspProc get_GetLevelDSP_memaddress() { MELVORA_CALL(get_GetLevelDSP_memaddress, nullptr); }

std::int32_t GetLevelListI(std::uint32_t channel) { MELVORA_CALL(GetLevelListI, -1, channel); }

// The export takes pointers. Without it both levels keep the values the caller had put in.
void GetRMSLevel(std::uint32_t channel, std::int32_t& left, std::int32_t& right) {
    MELVORA_CALL_VOID(GetRMSLevel, channel, &left, &right);
}

audio::DspProc get_GainDSP_memaddress() { MELVORA_CALL(get_GainDSP_memaddress, nullptr); }

audio::DspProc get_RemoveVocalsDSP_memaddress() { MELVORA_CALL(get_RemoveVocalsDSP_memaddress, nullptr); }

audio::DspProc get_WMAEncoderFillDSP_memaddress() { MELVORA_CALL(get_WMAEncoderFillDSP_memaddress, nullptr); }

std::uint32_t VST_CreateWindow(std::int32_t ignored) { MELVORA_CALL(VST_CreateWindow, 0u, ignored); }

void VST_CloseWindowsThread() { MELVORA_CALL_VOID(VST_CloseWindowsThread); }

bool TakePluginFault(std::uint32_t& vstHandle, vst::Fault& fault, bool& atEvents) {
    // Asking for a fault must not itself load the library; one that was never loaded has none to
    // report.
    if (!LibraryLoaded()) return false;
    std::uint32_t handle = 0;
    std::int32_t signal = 0;
    std::uintptr_t address = 0;
    std::int32_t flags = 0;
    const std::int32_t taken = [&]() -> std::int32_t {
        MELVORA_CALL(VST_TakeFault, 0, &handle, &signal, &address, &flags);
    }();
    // The caller's variables are untouched unless a fault was taken.
    if (taken != 1) return false;
    vstHandle = handle;
    fault = vst::Fault{};
    fault.signal = signal;
    fault.address = address;
    // The two flag bits are independent. Signal 11 (SIGSEGV) with the overflow bit set becomes a
    // Fault that FaultKind names "stack overflow"; without the bit it is "access violation".
    fault.stackOverflow = (flags & kFaultStackOverflow) != 0;
    atEvents = (flags & kFaultAtEvents) != 0;
    return true;
}

const MelvoraHostCalls& HostCalls() { return kHostCalls; }

void SetLibraryFile(std::string path) { gLibraryFile = std::move(path); }

// Library calls this at each load attempt, so a path set after a failed attempt is used by the
// next one.
std::string LibraryFile() {
    return gLibraryFile.empty() ? fs::Join(fs::ProgramFolder(), kLibraryName) : gLibraryFile;
}

bool LibraryLoaded() { return gLibrary.load(std::memory_order_acquire) != nullptr; }

}  // namespace mvr::melvora
