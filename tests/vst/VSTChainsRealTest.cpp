// Chains, routing and the project sections with our test plug-ins on the
// "no sound" engine: an instrument heard through its output's chain in a decode
// pull, a SoundFont note heard once, output effects of an instrument output,
// and the plug-in sections saved and reloaded through the program's host.

#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "output/GCM_Midi.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SoundFontBuilder.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/PluginHost.h"
#include "platform/vst/plugins/PluginAccess.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "FakeVSTList.h"
#include "vst/FxChain.h"
#include "vst/VSTChainServices.h"
#include "vst/VSTLoading.h"
#include "vst/VSTProjectSections.h"
#include "vst/VstDsp.h"

namespace mvr::test {
namespace {

double Rms(const std::vector<float>& s) {
    double sum = 0.0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

class VSTChainsReal : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOutputDevices();
        InitOutputChannels();
        ClearOutputChannels();
        ResetGlobalChannels();
        ResetAudioRouting();
        melvora::SetLibraryFile(MELVORA_LIBRARY);
        OpenOutputDevice(DirectXDeviceID, true);
        ASSERT_NE(DirectXOutputActive, 0);
        std::filesystem::create_directories(dir / "temp");
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("paths.cfg", "temp = " + (dir / "temp") + "\n"), true));
        VSTLoadingHooks().List = &list;
        InstallPluginHost(&VSTProjectHost());
        InstallChainEffectLoader(&LoadedEffectsForChains());
        InstallInstrumentStreams(&LoadedInstrumentsForRouting());
        OutputServices.InstrumentStream = InstrumentWrapperStream;
        NewFxChainCollection();
        CreateOutputFxChains();
        sine = AddEntry("mvr_sine", "Sine");
        gain = AddEntry("mvr_gain", "Gain");
    }
    void TearDown() override {
        NewFxChainCollection();
        ResetVSTLoading();
        InstallPluginHost(nullptr);
        InstallChainEffectLoader(nullptr);
        InstallInstrumentStreams(nullptr);
        OutputServices = OutputDeviceServices{};
        VSTLoadingHooks() = VSTLoadingServices{};
        CloseOutputDevice(true);
        ResetAudioRouting();
        ResetGlobalChannels();
        AppPaths().Clear();
        EXPECT_EQ(vst::LoadedPluginCount(), 0);
    }

    std::int32_t AddEntry(const std::string& plugin, const std::string& display) {
        return AddFile(TestPluginFile(plugin), display);
    }
    std::int32_t AddFile(const std::string& path, const std::string& display) {
        return list.AddProbed(path, display);
    }
    static void Channel(std::int32_t slot, std::uint8_t output) {
        ASSERT_EQ(AddChannel(100 + slot, false, slot, true, ""), slot);
        ChannelTable[static_cast<std::size_t>(slot)].OutputIndex = output;
    }
    static void Bind(std::int32_t n, const std::string& key) {
        OutputChannelRecord& oc = OutputChannels[static_cast<std::size_t>(n)];
        oc.IsVSTi = -1;
        oc.VSTiKey = key;
        oc.VSTiHandle = static_cast<std::int32_t>(FindLoadedVSTInstrument(key)->VSTHandle);
    }
    static void SetGain(const std::string& key, float value) {
        ASSERT_TRUE(vst::SetParam(FindLoadedVSTEffect(key)->VSTHandle, 0, value));
    }
    // The next frames of the decoding main mixer.
    static std::vector<float> Pull(std::uint32_t frames) {
        std::vector<float> s(static_cast<std::size_t>(frames) * 2);
        EXPECT_EQ(audio::GetDataFloat(MainMixer, s.data(), frames), frames);
        return s;
    }

    TempDir dir;
    RecordingUi ui;
    test::ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
    FakeList list;
    std::int32_t sine = -1, gain = -1;
};

