// The drum sound picker driven as a user drives it, offscreen, over a loopback
// MIDI-out device: what it lists and where its controls sit, what its searches
// select and play, what Set, Enter, Esc and the close box report, and that the
// main window takes no input while it is open and gets it back however it closes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "base/Settings.h"
#include "model/PatchLists.h"
#include "model/ViewInterfaces.h"
#include "musiccreator/drums/DrumsSoundSelectionLogic.h"
#include "output/GCM_Midi.h"
#include "output/midiapi.h"
#include "platform/midi/LoopbackMidi.h"
#include "support/LoopbackSent.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "DrumWindowHost.h"
#include "ui/musiccreator/drums/frmDrumsSoundSelection.h"
#include "ui/program/WindowRoutines.h"

namespace mvr::test::drum_picker {
namespace {

using Strings = std::vector<std::string>;

// The program's drum names from the shipped data/drums.txt, read as start-up reads them.
void LoadShippedDrumNames(const TempDir& dir) {
    // The copy has to be in place before Load_DrumNames reads it, since SetUp stops unless entry 8
    // has its shipped text. Overwriting is allowed because copy_file would otherwise fail on a
    // file that is already there.
    UseProgramFolder(dir);
    std::filesystem::create_directories(dir / "prog/data");
    std::filesystem::copy_file(std::filesystem::path(MELVORA_SOURCE_DIR) / "data/drums.txt", dir / "prog/data/drums.txt",
                               std::filesystem::copy_options::overwrite_existing);
    Load_DrumNames();
}

// Opens the picker over a real main window and watches it from three sides: `loop` holds the notes
// sent, `reported` the values of Closed, and `ui` the messages shown. The helpers act through Qt
// events, so the picker's own handlers run as they would for a user. Member order matters: `loop`
// is built before `use` refers to it, and `host` before the two references into it.
class DrumPickerTest : public ::testing::Test {
protected:
    // The loopback backend is a member and so already installed here, which lets the device opened
    // below be the loopback's. The resets come first so that output state left by an earlier test
    // does not reach this one.
    void SetUp() override {
        ResetOutputDevices();
        ResetGCMMidi();
        OpenOutputDevice(0, true);
        // Without an open device the checks that expect no notes would pass for nothing, so the
        // test stops here.
        ASSERT_NE(MidiOutHandle, 0u);
        LoadShippedDrumNames(dir);
        // An entry's index is its note minus 27, so note 35 stands at 35 - 27 = 8. The row numbers
        // in the tests below rest on this.
        ASSERT_EQ(DrumNames[8], "35:Acoustic Bass Drum");
        // The SetMode test assigns entries of the patch lists by index, up to 255, so the lists
        // are made before any test body runs.
        CreatePatchLists();
        mainButton = new QPushButton(QStringLiteral("Main"), &mainWindow);
        mainButton->setGeometry(10, 10, 80, 25);
        QObject::connect(mainButton, &QPushButton::clicked, [this] { ++mainClicks; });
        host.Show(QRect(100, 100, 600, 400));
    }
    // The windows close before the output is reset. The loopback backend is still installed at
    // this point, because members are destroyed only after TearDown returns.
    void TearDown() override {
        host.Close();
        ResetSettings();
        ResetOutputDevices();
        ResetGCMMidi();
    }

