// Reverb: a network of eight damped feedback combs in parallel and four all-pass
// diffusers in series per side (the right side's delays a little longer, for
// width). The combs' feedback makes the tail fall by 60 dB in `reverbTime`; their
// damping makes the high frequencies fall in `reverbTime` x `highFreqRTRatio`.
// The dry input passes at `inGain`, the reverberation is added at `reverbMix`.

#include <array>
#include <cmath>
#include <cstring>

#include "platform/audio/effects/DspBlocks.h"
#include "platform/audio/effects/EffectKinds.h"
#include "platform/audio/effects/EffectParams.h"

namespace mvr::audio::fx {

namespace {

// Delay lengths in samples at 44100 Hz, scaled to the actual rate by the constructor: 1116 becomes
// 1215 at 48000 Hz.
constexpr std::array<int, 8> kCombTuning = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> kAllpassTuning = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kInputScale = 0.015f;
constexpr float kOutputScale = 3.0f;
constexpr float kAllpassFeedback = 0.5f;

// A delay whose output returns to its input through a one-pole lowpass held in `store`. The
// lowpass passes a constant signal unchanged, so `feedback` alone sets the decay of the lows while
// `damp` shortens the highs.
struct Comb {
    DelayLine line;
    std::size_t delay = 1;
    float feedback = 0.0f;
    float damp = 0.0f;
    float store = 0.0f;
    float Run(float in) {
        const float out = line.Tap(delay);
        store = Flush(out * (1.0f - damp) + store * damp);
        line.Push(in + store * feedback);
        return out;
    }
};

// Smears each pulse into a series: an input of 1 comes out as -1 at once, then as 1, 0.5, 0.25 and
// so on, one `delay` apart.
struct Allpass {
    DelayLine line;
    std::size_t delay = 1;
    float Run(float in) {
        const float delayed = line.Tap(delay);
        line.Push(Flush(in + delayed * kAllpassFeedback));
        return delayed - in;
    }
};

class Reverb final : public Effect {
public:
    Reverb(std::uint32_t rate, std::uint32_t chans) : rate_(rate), chans_(chans) {
        const double scale = static_cast<double>(rate) / 44100.0;
        for (std::uint32_t c = 0; c < chans_; ++c) {
            const int spread = c == 1 ? kStereoSpread : 0;
            for (std::size_t k = 0; k < kCombTuning.size(); ++k) {
                auto& comb = combs_[c][k];
                comb.delay = static_cast<std::size_t>(std::lround((kCombTuning[k] + spread) * scale));
                if (comb.delay < 1) comb.delay = 1;
                comb.line.Allocate(comb.delay);
            }
            for (std::size_t k = 0; k < kAllpassTuning.size(); ++k) {
                auto& ap = allpasses_[c][k];
                ap.delay = static_cast<std::size_t>(std::lround((kAllpassTuning[k] + spread) * scale));
                if (ap.delay < 1) ap.delay = 1;
                ap.line.Allocate(ap.delay);
            }
        }
        // Has to follow the loops above, because each comb's feedback is worked out from its
        // delay.
        Apply();
    }

    FxType Type() const override { return FxType::Reverb; }

    bool SetRecord(const void* bytes, std::size_t size) override {
        ReverbParams p;
        if (!ReadReverb(bytes, size, p)) return false;
        params_ = p;
        Apply();
        return true;
    }

    void GetRecord(void* bytes) const override {
        const auto rec = WriteReverb(params_);
        std::memcpy(bytes, rec.data(), rec.size());
    }

    void Process(float* s, std::size_t frames) override {
        for (std::size_t i = 0; i < frames; ++i) {
            float* frame = s + i * chans_;
            // Taken before the channel loop, which overwrites the frame. Both sides get the same
            // input and differ only through their delay lengths.
            const float mono = chans_ == 2 ? 0.5f * (frame[0] + frame[1]) : frame[0];
            const float in = mono * kInputScale;
            for (std::uint32_t c = 0; c < chans_; ++c) {
                float acc = 0.0f;
                for (auto& comb : combs_[c]) acc += comb.Run(in);
                for (auto& ap : allpasses_[c]) acc = ap.Run(acc);
                // `inGain_` multiplies the whole sum, so it scales the reverberation along with
                // the dry signal.
                frame[c] = inGain_ * (frame[c] + wet_ * kOutputScale * acc);
            }
        }
    }

private:
    void Apply() {
        inGain_ = DbToGain(params_.inGain);
        wet_ = DbToGain(params_.reverbMix);
        const double rate = static_cast<double>(rate_);
        const double timeSamples = static_cast<double>(params_.reverbTime) * rate / 1000.0;
        const double highSamples = timeSamples * params_.highFreqRTRatio;
        for (std::uint32_t c = 0; c < chans_; ++c) {
            for (auto& comb : combs_[c]) {
                const double d = static_cast<double>(comb.delay);
                // 60 dB is a factor of 0.001, spread over the timeSamples / d passes through the
                // comb. A delay of 1116 at 44100 Hz with a 1000 ms tail gives about 0.84 per pass.
                const double g = std::pow(10.0, -3.0 * d / timeSamples);
                const double gHigh = std::pow(10.0, -3.0 * d / highSamples);
                // With a very short tail g underflows to 0; the test avoids 0 / 0, and r = 0 then
                // leads to full damping.
                const double r = g > 0.0 ? gHigh / g : 0.0;
                comb.feedback = static_cast<float>(g);
                // Solves (1 - damp) / (1 + damp) = r, the lowpass gain at half the sample rate, so
                // the highest frequencies lose g x r = gHigh per pass. For r = 0.5 the result is
                // 1/3.
                comb.damp = static_cast<float>((1.0 - r) / (1.0 + r));
            }
        }
    }

    std::uint32_t rate_;
    std::uint32_t chans_;
    ReverbParams params_;
    // Room for two sides is there in mono too, but only the first is set up and run.
    std::array<std::array<Comb, kCombTuning.size()>, 2> combs_;
    std::array<std::array<Allpass, kAllpassTuning.size()>, 2> allpasses_;
    float inGain_ = 1.0f;
    float wet_ = 1.0f;
};

}  // namespace

std::unique_ptr<Effect> MakeReverb(std::uint32_t rate, std::uint32_t chans) { return std::make_unique<Reverb>(rate, chans); }

}  // namespace mvr::audio::fx
