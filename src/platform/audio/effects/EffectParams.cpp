#include "platform/audio/effects/EffectParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/files/BinaryFile.h"

namespace mvr::audio::fx {

namespace {

float LimitF(float v, float lo, float hi, float fallback) {
    if (std::isnan(v)) return fallback;
    return std::clamp(v, lo, hi);
}

std::int32_t LimitI(std::int32_t v, std::int32_t lo, std::int32_t hi) { return std::clamp(v, lo, hi); }

io::BinaryReader ReaderOf(const void* bytes, std::size_t size) {
    return io::BinaryReader(std::string(static_cast<const char*>(bytes), size));
}

template <std::size_t N>
std::array<std::uint8_t, N> ToArray(const io::BinaryWriter& w) {
    std::array<std::uint8_t, N> out{};
    std::memcpy(out.data(), w.Data().data(), std::min(N, w.Data().size()));
    return out;
}

bool ReadModDelay(const void* bytes, std::size_t size, ModDelayParams& out) {
    if (bytes == nullptr || size != kChorusRecordSize) return false;
    auto r = ReaderOf(bytes, size);
    ModDelayParams p;
    p.wetDryMix = r.ReadSingle();
    p.depth = r.ReadSingle();
    p.feedback = r.ReadSingle();
    p.frequency = r.ReadSingle();
    p.waveform = r.ReadInt32();
    p.delay = r.ReadSingle();
    p.phase = r.ReadInt32();
    if (!r.Ok()) return false;
    out = p;
    return true;
}

ModDelayParams LimitModDelay(const ModDelayParams& p, const ModDelayParams& defaults, float maxDelay) {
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
    if (bytes == nullptr || size != kReverbRecordSize) return false;
    auto r = ReaderOf(bytes, size);
    ReverbParams p;
    p.inGain = r.ReadSingle();
    p.reverbMix = r.ReadSingle();
    p.reverbTime = r.ReadSingle();
    p.highFreqRTRatio = r.ReadSingle();
    if (!r.Ok()) return false;
    out = Limit(p);
    return true;
}

bool ReadChorus(const void* bytes, std::size_t size, ModDelayParams& out) {
    ModDelayParams p;
    if (!ReadModDelay(bytes, size, p)) return false;
    out = LimitChorus(p);
    return true;
}

bool ReadFlanger(const void* bytes, std::size_t size, ModDelayParams& out) {
    ModDelayParams p;
    if (!ReadModDelay(bytes, size, p)) return false;
    out = LimitFlanger(p);
    return true;
}

bool ReadEcho(const void* bytes, std::size_t size, EchoParams& out) {
    if (bytes == nullptr || size != kEchoRecordSize) return false;
    auto r = ReaderOf(bytes, size);
    EchoParams p;
    p.wetDryMix = r.ReadSingle();
    p.feedback = r.ReadSingle();
    p.leftDelay = r.ReadSingle();
    p.rightDelay = r.ReadSingle();
    p.panDelay = r.ReadInt32();
    if (!r.Ok()) return false;
    out = Limit(p);
    return true;
}

bool ReadDistortion(const void* bytes, std::size_t size, DistortionParams& out) {
    if (bytes == nullptr || size != kDistortionRecordSize) return false;
    auto r = ReaderOf(bytes, size);
    DistortionParams p;
    p.gain = r.ReadSingle();
    p.edge = r.ReadSingle();
    p.postEQCenterFrequency = r.ReadSingle();
    p.postEQBandwidth = r.ReadSingle();
    p.preLowpassCutoff = r.ReadSingle();
    if (!r.Ok()) return false;
    out = Limit(p);
    return true;
}

std::array<std::uint8_t, kReverbRecordSize> WriteReverb(const ReverbParams& p) {
    io::BinaryWriter w;
    w.WriteSingle(p.inGain);
    w.WriteSingle(p.reverbMix);
    w.WriteSingle(p.reverbTime);
    w.WriteSingle(p.highFreqRTRatio);
    return ToArray<kReverbRecordSize>(w);
}

std::array<std::uint8_t, kChorusRecordSize> WriteModDelay(const ModDelayParams& p) {
    io::BinaryWriter w;
    w.WriteSingle(p.wetDryMix);
    w.WriteSingle(p.depth);
    w.WriteSingle(p.feedback);
    w.WriteSingle(p.frequency);
    w.WriteInt32(p.waveform);
    w.WriteSingle(p.delay);
    w.WriteInt32(p.phase);
    return ToArray<kChorusRecordSize>(w);
}

std::array<std::uint8_t, kEchoRecordSize> WriteEcho(const EchoParams& p) {
    io::BinaryWriter w;
    w.WriteSingle(p.wetDryMix);
    w.WriteSingle(p.feedback);
    w.WriteSingle(p.leftDelay);
    w.WriteSingle(p.rightDelay);
    w.WriteInt32(p.panDelay);
    return ToArray<kEchoRecordSize>(w);
}

std::array<std::uint8_t, kDistortionRecordSize> WriteDistortion(const DistortionParams& p) {
    io::BinaryWriter w;
    w.WriteSingle(p.gain);
    w.WriteSingle(p.edge);
    w.WriteSingle(p.postEQCenterFrequency);
    w.WriteSingle(p.postEQBandwidth);
    w.WriteSingle(p.preLowpassCutoff);
    return ToArray<kDistortionRecordSize>(w);
}

ReverbParams Limit(const ReverbParams& p) {
    const ReverbParams d;
    ReverbParams q;
    q.inGain = LimitF(p.inGain, -96.0f, 0.0f, d.inGain);
    q.reverbMix = LimitF(p.reverbMix, -96.0f, 0.0f, d.reverbMix);
    q.reverbTime = LimitF(p.reverbTime, 0.001f, 3000.0f, d.reverbTime);
    q.highFreqRTRatio = LimitF(p.highFreqRTRatio, 0.001f, 0.999f, d.highFreqRTRatio);
    return q;
}

ModDelayParams LimitChorus(const ModDelayParams& p) { return LimitModDelay(p, DefaultChorus(), 20.0f); }
ModDelayParams LimitFlanger(const ModDelayParams& p) { return LimitModDelay(p, DefaultFlanger(), 4.0f); }

EchoParams Limit(const EchoParams& p) {
    const EchoParams d;
    EchoParams q;
    q.wetDryMix = LimitF(p.wetDryMix, 0.0f, 100.0f, d.wetDryMix);
    q.feedback = LimitF(p.feedback, 0.0f, 100.0f, d.feedback);
    q.leftDelay = LimitF(p.leftDelay, 1.0f, 2000.0f, d.leftDelay);
    q.rightDelay = LimitF(p.rightDelay, 1.0f, 2000.0f, d.rightDelay);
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
