// The arranger's lanes over the program's dispatcher and undo stacks: adding a
// lane and its project channel per style, names and instance numbers, the
// refusals, undoing a new lane, and the lane order.

#include "ArrangerTestSupport.h"

#include "model/UndoModule.h"
#include "output/GMPatchNames.h"
#include "program/MCLaneMessages.h"

namespace mvr::test::mc_arr {
namespace {

using namespace arranger;

// Adds lanes through AddMCChannel with the program's own dispatcher sends, so that each lane gets
// a real channel in ChannelTable and a real undo step. A lane is thus two records, one in
// MCSong.Channels and one in ChannelTable, joined by ChannelID, and AddLaneResult carries the keys
// to both. The helpers ChannelOf and LaneOf follow those keys and must be used only after the
// outcome Added. The tests compare channel counts, undo steps and messages before and after, since
// a refused lane must leave none of its parts behind.
class LanesTest : public ArrangerTest {
protected:
    void SetUp() override {
        ArrangerTest::SetUp();
        // These two entries supply the muted and harmonics patches of the distorted guitar. The
        // ones in the loop are the main patches that the guitar and bass lanes are expected to
        // choose.
        MelodicPatchList[26] = PatchEntry{"Muted", 28, 0, 0};
        MelodicPatchList[31] = PatchEntry{"Harmonics", 31, 1, 0};
        for (std::int32_t i : {25, 29, 33}) MelodicPatchList[static_cast<std::size_t>(i)] = PatchEntry{"p", 5, 0, 0};
    }
    static AddLaneResult Add(std::uint8_t Style) { return AddMCChannel(Style, DispatcherLaneSends()); }
    static const ChannelRecord& ChannelOf(const AddLaneResult& r) {
        return ChannelTable[static_cast<std::size_t>(GetChannelIndex(r.ChannelID))];
    }
    static const MCChannelData& LaneOf(const AddLaneResult& r) {
        return MCSong.Channels[static_cast<std::size_t>(r.Record)];
    }
    // Channel names may be padded with spaces. For a name of spaces alone find_last_not_of gives
    // npos, and npos + 1 wraps to 0, so the result is an empty string.
    static std::string Trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }
    // Deletes a lane as its options menu does: its channel and its record.
    static void DeleteLane(const AddLaneResult& r) {
        SendMsg(Msg_DeleteChannel, r.ChannelID);
        // The order numbers of the other lanes are not closed up here, so LanesTopDown must wait
        // until something has renumbered them.
        MCSong.Channels[static_cast<std::size_t>(r.Record)].Used = 0;
    }
    // The records of the lanes in use, top lane first.
    static std::vector<std::int32_t> LanesTopDown() {
        // The list has one place for each lane in use. An order number outside 0 to count - 1
        // makes at() throw, and a number used twice leaves a -1 in the list, so a comparison also
        // shows gaps and duplicates.
        std::vector<std::int32_t> out(static_cast<std::size_t>(UsedLaneCount()), -1);
        for (std::size_t i = 0; i < MCSong.Channels.size(); ++i)
            if (MCSong.Channels[i].Used != 0) out.at(MCSong.Channels[i].DisplayOrder) = static_cast<std::int32_t>(i);
        return out;
    }
};

TEST_F(LanesTest, EachStyleGetsItsChannelSettings) {
    struct Case {
        std::uint8_t style;
        const char* name;
        std::int16_t patch;
        std::int32_t pan;  // -1: as a new channel has it
        std::uint8_t output;  // 255: as the table chose
        std::uint8_t channelStyle;
    };
    // The pan of a plain new channel is read first as the reference for styles that set none. The
    // reset then takes that channel away again, so it cannot affect the lanes.
    const std::uint8_t newPan = ChannelTable[static_cast<std::size_t>(AddMidi())].Pan;
    ResetGlobalChannels();
    const std::vector<Case> cases = {
        {0, "MC Drums", 0, -1, 9, 4},        {1, "MC Clean Guitar", 25, 19, 255, 1},
        {2, "MC Distorted Guitar", 29, 109, 255, 2}, {3, "MC Bass Guitar", 33, -1, 255, 3},
        {4, "MC Piano", 0, -1, 255, 4},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The log is emptied for each lane, so the name update looked for below must come from
        // this lane.
        views.log.clear();
        const AddLaneResult r = Add(c.style);
        ASSERT_EQ(r.Outcome, AddLaneOutcome::Added) << c.name;
        const ChannelRecord& ch = ChannelOf(r);
        EXPECT_EQ(Trimmed(ch.Name), c.name);
        EXPECT_EQ(ch.Patch, c.patch) << c.name;
        EXPECT_EQ(ch.Pan, c.pan < 0 ? newPan : c.pan) << c.name;
        // Output 9 belongs to the drums lane alone; for the other styles the table chooses, and it
        // must not choose 9.
        if (c.output != 255) EXPECT_EQ(ch.OutputIndex, c.output);
        else EXPECT_NE(ch.OutputIndex, 9);
        EXPECT_EQ(ch.Style, c.channelStyle) << c.name;
        EXPECT_EQ(ch.IsMCChannel, -1);
        EXPECT_EQ(ch.IsAudio, 0);

        const MCChannelData& lane = LaneOf(r);
        EXPECT_EQ(lane.Used, -1);
        EXPECT_EQ(lane.Auto, -1);
        EXPECT_EQ(lane.Style, c.style);
        EXPECT_EQ(lane.ChannelID, r.ChannelID);
        // The lanes are added in style order and none is removed, so the lowest free TrackID
        // equals the loop index.
        EXPECT_EQ(lane.TrackID, static_cast<std::int16_t>(i));
        EXPECT_EQ(lane.InstanceN, 0);
        EXPECT_EQ(lane.DisplayOrder, i);  // entered with 90, renumbered to the bottom
        // The style name fills exactly 20 bytes, cut or padded with spaces, so it is read by
        // length.
        EXPECT_EQ(std::string(lane.StyleName.data(), 20), (std::string(StyleDisplayNames[c.style]) + std::string(20, ' ')).substr(0, 20));
        EXPECT_TRUE(std::find(views.log.begin(), views.log.end(),
                              "list.UpdateChannelsName(" + std::to_string(r.ChannelID) + "," + c.name + ")") != views.log.end());
    }
    // The distorted guitar's harmonics and muted patches: melodic entries 31 and 26.
    const ChannelRecord& dist = ChannelTable[static_cast<std::size_t>(GetChannelIndex(MCSong.Channels[2].ChannelID))];
    // Each value packs the entry's index in the melodic list with that entry's program and bank.
    // Harmonics is entry 31 with program 31 and bank 1, muted is entry 26 with program 28 and bank
    // 0.
    EXPECT_EQ(dist.CustomInt[0], PackPatchRef(31, 31, 1));
    EXPECT_EQ(dist.CustomInt[1], PackPatchRef(26, 28, 0));
    // No lane step records an undo step of the dispatcher's own.
    EXPECT_EQ(UndoSteps(), static_cast<std::int32_t>(cases.size()));
}

TEST_F(LanesTest, AFreeMutedPatchEntryPacksProgramAndBankZero) {
    // The entry is emptied after SetUp filled it. The index 26 is still packed, so the reference
    // stays distinct from one to another free entry.
    MelodicPatchList[26] = PatchEntry{};
    const AddLaneResult r = Add(2);
    ASSERT_EQ(r.Outcome, AddLaneOutcome::Added);
    EXPECT_EQ(ChannelOf(r).CustomInt[1], PackPatchRef(26, 0, 0));
}

TEST_F(LanesTest, LaterLanesOfAStyleAreNumberedAndANumberIsReused) {
    const AddLaneResult first = Add(1);
    const AddLaneResult second = Add(1);
    const AddLaneResult third = Add(1);
    EXPECT_EQ(Trimmed(ChannelOf(first).Name), "MC Clean Guitar");
    EXPECT_EQ(Trimmed(ChannelOf(second).Name), "MC Clean Guitar 2");
    EXPECT_EQ(Trimmed(ChannelOf(third).Name), "MC Clean Guitar 3");
    // InstanceN counts from 0 while the name counts from 1 and leaves the first lane without a
    // number: instance 2 reads "MC Clean Guitar 3".
    EXPECT_EQ(LaneOf(third).InstanceN, 2);
    // Another style counts on its own.
    EXPECT_EQ(Trimmed(ChannelOf(Add(3)).Name), "MC Bass Guitar");

    DeleteLane(first);
    const AddLaneResult again = Add(1);
    EXPECT_EQ(again.Record, first.Record);  // the first free record
    // Deleting the first lane frees instance 0 and TrackID 0. The new lane takes both lowest free
    // numbers and so gets the name without a number, although lanes 2 and 3 still exist.
    EXPECT_EQ(LaneOf(again).InstanceN, 0);
    EXPECT_EQ(LaneOf(again).TrackID, 0);
    EXPECT_EQ(Trimmed(ChannelOf(again).Name), "MC Clean Guitar");
    EXPECT_EQ(LanesTopDown().back(), again.Record);  // a new lane comes last
}

TEST_F(LanesTest, ASecondDrumsLaneIsRefusedSilently) {
    ASSERT_EQ(Add(0).Outcome, AddLaneOutcome::Added);
    // Channels and steps are counted after the first drums lane, so a refusal that came only after
    // the channel was made would show up here.
    const std::int32_t channels = ChannelCount;
    const std::int32_t steps = UndoSteps();
    EXPECT_EQ(Add(0).Outcome, AddLaneOutcome::DrumsExist);
    EXPECT_EQ(ChannelCount, channels);
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(UsedLaneCount(), 1);
}

TEST_F(LanesTest, AFullChannelTableFillsNoLaneAndRecordsNoStep) {
    while (ChannelCount < kMaxChannels) ASSERT_NE(NewChannel(), Const_NoValue);
    // The steps left from filling the table are dropped and recording is switched on. A count of 0
    // below then means that the refused lane recorded nothing.
    UndoModule::ResetUndoModule();
    UndoEnabled = true;
    const AddLaneResult r = Add(3);
    EXPECT_EQ(r.Outcome, AddLaneOutcome::ChannelTableFull);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kMaxChannelsMessage}));
    EXPECT_EQ(UsedLaneCount(), 0);
    EXPECT_EQ(UndoSteps(), 0);
}

