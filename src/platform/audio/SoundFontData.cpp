#include "platform/audio/SoundFontData.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/audio/RenderPool.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/PathUtil.h"
#include "platform/files/RiffParserClass.h"

namespace mvr::audio {

namespace {

// Silent frames kept before the first and after the last sample, so that
// interpolation reading around a sample's ends stays inside the buffer.
constexpr std::size_t kMargin = 64;

// Silent frames before each sample (SoundFontData::SampleInfo::lead).
constexpr std::uint32_t kSampleLead = 256;
// The bytes of sample data one read task takes on.
constexpr std::size_t kReadPiece = std::size_t{2} << 20;

// SoundFont 2 generator numbers the reader treats specially.
constexpr int kGenStartOffset = 0, kGenEndOffset = 1, kGenStartLoopOffset = 2, kGenEndLoopOffset = 3,
              kGenStartCoarseOffset = 4, kGenModLfoToPitch = 5, kGenVibLfoToPitch = 6, kGenModEnvToPitch = 7,
              kGenEndCoarseOffset = 12, kGenInstrument = 41, kGenKeyRange = 43, kGenVelRange = 44,
              kGenStartLoopCoarseOffset = 45, kGenKeyNum = 46, kGenVelocity = 47, kGenAttenuation = 48,
              kGenEndLoopCoarseOffset = 50, kGenCoarseTune = 51, kGenFineTune = 52, kGenSampleId = 53,
              kGenSampleModes = 54, kGenScaleTuning = 56, kGenExclusiveClass = 57, kGenOverridingRootKey = 58,
              kGenCount = 61;

// Attenuation amounts count at 0.4 of their face value, as on the sound cards the
// format was made for (and as FluidSynth's own reader takes them).
constexpr float kAttenuationScale = 0.4f;

// A zone keeps at most this many modulators (as many as a FluidSynth voice takes).
constexpr std::size_t kMaxZoneMods = 64;

// Samples shorter than this are not played: FluidSynth's interpolation reads up to
// three frames around the one it plays and counts back from the last frame, which
// on a sample of one or two frames runs far past its end.
constexpr std::uint32_t kMinSampleFrames = 8;

// What a voice may demand of FluidSynth's sample reader. A looped voice whose step
// through the sample (frames per output frame) is many times its loop length makes
// FluidSynth go round the loop that many times for every output frame; a step
// beyond any sample's length only plays noise. A voice over the first limit plays
// its sample once, unlooped; a voice over the second is not started.
constexpr double kMaxLoopPassesPerFrame = 16.0;
constexpr double kMaxStep = 65536.0;

bool IsUnusedGen(int g) {
    return g == 14 || g == 18 || g == 19 || g == 20 || g == 42 || g == 49 || g == 55 || g == 59 || g >= 60;
}

// Generators that only instruments may carry (sample offsets and sample-bound
// settings); a preset zone that has them is read without them.
bool IsInstrumentOnlyGen(int g) {
    switch (g) {
        case kGenStartOffset: case kGenEndOffset: case kGenStartLoopOffset: case kGenEndLoopOffset:
        case kGenStartCoarseOffset: case kGenEndCoarseOffset: case kGenStartLoopCoarseOffset:
        case kGenKeyNum: case kGenVelocity: case kGenEndLoopCoarseOffset: case kGenSampleModes:
        case kGenExclusiveClass: case kGenOverridingRootKey:
            return true;
        default:
            return false;
    }
}

// The range of a generator's amount (SoundFont 2.04, section 8.1.3); false for the
// sample offsets, which have none of their own (FluidSynth keeps the points they
// move inside the sample). Key number, velocity and root key also take -1: "none".
bool GenRange(int g, float& lo, float& hi) {
    struct R { std::int16_t lo, hi; };
    static constexpr R kNone{0, -1};
    static constexpr R kRanges[kGenCount] = {
        kNone, kNone, kNone, kNone, kNone,              // 0..4 sample offsets
        {-12000, 12000}, {-12000, 12000}, {-12000, 12000},  // 5..7 LFO and envelope to pitch
        {1500, 13500}, {0, 960},                        // 8, 9 filter cutoff and resonance
        {-12000, 12000}, {-12000, 12000},               // 10, 11 LFO and envelope to cutoff
        kNone,                                          // 12 end coarse offset
        {-960, 960},                                    // 13 LFO to volume
        kNone,                                          // 14 unused
        {0, 1000}, {0, 1000}, {-500, 500},              // 15..17 chorus, reverb, pan
        kNone, kNone, kNone,                            // 18..20 unused
        {-12000, 5000}, {-16000, 4500},                 // 21, 22 modulation LFO delay and frequency
        {-12000, 5000}, {-16000, 4500},                 // 23, 24 vibrato LFO delay and frequency
        {-12000, 5000}, {-12000, 8000}, {-12000, 5000}, {-12000, 8000}, {0, 1000}, {-12000, 8000},  // 25..30
        {-1200, 1200}, {-1200, 1200},                   // 31, 32 key to modulation envelope
        {-12000, 5000}, {-12000, 8000}, {-12000, 5000}, {-12000, 8000}, {0, 1440}, {-12000, 8000},  // 33..38
        {-1200, 1200}, {-1200, 1200},                   // 39, 40 key to volume envelope
        kNone, kNone, kNone, kNone, kNone,              // 41..45 instrument, reserved, ranges, offset
        {-1, 127}, {-1, 127},                           // 46, 47 key number, velocity
        {0, 1440},                                      // 48 attenuation
        kNone, kNone,                                   // 49 reserved, 50 offset
        {-120, 120}, {-99, 99},                         // 51, 52 coarse and fine tune
        kNone, {0, 3}, kNone, {0, 1200}, {0, 127}, {-1, 127},  // 53..58
        kNone, kNone,                                   // 59, 60
    };
    if (g < 0 || g >= kGenCount || kRanges[g].lo > kRanges[g].hi) return false;
    lo = kRanges[g].lo;
    hi = kRanges[g].hi;
    return true;
}

// Limits an amount read from a zone. Instrument amounts are absolute; preset
// amounts are added to them, so they may span the range in either direction.
float LimitGen(int g, float value, bool presetLevel) {
    float lo, hi;
    if (!GenRange(g, lo, hi)) return value;
    if (presetLevel) {
        hi = hi - lo;
        lo = -hi;
    }
    return std::clamp(value, lo, hi);
}

// Generators a modulator may drive while a voice sounds. Sample offsets, sample
// modes, key, velocity, tuning scale, root key and exclusive class are read when
// the voice starts (FluidSynth would move the sample points of a sounding voice);
// the structural ones are no amounts at all.
bool IsModulatableGen(int g) {
    if (g < 0 || g >= kGenCount || IsUnusedGen(g)) return false;
    switch (g) {
        case kGenInstrument: case kGenKeyRange: case kGenVelRange: case kGenSampleId:
        case kGenScaleTuning:
            return false;
        default:
            return !IsInstrumentOnlyGen(g);
    }
}

// The cents a modulator on this generator can move the pitch by, per unit of its
// amount.
float PitchCentsPerUnit(int g) {
    switch (g) {
        case kGenModLfoToPitch: case kGenVibLfoToPitch: case kGenModEnvToPitch: case kGenFineTune:
            return 1.0f;
        case kGenCoarseTune:
            return 100.0f;
        default:
            return 0.0f;
    }
}

// Raw preset-data records.
using PresetHeader = SoundFontData::PresetHeader;
struct Bag { std::uint16_t gen, mod; };
struct ModRec { std::uint16_t src, dest; std::int16_t amount; std::uint16_t amountSrc, transform; };
struct GenRec { std::uint16_t oper; std::uint16_t amount; };
struct InstHeader { std::string name; std::uint16_t bag; };
struct SampleHeader {
    std::uint32_t start, end, loopStart, loopEnd, rate;
    std::uint8_t pitch;
    std::int8_t correction;
    std::uint16_t type;
};

std::string FixedName(io::BinaryReader& r, int n) {
    std::string raw = r.ReadBytes(n);
    const auto nul = raw.find('\0');
    if (nul != std::string::npos) raw.resize(nul);
    return raw;
}

// A table of fixed-size records: false when its size is not a whole number of
// records or it holds fewer than `minCount`.
template <class T, class F>
bool DecodeTable(const std::string& body, std::size_t recSize, std::size_t minCount, std::vector<T>& out, F read) {
    if (body.size() % recSize != 0 || body.size() / recSize < minCount) return false;
    io::BinaryReader r(body);
    const std::size_t n = body.size() / recSize;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(read(r));
    return r.Ok();
}

// One 38-byte preset header: name, preset number, bank, first bag, and three
// 32-bit fields (library, genre, morphology) nothing uses.
PresetHeader ReadPresetHeader(io::BinaryReader& r) {
    PresetHeader p;
    p.name = FixedName(r, 20);
    p.program = r.ReadUInt16();
    p.bank = r.ReadUInt16();
    p.bag = r.ReadUInt16();
    r.ReadUInt32();
    r.ReadUInt32();
    r.ReadUInt32();
    return p;
}
constexpr std::size_t kPresetHeaderBytes = 38;
// The longest title the format allows.
constexpr std::int32_t kMaxTitleBytes = 256;

// Converts the flags of a SoundFont modulator source into FluidSynth's; -1 for a
// curve type FluidSynth does not have.
int SourceFlags(std::uint16_t src) {
    const int curve = src >> 10;
    if (curve > 3) return -1;
    int flags = ((src >> 7) & 1) ? FLUID_MOD_CC : FLUID_MOD_GC;
    if ((src >> 8) & 1) flags |= FLUID_MOD_NEGATIVE;
    if ((src >> 9) & 1) flags |= FLUID_MOD_BIPOLAR;
    flags |= curve * 4;  // linear, concave, convex, switch
    return flags;
}

// Whether a modulator source names a controller that may drive a sound
// (SoundFont 2.04, section 8.2.1): of the MIDI controllers not bank select, data
// entry, the (N)RPN selectors nor the channel mode messages; of the others none,
// velocity, key, poly and channel pressure, pitch wheel and its sensitivity.
bool ValidSource(std::uint16_t src) {
    const int index = src & 0x7F;
    if ((src >> 7) & 1)
        return index != 0 && index != 6 && index != 32 && index != 38 && (index < 98 || index > 101) && index < 120;
    return index == FLUID_MOD_NONE || index == FLUID_MOD_VELOCITY || index == FLUID_MOD_KEY ||
           index == FLUID_MOD_KEYPRESSURE || index == FLUID_MOD_CHANNELPRESSURE || index == FLUID_MOD_PITCHWHEEL ||
           index == FLUID_MOD_PITCHWHEELSENS;
}

bool IsNoSource(std::uint16_t src) { return ((src >> 7) & 1) == 0 && (src & 0x7F) == FLUID_MOD_NONE; }

// A FluidSynth modulator for a record; nullptr for one that cannot act: a linked
// or unknown destination or one read only when a voice starts, a transform other
// than the linear one, an unknown curve or controller, or no primary source (its
// output would always be 0).
fluid_mod_t* MakeMod(const ModRec& m) {
    if (m.transform != 0 || !IsModulatableGen(m.dest)) return nullptr;
    if (!ValidSource(m.src) || !ValidSource(m.amountSrc) || IsNoSource(m.src)) return nullptr;
    const int f1 = SourceFlags(m.src);
    const int f2 = SourceFlags(m.amountSrc);
    if (f1 < 0 || f2 < 0) return nullptr;
    fluid_mod_t* mod = new_fluid_mod();
    if (mod == nullptr) return nullptr;
    fluid_mod_set_source1(mod, m.src & 0x7F, f1);
    fluid_mod_set_source2(mod, m.amountSrc & 0x7F, f2);
    fluid_mod_set_dest(mod, m.dest);
    fluid_mod_set_amount(mod, m.amount);
    return mod;
}

bool Identical(const fluid_mod_t* m, const std::vector<SoundFontData::Mod>& list) {
    for (const auto& other : list)
        if (fluid_mod_test_identity(m, other.get())) return true;
    return false;
}

bool InRange(const SoundFontData::Zone& z, int key, int vel) {
    return key >= z.keyLo && key <= z.keyHi && vel >= z.velLo && vel <= z.velHi;
}

std::uint64_t GenMask(const SoundFontData::Zone& z) {
    std::uint64_t mask = 0;
    for (const auto& g : z.gens) mask |= std::uint64_t{1} << g.type;
    return mask;
}

}  // namespace

// Reads the RIFF structure and the preset tables into a SoundFontData.
class SoundFontReader {
public:
    explicit SoundFontReader(io::RiffParserClass& riff) : riff_(riff) {}