TEST_F(VSTChainsReal, AnInstrumentIsHeardThroughBothEffectsOfItsOutputsChain) {
    const std::string synth = LoadVSTInstrument(sine);
    ASSERT_FALSE(synth.empty());
    Bind(3, synth);
    Channel(0, 3);
    ChannelVSTData* chain = GetChannelFxChain(100, "");
    ASSERT_EQ(chain, FindFxChain("3out"));
    const std::string g1 = chain->AddVST(gain);
    const std::string g2 = chain->AddVST(gain);
    ASSERT_FALSE(g1.empty());
    ASSERT_FALSE(g2.empty());

    RebuildAudioRouting(true, false);
    melvora::BASS_VST2_ProcessEventRaw(FindLoadedVSTInstrument(synth)->VSTHandle, 0x90, 69, 100, 0);
    Pull(4096);
    const double unity = Rms(Pull(8192));
    EXPECT_GT(unity, 0.01);
    SetGain(g1, 0.25f);  // half
    Pull(2048);
    EXPECT_NEAR(Rms(Pull(8192)) / unity, 0.5, 0.02);
    SetGain(g2, 1.0f);  // twice: unity again through both
    Pull(2048);
    EXPECT_NEAR(Rms(Pull(8192)) / unity, 1.0, 0.02);
    SetGain(g2, 0.0f);  // the second one silences all
    Pull(2048);
    EXPECT_LT(Rms(Pull(8192)), 1e-6);
}

// An effect unloaded by its key, outside the chain that holds it: the chain
// relinks without it and the sound goes on through the effects left.
TEST_F(VSTChainsReal, AnEffectUnloadedOutsideItsChainLeavesIt) {
    const std::string synth = LoadVSTInstrument(sine);
    ASSERT_FALSE(synth.empty());
    Bind(3, synth);
    Channel(0, 3);
    ChannelVSTData* chain = GetChannelFxChain(100, "");
    ASSERT_NE(chain, nullptr);
    const std::string g1 = chain->AddVST(gain);
    const std::string g2 = chain->AddVST(gain);
    RebuildAudioRouting(true, false);
    melvora::BASS_VST2_ProcessEventRaw(FindLoadedVSTInstrument(synth)->VSTHandle, 0x90, 69, 100, 0);
    Pull(4096);
    const double unity = Rms(Pull(8192));
    ASSERT_GT(unity, 0.01);
    SetGain(g2, 0.0f);
    Pull(2048);
    ASSERT_LT(Rms(Pull(8192)), 1e-6);

    ASSERT_TRUE(UnloadVSTEffect(g2));
    EXPECT_EQ(FindLoadedVSTEffect(g2), nullptr);
    EXPECT_EQ(chain->VSTCount(), 1);
    EXPECT_EQ(chain->util_GetFxList_STRING(""), "Gain\r\n");
    Pull(2048);
    EXPECT_NEAR(Rms(Pull(8192)) / unity, 1.0, 0.02) << "the silencing effect is out of the chain";
    SetGain(g1, 0.25f);
    Pull(2048);
    EXPECT_NEAR(Rms(Pull(8192)) / unity, 0.5, 0.02);
}

TEST_F(VSTChainsReal, ASoundFontNoteIsHeardOnceThroughItsChain) {
    const AudioLib::Handle font = AudioLib::MIDI_FontInit(dir.Write("s.sf2", SineFont("s", 100)), 0);
    ASSERT_NE(font, 0u);
    Midi_SetPatch(2, 0, 0, static_cast<std::int32_t>(font));
    // The stream's own level, pulled alone.
    Midi_NoteOn(2, 69, 127);
    std::vector<float> alone(2 * 8192);
    ASSERT_EQ(audio::GetDataFloat(GetSynthStream(2), alone.data(), 8192), 8192);
    const double level = Rms(alone);
    ASSERT_GT(level, 0.01);

    Channel(0, 2);
    Channel(1, 2);  // a second channel on the same output
    ASSERT_FALSE(FindFxChain("2out")->AddVST(gain).empty());
    RebuildAudioRouting(true, false);
    EXPECT_NEAR(Rms(Pull(8192)) / level, 1.0, 0.05);
}

