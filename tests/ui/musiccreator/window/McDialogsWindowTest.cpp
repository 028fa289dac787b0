// The Music Creator window's dialogs, drum pattern browser, help pane and shared
// popup menus, driven offscreen with real clicks and keys: the chord dialog
// over a loopback MIDI-out device (its listening silenced on a fake clock), the
// style dialog, the browser over pattern files in a temporary program folder
// (its listening on the drum output), the help pane over the shipped pages and
// over broken indexes, and the four menus answered by key presses. Pictures of
// the dialogs go to the build folder (build/window-pictures/), on an X server
// too when Xvfb is installed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>

#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/NotesStuff.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "output/GCM_Midi.h"
#include "output/midiapi.h"
#include "platform/files/PathUtil.h"
#include "platform/midi/LoopbackMidi.h"
#include "support/ChosenRows.h"
#include "support/LoopbackSent.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/RerunOnXvfb.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "ui/controls/wbButton.h"
#include "ui/input/SharedPopupMenus.h"
#include "ui/musiccreator/window/MCHelpPane.h"
#include "ui/musiccreator/window/MCSharedMenus.h"
#include "ui/musiccreator/window/frmMC_AddChannel.h"
#include "ui/musiccreator/window/frmMC_DrumsPatBrowser.h"
#include "ui/musiccreator/window/frmMC_SetChord.h"
#include "../drums/DrumWindowHost.h"

namespace mvr::test::mc_dlg {
namespace {

using Strings = std::vector<std::string>;

// The platform's name goes into the file name so that the offscreen run and the X server run keep
// separate pictures: "frmMC_SetChord" becomes "frmMC_SetChord-offscreen.png" here and
// "frmMC_SetChord-xcb.png" there. The Xvfb test at the end puts the second name together by hand,
// so change the pattern in both places. mkpath is content with a folder that exists already.
QString PictureFile(const QString& name) {
    const QString dir = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(dir);
    return dir + "/" + name + "-" + QGuiApplication::platformName() + ".png";
}

// Scrolls first, because an item's rectangle is given in viewport coordinates and a row out of
// view would put the click outside the viewport. The ASSERT leaves this helper alone: the calling
// test goes on after the failure is noted.
void ClickRow(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr) << row;
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// The plain click comes first because a user's double click begins with one, so the row is already
// selected when the double click event arrives. A dialog that takes the choice on a double click
// relies on that selection.
void DoubleClickRow(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr) << row;
    list->scrollToItem(item);
    const QPoint p = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
}

Strings Rows(const QListWidget* list) {
    Strings rows;
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

// Reads the selection and not the list's current row, since in Qt a row can be current without
// being selected. -1 stands for no selection, the same value currentRow() gives when there is
// none.
int SelectedRow(const QListWidget* list) {
    const QList<QListWidgetItem*> s = list->selectedItems();
    return s.isEmpty() ? -1 : list->row(s.front());
}

// selectAll makes the first key replace the old text; without it the keys would be added to what
// the box holds, "120" and "99" giving five digits.
void TypeOver(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Carries out the deletes that closing a window has posted. A test body runs in no event loop that
// would do it, so without this call a QPointer to a closed dialog would still hold it and the
// isNull checks would fail.
void Unload() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The windows' common stand-in for the arranger (registered as the main window,
// which owns the dialogs), a loopback MIDI-out device on output 0 and a
// recording message-box seam.
class McDialogsTest : public ::testing::Test {
protected:
    // The two resets come before the device is opened, so that nothing an earlier test left behind
    // is played on. The button is made before host.Show because Qt shows existing children along
    // with their parent, while a child added to a visible parent stays hidden until shown itself.
    void SetUp() override {
        ResetOutputDevices();
        ResetGCMMidi();
        OpenOutputDevice(0, true);
        ASSERT_NE(MidiOutHandle, 0u);
        InitNoteNames();
        InitChordTypes();
        Global_Notation = 0;
        ownerButton = new QPushButton(QStringLiteral("Arranger"), &host.mainWindow);
        ownerButton->setGeometry(10, 10, 80, 25);
        QObject::connect(ownerButton, &QPushButton::clicked, [this] { ++ownerClicks; });
        host.Show(QRect(100, 100, 700, 500));
    }
    // The host closes while output 0 is still open, and the devices are reset after it: the chord
    // dialog, for one, sends a silencing message as it closes. The settings go back too, since
    // some tests change them, such as the notation in the note menu test.
    void TearDown() override {
        host.Close();
        ResetSettings();
        ResetOutputDevices();
        ResetGCMMidi();
        AppPaths().Clear();
    }
    QWidget* Owner() { return &host.mainWindow; }
    // A click on the owner through its window, as the platform delivers it:
    // counted only when the owner takes input.
    void ClickOwner() {
        // The button is a direct child of the main window, so its geometry is already in the
        // coordinates of the window handle that receives the click.
        QTest::mouseClick(host.mainWindow.windowHandle(), Qt::LeftButton, {}, ownerButton->geometry().center());
    }
    Strings Notes() { return TakeSentNotes(loop); }
    // Taking the messages also empties the record, so each check sees what was sent since the one
    // before. Tests call this with the result unused to drop what opening a dialog may have sent.
    Strings Messages() { return TakeSentMessages(loop); }

    TempDir dir;
    midi::LoopbackMidi loop{1, 0};
    // Declared after loop because it refers to it: members are built from top to bottom and
    // destroyed in reverse, so the loopback is there before it becomes the backend and goes after
    // it has been taken out.
    midi::ScopedBackend use{loop};
    RecordingUi ui;
    DrumWindowHost host;
    // Owned by host.mainWindow as its Qt parent, so the fixture does not delete it.
    QPushButton* ownerButton = nullptr;
    int ownerClicks = 0;
    // The fake clock in milliseconds. The dialogs read it through a lambda, so it stands still
    // until a test sets it, and the limits can be checked to the millisecond without waiting.
    std::int64_t now = 0;
};

// --- The chord dialog ---------------------------------------------------------------

class McChordDialogTest : public McDialogsTest {
protected:
    // The clock and the Closed handler capture the fixture, so a dialog must not outlive it. The
    // wait is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    // The pointer returned dangles once the dialog is closed and unloaded; tests that look at it
    // afterwards keep it in a QPointer.
    frmMC_SetChord* Open(std::int32_t Key, std::int32_t Mode) {
        frmMC_SetChord* d = frmMC_SetChord::Open(Owner(), [this] { return now; });
        d->LoadChords(Key, Mode);
        QObject::connect(d, &frmMC_SetChord::Closed, [this](int e, int n, int t) { closed.push_back({e, n, t}); });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        return d;
    }
    // One entry for each Closed signal: exit value, chord note, chord type. {1, 4, 1} is "Ok" with
    // E (row 4 of the notes) and Minor (row 1 of the types).
    std::vector<std::array<int, 3>> closed;
};

// Key and Mode decide the seven default chords, which start on the key's own: 9 is "A" counted
// from C = 0, and with Mode 1 that gives A minor's Am to G. The other tests open 0, 0, which is C
// major: C, Dm, Em, F, G, Am, Bm.
TEST_F(McChordDialogTest, ListsTheKeysChordsNotesAndTypes) {
    frmMC_SetChord* d = Open(9, 1);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Set chord"));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(d->minimumSize(), d->maximumSize());
    EXPECT_FALSE(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(d->parentWidget(), Owner());
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    EXPECT_EQ(Rows(d->List1()), (Strings{"Am", "Bm", "C", "Dm", "Em", "F", "G"}));
    EXPECT_EQ(Rows(d->List3()), (Strings{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}));
    ASSERT_EQ(d->List2()->count(), 12);
    // A row's number in the type list is its index in ChordTypeTable, which is why the tests can
    // use the row clicked as the chord type expected.
    EXPECT_EQ(d->List2()->item(1)->text().toStdString(), ChordTypeTable[1].Name);
    // -1 marks "no previous chord"; 0 would not do, being the note C.
    EXPECT_EQ(d->PreviousChordNote, -1);
    auto* previous = Child<QPushButton>(d, "Command2");
    EXPECT_FALSE(previous->isEnabled()) << "no previous chord given";
    EXPECT_EQ(previous->text(), QStringLiteral("Play Previous"));
    for (const char* name : {"Command1", "Command4", "Command5"}) EXPECT_TRUE(Child<QPushButton>(d, name)->isEnabled());
    ClickOwner();
    EXPECT_EQ(ownerClicks, 0) << "the arranger takes no input while the dialog is open";
    d->close();
    Unload();
    // The same click now counts. This second half shows that the 0 above came from the modal
    // dialog and not from a click that missed the button.
    ClickOwner();
    EXPECT_EQ(ownerClicks, 1);
}

// "Ok" accepts a default chord by itself, or a note together with a type. A note alone is refused
// with a message and leaves the dialog open with its choice kept, so adding the type afterwards is
// enough: row 4 and row 1 close it with {1, 4, 1}.
TEST_F(McChordDialogTest, OkNeedsADefaultChordOrANoteAndAType) {
    QPointer<frmMC_SetChord> d = Open(0, 0);
    ClickRow(d->List3(), 4);  // "E"
    Click(d, "Command4");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please select a chord");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::None);
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::OK);
    EXPECT_FALSE(d.isNull());
    EXPECT_TRUE(closed.empty());
    ClickRow(d->List2(), 1);  // "Minor"
    Click(d, "Command4");
    Unload();
    EXPECT_TRUE(d.isNull());
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0], (std::array<int, 3>{1, 4, 1}));
    // Still the one message of the refusal: the second "Ok" asked nothing.
    EXPECT_EQ(ui.messages.size(), 1u);
}

// The current note and type are kept apart from what the lists show as selected. Choosing a
// default chord sets both and clears the other two lists; choosing a note or a type clears the
// default chord's row but replaces just its own half of the chord.
TEST_F(McChordDialogTest, ADefaultChordAndANoteOrTypeReplaceEachOther) {
    QPointer<frmMC_SetChord> d = Open(0, 0);
    // Row 5 of C, Dm, Em, F, G, Am, Bm, which sets note 9 and type 1.
    ClickRow(d->List1(), 5);  // "Am"
    EXPECT_EQ(d->CurrentChordNote, 9);
    EXPECT_EQ(d->CurrentChordType, 1);
    ClickRow(d->List3(), 2);  // "D": the default chord's selection goes, its type stays
    EXPECT_EQ(SelectedRow(d->List1()), -1);
    EXPECT_EQ(d->CurrentChordNote, 2);
    EXPECT_EQ(d->CurrentChordType, 1);
    ClickRow(d->List2(), 3);
    EXPECT_EQ(d->CurrentChordType, 3);
    ClickRow(d->List1(), 0);  // "C": the note and type selections go
    EXPECT_EQ(SelectedRow(d->List2()), -1);
    EXPECT_EQ(SelectedRow(d->List3()), -1);
    EXPECT_EQ(d->CurrentChordNote, 0);
    EXPECT_EQ(d->CurrentChordType, 0);
    // A double click on a default chord is "Ok".
    DoubleClickRow(d->List1(), 2);
    Unload();
    EXPECT_TRUE(d.isNull());
    ASSERT_EQ(closed.size(), 1u);
    // Row 2 is "Em": note 4, type 1, with exit value 1 as from the "Ok" button. The single entry
    // also shows that the click before the double click did not close the dialog.
    EXPECT_EQ(closed[0], (std::array<int, 3>{1, 4, 1}));
}

// A cancelled dialog still reports the chord that was chosen: row 1, "Dm", arrives as note 2 and
// type 1 behind exit value 0. Whoever handles Closed therefore has to look at the exit value
// before using the other two.
TEST_F(McChordDialogTest, EveryOtherWayOfClosingReportsExitValue0) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        closed.clear();
        QPointer<frmMC_SetChord> d = Open(0, 0);
        ClickRow(d->List1(), 1);
        if (way == 0) Click(d, "Command5");
        if (way == 1) QTest::keyClick(d->List1(), Qt::Key_Escape);
        if (way == 2) d->close();  // the close box
        Unload();
        EXPECT_TRUE(d.isNull());
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0], (std::array<int, 3>{0, 2, 1}));
    }
}

