// Channel templates: the reader's rules for keys, values, numbers and effects,
// and a new channel made from the loaded template.

#include "DispatcherTestSupport.h"

#include "platform/text/Encoding.h"
#include "program/ChannelTemplate.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

// Feeds small texts to the template reader through real files in a temporary folder. Read writes
// the text, loads it, checks whether the reader accepted it and hands back the filled template for
// the test to compare field by field. Tests that need the path, or a template with values already
// in it, call Load_ChannelTemplate themselves.
class ChannelTemplateTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordingUi ui;
    ChannelTemplate Read(const std::string& content, bool expectOk = true) {
        ChannelTemplate t;
        // EXPECT rather than ASSERT, as ASSERT can't be used in a function that returns a value.
        // After a mismatch the test goes on with whatever was loaded.
        EXPECT_EQ(Load_ChannelTemplate(dir.Write("t.txt", content), t, false), expectOk);
        return t;
    }
};

TEST_F(ChannelTemplateTest, ALoneLineFillsItsFieldAndTheRestStaysEmpty) {
    const std::string path = dir.Write("pan.txt", "pan = 40\r\n");
    ChannelTemplate t;
    // Set beforehand to show that loading replaces the whole template: the file has no output
    // line, so the field must come back as -1, not stay 3.
    t.OutputChannel = 3;
    ASSERT_TRUE(Load_ChannelTemplate(path, t, false));
    EXPECT_EQ(t.Pan, 40);
    EXPECT_EQ(t.OutputChannel, -1);
    // The file names no channel, and its path ends up as the name.
    EXPECT_EQ(t.ChannelName, path);
    EXPECT_EQ(t.Vol, 0);
    EXPECT_EQ(t.KeyboardSetupFile, "");
    EXPECT_FALSE(t.BasicTemplate);
    EXPECT_EQ(t.Effects[0].EffectName, "");
}

TEST_F(ChannelTemplateTest, KeysLoseTheirTabsAndValuesTheirQuotes) {
    // The lines end in "\r\n", "\n" and "\r" in turn, and all three count as line ends.
    // "Info\tFile" becomes the key InfoFile once its tab is gone. In "a"b" the outer quotes vanish
    // and the inner one leaves a blank, giving "a b".
    const ChannelTemplate t = Read("[Channel parameters]\r\n"
                                   "\tKeyboardSetupFile = \"my layout\"\r\n"
                                   "Info\tFile=\"a\"b\"\r\n"
                                   "repstring_find  = \"\"\n"
                                   "string1 = \"\tx\"\r"
                                   "string2 = a=b\r\n");
    EXPECT_EQ(t.KeyboardSetupFile, "my layout");
    EXPECT_EQ(t.InfoFile, "a b");
    EXPECT_EQ(t.RepStringFind, "");
    EXPECT_EQ(t.StyleSettings.String1, "\tx");  // tabs stay in values
    EXPECT_EQ(t.StyleSettings.String2, "");    // a line with two "=" is passed over
}

TEST_F(ChannelTemplateTest, ValuesReadByTheirKindsRules) {
    const auto field = [](const ChannelTemplate& t, const std::string& key) -> std::int32_t {
        if (key == "vol") return t.Vol;
        if (key == "style") return t.Style;
        if (key == "basictemplate") return t.BasicTemplate ? 1 : 0;
        if (key == "customint2") return t.CustomInt[1];
        // No case expects this value, so a key missing from the list above fails instead of
        // passing by chance.
        return -999;
    };
    // Halves round to the even number, so 80.5 gives 80 and 81.5 gives 82. Text after the digits
    // is dropped, and text without digits gives 0. Style names match in any letter case and an
    // unknown one gives 0. Only the word "true", in any case, switches a flag on; "yes" and "1"
    // don't. 70000 shows that the custom numbers hold more than 16 bits.
    const std::vector<std::tuple<std::string, std::string, std::int32_t>> cases = {
        {"vol", "vol = 80.5", 80},     {"vol", "vol = 81.5", 82},          {"vol", "vol = 12abc", 12},
        {"vol", "VOL = abc", 0},       {"vol", "vol = -3", -3},            {"style", "Style  = GuitarDist", 2},
        {"style", "style = organ", 0}, {"style", "style = PIANO", 4},      {"basictemplate", "BasicTemplate = True", 1},
        {"basictemplate", "basictemplate = TRUE", 1}, {"basictemplate", "basictemplate = yes", 0},
        {"basictemplate", "basictemplate = 1", 0},    {"customint2", "customint2 = 70000", 70000},
    };
    for (const auto& [key, line, expected] : cases) EXPECT_EQ(field(Read(line + "\r\n"), key), expected) << line;
}

