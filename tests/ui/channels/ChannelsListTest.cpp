// The drawn channel list over the project's list and the program's own
// dispatcher and undo stacks, driven offscreen with real presses, moves,
// releases and keys. The rows are read through their parts (places, colours,
// texts) and through the row controls, never by comparing pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "input/KeyAccessTable.h"
#include "model/ChannelsListModel.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoClass.h"
#include "model/UndoModule.h"
#include "output/midiapi.h"
#include "platform/text/Encoding.h"
#include "program/MsgManager.h"
#include "program/Wiring.h"
#include "model/ChannelViewFakes.h"
#include "support/CurrentChannelPanel.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "ui/channels/ChannelsList.h"
#include "ui/program/WindowRoutines.h"
#include "ui/channels/frmChannelWizard.h"
#include "ui/channels/frmPatchSelectionWin.h"

namespace mvr::test {
namespace {

// Distance from one row's top to the next. A row's frame is 57 high, so 4 pixels stay free below
// it: row 1 starts at y 61, and y 59 lies in the gap under row 0.
constexpr int kPitch = 61;

// One message as the list handed it over, with only the arguments it really passed, before they
// are filled up to eight for the dispatcher.
struct Sent {
    std::int32_t code;
    std::vector<MsgArg> args;
};

// Drives a shown list widget over process-wide state: the project list, the channel table, the
// dispatcher, the undo stacks and the hooks. Each test therefore starts from a reset in SetUp and
// leaves one behind in TearDown. What the widget does is seen in three ways: messages in `sent`,
// signals in `clicked` and `dblClicked`, and the parts returned by Row().
class ChannelsListTest : public ChannelTableTest {
protected:
    void SetUp() override {
        ChannelTableTest::SetUp();
        ResetChannelsList();
        ResetMsgManager();
        InstallProgramWiring();
        // With no factory the editor and map items stay disabled, which the busy test checks; the
        // map test installs a fake one of its own.
        Views().Factory = nullptr;
        std::filesystem::create_directories(dir / "temp");
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("paths.cfg", "temp = " + (dir / "temp") + "\n"), true));
        UndoModule::ResetUndoModule();
        UndoEnabled = true;
        InstallUndoPushTarget(&UndoModule::Target());
        // Audio channels need DirectX as the output device, so this lets the tests add them. The
        // add menu test sets 0 to provoke the refusal.
        Global_MidiSetup_OutDevice = DirectXDeviceID;
        panel = std::make_unique<CurrentChannelPanel>();
        // As the main window sets the list up.
        ProjectChannelsList().UseSingleColor = -2;
        ProjectChannelsList().SingleColorBackground = 1;
        list = std::make_unique<ChannelsList>(ProjectChannelsList());
        // 4 x 61 + 10 = 254 pixels, room for exactly four full rows. The scroll ranges in the
        // tests follow from it: 8 channels give a maximum of 4, and 6 give 2.
        list->resize(232, 4 * kPitch + 10);  // four rows
        list->show();
        list->activateWindow();
        // Qt gives keyboard focus only within an active window, and the rename and hot key tests
        // depend on focus, so set-up stops here if activation fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
        // Records each message the list sends, then passes it on to the real dispatcher, with
        // missing arguments filled by empty ones. Messages a test sends with SendMsg itself bypass
        // this hook, so `sent` holds the widget's own messages and can be expected empty after
        // channels were added.
        list->Logic().Send = [this](std::int32_t code, const std::vector<MsgArg>& a) {
            sent.push_back({code, a});
            const auto arg = [&a](std::size_t i) { return i < a.size() ? a[i] : MsgArg(); };
            return SendMsg(code, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), arg(7));
        };
        QObject::connect(list.get(), &ChannelsList::ChannelClicked, list.get(),
                         [this](std::int32_t id) { clicked.push_back(id); });
        QObject::connect(list.get(), &ChannelsList::ChannelDblClicked, list.get(),
                         [this](std::int32_t id) { dblClicked.push_back(id); });
    }
    // Runs even when an ASSERT in SetUp failed, which is why resetting pointers that may still be
    // null matters. The widget goes first, so that none of the resets below reaches a live list
    // built over the project's channels.
    void TearDown() override {
        list.reset();
        panel.reset();
        InstallUndoPushTarget(nullptr);
        UndoModule::ResetUndoModule();
        ResetProgramWiring();
        ResetMsgManager();
        ResetChannelsList();
        AppPaths().Clear();
        Global_MidiSetup_OutDevice = 0;
        ChannelTableTest::TearDown();
    }

    // A channel added at the end of the list as the dispatcher adds one.
    std::int32_t NewChannel(const std::string& name, bool audio = false) {
        // Sent past the recording hook, so it leaves no trace in `sent`. The id returned is the
        // channel's identity; its slot in ChannelTable has to be looked up with GetChannelIndex.
        // An empty name skips the second message.
        const std::int32_t id = SendMsg(Msg_AddChannel, audio, true, false, MsgArg(), std::int16_t{4});
        if (!name.empty()) SendMsg(Msg_SetChannelName, id, name);
        return id;
    }
    // The channel ids in list order. Negative ids are dropped, so the result compares directly
    // with the ids NewChannel returned.
    std::vector<std::int32_t> Order() const {
        std::vector<std::int32_t> ids;
        for (std::int32_t id : ProjectChannelsList().GetChannelsIDs())
            if (id >= 0) ids.push_back(id);
        return ids;
    }
    // Takes the row on screen, not the entry: scrolled down by 3, row 3 shows entry 6.
    ChannelsListRowParts Row(int r) { return list->Logic().RowParts(r); }
    // A point in a row, left of the volume bar (from x 56) and of the M button (from x 188), so
    // that a press there reaches the row itself. A y of 57 to 60 falls into the gap below the
    // frame.
    static QPoint In(int row, int y = 40) { return QPoint(15, row * kPitch + y); }
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(list.get(), b, {}, p); }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(list.get(), b, {}, p); }
    // A move changes no button, hence NoButton as the cause, while the held left button goes into
    // the button state that tells a drag from a hover. sendEvent delivers at once, so the drag
    // state can be checked on the next line.
    void MoveHeld(QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, list->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.get(), &e);
    }
    std::vector<std::int32_t> Codes() const {
        std::vector<std::int32_t> c;
        for (const Sent& s : sent) c.push_back(s.code);
        return c;
    }
    // Replaces the hook that tells whether a song is playing. The flag is captured by value, so
    // the answer stays until the next call.
    void Busy(bool busy) {
        ChannelServices().IsSongPlaying = [busy] { return busy; };
    }

    TempDir dir;
    RecordingUi ui;
    std::unique_ptr<CurrentChannelPanel> panel;
    std::unique_ptr<ChannelsList> list;
    std::vector<Sent> sent;
    std::vector<std::int32_t> clicked, dblClicked;
};

