#include "platform/audio/SynthStream.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/time/Clock.h"

namespace mvr::audio::core {

namespace {

constexpr std::size_t kQueueCapacity = 1024;
constexpr std::size_t kPendingCapacity = 1024;
constexpr std::size_t kFluidBlock = 64;  // FluidSynth renders in blocks of this many frames

const PresetRef* RefOf(fluid_preset_t* p) { return static_cast<const PresetRef*>(fluid_preset_get_data(p)); }

const char* PresetName(fluid_preset_t* p) {
    const PresetRef* r = RefOf(p);
    return r->data->Presets()[static_cast<std::size_t>(r->index)].name.c_str();
}
int PresetBank(fluid_preset_t* p) {
    const PresetRef* r = RefOf(p);
    return r->data->Presets()[static_cast<std::size_t>(r->index)].bank;
}
int PresetNum(fluid_preset_t* p) {
    const PresetRef* r = RefOf(p);
    return r->data->Presets()[static_cast<std::size_t>(r->index)].program;
}
int PresetNoteOn(fluid_preset_t* p, fluid_synth_t* synth, int chan, int key, int vel) {
    const PresetRef* r = RefOf(p);
    // A live note never waits: a font whose samples are still coming starts no voice.
    if (*r->offline && !r->data->SamplesReady()) r->data->WaitForSamples();
    return r->data->NoteOn(r->index, synth, chan, key, vel, r->rate, *r->lead);
}
// The font list owns its presets and frees them itself.
void PresetFree(fluid_preset_t*) {}

}  // namespace

FontList::~FontList() {
    for (Entry& e : entries)
        for (fluid_preset_t* p : e.presets) delete_fluid_preset(p);
}

// The synthesizer's one FluidSynth font. Programs are chosen by SynthStream::Resolve,
// which names the preset it wants before asking FluidSynth to select it; a lookup
// FluidSynth makes on its own is answered from the list being played. The router
// of a synthesizer being made to renew the stream answers nothing: the list played
// holds presets of the old router.
struct RouterCallbacks {
    static SynthStream* Of(fluid_sfont_t* s) { return static_cast<SynthStream*>(fluid_sfont_get_data(s)); }
    static const char* Name(fluid_sfont_t*) { return "font list"; }
    static fluid_preset_t* GetPreset(fluid_sfont_t* s, int bank, int program) {
        SynthStream* stream = Of(s);
        if (s != stream->router_) return nullptr;
        if (stream->selecting_ != nullptr) return stream->selecting_;
        if (stream->current_ == nullptr) return nullptr;
        for (const FontList::Entry& e : stream->current_->entries) {
            const int i = e.data->Find(bank, program);
            if (i >= 0) return e.presets[static_cast<std::size_t>(i)];
        }
        return nullptr;
    }
    static void IterStart(fluid_sfont_t*) {}
    static fluid_preset_t* IterNext(fluid_sfont_t*) { return nullptr; }
    static int Free(fluid_sfont_t* s) {
        delete_fluid_sfont(s);
        return 0;
    }
};

SynthStream::SynthStream(int midiChannels, std::uint32_t rate, std::uint32_t flags)
    : Channel(ChannelKind::SynthStream, rate, 2, flags), queue_(kQueueCapacity), pending_(kPendingCapacity),
      channels_(static_cast<std::size_t>(midiChannels)) {}

std::unique_ptr<SynthStream> SynthStream::Create(int midiChannels, std::uint32_t rate, std::uint32_t flags, int voices) {
    std::unique_ptr<SynthStream> s = CreateUnbuilt(midiChannels, rate, flags);
    if (!s->Build(voices)) return nullptr;
    return s;
}

std::unique_ptr<SynthStream> SynthStream::CreateUnbuilt(int midiChannels, std::uint32_t rate, std::uint32_t flags) {
    std::unique_ptr<SynthStream> s(new SynthStream(midiChannels, rate, flags));
    // The router comes first: the font lists' presets name it.
    s->router_ = s->NewRouter();
    if (s->router_ == nullptr) return nullptr;
    s->state.store(static_cast<int>(audio::ChannelState::Playing));
    return s;
}

fluid_sfont_t* SynthStream::NewRouter() {
    fluid_sfont_t* router = new_fluid_sfont(&RouterCallbacks::Name, &RouterCallbacks::GetPreset,
                                            &RouterCallbacks::IterStart, &RouterCallbacks::IterNext,
                                            &RouterCallbacks::Free);
    if (router != nullptr) fluid_sfont_set_data(router, this);
    return router;
}

bool SynthStream::Build(int voices) {
    if (build_.load(std::memory_order_acquire) != kUnbuilt) return Built();
    const bool ok = BuildSynth(voices);
    build_.store(ok ? kBuilt : kFailed, std::memory_order_release);
    build_.notify_all();
    return ok;
}

void SynthStream::WaitForBuild() {
    int b = build_.load(std::memory_order_acquire);
    while (b == kUnbuilt) {
        build_.wait(b, std::memory_order_acquire);
        b = build_.load(std::memory_order_acquire);
    }
}

bool SynthStream::MakeSynth(int voices, fluid_sfont_t* router, fluid_settings_t*& settings, fluid_synth_t*& synth,
                            int& routerId) const {
    const int midiChannels = MidiChannels();
    fluid_settings_t* made = new_fluid_settings();
    if (made == nullptr) return false;
    fluid_settings_setnum(made, "synth.sample-rate", static_cast<double>(rate));
    fluid_settings_setint(made, "synth.polyphony", std::clamp(voices, 1, 4096));
    fluid_settings_setint(made, "synth.midi-channels", ((midiChannels + 15) / 16) * 16);
    fluid_settings_setint(made, "synth.audio-channels", 1);
    fluid_settings_setint(made, "synth.audio-groups", 1);
    fluid_settings_setint(made, "synth.effects-groups", 1);
    fluid_settings_setint(made, "synth.reverb.active", 0);
    fluid_settings_setint(made, "synth.chorus.active", 0);
    // Only the thread that renders the stream calls the synthesizer.
    fluid_settings_setint(made, "synth.threadsafe-api", 0);
    fluid_settings_setint(made, "synth.lock-memory", 0);
    fluid_settings_setint(made, "synth.cpu-cores", 1);
    fluid_settings_setint(made, "synth.drums-channel.active", 0);
    fluid_settings_setint(made, "synth.verbose", 0);
    fluid_synth_t* fluid = new_fluid_synth(made);
    if (fluid == nullptr) {
        delete_fluid_settings(made);
        return false;
    }
    const int id = fluid_synth_add_sfont(fluid, router);
    if (id == FLUID_FAILED) {
        delete_fluid_synth(fluid);
        delete_fluid_settings(made);
        return false;
    }
    settings = made;
    synth = fluid;
    routerId = id;
    return true;
}

bool SynthStream::BuildSynth(int voices) {
    if (!MakeSynth(voices, router_, settings_, synth_, routerId_)) return false;
    // Sixteen channels and more follow General MIDI: the tenth plays drum kits.
    if (MidiChannels() >= 10) channels_[9].drums = true;
    for (int ch = 0; ch < MidiChannels(); ++ch)
        fluid_synth_set_channel_type(synth_, ch, channels_[static_cast<std::size_t>(ch)].drums ? CHANNEL_TYPE_DRUM
                                                                                              : CHANNEL_TYPE_MELODIC);
    return true;
}

SynthStream::~SynthStream() {
    // Whoever builds the synthesizer is done with the stream first.
    if (buildClaimed_.load(std::memory_order_acquire)) WaitForBuild();
    // The synthesizer frees its router font itself (a router it never took goes
    // here); the lists' presets and font data go after it, when no voice is left.
    if (routerId_ == -1 && router_ != nullptr) delete_fluid_sfont(router_);
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
    delete offered_.exchange(nullptr);
    delete current_;
    while (replaced_ != nullptr) delete std::exchange(replaced_, replaced_->next);
}

// ---- Font lists (API side) -----------------------------------------------------

std::unique_ptr<FontList> SynthStream::BuildList(const std::vector<std::pair<FontObject*, FontEntry>>& entries,
                                                 fluid_sfont_t* router) const {
    auto list = std::make_unique<FontList>();
    list->entries.reserve(entries.size());
    for (const auto& [font, entry] : entries) {
        FontList::Entry e;
        e.data = font->data;
        e.preset = entry.preset;
        e.bank = entry.bank;
        const auto& presets = e.data->Presets();
        e.refs.reserve(presets.size());
        e.presets.reserve(presets.size());
        for (std::size_t i = 0; i < presets.size(); ++i)
            e.refs.push_back(
                PresetRef{e.data.get(), static_cast<int>(i), static_cast<double>(rate), &noteLead_, &renderingOffline_});
        for (std::size_t i = 0; i < presets.size(); ++i) {
            fluid_preset_t* p = new_fluid_preset(router, &PresetName, &PresetBank, &PresetNum, &PresetNoteOn, &PresetFree);
            if (p == nullptr) break;
            fluid_preset_set_data(p, &e.refs[i]);
            e.presets.push_back(p);
        }
        if (e.presets.size() != presets.size()) {
            for (fluid_preset_t* p : e.presets) delete_fluid_preset(p);
            continue;  // out of memory: the font is left out
        }
        list->entries.push_back(std::move(e));
    }
    return list;
}

void SynthStream::SetFonts(const std::vector<std::pair<FontObject*, FontEntry>>& entries, bool silence) {
    std::unique_ptr<FontList> list = BuildList(entries, router_);
    list->silence = silence;
    // Users: this stream leaves the fonts it no longer lists and joins the new ones.
    for (const auto& [font, entry] : listed_) {
        auto& users = font->users;
        users.erase(std::remove(users.begin(), users.end(), this), users.end());
    }
    listed_ = entries;
    for (const auto& [font, entry] : listed_)
        if (std::find(font->users.begin(), font->users.end(), this) == font->users.end()) font->users.push_back(this);
    list->generation = ++lastGeneration_;
    // A list offered before and not yet taken is never played: it goes at once,
    // and the new one silences the stream in its place if it was to. (Only the
    // renderer takes lists, so the one swapped out stays alive meanwhile.)
    FontList* before = offered_.load(std::memory_order_acquire);
    do {
        list->silence = silence || (before != nullptr && before->silence);
    } while (!offered_.compare_exchange_weak(before, list.get(), std::memory_order_acq_rel));
    list.release();
    delete before;
    offeredGeneration_.store(lastGeneration_, std::memory_order_release);
}

void SynthStream::DropFont(FontObject* font) {
    auto entries = listed_;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [font](const auto& e) { return e.first == font; }),
                  entries.end());
    SetFonts(entries, true);
}

