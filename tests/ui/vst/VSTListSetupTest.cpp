// The VST list dialog driven as a user drives it, over the program's VST list:
// which entries it lists, what OK and Cancel leave in the list and in the list
// menus built from it, renaming with F2, sorting, and its layout.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstring>
#include <string>
#include <vector>

#include "support/WindowControls.h"
#include "support/TextFits.h"
#include "support/WindowPictures.h"
#include "ui/vst/frmVSTListSetup.h"
#include "vst/VSTList.h"

namespace mvr::test {
namespace {

// Test data for one list entry. Entry turns it into the program's own type and SetList puts a row
// of them into the program's list. The last two members have defaults, so a loadable plug-in
// without an alias needs only the first five values.
struct Plugin {
    const char* name;  // the plug-in's effect name ("" for none)
    const char* path;
    bool instrument;
    bool loadable;
    bool enabled;
    const char* alias = "";
    std::int32_t problem = kLoadProblemNone;  // why one that is not loadable is not
};

// Builds a list entry from the short form. The copy stops one character before the end of
// effectName, so its last byte stays as the default-constructed entry has it. The Info flag is 1
// or 0, while Loadable and Enabled use -1 for true, and the tests compare against -1.
VSTListEntry Entry(const Plugin& p) {
    VSTListEntry e;
    std::strncpy(e.Info.effectName.data(), p.name, e.Info.effectName.size() - 1);
    e.Info.isInstrument = p.instrument ? 1 : 0;
    e.DllPath = p.path;
    // Must not be 0: a size of 0 marks a free entry, and the list ends at the first of those.
    e.DllSize = 4096;
    e.Loadable = p.loadable ? -1 : 0;
    e.Enabled = p.enabled ? -1 : 0;
    e.Alias = p.alias;
    e.LoadProblem = p.problem;
    return e;
}

class VSTListSetupTest : public ::testing::Test {
protected:
    // The list belongs to the whole program, so entries left by an earlier test would show up as
    // rows in this one.
    void SetUp() override { ClearVSTList(); }
    // Closes what a test left open before the list is cleared, so no dialog outlives its entries.
    // A test body runs outside an event loop, so a deleteLater() takes effect only when the
    // DeferredDelete events are sent explicitly, as here.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearVSTList();
    }

    // The list holds these entries, then its end marker.
    static void SetList(const std::vector<Plugin>& plugins) {
        std::vector<VSTListEntry> entries;
        for (const Plugin& p : plugins) entries.push_back(Entry(p));
        // A default entry serves as the end marker. Five plug-ins therefore give six entries with
        // the marker at index 5, and an empty vector gives a list holding the marker alone.
        entries.emplace_back();
        VSTList().Assign(std::move(entries));
    }

    // The list menus as the menu builders make them from the list: captions of
    // the loadable, enabled instruments and effects.
    void Rebuild() {
        // Counts the calls. Open sets it back to 0 after its own call, so what a test reads is the
        // number of times the dialog asked for new menus.
        ++rebuilds;
        instrumentsMenu.clear();
        effectsPopup.clear();
        for (std::int32_t i : LoadableVSTEntries(true)) instrumentsMenu.push_back(GetVSTDisplayName(i));
        for (std::int32_t i : LoadableVSTEntries(false)) effectsPopup.push_back(GetVSTDisplayName(i));
    }

    // Opens the dialog over a fresh owner window and waits until it is exposed, since clicks need
    // real geometry. The menus are built first, so a test can compare them before and after. A
    // second call replaces the owner, which also destroys a dialog still parented to the old one.
    // The closings list is not cleared here.
    frmVSTListSetup* Open() {
        Rebuild();
        rebuilds = 0;
        owner = std::make_unique<QWidget>();
        owner->setGeometry(100, 100, 800, 600);
        owner->show();
        frmVSTListSetup* w = ShowVSTListSetup(owner.get(), [this] { Rebuild(); });
        // Closed carries how the dialog ended: 1 for OK, 2 for Cancel or Escape.
        QObject::connect(w, &frmVSTListSetup::Closed, [this](int how) { closings.push_back(how); });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }

