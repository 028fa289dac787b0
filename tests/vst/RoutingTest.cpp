// The mixer graph: with the synthesizer as the output, a rebuild attaches the
// stream of every output a MIDI channel plays through, once, output 9's and on
// request output 0's to a new main mixer that plays; with a MIDI device there
// is no graph.

#include <gtest/gtest.h>

#include <cstdlib>

#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "vst/VstDsp.h"

using namespace mvr;

namespace {

struct RoutingTest : ::testing::Test {
    test::RecordingUi ui;
    test::ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
    void SetUp() override {
        ResetOutputDevices();
        InitOutputChannels();
        ClearOutputChannels();
        ResetGlobalChannels();
        ResetAudioRouting();
    }
    void TearDown() override {
        CloseOutputDevice(true);
        ResetAudioRouting();
        ResetGlobalChannels();
    }
    static void Channel(std::int32_t slot, std::uint8_t output, bool audio = false) {
        ASSERT_EQ(AddChannel(100 + slot, audio, slot, true, ""), slot);
        if (!audio) ChannelTable[static_cast<std::size_t>(slot)].OutputIndex = output;
    }
    // The outputs whose streams the main mixer holds.
    static std::vector<int> Routed() {
        std::vector<int> out;
        for (int n = 0; n < 32; ++n)
            if (MainMixer != 0 && audio::MixerOf(GetSynthStream(n)) == MainMixer) out.push_back(n);
        return out;
    }
};

TEST_F(RoutingTest, EveryUsedOutputAndTheMetronomesAreRoutedOnce) {
    OpenOutputDevice(DirectXDeviceID, true);
    ASSERT_NE(DirectXOutputActive, 0);
    Channel(0, 2);
    Channel(1, 2);
    Channel(2, 5);
    Channel(3, 0, true);  // audio channels go through their own players
    RebuildAudioRouting(false, false);
    EXPECT_EQ(Routed(), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(AudioLib::ChannelIsActive(MainMixer), AudioLib::kActivePlaying);
    const auto first = MainMixer;
    // Practice without a channel asks for output 0 too; the old mixer goes.
    RebuildAudioRouting(false, true);
    EXPECT_NE(MainMixer, first);
    EXPECT_EQ(Routed(), (std::vector<int>{0, 2, 5, 9}));
    EXPECT_EQ(GetMainMixer(), MainMixer);
    // For an export the main mixer decodes: the export pulls it itself.
    RebuildAudioRouting(true, false);
    EXPECT_EQ(Routed(), (std::vector<int>{2, 5, 9}));
    std::vector<float> block(2 * 256);
    EXPECT_EQ(audio::GetDataFloat(MainMixer, block.data(), 256), 256);
}

TEST_F(RoutingTest, AMidiDeviceHasNoGraph) {
    RebuildAudioRouting(false, true);
    EXPECT_EQ(MainMixer, 0u);
    EXPECT_EQ(IdleMixer, 0u);
}

}  // namespace
