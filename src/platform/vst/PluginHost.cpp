/*
 * Loads VST plug-ins from shared libraries and runs them inside the audio engine, as instruments
 * behind a callback stream or as effects in a channel's DSP chain. Creation goes from the
 * library's entry point through opening, rate, block size and info to switching on; the instance
 * then enters a table, and callers hold only its handle. The engine and the plug-in keep the
 * instance's raw address, so teardown takes it out of the table, detaches it from the engine, and
 * only then closes and destroys it. Each instance's processLock keeps rendering apart from program
 * switches, restarts and holds. Calls into a plug-in run under Guarded, and one that faults while
 * rendering is bypassed from then on.
 */
#include "platform/vst/PluginHost.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/vst/FaultGuard.h"
#include "platform/vst/SampleConversion.h"
#include "platform/vst/VstAbi.h"

namespace mvr::vst {
namespace {

// Plug-in handles carry this mark, so that one is never taken for an engine handle.
constexpr PluginHandle kHandleMark = 0x40000000u;
// About 33 idle calls a second for open editors.
constexpr int kIdleIntervalMs = 30;
// Text answers are read into buffers far longer than the interface allows,
// since plug-ins often write past its limits.
constexpr std::size_t kTextBuffer = 512;

// An Instrument renders through a stream of its own and an Effect runs as a DSP on a channel. A
// Probe is only opened and asked for its details: it gets no buffers and is not switched on.
enum class Role { Instrument, Effect, Probe };

// One loaded plug-in. Its address must not change while it lives: the engine gets it as user data
// and the plug-in's record carries it in hostReserved1. The table therefore owns it through a
// unique_ptr, which can move without moving the instance.
struct Instance {
    PluginHandle handle = 0;
    Role role = Role::Probe;
    AEffect* effect = nullptr;
    // The rate the plug-in was told at loading, and the one HostDispatch reports back to it;
    // effects and probes get kDefaultRate.
    std::uint32_t rate = kDefaultRate;
    std::uint32_t chans = 2;  // of the stream or the channel it runs on
    PluginInfo info;
    std::atomic<bool> bypass{false};
    // Held by whatever processes the plug-in, and by calls that must not overlap that.
    std::mutex processLock;
    // True while HoldProcessing keeps processLock locked between calls. SetProgram and Resume look
    // at it first, because locking a std::mutex again on the thread that owns it is undefined.
    bool held = false;
    // Device renders that found processLock taken and gave silence or the dry signal instead.
    std::atomic<std::uint64_t> skipped{0};
    // The plug-in's clock, reported as samplePos; ProcessBlock moves it on after each call.
    std::atomic<std::int64_t> framesProcessed{0};
    // Buffers of one block, made once at loading.
    std::vector<float> inputStore;
    std::vector<float> outputStore;
    std::vector<float> spare;  // one block where an effect's unused input side goes
    // One pointer per plug-in channel into the stores above, in the form processReplacing takes;
    // resizing a store would leave them dangling.
    std::vector<float*> inputs;
    std::vector<float*> outputs;
    bool editorOpen = false;
    // Told the width and height when the plug-in asks for another editor size; while it is empty
    // the plug-in is told no.
    std::function<void(int, int)> sizeHook;
    // Whether it faulted while it processed: kRunning, then kFaultWriting while
    // the fault is written, then kFaultWaiting until the main thread takes it
    // (kFaultTaken). Any state but kRunning bypasses it.
    std::atomic<int> faultState{0};
    Fault fault;  // written before faultState leaves kFaultWriting
};

// The values of Instance::faultState. A state only moves forward, and nothing here leads back to
// kRunning.
constexpr int kRunning = 0;
constexpr int kFaultWriting = 1;
constexpr int kFaultWaiting = 2;
constexpr int kFaultTaken = 3;

std::mutex gTableLock;  // the two tables below; never held while a plug-in runs
std::map<PluginHandle, std::unique_ptr<Instance>> gInstances;
std::map<std::string, void*> gLibraries;  // path -> dlopen handle; libraries stay loaded
// Starts at 1, so the first handle is 0x40000001.
PluginHandle gNextSerial = 1;

// Why the last load on the thread failed.
thread_local LoadFailure tLoadFailure = LoadFailure::None;

// The instance a plug-in asks about while its entry point runs (before its
// record carries the instance).
thread_local Instance* tLoading = nullptr;

// The table lock is released on return, so the pointer is good only until the handle is freed; a
// caller must not let a free of the same handle run beside its use.
Instance* Find(PluginHandle h) {
    std::lock_guard lock(gTableLock);
    auto it = gInstances.find(h);
    return it == gInstances.end() ? nullptr : it->second.get();
}

// The record leads to its instance once Open has written hostReserved1. Before that the thread's
// tLoading answers, which is nullptr outside a load, so callers must cope with no instance.
Instance* InstanceOf(AEffect* effect) {
    if (effect != nullptr && effect->hostReserved1 != 0) return reinterpret_cast<Instance*>(effect->hostReserved1);
    return tLoading;
}

// Copies at most size - 1 characters and fills the rest with zeros, so the result is terminated.
// With size 4 and "abcdef", n stops at 3: "abc" is copied and one zero follows.
void CopyText(char* to, std::size_t size, const char* from) {
    std::size_t n = 0;
    while (n + 1 < size && from[n] != '\0') ++n;
    std::memcpy(to, from, n);
    std::memset(to + n, 0, size - n);
}

// The callback every plug-in gets at its entry point. It runs on whatever thread the plug-in calls
// from, the audio thread included, and may come before the plug-in has an instance.
std::intptr_t HostDispatch(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                           float opt) {
    Instance* in = InstanceOf(effect);
    switch (opcode) {
        case audioMasterVersion:
            return kHostInterfaceVersion;
        case audioMasterCurrentId:
            return 0;  // no shell plug-ins: the plug-in gives its own
        case audioMasterGetTime: {
            // Each thread that asks gets its own record, so the audio thread and
            // the editor never share one.
            thread_local VstTimeInfo time;
            // Fields not filled below read as zero, and flags names the optional ones that hold a
            // value.
            std::memset(&time, 0, sizeof time);
            const double rate = in != nullptr ? static_cast<double>(in->rate) : kDefaultRate;
            time.sampleRate = rate;
            time.samplePos = in != nullptr ? static_cast<double>(in->framesProcessed.load(std::memory_order_relaxed)) : 0.0;
            time.tempo = 120.0;
            // Quarter notes at the fixed 120 beats a minute, which is two a second: 96000 frames
            // at 48000 Hz are 2 seconds, so 4.0.
            time.ppqPos = time.samplePos / rate * 2.0;
            time.timeSigNumerator = 4;
            time.timeSigDenominator = 4;
            time.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid;
            return reinterpret_cast<std::intptr_t>(&time);
        }
        case audioMasterGetSampleRate:
            return in != nullptr ? static_cast<std::intptr_t>(in->rate) : kDefaultRate;
        case audioMasterGetBlockSize:
            return kBlockFrames;
        case audioMasterSizeWindow:
            if (in != nullptr && in->sizeHook) {
                // The interface passes the width in index and the height in value.
                in->sizeHook(index, static_cast<int>(value));
                return 1;
            }
            return 0;
        case audioMasterGetCurrentProcessLevel:
            return audio::RenderingForDevice() ? 2 : 1;  // real-time, or the user's thread
        case audioMasterGetAutomationState:
            return 1;  // off
        case audioMasterGetVendorString:
            if (ptr != nullptr) CopyText(static_cast<char*>(ptr), kVendorTextChars, "Melvora");
            return 1;
        case audioMasterGetProductString:
            if (ptr != nullptr) CopyText(static_cast<char*>(ptr), kVendorTextChars, "Melvora2");
            return 1;
        case audioMasterGetVendorVersion:
            return 2501;
        case audioMasterGetLanguage:
            return 1;  // English
        case audioMasterCanDo: {
            if (ptr == nullptr) return 0;
            const char* what = static_cast<const char*>(ptr);
            // The names are compared exactly, case included. An unlisted one gets -1, the
            // interface's definite no, where 0 would mean not known.
            for (const char* yes : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "sizeWindow", "supplyIdle"})
                if (std::strcmp(what, yes) == 0) return 1;
            return -1;
        }
        // Acknowledged so that the plug-in carries on; nothing is done with them here.
        case audioMasterUpdateDisplay:
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
        case audioMasterAutomate:
        case audioMasterIdle:
            return 1;
        default:
            return 0;  // not supported (events sent out, I/O changes, ...)
    }
}

// Calls the plug-in's dispatcher under the fault guard. A fault gives 0, which can also be a real
// answer, so a caller that must tell them apart passes `faulted`; it is set either way.
std::intptr_t Dispatch(AEffect* e, std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                       void* ptr = nullptr, float opt = 0.0f, bool* faulted = nullptr) {
    std::intptr_t result = 0;
    const bool ok = Guarded([&] { result = e->dispatcher(e, opcode, index, value, ptr, opt); });
    if (faulted != nullptr) *faulted = !ok;
    return ok ? result : 0;
}

// The buffer starts zeroed, so a plug-in that writes nothing gives an empty string, and the last
// byte is forced to zero in case it filled the whole buffer.
std::string DispatchText(AEffect* e, std::int32_t opcode, std::int32_t index = 0) {
    char text[kTextBuffer] = {};
    Dispatch(e, opcode, index, 0, text);
    text[kTextBuffer - 1] = '\0';
    return text;
}

// Loads the library (once per path) and finds its entry point; nullptr (with
// tLoadFailure set) when there is none.
PluginEntryProc EntryPoint(const std::string& path) {
    void* lib = nullptr;
    {
        // Held for the lookup only: dlopen runs the library's own initialisers, which must not
        // happen under the table lock.
        std::lock_guard lock(gTableLock);
        auto it = gLibraries.find(path);
        if (it != gLibraries.end()) lib = it->second;
    }
    if (lib == nullptr) {
        // RTLD_NOW makes a library with unresolved symbols fail here rather than at a later call
        // while it renders; RTLD_LOCAL keeps its symbols from serving libraries loaded after it.
        lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            tLoadFailure = LoadFailure::NotALibrary;
            return nullptr;
        }
        std::lock_guard lock(gTableLock);
        // If another thread stored the same path meanwhile, emplace keeps the first entry; dlopen
        // gives the same handle for a library already loaded.
        gLibraries.emplace(path, lib);
    }
    void* entry = ::dlsym(lib, "VSTPluginMain");
    // Older plug-ins export their entry point under this name.
    if (entry == nullptr) entry = ::dlsym(lib, "main");
    if (entry == nullptr) tLoadFailure = LoadFailure::NoEntryPoint;
    return reinterpret_cast<PluginEntryProc>(entry);
}