    std::unique_ptr<SoundFontData> Run(std::string* error) {
        font_.reset(new SoundFontData());
        if (!Walk() || !ParsePresetData() || !LayOutSamples() || !FillSamples()) {
            if (error) *error = error_;
            return nullptr;
        }
        return std::move(font_);
    }

    // The same in two stages: everything but the sample data (its place is made),
    // handed to `ready` with the samples still to come; then the samples, after
    // which the font says so. `ready` gets nullptr when the first stage fails.
    void RunInStages(const std::function<void(std::shared_ptr<SoundFontData>)>& ready) {
        font_.reset(new SoundFontData());
        if (!Walk() || !ParsePresetData() || !LayOutSamples()) {
            ready(nullptr);
            return;
        }
        std::shared_ptr<SoundFontData> font(std::move(font_));
        font->samplesReady_.store(false, std::memory_order_release);
        ready(font);
        // A font whose data proves unreadable now plays the samples set up before
        // the failure (a sample is set up only once read whole).
        fill_ = font.get();
        FillSamples();
        font->samplesReady_.store(true, std::memory_order_release);
        font->samplesReady_.notify_all();
    }

private:
    bool Fail(const char* why) {
        error_ = why;
        return false;
    }

    // The chunks the synthesizer reads lie in the three lists directly inside the
    // outermost RIFF form: the title in INFO, the samples in sdta, the preset
    // tables in pdta (the first chunk of each name counts).
    bool Walk() {
        riff_.ParseFile();
        if (riff_.LastChunkIndex() < 0 || riff_.Chunk(0).Id() != "RIFF" || riff_.Chunk(0).Type() != "sfbk")
            return Fail("not a SoundFont 2 file");
        for (std::int32_t i = 1; i <= riff_.LastChunkIndex(); ++i) {
            const io::RiffChunk& c = riff_.Chunk(i);
            if (c.Level != 1) continue;
            const io::RiffChunk& list = riff_.Chunk(c.OwnerChunkI);
            if (list.Id() != "LIST" || list.OwnerChunkI != 0) continue;
            if (list.Type() == "INFO" && c.Id() == "INAM" && !haveName_ && !c.Truncated() &&
                c.DataSize <= kMaxTitleBytes) {
                std::string name;
                riff_.ReadData(i, name, -1);
                const auto nul = name.find('\0');
                if (nul != std::string::npos) name.resize(nul);
                font_->name_ = name;
                haveName_ = true;
            } else if (list.Type() == "sdta" && c.Id() == "smpl" && !haveSmpl_) {
                if (c.Truncated()) return Fail("sample data cut short");
                smplAt_ = c.DataPos;
                smplSize_ = static_cast<std::uint64_t>(c.DataSize);
                haveSmpl_ = true;
            } else if (list.Type() == "pdta" && Sub(std::string(c.Id()).c_str()) == nullptr) {
                if (c.Truncated()) return Fail("preset data cut short");
                std::string body;
                riff_.ReadData(i, body, -1);
                if (body.size() != static_cast<std::size_t>(c.DataSize)) return Fail("preset data unreadable");
                pdta_.emplace_back(std::string(c.Id()), std::move(body));
                havePdta_ = true;
            }
        }
        if (!havePdta_) return Fail("no preset data");
        if (!haveSmpl_) return Fail("no sample data");
        return true;
    }

