// The engine's state and its public calls (AudioEngine.h, SynthTiming.h).

#include "platform/audio/AudioEngine.h"

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "platform/audio/EngineCore.h"
#include "platform/audio/EventQueue.h"
#include "platform/audio/FileEncoders.h"
#include "platform/audio/FileStream.h"
#include "platform/audio/WmaFileStream.h"
#include "platform/audio/OutputDevice.h"
#include "platform/audio/RenderPool.h"
#include "platform/audio/SoundFontData.h"
#include "platform/audio/SynthStream.h"
#include "platform/audio/SynthTiming.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/files/PathUtil.h"
#include "platform/time/Clock.h"

namespace mvr::audio {

using namespace core;

namespace {

// Kept per thread, so a failure on one thread cannot replace the reason another is about to read.
// LastError therefore has to be called on the thread whose call failed.
thread_local ErrorCode tlsError = ErrorCode::None;
// True only while RenderBlock mixes on the device thread. RenderingForDevice and
// DeviceRoutineChunk read it, so a callback can tell a live block from an offline pull.
thread_local bool tlsDeviceRender = false;
// The output gain the device's samples are scaled by; it outlives the engine's runs.
std::atomic<float> gOutputGain{1.0f};

// An encoder behind its handle.
class EncoderObject final : public Object {
public:
    explicit EncoderObject(std::unique_ptr<Encoder> e) : Object(ObjectKind::Encoder), encoder(std::move(e)) {}
    // Owns the encoder. The file pointer below refers to the same object and stays null for an
    // encoder given straight to AddEncoder, which is how the file encoder calls tell the two
    // apart.
    std::unique_ptr<Encoder> encoder;
    // A file encoder's file, and the channel and DSP that feed a WAV writer.
    FileEncoder* file = nullptr;
    Handle channel = 0;
    // 0 when no DSP feeds the encoder; StopFileEncoder then has nothing to take off a channel.
    Handle tap = 0;
};

// Notes why the calling thread's call failed and gives the call's failure result.
template <class T>
T FailWith(ErrorCode e, T result) {
    tlsError = e;
    return result;
}
bool Fail(ErrorCode e) { return FailWith(e, false); }
Handle FailHandle(ErrorCode e) { return FailWith<Handle>(e, 0); }
void Succeeded() { tlsError = ErrorCode::None; }

// A creation call that gets a bit outside this mask fails with IllegalParameter instead of
// ignoring it.
constexpr std::uint32_t kKnownFlags = kStreamDecode | kStreamFreeWhenDone;
constexpr int kDefaultPeriodFrames = 1024;
// A synthesizer stream whose events nobody takes for this long gets them applied
// by the I/O thread, so that a stream no mixer pulls keeps its state current.
constexpr std::int64_t kIdleStreamUs = 100000;

// A null log function turns a level's messages off. The setting is global to FluidSynth, so once
// per process is enough, however often the engine is started.
void SilenceFluidSynth() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
    });
}

// Runs task(i) for every i from `first` to below `count`, each index once, on
// this thread and up to `helpers` more (fewer when no thread can be started);
// returns when all are done.
void RunSideBySide(std::size_t first, std::size_t count, std::size_t helpers,
                   const std::function<void(std::size_t)>& task) {
    // The shared counter hands each index to exactly one thread. With first 1 and count 4 the
    // threads draw 1, 2 and 3 between them, and each stops at its first number from 4 up.
    std::atomic<std::size_t> next{first};
    auto work = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) task(i);
    };
    std::vector<std::thread> threads;
    try {
        for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads then; this one does the rest.
    }
    // This thread works too, so the job is finished even when no helper could be started. The
    // joins must follow before returning, because the helpers use this function's locals by
    // reference.
    work();
    for (std::thread& t : threads) t.join();
}

// The engine: one per process, living for the whole run.
class Engine final : public BlockRenderer {
public:
    // ---- state, under api (started is also read without it) ----
    std::mutex api;
    // An object is reached in two ways: by Peek under api, where no other call can free it, or by
    // Pinned without api, where the pin keeps it alive. Retire withdraws the handle and waits for
    // pins still held, so an object may be deleted only after it.
    HandleTable handles;
    // Set as the last step of Init and cleared early in Shutdown. A test made without api is only
    // a first look; whoever registers something tests again under the lock.
    std::atomic<bool> started{false};
    std::uint32_t rate = 44100;
    int deviceNumber = 0;
    std::unique_ptr<OutputDevice> device;
    std::unique_ptr<MixerChannel> root;
    // The device thread's mixing scratch, made with the root: the device never allocates.
    std::unique_ptr<MixScratch> deviceScratch;
    std::atomic<int> periodFrames{kDefaultPeriodFrames};
    int pendingBufferMs = -1;  // a buffer length set before Init
    int updatePeriodMs = 100;
    // Counts up with each processor made, so that every one carries a different number beside its
    // priority. A failed creation uses up a number too.
    std::atomic<std::uint64_t> order{0};
    std::atomic<int> synthVoices{64};

    // ---- the frame clock, written by the device thread ----
    std::atomic<std::int64_t> framesRendered{0};
    // Goes up after each finished device block. Update and WaitForOutputFlow watch it to see that
    // the device is moving.
    std::atomic<std::uint64_t> blocks{0};
    // Odd while the two anchor values below are being written, even when they belong together; see
    // PublishAnchor and ReadAnchor.
    std::atomic<std::uint32_t> anchorSeq{0};
    std::atomic<std::int64_t> anchorFrame{0};
    std::atomic<std::int64_t> anchorUs{0};
    std::atomic<float> cpu{0.0f};

    // ---- the I/O thread ----
    std::mutex ioLock;  // the lists below; held while the I/O thread services them
    // Where both locks are needed, api is taken before ioLock. The worker must therefore never ask
    // for api while it holds ioLock.
    std::vector<FileStream*> files;
    std::vector<SynthStream*> synths;
    // Carries handles, not pointers: the worker looks each one up again under api, so a channel
    // freed in the meantime is not followed into released memory.
    MpscQueue<Handle> reclaim{1024};
    // Replaced objects are passed to the worker, which deletes them, so that a renderer need not
    // release memory in the middle of a block.
    MpscQueue<Retired*> retired{1024};
    std::thread worker;
    std::mutex workerLock;
    std::condition_variable workerWake;
    bool workerStop = false;

    // ---- fonts shared by path ----
    std::mutex fontCacheLock;
    // Weak references: the cache does not keep a font alive. It only lets a second LoadFont of the
    // same file share the data while something still uses it.
    std::map<std::string, std::weak_ptr<SoundFontData>> fontCache;
    // Fonts being read ahead of their LoadFont (PrefetchFont), by the same key.
    std::map<std::string, std::shared_future<std::shared_ptr<SoundFontData>>> fontPrefetch;
    // The reads ahead themselves: each hands its font over before its samples are in.
    std::mutex fontReaderLock;
    // A future from std::async waits for its thread when it is destroyed. Dropping an unfinished
    // one would block the caller, which is why PrefetchFont removes only those that are ready.
    std::vector<std::future<void>> fontReaders;

    // Publishes where this block starts in time, mixes the root in chunks, applies the output gain
    // and only then moves the frame count on. Runs on the device's thread and takes neither api
    // nor ioLock, so long calls elsewhere do not hold up the sound.
    void RenderBlock(float* out, std::size_t frames, std::int64_t blockTimeUs) override {
        const std::int64_t t0 = clock::MonotonicUs();
        // Relaxed is enough: while the device runs, this thread is the only one that writes the
        // count.
        const std::int64_t first = framesRendered.load(std::memory_order_relaxed);
        PublishAnchor(first, blockTimeUs);
        tlsDeviceRender = true;
        RenderContext ctx;
        ctx.engineFrame = first;
        ctx.engineRate = rate;
        ctx.scratch = deviceScratch.get();
        // Only the device renders the root; the try-lock is there so that it could never wait.
        if (std::unique_lock lock(root->renderLock, std::try_to_lock); lock.owns_lock()) {
            // The output is interleaved stereo, hence the factor 2. Each chunk gets a context
            // moved on by the frames already done, so events are placed by their own chunk and not
            // by the start of the block.
            for (std::size_t done = 0; done < frames;) {
                const std::size_t n = std::min(kChunkFrames, frames - done);
                root->Render(out + done * 2, n, ctx.Advanced(done));
                done += n;
            }
        } else {
            // The buffer has to be filled even when nothing was mixed, or the device would play
            // whatever it held before.
            std::fill(out, out + frames * 2, 0.0f);
            root->skippedBlocks.fetch_add(1, std::memory_order_relaxed);
        }
        tlsDeviceRender = false;
        if (const float gain = gOutputGain.load(std::memory_order_relaxed); gain != 1.0f)
            for (std::size_t i = 0; i < frames * 2; ++i) out[i] *= gain;
        // Stored after the mixing, so a reader that sees the new count knows these frames are
        // done.
        framesRendered.store(first + static_cast<std::int64_t>(frames), std::memory_order_release);
        blocks.fetch_add(1, std::memory_order_acq_rel);
        // The load is the share of the block's playing time spent on rendering it. 1024 frames at
        // 44100 Hz last about 23220 microseconds, so 2322 spent on them are 10 percent. The
        // smoothing takes a tenth of the new value: from 0 the shown load rises to 1 first.
        const double periodUs = static_cast<double>(frames) * 1e6 / rate;
        const double load = 100.0 * static_cast<double>(clock::MonotonicUs() - t0) / periodUs;
        cpu.store(static_cast<float>(0.9 * cpu.load(std::memory_order_relaxed) + 0.1 * load), std::memory_order_relaxed);
    }

