#pragma once
// The engine's insides, shared by the files of src/platform/audio only: the handle
// table, channels with their processing chains, and mixers.
//
// Threads. Structural calls of the API are serialised by the engine's API lock,
// which no rendering thread ever takes. What a renderer reads that the API changes
// (a channel's processing chain, a mixer's sources, an effect's parameters, a
// synthesizer's font list) is built whole by the API and published with one atomic
// pointer swap (or, for parameters, a sequence-checked record); the API then waits
// until the renderer has left the block it may be in before it frees the old
// object. Each channel has a render lock that says who renders it: while the
// device renders, a mixer takes a source's lock only with try_lock and leaves the
// source out of that block (counting the skip) when an offline pull or the I/O
// thread holds it, so the device never waits; an offline pull waits for the lock. A rendering thread never frees memory: what it is done
// with goes to the I/O thread (QueueRetired).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioTypes.h"
#include "platform/audio/effects/Effect.h"

namespace mvr::audio::core {

// The largest number of frames any channel renders at once.
inline constexpr std::size_t kChunkFrames = 2048;

// Room for a mixer's chunk of one source and its resampler input, for each
// level of mixers rendering inside one another: mixers render one source at a
// time, so a rendering thread needs one chunk a level, not one a mixer. Every
// level is made and cleared with the scratch, so that a renderer never meets a
// page still untouched.
class MixScratch {
public:
    static constexpr std::size_t kLevels = 12;
    MixScratch();
    float* Source(std::size_t level) { return source_[level].get(); }
    float* Resample(std::size_t level) { return resample_[level].get(); }

private:
    std::array<std::unique_ptr<float[]>, kLevels> source_;
    std::array<std::unique_ptr<float[]>, kLevels> resample_;
};

// The calling thread's own scratch, made at its first use. The device's thread
// never makes one: it renders with the engine's (RenderContext::scratch).
MixScratch& ThreadMixScratch();

// Where a chunk sits on the engine's frame clock.
struct RenderContext {
    std::int64_t engineFrame = -1;  // engine frame of the chunk's first frame; -1: pulled offline
    std::uint32_t engineRate = 0;
    MixScratch* scratch = nullptr;  // the rendering thread's; nullptr: ThreadMixScratch()
    std::size_t level = 0;          // the mixers this chunk is rendered inside
    bool Realtime() const { return engineFrame >= 0; }
    RenderContext Advanced(std::size_t frames) const {
        RenderContext c = *this;
        if (c.engineFrame >= 0) c.engineFrame += static_cast<std::int64_t>(frames);
        return c;
    }
};

// ---- Handles -----------------------------------------------------------------

enum class ObjectKind : std::uint8_t { Channel, Fx, Dsp, Font, Encoder };

class Object {
public:
    explicit Object(ObjectKind k) : objectKind(k) {}
    virtual ~Object() = default;
    const ObjectKind objectKind;
    Handle handle = 0;
};

// Handles name objects in a fixed table. A lookup pins the slot for the time it
// uses the object; retiring a handle waits until no lookup holds it, so an object
// found by a lookup stays alive until that lookup ends. Lookups never lock.
class HandleTable {
public:
    static constexpr std::uint32_t kIndexBits = 14;
    static constexpr std::uint32_t kSlots = 1u << kIndexBits;

