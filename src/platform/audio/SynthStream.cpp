#include "platform/audio/SynthStream.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstring>

#include "platform/time/Clock.h"

namespace mvr::audio::core {

namespace {

constexpr std::size_t kQueueCapacity = 1024;
constexpr std::size_t kPendingCapacity = 1024;
constexpr std::size_t kFluidBlock = 64;  // FluidSynth renders in blocks of this many frames

struct PresetRef {
    const SoundFontData* data;
    int index;
    double rate;  // the synthesizer's sample rate
};

}  // namespace

// A font as one stream's synthesizer sees it: a FluidSynth font whose presets
// start their voices from the shared SoundFontData.
struct SynthStream::Proxy {
    FontObject* owner = nullptr;
    const SoundFontData* data = nullptr;
    std::string name;
    fluid_sfont_t* sfont = nullptr;
    int sfontId = -1;
    std::vector<fluid_preset_t*> presets;
    std::vector<PresetRef> refs;
    std::size_t iter = 0;
};

struct ProxyCallbacks {
    using Proxy = SynthStream::Proxy;
    static Proxy* Of(fluid_sfont_t* s) { return static_cast<Proxy*>(fluid_sfont_get_data(s)); }
    static const PresetRef* RefOf(fluid_preset_t* p) { return static_cast<const PresetRef*>(fluid_preset_get_data(p)); }

    static const char* Name(fluid_sfont_t* s) { return Of(s)->name.c_str(); }
    static fluid_preset_t* GetPreset(fluid_sfont_t* s, int bank, int program) {
        Proxy* p = Of(s);
        const int i = p->data->Find(bank, program);
        return i < 0 ? nullptr : p->presets[static_cast<std::size_t>(i)];
    }
    static void IterStart(fluid_sfont_t* s) { Of(s)->iter = 0; }
    static fluid_preset_t* IterNext(fluid_sfont_t* s) {
        Proxy* p = Of(s);
        return p->iter < p->presets.size() ? p->presets[p->iter++] : nullptr;
    }
    static int Free(fluid_sfont_t* s) {
        Delete(Of(s));
        return 0;
    }
    static void Delete(Proxy* p) {
        for (fluid_preset_t* pr : p->presets) delete_fluid_preset(pr);
        delete_fluid_sfont(p->sfont);
        delete p;
    }
    static const char* PresetName(fluid_preset_t* p) {
        const PresetRef* r = RefOf(p);
        return r->data->Presets()[static_cast<std::size_t>(r->index)].name.c_str();
    }
    static int PresetBank(fluid_preset_t* p) {
        const PresetRef* r = RefOf(p);
        return r->data->Presets()[static_cast<std::size_t>(r->index)].bank;
    }
    static int PresetNum(fluid_preset_t* p) {
        const PresetRef* r = RefOf(p);
        return r->data->Presets()[static_cast<std::size_t>(r->index)].program;
    }
    static int PresetNoteOn(fluid_preset_t* p, fluid_synth_t* synth, int chan, int key, int vel) {
        const PresetRef* r = RefOf(p);
        return r->data->NoteOn(r->index, synth, chan, key, vel, r->rate);
    }
    static void PresetFree(fluid_preset_t* p) { delete_fluid_preset(p); }
};

SynthStream::SynthStream(int midiChannels, std::uint32_t rate, std::uint32_t flags)
    : Channel(ChannelKind::SynthStream, rate, 2, flags), queue_(kQueueCapacity), pending_(kPendingCapacity),
      channels_(static_cast<std::size_t>(midiChannels)) {
    fonts_.reserve(16);
}

std::unique_ptr<SynthStream> SynthStream::Create(int midiChannels, std::uint32_t rate, std::uint32_t flags, int voices) {
    std::unique_ptr<SynthStream> s(new SynthStream(midiChannels, rate, flags));
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr) return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", static_cast<double>(rate));
    fluid_settings_setint(settings, "synth.polyphony", std::clamp(voices, 1, 4096));
    fluid_settings_setint(settings, "synth.midi-channels", ((midiChannels + 15) / 16) * 16);
    fluid_settings_setint(settings, "synth.audio-channels", 1);
    fluid_settings_setint(settings, "synth.audio-groups", 1);
    fluid_settings_setint(settings, "synth.effects-groups", 1);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    // Every call on this synthesizer is made under the stream's render lock.
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setint(settings, "synth.drums-channel.active", 0);
    fluid_settings_setint(settings, "synth.verbose", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr) {
        delete_fluid_settings(settings);
        return nullptr;
    }
    s->settings_ = settings;
    s->synth_ = synth;
    for (int ch = 0; ch < midiChannels; ++ch) fluid_synth_set_channel_type(synth, ch, CHANNEL_TYPE_MELODIC);
    // Sixteen channels and more follow General MIDI: the tenth plays drum kits.
    if (midiChannels >= 10) {
        s->channels_[9].drums = true;
        fluid_synth_set_channel_type(synth, 9, CHANNEL_TYPE_DRUM);
    }
    s->state.store(static_cast<int>(audio::ChannelState::Playing));
    return s;
}