    static QTreeWidget* List(frmVSTListSetup* w) { return Child<QTreeWidget>(w, "ListView1"); }
    // Reads the texts from top to bottom as the rows stand now, so the result follows a sort and
    // is not tied to entry indexes.
    static QStringList Column(frmVSTListSetup* w, int column) {
        QStringList texts;
        QTreeWidget* list = List(w);
        for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
        return texts;
    }
    // Finds a row by its exact text in the name column. No match or a duplicate fails the test; no
    // match also returns null, which callers must check, while a duplicate returns the first row
    // found.
    static QTreeWidgetItem* Row(frmVSTListSetup* w, const QString& name) {
        const QList<QTreeWidgetItem*> found = List(w)->findItems(name, Qt::MatchExactly, 0);
        EXPECT_EQ(found.size(), 1) << name.toStdString();
        return found.isEmpty() ? nullptr : found.front();
    }
    // Clicks the row's check box.
    static void ClickCheck(frmVSTListSetup* w, const QString& name) {
        QTreeWidget* list = List(w);
        QTreeWidgetItem* item = Row(w, name);
        ASSERT_NE(item, nullptr);
        const QRect row = list->visualItemRect(item);
        const Qt::CheckState before = item->checkState(0);
        // The row's rectangle is in viewport coordinates, so the click goes to the viewport.
        // Twelve pixels from the row's left edge is meant to hit the check box, which depends on
        // the style.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 12, row.center().y()));
        // Catches a click that landed beside the box. An ASSERT here leaves only this helper; the
        // calling test records the failure and runs on.
        ASSERT_NE(item->checkState(0), before) << "the click missed the check box of " << name.toStdString();
    }
    static void Select(frmVSTListSetup* w, const QString& name) {
        QTreeWidget* list = List(w);
        QTreeWidgetItem* item = Row(w, name);
        ASSERT_NE(item, nullptr);
        // Clicks 40 pixels right of the row's middle, well clear of the check box, so that
        // selecting a row does not change its mark.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center() + QPoint(40, 0));
        ASSERT_TRUE(item->isSelected());
    }
    // F2 released on the list, the editor's text replaced by `text`, Enter.
    static void Rename(frmVSTListSetup* w, const QString& name, const QString& text) {
        Select(w, name);
        QTreeWidget* list = List(w);
        list->setFocus();
        // Only the release is sent, which shows that the dialog acts on the release of F2 and not
        // on its press.
        QTest::keyRelease(list, Qt::Key_F2);
        auto* edit = list->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr) << "F2 opened no editor";
        edit->selectAll();
        // Delete empties the field even when `text` is empty. Typing an empty string sends no
        // keys, so without this line Rename(w, "Lead", "") would leave the old name standing.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // The commit after Enter can be queued, so pending events run before the caller reads the
        // row.
        QCoreApplication::processEvents();
    }
    static void ClickHeader(frmVSTListSetup* w, int column) {
        QHeaderView* header = List(w)->header();
        // The middle of the section, in the header viewport's coordinates; near a border the press
        // could start a column resize instead of a sort.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Parent of the dialog, replaced by each Open.
    std::unique_ptr<QWidget> owner;
    std::vector<std::string> instrumentsMenu;
    std::vector<std::string> effectsPopup;
    std::vector<int> closings;
    int rebuilds = 0;
};

// Tests use these positions as entry indexes: 0 Reverb, 1 Broken, 2 Sine, 3 My Delay, 4 Gain with
// the alias Lead. Row numbers differ, because Broken cannot be loaded and is listed last. Changing
// the order here breaks the VSTList()[i] checks below.
const std::vector<Plugin> kPlugins = {
    {"Reverb", "/vst/b/reverb.so", false, true, true},
    {"", "/vst/a/Broken.so", false, false, true, "", kLoadProblemCrashed},
    {"Sine", "/vst/c/sine.so", true, true, true},
    {"", "/vst/d/My Delay.x64.so", false, true, false},
    {"Gain", "/vst/a/gain.so", true, true, true, "Lead"},
};

TEST_F(VSTListSetupTest, ListsTheLoadableEntriesInListOrderWithTheirTypesPathsAndMarksThenTheOthers) {
    // Entries after the first free one are not part of the list.
    SetList(kPlugins);
    VSTList().Resize(VSTList().UpperBound() + 2);
    // Puts a loadable, enabled plug-in into the last slot but one. The next line checks that the
    // slot before it is still free, so the list ends there and Hidden must not become a row.
    VSTList()[VSTList().UpperBound() - 1] = Entry({"Hidden", "/vst/hidden.so", false, true, true});
    ASSERT_EQ(VSTList()[VSTList().UpperBound() - 2].DllSize, 0);

    frmVSTListSetup* w = Open();
    EXPECT_EQ(w->windowTitle(), "VSTs");
    // Entries 0, 2, 3 and 4 come first, then entry 1. An alias wins over the plug-in's name, so
    // Gain shows as Lead. Without either, the file name is shown in lower case without its
    // extensions: "My Delay.x64.so" gives "my delay".
    EXPECT_EQ(Column(w, 0), QStringList({"Reverb", "Sine", "my delay", "Lead", "broken"}));
    // For a file that could not be loaded, the type column tells the reason instead.
    EXPECT_EQ(Column(w, 1), QStringList({"Dsp", "Instrument", "Dsp", "Instrument", "crashed while loading"}));
    EXPECT_EQ(Column(w, 2), QStringList({"/vst/b/reverb.so", "/vst/c/sine.so", "/vst/d/My Delay.x64.so",
                                         "/vst/a/gain.so", "/vst/a/Broken.so"}));
    QStringList checks;
    for (int i = 0; i < List(w)->topLevelItemCount(); ++i)
        checks << (List(w)->topLevelItem(i)->checkState(0) == Qt::Checked ? "x" : "-");
    // The last row is unchecked although its entry has Enabled set: a file that could not be
    // loaded shows no mark.
    EXPECT_EQ(checks, QStringList({"x", "x", "-", "x", "-"}));
    EXPECT_EQ(List(w)->headerItem()->text(0), "Name");
    EXPECT_EQ(List(w)->headerItem()->text(1), "Type");
    EXPECT_EQ(List(w)->headerItem()->text(2), "Path");
}

TEST_F(VSTListSetupTest, OkWritesTheMarksAndRebuildsTheMenusCancelAndEscapeChangeNothing) {
    SetList(kPlugins);
    // OK has to come last. The first two ways must leave the list as it was, and the check of
    // effectsPopup after each Open relies on that.
    for (const char* way : {"Cancel", "Escape", "OK"}) {
        SCOPED_TRACE(way);
        closings.clear();
        // Becomes null when the dialog is deleted, which is how the test sees that closing also
        // destroys it.
        QPointer<frmVSTListSetup> w = Open();
        ASSERT_EQ(effectsPopup, std::vector<std::string>({"Reverb"}));
        // The two clicks go opposite ways: Reverb (entry 0) is switched off and my delay (entry 3)
        // on. After OK the effects menu therefore swaps one name for the other.
        ClickCheck(w, "Reverb");
        ClickCheck(w, "my delay");
        if (std::string(way) == "Cancel") Click(w, "CancelButton");
        // The key goes to the list, where the focus of a user would be, so it has to get from
        // there to the dialog.
        if (std::string(way) == "Escape") QTest::keyClick(List(w), Qt::Key_Escape);
        if (std::string(way) == "OK") Click(w, "OKButton");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull()) << "the dialog stays";
        if (std::string(way) == "OK") {
            EXPECT_EQ(closings, std::vector<int>({1}));
            EXPECT_EQ(rebuilds, 1);
            EXPECT_EQ(effectsPopup, std::vector<std::string>({"my delay"}));
            EXPECT_EQ(VSTList()[0].Enabled, 0);
            EXPECT_EQ(VSTList()[3].Enabled, -1);
        } else {
            EXPECT_EQ(closings, std::vector<int>({2}));
            EXPECT_EQ(rebuilds, 0);
            EXPECT_EQ(VSTList()[0].Enabled, -1);
            EXPECT_EQ(VSTList()[3].Enabled, 0);
        }
        // The entry that could not be loaded keeps its mark, and no alias appears.
        EXPECT_EQ(VSTList()[1].Enabled, -1);
        for (std::int32_t i : {0, 1, 2, 3}) EXPECT_EQ(VSTList()[i].Alias, "") << i;
    }
}