// A 52nd lane would take TrackID 0 again: it is refused before any channel is made.
TEST_F(LanesTest, TheFiftySecondLaneIsRefusedWithAMessage) {
    for (std::int16_t t = 0; t < kMaxLanes; ++t)
        MCSong.Channels[static_cast<std::size_t>(AddLaneRecord(1, t))].InstanceN = static_cast<std::uint8_t>(t);
    // With every number taken both searches answer 0, which looks the same as a free 0. The limit
    // on lanes must therefore be tested before these results are used.
    EXPECT_EQ(GetFreeTrackID(), 0);
    EXPECT_EQ(GetFreeInstanceNumber(1), 0);
    const std::int32_t channels = ChannelCount;
    EXPECT_EQ(Add(3).Outcome, AddLaneOutcome::TooManyLanes);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kTooManyLanesMessage}));
    EXPECT_EQ(ChannelCount, channels);
    EXPECT_EQ(UsedLaneCount(), kMaxLanes);
    EXPECT_EQ(UndoSteps(), 0);

    // With one lane free again, the lane takes the free TrackID.
    MCSong.Channels[17].Used = 0;
    const AddLaneResult r = Add(3);
    ASSERT_EQ(r.Outcome, AddLaneOutcome::Added);
    // Record 17 was filled with TrackID 17 by the loop above, so freeing it makes 17 the only free
    // number.
    EXPECT_EQ(LaneOf(r).TrackID, 17);
}