    const std::string* Sub(const char* id) const {
        for (const auto& [name, body] : pdta_)
            if (name == id) return &body;
        return nullptr;
    }

    template <class T, class F>
    bool Records(const char* id, std::size_t recSize, std::size_t minCount, std::vector<T>& out, F read) {
        const std::string* body = Sub(id);
        if (body == nullptr) return Fail("a preset table is missing");
        return DecodeTable(*body, recSize, minCount, out, read) || Fail("a preset table is damaged");
    }

    bool ParsePresetData() {
        std::vector<PresetHeader> phdr;
        std::vector<Bag> pbag, ibag;
        std::vector<ModRec> pmod, imod;
        std::vector<GenRec> pgen, igen;
        std::vector<InstHeader> inst;
        std::vector<SampleHeader> shdr;
        auto readBag = [](io::BinaryReader& r) { Bag b; b.gen = r.ReadUInt16(); b.mod = r.ReadUInt16(); return b; };
        auto readMod = [](io::BinaryReader& r) {
            ModRec m;
            m.src = r.ReadUInt16();
            m.dest = r.ReadUInt16();
            m.amount = r.ReadInt16();
            m.amountSrc = r.ReadUInt16();
            m.transform = r.ReadUInt16();
            return m;
        };
        auto readGen = [](io::BinaryReader& r) { GenRec g; g.oper = r.ReadUInt16(); g.amount = r.ReadUInt16(); return g; };
        if (!Records("phdr", kPresetHeaderBytes, 2, phdr, ReadPresetHeader)) return false;
        if (!Records("pbag", 4, 1, pbag, readBag) || !Records("pmod", 10, 1, pmod, readMod) ||
            !Records("pgen", 4, 1, pgen, readGen) || !Records("ibag", 4, 1, ibag, readBag) ||
            !Records("imod", 10, 1, imod, readMod) || !Records("igen", 4, 1, igen, readGen))
            return false;
        if (!Records("inst", 22, 1, inst, [](io::BinaryReader& r) {
                InstHeader h;
                h.name = FixedName(r, 20);
                h.bag = r.ReadUInt16();
                return h;
            }))
            return false;
        if (!Records("shdr", 46, 1, shdr, [](io::BinaryReader& r) {
                SampleHeader s;
                r.ReadBytes(20);
                s.start = r.ReadUInt32();
                s.end = r.ReadUInt32();
                s.loopStart = r.ReadUInt32();
                s.loopEnd = r.ReadUInt32();
                s.rate = r.ReadUInt32();
                s.pitch = r.ReadByte();
                s.correction = static_cast<std::int8_t>(r.ReadByte());
                r.ReadUInt16();
                s.type = r.ReadUInt16();
                return s;
            }))
            return false;
        shdr_ = std::move(shdr);

        // Instruments first: preset zones point at them.
        const std::size_t instCount = inst.size() - 1;
        font_->instruments_.resize(instCount);
        for (std::size_t i = 0; i < instCount; ++i)
            if (!BuildLayer(inst[i].bag, inst[i + 1].bag, ibag, igen, imod, kGenSampleId, shdr_.size() - 1,
                            font_->instruments_[i]))
                return false;

        struct Entry { SoundFontData::Preset preset; SoundFontData::Layer layer; };
        std::vector<Entry> entries;
        const std::size_t presetCount = phdr.size() - 1;
        entries.reserve(presetCount);
        for (std::size_t i = 0; i < presetCount; ++i) {
            Entry e;
            e.preset.name = phdr[i].name;
            e.preset.bank = phdr[i].bank;
            e.preset.program = phdr[i].program;
            if (!BuildLayer(phdr[i].bag, phdr[i + 1].bag, pbag, pgen, pmod, kGenInstrument, instCount, e.layer))
                return false;
            entries.push_back(std::move(e));
        }
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.preset.bank != b.preset.bank ? a.preset.bank < b.preset.bank : a.preset.program < b.preset.program;
        });
        for (auto& e : entries) {
            if (!font_->presets_.empty() && font_->presets_.back().bank == e.preset.bank &&
                font_->presets_.back().program == e.preset.program)
                continue;
            font_->presets_.push_back(e.preset);
            font_->presetLayers_.push_back(std::move(e.layer));
        }
        return true;
    }

    // Builds the zones of one preset or instrument from its bags [bagFrom, bagTo).
    bool BuildLayer(std::size_t bagFrom, std::size_t bagTo, const std::vector<Bag>& bags,
                    const std::vector<GenRec>& gens, const std::vector<ModRec>& mods, int terminalGen,
                    std::size_t targetCount, SoundFontData::Layer& layer) {
        if (bagFrom > bagTo || bagTo >= bags.size()) return Fail("zone indexes out of range");
        const bool presetLevel = terminalGen == kGenInstrument;
        for (std::size_t b = bagFrom; b < bagTo; ++b) {
            const std::size_t genFrom = bags[b].gen, genTo = bags[b + 1].gen;
            const std::size_t modFrom = bags[b].mod, modTo = bags[b + 1].mod;
            if (genFrom > genTo || genTo > gens.size() || modFrom > modTo || modTo > mods.size())
                return Fail("generator indexes out of range");
            SoundFontData::Zone zone;
            bool ownKeyRange = false, ownVelRange = false, hasTarget = false, targetValid = false;
            int position = 0;  // of the generator in its zone: the ranges must come first
            for (std::size_t g = genFrom; g < genTo; ++g, ++position) {
                const int oper = gens[g].oper;
                const std::uint16_t amount = gens[g].amount;
                if (oper == kGenKeyRange) {
                    if (position != 0) continue;  // only as the zone's first generator
                    zone.keyLo = static_cast<std::uint8_t>(amount & 0xFF);
                    zone.keyHi = static_cast<std::uint8_t>(amount >> 8);
                    ownKeyRange = true;
                } else if (oper == kGenVelRange) {
                    if (position != 0 && !(position == 1 && ownKeyRange)) continue;  // first, or after the key range
                    zone.velLo = static_cast<std::uint8_t>(amount & 0xFF);
                    zone.velHi = static_cast<std::uint8_t>(amount >> 8);
                    ownVelRange = true;
                } else if (oper == terminalGen) {
                    hasTarget = true;
                    targetValid = amount < targetCount;
                    zone.target = amount;
                    break;  // generators after the terminal one are ignored
                } else if (oper == kGenInstrument || oper == kGenSampleId || IsUnusedGen(oper) ||
                           (presetLevel && IsInstrumentOnlyGen(oper))) {
                    continue;
                } else {
                    float value = LimitGen(oper, static_cast<float>(static_cast<std::int16_t>(amount)), presetLevel);
                    if (oper == kGenAttenuation) value *= kAttenuationScale;
                    // A generator given twice keeps its last amount.
                    auto same = std::find_if(zone.gens.begin(), zone.gens.end(),
                                             [oper](const SoundFontData::Gen& e) { return e.type == oper; });
                    if (same != zone.gens.end()) same->value = value;
                    else zone.gens.push_back({static_cast<std::uint8_t>(oper), value});
                }
            }
            // Of identical modulators the last counts.
            for (std::size_t m = modFrom; m < modTo; ++m) {
                SoundFontData::Mod mod(MakeMod(mods[m]));
                if (!mod) continue;
                auto same = std::find_if(zone.mods.begin(), zone.mods.end(), [&mod](const SoundFontData::Mod& e) {
                    return fluid_mod_test_identity(e.get(), mod.get());
                });
                if (same != zone.mods.end()) zone.mods.erase(same);
                if (zone.mods.size() < kMaxZoneMods) zone.mods.push_back(std::move(mod));
            }
            for (const auto& mod : zone.mods)
                zone.pitchModCents += std::fabs(static_cast<float>(fluid_mod_get_amount(mod.get()))) *
                                      PitchCentsPerUnit(fluid_mod_get_dest(mod.get()));
            if (!hasTarget) {
                if (b == bagFrom && !layer.hasGlobal) {
                    layer.hasGlobal = true;
                    layer.global = std::move(zone);
                }
                continue;
            }
            if (!targetValid) continue;
            if (layer.hasGlobal) {
                if (!ownKeyRange) { zone.keyLo = layer.global.keyLo; zone.keyHi = layer.global.keyHi; }
                if (!ownVelRange) { zone.velLo = layer.global.velLo; zone.velHi = layer.global.velHi; }
            }
            layer.zones.push_back(std::move(zone));
        }
        return true;
    }

    // Where every usable sample goes, and the memory for them (not yet touched).
    bool LayOutSamples() {
        count_ = smplSize_ / 2;
        if (count_ == 0) return Fail("no sample data");
        // The usable headers: mono, left, right and linked samples of 16-bit data
        // (not ROM, compressed or unknown kinds), inside the data and long enough.
        std::vector<std::size_t> usable;
        std::uint64_t copied = 0;
        for (std::size_t i = 0; i + 1 < shdr_.size(); ++i) {
            const SampleHeader& h = shdr_[i];
            if ((h.type & ~std::uint16_t{0x000F}) != 0) continue;
            if (h.start >= h.end || h.end > count_ || h.end - h.start < kMinSampleFrames) continue;
            usable.push_back(i);
            copied += h.end - h.start;
        }
        // Each sample gets its own copy after a lead of silence, so that a voice can
        // start a few frames into its block (see SampleInfo::lead). Headers that
        // share their data would multiply it: past twice the data, the samples stay
        // where the file has them, without a lead.
        ownCopies_ = copied <= 2 * count_;
        const std::uint64_t total =
            ownCopies_ ? copied + usable.size() * std::uint64_t{kSampleLead} + 2 * kMargin : count_ + 2 * kMargin;
        auto& samples = font_->samples_;
        if (total > SIZE_MAX / 2 || !samples.Allocate(static_cast<std::size_t>(total)))
            return Fail("sample data too large");
        // Where a sample goes is laid out first; the reads share the render threads.
        placed_.reserve(usable.size());
        std::size_t at = kMargin;
        for (std::size_t i : usable) {
            const SampleHeader& h = shdr_[i];
            if (ownCopies_) {
                placed_.push_back({i, samples.data() + at + kSampleLead, kSampleLead});
                at += kSampleLead + (h.end - h.start);
            } else {
                placed_.push_back({i, samples.data() + kMargin + h.start, 0});
            }
        }
        // Runs of samples of about kReadPiece bytes each, one task per run.
        runStart_.assign(1, 0);
        std::size_t runBytes = 0;
        for (std::size_t k = 0; k < placed_.size(); ++k) {
            const SampleHeader& h = shdr_[placed_[k].header];
            runBytes += std::size_t{h.end - h.start} * 2;
            if (runBytes >= kReadPiece && k + 1 < placed_.size()) {
                runStart_.push_back(k + 1);
                runBytes = 0;
            }
        }
        runStart_.push_back(placed_.size());
        fill_ = font_.get();
        fill_->fluidSamples_.assign(shdr_.size() - 1, nullptr);
        fill_->sampleInfo_.assign(shdr_.size() - 1, SoundFontData::SampleInfo{});
        return true;
    }

    // Reads the samples into their places and sets each one up for FluidSynth.
    bool FillSamples() {
        auto& samples = fill_->samples_;
        auto swapBytes = [](std::int16_t* p, std::size_t n) {
            if constexpr (std::endian::native == std::endian::big) {
                for (std::size_t i = 0; i < n; ++i) {
                    const auto u = static_cast<std::uint16_t>(p[i]);
                    p[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
                }
            }
        };
        std::atomic<bool> unreadable{false};
        if (!ownCopies_) {
            // The data as the file has it, in pieces read side by side.
            const std::size_t bytes = static_cast<std::size_t>(count_) * 2;
            const std::size_t pieces = (bytes + kReadPiece - 1) / kReadPiece;
            auto* base = reinterpret_cast<char*>(samples.data() + kMargin);
            core::RunOnRenderPool(pieces, [&](std::size_t p) {
                const std::size_t from = p * kReadPiece;
                const std::size_t n = std::min(kReadPiece, bytes - from);
                if (!riff_.ReadAtShared(smplAt_ + static_cast<std::int64_t>(from), base + from, n))
                    unreadable.store(true);
            });
            if (unreadable.load()) return Fail("sample data unreadable");
            swapBytes(samples.data() + kMargin, static_cast<std::size_t>(count_));
        }
        auto& out = fill_->fluidSamples_;
        auto& info = fill_->sampleInfo_;
        core::RunOnRenderPool(runStart_.size() - 1, [&](std::size_t r) {
            for (std::size_t k = runStart_[r]; k < runStart_[r + 1] && !unreadable.load(); ++k) {
                const Placed& p = placed_[k];
                const SampleHeader& h = shdr_[p.header];
                const std::uint32_t frames = h.end - h.start;
                if (ownCopies_) {
                    if (!riff_.ReadAtShared(smplAt_ + 2 * static_cast<std::int64_t>(h.start), p.first,
                                            std::size_t{frames} * 2)) {
                        unreadable.store(true);
                        return;
                    }
                    swapBytes(p.first, frames);
                }
                fluid_sample_t* s = new_fluid_sample();
                if (s == nullptr) continue;
                const std::uint32_t rate = (h.rate < 400 || h.rate > 192000) ? 44100 : h.rate;
                fluid_sample_set_sound_data(s, p.first - p.lead, nullptr, p.lead + frames, rate, 0);
                // Loop points inside the sample, in order; one outside it is moved to
                // the sample's start or end.
                std::uint32_t ls = h.loopStart, le = h.loopEnd;
                if (ls > le) std::swap(ls, le);
                ls = (ls < h.start || ls > h.end) ? 0 : ls - h.start;
                le = (le < h.start || le > h.end) ? frames : le - h.start;
                if (ls > le) std::swap(ls, le);
                fluid_sample_set_loop(s, p.lead + ls, p.lead + le);
                const std::uint8_t root = h.pitch > 127 ? 60 : h.pitch;
                fluid_sample_set_pitch(s, root, h.correction);
                fluid_voice_optimize_sample(s);
                out[p.header] = s;
                info[p.header] = SoundFontData::SampleInfo{frames, ls, le, rate, root, h.correction, p.lead};
            }
        });
        if (unreadable.load()) return Fail("sample data unreadable");
        return true;
    }

    struct Placed {
        std::size_t header;
        std::int16_t* first;  // its first frame, after the lead
        std::uint32_t lead;
    };
    std::uint64_t count_ = 0;  // frames of sample data
    bool ownCopies_ = true;
    std::vector<Placed> placed_;
    std::vector<std::size_t> runStart_;
    SoundFontData* fill_ = nullptr;  // the font the samples go to

    io::RiffParserClass& riff_;
    std::unique_ptr<SoundFontData> font_;
    std::string error_;
    std::vector<std::pair<std::string, std::string>> pdta_;
    bool haveName_ = false;
    bool havePdta_ = false;
    bool haveSmpl_ = false;
    std::int64_t smplAt_ = 0;  // 1-based
    std::uint64_t smplSize_ = 0;
    std::vector<SampleHeader> shdr_;
};

