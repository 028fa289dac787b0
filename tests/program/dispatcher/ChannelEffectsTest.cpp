// A channel's effects: the presets a channel template names loaded into the
// channel's own effect slot and put on its stream, the effect-change message,
// and the VST chain shared between the outputs of one instrument.

#include "DispatcherTestSupport.h"

#include <cstring>
#include <filesystem>

#include "base/AppPaths_Class.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "program/ChannelTemplate.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

using FxType = audio::FxType;

class ChannelEffectsTest : public DispatcherTest {
protected:
    void SetUp() override {
        DispatcherTest::SetUp();
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("paths.cfg", "config = " + (dir / "config") + "\n"), true));
        LoadedChannelTemplate = ChannelTemplate{};
    }
    void TearDown() override {
        LoadedChannelTemplate = ChannelTemplate{};
        ResetOutputDevices();
        AppPaths().Clear();
        DispatcherTest::TearDown();
    }

    // A preset file in the effect's folder of the config folder.
    void Preset(const std::string& folder, const std::string& name, const std::string& bytes) {
        dir.Write("config/" + folder + "/" + name + ".dat", bytes);
    }
    // A record's bytes as a preset holds them: the record, then zeros.
    template <class Record>
    static std::string PresetOf(const Record& r) {
        std::string bytes = RecordBytes(r);
        bytes.resize(kFXPresetFileBytes, '\0');
        return bytes;
    }
    void Entry(std::size_t i, const std::string& effect, const std::string& preset) {
        LoadedChannelTemplate.Effects[i] = TemplateEffect{effect, preset};
    }
    static std::vector<std::int32_t> EnabledOn(std::int32_t slot) {
        std::vector<std::int32_t> on;
        for (std::int32_t type : FXStoredOrder)
            if (FXEnabled(slot, type)) on.push_back(type);
        return on;
    }
    // The synthesizer as the device of the run, on the "no sound" device.
    void OpenSynth() {
        OpenOutputDevice(DirectXDeviceID, true);
        ASSERT_TRUE(SynthRunning);
        ActiveOutDevice = DirectXDeviceID;
    }
    static std::vector<FxType> EffectsOnOutput(std::int32_t out) {
        std::vector<FxType> types;
        for (const audio::ChannelFxEntry& e : audio::ChannelFx(GetSynthStream(out))) types.push_back(e.type);
        return types;
    }
    std::int32_t FromTemplate(bool audio = false) { return SendMsg(Msg_AddChannel, audio, true, false, MsgArg(), 0, true); }

    TempDir dir;
    ScopedEnv noSound_{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
};

TEST_F(ChannelEffectsTest, ATemplateWithoutEffectsSwitchesTheOutputsEffectsOffAndClearsItsStream) {
    OpenSynth();
    const std::int32_t slot = GetChannelIndex(NewChannel());
    SetFXEnabled(0, FXType_Reverb, true);
    SetFXEnabled(0, FXType_Distortion, true);
    FXTables.FXReverb[0].ReverbTime = 2500.0f;
    ApplyOutChannelFX(0, 0);
    ASSERT_EQ(EffectsOnOutput(0).size(), 2u);

    LoadChannelFX(slot);
    EXPECT_TRUE(EnabledOn(0).empty());
    EXPECT_EQ(FXTables.FXReverb[0].ReverbTime, 2500.0f);  // the settings stay
    EXPECT_TRUE(EffectsOnOutput(0).empty());
}

TEST_F(ChannelEffectsTest, AnEffectNameInAnyCaseLoadsItsPresetIntoThatKindAlone) {
    FXEchoRecord slap;
    slap.Feedback = 20.0f;
    slap.LeftDelay = 120.0f;
    slap.PanDelay = 1;
    // The preset saved in lower case; the template names it as the effect
    // editor lists it, capitalised.
    Preset("FxEcho", "slap", PresetOf(slap));
    Entry(0, "GUID_dsfx_standard_echo", "Slap");  // a key written in lower case
    const std::int32_t slot = GetChannelIndex(NewChannel());
    SetFXEnabled(0, FXType_Chorus, true);

    LoadChannelFX(slot);
    EXPECT_EQ(EnabledOn(0), std::vector<std::int32_t>{FXType_Echo});
    EXPECT_EQ(FXRecordBytes(0, FXType_Echo), RecordBytes(slap));
}