// The plug-in answers with a pointer to a rectangle of its own. When it gives none the stored size
// stays as it was, and an inverted rectangle counts as 0.
void ReadEditorRect(Instance& in) {
    ERect* rect = nullptr;
    Dispatch(in.effect, effEditGetRect, 0, 0, &rect);
    if (rect != nullptr) {
        in.info.editorWidth = std::max(0, rect->right - rect->left);
        in.info.editorHeight = std::max(0, rect->bottom - rect->top);
    }
}

// Takes a snapshot of the plug-in's details right after it is opened. Later changes to its record
// do not reach info; only the editor size and the engine handles are updated afterwards.
void ReadInfo(Instance& in) {
    AEffect* e = in.effect;
    PluginInfo& info = in.info;
    info.uniqueID = e->uniqueID;
    info.effectVersion = e->version;
    info.hostVstVersion = kHostInterfaceVersion;
    info.effectVstVersion = static_cast<std::int32_t>(Dispatch(e, effGetVstVersion));
    CopyText(info.effectName, sizeof info.effectName, DispatchText(e, effGetEffectName).c_str());
    CopyText(info.productName, sizeof info.productName, DispatchText(e, effGetProductString).c_str());
    CopyText(info.vendorName, sizeof info.vendorName, DispatchText(e, effGetVendorString).c_str());
    info.vendorVersion = static_cast<std::int32_t>(Dispatch(e, effGetVendorVersion));
    info.chansIn = e->numInputs;
    info.chansOut = e->numOutputs;
    info.initialDelay = e->initialDelay;
    info.hasEditor = (e->flags & effFlagsHasEditor) != 0 ? 1 : 0;
    if (info.hasEditor != 0) ReadEditorRect(in);
    constexpr std::intptr_t kSynthCategory = 2;
    // The category is asked only when the synth flag is missing, so either sign is enough to count
    // as an instrument.
    info.isInstrument = ((e->flags & effFlagsIsSynth) != 0 || Dispatch(e, effGetPlugCategory) == kSynthCategory) ? 1 : 0;
    info.aeffect = e;
}

