// The arranger's part-box hosting without its widgets: the claim tables of a
// canvas rebuild, the blocks the boxes and the hidden workers report, the lanes'
// places and which events a canvas shows.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "McArrangerSong.h"
#include "model/UndoPush.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/window/MCBoxHosting.h"
#include "musiccreator/window/MCCanvasLayout.h"

namespace mvr::test::mc_cnv {
namespace {

using Block = std::array<std::uint8_t, kMCCtrlBlockBytes>;

Block Filled(std::uint8_t v) {
    Block b;
    b.fill(v);
    return b;
}

// Records what is pushed, with the block of event 0 at that moment; refuses on demand.
class UndoRecorder final : public UndoPushTarget {
public:
    UndoRecorder() : before_(InstallUndoPushTarget(this)) {}
    ~UndoRecorder() override { InstallUndoPushTarget(before_); }
    UndoPushResult Push(const UndoPushRequest& r) override {
        if (Refuse) return UndoPushResult{false, "undo.tmp", "disk full"};
        Steps.push_back(r.Caption);
        EXPECT_EQ(r.What, UndoPushKind::MusicCreator);
        FirstByteAtPush.push_back(MCSong.Events[0].CtrlData[0]);
        return {};
    }
    void PopUndoStep() override {}
    std::vector<std::string> Steps;
    std::vector<int> FirstByteAtPush;
    bool Refuse = false;

private:
    UndoPushTarget* before_;
};

class HostingTest : public ::testing::Test {
protected:
    void SetUp() override { ResetMusicCreatorSong(); }
    void TearDown() override { ResetMusicCreatorSong(); }
    MCBoxHosting h;
};

TEST_F(HostingTest, ARebuildClaimsElementsFromZeroAndRecordsItsCreatorID) {
    const std::int32_t first = h.BeginRebuild();
    EXPECT_EQ(first, -2147483647);  // one above the new song's counter
    EXPECT_EQ(h.ClaimElement(0), 0);
    EXPECT_EQ(h.ClaimElement(0), 1);
    EXPECT_EQ(h.ClaimElement(4), 0);
    // Code 5 answers its count and claims nothing; codes outside 0..5 claim nothing.
    EXPECT_EQ(h.ClaimElement(5), 0);
    EXPECT_EQ(h.ClaimElement(5), 0);
    EXPECT_EQ(h.ClaimElement(6), -1);
    EXPECT_EQ(h.ClaimElement(-1), -1);
    EXPECT_EQ(h.CtrlCount, (std::array<std::int32_t, 6>{2, 0, 0, 0, 1, 0}));
    EXPECT_EQ(MCSong.CreatorIDTable[0][0], first);
    EXPECT_EQ(MCSong.CreatorIDTable[0][1], first);
    EXPECT_EQ(MCSong.CreatorIDTable[0][2], 0);
    EXPECT_EQ(MCSong.CreatorIDTable[4][0], first);

    // The next rebuild starts its counts again and takes element 0 over: the
    // earlier creator ID no longer owns it, but still owns element 1.
    const std::int32_t second = h.BeginRebuild();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(h.CtrlCount, (std::array<std::int32_t, 6>{}));
    EXPECT_EQ(h.ClaimElement(0), 0);
    EXPECT_TRUE(MCBoxHosting::Owns(0, 0, second));
    EXPECT_FALSE(MCBoxHosting::Owns(0, 0, first));
    EXPECT_TRUE(MCBoxHosting::Owns(0, 1, first));
    EXPECT_FALSE(MCBoxHosting::Owns(0, 99, second));
    EXPECT_FALSE(MCBoxHosting::Owns(5, 0, second));
}

TEST_F(HostingTest, TheSeventhBoxOfAStyleWidensEveryRowToSeventeenElements) {
    const std::int32_t id = h.BeginRebuild();
    h.ClaimElement(3);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(h.ClaimElement(1), i);
    for (const auto& row : MCSong.CreatorIDTable) EXPECT_EQ(row.size(), 6u);
    EXPECT_EQ(h.ClaimElement(1), 6);
    ASSERT_EQ(MCSong.CreatorIDTable.size(), 5u);
    for (const auto& row : MCSong.CreatorIDTable) EXPECT_EQ(row.size(), 17u);
    for (int i = 0; i <= 6; ++i) EXPECT_EQ(MCSong.CreatorIDTable[1][static_cast<std::size_t>(i)], id) << i;
    EXPECT_EQ(MCSong.CreatorIDTable[3][0], id);
    EXPECT_EQ(MCSong.CreatorIDTable[1][7], 0);
    // A new song recreates the table at elements 0..5.
    ResetMusicCreatorSong();
    for (const auto& row : MCSong.CreatorIDTable) EXPECT_EQ(row, std::vector<std::int32_t>(6, 0));
}

TEST_F(HostingTest, ABoxReportCopiesTheBlockAfterTheUndoStepItNames) {
    UndoRecorder undo;
    PutLane(0, 0, 0);
    PutEvent(0, 0, 0.0f, 4.0f, 700).CtrlData[0] = 1;
    PutEvent(1, 0, 4.0f, 4.0f, 701);

    // An empty caption: no step.
    Block b = Filled(7);
    EXPECT_TRUE(MCBoxHosting::CtrlDataChanged(700, b.data(), ""));
    EXPECT_TRUE(undo.Steps.empty());
    EXPECT_EQ(MCSong.Events[0].CtrlData[199], 7);
    EXPECT_EQ(MCSong.Events[0].CtrlData[200], 0) << "the byte after the block is not the box's";
    EXPECT_EQ(MCSong.Events[1].CtrlData[0], 0);

    // A caption: the step holds the block as it was.
    b = Filled(9);
    EXPECT_TRUE(MCBoxHosting::CtrlDataChanged(700, b.data(), "change event pattern"));
    EXPECT_EQ(undo.Steps, (std::vector<std::string>{"change event pattern"}));
    EXPECT_EQ(undo.FirstByteAtPush, (std::vector<int>{7}));
    EXPECT_EQ(MCSong.Events[0].CtrlData[0], 9);

    // A step that cannot be recorded stops the change; an unknown or freed event changes nothing.
    undo.Refuse = true;
    b = Filled(11);
    EXPECT_FALSE(MCBoxHosting::CtrlDataChanged(700, b.data(), "change event fill"));
    EXPECT_EQ(MCSong.Events[0].CtrlData[0], 9);
    undo.Refuse = false;
    EXPECT_FALSE(MCBoxHosting::CtrlDataChanged(999, b.data(), ""));
    MCSong.Events[1].Used = 0;
    EXPECT_FALSE(MCBoxHosting::CtrlDataChanged(701, b.data(), ""));
    EXPECT_EQ(MCSong.Events[1].CtrlData[0], 0);
    EXPECT_EQ(undo.Steps.size(), 1u);
}

TEST_F(HostingTest, AWorkerWorksForTheUsedLaneOfItsEventAndReportsOnlyIntoAUsedRecord) {
    // A freed lane record of the same TrackID comes first: its style is not taken.
    PutLane(0, 3, 0).Used = 0;
    PutLane(1, 3, 4);
    PutEvent(5, 3, 0.0f, 4.0f, 1);
    EXPECT_EQ(h.BeginWorker(5), 4);
    EXPECT_EQ(h.WorkerEventI, 5);
    Block b = Filled(0x42);
    EXPECT_TRUE(h.WorkerDataChanged(b.data()));
    EXPECT_EQ(MCSong.Events[5].CtrlData[0], 0x42);

    struct Case {
        const char* what;
        std::int32_t eventI;
        std::int32_t style;
    };
    MCSong.Channels[1].Used = 0;
    PutEvent(6, 9, 0.0f, 4.0f, 2);
    const Case cases[] = {
        {"the event's only lane is freed", 5, -1},
        {"no lane has the TrackID", 6, -1},
        {"a free record", 7, -1},
        {"past the array", static_cast<std::int32_t>(MCSong.Events.size()) + 3, -1},
        {"none", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(h.BeginWorker(c.eventI), c.style);
        EXPECT_EQ(h.WorkerEventI, c.eventI);
    }
    // The relay copies nothing past the array, into a free record or after the safe call.
    for (const std::int32_t target : {static_cast<std::int32_t>(MCSong.Events.size()) + 3, 7}) {
        h.WorkerEventI = target;
        EXPECT_FALSE(h.WorkerDataChanged(b.data())) << target;
    }
    EXPECT_EQ(MCSong.Events[7].CtrlData[0], 0);
    h.WorkerEventI = 5;
    h.Set_Safe_MCCtrlInternalData_EventI();
    EXPECT_EQ(h.WorkerEventI, -1);
    b = Filled(0x55);
    EXPECT_FALSE(h.WorkerDataChanged(b.data()));
    for (const MCData& e : MCSong.Events) EXPECT_NE(e.CtrlData[0], 0x55);
}

class LayoutTest : public HostingTest {
protected:
    MCCanvasLayout layout;
};

TEST_F(LayoutTest, LanesStackByDisplayOrderWithTheirStylesHeights) {
    PutLane(0, 0, 3, 0, 20);   // bass
    PutLane(1, 1, 0, 0, 10);   // drums
    PutLane(2, 2, 4, 0, 20);   // piano: same order as the bass, later record
    PutLane(3, 3, 1, 0, 255);  // clean guitar, order 255 still placed
    PutLane(4, 4, 7, 0, 0);    // a damaged style: no lane
    PutLane(5, 101, 2, 0, 0);  // a damaged TrackID: no lane
    PutLane(6, 6, 2, 0, 0).Used = 0;
    EXPECT_EQ(layout.View_UpdateTrackLayout(), 150 + 4 + 120 + 4 + 102 + 4 + 120 + 4);
    EXPECT_EQ(layout.TrackTop[1], 0);
    EXPECT_EQ(layout.TrackTop[0], 154);
    EXPECT_EQ(layout.TrackTop[2], 278);
    EXPECT_EQ(layout.TrackTop[3], 384);
    EXPECT_EQ(layout.TrackTop[4], -1);
    EXPECT_EQ(layout.TrackTop[6], -1);
    EXPECT_EQ(layout.PlacedLane(4), -1);
    EXPECT_EQ(layout.PlacedLane(101), -1);
    EXPECT_EQ(layout.PlacedLane(2), 2);

    // At 120 dots per inch: 187.5 and 127.5 go to the even pixel.
    layout.DpiScaleY = 1.25;
    const std::pair<std::int32_t, std::int32_t> heights[] = {{0, 188}, {1, 150}, {2, 150}, {3, 150}, {4, 128}, {9, 128}};
    for (const auto& [style, height] : heights) EXPECT_EQ(layout.GetTrackHeight(style), height) << style;
}

TEST_F(LayoutTest, TheCanvasShowsTheEventsThatOverlapIt) {
    // 24 pixels a beat from beat 8, a canvas 480 pixels (20 beats) wide.
    const MCTimeScale scale{24, 8};
    PutLane(0, 0, 0);
    PutLane(1, 1, 3);
    PutLane(2, 2, 9);  // a damaged style: its events get no box
    layout.View_UpdateTrackLayout();
    struct Case {
        float start, length;
        std::int16_t track;
        bool shown;
        std::int32_t left, width;
    };
    const Case cases[] = {
        {10.5f, 2.0f, 1, true, 60, 48},        // x = 60 for 10.5
        {0.0f, 100.0f, 0, true, -192, 2400},   // wider than the canvas on both sides
        {7.9583333f, 2.0f, 0, true, -1, 48},   // one pixel left of the canvas, right edge inside
        {6.0f, 2.0f, 0, true, -48, 48},        // right edge at 0
        {5.0f, 2.0f, 0, false, 0, 0},          // ends before the canvas
        {28.0f, 1.0f, 0, false, 0, 0},         // starts at the right edge
        {27.9f, 1.0f, 1, true, 478, 24},       // starts just inside
        {10.0f, 4.0f, 2, false, 0, 0},         // no lane
        {10.0f, 4.0f, 5, false, 0, 0},         // no lane with that TrackID
    };
    std::vector<std::int32_t> expectShown;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        PutEvent(i, cases[i].track, cases[i].start, cases[i].length, static_cast<std::int32_t>(i));
        if (cases[i].shown) expectShown.push_back(static_cast<std::int32_t>(i));
    }
    PutEvent(std::size(cases), 0, 10.0f, 4.0f, 99).Used = 0;
    std::vector<MCBoxPlace> boxes;
    layout.VisibleBoxes(scale, 480, boxes);
    std::vector<std::int32_t> shown;
    for (const MCBoxPlace& b : boxes) {
        shown.push_back(b.EventI);
        const Case& c = cases[static_cast<std::size_t>(b.EventI)];
        EXPECT_EQ(b.left, c.left) << b.EventI;
        EXPECT_EQ(b.Width, c.width) << b.EventI;
        EXPECT_EQ(b.top, layout.TrackTop[static_cast<std::size_t>(c.track)]) << b.EventI;
        EXPECT_EQ(b.Height, c.track == 0 ? 150 : 120) << b.EventI;
        EXPECT_EQ(b.DataType, c.track == 0 ? 0 : 3) << b.EventI;
    }
    EXPECT_EQ(shown, expectShown);

    // Without lanes nothing is shown.
    for (MCChannelData& c : MCSong.Channels) c.Used = 0;
    layout.View_UpdateTrackLayout();
    layout.VisibleBoxes(scale, 480, boxes);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace mvr::test::mc_cnv
