// The new-channel wizard driven as a user drives it, offscreen: the template
// list, typed pan and volume, Enter and "Add", the properties mode through its
// launcher, and a test run on the drum output that gives the output back.

#include "program/dispatcher/DispatcherTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextBrowser>
#include <atomic>
#include <cmath>
#include <functional>
#include <set>
#include <thread>

#include "base/TextRoutines.h"
#include "input/InputHandler.h"
#include "input/KeyMap.h"
#include "model/PatchLists.h"
#include "output/AudioLibraryCalls.h"
#include "output/FXRecords.h"
#include "output/GCM_Midi.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SoundFontBuilder.h"
#include "platform/text/Encoding.h"
#include "program/ChannelWizardLogic.h"
#include "support/ChosenRows.h"
#include "support/RecordingUi.h"
#include "support/TextFits.h"
#include "support/WindowPictures.h"
#include "ui/channels/frmChannelWizard.h"
#include "ui/channels/frmPatchSelectionWin.h"
#include "vst/VstDsp.h"

namespace mvr::test {
namespace {

template <class T>
T* Child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class ChannelWizardTest : public DispatcherTest {
protected:
    void SetUp() override {
        DispatcherTest::SetUp();
        std::filesystem::create_directories(dir / "temp");
        std::filesystem::create_directories(dir / "templates/channels");
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("paths.cfg", "temp = " + (dir / "temp") + "\ntemplates = " +
                                                                     (dir / "templates") + "\nconfig = " +
                                                                     (dir / "config") + "\n"),
                                         true));
        LoadedChannelTemplate = ChannelTemplate{};
        DrumPatchList[0] = PatchEntry{"Standard", 0, 0, 0};
        DrumPatchList[1] = PatchEntry{"Room", 8, 0, 0};
        MelodicPatchList[0] = PatchEntry{"Piano", 0, 0, 0};
        MelodicPatchList[3] = PatchEntry{"Organ", 8, 0, 0};
        ActiveOutDevice = DirectXDeviceID;
    }
    void TearDown() override {
        // A wizard takes the windows it owns with it.
        std::vector<QPointer<frmChannelWizard>> wizards;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* wizard = qobject_cast<frmChannelWizard*>(w)) wizards.emplace_back(wizard);
        for (const QPointer<frmChannelWizard>& w : wizards) delete w.data();
        frmChannelWizard::PatchPickerOpener() = nullptr;
        LoadedChannelTemplate = ChannelTemplate{};
        ActiveOutDevice = 0;
        ResetInput();
        ResetAudioRouting();
        ResetOutputDevices();
        AppPaths().Clear();
        DispatcherTest::TearDown();
        // What the send layer last sent is not handed on to the next test.
        ResetGCMMidi();
    }
    void Template(const std::string& name, const std::string& body) {
        dir.Write("templates/channels/" + name + ".txt", body);
    }
    static QStringList Rows(frmChannelWizard* w) {
        QStringList out;
        auto* list = Child<QListWidget>(w, "List1");
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    static void Type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    TempDir dir;
};

TEST_F(ChannelWizardTest, AnEmptyFolderAsksForATemplateAndBasicTemplatesComeFirst) {
    frmChannelWizard* w = ShowAddChannelTemplate();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Add new channel"));
    EXPECT_TRUE(Rows(w).isEmpty());
    EXPECT_TRUE(Child<QTextBrowser>(w, "WebBrowser1")->toPlainText().isEmpty());
    QTest::mouseClick(Child<QPushButton>(w, "Command1"), Qt::LeftButton);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Please select a template."});
    EXPECT_TRUE(w->isVisible());
    QTest::mouseClick(Child<QPushButton>(w, "Command2"), Qt::LeftButton);
    EXPECT_EQ(CountChannels(), 0);

    Template("Strings", "pan = 10\n");
    Template("Piano", "basictemplate = true\npan = 20\nvol = 50\n");
    w = ShowAddChannelTemplate();
    EXPECT_EQ(Rows(w), (QStringList{"Piano", "Strings"}));
    // The first row is chosen: its values show.
    EXPECT_EQ(Child<QScrollBar>(w, "HScroll1")->value(), 20);
    EXPECT_EQ(Child<QLineEdit>(w, "Text2")->text(), QStringLiteral("50 %"));
    EXPECT_EQ(Child<QLineEdit>(w, "Text3")->text(), QStringLiteral("Piano"));
    EXPECT_EQ(Child<QLineEdit>(w, "Text4")->text(), QStringLiteral("Piano"));
}

