// The arranger's bar menu (Paste, Cut, Copy, Delete), the bar chord menu's bar
// commands ("--", "Insert free bar", "Insert multiple bars...", "Delete bar")
// and the free-space menu ("Add new event", "Paste"), over the program's
// dispatcher and undo stacks, without the window.

#include "ArrangerTestSupport.h"

#include <optional>

#include "model/MsgTypes.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/window/BarCommands.h"
#include "program/MsgManager.h"

namespace mvr::test::mc_bar39 {
namespace {

using namespace arranger;
using mc_arr::ArrangerTest;
using mc_arr::Spans;

// The bar messages as the window sends them: through the dispatcher, whose
// targets are the stand-in's (the song operations).
BarMessages ThroughDispatcher() {
    return {[](std::int32_t s, std::int32_t n) { SendMsg(Msg_InsertBars, s, n); },
            [](std::int32_t s, std::int32_t n) { SendMsg(Msg_DeleteBars, s, n); }};
}

class BarCommandsTest : public ArrangerTest {
protected:
    void SetUp() override {
        ArrangerTest::SetUp();
        AddLaneRecord(3, 0);  // bass
        // One event a bar in bars 0..5, each bar with its own chord.
        for (std::int32_t b = 0; b <= 5; ++b) {
            AddEvent(0, 4.0f * static_cast<float>(b), 4.0f);
            SetChord(b, static_cast<std::uint8_t>(b), 0);
        }
        UndoModule::ClearAllSteps();
    }
    static std::vector<std::string> Captions() {
        std::vector<std::string> out;
        for (std::int32_t i = 0; UndoModule::UndoStep(i); ++i) out.insert(out.begin(), UndoModule::UndoStep(i)->Caption);
        return out;
    }
    static std::vector<std::int32_t> Chords(std::int32_t from, std::int32_t to) {
        std::vector<std::int32_t> out;
        for (std::int32_t b = from; b <= to; ++b) {
            const BarsData& bar = MCSong.Bars[static_cast<std::size_t>(b)];
            out.push_back(bar.HasChord == 0 ? -1 : bar.ChordNote);
        }
        return out;
    }
};

// --- The bar menu ----------------------------------------------------------------------------

TEST_F(BarCommandsTest, CutRemovesTheSelectedRunAndCopiesItOnlyWhenTheSelectionIsOneRun) {
    ASSERT_EQ(MCSong.pvUbound_BarsData, 16);  // 24 beats of events: 6 bars, and 10 more
    SetChord(15, 7, 0);
    SetChord(16, 9, 0);
    const Spans all = LaneEvents(0);
    const Spans cutTwo{{0, 4}, {4, 4}, {8, 4}, {12, 4}};
    struct Case {
        std::vector<std::int32_t> selected;
        std::int32_t copiedBars, copiedEvents;  // 0 bars: nothing copied
        Spans left;                              // the lane's events after the cut
        std::int32_t from;                       // the first of the bars shown in chords
        std::vector<std::int32_t> chords;        // bars from..from + 3 after the cut (-1: none)
    };
    const Case cases[] = {
        // Bars 2, 3 and 6: the run 2..3 goes with its events, nothing is copied.
        {{2, 3, 6}, 0, 0, cutTwo, 0, {0, 1, 4, 5}},
        {{1, 2}, 2, 2, cutTwo, 0, {0, 3, 4, 5}},
        // A run reaching the last bar in use (16) goes through that bar; bar 17
        // lies past the bars in use and stays.
        {{15, 16, 17}, 2, 0, all, 14, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        ResetArrangerClipboard();
        UndoModule::ClearAllSteps();
        Bars_ClearSelection();
        for (std::int32_t b : c.selected) MCSong.Bars[static_cast<std::size_t>(b)].Selected = -1;
        const std::string song = MCSnapshotBytes();
        ASSERT_TRUE(BarMenu_Cut());
        EXPECT_EQ(LaneEvents(0), c.left) << c.selected.front();
        EXPECT_EQ(Chords(c.from, c.from + 3), c.chords) << c.selected.front();
        EXPECT_EQ(ArrangerClipboard().ClipboardKind, c.copiedBars > 0 ? ClipboardKind_Bars : ClipboardKind_Empty);
        EXPECT_EQ(ArrangerClipboard().ClipboardLastBar, c.copiedBars - 1);
        EXPECT_EQ(ArrangerClipboard().ClipboardLastEvent, c.copiedEvents - 1);
        EXPECT_EQ(Captions(), std::vector<std::string>{"cut bar(s)"});
        if (c.selected.front() == 15) EXPECT_EQ(MCSong.Bars[15].Selected, -1);  // bar 17 moved down
        UndoModule::Undo();
        EXPECT_EQ(MCSnapshotBytes(), song) << c.selected.front();
    }
    // No bar selected: nothing, no step.
    Bars_ClearSelection();
    UndoModule::ClearAllSteps();
    EXPECT_FALSE(BarMenu_Cut());
    EXPECT_TRUE(Captions().empty());
}

TEST_F(BarCommandsTest, CopyAndPasteBarsWithTheirChordsAndEvents) {
    SelectBars({1, 2});
    ASSERT_TRUE(BarMenu_Copy());
    EXPECT_TRUE(Captions().empty());  // copying records nothing
    Bars_ClearSelection();
    const std::string song = MCSnapshotBytes();

    ASSERT_TRUE(BarMenu_Paste(4));
    EXPECT_EQ(Captions(), std::vector<std::string>{"paste"});
    EXPECT_EQ(Chords(0, 7), (std::vector<std::int32_t>{0, 1, 2, 3, 1, 2, 4, 5}));
    EXPECT_EQ(LaneEvents(0), (Spans{{0, 4}, {4, 4}, {8, 4}, {12, 4}, {24, 4}, {28, 4}, {16, 4}, {20, 4}}));
    // The clipboard stays: the same bars paste again.
    ASSERT_TRUE(BarMenu_Paste(0));
    EXPECT_EQ(Chords(0, 1), (std::vector<std::int32_t>{1, 2}));
    UndoModule::Undo();
    UndoModule::Undo();
    EXPECT_EQ(MCSnapshotBytes(), song);

    // A bar past the last in use, or events on the clipboard: nothing, no step.
    UndoModule::ClearAllSteps();
    EXPECT_FALSE(BarMenu_Paste(MCSong.pvUbound_BarsData + 1));
    Ev(0).Selected = -1;
    ASSERT_TRUE(CopySelectedEvents());
    const std::string selected = MCSnapshotBytes();
    EXPECT_FALSE(BarMenu_Paste(4));
    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(MCSnapshotBytes(), selected);
}

TEST_F(BarCommandsTest, DeleteSendsTheRunToTheDispatcherAndLeavesTwoSteps) {
    SelectBars({2, 3});
    const std::string song = MCSnapshotBytes();
    ASSERT_TRUE(BarMenu_Delete(ThroughDispatcher()));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"delete bar(s)", "delete bars"}));
    EXPECT_EQ(LaneEvents(0), (Spans{{0, 4}, {4, 4}, {8, 4}, {12, 4}}));
    EXPECT_EQ(Chords(0, 3), (std::vector<std::int32_t>{0, 1, 4, 5}));
    UndoModule::Undo();
    UndoModule::Undo();
    EXPECT_EQ(MCSnapshotBytes(), song);
}