TEST_F(VSTListSetupTest, CheckAllAndInvertSelection) {
    SetList(kPlugins);
    frmVSTListSetup* w = Open();
    // One character per row in display order, x for checked: Reverb, Sine, my delay, Lead, broken.
    const auto marks = [w] {
        QString s;
        for (int i = 0; i < List(w)->topLevelItemCount(); ++i)
            s += List(w)->topLevelItem(i)->checkState(0) == Qt::Checked ? 'x' : '-';
        return s;
    };
    // The row of the file that could not be loaded has no mark to change.
    ASSERT_EQ(marks(), "xx-x-");
    // Inverting turns xx-x into --x-, and the fifth row keeps its dash.
    Click(w, "Command2");
    EXPECT_EQ(marks(), "--x--");
    Click(w, "Command1");
    EXPECT_EQ(marks(), "xxxx-");
    // Inverting straight after checking all leaves no loadable plug-in checked, so both menus must
    // come out empty after OK.
    Click(w, "Command2");
    EXPECT_EQ(marks(), "-----");
    Click(w, "OKButton");
    EXPECT_TRUE(instrumentsMenu.empty());
    EXPECT_TRUE(effectsPopup.empty());
}

TEST_F(VSTListSetupTest, F2RenamesAndOkMakesTheNameTheAlias) {
    SetList(kPlugins);
    frmVSTListSetup* w = Open();
    Rename(w, "Sine", "Bass 1");
    EXPECT_EQ(Column(w, 0), QStringList({"Reverb", "Bass 1", "my delay", "Lead", "broken"}));
    // Until OK the new name lives only in the row.
    EXPECT_EQ(VSTList()[2].Alias, "") << "the entry changes only on OK";
    Click(w, "OKButton");
    EXPECT_EQ(VSTList()[2].Alias, "Bass 1");
    // The menus take display names, so the alias replaces Sine at its place in list order.
    EXPECT_EQ(instrumentsMenu, std::vector<std::string>({"Bass 1", "Lead"}));
    // Unchanged names give no alias.
    EXPECT_EQ(VSTList()[0].Alias, "");
    EXPECT_EQ(VSTList()[3].Alias, "");
}