// Allocates everything here so that rendering need not. Each side has at least one block, so
// inputs[0] and outputs[0] exist even for a plug-in without inputs or outputs. With 0 inputs and 2
// outputs there is one silent input block, and outputs[1] starts kBlockFrames floats after
// outputs[0].
void MakeBuffers(Instance& in) {
    const std::size_t ins = static_cast<std::size_t>(std::max(0, in.effect->numInputs));
    const std::size_t outs = static_cast<std::size_t>(std::max(0, in.effect->numOutputs));
    in.inputStore.assign(std::max<std::size_t>(ins, 1) * kBlockFrames, 0.0f);
    in.outputStore.assign(std::max<std::size_t>(outs, 1) * kBlockFrames, 0.0f);
    in.spare.assign(kBlockFrames, 0.0f);
    in.inputs.resize(std::max<std::size_t>(ins, 1));
    in.outputs.resize(std::max<std::size_t>(outs, 1));
    for (std::size_t i = 0; i < in.inputs.size(); ++i) in.inputs[i] = in.inputStore.data() + i * kBlockFrames;
    for (std::size_t i = 0; i < in.outputs.size(); ++i) in.outputs[i] = in.outputStore.data() + i * kBlockFrames;
}

// Loads and starts the plug-in of `path`; nullptr (with tLoadFailure set) when it cannot run.
std::unique_ptr<Instance> Open(const std::string& path, Role role, std::uint32_t rate) {
    PluginEntryProc entry = EntryPoint(path);
    if (entry == nullptr) return nullptr;
    // Made before the entry point runs, since the plug-in may already ask HostDispatch for the
    // rate or the time from inside it.
    auto in = std::make_unique<Instance>();
    in->role = role;
    in->rate = rate;
    AEffect* e = nullptr;
    tLoading = in.get();
    const bool entered = Guarded([&] { e = entry(&HostDispatch); });
    tLoading = nullptr;
    if (!entered) {
        tLoadFailure = LoadFailure::Crashed;
        return nullptr;
    }
    // Without the magic number the memory is not an effect record, so none of its other fields may
    // be used.
    if (e == nullptr || e->magic != kEffectMagic || e->dispatcher == nullptr) {
        tLoadFailure = LoadFailure::Refused;
        return nullptr;
    }
    in->effect = e;
    // From here the record itself leads to the instance, so calls from other threads find it too,
    // not just those on the loading thread.
    e->hostReserved1 = reinterpret_cast<std::intptr_t>(in.get());
    bool faulted = false;
    Dispatch(e, effOpen, 0, 0, nullptr, 0.0f, &faulted);
    if (faulted) {
        tLoadFailure = LoadFailure::Crashed;
        return nullptr;  // a plug-in that faults while it opens is left as it is
    }
    // Rate and block size are given while the plug-in is still switched off, as the interface
    // wants, so it can size its own buffers before it is switched on below.
    Dispatch(e, effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    Dispatch(e, effSetBlockSize, 0, kBlockFrames);
    ReadInfo(*in);
    // A probe ends here with its info read; it needs neither processReplacing nor buffers.
    if (role != Role::Probe) {
        if (e->processReplacing == nullptr) {
            Dispatch(e, effClose);
            tLoadFailure = LoadFailure::Refused;
            return nullptr;
        }
        MakeBuffers(*in);
        Dispatch(e, effMainsChanged, 0, 1);
    }
    return in;
}

// Undoes Open in reverse: editor, power, then the plug-in itself. No thread may render the
// instance any more. The library stays loaded, and destroying the instance is left to the owner.
void Close(Instance& in) {
    if (in.editorOpen) Dispatch(in.effect, effEditClose);
    in.editorOpen = false;
    if (in.role != Role::Probe) Dispatch(in.effect, effMainsChanged, 0, 0);
    Dispatch(in.effect, effClose);
}

// Takes ownership and makes the handle from the mark in bit 30 and a serial in the 30 bits below:
// serial 5 gives 0x40000005.
PluginHandle Register(std::unique_ptr<Instance> in) {
    std::lock_guard lock(gTableLock);
    const PluginHandle h = kHandleMark | (gNextSerial++ & 0x3FFFFFFFu);
    in->handle = h;
    gInstances.emplace(h, std::move(in));
    return h;
}

// Hands ownership back to the caller. Find no longer knows the handle afterwards, while the
// instance lives on until the caller has detached it from the engine and closed it.
std::unique_ptr<Instance> Unregister(PluginHandle h) {
    std::lock_guard lock(gTableLock);
    auto it = gInstances.find(h);
    if (it == gInstances.end()) return nullptr;
    std::unique_ptr<Instance> in = std::move(it->second);
    gInstances.erase(it);
    return in;
}

// Takes the processing lock for a render: a thread rendering for the device
// never waits for it.
bool LockForRender(Instance& in, std::unique_lock<std::mutex>& lock) {
    // The lock belongs to the caller's variable, so it stays held for the whole render and is
    // released when that goes out of scope.
    lock = std::unique_lock(in.processLock, std::defer_lock);
    if (audio::RenderingForDevice()) {
        if (lock.try_lock()) return true;
        // False tells the caller to do without the plug-in this time: silence for an instrument,
        // the dry signal for an effect.
        in.skipped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    lock.lock();
    return true;
}

// Marks the plug-in faulted, unless it is already; a rendering thread may call it.
bool RecordFault(Instance& in, const Fault& fault, int state) {
    int expected = kRunning;
    // Only the thread that moves the state away from kRunning may write the fault, so the first
    // fault wins. The release store below publishes it to readers that load the state with
    // acquire.
    if (!in.faultState.compare_exchange_strong(expected, kFaultWriting, std::memory_order_acq_rel)) return false;
    in.fault = fault;
    in.faultState.store(state, std::memory_order_release);
    return true;
}

// Also true while the fault is still being written, so no further render enters the plug-in.
bool Faulted(const Instance& in) { return in.faultState.load(std::memory_order_acquire) != kRunning; }

// One processReplacing call of `frames` (at most one block) into in.outputs;
// false, with the plug-in marked faulted, when it faulted.
bool ProcessBlock(Instance& in, std::int32_t frames) {
    AEffect* e = in.effect;
    float** ins = in.inputs.data();
    float** outs = in.outputs.data();
    Fault fault;
    const bool ok = Guarded([&] { e->processReplacing(e, ins, outs, frames); }, &fault);
    // Counted after the call, so a plug-in asking for the time during a block gets the position of
    // the block's first frame.
    in.framesProcessed.fetch_add(frames, std::memory_order_relaxed);
    if (!ok) RecordFault(in, fault, kFaultWaiting);
    return ok;
}

// The instrument's own stream: renders the plug-in straight into 16 bits.
std::uint32_t InstrumentStreamProc(audio::Handle, void* buffer, std::uint32_t lengthBytes, void* user) {
    auto& in = *static_cast<Instance*>(user);
    auto* out = static_cast<std::int16_t*>(buffer);
    const std::uint32_t chans = in.chans;
    // A 16-bit sample takes 2 bytes: 4096 bytes in stereo are 4096 / (2 * 2) = 1024 frames.
    const std::size_t frames = lengthBytes / (chans * 2);
    std::unique_lock<std::mutex> lock;
    // The lock is tried last, so a bypassed or faulted plug-in neither waits for it nor counts as
    // skipped. The buffer must be filled in each case, here with silence.
    if (in.bypass.load(std::memory_order_relaxed) || Faulted(in) || !LockForRender(in, lock)) {
        std::memset(buffer, 0, lengthBytes);
        return lengthBytes;
    }
    const bool stereoOutputs = in.effect->numOutputs >= 2;
    // The plug-in was promised at most kBlockFrames at a time, so a request of two and a half
    // blocks becomes two full calls and one of half a block.
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min<std::size_t>(kBlockFrames, frames - done);
        // Cleared before each block, since the plug-in gets writable pointers and may have left
        // something there.
        std::fill(in.inputStore.begin(), in.inputStore.end(), 0.0f);
        if (!ProcessBlock(in, static_cast<std::int32_t>(n))) {
            // Silences the whole request, including blocks already rendered in this call.
            std::memset(buffer, 0, lengthBytes);
            return lengthBytes;
        }
        if (chans == 1)
            PluginBlockToPcm16(in.outputs[0], out + done, n);
        else
            PluginBlockToPcm16(in.outputs[0], stereoOutputs ? in.outputs[1] : in.outputs[0], out + 2 * done, n);
        done += n;
    }
    return lengthBytes;
}

// The effect on a channel: the channel's float samples through the plug-in,
// with nothing converted on the way. What the plug-in gives is limited to full
// scale, and a value that is not a number becomes silence, so a faulty plug-in
// cannot spoil the mix after it.
void EffectDsp(audio::Handle, audio::Handle, float* samples, std::uint32_t frameCount, void* user) {
    auto& in = *static_cast<Instance*>(user);
    // Returning without touching the samples lets the channel through dry. A plug-in without
    // outputs must leave here, or its empty output block would replace the sound.
    if (in.bypass.load(std::memory_order_relaxed) || Faulted(in) || in.effect->numOutputs < 1) return;
    std::unique_lock<std::mutex> lock;
    if (!LockForRender(in, lock)) return;  // the block passes dry
    const std::uint32_t chans = in.chans;
    const std::size_t frames = frameCount;
    const std::size_t inputCount = static_cast<std::size_t>(std::max(0, in.effect->numInputs));
    const bool stereoOutputs = in.effect->numOutputs >= 2;
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min<std::size_t>(kBlockFrames, frames - done);
        float* block = samples + done * chans;
        // Inputs past the two we feed hear silence (the plug-in may have written them).
        if (inputCount > 2) std::fill(in.inputStore.begin() + 2 * kBlockFrames, in.inputStore.end(), 0.0f);
        float* inL = in.inputs[0];  // there is always one, silent for a plug-in without inputs
        float* inR = inputCount >= 2 ? in.inputs[1] : nullptr;
        if (inputCount == 0) {
            std::fill(inL, inL + n, 0.0f);
        } else if (chans == 2) {
            // A plug-in with one input hears the left side (its right goes to a spare block).
            DeinterleaveStereo(block, inL, inR != nullptr ? inR : in.spare.data(), n);
        } else {
            // A mono channel feeds both inputs of a stereo plug-in, so neither side is left
            // silent.
            std::copy(block, block + n, inL);
            if (inR != nullptr) std::copy(block, block + n, inR);
        }
        // Blocks finished earlier in this call keep the effect; this one has not been written back
        // yet.
        if (!ProcessBlock(in, static_cast<std::int32_t>(n))) return;  // the rest stays dry
        const float* left = in.outputs[0];
        const float* right = stereoOutputs ? in.outputs[1] : in.outputs[0];
        if (chans == 2) {
            InterleaveStereoInRange(left, right, block, n);
        } else {
            // A mono channel takes the plug-in's first output only.
            for (std::size_t f = 0; f < n; ++f) block[f] = EffectSampleInRange(left[f]);
        }
        done += n;
    }
}

