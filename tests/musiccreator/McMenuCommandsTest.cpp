// The commands of the arranger's event box menu and track menu without the
// window: a lane's template and its settings given to other events, cutting,
// copying and deleting events, deleting a lane with its project channel, a
// lane's missing events and the "Select channel" list. Under the program's
// dispatcher and undo stacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "ArrangerTestSupport.h"
#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/window/EventCommands.h"
#include "musiccreator/window/EventsFromLane.h"
#include "musiccreator/window/LaneCommands.h"
#include "program/MCLaneMessages.h"

namespace mvr::test::mc_track39 {
namespace {

using mc_arr::Spans;

class MenuCommandsTest : public mc_arr::ArrangerTest {
protected:
    void SetUp() override {
        ArrangerTest::SetUp();
        for (std::int32_t i : {25, 33}) MelodicPatchList[static_cast<std::size_t>(i)] = PatchEntry{"p", 5, 0, 0};
    }
    // A lane of Style with its project channel, as "Add channel" makes it; its record.
    static std::int32_t AddLane(std::uint8_t Style) {
        const arranger::AddLaneResult r = arranger::AddMCChannel(Style, DispatcherLaneSends());
        EXPECT_EQ(r.Outcome, arranger::AddLaneOutcome::Added);
        return r.Record;
    }
    static const MCChannelData& Lane(std::int32_t Record) { return MCSong.Channels[static_cast<std::size_t>(Record)]; }
    static std::int16_t Track(std::int32_t Record) { return Lane(Record).TrackID; }
    // An event of lane record Record, its block filled with Fill, selected or not.
    static std::int32_t Put(std::int32_t Record, float Start, float Length, std::uint8_t Fill, bool Selected = false) {
        const std::int32_t i = arranger::AddMCEvent(Record, Start, Length);
        MCData& e = Ev(i);
        e.CtrlData.fill(Fill);
        e.Selected = Selected ? -1 : 0;
        return i;
    }
    static std::string NewestStep() { return UndoModule::UndoCaptionText(); }
};

// ---- Event box menu --------------------------------------------------------------------------

TEST_F(MenuCommandsTest, UseAsTemplateTogglesTheTemplateOrMovesItWithinTheLaneWithoutAStep) {
    const std::int32_t bass = AddLane(3), guitar = AddLane(1);
    const std::int32_t a = Put(bass, 0, 4, 1), b = Put(bass, 4, 4, 2), g = Put(guitar, 0, 4, 3);
    Ev(g).IsTemplate = -1;
    const std::int32_t steps = UndoSteps();
    struct Case {
        const char* what;
        std::int32_t clicked;
        std::array<std::int16_t, 3> templates;  // a, b, g afterwards
    };
    const std::vector<Case> cases = {
        {"an event becomes its lane's template", a, {-1, 0, -1}},
        {"another event of the lane takes it over", b, {0, -1, -1}},
        {"the template again: the lane has none", b, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        window.redraws = 0;
        EXPECT_TRUE(arranger::ToggleTemplate(c.clicked)) << c.what;
        EXPECT_EQ((std::array<std::int16_t, 3>{Ev(a).IsTemplate, Ev(b).IsTemplate, Ev(g).IsTemplate}), c.templates)
            << c.what;
        EXPECT_EQ(window.redraws, 1) << c.what;
    }
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_FALSE(arranger::ToggleTemplate(-1));
    EXPECT_FALSE(arranger::ToggleTemplate(static_cast<std::int32_t>(MCSong.Events.size())));
}

TEST_F(MenuCommandsTest, TemplateSettingsKeepEachEventsChordAndAreRecomputedForIt) {
    const std::int32_t bass = AddLane(3), guitar = AddLane(1);
    const std::int32_t tpl = Put(bass, 0, 4, 7);
    Ev(tpl).IsTemplate = -1;
    const std::int32_t x = Put(bass, 4, 4, 1, true), y = Put(bass, 8, 4, 2, true);
    const std::int32_t other = Put(guitar, 0, 4, 3, true);  // its lane has no template
    const std::int32_t unselected = Put(bass, 12, 4, 4);
    Ev(x).CtrlData[mcblock::kChordNote] = 9;
    Ev(x).CtrlData[mcblock::kChordType] = 1;
    Ev(y).CtrlData[mcblock::kChordNote] = 5;
    std::vector<std::int32_t> recomputed;
    const std::int32_t steps = UndoSteps();
    EXPECT_EQ(arranger::CopyTemplateSettings([&](std::int32_t i) { recomputed.push_back(i); }), 2);
    EXPECT_EQ(recomputed, (std::vector<std::int32_t>{x, y}));
    EXPECT_EQ(NewestStep(), "Undo change event(s) settings");
    EXPECT_EQ(UndoSteps(), steps + 1);
    struct Expect {
        std::int32_t event;
        std::array<std::uint8_t, 4> head;  // chord note, chord type, initialised, recompute
        std::uint8_t rest;                 // bytes 4 to 200
    };
    for (const Expect& e : std::vector<Expect>{{x, {9, 1, 1, 255}, 7}, {y, {5, 2, 2, 255}, 7},
                                               {other, {3, 3, 3, 3}, 3}, {unselected, {4, 4, 4, 4}, 4}}) {
        const auto& block = Ev(e.event).CtrlData;
        EXPECT_EQ((std::array<std::uint8_t, 4>{block[0], block[1], block[2], block[3]}), e.head) << e.event;
        EXPECT_TRUE(std::all_of(block.begin() + 4, block.end(), [&](std::uint8_t v) { return v == e.rest; }))
            << e.event;
    }
    // Without a template among the selected events' lanes: no change, no step.
    Ev(tpl).IsTemplate = 0;
    EXPECT_EQ(arranger::CopyTemplateSettings([&](std::int32_t i) { recomputed.push_back(i); }), 0);
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(recomputed.size(), 2u);
}

TEST_F(MenuCommandsTest, CutCopyAndDeleteWorkOnTheSelectedEventsAndFitTheBars) {
    const std::int32_t bass = AddLane(3);
    Put(bass, 0, 4, 1);
    const std::int32_t mid = Put(bass, 8, 4, 2, true);
    const std::int32_t last1 = Put(bass, 76, 4, 3, true), last2 = Put(bass, 72, 4, 4, true);
    arranger::FitBarsToSong(false);
    ASSERT_EQ(MCSong.pvUbound_BarsData, 30);  // 80 beats: 20 bars + 10
    const std::int32_t steps = UndoSteps();
    // Copy: the clipboard, no step.
    arranger::CopySelectedEvents();
    EXPECT_EQ(arranger::ArrangerClipboard().ClipboardKind, arranger::ClipboardKind_Events);
    EXPECT_EQ(arranger::ArrangerClipboard().ClipboardEvents.size(), 3u);
    EXPECT_EQ(UndoSteps(), steps);
    // Delete of the song's last events: the bar ruler ends 10 bars after what remains.
    Ev(mid).Selected = 0;
    window.redraws = 0;
    EXPECT_TRUE(arranger::DeleteSelectedEvents());
    EXPECT_EQ(NewestStep(), "Undo delete event(s)");
    EXPECT_EQ(Ev(last1).Used + Ev(last2).Used, 0);
    EXPECT_EQ(LaneEvents(Track(bass)), (Spans{{0, 4}, {8, 4}}));
    EXPECT_EQ(MCSong.pvUbound_BarsData, 13);  // 12 beats: 3 bars + 10
    EXPECT_GE(window.redraws, 1);
    // Cut: one step, the clipboard holds the cut event alone.
    Ev(mid).Selected = -1;
    EXPECT_TRUE(arranger::CutSelectedEvents());
    EXPECT_EQ(NewestStep(), "Undo cut");
    EXPECT_EQ(UndoSteps(), steps + 2);
    EXPECT_EQ(LaneEvents(Track(bass)), (Spans{{0, 4}}));
    ASSERT_EQ(arranger::ArrangerClipboard().ClipboardEvents.size(), 1u);
    EXPECT_FLOAT_EQ(arranger::ArrangerClipboard().ClipboardEvents[0].StartTime, 0.0f);  // bar-relative
    EXPECT_EQ(MCSong.pvUbound_BarsData, 11);
    // Undo of both brings the events and the ruler back.
    UndoModule::Undo();
    UndoModule::Undo();
    EXPECT_EQ(LaneEvents(Track(bass)).size(), 4u);
    EXPECT_EQ(MCSong.pvUbound_BarsData, 30);
}

// ---- Track menu ------------------------------------------------------------------------------

TEST_F(MenuCommandsTest, DeleteChannelAsksAndOnYesTakesTheLaneItsEventsAndItsChannelInOneStep) {
    const std::int32_t first = AddLane(3), second = AddLane(3), guitar = AddLane(1);
    const std::int32_t id = Lane(second).ChannelID;
    Put(first, 0, 4, 1);
    Put(second, 0, 4, 2);
    Put(second, 4, 4, 3);
    Put(guitar, 0, 4, 4);
    const std::string before = arranger::MCSnapshotBytes();
    const std::int32_t steps = UndoSteps();
    std::vector<std::int32_t> deleted;
    const auto send = [&](std::int32_t ChannelID) {
        deleted.push_back(ChannelID);
        SendMsg(Msg_DeleteChannel, ChannelID);
    };
    // No: nothing at all.
    ui.answers.push_back(ui::Answer::No);
    EXPECT_FALSE(arranger::DeleteMCChannel(second, send));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Delete channel ?");
    EXPECT_EQ(ui.messages[0].title, "Bass Guitar 2");
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Question);
    EXPECT_EQ(arranger::MCSnapshotBytes(), before);
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_TRUE(deleted.empty());
    // Yes: the step, message 1004 for the lane's channel, the lane and its events freed.
    ui.answers.push_back(ui::Answer::Yes);
    window.redraws = 0;
    EXPECT_TRUE(arranger::DeleteMCChannel(second, send));
    EXPECT_EQ(NewestStep(), "Undo delete mc channel");
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(deleted, (std::vector<std::int32_t>{id}));
    EXPECT_LT(GetChannelIndexEx(id, false), 0);
    EXPECT_EQ(Lane(second).Used, 0);
    EXPECT_TRUE(LaneEvents(Track(second)).empty());
    EXPECT_EQ(LaneEvents(Track(first)), (Spans{{0, 4}}));
    EXPECT_EQ(LaneEvents(Track(guitar)), (Spans{{0, 4}}));
    EXPECT_GE(window.redraws, 1);
    EXPECT_EQ(arranger::ChannelListLines(), (std::vector<std::string>{"Bass Guitar", "Clean Guitar"}));
    // Undo brings back the lane with its events and its channel.
    UndoModule::Undo();
    EXPECT_EQ(arranger::MCSnapshotBytes(), before);
    EXPECT_GE(GetChannelIndexEx(id, false), 0);
    EXPECT_EQ(arranger::ChannelListLines(), (std::vector<std::string>{"Bass Guitar", "Bass Guitar 2", "Clean Guitar"}));
    // A record that is no lane in use asks nothing.
    MCSong.Channels.resize(MCSong.Channels.size() + 1);
    for (std::int32_t bad : {-1, static_cast<std::int32_t>(MCSong.Channels.size()) - 1, 99})
        EXPECT_FALSE(arranger::DeleteMCChannel(bad, send)) << bad;
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(MenuCommandsTest, ALaneWhoseChannelIsGoneIsDeletedUnderASongStep) {
    const std::int32_t bass = AddLane(3);
    Put(bass, 0, 4, 1);
    MCSong.Channels[static_cast<std::size_t>(bass)].ChannelID = 4242;  // a damaged project
    ui.answers.push_back(ui::Answer::Yes);
    bool sent = false;
    EXPECT_TRUE(arranger::DeleteMCChannel(bass, [&](std::int32_t) { sent = true; }));
    EXPECT_FALSE(sent);
    EXPECT_EQ(NewestStep(), "Undo delete mc channel");
    EXPECT_EQ(arranger::UsedLaneCount(), 0);
    EXPECT_EQ(UsedEvents(), 0);
    UndoModule::Undo();
    EXPECT_EQ(arranger::UsedLaneCount(), 1);
    EXPECT_EQ(UsedEvents(), 1);
}

TEST_F(MenuCommandsTest, MissingEventsGoToTheBarsWithAChordInEveryOrTheSelectedBars) {
    const std::int32_t bass = AddLane(3);
    MCSong.Channels[static_cast<std::size_t>(bass)].Auto = 0;  // the menu works on a lane without Auto too
    SetChord(0, 0, 0);
    SetChord(2, 9, 1);
    SetChord(3, 5, 0);
    struct Case {
        bool selectedOnly;
        std::vector<std::int32_t> selectedBars;
        std::vector<std::int32_t> bars;  // AddBarEvents calls
    };
    const std::vector<Case> cases = {{false, {}, {0, 2, 3}}, {true, {1, 2}, {2}}, {true, {}, {}}};
    for (const Case& c : cases) {
        arranger::Bars_ClearSelection();
        for (std::int32_t b : c.selectedBars) MCSong.Bars[static_cast<std::size_t>(b)].Selected = -1;
        std::vector<std::int32_t> bars;
        const std::int32_t steps = UndoSteps();
        EXPECT_EQ(arranger::AddMissingEvents(bass, c.selectedOnly,
                                             [&](std::int32_t Bar, std::int32_t ChannelI) {
                                                 EXPECT_EQ(ChannelI, bass);
                                                 bars.push_back(Bar);
                                                 return 1;
                                             }),
                  static_cast<std::int32_t>(c.bars.size()));
        EXPECT_EQ(bars, c.bars);
        EXPECT_EQ(UndoSteps(), steps + 1);
        EXPECT_EQ(NewestStep(), "Undo add missing events");
    }
    EXPECT_EQ(arranger::AddMissingEvents(bass + 1, false, nullptr), -1);
}

TEST_F(MenuCommandsTest, SelectBarsEventsTakesTheLanesEventsInTheSelectedRun) {
    const std::int32_t bass = AddLane(3), guitar = AddLane(1);
    const std::int32_t in = Put(bass, 4, 4, 1), out = Put(bass, 12, 4, 2), other = Put(guitar, 4, 4, 3);
    SelectBars({1, 2});
    EXPECT_TRUE(arranger::SelectLaneEventsInSelectedBars(bass));
    EXPECT_EQ((std::array<std::int16_t, 3>{Ev(in).Selected, Ev(out).Selected, Ev(other).Selected}),
              (std::array<std::int16_t, 3>{-1, 0, 0}));
    EXPECT_EQ(arranger::SelectedBarRun().First, -1);  // the bars were unselected
    EXPECT_FALSE(arranger::SelectLaneEventsInSelectedBars(-1));
}

TEST_F(MenuCommandsTest, TheChannelListNamesEachLaneInUseInRecordOrderAndAnIndexPastItTakesLaneZero) {
    const std::int32_t bass = AddLane(3), bass2 = AddLane(3);
    EXPECT_EQ(arranger::ChannelListLines(), (std::vector<std::string>{"Bass Guitar", "Bass Guitar 2"}));
    Put(bass, 0, 4, 1);
    // Line 5 is no lane: the source is lane record 0, the first bass lane.
    EXPECT_EQ(arranger::AddEventsFromLane(5, bass2, arranger::kAddEventsAllBars), 1);
    EXPECT_EQ(LaneEvents(Track(bass2)), (Spans{{0, 4}}));
}

}  // namespace
}  // namespace mvr::test::mc_track39