TEST_F(ChannelWizardTest, ADrumTemplateShowsAKitAndBrowsesDrumsAnAudioOneOffersNoPatch) {
    Template("Drums", "basictemplate = true\noutputchannel = 9\npatchbyte0 = 8\ninfofile = kit.html\n");
    Template("Voice", "outputchannel = -2\ninfofile = missing.html\n");
    dir.Write("templates/channels/kit.html", "<html><body><p>A room kit</p></body></html>");
    std::vector<std::pair<bool, std::int32_t>> opened;
    frmChannelWizard::PatchPickerOpener() = [&](frmChannelWizard*, bool drums, std::int32_t pre) {
        opened.emplace_back(drums, pre);
    };
    frmChannelWizard* w = ShowAddChannelTemplate();
    EXPECT_EQ(Child<QLineEdit>(w, "Text4")->text(), QStringLiteral("Room"));
    EXPECT_TRUE(Child<QTextBrowser>(w, "WebBrowser1")->toPlainText().contains(QStringLiteral("A room kit")));
    QTest::mouseClick(Child<QPushButton>(w, "Command4"), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::pair<bool, std::int32_t>>{{true, 1}}));
    w->frmPatchSelObj_PatchSelected(0);
    EXPECT_EQ(Child<QLineEdit>(w, "Text4")->text(), QStringLiteral("Standard"));
    EXPECT_EQ(LoadedChannelTemplate.PatchByte0, 0);

    auto* list = Child<QListWidget>(w, "List1");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(Child<QLineEdit>(w, "Text4")->text(), QStringLiteral("--"));
    // A missing page leaves the one shown.
    EXPECT_TRUE(Child<QTextBrowser>(w, "WebBrowser1")->toPlainText().contains(QStringLiteral("A room kit")));
    EXPECT_FALSE(Child<QPushButton>(w, "Command3")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(w, "Command4")->isEnabled());
}

TEST_F(ChannelWizardTest, BrowseOpensTheWizardsOwnPickerOnTheDrumKitsAndItsCloseGivesTheWizardBack) {
    Template("Drums", "outputchannel = 9\npatchbyte0 = 8\n");
    frmChannelWizard* w = ShowAddChannelTemplate();
    QTest::mouseClick(Child<QPushButton>(w, "Command4"), Qt::LeftButton);
    auto* picker = w->findChild<frmPatchSelectionWin*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_NE(picker, SharedPatchSelectionWin());
    EXPECT_EQ(picker->Logic().ListMode, 1);
    EXPECT_FALSE(Child<QPushButton>(w, "Command1")->isEnabled());
    picker->close();  // no choice
    EXPECT_TRUE(Child<QPushButton>(w, "Command1")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(w, "Text4")->text(), QStringLiteral("Room"));
    EXPECT_EQ(LoadedChannelTemplate.PatchByte0, 8);
}