    // A sequence lock for one writer. From 4 the counter goes to 5, the pair is written, and it
    // ends at 6. The fence keeps the pair from becoming visible ahead of the odd number. Init
    // calls this too, but before the device runs, so there are never two writers at once.
    void PublishAnchor(std::int64_t frame, std::int64_t us) {
        const std::uint32_t s = anchorSeq.load(std::memory_order_relaxed);
        anchorSeq.store(s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        anchorFrame.store(frame, std::memory_order_relaxed);
        anchorUs.store(us, std::memory_order_relaxed);
        anchorSeq.store(s + 2, std::memory_order_release);
    }

    // Takes the pair without holding up the device thread. Different numbers before and after, or
    // an odd one, mean that a write fell into the read, and the pair is read again; otherwise
    // frame and time could come from two different blocks.
    void ReadAnchor(std::int64_t& frame, std::int64_t& us) const {
        for (;;) {
            const std::uint32_t s1 = anchorSeq.load(std::memory_order_acquire);
            frame = anchorFrame.load(std::memory_order_relaxed);
            us = anchorUs.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            const std::uint32_t s2 = anchorSeq.load(std::memory_order_relaxed);
            if (s1 == s2 && (s1 & 1) == 0) return;
        }
    }

    // The I/O thread's loop. Each pass refills the file streams, brings idle synthesizer streams
    // up to date, frees the channels queued for it and deletes what renderers have retired.
    void WorkerRun() {
        for (;;) {
            {
                std::unique_lock lock(workerLock);
                // Sleeps up to 5 ms and leaves at once when workerStop is set. Queue entries left
                // at that point are cleared by Shutdown.
                if (workerWake.wait_for(lock, std::chrono::milliseconds(5), [this] { return workerStop; })) return;
            }
            {
                std::lock_guard io(ioLock);
                for (FileStream* f : files)
                    if (!f->ended.load(std::memory_order_acquire)) f->TopUp();
                const std::int64_t now = clock::MonotonicUs();
                for (SynthStream* s : synths) {
                    // Skips a stream with no events waiting and one that was pulled within the
                    // last 100 ms, whose renderer takes the events itself.
                    if (!s->MaybeWaiting() || now - s->LastPullUs() < kIdleStreamUs) continue;
                    // A stream someone renders after all takes its events there.
                    std::unique_lock render(s->renderLock, std::try_to_lock);
                    if (render.owns_lock()) s->ApplyDue(framesRendered.load(std::memory_order_acquire));
                }
            }
            // ioLock has been released by now. FreeChannelLocked takes it again under api, and
            // holding it here while waiting for api could deadlock with RegisterNew.
            Handle h;
            while (reclaim.Pop(h)) {
                std::lock_guard lock(api);
                FreeChannelLocked(h);
            }
            Retired* r;
            while (retired.Pop(r)) delete r;
        }
    }

    // Takes a channel out of the mixer (or the device mix) that holds it. Under api.
    void Detach(Channel* c) {
        // The parent can be cast without a test because only mixers, the root included, are ever
        // stored as one.
        Channel* p = c->parent.load(std::memory_order_acquire);
        if (p == nullptr) return;
        static_cast<MixerChannel*>(p)->RemoveSource(c);
        c->parent.store(nullptr, std::memory_order_release);
    }

    // Frees a channel in a fixed order: withdraw the handle, take it out of its mixer, cut every
    // other link to it, wait for a last render, delete. The caller holds api. An unknown handle,
    // or one of another kind of object, gives BadHandle and changes nothing.
    bool FreeChannelLocked(Handle h) {
        auto* c = dynamic_cast<Channel*>(handles.Peek(h));
        if (c == nullptr) return Fail(ErrorCode::BadHandle);
        handles.Retire(h);
        Detach(c);
        if (c->kind == ChannelKind::Mixer) {
            auto* m = static_cast<MixerChannel*>(c);
            // Freeing a mixer does not free its sources. They lose their parent and can be pulled
            // or put into another mixer afterwards.
            for (Channel* s : m->Sources()) {
                m->RemoveSource(s);
                s->parent.store(nullptr, std::memory_order_release);
            }
        }
        // The processors belong to the channel's chain; only their handles have to be withdrawn,
        // so that no call finds them through the table.
        for (Processor* p : c->Chain()) handles.Retire(p->handle);
        if (c->kind == ChannelKind::FileStream || c->kind == ChannelKind::SynthStream) {
            // Taking this lock waits for the worker's current pass. Once the channel is off both
            // lists the worker cannot reach it any more.
            std::lock_guard io(ioLock);
            files.erase(std::remove(files.begin(), files.end(), c), files.end());
            synths.erase(std::remove(synths.begin(), synths.end(), c), synths.end());
        }
        if (c->kind == ChannelKind::SynthStream) {
            auto* s = static_cast<SynthStream*>(c);
            // FreeFont calls every stream in a font's users list, so a freed stream must not stay
            // in it.
            for (FontObject* f : s->FontsListed()) f->users.erase(std::remove(f->users.begin(), f->users.end(), s), f->users.end());
        }
        { std::lock_guard lock(c->renderLock); }  // an offline pull of it has ended
        delete c;
        return true;
    }

    // Makes the synthesizers of streams handed out unbuilt, on a thread of its
    // own: the first alone (FluidSynth fills its shared tables then), the others
    // side by side.
    std::mutex synthBuilderLock;
    std::thread synthBuilder;
    // Needs at least one stream, since the first is built apart from the rest.
    void BuildSynths(std::vector<SynthStream*> streams, int voices) {
        // Claimed here on the calling thread, before the builder starts, so the claim already
        // stands when this call returns.
        for (SynthStream* s : streams) s->ClaimBuild();
        auto run = [streams, voices] {
            streams.front()->Build(voices);
            // No more helpers than remaining streams, and one core is left for the builder thread
            // itself: 32 streams on 8 cores give min(31, 7) = 7. hardware_concurrency may return 0
            // when it does not know, hence the lower bound of 1.
            const std::size_t helpers =
                std::min<std::size_t>(streams.size() - 1, std::max(1u, std::thread::hardware_concurrency()) - 1);
            RunSideBySide(1, streams.size(), helpers, [&](std::size_t i) { streams[i]->Build(voices); });
        };
        std::lock_guard lock(synthBuilderLock);
        // The previous build has to be joined first: assigning to a std::thread that is still
        // joinable ends the program.
        if (synthBuilder.joinable()) synthBuilder.join();
        try {
            synthBuilder = std::thread(run);
        } catch (const std::system_error&) {
            // Without a thread the set is built right here, and the caller waits for it.
            run();
        }
    }
    void WaitForSynthBuilds() {
        std::lock_guard lock(synthBuilderLock);
        if (synthBuilder.joinable()) synthBuilder.join();
    }

    // Waits for the fonts still being read ahead and lets them go.
    void DropPrefetchedFonts() {
        // Swapped out so that the waiting happens without the cache lock, which LoadFont and
        // PrefetchFont need.
        std::map<std::string, std::shared_future<std::shared_ptr<SoundFontData>>> pending;
        {
            std::lock_guard cache(fontCacheLock);
            pending.swap(fontPrefetch);
        }
        for (auto& [key, f] : pending) f.wait();
        // A font handed over may still be missing its samples; waiting for the readers covers that
        // second stage.
        std::vector<std::future<void>> readers;
        {
            std::lock_guard lock(fontReaderLock);
            readers.swap(fontReaders);
        }
        for (auto& r : readers) r.wait();
    }

    // Stops everything in an order that leaves nobody using what is deleted: background loads and
    // builds, then the device, then the worker, then the objects. Calling it on a stopped engine
    // only drops prefetched fonts and waits for builds.
    void Shutdown() {
        DropPrefetchedFonts();
        WaitForSynthBuilds();
        {
            std::lock_guard lock(api);
            if (!started.load()) return;
            // From here on RegisterNew and the other calls that test under api refuse, so no new
            // object slips in while the threads are stopped.
            started.store(false);
        }
        // Done without api, as is the join below: the worker may be waiting for api to free a
        // channel, and joining it under that lock would never end.
        if (device) device->Stop();
        {
            std::lock_guard lock(workerLock);
            workerStop = true;
        }
        workerWake.notify_all();
        if (worker.joinable()) worker.join();
        std::lock_guard lock(api);
        device.reset();
        std::vector<Channel*> channels;
        std::vector<FontObject*> fonts;
        // Objects are sorted before deleting because the order matters. Processors are in neither
        // list, as they go with their channel's chain.
        for (Object* o : handles.All()) {
            handles.Retire(o->handle);
            if (o->objectKind == ObjectKind::Channel) channels.push_back(static_cast<Channel*>(o));
            if (o->objectKind == ObjectKind::Font) fonts.push_back(static_cast<FontObject*>(o));
            if (o->objectKind == ObjectKind::Encoder) delete o;
        }
        for (Channel* c : channels) delete c;  // synthesizers first: they hold the fonts' data
        for (FontObject* f : fonts) delete f;
        {
            std::lock_guard io(ioLock);
            files.clear();
            synths.clear();
        }
        // The channels behind these handles are already deleted; the entries are thrown away so
        // that the next run's worker does not find them.
        Handle h;
        while (reclaim.Pop(h)) {
        }
        Retired* r;
        while (retired.Pop(r)) delete r;
        // The root has no handle, so the loop over the table did not reach it.
        root.reset();
        framesRendered.store(0);
        blocks.store(0);
        cpu.store(0.0f);
    }
};

// The engine is never destroyed, so that a call made while the program ends (from
// another object's destructor, another thread) still finds it; a guard stops its
// threads when the program's static objects go.
Engine& E() {
    static Engine* engine = new Engine();
    static struct StopAtExit {
        ~StopAtExit() { engine->Shutdown(); }
    } stopAtExit;
    return *engine;
}

// Division that rounds down for negative values too, where C++ rounds toward zero: -1500000 by
// 1000000 gives -2, not -1. The clock conversions need this so that moments just before the anchor
// do not fall on the anchor's own frame.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Null for an unknown handle and for an object of another type, so one test covers both. The
// pointer is not pinned: it may be used only while api is held.
template <class T>
T* PeekAs(Handle h) {
    return dynamic_cast<T*>(E().handles.Peek(h));
}

// Byte positions and lengths count 16-bit samples, whatever the engine mixes in: 4 bytes a frame
// in stereo, 2 in mono.
std::int64_t FrameBytes(const Channel& c) { return static_cast<std::int64_t>(c.chans) * 2; }

}  // namespace