TEST_F(ChannelTemplateTest, EffectLinesTakeTheNextEntriesAndATwelfthIsPassedOver) {
    // A key without "GUID_" gets it put in front and keeps its letter case; a key that has it is
    // stored unchanged.
    std::string content = "dsfx_standard_echo = Slap\r\nGUID_DSFX_WAVES_REVERB = \"Hall\"\r\n";
    // Ten more lines, c2 to c11, make twelve for the eleven entries 0 to 10.
    for (int i = 2; i < 12; ++i) content += "DSFX_STANDARD_CHORUS = c" + std::to_string(i) + "\r\n";
    const ChannelTemplate t = Read(content);
    EXPECT_EQ(t.Effects[0].EffectName, "GUID_dsfx_standard_echo");
    EXPECT_EQ(t.Effects[0].PresetName, "Slap");
    EXPECT_EQ(t.Effects[1].EffectName, "GUID_DSFX_WAVES_REVERB");
    EXPECT_EQ(t.Effects[1].PresetName, "Hall");
    // The last entry still holds c10, so c11 neither overwrote it nor went past the end.
    EXPECT_EQ(t.Effects[10].PresetName, "c10");
}

TEST_F(ChannelTemplateTest, ANumberTooLargeForItsFieldRefusesTheTemplateAndAMissingFileToo) {
    ChannelTemplate t;
    // A marker for the checks at the end. "big.txt" has a valid pan of 40 before the volume that
    // is refused, so Pan staying 12 proves that a refused file leaves the caller's template
    // untouched, not half filled.
    t.Pan = 12;
    EXPECT_FALSE(Load_ChannelTemplate(dir.Write("big.txt", "pan = 40\r\nvol = 40000\r\n"), t, false));
    // 3000000000 is above 2147483647, the largest signed 32-bit number.
    EXPECT_FALSE(Load_ChannelTemplate(dir.Write("big2.txt", "customint1 = 3000000000\r\n"), t, true));
    EXPECT_FALSE(Load_ChannelTemplate(dir / "missing.txt", t, false));
    EXPECT_FALSE(Load_ChannelTemplate(dir / "missing.txt", t, true));
    EXPECT_EQ(t.Pan, 12);
    EXPECT_EQ(t.ChannelName, "");
}