// ---- editors ----

std::vector<PluginHandle> OpenEditors() {
    // Collects handles rather than pointers, so that IdleEditors can call the plug-ins after the
    // table lock is released.
    std::vector<PluginHandle> out;
    std::lock_guard lock(gTableLock);
    for (auto& [h, in] : gInstances)
        if (in->editorOpen) out.push_back(h);
    return out;
}

void StartIdleTimer() {
    // Owned by the application object, so it goes with it (tests make more than one).
    static QPointer<QTimer> timer;
    // The QPointer turns null when the application object deletes the timer, and the next editor
    // then gets a new one.
    if (timer != nullptr) return;
    QCoreApplication* app = QCoreApplication::instance();
    // A QTimer works only in a thread with an event loop, and its parent must live in the same
    // thread. Elsewhere nothing is started, and the next EmbedEditor tries again.
    if (app == nullptr || QThread::currentThread() != app->thread()) return;
    timer = new QTimer(app);
    QObject::connect(timer, &QTimer::timeout, [] { IdleEditors(); });
    timer->start(kIdleIntervalMs);
}

}  // namespace

// Returns 0 on failure, with the reason in LastLoadFailure: NotStarted is set first, and Open
// replaces it when the plug-in itself is at fault. Only mono and stereo are taken, the two layouts
// InstrumentStreamProc can write.
PluginHandle CreateInstrument(std::uint32_t rate, std::uint32_t chans, const std::string& path, std::uint32_t flags) {
    tLoadFailure = LoadFailure::NotStarted;
    if (!audio::IsStarted() || chans < 1 || chans > 2) return 0;
    std::unique_ptr<Instance> in = Open(path, Role::Instrument, rate);
    if (!in) return 0;
    // Set before the stream exists, because its routine divides by the channel count.
    in->chans = chans;
    const audio::Handle stream = audio::CreateCallbackStream(rate, chans, flags, &InstrumentStreamProc, in.get());
    if (stream == 0) {
        Close(*in);
        tLoadFailure = LoadFailure::NotStarted;
        return 0;
    }
    tLoadFailure = LoadFailure::None;
    in->info.channelHandle = stream;
    return Register(std::move(in));
}

