// The new-channel wizard's decisions without its window: the pan and volume
// texts, the template list, what a row fills in, the patch lists of a drum
// template, the main window's handling of the result, and what a test run plays
// and gives back.

#include "DispatcherTestSupport.h"

#include <optional>

#include "base/TextRoutines.h"
#include "model/PatchLists.h"
#include "output/GMPatchNames.h"
#include "output/midiapi.h"
#include "platform/text/Encoding.h"
#include "program/ChannelWizardLogic.h"

namespace mvr::test {
namespace {

// Pan 64 is the centre, with 64 steps to its left and 63 to its right, so both ends read as 100%.
// The case 95 is 31 steps right: 31 / 63 is 49.2%, shown as 49%.
TEST(WizardTexts, PanSliderValuesReadAsTheirSide) {
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {0, "100% Left"}, {63, "2% Left"}, {64, "Center"}, {65, "2% Right"}, {127, "100% Right"}, {95, "49% Right"}};
    for (const auto& [pan, text] : cases) EXPECT_EQ(WizardPanText(pan), text) << pan;
}

// The two sides have different step counts: "50 l" is half of 64, so 64 - 32 = 32, while "50 r"
// comes to 31 steps and 64 + 31 = 95. A text with nothing left after the "%" signs and blanks
// gives no value at all, which is not the same as the centre that "right" gives.
TEST(WizardTexts, ATypedPanMovesTheSliderByItsNumberAndSide) {
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
        {"50 r", 95},       // 50 / 1.5873 is just below 31.5
        {"50 l", 32},
        {"left 50", 64},    // the number must come first
        {"30", 45},         // left is the default side
        {"50 % R", 95},     // "%" signs dropped, any case
        {"20 r left", 51},  // the last side word wins
        {"c 20", 64},
        {"150 right", 127}, // held within 0..100
        {"right", 64},      // no number: nothing to either side
        {"", std::nullopt},
        {" % ", std::nullopt},
    };
    for (const auto& [text, slider] : cases) EXPECT_EQ(WizardPanFromText(text), slider) << text;
}

// Halves round to the even neighbour: 49.5 becomes 50 but 48.5 becomes 48. An empty text gives no
// value rather than 0, so a caller can tell the two apart.
TEST(WizardTexts, ATypedVolumeIsRoundedAndHeldWithin0To100) {
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
        {"150", 100}, {"-5", 0}, {"50 %", 50}, {"49.5", 50}, {"48.5", 48}, {"", std::nullopt}};
    for (const auto& [text, slider] : cases) EXPECT_EQ(WizardVolumeFromText(text), slider) << text;
    EXPECT_EQ(WizardVolumeText(80), "80 %");
}

// Adds to the dispatcher fixture a temporary template folder, small patch lists and a clean
// LoadedChannelTemplate. That template is shared state: SelectRow and PatchSelected fill it here,
// and ApplyChannelWizardResult reads it without getting it as an argument.
class ChannelWizardLogicTest : public DispatcherTest {
protected:
    void SetUp() override {
        DispatcherTest::SetUp();
        LoadedChannelTemplate = ChannelTemplate{};
        DrumPatchList[0] = PatchEntry{"Standard", 0, 0, 0};
        // The kit's index (1) and its program number (8) differ on purpose, so a test that expects
        // one fails if the code hands over the other.
        DrumPatchList[1] = PatchEntry{"Room", 8, 0, 0};
        // A melodic entry with the room kit's numbers: a mix-up of the lists shows.
        MelodicPatchList[0] = PatchEntry{"Piano", 0, 0, 0};
        MelodicPatchList[3] = PatchEntry{"Organ", 8, 0, 0};
        MelodicPatchList[5] = PatchEntry{"Guitar", 27, 0, 0};
    }
    // The template and the output device are globals that outlive a test, so both go back to their
    // defaults here; otherwise the DirectX device chosen in one test would still be active in the
    // next.
    void TearDown() override {
        LoadedChannelTemplate = ChannelTemplate{};
        ActiveOutDevice = 0;
        DispatcherTest::TearDown();
    }
    void Template(const std::string& name, const std::string& body) { dir.Write("channels/" + name, body); }
    std::string Folder() { return dir / "channels"; }
    std::vector<std::string> Captions(const ChannelWizardLogic& logic) {
        std::vector<std::string> out;
        for (const WizardRow& r : logic.Rows()) out.push_back(r.Caption);
        return out;
    }
    TempDir dir;
};