// Plays each gesture on six fresh channels, since a drag changes the order the next case would
// start from. What counts as a click is decided at the release: leaving the row and coming back
// still clicks, while a release on another row moves the entry instead.
TEST_F(ChannelsListTest, PressesMovesAndReleasesSelectDragOrOpenMenus) {
    struct Gesture {
        char what;  // p press, m move with the left button held, r release
        QPoint at;
        Qt::MouseButton button = Qt::LeftButton;
    };
    // Expectations are entry indices because the ids are known only once the channels of the case
    // exist; they are translated after the gestures.
    struct Case {
        const char* name;
        std::vector<Gesture> gestures;
        std::vector<int> clickedEntries;  // ChannelClicked, as entry indices of the order before
        std::vector<int> order;           // entry indices of the order before
        const char* menu;                 // the menu that pops up, or nullptr
    };
    // In the drag of entry 1 onto row 3 the entry is first taken out, leaving 0 2 3 4 5, and then
    // put in at index 3, which gives 0 2 3 1 4 5. The list has six entries but shows four, so the
    // gestures stay within rows 0 to 3.
    const std::vector<Case> cases = {
        {"press and release on a row", {{'p', In(1)}, {'r', In(1)}}, {1}, {0, 1, 2, 3, 4, 5}, nullptr},
        {"the gap between rows", {{'p', In(0, 59)}, {'r', In(0, 59)}}, {}, {0, 1, 2, 3, 4, 5}, nullptr},
        {"a move within the row", {{'p', In(2, 10)}, {'m', In(2, 50)}, {'r', In(2, 50)}}, {2}, {0, 1, 2, 3, 4, 5}, nullptr},
        {"a drag of entry 1 onto row 3", {{'p', In(1)}, {'m', In(2)}, {'m', In(3)}, {'r', In(3)}}, {}, {0, 2, 3, 1, 4, 5}, nullptr},
        {"a drag back to its row", {{'p', In(1)}, {'m', In(2)}, {'m', In(1)}, {'r', In(1)}}, {1}, {0, 1, 2, 3, 4, 5}, nullptr},
        {"a right click on a row", {{'p', In(2), Qt::RightButton}, {'r', In(2), Qt::RightButton}}, {}, {0, 1, 2, 3, 4, 5},
         "ChannelPropertiesMenu"},
    };
    for (const Case& c : cases) {
        ResetGlobalChannels();
        ProjectChannelsList().ClearData();
        UndoModule::ResetUndoModule();
        std::vector<std::int32_t> ids;
        for (int i = 0; i < 6; ++i) ids.push_back(NewChannel("ch" + std::to_string(i)));
        // Done after the channels are added, so that any undo step, change flag, click or message
        // found below comes from the gesture alone.
        UndoModule::ClearAllSteps();
        ProjectChanged = false;
        clicked.clear();
        sent.clear();
        for (const Gesture& g : c.gestures) {
            if (g.what == 'p') Press(g.at, g.button);
            else if (g.what == 'm') MoveHeld(g.at);
            else Release(g.at, g.button);
        }
        std::vector<std::int32_t> wantClicked, wantOrder;
        for (int e : c.clickedEntries) wantClicked.push_back(ids[static_cast<std::size_t>(e)]);
        for (int e : c.order) wantOrder.push_back(ids[static_cast<std::size_t>(e)]);
        EXPECT_EQ(clicked, wantClicked) << c.name;
        EXPECT_EQ(Order(), wantOrder) << c.name;
        // The list's own order changes nothing in the project.
        EXPECT_EQ(UndoModule::UndoCount(), -1) << c.name;  // no step
        EXPECT_FALSE(ProjectChanged) << c.name;
        EXPECT_TRUE(sent.empty()) << c.name;
        // Both menus are checked, so opening the wrong one fails as well as opening none. They are
        // hidden because an open popup would take the mouse input of the next case.
        for (QMenu* m : {list->AddChannelMenu(), list->ChannelPropertiesMenu()}) {
            EXPECT_EQ(m->isVisible(), c.menu && m->objectName() == QString::fromLatin1(c.menu)) << c.name;
            m->hide();
        }
    }
}

