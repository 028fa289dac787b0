// The events editor's view records and what it draws of them: the record of
// each kind of event, free slots and growth, the labels' geometry, captions,
// colours and shadows, what counts as in view, the scroll ranges, the first
// resize and the resize redraw, the play line outside and during a run (page
// turns, marker-only passes, the end of a run), the recording-area markers and
// the note reference lines.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "editors/events/EventsEditorModel.h"
#include "input/NotesStuff.h"
#include "model/ChannelClass.h"
#include "model/ChannelClassTestAccess.h"
#include "model/ModelGlobals.h"

using namespace mvr;

namespace {

// The editor with its own clock and a count of full redraws.
struct TestEditor : EventsEditorModel {
    std::int32_t now = 1000;
    int redraws = 0;
    std::int32_t TickMs() const override { return now; }
    void Update_View() override {
        ++redraws;
        EventsEditorModel::Update_View();
    }
};

class EventsEditorViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitNoteNames();
        InitChordTypes();
        Global_Notation = 0;
        Global_EVEd_View_NoteNumbers = 0;
        Global_EVEd_View_Always_NoteReference = 0;
        ResetModelGlobals();
        ed = std::make_unique<TestEditor>();
        ed->CC = &cc;
        ed->Setup = &setup;
        // A note area of 702 pixels: the container is 700 wide.
        ed->Resize(717, 500);
    }
    void TearDown() override {
        Global_EVEd_View_NoteNumbers = 0;
        Global_EVEd_View_Always_NoteReference = 0;
        ResetModelGlobals();
    }

    std::int32_t Note(double start, int note, double length, int velocity = 100) {
        NoteData n;
        n.Note = static_cast<std::uint8_t>(note);
        n.Velocity = static_cast<std::uint8_t>(velocity);
        n.Length = length;
        return cc.AddNewEvent(EventType_Note, start, &n);
    }
    std::int32_t QChord(double start, int firstNote, const std::string& name, double length, int volume) {
        QChordData q;
        q.Count = 3;
        q.SetNameText(name);
        q.Notes = {static_cast<std::uint8_t>(firstNote), static_cast<std::uint8_t>(firstNote + 4),
                   static_cast<std::uint8_t>(firstNote + 7), 0, 0, 0};
        q.Length = length;
        q.Volume = static_cast<std::uint8_t>(volume);
        return cc.AddNewEvent(EventType_QChord, start, &q);
    }
    std::int32_t MCEvent(double start, int root, int type, int style, double length) {
        MCEventData m;
        m.ChordNote = static_cast<std::uint8_t>(root);
        m.ChordType = static_cast<std::uint8_t>(type);
        m.Style = static_cast<std::uint8_t>(style);
        m.Length = length;
        return cc.AddNewEvent(EventType_MCEvent, start, &m);
    }
    std::int32_t AudioClip(double start) {
        AudioClipData a;
        a.LengthMS = 1000;
        return cc.AddNewEvent(EventType_AudioClip, start, &a);
    }

    // The event labels and shadows of the note area, in stacking order.
    std::vector<DrawnItem> Listed(DrawnKind kind) const {
        std::vector<DrawnItem> out;
        for (const DrawnItem& it : ed->Items[DrawnPane::NoteArea])
            if (it.Kind == kind) out.push_back(it);
        return out;
    }
    const DrawnItem* LabelOf(std::int32_t record) const {
        for (const DrawnItem& it : ed->Items[DrawnPane::NoteArea])
            if (it.Kind == DrawnKind::EventLabel && it.Tag == record) return &it;
        return nullptr;
    }
    // A time at a whole song pixel of the current zoom.
    double AtPixel(double px) const { return px * ed->CurZoom; }
    void Load() {
        ed->LoadData_From_ChannelClass();
        ed->Update_View();
    }

    ChannelClass cc;
    EventsEditorSetup setup;
    std::unique_ptr<TestEditor> ed;
};

// ---- View records ------------------------------------------------------------------