TEST_F(ChannelEffectsTest, AShortPresetFillsTheRestOfTheRecordWithZeros) {
    FXChorusRecord full;
    full.WetDryMix = 70.0f;
    full.Depth = 30.0f;
    const std::string ten = RecordBytes(full).substr(0, 10);
    Preset("FxChorus", "Short", ten);
    Entry(0, std::string(FXName_Chorus), "Short");
    const std::int32_t slot = GetChannelIndex(NewChannel());

    LoadChannelFX(slot);
    EXPECT_EQ(FXRecordBytes(0, FXType_Chorus), ten + std::string(18, '\0'));
    EXPECT_EQ(FXTables.FXChorus[0].WetDryMix, 70.0f);
    EXPECT_EQ(FXTables.FXChorus[0].Waveform, 0);
}

// A missing preset used to leave its effect switched on (with whatever
// parameters the slot held), stop the reading there and never apply the chain.
TEST_F(ChannelEffectsTest, AMissingPresetLeavesItsEffectOffTheRestLoadsAndTheChainIsApplied) {
    OpenSynth();
    FXFlangerRecord jet;
    jet.Depth = 77.0f;
    FXDistortionRecord fuzz;
    fuzz.Gain = -3.0f;
    Preset("FxFlanger", "Jet", PresetOf(jet));
    Preset("FxDistortion", "Fuzz", PresetOf(fuzz));
    Entry(0, std::string(FXName_Reverb), "Missing");
    Entry(1, std::string(FXName_Flanger), "Jet");
    Entry(3, std::string(FXName_Distortion), "Fuzz");  // an empty entry between is passed over
    Entry(4, "GUID_DSFX_OTHER", "Jet");                 // so is a name of no effect
    const std::int32_t slot = GetChannelIndex(NewChannel());

    LoadChannelFX(slot);
    EXPECT_EQ(EnabledOn(0), (std::vector<std::int32_t>{FXType_Flanger, FXType_Distortion}));
    EXPECT_EQ(FXTables.FXFlanger[0].Depth, 77.0f);
    EXPECT_EQ(FXTables.FXDistortion[0].Gain, -3.0f);
    // Distortion was set after the flanger: it runs first.
    EXPECT_EQ(EffectsOnOutput(0), (std::vector<FxType>{FxType::Distortion, FxType::Flanger}));
    // The missing preset is logged.
    ASSERT_EQ(ui.log.size(), 1u);
    EXPECT_NE(ui.log[0].find("Missing.dat"), std::string::npos) << ui.log[0];
}

TEST_F(ChannelEffectsTest, TheLaterOfTwoEntriesOfOneKindWinsUnlessItsPresetIsMissing) {
    FXReverbRecord room, hall;
    room.ReverbTime = 400.0f;
    hall.ReverbTime = 3000.0f;
    Preset("FxReverb", "Room", PresetOf(room));
    Preset("FxReverb", "Hall", PresetOf(hall));
    const std::int32_t slot = GetChannelIndex(NewChannel());

    Entry(0, std::string(FXName_Reverb), "Room");
    Entry(1, std::string(FXName_Reverb), "Hall");
    LoadChannelFX(slot);
    EXPECT_EQ(FXTables.FXReverb[0].ReverbTime, 3000.0f);

    Entry(0, std::string(FXName_Reverb), "Room");
    Entry(1, std::string(FXName_Reverb), "Gone");
    LoadChannelFX(slot);
    EXPECT_EQ(EnabledOn(0), std::vector<std::int32_t>{FXType_Reverb});
    EXPECT_EQ(FXTables.FXReverb[0].ReverbTime, 400.0f);
}

// An audio channel's output number is 255: its template's effects used to be
// written through it and never loaded.
TEST_F(ChannelEffectsTest, AnAudioTemplatesEffectsGoToTheChannelsOwnSlot) {
    FXEchoRecord echo;
    echo.WetDryMix = 10.0f;
    Preset("FxEcho", "Wide", PresetOf(echo));
    Entry(0, std::string(FXName_Echo), "Wide");
    NewChannel();
    SetFXEnabled(0, FXType_Chorus, true);

    const std::int32_t id = FromTemplate(true);
    const ChannelRecord& r = Rec(GetChannelIndex(id));
    ASSERT_EQ(r.AudioOutputIndex, 32);
    EXPECT_EQ(EnabledOn(32), std::vector<std::int32_t>{FXType_Echo});
    EXPECT_EQ(FXTables.FXEcho[32].WetDryMix, 10.0f);
    EXPECT_EQ(EnabledOn(0), std::vector<std::int32_t>{FXType_Chorus});
}