// Enter used to add the channel with the template's own pan: a typed value
// reached the template only when its box lost the focus.
TEST_F(ChannelWizardTest, ATypedPanAndVolumeGoIntoTheChannelThatEnterAdds) {
    Template("Piano", "pan = 20\nvol = 50\n");
    frmChannelWizard* w = ShowAddChannelTemplate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* pan = Child<QLineEdit>(w, "Text1");
    Type(pan, QStringLiteral("50 r"));
    EXPECT_EQ(Child<QScrollBar>(w, "HScroll1")->value(), 95);
    EXPECT_EQ(pan->text(), QStringLiteral("50 r"));  // the typed text stays while typing
    Type(Child<QLineEdit>(w, "Text2"), QStringLiteral("150"));
    EXPECT_EQ(Child<QScrollBar>(w, "HScroll2")->value(), 100);
    // Leaving the pan box wrote it in the standard form.
    EXPECT_EQ(pan->text(), QStringLiteral("49% Right"));
    Type(Child<QLineEdit>(w, "Text3"), QStringLiteral("My piano"));
    QTest::keyClick(Child<QLineEdit>(w, "Text2"), Qt::Key_Return);

    ASSERT_EQ(CountChannels(), 1);
    const ChannelRecord& r = Rec(0);
    EXPECT_EQ(r.Pan, 95);
    EXPECT_EQ(text::TrimBlanks(r.Name), "My piano");
    EXPECT_EQ(GetChannelVolume(r.ChannelID), 100);
    EXPECT_EQ(views.props.CurrentChannelID, r.ChannelID);
}

// At 96 DPI the pan box cut "100 % Left": the boxes show their widest texts
// whole, and their sliders end before them.
TEST_F(ChannelWizardTest, ThePanAndVolumeBoxesShowTheirWidestTextsWhole) {
    frmChannelWizard* w = ShowAddChannelTemplate();
    auto* pan = Child<QLineEdit>(w, "Text1");
    auto* volume = Child<QLineEdit>(w, "Text2");
    EXPECT_EQ(pan->text(), QStringLiteral("100 % Left"));
    EXPECT_TRUE(ShowsWholeText(pan));
    for (int v : {0, 1, 63, 64, 126, 127}) EXPECT_TRUE(ShowsWholeText(pan, QString::fromStdString(WizardPanText(v))));
    EXPECT_TRUE(ShowsWholeText(volume, QString::fromStdString(WizardVolumeText(100))));
    for (auto [slider, box] : {std::pair{"HScroll1", pan}, std::pair{"HScroll2", volume}}) {
        EXPECT_LT(Child<QScrollBar>(w, slider)->geometry().right(), box->x()) << slider;
        EXPECT_EQ(box->geometry().right(), 203) << slider;
    }
    EXPECT_TRUE(w->grab().save(WindowPictureFile(QStringLiteral(MELVORA_WINDOW_PICTURES_DIR),
                                                 QStringLiteral("frmChannelWizard"))));
}

// Where a bar's thumb stands, as its style draws it.
QRect Thumb(const QScrollBar* bar) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.pageStep = bar->pageStep();
    opt.singleStep = bar->singleStep();
    opt.sliderPosition = opt.sliderValue = bar->value();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
}

// The short pan and volume bars kept the style's wide thumb, with a few pixels
// to travel: they looked the same at every value. Their thumbs now stand apart
// at either end and in the middle, and the boxes beside them show the value at
// the opening and after every change.
TEST_F(ChannelWizardTest, ThePanAndVolumeBarsShowTheirValues) {
    Template("Piano", "pan = 20\nvol = 50\n");
    frmChannelWizard* w = ShowAddChannelTemplate();
    auto* pan = Child<QScrollBar>(w, "HScroll1");
    auto* volume = Child<QScrollBar>(w, "HScroll2");
    EXPECT_EQ(Child<QLineEdit>(w, "Text1")->text(), QString::fromStdString(WizardPanText(20)));
    EXPECT_EQ(Child<QLineEdit>(w, "Text2")->text(), QString::fromStdString(WizardVolumeText(50)));
    for (auto [bar, box] : {std::pair{pan, "Text1"}, std::pair{volume, "Text2"}}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        const int middle = (bar->minimum() + bar->maximum()) / 2;
        QTest::keyClick(bar, Qt::Key_Home);
        const QRect first = Thumb(bar);
        bar->setValue(middle);
        const QRect centre = Thumb(bar);
        QTest::keyClick(bar, Qt::Key_End);
        const QRect last = Thumb(bar);
        EXPECT_FALSE(first.intersects(centre));
        EXPECT_FALSE(centre.intersects(last));
        const QString shown = Child<QLineEdit>(w, box)->text();
        EXPECT_EQ(shown, QString::fromStdString(bar == pan ? WizardPanText(127) : WizardVolumeText(100)));
    }
}