TEST_F(LanesTest, UndoingANewLaneRemovesTheLaneAndItsChannel) {
    for (int i = 0; i < 6; ++i) AddLaneRecord(4, static_cast<std::int16_t>(10 + i));  // the array is full
    const AddLaneResult r = Add(3);
    ASSERT_EQ(r.Outcome, AddLaneOutcome::Added);
    // All six records are in use, so the new lane takes index 6 and the array grows by ten, from 6
    // to 16.
    EXPECT_EQ(r.Record, 6);
    EXPECT_EQ(MCSong.Channels.size(), 16u);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo add mc channel");

    // A single undo must take back both the channel and the lane. The lane array is not shrunk:
    // its new record is just free again.
    UndoModule::Undo();
    EXPECT_EQ(GetChannelIndex(r.ChannelID), -1);
    EXPECT_EQ(MCSong.Channels[6].Used, 0);
    EXPECT_EQ(MCSong.Channels.size(), 16u);
    EXPECT_EQ(UsedLaneCount(), 6);
}

TEST_F(LanesTest, UpAndDownSwapNeighboursButNotPastTheEnds) {
    const std::int32_t a = AddLaneRecord(0, 0);
    const std::int32_t b = AddLaneRecord(1, 1);
    const std::int32_t c = AddLaneRecord(3, 2);
    MCSong.Channels[static_cast<std::size_t>(a)].DisplayOrder = 90;
    MCSong.Channels[static_cast<std::size_t>(b)].DisplayOrder = 90;  // a tie keeps record order
    MCSong.Channels[static_cast<std::size_t>(c)].DisplayOrder = 4;
    RenumberTrackOrder();
    // Renumbering sorts by the old order number, so 4 comes before the two 90s and the orders
    // become 0, 1 and 2.
    ASSERT_EQ(LanesTopDown(), (std::vector<std::int32_t>{c, a, b}));

    struct Case {
        bool up;
        std::int32_t lane;
        bool changed;
        std::vector<std::int32_t> after;
    };
    // Each case starts from the order the one before it left, so the cases cannot be rearranged.
    // The first two ask the top lane to go up and the bottom lane to go down, which changes
    // nothing and returns false.
    for (const Case& k : {Case{true, c, false, {c, a, b}}, Case{false, b, false, {c, a, b}},
                          Case{true, b, true, {c, b, a}}, Case{false, c, true, {b, c, a}},
                          Case{false, c, true, {b, a, c}}, Case{true, a, true, {a, b, c}}}) {
        EXPECT_EQ(k.up ? MoveLaneUp(k.lane) : MoveLaneDown(k.lane), k.changed);
        EXPECT_EQ(LanesTopDown(), k.after);
    }
    EXPECT_FALSE(MoveLaneUp(5));   // a free record
    EXPECT_FALSE(MoveLaneDown(-1));
}

}  // namespace
}  // namespace mvr::test::mc_arr
