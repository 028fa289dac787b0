// Other channels' events drawn behind an events editor's own as outlines: which
// channels an editor overlays, what each outline shows, where the walk over a
// channel's events stops, and how the outlines are reused.

#include <gtest/gtest.h>

#include "editors/events/EventsEditorModel.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"

namespace mvr::test {
namespace {

constexpr std::int32_t kOwn = 10;

class OverlayChannelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobalChannels();
        ASSERT_GE(AddChannel(kOwn, false, -1, true, "own"), 0);
        ed.ChannelID = kOwn;
        ed.Setup = &ChannelObjects[static_cast<std::size_t>(GetChannelIndex(kOwn))].EditorSetup;
        ed.CurZoom = 1.0 / 14.0;  // 14 pixels a beat
        ed.ScrollX = 0;
        ed.ContainerWidth = 698;  // the note area is 700 pixels wide
    }
    void TearDown() override { ResetGlobalChannels(); }

    static ChannelClass& Channel(std::int32_t id, bool audio = false) {
        if (GetChannelIndex(id) < 0) {
            EXPECT_GE(AddChannel(id, audio, -1, true, ""), 0);
        }
        return *ChannelObjects[static_cast<std::size_t>(GetChannelIndex(id))].ChannelClass;
    }
    static std::int32_t Note(std::int32_t id, double start, std::uint8_t note, double length) {
        const NoteData n{note, 100, length};
        return Channel(id).AddNewEvent(EventType_Note, start, &n);
    }
    std::vector<DrawnItem> Outlines() const {
        std::vector<DrawnItem> out;
        for (const DrawnItem& d : ed.Items[DrawnPane::NoteArea])
            if (d.Kind == DrawnKind::Outline) out.push_back(d);
        return out;
    }
    std::vector<std::int32_t> Overlaid() const {
        std::vector<std::int32_t> ids;
        for (const OverlaySlot& s : ed.Setup->Overlays)
            if (s.Used != 0) ids.push_back(s.ChannelID);
        return ids;
    }

    EventsEditorModel ed;
};

TEST_F(OverlayChannelsTest, ANewChannelJoinsTheListOnlyWhenChannelsInUsePerOverlaidChannelReachOneHalf) {
    struct Case {
        const char* what;
        int channelsInUse;                  // the editor's own and the new channel included
        std::vector<std::int32_t> overlaid;  // IDs of deleted channels among them
        bool joins;
    };
    const Case cases[] = {
        {"an editor overlaying nothing", 3, {}, false},
        {"one overlaid channel", 3, {1}, true},
        {"2 in use, 5 overlaid: 0.4", 2, {91, 92, 93, 94, 95}, false},
        {"3 in use, 5 overlaid: 0.6", 3, {91, 92, 93, 94, 95}, true},
        {"2 in use, 4 overlaid: exactly 0.5", 2, {91, 92, 93, 94}, true},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::int32_t added = 50;
        for (int i = 1; i < c.channelsInUse; ++i) Channel(i == c.channelsInUse - 1 ? added : i);
        ASSERT_EQ(CountChannels(), c.channelsInUse) << c.what;
        for (std::int32_t id : c.overlaid) ed.CView_AddChannel(id);

        ed.CView_AddChannel_wCondition(added);
        std::vector<std::int32_t> expected = c.overlaid;
        if (c.joins) expected.push_back(added);
        EXPECT_EQ(Overlaid(), expected) << c.what;
    }
}