TEST_F(EventsEditorViewTest, EachKindOfEventGetsItsRowCaptionLengthAndColour) {
    struct Case {
        const char* what;
        std::function<std::int32_t()> add;
        bool noteNumbers;
        std::int16_t top;
        double length;
        std::string caption;
        Rgb colour;
        std::int16_t editable;  // CanResize and CanChangeNote
    };
    const Case cases[] = {
        {"note", [&] { return Note(1.0, 60, 2.0, 100); }, false, 1206, 2.0, "C4 Vol: 100", {255, 192, 255}, -1},
        {"note, numbers on", [&] { return Note(1.0, 60, 2.0, 100); }, true, 1206, 2.0, "C4 (N: 60) Vol: 100",
         {255, 192, 255}, -1},
        {"QChord", [&] { return QChord(1.0, 60, "C", 3.0, 90); }, false, 1214, 3.0, "C (4)  Vol: 90",
         {192, 255, 255}, -1},
        {"Music Creator bass", [&] { return MCEvent(1.0, 0, 1, 3, 4.0); }, false, 1422, 4.0, "C", {192, 255, 192},
         -1},
        {"Music Creator chords", [&] { return MCEvent(1.0, 0, 1, 1, 4.0); }, false, 1422, 4.0, "Cm",
         {192, 255, 192}, -1},
        {"Music Creator guitar", [&] { return MCEvent(1.0, 9, 1, 2, 4.0); }, false, (127 - 57) * 18, 4.0, "A",
         {192, 255, 192}, -1},
        // A damaged project: root 13 shows as C#, type 200 adds no symbol.
        {"Music Creator, damaged", [&] { return MCEvent(1.0, 13, 200, 1, 4.0); }, false, (127 - 49) * 18, 4.0, "C#",
         {192, 255, 192}, -1},
        {"patch change", [&] { return cc.AddNewEvent(EventType_PatchChange, 1.0, std::int32_t{33}); }, false, -1,
         500.0, "Set Patch : 33", {192, 192, 255}, 0},
        {"data block",
         [&] {
             BlockPayload p{};
             const std::int32_t i = cc.AddNewEvent(EventType_Block, 1.0, &p);
             ChannelClassTestAccess::SetBlockName(cc, i, "Reverb hall");
             return i;
         },
         false, -1, 500.0, "Set FX: Reverb hall", {0, 192, 192}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cc = ChannelClass();
        Global_EVEd_View_NoteNumbers = c.noteNumbers ? 1 : 0;
        const std::int32_t slot = c.add();
        Load();
        ASSERT_EQ(ed->ViewRecords.UsedCount(), 1);
        const EventViewRecord& r = ed->ViewRecords[0];
        EXPECT_EQ(r.EventID, cc.GetEvent_ID(slot));
        EXPECT_DOUBLE_EQ(r.StartTime, 1.0);
        EXPECT_EQ(r.Top, c.top);
        EXPECT_DOUBLE_EQ(r.Length, c.length);
        EXPECT_EQ(r.Caption, c.caption);
        EXPECT_EQ(r.CanResize, c.editable);
        EXPECT_EQ(r.CanChangeNote, c.editable);
        EXPECT_EQ(r.Selected, 0);
        const DrawnItem* label = LabelOf(0);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Fill, c.colour);
        // Markers without a row lie at the top edge.
        EXPECT_EQ(label->Y, std::max<std::int32_t>(c.top, 0));
        EXPECT_EQ(label->Tooltip, c.caption);
    }
}

TEST_F(EventsEditorViewTest, AnAudioClipLeavesAFreeSlotThatTheNextAddedEventTakes) {
    Note(1.0, 60, 1.0);
    AudioClip(2.0);
    Note(3.0, 62, 1.0);
    Load();
    EXPECT_EQ(ed->ViewRecords.UsedCount(), 2);
    EXPECT_EQ(ed->ViewRecords[1].Used, 0);
    EXPECT_EQ(LabelOf(1), nullptr);

    // The dispatcher passes the new event's index and whether to select it.
    const std::int32_t added = Note(5.0, 70, 1.0, 80);
    ed->AddEvent(0, added, false, true);
    const EventViewRecord& r = ed->ViewRecords[1];
    EXPECT_EQ(r.Used, -1);
    EXPECT_EQ(r.EventID, cc.GetEvent_ID(added));
    EXPECT_EQ(r.Selected, -1);
    const DrawnItem* label = LabelOf(1);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Fill, (Rgb{255, 255, 255}));
    EXPECT_EQ(label->X, 70);
    // Added on top of the others, its shadow under every label.
    EXPECT_EQ(ed->Items[DrawnPane::NoteArea].back().Tag, 1);
    const auto& list = ed->Items[DrawnPane::NoteArea];
    std::size_t lastShadow = 0, firstLabel = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].Kind == DrawnKind::Shadow) lastShadow = i;
        if (list[i].Kind == DrawnKind::EventLabel) firstLabel = std::min(firstLabel, i);
    }
    EXPECT_LT(lastShadow, firstLabel);
    EXPECT_EQ(ed->LabelsUsed, 3);
}

