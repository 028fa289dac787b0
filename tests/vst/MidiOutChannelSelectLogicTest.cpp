// What the output picker decides, without its window: its rows, the bindings
// its popup commands write into the outputs, the MIDI channels an instrument's
// outputs take, and the effects OK shares with newly bound outputs.

#include <gtest/gtest.h>

#include "model/ChannelViewFakes.h"
#include "model/OutputChannels.h"
#include "output/FXRecords.h"
#include "output/OutputFX.h"
#include "vst/MidiOutChannelSelectLogic.h"
#include "vst/VSTInstrumentFakes.h"

namespace mvr::test {
namespace {

class OutputPickerLogic : public ChannelTableTest {
protected:
    void SetUp() override {
        ChannelTableTest::SetUp();
        ResetFXTables();
        host.Add("k1", "Synth", 501);
        host.Add("k2", "Strings", 502);
    }
    void TearDown() override {
        ResetFXTables();
        ChannelTableTest::TearDown();
    }
    static const OutputChannelRecord& Out(int o) { return OutputChannels[static_cast<std::size_t>(o)]; }
    static void Bind(int o, const std::string& key, std::uint8_t channel) {
        OutputChannelRecord& r = OutputChannels[static_cast<std::size_t>(o)];
        r.IsVSTi = -1;
        r.VSTiKey = key;
        r.VSTiMidiChannel = channel;
    }