TEST_F(OverlayChannelsTest, TheListKeepsEachChannelOnceInTheLowestFreeSlotAndRefusesAHundredAndFirst) {
    ed.CView_AddChannel(5);
    ed.CView_AddChannel(6);
    ed.CView_AddChannel(5);
    EXPECT_EQ(Overlaid(), (std::vector<std::int32_t>{5, 6}));
    ed.CView_RemoveChannel(5);
    ed.CView_AddChannel(7);  // takes slot 0 again
    EXPECT_EQ(Overlaid(), (std::vector<std::int32_t>{7, 6}));
    ed.CView_RemoveChannel(99);  // not in the list: nothing
    EXPECT_EQ(ed.Setup->CView_GetTotalChannels(), 2);

    for (std::int32_t id = 100; ed.Setup->CView_GetTotalChannels() < 100; ++id) ed.CView_AddChannel(id);
    ed.CView_AddChannel(5000);
    EXPECT_EQ(ed.Setup->CView_GetTotalChannels(), 100);
    EXPECT_EQ(Overlaid().back(), 197);
    // With the list full, a new channel is refused whatever the quotient says.
    ed.CView_AddChannel_wCondition(5000);
    EXPECT_EQ(ed.Setup->CView_GetTotalChannels(), 100);
}

TEST_F(OverlayChannelsTest, EachKindOfEventIsOutlinedOnItsRowBehindTheEditorsOwnLabels) {
    Note(1, 2.0, 60, 1.0);
    const QChordData q{.Count = 1, .Length = 2.0, .Notes = {60}};
    Channel(1).AddNewEvent(EventType_QChord, 4.0, &q);
    MCEventData mc{};
    mc.ChordNote = 2;  // D: the row of note 50
    mc.Length = 8.0;
    Channel(1).AddNewEvent(EventType_MCEvent, 6.0, &mc);
    Channel(1).AddNewEvent(EventType_PatchChange, 10.0, std::int32_t{3});
    // An audio channel's clips draw nothing.
    const AudioClipData clip{.Used = -1, .LengthMS = 4000};
    Channel(2, true).AddNewEvent(EventType_AudioClip, 1.0, &clip);
    ed.CView_AddChannel(1);
    ed.CView_AddChannel(2);

    // A reference line, the editor's own label and its shadow are already there.
    for (DrawnKind kind : {DrawnKind::RefLine, DrawnKind::Shadow, DrawnKind::EventLabel}) {
        DrawnItem item;
        item.Kind = kind;
        ed.Items[DrawnPane::NoteArea].push_back(item);
    }
    ed.ScrollX = 7;
    EXPECT_EQ(ed.CView_ShowSelChannels(0), 0);

    // Behind the label and its shadow, over the line.
    std::vector<DrawnKind> kinds;
    for (const DrawnItem& d : ed.Items[DrawnPane::NoteArea]) kinds.push_back(d.Kind);
    const DrawnKind O = DrawnKind::Outline;
    EXPECT_EQ(kinds, (std::vector<DrawnKind>{DrawnKind::RefLine, O, O, O, O, DrawnKind::Shadow,
                                             DrawnKind::EventLabel}));
    using Box = std::array<std::int32_t, 3>;  // left, top, width
    std::vector<Box> boxes;
    for (const DrawnItem& d : Outlines()) {
        boxes.push_back({d.X, d.Y, d.W});
        EXPECT_EQ(d.H, 15);
        EXPECT_EQ(d.Border, (Rgb{124, 146, 175}));
        EXPECT_TRUE(d.Bordered);
        EXPECT_FALSE(d.Opaque);  // an outline only
        EXPECT_EQ(d.Tag, 1);
    }
    // Each outline drawn was sent to the back: the last drawn lies lowest.
    const std::vector<Box> expected = {
        {140 - 7, 0, 7000},             // patch change: 500 beats at the top edge
        {84 - 7, 77 * 18, 112},         // Music Creator event on the row of root + 48
        {56 - 7, 67 * 18 + 8, 28},      // QChord 8 pixels below its first note's row
        {28 - 7, 67 * 18, 14},          // note 60
    };
    EXPECT_EQ(boxes, expected);
}