// The handler compares the clock with the time listening began and does not rely on being called
// at the right moment. The test calls it by hand: started at 5000, it does nothing at 6999 and
// silences the output and stops its timer at 7000.
TEST_F(McChordDialogTest, ListeningPlaysAtVelocity100AndIsSilencedAfter2000Ms) {
    QPointer<frmMC_SetChord> d = Open(0, 0);
    Messages();
    now = 5000;
    // Nothing chosen yet: C major.
    Click(d, "Command1");
    // MIDI messages in hex: B0 78 is controller 120, All Sound Off, which clears the channel
    // before the chord. Then come three note-ons: 30, 34 and 37 are notes 48, 52 and 55, that is
    // C, E and G, and 64 is velocity 100.
    EXPECT_EQ(Messages(), (Strings{"B0 78 00", "90 30 64", "90 34 64", "90 37 64"}));
    EXPECT_TRUE(d->PlayTimer()->isActive());
    EXPECT_EQ(d->PlayTimer()->interval(), 2000);
    now = 6999;
    d->PlayTimer_Timer();
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(d->PlayTimer()->isActive());
    now = 7000;
    d->PlayTimer_Timer();
    EXPECT_EQ(Messages(), Strings{"B0 78 00"});
    EXPECT_FALSE(d->PlayTimer()->isActive());

    // "Play Previous" with a previous chord, on the output the opener chose.
    d->WChannel = 2;
    auto* previous = Child<QPushButton>(d, "Command2");
    // Bar 0, or a bar before without a chord: it stays disabled.
    d->SetPreviousChord(-1, -1);
    // A click on the disabled button must send nothing either, which the next two lines check.
    EXPECT_FALSE(previous->isEnabled());
    Click(d, "Command2");
    EXPECT_TRUE(Messages().empty());
    d->SetPreviousChord(2, 1);
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_EQ(previous->text(), QStringLiteral("Play previous (Dm)"));
    Click(d, "Command2");
    // The last digit of the status byte is WChannel, here 2. Dm is root 2 on the same base note
    // 48: 50, 53 and 57, in hex 32, 35 and 39.
    EXPECT_EQ(Messages(), (Strings{"B2 78 00", "92 32 64", "92 35 64", "92 39 64"}));
    // Closing while it sounds silences it.
    d->close();
    Unload();
    // Exactly one silencing message, on the channel that was playing and not on channel 0.
    EXPECT_EQ(Messages(), Strings{"B2 78 00"});
}