bool SynthStream::Renew() {
    if (buildClaimed_.load(std::memory_order_acquire)) WaitForBuild();
    if (!Built()) return false;
    fluid_sfont_t* router = NewRouter();
    if (router == nullptr) return false;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int routerId = -1;
    if (!MakeSynth(fluid_synth_get_polyphony(synth_), router, settings, synth, routerId)) {
        delete_fluid_sfont(router);
        return false;
    }
    // The presets of the fonts listed now, for the new synthesizer's router.
    std::unique_ptr<FontList> list = BuildList(listed_, router);
    list->generation = ++lastGeneration_;
    FontList* played = nullptr;  // the lists the old synthesizer played
    {
        std::lock_guard render(renderLock);
        // The events sent before take effect on the old synthesizer, whatever their
        // frames: the settings they leave are carried over, their notes end with it.
        for (;;) {
            Drain(rendered_.load(std::memory_order_relaxed));
            if (pendingCount_ == 0) break;
            while (pendingCount_ > 0) ApplyFirstPending();
        }
        // A list offered and not yet taken goes: the new one lists the same fonts.
        delete offered_.exchange(nullptr, std::memory_order_acq_rel);
        CarryChannels(synth_, synth);
        std::swap(settings_, settings);
        std::swap(synth_, synth);
        std::swap(router_, router);
        std::swap(routerId_, routerId);
        Play(list.release());
        played = std::exchange(replaced_, nullptr);
        buffered_ = 0;
        PublishVoices();
    }
    offeredGeneration_.store(lastGeneration_, std::memory_order_release);
    // The old synthesizer frees its router; the lists go after it, as no voice is left.
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    while (played != nullptr) delete std::exchange(played, played->next);
    return true;
}