TEST_F(VSTListSetupTest, AnEmptiedNameShowsThePluginsOwnNameAtOnceAndOkMakesItTheAlias) {
    SetList(kPlugins);
    frmVSTListSetup* w = Open();
    Rename(w, "Lead", "");
    // The row falls back from the alias to the effect name, while entry 4 still holds Lead.
    EXPECT_EQ(Column(w, 0).at(3), "Gain");
    EXPECT_EQ(VSTList()[4].Alias, "Lead");
    // An emptied name of a plug-in without its own name shows its file name.
    Rename(w, "my delay", "");
    EXPECT_EQ(Column(w, 0).at(2), "my delay");
    Click(w, "OKButton");
    // Gain differs from the name the entry showed before, so it is stored even though it is the
    // plug-in's own. The row "my delay" came back to what it showed at first, so entry 3 stays
    // without an alias.
    EXPECT_EQ(VSTList()[4].Alias, "Gain");
    EXPECT_EQ(VSTList()[3].Alias, "");
    EXPECT_EQ(instrumentsMenu, std::vector<std::string>({"Sine", "Gain"}));
}

TEST_F(VSTListSetupTest, F2WithoutASelectionEditsNothingAndOnlyF2StartsAnEdit) {
    SetList(kPlugins);
    frmVSTListSetup* w = Open();
    QTreeWidget* list = List(w);
    list->setFocus();
    // Cleared after the focus is set, because a list that gains focus may take a current row. F2
    // has to go by the selection, not by the current row.
    list->clearSelection();
    QTest::keyRelease(list, Qt::Key_F2);
    EXPECT_EQ(list->findChild<QLineEdit*>(), nullptr);
    Select(w, "Reverb");
    QTest::keyRelease(list, Qt::Key_F3);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(Row(w, "Reverb")).center());
    // An editor being closed can remain as a hidden child until its deferred delete, so a hidden
    // one counts as none.
    EXPECT_TRUE(list->findChild<QLineEdit*>() == nullptr || !list->findChild<QLineEdit*>()->isVisible());
    // Escape in an open name edit ends the edit, not the dialog.
    QPointer<frmVSTListSetup> alive = w;
    QTest::keyRelease(list, Qt::Key_F2);
    auto* edit = list->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "Hall");
    QTest::keyClick(edit, Qt::Key_Escape);
    // Had Escape closed the dialog, this would delete it and `alive` would be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(closings.empty());
    EXPECT_EQ(Column(w, 0).first(), "Reverb");
}