TEST_F(ChannelEffectsTest, ANewChannelFromATemplateCarriesItsEffectsOnItsOutput) {
    OpenSynth();
    FXChorusRecord warm;
    warm.Depth = 55.0f;
    Preset("FxChorus", "Warm", PresetOf(warm));
    Entry(0, std::string(FXName_Chorus), "Warm");
    Entry(1, std::string(FXName_Echo), "Missing");
    LoadedChannelTemplate.OutputChannel = 9;

    const std::int32_t id = FromTemplate();
    ASSERT_EQ(Rec(GetChannelIndex(id)).OutputIndex, 9);
    EXPECT_EQ(EnabledOn(9), std::vector<std::int32_t>{FXType_Chorus});
    EXPECT_EQ(FXTables.FXChorus[9].Depth, 55.0f);
    EXPECT_EQ(EffectsOnOutput(9), std::vector<FxType>{FxType::Chorus});
    // The missing preset ended nothing: the channel is whole.
    EXPECT_EQ(undo.steps.back(), "Item(" + Num(GetChannelIndex(id)) + ",6,Add channel)");
    EXPECT_TRUE(views.Has("list.AddNew_Channel(" + Num(id) + ",1)"));
}

TEST_F(ChannelEffectsTest, LoadingForASlotOutsideTheTableFails) {
    EXPECT_EQ(FailureOf([] { LoadChannelFX(110); }), FailureKind::IndexOutOfRange);
    EXPECT_EQ(FailureOf([] { ReloadChannelFX(-1); }), FailureKind::IndexOutOfRange);
}

// --- The effect-change message ------------------------------------------------------------

TEST_F(ChannelEffectsTest, AChangeOnAMidiChannelGoesOnItsOutputsStream) {
    OpenSynth();
    const std::int32_t id = NewChannel();
    NewChannel();
    SetFXEnabled(0, FXType_Flanger, true);
    views.log.clear();
    SendMsg(Msg_ChannelFXChanged, id);
    EXPECT_EQ(views.log, CallLog{"props.UpdateFX(" + Num(id) + ")"});
    EXPECT_EQ(EffectsOnOutput(0), std::vector<FxType>{FxType::Flanger});
    EXPECT_TRUE(EffectsOnOutput(1).empty());
}

TEST_F(ChannelEffectsTest, AChangeOnAnAudioChannelIsLoggedForItsPlayerWhileARunIsOn) {
    OpenSynth();
    NewChannel();
    const std::int32_t audio = NewChannel(true);
    SetFXEnabled(32, FXType_Echo, true);
    TrackChannelMods = true;
    bool playing = false;
    ChannelServices().IsSongPlaying = [&playing] { return playing; };
    const auto mods = [&] {
        std::vector<std::int32_t> ids, types;
        CCOf(audio).Get_Mods(ids, types);
        return types;
    };

    SendMsg(Msg_ChannelFXChanged, audio);
    EXPECT_TRUE(mods().empty());
    playing = true;
    SendMsg(Msg_ChannelFXChanged, audio);
    EXPECT_EQ(mods(), std::vector<std::int32_t>{ModType_AudioEffects});
    TrackChannelMods = false;
    // Its slot names no output: no output stream takes its effects.
    EXPECT_TRUE(EffectsOnOutput(0).empty());
    EXPECT_EQ(views.Count("props.UpdateFX(" + Num(audio) + ")"), 2u);
}

TEST_F(ChannelEffectsTest, AChangeForAnUnknownChannelTellsThePanelAndFails) {
    EXPECT_EQ(FailureOf([] { SendMsg(Msg_ChannelFXChanged, 42); }), FailureKind::NoChannel);
    EXPECT_TRUE(views.Has("props.UpdateFX(42)"));
}

// --- The VST chain of an instrument's outputs ----------------------------------------------

TEST_F(ChannelEffectsTest, OnlyAMidiChannelOnAnInstrumentSharesItsChain) {
    const std::int32_t onSynth = NewChannel();
    const std::int32_t audio = NewChannel(true);
    const std::int32_t onInstrument = NewChannel();
    OutputChannels[Rec(GetChannelIndex(onInstrument)).OutputIndex].IsVSTi = -1;
    OutputChannels[Rec(GetChannelIndex(onInstrument)).OutputIndex].VSTiHandle = 12;
    MsgServices().CopyFxChainToSharedOutputs = [this](std::int32_t id, std::int32_t handle) {
        services.push_back("CopyFxChainToSharedOutputs(" + Num(id) + "," + Num(handle) + ")");
    };
    services.clear();
    for (std::int32_t id : {onSynth, audio, onInstrument}) UpdateChannelVSTDsp(id);
    EXPECT_EQ(services, CallLog{"CopyFxChainToSharedOutputs(" + Num(onInstrument) + ",12)"});
    EXPECT_EQ(FailureOf([] { UpdateChannelVSTDsp(77); }), FailureKind::NoChannel);
}

}  // namespace
}  // namespace mvr::test