// Follows one drag from press to release: the start row and the row under the pointer are hidden
// as long as the drag covers them, and come back when the pointer moves on or the button is
// released.
TEST_F(ChannelsListTest, DuringADragThePlaceholderAndMarkerStandInForTheRows) {
    for (int i = 0; i < 3; ++i) NewChannel("ch" + std::to_string(i));
    Press(In(0));
    MoveHeld(In(1));
    EXPECT_FALSE(Row(0).Visible);  // the placeholder stands at the start row
    EXPECT_FALSE(Row(1).Visible);  // the marker "Move Here" at the row under the pointer
    EXPECT_TRUE(list->Logic().PlaceholderShown());
    // The placeholder keeps the colour of the dragged entry, still entry 0 here because the order
    // changes only at the release.
    EXPECT_EQ(list->Logic().PlaceholderFill(), ListColorTable()[ProjectChannelsList().Entries[0].CtrlColor]);
    EXPECT_EQ(list->Logic().DropMarkerRect(), (ListRect{0, kPitch, 205, 57}));
    // Three channels fill rows 0 to 2, so row 3 is free. Dropping there makes the entry the last
    // one, index 2, not 3, because its old place closes up.
    MoveHeld(In(3));  // the free row after the last entry
    EXPECT_TRUE(Row(1).Visible);
    EXPECT_EQ(list->Logic().DragRow, 3);
    Release(In(3));
    EXPECT_FALSE(list->Logic().PlaceholderShown());
    // Stored names are padded with blanks, so they are trimmed before comparing.
    EXPECT_EQ(text::TrimBlanks(ProjectChannelsList().Entries[2].ChannelName), "ch0");
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(Row(r).Visible) << r;
}