namespace core {

// The flag lets a channel into the queue once, even if several blocks in a row ask for it.
void QueueReclaim(Channel* c) {
    // A full queue leaves the channel unqueued, so the next block asks again.
    if (!c->reclaimQueued.exchange(true, std::memory_order_acq_rel) && !E().reclaim.Push(c->handle))
        c->reclaimQueued.store(false, std::memory_order_release);
}

// False when the queue is full; r has then not been taken and still has to be dealt with by the
// caller.
bool QueueRetired(Retired* r) { return E().retired.Push(r); }

}  // namespace core

// ---- Engine ------------------------------------------------------------------

std::uint32_t Version() { return kEngineVersion; }

// Reading does not clear the reason; it stays until this thread's next call that sets one.
ErrorCode LastError() { return tlsError; }

// The silent device comes first, so the sound devices start at index 1 of the list.
std::vector<DeviceDescription> ListOutputDevices() {
    std::vector<DeviceDescription> out;
    out.push_back(DeviceDescription{"No sound", "none", false});
    for (auto& d : ListSoundDevices()) out.push_back(d);
    return out;
}

// Makes the root mixer and the device, sets the clock, starts the worker and then the device, and
// marks the engine started last. api is held throughout, so no other locked call sees a half-made
// engine. Each failure takes back what was set up before it.
bool Init(int device, std::uint32_t rate, std::uint32_t flags) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    if (e.started.load()) return Fail(ErrorCode::AlreadyStarted);
    if (rate < 8000 || rate > 192000) return Fail(ErrorCode::BadFormat);
    if (device < kDefaultDevice) return Fail(ErrorCode::NoDevice);
    SilenceFluidSynth();
    e.rate = rate;
    // A length set before the start is turned into frames now that the rate is known: 100 ms at
    // 44100 Hz are 4410 frames, then held within the period limits. Without one, the last period
    // in frames stays in force.
    if (e.pendingBufferMs > 0)
        e.periodFrames.store(std::clamp(static_cast<int>(static_cast<std::int64_t>(e.pendingBufferMs) * rate / 1000),
                                        kMinPeriodFrames, kMaxPeriodFrames));
    e.root = std::make_unique<MixerChannel>(rate, 2, 0);
    if (!e.deviceScratch) e.deviceScratch = std::make_unique<MixScratch>();
    // The root is never handed to Play, so it has to be made Playing here to be heard at all.
    e.root->state.store(static_cast<int>(ChannelState::Playing));

    const char* env = std::getenv("MELVORA_AUDIO_DEVICE");
    // The variable only redirects the default device; a device asked for by number is still
    // opened.
    const bool forceNoSound = env != nullptr && std::string(env) == "nosound";
    ErrorCode error = ErrorCode::None;
    std::unique_ptr<OutputDevice> dev;
    int number = device;
    if (device == kNoSoundDevice || (device == kDefaultDevice && forceNoSound)) {
        dev = MakeNoSoundDevice(e);
        number = kNoSoundDevice;
    } else {
        dev = MakeSoundDevice(e, device, error);
        // Only the default device may fall back to silence. A particular device that cannot be
        // made is reported as a failure, so the caller can tell.
        if (!dev && device == kDefaultDevice) {
            dev = MakeNoSoundDevice(e);
            number = kNoSoundDevice;
        }
    }
    if (!dev) {
        e.root.reset();
        return Fail(error == ErrorCode::None ? ErrorCode::NoDevice : error);
    }

    // The clock starts anew before the device does, because the first block reads and advances it
    // at once. The anchor gives the time conversions a valid pair even before that block.
    e.framesRendered.store(0);
    e.blocks.store(0);
    e.PublishAnchor(0, clock::MonotonicUs());
    {
        std::lock_guard w(e.workerLock);
        e.workerStop = false;
    }
    e.worker = std::thread([&e] { e.WorkerRun(); });
    // A device that was made may still refuse to start. The worker is already running by then and
    // has to be stopped and joined before the root goes.
    if (!dev->Start(rate, e.periodFrames.load(), error)) {
        {
            std::lock_guard w(e.workerLock);
            e.workerStop = true;
        }
        e.workerWake.notify_all();
        e.worker.join();
        e.root.reset();
        return Fail(error == ErrorCode::None ? ErrorCode::Driver : error);
    }
    e.device = std::move(dev);
    e.deviceNumber = number;
    e.started.store(true);
    Succeeded();
    return true;
}

void Free() { E().Shutdown(); }

bool IsStarted() { return E().started.load(); }

bool GetInfo(EngineInfo& info) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    if (!e.started.load()) return Fail(ErrorCode::NotStarted);
    info.rate = e.rate;
    info.device = e.deviceNumber;
    info.deviceName = e.device->Name();
    info.noSoundDevice = e.device->IsNoSound();
    info.minBufferMs = e.device->MinBufferMs();
    info.bufferFrames = e.device->PeriodFrames();
    // The device's own delay, beyond the buffer: the buffer's length is told
    // apart (BufferLengthMs), and who needs both adds them.
    const std::int64_t latencyFrames = e.device->LatencyFrames();
    // Rounded up, so a delay is never told too short: at 44100 Hz 441 frames are 10 ms, and 442
    // already count as 11.
    info.latencyMs = static_cast<int>((latencyFrames * 1000 + e.rate - 1) / e.rate);
    Succeeded();
    return true;
}

bool SetBufferFrames(int frames) {
    Engine& e = E();
    if (frames < kMinPeriodFrames || frames > kMaxPeriodFrames) return Fail(ErrorCode::IllegalParameter);
    std::lock_guard lock(e.api);
    e.periodFrames.store(frames);
    // The frames set here replace a length in milliseconds waiting for Init, which would otherwise
    // win at the next start.
    e.pendingBufferMs = -1;
    if (e.started.load() && e.device && !e.device->SetPeriod(frames)) return Fail(ErrorCode::Driver);
    Succeeded();
    return true;
}

int BufferFrames() { return E().periodFrames.load(); }

// Before the start the length is only noted, since the rate that turns it into frames is not known
// yet. While the engine runs, 20 ms at 44100 Hz become 882 frames.
bool SetBufferLengthMs(int ms) {
    Engine& e = E();
    if (ms < 1 || ms > 5000) return Fail(ErrorCode::IllegalParameter);
    std::uint32_t rate;
    {
        // The lock is held only for this look: SetBufferFrames takes api itself, and locking a
        // std::mutex twice on one thread is not allowed.
        std::lock_guard lock(e.api);
        if (!e.started.load()) {
            e.pendingBufferMs = ms;
            Succeeded();
            return true;
        }
        rate = e.rate;
    }
    const auto frames = static_cast<int>(static_cast<std::int64_t>(ms) * rate / 1000);
    return SetBufferFrames(std::clamp(frames, kMinPeriodFrames, kMaxPeriodFrames));
}

int BufferLengthMs() {
    Engine& e = E();
    std::lock_guard lock(e.api);
    // Without a running engine there is no rate, so 44100 stands in: 1024 frames show as 23 ms.
    if (!e.started.load()) return e.pendingBufferMs > 0 ? e.pendingBufferMs : e.periodFrames.load() * 1000 / 44100;
    const int frames = e.periodFrames.load();
    // To the nearest millisecond, so that a length set comes back the same: 21 ms become 926
    // frames, which are 20.997 ms and would be cut to 20.
    return static_cast<int>((static_cast<std::int64_t>(frames) * 1000 + e.rate / 2) / e.rate);
}