// An empty folder and a missing one both give an empty list instead of a failure. In the filled
// folder the extension and the value "TRUE" match in any case, while readme.md and the directory
// named folder.txt are passed over.
TEST_F(ChannelWizardLogicTest, BasicTemplatesComeFirstEachGroupInSortedOrderAndOnlyTxtFilesCount) {
    ChannelWizardLogic empty;
    std::filesystem::create_directories(dir / "channels");
    empty.LoadTemplates(Folder());
    EXPECT_TRUE(empty.Rows().empty());
    ChannelWizardLogic missing;
    missing.LoadTemplates(dir / "none");
    EXPECT_TRUE(missing.Rows().empty());

    Template("zither.txt", "basictemplate = true\n");
    Template("Bass.txt", "pan = 3\n");
    Template("accordion.TXT", "basictemplate = TRUE\n");
    Template("cello.txt", "basictemplate = false\n");
    Template("readme.md", "basictemplate = true\n");
    std::filesystem::create_directories(dir / "channels/folder.txt");
    ChannelWizardLogic logic;
    logic.LoadTemplates(Folder());
    EXPECT_EQ(Captions(logic), (std::vector<std::string>{"accordion", "zither", "Bass", "cello"}));
    // A row refers to its template through TemplateIndex, since rows are regrouped and need not
    // follow the order of Templates(). Row 2 is "Bass", the one template with pan 3.
    EXPECT_EQ(logic.Templates()[static_cast<std::size_t>(logic.Rows()[2].TemplateIndex)].Pan, 3);
}

// The config made from a channel is the filter: an output of -1 stands for an ordinary MIDI
// channel, 9 for drums and -2 for audio, and a StyleN of -1 accepts every style. "Piano drums" has
// the right style for the first channel but is left out because of its output 9.
TEST_F(ChannelWizardLogicTest, PropertiesModeListsOnlyTemplatesThatFitAndARowChangesOnlyTheKeyboardFile) {
    Template("Piano.txt", "style = piano\nkeyboardsetupfile = keys piano\npan = 10\nvol = 20\n");
    Template("Piano drums.txt", "style = piano\noutputchannel = 9\n");
    Template("Bass.txt", "style = bass\n");
    Template("Kit.txt", "style = drums\noutputchannel = 9\nkeyboardsetupfile = kit keys\n");
    Template("Voice.txt", "outputchannel = -2\n");

    const std::int32_t pianoSlot = AddMidi("P");
    Rec(pianoSlot).Style = 4;
    EXPECT_EQ(WizardConfigForChannel(Rec(pianoSlot)).StyleN, 4);
    EXPECT_EQ(WizardConfigForChannel(Rec(pianoSlot)).OutputChannel, -1);
    ChannelWizardLogic piano(WizardConfigForChannel(Rec(pianoSlot)));
    piano.LoadTemplates(Folder());
    EXPECT_EQ(Captions(piano), std::vector<std::string>{"Piano"});

    // The record still has style 4, but output 9 takes precedence: the config drops the style, so
    // templates of different styles, "Kit" and "Piano drums", are both listed.
    Rec(pianoSlot).OutputIndex = 9;
    const WizardConfig drums = WizardConfigForChannel(Rec(pianoSlot));
    EXPECT_EQ(std::make_pair(drums.OutputChannel, drums.StyleN), std::make_pair(9, -1));
    ChannelWizardLogic kit(drums);
    kit.LoadTemplates(Folder());
    EXPECT_EQ(Captions(kit), (std::vector<std::string>{"Kit", "Piano drums"}));

    const WizardConfig audio = WizardConfigForChannel(Rec(AddAudio("A")));
    EXPECT_EQ(std::make_pair(audio.OutputChannel, audio.StyleN), std::make_pair(-2, -1));
    ChannelWizardLogic voice(audio);
    voice.LoadTemplates(Folder());
    EXPECT_EQ(Captions(voice), std::vector<std::string>{"Voice"});

    ChannelTemplate current;
    // Markers stand for "not changed by the user". The copy taken next records them, so the checks
    // below can show that the row left every compared field except the keyboard file at its
    // marker.
    SetWizardMarkers(current);
    ChannelTemplate expected = current;
    const WizardRowChoice c = kit.SelectRow(0, current);
    EXPECT_FALSE(c.SetValues);
    expected.KeyboardSetupFile = "kit keys";
    EXPECT_EQ(current.KeyboardSetupFile, expected.KeyboardSetupFile);
    EXPECT_EQ(current.ChannelName, kWizardNameMarker);
    EXPECT_EQ(std::make_tuple(current.Pan, current.Vol, current.PatchByte0, current.OutputChannel),
              std::make_tuple(expected.Pan, expected.Vol, expected.PatchByte0, expected.OutputChannel));
}