TEST_F(EventsEditorViewTest, AddEventByIDFindsTheEventAndAnUnknownIDChangesNothing) {
    const std::int32_t slot = Note(1.0, 60, 1.0);
    Load();
    ed->ViewRecords.Free(0);
    ed->AddEvent(cc.GetEvent_ID(slot) + 99, -1, false, false);
    EXPECT_EQ(ed->ViewRecords.UsedCount(), 0);
    ed->AddEvent(cc.GetEvent_ID(slot), -1, false, false);
    EXPECT_EQ(ed->ViewRecords.FindByID(cc.GetEvent_ID(slot)), 0);
    EXPECT_EQ(ed->ViewRecords[0].Selected, 0);

    // An event of the take being recorded is read from the recording buffer.
    NoteData n;
    n.Note = 72;
    n.Velocity = 64;
    n.Length = 0.5;
    const std::int32_t recorded = cc.AddNewEvent_RecMode(EventType_Note, 3.0, &n);
    ed->AddEvent(0, recorded, true, false);
    const std::int32_t i = ed->ViewRecords.FindByID(cc.GetEvent_ID(slot)) == 0 ? 1 : 0;
    EXPECT_EQ(ed->ViewRecords[i].Used, -1);
    EXPECT_DOUBLE_EQ(ed->ViewRecords[i].StartTime, 3.0);
    EXPECT_EQ(ed->ViewRecords[i].Caption, "C5 Vol: 64");
    EXPECT_EQ(ed->ViewRecords[i].Top, (127 - 72) * 18);
    EXPECT_EQ(LabelOf(i)->X, 42);
}

TEST_F(EventsEditorViewTest, AHundredAndFiftyEventsAllGetRecordsInStartOrder) {
    std::vector<std::int32_t> ids;
    for (int i = 149; i >= 0; --i) ids.push_back(cc.GetEvent_ID(Note(i * 0.5, 40 + i % 50, 0.5)));
    Load();
    ASSERT_EQ(ed->ViewRecords.UsedCount(), 150);
    ASSERT_GE(ed->ViewRecords.Size(), 150);
    for (std::int32_t i = 0; i < 150; ++i) {
        EXPECT_DOUBLE_EQ(ed->ViewRecords[i].StartTime, i * 0.5);
        EXPECT_EQ(ed->ViewRecords.FindByID(ids[static_cast<std::size_t>(149 - i)]), i);
    }
    // A second load builds the same records again.
    Load();
    EXPECT_EQ(ed->ViewRecords.UsedCount(), 150);
}

TEST_F(EventsEditorViewTest, AnEmptyChannelDrawsNothingAndHasNoRange) {
    Load();
    EXPECT_EQ(ed->ViewRecords.UsedCount(), 0);
    EXPECT_TRUE(Listed(DrawnKind::EventLabel).empty());
    EXPECT_FALSE(ed->HScroll1.Enabled);
    EXPECT_EQ(ed->ScrollX, 0);
}

// ---- Labels --------------------------------------------------------------------------

TEST_F(EventsEditorViewTest, ALabelLiesAtItsTimeWithItsShadowFourPixelsRightAndBelow) {
    Note(2.0, 60, 1.0);
    Load();
    const DrawnItem* label = LabelOf(0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->X, 28);
    EXPECT_EQ(label->W, 14);
    EXPECT_EQ(label->Y, 1206);
    EXPECT_EQ(label->H, 15);
    EXPECT_EQ(label->Font, DrawnFont::Label);
    const auto shadows = Listed(DrawnKind::Shadow);
    ASSERT_EQ(shadows.size(), 1u);
    EXPECT_EQ(shadows[0].X, 32);
    EXPECT_EQ(shadows[0].Y, 1210);
    EXPECT_EQ(shadows[0].W, 14);
    EXPECT_EQ(shadows[0].Fill, (Rgb{192, 192, 192}));
    EXPECT_EQ(shadows[0].Border, (Rgb{160, 160, 160}));

    // Scrolled, the label moves left by the scroll; without shadows none is listed.
    ed->ScrollX = 10;
    ed->Use_Shadows = 0;
    ed->Update_View();
    EXPECT_EQ(LabelOf(0)->X, 18);
    EXPECT_TRUE(Listed(DrawnKind::Shadow).empty());
}

