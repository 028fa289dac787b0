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
#include "vst/VSTProjectSections.h"
#include "FakeChainEffects.h"

using namespace mvr;

namespace {

// Instruments whose wrapper streams are silent decoding mixers.
class FakeInstruments : public LoadedInstrumentStreams {
public:
    std::vector<std::pair<std::string, AudioLib::Handle>> loaded;
    std::vector<std::string> resumed;
    std::int32_t Load(const std::string& key) {
        loaded.emplace_back(key, CreateChainMixer());
        return static_cast<std::int32_t>(1000 + loaded.size());
    }
    std::vector<std::string> InstrumentKeys() override {
        std::vector<std::string> keys;
        for (const auto& [k, h] : loaded) keys.push_back(k);
        return keys;
    }
    AudioLib::Handle WrapperHandle(const std::string& key) override {
        for (const auto& [k, h] : loaded)
            if (k == key) return h;
        return 0;
    }
    void Resume(const std::string& key) override { resumed.push_back(key); }
};

struct RoutingTest : ::testing::Test {
    test::RecordingUi ui;
    test::FakeEffects fx;
    FakeInstruments inst;
    test::ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
    void SetUp() override {
        ResetOutputDevices();
        InitOutputChannels();
        ClearOutputChannels();
        ResetGlobalChannels();
        ResetAudioRouting();
    }
    void TearDown() override {
        NewFxChainCollection();
        InstallChainEffectLoader(nullptr);
        InstallInstrumentStreams(nullptr);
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

// Outputs bound to instruments, chains with and without effects, an unrouted
// instrument, and the SoundFont outputs that play whatever their kind.
TEST_F(RoutingTest, SourcesGoThroughTheChainServingThemOnce) {
    OpenOutputDevice(DirectXDeviceID, true);
    InstallChainEffectLoader(&fx);
    InstallInstrumentStreams(&inst);
    NewFxChainCollection();
    CreateOutputFxChains();
    ASSERT_EQ(FxChainKeys().size(), 32u);
    EXPECT_EQ(FxChainKeys()[7], "7out");

    const auto bind = [](std::int32_t n, const std::string& key, std::int32_t handle) {
        OutputChannels[static_cast<std::size_t>(n)].IsVSTi = -1;
        OutputChannels[static_cast<std::size_t>(n)].VSTiKey = key;
        OutputChannels[static_cast<std::size_t>(n)].VSTiHandle = handle;
    };
    const std::int32_t synth = inst.Load("0");
    bind(3, "0", synth);
    bind(5, "0", synth);
    bind(9, "1", inst.Load("1"));  // the drum output on an instrument...
    inst.Load("2");                                          // ...and one on no output
    Channel(0, 5);  // output 5's channel comes first: it is still output 3's chain that serves
    Channel(1, 3);
    Channel(2, 4);
    Channel(3, 6);

    ChannelVSTData* three = GetChannelFxChain(100, "");
    ASSERT_EQ(three, FindFxChain("3out"));
    EXPECT_EQ(GetChannelFxChain(100, "7out"), FindFxChain("7out"));
    three->AddVST(0);
    three->AddVST(0);
    FindFxChain("4out")->AddVST(0);
    CopyFxChainToSharedOutputs(*three, synth);
    EXPECT_TRUE(FindFxChain("5out")->IsEqual(*three));
    // Output 6 took output 4's effects; only output 4 relinked since.
    FindFxChain("6out")->CopyFrom(*FindFxChain("4out"));
    FindFxChain("4out")->CreateChain();

    RebuildAudioRouting(false, false);
    const AudioLib::Handle wrapper = inst.WrapperHandle("0");
    EXPECT_EQ(audio::MixerOf(wrapper), three->BassMixHandle_Input());
    EXPECT_EQ(audio::MixerOf(three->BassMixHandle_Output()), MainMixer);
    EXPECT_NE(audio::MixerOf(FindFxChain("5out")->BassMixHandle_Output()), MainMixer);
    EXPECT_EQ(audio::MixerOf(GetSynthStream(3)), 0u);
    EXPECT_EQ(inst.resumed, (std::vector<std::string>{"0"}));
    // Output 6 routed last: the effects it shares are linked in its own chain.
    ChannelVSTData* six = FindFxChain("6out");
    EXPECT_EQ(audio::MixerOf(GetSynthStream(6)), six->BassMixHandle_Input());
    EXPECT_EQ(audio::MixerOf(six->BassMixHandle_Input()), six->Slot(0).MixHandle);
    EXPECT_EQ(audio::MixerOf(six->Slot(0).MixHandle), six->BassMixHandle_Output());
    EXPECT_EQ(audio::MixerOf(six->BassMixHandle_Output()), MainMixer);
    // Output 4 has effects too, so it goes through its chain.
    EXPECT_EQ(audio::MixerOf(GetSynthStream(4)), FindFxChain("4out")->BassMixHandle_Input());
    // Output 9's SoundFont stream plays though it is bound to an instrument; the
    // instruments no used output routes play into the idle mixer.
    EXPECT_EQ(audio::MixerOf(GetSynthStream(9)), MainMixer);
    EXPECT_EQ(audio::MixerOf(inst.WrapperHandle("1")), IdleMixer);
    EXPECT_EQ(audio::MixerOf(inst.WrapperHandle("2")), IdleMixer);
    EXPECT_EQ(AudioLib::ChannelIsActive(IdleMixer), AudioLib::kActivePlaying);

    // Without effects the instrument goes straight into the main mixer.
    three->ClearList();
    EXPECT_EQ(FindFxChain("5out")->VSTCount(), 0);  // the shared effects went from both
    RebuildAudioRouting(true, false);
    EXPECT_EQ(audio::MixerOf(wrapper), MainMixer);
    EXPECT_NE(audio::MixerOf(three->BassMixHandle_Output()), MainMixer);
    const AudioLib::Handle decoding = MainMixer;
    RebuildAudioRouting(false, false);
    EXPECT_FALSE(AudioLib::ChannelExists(decoding));
    EXPECT_EQ(AudioLib::ChannelIsActive(MainMixer), AudioLib::kActivePlaying);
}

TEST_F(RoutingTest, AudioChannelsGetTheirOwnChainsAndAReusedIdANewOne) {
    OpenOutputDevice(DirectXDeviceID, true);
    InstallChainEffectLoader(&fx);
    NewFxChainCollection();
    for (std::int32_t n = 0; n < 32; n += 2) AddFxChain(OutputChainKey(n), std::make_unique<ChannelVSTData>());
    Channel(0, 0, true);  // ID 100
    Channel(1, 0, true);  // ID 101
    Channel(2, 1);        // a MIDI channel
    AddFxChain("100", std::make_unique<ChannelVSTData>());
    EnsureFxChains();
    EXPECT_EQ(FxChainKeys().size(), 16u + 1u + 16u + 1u);
    EXPECT_EQ(FxChainKeys().back(), "101");
    EXPECT_EQ(FindFxChain("1out")->MidiOutputChannelN, 1);
    EXPECT_EQ(FindFxChain("1out")->HandlesMidiOutputChannel, -1);
    EXPECT_EQ(AddAudioChannelFxChain(102), 0u);  // a MIDI channel's ID
    EXPECT_EQ(GetChannelFxChain(101, ""), FindFxChain("101"));
    EXPECT_EQ(GetChannelFxChain(102, ""), FindFxChain("1out"));

    // Channel 101 is deleted; a new audio channel takes its ID and gets a new chain.
    FindFxChain("101")->AddVST(0);
    const std::size_t count = FxChainKeys().size();
    const AudioLib::Handle out = AddAudioChannelFxChain(101);
    EXPECT_NE(out, 0u);
    EXPECT_EQ(FindFxChain("101")->BassMixHandle_Output(), out);
    EXPECT_EQ(FindFxChain("101")->VSTCount(), 0);
    EXPECT_EQ(FindFxChain("101")->ChannelID(), 101);
    EXPECT_EQ(FxChainKeys().size(), count);
    EXPECT_TRUE(fx.loaded.empty());

    ClearFxChains();
    EXPECT_TRUE(FxChainKeys().empty());
}

TEST_F(RoutingTest, AMidiDeviceHasNoGraph) {
    RebuildAudioRouting(false, true);
    EXPECT_EQ(MainMixer, 0u);
    EXPECT_EQ(IdleMixer, 0u);
}

}  // namespace