TEST_F(VSTChainsReal, OutputEffectsOfAnInstrumentOutputChangeItsSound) {
    const std::string synth = LoadVSTInstrument(sine);
    Bind(4, synth);
    Channel(0, 4);
    RebuildAudioRouting(true, false);
    melvora::BASS_VST2_ProcessEventRaw(FindLoadedVSTInstrument(synth)->VSTHandle, 0x90, 69, 100, 0);
    Pull(4096);
    const std::vector<float> dry = Pull(8192);
    struct DeviceOfTheRun {
        DeviceOfTheRun() { ActiveOutDevice = DirectXDeviceID; }
        ~DeviceOfTheRun() { ActiveOutDevice = -1; }
    } run;
    SetFXEnabled(4, FXType_Reverb, true);
    ApplyOutChannelFX(4, 0);
    const AudioLib::Handle wrapper = InstrumentWrapperStream(synth);
    EXPECT_EQ(audio::ChannelFx(wrapper).size(), 1u);
    Pull(4096);
    const std::vector<float> wet = Pull(8192);
    double diff = 0.0;
    for (std::size_t i = 0; i < dry.size(); ++i) diff += std::fabs(static_cast<double>(wet[i]) - dry[i]);
    EXPECT_GT(diff / static_cast<double>(dry.size()), 0.001);
    RemoveAllOutChannelsFX();
    EXPECT_TRUE(audio::ChannelFx(wrapper).empty());
}

// A restart of the synthesizer frees every stream of the engine: the chain's
// effect moves onto a new mixer as it was (its parameters kept) and works on
// the sound that reaches the renewed chain.
TEST_F(VSTChainsReal, AnEffectKeepsWorkingOnItsNewMixerAfterARestart) {
    ChannelVSTData* chain = FindFxChain("3out");
    const std::string g = chain->AddVST(gain);
    ASSERT_FALSE(g.empty());
    SetGain(g, 0.25f);  // half
    const vst::PluginHandle plugin = FindLoadedVSTEffect(g)->VSTHandle;

    CloseOutputDevice(true);
    OpenOutputDevice(DirectXDeviceID, true);
    RenewFxChainMixers();
    const AudioLib::Handle mixer = chain->Slot(0).MixHandle;
    EXPECT_TRUE(AudioLib::ChannelExists(mixer));
    EXPECT_EQ(FindLoadedVSTEffect(g)->ChannelHandle, mixer);
    EXPECT_EQ(FindLoadedVSTEffect(g)->VSTHandle, plugin);
    vst::PluginInfo info;
    ASSERT_TRUE(vst::GetInfo(plugin, info));
    EXPECT_EQ(info.channelHandle, mixer);

    // A steady level of 0.5 into the chain comes out at half.
    const auto half = [](audio::Handle, void* buffer, std::uint32_t bytes, void*) -> std::uint32_t {
        auto* s = static_cast<std::int16_t*>(buffer);
        for (std::uint32_t i = 0; i < bytes / 2; ++i) s[i] = 16384;
        return bytes;
    };
    const audio::Handle source = audio::CreateCallbackStream(44100, 2, audio::kStreamDecode, half, nullptr);
    ASSERT_TRUE(audio::MixerAddSource(chain->BassMixHandle_Input(), source));
    std::vector<float> out(2 * 4096);
    ASSERT_EQ(audio::GetDataFloat(chain->BassMixHandle_Output(), out.data(), 4096), 4096);
    EXPECT_NEAR(out[2 * 4000], 0.25f, 0.01f);
    EXPECT_NEAR(out[2 * 4000 + 1], 0.25f, 0.01f);
    audio::FreeStream(source);
}