    FakeVSTInstrumentHost host;
    FakeVSTMenuModels menus;
};

TEST_F(OutputPickerLogic, RowsShowNamesInstrumentsChannelsAndTheChannelsUsingEachOutput) {
    Bind(4, "k1", 2);
    OutputChannels[4].Name = "Synth - 3";
    Bind(5, "gone", 0);
    const std::int32_t a = AddMidi("  Lead  ");
    const std::int32_t audio = AddAudio("Voice");
    const std::int32_t b = AddMidi("Pad");
    Rec(a).OutputIndex = 2;
    Rec(b).OutputIndex = 2;
    Rec(audio).OutputIndex = 2;  // never listed, whatever its output says

    MidiOutChannelSelectLogic logic;
    EXPECT_EQ(logic.Rows[0].Name, "Channel 1");
    EXPECT_EQ(logic.Rows[0].Output, "-");
    EXPECT_EQ(logic.Rows[9].Name, "Channel 10 (Drums)");
    EXPECT_EQ(logic.Rows[9].Output, "Drums");
    EXPECT_EQ(logic.Rows[2].UsedBy, "Lead; Pad");
    EXPECT_EQ(logic.Rows[4].Output, "Synth");
    EXPECT_EQ(logic.Rows[4].Channel, "3");
    // Bound to an instrument no longer loaded: no name, and no Unload item.
    EXPECT_EQ(logic.Rows[5].Output, "");
    EXPECT_EQ(logic.ClickOn(5, kColumnOutput), kColumnOutput);
    EXPECT_FALSE(logic.UnloadItem.Visible);
    EXPECT_EQ(logic.ClickOn(4, kColumnOutput), kColumnOutput);
    EXPECT_TRUE(logic.UnloadItem.Visible);
    EXPECT_EQ(logic.UnloadItem.Caption, "Unload Synth");

    // The drum output's row and the Name and Used-by columns open nothing; the
    // Channel column only for a bound output.
    EXPECT_EQ(logic.ClickOn(9, kColumnOutput), 0);
    EXPECT_EQ(logic.ClickOn(4, kColumnName), 0);
    EXPECT_EQ(logic.ClickOn(4, kColumnUsedBy), 0);
    EXPECT_EQ(logic.ClickOn(0, kColumnChannel), 0);

    // Column extents include both edges.
    const std::vector<std::pair<std::int32_t, std::int32_t>> columns = {{0, 100}, {100, 50}, {151, 40}};
    EXPECT_EQ(MidiOutChannelSelectLogic::ColumnAt(100, columns), 1);
    EXPECT_EQ(MidiOutChannelSelectLogic::ColumnAt(150, columns), 2);
    EXPECT_EQ(MidiOutChannelSelectLogic::ColumnAt(191, columns), 3);
    EXPECT_EQ(MidiOutChannelSelectLogic::ColumnAt(192, columns), -1);
}

TEST_F(OutputPickerLogic, BindingTakesTheLowestFreeMidiChannelOfTheInstrument) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::uint8_t>> bound;  // outputs already on k1 and their channels
        int output;
        std::uint8_t channel;
        std::string name;
    };
    std::vector<std::pair<int, std::uint8_t>> sixteen;
    for (int o = 0; o < 17; ++o)
        if (o != 9) sixteen.emplace_back(o, static_cast<std::uint8_t>(sixteen.size()));
    const Case cases[] = {
        {"channels 1 and 2 taken", {{0, 0}, {1, 1}}, 2, 2, "Synth - 3"},
        {"rebinding counts its own channel", {{0, 0}, {1, 1}}, 0, 2, "Synth - 3"},
        {"a gap is filled first", {{0, 0}, {1, 2}}, 3, 1, "Synth - 2"},
        {"the 17th binding", sixteen, 20, 0, "Synth - 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitOutputChannels();
        for (const auto& [o, ch] : c.bound) Bind(o, "k1", ch);
        MidiOutChannelSelectLogic logic;
        ASSERT_TRUE(logic.Set_OutputVSTi(c.output, "k1"));
        EXPECT_EQ(Out(c.output).IsVSTi, -1);
        EXPECT_EQ(Out(c.output).VSTiHandle, 501);
        EXPECT_EQ(Out(c.output).VSTiMidiChannel, c.channel);
        EXPECT_EQ(Out(c.output).Name, c.name);
        EXPECT_EQ(logic.Rows[static_cast<std::size_t>(c.output)].Name, c.name);
        EXPECT_EQ(logic.Rows[static_cast<std::size_t>(c.output)].Output, "Synth");
    }
    // A key no loaded instrument has.
    InitOutputChannels();
    MidiOutChannelSelectLogic logic;
    EXPECT_FALSE(logic.Set_OutputVSTi(3, "k9"));
    EXPECT_EQ(Out(3).IsVSTi, 0);
}

TEST_F(OutputPickerLogic, PopupCommandsBindUnbindUnloadAndMoveChannels) {
    menus.loadedMenu.push_back({"Synth", "k1"});
    menus.loadedMenu.push_back({"Strings", "k2"});
    menus.loadMenu = {{"Organ", "7"}, {"Broken", "8"}};
    host.loadable[7] = "Organ";

    MidiOutChannelSelectLogic logic;
    ASSERT_EQ(logic.NewVSTiItems.size(), 2u);
    EXPECT_EQ(logic.ClickOn(4, kColumnOutput), kColumnOutput);
    ASSERT_EQ(logic.InstrumentItems.size(), 2u);
    EXPECT_EQ(logic.InstrumentItems[1].Caption, "Strings");
    // Items 2..4 do nothing; 5 and 6 bind the loaded instruments.
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(logic.OutputCommand(4, i), "");
    EXPECT_EQ(Out(4).IsVSTi, 0);
    EXPECT_EQ(logic.OutputCommand(4, 5), "");
    EXPECT_EQ(logic.OutputCommand(7, 5), "");
    EXPECT_EQ(Out(7).Name, "Synth - 2");
    EXPECT_EQ(logic.OutputCommand(6, 6), "");
    EXPECT_EQ(Out(6).VSTiKey, "k2");

    // The MIDI channel popup: the other outputs' channels of k1 are disabled, its own is not.
    ASSERT_EQ(logic.ClickOn(4, kColumnChannel), kColumnChannel);
    EXPECT_TRUE(logic.MidiChannelsEnabled[0]);
    EXPECT_FALSE(logic.MidiChannelsEnabled[1]);
    EXPECT_TRUE(logic.MidiChannelsEnabled[2]);
    logic.MidiChannelCommand(4, 5);
    EXPECT_EQ(Out(4).VSTiMidiChannel, 5);
    EXPECT_EQ(Out(4).Name, "Synth - 6");
    EXPECT_EQ(logic.Rows[4].Channel, "6");

    // New VSTi: the loaded instrument is bound; a load that fails binds nothing.
    EXPECT_EQ(logic.NewVSTiCommand(3, 0), "");
    EXPECT_EQ(Out(3).VSTiKey, "k7");
    EXPECT_EQ(Out(3).Name, "Organ - 1");
    EXPECT_EQ(logic.NewVSTiCommand(2, 1), kErrorLoadingInstrument);
    EXPECT_EQ(Out(2).IsVSTi, 0);

    // None unbinds the row's output and leaves the instrument loaded.
    EXPECT_EQ(logic.OutputCommand(6, 0), "");
    EXPECT_EQ(Out(6).IsVSTi, 0);
    EXPECT_EQ(Out(6).Name, "Channel 7");
    EXPECT_EQ(logic.Rows[6].Output, "-");
    EXPECT_TRUE(host.loaded.count("k2"));

    // Unload: outputs 4 and 7 are named after themselves again.
    ASSERT_EQ(logic.ClickOn(7, kColumnOutput), kColumnOutput);
    EXPECT_EQ(logic.UnloadItem.Tag, "k1");
    EXPECT_EQ(logic.OutputCommand(7, 1), "");
    EXPECT_EQ(Out(4).Name, "Channel 5");
    EXPECT_EQ(Out(7).Name, "Channel 8");
    EXPECT_EQ(Out(4).IsVSTi, 0);
    EXPECT_EQ(logic.Rows[7].Name, "Channel 8");
    EXPECT_EQ(host.log, (std::vector<std::string>{"Load(7)", "Load(8)", "Unload(k1)", "BuildLoadedVSTiMenu"}));
    // An instrument no longer loaded cannot be bound.
    EXPECT_EQ(logic.OutputCommand(4, 5), kErrorSettingVSTi);
    EXPECT_TRUE(logic.BindingsChanged());
}

TEST_F(OutputPickerLogic, OkGivesNewlyBoundOutputsTheEffectsOfTheFirstOutputOfTheirInstrument) {
    Bind(2, "k1", 0);
    Bind(3, "k1", 1);
    Bind(6, "k2", 0);
    SetFXEnabled(2, FXType_Reverb, true);
    SetFXEnabled(3, FXType_Echo, true);
    MidiOutChannelSelectLogic logic;
    EXPECT_FALSE(logic.BindingsChanged());
    ASSERT_TRUE(logic.Set_OutputVSTi(0, "k1"));  // new: takes output 2's
    ASSERT_TRUE(logic.Set_OutputVSTi(6, "k1"));  // was k2: takes output 2's
    ASSERT_TRUE(logic.Set_OutputVSTi(3, "k1"));  // bound to k1 before: keeps its own
    EXPECT_EQ(logic.ShareNewBindingsFX(), 2);
    EXPECT_TRUE(FXEnabled(0, FXType_Reverb));
    EXPECT_TRUE(FXEnabled(6, FXType_Reverb));
    EXPECT_FALSE(FXEnabled(3, FXType_Reverb));
    EXPECT_TRUE(FXEnabled(3, FXType_Echo));
}

}  // namespace
}  // namespace mvr::test