TEST_F(ChannelsListTest, RowsShowTheirChannelsByKind) {
    const std::int32_t midi = NewChannel("Piano");
    const std::int32_t audio = NewChannel("Voice", true);
    const std::int32_t mc = NewChannel("Drums MC");
    // Written straight into the table, as adding a channel offers no argument for it here; -1
    // stands for true.
    ChannelTable[static_cast<std::size_t>(GetChannelIndex(mc))].IsMCChannel = -1;
    const std::int32_t current = NewChannel("Lead");
    SendMsg(Msg_SelectChannel, current);
    struct Want {
        std::int32_t id;
        int colour;
        ListRgb barStart, barEnd;
        bool selected;
        const char* patchLabel;
    };
    // The colour index picks the base colour from which the row's fills are derived, while the bar
    // colours are given per kind. The selected channel has a pair of its own.
    const std::vector<Want> wants = {
        {midi, 1, {124, 146, 175}, {255, 255, 255}, false, "Patch:"},
        {audio, 0, {192, 192, 208}, {255, 255, 255}, false, "Audio channel"},
        {mc, 6, {99, 105, 114}, {224, 216, 180}, false, "Patch:"},
        {current, 2, {0, 112, 0}, {192, 255, 192}, true, "Patch:"},
    };
    for (int r = 0; r < 4; ++r) {
        const Want& w = wants[static_cast<std::size_t>(r)];
        const ChannelsListRowParts p = Row(r);
        ASSERT_TRUE(p.Visible) << r;
        EXPECT_EQ(p.ChannelID, w.id) << r;
        EXPECT_EQ(p.ColorIndex, w.colour) << r;
        const ListRgb b = ListColorTable()[static_cast<std::size_t>(w.colour)];
        // Shifts all three components and holds them within 0 to 255, so a component of 224 raised
        // by 64 gives 255 and not 288.
        const auto plus = [](ListRgb c, int d) {
            return ListRgb{std::clamp(c.r + d, 0, 255), std::clamp(c.g + d, 0, 255), std::clamp(c.b + d, 0, 255)};
        };
        EXPECT_EQ(p.BackgroundFill, plus(b, 64)) << r;
        EXPECT_EQ(p.NameBarFill, plus(b, 10)) << r;
        EXPECT_EQ(p.FrameBorder, plus(b, -40)) << r;
        // Sixteen steps lead from the base colour to the background fill, step i adding i x 64 /
        // 15. The sum is rounded, not cut: step 7 must add 30, where cutting would give 29.
        EXPECT_EQ(p.Gradient[0], b) << r;
        EXPECT_EQ(p.Gradient[15], plus(b, 64)) << r;
        EXPECT_EQ(p.Gradient[7], plus(b, 30)) << r;  // 7 x 64 / 15 = 29.87
        EXPECT_EQ(p.GradientHeight, 56);
        EXPECT_EQ(p.SelectionShown, w.selected) << r;
        EXPECT_EQ(p.MarkerShown, w.selected) << r;
        EXPECT_EQ(p.PatchLabelText, w.patchLabel) << r;
        EXPECT_EQ(p.NumberText, std::to_string(r));
        EXPECT_EQ(p.Frame, (ListRect{0, r * kPitch, 205, 57}));
        // The selection reaches past the frame: for row 2 the frame covers y 122 to 178 and the
        // selection y 120 to 179.
        EXPECT_EQ(p.Selection, (ListRect{0, r * kPitch - 2, 207, 60}));
        EXPECT_EQ(p.Mute, (ListRect{188, r * kPitch + 3, 13, 12}));
        EXPECT_EQ(p.BarStart, w.barStart) << r;
        EXPECT_EQ(p.BarEnd, w.barEnd) << r;
        EXPECT_EQ(p.VolBar, (ListRect{56, r * kPitch + 22, 125, 13}));
        EXPECT_EQ(p.Vol, ProjectChannelsList().Entries[static_cast<std::size_t>(r)].Vol);
        EXPECT_EQ(p.PatchShown, w.id != audio) << r;
        if (w.id != audio) { EXPECT_EQ(p.PatchText, GetPatchNameWithNumber(w.id)) << r; }
    }
    EXPECT_EQ(Row(0).NameText, "Piano");
    EXPECT_EQ(Row(1).PatchText, "--");
    EXPECT_FALSE(Row(1).PatchEnabled);
}

// Muting and soloing a channel below the visible rows must leave those rows unchanged and yet show
// once its own row appears, so the state has to come from the channel and not from the row that
// was drawn.
TEST_F(ChannelsListTest, AMuteOffScreenShowsOnceScrolledIn) {
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(NewChannel("ch" + std::to_string(i)));
    EXPECT_TRUE(list->VScroll1()->isVisible());
    EXPECT_EQ(list->VScroll1()->maximum(), 4);
    SendMsg(Msg_MuteToggle, ids[6]);
    SendMsg(Msg_SoloToggle, ids[6]);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Row(r).MuteFill, (ListRgb{224, 224, 224})) << r;
    // The wheel scrolls the list row by row.
    for (int i = 0; i < 3; ++i) {
        // An angle of -120 is one wheel notch downwards. Three notches bring the offset to 3, so
        // the last visible row shows entry 3 + 3 = 6.
        QWheelEvent wheel(QPointF(100, 100), list->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.get(), &wheel);
    }
    EXPECT_EQ(ProjectChannelsList().ScrollOffset, 3);
    EXPECT_EQ(Row(3).ChannelID, ids[6]);
    EXPECT_EQ(Row(3).NumberText, "6");
    EXPECT_EQ(Row(3).MuteFill, (ListRgb{192, 255, 192}));
    EXPECT_EQ(Row(3).SoloFill, (ListRgb{255, 255, 192}));
    // Clicking M on a row toggles it back through the dispatcher.
    const ChannelsListRowParts p = Row(3);
    QTest::mouseClick(list.get(), Qt::LeftButton, {}, QPoint(p.Mute.x + 5, p.Mute.y + 5));
    // Only the click is recorded; the mute and solo above were sent by the test itself. The M
    // button also swallows the press, so no row click follows.
    EXPECT_EQ(Codes(), (std::vector<std::int32_t>{Msg_MuteToggle}));
    EXPECT_EQ(Row(3).MuteFill, (ListRgb{224, 224, 224}));
    EXPECT_TRUE(clicked.empty());
}