// Gives a loaded instrument a new stream when the engine no longer knows the old one, keeping the
// plug-in and its state. With the stream still alive it does nothing and returns true.
bool RenewInstrumentStream(PluginHandle plugin, std::uint32_t flags) {
    Instance* in = Find(plugin);
    if (in == nullptr || in->role != Role::Instrument || !audio::IsStarted()) return false;
    audio::ChannelInfo live;
    if (in->info.channelHandle != 0 && audio::GetChannelInfo(in->info.channelHandle, live)) return true;
    const audio::Handle stream = audio::CreateCallbackStream(in->rate, in->chans, flags, &InstrumentStreamProc, in);
    if (stream == 0) return false;
    in->info.channelHandle = stream;
    return true;
}

bool FreeInstrument(PluginHandle plugin) {
    Instance* found = Find(plugin);
    if (found == nullptr || found->role != Role::Instrument) return false;
    // Out of the table first, so that no new call can find the handle while the stream is being
    // freed.
    std::unique_ptr<Instance> in = Unregister(plugin);
    audio::FreeStream(in->info.channelHandle);  // returns once no thread renders it
    // A locked mutex must not be destroyed, and the thread that took the hold is the one that may
    // unlock it.
    if (in->held) in->processLock.unlock();
    Close(*in);
    return true;
}

