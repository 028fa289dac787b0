// The output effects: the effects each stream carries (read back from the
// engine, in the order they run), their parameters, removal, copying and sharing
// between outputs of one instrument, the stream records, the project section and
// the preset files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "SoundOutputFixture.h"
#include "base/Settings.h"
#include "output/OutputFX.h"
#include "platform/audio/AudioEngine.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

using audio::FxType;

// A stream's effects as "type@priority", in the order they run.
std::vector<std::string> EffectsOn(std::uint32_t stream) {
    std::vector<std::string> out;
    for (const auto& e : audio::ChannelFx(stream))
        out.push_back(std::string(FXNameFromType(static_cast<std::int32_t>(e.type))).substr(10) + "@" +
                      std::to_string(e.priority));
    return out;
}

class OutputEffects : public SynthOutputTest {
protected:
    static std::uint32_t Mixer() { return audio::CreateMixer(44100, 2, audio::kStreamDecode); }

    ScopedEnv noSound_{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
};

TEST_F(OutputEffects, EnabledEffectsGoOnTheOutputsStreamInPriorityOrder) {
    SetFXEnabled(3, FXType_Chorus, true);
    SetFXEnabled(3, FXType_Reverb, true);
    FXTables.FXChorus[3].Depth = 42.0f;
    ApplyOutChannelFX(3, 0);
    // Chorus comes before reverb in the list: priority 0 and 1 (reverb runs first).
    EXPECT_EQ(EffectsOn(GetSynthStream(3)), (std::vector<std::string>{"WAVES_REVERB@1", "STANDARD_CHORUS@0"}));
    EXPECT_TRUE(EffectsOn(GetSynthStream(2)).empty());
    const auto onStream = audio::ChannelFx(GetSynthStream(3));
    std::string chorus(28, '\0');
    ASSERT_TRUE(audio::GetFxParameters(onStream[1].fx, chorus.data(), chorus.size()));
    EXPECT_EQ(chorus, FXRecordBytes(3, FXType_Chorus));

    // Every effect enabled: flanger lowest, reverb highest; applying again
    // replaces rather than adds.
    for (std::int32_t t : FXPriorityOrder) SetFXEnabled(3, t, true);
    ApplyOutChannelFX(3, 0);
    ApplyOutChannelFX(3, 0);
    EXPECT_EQ(EffectsOn(GetSynthStream(3)),
              (std::vector<std::string>{"WAVES_REVERB@4", "STANDARD_ECHO@3", "STANDARD_CHORUS@2",
                                        "STANDARD_DISTORTION@1", "STANDARD_FLANGER@0"}));

    // All off: the recorded effects are removed.
    ClearOutChannelFX(3);
    ApplyOutChannelFX(3, 0);
    EXPECT_TRUE(EffectsOn(GetSynthStream(3)).empty());
}

TEST_F(OutputEffects, ParametersReachOnlyEffectsOnTheStream) {
    SetFXEnabled(0, FXType_Echo, true);
    ApplyOutChannelFX(0, 0);
    FXEchoRecord echo;
    echo.Feedback = 12.0f;
    SetStreamFXParams(0, FXName_Echo, RecordBytes(echo), 0);
    const auto fx = audio::ChannelFx(GetSynthStream(0));
    ASSERT_EQ(fx.size(), 1u);
    std::string got(20, '\0');
    ASSERT_TRUE(audio::GetFxParameters(fx[0].fx, got.data(), got.size()));
    EXPECT_EQ(got, RecordBytes(echo));
    // An effect the stream does not carry, a stream without a record, a short record.
    SetStreamFXParams(0, FXName_Reverb, RecordBytes(FXReverbRecord{}), 0);
    SetStreamFXParams(5, FXName_Echo, RecordBytes(echo), 0);
    SetStreamFXParams(0, FXName_Echo, "short", 0);
    EXPECT_EQ(EffectsOn(GetSynthStream(0)), std::vector<std::string>{"STANDARD_ECHO@0"});
    EXPECT_TRUE(EffectsOn(GetSynthStream(5)).empty());
    ASSERT_TRUE(audio::GetFxParameters(fx[0].fx, got.data(), got.size()));
    EXPECT_EQ(got, RecordBytes(echo));

    RemoveAllOutChannelsFX();
    EXPECT_TRUE(EffectsOn(GetSynthStream(0)).empty());
}

TEST_F(OutputEffects, WithAMidiOutDeviceNoStreamIsTouched) {
    SetFXEnabled(1, FXType_Flanger, true);
    ApplyOutChannelFX(1, 0);
    ASSERT_EQ(EffectsOn(GetSynthStream(1)).size(), 1u);
    ActiveOutDevice = 0;  // the synthesizer was started, but is not the device of the run
    SetFXEnabled(2, FXType_Flanger, true);
    ApplyAllOutChannelsFX();
    ApplyOutChannelFX(2, 0);
    RemoveAllOutChannelsFX();
    RemoveStreamFX(1, 0);
    EXPECT_EQ(EffectsOn(GetSynthStream(1)).size(), 1u);
    EXPECT_TRUE(EffectsOn(GetSynthStream(2)).empty());
    // The tables still change.
    FXTables.FXEcho[7].LeftDelay = 33.0f;
    SetFXEnabled(7, FXType_Echo, true);
    CopyOutChannelFX(7, 40);
    EXPECT_EQ(FXRecordBytes(40, FXType_Echo), FXRecordBytes(7, FXType_Echo));
    EXPECT_TRUE(FXEnabled(40, FXType_Echo));
}

TEST_F(OutputEffects, OutputsOfOneInstrumentShareItsEffects) {
    // The effects go on the stream that makes the instrument's sound, not on its plug-in handle.
    const std::uint32_t instrument = Mixer();
    OutputServices.InstrumentStream = [instrument](const std::string& key) {
        return key == "Synth1" ? instrument : 0u;
    };
    struct Unset {
        ~Unset() { OutputServices.InstrumentStream = nullptr; }
    } unset;
    for (int o : {4, 6}) {
        OutputChannels[static_cast<std::size_t>(o)].IsVSTi = -1;
        OutputChannels[static_cast<std::size_t>(o)].VSTiKey = "Synth1";
        OutputChannels[static_cast<std::size_t>(o)].VSTiHandle = 12345;
    }
    OutputChannels[5].IsVSTi = -1;
    OutputChannels[5].VSTiKey = "Other";
    SetFXEnabled(4, FXType_Distortion, true);
    SetFXEnabled(6, FXType_Chorus, true);
    ApplyAllOutChannelsFX();
    // The instrument carries output 4's effects; output 6 is passed over.
    EXPECT_EQ(EffectsOn(instrument), std::vector<std::string>{"STANDARD_DISTORTION@0"});

    FXTables.FXDistortion[4].Edge = 77.0f;
    ShareVSTChannelFX(4);
    EXPECT_TRUE(FXEnabled(6, FXType_Distortion));
    EXPECT_FALSE(FXEnabled(6, FXType_Chorus));
    EXPECT_EQ(FXRecordBytes(6, FXType_Distortion), FXRecordBytes(4, FXType_Distortion));
    EXPECT_FALSE(FXEnabled(5, FXType_Distortion));
    ShareVSTChannelFX(3);  // no instrument: nothing
    EXPECT_FALSE(FXEnabled(3, FXType_Distortion));

    RemoveAllOutChannelsFX();
    EXPECT_TRUE(EffectsOn(instrument).empty());
}

TEST_F(OutputEffects, AFullStreamTableGrowsSoEveryEffectCanBeRemoved) {
    std::vector<std::uint32_t> streams;
    for (std::size_t i = 0; i < kFXSlotTableStart + 2; ++i) streams.push_back(Mixer());
    for (std::uint32_t s : streams) SetStreamFX(0, {std::string(FXName_Echo)}, s);
    EXPECT_GT(FXSlotTable.size(), kFXSlotTableStart);
    // Applied again: replaced, not piled up; then removed.
    SetStreamFX(0, {std::string(FXName_Echo)}, streams.back());
    EXPECT_EQ(EffectsOn(streams.back()).size(), 1u);
    for (std::uint32_t s : streams) RemoveStreamFX(0, s);
    for (std::uint32_t s : streams) EXPECT_TRUE(EffectsOn(s).empty()) << s;

    // A freed stream's record is free again; its effects are not touched.
    SetStreamFX(0, {std::string(FXName_Echo), "", std::string(FXName_Reverb)}, streams[0]);
    EXPECT_EQ(EffectsOn(streams[0]), std::vector<std::string>{"STANDARD_ECHO@0"});  // the empty name ends the list
    FreeStreamFXSlot(streams[0]);
    RemoveStreamFX(0, streams[0]);
    EXPECT_EQ(EffectsOn(streams[0]).size(), 1u);
    EXPECT_EQ(std::count_if(FXSlotTable.begin(), FXSlotTable.end(),
                            [&](const FXSlot& e) { return e.Used != 0 && e.Handle == streams[0]; }),
              0);
}

TEST_F(OutputEffects, TheLastAudioSlotExistsAndIsCleared) {
    for (std::int32_t slot : {130, 131}) {
        for (std::int32_t t : FXPriorityOrder) SetFXEnabled(slot, t, true);
        FXTables.FXReverb[static_cast<std::size_t>(slot)].ReverbMix = -3.0f;
        ClearOutChannelFX(slot);
        for (std::int32_t t : FXPriorityOrder) EXPECT_FALSE(FXEnabled(slot, t)) << slot;
        EXPECT_EQ(FXTables.FXReverb[static_cast<std::size_t>(slot)].ReverbMix, -3.0f);  // parameters stay
    }
    ClearOutChannelFX(132);
    ClearOutChannelFX(-1);
    CopyOutChannelFX(0, 132);
    EXPECT_FALSE(FXEnabled(132, FXType_Reverb));
}

TEST_F(OutputEffects, TheProjectSectionKeepsSlotsUpTo130) {
    FXTables.FXReverb[0].ReverbTime = 2500.0f;
    FXTables.FXChorus[32].Phase = 4;
    FXTables.FXDistortion[130].Gain = -7.0f;
    SetFXEnabled(0, FXType_Reverb, true);
    SetFXEnabled(130, FXType_Echo, true);
    SetFXEnabled(131, FXType_Echo, true);
    io::BinaryWriter w;
    WriteFXData(w);
    const std::string bytes = w.Take();
    ASSERT_EQ(bytes.size(), 28165u);
    // Each block is 41 bytes whatever its record: the reverb's 16, then zeros.
    EXPECT_EQ(bytes.substr(0, 16), FXRecordBytes(0, FXType_Reverb));
    EXPECT_EQ(bytes.substr(16, 25), std::string(25, '\0'));
    EXPECT_EQ(bytes.substr(41, 28), FXRecordBytes(0, FXType_Chorus));
    // Switches after the blocks: slot 0's reverb on first.
    EXPECT_EQ(bytes.substr(131 * 5 * 41, 4), std::string("\xFF\xFF\x00\x00", 4));

    const auto saved = FXTables.FXDistortion[130];
    ResetFXTables();
    io::BinaryReader r(bytes);
    ASSERT_TRUE(ReadFXData(r, 2));
    EXPECT_EQ(r.Remaining(), 0);
    EXPECT_EQ(FXTables.FXReverb[0].ReverbTime, 2500.0f);
    EXPECT_EQ(FXTables.FXChorus[32].Phase, 4);
    EXPECT_EQ(std::memcmp(&FXTables.FXDistortion[130], &saved, sizeof saved), 0);
    EXPECT_TRUE(FXEnabled(0, FXType_Reverb));
    EXPECT_TRUE(FXEnabled(130, FXType_Echo));
    EXPECT_FALSE(FXEnabled(131, FXType_Echo));  // slot 131 is not saved

    // A short section changes nothing.
    SetFXEnabled(9, FXType_Chorus, true);
    io::BinaryReader shortSection(bytes.substr(0, bytes.size() - 1));
    EXPECT_FALSE(ReadFXData(shortSection, 2));
    EXPECT_TRUE(FXEnabled(9, FXType_Chorus));
}

TEST_F(OutputEffects, AVersion1SectionHoldsTheOutputsOnly) {
    io::BinaryWriter w;
    FXEchoRecord echo;
    echo.RightDelay = 250.0f;
    for (int slot = 0; slot < 32; ++slot)
        for (int type : {FXType_Reverb, FXType_Chorus, FXType_Flanger, FXType_Echo, FXType_Distortion}) {
            std::string block = type == FXType_Echo ? RecordBytes(echo) : FXRecordBytes(slot, type);
            block.resize(41, '\x55');  // what follows a record is not read
            w.WriteBytes(block);
        }
    for (int slot = 0; slot < 32; ++slot)
        for (int k = 0; k < 5; ++k) w.WriteInt16(slot == 5 && k == 3 ? -1 : 0);
    const std::string bytes = w.Take();
    ASSERT_EQ(bytes.size(), 32u * 5u * 41u + 320u);
    SetFXEnabled(40, FXType_Reverb, true);
    FXTables.FXReverb[40].InGain = -5.0f;
    io::BinaryReader r(bytes);
    ASSERT_TRUE(ReadFXData(r, 1));
    EXPECT_TRUE(FXEnabled(5, FXType_Echo));
    EXPECT_FALSE(FXEnabled(5, FXType_Reverb));
    EXPECT_FALSE(FXEnabled(40, FXType_Reverb));
    EXPECT_EQ(FXTables.FXReverb[40].InGain, -5.0f);
    EXPECT_EQ(FXTables.FXEcho[31].RightDelay, 250.0f);
    io::BinaryReader other(bytes);
    EXPECT_FALSE(ReadFXData(other, 3));
}

TEST_F(OutputEffects, PresetFilesAre101Bytes) {
    TempDir dir;
    std::filesystem::create_directories(dir / "FxChorus");
    FXTables.FXChorus[2].Feedback = -50.0f;
    ASSERT_TRUE(WriteFXPresetFile(dir / "FxChorus/warm.dat", FXRecordBytes(2, FXType_Chorus)));
    const std::string file = dir.Read("FxChorus/warm.dat");
    ASSERT_EQ(file.size(), 101u);
    EXPECT_EQ(file.substr(0, 28), FXRecordBytes(2, FXType_Chorus));
    EXPECT_EQ(file.substr(28), std::string(73, '\0'));
    std::string read;
    ASSERT_TRUE(ReadFXPresetFile(dir / "FxChorus/Warm.dat", read));
    SetFXRecordBytes(9, FXType_Chorus, read);
    EXPECT_EQ(FXTables.FXChorus[9].Feedback, -50.0f);

    // A 10-byte preset: those bytes, then zeros.
    dir.Write("FxChorus/short.dat", std::string("\x00\x00\x20\x41\x00\x00\xA0\x40\xAA\xBB", 10));
    ASSERT_TRUE(ReadFXPresetFile(dir / "FxChorus/short.dat", read));
    EXPECT_EQ(read.size(), 101u);
    SetFXRecordBytes(9, FXType_Chorus, read);
    EXPECT_EQ(FXRecordBytes(9, FXType_Chorus), std::string("\x00\x00\x20\x41\x00\x00\xA0\x40\xAA\xBB", 10) + std::string(18, '\0'));
    EXPECT_EQ(FXTables.FXChorus[9].WetDryMix, 10.0f);
    read = "kept";
    EXPECT_FALSE(ReadFXPresetFile(dir / "FxChorus/none.dat", read));
    EXPECT_EQ(read, "kept");
    EXPECT_EQ(FXPresetFolder(FXName_Distortion), "FxDistortion");
    EXPECT_EQ(FXPresetFolder("GUID_DSFX_OTHER"), "");
}

}  // namespace
}  // namespace mvr::test