// The template the keyboard window writes reads back as written.
TEST_F(ChannelTemplateTest, ASavedTemplateReadsBack) {
    // Section lines fill no field, and the keys carry the leading tab and the double blanks of a
    // written file.
    const ChannelTemplate t = Read(
        "[Template Info]\r\n\tInfofile = \"info.html\"\r\n\trepstring_find  = \"\"\r\n\trepstring_replace  = \"\"\r\n"
        "[Channel parameters]\r\n\tKeyboardSetupFile = \"rock\"\r\n\tBasicTemplate = false\r\n\tPan = 70\r\n"
        "\tVol = 90\r\n\tPatchByte0  = 29\r\n\tPatchByte1  = 8\r\n\tStyle  = guitardist\r\n[Style settings]\r\n"
        "\tint1 = 1\r\n\tint2 = 2\r\n\tint3 = 3\r\n\tint4 = 4\r\n\tint5 = 5\r\n\tstring1 = \"a\"\r\n"
        "\tstring2 = \"b\"\r\n\tstring3 = \"\"\r\n\tstring4 = \"\"\r\n\tstring5 = \"e\"\r\n\tcustomint1 = 11\r\n"
        "\tcustomint2 = 12\r\n");
    EXPECT_EQ(t.InfoFile, "info.html");
    EXPECT_EQ(t.KeyboardSetupFile, "rock");
    EXPECT_EQ(t.Pan, 70);
    EXPECT_EQ(t.Vol, 90);
    EXPECT_EQ(t.PatchByte0, 29);
    EXPECT_EQ(t.PatchByte1, 8);
    EXPECT_EQ(t.Style, 2);
    EXPECT_EQ(t.StyleSettings.Int5, 5);
    EXPECT_EQ(t.StyleSettings.String5, "e");
    // The keys count from 1 and the array from 0, so customint1 lands in entry 0.
    EXPECT_EQ(t.CustomInt[0], 11);
    EXPECT_EQ(t.CustomInt[1], 12);
}

// --- A channel from the loaded template ---------------------------------------------------

class AddFromTemplateTest : public DispatcherTest {
protected:
    // The loaded template is global and must start empty for each test. Patch list entry 12 is
    // given the bytes 33 and 2, so a template with those bytes has a known entry to be matched
    // with.
    void SetUp() override {
        DispatcherTest::SetUp();
        LoadedChannelTemplate = ChannelTemplate{};
        MelodicPatchList[12] = PatchEntry{"Bass", 33, 2, 0};
    }
    void TearDown() override {
        LoadedChannelTemplate = ChannelTemplate{};
        DispatcherTest::TearDown();
    }
    // Adds a channel with the template in force and returns its ID; "audio" makes it an audio
    // channel instead of a MIDI one. Fill LoadedChannelTemplate before calling.
    std::int32_t FromTemplate(bool audio = false) {
        return SendMsg(Msg_AddChannel, audio, true, false, MsgArg(), 0, true);
    }
};

TEST_F(AddFromTemplateTest, TheNewChannelTakesTheTemplatesSettings) {
    ChannelTemplate& t = LoadedChannelTemplate;
    t.ChannelName = "Bass";
    t.AddChannelCountToName = true;
    t.KeyboardSetupFile = "bass keys";
    t.Pan = 20;
    t.Vol = 50;
    t.PatchByte0 = 33;
    t.PatchByte1 = 2;
    t.Style = 3;
    t.StyleSettings.String2 = "walk";
    t.CustomInt[10] = 99;
    // "Bass 1" and "Bass 2" are taken first, so the counted name has to come out as "Bass 3".
    SendMsg(Msg_SetChannelName, NewChannel(), "Bass 1", true);
    SendMsg(Msg_SetChannelName, NewChannel(), "Bass 2", true);

    const std::int32_t id = FromTemplate();
    const ChannelRecord& r = Rec(GetChannelIndex(id));
    EXPECT_EQ(text::TrimBlanks(r.Name), "Bass 3");
    EXPECT_EQ(r.KeyboardSetupFile, "bass keys");
    EXPECT_EQ(r.Pan, 20);
    // The template holds no list index: 12 is found from the bytes 33 and 2, through the entry
    // made in SetUp.
    EXPECT_EQ(r.Patch, 12);
    EXPECT_EQ(r.PatchByte0, 33);
    EXPECT_EQ(r.PatchByte1, 2);
    EXPECT_EQ(r.Style, 3);
    EXPECT_EQ(r.StyleSettings.String2, "walk");
    EXPECT_EQ(r.CustomInt[10], 99);
    // On a MIDI channel the template's volume goes to the output's curve and leaves the intensity
    // alone. On an audio channel it sets the intensity as well.
    EXPECT_EQ(r.Intensity, 80);
    EXPECT_EQ(StartValue(OutputVolumeMaps[r.OutputIndex]), 64);  // 50 % x 1.27 = 63.5, halves to even
    EXPECT_EQ(undo.steps.back(), "Item(" + Num(GetChannelIndex(id)) + ",6,Add channel)");
    EXPECT_TRUE(views.Has("list.AddNew_Channel(" + Num(id) + ",1)"));
}