std::unique_ptr<SoundFontData> SoundFontData::Load(const std::string& path, std::string* error) {
    io::RiffParserClass riff;
    if (!riff.OpenFile(path)) {
        if (error) *error = "cannot open the file";
        return nullptr;
    }
    return SoundFontReader(riff).Run(error);
}

void SoundFontData::LoadInStages(const std::string& path,
                                 const std::function<void(std::shared_ptr<SoundFontData>)>& ready) {
    io::RiffParserClass riff;
    if (!riff.OpenFile(path)) {
        ready(nullptr);
        return;
    }
    SoundFontReader(riff).RunInStages(ready);
}

std::unique_ptr<SoundFontData> SoundFontData::Parse(const std::string& bytes, std::string* error) {
    io::RiffParserClass riff;
    riff.OpenMemory(bytes);
    return SoundFontReader(riff).Run(error);
}

namespace {

// The title and the preset headers, wherever in the file they lie (the first
// "INAM" and the first "phdr"); the sample data is never read.
void ReadPresetTableFrom(io::RiffParserClass& riff, SoundFontData::PresetTable& out) {
    riff.ParseFile();
    const std::int32_t inam = riff.FindChunk(0, "INAM", "", io::RiffParserClass::kAnywhere);
    if (inam >= 0) {
        out.hasTitle = true;
        riff.ReadData(inam, out.title, std::min(riff.Chunk(inam).DataSize, kMaxTitleBytes));
    }
    const std::int32_t phdr = riff.FindChunk(0, "phdr", "", io::RiffParserClass::kAnywhere);
    if (phdr < 0) return;
    std::string body;
    riff.ReadData(phdr, body, -1);
    if (body.size() != static_cast<std::size_t>(riff.Chunk(phdr).DataSize)) return;
    out.valid = DecodeTable(body, kPresetHeaderBytes, 2, out.headers, ReadPresetHeader);
    if (out.valid) out.headers.pop_back();  // the terminal record
    else out.headers.clear();
}

}  // namespace

