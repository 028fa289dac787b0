// The patch picker driven as a user drives it, over the program's own dispatcher
// and a loopback MIDI-out device: what it lists, what its keys and buttons do,
// what reaches the output, and what it reports as it closes.

#include <gtest/gtest.h>

// Before Qt, whose "slots" keyword the model tests' helpers use as a name.
#include "program/dispatcher/DispatcherTestSupport.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "output/GCM_Midi.h"
#include "output/midiapi.h"
#include "platform/midi/LoopbackMidi.h"
#include "support/LoopbackSent.h"
#include "support/RecordingUi.h"
#include "support/WindowControls.h"
#include "ui/channels/frmPatchSelectionWin.h"

namespace mvr::test {
namespace {

using Strings = std::vector<std::string>;

class PatchSelectionTest : public DispatcherTest {
protected:
    void SetUp() override {
        ResetOutputDevices();
        ResetGCMMidi();
        DispatcherTest::SetUp();
        OpenOutputDevice(0, true);
        ASSERT_NE(MidiOutHandle, 0u);
        CreatePatchLists();
        // 50 melodic patches with entry 2 free, so that list rows and patch
        // indexes part from row 2 on; three drum kits.
        for (int i = 0; i < 51; ++i)
            if (i != 2)
                MelodicPatchList[static_cast<std::size_t>(i)] =
                    PatchEntry{"Patch " + std::to_string(i), static_cast<std::int16_t>(i), 0, 0};
        MelodicPatchList[0].Name = "Acoustic Grand Piano";
        MelodicPatchList[1].Name = "Bright Piano";
        MelodicPatchList[3].Name = "Grand Organ";
        for (int k = 0; k < 3; ++k)
            DrumPatchList[static_cast<std::size_t>(k)] =
                PatchEntry{"Kit " + std::to_string(k), static_cast<std::int16_t>(8 * k), 0, 0};
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetOutputDevices();
        ResetGCMMidi();
        DispatcherTest::TearDown();
    }

    std::int32_t ChannelOn(std::uint8_t out, std::int16_t patch) {
        const std::int32_t id = NewChannel();
        ChannelRecord& r = Rec(GetChannelIndex(id));
        r.OutputIndex = out;
        r.Patch = patch;
        return id;
    }
    // The program changes and notes the device received since the last call.
    Strings Sent() {
        Strings out;
        for (const std::string& m : TakeSentMessages(loop))
            if (m[0] == 'C' || m[0] == '8' || m[0] == '9') out.push_back(m);
        return out;
    }
    static Strings Lines(QListWidget* list) {
        Strings out;
        for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    static void ClickRow(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr) << row;
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

    midi::LoopbackMidi loop{1, 0};
    midi::ScopedBackend use{loop};
    RecordingUi ui;
};

TEST_F(PatchSelectionTest, TheSearchListsEntriesWithEveryWordAndTheNumberBoxSelectsItsRow) {
    frmPatchSelectionWin* w = ShowChannelPatchSelection(ChannelOn(0, 0));
    auto* list = Child<QListWidget>(w, "List1");
    auto* search = Child<QLineEdit>(w, "Text1");
    auto* number = Child<QLineEdit>(w, "Text2");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Patch List"));
    EXPECT_EQ(number->text(), QStringLiteral("n"));
    ASSERT_EQ(list->count(), 50);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("2 - Grand Organ"));

    struct Case {
        QString typed;
        Strings lines;
    };
    const Case cases[] = {
        {QStringLiteral("piano GRAND"), {"0 - Acoustic Grand Piano"}},
        {QStringLiteral("GRAN"), {"0 - Acoustic Grand Piano", "2 - Grand Organ"}},
        {QStringLiteral("  ano  gh  "), {"1 - Bright Piano"}},
        {QStringLiteral("tch 49"), {"48 - Patch 49"}},
        {QStringLiteral("nothing"), {}},
    };
    for (const Case& c : cases) {
        search->setFocus();
        search->clear();
        QTest::keyClicks(search, c.typed);
        EXPECT_EQ(Lines(list), c.lines) << c.typed.toStdString();
    }
    search->clear();
    QTest::keyClicks(search, QStringLiteral("   "));
    EXPECT_EQ(list->count(), 50);