// SelectRow does two things: it writes the template into the variable passed in, and returns what
// the window should show. The three rows are chosen one after another on the same variable, so
// anything left over from the row before would show up in the checks.
TEST_F(ChannelWizardLogicTest, ARowFillsTheTemplateAndShowsAKitADrumTemplateOrNoPatchForAnAudioOne) {
    Template("Drums.txt", "basictemplate = true\noutputchannel = 9\npatchbyte0 = 8\npan = 70\nvol = 90\ninfofile = kit.html\n");
    Template("Guitar.txt", "basictemplate = true\npatchbyte0 = 27\n");
    Template("Voice.txt", "basictemplate = true\noutputchannel = -2\n");
    dir.Write("channels/KIT.html", "<p>kit</p>");
    ChannelWizardLogic logic;
    logic.LoadTemplates(Folder());
    ASSERT_EQ(Captions(logic), (std::vector<std::string>{"Drums", "Guitar", "Voice"}));

    WizardRowChoice c = logic.SelectRow(0, LoadedChannelTemplate);
    EXPECT_TRUE(c.SetValues);
    EXPECT_EQ(c.PatchText, "Room");  // the drum list's kit 1, not the melodic "Organ"
    EXPECT_TRUE(c.PatchEnabled);
    EXPECT_EQ(std::make_pair(c.Pan, c.Volume), std::make_pair(70, 90));
    EXPECT_EQ(c.Name, "Drums");
    ASSERT_TRUE(c.InfoPage.has_value());
    // The template asks for "kit.html" while the file on disk is "KIT.html", so the info page has
    // to be found without regard to case, even on a file system that tells them apart.
    EXPECT_EQ(FileNameFromPath(*c.InfoPage), "KIT.html");
    EXPECT_EQ(LoadedChannelTemplate.OutputChannel, 9);
    EXPECT_TRUE(logic.DrumPatches(LoadedChannelTemplate));

    // Program 27 is looked up in the melodic list, where it is entry 5. The drum output and the
    // info page of the previous row must both be gone.
    c = logic.SelectRow(1, LoadedChannelTemplate);
    EXPECT_EQ(c.PatchText, "Guitar");
    EXPECT_FALSE(c.InfoPage.has_value());
    EXPECT_FALSE(logic.DrumPatches(LoadedChannelTemplate));

    c = logic.SelectRow(2, LoadedChannelTemplate);
    EXPECT_EQ(c.PatchText, "--");
    EXPECT_FALSE(c.PatchEnabled);
}