// --- The bar chord menu ----------------------------------------------------------------------

TEST_F(BarCommandsTest, NoChordAsksWhetherTheBarsEventsGoOnlyWhenItHasSome) {
    AddLaneRecord(4, 1);  // piano
    AddEvent(1, 9.0f, 2.0f);  // a second lane's event in bar 2
    struct Case {
        std::int32_t bar;
        std::optional<ui::Answer> answer;  // none: no question asked
        std::int32_t eventsLeft;
    };
    const std::int32_t all = UsedEvents();
    for (const Case& c : {Case{2, ui::Answer::No, all}, Case{2, ui::Answer::Yes, all - 2},
                          Case{8, std::nullopt, all}}) {
        const std::string song = MCSnapshotBytes();
        const BarsData before = MCSong.Bars[static_cast<std::size_t>(c.bar)];
        ui.messages.clear();
        if (c.answer) ui.answers.push_back(*c.answer);
        ASSERT_TRUE(RemoveBarChord(c.bar));
        if (c.answer) {
            ASSERT_EQ(ui.messages.size(), 1u) << c.bar;
            EXPECT_EQ(ui.messages[0].text, kDeleteBarEventsQuestion);
            EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
            EXPECT_EQ(ui.messages[0].icon, ui::Icon::Question);
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
        EXPECT_EQ(UsedEvents(), c.eventsLeft);
        const BarsData& after = MCSong.Bars[static_cast<std::size_t>(c.bar)];
        EXPECT_EQ(after.HasChord, 0);
        EXPECT_EQ(after.ChordNote, before.ChordNote);  // the bytes stay
        EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change chord");
        UndoModule::Undo();
        EXPECT_EQ(MCSnapshotBytes(), song);
    }
}

TEST_F(BarCommandsTest, InsertMultipleBarsTakesOneToTwentyAndNothingElse) {
    struct Case {
        std::optional<std::string> answer;
        std::int32_t inserted;  // 0: nothing happens
    };
    const std::int32_t last = MCSong.pvUbound_BarsData;
    for (const Case& c : {Case{"20", 20}, Case{" 2.5 ", 2}, Case{"3 bars", 3}, Case{"21", 0}, Case{"0", 0},
                          Case{"-2", 0}, Case{"many", 0}, Case{"", 0}, Case{std::nullopt, 0}}) {
        const std::string song = MCSnapshotBytes();
        UndoModule::ClearAllSteps();
        EXPECT_EQ(InsertMultipleBars(2, c.answer, ThroughDispatcher()), c.inserted > 0) << c.answer.value_or("(cancel)");
        EXPECT_EQ(MCSong.pvUbound_BarsData, last + c.inserted) << c.answer.value_or("(cancel)");
        EXPECT_EQ(Ev(2).StartTime, 8.0f + 4.0f * static_cast<float>(c.inserted));
        EXPECT_EQ(Ev(1).StartTime, 4.0f);
        if (c.inserted == 0) {
            EXPECT_TRUE(Captions().empty());
            EXPECT_EQ(MCSnapshotBytes(), song);
        } else {
            EXPECT_EQ(Captions(), std::vector<std::string>{"add bars"});
            UndoModule::Undo();
            MCSong.pvUbound_BarsData = last;
            EXPECT_EQ(MCSnapshotBytes(), song);
        }
    }
}

TEST_F(BarCommandsTest, InsertFreeBarLeavesTwoStepsThatUndoTogetherToTheSongBefore) {
    SelectBars({4});
    const std::string song = MCSnapshotBytes();
    const std::int32_t last = MCSong.pvUbound_BarsData;
    ASSERT_TRUE(InsertFreeBar(3, ThroughDispatcher()));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"add free bar", "add free bar"}));
    EXPECT_EQ(Chords(2, 5), (std::vector<std::int32_t>{2, -1, 3, 4}));
    EXPECT_EQ(Ev(3).StartTime, 16.0f);
    EXPECT_EQ(MCSong.pvUbound_BarsData, last + 1);
    UndoModule::Undo();
    UndoModule::Undo();
    MCSong.pvUbound_BarsData = last;  // not part of a snapshot
    EXPECT_EQ(MCSnapshotBytes(), song);

    // "Delete bar": the message for the bar alone, one step of its target.
    UndoModule::ClearAllSteps();
    ASSERT_TRUE(DeleteBar(1, ThroughDispatcher()));
    EXPECT_EQ(Captions(), std::vector<std::string>{"delete bar"});
    EXPECT_EQ(Chords(0, 2), (std::vector<std::int32_t>{0, 2, 3}));
    // A bar past the ones in use: nothing.
    EXPECT_FALSE(InsertFreeBar(MCSong.pvUbound_BarsData + 1, ThroughDispatcher()));
    EXPECT_FALSE(DeleteBar(-1, ThroughDispatcher()));
    EXPECT_EQ(Captions().size(), 1u);
}