// Filling the properties from the channel used to drop the "unchanged" markers,
// so an untouched "Set" recorded a step and sent every value again.
TEST_F(ChannelWizardTest, PropertiesModeShowsTheChannelAndAnUntouchedSetLeavesNoStep) {
    Template("Piano", "style = piano\nkeyboardsetupfile = piano keys\n");
    Template("Bass", "style = bass\n");
    const std::int32_t slot = AddMidi("  Lead  ");
    Rec(slot).Style = 4;
    Rec(slot).Pan = 30;
    SendMsg(Msg_SetChannelVolume, IDOf(slot), 127.0, true);
    undo.steps.clear();
    views.log.clear();

    frmChannelWizard* w = ShowAddChannelTemplate_AsProperties(IDOf(slot));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Properties"));
    EXPECT_EQ(Child<QPushButton>(w, "Command1")->text(), QStringLiteral("Set"));
    EXPECT_EQ(Rows(w), QStringList{"Piano"});
    EXPECT_EQ(Child<QLineEdit>(w, "Text3")->text(), QStringLiteral("Lead"));
    EXPECT_EQ(Child<QScrollBar>(w, "HScroll1")->value(), 30);
    EXPECT_EQ(Child<QLineEdit>(w, "Text2")->text(), QStringLiteral("100 %"));
    EXPECT_EQ(LoadedChannelTemplate.ChannelName, kWizardNameMarker);
    EXPECT_EQ(LoadedChannelTemplate.Vol, kWizardValueMarker);
    QTest::mouseClick(Child<QPushButton>(w, "Command1"), Qt::LeftButton);
    EXPECT_EQ(undo.steps, (CallLog{"ChannelVolume(" + Num(slot) + ",Change channel properties)", "Pop()"}));
    EXPECT_TRUE(views.With("props.").empty());

    // A row and a typed volume: the keyboard file and the volume x 1.27 alone.
    undo.steps.clear();
    w = ShowAddChannelTemplate_AsProperties(IDOf(slot));
    auto* list = Child<QListWidget>(w, "List1");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    Type(Child<QLineEdit>(w, "Text2"), QStringLiteral("50"));
    QTest::keyClick(Child<QLineEdit>(w, "Text2"), Qt::Key_Enter);
    EXPECT_EQ(undo.steps, CallLog{"ChannelVolume(" + Num(slot) + ",Change channel properties)"});
    // The chosen keyboard file is loaded after the set-up the wizard opened on
    // comes back, so it stays (it used to be restored over).
    const CallLog kb = views.With("kb.");
    ASSERT_FALSE(kb.empty());
    EXPECT_EQ(kb.back(), "kb.LoadKeyboardSettings(piano keys)");
    EXPECT_TRUE(std::any_of(kb.begin(), kb.end(), [](const std::string& l) { return l.rfind("kb.UpdateChannelStyle", 0) == 0; }));
    EXPECT_TRUE(views.Has("props.VolumeChanged(" + Num(IDOf(slot)) + ",64)"));  // 63.5, halves to even
    EXPECT_FALSE(views.Has("props.PanChanged(" + Num(IDOf(slot)) + ",30)"));
    EXPECT_EQ(text::TrimBlanks(Rec(slot).Name), "Lead");
}

// In properties mode no row is chosen: the list, reached with Tab, frames
// none, and "Set" keeps the channel's keyboard layout (the first row's used to
// be taken as the list took the focus).
TEST_F(ChannelWizardTest, PropertiesModeTakesNoRowThatIsNotDrawnChosen) {
    Template("Piano", "style = piano\nkeyboardsetupfile = piano keys\n");
    const std::int32_t slot = AddMidi("Lead");
    Rec(slot).Style = 4;
    views.log.clear();
    frmChannelWizard* w = ShowAddChannelTemplate_AsProperties(IDOf(slot));
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* list = Child<QListWidget>(w, "List1");
    ASSERT_TRUE(TabTo(list));
    EXPECT_EQ(RowsDrawnChosen(list), std::vector<int>{});
    EXPECT_EQ(list->currentRow(), -1);
    QTest::mouseClick(Child<QPushButton>(w, "Command1"), Qt::LeftButton);
    EXPECT_FALSE(views.Has("kb.LoadKeyboardSettings(piano keys)"));
}