SynthStream::~SynthStream() {
    // The synthesizer frees its fonts (the proxies) itself.
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
}

std::vector<FontObject*> SynthStream::FontsHeld() const {
    std::vector<FontObject*> out;
    for (const Proxy* p : proxies_) out.push_back(p->owner);
    return out;
}

SynthStream::Proxy* SynthStream::ProxyFor(FontObject* font) {
    for (Proxy* p : proxies_)
        if (p->owner == font) return p;
    auto* p = new Proxy();
    p->owner = font;
    p->data = font->data.get();
    p->name = font->path;
    const auto& presets = p->data->Presets();
    p->refs.reserve(presets.size());
    for (std::size_t i = 0; i < presets.size(); ++i) p->refs.push_back(PresetRef{p->data, static_cast<int>(i), static_cast<double>(rate)});
    p->sfont = new_fluid_sfont(&ProxyCallbacks::Name, &ProxyCallbacks::GetPreset, &ProxyCallbacks::IterStart,
                               &ProxyCallbacks::IterNext, &ProxyCallbacks::Free);
    if (p->sfont == nullptr) {
        delete p;
        return nullptr;
    }
    fluid_sfont_set_data(p->sfont, p);
    for (std::size_t i = 0; i < presets.size(); ++i) {
        fluid_preset_t* pr = new_fluid_preset(p->sfont, &ProxyCallbacks::PresetName, &ProxyCallbacks::PresetBank,
                                              &ProxyCallbacks::PresetNum, &ProxyCallbacks::PresetNoteOn,
                                              &ProxyCallbacks::PresetFree);
        if (pr == nullptr) {
            ProxyCallbacks::Delete(p);
            return nullptr;
        }
        fluid_preset_set_data(pr, &p->refs[i]);
        p->presets.push_back(pr);
    }
    p->sfontId = fluid_synth_add_sfont(synth_, p->sfont);
    if (p->sfontId == FLUID_FAILED) {
        ProxyCallbacks::Delete(p);
        return nullptr;
    }
    proxies_.push_back(p);
    font->users.push_back(this);
    return p;
}

void SynthStream::SetFonts(const std::vector<std::pair<FontObject*, FontEntry>>& entries) {
    std::vector<ListEntry> list;
    list.reserve(entries.size());
    for (const auto& [font, entry] : entries) {
        Proxy* p = ProxyFor(font);
        if (p != nullptr) list.push_back(ListEntry{font, p, entry.preset, entry.bank});
    }
    fonts_ = std::move(list);
    for (int ch = 0; ch < MidiChannels(); ++ch) Resolve(ch, true);
}

void SynthStream::DropFont(FontObject* font) {
    fonts_.erase(std::remove_if(fonts_.begin(), fonts_.end(), [font](const ListEntry& e) { return e.font == font; }),
                 fonts_.end());
    auto it = std::find_if(proxies_.begin(), proxies_.end(), [font](const Proxy* p) { return p->owner == font; });
    if (it != proxies_.end()) {
        Proxy* p = *it;
        proxies_.erase(it);
        // Voices of the font's samples must not outlive it.
        fluid_synth_all_sounds_off(synth_, -1);
        fluid_synth_remove_sfont(synth_, p->sfont);
        ProxyCallbacks::Delete(p);
    }
    auto& users = font->users;
    users.erase(std::remove(users.begin(), users.end(), this), users.end());
    for (int ch = 0; ch < MidiChannels(); ++ch) Resolve(ch, true);
}

int SynthStream::ActiveVoices() const { return fluid_synth_get_active_voice_count(synth_); }

