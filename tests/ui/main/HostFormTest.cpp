// The hidden host form of the shared popup menus, driven as the windows that pop
// its menus up drive them, over the program's own dispatcher.

#include <gtest/gtest.h>

// Before Qt, whose "slots" keyword the model tests' helpers use as a name.
#include "program/dispatcher/DispatcherTestSupport.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "model/TempoChangeClass.h"
#include "output/AudioLibraryCalls.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "support/RecordingUi.h"
#include "transport/RunServices.h"
#include "ui/support/frmContainer.h"
#include "vst/VSTInstrumentFakes.h"

namespace mvr::test {
namespace {

using Menu = frmContainer::SharedMenu;

// Fixture for the shared popup menus: each test gets the dispatcher fixture's state, the one
// shared form and a RecordingUi that answers the boxes a menu item opens. A choice comes back
// through two globals, the clicked index and the submenu index, so SetUp puts both at 0 and a test
// that reads them presets them itself.
class HostFormTest : public DispatcherTest {
protected:
    void SetUp() override {
        DispatcherTest::SetUp();
        Shared_mnuEventClick_ClickedI = 0;
        Shared_mnuEventClick_SubMenu1I = 0;
    }
    void TearDown() override {
        // The form goes first, while the dispatcher it works over still stands; `form` must not be
        // used after this line.
        frmContainer::Unload();
        DispatcherTest::TearDown();
    }
    // Bound when the fixture object is constructed, which is before SetUp runs.
    frmContainer& form = frmContainer::Instance();
    RecordingUi ui;