TEST_F(EventsEditorViewTest, WhatLiesInViewIncludesBothEdges) {
    // The note area is 702 pixels wide; the view starts at pixel 1000.
    struct Case {
        const char* what;
        double fromPx, toPx;
        bool shown;
    };
    const Case cases[] = {
        {"ends exactly at the left edge", 900, 1000, true},
        {"ends a pixel left of the view", 900, 999, false},
        {"starts exactly at the right edge", 1702, 1800, true},
        {"starts a pixel right of the view", 1703, 1800, false},
        {"spans the view", 500, 3000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cc = ChannelClass();
        Note(AtPixel(c.fromPx), 60, AtPixel(c.toPx) - AtPixel(c.fromPx));
        Note(AtPixel(5000), 61, 1.0);  // gives the range room to scroll
        ed->LoadData_From_ChannelClass();
        ed->ScrollX = 1000;
        ed->Update_View();
        EXPECT_EQ(LabelOf(0) != nullptr, c.shown);
        if (c.shown) {
            EXPECT_EQ(LabelOf(0)->X, static_cast<std::int32_t>(c.fromPx) - 1000);
        }
        EXPECT_EQ(ed->LabelsUsed, c.shown ? 1 : 0);
    }
}

TEST_F(EventsEditorViewTest, AFarScrolledViewOfALongChannelListsExactlyTheRecordsInViewAfterEveryChange) {
    // Short notes every half beat, a patch change (500 beats long) and a note of 300 beats.
    for (int k = 0; k < 4000; ++k) Note(k * 0.5, 40 + k % 40, 0.25 + (k % 7) * 0.5);
    cc.AddNewEvent(EventType_PatchChange, 100.0, std::int32_t{3});
    Note(50.0, 90, 300.0);
    ed->LoadData_From_ChannelClass();
    // Every used record MakeEventLabel shows, in index order.
    const auto expected = [&] {
        std::vector<std::int32_t> tags;
        DrawnItem label, shadow;
        ed->ViewRecords.ForEachUsed([&](std::int32_t i, const EventViewRecord&) {
            if (ed->MakeEventLabel(i, label, shadow)) tags.push_back(i);
        });
        return tags;
    };
    const auto listed = [&] {
        std::vector<std::int32_t> tags;
        for (const DrawnItem& it : Listed(DrawnKind::EventLabel)) tags.push_back(it.Tag);
        return tags;
    };
    for (const std::int32_t x : {0, 1400, 4200, 8393, 27000}) {
        SCOPED_TRACE(x);
        ed->ScrollX = x;
        ed->Update_View();
        EXPECT_EQ(listed(), expected());
        EXPECT_FALSE(listed().empty());
    }
    // A record moved into the view, one resized across it and one freed.
    ed->ViewRecords.Edit(5).StartTime = 27000 * ed->CurZoom + 3.0;
    ed->ViewRecords.Edit(7).Length = 2000.0;
    ed->ViewRecords.Free(ed->ViewRecords.FindByID(cc.GetEvent_ID(cc.FirstEventI)));
    ed->Update_View();
    const std::vector<std::int32_t> now = listed();
    EXPECT_EQ(now, expected());
    EXPECT_NE(std::find(now.begin(), now.end(), 5), now.end());
    EXPECT_NE(std::find(now.begin(), now.end(), 7), now.end());
}

TEST_F(EventsEditorViewTest, ACaptionShowsOnlyAboveSixteenPixelsAndASelectedLabelIsWhite) {
    Note(1.0, 60, AtPixel(16));
    Note(1.0, 62, AtPixel(17));
    Load();
    EXPECT_EQ(LabelOf(0)->W, 16);
    EXPECT_EQ(LabelOf(0)->Caption, "");
    EXPECT_EQ(LabelOf(0)->Tooltip, "C4 Vol: 100");
    EXPECT_EQ(LabelOf(1)->W, 17);
    EXPECT_EQ(LabelOf(1)->Caption, "D4 Vol: 100");

    ed->ViewRecords.Edit(1).Selected = -1;
    ed->Update_View();
    EXPECT_EQ(LabelOf(0)->Fill, (Rgb{255, 192, 255}));
    EXPECT_EQ(LabelOf(1)->Fill, (Rgb{255, 255, 255}));
}

TEST_F(EventsEditorViewTest, LabelsAreRedrawnUnderTheDragOutlinesAndOverEveryShadow) {
    Note(1.0, 60, 1.0);
    Note(1.5, 60, 1.0);
    DrawnItem outline;
    outline.Kind = DrawnKind::MoveShape;
    ed->Items[DrawnPane::NoteArea].push_back(outline);
    Load();
    ed->AddEvent(0, Note(1.2, 60, 1.0), false, false);
    // The grid, tempo, mark and reference lines lie under all of these; the order among these is what counts.
    std::vector<DrawnKind> order;
    const auto readOrder = [&] {
        order.clear();
        for (const DrawnItem& it : ed->Items[DrawnPane::NoteArea])
            if (it.Kind == DrawnKind::Shadow || it.Kind == DrawnKind::EventLabel || it.Kind == DrawnKind::MoveShape)
                order.push_back(it.Kind);
    };
    readOrder();
    const std::vector<DrawnKind> expected = {DrawnKind::Shadow,     DrawnKind::Shadow,     DrawnKind::Shadow,
                                             DrawnKind::EventLabel, DrawnKind::EventLabel, DrawnKind::EventLabel,
                                             DrawnKind::MoveShape};
    EXPECT_EQ(order, expected);
    ed->Update_View();
    readOrder();
    EXPECT_EQ(order, expected);
    // Under every shadow and label: the bar lines.
    const DrawnList& all = ed->Items[DrawnPane::NoteArea];
    const auto firstShadow = std::find_if(all.begin(), all.end(), [](const DrawnItem& it) { return it.Kind == DrawnKind::Shadow; });
    EXPECT_TRUE(std::none_of(firstShadow, all.end(), [](const DrawnItem& it) { return it.Kind == DrawnKind::BarLine; }));
    // In record order: the one added last took the next free slot.
    EXPECT_EQ(Listed(DrawnKind::EventLabel)[2].Tag, 2);
}

TEST_F(EventsEditorViewTest, ARedrawDuringADragKeepsTheDraggedLabel) {
    Note(1.0, 60, 1.0);
    Note(2.0, 62, 1.0);
    Load();
    const DrawnItem before = *LabelOf(1);
    // The records change under the drag (another sender's edit).
    ed->ViewRecords.Edit(0).StartTime = 3.0;
    ed->ViewRecords.Edit(1).StartTime = 6.0;
    ed->DragLabelIndex = 1;
    ed->Update_View();
    EXPECT_EQ(LabelOf(0)->X, 42);
    ASSERT_EQ(Listed(DrawnKind::EventLabel).size(), 2u);
    EXPECT_EQ(LabelOf(1)->X, before.X);
    EXPECT_EQ(Listed(DrawnKind::Shadow).size(), 2u);
    // Once the drag ends, the label follows its record again.
    ed->DragLabelIndex = -1;
    ed->Update_View();
    EXPECT_EQ(LabelOf(1)->X, 84);
}

// ---- Scroll ranges and layout ------------------------------------------------------

TEST_F(EventsEditorViewTest, TheHorizontalRangeFollowsTheLastEventOrTheSongEnd) {
    // The note area is 140 pixels wide: beats 0..10 fill it within a pixel.
    ed->Resize(155, 500);
    ASSERT_EQ(ed->NoteAreaWidth(), 140);
    Note(0.0, 60, 9.5);
    Load();
    EXPECT_FALSE(ed->HScroll1.Enabled);
    EXPECT_EQ(ed->HScroll1.Value, 0);
    cc = ChannelClass();
    Note(0.0, 60, 10.0);
    ed->LoadData_From_ChannelClass();
    EXPECT_TRUE(ed->HScroll1.Enabled);
    EXPECT_EQ(ed->HScroll1.Max, 14);

    // The song end, whatever the channel holds.
    ed->Use_Global_Song_MaxLength = true;
    SongEndTime = 9.9;
    ed->Update_HScrollBar();
    EXPECT_FALSE(ed->HScroll1.Enabled);
    EXPECT_EQ(ed->ScrollX, 0);
    SongEndTime = 30.2;
    ed->Update_HScrollBar();
    EXPECT_TRUE(ed->HScroll1.Enabled);
    EXPECT_EQ(ed->HScroll1.Max, 31 * 14 - 140);
    // A run locks it: nothing changes until it is unlocked.
    ed->Disable_H_Scrollbar();
    SongEndTime = 60.0;
    ed->Update_HScrollBar();
    EXPECT_FALSE(ed->HScroll1.Enabled);
    EXPECT_EQ(ed->HScroll1.Max, 31 * 14 - 140);
    ed->Enable_h_Scrollbar();
    EXPECT_TRUE(ed->HScroll1.Enabled);
    EXPECT_EQ(ed->HScroll1.Max, 61 * 14 - 140);
}

TEST_F(EventsEditorViewTest, TheRangeFollowsAddedEventsAndEveryOtherChangeOfTheRecords) {
    ed->Resize(155, 500);  // a note area of 140 pixels
    Note(0.0, 60, 10.0);
    Load();
    EXPECT_EQ(ed->HScroll1.Max, 14);
    const std::int32_t lateSlot = Note(15.0, 60, 5.0);
    ed->AddEvent(0, lateSlot, false, false);
    EXPECT_EQ(ed->HScroll1.Max, 21 * 14 - 140);
    ed->AddEvent(0, Note(2.0, 60, 1.0), false, false);
    EXPECT_EQ(ed->HScroll1.Max, 21 * 14 - 140);
    // A notification shortens the last event: the next update sees it.
    const std::int32_t last = ed->ViewRecords.FindByID(cc.GetEvent_ID(lateSlot));
    ASSERT_GE(last, 0);
    ed->ViewRecords.Edit(last).Length = 1.0;
    ed->Update_HScrollBar();
    EXPECT_EQ(ed->HScroll1.Max, 17 * 14 - 140);
    ed->ViewRecords.Free(last);
    ed->Update_HScrollBar();
    EXPECT_EQ(ed->HScroll1.Max, 14);
    EXPECT_EQ(ed->HScroll1.Value, 0);
}

TEST_F(EventsEditorViewTest, TheFirstResizeCentresTheKeyboardAndLaterOnesKeepThePlace) {
    ed = std::make_unique<TestEditor>();
    ed->Resize(600, 401);  // container 360 high
    EXPECT_EQ(ed->ContainerHeight, 360);
    EXPECT_EQ(ed->ContainerWidth, 583);
    EXPECT_TRUE(ed->VScroll1.Enabled);
    EXPECT_EQ(ed->VScroll1.Max, 360 - 2304);
    EXPECT_EQ(ed->VScroll1.Value, (360 - 2304) / 2);
    EXPECT_EQ(ed->NoteAreaTop, (360 - 2304) / 2);
    ed->VScroll1.Value = -100;
    ed->VScroll1_Change();
    EXPECT_EQ(ed->NoteAreaTop, -100);
    ed->Resize(800, 601);
    EXPECT_EQ(ed->VScroll1.Value, -100);
    // A container taller than the note area leaves nothing to scroll.
    ed->Resize(800, 2400);
    EXPECT_FALSE(ed->VScroll1.Enabled);
    EXPECT_EQ(ed->NoteAreaTop, 0);
    // Below 100 pixels the control counts as 100.
    ed->Resize(40, 30);
    EXPECT_EQ(ed->ContainerWidth, 83);
    EXPECT_EQ(ed->ContainerHeight, 59);
}

TEST_F(EventsEditorViewTest, ASeriesOfResizesRedrawsOnceHalfASecondAfterTheLast) {
    ed->ResizeTimerTick();
    const int before = ed->redraws;
    ed->now = 2000;
    ed->Resize(800, 500);
    ed->now = 2400;
    ed->ResizeTimerTick();
    ed->Resize(900, 500);
    ed->now = 2900;
    ed->ResizeTimerTick();  // exactly 500 ms: not yet
    EXPECT_EQ(ed->redraws, before);
    ed->now = 2901;
    ed->ResizeTimerTick();
    EXPECT_EQ(ed->redraws, before + 1);
    ed->now = 4000;
    ed->ResizeTimerTick();
    EXPECT_EQ(ed->redraws, before + 1);
    // Told to skip, a resize schedules nothing.
    ed->SkipResizeRedraw = true;
    ed->Resize(700, 500);
    ed->now = 9000;
    ed->ResizeTimerTick();
    EXPECT_EQ(ed->redraws, before + 1);
}

// ---- Markers and the play line -------------------------------------------------------

TEST_F(EventsEditorViewTest, ThePlayLineShowsTheSongPositionOutsideARun) {
    ed->PlayPos_Set(4.0);
    EXPECT_TRUE(ed->TimePosLine.Visible);
    EXPECT_EQ(ed->TimePosLine.X, 56);
    ed->PlayPos_Set(AtPixel(701));  // past the container's 700 pixels
    EXPECT_FALSE(ed->TimePosLine.Visible);
    ed->PlayPos_Set(AtPixel(700));
    EXPECT_TRUE(ed->TimePosLine.Visible);

    // During a run only the position is kept; the redraw after the run shows it.
    ed->TimePos_SetStartTime(0.0, false, false);
    ed->TimePos_SetCurTime(1.0, false, false);
    ed->PlayPos_Set(2.0);
    EXPECT_EQ(ed->TimePosLine.X, 14);
    EXPECT_DOUBLE_EQ(ed->SongPos, 2.0);
    ed->TimePos_End();
    EXPECT_FALSE(ed->TimePosActive);
    EXPECT_TRUE(ed->TimePosLine.Visible);
    EXPECT_EQ(ed->TimePosLine.X, 28);
    ed->PlayPos_Set(3.0);
    EXPECT_EQ(ed->TimePosLine.X, 42);
}

TEST_F(EventsEditorViewTest, TheRecordingAreaMarkersShowWhereTheyLieInView) {
    ed->Rec_StartTime = 2.0;
    ed->Rec_EndTime = -1.0;
    ed->Update_View();
    EXPECT_TRUE(ed->RecStartTimeShape.Visible);
    EXPECT_EQ(ed->RecStartTimeShape.X, 28);
    EXPECT_FALSE(ed->RecEndTimeShape.Visible);
    ed->Rec_EndTime = AtPixel(700);
    ed->Update_View();
    EXPECT_TRUE(ed->RecEndTimeShape.Visible);
    EXPECT_EQ(ed->RecEndTimeShape.X, 700);
    ed->Rec_EndTime = AtPixel(701);
    ed->Update_View();
    EXPECT_FALSE(ed->RecEndTimeShape.Visible);
}

TEST_F(EventsEditorViewTest, WithoutScrollingTheLineWaitsAtTheSongStartThenFollows) {
    ed->ScrollX = 0;
    ed->TimePos_SetStartTime(8.0, false, false);
    EXPECT_TRUE(ed->TimePosLine.Visible);
    EXPECT_EQ(ed->TimePosLine.X, 0);
    EXPECT_DOUBLE_EQ(ed->PlayScrollOrigin, -1.0);
    EXPECT_FALSE(ed->TimePos_SetCurTime(8.0, false, false));
    EXPECT_EQ(ed->TimePosLine.X, 112);
    EXPECT_FALSE(ed->TimePos_SetCurTime(AtPixel(800), false, false));
    EXPECT_FALSE(ed->TimePosLine.Visible);
    EXPECT_EQ(ed->ScrollX, 0);
}

class EventsEditorRunTest : public EventsEditorViewTest {
protected:
    void SetUp() override {
        EventsEditorViewTest::SetUp();
        Note(0.0, 60, 400.0);  // a range of 5600 pixels
        Load();
        page = ed->ContainerWidth - 50;
        ASSERT_EQ(page, 650);
    }
    std::int32_t page = 0;
};

TEST_F(EventsEditorRunTest, DuringARunTheViewTurnsExactlyAPageAtATime) {
    ed->TimePos_SetStartTime(0.0, true, false);
    EXPECT_TRUE(ed->TimePosLine.Visible);
    EXPECT_DOUBLE_EQ(ed->PlayScrollOrigin, 0.0);
    // The first position of the editor's life redraws once even without a turn.
    const int before = ed->redraws;
    EXPECT_TRUE(ed->TimePos_SetCurTime(AtPixel(10), true, false));
    EXPECT_EQ(ed->redraws, before + 1);
    EXPECT_FALSE(ed->TimePos_SetCurTime(AtPixel(page - 1), true, false));
    EXPECT_EQ(ed->ScrollX, 0);
    EXPECT_EQ(ed->TimePosLine.X, page - 1);
    EXPECT_TRUE(ed->TimePos_SetCurTime(AtPixel(page), true, false));
    EXPECT_EQ(ed->ScrollX, page);
    EXPECT_EQ(ed->TimePosLine.X, 0);
    EXPECT_EQ(ed->redraws, before + 2);
    // The scroll bar is brought back in step only at the end.
    EXPECT_EQ(ed->HScroll1.Value, 0);
    EXPECT_TRUE(ed->TimePos_SetCurTime(AtPixel(2 * page + 5), true, false));
    EXPECT_EQ(ed->ScrollX, 2 * page);
    EXPECT_EQ(ed->TimePosLine.X, 5);
    // The labels were drawn for the page shown.
    EXPECT_EQ(LabelOf(0)->X, -2 * page);
}

TEST_F(EventsEditorRunTest, AMarkerOnlyPassWithATurnDueChangesNothing) {
    ed->TimePos_SetStartTime(0.0, true, false);
    ed->TimePos_SetCurTime(AtPixel(100), true, false);
    const int before = ed->redraws;
    EXPECT_FALSE(ed->TimePos_SetCurTime(AtPixel(page + 20), true, true));
    EXPECT_EQ(ed->ScrollX, 0);
    EXPECT_EQ(ed->TimePosLine.X, 100);
    EXPECT_EQ(ed->redraws, before);
    // Without a turn the line moves, and nothing is redrawn.
    EXPECT_FALSE(ed->TimePos_SetCurTime(AtPixel(200), true, true));
    EXPECT_EQ(ed->TimePosLine.X, 200);
    EXPECT_EQ(ed->redraws, before);
}

TEST_F(EventsEditorRunTest, AStartOutsideTheViewScrollsToItAndTheRunCountsPagesFromThere) {
    ed->TimePos_SetStartTime(100.0, true, false);
    EXPECT_EQ(ed->ScrollX, 1400);
    EXPECT_EQ(ed->TimePosLine.X, 0);
    EXPECT_DOUBLE_EQ(ed->PlayScrollOrigin, 1400 * ed->CurZoom);
    ed->TimePos_SetCurTime(AtPixel(1400 + page + 3), true, false);
    EXPECT_EQ(ed->ScrollX, 1400 + page);
    EXPECT_EQ(ed->TimePosLine.X, 3);
}

TEST_F(EventsEditorRunTest, TheEndOfARunJumpsBackOnlyWhenAskedAndStaysInTheRange) {
    struct Case {
        const char* what;
        std::int32_t startX;
        bool jumpBack;
        std::int32_t endX;
    };
    const std::int32_t max = 5600 + 14 - 702;  // beats 0..401 over the note area
    const Case cases[] = {
        {"back to the start", 1400, true, 1400},
        {"stays on the last page", 1400, false, 1400 + 3 * 650},
        {"back, limited to the range", 5500, true, max},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ed->HScroll1.Value = 0;
        ed->HScroll1_Change();
        ed->TimePos_SetStartTime(AtPixel(c.startX), true, c.jumpBack);
        ed->Disable_H_Scrollbar();
        ASSERT_EQ(ed->ScrollX, c.startX);
        ed->TimePos_SetCurTime(AtPixel(c.startX + 3 * page + 10), true, false);
        ed->TimePos_End();
        ed->Enable_h_Scrollbar();
        EXPECT_EQ(ed->HScroll1.Max, max);
        EXPECT_EQ(ed->HScroll1.Value, std::min(c.endX, max));
        EXPECT_EQ(ed->ScrollX, std::min(c.endX, max));
        EXPECT_EQ(ed->TimePosActive, 0);
    }
}

// ---- Reference lines -----------------------------------------------------------------

TEST_F(EventsEditorViewTest, TheReferenceLinesLieUnderTheLabelsAndStayWhenAlwaysShown) {
    Note(1.0, 60, 1.0);
    Load();
    ed->Show_RefLines();
    const auto lines = Listed(DrawnKind::RefLine);
    const auto captions = Listed(DrawnKind::RefLabel);
    ASSERT_EQ(lines.size(), 128u);
    ASSERT_EQ(captions.size(), 128u);
    EXPECT_EQ(lines[67].Y, 67 * 18);
    EXPECT_EQ(lines[0].Border, (Rgb{177, 183, 220}));
    EXPECT_EQ(lines[1].Border, (Rgb{208, 210, 223}));
    EXPECT_EQ(captions[67].Caption, "C4");
    EXPECT_EQ(captions[0].Caption, "G9");
    EXPECT_EQ(captions[67].Y, 67 * 18 + 2);
    EXPECT_EQ(captions[67].X + captions[67].W, ed->NoteAreaWidth() - 10);
    EXPECT_EQ(ed->Items[DrawnPane::NoteArea].back().Kind, DrawnKind::EventLabel);
    // A redraw keeps them under the labels.
    ed->Update_View();
    EXPECT_EQ(ed->Items[DrawnPane::NoteArea].back().Kind, DrawnKind::EventLabel);
    EXPECT_EQ(Listed(DrawnKind::RefLine).size(), 128u);

    Global_EVEd_View_Always_NoteReference = 1;
    ed->Hide_RefLines();
    EXPECT_EQ(Listed(DrawnKind::RefLine).size(), 128u);
    Global_EVEd_View_Always_NoteReference = 0;
    ed->Hide_RefLines();
    EXPECT_TRUE(Listed(DrawnKind::RefLine).empty());
    EXPECT_TRUE(Listed(DrawnKind::RefLabel).empty());

    // With the setting on, a new editor shows them from the start.
    Global_EVEd_View_Always_NoteReference = 1;
    TestEditor shown;
    std::size_t rows = 0;
    for (const DrawnItem& it : shown.Items[DrawnPane::NoteArea]) rows += it.Kind == DrawnKind::RefLine ? 1 : 0;
    EXPECT_EQ(rows, 128u);
}

}  // namespace