bool SetUpdatePeriodMs(int ms) {
    if (ms < 0 || ms > 5000) return Fail(ErrorCode::IllegalParameter);
    std::lock_guard lock(E().api);
    E().updatePeriodMs = ms;
    Succeeded();
    return true;
}

int UpdatePeriodMs() {
    std::lock_guard lock(E().api);
    return E().updatePeriodMs;
}

float CpuLoad() { return E().cpu.load(std::memory_order_relaxed); }

void SetOutputGain(float gain) {
    // The finite test comes first because a NaN passes through std::clamp unchanged. The gain acts
    // on the device's samples in RenderBlock; offline pulls are not scaled by it.
    gOutputGain.store(std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f, std::memory_order_relaxed);
}

float OutputGain() { return gOutputGain.load(std::memory_order_relaxed); }

// Does not render anything itself: it waits until the device thread has finished one more block.
// Running into the time limit still gives true.
bool Update() {
    Engine& e = E();
    if (!e.started.load()) return Fail(ErrorCode::NotStarted);
    const std::uint64_t before = e.blocks.load(std::memory_order_acquire);
    const int period = BufferFrames();
    // Two periods and 100 ms more: with 1024 frames at 44100 Hz about 146 ms. The limit keeps a
    // stalled device from blocking the caller for good.
    const auto limit = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(2LL * period * 1000000 / e.rate + 100000);
    while (e.blocks.load(std::memory_order_acquire) == before) {
        if (std::chrono::steady_clock::now() > limit) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    Succeeded();
    return true;
}

// True as well when there is no flow to wait for, that is with a stopped engine or the silent
// device. False means only that the time ran out; no error reason is set.
bool WaitForOutputFlow(int timeoutMs) {
    Engine& e = E();
    {
        std::lock_guard lock(e.api);
        if (!e.started.load() || e.device->IsNoSound()) return true;
    }
    // A negative timeout counts as 0.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // Two blocks, each seen on its own: the blocks a device takes at once when
    // it opens are not yet its pace.
    std::uint64_t seen = e.blocks.load(std::memory_order_acquire);
    for (int changes = 0; changes < 2;) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const std::uint64_t now = e.blocks.load(std::memory_order_acquire);
        // Blocks finished between two looks count as one change, so a burst cannot satisfy the
        // wait alone.
        if (now != seen) {
            seen = now;
            ++changes;
        }
    }
    return true;
}

// ---- Channels ----------------------------------------------------------------

namespace {

// Takes ownership of a new channel, gives it a handle and puts it on the lists the worker serves.
// On a failure the channel is deleted with the argument, and the thread's error tells why.
Handle RegisterNew(std::unique_ptr<Channel> c) {
    Engine& e = E();
    // A decoding channel counts as playing from the start, since it sounds whenever it is pulled.
    // The others wait for Play.
    c->state.store(static_cast<int>(c->Decoding() ? ChannelState::Playing : ChannelState::Stopped));
    std::lock_guard lock(e.api);
    // Tested again because the creating calls looked at the flag without the lock, and a Shutdown
    // may have come in between.
    if (!e.started.load()) return FailHandle(ErrorCode::NotStarted);
    const Handle h = e.handles.Insert(c.get());
    if (h == 0) return FailHandle(ErrorCode::OutOfMemory);
    Channel* channel = c.release();  // the handle table owns it now
    if (channel->kind == ChannelKind::FileStream || channel->kind == ChannelKind::SynthStream) {
        std::lock_guard io(e.ioLock);
        // A WMA file stream decodes where it is pulled: only libsndfile streams read ahead.
        if (auto* file = dynamic_cast<FileStream*>(channel)) e.files.push_back(file);
        else if (channel->kind == ChannelKind::SynthStream) e.synths.push_back(static_cast<SynthStream*>(channel));
    }
    Succeeded();
    return h;
}

}  // namespace

// The file is opened before api is taken in RegisterNew, so a slow disk does not hold up other
// calls.
Handle CreateFileStream(const std::string& path, std::uint64_t offset, std::uint64_t length, std::uint32_t flags) {
    if (!IsStarted()) return FailHandle(ErrorCode::NotStarted);
    if ((flags & ~kKnownFlags) != 0) return FailHandle(ErrorCode::IllegalParameter);
    ErrorCode error = ErrorCode::None;
    auto s = FileStream::Open(path, offset, length, flags, error);
    if (!s) return FailHandle(error);
    return RegisterNew(std::move(s));
}

ErrorCode ProbeFileStream(const std::string& path) { return FileStream::Probe(path); }

Handle CreateWmaFileStream(const std::string& path, std::uint64_t offset, std::uint64_t length, std::uint32_t flags) {
    if (!IsStarted()) return FailHandle(ErrorCode::NotStarted);
    if ((flags & ~kKnownFlags) != 0) return FailHandle(ErrorCode::IllegalParameter);
    ErrorCode error = ErrorCode::None;
    auto s = WmaFileStream::Open(path, offset, length, flags, error);
    if (!s) return FailHandle(error);
    return RegisterNew(std::move(s));
}

Handle CreateMemoryStream(const void* data, std::size_t size, std::uint32_t flags) {
    if (!IsStarted()) return FailHandle(ErrorCode::NotStarted);
    if ((flags & ~kKnownFlags) != 0 || (data == nullptr && size > 0)) return FailHandle(ErrorCode::IllegalParameter);
    const auto* p = static_cast<const unsigned char*>(data);
    ErrorCode error = ErrorCode::None;
    // The bytes are copied into the stream's own vector, so the caller's buffer may go as soon as
    // this returns.
    auto s = FileStream::FromMemory(std::vector<unsigned char>(p, p + size), flags, error);
    if (!s) return FailHandle(error);
    return RegisterNew(std::move(s));
}

Handle CreateCallbackStream(std::uint32_t rate, std::uint32_t chans, std::uint32_t flags, StreamProc proc, void* user) {
    if (!IsStarted()) return FailHandle(ErrorCode::NotStarted);
    if (proc == nullptr || (flags & ~kKnownFlags) != 0) return FailHandle(ErrorCode::IllegalParameter);
    // The mixer brings sources to its own rate, so the range here is wider than the 8000 to 192000
    // Hz that Init takes.
    if (chans < 1 || chans > 2 || rate < 1000 || rate > 384000) return FailHandle(ErrorCode::BadFormat);
    return RegisterNew(std::make_unique<CallbackStream>(rate, chans, flags, proc, user));
}

Handle CreateMixer(std::uint32_t rate, std::uint32_t chans, std::uint32_t flags) {
    if (!IsStarted()) return FailHandle(ErrorCode::NotStarted);
    if ((flags & ~kKnownFlags) != 0) return FailHandle(ErrorCode::IllegalParameter);
    if (chans < 1 || chans > 2 || rate < 1000 || rate > 384000) return FailHandle(ErrorCode::BadFormat);
    return RegisterNew(std::make_unique<MixerChannel>(rate, chans, flags));
}

bool FreeStream(Handle channel) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    if (!e.FreeChannelLocked(channel)) return false;
    Succeeded();
    return true;
}

// Starts a channel from where it stands. Only a file stream is ever rewound, either on request or
// because it had reached its end.
bool Play(Handle channel, bool restart) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    if (!e.started.load()) return Fail(ErrorCode::NotStarted);
    auto* c = PeekAs<Channel>(channel);
    if (c == nullptr) return Fail(ErrorCode::BadHandle);
    const std::int64_t length = c->LengthFrames();
    // An unknown length is negative and never counts as the end.
    const bool atEnd = c->ended.load() && length >= 0 && c->PositionFrames() >= length;
    if ((restart || atEnd) && c->kind == ChannelKind::FileStream) c->SeekFrame(0);
    // Set before the channel enters the root, so the first block that finds it there already sees
    // it playing.
    c->state.store(static_cast<int>(ChannelState::Playing), std::memory_order_release);
    // A decoding channel is not put into the device mix; it is pulled by the caller or by a mixer.
    // A channel already held by a mixer stays where it is.
    if (!c->Decoding() && c->parent.load() == nullptr) {
        e.root->AddSource(c);
        c->parent.store(e.root.get(), std::memory_order_release);
    }
    Succeeded();
    return true;
}

bool Stop(Handle channel) {
    std::lock_guard lock(E().api);
    auto* c = PeekAs<Channel>(channel);
    if (c == nullptr) return Fail(ErrorCode::BadHandle);
    // Only the state changes: the channel keeps its position and its place in the mixer, and Play
    // without restart carries on from there.
    c->state.store(static_cast<int>(ChannelState::Stopped), std::memory_order_release);
    Succeeded();
    return true;
}

bool Pause(Handle channel) {
    std::lock_guard lock(E().api);
    auto* c = PeekAs<Channel>(channel);
    if (c == nullptr) return Fail(ErrorCode::BadHandle);
    // A stopped channel cannot be paused, for otherwise it would look as if it had been
    // interrupted while playing.
    if (c->state.load() == static_cast<int>(ChannelState::Stopped)) return Fail(ErrorCode::NotAvailable);
    c->state.store(static_cast<int>(ChannelState::Paused), std::memory_order_release);
    Succeeded();
    return true;
}

