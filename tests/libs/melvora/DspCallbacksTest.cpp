// The gain, vocal-removal and WMA-feeding DSP routines, on real engine channels
// (the routines ask the engine for a channel's count of channels).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/MelvoraInterface.h"

namespace mvr::test {
namespace {

// Opens the engine without a sound device and makes one mono and one stereo decoding mixer, whose
// handles tell the routines how many channels to assume.
class DspCallbacks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0));
        BindHostCalls(&melvora::HostCalls());
        mono_ = audio::CreateMixer(44100, 1, audio::kStreamDecode);
        stereo_ = audio::CreateMixer(44100, 2, audio::kStreamDecode);
        ASSERT_NE(mono_, 0u);
        ASSERT_NE(stereo_, 0u);
    }
    void TearDown() override { audio::Free(); }

    // Calls the routine directly, outside any playback. The samples are taken by value, so the
    // caller's input stays intact for the next check. A byte count of 0 means the whole buffer,
    // two bytes per sample.
    static std::vector<std::int16_t> Run(audio::DspProc proc, audio::Handle channel, std::vector<std::int16_t> samples,
                                         std::intptr_t user, std::uint32_t bytes = 0) {
        proc(0, channel, samples.data(), bytes != 0 ? bytes : static_cast<std::uint32_t>(samples.size() * 2),
             reinterpret_cast<void*>(user));
        return samples;
    }

    audio::Handle mono_ = 0;
    audio::Handle stereo_ = 0;
};

using S = std::vector<std::int16_t>;

TEST_F(DspCallbacks, GainScalesTruncatesAndClips) {
    audio::DspProc gain = get_GainDSP_memaddress();
    ASSERT_NE(gain, nullptr);
    // Holds values that overflow when doubled, odd values that show the rounding when halved, and
    // both ends of the 16-bit range.
    const S input{20000, -20000, -3, 3, 32767, -32768};
    EXPECT_EQ(Run(gain, stereo_, input, 10000), input) << "unity leaves every byte";
    // Twice the level: 20000 would be 40000 and is held at 32767, while -3 becomes -6.
    EXPECT_EQ(Run(gain, stereo_, input, 20000), (S{32767, -32768, -6, 6, 32767, -32768}));
    // Half the level, cut toward zero: -3 gives -1.5 and then -1, and 32767 gives 16383.
    EXPECT_EQ(Run(gain, stereo_, input, 5000), (S{10000, -10000, -1, 1, 16383, -16384}));
    EXPECT_EQ(Run(gain, mono_, input, 5000), (S{10000, -10000, -1, 1, 16383, -16384}));
    EXPECT_EQ(Run(gain, 0, input, 5000), input) << "a channel the engine does not know: untouched";
    // Stereo takes whole frames only: the last lone sample stays.
    EXPECT_EQ(Run(gain, stereo_, input, 5000, 10), (S{10000, -10000, -1, 1, 32767, -32768}));
}

TEST_F(DspCallbacks, VocalRemovalCancelsTheCentreOfStereoChannels) {
    audio::DspProc vocals = get_RemoveVocalsDSP_memaddress();
    ASSERT_NE(vocals, nullptr);
    // Each side loses the other side's value, so equal samples cancel to 0.
    EXPECT_EQ(Run(vocals, stereo_, S{1000, 1000}, 10000), (S{0, 0}));
    // Opposite samples add up instead: 30000 + 30000 is clipped to 32767, and the other side to
    // -32768.
    EXPECT_EQ(Run(vocals, stereo_, S{30000, -30000}, 10000), (S{32767, -32768}));
    // The right side must subtract half of the original left sample, 500. Using the new left value
    // 999 would take off 499 and give -496.
    EXPECT_EQ(Run(vocals, stereo_, S{1000, 3}, 5000), (S{999, -497}));  // 1000 - trunc(1.5), 3 - 500
    EXPECT_EQ(Run(vocals, stereo_, S{1000, 1000}, 0), (S{1000, 1000})) << "strength 0 is off";
    EXPECT_EQ(Run(vocals, mono_, S{1000, 1000}, 10000), (S{1000, 1000})) << "mono channels are left alone";
}

// Appends what it is given to a vector owned by the test, which must outlive the encoder.
class RecordingEncoder final : public audio::Encoder {
public:
    explicit RecordingEncoder(std::vector<std::int16_t>& into) : into_(into) {}
    bool Write(const void* samples, std::uint32_t lengthBytes) override {
        const auto* s = static_cast<const std::int16_t*>(samples);
        // The length is in bytes and a sample takes two, hence the halving.
        into_.insert(into_.end(), s, s + lengthBytes / 2);
        return true;
    }

private:
    std::vector<std::int16_t>& into_;
};

TEST_F(DspCallbacks, TheWmaFeederHandsEveryBlockToTheEncoderUnchanged) {
    std::vector<std::int16_t> encoded;
    const audio::Handle encoder = audio::AddEncoder(std::make_unique<RecordingEncoder>(encoded));
    ASSERT_NE(encoder, 0u);
    audio::DspProc feed = get_WMAEncoderFillDSP_memaddress();
    ASSERT_NE(feed, nullptr);

    // On the export's decoding mixer, fed by a source: the blocks GetData pulls reach the encoder.
    const audio::Handle source = audio::CreateCallbackStream(
        44100, 2, audio::kStreamDecode,
        [](audio::Handle, void* buffer, std::uint32_t bytes, void*) -> std::uint32_t {
            auto* s = static_cast<std::int16_t*>(buffer);
            // The values vary from 1000 to 1006, so samples that are lost or out of order can show
            // up in the comparison.
            for (std::uint32_t i = 0; i < bytes / 2; ++i) s[i] = static_cast<std::int16_t>(1000 + (i % 7));
            return bytes;
        },
        nullptr);
    ASSERT_TRUE(audio::MixerAddSource(stereo_, source));
    ASSERT_TRUE(audio::Play(source, false));
    // The encoder's handle itself travels as the user pointer; it is a number, not an address to
    // follow.
    ASSERT_NE(audio::SetDsp(stereo_, feed, reinterpret_cast<void*>(static_cast<std::uintptr_t>(encoder)), 0), 0u);
    std::vector<std::int16_t> pulled(4096);
    // 8192 bytes are 4096 samples, or 2048 stereo frames, and fill the vector exactly.
    ASSERT_EQ(audio::GetData(stereo_, pulled.data(), 8192), 8192);
    // Equality covers count, order and values: the encoder saw just what the caller pulled.
    EXPECT_EQ(encoded, pulled);

    // A handle that names no encoder changes nothing.
    const S input{5, 6};
    EXPECT_EQ(Run(feed, stereo_, input, 0x7FFFFFFF), input);
    EXPECT_TRUE(audio::FreeEncoder(encoder));
    // Once freed, the handle must be refused.
    EXPECT_FALSE(audio::EncodeWrite(encoder, input.data(), 4));
}

}  // namespace
}  // namespace mvr::test