std::vector<FontObject*> SynthStream::FontsListed() const {
    std::vector<FontObject*> out;
    for (const auto& [font, entry] : listed_)
        if (std::find(out.begin(), out.end(), font) == out.end()) out.push_back(font);
    return out;
}

// ---- Font lists (render side) --------------------------------------------------

void SynthStream::TakeOfferedFonts() {
    if (offered_.load(std::memory_order_acquire) == nullptr) return;
    FontList* list = offered_.exchange(nullptr, std::memory_order_acq_rel);
    if (list == nullptr) return;
    if (list->silence) fluid_synth_all_sounds_off(synth_, -1);
    Play(list);
}

void SynthStream::Play(FontList* list) {
    if (current_ != nullptr) {
        current_->next = replaced_;
        replaced_ = current_;
    }
    current_ = list;
    currentGeneration_ = list->generation;
    // Every channel now plays a preset of the new list (or none), so no channel
    // points into a replaced list.
    for (int ch = 0; ch < MidiChannels(); ++ch) Resolve(ch, true);
}

void SynthStream::RetireReplacedFonts() {
    if (replaced_ == nullptr || buffered_ != 0 || fluid_synth_get_active_voice_count(synth_) != 0) return;
    // No voice sounds. One more block lets FluidSynth finish the voices it was
    // told to stop (and those it took over for new notes); asking for the count
    // then has it let go of their samples.
    float scratch[kFluidBlock * 2];
    fluid_synth_write_float(synth_, static_cast<int>(kFluidBlock), scratch, 0, 2, scratch, 1, 2);
    if (fluid_synth_get_active_voice_count(synth_) != 0) return;
    while (replaced_ != nullptr) {
        FontList* next = replaced_->next;
        if (!QueueRetired(replaced_)) return;  // the I/O thread is behind: the next block tries again
        replaced_ = next;
    }
}