// A list shows no row as chosen unless it is: none as the dialog opens or as
// Tab reaches a list, nor the note whose choice a default chord took away; and
// Space there chooses nothing behind the drawing's back.
TEST_F(McChordDialogTest, NoRowLooksChosenUnlessItIs) {
    // What is drawn, what is selected and what is current are three separate things in a Qt list,
    // and the test compares them. They can part when a list gains focus: a plain QListWidget
    // without a current row then makes its first row current, which can look like a choice.
    QPointer<frmMC_SetChord> d = Open(0, 0);
    // Keyboard focus needs an active window, so the Tab and Space keys below would go nowhere
    // before this wait is over.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->List1()->hasFocus(); }, 5000));
    for (QListWidget* list : {d->List1(), d->List3(), d->List2()}) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_TRUE(TabTo(list));
        EXPECT_EQ(RowsDrawnChosen(list), std::vector<int>{});
        EXPECT_EQ(list->currentRow(), -1);
    }
    ClickRow(d->List3(), 4);  // "E"
    EXPECT_EQ(RowsDrawnChosen(d->List3()), std::vector<int>{4});
    ClickRow(d->List1(), 3);  // "F": the note's choice goes
    ASSERT_TRUE(TabTo(d->List3()));
    EXPECT_EQ(RowsDrawnChosen(d->List3()), std::vector<int>{});
    // Space selects the current row in a Qt list. Were "E" still current here, the key would
    // choose it again and drop the default chord "F".
    QTest::keyClick(d->List3(), Qt::Key_Space);
    EXPECT_EQ(SelectedRow(d->List3()), -1);
    EXPECT_EQ(SelectedRow(d->List1()), 3);
    EXPECT_EQ(RowsDrawnChosen(d->List1()), std::vector<int>{3});
    Click(d, "Command4");
    Unload();
    EXPECT_TRUE(ui.messages.empty());
    // "Ok" takes "F" from the default chords, note 5 and type 0, untouched by the Space pressed in
    // the note list.
    EXPECT_EQ(closed, (std::vector<std::array<int, 3>>{{1, 5, 0}}));
}

// --- The style dialog ------------------------------------------------------------------

class McAddChannelTest : public McDialogsTest {
protected:
    // The names are passed in by the opener, and the row chosen comes back as an index into them.
    // As in the chord dialog's fixture, the Closed handler captures the fixture and must not be
    // called after it is gone.
    frmMC_AddChannel* Open(const Strings& names = {"Drums", "Clean Guitar", "Distorted Guitar", "Bass Guitar", "Piano"}) {
        frmMC_AddChannel* d = frmMC_AddChannel::Open(Owner(), names);
        QObject::connect(d, &frmMC_AddChannel::Closed, [this](int e, int t) { closed.push_back({e, t}); });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        return d;
    }
    // Exit value and row of each Closed signal: {1, 3} is "Add" with the fourth name, "Bass
    // Guitar".
    std::vector<std::array<int, 2>> closed;
};

TEST_F(McAddChannelTest, ListsTheStylesAndAsksForOne) {
    QPointer<frmMC_AddChannel> d = Open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Add new channel"));
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    EXPECT_EQ(Rows(d->List1()), (Strings{"Drums", "Clean Guitar", "Distorted Guitar", "Bass Guitar", "Piano"}));
    Click(d, "Command1");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please select the style");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    // A refused "Add" does not close the dialog, so the owner is still blocked in the click that
    // follows.
    EXPECT_TRUE(closed.empty());
    ClickOwner();
    EXPECT_EQ(ownerClicks, 0);
    ClickRow(d->List1(), 3);
    Click(d, "Command1");
    Unload();
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(closed, (std::vector<std::array<int, 2>>{{1, 3}}));
    ClickOwner();
    EXPECT_EQ(ownerClicks, 1);
    // The list stops at the first empty name.
    d = Open({"Drums", "Clean Guitar", "", "Bass Guitar"});
    // Cutting the list at the empty name, and not just leaving that name out, keeps a row's number
    // equal to its index in the names given. "Bass Guitar" behind the gap cannot be chosen.
    EXPECT_EQ(Rows(d->List1()), (Strings{"Drums", "Clean Guitar"}));
    d->close();
}

// Drums used to be framed as the dialog opened while "Add" found no style
// chosen; Space then chose it. No row looks chosen until one is, the keys
// choose nothing the drawing does not show (Enter, which is "Add", asks for a
// style), and an arrow key chooses the first row, drawn and taken at once.
TEST_F(McAddChannelTest, NoStyleLooksChosenUntilOneIsAndTheKeysTakeWhatIsDrawn) {
    QPointer<frmMC_AddChannel> d = Open();
    QListWidget* list = d->List1();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
    EXPECT_EQ(RowsDrawnChosen(list), std::vector<int>{});
    EXPECT_EQ(list->currentRow(), -1);
    // Return and Enter are two keys to Qt, the second on the number pad, and both must act as
    // "Add". Space has no such meaning, so it brings no message.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        ui.messages.clear();
        QTest::keyClick(list, key);
        EXPECT_EQ(SelectedRow(list), -1);
        EXPECT_EQ(RowsDrawnChosen(list), std::vector<int>{});
        EXPECT_EQ(ui.Texts(), key == Qt::Key_Space ? Strings{} : Strings{"Please select the style"});
    }
    ASSERT_FALSE(d.isNull());
    EXPECT_TRUE(closed.empty());
    ui.messages.clear();
    Click(d, "Command1");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Please select the style"});
    // Focus comes to the list a second time here; as with the first time, that must not make a row
    // look chosen.
    ASSERT_TRUE(TabTo(list));
    EXPECT_EQ(RowsDrawnChosen(list), std::vector<int>{});
    QTest::keyClick(list, Qt::Key_Down);
    // With no current row, Down goes to row 0 and not to row 1, and selects it in the same step.
    // That is why "Add" then reports {1, 0}.
    EXPECT_EQ(SelectedRow(list), 0);
    EXPECT_EQ(RowsDrawnChosen(list), std::vector<int>{0});
    Click(d, "Command1");
    Unload();
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(closed, (std::vector<std::array<int, 2>>{{1, 0}}));
    // The messages were cleared before the first click on "Add", so this one is that click's; the
    // successful "Add" brought none.
    EXPECT_EQ(ui.messages.size(), 1u);
}