TEST_F(BarCommandsTest, TheChordDialogPlaysThePreviousBarsChord) {
    SetChord(3, 7, 3);
    MCSong.Bars[5].HasChord = 0;
    EXPECT_FALSE(PreviousBarChord(0));
    EXPECT_FALSE(PreviousBarChord(6));  // bar 5 has none
    const std::optional<BarChord> g7 = PreviousBarChord(4);
    ASSERT_TRUE(g7);
    EXPECT_EQ(g7->ChordNote, 7);
    EXPECT_EQ(g7->ChordType, 3);
}

// --- The free-space menu ---------------------------------------------------------------------

class FreeSpaceTest : public ArrangerTest {
protected:
    void SetUp() override {
        ArrangerTest::SetUp();
        AddLaneRecord(0, 0);  // drums: 150 px from y 0
        AddLaneRecord(3, 1);  // bass: 120 px from y 154
        UndoModule::ClearAllSteps();
    }
    AddEventAnswer AddAt(float Beat, std::int32_t Y, double NewLength = 4.0) {
        return AddEventOnFreeSpace(static_cast<std::int32_t>(Beat * 24.0f) + 5, Y, {24, 0}, NewLength, layout);
    }
    MCCanvasLayout layout;
};

TEST_F(FreeSpaceTest, AddNewEventFillsTheRoomUpToTheNewEventLength) {
    AddEvent(1, 6.0f, 2.0f);
    AddEvent(1, 12.0f, 4.0f);
    AddEvent(1, 20.03f, 4.0f);
    struct Case {
        float beat;
        double newLength;
        AddEventOutcome outcome;
        float length;
    };
    for (const Case& c : {Case{4, 4.0, AddEventOutcome::Added, 2.0f},  // 2 beats before the next event
                          Case{30, 1.0, AddEventOutcome::Added, 1.0f},  // none after: the set-up size
                          Case{60, 4.0, AddEventOutcome::Added, 4.0f},
                          Case{7, 4.0, AddEventOutcome::NoRoom, 0.0f},  // inside an event
                          Case{20, 4.0, AddEventOutcome::NoRoom, 0.0f}}) {  // under 1/16 beat
        const std::string song = MCSnapshotBytes();
        UndoModule::ClearAllSteps();
        const AddEventAnswer a = AddAt(c.beat, 154 + 60, c.newLength);
        EXPECT_EQ(a.Outcome, c.outcome) << c.beat;
        // The step comes before it is known whether an event fits.
        EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo add event") << c.beat;
        if (c.outcome == AddEventOutcome::Added) {
            ASSERT_GE(a.EventI, 0);
            EXPECT_EQ(Ev(a.EventI).TrackID, 1);
            EXPECT_EQ(Ev(a.EventI).StartTime, c.beat);
            EXPECT_EQ(Ev(a.EventI).Length, c.length) << c.beat;
            UndoModule::Undo();
        }
        EXPECT_EQ(MCSnapshotBytes(), song) << c.beat;
    }
    // Between the lanes' tops the lane above the pointer takes it; above them all, none.
    EXPECT_EQ(Ev(AddAt(1, 153).EventI).TrackID, 0);
    UndoModule::ClearAllSteps();
    EXPECT_EQ(AddEventOnFreeSpace(10, -1, {24, 0}, 4.0, layout).Outcome, AddEventOutcome::NoLane);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo");
}