ChannelState State(Handle channel) {
    Pinned<Channel> c(E().handles, channel);
    if (!c) return FailWith(ErrorCode::BadHandle, ChannelState::Stopped);
    Succeeded();
    // A channel that ran out keeps its stored state, so the end has to be asked for first.
    if (c->ended.load(std::memory_order_acquire)) return ChannelState::Stopped;
    return static_cast<ChannelState>(c->state.load(std::memory_order_acquire));
}

bool GetChannelInfo(Handle channel, ChannelInfo& info) {
    Pinned<Channel> c(E().handles, channel);
    if (!c) return Fail(ErrorCode::BadHandle);
    info.kind = c->kind;
    info.rate = c->rate;
    info.chans = c->chans;
    info.flags = c->flags;
    Succeeded();
    return true;
}

std::int64_t GetPosition(Handle channel) {
    Pinned<Channel> c(E().handles, channel);
    if (!c) return FailWith<std::int64_t>(ErrorCode::BadHandle, -1);
    Succeeded();
    return c->PositionFrames() * FrameBytes(*c.get());
}

bool SetPosition(Handle channel, std::uint64_t bytes) {
    Pinned<Channel> c(E().handles, channel);
    if (!c) return Fail(ErrorCode::BadHandle);
    if (c->kind != ChannelKind::FileStream) return Fail(ErrorCode::NotAvailable);
    // Bytes inside a frame are dropped: 4003 in a stereo stream lead to frame 1000.
    if (!c->SeekFrame(bytes / static_cast<std::uint64_t>(FrameBytes(*c.get())))) return Fail(ErrorCode::BadPosition);
    Succeeded();
    return true;
}

std::int64_t GetLength(Handle channel) {
    Pinned<Channel> c(E().handles, channel);
    if (!c) return FailWith<std::int64_t>(ErrorCode::BadHandle, -1);
    Succeeded();
    const std::int64_t frames = c->LengthFrames();
    // An unknown length gives -1 without an error reason, which sets it apart from the -1 for a
    // bad handle.
    return frames < 0 ? -1 : frames * FrameBytes(*c.get());
}

double BytesToSeconds(Handle channel, std::int64_t bytes) {
    Pinned<Channel> c(E().handles, channel);
    if (!c) return FailWith(ErrorCode::BadHandle, -1.0);
    Succeeded();
    // The integer division comes first, so a part of a frame adds no time: 6 bytes of stereo count
    // as one frame.
    return static_cast<double>(bytes / FrameBytes(*c.get())) / static_cast<double>(c->rate);
}

std::int64_t SecondsToBytes(Handle channel, double seconds) {
    Pinned<Channel> c(E().handles, channel);
    if (!c) return FailWith<std::int64_t>(ErrorCode::BadHandle, -1);
    Succeeded();
    // Written as a negated comparison so that a NaN gives 0 as well, like zero and negative times.
    // Half a second of stereo at 44100 Hz gives 22050 frames and so 88200 bytes.
    if (!(seconds > 0.0)) return 0;
    return std::llround(seconds * c->rate) * FrameBytes(*c.get());
}

bool SetAttributes(Handle channel, int frequency, int volume, int pan) {
    Pinned<Channel> c(E().handles, channel);
    if (!c) return Fail(ErrorCode::BadHandle);
    const bool freqOk = frequency == kKeepFrequency || frequency == 0 || (frequency >= 100 && frequency <= 192000);
    const bool volOk = volume == kKeepVolume || (volume >= 0 && volume <= 100);
    const bool panOk = pan == kKeepPan || (pan >= -100 && pan <= 100);
    // All three values are checked before one is stored, so a refused call changes nothing. The
    // three keep values pass the checks and leave their attribute alone.
    if (!freqOk || !volOk || !panOk) return Fail(ErrorCode::IllegalParameter);
    if (frequency != kKeepFrequency) c->frequency.store(static_cast<float>(frequency), std::memory_order_relaxed);
    if (volume != kKeepVolume) c->volume.store(static_cast<float>(volume) / 100.0f, std::memory_order_relaxed);
    if (pan != kKeepPan) c->pan.store(static_cast<float>(pan) / 100.0f, std::memory_order_relaxed);
    Succeeded();
    return true;
}

std::int64_t SkippedBlocks(Handle channel) {
    Pinned<Channel> c(E().handles, channel);
    if (!c) return FailWith<std::int64_t>(ErrorCode::BadHandle, -1);
    Succeeded();
    return static_cast<std::int64_t>(c->skippedBlocks.load(std::memory_order_relaxed));
}

bool GetAttributes(Handle channel, int& frequency, int& volume, int& pan) {
    Pinned<Channel> c(E().handles, channel);
    if (!c) return Fail(ErrorCode::BadHandle);
    // The rate comes from EffectiveRate and not from the stored frequency. Volume and pan are
    // rounded because hundredths are in general not exact as floats, and cutting could return one
    // less than was set.
    frequency = static_cast<int>(std::lround(c->EffectiveRate()));
    volume = static_cast<int>(std::lround(c->volume.load() * 100.0f));
    pan = static_cast<int>(std::lround(c->pan.load() * 100.0f));
    Succeeded();
    return true;
}

namespace {

// Pulls a decoding channel that no mixer holds; `sink` takes each chunk.
template <class Sink>
std::int64_t PullOffline(Handle channel, std::size_t frames, Sink sink) {
    Pinned<Channel> c(E().handles, channel);
    if (!c) return FailWith<std::int64_t>(ErrorCode::BadHandle, -1);
    // A channel held by a mixer is moved on by that mixer's renders; pulling it here as well would
    // take samples away from the mix.
    if (!c->Decoding() || c->parent.load() != nullptr) return FailWith<std::int64_t>(ErrorCode::NotAvailable, -1);
    // Kept per thread, so repeated pulls do not allocate each time and two threads pulling
    // different channels do not share it.
    thread_local std::vector<float> chunk;
    chunk.resize(kChunkFrames * 2);
    std::size_t done = 0;
    bool ended = false;
    {
        // Held for the whole pull, so the worker's try-lock passes the stream by and no other
        // render of the channel can mix with this one.
        std::lock_guard lock(c->renderLock);
        RenderContext offline;
        while (done < frames) {
            const std::size_t n = std::min(kChunkFrames, frames - done);
            const std::size_t got = c->Render(chunk.data(), n, offline);
            sink(chunk.data(), done, got, c->chans);
            done += got;
            // Fewer frames than asked for mean that the source has ended; another Render would
            // bring nothing.
            if (got < n) {
                ended = true;
                break;
            }
        }
    }
    // Ended is reported only when nothing came at all. With 300 frames left a request for 1000
    // returns 300, and the next one returns -1.
    if (done == 0 && frames > 0 && ended) return FailWith<std::int64_t>(ErrorCode::Ended, -1);
    Succeeded();
    return static_cast<std::int64_t>(done);
}

}  // namespace

// Gives 16-bit samples and counts in bytes. It tries the direct way first and otherwise converts
// the mixed floats.
std::int64_t GetData(Handle channel, void* buffer, std::uint32_t lengthBytes) {
    std::uint32_t chans = 2;
    {
        Pinned<Channel> c(E().handles, channel);
        // A bad handle keeps the assumed 2 channels; the error itself comes from PullOffline
        // below.
        if (c) chans = c->chans;
    }
    auto* out = static_cast<std::int16_t*>(buffer);
    // Whole frames only: 4098 bytes of stereo give 1024 frames, and the last 2 bytes stay
    // untouched.
    const std::size_t frames = lengthBytes / (chans * 2);
    {
        // A 16-bit source with nothing on its chain gives its samples as they are.
        Pinned<Channel> c(E().handles, channel);
        if (c && c->Decoding() && c->parent.load() == nullptr && frames > 0) {
            std::lock_guard lock(c->renderLock);
            RenderContext offline;
            const std::size_t n = c->RenderInt16(out, frames, offline);
            // kNoDirect means that the channel cannot deliver this way. The block then ends and
            // gives up lock and pin, which PullOffline needs to take afresh.
            if (n != Channel::kNoDirect) {
                if (n == 0) return FailWith<std::int64_t>(ErrorCode::Ended, -1);
                Succeeded();
                return static_cast<std::int64_t>(n) * chans * 2;
            }
        }
    }
    const std::int64_t got = PullOffline(channel, frames, [out](const float* src, std::size_t at, std::size_t n, std::uint32_t ch) {
        FloatToInt16(src, out + at * ch, n * ch);
    });
    return got < 0 ? -1 : got * static_cast<std::int64_t>(chans) * 2;
}

// Unlike GetData this counts frames, both in the request and in the result, so the buffer must
// hold frames times channels floats.
std::int64_t GetDataFloat(Handle channel, float* buffer, std::uint32_t frames) {
    return PullOffline(channel, frames, [buffer](const float* src, std::size_t at, std::size_t n, std::uint32_t ch) {
        std::copy(src, src + n * ch, buffer + at * ch);
    });
}

// ---- Mixers --------------------------------------------------------------------