bool SoundFontData::ReadPresetTable(const std::string& path, PresetTable& out) {
    out = PresetTable{};
    io::RiffParserClass riff;
    if (!riff.OpenFile(path)) return false;
    ReadPresetTableFrom(riff, out);
    return true;
}

void SoundFontData::ParsePresetTable(const std::string& bytes, PresetTable& out) {
    out = PresetTable{};
    io::RiffParserClass riff;
    riff.OpenMemory(bytes);
    ReadPresetTableFrom(riff, out);
}

void SoundFontData::ModDeleter::operator()(fluid_mod_t* m) const { delete_fluid_mod(m); }

namespace {
std::atomic<int> gAliveFonts{0};
}  // namespace

SoundFontData::SoundFontData() { gAliveFonts.fetch_add(1, std::memory_order_relaxed); }

int SoundFontData::Alive() { return gAliveFonts.load(std::memory_order_acquire); }

SoundFontData::~SoundFontData() {
    gAliveFonts.fetch_sub(1, std::memory_order_release);
    for (auto* s : fluidSamples_)
        if (s != nullptr) delete_fluid_sample(s);
}

void SoundFontData::WaitForSamples() const {
    while (!samplesReady_.load(std::memory_order_acquire)) samplesReady_.wait(false, std::memory_order_acquire);
}