void SynthStream::Resolve(int chan, bool force) {
    MidiState& cs = channels_[static_cast<std::size_t>(chan)];
    const int base = cs.drums ? 128 : 0;
    const Proxy* pick = nullptr;
    int index = -1;
    auto tryFind = [&](const ListEntry& e, int bank, int program) {
        if (pick != nullptr || bank < 0) return;
        const int i = e.proxy->data->Find(bank, program);
        if (i >= 0) {
            pick = e.proxy;
            index = i;
        }
    };
    // An earlier entry wins.
    for (const ListEntry& e : fonts_) {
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
    for (const ListEntry& e : fonts_) {
        if (pick != nullptr) break;
        if (e.preset < 0 || e.preset == cs.program) tryFind(e, base, cs.program);
    }
    if (cs.drums)
        for (const ListEntry& e : fonts_) {
            if (pick != nullptr) break;
            if (e.preset < 0) tryFind(e, 128, 0);
        }
    if (!force && pick == cs.selProxy && index == cs.selIndex) return;
    cs.selProxy = pick;
    cs.selIndex = index;
    if (pick == nullptr) {
        fluid_synth_unset_program(synth_, chan);
        return;
    }
    const auto& preset = pick->data->Presets()[static_cast<std::size_t>(index)];
    fluid_synth_program_select(synth_, chan, pick->sfontId, preset.bank, preset.program);
}

void SynthStream::Apply(const SynthEvent& e) {
    const int ch = e.channel;
    if (ch >= MidiChannels()) return;
    MidiState& cs = channels_[static_cast<std::size_t>(ch)];
    const int a = e.a;
    const int b = std::min<int>(e.b, 127);
    switch (e.kind) {
        case SynthEvent::Kind::NoteOn:
            if (a > 127) return;
            if (b == 0)
                fluid_synth_noteoff(synth_, ch, a);
            else
                fluid_synth_noteon(synth_, ch, a, b);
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
            } else if (a < 128) {
                fluid_synth_cc(synth_, ch, a, b);
            }
            break;
        case SynthEvent::Kind::PitchBend:
            fluid_synth_pitch_bend(synth_, ch, std::min(a, 16383));
            break;
    }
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
    const std::int64_t now = lastPullRealtime_ ? engineFrameNow : rendered_.load(std::memory_order_relaxed);
    Drain(now);
    while (pendingCount_ > 0 && pending_[pendingHead_].frame <= now) {
        Apply(pending_[pendingHead_].event);
        pendingHead_ = (pendingHead_ + 1) % pending_.size();
        --pendingCount_;
    }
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
    const std::int64_t start = ctx.Realtime() ? ctx.engineFrame : rendered_.load(std::memory_order_relaxed);
    const bool scale = ctx.Realtime() && ctx.engineRate != 0 && ctx.engineRate != rate;
    // Offset of a frame stamp from the start of this chunk, in the stream's frames.
    auto offsetOf = [&](std::int64_t frame) {
        const std::int64_t d = frame - start;
        return scale ? d * static_cast<std::int64_t>(rate) / static_cast<std::int64_t>(ctx.engineRate) : d;
    };
    Drain(start);
    silent_ = true;
    const std::size_t cap = pending_.size();
    // Applies the pending events (in frame order) while `due` holds for the offset of the next.
    auto applyWhile = [&](auto due) {
        while (pendingCount_ > 0 && due(offsetOf(pending_[pendingHead_].frame))) {
            Apply(pending_[pendingHead_].event);
            pendingHead_ = (pendingHead_ + 1) % cap;
            --pendingCount_;
        }
    };
    auto idle = [&] { return buffered_ == 0 && fluid_synth_get_active_voice_count(synth_) == 0; };
    constexpr auto kBlock = static_cast<std::int64_t>(kFluidBlock);
    constexpr std::int64_t kHalfBlock = kBlock / 2;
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
                applyWhile([&](std::int64_t off) { return off <= at; });
                if (idle() && pendingCount_ > 0) {
                    const std::int64_t off = offsetOf(pending_[pendingHead_].frame);
                    if (off < static_cast<std::int64_t>(frames)) limit = static_cast<std::size_t>(off);
                }
            }
            if (!idle()) {
                // On a grid point: an event takes effect at the grid point nearest to its frame
                // (at most half a block early or late), so the next stop is that grid point.
                applyWhile([&](std::int64_t off) { return off < at + kHalfBlock; });
                if (pendingCount_ > 0) {
                    const std::int64_t ahead = offsetOf(pending_[pendingHead_].frame) - at - (kHalfBlock - 1);
                    const std::int64_t grid = at + (ahead + kBlock - 1) / kBlock * kBlock;
                    if (grid < static_cast<std::int64_t>(frames)) limit = static_cast<std::size_t>(grid);
                }
            }
        }
        RenderSynth(out + done * 2, limit - done);
        done = limit;
    }
    rendered_.fetch_add(static_cast<std::int64_t>(frames), std::memory_order_release);
    silentChunk = silent_ && chain.empty();
    return frames;
}

}  // namespace mvr::audio::core