bool MixerAddSource(Handle mixer, Handle source) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    auto* m = PeekAs<MixerChannel>(mixer);
    auto* s = PeekAs<Channel>(source);
    if (m == nullptr || s == nullptr) return Fail(ErrorCode::BadHandle);
    if (!s->Decoding()) return Fail(ErrorCode::NotAvailable);
    // Walks from the mixer up through its holders. Were the source one of them, or the mixer
    // itself, the render would run in a circle without end.
    for (Channel* p = m; p != nullptr; p = p->parent.load())
        if (p == s) return Fail(ErrorCode::AlreadyInUse);
    // Adding a source to the mixer it is already in succeeds and changes nothing, so it is never
    // listed twice.
    if (s->parent.load() == m) {
        Succeeded();
        return true;
    }
    // A source held by another mixer is moved over without an error; a channel has one parent at
    // most.
    e.Detach(s);
    m->AddSource(s);
    s->parent.store(m, std::memory_order_release);
    Succeeded();
    return true;
}

bool MixerRemoveSource(Handle source) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    auto* s = PeekAs<Channel>(source);
    if (s == nullptr) return Fail(ErrorCode::BadHandle);
    // A channel that Play put into the device mix is not a decoding one and is refused here.
    if (!s->Decoding() || s->parent.load() == nullptr) return Fail(ErrorCode::NotAvailable);
    e.Detach(s);
    Succeeded();
    return true;
}

Handle MixerOf(Handle source) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    auto* s = PeekAs<Channel>(source);
    if (s == nullptr) return FailHandle(ErrorCode::BadHandle);
    Channel* p = s->parent.load();
    Succeeded();
    // The root has no handle to give, so a channel in the device mix reports 0 like one in no
    // mixer. Only LastError tells these from a bad handle.
    return (p == nullptr || p == e.root.get()) ? 0 : p->handle;
}

// ---- Effects and DSPs ----------------------------------------------------------

namespace {

// Puts the processor `make` builds for the channel (nullptr: the arguments are
// wrong) into the channel's chain.
template <class Make>
Handle AddProcessor(Handle channel, Make make) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    auto* c = PeekAs<Channel>(channel);
    if (c == nullptr) return FailHandle(ErrorCode::BadHandle);
    // The builder runs under api with the channel found, so it can read the channel's rate and
    // channel count safely from change.
    std::unique_ptr<Processor> p = make(*c, e.order.fetch_add(1));
    if (!p) return FailHandle(ErrorCode::IllegalParameter);
    const Handle h = e.handles.Insert(p.get());
    if (h == 0) return FailHandle(ErrorCode::OutOfMemory);
    c->InsertProcessor(p.release());  // the chain owns it now
    Succeeded();
    return h;
}

template <class T>
bool RemoveProcessor(Handle channel, Handle handle) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    auto* c = PeekAs<Channel>(channel);
    auto* p = PeekAs<T>(handle);
    // The owner test keeps a processor from being removed through a channel that it does not
    // belong to.
    if (c == nullptr || p == nullptr || p->owner != c) return Fail(ErrorCode::BadHandle);
    // The handle goes first, which waits for parameter calls that still hold a pin. Then the chain
    // lets the processor go, and only after both may it be deleted.
    e.handles.Retire(handle);
    c->TakeProcessor(p);  // no renderer runs it any more
    delete p;
    Succeeded();
    return true;
}

}  // namespace

Handle SetFx(Handle channel, FxType type, int priority) {
    return AddProcessor(channel, [&](Channel& c, std::uint64_t order) -> std::unique_ptr<Processor> {
        // The effect is made for the channel's own rate and channel count; a null for the type
        // ends as IllegalParameter in AddProcessor.
        auto effect = fx::CreateEffect(type, c.rate, c.chans);
        if (!effect) return nullptr;
        return std::make_unique<FxProcessor>(&c, priority, order, std::move(effect));
    });
}

bool RemoveFx(Handle channel, Handle fx) { return RemoveProcessor<FxProcessor>(channel, fx); }

bool SetFxParameters(Handle fx, const void* record, std::size_t size) {
    Pinned<FxProcessor> p(E().handles, fx);
    if (!p) return Fail(ErrorCode::BadHandle);
    // The size has to match the effect's record exactly, which catches a record meant for another
    // type of effect.
    if (record == nullptr || size != fx::RecordSize(p->Type())) return Fail(ErrorCode::IllegalParameter);
    if (!p->SetParameters(record, size)) return Fail(ErrorCode::IllegalParameter);
    Succeeded();
    return true;
}

bool GetFxParameters(Handle fx, void* record, std::size_t size) {
    Pinned<FxProcessor> p(E().handles, fx);
    if (!p) return Fail(ErrorCode::BadHandle);
    if (record == nullptr || size != fx::RecordSize(p->Type())) return Fail(ErrorCode::IllegalParameter);
    p->GetParameters(record, size);
    Succeeded();
    return true;
}

// Gives the size that SetFxParameters and GetFxParameters insist on.
std::size_t FxRecordSize(Handle fx) {
    Pinned<FxProcessor> p(E().handles, fx);
    if (!p) return FailWith<std::size_t>(ErrorCode::BadHandle, 0);
    Succeeded();
    return fx::RecordSize(p->Type());
}

// Lists effects only, in the order of the chain; DSPs are left out. An empty list can also mean a
// bad handle, which LastError tells.
std::vector<ChannelFxEntry> ChannelFx(Handle channel) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    std::vector<ChannelFxEntry> out;
    auto* c = PeekAs<Channel>(channel);
    if (c == nullptr) {
        Fail(ErrorCode::BadHandle);
        return out;
    }
    for (Processor* p : c->Chain())
        if (p->objectKind == ObjectKind::Fx)
            out.push_back({p->handle, static_cast<FxProcessor*>(p)->Type(), p->priority});
    Succeeded();
    return out;
}

Handle SetDsp(Handle channel, DspProc proc, void* user, int priority) {
    if (proc == nullptr) return FailHandle(ErrorCode::IllegalParameter);
    return AddProcessor(channel, [&](Channel& c, std::uint64_t order) {
        return std::make_unique<DspProcessor>(&c, priority, order, proc, user);
    });
}

Handle SetFloatDsp(Handle channel, FloatDspProc proc, void* user, int priority) {
    if (proc == nullptr) return FailHandle(ErrorCode::IllegalParameter);
    return AddProcessor(channel, [&](Channel& c, std::uint64_t order) {
        return std::make_unique<DspProcessor>(&c, priority, order, proc, user);
    });
}

bool RemoveDsp(Handle channel, Handle dsp) { return RemoveProcessor<DspProcessor>(channel, dsp); }

bool RenderingForDevice() { return tlsDeviceRender; }

bool DeviceRoutineChunk(RoutineChunk& chunk) {
    const RoutineChunkContext* c = CurrentRoutineChunk();
    // False outside a routine call and also for a routine called by an offline pull, whose frames
    // have no place on the device's clock. The chunk is then left as it was.
    if (c == nullptr || !tlsDeviceRender) return false;
    chunk.engineFrame = c->ctx.engineFrame;
    chunk.engineRate = c->ctx.engineRate;
    chunk.streamRate = c->streamRate;
    return true;
}

void SetOfflineRenderThreads(int threads) { SetRenderPoolThreads(threads); }

int OfflineRenderThreads() { return RenderPoolThreads(); }

// ---- Encoders --------------------------------------------------------------------

Handle AddEncoder(std::unique_ptr<Encoder> encoder) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    // Tested under api, so an encoder cannot enter the table after Shutdown has begun to empty it.
    if (!e.started.load()) return FailHandle(ErrorCode::NotStarted);
    if (!encoder) return FailHandle(ErrorCode::IllegalParameter);
    auto object = std::make_unique<EncoderObject>(std::move(encoder));
    const Handle h = e.handles.Insert(object.get());
    if (h == 0) return FailHandle(ErrorCode::OutOfMemory);
    object.release();  // the handle table owns it now
    Succeeded();
    return h;
}

bool EncodeWrite(Handle encoder, const void* samples, std::uint32_t lengthBytes) {
    // Uses a pin and not api, because a tap calls this from the thread that renders, which must
    // not wait for long calls.
    Pinned<EncoderObject> object(E().handles, encoder);
    if (!object) return Fail(ErrorCode::BadHandle);
    if (!object->encoder->Write(samples, lengthBytes)) return Fail(ErrorCode::NotAvailable);
    Succeeded();
    return true;
}

bool FreeEncoder(Handle encoder) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    // Accepts any encoder and does not call Finish; StopFileEncoder is the call that completes a
    // file.
    if (PeekAs<EncoderObject>(encoder) == nullptr) return Fail(ErrorCode::BadHandle);
    delete e.handles.Retire(encoder);  // waits for a write in progress
    Succeeded();
    return true;
}

namespace {

// Hands a channel's finished block to the encoder whose handle is the user value.
void EncoderTap(Handle, Handle, void* buffer, std::uint32_t lengthBytes, void* user) {
    // The user value is the handle itself, not a pointer. If the encoder has gone, the lookup
    // fails and the block is dropped.
    EncodeWrite(static_cast<Handle>(reinterpret_cast<std::uintptr_t>(user)), buffer, lengthBytes);
}

// Gives a file encoder its handle and notes what feeds it.
Handle AddFileEncoder(std::unique_ptr<FileEncoder> file) {
    // Noted before the move, because EncoderObject keeps the encoder only as the base type, which
    // does not offer the file calls.
    FileEncoder* raw = file.get();
    const Handle h = AddEncoder(std::move(file));
    if (h == 0) return 0;
    std::lock_guard lock(E().api);
    PeekAs<EncoderObject>(h)->file = raw;
    return h;
}

}  // namespace