int SoundFontData::Find(int bank, int program) const {
    auto it = std::lower_bound(presets_.begin(), presets_.end(), std::pair{bank, program},
                               [](const Preset& p, const std::pair<int, int>& k) {
                                   return p.bank != k.first ? p.bank < k.first : p.program < k.second;
                               });
    if (it == presets_.end() || it->bank != bank || it->program != program) return -1;
    return static_cast<int>(it - presets_.begin());
}

namespace {

// The amounts a voice gets from an instrument zone and a preset zone, as
// SoundFontData::NoteOn gives them to FluidSynth, for the generators the sample
// checks read.
struct VoiceAmounts {
    float v[kGenCount] = {};
    VoiceAmounts() {
        v[kGenKeyNum] = -1.0f;
        v[kGenVelocity] = -1.0f;
        v[kGenScaleTuning] = 100.0f;
        v[kGenOverridingRootKey] = -1.0f;
    }
    void Set(const SoundFontData::Zone& z) {
        for (const auto& g : z.gens) v[g.type] = g.value;
    }
    void Add(const SoundFontData::Zone& z, std::uint64_t skip = 0) {
        for (const auto& g : z.gens)
            if ((skip & (std::uint64_t{1} << g.type)) == 0) v[g.type] += g.value;
    }
    long Offset(int fine, int coarse) const {
        return static_cast<long>(v[fine]) + 32768L * static_cast<long>(v[coarse]);
    }
};

enum class VoiceCheck { Play, PlayUnlooped, Refuse };

// Checks a voice's sample points and pitch as FluidSynth will take them: it keeps
// start, end and loop inside the sample and stops looping a loop shorter than two
// frames; its interpolation then reads three frames beyond the point it plays and
// counts back three frames from the end (or the loop's end), which must exist.
// `pitchMods` is the most that modulators of the zones and of the channel can add
// to the pitch, in cents.
VoiceCheck CheckVoice(const SoundFontData::SampleInfo& s, const VoiceAmounts& a, int key, float pitchMods,
                      double outputRate) {
    const long last = static_cast<long>(s.frames) - 1;
    long start = std::clamp(a.Offset(kGenStartOffset, kGenStartCoarseOffset), 0L, last);
    long end = std::clamp(last + a.Offset(kGenEndOffset, kGenEndCoarseOffset), 0L, last);
    if (start > end) std::swap(start, end);
    if (end - start < 1 || end < 3) return VoiceCheck::Refuse;
    const int mode = static_cast<int>(a.v[kGenSampleModes]);
    bool looped = mode == 1 || mode == 3;
    long loopStart = 0, loopEnd = 0;
    if (looped) {
        const long frames = static_cast<long>(s.frames);
        loopStart = std::clamp(static_cast<long>(s.loopStart) + a.Offset(kGenStartLoopOffset, kGenStartLoopCoarseOffset),
                               0L, frames);
        loopEnd = std::clamp(static_cast<long>(s.loopEnd) + a.Offset(kGenEndLoopOffset, kGenEndLoopCoarseOffset), 0L,
                             frames);
        if (loopStart > loopEnd) std::swap(loopStart, loopEnd);
        if (loopEnd - loopStart < 2) looped = false;  // FluidSynth does not loop it either
    }
    // The highest step through the sample the voice can reach.
    const float playedKey = a.v[kGenKeyNum] >= 0.0f ? a.v[kGenKeyNum] : static_cast<float>(key);
    const float rootKey = a.v[kGenOverridingRootKey] >= 0.0f ? a.v[kGenOverridingRootKey] : static_cast<float>(s.rootKey);
    const double cents = static_cast<double>(a.v[kGenScaleTuning]) * (playedKey - rootKey) +
                         100.0 * a.v[kGenCoarseTune] + a.v[kGenFineTune] + std::abs(s.correction) +
                         std::fabs(a.v[kGenModLfoToPitch]) + std::fabs(a.v[kGenVibLfoToPitch]) +
                         std::fabs(a.v[kGenModEnvToPitch]) + pitchMods;
    const double step = std::exp2(cents / 1200.0) * static_cast<double>(s.rate) / std::max(outputRate, 1.0);
    if (!(step <= kMaxStep)) return VoiceCheck::Refuse;
    // A loop is played only when it ends four frames or more into the sample, ends
    // after the frame the voice starts from (FluidSynth moves a start beyond the
    // loop's end back to the loop's start and then reads out of bounds), and is
    // long enough for the step.
    if (looped && (loopEnd < 4 || start >= loopEnd ||
                   step > static_cast<double>(loopEnd - loopStart) * kMaxLoopPassesPerFrame))
        return VoiceCheck::PlayUnlooped;
    return VoiceCheck::Play;
}

// What the channel's own controls can add to a voice's pitch, in cents: the pitch
// wheel at full bend, the tuning set by registered parameters, and the vibrato of
// FluidSynth's default modulation wheel and channel pressure modulators.
float ChannelPitchCents(fluid_synth_t* synth, int chan) {
    int bendRange = 2;
    fluid_synth_get_pitch_wheel_sens(synth, chan, &bendRange);
    return 100.0f * static_cast<float>(bendRange) + 100.0f * std::fabs(fluid_synth_get_gen(synth, chan, GEN_COARSETUNE)) +
           std::fabs(fluid_synth_get_gen(synth, chan, GEN_FINETUNE)) + 100.0f;
}

// The channel's pitch as a voice starts now: the pitch wheel and the tuning set by
// registered parameters, in cents.
double ChannelTuningCents(fluid_synth_t* synth, int chan) {
    int bend = 8192, range = 2;
    fluid_synth_get_pitch_bend(synth, chan, &bend);
    fluid_synth_get_pitch_wheel_sens(synth, chan, &range);
    return (bend - 8192) / 8192.0 * 100.0 * range + 100.0 * fluid_synth_get_gen(synth, chan, GEN_COARSETUNE) +
           fluid_synth_get_gen(synth, chan, GEN_FINETUNE);
}

// The frames of its sample a voice steps through per output frame as it starts:
// its key against the sample's root, its tuning and the channel's.
double StartStep(const SoundFontData::SampleInfo& s, const VoiceAmounts& a, int key, double channelCents,
                 double outputRate) {
    const double playedKey = a.v[kGenKeyNum] >= 0.0f ? a.v[kGenKeyNum] : key;
    const double rootKey = a.v[kGenOverridingRootKey] >= 0.0f ? a.v[kGenOverridingRootKey] : s.rootKey;
    const double scale = a.v[kGenScaleTuning];
    const double cents = scale * (playedKey - rootKey + s.correction / 100.0) + 100.0 * a.v[kGenCoarseTune] +
                         a.v[kGenFineTune] + channelCents;
    const double step = std::exp2(cents / 1200.0) * s.rate / std::max(outputRate, 1.0);
    return std::isfinite(step) ? std::clamp(step, 0.0, kMaxStep) : 0.0;
}

}  // namespace