TEST_F(OverlayChannelsTest, TheOwnChannelAndDeletedChannelsDrawNothing) {
    Note(kOwn, 0.0, 60, 4.0);
    Note(3, 0.0, 60, 4.0);
    ed.CView_AddChannel(kOwn);
    ed.CView_AddChannel(3);
    ed.CView_ShowSelChannels(0);
    ASSERT_EQ(Outlines().size(), 1u);
    EXPECT_EQ(Outlines()[0].Tag, 3);

    // A deleted channel's outlines are hidden everywhere; its ID stays in the list.
    ed.CView_HideEventsFromChannel(3);
    RemoveChannel(3);
    ed.CView_ShowSelChannels(0);
    EXPECT_TRUE(Outlines().empty());
    EXPECT_EQ(Overlaid(), (std::vector<std::int32_t>{kOwn, 3}));
}

TEST_F(OverlayChannelsTest, OnlyEventsReachingIntoTheViewAreOutlinedALongNoteAcrossAllOfIt) {
    ed.ScrollX = 700;  // the view shows pixels 700..1400: beats 50..100
    struct Case {
        const char* what;
        double start, length;
        bool drawn;
    };
    const Case cases[] = {
        {"ends left of the view", 10.0, 39.0, false},
        {"ends on the view's left edge", 10.0, 40.0, true},
        {"starts in the view", 60.0, 1.0, true},
        {"starts on the view's right edge", 100.0, 1.0, true},
        {"starts right of the view", 101.0, 1.0, false},
        {"spans the whole view", 10.0, 200.0, true},
    };
    for (const Case& c : cases) {
        ResetGlobalChannels();
        ASSERT_GE(AddChannel(kOwn, false, -1, true, ""), 0);
        ed.Setup = &ChannelObjects[static_cast<std::size_t>(GetChannelIndex(kOwn))].EditorSetup;
        ed.Items = DrawnPanes{};
        ed.Shape2.assign(1, {});
        Note(4, c.start, 64, c.length);
        ed.CView_AddChannel(4);
        ed.CView_ShowSelChannels(0);
        ASSERT_EQ(Outlines().size(), c.drawn ? 1u : 0u) << c.what;
        if (!c.drawn) continue;
        const DrawnItem d = Outlines()[0];
        EXPECT_EQ(d.X, static_cast<std::int32_t>(c.start * 14) - 700) << c.what;
        EXPECT_EQ(d.W, static_cast<std::int32_t>(c.length * 14)) << c.what;
    }
    // The long note runs from before the view's left edge to past its right edge.
    const DrawnItem wide = Outlines().at(0);
    EXPECT_LT(wide.X, 0);
    EXPECT_GT(wide.X + wide.W, ed.NoteAreaWidth());
}

TEST_F(OverlayChannelsTest, ALongChannelScrolledFarInFindsALongNoteFromItsStartAndFollowsItsChanges) {
    Note(6, 0.0, 40, 2000.0);  // from the song's start across the view
    for (int b = 0; b < 1000; ++b) Note(6, b, 60, 0.5);
    ed.ScrollX = 14 * 500;  // beats 500..550
    ed.CView_AddChannel(6);
    ed.CView_ShowSelChannels(0);
    ASSERT_EQ(Outlines().size(), 52u);  // the long note and the notes at beats 500..550
    EXPECT_EQ(Outlines().back().X, -7000);
    // Redrawn again after the list changed, the new note is there.
    Note(6, 520.25, 70, 1.0);
    ed.CView_ShowSelChannels(0);
    EXPECT_EQ(Outlines().size(), 53u);
    ed.ScrollX = 14 * 990;
    ed.CView_ShowSelChannels(0);
    EXPECT_EQ(Outlines().size(), 11u);  // the long note and beats 990..999
}