    // A number clears the search and selects its row; a number past the list selects nothing.
    QTest::keyClicks(search, QStringLiteral("organ"));
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("40"));
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(list->count(), 50);
    EXPECT_EQ(list->currentRow(), 40);
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("50"));
    EXPECT_EQ(list->currentRow(), 5);  // "5" on the way selected row 5; "50" is past the list
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("123456"));
    EXPECT_EQ(number->text(), QStringLiteral("12345"));
}

TEST_F(PatchSelectionTest, TestNotesSoundOnTheChannelsOutputAndEndWhenTheWindowCloses) {
    const std::int32_t id = ChannelOn(3, 1);
    const std::int32_t onDrums = ChannelOn(kDrumOutput, 1);
    ChannelOn(0, 0);
    Sent();
    undo.steps.clear();
    struct Case {
        const char* what;
        std::int32_t channel;  // Const_NoValue: the wizard's own window
        int row;
        int out;      // where the notes sound
        int program;  // the patch they sound with
    };
    const Case cases[] = {
        // Row 2 is patch index 3 (program 3).
        {"channel on output 3", id, 2, 3, 3},
        // Drum kits go to output 9 whatever the channel's output.
        {"channel on the drum output", onDrums, 1, 9, 8},
        // No channel: the first free output (0, 3 and 9 are taken).
        {"no channel", Const_NoValue, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmPatchSelectionWin* w = c.channel == Const_NoValue ? ShowOwnPatchSelection(nullptr, 0, 0)
                                                             : ShowChannelPatchSelection(c.channel);
        auto* list = Child<QListWidget>(w, "List1");
        // A blank in the search box is typed, not played (the list refills: no row is selected).
        auto* search = Child<QLineEdit>(w, "Text1");
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Space);
        EXPECT_EQ(search->text(), QStringLiteral(" "));
        EXPECT_EQ(Sent(), Strings{});
        ClickRow(list, c.row);
        Sent();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_TRUE(w->TestTimerActive());
        Click(w, "Command3_2");
        // Each test first ends the notes of the last one, then sets the patch and
        // plays at velocity 127; the note-offs go at velocity 100.
        const auto hex = [](int status, int d1, int d2) {
            char b[16];
            std::snprintf(b, sizeof b, "%02X %02X %02X", status, d1, d2);
            return std::string(b);
        };
        const Strings offs = {hex(0x80 + c.out, 48, 100), hex(0x80 + c.out, 60, 100), hex(0x80 + c.out, 72, 100)};
        Strings played = offs;
        for (int note : {60, 72}) {
            played.push_back(hex(0xC0 + c.out, c.program, 0));
            played.push_back(hex(0x90 + c.out, note, 127));
            if (note == 60) played.insert(played.end(), offs.begin(), offs.end());
        }
        EXPECT_EQ(Sent(), played);

        QPointer<frmPatchSelectionWin> alive(w);
        std::vector<int> reported;
        QObject::connect(w, &frmPatchSelectionWin::PatchSelected, [&](int n) { reported.push_back(n); });
        QTest::keyClick(list, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(reported, std::vector<int>{-1});
        // The three note-offs, then every channel's own patch again.
        const Strings closing = Sent();
        ASSERT_GE(closing.size(), 3u);
        EXPECT_EQ(Strings(closing.begin(), closing.begin() + 3), offs);
        EXPECT_NE(std::find(closing.begin(), closing.end(), "C3 01 00"), closing.end());
        EXPECT_NE(std::find(closing.begin(), closing.end(), "C9 08 00"), closing.end());
    }
    EXPECT_EQ(Rec(GetChannelIndex(id)).Patch, 1);
    EXPECT_TRUE(undo.steps.empty());
}

TEST_F(PatchSelectionTest, EveryWayOfClosingReportsTheChoiceOnceAndOnlySetChangesThePatch) {
    struct Case {
        const char* what;
        bool own;          // the wizard's window: reports only
        bool pick;         // a row is selected first
        std::function<void(frmPatchSelectionWin*)> close;
        int reported;      // PatchSelected
        std::int16_t patch;  // the channel's patch afterwards
    };
    const auto click = [](const char* name) { return [name](frmPatchSelectionWin* w) { Click(w, name); }; };
    const auto key = [](Qt::Key k) {
        return [k](frmPatchSelectionWin* w) { QTest::keyClick(w->findChild<QListWidget*>(QStringLiteral("List1")), k); };
    };
    const Case cases[] = {
        {"Set", false, true, click("Command1"), 3, 3},
        {"Enter", false, true, key(Qt::Key_Return), 3, 3},
        {"double click", false, true,
         [](frmPatchSelectionWin* w) {
             auto* list = w->findChild<QListWidget*>(QStringLiteral("List1"));
             const QPoint at = list->visualItemRect(list->item(2)).center();
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
         },
         3, 3},
        {"Cancel", false, true, click("Command2"), -1, 0},
        {"Esc", false, true, key(Qt::Key_Escape), -1, 0},
        {"close box", false, true, [](frmPatchSelectionWin* w) { w->close(); }, -1, 0},
        {"Set in the wizard's window", true, true, click("Command1"), 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t id = ChannelOn(0, 0);
        undo.steps.clear();
        frmPatchSelectionWin* w = c.own ? ShowOwnPatchSelection(nullptr, 0, 0) : ShowChannelPatchSelection(id);
        std::vector<int> reported;
        QObject::connect(w, &frmPatchSelectionWin::PatchSelected, [&](int n) { reported.push_back(n); });
        if (c.pick) ClickRow(Child<QListWidget>(w, "List1"), 2);
        c.close(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(SharedPatchSelectionWin(), nullptr);
        EXPECT_EQ(reported, std::vector<int>{c.reported});
        EXPECT_EQ(Rec(GetChannelIndex(id)).Patch, c.patch);
        EXPECT_EQ(undo.steps.size(), c.patch != 0 ? 1u : 0u);
        SendMsg(Msg_DeleteChannel, id);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PatchSelectionTest, SetWithoutARowAsksForOneAndTheSharedWindowOpensOnTheChannelsList) {
    const std::int32_t drums = ChannelOn(kDrumOutput, 2);
    frmPatchSelectionWin* w = ShowChannelPatchSelection(drums);
    auto* list = Child<QListWidget>(w, "List1");
    EXPECT_EQ(Lines(list), (Strings{"0 - Kit 0", "1 - Kit 1", "2 - Kit 2"}));
    EXPECT_EQ(list->currentRow(), 2);
    // SelectPatch past the list, or -1, keeps the selection.
    w->SelectPatch(3);
    w->SelectPatch(-1);
    EXPECT_EQ(list->currentRow(), 2);

    // The same window serves the next opening while it is open.
    const std::int32_t melodic = ChannelOn(0, 0);
    EXPECT_EQ(ShowChannelPatchSelection(melodic), w);
    EXPECT_EQ(list->count(), 50);
    // A search that hides the selected row leaves nothing to set.
    QTest::keyClicks(Child<QLineEdit>(w, "Text1"), QStringLiteral("organ"));
    Click(w, "Command1");
    EXPECT_EQ(ui.Texts(), Strings{"Please select a patch from the list"});
    EXPECT_EQ(SharedPatchSelectionWin(), w);
    ClickRow(list, 0);
    Click(w, "Command1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SharedPatchSelectionWin(), nullptr);
    EXPECT_EQ(Rec(GetChannelIndex(melodic)).Patch, 3);
    EXPECT_EQ(Rec(GetChannelIndex(drums)).Patch, 2);
}

}  // namespace
}  // namespace mvr::test