int SoundFontData::NoteOn(int presetIndex, fluid_synth_t* synth, int chan, int key, int velocity,
                          double outputRate, int leadFrames) const {
    if (presetIndex < 0 || static_cast<std::size_t>(presetIndex) >= presetLayers_.size()) return FLUID_FAILED;
    // Samples still being read: no voice (the note is not heard).
    if (!SamplesReady()) return FLUID_OK;
    const Layer& preset = presetLayers_[static_cast<std::size_t>(presetIndex)];
    const float channelCents = ChannelPitchCents(synth, chan);
    const double channelTuning = leadFrames > 0 ? ChannelTuningCents(synth, chan) : 0.0;
    for (const Zone& pz : preset.zones) {
        if (!InRange(pz, key, velocity)) continue;
        const Layer& inst = instruments_[static_cast<std::size_t>(pz.target)];
        const std::uint64_t presetMask = GenMask(pz);
        for (const Zone& iz : inst.zones) {
            if (!InRange(iz, key, velocity)) continue;
            const std::size_t sampleIndex = static_cast<std::size_t>(iz.target);
            fluid_sample_t* sample = fluidSamples_[sampleIndex];
            if (sample == nullptr) continue;
            VoiceAmounts amounts;
            if (inst.hasGlobal) amounts.Set(inst.global);
            amounts.Set(iz);
            amounts.Add(pz);
            if (preset.hasGlobal) amounts.Add(preset.global, presetMask);
            const float pitchMods = channelCents + iz.pitchModCents + pz.pitchModCents +
                                    (inst.hasGlobal ? inst.global.pitchModCents : 0.0f) +
                                    (preset.hasGlobal ? preset.global.pitchModCents : 0.0f);
            const VoiceCheck check = CheckVoice(sampleInfo_[sampleIndex], amounts, key, pitchMods, outputRate);
            if (check == VoiceCheck::Refuse) continue;
            fluid_voice_t* voice = fluid_synth_alloc_voice(synth, sample, chan, key, velocity);
            if (voice == nullptr) return FLUID_FAILED;
            // Instrument level: a local generator replaces the global one; both
            // replace the default.
            if (inst.hasGlobal)
                for (const Gen& g : inst.global.gens) fluid_voice_gen_set(voice, g.type, g.value);
            for (const Gen& g : iz.gens) fluid_voice_gen_set(voice, g.type, g.value);
            if (inst.hasGlobal)
                for (const Mod& m : inst.global.mods)
                    if (!Identical(m.get(), iz.mods)) fluid_voice_add_mod(voice, m.get(), FLUID_VOICE_OVERWRITE);
            for (const Mod& m : iz.mods) fluid_voice_add_mod(voice, m.get(), FLUID_VOICE_OVERWRITE);
            // Preset level: generators and modulators add to the instrument's.
            for (const Gen& g : pz.gens) fluid_voice_gen_incr(voice, g.type, g.value);
            if (preset.hasGlobal) {
                for (const Gen& g : preset.global.gens)
                    if ((presetMask & (std::uint64_t{1} << g.type)) == 0) fluid_voice_gen_incr(voice, g.type, g.value);
                for (const Mod& m : preset.global.mods)
                    if (!Identical(m.get(), pz.mods)) fluid_voice_add_mod(voice, m.get(), FLUID_VOICE_ADD);
            }
            for (const Mod& m : pz.mods) fluid_voice_add_mod(voice, m.get(), FLUID_VOICE_ADD);
            if (check == VoiceCheck::PlayUnlooped) fluid_voice_gen_set(voice, kGenSampleModes, 0.0f);
            const SampleInfo& info = sampleInfo_[sampleIndex];
            if (info.lead > 0) {
                // FluidSynth's sample begins with the silence before ours: the voice
                // starts on our first frame, or as many frames before it as the
                // step covers in `leadFrames`. Offsets before our first frame (or
                // loop points before it) are held at it, as without the silence.
                double lead = 0.0;
                if (leadFrames > 0)
                    lead = std::min(static_cast<double>(info.lead),
                                    std::round(leadFrames * StartStep(info, amounts, key, channelTuning, outputRate)));
                const long zoneStart = amounts.Offset(kGenStartOffset, kGenStartCoarseOffset);
                fluid_voice_gen_incr(voice, kGenStartOffset,
                                     static_cast<float>(static_cast<double>(info.lead) +
                                                        static_cast<double>(std::max(-zoneStart, 0L)) - lead));
                const long loopStart =
                    static_cast<long>(info.loopStart) + amounts.Offset(kGenStartLoopOffset, kGenStartLoopCoarseOffset);
                const long loopEnd =
                    static_cast<long>(info.loopEnd) + amounts.Offset(kGenEndLoopOffset, kGenEndLoopCoarseOffset);
                if (loopStart < 0) fluid_voice_gen_incr(voice, kGenStartLoopOffset, static_cast<float>(-loopStart));
                if (loopEnd < 0) fluid_voice_gen_incr(voice, kGenEndLoopOffset, static_cast<float>(-loopEnd));
            }
            fluid_synth_start_voice(synth, voice);
        }
    }
    return FLUID_OK;
}

}  // namespace mvr::audio
