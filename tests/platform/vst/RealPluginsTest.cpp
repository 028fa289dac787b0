// Plug-ins made by others, as Debian ships them: the ZynAddSubFX instrument
// through the melvora library, and the Dragonfly hall reverb as an effect on an
// engine channel. Both are installed by scripts/install-deps.sh.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/PluginHost.h"

namespace mvr::test {
namespace {

constexpr const char* kZyn = "/usr/lib/vst/ZynAddSubFX.so";
constexpr const char* kDragonfly = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";

struct Measure {
    double rms = 0.0;
    int fullScale = 0;  // samples at either end of the range
};

Measure Of(const std::vector<std::int16_t>& s, std::size_t from = 0) {
    Measure m;
    double sum = 0.0;
    for (std::size_t i = from; i < s.size(); ++i) {
        sum += static_cast<double>(s[i]) * s[i];
        if (s[i] == 32767 || s[i] == -32768) ++m.fullScale;
    }
    m.rms = s.size() > from ? std::sqrt(sum / static_cast<double>(s.size() - from)) : 0.0;
    return m;
}

class RealPlugins : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0));
        melvora::SetLibraryFile(MELVORA_LIBRARY);
    }
    void TearDown() override {
        melvora::VST_FreeDLL();
        audio::Free();
    }
    static void Require(const char* path) {
        ASSERT_EQ(::access(path, R_OK), 0) << path << " is missing: run scripts/install-deps.sh";
    }
};

TEST_F(RealPlugins, ZynAddSubFxPlaysANoteThroughTheLibrary) {
    Require(kZyn);
    const vst::PluginHandle h = vst::CreateInstrument(44100, 2, kZyn, audio::kStreamDecode);
    ASSERT_NE(h, 0u);
    vst::PluginInfo info;
    ASSERT_TRUE(vst::GetInfo(h, info));
    EXPECT_EQ(info.isInstrument, 1);
    EXPECT_GE(info.chansOut, 2);
    ASSERT_GE(melvora::VST_InitForDecode(h), 0);
    const audio::Handle wrapper = audio::CreateCallbackStream(44100, 2, audio::kStreamDecode,
                                                              melvora::VST_GetStreamProcAddress(),
                                                              reinterpret_cast<void*>(std::uintptr_t{h}));
    ASSERT_NE(wrapper, 0u);

    // The instrument may still be loading its sound when the first note comes:
    // the note is played again until it sounds (at most 4 s of audio).
    std::vector<std::int16_t> block(4096);
    std::vector<std::int16_t> heard;
    for (int attempt = 0; attempt < 8 && Of(heard).rms < 100.0; ++attempt) {
        heard.clear();
        ASSERT_EQ(melvora::BASS_VST2_ProcessEvent(h, 0, 1, 60 + 100 * 256, 0), 1);
        for (int i = 0; i < 11; ++i) {  // half a second
            ASSERT_EQ(audio::GetData(wrapper, block.data(), 8192), 8192);
            heard.insert(heard.end(), block.begin(), block.end());
        }
        melvora::BASS_VST2_ProcessEvent(h, 0, 1, 60, 0);
    }
    const Measure m = Of(heard);
    EXPECT_GT(m.rms, 100.0) << "the note sounds";
    EXPECT_LT(m.fullScale, static_cast<int>(heard.size() / 100)) << "and is not noise at full scale";

    melvora::VST_FreeHandleData(h);
    audio::FreeStream(wrapper);
    EXPECT_TRUE(vst::FreeInstrument(h));
}

TEST_F(RealPlugins, DragonflyHallReverbLeavesATailAfterABurst) {
    Require(kDragonfly);
    // A burst of noise a tenth of a second long, then silence.
    struct Burst {
        std::size_t frames = 0;
        std::uint32_t seed = 12345;
    } burst;
    const audio::Handle source = audio::CreateCallbackStream(
        44100, 2, audio::kStreamDecode,
        [](audio::Handle, void* buffer, std::uint32_t bytes, void* user) -> std::uint32_t {
            auto& b = *static_cast<Burst*>(user);
            auto* s = static_cast<std::int16_t*>(buffer);
            for (std::uint32_t f = 0; f < bytes / 4; ++f, ++b.frames) {
                b.seed = b.seed * 1664525u + 1013904223u;
                const auto v = b.frames < 4410 ? static_cast<std::int16_t>((b.seed >> 16) % 16000 - 8000) : 0;
                s[2 * f] = s[2 * f + 1] = v;
            }
            return bytes;
        },
        &burst);
    const vst::PluginHandle h = vst::SetEffect(source, kDragonfly, 0, 100);
    ASSERT_NE(h, 0u);
    vst::PluginInfo info;
    ASSERT_TRUE(vst::GetInfo(h, info));
    EXPECT_EQ(info.isInstrument, 0);
    EXPECT_GT(vst::GetParamCount(h), 0);

    std::vector<std::int16_t> out;
    std::vector<std::int16_t> block(4096);
    for (int i = 0; i < 22; ++i) {  // a second
        ASSERT_EQ(audio::GetData(source, block.data(), 8192), 8192);
        out.insert(out.end(), block.begin(), block.end());
    }
    // From a fifth of a second on the input is silent: what is heard is the hall.
    const Measure tail = Of(std::vector<std::int16_t>(out.begin() + 2 * 8820, out.end()));
    EXPECT_GT(tail.rms, 20.0);
    EXPECT_EQ(tail.fullScale, 0);
    EXPECT_TRUE(vst::RemoveEffect(source, h));
    audio::FreeStream(source);
}

}  // namespace
}  // namespace mvr::test
