/*
 * Handles, the processing chain, channel rendering and mixing come together here. A renderer calls
 * Channel::Render, which asks the channel's Generate for float samples and passes them through the
 * processors in order; MixerChannel::Generate does the same for its sources one level down,
 * resampling each to its own rate and adding it to the mix. Structural changes copy the current
 * chain or source list, swap the copy in atomically and wait for renderSeq_ to move before the old
 * list is freed. Parameters take a separate path through RecordMailbox, and the renderer picks
 * them up at the start of a block.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/audio/EngineCore.h"
#include "platform/audio/RenderPool.h"
#include "platform/audio/effects/EffectParams.h"

namespace mvr::audio::core {

// ---- Handle table ------------------------------------------------------------

HandleTable::HandleTable() : slots_(std::make_unique<Slot[]>(kSlots)) {
    // The list never holds more than kSlots - 1 indexes, so the push_back in Retire stays within
    // this reservation and does not allocate.
    free_.reserve(kSlots);
    // Index 0 is never used, so that no handle is 0. Low indexes are handed out first.
    for (std::uint32_t i = kSlots - 1; i >= 1; --i) free_.push_back(i);
}

// The index last given back is the next one handed out, so slots are reused quickly and the
// generation is what tells an old handle from a new one. The low 14 bits hold the index and the 18
// above them the generation: slot 5 at generation 1 gives (1 << 14) | 5 = 16389.
Handle HandleTable::Insert(Object* obj) {
    std::lock_guard lock(freeLock_);
    if (free_.empty()) return 0;
    const std::uint32_t index = free_.back();
    free_.pop_back();
    Slot& s = slots_[index];
    // The generation wraps within 18 bits and skips 0, so after 262143 comes 1. An old handle
    // could match its slot again only after that many reuses.
    s.generation = (s.generation + 1) & ((1u << (32 - kIndexBits)) - 1);
    if (s.generation == 0) s.generation = 1;
    const Handle h = (s.generation << kIndexBits) | index;
    obj->handle = h;
    // The object goes in before the handle, because Pin and Peek check the handle first and then
    // read the object. In the other order a lookup could match the handle and still find nullptr.
    s.object.store(obj, std::memory_order_release);
    s.handle.store(h, std::memory_order_seq_cst);
    return h;
}

// The pin is counted before the handle is checked, while Retire clears the handle before it reads
// the pins. With both sides sequentially consistent, either this lookup sees the cleared handle or
// Retire sees the pin; checking first would let Retire slip in between.
Object* HandleTable::Pin(Handle h) {
    const std::uint32_t index = h & (kSlots - 1);
    if (index == 0) return nullptr;
    Slot& s = slots_[index];
    s.pins.fetch_add(1, std::memory_order_seq_cst);
    if (s.handle.load(std::memory_order_seq_cst) != h) {
        // A stale handle briefly pins whatever now lives in the slot. That can only make a Retire
        // of the slot wait a moment longer.
        s.pins.fetch_sub(1, std::memory_order_seq_cst);
        return nullptr;
    }
    return s.object.load(std::memory_order_acquire);
}

// Pins are counted per slot, not per handle, so this must be called exactly once for each Pin that
// returned an object, and not after one that returned nullptr.
void HandleTable::Unpin(Handle h) { slots_[h & (kSlots - 1)].pins.fetch_sub(1, std::memory_order_seq_cst); }

Object* HandleTable::Peek(Handle h) const {
    const std::uint32_t index = h & (kSlots - 1);
    if (index == 0 || h == 0) return nullptr;
    const Slot& s = slots_[index];
    if (s.handle.load(std::memory_order_acquire) != h) return nullptr;
    return s.object.load(std::memory_order_acquire);
}

// The exchange lets only one of several callers retire a given handle; the others get nullptr. The
// object is returned, not deleted, so the caller owns it. A thread that still holds a pin on this
// handle must not call this, as the wait would never end.
Object* HandleTable::Retire(Handle h) {
    const std::uint32_t index = h & (kSlots - 1);
    if (index == 0) return nullptr;
    Slot& s = slots_[index];
    Handle expected = h;
    if (!s.handle.compare_exchange_strong(expected, 0, std::memory_order_seq_cst)) return nullptr;
    while (s.pins.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
    Object* obj = s.object.exchange(nullptr, std::memory_order_acq_rel);
    // The index goes back only after the pins are gone and the object is cleared, so Insert cannot
    // hand out the slot while a lookup still uses the old object.
    std::lock_guard lock(freeLock_);
    free_.push_back(index);
    return obj;
}

std::vector<Object*> HandleTable::All() const {
    std::vector<Object*> out;
    for (std::uint32_t i = 1; i < kSlots; ++i) {
        if (slots_[i].handle.load(std::memory_order_acquire) == 0) continue;
        if (Object* o = slots_[i].object.load(std::memory_order_acquire)) out.push_back(o);
    }
    return out;
}

// ---- Samples -------------------------------------------------------------------

void FloatToInt16(const float* in, std::int16_t* out, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight samples at a time, with the same results as the loop below: the
    // maximum gives its second operand for NaN, the conversion rounds as lrint
    // does (to nearest, halves to even), and the pack saturates.
    const __m128 scale = _mm_set1_ps(32768.0f);
    const __m128 low = _mm_set1_ps(-32768.0f);
    // The upper limit has to be applied before the conversion: a float too large for a 32-bit
    // integer converts to the most negative one, and the pack would then turn a loud positive
    // sample into -32768.
    const __m128 high = _mm_set1_ps(32767.0f);
    for (; i + 8 <= count; i += 8) {
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i), scale), low), high);
        const __m128 b = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i + 4), scale), low), high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
#endif
    // Takes the last count % 8 samples after the vector loop, or all of them without SSE2. A
    // sample of 1.0 scales to 32768 and is limited to 32767, while 0.5 gives 16384.
    for (; i < count; ++i) {
        float v = in[i] * 32768.0f;
        if (!(v > -32768.0f)) v = -32768.0f;  // also catches NaN
        if (v > 32767.0f) v = 32767.0f;
        out[i] = static_cast<std::int16_t>(std::lrint(v));
    }
}

// The factor is a power of two, so the division is exact and FloatToInt16 gives back the same
// integers. The range is -1.0 to 32767/32768, just under 1.0.
void Int16ToFloat(const std::int16_t* in, float* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(in[i]) * (1.0f / 32768.0f);
}

// ---- Processors ----------------------------------------------------------------

DspProcessor::DspProcessor(Channel* owner, int priority, std::uint64_t order, DspProc proc, void* user)
    : Processor(ObjectKind::Dsp, owner, priority, order), proc(proc), user(user),
      scratch(kChunkFrames * owner->chans) {}

// A float routine works on the samples in place, so scratch stays empty here.
DspProcessor::DspProcessor(Channel* owner, int priority, std::uint64_t order, FloatDspProc floatProc, void* user)
    : Processor(ObjectKind::Dsp, owner, priority, order), floatProc(floatProc), user(user) {}

// The float routine is told the length in frames, the 16-bit one in bytes: 2048 stereo frames are
// 4096 samples and 8192 bytes. Scratch is sized for kChunkFrames, so `frames` must not exceed
// that. On the 16-bit path samples beyond full scale are clipped even if the routine changes
// nothing.
void DspProcessor::Process(float* samples, std::size_t frames) {
    if (floatProc != nullptr) {
        floatProc(handle, owner->handle, samples, static_cast<std::uint32_t>(frames), user);
        return;
    }
    const std::size_t count = frames * owner->chans;
    FloatToInt16(samples, scratch.data(), count);
    proc(handle, owner->handle, scratch.data(), static_cast<std::uint32_t>(count * sizeof(std::int16_t)), user);
    Int16ToFloat(scratch.data(), samples, count);
}

// A record shorter than 28 bytes is padded with zeros and a longer one is cut. Posting replaces
// the previous record, so of two posts between two takes the renderer sees only the second.
void RecordMailbox::Post(const void* bytes, std::size_t size) {
    std::array<unsigned char, kMaxBytes> raw{};
    std::memcpy(raw.data(), bytes, std::min(size, kMaxBytes));
    std::lock_guard lock(writeLock_);
    const std::uint32_t s = sequence_.load(std::memory_order_relaxed);
    // The odd number marks the words as being written. The release fence after it ensures that a
    // reader who sees one of the new words also sees that the sequence has moved.
    sequence_.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t i = 0; i < words_.size(); ++i) {
        std::uint32_t w;
        std::memcpy(&w, raw.data() + i * 4, 4);
        words_[i].store(w, std::memory_order_relaxed);
    }
    // Even again: the release store publishes the words to a Take that reads this number with
    // acquire.
    sequence_.store(s + 2, std::memory_order_release);
}

// Holding the writers' lock keeps a Post from running during the copy, so no sequence check is
// needed. It may wait for a posting thread, which is why the renderer uses Take instead.
void RecordMailbox::Last(void* bytes, std::size_t size) const {
    std::lock_guard lock(writeLock_);
    std::array<unsigned char, kMaxBytes> raw{};
    for (std::size_t i = 0; i < words_.size(); ++i) {
        const std::uint32_t w = words_[i].load(std::memory_order_relaxed);
        std::memcpy(raw.data() + i * 4, &w, 4);
    }
    std::memcpy(bytes, raw.data(), std::min(size, kMaxBytes));
}

// Never waits: it returns false when nothing is new, when a write is under way, or when one came
// during the copy. In the last two cases taken_ is left alone, so the record is tried again at the
// next call, and `bytes` is written only on success.
bool RecordMailbox::Take(void* bytes, std::size_t size) {
    const std::uint32_t s1 = sequence_.load(std::memory_order_acquire);
    if (s1 == taken_ || (s1 & 1) != 0) return false;
    std::array<unsigned char, kMaxBytes> raw{};
    for (std::size_t i = 0; i < words_.size(); ++i) {
        const std::uint32_t w = words_[i].load(std::memory_order_relaxed);
        std::memcpy(raw.data() + i * 4, &w, 4);
    }
    // Keeps the second read of the sequence after the reads of the words; otherwise the check
    // could pass on a torn record.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence_.load(std::memory_order_relaxed) != s1) return false;  // written meanwhile: next block
    taken_ = s1;
    std::memcpy(bytes, raw.data(), std::min(size, kMaxBytes));
    return true;
}

FxProcessor::FxProcessor(Channel* owner, int priority, std::uint64_t order, std::unique_ptr<fx::Effect> effect)
    : Processor(ObjectKind::Fx, owner, priority, order), effect_(std::move(effect)), type_(effect_->Type()) {
    // Posting the effect's initial record lets GetParameters return real values before anyone has
    // set parameters.
    std::array<unsigned char, RecordMailbox::kMaxBytes> record{};
    effect_->GetRecord(record.data());
    mailbox_.Post(record.data(), fx::RecordSize(type_));
    mailbox_.Take(record.data(), record.size());  // the effect has these already
}

void FxProcessor::Process(float* samples, std::size_t frames) {
    std::array<unsigned char, RecordMailbox::kMaxBytes> record;
    const std::size_t size = fx::RecordSize(type_);
    // New parameters apply from the first sample of a block, and the effect is touched only by the
    // thread that renders, so it needs no lock of its own.
    if (mailbox_.Take(record.data(), size)) effect_->SetRecord(record.data(), size);
    effect_->Process(samples, frames);
}

// When LimitRecord refuses the record nothing is posted, and the earlier parameters stay in force.
// What GetParameters returns afterwards is the limited record, not the one passed in.
bool FxProcessor::SetParameters(const void* record, std::size_t size) {
    std::array<unsigned char, RecordMailbox::kMaxBytes> limited{};
    if (!fx::LimitRecord(type_, record, size, limited.data())) return false;
    mailbox_.Post(limited.data(), size);
    return true;
}

// ---- Channels ------------------------------------------------------------------

Channel::Channel(ChannelKind kind, std::uint32_t rate, std::uint32_t chans, std::uint32_t flags)
    : Object(ObjectKind::Channel), kind(kind), rate(rate), chans(chans), flags(flags) {}

// Frees the processors still in the chain along with the list. There is no wait for a renderer
// here, so the channel must already be out of reach of any rendering thread.
Channel::~Channel() {
    if (const ProcessorList* chain = chain_.load()) {
        for (Processor* p : *chain) delete p;
        delete chain;
    }
}

// The reference is good only until ReplaceChain frees the list, so it must be read inside a render
// or under the API lock.
const Channel::ProcessorList& Channel::Chain() const {
    static const ProcessorList kEmpty;
    const ProcessorList* chain = chain_.load(std::memory_order_seq_cst);
    return chain != nullptr ? *chain : kEmpty;
}

// The order matters: swap, wait, then free as `old` leaves scope. A Render that begins after the
// swap finds the new chain, so only one already under way can hold the old one.
void Channel::ReplaceChain(std::unique_ptr<ProcessorList> chain) {
    std::unique_ptr<const ProcessorList> old(chain_.exchange(chain.release(), std::memory_order_seq_cst));
    WaitForRenderer();
}

// Works on a copy, since a renderer may be walking the published list. Higher priority comes first
// and equal priorities run by rising order: with (5, order 1), (5, order 3), (2, order 2) in the
// chain, a new (5, order 4) goes just before the 2.
void Channel::InsertProcessor(Processor* p) {
    auto chain = std::make_unique<ProcessorList>(Chain());
    auto at = std::find_if(chain->begin(), chain->end(), [p](const Processor* q) {
        return q->priority < p->priority || (q->priority == p->priority && q->order > p->order);
    });
    chain->insert(at, p);
    ReplaceChain(std::move(chain));
}

// Returns nullptr and publishes nothing when the processor is not in this chain. Otherwise the
// renderer is past it on return, and the caller may delete it.
Processor* Channel::TakeProcessor(Processor* p) {
    auto chain = std::make_unique<ProcessorList>(Chain());
    auto it = std::find(chain->begin(), chain->end(), p);
    if (it == chain->end()) return nullptr;
    chain->erase(it);
    ReplaceChain(std::move(chain));
    return p;
}

// An even number means no render is under way. From an odd one it waits for any change rather than
// for an even value, so a renderer that goes straight into its next block does not prolong the
// wait. A processor or routine running inside this channel's own render must not get here, as the
// number could not change.
void Channel::WaitForRenderer() const {
    const std::uint32_t seq = renderSeq_.load(std::memory_order_seq_cst);
    if ((seq & 1) == 0) return;
    while (renderSeq_.load(std::memory_order_acquire) == seq) std::this_thread::yield();
}

std::size_t Channel::Render(float* out, std::size_t frames, const RenderContext& ctx) {
    if (frames == 0) return 0;
    renderSeq_.fetch_add(1, std::memory_order_seq_cst);  // inside: the API waits before freeing what we read
    const std::size_t n = Generate(out, frames, ctx);
    // The chain runs only over the frames that were generated, so a short last chunk gives the
    // processors fewer frames and an empty one does not call them.
    if (n > 0)
        for (Processor* p : Chain()) p->Process(out, n);
    produced.fetch_add(static_cast<std::int64_t>(n), std::memory_order_relaxed);
    // A short count is the sole sign of the end. Marking the channel ended and stopped here makes
    // MixerChannel::Active leave it out from the next chunk on.
    if (n < frames) {
        ended.store(true, std::memory_order_release);
        state.store(static_cast<int>(ChannelState::Stopped), std::memory_order_release);
    }
    renderSeq_.fetch_add(1, std::memory_order_release);
    return n;
}

std::size_t Channel::RenderInt16(std::int16_t* out, std::size_t frames, const RenderContext& ctx) {
    if (frames == 0 || !Chain().empty()) return kNoDirect;
    renderSeq_.fetch_add(1, std::memory_order_seq_cst);
    const std::size_t n = GenerateInt16(out, frames, ctx);
    // kNoDirect is the largest size_t, not a count, so it must not reach `produced`. In that case
    // neither the counter nor the state changes.
    if (n != kNoDirect) {
        produced.fetch_add(static_cast<std::int64_t>(n), std::memory_order_relaxed);
        if (n < frames) {
            ended.store(true, std::memory_order_release);
            state.store(static_cast<int>(ChannelState::Stopped), std::memory_order_release);
        }
    }
    renderSeq_.fetch_add(1, std::memory_order_release);
    return n;
}

// ---- Callback streams ------------------------------------------------------------

CallbackStream::CallbackStream(std::uint32_t rate, std::uint32_t chans, std::uint32_t flags, StreamProc proc, void* user)
    : Channel(ChannelKind::CallbackStream, rate, chans, flags), proc_(proc), user_(user),
      scratch_(kChunkFrames * chans) {}

namespace {
thread_local const RoutineChunkContext* tlsRoutineChunk = nullptr;
}  // namespace

const RoutineChunkContext* CurrentRoutineChunk() { return tlsRoutineChunk; }

std::size_t CallbackStream::Generate(float* out, std::size_t frames, const RenderContext& ctx) {
    if (finished_) return 0;
    const std::size_t frameBytes = chans * sizeof(std::int16_t);
    // The routine may ask where its chunk lies on the engine's clock (a routine
    // that places timed events in it).
    const RoutineChunkContext chunk{ctx, rate};
    // The previous pointer is kept because a routine may itself render another callback stream on
    // this thread; afterwards the outer routine sees its own chunk again. Offline pulls have no
    // place on the engine's clock, so they set nullptr.
    const RoutineChunkContext* outer = tlsRoutineChunk;
    tlsRoutineChunk = ctx.Realtime() ? &chunk : nullptr;
    const std::uint32_t result = proc_(handle, scratch_.data(), static_cast<std::uint32_t>(frames * frameBytes), user_);
    tlsRoutineChunk = outer;
    const bool end = (result & kStreamProcEnd) != 0;
    // The result carries a byte count with the end flag mixed in. Part of a frame is dropped and
    // an excess is cut: 1026 bytes of stereo at 4 bytes a frame make 256 frames.
    const std::size_t got = std::min<std::size_t>((result & ~kStreamProcEnd) / frameBytes, frames);
    Int16ToFloat(scratch_.data(), out, got * chans);
    // If the routine ends with a full chunk, Render sees no shortfall yet; the next call returns 0
    // through finished_ and ends the channel then, without calling the routine again.
    if (end) {
        finished_ = true;
        return got;
    }
    // A routine that gives less without ending is late: the rest is silence.
    std::fill(out + got * chans, out + frames * chans, 0.0f);
    // The full count is reported on purpose, since a smaller one would make Render mark the
    // channel as ended.
    return frames;
}

// ---- Mixers ----------------------------------------------------------------------

MixerChannel::MixerChannel(std::uint32_t rate, std::uint32_t chans, std::uint32_t flags)
    : Channel(ChannelKind::Mixer, rate, chans, flags) {}

// Only the list is freed; the mixer does not own its sources.
MixerChannel::~MixerChannel() { delete sources_.load(); }

bool MixerChannel::Holds(const Channel* c) const {
    const SourceList* list = sources_.load();
    return list != nullptr && std::find(list->begin(), list->end(), c) != list->end();
}

void MixerChannel::ReplaceSources(std::unique_ptr<SourceList> list) {
    std::unique_ptr<const SourceList> old(sources_.exchange(list.release(), std::memory_order_seq_cst));
    WaitForRenderer();
}

MixScratch::MixScratch() {
    for (std::size_t level = 0; level < kLevels; ++level) {
        // The parentheses clear the memory, which touches every page now. Buffers are sized for
        // stereo, and the resampler's has one frame more for the previous input frame that Pull
        // puts in front.
        source_[level].reset(new float[kChunkFrames * 2]());
        resample_[level].reset(new float[(kChunkFrames + 1) * 2]());
    }
}

MixScratch& ThreadMixScratch() {
    thread_local std::unique_ptr<MixScratch> own;
    if (!own) own = std::make_unique<MixScratch>();
    return *own;
}

// Adding a source twice has no effect, so it cannot be rendered twice in one chunk.
void MixerChannel::AddSource(Channel* c) {
    if (Holds(c)) return;
    auto list = std::make_unique<SourceList>(Sources());
    list->push_back(c);
    // Joining starts the source's resampling and gains afresh.
    c->mixJoins.fetch_add(1, std::memory_order_release);
    // Published after the count is raised, so the first chunk that finds the source in the list
    // also sees the new count and resets its MixState.
    ReplaceSources(std::move(list));
}

void MixerChannel::RemoveSource(Channel* c) {
    if (!Holds(c)) return;
    auto list = std::make_unique<SourceList>(Sources());
    list->erase(std::remove(list->begin(), list->end(), c), list->end());
    ReplaceSources(std::move(list));
}

std::vector<Channel*> MixerChannel::Sources() const {
    const SourceList* list = sources_.load();
    return list != nullptr ? *list : SourceList{};
}

// Whether a source takes part in its mixer's next chunk.
bool MixerChannel::Active(const Channel* c) {
    return c->state.load(std::memory_order_acquire) == static_cast<int>(ChannelState::Playing) &&
           !c->ended.load(std::memory_order_acquire);
}

std::size_t MixerChannel::RenderSource(Channel* c, float* dst, float* resample, std::size_t frames,
                                       const RenderContext& ctx, bool& mix) {
    mix = false;
    // While the device renders, a source that another thread renders (an offline
    // pull, the I/O thread applying its events) sits this block out rather than be
    // waited for. An offline pull (an export) waits: nothing of it may go missing.
    std::unique_lock lock(c->renderLock, std::defer_lock);
    if (!ctx.Realtime()) {
        lock.lock();
    } else if (!lock.try_lock()) {
        c->skippedBlocks.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    Channel::MixState& m = c->mix;
    const std::uint32_t joins = c->mixJoins.load(std::memory_order_acquire);
    // A new join drops everything left from the earlier mixer: resampler position, previous frame
    // and gains. The current jump count is taken over too, so an old jump is not handled again.
    if (joins != m.joins) {
        m = Channel::MixState{};
        m.joins = joins;
        m.jumps = c->jumps.load(std::memory_order_acquire);
    }
    const std::uint32_t jumps = c->jumps.load(std::memory_order_acquire);
    if (jumps != m.jumps) {
        m.jumps = jumps;
        // After a jump the previous frame belongs to another place in the sound, so interpolation
        // starts anew. The gains are kept, and a volume change still ramps.
        m.primed = false;
    }
    c->silentChunk = false;
    const std::size_t got = Pull(c, dst, resample, frames, ctx);
    if (c->silentChunk) {
        // With no audible sample there is nothing to ramp from, so the next audible chunk starts
        // directly at its target gain.
        m.gainSet = false;
        return got;
    }
    mix = true;
    return got;
}

std::size_t MixerChannel::Generate(float* out, std::size_t frames, const RenderContext& ctx) {
    const SourceList* list = sources_.load(std::memory_order_seq_cst);
    // This mixer's level of the rendering thread's scratch; the mixers its
    // sources hold render on the levels below it.
    if (ctx.level >= MixScratch::kLevels) {
        std::fill(out, out + frames * chans, 0.0f);  // deeper than any project nests its mixers
        return frames;
    }
    MixScratch& scratch = ctx.scratch != nullptr ? *ctx.scratch : ThreadMixScratch();
    float* const sourceBuf = scratch.Source(ctx.level);
    float* const resampleBuf = scratch.Resample(ctx.level);
    RenderContext inner = ctx;
    inner.scratch = &scratch;
    // A mixer among the sources then uses the next level's buffers and cannot overwrite the ones
    // this mixer is still filling.
    inner.level = ctx.level + 1;
    // A lone source at unity gain with the mixer's channel count renders straight
    // into the mix: the same samples without the copy (a chain's mixers).
    if (list != nullptr && list->size() == 1 && AtUnity(list->front()) && Active(list->front())) {
        Channel* c = list->front();
        bool mix = false;
        const std::size_t got = RenderSource(c, out, resampleBuf, frames, inner, mix);
        // A source that was skipped or silent counts as zero frames, so the whole of `out` is
        // cleared, including whatever was rendered into it.
        const std::size_t kept = mix ? got : 0;
        std::fill(out + kept * chans, out + frames * chans, 0.0f);
        if (!mix) return frames;
        // MixIn was bypassed, so the gains it would have left are stored here. A later volume
        // change then ramps from 1.0 instead of jumping.
        c->mix.gain[0] = c->mix.gain[1] = 1.0f;
        c->mix.gainSet = true;
        if (got < frames && (c->flags & kStreamFreeWhenDone) != 0) QueueReclaim(c);
        return frames;
    }
    std::fill(out, out + frames * chans, 0.0f);
    if (list == nullptr) return frames;
    // Pulled offline, the sources render side by side on the render pool; they
    // are mixed afterwards in their order, so the sum is the same as one by one.
    if (!ctx.Realtime() && list->size() >= kSharedSources && RenderPoolShares(list->size())) {
        // These buffers belong to the mixer and keep their size between chunks. They are allocated
        // only on this offline path, not while the device renders.
        parallel_.resize(list->size());
        for (Parallel& p : parallel_) {
            p.source.resize(kChunkFrames * 2);
            p.resample.resize((kChunkFrames + 1) * 2);
        }
        // Each task writes only its own entry of parallel_, so the tasks need no lock among
        // themselves. The mixing loop reads the entries straight after this call.
        RunOnRenderPool(list->size(), [&](std::size_t i) {
            Parallel& p = parallel_[i];
            p.got = 0;
            p.mix = false;
            // Each pool thread's mixers below render on its own scratch.
            RenderContext task = inner;
            task.scratch = &ThreadMixScratch();
            if (Active((*list)[i])) p.got = RenderSource((*list)[i], p.source.data(), p.resample.data(), frames, task, p.mix);
        });
        // Float addition depends on its order, so mixing in list order rather than as tasks finish
        // keeps an export's result repeatable.
        for (std::size_t i = 0; i < list->size(); ++i) {
            Channel* c = (*list)[i];
            const Parallel& p = parallel_[i];
            if (!p.mix) continue;
            MixIn(c, p.source.data(), p.got, out);
            // Queued only after MixIn, because the channel may be freed once the I/O thread has
            // it.
            if (p.got < frames && (c->flags & kStreamFreeWhenDone) != 0) QueueReclaim(c);
        }
        return frames;
    }
    // The sources share one buffer, so each must be mixed in before the next is rendered.
    for (Channel* c : *list) {
        if (!Active(c)) continue;
        bool mix = false;
        const std::size_t got = RenderSource(c, sourceBuf, resampleBuf, frames, inner, mix);
        if (!mix) continue;
        MixIn(c, sourceBuf, got, out);
        if (got < frames && (c->flags & kStreamFreeWhenDone) != 0) QueueReclaim(c);
    }
    // A mixer reports full chunks even with no sources, so running out of sources does not end it.
    return frames;
}

// Stored gains are checked as well as the settings: just after a volume returns to 1.0 the last
// gain may still differ, and MixIn has to ramp it first.
bool MixerChannel::AtUnity(const Channel* c) const {
    const Channel::MixState& slot = c->mix;
    return c->chans == chans && c->volume.load(std::memory_order_relaxed) == 1.0f &&
           c->pan.load(std::memory_order_relaxed) == 0.0f &&
           (!slot.gainSet || (slot.gain[0] == 1.0f && slot.gain[1] == 1.0f));
}

// Returns the frames made at the mixer's rate; fewer than asked means the source ended. The ratio
// is input frames per output frame, so a 22050 Hz source in a 44100 Hz mixer has 0.5.
std::size_t MixerChannel::Pull(Channel* c, float* dst, float* resample, std::size_t frames, const RenderContext& ctx) {
    Channel::MixState& slot = c->mix;
    const std::size_t cc = c->chans;
    const double ratio = static_cast<double>(c->EffectiveRate()) / static_cast<double>(rate);
    if (ratio == 1.0) {
        slot.primed = false;
        return c->Render(dst, frames, ctx);
    }
    // Linear interpolation: output frame j sits at `pos + j * ratio` input frames
    // after the previous input frame `prev`.
    std::size_t done = 0;
    while (done < frames) {
        if (!slot.primed) {
            // Index 0 of the input is the previous frame, here only zeros. Starting at 1.0 makes
            // the first output exactly the first real frame, with no fade from silence.
            slot.pos = 1.0;
            slot.prev[0] = slot.prev[1] = 0.0f;
            slot.primed = true;
        }
        std::size_t n = frames - done;
        // Limits a pass so that its input fits the resampler's buffer and one Render. At ratio 2
        // from position 1, (2046 - 1) / 2 allows 1022 output frames, which need 2044 input frames;
        // the loop makes the rest in further passes.
        const double room = (static_cast<double>(kChunkFrames) - 2.0 - slot.pos) / ratio;
        const std::size_t maxOut = room < 1.0 ? 1 : static_cast<std::size_t>(room);
        n = std::min(n, maxOut);
        // The last output interpolates towards the frame after its own, hence the + 1. For ratio
        // 0.5, position 1 and n = 4 the outputs sit at 1, 1.5, 2 and 2.5, so frames up to index 3
        // are needed.
        const auto need = static_cast<std::size_t>(std::floor(slot.pos + static_cast<double>(n - 1) * ratio)) + 1;
        float* in = resample;
        for (std::size_t ch = 0; ch < cc; ++ch) in[ch] = slot.prev[ch];
        const std::size_t got = c->Render(in + cc, need, ctx.Advanced(done));
        if (got < need) std::fill(in + (1 + got) * cc, in + (1 + need) * cc, 0.0f);
        std::size_t valid = n;
        for (std::size_t j = 0; j < n; ++j) {
            const double x = slot.pos + static_cast<double>(j) * ratio;
            const auto i0 = static_cast<std::size_t>(x);
            // Once the source has ended, output stops where it would interpolate towards a frame
            // that does not exist. With 2 of 3 frames delivered at ratio 0.5, the outputs at 1 and
            // 1.5 stay and the one at 2 is cut, so valid is 2.
            if (got < need && i0 + 1 > got) {
                valid = j;
                break;
            }
            const float t = static_cast<float>(x - static_cast<double>(i0));
            for (std::size_t ch = 0; ch < cc; ++ch) {
                const float a = in[i0 * cc + ch];
                const float b = in[(i0 + 1) * cc + ch];
                dst[(done + j) * cc + ch] = a + (b - a) * t;
            }
        }
        // The last input frame becomes index 0 of the next pass, so the position is moved back by
        // `need`: 1 + 4 * 0.5 - 3 = 0 puts the next output exactly on that frame.
        slot.pos = slot.pos + static_cast<double>(n) * ratio - static_cast<double>(need);
        for (std::size_t ch = 0; ch < cc; ++ch) slot.prev[ch] = in[need * cc + ch];
        done += valid;
        if (got < need) break;
    }
    c->silentChunk = false;  // only a whole chunk rendered at the mixer's rate may be skipped
    return done;
}

void MixerChannel::MixIn(Channel* c, const float* src, std::size_t n, float* out) {
    if (n == 0) return;
    Channel::MixState& slot = c->mix;
    const float v = c->volume.load(std::memory_order_relaxed);
    const float p = c->pan.load(std::memory_order_relaxed);
    // Panning lowers the far side and leaves the near one at the volume: volume 0.8 with pan 0.5
    // gives 0.4 left and 0.8 right.
    const float target[2] = {v * std::min(1.0f, 1.0f - p), v * std::min(1.0f, 1.0f + p)};
    // The first chunk after a join or a silence starts at its target, with no ramp up from zero.
    if (!slot.gainSet) {
        slot.gain[0] = target[0];
        slot.gain[1] = target[1];
        slot.gainSet = true;
    }
    const std::size_t cc = c->chans;
    // Steady gains take the short loop only from stereo to stereo. Other layouts go on to the
    // general loop, where the steps are 0 and the gain stays constant.
    if (target[0] == slot.gain[0] && target[1] == slot.gain[1]) {
        const float gl = target[0], gr = target[1];
        if (chans == 2 && cc == 2) {
            for (std::size_t i = 0; i < n; ++i) {
                out[2 * i] += src[2 * i] * gl;
                out[2 * i + 1] += src[2 * i + 1] * gr;
            }
            return;
        }
    }
    // Gains move to their new values across the chunk, so changes do not click.
    const float step[2] = {(target[0] - slot.gain[0]) / static_cast<float>(n),
                           (target[1] - slot.gain[1]) / static_cast<float>(n)};
    for (std::size_t i = 0; i < n; ++i) {
        // Counting from i + 1 lets the last frame reach the target: from 0 to 1 over four frames
        // the gains are 0.25, 0.5, 0.75 and 1.
        const float gl = slot.gain[0] + step[0] * static_cast<float>(i + 1);
        const float gr = slot.gain[1] + step[1] * static_cast<float>(i + 1);
        if (chans == 2) {
            const float l = src[i * cc];
            const float r = cc == 2 ? src[i * cc + 1] : l;
            out[2 * i] += l * gl;
            out[2 * i + 1] += r * gr;
        } else {
            // A mono mixer takes the mean of both sides. A mono source at full volume and centred
            // gets 0.5 * (1 + 1) = 1 and passes unchanged.
            const float m = cc == 2 ? 0.5f * (src[2 * i] * gl + src[2 * i + 1] * gr) : src[i] * 0.5f * (gl + gr);
            out[i] += m;
        }
    }
    // The exact targets are stored, not the last computed gains, so rounding cannot make the
    // equality tests here and in AtUnity fail on the next chunk.
    slot.gain[0] = target[0];
    slot.gain[1] = target[1];
}

}  // namespace mvr::audio::core