TEST_F(OverlayChannelsTest, TheWalkStopsAtTheFirstEventStartingPastTheView) {
    // The list in start order, but for one event moved back and not yet re-sorted:
    // the walk trusts the order and stops at the event past the view.
    Note(5, 1000.0, 60, 1.0);
    const std::int32_t moved = Note(5, 1001.0, 62, 1.0);
    ChannelClass& cc = Channel(5);
    cc.Set_Event_StartTime(cc.GetEvent_ID(moved), 1.0, Const_NoValueD);
    std::vector<double> order;
    cc.ForEachEventInOrder([&](std::int32_t, double start, std::int32_t, std::int32_t, const EventData&) {
        order.push_back(start);
        return true;
    });
    ASSERT_EQ(order, (std::vector<double>{1000.0, 1.0}));
    ed.CView_AddChannel(5);
    ed.CView_ShowSelChannels(0);
    EXPECT_TRUE(Outlines().empty());

    // Re-sorted, the moved event comes first and is drawn; the walk stops after it.
    cc.ReSort_StartTime();
    ed.CView_ShowSelChannels(0);
    ASSERT_EQ(Outlines().size(), 1u);
    EXPECT_EQ(Outlines()[0].X, 14);
}

TEST_F(OverlayChannelsTest, RedrawsReuseHiddenOutlinesAndEachOutlineStillNamesItsChannel) {
    for (int i = 0; i < 3; ++i) Note(1, i * 4.0, 60, 2.0);
    Note(2, 1.0, 40, 1.0);
    ed.CView_AddChannel(1);
    ed.CView_AddChannel(2);
    ed.CView_ShowSelChannels(0);
    EXPECT_EQ(ed.Shape2.size(), 4u);
    EXPECT_EQ(ed.OverlayChannelAt(14 + 1, 87 * 18 + 1), 2);

    // Redrawn in the other order: channel 1 takes channel 2's hidden outline.
    ed.CView_HideEventsFromChannel(2);
    ed.CView_ShowEventsFromChannel(1);
    ed.CView_ShowEventsFromChannel(2);
    ed.CView_ShowSelChannels(0);
    ed.CView_ShowSelChannels(0);
    EXPECT_EQ(ed.Shape2.size(), 4u);  // no outline made for a redraw
    EXPECT_EQ(Outlines().size(), 4u);
    EXPECT_EQ(ed.OverlayChannelAt(14 + 1, 87 * 18 + 1), 2);
    EXPECT_EQ(ed.OverlayChannelAt(4 * 14 + 1, 67 * 18 + 14), 1);
    EXPECT_EQ(ed.OverlayChannelAt(3 * 14 + 1, 67 * 18 + 1), -1);  // between two notes

    // A changed overlaid channel is redrawn; a channel not overlaid is left alone.
    Note(1, 20.0, 60, 1.0);
    Note(6, 0.0, 60, 1.0);
    ed.CView_UpdateChannel(6);
    EXPECT_EQ(Outlines().size(), 4u);
    ed.CView_UpdateChannel(1);
    EXPECT_EQ(Outlines().size(), 5u);
    EXPECT_EQ(ed.Shape2.size(), 5u);

    // The chooser's answer: every outline hidden and the list made anew.
    ed.CView_SetChannels({6, 2});
    EXPECT_EQ(Overlaid(), (std::vector<std::int32_t>{6, 2}));
    ed.CView_ShowSelChannels(0);
    std::vector<std::int32_t> tags;
    for (const DrawnItem& d : Outlines()) tags.push_back(d.Tag);
    EXPECT_EQ(tags, (std::vector<std::int32_t>{2, 6}));
}

TEST_F(OverlayChannelsTest, AnotherEditorsZoomAndScrollPositionsAreTakenOver) {
    ed.HScroll1.Max = 5000;
    ed.VScroll1.Max = 2000;
    ed.CView_ShowEvEditor(1.0 / 28.0, 1234, 800);
    EXPECT_DOUBLE_EQ(ed.CurZoom, 1.0 / 28.0);
    EXPECT_EQ(ed.HScroll1.Value, 1234);
    EXPECT_EQ(ed.VScroll1.Value, 800);
}

}  // namespace
}  // namespace mvr::test