// The hint depends on how the count was reached, not only on the count: picture 0 for an empty
// list, picture 1 for the first channel, nothing from the second on. Falling back from two to one
// does not restore it; only an empty list does.
TEST_F(ChannelsListTest, TheHintFollowsTheChannelCount) {
    list->Model().UpdateChannelsView(false);
    EXPECT_TRUE(list->HintShown());
    EXPECT_EQ(list->Model().InfoCaptionN, 0);
    const std::int32_t first = NewChannel("one");
    EXPECT_TRUE(list->HintShown());
    EXPECT_EQ(list->Model().InfoCaptionN, 1);
    SendMsg(Msg_SelectChannel, first);  // redraws keep it
    EXPECT_TRUE(list->HintShown());
    const std::int32_t second = NewChannel("two");
    EXPECT_FALSE(list->HintShown());
    SendMsg(Msg_DeleteChannel, second);
    EXPECT_FALSE(list->HintShown());  // one channel again: the hint stays away
    SendMsg(Msg_DeleteChannel, first);
    EXPECT_TRUE(list->HintShown());
    EXPECT_EQ(list->Model().InfoCaptionN, 0);
    // A recording takes picture 1 away, and redraws of the one channel keep it away.
    const std::int32_t third = NewChannel("three");
    EXPECT_EQ(list->Model().InfoCaptionN, 1);
    // Hides the hint while one channel exists. The selection that follows redraws the list and
    // must not take the single channel as a reason to show it again.
    list->Model().SetInfoStatus(false, 0);  // what the recorder window does as a recording starts
    SendMsg(Msg_SelectChannel, third);
    EXPECT_FALSE(list->HintShown());
    EXPECT_FALSE(ChannelsListHintPicture(0).isNull());
    EXPECT_NE(ChannelsListHintPicture(0), ChannelsListHintPicture(1));
}

TEST_F(ChannelsListTest, WhileBusyNoAddMenuAndNoDelete) {
    NewChannel("a");
    Busy(true);
    // With one channel, row 2 is free space, where a right click would otherwise open the add
    // menu.
    QTest::mouseClick(list.get(), Qt::RightButton, {}, In(2));
    EXPECT_FALSE(list->AddChannelMenu()->isVisible());
    // On a row the menu still opens while busy; only its Delete item is disabled. The test opens
    // it again after the song has ended before it reads the item's state.
    QTest::mouseClick(list.get(), Qt::RightButton, {}, In(0));
    ASSERT_TRUE(list->ChannelPropertiesMenu()->isVisible());
    EXPECT_FALSE(list->RowMenuAction(RowMenuItem::Delete)->isEnabled());
    list->ChannelPropertiesMenu()->hide();
    Busy(false);
    QTest::mouseClick(list.get(), Qt::RightButton, {}, In(0));
    EXPECT_TRUE(list->RowMenuAction(RowMenuItem::Delete)->isEnabled());
    // Without the editors' factory the editor and map items wait, shown but disabled.
    for (RowMenuItem i : {RowMenuItem::EventsEditor, RowMenuItem::VolMap, RowMenuItem::PanMap}) {
        EXPECT_TRUE(list->RowMenuAction(i)->isVisible());
        EXPECT_FALSE(list->RowMenuAction(i)->isEnabled());
    }
    list->ChannelPropertiesMenu()->hide();
    QTest::mouseClick(list.get(), Qt::RightButton, {}, In(2));
    EXPECT_TRUE(list->AddChannelMenu()->isVisible());
    list->AddChannelMenu()->hide();
}