void SynthStream::PublishVoices() {
    activeVoices_.store(fluid_synth_get_active_voice_count(synth_), std::memory_order_release);
}

void SynthStream::Resolve(int chan, bool force) {
    MidiState& cs = channels_[static_cast<std::size_t>(chan)];
    const int base = cs.drums ? 128 : 0;
    const FontList::Entry* pick = nullptr;
    int index = -1;
    auto tryFind = [&](const FontList::Entry& e, int bank, int program) {
        if (pick != nullptr || bank < 0) return;
        const int i = e.data->Find(bank, program);
        if (i >= 0) {
            pick = &e;
            index = i;
        }
    };
    static const std::vector<FontList::Entry> kNoFonts;
    const auto& fonts = current_ != nullptr ? current_->entries : kNoFonts;
    // An earlier entry wins.
    for (const auto& e : fonts) {
        if (e.preset < 0) {
            const int fontBank = cs.bank - e.bank;
            if (fontBank >= 0) tryFind(e, base + fontBank, cs.program);
        } else if (e.preset == cs.program && e.bank == cs.bank) {
            tryFind(e, base + cs.bank, cs.program);
            tryFind(e, base, cs.program);
        }
        if (pick != nullptr) break;
    }
    // Not found: the same program in the first bank (the standard kit for drums).
    for (const auto& e : fonts) {
        if (pick != nullptr) break;
        if (e.preset < 0 || e.preset == cs.program) tryFind(e, base, cs.program);
    }
    if (cs.drums)
        for (const auto& e : fonts) {
            if (pick != nullptr) break;
            if (e.preset < 0) tryFind(e, 128, 0);
        }
    fluid_preset_t* preset = pick != nullptr ? pick->presets[static_cast<std::size_t>(index)] : nullptr;
    if (!force && preset == cs.selected) return;
    cs.selected = preset;
    if (preset == nullptr) {
        fluid_synth_unset_program(synth_, chan);
        return;
    }
    const auto& p = pick->data->Presets()[static_cast<std::size_t>(index)];
    selecting_ = preset;
    fluid_synth_program_select(synth_, chan, routerId_, p.bank, p.program);
    selecting_ = nullptr;
}

namespace {

// MIDI controllers of the (non-)registered parameters.
constexpr int kDataEntry = 6, kDataEntryFine = 38, kDataIncrement = 96, kDataDecrement = 97, kNrpnFine = 98,
              kNrpnCoarse = 99, kRpnFine = 100, kRpnCoarse = 101;
// Registered parameters FluidSynth acts on that move the pitch, and how far they
// may: the pitch-bend range up to two octaves, the coarse tuning two octaves
// either way (data 64 is no change).
constexpr int kRpnBendRange = 0, kRpnCoarseTune = 2, kMaxBendRange = 24, kMaxCoarseTune = 24;
// Controllers from 120 on are channel mode messages: they act, and hold no value.
constexpr int kFirstChannelMode = 120;

}  // namespace

