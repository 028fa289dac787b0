/*
 * Converts the effects' parameter records between stored bytes and structs, forcing each value
 * into its range on the way in. One Fields overload per struct names the fields in stored order,
 * and both FieldReader and FieldWriter walk it, so reading and writing share one layout.
 * ReadRecord checks the size, fills a temporary struct and passes it through the effect's limit
 * function before handing it out. WriteRecord does the reverse without limiting, so callers pass
 * values that are already in range. LimitRecord joins the two for callers that hold only bytes and
 * a type.
 */
#include "platform/audio/effects/EffectParams.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/files/BinaryFile.h"

namespace mvr::audio::fx {

namespace {

// The NaN test has to come first: comparisons with NaN are false, so clamp would hand it back
// unchanged. Infinities need no special case and end at `lo` or `hi`.
float LimitF(float v, float lo, float hi, float fallback) {
    if (std::isnan(v)) return fallback;
    return std::clamp(v, lo, hi);
}

std::int32_t LimitI(std::int32_t v, std::int32_t lo, std::int32_t hi) { return std::clamp(v, lo, hi); }

// Each record's fields in their stored order: `f` is called with every field.
template <class F>
void Fields(ReverbParams& p, F&& f) {
    // The order of these calls is the byte layout. Moving one changes how existing records are
    // read as well as how new ones are written.
    f(p.inGain);
    f(p.reverbMix);
    f(p.reverbTime);
    f(p.highFreqRTRatio);
}
template <class F>
void Fields(ModDelayParams& p, F&& f) {
    f(p.wetDryMix);
    f(p.depth);
    f(p.feedback);
    f(p.frequency);
    f(p.waveform);
    f(p.delay);
    f(p.phase);
}
template <class F>
void Fields(EchoParams& p, F&& f) {
    f(p.wetDryMix);
    f(p.feedback);
    f(p.leftDelay);
    f(p.rightDelay);
    f(p.panDelay);
}
template <class F>
void Fields(DistortionParams& p, F&& f) {
    f(p.gain);
    f(p.edge);
    f(p.postEQCenterFrequency);
    f(p.postEQBandwidth);
    f(p.preLowpassCutoff);
}

// Reads the fields in place, without allocating: a renderer takes records this way.
struct FieldReader {
    // Moves on by 4 bytes per field with no end check of its own. ReadRecord compares the size
    // first, which is enough as long as the record size equals four times the number of fields.
    const unsigned char* p;
    // The field's type picks the overload. The bits are taken over as they are, NaN patterns
    // included, and the limit step deals with those afterwards.
    void operator()(float& v) { v = std::bit_cast<float>(Next()); }
    void operator()(std::int32_t& v) { v = static_cast<std::int32_t>(Next()); }
    std::uint32_t Next() {
        const std::uint32_t u = io::LoadUInt32LE(p);
        p += 4;
        return u;
    }
};

struct FieldWriter {
    // Refers to the writer owned by WriteRecord, which collects the bytes in call order.
    io::BinaryWriter& w;
    void operator()(float v) const { w.WriteSingle(v); }
    void operator()(std::int32_t v) const { w.WriteInt32(v); }
};

// Reads a record of exactly `Size` bytes and limits it to its ranges.
template <std::size_t Size, class P>
bool ReadRecord(const void* bytes, std::size_t size, P& out, P (*limit)(const P&)) {
    if (bytes == nullptr || size != Size) return false;
    // Filled and limited before `out` is assigned, so a failed read leaves the caller's struct
    // alone. P is deduced from `out`, and that in turn selects the matching overload when the
    // callers pass plain `Limit`.
    P p;
    Fields(p, FieldReader{static_cast<const unsigned char*>(bytes)});
    out = limit(p);
    return true;
}

// Takes the struct by value because Fields wants a non-const reference. Five echo fields of 4
// bytes fill the 20 bytes exactly; the zeroed array and the min keep the copy in bounds should the
// two sizes ever differ.
template <std::size_t Size, class P>
std::array<std::uint8_t, Size> WriteRecord(P p) {
    io::BinaryWriter w;
    Fields(p, FieldWriter{w});
    std::array<std::uint8_t, Size> out{};
    std::memcpy(out.data(), w.Data().data(), std::min(Size, w.Data().size()));
    return out;
}

ModDelayParams LimitModDelay(const ModDelayParams& p, const ModDelayParams& defaults, float maxDelay) {
    // Starts out with the chorus values, so a field left unassigned below would carry those into a
    // flanger too.
    ModDelayParams q;
    q.wetDryMix = LimitF(p.wetDryMix, 0.0f, 100.0f, defaults.wetDryMix);
    q.depth = LimitF(p.depth, 0.0f, 100.0f, defaults.depth);
    q.feedback = LimitF(p.feedback, -99.0f, 99.0f, defaults.feedback);
    q.frequency = LimitF(p.frequency, 0.0f, 10.0f, defaults.frequency);
    q.waveform = LimitI(p.waveform, 0, 1);
    q.delay = LimitF(p.delay, 0.0f, maxDelay, defaults.delay);
    q.phase = LimitI(p.phase, 0, 4);
    return q;
}

}  // namespace

std::size_t RecordSize(FxType type) {
    switch (type) {
        case FxType::Reverb: return kReverbRecordSize;
        case FxType::Chorus: return kChorusRecordSize;
        case FxType::Flanger: return kFlangerRecordSize;
        case FxType::Echo: return kEchoRecordSize;
        case FxType::Distortion: return kDistortionRecordSize;
    }
    return 0;
}

// `out` needs room for RecordSize(type) bytes and is written only on success. It may be the same
// buffer as `bytes`, as the input is fully read before the copy.
bool LimitRecord(FxType type, const void* bytes, std::size_t size, void* out) {
    auto copy = [out](const auto& rec) {
        std::memcpy(out, rec.data(), rec.size());
        return true;
    };
    switch (type) {
        case FxType::Reverb: {
            ReverbParams p;
            return ReadReverb(bytes, size, p) && copy(WriteReverb(p));
        }
        case FxType::Chorus:
        case FxType::Flanger: {
            ModDelayParams p;
            // Both records are 28 bytes long, so the size cannot tell them apart and the type must
            // choose the range: a delay of 16 ms stays 16 for a chorus but becomes 4 for a
            // flanger.
            const bool ok = type == FxType::Chorus ? ReadChorus(bytes, size, p) : ReadFlanger(bytes, size, p);
            return ok && copy(WriteModDelay(p));
        }
        case FxType::Echo: {
            EchoParams p;
            return ReadEcho(bytes, size, p) && copy(WriteEcho(p));
        }
        case FxType::Distortion: {
            DistortionParams p;
            return ReadDistortion(bytes, size, p) && copy(WriteDistortion(p));
        }
    }
    return false;
}

// The struct's own initialisers are the chorus defaults; the flanger overrides them below.
ModDelayParams DefaultChorus() { return ModDelayParams{}; }

ModDelayParams DefaultFlanger() {
    ModDelayParams p;
    p.wetDryMix = 50.0f;
    p.depth = 100.0f;
    p.feedback = -50.0f;
    p.frequency = 0.25f;
    p.waveform = 1;
    p.delay = 2.0f;
    p.phase = 2;
    return p;
}

bool ReadReverb(const void* bytes, std::size_t size, ReverbParams& out) {
    return ReadRecord<kReverbRecordSize>(bytes, size, out, Limit);
}
bool ReadChorus(const void* bytes, std::size_t size, ModDelayParams& out) {
    return ReadRecord<kChorusRecordSize>(bytes, size, out, LimitChorus);
}
bool ReadFlanger(const void* bytes, std::size_t size, ModDelayParams& out) {
    return ReadRecord<kFlangerRecordSize>(bytes, size, out, LimitFlanger);
}
bool ReadEcho(const void* bytes, std::size_t size, EchoParams& out) {
    return ReadRecord<kEchoRecordSize>(bytes, size, out, Limit);
}
bool ReadDistortion(const void* bytes, std::size_t size, DistortionParams& out) {
    return ReadRecord<kDistortionRecordSize>(bytes, size, out, Limit);
}

std::array<std::uint8_t, kReverbRecordSize> WriteReverb(const ReverbParams& p) { return WriteRecord<kReverbRecordSize>(p); }
// Serves the flanger as well, which works only while both record sizes are equal.
std::array<std::uint8_t, kChorusRecordSize> WriteModDelay(const ModDelayParams& p) { return WriteRecord<kChorusRecordSize>(p); }
std::array<std::uint8_t, kEchoRecordSize> WriteEcho(const EchoParams& p) { return WriteRecord<kEchoRecordSize>(p); }
std::array<std::uint8_t, kDistortionRecordSize> WriteDistortion(const DistortionParams& p) {
    return WriteRecord<kDistortionRecordSize>(p);
}

ReverbParams Limit(const ReverbParams& p) {
    // Supplies the replacement for each field that is NaN.
    const ReverbParams d;
    ReverbParams q;
    q.inGain = LimitF(p.inGain, -96.0f, 0.0f, d.inGain);
    q.reverbMix = LimitF(p.reverbMix, -96.0f, 0.0f, d.reverbMix);
    // The lower bounds of the time and the ratio must stay above zero, because the reverb divides
    // by both the tail length and its product with the ratio.
    q.reverbTime = LimitF(p.reverbTime, 0.001f, 3000.0f, d.reverbTime);
    q.highFreqRTRatio = LimitF(p.highFreqRTRatio, 0.001f, 0.999f, d.highFreqRTRatio);
    return q;
}

// ModulatedDelay sizes its lines from the same 20 and 4 ms, so these maxima and its constants have
// to change together.
ModDelayParams LimitChorus(const ModDelayParams& p) { return LimitModDelay(p, DefaultChorus(), 20.0f); }
ModDelayParams LimitFlanger(const ModDelayParams& p) { return LimitModDelay(p, DefaultFlanger(), 4.0f); }

EchoParams Limit(const EchoParams& p) {
    const EchoParams d;
    EchoParams q;
    q.wetDryMix = LimitF(p.wetDryMix, 0.0f, 100.0f, d.wetDryMix);
    q.feedback = LimitF(p.feedback, 0.0f, 100.0f, d.feedback);
    q.leftDelay = LimitF(p.leftDelay, 1.0f, 2000.0f, d.leftDelay);
    q.rightDelay = LimitF(p.rightDelay, 1.0f, 2000.0f, d.rightDelay);
    // Any nonzero value is stored as 1; a 7 read here is written back as 1.
    q.panDelay = p.panDelay != 0 ? 1 : 0;
    return q;
}

DistortionParams Limit(const DistortionParams& p) {
    const DistortionParams d;
    DistortionParams q;
    q.gain = LimitF(p.gain, -60.0f, 0.0f, d.gain);
    q.edge = LimitF(p.edge, 0.0f, 100.0f, d.edge);
    q.postEQCenterFrequency = LimitF(p.postEQCenterFrequency, 100.0f, 8000.0f, d.postEQCenterFrequency);
    q.postEQBandwidth = LimitF(p.postEQBandwidth, 100.0f, 8000.0f, d.postEQBandwidth);
    q.preLowpassCutoff = LimitF(p.preLowpassCutoff, 100.0f, 8000.0f, d.preLowpassCutoff);
    return q;
}

}  // namespace mvr::audio::fx