TEST_F(VSTListSetupTest, HeaderClicksSortAsTextFlippingTheDirectionAndOkStillReachesTheEntries) {
    SetList(kPlugins);
    frmVSTListSetup* w = Open();
    // Each click flips the direction, whichever column: descending first.
    ClickHeader(w, 2);
    // The comparison goes by character code, so within /vst/a/ the capital B of Broken sorts
    // before the g of gain, and after it in this descending order.
    EXPECT_EQ(Column(w, 2), QStringList({"/vst/d/My Delay.x64.so", "/vst/c/sine.so", "/vst/b/reverb.so",
                                         "/vst/a/gain.so", "/vst/a/Broken.so"}));
    ClickHeader(w, 2);
    EXPECT_EQ(Column(w, 0), QStringList({"broken", "Lead", "Reverb", "Sine", "my delay"}));
    ClickHeader(w, 0);
    // Descending by code puts the lower-case names above the capitals.
    EXPECT_EQ(Column(w, 0), QStringList({"my delay", "broken", "Sine", "Reverb", "Lead"}));
    ClickHeader(w, 0);
    EXPECT_EQ(Column(w, 0), QStringList({"Lead", "Reverb", "Sine", "broken", "my delay"})) << "compared as text";
    // Two more clicks, descending then ascending, bring back the path order broken, Lead, Reverb,
    // Sine, my delay. Rows and entries now disagree: Lead is in row 1 but is entry 4, and Reverb
    // is in row 2 but is entry 0.
    ClickHeader(w, 2);
    ClickHeader(w, 2);
    ClickCheck(w, "Lead");
    Rename(w, "Reverb", "Hall");
    Click(w, "OKButton");
    EXPECT_EQ(VSTList()[4].Enabled, 0);
    EXPECT_EQ(VSTList()[0].Alias, "Hall");
    // Entry 2 is Sine, while Reverb stood in row 2. Writing back by row number would have put
    // "Hall" here.
    EXPECT_EQ(VSTList()[2].Alias, "");
    EXPECT_EQ(VSTList()[2].Enabled, -1);
    EXPECT_EQ(effectsPopup, std::vector<std::string>({"Hall"}));
    EXPECT_EQ(instrumentsMenu, std::vector<std::string>({"Sine"}));
}

// A file the last probe could not load: greyed, with why, neither checked nor
// renamed; its context menu marks it to be probed at the next start, on OK only.
TEST_F(VSTListSetupTest, AFileThatCouldNotBeLoadedIsGreyedWithWhyAndCanBeTriedAgain) {
    SetList({
        {"Reverb", "/vst/reverb.so", false, true, true},
        {"", "/vst/crash.so", false, false, true, "", kLoadProblemCrashed},
        {"", "/vst/hang.so", true, false, false, "", kLoadProblemNoAnswer},
        {"", "/vst/lib.so", false, false, true, "", kLoadProblemNoEntryPoint},
    });
    // A right click on a row: the context menu it opens, if any.
    const auto rightClick = [](frmVSTListSetup* w, const QString& name) -> QMenu* {
        QTreeWidget* list = List(w);
        QTreeWidgetItem* item = Row(w, name);
        if (item == nullptr) return nullptr;
        const QPoint at = list->visualItemRect(item).center();
        // The context menu event is sent directly, since a simulated right click on the widget
        // does not produce one. It needs the point both in the viewport and on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        return w->RowMenu()->isVisible() ? w->RowMenu() : nullptr;
    };
    // Cancel goes first: it must leave the problem of entry 2 unchanged, so that the OK pass
    // starts from the same list.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        frmVSTListSetup* w = Open();
        // The reason takes the place of the type even for hang, which is flagged as an instrument.
        EXPECT_EQ(Column(w, 1), QStringList({"Dsp", "crashed while loading", "did not answer in 10 s",
                                             "no plug-in entry point"}));
        // Why, whole in its column, without a scroll (the dialog keeps its size).
        for (int i = 0; i < List(w)->topLevelItemCount(); ++i)
            EXPECT_TRUE(ShowsWholeCell(List(w), List(w)->topLevelItem(i), 1));
        QTreeWidgetItem* hang = Row(w, "hang");
        ASSERT_NE(hang, nullptr);
        EXPECT_EQ(hang->foreground(0).color(), w->palette().color(QPalette::Disabled, QPalette::Text));
        EXPECT_FALSE(hang->flags() & Qt::ItemIsUserCheckable);
        EXPECT_EQ(rightClick(w, "Reverb"), nullptr) << "a loadable plug-in needs no other try";
        // F2 opens no editor on it.
        Select(w, "hang");
        QTest::keyRelease(List(w), Qt::Key_F2);
        EXPECT_TRUE(List(w)->findChild<QLineEdit*>() == nullptr || !List(w)->findChild<QLineEdit*>()->isVisible());
        QMenu* menu = rightClick(w, "hang");
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(w->ProbeAgainItem()->text(), "Try again at the next start");
        // Picks the item by a click on its place in the menu, as a user would.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(w->ProbeAgainItem()).center());
        EXPECT_EQ(hang->text(1), "probed again at the next start");
        EXPECT_TRUE(ShowsWholeCell(List(w), hang, 1));
        EXPECT_EQ(rightClick(w, "hang"), nullptr) << "marked already";
        EXPECT_EQ(VSTList()[2].LoadProblem, kLoadProblemNoAnswer) << "the entry changes only on OK";
        Click(w, ok ? "OKButton" : "CancelButton");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(VSTList()[2].LoadProblem, ok ? kLoadProblemProbeAgain : kLoadProblemNoAnswer);
        EXPECT_EQ(VSTList()[1].LoadProblem, kLoadProblemCrashed) << "only the one chosen";
        // Marking for another probe changes only LoadProblem; the other fields of the entry stay
        // as they were.
        EXPECT_EQ(VSTList()[2].Enabled, 0);
        EXPECT_EQ(VSTList()[2].Alias, "");
        EXPECT_EQ(VSTList()[2].Loadable, 0);
    }
    // Opened again, it says the file will be probed.
    frmVSTListSetup* w = Open();
    EXPECT_EQ(Row(w, "hang")->text(1), "probed again at the next start");
    EXPECT_TRUE(ShowsWholeCell(List(w), Row(w, "hang"), 1));
    // Saves a picture of the dialog; a picture that cannot be written fails the test.
    EXPECT_TRUE(w->grab().save(WindowPictureFile(QStringLiteral(MELVORA_WINDOW_PICTURES_DIR), QStringLiteral("frmVSTListSetup"))));
    EXPECT_EQ(rightClick(w, "hang"), nullptr);
}