    // Pops the menu up as a caller does (results preset to -1), clicks the item
    // (a submenu's item through its submenu) or presses Escape; how often the
    // caller's continuation ran.
    int PopAndChoose(Menu which, const char* submenu, const char* item) {
        // Zero is a real item index (the grid's "None" gives 0), so only a preset of -1 lets the
        // caller tell a choice from an Escape.
        Shared_mnuEventClick_ClickedI = -1;
        Shared_mnuEventClick_SubMenu1I = -1;
        int chosen = 0;
        QMenu* menu = form.Menu(which);
        // Popup returns before the user has chosen, hence the wait below. The continuation holds a
        // reference to the local `chosen`, so the menu has to be finished with before this method
        // returns.
        form.Popup(which, QPoint(20, 20), [&] { ++chosen; });
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        QMenu* holder = menu;
        if (submenu) {
            // The submenu is found by its object name and popped up directly, without the pointer
            // travelling over its parent's item.
            holder = menu->findChild<QMenu*>(QString::fromLatin1(submenu));
            if (!holder) {
                ADD_FAILURE() << submenu;
                // ASSERT macros cannot be used in a function that returns a value. The -1 matches
                // neither count a caller expects, 0 or 1, so the caller's own check fails too.
                return -1;
            }
            holder->popup(QPoint(40, 40));
        }
        if (item) {
            QAction* action = form.Item(QString::fromLatin1(item));
            if (!action) {
                ADD_FAILURE() << item;
                return -1;
            }
            // The action's rectangle is in the coordinates of the menu that holds it, so the click
            // must go to `holder`, not to the top menu.
            QTest::mouseClick(holder, Qt::LeftButton, {}, holder->actionGeometry(action).center());
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
        // Closed from the inside out, so that no popup is left open to take the next call's mouse
        // or keys. Without a submenu both names mean the same menu and the second hide changes
        // nothing.
        holder->hide();
        menu->hide();
        return chosen;
    }
};

TEST_F(HostFormTest, TheTenMenusStandInTheHiddenFormsBarInOrder) {
    EXPECT_EQ(&form, &frmContainer::Instance());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Container form"));
    QStringList names;
    // The list is compared element by element, so a moved menu fails as well as a missing one.
    // Each entry of the bar must carry a menu, as its pointer is used unchecked.
    for (QAction* top : form.menuBar()->actions()) names << top->menu()->objectName();
    EXPECT_EQ(names, (QStringList{"mnuVstListTOP", "mnuAlignTop", "mnuEventClick_Top", "mnuWav_PictureClick_Top",
                                  "mnuFunctionSelect_Top", "mnuTempoProperties_Top", "mnuSelectKeyTop", "mnu_SetupTop",
                                  "Popmnu_SetUpAddNoteLength", "PopMnu_AlignToGrid"}));
    // The clip menu has no item 6 and keeps "Mix" hidden.
    EXPECT_EQ(form.Item("mnuEventClick_6"), nullptr);
    EXPECT_FALSE(form.Item("mnuEventClick_12")->isVisible());
    EXPECT_EQ(form.Item("mnuEventClick_14")->text(), QStringLiteral("Delete"));
    EXPECT_EQ(form.Item("mnuWav_PictureClick_2")->text(), QStringLiteral("Use Take X on playback"));
    EXPECT_TRUE(form.Item("mnuTempoProperties_1")->isSeparator());
}

TEST_F(HostFormTest, AChoiceStoresItsIndexAndEscapeLeavesTheCallersMinusOne) {
    // `clicked` is the number that ends the item's name and `submenu1` the one that ends the
    // submenu's: mnu_NewEventsSize_3 under mnu_Setup_1 gives 3 and 1. Without a submenu the second
    // result keeps its -1.
    struct Case {
        const char* what;
        Menu menu;
        const char* submenu;
        const char* item;  // nullptr: Escape
        std::int32_t clicked;
        std::int32_t submenu1;
        int chosen;
    };
    const Case cases[] = {
        {"Escape", Menu::EventClick_Top, nullptr, nullptr, -1, -1, 0},
        {"Escape on the set-up menu", Menu::SetupTop, nullptr, nullptr, -1, -1, 0},
        {"a clip's Split", Menu::EventClick_Top, nullptr, "mnuEventClick_11", 11, -1, 1},
        {"the track area's Paste", Menu::Wav_PictureClick_Top, nullptr, "mnuWav_PictureClick_9", 9, -1, 1},
        {"1/2 beats of New events size", Menu::SetupTop, "mnu_Setup_1", "mnu_NewEventsSize_3", 3, 1, 1},
        {"1/2 beats of Align to grid", Menu::SetupTop, "mnu_Setup_0", "mnu_AlignToGrid_1", 1, 0, 1},
        {"the note length 1/16", Menu::SetUpAddNoteLength, nullptr, "mnu_SetUpAddNoteLength_6", 6, -1, 1},
        {"the editor's grid None", Menu::AlignToGrid, nullptr, "Mnu_AlignToGridEvEd_0", 0, -1, 1},
        {"the audio editor's 1/1", Menu::AlignTop, nullptr, "mnuAlign_2", 2, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PopAndChoose(c.menu, c.submenu, c.item), c.chosen);
        EXPECT_EQ(Shared_mnuEventClick_ClickedI, c.clicked);
        EXPECT_EQ(Shared_mnuEventClick_SubMenu1I, c.submenu1);
    }
}

TEST_F(HostFormTest, TheKeyMenuGivesOneHundredPlusForMajorAndTwoHundredPlusForMinor) {
    std::array<std::string, 12> names{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    form.SetSelectKeyCaptions(names);
    form.SetSelectKeyCaptions(names);  // made once
    // Still twelve entries after the second call, not 24.
    EXPECT_EQ(form.findChild<QMenu*>("mnuSelectKey_1")->actions().size(), 12);
    EXPECT_EQ(form.Item("mnuSelectKeyMinor_9")->text(), QStringLiteral("A"));
    EXPECT_EQ(PopAndChoose(Menu::SelectKeyTop, "mnuSelectKey_1", "mnuSelectKeyMinor_9"), 1);
    // The minor submenu counts from 200 and A is index 9 of the names, so 209; C major below is
    // 100 + 0.
    EXPECT_EQ(Shared_mnuEventClick_ClickedI, 209);
    EXPECT_EQ(PopAndChoose(Menu::SelectKeyTop, "mnuSelectKey_0", "mnuSelectKeyMajor_0"), 1);
    EXPECT_EQ(Shared_mnuEventClick_ClickedI, 100);
}

TEST_F(HostFormTest, SetBpmAsksLimitsAndSendsAndDeleteSendsTheStoredID) {
    // The answers as the box reads them.
    const std::pair<std::string, std::optional<std::int32_t>> answers[] = {
        {"300", 250}, {"10", 30}, {"120.5", 120}, {"121.5", 122}, {"", std::nullopt},
        {"abc", 30}, {" 99999999999 ", 250}, {"-5", 30}, {"140 bpm", 140}};
    // Numbers are held between 30 and 250, and a half goes to the even neighbour: 120.5 gives 120
    // but 121.5 gives 122. Text after a leading number is ignored, text with no number ends at the
    // lower limit, and only an empty answer gives no tempo.
    for (const auto& [answer, bpm] : answers) EXPECT_EQ(SetBpmFromAnswer(answer), bpm) << answer;

    TempoMap.AddTempoChange(8.0, 100);
    TempoMap.AddTempoChange(16.0, 90);
    std::int32_t first = 0, second = 0, bpm = 0;
    double beat = 0;
    // The map gives out the IDs, so they are read back by position: index 0 is the change at beat
    // 8, index 1 the one at beat 16.
    TempoMap.GetTempoChange(0, first, beat, bpm);
    TempoMap.GetTempoChange(1, second, beat, bpm);
    // Walks the map by index until it reports no further entry; -1 means that no change has this
    // ID, which is how the deletion is seen below.
    const auto bpmOf = [](std::int32_t id) {
        std::int32_t each = 0, value = 0;
        double at = 0;
        for (std::int32_t i = 0; TempoMap.GetTempoChange(i, each, at, value); ++i)
            if (each == id) return value;
        return -1;
    };

    // The menu is not told which change it was opened for: its caller stores the ID here first.
    // Taking the second change shows that the ID decides, not the position.
    mnuTempoWorkID = second;
    for (const auto& [answer, sent] : {std::pair<const char*, int>{"300", 250}, {"10", 30}, {"120.5", 120}, {"121.5", 122}}) {
        // Queued before the click, because the box is asked and answered within PopAndChoose. The
        // tempo goes 90, 250, 30, 120, 122, so each answer has to change it to pass.
        ui.textAnswers.push_back(std::string(answer));
        EXPECT_EQ(PopAndChoose(Menu::TempoProperties_Top, nullptr, "mnuTempoProperties_0"), 1);
        EXPECT_EQ(bpmOf(second), sent) << answer;
    }
    ASSERT_FALSE(ui.inputs.empty());
    EXPECT_EQ(ui.inputs.back().prompt, "New BPM:");
    // The change itself stood at 120 when this last box opened, so the text offered is not its
    // current tempo.
    EXPECT_EQ(ui.inputs.back().defaultText, "100");
    // Counted after the accepted answers. The tempo alone would not show a message that sent 122
    // once more; an added undo step would.
    const std::size_t steps = undo.steps.size();
    // An empty answer and a cancelled box send nothing.
    ui.textAnswers.push_back(std::string());
    ui.textAnswers.push_back(std::nullopt);
    PopAndChoose(Menu::TempoProperties_Top, nullptr, "mnuTempoProperties_0");
    PopAndChoose(Menu::TempoProperties_Top, nullptr, "mnuTempoProperties_0");
    EXPECT_EQ(bpmOf(second), 122);
    EXPECT_EQ(undo.steps.size(), steps);

    // "Delete" acts on the ID stored last.
    mnuTempoWorkID = first;
    EXPECT_EQ(PopAndChoose(Menu::TempoProperties_Top, nullptr, "mnuTempoProperties_2"), 1);
    EXPECT_EQ(bpmOf(first), -1);
    EXPECT_EQ(bpmOf(second), 122);
}

TEST_F(HostFormTest, TheFunctionMenuPassesItsChoiceToTheObjectThatWasSet) {
    EventRaiserClass raiser;
    std::vector<std::int32_t> got;
    // The listener receives the item's index first; the other two arguments are the same for each
    // choice.
    raiser.SetListener([&](std::int32_t a, std::int32_t b, const std::string& c) {
        got.push_back(a);
        EXPECT_EQ(b, -1);
        EXPECT_EQ(c, "");
    });
    FunctionSelectMenu::Instance().mnuFunctionSelect_MsgClass = &raiser;
    // Set through the menu object, read through the free name: both give the same pointer.
    EXPECT_EQ(mnuFunctionSelect_MsgClass, &raiser);
    PopAndChoose(Menu::FunctionSelect_Top, nullptr, "mnuFunctionSelect_4");
    PopAndChoose(Menu::FunctionSelect_Top, nullptr, "mnuFunctionSelect_1");
    PopAndChoose(Menu::FunctionSelect_Top, nullptr, nullptr);
    // Three popups but two entries: the Escape raises nothing.
    EXPECT_EQ(got, (std::vector<std::int32_t>{4, 1}));
    // The raiser is a local of this test, so the shared pointer must not outlive it.
    mnuFunctionSelect_MsgClass = nullptr;
}

TEST_F(HostFormTest, TheNoteLengthItemsShowAPictureBesideTheirCaptionOnWhiteMenusAndTheOptionsHaveTheirs) {
    const struct {
        const char* name;
        const char* caption;
    } items[] = {{"mnuAlign_2", "1/1"},
                 {"mnu_AlignToGrid_0", "1/1 beats"},
                 {"mnu_AlignToGrid_4", "1/16 beats"},
                 {"mnu_NewEventsSize_3", "1/2 beats"},
                 {"mnu_SetUpAddNoteLength_0", "4 beats"},
                 {"mnu_SetUpAddNoteLength_6", "1/16 beats"},
                 {"Mnu_AlignToGridEvEd_2", "1/1 beats"},
                 {"Mnu_AlignToGridEvEd_6", "1/16 beats"}};
    // The number in a name does not fix the length: "1/16 beats" is item 4 of mnu_AlignToGrid but
    // item 6 of Mnu_AlignToGridEvEd, whose item 0 is "None".
    for (const auto& i : items) {
        QAction* item = form.Item(QString::fromLatin1(i.name));
        ASSERT_NE(item, nullptr) << i.name;
        EXPECT_FALSE(item->icon().isNull()) << i.name;
        EXPECT_EQ(item->text(), QString::fromLatin1(i.caption)) << i.name;
    }
    // Items without a picture keep their text; the menus with pictures are white.
    EXPECT_EQ(form.Item("Mnu_AlignToGridEvEd_0")->text(), QStringLiteral("None"));
    EXPECT_TRUE(form.Item("Mnu_AlignToGridEvEd_0")->icon().isNull());
    EXPECT_TRUE(form.Item("mnuEventClick_0")->icon().isNull());
    for (QMenu* m : {form.Menu(Menu::AlignTop), form.Menu(Menu::SetUpAddNoteLength), form.Menu(Menu::AlignToGrid),
                     form.findChild<QMenu*>("mnu_Setup_0"), form.findChild<QMenu*>("mnu_Setup_1")})
        EXPECT_TRUE(m->styleSheet().contains(QStringLiteral("#ffffff"))) << m->objectName().toStdString();
    EXPECT_TRUE(form.Menu(Menu::EventClick_Top)->styleSheet().isEmpty());

    // Seven distinct note pictures of a menu picture's size on white; the options' pictures.
    for (int i = 0; i < 7; ++i) {
        const QImage picture = form.NotePicture(i);
        EXPECT_EQ(picture.size(), QSize(16, 16));
        EXPECT_EQ(picture.pixelColor(15, 15), QColor(Qt::white));
        // Compared with the pictures before it, so each pair is checked once.
        for (int k = 0; k < i; ++k) EXPECT_NE(picture, form.NotePicture(k)) << i << " " << k;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(form.Image1(i).size(), QSize(22, 22));
        EXPECT_EQ(form.Image2(i).size(), QSize(20, 20));
        // Each picture against its neighbour, the last one against the first.
        EXPECT_NE(form.Image1(i), form.Image1((i + 1) % 4));
    }
}

TEST_F(HostFormTest, TheVstEffectsMenuIsFilledFromThePluginMenusModel) {
    FakeVSTMenuModels menus;
    menus.effectsMenu = {{"Delay", "3"}, {"Phaser", "5"}};
    Shared_mnuEventClick_ClickedI = -1;
    int chosen = 0;
    VstListMenu::Instance().Popup(QPoint(10, 10), [&] { ++chosen; });
    QMenu* menu = form.Menu(Menu::VstListTOP);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    // The second entry of the model, "Phaser", becomes item 1. The click stores that index, and
    // the caller gets from it to the entry's own value, "5", through Tag.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(form.Item("mnuVstList_1")).center());
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(Shared_mnuEventClick_ClickedI, 1);
    EXPECT_EQ(VstListMenu::Instance().Tag(1), "5");
    EXPECT_EQ(form.Item("mnuVstList_0")->text(), QStringLiteral("Delay"));
}

TEST_F(HostFormTest, ASecondPreviewEndsTheFirstAndTheRunsEndTheLast) {
    ScopedEnv noSound{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
    ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0));
    // run::EndWavPreview reaches the form only through this hook; the handler is the one the timer
    // uses, so both ways of ending a preview do the same work.
    RunViews().EndWavPreview = [] { frmContainer::Instance().AudPlayWav_Timer_Timer(); };
    const audio::Handle first = audio::CreateMixer(44100, 2, 0);
    const audio::Handle second = audio::CreateMixer(44100, 2, 0);
    ASSERT_NE(first, 0u);
    audio::ChannelInfo info;
    // Five seconds, long enough that the timer does not end the preview during the checks below.
    form.StartWavPreview(first, 5000);
    EXPECT_EQ(WavPreviewStream, first);
    EXPECT_TRUE(form.AudPlayWav_Timer()->isActive());
    form.StartWavPreview(second, 5000);
    // A handle that no longer answers GetChannelInfo shows that its stream was freed, not merely
    // stopped.
    EXPECT_FALSE(audio::GetChannelInfo(first, info));
    EXPECT_TRUE(audio::GetChannelInfo(second, info));
    EXPECT_EQ(WavPreviewStream, second);
    // A recording or playback ends the preview before it starts.
    run::EndWavPreview();
    EXPECT_FALSE(audio::GetChannelInfo(second, info));
    EXPECT_EQ(WavPreviewStream, 0u);
    EXPECT_FALSE(form.AudPlayWav_Timer()->isActive());
    run::EndWavPreview();  // nothing to end
    // The timer ends a preview after the clip's length.
    const audio::Handle third = audio::CreateMixer(44100, 2, 0);
    form.StartWavPreview(third, 20);
    EXPECT_TRUE(QTest::qWaitFor([] { return WavPreviewStream == 0; }, 2000));
    EXPECT_FALSE(audio::GetChannelInfo(third, info));
    // A clip of no length: its preview ends at once, its stream freed.
    const audio::Handle empty = audio::CreateMixer(44100, 2, 0);
    form.StartWavPreview(empty, 0);
    EXPECT_EQ(WavPreviewStream, 0u);
    EXPECT_FALSE(audio::GetChannelInfo(empty, info));
    EXPECT_FALSE(form.AudPlayWav_Timer()->isActive());
    // The hooks are shared by the whole program, so they go back to their defaults before the next
    // test.
    RunViews() = RunWindows{};
    audio::Free();
}

}  // namespace
}  // namespace mvr::test