TEST_F(FreeSpaceTest, ANewEventTakesItsBarsChordOrTheSongKeyAndTheTemplate) {
    MCSong.KeyNote = 9;
    MCSong.KeyMode = 1;  // A minor
    SetChord(2, 5, 0);   // F in bar 2
    const std::int32_t t = AddEvent(1, 40.0f, 4.0f);
    Ev(t).IsTemplate = -1;
    Ev(t).CtrlData[mcblock::kInitialised] = 1;
    Ev(t).CtrlData[10] = 77;
    struct Case {
        float beat;
        std::uint8_t note, type;
    };
    for (const Case& c : {Case{1, 9, 1}, Case{9, 5, 0}}) {
        const AddEventAnswer a = AddAt(c.beat, 200);
        ASSERT_EQ(a.Outcome, AddEventOutcome::Added);
        const MCData& e = Ev(a.EventI);
        EXPECT_EQ(e.CtrlData[mcblock::kChordNote], c.note) << c.beat;
        EXPECT_EQ(e.CtrlData[mcblock::kChordType], c.type) << c.beat;
        EXPECT_EQ(e.CtrlData[mcblock::kRecompute], 255);
        EXPECT_EQ(e.CtrlData[10], 77);  // the template's settings
        EXPECT_EQ(e.IsTemplate, 0);
    }
    // The bars follow the song: an event far on lengthens the ruler.
    AddAt(200, 200);
    EXPECT_EQ(MCSong.pvUbound_BarsData, 51 + 10);
}

TEST_F(FreeSpaceTest, PasteAtTheBarUnderThePointerOnlyWithEventsOnTheClipboard) {
    const std::int32_t e = AddEvent(1, 9.0f, 2.0f);
    Ev(e).Selected = -1;
    ASSERT_TRUE(CopySelectedEvents());
    // x 500 at 24 px from beat 10: beat 30, bar 7; the event 1 beat into its bar.
    EXPECT_EQ(FreeSpace_Paste(500, {24, 10}), 1);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo paste");
    EXPECT_EQ(LaneEvents(1), (Spans{{9, 2}, {29, 2}}));

    SelectBars({0});
    ASSERT_TRUE(CopySelectedBars());
    UndoModule::ClearAllSteps();
    EXPECT_EQ(FreeSpace_Paste(500, {24, 10}), -1);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo");
}

}  // namespace
}  // namespace mvr::test::mc_bar39