    HandleTable();
    // 0 when the table is full.
    Handle Insert(Object* obj);
    // nullptr when the handle names nothing; otherwise the slot stays pinned until Unpin.
    Object* Pin(Handle h);
    void Unpin(Handle h);
    // The object of a live handle without pinning (only under the API lock).
    Object* Peek(Handle h) const;
    // Makes the handle name nothing, waits for its pins to go and returns the object.
    Object* Retire(Handle h);
    // Every live object (under the API lock).
    std::vector<Object*> All() const;

private:
    struct Slot {
        std::atomic<Handle> handle{0};
        std::atomic<Object*> object{nullptr};
        std::atomic<std::uint32_t> pins{0};
        std::uint32_t generation = 0;
    };
    std::unique_ptr<Slot[]> slots_;
    std::mutex freeLock_;
    std::vector<std::uint32_t> free_;
};

// A pinned lookup of a given type; empty when the handle names something else.
template <class T>
class Pinned {
public:
    Pinned(HandleTable& table, Handle h) : table_(table), handle_(h) {
        Object* o = table.Pin(h);
        if (o == nullptr) return;
        object_ = dynamic_cast<T*>(o);
        if (object_ == nullptr) table.Unpin(h);
    }
    ~Pinned() {
        if (object_ != nullptr) table_.Unpin(handle_);
    }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;
    T* operator->() const { return object_; }
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    HandleTable& table_;
    Handle handle_;
    T* object_ = nullptr;
};

// ---- Channels ------------------------------------------------------------------

class Channel;

// One step of a channel's processing chain: an effect or a DSP routine.
class Processor : public Object {
public:
    Processor(ObjectKind k, Channel* owner, int priority, std::uint64_t order)
        : Object(k), owner(owner), priority(priority), order(order) {}
    virtual void Process(float* samples, std::size_t frames) = 0;
    Channel* const owner;
    const int priority;
    const std::uint64_t order;
};

// A parameter record handed from the API to the renderer without a lock: the API
// writes it between two odd and even steps of a sequence number; the renderer
// takes a record only when the sequence was even and unchanged around its read
// (a torn read waits for the next block).
class RecordMailbox {
public:
    static constexpr std::size_t kMaxBytes = 28;
    // Any thread.
    void Post(const void* bytes, std::size_t size);
    // Any thread: the last record posted.
    void Last(void* bytes, std::size_t size) const;
    // The renderer: true (and the record in `bytes`) when a record came since the last take.
    bool Take(void* bytes, std::size_t size);

private:
    mutable std::mutex writeLock_;  // between posting threads only
    std::atomic<std::uint32_t> sequence_{0};
    std::array<std::atomic<std::uint32_t>, kMaxBytes / 4> words_{};
    std::uint32_t taken_ = 0;  // the renderer's
};

class FxProcessor final : public Processor {
public:
    FxProcessor(Channel* owner, int priority, std::uint64_t order, std::unique_ptr<fx::Effect> effect);
    void Process(float* samples, std::size_t frames) override;
    // The effect's type and record size never change.
    FxType Type() const { return type_; }
    // Any thread: new parameters, limited to the effect's ranges, taken at the next block.
    bool SetParameters(const void* record, std::size_t size);
    void GetParameters(void* record, std::size_t size) const { mailbox_.Last(record, size); }

private:
    std::unique_ptr<fx::Effect> effect_;  // the renderer's
    const FxType type_;
    RecordMailbox mailbox_;
};

class DspProcessor final : public Processor {
public:
    DspProcessor(Channel* owner, int priority, std::uint64_t order, DspProc proc, void* user);
    DspProcessor(Channel* owner, int priority, std::uint64_t order, FloatDspProc floatProc, void* user);
    void Process(float* samples, std::size_t frames) override;
    DspProc proc = nullptr;            // on 16-bit samples (through scratch)
    FloatDspProc floatProc = nullptr;  // or on the float samples themselves
    void* user;
    std::vector<std::int16_t> scratch;
};

class Channel : public Object {
public:
    Channel(ChannelKind kind, std::uint32_t rate, std::uint32_t chans, std::uint32_t flags);
    ~Channel() override;

    const ChannelKind kind;
    const std::uint32_t rate;
    const std::uint32_t chans;
    const std::uint32_t flags;
    bool Decoding() const { return (flags & kStreamDecode) != 0; }

    // Held by whoever renders the channel (see the file comment).
    std::mutex renderLock;
    std::atomic<int> state{static_cast<int>(ChannelState::Stopped)};
    std::atomic<bool> ended{false};
    std::atomic<bool> reclaimQueued{false};
    std::atomic<float> volume{1.0f};    // 0..1
    std::atomic<float> pan{0.0f};       // -1..1
    std::atomic<float> frequency{0.0f}; // Hz; 0 = the channel's own rate
    std::atomic<std::uint32_t> jumps{0};  // bumped whenever the position jumps
    std::atomic<Channel*> parent{nullptr};
    std::atomic<std::int64_t> produced{0};
    // Blocks in which a mixer left the channel out because another thread rendered it.
    std::atomic<std::uint64_t> skippedBlocks{0};
    // Set by a channel whose last rendered chunk was all zeros (a mixer skips it);
    // written and read under renderLock.
    bool silentChunk = false;

    // How the channel's mixer resamples and pans it: the mixer's rendering thread
    // alone uses it. Joining a mixer bumps `mixJoins`, which starts it afresh.
    struct MixState {
        std::uint32_t joins = 0;
        bool primed = false;    // the resampler has a previous frame
        double pos = 0.0;       // resampler position relative to `prev`
        float prev[2] = {0.0f, 0.0f};
        float gain[2] = {0.0f, 0.0f};
        bool gainSet = false;
        std::uint32_t jumps = 0;
    };
    MixState mix;
    std::atomic<std::uint32_t> mixJoins{0};

    // The processing chain, highest priority first (the rendering thread reads it).
    using ProcessorList = std::vector<Processor*>;
    const ProcessorList& Chain() const;
    // Under the API lock: puts a processor into the chain (which then owns it), or
    // takes one out (the caller owns it again). Both return once no renderer can
    // still use the old chain.
    void InsertProcessor(Processor* p);
    Processor* TakeProcessor(Processor* p);