// Each case opens a new dialog and closes it in one way. A cancelled dialog reports row 0, which
// is also the index of "Drums", so the exit value is what tells the two apart.
TEST_F(McAddChannelTest, ADoubleClickAddsAndEveryOtherCloseReports0) {
    struct Case {
        const char* name;
        int way;
        std::array<int, 2> closed;
    } cases[] = {{"double click", 0, {1, 4}}, {"Cancel", 1, {0, 0}}, {"Esc", 2, {0, 0}}, {"close box", 3, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closed.clear();
        QPointer<frmMC_AddChannel> d = Open();
        if (c.way == 0) DoubleClickRow(d->List1(), 4);
        if (c.way == 1) Click(d, "Command2");
        if (c.way == 2) QTest::keyClick(d->List1(), Qt::Key_Escape);
        if (c.way == 3) d->close();
        Unload();
        EXPECT_TRUE(d.isNull());
        // Compares the whole vector, so a second Closed signal for the same dialog would fail as
        // well, for example one from the double click and one from the close that follows it.
        EXPECT_EQ(closed, (std::vector<std::array<int, 2>>{c.closed}));
    }
    EXPECT_TRUE(ui.messages.empty());
}

// The dialog is window modal with the arranger as its parent. In Qt that blocks the parent and the
// parent's own ancestors, so the main window is blocked as well, though it is not the dialog's
// direct parent.
TEST_F(McAddChannelTest, OverAnArrangerWindowNeitherItNorTheMainWindowTakesInput) {
    // The arranger is a window of its own owned by the main window.
    QWidget arranger(&host.mainWindow, Qt::Window);
    arranger.setGeometry(150, 150, 400, 300);
    auto* arrangerButton = new QPushButton(QStringLiteral("Add channel"), &arranger);
    arrangerButton->setGeometry(10, 10, 90, 25);
    int arrangerClicks = 0;
    QObject::connect(arrangerButton, &QPushButton::clicked, [&] { ++arrangerClicks; });
    arranger.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&arranger));
    // Goes through the window handle for the same reason as ClickOwner: the modal block applies to
    // input that comes in by the window.
    const auto clickArranger = [&] {
        QTest::mouseClick(arranger.windowHandle(), Qt::LeftButton, {}, arrangerButton->geometry().center());
    };
    // Opened directly, because the fixture's Open would make the main window the parent.
    QPointer<frmMC_AddChannel> d = frmMC_AddChannel::Open(&arranger, {"Drums", "Bass Guitar"});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    EXPECT_TRUE(d->isEnabled());
    clickArranger();
    ClickOwner();
    EXPECT_EQ(arrangerClicks, 0);
    EXPECT_EQ(ownerClicks, 0);
    DoubleClickRow(d->List1(), 1);
    Unload();
    EXPECT_TRUE(d.isNull());
    // Both windows must take input again once the dialog is gone; the same clicks counted nothing
    // while it was open.
    clickArranger();
    ClickOwner();
    EXPECT_EQ(arrangerClicks, 1);
    EXPECT_EQ(ownerClicks, 1);
}

// --- The drum pattern browser -----------------------------------------------------------

constexpr std::uint8_t kKick = 36, kSnare = 38, kCrash = 49;

class McBrowserTest : public McDialogsTest {
protected:
    // The temporary folder has to be in place before LoadPaths reads from it, and the pattern
    // folder is made last, empty, so that a test without files meets an empty folder and not a
    // missing one. The tempo of 120 is the base of the times below: 500 ms a beat.
    void SetUp() override {
        McDialogsTest::SetUp();
        UseProgramFolder(dir);
        AppPaths().Clear();
        AppPaths().LoadPaths(dir / "prog/paths.cfg", true);
        ResetGlobalChannels();
        InitOutputChannels();
        Init_CymbalNotes();
        SongBPM = 120;
        std::filesystem::create_directories(dir / "prog/patterns/Drums");
    }
    // The base class closes the windows first, before the channel table that the browser's scratch
    // slot lies in is reset. The tempo is put back because answering "Yes" in the browser changes
    // it to 115.
    void TearDown() override {
        McDialogsTest::TearDown();
        ResetGlobalChannels();
        SongBPM = 120;
    }
    // A bar with a kick on beat 0, a snare on beat 2 and a crash on beat 1 in
    // the optional group "Crash".
    void WritePattern(const std::string& name) {
        DrumPattern p;
        p.RowNotes = {kKick, kSnare, kCrash, 51, 42, 45};
        // Four beats of 76 units, so the hits at 0, 76 and 152 fall on beats 0, 1 and 2.
        p.PatternLength = 304;
        p.OptionalTitles = {"Crash", "", "", "", ""};
        // A hit holds its time, its group and its row counted from 1. {76, 1, 3, 100} is beat 1,
        // the first optional group ("Crash") and the third of RowNotes, kCrash; group 0 plays
        // without any box ticked.
        p.Hits = {{0, 0, 1, 100}, {76, 1, 3, 100}, {152, 0, 2, 100}};
        ASSERT_TRUE(WriteDrumPatternFile(dir / ("prog/patterns/Drums/" + name), p));
    }
    void WriteFiles(const Strings& names) {
        for (const std::string& n : names) WritePattern(n);
    }
    frmMC_DrumsPatBrowser* Open() {
        frmMC_DrumsPatBrowser* b = frmMC_DrumsPatBrowser::Open(Owner(), [this] { return now; });
        // The handler reads the optional boxes while the signal is being sent, as an opener would:
        // the browser is still there at that point but is deleted soon after. The two vectors grow
        // together, one entry each for a closing.
        QObject::connect(b, &frmMC_DrumsPatBrowser::Closed, [this, b](bool selected, const QString& file) {
            closed.push_back({selected, file.toStdString()});
            std::array<bool, 5> boxes{};
            for (int i = 0; i < 5; ++i) boxes[static_cast<std::size_t>(i)] = b->OptionalChecked(i);
            boxesAtClose.push_back(boxes);
        });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(b));
        return b;
    }
    // Builds the message with the status in the low byte and the note in the next, then cuts off
    // the velocity. For kKick, 36 or hex 24, the result is "99 24"; 99 is a note-on on channel 9
    // counted from 0.
    static std::string DrumOn(int note) { return HexMsg(0x99u | (static_cast<std::uint32_t>(note) << 8)).substr(0, 5); }
    // The drum note-ons sent since the last call ("99 nn").
    Strings DrumOns() {
        Strings out;
        // In "99 24 64" the velocity starts at character 6. A note-on with velocity 0 is a
        // note-off in MIDI, so those are left out. Reading the notes also uses them up, so call
        // this once for each moment to be checked.
        for (const std::string& m : Notes())
            if (m.rfind("99", 0) == 0 && m.substr(6) != "00") out.push_back(m.substr(0, 5));
        return out;
    }
    std::vector<std::pair<bool, std::string>> closed;
    std::vector<std::array<bool, 5>> boxesAtClose;
};