// Writes a decoding channel's output to a WAV file through a DSP at the end of its chain. The
// steps are writer, handle, tap, and last the note of channel and tap that StopFileEncoder needs
// to undo them.
Handle StartWavFileEncoder(Handle channel, std::uint32_t rate, std::uint32_t chans, const std::string& path,
                           bool paused) {
    ChannelInfo info;
    if (!GetChannelInfo(channel, info)) return FailHandle(ErrorCode::BadHandle);
    // The tap writes the file on the thread that renders the channel: only a
    // channel pulled with GetData renders where a file may be written.
    if ((info.flags & kStreamDecode) == 0 || info.rate != rate || info.chans != chans)
        return FailHandle(ErrorCode::NotAvailable);
    ErrorCode why = ErrorCode::None;
    std::unique_ptr<FileEncoder> writer = CreateWavFileWriter(path, rate, chans, why);
    if (!writer) return FailHandle(why);
    // Set before the tap exists, so an encoder started paused does not receive a first block
    // unpaused.
    writer->Paused = paused;
    const Handle h = AddFileEncoder(std::move(writer));
    if (h == 0) return 0;
    // The lowest priority: the tap takes the block after every other DSP.
    const Handle tap = SetDsp(channel, &EncoderTap, reinterpret_cast<void*>(static_cast<std::uintptr_t>(h)),
                              std::numeric_limits<int>::min());
    if (tap == 0) {
        // Saved first, since FreeEncoder succeeds and so clears the reason that the caller should
        // see.
        const ErrorCode e = LastError();
        FreeEncoder(h);
        return FailHandle(e);
    }
    {
        std::lock_guard lock(E().api);
        auto* object = PeekAs<EncoderObject>(h);
        object->channel = channel;
        object->tap = tap;
    }
    Succeeded();
    return h;
}

// Has no channel and no tap: the caller hands over the samples with EncodeWrite and ends with
// StopFileEncoder.
Handle OpenWmaFileEncoder(std::uint32_t rate, std::uint32_t chans, std::uint32_t bitrate, const std::string& path) {
    if (!IsStarted()) return FailHandle(ErrorCode::NotStarted);
    ErrorCode why = ErrorCode::None;
    std::unique_ptr<FileEncoder> encoder = CreateWmaFileEncoder(path, rate, chans, bitrate, why);
    if (!encoder) return FailHandle(why);
    const Handle h = AddFileEncoder(std::move(encoder));
    if (h == 0) return 0;
    Succeeded();
    return h;
}

bool SetEncoderPaused(Handle encoder, bool paused) {
    std::lock_guard lock(E().api);
    auto* object = PeekAs<EncoderObject>(encoder);
    if (object == nullptr || object->file == nullptr) return Fail(ErrorCode::BadHandle);
    object->file->Paused = paused;
    Succeeded();
    return true;
}

std::int64_t EncoderDelayFrames(Handle encoder) {
    std::lock_guard lock(E().api);
    auto* object = PeekAs<EncoderObject>(encoder);
    if (object == nullptr || object->file == nullptr) return FailWith<std::int64_t>(ErrorCode::BadHandle, -1);
    Succeeded();
    return object->file->DelayFrames();
}

// Ends the feed, withdraws the handle and completes the file, in this order, so that no block
// arrives while the file is being finished.
bool StopFileEncoder(Handle encoder) {
    Engine& e = E();
    Handle channel = 0;
    Handle tap = 0;
    {
        std::lock_guard lock(e.api);
        auto* object = PeekAs<EncoderObject>(encoder);
        if (object == nullptr || object->file == nullptr) return Fail(ErrorCode::BadHandle);
        channel = object->channel;
        tap = object->tap;
    }
    // Called without api, which RemoveDsp takes itself. Its result does not matter: if the channel
    // was freed earlier, the tap went with it.
    if (tap != 0) RemoveDsp(channel, tap);
    std::unique_ptr<EncoderObject> object;
    {
        std::lock_guard lock(e.api);
        // api was released in between, so another thread may have freed the encoder by now.
        if (PeekAs<EncoderObject>(encoder) == nullptr) return Fail(ErrorCode::BadHandle);
        object.reset(static_cast<EncoderObject*>(e.handles.Retire(encoder)));  // waits for a write in progress
    }
    // Finishing works on the file and is done outside the lock, so other calls go on meanwhile.
    // The object is deleted in either case, and the handle is no longer valid even after a
    // failure.
    if (!object->file->Finish()) return Fail(ErrorCode::FileCreate);
    Succeeded();
    return true;
}

// ---- SoundFonts and synthesizer streams -----------------------------------------

namespace {

// A font file's key in the cache: where it is, its size and its time, so that a
// file changed since is read again. Empty when it is not a file.
std::string FontKey(const std::string& path) {
    // The error code overloads are used, so a file that vanishes between the steps does not throw
    // here.
    std::error_code ec;
    const std::filesystem::path native = fs::ToPath(path);
    if (!std::filesystem::is_regular_file(native, ec)) return {};
    const auto size = std::filesystem::file_size(native, ec);
    const auto stamp = std::filesystem::last_write_time(native, ec).time_since_epoch().count();
    // The canonical path lets different spellings of one file share an entry. The form is path,
    // size and time with a bar between them, so a rewritten file gets a new key.
    return std::filesystem::weakly_canonical(native, ec).string() + "|" + std::to_string(size) + "|" +
           std::to_string(stamp);
}

}  // namespace

// Starts reading a font in the background and returns at once. It reports nothing: a file that
// cannot be read shows its error when LoadFont asks for it.
void PrefetchFont(const std::string& path) {
    Engine& e = E();
    const std::string key = FontKey(path);
    if (key.empty()) return;
    std::lock_guard cache(e.fontCacheLock);
    const auto cached = e.fontCache.find(key);
    if (cached != e.fontCache.end() && !cached->second.expired()) return;
    // A read of the same file is already under way or waiting to be collected; one is enough.
    if (e.fontPrefetch.count(key) != 0) return;
    // The load takes the font as soon as its presets are known; the samples
    // follow on the reader's thread (a live note on it meanwhile starts no voice,
    // an offline render waits for them).
    auto handed = std::make_shared<std::promise<std::shared_ptr<SoundFontData>>>();
    // Shared, because LoadFont copies the future out and DropPrefetchedFonts may wait on the same
    // state.
    e.fontPrefetch[key] = handed->get_future().share();
    std::lock_guard readers(e.fontReaderLock);
    e.fontReaders.erase(std::remove_if(e.fontReaders.begin(), e.fontReaders.end(),
                                       [](const std::future<void>& r) {
                                           return r.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                                       }),
                        e.fontReaders.end());
    // The task holds its own copies of the path and the promise, so both live until the last
    // sample is read, even after LoadFont has taken the entry away.
    e.fontReaders.push_back(std::async(std::launch::async, [path, handed] {
        SoundFontData::LoadInStages(path, [&](std::shared_ptr<SoundFontData> font) { handed->set_value(std::move(font)); });
    }));
}

// Looks for the data in the cache, then in a read ahead, and reads the file itself only if neither
// has it. Each call makes a font object and handle of its own, but objects of the same file share
// one set of data.
Handle LoadFont(const std::string& path, std::uint32_t flags) {
    Engine& e = E();
    if (!IsStarted()) return FailHandle(ErrorCode::NotStarted);
    if (flags != 0) return FailHandle(ErrorCode::IllegalParameter);
    const std::string key = FontKey(path);
    if (key.empty()) return FailHandle(ErrorCode::FileOpen);
    std::shared_ptr<SoundFontData> data;
    std::shared_future<std::shared_ptr<SoundFontData>> ahead;
    {
        std::lock_guard cache(e.fontCacheLock);
        auto it = e.fontCache.find(key);
        if (it != e.fontCache.end()) data = it->second.lock();
        const auto p = e.fontPrefetch.find(key);
        if (p != e.fontPrefetch.end()) {
            ahead = p->second;
            // An entry is collected once; from then on the cache finds the font for as long as it
            // is in use.
            e.fontPrefetch.erase(p);
        }
    }
    // Waits without the cache lock, so other fonts can be looked up meanwhile.
    if (!data && ahead.valid()) data = ahead.get();
    if (!data) {
        // Read here (again, after a read ahead that failed) for the reason.
        std::string why;
        std::unique_ptr<SoundFontData> loaded = SoundFontData::Load(path, &why);
        // Told apart by the text, so the wording here must stay the same as the one
        // SoundFontData::Load uses.
        if (!loaded) return FailHandle(why == "cannot open the file" ? ErrorCode::FileOpen : ErrorCode::FileFormat);
        data = std::shared_ptr<SoundFontData>(std::move(loaded));
    }
    {
        std::lock_guard cache(e.fontCacheLock);
        // Entries whose font is gone are swept on each load, or the map would keep a key for every
        // file ever used.
        for (auto it = e.fontCache.begin(); it != e.fontCache.end();) it = it->second.expired() ? e.fontCache.erase(it) : std::next(it);
        e.fontCache[key] = data;
    }
    std::lock_guard lock(e.api);
    // Loading may take long and runs without api, so the engine can have been stopped since the
    // first test.
    if (!e.started.load()) return FailHandle(ErrorCode::NotStarted);
    auto* f = new FontObject(std::move(data), path);
    const Handle h = e.handles.Insert(f);
    if (h == 0) {
        delete f;
        return FailHandle(ErrorCode::OutOfMemory);
    }
    Succeeded();
    return h;
}