TEST_F(AddFromTemplateTest, OnlyTheDrumOutputIsTakenFromTheTemplate) {
    // Output 5 is ignored and the channel gets output 0, whereas 9, the drums, is honoured below.
    LoadedChannelTemplate.OutputChannel = 5;
    const std::int32_t a = FromTemplate();
    EXPECT_EQ(Rec(GetChannelIndex(a)).OutputIndex, 0);
    LoadedChannelTemplate.OutputChannel = 9;
    const std::int32_t b = FromTemplate();
    EXPECT_EQ(Rec(GetChannelIndex(b)).OutputIndex, 9);
    // An audio channel keeps no output.
    const std::int32_t c = FromTemplate(true);
    EXPECT_EQ(Rec(GetChannelIndex(c)).OutputIndex, kAudioChannelOutput);
}

// A volume of 201 % or more (or below 0) used to overflow the curve's byte after
// the channel existed, ending the message before the list row, the undo step and
// the routing: the volume is kept within 0..127.
TEST_F(AddFromTemplateTest, TheTemplatesVolumeIsKeptWithinTheCurvesRange) {
    // The volume is a percentage of 127. 250 % would be 317.5 and is cut to 127, -40 % would be
    // negative and becomes 0, and 100 % gives exactly 127.
    for (const auto& [vol, expected] : std::vector<std::pair<std::int16_t, std::int32_t>>{{250, 127}, {-40, 0}, {100, 127}}) {
        LoadedChannelTemplate.Vol = vol;
        const std::int32_t id = FromTemplate(true);
        const ChannelRecord& r = Rec(GetChannelIndex(id));
        EXPECT_EQ(r.Intensity, expected) << vol;
        // An audio channel has a volume curve of its own, found by its ID, where a MIDI channel
        // uses the one of its output.
        EXPECT_EQ(StartValue(*AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(id))].VolumeCurve), expected);
        EXPECT_TRUE(views.Has("list.AddNew_Channel(" + Num(id) + ",1)"));
        EXPECT_EQ(undo.steps.back(), "Item(" + Num(GetChannelIndex(id)) + ",6,Add channel)");
    }
}

TEST_F(AddFromTemplateTest, AValueThatDoesNotFitItsByteKeepsTheDefaultAndTheChannelIsMade) {
    // Neither 300 nor -2 fits an unsigned byte. Each is skipped by itself, so pan stays at 64 and
    // style at 0.
    LoadedChannelTemplate.Pan = 300;
    LoadedChannelTemplate.Style = -2;
    const std::int32_t id = FromTemplate();
    EXPECT_EQ(Rec(GetChannelIndex(id)).Pan, 64);
    EXPECT_EQ(Rec(GetChannelIndex(id)).Style, 0);
    EXPECT_EQ(ui.log.size(), 2u);  // each skipped step is logged
}

// With every output taken a new channel lands on output 0: its effects, which
// the channels already there use, stay on.
TEST_F(AddFromTemplateTest, OnlyAnOutputNoOtherChannelUsesHasItsEffectsSwitchedOff) {
    // Outputs run from 0 to 31; without output 9 that leaves 31 to fill.
    for (int i = 0; i < 31; ++i) NewChannel();  // every output but the drums'
    SetFXEnabled(0, FXType_Flanger, true);
    const std::int32_t id = NewChannel();
    // Needed for the next check to mean anything: on another output the new channel would have
    // left the flanger of output 0 alone anyway.
    EXPECT_EQ(Rec(GetChannelIndex(id)).OutputIndex, 0);
    EXPECT_TRUE(FXEnabled(0, FXType_Flanger));
}

}  // namespace
}  // namespace mvr::test