void SynthStream::CarryChannels(fluid_synth_t* from, fluid_synth_t* to) const {
    for (int ch = 0; ch < MidiChannels(); ++ch) {
        fluid_synth_set_channel_type(to, ch, channels_[static_cast<std::size_t>(ch)].drums ? CHANNEL_TYPE_DRUM
                                                                                           : CHANNEL_TYPE_MELODIC);
        for (int cc = 0; cc < kFirstChannelMode; ++cc) {
            // A data entry acts on the parameter selected (what it set is carried
            // below); non-registered parameters never reach the synthesizer.
            if (cc == kDataEntry || cc == kDataEntryFine || cc == kDataIncrement || cc == kDataDecrement ||
                cc == kNrpnFine || cc == kNrpnCoarse)
                continue;
            int value = 0;
            if (fluid_synth_get_cc(from, ch, cc, &value) == FLUID_OK) fluid_synth_cc(to, ch, cc, value);
        }
        int value = 0;
        if (fluid_synth_get_pitch_wheel_sens(from, ch, &value) == FLUID_OK) fluid_synth_pitch_wheel_sens(to, ch, value);
        if (fluid_synth_get_pitch_bend(from, ch, &value) == FLUID_OK) fluid_synth_pitch_bend(to, ch, value);
        for (int gen = 0; gen < GEN_LAST; ++gen) fluid_synth_set_gen(to, ch, gen, fluid_synth_get_gen(from, ch, gen));
    }
}