    // A new picker on Note, as the pattern editor opens it; what it reports goes to `reported`.
    frmDrumsSoundSelection* Open(std::int32_t Note) {
        // Closed is connected only after the picker is shown, so `reported` holds what later
        // actions cause. A note played by the opening selection is already in the loopback when
        // this returns; tests that don't want it call Notes() first.
        frmDrumsSoundSelection* w = ShowDrumsSoundSelection(Note);
        QObject::connect(w, &frmDrumsSoundSelection::Closed, [this](int n) { reported.push_back(n); });
        // An EXPECT, because gtest's ASSERT macros return without a value and can't be used in a
        // function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    // With the old text selected, the first key replaces it, so the box is not emptied in between.
    // Keys arrive one by one and the box searches after each: typing "35" searches for "3" and
    // then for "35".
    static void TypeOver(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // The row is scrolled into view first, because visualItemRect is in viewport coordinates and a
    // point outside the viewport would miss the row. A failed ASSERT leaves only this helper, not
    // the calling test.
    static void ClickRow(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr) << row;
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    // A single click comes before the double click, as with a real mouse, so the row is already
    // selected when the double click arrives.
    static void DoubleClickRow(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr) << row;
        list->scrollToItem(item);
        const QPoint p = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
    }
    // The notes the drum output sent since the last call.
    Strings Notes() { return TakeSentNotes(loop); }
    // "9x nn vv" of a note-on on the drum output (MIDI channel 10).
    static std::string DrumOn(int note) { return HexMsg(0x99u | (static_cast<std::uint32_t>(note) << 8) | (0x7Fu << 16)); }
    // Clicks the main window's button through its window, as the platform delivers
    // a click: counted only when the main window takes input.
    void ClickMainWindow() {
        // The overload for a widget would hand the event straight to the button and pass by the
        // modal block. The button is a direct child of the main window, so its geometry is already
        // in window coordinates: the centre of (10, 10, 80, 25) is (49, 22).
        QTest::mouseClick(mainWindow.windowHandle(), Qt::LeftButton, {}, mainButton->geometry().center());
    }
    // The selected entry; -1 for none (the current row of a list that has the
    // focus but no selection is none).
    static int SelectedRow(QListWidget* list) {
        QListWidgetItem* item = list->currentItem();
        return item != nullptr && item->isSelected() ? list->currentRow() : -1;
    }

    TempDir dir;
    midi::LoopbackMidi loop{1, 0};
    midi::ScopedBackend use{loop};
    RecordingUi ui;
    DrumWindowHost host;
    CountingFrame& frame = host.frame;
    QWidget& mainWindow = host.mainWindow;
    QPushButton* mainButton = nullptr;
    int mainClicks = 0;
    // Grows with every Closed signal from any picker opened in the test, so a test that opens
    // several clears it between them.
    std::vector<int> reported;
};

TEST_F(DrumPickerTest, TheControlsSitAtTheirPlacesWithTheirNamesAndTexts) {
    frmDrumsSoundSelection* w = Open(38);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Sample List"));
    EXPECT_EQ(w->size(), QSize(287, 270));
    // Equal minimum and maximum sizes mean that the user can't resize the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // Owned by the main window (so not in the task bar) and centred on it.
    EXPECT_EQ(w->parentWidget(), &mainWindow);
    EXPECT_EQ(w->windowType(), Qt::Dialog);
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    // (within the width of a frame)
    EXPECT_LE(std::abs(w->geometry().center().x() - mainWindow.frameGeometry().center().x()), 4);
    EXPECT_LE(std::abs(w->geometry().center().y() - mainWindow.frameGeometry().center().y()), 4);

    struct Control {
        const char* name;
        QString text;
        QRect place;  // a label gives only its top left
        QString tip;
        bool visible;
    };
    const Control controls[] = {
        {"List1", {}, {8, 4, 201, 238}, {}, true},
        {"Command1", QStringLiteral("Set"), {212, 4, 73, 25}, {}, true},
        {"Command2", QStringLiteral("Cancel"), {212, 32, 73, 25}, {}, true},
        {"Command3_0", QStringLiteral("Test"), {212, 88, 73, 25}, {}, true},
        {"Label1", QStringLiteral("Search:"), {8, 248, 0, 0}, {}, true},
        {"Text2", QStringLiteral("n"), {56, 244, 29, 23}, QStringLiteral("Patch Number"), true},
        {"Text1", {}, {92, 244, 117, 23}, QStringLiteral("Patch Name"), true},
        {"Command10_0", QStringLiteral("?"), {264, 248, 21, 21}, QStringLiteral("Help"), false},
    };
    // A width of 0 in the table marks a control whose position alone is compared. The casts pick
    // the kinds of control that have a text of their own; the list matches none of them, and its
    // entries are checked further down.
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* control = Child<QWidget>(w, c.name);
        ASSERT_NE(control, nullptr);
        if (c.place.width() == 0)
            EXPECT_EQ(control->pos(), c.place.topLeft());
        else
            EXPECT_EQ(control->geometry(), c.place);
        EXPECT_EQ(control->toolTip(), c.tip);
        EXPECT_EQ(control->isVisible(), c.visible);
        if (auto* b = qobject_cast<QPushButton*>(control)) { EXPECT_EQ(b->text(), c.text); }
        if (auto* l = qobject_cast<QLabel*>(control)) { EXPECT_EQ(l->text(), c.text); }
        if (auto* t = qobject_cast<QLineEdit*>(control)) { EXPECT_EQ(t->text(), c.text); }
    }
    // The number box: centred, at most 5 characters.
    auto* number = Child<QLineEdit>(w, "Text2");
    // The alignment also carries vertical bits, so these are masked off before the comparison.
    EXPECT_EQ(number->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The sixth key must be refused. None of the steps "1", "12", "123" and so on lies within 27
    // to 87, so the selection stays on note 38 and the last check of this test still finds a
    // single note.
    TypeOver(number, QStringLiteral("123456"));
    EXPECT_EQ(number->text(), QStringLiteral("12345"));

    // The 61 drum names unchanged, the editor's note selected.
    auto* list = Child<QListWidget>(w, "List1");
    // 61 is 87 - 27 + 1. The count is asserted because item() returns null past the end and the
    // loop would then dereference it.
    ASSERT_EQ(list->count(), kDrumNamesCount);
    for (int i = 0; i < kDrumNamesCount; ++i) EXPECT_EQ(list->item(i)->text().toStdString(), DrumNames[i]) << i;
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("27:High Q"));
    EXPECT_EQ(SelectedRow(list), 38 - 27);
    EXPECT_EQ(Notes(), Strings{DrumOn(38)});  // the editor's selection plays too
}

TEST_F(DrumPickerTest, TheNumberBoxSelectsAndPlaysTheNotesEntryAndNothingOutside27To87) {
    frmDrumsSoundSelection* w = Open(0);
    auto* list = Child<QListWidget>(w, "List1");
    auto* number = Child<QLineEdit>(w, "Text2");
    // Note 0 has no entry, so the picker opens with no selection and silent. The first cases below
    // need this to show that a failed search selects nothing.
    EXPECT_EQ(SelectedRow(list), -1);
    EXPECT_EQ(Notes(), Strings{});

    struct Case {
        QString typed;
        int row;  // the selection afterwards
        Strings played;
    };
    // The cases run in order on one window, so each expected row depends on the case before: the
    // second "26" leaves row 8 because "35" selected it. A search that finds the entry already
    // selected still plays it, which is why "27.4" sounds three times.
    const Case cases[] = {
        {QStringLiteral("26"), -1, {}},
        {QStringLiteral("88"), -1, {}},
        {QStringLiteral("abc"), -1, {}},
        {QStringLiteral("35"), 8, {DrumOn(35)}},  // "3" on the way selects nothing
        {QStringLiteral("26"), 8, {}},             // the selection stays as it was
        {QStringLiteral("88"), 8, {}},
        {QStringLiteral("-35"), 8, {}},
        {QStringLiteral("87"), 60, {DrumOn(87)}},
        {QStringLiteral("27.4"), 0, {DrumOn(27), DrumOn(27), DrumOn(27)}},  // "27", "27." and "27.4"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TypeOver(number, c.typed);
        EXPECT_EQ(SelectedRow(list), c.row);
        // Taking the notes also empties the record, so each case sees only its own.
        EXPECT_EQ(Notes(), c.played);
    }
    EXPECT_EQ(list->item(8)->text(), QStringLiteral("35:Acoustic Bass Drum"));
}

TEST_F(DrumPickerTest, TheWordSearchSelectsTheFirstEntryHoldingEveryWordInAnyCase) {
    struct Case {
        QString typed;
        int row;  // from entry 0 (note 27), selected at opening
    };
    // The row is the one left after the last key; earlier keys may select other entries on the
    // way. "snare electric" ends at 13, which is note 40, although the entry has the words in the
    // other order.
    const Case cases[] = {
        {QStringLiteral("Bass Drum"), 8},    // "36:Bass Drum 1" holds both too, but later
        {QStringLiteral("bass  drum"), 8},   // the empty word between the blanks matches every entry
        {QStringLiteral("DRUM bass"), 8},
        {QStringLiteral("  drum 1  "), 9},
        {QStringLiteral("snare electric"), 13},
        {QStringLiteral("   "), 0},          // no word: nothing changes
        {QStringLiteral("q"), 0},            // "27:High Q", already selected
        {QStringLiteral("qz"), 0},           // no entry: the selection stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A new picker for each case, so that a selection left by one search can't pass for the
        // result of the next.
        frmDrumsSoundSelection* w = Open(27);
        auto* list = Child<QListWidget>(w, "List1");
        ASSERT_EQ(SelectedRow(list), 0);
        // Drops the note that the opening selection of 27 played.
        Notes();
        TypeOver(Child<QLineEdit>(w, "Text1"), c.typed);
        EXPECT_EQ(SelectedRow(list), c.row);
        const Strings played = Notes();
        // Only the last note is compared, since half-typed words may have played other entries
        // first. For "Bass Drum" it must be 27 + 8 = 35.
        if (c.row != 0) {
            ASSERT_FALSE(played.empty());
            EXPECT_EQ(played.back(), DrumOn(27 + c.row));
        }
        w->close();
    }
    EXPECT_EQ(DrumNames[13], "40:Electric Snare");
}

TEST_F(DrumPickerTest, ClicksAndTestPlayTheSelectedEntryAndHelpIsNeverShown) {
    frmDrumsSoundSelection* w = Open(0);
    auto* list = Child<QListWidget>(w, "List1");
    Click(w, "Command3_0");
    EXPECT_EQ(Notes(), Strings{});  // nothing selected, nothing played
    ClickRow(list, 3);
    EXPECT_EQ(SelectedRow(list), 3);
    EXPECT_EQ(Notes(), Strings{DrumOn(30)});
    Click(w, "Command3_0");
    // Test plays the selection again without moving it, so the same note 30 is sent a second time.
    EXPECT_EQ(Notes(), Strings{DrumOn(30)});
    list->setFocus();
    // Moving by keyboard plays as a click does: one row down from note 30 is 31.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Notes(), Strings{DrumOn(31)});
    EXPECT_FALSE(Child<QPushButton>(w, "Command10_0")->isVisible());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(reported.empty());
}

TEST_F(DrumPickerTest, EachWayOutReportsAsItShouldAndGivesTheMainWindowBack) {
    enum class Way { Enter, EnterOnCancel, Set, DoubleClick, Esc, Cancel, CloseBox };
    struct Case {
        const char* name;
        Way way;
        std::vector<int> reported;
    };
    // The picker opens on 35, so the ways that confirm report 35. The double click is made on
    // another row, 42 - 27 = 15, and so shows that the clicked entry is reported and not the one
    // selected at opening. An empty list means that Closed is not emitted at all.
    const Case cases[] = {
        {"Enter", Way::Enter, {35}},
        {"Enter with the focus on Cancel", Way::EnterOnCancel, {35}},  // the window sees the key first
        {"Set", Way::Set, {35}},
        {"double click", Way::DoubleClick, {42}},
        {"Esc", Way::Esc, {}},
        {"Cancel", Way::Cancel, {}},
        {"close box", Way::CloseBox, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        frame.enabled = 0;
        mainClicks = 0;
        // The picker deletes itself when it closes. QPointer turns null then, where a plain
        // pointer would dangle.
        QPointer<frmDrumsSoundSelection> w = Open(35);
        // The main window takes no input while the picker is open.
        ClickMainWindow();
        EXPECT_EQ(mainClicks, 0);
        auto* search = Child<QLineEdit>(w, "Text1");
        search->setFocus();
        switch (c.way) {
            case Way::Enter: QTest::keyClick(search, Qt::Key_Return); break;
            case Way::EnterOnCancel: {
                auto* cancel = Child<QPushButton>(w, "Command2");
                cancel->setFocus();
                QTest::keyClick(cancel, Qt::Key_Return);
                break;
            }
            case Way::Set: Click(w, "Command1"); break;
            case Way::DoubleClick: DoubleClickRow(Child<QListWidget>(w, "List1"), 42 - 27); break;
            case Way::Esc: QTest::keyClick(search, Qt::Key_Escape); break;
            case Way::Cancel: Click(w, "Command2"); break;
            case Way::CloseBox: w->close(); break;
        }
        // A deletion asked for with deleteLater waits for the event loop, which does not run here
        // by itself, so it is carried out by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull()) << "the picker is unloaded";
        EXPECT_EQ(reported, c.reported);
        // Exactly one: a way out that passes through more than one handler must not enable the
        // main window twice.
        EXPECT_EQ(frame.enabled, 1);
        EXPECT_TRUE(ui.messages.empty());
        ClickMainWindow();
        EXPECT_EQ(mainClicks, 1);
    }
}

TEST_F(DrumPickerTest, SetWithoutASelectionAsksForOneAndStaysOpen) {
    QPointer<frmDrumsSoundSelection> w = Open(0);
    Click(w, "Command1");
    auto* number = Child<QLineEdit>(w, "Text2");
    number->setFocus();
    // Key_Enter is the key on the number pad, Key_Return the main one; both must work as Set. With
    // the click above this makes the two messages expected next.
    QTest::keyClick(number, Qt::Key_Enter);
    ASSERT_EQ(ui.messages.size(), 2u);
    for (const ui::Message& m : ui.messages) {
        EXPECT_EQ(m.text, "Please select a patch from the list");
        EXPECT_EQ(m.buttons, ui::Buttons::OK);
        EXPECT_EQ(m.icon, ui::Icon::None);
    }
    // Carries out any pending deletion first, so that a picker wrongly on its way out would show
    // up as null in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(frame.enabled, 0);
    // A selection made afterwards is reported by the next Set.
    TypeOver(number, QStringLiteral("36"));
    // Typing "36" selected row 9, and 9 + 27 = 36 is reported. Only now is the main window enabled
    // again.
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_EQ(reported, std::vector<int>{36});
    EXPECT_EQ(frame.enabled, 1);
}

TEST_F(DrumPickerTest, SetModeAppendsTheUsedPatchesAfterTheDrumSounds) {
    // A second field of -1 marks an unused patch, which is left out. The number in front of each
    // listed name is the index in the patch list, not that field: Warm Pad shows as 5 although its
    // field is 89.
    MelodicPatchList[0] = PatchEntry{"Grand Piano", 0, 0, 0};
    MelodicPatchList[3] = PatchEntry{"Unused", -1, 0, 0};
    MelodicPatchList[5] = PatchEntry{"Warm Pad", 89, 0, 0};
    MelodicPatchList[255] = PatchEntry{"Last One", 1, 8, 0};
    DrumPatchList[2] = PatchEntry{"Room Kit", 8, 0, 0};
    frmDrumsSoundSelection* w = Open(0);
    auto* list = Child<QListWidget>(w, "List1");
    w->SetMode(0);
    Strings tail;
    for (int i = kDrumNamesCount; i < list->count(); ++i) tail.push_back(list->item(i)->text().toStdString());
    EXPECT_EQ(tail, (Strings{"0 - Grand Piano", "5 - Warm Pad", "255 - Last One"}));
    EXPECT_EQ(w->Logic().PatchNames, (Strings{"Grand Piano", "Warm Pad", "Last One"}));
    EXPECT_EQ(w->Logic().PatchIndexes, (std::vector<std::int32_t>{0, 5, 255}));
    // PatchCount is the index of the last patch, not their number: 2 for three patches here, and 0
    // for the single drum patch below.
    EXPECT_EQ(w->Logic().PatchCount, 2);
    EXPECT_EQ(list->item(60)->text(), QStringLiteral("87:Open Surdo"));
    w->SetMode(1);
    // The second SetMode adds to the entries of the first instead of replacing them: 61 drum
    // names, three melodic patches and one drum patch. PatchCount starts afresh with each call.
    ASSERT_EQ(list->count(), kDrumNamesCount + 4);
    EXPECT_EQ(list->item(kDrumNamesCount + 3)->text(), QStringLiteral("2 - Room Kit"));
    EXPECT_EQ(w->Logic().PatchCount, 0);
    // The word search reaches the appended entries; Set reports entry index + 27.
    TypeOver(Child<QLineEdit>(w, "Text1"), QStringLiteral("warm"));
    EXPECT_EQ(SelectedRow(list), kDrumNamesCount + 1);
    Click(w, "Command1");
    // Warm Pad is the second appended entry, so its row is 61 + 1 = 62 and the report is 62 + 27 =
    // 89. This comes from the position in the list; that the patch's own field is 89 too is
    // chance.
    EXPECT_EQ(reported, std::vector<int>{kDrumNamesCount + 1 + 27});
}

// The decisions alone, for the texts the boxes can hold.
TEST(DrumPickerLogic, SearchesAndOutcomes) {
    DrumsSoundSelectionLogic logic;
    // A short list set by hand, so the results don't depend on the drum file. The last entry
    // checks that case is ignored for letters outside ASCII as well. "bass snare" finds nothing,
    // because one entry must hold all the words.
    logic.Entries = {"27:High Q", "28:Slap", "35:Acoustic Bass Drum", "36:Bass Drum 1", "Ümlaut Bell"};
    struct Words {
        const char* text;
        std::optional<std::int32_t> entry;
    };
    for (const Words& c : {Words{"bass drum", 2}, Words{"bass  drum", 2}, Words{" BASS DRUM ", 2},
                           Words{"drum 1", 3}, Words{"ümlaut", 4}, Words{"", std::nullopt},
                           Words{"  ", std::nullopt}, Words{"bass snare", std::nullopt}})
        EXPECT_EQ(logic.WordSearch(c.text), c.entry) << c.text;
    // After Load the entries run from 0 to 60, for the notes 27 to 87, in place of the five above.
    logic.Load();
    struct Number {
        const char* text;
        std::optional<std::int32_t> entry;
    };
    // A fraction is rounded before the range is checked, and a half goes to the even number: 28.5
    // gives 28 (entry 1), 29.5 gives 30 (entry 3), and 87.5 gives 88, which is outside. 26.6
    // becomes 27 and is accepted. Text after the number is ignored, as in "35x".
    for (const Number& c : {Number{"27", 0}, Number{"87", 60}, Number{"26", std::nullopt},
                            Number{"88", std::nullopt}, Number{"n", std::nullopt}, Number{" 35 ", 8},
                            Number{"28.5", 1}, Number{"29.5", 3}, Number{"87.5", std::nullopt},
                            Number{"26.6", 0}, Number{"35x", 8}})
        EXPECT_EQ(logic.NumberSearch(c.text), c.entry) << c.text;

    const DrumPickerOutcome set = logic.Outcome(DrumPickerAct::Set, 8);
    EXPECT_TRUE(set.Closes);
    EXPECT_EQ(set.Note, 35);
    EXPECT_TRUE(set.Message.empty());
    const DrumPickerOutcome none = logic.Outcome(DrumPickerAct::Set, std::nullopt);
    EXPECT_FALSE(none.Closes);
    EXPECT_FALSE(none.Note);
    EXPECT_EQ(none.Message, "Please select a patch from the list");
    // 61 is one past the last entry, and Set treats it like no selection.
    EXPECT_FALSE(logic.Outcome(DrumPickerAct::Set, 61).Closes);
    // Cancel closes without a note even though entry 8 is selected.
    const DrumPickerOutcome cancel = logic.Outcome(DrumPickerAct::Cancel, 8);
    EXPECT_TRUE(cancel.Closes);
    EXPECT_FALSE(cancel.Note);
    EXPECT_TRUE(cancel.Message.empty());
}

// The picker's picture, written to the build folder (build/window-pictures/)
// for a person to look at. Not committed.
TEST_F(DrumPickerTest, PictureOfThePicker) {
    const QString folder = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    // QImage::save does not create missing folders, so the folder is made first.
    QDir().mkpath(folder);
    frmDrumsSoundSelection* w = Open(35);
    TypeOver(Child<QLineEdit>(w, "Text1"), QStringLiteral("bass drum"));
    const QImage picture = w->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // grab() returns device pixels, so on a scaled screen the picture is larger than the window;
    // dividing by the pixel ratio gives the window's own size again.
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), QSize(287, 270));
    EXPECT_TRUE(picture.save(folder + "/frmDrumsSoundSelection.png"));
}

}  // namespace
}  // namespace mvr::test::drum_picker