// A loaded instrument bound to an output plays again after the synthesizer was
// stopped and started: new streams, the same plug-in.
TEST_F(VSTChainsReal, AnInstrumentPlaysAgainAfterARestart) {
    const std::string synth = LoadVSTInstrument(sine);
    ASSERT_FALSE(synth.empty());
    const vst::PluginHandle plugin = FindLoadedVSTInstrument(synth)->VSTHandle;
    const AudioLib::Handle before = InstrumentWrapperStream(synth);

    CloseOutputDevice(true);
    OpenOutputDevice(DirectXDeviceID, true);
    RenewVSTInstrumentStreams();
    RenewFxChainMixers();
    ASSERT_EQ(LoadedVSTInstruments().size(), 1u);
    EXPECT_EQ(FindLoadedVSTInstrument(synth)->VSTHandle, plugin);
    const AudioLib::Handle wrapper = InstrumentWrapperStream(synth);
    EXPECT_TRUE(AudioLib::ChannelExists(wrapper));
    EXPECT_FALSE(AudioLib::ChannelExists(before) && before != wrapper);

    Bind(3, synth);
    Channel(0, 3);
    RebuildAudioRouting(true, false);
    melvora::BASS_VST2_ProcessEventRaw(plugin, 0x90, 69, 100, 0);
    Pull(4096);
    EXPECT_GT(Rms(Pull(8192)), 0.01);
    // Renewing again changes nothing.
    RenewVSTInstrumentStreams();
    EXPECT_EQ(InstrumentWrapperStream(synth), wrapper);
}