// Channel 0 only opens the plug-in as a probe. Otherwise it joins the channel's DSP chain at
// `priority`, set up for the channel count the channel has now.
PluginHandle SetEffect(audio::Handle channel, const std::string& path, std::uint32_t flags, int priority) {
    tLoadFailure = LoadFailure::NotStarted;
    std::uint32_t chans = 2;
    if (channel != 0) {
        audio::ChannelInfo ci;
        if (!audio::GetChannelInfo(channel, ci)) return 0;
        chans = ci.chans;
    }
    const std::uint32_t rate = kDefaultRate;
    std::unique_ptr<Instance> in = Open(path, channel != 0 ? Role::Effect : Role::Probe, rate);
    if (!in) return 0;
    in->chans = chans;
    in->info.channelHandle = channel;
    if (channel != 0) {
        // Last step that can fail. From here the engine may call EffectDsp at once, so chans and
        // the buffers are already in place.
        const audio::Handle dsp = audio::SetFloatDsp(channel, &EffectDsp, in.get(), priority);
        if (dsp == 0) {
            Close(*in);
            tLoadFailure = LoadFailure::NotStarted;
            return 0;
        }
        in->info.dspHandle = dsp;
    }
    tLoadFailure = LoadFailure::None;
    return Register(std::move(in));
}

// Removes probes as well, which are registered under channel 0. An effect must be named with the
// channel it is on now, so after MoveEffect that is the new one.
bool RemoveEffect(audio::Handle channel, PluginHandle plugin) {
    Instance* found = Find(plugin);
    if (found == nullptr || found->role == Role::Instrument || found->info.channelHandle != channel) return false;
    std::unique_ptr<Instance> in = Unregister(plugin);
    if (in->info.dspHandle != 0) audio::RemoveDsp(channel, in->info.dspHandle);  // waits out a block in progress
    if (in->held) in->processLock.unlock();
    Close(*in);
    return true;
}