TEST_F(ChannelsListTest, DeleteAsksAndUndoBringsTheRowBackLast) {
    const std::int32_t a = NewChannel("a");
    NewChannel("b");
    const std::int32_t mc = NewChannel("mc");
    ChannelTable[static_cast<std::size_t>(GetChannelIndex(mc))].IsMCChannel = -1;
    UndoModule::ClearAllSteps();
    // The right click comes first because it ties the menu to the row; the item is then triggered
    // directly.
    const auto DeleteRow = [this](int row) {
        QTest::mouseClick(list.get(), Qt::RightButton, {}, In(row));
        list->RowMenuAction(RowMenuItem::Delete)->trigger();
        list->ChannelPropertiesMenu()->hide();
    };
    DeleteRow(2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "You can only delete this channel \r\nthrough the Music creator window");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    // The answer is queued before the click, since the recorded box takes it as soon as it is
    // asked.
    ui.answers = {ui::Answer::No};
    DeleteRow(0);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Delete this channel ?");
    // Titled with the name as the row shows it, not the stored name's 49 blanks.
    EXPECT_EQ(ui.messages[1].title, "a");
    EXPECT_EQ(ui.messages[1].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(UndoModule::UndoCount(), -1);  // no step
    EXPECT_TRUE(sent.empty());
    ui.answers = {ui::Answer::Yes};
    DeleteRow(0);
    EXPECT_EQ(Codes(), (std::vector<std::int32_t>{Msg_DeleteChannel}));
    ASSERT_EQ(UndoModule::UndoCount(), 0);  // one step
    EXPECT_EQ(UndoModule::UndoStep(0)->Caption, "Delete channel");
    EXPECT_EQ(UndoModule::UndoStep(0)->Item(0).Kind, UndoKind_ChannelRemoved);
    EXPECT_EQ(Order().size(), 2u);
    EXPECT_EQ(Row(0).NameText, "b");
    // The restored channel is appended instead of returning to its old place: b, mc, a. Its id
    // stays the same.
    UndoModule::Undo();
    ASSERT_EQ(Order().size(), 3u);
    EXPECT_EQ(Order().back(), a);
    EXPECT_EQ(Row(2).NameText, "a");
}

TEST_F(ChannelsListTest, TheAddMenuAddsByStyleOrRefuses) {
    for (int i = 0; i < 4; ++i) {
        const std::int32_t id = NewChannel("dist" + std::to_string(i));
        // The style is set by hand on all four channels, which reaches the limit, so the next one
        // asked for is refused before any message is sent.
        ChannelTable[static_cast<std::size_t>(GetChannelIndex(id))].Style = 2;
    }
    // The menu handler is called here without a right click, so the mouse position it would have
    // left is set by hand.
    ProjectChannelsList().LastMouseY = 0;
    list->Logic().AddMenuClick(4);  // "Distorted guitar style"
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can't create more than 4 channels using the \r\ndistorted guitar style");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    Global_MidiSetup_OutDevice = 0;
    list->AddChannelItem(8)->trigger();  // "Audio Channel" with a MIDI device
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text,
              "Audio channels are only available when using DirectX\r\nas Output device (Options->Output device Setup)");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(CountChannels(), 4);
    // "Drums" from a right click under row 1: the new channel on output 9 goes second.
    QTest::mouseClick(list.get(), Qt::RightButton, {}, In(0, 59));
    ASSERT_TRUE(list->AddChannelMenu()->isVisible());
    EXPECT_EQ(list->AddChannelItem(6)->text(), "Drums");
    list->AddChannelItem(6)->trigger();
    list->AddChannelMenu()->hide();
    ASSERT_EQ(Codes(), (std::vector<std::int32_t>{Msg_AddChannel}));
    EXPECT_EQ(std::get<std::int16_t>(sent[0].args[4].Get()), 4);
    // std::get throws unless the argument holds exactly this type, so these lines check the 16-bit
    // width along with the value.
    EXPECT_EQ(std::get<std::int16_t>(sent[0].args[6].Get()), 9);
    const std::int32_t drums = Order()[1];
    EXPECT_EQ(ChannelTable[static_cast<std::size_t>(GetChannelIndex(drums))].OutputIndex, 9);

    // "Use template..." opens the new-channel wizard.
    list->AddChannelItem(0)->trigger();
    frmChannelWizard* wizard = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<frmChannelWizard*>(w); found && found->isVisible()) wizard = found;
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(WizardChannelID(), Const_NoValue);
    wizard->close();
    QApplication::processEvents();
}