// The text before the first hyphen is the group and the next part is the name shown; a file
// without a hyphen goes under "--". Groups are matched without regard to case and spaces around
// the hyphen, so "rock-beat 2" joins "Rock" and is shown as "Beat 2".
TEST_F(McBrowserTest, GroupsThePatternsByTheirFileNames) {
    WriteFiles({"Latin - Bossa", "Rock - Beat 1", "rock-beat 2", "Shuffle", "Rock - Fill - Long"});
    QPointer<frmMC_DrumsPatBrowser> b = Open();
    EXPECT_EQ(b->windowTitle(), QStringLiteral("Pattern Selection"));
    EXPECT_EQ(b->windowModality(), Qt::WindowModal);
    EXPECT_EQ(Rows(b->List1()), (Strings{"--", "Latin", "Rock"}));
    EXPECT_EQ(SelectedRow(b->List1()), 0);
    EXPECT_EQ(Rows(b->List2()), Strings{"Shuffle"});
    EXPECT_EQ(SelectedRow(b->List2()), 0);
    EXPECT_EQ(Child<QLineEdit>(b, "Text1")->text(), QStringLiteral("120"));
    EXPECT_TRUE(Child<QCheckBox>(b, "Check1")->isChecked());
    // The browser listens through a channel slot of its own in the shared table. OutputIndex 9 is
    // what puts its notes on the drum channel, the 9 in the "99" of the note-ons.
    const ChannelRecord& slot = ChannelTable[kScratchSlot_DrumBrowser];
    EXPECT_EQ(slot.InUse, -1);
    EXPECT_EQ(slot.OutputIndex, 9);
    EXPECT_EQ(slot.ChannelID, -1000);

    ClickRow(b->List1(), 2);
    // In the listing's order: sorted without case, "rock " before "rock-".
    EXPECT_EQ(Rows(b->List2()), (Strings{"Beat 1", "Fill", "Beat 2"}));
    EXPECT_EQ(SelectedRow(b->List2()), 0);
    EXPECT_EQ(Child<QCheckBox>(b, "Check2_0")->text(), QStringLiteral("Crash"));
    // An optional group without a title is shown as "-"; the pattern written here names just the
    // first of the five.
    EXPECT_EQ(Child<QCheckBox>(b, "Check2_1")->text(), QStringLiteral("-"));
    ClickRow(b->List2(), 1);
    // At the project's tempo "Ok" asks nothing.
    Click(b, "Command1");
    Unload();
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(closed.size(), 1u);
    // The list shows "Fill", but the opener gets the full file name. The shortened name would not
    // do to find the file, since "Long" is missing from it.
    EXPECT_EQ(closed[0], std::make_pair(true, std::string("Rock - Fill - Long")));
}

TEST_F(McBrowserTest, AnEmptyFolderAsksForAPattern) {
    QPointer<frmMC_DrumsPatBrowser> b = Open();
    EXPECT_EQ(Rows(b->List1()), Strings{"--"});
    EXPECT_EQ(b->List2()->count(), 0);
    // Play and "Ok" need a pattern alike: each is refused with the same warning, hence two
    // messages. The browser stays open, and the button still says "Play" because listening did not
    // start.
    Click(b, "Command3");
    Click(b, "Command1");
    ASSERT_EQ(ui.messages.size(), 2u);
    for (const ui::Message& m : ui.messages) {
        EXPECT_EQ(m.text, "Please select a pattern");
        EXPECT_EQ(m.icon, ui::Icon::Warning);
    }
    EXPECT_EQ(Child<QPushButton>(b, "Command3")->text(), QStringLiteral("Play"));
    Click(b, "Command2");
    Unload();
    // Cancel reports false with an empty file name.
    EXPECT_EQ(closed, (std::vector<std::pair<bool, std::string>>{{false, ""}}));
}

// The cases run in order on one browser, each starting from the tempo the one before left.
// Stepping goes by 5 and stops at the limit, so "+" at 250 stays at 250, while a typed tempo
// beyond the limits is not brought to the nearest one: "300" gives back the 115 held before.
TEST_F(McBrowserTest, TheTempoBoxStepsTypesAndLimits) {
    WriteFiles({"Shuffle"});
    QPointer<frmMC_DrumsPatBrowser> b = Open();
    auto* bpm = Child<QLineEdit>(b, "Text1");
    EXPECT_EQ(bpm->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    struct Case {
        const char* typed;  // nullptr: keep the box
        int key;            // 0 "+", 1 "-", 2 Enter
        const char* shown;
    } cases[] = {
        // Only digits enter: letters leave the box empty, " 99.5 " is 995; an
        // empty box and a tempo out of 30..250 are refused, the tempo kept.
        {"248", 0, "250"}, {nullptr, 0, "250"}, {"abc", 2, "250"}, {nullptr, 1, "245"},
        {"120", 1, "115"}, {" 99.5 ", 2, "115"}, {"300", 2, "115"}, {"29", 2, "115"},
        {"99", 2, "99"},   {"30", 2, "30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed ? c.typed : "-") + " " + std::to_string(c.key));
        if (c.typed) TypeOver(bpm, QString::fromLatin1(c.typed));
        if (c.key == 0) Click(b, "Command4_0");
        if (c.key == 1) Click(b, "Command4_1");
        if (c.key == 2) QTest::keyClick(bpm, Qt::Key_Return);
        EXPECT_EQ(bpm->text().toStdString(), c.shown);
        // The tempo used for listening must follow the box in each case, also when a refused entry
        // has been replaced by the old tempo.
        EXPECT_EQ(b->Listening().PreviewBPM(), bpm->text().toInt());
    }
    EXPECT_FALSE(b.isNull()) << "Enter in the tempo box takes the tempo; it is not \"Ok\"";
    b->close();
}

// The order of the answers matters: "Yes" leaves the project at 115, and a browser opened after it
// would not start from 120. With "No" first, both rounds start at 120 and one step down gives 115.
// Either answer still closes the browser with the pattern chosen; the question concerns the tempo
// alone.
TEST_F(McBrowserTest, OkAtAnotherTempoAsksOnceAndChangesTheProjectTempoOnlyOnYes) {
    WriteFiles({"Shuffle"});
    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        SCOPED_TRACE(answer == ui::Answer::Yes ? "Yes" : "No");
        ui.messages.clear();
        closed.clear();
        ui.answers = {answer};
        QPointer<frmMC_DrumsPatBrowser> b = Open();
        Click(b, "Command4_1");
        Click(b, "Command1");
        Unload();
        EXPECT_TRUE(b.isNull());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Change project BPM to 115 ?");
        EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
        EXPECT_EQ(SongBPM, answer == ui::Answer::Yes ? 115 : 120);
        EXPECT_EQ(closed, (std::vector<std::pair<bool, std::string>>{{true, "Shuffle"}}));
    }
}

// At 120 BPM a beat takes 500 ms, so a start at 1000 puts the kick at 1000, the crash at 1500, the
// snare at 2000 and the end of the bar at 3000. The test sets the clock and calls the timer's
// handler by hand; each call sends what has come due since the last.
TEST_F(McBrowserTest, ListeningPlaysOneBarOnTheDrumOutputWithTheTickedHits) {
    WriteFiles({"Rock - Beat 1", "Rock - Beat 2"});
    QPointer<frmMC_DrumsPatBrowser> b = Open();
    ClickRow(b->List1(), 1);
    auto* play = Child<QPushButton>(b, "Command3");
    // "Repeat" is ticked when the browser opens. Left on, the bar would not be the end of
    // listening at 3000.
    Click(b, "Check1");  // no "Repeat"
    ASSERT_FALSE(Child<QCheckBox>(b, "Check1")->isChecked());
    Notes();
    now = 1000;
    Click(b, "Command3");
    EXPECT_EQ(play->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(b->PlayTimer()->isActive());
    EXPECT_EQ(b->PlayTimer()->interval(), 10);
    b->PlayTimer_Timer();
    EXPECT_EQ(DrumOns(), Strings{DrumOn(kKick)});
    // The crash ticked while listening plays at once.
    Click(b, "Check2_0");
    now = 1600;
    b->PlayTimer_Timer();
    // At 1600 the crash of 1500 is due. It plays because the box is looked at during listening and
    // not just at the start.
    EXPECT_EQ(DrumOns(), Strings{DrumOn(kCrash)});
    now = 2999;
    b->PlayTimer_Timer();
    // 2999 is one millisecond before the end: the snare of 2000 has come due and the button still
    // says "Stop".
    EXPECT_EQ(DrumOns(), Strings{DrumOn(kSnare)});
    EXPECT_EQ(play->text(), QStringLiteral("Stop"));
    // 4 beats at 120 BPM: the bar ends and so does listening.
    now = 3000;
    b->PlayTimer_Timer();
    EXPECT_EQ(play->text(), QStringLiteral("Play"));
    EXPECT_FALSE(b->PlayTimer()->isActive());
    EXPECT_FALSE(b->Listening().Listening());

    // Another pattern while listening stops it and clears the optional boxes.
    Click(b, "Command3");
    // The clock still stands at 3000, so this is a new start from the beginning of the bar.
    EXPECT_TRUE(b->Listening().Listening());
    ClickRow(b->List2(), 1);
    EXPECT_FALSE(b->Listening().Listening());
    EXPECT_EQ(play->text(), QStringLiteral("Play"));
    EXPECT_FALSE(Child<QCheckBox>(b, "Check2_0")->isChecked());
    // The opener reads the boxes in its Closed handler.
    Click(b, "Check2_0");
    Click(b, "Command1");
    Unload();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0], std::make_pair(true, std::string("Rock - Beat 2")));
    // The first box was ticked again after the change of pattern had cleared it, and the handler
    // saw it ticked while the browser was closing.
    EXPECT_EQ(boxesAtClose[0], (std::array<bool, 5>{true, false, false, false, false}));
}