bool MoveEffect(PluginHandle plugin, audio::Handle channel, int priority) {
    Instance* in = Find(plugin);
    if (in == nullptr || in->role != Role::Effect || channel == 0) return false;
    audio::ChannelInfo ci;
    if (!audio::GetChannelInfo(channel, ci)) return false;
    // Off the former channel first (waits out a block in progress), so no two
    // threads ever run the plug-in at once.
    if (in->info.dspHandle != 0) audio::RemoveDsp(in->info.channelHandle, in->info.dspHandle);
    in->info.dspHandle = 0;
    // Changed only while the effect is on no channel, since EffectDsp steps through the samples by
    // this count.
    in->chans = ci.chans;
    const audio::Handle dsp = audio::SetFloatDsp(channel, &EffectDsp, in, priority);
    // The plug-in stays loaded on no channel, still registered under the former one, so it can be
    // moved again or removed by that channel.
    if (dsp == 0) return false;
    in->info.channelHandle = channel;
    in->info.dspHandle = dsp;
    return true;
}

bool GetInfo(PluginHandle plugin, PluginInfo& info) {
    Instance* in = Find(plugin);
    if (in == nullptr) return false;
    info = in->info;
    return true;
}

bool GetBypass(PluginHandle plugin) {
    Instance* in = Find(plugin);
    return in != nullptr && in->bypass.load();
}

// A render checks this once at its start, so a call already in progress finishes as it began.
bool SetBypass(PluginHandle plugin, bool bypass) {
    Instance* in = Find(plugin);
    if (in == nullptr) return false;
    in->bypass.store(bypass);
    return true;
}

std::int32_t GetParamCount(PluginHandle plugin) {
    Instance* in = Find(plugin);
    return in != nullptr ? std::max(0, in->effect->numParams) : 0;
}

// Gives 0 for an unknown handle, an index out of range or a fault, so 0 does not prove that the
// parameter exists. It does not take processLock and so does not wait for a render.
float GetParam(PluginHandle plugin, std::int32_t index) {
    Instance* in = Find(plugin);
    if (in == nullptr || index < 0 || index >= in->effect->numParams || in->effect->getParameter == nullptr) return 0.0f;
    float value = 0.0f;
    AEffect* e = in->effect;
    if (!Guarded([&] { value = e->getParameter(e, index); })) return 0.0f;
    return value;
}

bool SetParam(PluginHandle plugin, std::int32_t index, float value) {
    Instance* in = Find(plugin);
    if (in == nullptr || index < 0 || index >= in->effect->numParams || in->effect->setParameter == nullptr) return false;
    AEffect* e = in->effect;
    // The interface knows parameters only from 0 to 1, so 1.7 is handed over as 1.0.
    return Guarded([&] { e->setParameter(e, index, std::clamp(value, 0.0f, 1.0f)); });
}

// True says only that the handle and index exist; a text the plug-in does not give comes back as
// zeros.
bool GetParamInfo(PluginHandle plugin, std::int32_t index, ParamInfo& info) {
    Instance* in = Find(plugin);
    if (in == nullptr || index < 0 || index >= in->effect->numParams) return false;
    auto fill = [&](char (&to)[16], std::int32_t opcode) {
        char text[kTextBuffer] = {};
        Dispatch(in->effect, opcode, index, 0, text);
        text[kTextBuffer - 1] = '\0';
        // Cut to the field's 16 bytes: a name of 20 characters keeps its first 16, and one of 5 is
        // followed by 11 zeros.
        const std::size_t n = std::min<std::size_t>(std::strlen(text), sizeof to);
        std::memset(to, 0, sizeof to);
        std::memcpy(to, text, n);  // 16 characters without terminator when the text is that long
    };
    fill(info.name, effGetParamName);
    fill(info.unit, effGetParamLabel);
    fill(info.display, effGetParamDisplay);
    return true;
}

std::int32_t GetProgramCount(PluginHandle plugin) {
    Instance* in = Find(plugin);
    return in != nullptr ? std::max(0, in->effect->numPrograms) : 0;
}

// Asks for the name by index first, which leaves the current program alone. The result is empty
// when the plug-in cannot answer and `index` is not its current program.
std::string GetProgramName(PluginHandle plugin, std::int32_t index) {
    Instance* in = Find(plugin);
    if (in == nullptr || index < 0 || index >= in->effect->numPrograms) return {};
    char text[kTextBuffer] = {};
    if (Dispatch(in->effect, effGetProgramNameIndexed, index, 0, text) != 0) {
        text[kTextBuffer - 1] = '\0';
        return text;
    }
    // A plug-in that cannot name other programs names its current one.
    if (Dispatch(in->effect, effGetProgram) == index) return DispatchText(in->effect, effGetProgramName);
    return {};
}