// "Browse..." used to store the melodic list's entry whatever list it showed,
// and the adder looked the pair up in the melodic list: a drum channel got kit 0.
TEST_F(ChannelWizardLogicTest, AKitChosenForADrumTemplateSurvivesIntoTheNewChannel) {
    Template("Drums.txt", "outputchannel = 9\n");
    ChannelWizardLogic logic;
    logic.LoadTemplates(Folder());
    logic.SelectRow(0, LoadedChannelTemplate);
    // An index of -1 means that no entry was picked, which gives no text to show.
    EXPECT_EQ(logic.PatchSelected(-1, LoadedChannelTemplate), std::nullopt);
    // The index counts in the list that suits the template's output, here the drum list. What gets
    // stored is the entry's program and bank, 8 and 0, not the index 1; looking 8 up in the
    // melodic list would lead to "Organ".
    EXPECT_EQ(logic.PatchSelected(1, LoadedChannelTemplate), std::optional<std::string>("Room"));
    EXPECT_EQ(LoadedChannelTemplate.PatchByte0, 8);
    EXPECT_EQ(LoadedChannelTemplate.PatchByte1, 0);

    ActiveOutDevice = DirectXDeviceID;
    // The first argument is the wizard's result, 1 for accepted and 0 for cancelled. The second
    // chooses the mode: Const_NoValue adds a channel, a channel ID changes that channel.
    const std::optional<std::int32_t> id = ApplyChannelWizardResult(1, Const_NoValue);
    ASSERT_TRUE(id.has_value());
    const ChannelRecord& r = Rec(GetChannelIndex(*id));
    EXPECT_EQ(r.OutputIndex, 9);
    // The record holds an index into the drum list, so program 8 has been turned back into entry
    // 1.
    EXPECT_EQ(r.Patch, 1);
    // The template file sets no channel name, so the new channel is named after the file.
    EXPECT_EQ(text::TrimBlanks(r.Name), "Drums");
    EXPECT_EQ(views.props.CurrentChannelID, *id);  // selected
}