// --- The help pane ---------------------------------------------------------------------

class McHelpPaneTest : public McDialogsTest {
protected:
    // The program folder is set before the pane is made, and the pane is shown by hand because its
    // parent is already visible. Both signals are recorded, so a test can tell pages loaded from
    // navigations the pane itself counts.
    void SetUp() override {
        McDialogsTest::SetUp();
        fs::SetProgramFolder(dir / "prog");
        pane = new MCHelpPane(&host.mainWindow);
        pane->setGeometry(300, 40, 380, 440);
        pane->show();
        QObject::connect(pane, &MCHelpPane::PageLoaded, [this](const QUrl& u) { loaded.push_back(u); });
        QObject::connect(pane, &MCHelpPane::CloseClicked, [this] { ++closeClicks; });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.mainWindow));
    }
    void CopyShippedPages() {
        // The parent folder is made first: a recursive copy creates the target folder itself but
        // not the folders above it.
        std::filesystem::create_directories(dir / "prog/help");
        std::filesystem::copy(std::filesystem::path(MELVORA_SOURCE_DIR) / "data/help/mc", dir / "prog/help/mc",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    // Opens the topic list with F4, moves to Row with the arrow keys and takes it with Enter.
    void ChooseTopic(int Row) {
        QComboBox* combo = pane->Combo5();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_F4);
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(view->isVisible());
        // With no topic chosen the view has no current row and gives -1. The count then starts at
        // 0, and the Home key on the next line puts the view on row 0 to match; without it the
        // arrow keys would end one row off.
        int at = std::max(view->currentIndex().row(), 0);
        if (!view->currentIndex().isValid()) QTest::keyClick(view, Qt::Key_Home);
        for (; at < Row; ++at) QTest::keyClick(view, Qt::Key_Down);
        for (; at > Row; --at) QTest::keyClick(view, Qt::Key_Up);
        ASSERT_EQ(view->currentIndex().row(), Row);
        // Enter takes the row even when it is the one already chosen. QComboBox reports such a
        // choice through activated but not as a change of index, and the test with the page
        // outside the index depends on it.
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_FALSE(view->isVisible());
    }
    // A click on the link whose text is LinkText in the page shown.
    void ClickLink(const QString& LinkText) {
        QTextBrowser* b = pane->WebBrowser1();
        QTextCursor c = b->document()->find(LinkText);
        ASSERT_FALSE(c.isNull()) << LinkText.toStdString();
        // Puts the cursor behind the first letter of the link and drops the selection, so the
        // point clicked lies within the link's text and not on its edge. cursorRect is in viewport
        // coordinates, which is where the click goes.
        c.setPosition(c.selectionStart() + 1);
        const QPoint at = b->cursorRect(c).center();
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, at);
    }

    MCHelpPane* pane = nullptr;
    std::vector<QUrl> loaded;
    int closeClicks = 0;
};

TEST_F(McHelpPaneTest, TheTopicListAndThePageShownFollowEachOther) {
    CopyShippedPages();
    pane->LoadHelpIndex();
    EXPECT_TRUE(ui.messages.empty());
    QComboBox* combo = pane->Combo5();
    ASSERT_GE(combo->count(), 10);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Introduction"));
    // Loading the index chooses no topic and loads no page: the combo stays at -1 and shows its
    // placeholder until a page is set.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->placeholderText(), QStringLiteral("Topics"));
    EXPECT_EQ(pane->CurrentPage(), QString());
    EXPECT_TRUE(pane->WebBrowser1()->toPlainText().isEmpty());

    // The window's first page selects its topic.
    pane->SetHelpFile(QStringLiteral("intro.html"));
    EXPECT_EQ(pane->Navigations(), 1);
    EXPECT_EQ(combo->currentIndex(), 0);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_TRUE(pane->WebBrowser1()->toPlainText().contains(QStringLiteral("Add channel")));
    // The page shown, named in another case, is not loaded again.
    pane->SetHelpFile(QStringLiteral("INTRO.HTML"));
    // The page names are compared without case, so the count stays at 1.
    EXPECT_EQ(pane->Navigations(), 1);

    // A topic chosen in the list; the same topic again does not reload.
    ChooseTopic(5);
    // A topic's row is also its index in HelpFiles, which is how the list finds the page.
    EXPECT_EQ(pane->CurrentPage().toStdString(), pane->HelpFiles()[5]);
    EXPECT_EQ(pane->Navigations(), 2);
    ChooseTopic(5);
    EXPECT_EQ(pane->Navigations(), 2);

    // A link inside the help selects its page's topic.
    ClickLink(QStringLiteral("The basics"));
    EXPECT_EQ(pane->CurrentPage(), QStringLiteral("basics.html"));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(pane->Navigations(), 2) << "the link navigated, not the list";
    // Three pages were loaded (the introduction, topic 5, the basics) against two navigations.
    // Setting the combo to the new topic must not load the page a second time, which would make
    // these 4 and 3.
    EXPECT_EQ(loaded.size(), 3u);
}