// A sound as a mixer the "no sound" device plays renders it.
std::atomic<int> gPeak{0};
void PeakDsp(audio::Handle, audio::Handle, void* buffer, std::uint32_t length, void*) {
    const auto* s = static_cast<const std::int16_t*>(buffer);
    int peak = 0;
    for (std::uint32_t i = 0; i < length / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    if (peak > gPeak.load()) gPeak.store(peak);
}
// The loudest sample Mixer renders within two seconds after Play (sooner once it is loud).
int PeakAfter(audio::Handle mixer, const std::function<void()>& play) {
    gPeak = 0;
    const audio::Handle dsp = audio::SetDsp(mixer, PeakDsp, nullptr, 0);
    EXPECT_NE(dsp, 0u);
    play();
    for (int i = 0; i < 200 && gPeak.load() < 1000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audio::RemoveDsp(mixer, dsp);
    return gPeak.load();
}

// The test run used to leave the drum output in the freed test mixer (silent
// for the project), with the template's effects written over the project's,
// and at the run's volume once the project's volumes had been sent.
TEST_F(ChannelWizardTest, TestThenCancelGivesTheDrumOutputBackAndItSounds) {
    ScopedEnv noSound{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
    OpenOutputDevice(DirectXDeviceID, true);
    ASSERT_TRUE(SynthRunning);
    const std::string fontFile = dir.Write("kit.sf2", SineFont("kit", {SfPreset{"Kit", 128, 0, {SfZone{}}}}));
    const AudioLib::Handle font = AudioLib::MIDI_FontInit(fontFile, 0);
    ASSERT_NE(font, 0u);
    DrumPatchList[0].Font = font;
    DrumPatchList[1].Font = font;
    const std::int32_t drums = AddMidi("Drums");
    Rec(drums).OutputIndex = 9;
    Rec(drums).Patch = 0;
    RebuildAudioRouting(false, false);
    const audio::Handle stream = GetSynthStream(9);
    ASSERT_EQ(audio::MixerOf(stream), GetMainMixer());
    // The volumes a project load sends: the curve's value is now what was sent
    // last, so the wizard's close sends it no more. The run's volume (the
    // template's 0 %) must be taken back by the run itself.
    ApplyVolumeAutomationStart();

    // The project's effects on output 9, and a template with an echo preset of its own.
    FXTables.FXReverb[9].ReverbTime = 1234.0f;
    SetFXEnabled(9, FXType_Chorus, true);
    const OutputFXSnapshot before = TakeOutputFX(9);
    FXEchoRecord slap;
    slap.Feedback = 33.0f;
    std::string preset = RecordBytes(slap);
    preset.resize(kFXPresetFileBytes, '\0');
    dir.Write("config/FxEcho/Slap.dat", preset);
    Template("Kit", "outputchannel = 9\npatchbyte0 = 8\nDSFX_STANDARD_ECHO = Slap\n");
    KeyAssign[30] = {-1, 30, KeyType_Note};
    LoadSpecialKeys();

    frmChannelWizard* w = ShowAddChannelTemplate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::mouseClick(Child<QPushButton>(w, "Command3"), Qt::LeftButton);
    ASSERT_TRUE(w->TestRunning());
    EXPECT_TRUE(w->TestTimer()->isActive());
    EXPECT_EQ(audio::MixerOf(stream), w->TestRun().TestMixer());
    EXPECT_TRUE(FXEnabled(9, FXType_Echo));
    EXPECT_EQ(ChannelTable[kScratchSlot_TestChannel].ChannelID, -2000);
    EXPECT_EQ(ChannelTable[kScratchSlot_TestChannel].Patch, 1);
    EXPECT_FALSE(Child<QPushButton>(w, "Command2")->isEnabled());
    // The run's keys are not the wizard's: Enter adds nothing, Esc ends the run,
    // not the wizard.
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(CountChannels(), 1);
    EXPECT_TRUE(w->TestRunning());
    KeyAssign[30] = {-1, 99, KeyType_Note};  // as the template's layout would change it
    QTest::keyPress(w, Qt::Key_Escape);
    for (int i = 0; i < 100 && w->TestRunning(); ++i) QTest::qWait(10);
    QTest::keyRelease(w, Qt::Key_Escape);
    EXPECT_FALSE(w->TestRunning());
    EXPECT_FALSE(w->TestTimer()->isActive());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(Child<QPushButton>(w, "Command2")->isEnabled());

    QTest::mouseClick(Child<QPushButton>(w, "Command2"), Qt::LeftButton);
    EXPECT_EQ(CountChannels(), 1);
    EXPECT_EQ(KeyAssign[30].DataIndex, 30);  // the keyboard set-up of the wizard's opening
    const OutputFXSnapshot after = TakeOutputFX(9);
    EXPECT_EQ(after.Records, before.Records);
    const auto flags = [](const FXEnableRecord& e) {
        return std::make_tuple(e.Reverb, e.Chorus, e.Flanger, e.Echo, e.Distortion);
    };
    EXPECT_EQ(flags(after.Enabled), flags(before.Enabled));
    EXPECT_EQ(audio::MixerOf(stream), GetMainMixer());
    EXPECT_EQ(ChannelTable[kScratchSlot_TestChannel].InUse, 0);

    EXPECT_GE(PeakAfter(GetMainMixer(), [] { Midi_NoteOn(9, 69, 120); }), 1000);
    Midi_NoteOff(9, 69, 0);
}

// Browse... then "Test C4" in the wizard used to play on a free output that no
// mixer took, so nothing was heard; from the properties panel the same button
// sounded. The test now plays, with the chosen patch, on the output the
// wizard tests, and closing the picker gives that output back.
TEST_F(ChannelWizardTest, ThePickersTestFromBrowseIsHeardAndItsOutputGivenBack) {
    ScopedEnv noSound{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
    OpenOutputDevice(DirectXDeviceID, true);
    ASSERT_TRUE(SynthRunning);
    const std::string fontFile = dir.Write(
        "tones.sf2", SineFont("tones", {SfPreset{"Organ", 0, 8, {SfZone{}}}, SfPreset{"Kit", 128, 0, {SfZone{}}}}));
    const AudioLib::Handle font = AudioLib::MIDI_FontInit(fontFile, 0);
    ASSERT_NE(font, 0u);
    MelodicPatchList[0].Font = MelodicPatchList[3].Font = font;  // "Piano" has no preset of the font: silent
    DrumPatchList[0].Font = DrumPatchList[1].Font = font;
    RebuildAudioRouting(false, false);
    struct Case {
        const char* body;
        const char* chosen;   // the end of the row the user picks and tests
        std::int32_t output;  // the output the wizard tests
    };
    const Case cases[] = {{"patchbyte0 = 0\n", " - Organ", GetFreeOutputIndex()},
                          {"outputchannel = 9\npatchbyte0 = 8\n", " - Standard", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Template("Sound", c.body);
        frmChannelWizard* w = ShowAddChannelTemplate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        const audio::Handle stream = GetSynthStream(c.output);
        ASSERT_NE(stream, 0u);
        const audio::Handle home = audio::MixerOf(stream);  // none for the free output
        QTest::mouseClick(Child<QPushButton>(w, "Command4"), Qt::LeftButton);
        auto* picker = w->findChild<frmPatchSelectionWin*>();
        ASSERT_NE(picker, nullptr);
        auto* list = Child<QListWidget>(picker, "List1");
        const QList<QListWidgetItem*> rows = list->findItems(QString::fromLatin1(c.chosen), Qt::MatchEndsWith);
        ASSERT_EQ(rows.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows[0]).center());
        // What the device renders of the output: its stream goes into a mixer the device plays.
        const audio::Handle heard = audio::MixerOf(stream);
        ASSERT_NE(heard, 0u) << "the tested output reaches no mixer: nothing is heard";
        EXPECT_GE(PeakAfter(heard, [&] { QTest::mouseClick(Child<QPushButton>(picker, "Command3_1"), Qt::LeftButton); }),
                  1000);
        picker->close();
        QApplication::processEvents();
        EXPECT_EQ(audio::MixerOf(stream), home);
        QTest::mouseClick(Child<QPushButton>(w, "Command2"), Qt::LeftButton);
    }
}

TEST_F(ChannelWizardTest, TheShippedBasicTemplatesAreListedWithTheirOutputs) {
    ChannelWizardLogic logic;
    logic.LoadTemplates(std::string(MELVORA_SOURCE_DIR) + "/data/templates/channels");
    std::map<std::string, std::int16_t> outputs;
    for (const WizardRow& row : logic.Rows()) {
        const ChannelTemplate& t = logic.Templates()[static_cast<std::size_t>(row.TemplateIndex)];
        EXPECT_TRUE(t.BasicTemplate) << row.Caption;
        EXPECT_EQ(t.KeyboardSetupFile, "default") << row.Caption;
        outputs[row.Caption] = t.OutputChannel;
    }
    EXPECT_EQ(outputs, (std::map<std::string, std::int16_t>{{"Audio", -2},
                                                            {"Bass", -1},
                                                            {"Clean guitar", -1},
                                                            {"Distorted guitar", -1},
                                                            {"Drums", 9},
                                                            {"Piano", -1}}));
}

// The templates as the build installs them beside the program: each row shows
// its own information page, and the page says what the template sets.
TEST_F(ChannelWizardTest, EachShippedTemplateShowsItsOwnPageAndThePageSaysWhatItSets) {
    std::filesystem::copy(std::string(MELVORA_OUTPUT_DIR) + "/templates/channels", dir / "templates/channels",
                          std::filesystem::copy_options::recursive);
    frmChannelWizard* w = ShowAddChannelTemplate();
    auto* list = Child<QListWidget>(w, "List1");
    auto* page = Child<QTextBrowser>(w, "WebBrowser1");
    ASSERT_EQ(Rows(w), (QStringList{"Audio", "Bass", "Clean guitar", "Distorted guitar", "Drums", "Piano"}));
    std::set<QString> pages;
    for (int row = list->count() - 1; row >= 0; --row) {
        const QString name = list->item(row)->text();
        SCOPED_TRACE(name.toStdString());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        ASSERT_EQ(list->currentRow(), row);
        ChannelTemplate t;
        ASSERT_TRUE(Load_ChannelTemplate(dir / ("templates/channels/" + name.toStdString() + ".txt"), t, false));
        EXPECT_EQ(t.InfoFile, name.toStdString() + ".html");
        // The page the row names, not the one shown before it.
        EXPECT_EQ(page->documentTitle(), name);
        const QString text = page->toPlainText().simplified();
        pages.insert(text);
        if (t.OutputChannel == -2) {
            EXPECT_TRUE(text.contains(QStringLiteral("An audio channel"))) << text.toStdString();
        } else if (t.OutputChannel == 9) {
            EXPECT_TRUE(text.contains(QStringLiteral("on the drum output"))) << text.toStdString();
        } else {
            EXPECT_EQ(t.OutputChannel, -1);
            EXPECT_TRUE(text.contains(QStringLiteral("Patch: program %1 of bank %2").arg(t.PatchByte0).arg(t.PatchByte1)))
                << text.toStdString();
        }
        const QString pan = t.Pan == 64 ? QStringLiteral("Pan: centre.")
                            : t.Pan < 64 ? QStringLiteral("Pan: a little to the left.")
                                         : QStringLiteral("Pan: a little to the right.");
        EXPECT_TRUE(text.contains(pan)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Volume: %1 %.").arg(t.Vol))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("(\"%1 1\", \"%1 2\", ...)").arg(name))) << text.toStdString();
    }
    EXPECT_EQ(pages.size(), 6u) << "each template has a page of its own";
}

}  // namespace
}  // namespace mvr::test