// Records are found by event ID whether the ID lies among the ones the event
// lists hand out first (kept in an array) or anywhere else (kept in a map).
TEST(ViewRecordTableTest, EveryIDIsFoundFreedAndMovedWhereverItLies) {
    const std::int32_t ids[] = {INT32_MIN, INT32_MIN + 1, INT32_MIN + (1 << 16) - 1, INT32_MIN + (1 << 16),
                                INT32_MIN + 150000, -1, 0, 7, INT32_MAX};
    for (const bool widened : {false, true}) {
        SCOPED_TRACE(widened ? "after a load's reservation" : "fresh table");
        ViewRecordTable t;
        if (widened) t.Reserve(300, 200000);
        std::int32_t slot = 0;
        for (const std::int32_t id : ids) {
            EventViewRecord r;
            r.EventID = id;
            t.Store(slot++, r);
        }
        ASSERT_EQ(t.UsedCount(), slot);
        for (std::int32_t i = 0; i < slot; ++i) EXPECT_EQ(t.FindByID(ids[i]), i) << ids[i];
        // Shown again elsewhere: the older slot is freed.
        for (std::int32_t i = 0; i < slot; ++i) {
            EventViewRecord r;
            r.EventID = ids[i];
            t.Store(slot + i, r);
            EXPECT_EQ(t.FindByID(ids[i]), slot + i) << ids[i];
            EXPECT_EQ(t[i].Used, 0) << ids[i];
        }
        EXPECT_EQ(t.UsedCount(), slot);
        for (std::int32_t i = 0; i < slot; ++i) t.Free(slot + i);
        EXPECT_EQ(t.UsedCount(), 0);
        for (const std::int32_t id : ids) EXPECT_EQ(t.FindByID(id), -1) << id;
    }
}