void SynthStream::Apply(const TimedEvent& t, int lead) {
    // The font list offered before the event was queued plays it.
    if (t.fontGeneration > currentGeneration_) TakeOfferedFonts();
    const SynthEvent& e = t.event;
    const int ch = e.channel;
    if (ch >= MidiChannels()) return;
    MidiState& cs = channels_[static_cast<std::size_t>(ch)];
    const int a = e.a;
    int b = std::min<int>(e.b, 127);
    switch (e.kind) {
        case SynthEvent::Kind::NoteOn:
            if (a > 127) return;
            if (b == 0) {
                fluid_synth_noteoff(synth_, ch, a);
            } else {
                noteLead_ = std::clamp(lead, 0, static_cast<int>(kFluidBlock) - 1);
                fluid_synth_noteon(synth_, ch, a, b);
                noteLead_ = 0;
            }
            break;
        case SynthEvent::Kind::NoteOff:
            if (a <= 127) fluid_synth_noteoff(synth_, ch, a);
            break;
        case SynthEvent::Kind::Program:
            cs.program = a & 0x7F;
            Resolve(ch, false);
            break;
        case SynthEvent::Kind::Bank:
            cs.bank = std::min(a, 16383);
            break;
        case SynthEvent::Kind::Drums:
            cs.drums = a != 0;
            fluid_synth_set_channel_type(synth_, ch, cs.drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
            Resolve(ch, false);
            break;
        case SynthEvent::Kind::Volume:
            fluid_synth_cc(synth_, ch, 7, std::min(a, 127));
            break;
        case SynthEvent::Kind::Pan:
            fluid_synth_cc(synth_, ch, 10, std::min(a, 127));
            break;
        case SynthEvent::Kind::AllNotesOff:
            fluid_synth_all_notes_off(synth_, ch);
            break;
        case SynthEvent::Kind::AllSoundOff:
            fluid_synth_all_sounds_off(synth_, ch);
            break;
        case SynthEvent::Kind::Controller:
            if (a == 0) {
                cs.bank = b;  // bank select: applies with the next program
            } else if (a == 32) {
                // the fine part of a bank select: banks here are 0..127
            } else if (a == kNrpnCoarse || a == kNrpnFine) {
                // Non-registered parameters are not passed on: FluidSynth reads them
                // as SoundFont generator offsets, which could move the sample points
                // of sounding voices. Their data entries go nowhere either.
                cs.nrpn = true;
            } else if (a == kRpnCoarse || a == kRpnFine) {
                cs.nrpn = false;
                (a == kRpnCoarse ? cs.rpnCoarse : cs.rpnFine) = b;
                fluid_synth_cc(synth_, ch, a, b);
            } else if (a == kDataEntry || a == kDataEntryFine || a == kDataIncrement || a == kDataDecrement) {
                if (cs.nrpn) break;
                if (a == kDataEntry && cs.rpnCoarse == 0 && cs.rpnFine == kRpnBendRange) b = std::min(b, kMaxBendRange);
                if (a == kDataEntry && cs.rpnCoarse == 0 && cs.rpnFine == kRpnCoarseTune)
                    b = std::clamp(b, 64 - kMaxCoarseTune, 64 + kMaxCoarseTune);
                fluid_synth_cc(synth_, ch, a, b);
            } else if (a < 128) {
                fluid_synth_cc(synth_, ch, a, b);
            }
            break;
        case SynthEvent::Kind::PitchBend:
            fluid_synth_pitch_bend(synth_, ch, std::min(a, 16383));
            break;
    }
}

void SynthStream::ApplyFirstPending(int lead) {
    Apply(pending_[pendingHead_], lead);
    pendingHead_ = (pendingHead_ + 1) % pending_.size();
    --pendingCount_;
}

void SynthStream::Drain(std::int64_t start) {
    TimedEvent t;
    while (pendingCount_ < pending_.size() && queue_.Pop(t)) {
        // An event for a frame already rendered sounds at the start of this block.
        if (t.frame < start) t.frame = start;
        // Stable insertion from the back: events arrive mostly in order.
        const std::size_t cap = pending_.size();
        std::size_t pos = pendingCount_;
        while (pos > 0) {
            const TimedEvent& prev = pending_[(pendingHead_ + pos - 1) % cap];
            if (prev.frame <= t.frame) break;
            pending_[(pendingHead_ + pos) % cap] = prev;
            --pos;
        }
        pending_[(pendingHead_ + pos) % cap] = t;
        ++pendingCount_;
    }
    queue_.PublishConsumed();
}

void SynthStream::ApplyDue(std::int64_t engineFrameNow) {
    if (!Built()) return;
    const std::int64_t now = lastPullRealtime_ ? engineFrameNow : rendered_.load(std::memory_order_relaxed);
    Drain(now);
    while (pendingCount_ > 0 && pending_[pendingHead_].frame <= now) ApplyFirstPending();
    // Every due event queued before the offered list has been applied.
    TakeOfferedFonts();
    RetireReplacedFonts();
    PublishVoices();
}

void SynthStream::RenderSynth(float* out, std::size_t frames) {
    if (frames == 0) return;
    if (buffered_ == 0 && fluid_synth_get_active_voice_count(synth_) == 0) {
        std::fill(out, out + frames * 2, 0.0f);
        return;
    }
    silent_ = false;
    fluid_synth_write_float(synth_, static_cast<int>(frames), out, 0, 2, out, 1, 2);
    if (frames <= buffered_) {
        buffered_ -= frames;
    } else {
        const std::size_t fresh = frames - buffered_;
        buffered_ = (kFluidBlock - fresh % kFluidBlock) % kFluidBlock;
    }
}

std::size_t SynthStream::Generate(float* out, std::size_t frames, const RenderContext& ctx) {
    lastPullUs_.store(clock::MonotonicUs(), std::memory_order_relaxed);
    lastPullRealtime_ = ctx.Realtime();
    if (!Built()) {
        // A live pull cannot wait: silence, and the events wait in the queue.
        if (ctx.Realtime() || build_.load(std::memory_order_acquire) == kFailed) {
            std::fill(out, out + frames * 2, 0.0f);
            silentChunk = Chain().empty();
            return frames;
        }
        WaitForBuild();
        if (!Built()) {
            std::fill(out, out + frames * 2, 0.0f);
            silentChunk = Chain().empty();
            return frames;
        }
    }
    const std::int64_t start = ctx.Realtime() ? ctx.engineFrame : rendered_.load(std::memory_order_relaxed);
    const bool scale = ctx.Realtime() && ctx.engineRate != 0 && ctx.engineRate != rate;
    // Offset of a frame stamp from the start of this chunk, in the stream's frames.
    auto offsetOf = [&](std::int64_t frame) {
        const std::int64_t d = frame - start;
        return scale ? d * static_cast<std::int64_t>(rate) / static_cast<std::int64_t>(ctx.engineRate) : d;
    };
    renderingOffline_ = !ctx.Realtime();
    Drain(start);
    silent_ = true;
    const std::size_t cap = pending_.size();
    constexpr auto kBlock = static_cast<std::int64_t>(kFluidBlock);
    constexpr std::int64_t kHalfBlock = kBlock / 2;
    // Applies the pending events (in frame order) whose offset is below `end`, as
    // at the offset `at`; then every due event queued before an offered font list
    // has been applied, and the list takes over.
    auto applyBelow = [&](std::int64_t end, std::int64_t at) {
        while (pendingCount_ > 0) {
            const std::int64_t off = offsetOf(pending_[pendingHead_].frame);
            if (off >= end) break;
            ApplyFirstPending(static_cast<int>(std::clamp<std::int64_t>(off - at, 0, kBlock - 1)));
        }
        TakeOfferedFonts();
    };
    auto isNoteOn = [](const TimedEvent& t) {
        return t.event.kind == SynthEvent::Kind::NoteOn && t.event.b != 0 && t.event.a <= 127;
    };
    // The offset of the last note-on pending below `end`, and of the first at or
    // after it (-1: none; the search ends past `horizon`).
    auto noteOns = [&](std::int64_t end, std::int64_t horizon) {
        std::pair<std::int64_t, std::int64_t> found{-1, -1};
        for (std::size_t k = 0; k < pendingCount_; ++k) {
            const TimedEvent& t = pending_[(pendingHead_ + k) % cap];
            const std::int64_t off = offsetOf(t.frame);
            if (off >= horizon) break;
            if (!isNoteOn(t)) continue;
            if (off < end) {
                found.first = off;
            } else {
                found.second = off;
                break;
            }
        }
        return found;
    };
    auto idle = [&] { return buffered_ == 0 && fluid_synth_get_active_voice_count(synth_) == 0; };
    std::size_t done = 0;
    while (done < frames) {
        const auto at = static_cast<std::int64_t>(done);
        std::size_t limit = frames;
        if (buffered_ > 0) {
            // Between two grid points: the frames FluidSynth has rendered ahead go out first.
            limit = std::min(frames, done + buffered_);
        } else {
            if (idle()) {
                // Nothing sounds, so the grid can start anywhere: events take effect at their own frame.
                applyBelow(at + 1, at);
                if (idle() && pendingCount_ > 0) {
                    const std::int64_t off = offsetOf(pending_[pendingHead_].frame);
                    if (off < static_cast<std::int64_t>(frames)) limit = static_cast<std::size_t>(off);
                }
            }
            if (!idle()) {
                // On a grid point: the notes due inside the coming block start now, with
                // a lead up to their frames, and the events before them with them; any
                // other event takes effect at the grid point nearest to its frame (at most
                // half a block early or late).
                const std::int64_t horizon = static_cast<std::int64_t>(frames) + kBlock;
                // (Applying takes nothing at or beyond the coming block, so the first
                // note after it stays the same.)
                const auto [lastNote, nextNote] = noteOns(at + kBlock, horizon);
                applyBelow(std::max(at + kHalfBlock, lastNote + 1), at);
                // The next stop: the grid point at which the next event or note is due.
                std::int64_t next = std::numeric_limits<std::int64_t>::max();
                if (pendingCount_ > 0) {
                    const std::int64_t ahead = offsetOf(pending_[pendingHead_].frame) - at - (kHalfBlock - 1);
                    next = at + (ahead + kBlock - 1) / kBlock * kBlock;
                    if (nextNote >= 0) next = std::min(next, at + (nextNote - at) / kBlock * kBlock);
                }
                if (next < static_cast<std::int64_t>(frames)) limit = static_cast<std::size_t>(next);
            }
        }
        RenderSynth(out + done * 2, limit - done);
        done = limit;
    }
    rendered_.fetch_add(static_cast<std::int64_t>(frames), std::memory_order_release);
    renderingOffline_ = false;
    RetireReplacedFonts();
    PublishVoices();
    silentChunk = silent_ && Chain().empty();
    return frames;
}

}  // namespace mvr::audio::core
