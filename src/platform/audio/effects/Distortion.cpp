// Distortion: the input is low-passed at the pre-lowpass cutoff, driven into a
// soft clipper whose drive grows with `edge`, coloured by a peak of the post-EQ
// (centre frequency and bandwidth) and brought to the output `gain`.

#include <cmath>
#include <cstring>

#include "platform/audio/effects/DspBlocks.h"
#include "platform/audio/effects/EffectKinds.h"
#include "platform/audio/effects/EffectParams.h"

namespace mvr::audio::fx {

namespace {

class Distortion final : public Effect {
public:
    // Needs 1 or 2 channels, because Process picks the filters by channel from arrays of two.
    // Apply runs here so that the defaults take effect before the first block.
    Distortion(std::uint32_t rate, std::uint32_t chans) : rate_(rate), chans_(chans) { Apply(); }

    FxType Type() const override { return FxType::Distortion; }

    bool SetRecord(const void* bytes, std::size_t size) override {
        DistortionParams p;
        // A record that cannot be read leaves the current parameters and filters as they were.
        if (!ReadDistortion(bytes, size, p)) return false;
        params_ = p;
        Apply();
        return true;
    }

    void GetRecord(void* bytes) const override {
        const auto rec = WriteDistortion(params_);
        // The caller's buffer must hold the whole record; no size is passed to check against.
        std::memcpy(bytes, rec.data(), rec.size());
    }

    void Process(float* s, std::size_t frames) override {
        const std::size_t n = frames * chans_;
        for (std::size_t i = 0; i < n; ++i) {
            // Samples are interleaved, so in stereo i = 0, 1, 2, 3 go to filters 0, 1, 0, 1.
            const std::uint32_t c = static_cast<std::uint32_t>(i % chans_);
            const float lowpassed = pre_[c].Run(s[i]);
            // tanh keeps the driven signal within -1 to 1; the peak filter and the gain come after
            // it and can go beyond that.
            const float clipped = std::tanh(drive_ * lowpassed);
            s[i] = gain_ * post_[c].Run(clipped);
        }
    }

private:
    void Apply() {
        const double rate = static_cast<double>(rate_);
        // Q is centre over bandwidth, held within 0.1 to 20: 2400 over 1200 gives 2, while 100
        // over 8000 would be 0.0125 and becomes 0.1.
        const double q = std::fmin(std::fmax(params_.postEQCenterFrequency / params_.postEQBandwidth, 0.1), 20.0);
        for (auto& f : pre_) f.SetLowpass(params_.preLowpassCutoff, 0.7071, rate);
        for (auto& f : post_) f.SetPeak(params_.postEQCenterFrequency, q, 9.0, rate);
        // Edge 0 gives a drive of 1, 50 gives 20.5 and 100 gives 40.
        drive_ = 1.0f + params_.edge / 100.0f * 39.0f;
        gain_ = DbToGain(params_.gain);
    }

    std::uint32_t rate_;
    std::uint32_t chans_;
    DistortionParams params_;
    Biquad pre_[2];
    Biquad post_[2];
    float drive_ = 1.0f;
    float gain_ = 1.0f;
};

}  // namespace

std::unique_ptr<Effect> MakeDistortion(std::uint32_t rate, std::uint32_t chans) {
    return std::make_unique<Distortion>(rate, chans);
}

}  // namespace mvr::audio::fx