bool SetProgram(PluginHandle plugin, std::int32_t index) {
    Instance* in = Find(plugin);
    if (in == nullptr || index < 0 || index >= in->effect->numPrograms) return false;
    std::unique_lock lock(in->processLock, std::defer_lock);
    // Under a hold the lock is already taken, so it is not locked again. Otherwise this waits for
    // a render in progress, and device renders skip the plug-in until the switch is done.
    if (!in->held) lock.lock();
    bool faulted = false;
    Dispatch(in->effect, effSetProgram, 0, index, nullptr, 0.0f, &faulted);
    return !faulted;
}

// Switches the plug-in off and on again, which restarts its processing; a probe was not switched
// on, so it is refused. After a fault at switching off it is not switched on again.
bool Resume(PluginHandle plugin) {
    Instance* in = Find(plugin);
    if (in == nullptr || in->role == Role::Probe) return false;
    std::unique_lock lock(in->processLock, std::defer_lock);
    if (!in->held) lock.lock();
    bool faulted = false;
    Dispatch(in->effect, effMainsChanged, 0, 0, nullptr, 0.0f, &faulted);
    if (!faulted) Dispatch(in->effect, effMainsChanged, 0, 1, nullptr, 0.0f, &faulted);
    return !faulted;
}

// False when the handle is unknown or the hold already stands as asked, so holds do not nest.
// Taking one waits for the render in progress; until its release, device renders skip the plug-in
// and offline renders wait. Both calls must come from the same thread, as the mutex requires.
bool HoldProcessing(PluginHandle plugin, bool hold) {
    Instance* in = Find(plugin);
    if (in == nullptr || in->held == hold) return false;
    if (hold)
        in->processLock.lock();
    else
        in->processLock.unlock();
    in->held = hold;
    return true;
}

bool EmbedEditor(PluginHandle plugin, std::uintptr_t window) {
    Instance* in = Find(plugin);
    if (in == nullptr) return false;
    // An editor already open is closed first, so the plug-in has one at most; window 0 stops after
    // that and so means just close.
    if (in->editorOpen) {
        Dispatch(in->effect, effEditClose);
        in->editorOpen = false;
    }
    if (window == 0) return true;
    if (in->info.hasEditor == 0) return false;
    bool faulted = false;
    Dispatch(in->effect, effEditOpen, 0, 0, reinterpret_cast<void*>(window), 0.0f, &faulted);
    if (faulted) return false;
    // Asked again now that the editor is open, so info holds the size the plug-in reports for the
    // open one.
    ReadEditorRect(*in);
    in->editorOpen = true;
    StartIdleTimer();
    return true;
}

void SetEditorSizeHook(PluginHandle plugin, std::function<void(int width, int height)> hook) {
    if (Instance* in = Find(plugin)) in->sizeHook = std::move(hook);
}

void IdleEditors() {
    for (PluginHandle h : OpenEditors()) {
        // Looked up again for each handle, since an earlier idle call may have closed an editor or
        // freed a plug-in.
        Instance* in = Find(h);
        if (in != nullptr && in->editorOpen) Dispatch(in->effect, effEditIdle);
    }
}

// Gives each waiting fault once, lowest handle first. The exchange to kFaultTaken also acquires
// what RecordFault wrote, so the fault is complete when it is copied.
bool TakeFault(PluginHandle& plugin, Fault& fault) {
    std::lock_guard lock(gTableLock);
    for (auto& [h, in] : gInstances) {
        int expected = kFaultWaiting;
        if (!in->faultState.compare_exchange_strong(expected, kFaultTaken, std::memory_order_acq_rel)) continue;
        plugin = h;
        fault = in->fault;
        return true;
    }
    return false;
}

// For a fault the caller already knows about: it goes straight to kFaultTaken, so TakeFault does
// not report it again. False when the plug-in had faulted before.
bool MarkFaulted(PluginHandle plugin, const Fault& fault) {
    Instance* in = Find(plugin);
    return in != nullptr && RecordFault(*in, fault, kFaultTaken);
}

bool GetFault(PluginHandle plugin, Fault* fault) {
    Instance* in = Find(plugin);
    if (in == nullptr) return false;
    const int state = in->faultState.load(std::memory_order_acquire);
    if (state == kRunning) return false;
    // While another thread is still writing the fault its fields cannot be read, so the caller
    // gets an empty one, though the answer is already true.
    if (fault != nullptr) *fault = state == kFaultWriting ? Fault{} : in->fault;
    return true;
}

// Kept per thread, so it must be asked on the thread that made the load.
LoadFailure LastLoadFailure() { return tLoadFailure; }

// Counts probes as well as instruments and effects, faulted ones included, until they are freed.
int LoadedPluginCount() {
    std::lock_guard lock(gTableLock);
    return static_cast<int>(gInstances.size());
}

}  // namespace mvr::vst