bool FreeFont(Handle font) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    auto* f = PeekAs<FontObject>(font);
    if (f == nullptr) return Fail(ErrorCode::BadHandle);
    // Withdrawn first, so that no other call can find the font while the streams let it go.
    e.handles.Retire(font);
    // Each stream's renderer takes the list without the font over at its next block
    // and stops its voices; the font's data lives on in the lists the renderers
    // replaced until no voice can read it.
    const std::vector<SynthStream*> users = f->users;
    // Goes over the copy, so the font's own list may change while the streams drop it.
    for (SynthStream* s : users) s->DropFont(f);
    delete f;
    Succeeded();
    return true;
}

bool GetFontInfo(Handle font, FontInfo& info) {
    Pinned<FontObject> f(E().handles, font);
    if (!f) return Fail(ErrorCode::BadHandle);
    info.path = f->path;
    info.name = f->data->Name();
    info.presetCount = static_cast<int>(f->data->Presets().size());
    info.sampleBytes = f->data->SampleBytes();
    Succeeded();
    return true;
}

// Makes one stream with its synthesizer, unlike CreateSynthStreams, which returns before the
// synthesizers are built.
Handle CreateSynthStream(int midiChannels, std::uint32_t flags, std::uint32_t rate) {
    if (!IsStarted()) return FailHandle(ErrorCode::NotStarted);
    if (midiChannels < 1 || midiChannels > 64 || (flags & ~kKnownFlags) != 0) return FailHandle(ErrorCode::IllegalParameter);
    if (rate < 8000 || rate > 192000) return FailHandle(ErrorCode::BadFormat);
    auto s = SynthStream::Create(midiChannels, rate, flags, E().synthVoices.load());
    if (!s) return FailHandle(ErrorCode::OutOfMemory);
    return RegisterNew(std::move(s));
}

bool CreateSynthStreams(int count, int midiChannels, std::uint32_t flags, std::uint32_t rate, Handle* out) {
    if (count < 0 || (count > 0 && out == nullptr)) return Fail(ErrorCode::IllegalParameter);
    // Cleared before the other checks, so the caller finds 0 in each place that got no stream.
    std::fill(out, out + count, Handle{0});
    if (!IsStarted()) return Fail(ErrorCode::NotStarted);
    if (midiChannels < 1 || midiChannels > 64 || (flags & ~kKnownFlags) != 0) return Fail(ErrorCode::IllegalParameter);
    if (rate < 8000 || rate > 192000) return Fail(ErrorCode::BadFormat);
    if (count == 0) return Fail(ErrorCode::IllegalParameter);
    // A synthesizer's set-up is mostly memory to claim and clear: the streams are
    // handed out at once and their synthesizers made on threads of their own
    // (a live pull hears silence until then, an offline one waits). Even
    // unbuilt, each stream claims its event queues, so the set is made on a few
    // threads side by side.
    std::vector<std::unique_ptr<SynthStream>> made(static_cast<std::size_t>(count));
    // With 32 streams on 8 cores the helpers are min(4, 3, 7) = 3, so four threads work. Fewer
    // than 8 streams are made on this thread alone.
    RunSideBySide(0, made.size(),
                  std::min<std::size_t>({made.size() / 8, 3, std::max(1u, std::thread::hardware_concurrency()) - 1}),
                  [&](std::size_t i) { made[i] = SynthStream::CreateUnbuilt(midiChannels, rate, flags); });
    std::vector<SynthStream*> toBuild;
    for (std::size_t i = 0; i < made.size(); ++i) {
        // The plain pointer is noted before ownership moves to the handle table, because the build
        // needs it afterwards.
        SynthStream* s = made[i].get();
        if (s == nullptr) continue;
        out[i] = RegisterNew(std::move(made[i]));
        if (out[i] != 0) toBuild.push_back(s);
    }
    const bool any = !toBuild.empty();
    if (any) E().BuildSynths(std::move(toBuild), E().synthVoices.load());
    // One stream is enough for success; the caller has to look for zeros to find the missing ones.
    if (!any) return Fail(ErrorCode::OutOfMemory);
    Succeeded();
    return true;
}

bool SetSynthFonts(Handle stream, const FontEntry* entries, int count) {
    Engine& e = E();
    if (count < 0 || (count > 0 && entries == nullptr)) return Fail(ErrorCode::IllegalParameter);
    std::lock_guard lock(e.api);
    auto* s = PeekAs<SynthStream>(stream);
    if (s == nullptr) return Fail(ErrorCode::BadHandle);
    // The whole list is checked before it is given to the stream, so a bad entry leaves the fonts
    // in use as they were.
    std::vector<std::pair<FontObject*, FontEntry>> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto* f = PeekAs<FontObject>(entries[i].font);
        if (f == nullptr) return Fail(ErrorCode::BadHandle);
        // A bank has 14 bits, the two 7-bit halves of a MIDI bank select, hence 16383 as its
        // highest number.
        if (entries[i].preset < -1 || entries[i].preset > 127 || entries[i].bank < 0 || entries[i].bank > 16383)
            return Fail(ErrorCode::IllegalParameter);
        list.emplace_back(f, entries[i]);
    }
    // The renderer takes the list over after the events queued before it.
    s->SetFonts(list);
    Succeeded();
    return true;
}

bool RenewSynth(Handle stream) {
    Engine& e = E();
    std::lock_guard lock(e.api);
    auto* s = PeekAs<SynthStream>(stream);
    if (s == nullptr) return Fail(ErrorCode::BadHandle);
    if (!s->Renew()) return Fail(ErrorCode::OutOfMemory);
    Succeeded();
    return true;
}

// Frame 0 has passed as soon as the engine runs, so the event is due at the next chance.
bool SendSynthEvent(Handle stream, const SynthEvent& event) { return QueueSynthEvent(stream, 0, event); }

int ActiveVoices(Handle stream) {
    Pinned<SynthStream> s(E().handles, stream);
    if (!s) return FailWith(ErrorCode::BadHandle, -1);
    Succeeded();
    return s->ActiveVoices();
}

// Read when streams are created, so a new limit does not reach the ones already handed out by that
// time. Values outside 1 to 4096 are moved to the nearest end.
void SetSynthVoiceLimit(int voices) { E().synthVoices.store(std::clamp(voices, 1, 4096)); }

// ---- The frame clock and the event queue (SynthTiming.h) ------------------------

std::int64_t EngineFramesRendered() { return E().framesRendered.load(std::memory_order_acquire); }

std::uint32_t EngineRate() { return E().started.load() ? E().rate : 0; }

// Goes from the last block's anchor at the engine's rate. With frame 44100 anchored at 2000000
// microseconds and a rate of 44100, the time 2010000 gives 44541, and 1999999 gives 44099, since
// it rounds down.
std::int64_t EngineFrameAtUs(std::int64_t us) {
    Engine& e = E();
    if (!e.started.load()) return 0;
    std::int64_t frame, at;
    e.ReadAnchor(frame, at);
    return frame + FloorDiv((us - at) * static_cast<std::int64_t>(e.rate), 1000000);
}

// The opposite way: 441 frames past the anchor at 44100 Hz lie 10000 microseconds after it. A
// stopped engine has no clock, so the present time is returned.
std::int64_t UsAtEngineFrame(std::int64_t frame) {
    Engine& e = E();
    if (!e.started.load()) return clock::MonotonicUs();
    std::int64_t anchor, at;
    e.ReadAnchor(anchor, at);
    return at + FloorDiv((frame - anchor) * 1000000, static_cast<std::int64_t>(e.rate));
}

std::int64_t EngineFrameAtMs(std::int64_t ms) { return EngineFrameAtUs(ms * 1000); }

std::int64_t MsAtEngineFrame(std::int64_t frame) { return FloorDiv(UsAtEngineFrame(frame), 1000); }

// Works with a pin and without api, so a thread that sends timed events is not held up by a long
// locked call. With a full queue the event is not taken, and the caller learns it from QueueFull.
bool QueueSynthEvent(Handle stream, std::int64_t frame, const SynthEvent& event) {
    Pinned<SynthStream> s(E().handles, stream);
    if (!s) return Fail(ErrorCode::BadHandle);
    if (!s->Queue(frame, event)) return Fail(ErrorCode::QueueFull);
    Succeeded();
    return true;
}

// The stream's own count of rendered frames, which is separate from the engine's count in
// EngineFramesRendered.
std::int64_t SynthStreamFrame(Handle stream) {
    Pinned<SynthStream> s(E().handles, stream);
    if (!s) return FailWith<std::int64_t>(ErrorCode::BadHandle, -1);
    Succeeded();
    return s->RenderedFrames();
}

}  // namespace mvr::audio