TEST_F(ChannelWizardLogicTest, AnAudioTemplateWithAMidiDeviceWarnsAndAddsNothing) {
    LoadedChannelTemplate.OutputChannel = kTemplateAudioOutput;
    ActiveOutDevice = 0;
    EXPECT_EQ(ApplyChannelWizardResult(1, Const_NoValue), std::nullopt);
    EXPECT_EQ(CountChannels(), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Audio channels are only available when using DirectX\r\nas output device (Options->Output device Setup)");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    // A cancelled wizard changes nothing at all.
    LoadedChannelTemplate.OutputChannel = -1;
    EXPECT_EQ(ApplyChannelWizardResult(0, Const_NoValue), std::nullopt);
    EXPECT_EQ(CountChannels(), 0);
}

TEST_F(ChannelWizardLogicTest, PropertiesResultAppliesOnlyChangedFieldsUnderOneStep) {
    const std::int32_t slot = AddMidi("Lead");
    const std::int32_t id = IDOf(slot);
    // Output 9 makes this a drum channel, so program 8 further down resolves to drum entry 1 and
    // not to melodic entry 3.
    Rec(slot).OutputIndex = 9;
    const auto step = "ChannelVolume(" + Num(slot) + ",Change channel properties)";

    // Untouched: the step is dropped again and nothing is sent.
    SetWizardMarkers(LoadedChannelTemplate);
    views.log.clear();
    ApplyChannelWizardResult(1, id);
    // The step is pushed before the fields are compared, and popped when none of them differs from
    // its marker. Without the pop the user would get an undo step that undoes nothing.
    EXPECT_EQ(undo.steps, (CallLog{step, "Pop()"}));
    EXPECT_TRUE(views.With("props.").empty());
    EXPECT_TRUE(views.With("kb.").empty());

    // A new name alone: one rename, one step kept.
    undo.steps.clear();
    // The other fields still hold their markers from above, so the name is the single change.
    LoadedChannelTemplate.ChannelName = "Solo";
    ApplyChannelWizardResult(1, id);
    EXPECT_EQ(undo.steps, CallLog{step});
    EXPECT_EQ(views.With("props."), CallLog{"props.NameChanged(" + Num(id) + ",Solo)"});

    // Every field: the keyboard file, pan, volume on the 0..127 scale, and the
    // kit of the drum list as an index.
    undo.steps.clear();
    views.log.clear();
    LoadedChannelTemplate.KeyboardSetupFile = "kit keys";
    LoadedChannelTemplate.Pan = 30;
    LoadedChannelTemplate.Vol = 100;
    LoadedChannelTemplate.PatchByte0 = 8;
    LoadedChannelTemplate.PatchByte1 = 0;
    // Putting the marker back keeps the name out of this round, which covers the remaining fields.
    LoadedChannelTemplate.ChannelName = kWizardNameMarker;
    ApplyChannelWizardResult(1, id);
    EXPECT_EQ(undo.steps, CallLog{step});
    EXPECT_TRUE(views.Has("kb.LoadKeyboardSettings(kit keys)"));
    EXPECT_TRUE(views.Has("props.PanChanged(" + Num(id) + ",30)"));
    // The template's volume is a percentage, so 100 arrives as 127. Pan is already on the slider's
    // scale and passes through as 30.
    EXPECT_TRUE(views.Has("props.VolumeChanged(" + Num(id) + ",127)"));
    EXPECT_TRUE(views.Has("props.PatchChanged(" + Num(id) + ",1)"));
    EXPECT_EQ(Rec(slot).Patch, 1);
}

// A test run in properties mode plays the edited channel: its output, patch,
// style and settings, with the pan and volume the wizard shows; never a marker.
TEST_F(ChannelWizardLogicTest, APropertiesTestPlaysTheEditedChannelWhereTheTemplateGivesNothing) {
    const std::int32_t slot = AddMidi("Lead");
    ChannelRecord& c = Rec(slot);
    c.OutputIndex = 3;
    c.Patch = 5;
    c.Style = 2;
    c.StyleSettings.String1 = "riff";
    c.KeyboardSetupFile = "lead keys";
    ChannelTemplate t;
    t.Style = 4;  // a leftover of an earlier use
    // This bank must not show through: with the program still a marker, program and bank both come
    // from the channel's own patch 5, which is "Guitar" with 27 and 0.
    t.PatchByte1 = 7;
    SetWizardMarkers(t);
    WizardTestSource s = WizardTestSourceFor(t, true, IDOf(slot), 40, 75);
    EXPECT_EQ(s.Output, 3);
    EXPECT_EQ(std::make_tuple(s.PatchIndex, s.Program, s.Bank), std::make_tuple(5, 27, 0));
    EXPECT_EQ(std::make_pair(s.Pan, s.Volume), std::make_pair(40, 75));
    EXPECT_EQ(s.Style, 2);
    EXPECT_EQ(s.StyleSettings.String1, "riff");
    EXPECT_EQ(s.KeyboardFile, "lead keys");
    EXPECT_FALSE(s.TemplateEffects);

    t.KeyboardSetupFile = "other keys";
    // Zero is a real program number, not a sign of "nothing given", so it replaces the channel's
    // patch and selects entry 0.
    t.PatchByte0 = 0;
    t.PatchByte1 = 0;
    s = WizardTestSourceFor(t, true, IDOf(slot), 40, 75);
    EXPECT_EQ(s.KeyboardFile, "other keys");
    EXPECT_EQ(std::make_tuple(s.PatchIndex, s.Program), std::make_tuple(0, 0));

    // Adding: the template as it stands, a drum template on output 9.
    ChannelTemplate drums;
    drums.OutputChannel = 9;
    drums.PatchByte0 = 8;
    drums.Pan = 70;
    drums.Vol = 90;
    // The pan and volume arguments are 0 here to show that they are ignored when adding: the
    // result carries the template's 70 and 90.
    s = WizardTestSourceFor(drums, false, Const_NoValue, 0, 0);
    EXPECT_EQ(std::make_tuple(s.Output, s.PatchIndex, s.Pan, s.Volume), std::make_tuple(9, 1, 70, 90));
    EXPECT_TRUE(s.TemplateEffects);
}

}  // namespace
}  // namespace mvr::test