// The device pulls the playing main mixer while the main thread edits the
// chain and rebuilds the graph (the sanitizer build checks it for races).
TEST_F(VSTChainsReal, TheGraphChangesWhileTheDevicePullsIt) {
    const std::string synth = LoadVSTInstrument(sine);
    Bind(3, synth);
    Channel(0, 3);
    Channel(1, 2);
    RebuildAudioRouting(false, false);
    melvora::BASS_VST2_ProcessEventRaw(FindLoadedVSTInstrument(synth)->VSTHandle, 0x90, 69, 100, 0);
    ChannelVSTData* chain = FindFxChain("3out");
    std::mt19937 rng(7);
    for (int step = 0; step < 200; ++step) {
        std::vector<std::string> keys;
        chain->GetVSTList(keys);
        switch (rng() % 5) {
            case 0:
            case 1: chain->AddVST(gain); break;
            case 2:
                if (!keys.empty()) chain->RemoveVST(std::stoi(keys[rng() % keys.size()]));
                break;
            case 3:
                if (!keys.empty()) chain->MoveFX_Up(keys[rng() % keys.size()]);
                break;
            default: RebuildAudioRouting(false, step % 2 == 0); break;
        }
        if (step % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    RebuildAudioRouting(false, false);
    EXPECT_EQ(AudioLib::ChannelIsActive(MainMixer), AudioLib::kActivePlaying);
    if (chain->VSTCount() > 0) {
        EXPECT_EQ(audio::MixerOf(chain->BassMixHandle_Output()), MainMixer);
    }
}

// Instruments under the keys 0, 4 and 5, outputs 3 and 5 on one instrument
// sharing two effects: saved and reloaded through the program's host.
TEST_F(VSTChainsReal, SectionsKeepKeysAndStoreSharedEffectsOnce) {
    std::vector<std::string> keys;
    for (int i = 0; i < 6; ++i) keys.push_back(LoadVSTInstrument(sine));
    for (const char* k : {"1", "2", "3"}) ASSERT_TRUE(UnloadVSTInstrument(k));
    UpdateNextVSTKey();
    EXPECT_EQ(NextVSTKey(), 6);
    Bind(3, "4");
    Bind(5, "4");
    Channel(0, 5);
    Channel(1, 3);
    ChannelVSTData* three = FindFxChain("3out");
    ASSERT_EQ(GetChannelFxChain(100, ""), three);
    const std::string a = three->AddVST(gain);
    const std::string b = three->AddVST(gain);
    SetGain(b, 0.75f);
    ShareChannelFxChain(100, OutputChannels[3].VSTiHandle);
    EXPECT_TRUE(FindFxChain("5out")->IsEqual(*three));

    io::BinaryWriter w;
    w.WriteBytes("head");
    const std::int64_t outputs = w.Pos();
    ASSERT_TRUE(SaveOutputFxChains(w));
    const std::int64_t instruments = w.Pos();
    ASSERT_TRUE(SaveVSTInstruments(w));
    const std::string bytes = w.Data();
    const auto int32At = [&](std::int64_t pos1) {
        return static_cast<std::int32_t>(io::LoadUInt32LE(reinterpret_cast<const unsigned char*>(bytes.data() + pos1 - 1)));
    };
    EXPECT_EQ(int32At(int32At(outputs + 4 + 4 * 3)), 2);  // output 3 holds both effects
    EXPECT_EQ(int32At(int32At(outputs + 4 + 4 * 5)), 0);  // output 5 refers to them: count 0
    EXPECT_EQ(int32At(instruments), 3);

    // Reloading as a project load does: everything cleared first.
    NewFxChainCollection();
    UnloadAllVSTInstruments();
    UnloadAllVSTEffects();
    io::BinaryReader r(bytes);
    r.Seek(outputs);
    ASSERT_TRUE(LoadOutputFxChains(r));
    r.Seek(instruments);
    ASSERT_TRUE(LoadVSTInstruments(r));
    std::vector<std::string> loaded;
    for (const LoadedVSTClass* i : LoadedVSTInstruments()) loaded.push_back(i->Key);
    EXPECT_EQ(loaded, (std::vector<std::string>{"0", "4", "5"}));
    UpdateNextVSTKey();
    ASSERT_EQ(b, "7");  // the effects were loaded after the six instruments
    EXPECT_EQ(NextVSTKey(), 8);
    Bind(3, "4");
    Bind(5, "4");
    EnsureFxChains();
    EXPECT_EQ(FxChainKeys().size(), 32u);
    std::vector<std::string> chainKeys;
    FindFxChain("3out")->GetVSTList(chainKeys);
    EXPECT_EQ(chainKeys, (std::vector<std::string>{a, b}));
    EXPECT_FLOAT_EQ(vst::GetParam(FindLoadedVSTEffect(b)->VSTHandle, 0), 0.75f);
    EXPECT_EQ(FindFxChain("5out")->VSTCount(), 0);
    // Routed through output 3's chain, whichever channel comes first.
    RebuildAudioRouting(true, false);
    EXPECT_EQ(audio::MixerOf(InstrumentWrapperStream("4")), FindFxChain("3out")->BassMixHandle_Input());
    EXPECT_EQ(audio::MixerOf(InstrumentWrapperStream("0")), IdleMixer);

    // Read again while its effects are loaded, the section's keys repeat loaded
    // ones: those records are skipped, the section says so, the chains stay.
    r.Seek(outputs);
    EXPECT_FALSE(LoadOutputFxChains(r));
    EXPECT_EQ(FindFxChain("3out")->VSTCount(), 2);
}

// Plug-ins made by others, as Debian ships them: ZynAddSubFX on output 3
// through a Dragonfly hall reverb and an LSP compressor, pulled from the
// decoding main mixer; the set saved in the project sections and reloaded
// plays the same, with the same parameters.
TEST_F(VSTChainsReal, ZynAddSubFxThroughDragonflyAndLspSoundsTheSameAfterAReload) {
    const std::string zynFile = "/usr/lib/vst/ZynAddSubFX.so";
    const std::string dragonflyFile = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";
    const std::string lspFile = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
    for (const std::string& f : {zynFile, dragonflyFile, lspFile})
        ASSERT_TRUE(std::filesystem::exists(f)) << f << " is missing: run scripts/install-deps.sh";
    const std::int32_t zyn = AddFile(zynFile, "ZynAddSubFX");
    const std::int32_t hall = AddFile(dragonflyFile, "Dragonfly Hall Reverb");
    const std::int32_t lsp = AddFile(lspFile, "LSP Compressor Stereo");

    const std::string synth = LoadVSTInstrument(zyn);
    ASSERT_FALSE(synth.empty());
    Bind(3, synth);
    Channel(0, 3);
    ChannelVSTData* chain = GetChannelFxChain(100, "");
    const std::string reverb = chain->AddVST(hall);
    const std::string comp = chain->AddVST(lsp);
    ASSERT_FALSE(reverb.empty());
    ASSERT_FALSE(comp.empty());
    // Settings away from the defaults, to be found again after the reload.
    const auto handleOf = [](const std::string& key) { return FindLoadedVSTEffect(key)->VSTHandle; };
    ASSERT_TRUE(vst::SetParam(handleOf(reverb), 0, 0.8f));
    ASSERT_TRUE(vst::SetParam(handleOf(reverb), 1, 0.35f));
    ASSERT_TRUE(vst::SetParam(handleOf(comp), 2, 0.6f));
    const auto params = [&](const std::string& key) {
        std::vector<float> v;
        const std::int32_t n = std::min<std::int32_t>(vst::GetParamCount(handleOf(key)), 64);
        for (std::int32_t i = 0; i < n; ++i) v.push_back(vst::GetParam(handleOf(key), i));
        return v;
    };
    const std::vector<float> reverbParams = params(reverb), compParams = params(comp);

    // A second of a held note, then its tail, as 50 ms RMS windows in dB.
    const auto envelope = [&] {
        RebuildAudioRouting(true, false);
        const vst::PluginHandle inst = FindLoadedVSTInstrument(synth)->VSTHandle;
        std::vector<double> db;
        melvora::BASS_VST2_ProcessEventRaw(inst, 0x90, 60, 110, 0);
        for (int w = 0; w < 40; ++w) {
            if (w == 20) melvora::BASS_VST2_ProcessEventRaw(inst, 0x80, 60, 0, 0);
            const std::vector<float> s = Pull(2205);
            for (float v : s) EXPECT_TRUE(std::isfinite(v));
            db.push_back(20.0 * std::log10(std::max(Rms(s), 1e-9)));
        }
        return db;
    };
    const std::vector<double> before = envelope();
    EXPECT_GT(*std::max_element(before.begin(), before.end()), -40.0);  // heard
    EXPECT_GT(before.back(), -90.0);  // the reverb's tail after the release

    io::BinaryWriter w;
    ASSERT_TRUE(SaveOutputFxChains(w));
    const std::int64_t instruments = w.Pos();
    ASSERT_TRUE(SaveVSTInstruments(w));
    const std::string bytes = w.Data();
    NewFxChainCollection();
    UnloadAllVSTInstruments();
    UnloadAllVSTEffects();
    io::BinaryReader r(bytes);
    ASSERT_TRUE(LoadOutputFxChains(r));
    r.Seek(instruments);
    ASSERT_TRUE(LoadVSTInstruments(r));
    UpdateNextVSTKey();
    Bind(3, synth);
    EnsureFxChains();
    std::vector<std::string> keys;
    FindFxChain("3out")->GetVSTList(keys);
    ASSERT_EQ(keys, (std::vector<std::string>{reverb, comp}));
    EXPECT_EQ(params(reverb), reverbParams);
    EXPECT_EQ(params(comp), compParams);

    const std::vector<double> after = envelope();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] > -80.0) {
            EXPECT_NEAR(after[i], before[i], 0.5) << "window " << i;
        }
}

}  // namespace
}  // namespace mvr::test