    // Renders up to kChunkFrames frames into `out` and runs the chain over them;
    // fewer frames than asked means the channel has ended. Caller holds renderLock.
    std::size_t Render(float* out, std::size_t frames, const RenderContext& ctx);
    // Returns once the channel is not inside Render (at most one block later).
    void WaitForRenderer() const;

    virtual std::size_t Generate(float* out, std::size_t frames, const RenderContext& ctx) = 0;

    // Renders 16-bit frames straight from a source that holds 16-bit samples,
    // when nothing changes them on the way (an empty chain): the same samples
    // Render gives, without the round trip through floating point. kNoDirect
    // when the channel cannot. Caller holds renderLock.
    static constexpr std::size_t kNoDirect = static_cast<std::size_t>(-1);
    std::size_t RenderInt16(std::int16_t* out, std::size_t frames, const RenderContext& ctx);
    virtual std::size_t GenerateInt16(std::int16_t* /*out*/, std::size_t /*frames*/, const RenderContext& /*ctx*/) {
        return kNoDirect;
    }
    // Moves to a frame; false when the channel cannot move.
    virtual bool SeekFrame(std::uint64_t frame) { return false; }
    virtual std::int64_t PositionFrames() const { return produced.load(std::memory_order_relaxed); }
    virtual std::int64_t LengthFrames() const { return -1; }

    float EffectiveRate() const {
        const float f = frequency.load(std::memory_order_relaxed);
        return f > 0.0f ? f : static_cast<float>(rate);
    }

private:
    // Publishes a new chain and frees the old one once the renderer is past it.
    void ReplaceChain(std::unique_ptr<ProcessorList> chain);

    std::atomic<const ProcessorList*> chain_{nullptr};
    std::atomic<std::uint32_t> renderSeq_{0};  // odd while inside Render
};

// The chunk of the stream routine running on this thread for the device:
// nullptr when none runs.
struct RoutineChunkContext {
    RenderContext ctx;
    std::uint32_t streamRate = 0;
};
const RoutineChunkContext* CurrentRoutineChunk();

// A stream fed by a routine.
class CallbackStream final : public Channel {
public:
    CallbackStream(std::uint32_t rate, std::uint32_t chans, std::uint32_t flags, StreamProc proc, void* user);
    std::size_t Generate(float* out, std::size_t frames, const RenderContext& ctx) override;

private:
    StreamProc proc_;
    void* user_;
    std::vector<std::int16_t> scratch_;
    bool finished_ = false;
};

// Mixes decoding sources (any rate, mono or stereo) with their attributes.
class MixerChannel final : public Channel {
public:
    MixerChannel(std::uint32_t rate, std::uint32_t chans, std::uint32_t flags);
    ~MixerChannel() override;
    std::size_t Generate(float* out, std::size_t frames, const RenderContext& ctx) override;

    // Under the API lock. Adding and removing return once no renderer can still
    // use the old list of sources.
    bool Holds(const Channel* c) const;
    void AddSource(Channel* c);
    void RemoveSource(Channel* c);
    std::vector<Channel*> Sources() const;

private:
    using SourceList = std::vector<Channel*>;
    // A mixer pulled offline with at least this many sources renders them side by side.
    static constexpr std::size_t kSharedSources = 3;
    static bool Active(const Channel* c);
    // Renders one source's chunk at the mixer's rate into dst (`resample` holds the
    // resampler's input); `mix` says whether it is to be mixed.
    std::size_t RenderSource(Channel* c, float* dst, float* resample, std::size_t frames, const RenderContext& ctx,
                             bool& mix);
    std::size_t Pull(Channel* c, float* dst, float* resample, std::size_t frames, const RenderContext& ctx);
    void MixIn(Channel* c, const float* src, std::size_t frames, float* out);
    // Whether the source mixes in unchanged: the mixer's channel count, full
    // volume, centred, and no gain ramp under way.
    bool AtUnity(const Channel* c) const;
    void ReplaceSources(std::unique_ptr<SourceList> list);

    std::atomic<const SourceList*> sources_{nullptr};
    // Each source's chunk and resampler input while they render side by side.
    struct Parallel {
        std::vector<float> source;
        std::vector<float> resample;
        std::size_t got = 0;
        bool mix = false;
    };
    std::vector<Parallel> parallel_;
};

// Hands a channel that ended and frees itself to the engine's I/O thread.
void QueueReclaim(Channel* c);

// Something a rendering thread is done with, freed by the engine's I/O thread.
class Retired {
public:
    virtual ~Retired() = default;
};
// Hands an object to the I/O thread to delete; false (and the object still the
// caller's) when its queue is full.
bool QueueRetired(Retired* r);

// Converts float samples to 16-bit with clipping.
void FloatToInt16(const float* in, std::int16_t* out, std::size_t count);
void Int16ToFloat(const std::int16_t* in, float* out, std::size_t count);

}  // namespace mvr::audio::core