TEST_F(VSTListSetupTest, EveryControlLiesInsideTheClientAreaAtItsPlace) {
    // The list holds only its end marker, and the dialog must still open, with no rows.
    SetList({});
    frmVSTListSetup* w = Open();
    EXPECT_EQ(List(w)->topLevelItemCount(), 0);
    // The designed place of a control. The text is compared for buttons only, so the list's is
    // left empty.
    struct Place {
        const char* name;
        QRect rect;
        const char* text;
    };
    const Place places[] = {
        {"ListView1", QRect(4, 8, 389, 253), ""},
        {"Command1", QRect(4, 288, 61, 25), "Check all"},
        {"Command2", QRect(68, 288, 86, 25), "Invert selection"},
        {"CancelButton", QRect(224, 288, 81, 25), "Cancel"},
        {"OKButton", QRect(312, 288, 81, 25), "OK"},
    };
    for (const Place& p : places) {
        auto* c = Child<QWidget>(w, p.name);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(w->rect().contains(c->geometry())) << p.name;
        auto* b = qobject_cast<QPushButton*>(c);
        if (!b) {
            EXPECT_EQ(c->geometry(), p.rect) << p.name;
            continue;
        }
        // The expected width is the larger of the designed and the actual one, so only a button
        // that is too narrow fails. Command1 at 65 passes against 61, at 58 it does not. Its
        // corner and its height of 25 must match exactly.
        EXPECT_EQ(b->text(), p.text);
        // A button whose caption the font that stands in makes wider grows to the right.
        EXPECT_EQ(b->geometry(), QRect(p.rect.topLeft(), QSize(std::max(p.rect.width(), b->width()), 25))) << p.name;
        EXPECT_TRUE(ShowsWholeText(b));
    }
    // A wider "Invert selection" must still end before Cancel. By design it ends at 68 + 86 = 154
    // and Cancel starts at 224, which leaves 70 pixels to grow.
    EXPECT_LT(Child<QWidget>(w, "Command2")->geometry().right(), Child<QWidget>(w, "CancelButton")->x());
    auto* label = Child<QLabel>(w, "Label1");
    EXPECT_EQ(label->text(), "You can uncheck plugins you don't use, to make it easier to browse them.");
    EXPECT_EQ(label->pos(), QPoint(4, 268));
    EXPECT_TRUE(w->rect().contains(label->geometry())) << label->geometry().right();
    // Fixed, modal, centred on its owner.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_TRUE(w->isModal());
    EXPECT_EQ(w->parentWidget(), owner.get());
    // The horizontal and vertical offsets are added, so 20 across and 10 down is just within the
    // limit.
    EXPECT_LE((w->geometry().center() - owner->geometry().center()).manhattanLength(), 30);
}

}  // namespace
}  // namespace mvr::test
