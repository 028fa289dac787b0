// Echo: each side repeats after its own delay, each repeat `feedback` percent of
// the one before; with pan delay the repeats swap sides (the left line feeds the
// right one and back). The echoes are mixed with the dry input by `wetDryMix`.

#include <cmath>
#include <cstring>

#include "platform/audio/effects/DspBlocks.h"
#include "platform/audio/effects/EffectKinds.h"
#include "platform/audio/effects/EffectParams.h"

namespace mvr::audio::fx {

namespace {

// Keeps one delay line per side and turns the stored record into ready-made factors in Apply, so
// Process does only taps, sums and pushes. A mono instance allocates and uses just the first line.
class Echo final : public Effect {
public:
    Echo(std::uint32_t rate, std::uint32_t chans) : rate_(rate), chans_(chans) {
        // 2000 ms is the upper limit that reading a record puts on both delays, so no later
        // setting outgrows the lines. At 48000 Hz this gives 96002 samples.
        const auto maxDelay = static_cast<std::size_t>(2000.0 * rate / 1000.0) + 2;
        for (std::uint32_t c = 0; c < chans_; ++c) lines_[c].Allocate(maxDelay);
        Apply();
    }

    FxType Type() const override { return FxType::Echo; }

    // A refused record leaves the old settings running. An accepted one changes only the factors
    // and tap positions; the lines keep their contents, so echoes already sounding carry on.
    bool SetRecord(const void* bytes, std::size_t size) override {
        EchoParams p;
        if (!ReadEcho(bytes, size, p)) return false;
        params_ = p;
        Apply();
        return true;
    }

    void GetRecord(void* bytes) const override {
        const auto rec = WriteEcho(params_);
        std::memcpy(bytes, rec.data(), rec.size());
    }

    void Process(float* s, std::size_t frames) override {
        if (chans_ == 1) {
            for (std::size_t i = 0; i < frames; ++i) {
                // The tap comes before the push: a delay of 1 then means the previous sample.
                const float wet = lines_[0].Tap(delay_[0]);
                lines_[0].Push(Flush(s[i] + feedback_ * wet));
                s[i] = s[i] * dry_ + wet * mix_;
            }
            return;
        }
        for (std::size_t i = 0; i < frames; ++i) {
            float& l = s[2 * i];
            float& r = s[2 * i + 1];
            // Both taps are taken before either push, because with pan delay each line is fed from
            // the other side's tap.
            const float wetL = lines_[0].Tap(delay_[0]);
            const float wetR = lines_[1].Tap(delay_[1]);
            if (params_.panDelay != 0) {
                lines_[0].Push(Flush(l + feedback_ * wetR));
                lines_[1].Push(Flush(r + feedback_ * wetL));
            } else {
                lines_[0].Push(Flush(l + feedback_ * wetL));
                lines_[1].Push(Flush(r + feedback_ * wetR));
            }
            l = l * dry_ + wetL * mix_;
            r = r * dry_ + wetR * mix_;
        }
    }

private:
    void Apply() {
        mix_ = params_.wetDryMix / 100.0f;
        dry_ = 1.0f - mix_;
        feedback_ = params_.feedback / 100.0f;
        delay_[0] = Samples(params_.leftDelay);
        delay_[1] = Samples(params_.rightDelay);
    }
    // Rounds to whole samples: 500 ms at 44100 Hz gives 22050. The minimum is 1, since Tap(0)
    // would return the slot about to be overwritten, which holds the oldest sample.
    std::size_t Samples(float ms) const {
        const auto n = static_cast<std::size_t>(std::lround(static_cast<double>(ms) * rate_ / 1000.0));
        return n < 1 ? 1 : n;
    }

    std::uint32_t rate_;
    std::uint32_t chans_;
    EchoParams params_;
    DelayLine lines_[2];
    std::size_t delay_[2] = {1, 1};
    float mix_ = 0.5f, dry_ = 0.5f, feedback_ = 0.5f;
};

}  // namespace

std::unique_ptr<Effect> MakeEcho(std::uint32_t rate, std::uint32_t chans) { return std::make_unique<Echo>(rate, chans); }

}  // namespace mvr::audio::fx