TEST_F(McHelpPaneTest, APageOutsideTheIndexLeavesTheListAsItWas) {
    // Each line of the index is a title and a page, parted by a semicolon. extra.html is left out
    // on purpose and can be reached by the link alone.
    dir.Write("prog/help/mc/index.txt", "First;first.html\nSecond;second.html\n");
    dir.Write("prog/help/mc/first.html", "<p>First page. <a href=\"extra.html\">More</a></p>");
    dir.Write("prog/help/mc/extra.html", "<p>Extra page.</p>");
    pane->LoadHelpIndex();
    pane->SetHelpFile(QStringLiteral("first.html"));
    EXPECT_EQ(pane->Combo5()->currentIndex(), 0);
    ClickLink(QStringLiteral("More"));
    EXPECT_EQ(pane->CurrentPage(), QStringLiteral("extra.html"));
    EXPECT_EQ(pane->Combo5()->currentIndex(), 0);
    ASSERT_EQ(loaded.size(), 2u);
    // Choosing the first topic again goes back to its page.
    ChooseTopic(0);
    // The list stood on topic 0 the whole time, so its index does not change here. The page comes
    // back because the choice itself counts, and because the page shown is another one.
    EXPECT_EQ(pane->CurrentPage(), QStringLiteral("first.html"));
}

// An error shows one message per load, and the topics read before it stay in the list.
TEST_F(McHelpPaneTest, ABrokenIndexSaysSoOnceAndKeepsWhatItRead) {
    // No index at all.
    pane->LoadHelpIndex();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error loading the help index");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(pane->Combo5()->count(), 0);
    // A 32nd topic.
    std::string index;
    // Topics 0 to 31 make 32 lines, one more than the list takes: the first 31 stay, the last
    // being "Topic 30", and the one after them brings the error.
    for (int i = 0; i < 32; ++i) index += "Topic " + std::to_string(i) + ";t" + std::to_string(i) + ".html\n";
    dir.Write("prog/help/mc/index.txt", index);
    pane->LoadHelpIndex();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Error loading the help index");
    EXPECT_EQ(pane->Combo5()->count(), 31);
    EXPECT_EQ(pane->Combo5()->itemText(30), QStringLiteral("Topic 30"));
}

TEST_F(McHelpPaneTest, TheCloseButtonHidesThePaneForGood) {
    // -1 is the setting for a help pane that is shown. The button has to set it to 0 as well as
    // hide the pane, since hiding alone would leave the setting asking for help.
    Global_MC_ShowHelp = -1;
    auto* x = pane->wbButton5();
    EXPECT_EQ(x->Caption(), QStringLiteral("X"));
    QTest::mouseClick(x, Qt::LeftButton, {}, x->rect().center());
    EXPECT_EQ(Global_MC_ShowHelp, 0);
    EXPECT_EQ(closeClicks, 1);
    EXPECT_FALSE(pane->isVisible());
}

// --- The shared menus -------------------------------------------------------------------

class McSharedMenusTest : public McDialogsTest {
protected:
    // Moves down Downs entries in Menu, then presses Key there. In a menu that
    // popped up the first Down reaches the first entry; a submenu opened with
    // Right starts on its first entry.
    static void Keys(QMenu* Menu, int Downs, Qt::Key Key) {
        // Keys sent before the menu is on screen could be lost, so the wait comes first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Menu));
        for (int i = 0; i < Downs; ++i) QTest::keyClick(Menu, Qt::Key_Down);
        QTest::keyClick(Menu, Key);
    }
    void WaitClosed() {
        // The caller may hear of the closing a little after the key press, through the event loop.
        // Twenty rounds at most, so a missing answer ends in a failed check and not in a hang. It
        // returns at once if closes is not 0, which is why tests that open a menu again reset the
        // count first.
        for (int i = 0; i < 20 && closes == 0; ++i) QApplication::processEvents();
    }
    std::function<void()> Counting() {
        return [this] { ++closes; };
    }
    int closes = 0;
};

TEST_F(McSharedMenusTest, TheChordMenuAnswersARootAndTypeOrAnInKeyChord) {
    MCSharedMenus menus;
    const std::array<std::string, 7> inKey{"C", "Dm", "Em", "F", "G", "Am", "Bm"};
    QMenu* top = menus.ChordMenu.Menu();
    EXPECT_EQ(top->objectName(), QStringLiteral("mnuChordSelectionTop"));

    // "Minor", then "E".
    menus.mnu_SelectedNote = -1;
    // -1 in both variables means nothing chosen. The menu does not touch them on Escape, so they
    // have to be set before each popup, or an old answer would pass for a new one.
    menus.mnu_SelectedChordType = -1;
    menus.PopupChordMenu(QPoint(200, 200), inKey, Counting());
    // Seven in-key chords come first, so the eighth Down reaches type 0 and the ninth type 1,
    // "Minor". Its submenu opens on "C", and four more reach "E".
    Keys(top, 9, Qt::Key_Right);
    QMenu* minor = menus.ChordMenu.TypeMenu(1);
    EXPECT_EQ(minor->title(), QStringLiteral("Minor"));
    Keys(minor, 4, Qt::Key_Return);
    WaitClosed();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(menus.mnu_SelectedNote, 4);
    EXPECT_EQ(menus.mnu_SelectedChordType, 1);

    // In-key row 2: the caption the caller gave, the type left at -1.
    closes = 0;
    menus.mnu_SelectedNote = -1;
    menus.mnu_SelectedChordType = -1;
    menus.PopupChordMenu(QPoint(200, 200), inKey, Counting());
    EXPECT_EQ(menus.ChordMenu.Item(2)->text(), QStringLiteral("Em"));
    Keys(top, 3, Qt::Key_Return);
    WaitClosed();
    // For an in-key chord the answer is the row and not the note: "Em" gives 2, although E is note
    // 4. The type of -1 is what tells the caller to read the number that way.
    EXPECT_EQ(menus.mnu_SelectedNote, 2);
    EXPECT_EQ(menus.mnu_SelectedChordType, -1);

    // Escape chooses nothing; the caller still hears that the menu closed.
    closes = 0;
    menus.mnu_SelectedNote = -1;
    menus.mnu_SelectedChordType = -1;
    menus.PopupChordMenu(QPoint(200, 200), inKey, Counting());
    Keys(top, 0, Qt::Key_Escape);
    WaitClosed();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(menus.mnu_SelectedNote, -1);
    EXPECT_EQ(menus.mnu_SelectedChordType, -1);

    // The window's variables are the menu's: the keyboard set-up window's
    // answers arrive there too.
    menus.SetChordMenuResult(7, 3);
    // The type comes first in the call and the note second: 7 is the type here and 3 the note.
    EXPECT_EQ(ChordSelectionMenu::Instance().mnu_SelectedChordType, 7);
    EXPECT_EQ(NoteSelectionMenu::Instance().mnu_SelectedNote, 3);
}