// Goes through every way the name box can close. Escape, a scroll and loss of focus send nothing;
// only Enter sends, and for the channel the box was opened on.
TEST_F(ChannelsListTest, RenameSendsOnEnterOnlyAndKeepsItsChannel) {
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(NewChannel("ch" + std::to_string(i)));
    // Reads the row's parts anew on each call, since the name's position is taken from them, and
    // lets pending events run before handing back the box.
    const auto Open = [this](int row) {
        const ChannelsListRowParts p = Row(row);
        QTest::mouseDClick(list.get(), Qt::LeftButton, {}, QPoint(p.Name.x + 10, p.Name.y + 6));
        QApplication::processEvents();
        return list->Text1();
    };
    QLineEdit* box = Open(1);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "ch1");
    // The whole name is selected, so typing replaces it.
    EXPECT_EQ(box->selectedText(), "ch1");
    EXPECT_TRUE(dblClicked.empty());  // the name's double click renames, it opens no editor
    QTest::keyClicks(box, "xx");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(sent.empty());

    // A scroll while the box is open ends the edit: nothing can rename another channel.
    box = Open(1);
    // Six entries in four rows scroll by 2 at most. Return is then pressed in the hidden box to
    // show that the dropped edit cannot be sent later; scrolling back to 0 makes rows and entries
    // match again.
    list->VScroll1()->setValue(2);
    EXPECT_FALSE(box->isVisible());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(sent.empty());
    list->VScroll1()->setValue(0);

    // Focus loss drops the edit.
    box = Open(2);
    QTest::keyClicks(box, "zz");
    list->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(sent.empty());

    // A key released on the list becomes the pending hot key and starts the
    // main window's timer; keys released in the box leave the timer stopped.
    QWidget mainWindow;
    QTimer hotKeyTimer;
    // The window and the timer are locals of this test, so they are unregistered below before they
    // go out of scope.
    RegisterMainWindow(&mainWindow, nullptr, &hotKeyTimer);
    KeyAccessRequest = KeyAccessRequestRecord{};
    list->setFocus();
    QTest::keyClick(list.get(), Qt::Key_F5);
    // The Windows virtual-key code of F5, not Qt's own key value.
    EXPECT_EQ(KeyAccessRequest.KeyCode, 0x74);
    EXPECT_EQ(KeyAccessRequest.Shift, 0);
    EXPECT_EQ(KeyAccessRequest.EntryI, -1);
    EXPECT_TRUE(hotKeyTimer.isActive());
    hotKeyTimer.stop();
    box = Open(3);
    QTest::keyClicks(box, "ab");
    EXPECT_FALSE(hotKeyTimer.isActive());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(hotKeyTimer.isActive());
    RegisterMainWindow(nullptr, nullptr, nullptr);
    KeyAccessRequest = KeyAccessRequestRecord{};
    sent.clear();

    // Enter renames the box's channel; a long name is kept as 50 single-byte characters.
    box = Open(0);
    // Five characters and 55 x make 60, of which 50 are kept: "Café " and 45 x. The é takes two
    // bytes in UTF-8, so the length is measured after conversion to code page 1252, where it is
    // the single byte 0xE9.
    const QString longName = QString::fromUtf8("Caf\u00e9 ") + QString(55, QLatin1Char('x'));
    box->setText(longName);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isVisible());
    EXPECT_NE(KeyAccessRequest.DialogClosedTime, 0);
    ASSERT_EQ(Codes(), (std::vector<std::int32_t>{Msg_SetChannelName}));
    EXPECT_EQ(std::get<std::int32_t>(sent[0].args[0].Get()), ids[0]);
    const std::string stored = text::Utf8ToCp1252(ProjectChannelsList().Entries[0].ChannelName);
    EXPECT_EQ(stored.size(), 50u);
    EXPECT_EQ(static_cast<unsigned char>(stored[3]), 0xE9);
    EXPECT_EQ(stored.substr(5), std::string(45, 'x'));
    EXPECT_EQ(Row(0).NameText, longName.left(50).toStdString());
}

