// Chorus and flanger: the input runs through a short delay whose length a
// low-frequency oscillator sweeps around its middle; the swept copy, fed back by
// `feedback`, is mixed with the dry input by `wetDryMix`. The right side's
// oscillator runs `phase` quarter turns (-2..2) ahead of the left one's.

#include <cmath>
#include <cstring>

#include "platform/audio/effects/DspBlocks.h"
#include "platform/audio/effects/EffectKinds.h"
#include "platform/audio/effects/EffectParams.h"

namespace mvr::audio::fx {

namespace {

// One oscillator phase serves both sides and advances once per frame; the right side only adds a
// fixed offset to it. Each side has its own delay line and feedback.
class ModulatedDelay final : public Effect {
public:
    ModulatedDelay(FxType type, std::uint32_t rate, std::uint32_t chans)
        : type_(type), rate_(rate), chans_(chans),
          params_(type == FxType::Flanger ? DefaultFlanger() : DefaultChorus()) {
        // These match the upper delay limits of LimitFlanger and LimitChorus. A chorus at 48000 Hz
        // gets 2 x 20 ms, or 1920 samples, plus 4 to spare.
        const float maxMs = type == FxType::Flanger ? 4.0f : 20.0f;
        // The sweep reaches twice the middle delay at full depth.
        const auto maxDelay = static_cast<std::size_t>(2.0f * maxMs * static_cast<float>(rate) / 1000.0f) + 4;
        for (std::uint32_t c = 0; c < chans_; ++c) lines_[c].Allocate(maxDelay);
        maxDelay_ = static_cast<float>(maxDelay);
        Apply();
    }

    FxType Type() const override { return type_; }

    bool SetRecord(const void* bytes, std::size_t size) override {
        ModDelayParams p;
        const bool ok = type_ == FxType::Flanger ? ReadFlanger(bytes, size, p) : ReadChorus(bytes, size, p);
        if (!ok) return false;
        params_ = p;
        Apply();
        return true;
    }

    void GetRecord(void* bytes) const override {
        const auto rec = WriteModDelay(params_);
        std::memcpy(bytes, rec.data(), rec.size());
    }

    void Process(float* s, std::size_t frames) override {
        for (std::size_t i = 0; i < frames; ++i) {
            for (std::uint32_t c = 0; c < chans_; ++c) {
                double p = phase_ + (c == 1 ? phaseOffset_ : 0.0);
                // Wraps the offset phase into 0..1, negative values included: -0.25 becomes 0.75.
                p -= std::floor(p);
                const float lfo = Wave(p);
                // At 44100 Hz the default chorus has a middle of 705.6 samples and a depth of 0.1,
                // so the delay moves between about 635 and 776.
                float d = middle_ * (1.0f + depth_ * lfo);
                // Full depth brings the delay down to 0, but the current sample is not in the line
                // yet, so 1 is the shortest usable tap.
                if (d < 1.0f) d = 1.0f;
                if (d > maxDelay_) d = maxDelay_;
                const float wet = lines_[c].TapFrac(d);
                float& x = s[i * chans_ + c];
                lines_[c].Push(Flush(x + feedback_ * wet));
                x = x * dry_ + wet * mix_;
            }
            phase_ += step_;
            // One subtraction is enough: at 10 Hz and the lowest accepted rate of 1000 Hz a step
            // is only 0.01.
            if (phase_ >= 1.0) phase_ -= 1.0;
        }
    }

private:
    float Wave(double p) const {
        // Starts at 1, falls to -1 at half a turn and climbs back, whereas the sine starts at 0.
        if (params_.waveform == 0) return static_cast<float>(4.0 * std::fabs(p - 0.5) - 1.0);  // triangle
        return static_cast<float>(std::sin(2.0 * kPi * p));
    }

    // Leaves `phase_` and the lines alone, so a change of settings does not restart the sweep.
    void Apply() {
        mix_ = params_.wetDryMix / 100.0f;
        dry_ = 1.0f - mix_;
        depth_ = params_.depth / 100.0f;
        feedback_ = params_.feedback / 100.0f;
        middle_ = params_.delay * static_cast<float>(rate_) / 1000.0f;
        step_ = static_cast<double>(params_.frequency) / static_cast<double>(rate_);
        // The stored 0..4 becomes -0.5..0.5 turns; the chorus default of 3 gives 0.25.
        phaseOffset_ = (params_.phase - 2) * 0.25;
    }

    FxType type_;
    std::uint32_t rate_;
    std::uint32_t chans_;
    ModDelayParams params_;
    DelayLine lines_[2];
    float maxDelay_ = 1.0f;
    float mix_ = 0.5f, dry_ = 0.5f, depth_ = 0.0f, feedback_ = 0.0f, middle_ = 1.0f;
    double step_ = 0.0, phase_ = 0.0, phaseOffset_ = 0.0;
};

}  // namespace

std::unique_ptr<Effect> MakeModulatedDelay(FxType type, std::uint32_t rate, std::uint32_t chans) {
    return std::make_unique<ModulatedDelay>(type, rate, chans);
}

}  // namespace mvr::audio::fx