TEST_F(McSharedMenusTest, TheNoteMenuAnswersANoteOfTheSubmenuWithType0) {
    // Set before the menus are made, because the note names are taken when the menu is loaded.
    Global_Notation = 1;
    MCSharedMenus menus;
    QMenu* all = menus.NoteMenu.AllNotesMenu();
    EXPECT_EQ(all->actions().at(1)->text(), QStringLiteral("Db")) << "named in the notation at load";
    menus.mnu_SelectedNote = -1;
    menus.mnu_SelectedChordType = -1;
    menus.PopupNoteMenu(QPoint(200, 200), {"C", "D", "E", "F", "G", "A", "B"}, Counting());
    // Seven notes come before "...", so the eighth Down reaches it. In the submenu, which opens on
    // "C", ten more lead to note 10.
    Keys(menus.NoteMenu.Menu(), 8, Qt::Key_Right);  // "..."
    Keys(all, 10, Qt::Key_Return);                    // "Bb"
    WaitClosed();
    EXPECT_EQ(menus.mnu_SelectedNote, 10);
    // A note from this menu comes with type 0, unlike the chord menu's in-key rows, whose type
    // stays at -1. Its number is the note itself.
    EXPECT_EQ(menus.mnu_SelectedChordType, 0);
}

TEST_F(McSharedMenusTest, TheListMenuLoadsItemsOnDemandAndOnlyHidesThem) {
    MCSharedMenus menus;
    menus.ListMenu.ResetSharedListMenu();  // the menu lives as long as the process: as designed again
    QMenu* top = menus.ListMenu.Menu();
    EXPECT_EQ(top->objectName(), QStringLiteral("mnu_SharedTop"));
    EXPECT_EQ(menus.ListMenu.Item(0)->text(), QStringLiteral("Shared1"));
    menus.mnu_SharedClickedI = -1;
    menus.PopupListMenu(QPoint(200, 200), {"Rock", "Pop", "Jazz", "Funk", "Latin"}, Counting());
    Keys(top, 5, Qt::Key_Return);
    WaitClosed();
    EXPECT_EQ(menus.mnu_SharedClickedI, 4);
    EXPECT_EQ(menus.ListMenu.Item(4)->text(), QStringLiteral("Latin"));

    // Three names: items 3 and 4 stay, hidden; a key press skips them.
    closes = 0;
    menus.mnu_SharedClickedI = -1;
    menus.PopupListMenu(QPoint(200, 200), {"Beat", "Fill", "Intro"}, Counting());
    // Items are added when a longer list needs them and are hidden, not removed, for a shorter
    // one. After five names and then three, the count is still 5.
    EXPECT_EQ(menus.ListMenu.ItemCount(), 5);
    EXPECT_FALSE(menus.ListMenu.Item(3)->isVisible());
    EXPECT_FALSE(menus.ListMenu.Item(4)->isVisible());
    Keys(top, 4, Qt::Key_Return);  // past "Intro", round to "Beat"
    WaitClosed();
    // The fourth Down passes over the two hidden items and wraps to the top, so the answer is
    // index 0. Had they been counted, it would have been 3.
    EXPECT_EQ(menus.mnu_SharedClickedI, 0);
    EXPECT_EQ(menus.ListMenu.Item(0)->text(), QStringLiteral("Beat"));
}

// --- Pictures ------------------------------------------------------------------------------

TEST_F(McBrowserTest, PicturesOfTheDialogsTheBrowserAndTheHelpPane) {
    // The files belong to the browser's picture, which is why this test uses the browser's
    // fixture. Each dialog is closed before the next opens, since all are modal to the same owner.
    WriteFiles({"Latin - Bossa", "Rock - Beat 1", "rock-beat 2", "Shuffle"});
    const auto save = [](QWidget* w, const char* name) {
        const QImage picture = w->grab().toImage();
        ASSERT_FALSE(picture.isNull()) << name;
        // On a scaled screen the picture has more pixels than the widget has units, so its size is
        // divided by the ratio before the two are compared.
        EXPECT_EQ(picture.size() / picture.devicePixelRatio(), w->size()) << name;
        EXPECT_TRUE(picture.save(PictureFile(QString::fromLatin1(name)))) << name;
    };

    frmMC_SetChord* chord = frmMC_SetChord::Open(Owner());
    chord->LoadChords(0, 0);
    chord->SetPlayPreviousCaption(QStringLiteral("G"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chord));
    ClickRow(chord->List1(), 5);
    save(chord, "frmMC_SetChord");
    chord->close();

    frmMC_AddChannel* style =
        frmMC_AddChannel::Open(Owner(), {"Drums", "Clean Guitar", "Distorted Guitar", "Bass Guitar", "Piano"});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(style));
    ClickRow(style->List1(), 3);
    save(style, "frmMC_AddChannel");
    style->close();

    frmMC_DrumsPatBrowser* browser = Open();
    ClickRow(browser->List1(), 2);
    Click(browser, "Check2_0");
    save(browser, "frmMC_DrumsPatBrowser");
    EXPECT_EQ(Child<QCheckBox>(browser, "Check2_0")->text(), QStringLiteral("Crash"));
    browser->close();

    fs::SetProgramFolder(dir / "prog");
    std::filesystem::create_directories(dir / "prog/help");
    std::filesystem::copy(std::filesystem::path(MELVORA_SOURCE_DIR) / "data/help/mc", dir / "prog/help/mc",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    auto* pane = new MCHelpPane(&host.mainWindow);
    pane->setGeometry(300, 40, 380, 440);
    pane->show();
    pane->LoadHelpIndex();
    pane->SetHelpFile(QStringLiteral("basics.html"));
    EXPECT_EQ(pane->Combo5()->currentIndex(), 1);
    save(pane, "mc-help-pane");
    // Deletes the closed dialogs while the fixture is still whole, as the browser's clock and
    // Closed handler refer to it.
    Unload();
}

// The same pictures on a real X server (Xvfb), this program run again there on
// the X platform.
TEST(McDialogsPicturesOnXvfb, TheSamePicturesOnAnXServer) {
    // The run on the X server has another platform name and stops here, so it cannot start a
    // further run of itself.
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "already on an X server";
    if (const std::string why = WhyNotRerunOnXvfb(); !why.empty()) GTEST_SKIP() << why;
    // The filter goes by the name of the picture test above; if that test or its fixture is
    // renamed, this has to follow.
    RerunOnXvfb("McBrowserTest.Pictures*", 1);
    // The same four names that the picture test passes to its save helper. Loading each file as an
    // image checks that it was written and can be read.
    for (const char* name : {"frmMC_SetChord", "frmMC_AddChannel", "frmMC_DrumsPatBrowser", "mc-help-pane"}) {
        const QString file = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR) + "/" + name + "-xcb.png";
        EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
    }
}

}  // namespace
}  // namespace mvr::test::mc_dlg