TEST_F(ChannelsListTest, TheMapItemsAndTheVolumeBarSendTheirMessages) {
    CallLog log;
    FakeViewFactory factory(log);
    // With a factory in place the map items are enabled. It is a local as well, so the pointer is
    // cleared at the end of the test.
    Views().Factory = &factory;
    const std::int32_t midi = NewChannel("m");
    const std::int32_t audio = NewChannel("a", true);
    const std::int32_t output = ChannelTable[static_cast<std::size_t>(GetChannelIndex(midi))].OutputIndex;
    const std::int32_t audioSlot = GetChannelIndex(audio);
    struct Case {
        int row;
        RowMenuItem item;
        std::vector<std::int32_t> codes;
        std::vector<std::int32_t> lastArgs;
    };
    // A MIDI row sends two messages, one to open the map for its output and one to show the
    // channel in it. An audio row sends a single one that carries the table slot instead of the
    // id, then the curve: 0 for volume, 1 for pan.
    const std::vector<Case> cases = {
        {0, RowMenuItem::VolMap, {Msg_OpenVolumeMap, Msg_ShowChannelInVolumeMap}, {output, midi}},
        {0, RowMenuItem::PanMap, {Msg_OpenPanMap, Msg_ShowChannelInPanMap}, {output, midi}},
        {1, RowMenuItem::VolMap, {Msg_OpenChannelMap}, {audioSlot, 0}},
        {1, RowMenuItem::PanMap, {Msg_OpenChannelMap}, {audioSlot, 1}},
    };
    for (const Case& c : cases) {
        sent.clear();
        QTest::mouseClick(list.get(), Qt::RightButton, {}, In(c.row));
        ASSERT_TRUE(list->RowMenuAction(c.item)->isEnabled());
        list->RowMenuAction(c.item)->trigger();
        list->ChannelPropertiesMenu()->hide();
        EXPECT_EQ(Codes(), c.codes);
        ASSERT_FALSE(sent.empty());
        std::vector<std::int32_t> args;
        // TryArgLong reads integers of different widths alike, so the type of the curve argument
        // is checked separately after the loop.
        for (const MsgArg& a : sent.back().args) args.push_back(*TryArgLong(a));
        EXPECT_EQ(args, c.lastArgs);
    }
    EXPECT_EQ(std::get<std::int16_t>(sent.back().args[1].Get()), 1);  // the curve is a 16-bit integer

    // The volume bar pressed at 90, dragged and released at 50: one message.
    sent.clear();
    clicked.clear();
    const ListRect bar = Row(0).VolBar;
    // The bar is 125 wide, so a position gives x / 125 of 100, rounded: 112 gives 89.6 and thus
    // 90, 30 gives 24. Moving changes only the shown value; nothing is sent before the release.
    Press(QPoint(bar.x + 112, bar.y + 6));
    EXPECT_EQ(list->BarValue(0), 90);
    MoveHeld(QPoint(bar.x + 30, bar.y + 6));
    EXPECT_EQ(list->BarValue(0), 24);
    EXPECT_EQ(list->BarFillCount(0), 31);
    EXPECT_TRUE(sent.empty());
    // No move precedes this point, so the release itself must take the new value: 62 gives 49.6,
    // thus 50. The message carries it on the 0 to 127 scale, 50 x 127 / 100 = 63.5.
    Release(QPoint(bar.x + 62, bar.y + 6));
    ASSERT_EQ(Codes(), (std::vector<std::int32_t>{Msg_SetChannelVolume}));
    EXPECT_EQ(std::get<std::int32_t>(sent[0].args[0].Get()), midi);
    EXPECT_EQ(std::get<double>(sent[0].args[1].Get()), 63.5);
    EXPECT_EQ(ProjectChannelsList().Entries[0].Vol, 50);
    EXPECT_EQ(list->BarValue(0), 50);
    EXPECT_TRUE(clicked.empty());  // the bar's press is no row click
    EXPECT_EQ(list->ToolTipAt(QPoint(bar.x + 5, bar.y + 5)), "Volume");

    // The patch button opens the picker for its channel, never while busy; an
    // audio row has none.
    std::vector<std::string> pickers;
    // Kept so that the real picker can be put back after the recording one has been used.
    const auto shipped = list->Logic().ShowPatchPicker;
    list->Logic().ShowPatchPicker = [&pickers](std::int32_t id, bool drums, std::int32_t patch) {
        pickers.push_back(std::to_string(id) + (drums ? " drums " : " melodic ") + std::to_string(patch));
    };
    ChannelTable[static_cast<std::size_t>(GetChannelIndex(midi))].Patch = 7;
    const ListRect patch = Row(0).Patch;
    QTest::mouseClick(list.get(), Qt::LeftButton, {}, QPoint(patch.x + 20, patch.y + 5));
    Busy(true);
    QTest::mouseClick(list.get(), Qt::LeftButton, {}, QPoint(patch.x + 20, patch.y + 5));
    Busy(false);
    // The same place one row down, on the audio row, where no patch button exists. The press may
    // count as a click on that row or not; both are accepted below, but a picker must not open.
    QTest::mouseClick(list.get(), Qt::LeftButton, {}, QPoint(patch.x + 20, kPitch + patch.y + 5));
    EXPECT_EQ(pickers, (std::vector<std::string>{std::to_string(midi) + " melodic 7"}));
    EXPECT_TRUE(clicked.empty() || clicked == std::vector<std::int32_t>{audio});

    // As the list comes, the button opens the shared patch picker on the channel.
    list->Logic().ShowPatchPicker = shipped;
    QTest::mouseClick(list.get(), Qt::LeftButton, {}, QPoint(patch.x + 20, patch.y + 5));
    frmPatchSelectionWin* picker = SharedPatchSelectionWin();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->ChannelID, midi);
    picker->close();
    QApplication::processEvents();
    Views().Factory = nullptr;
}

}  // namespace
}  // namespace mvr::test
