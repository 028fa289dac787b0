// The edit commands as the messages they send, through the real dispatcher.

#include "EditTestSupport.h"

#include "musiccreator/engine/MCStyles.h"

namespace mvr::test {
namespace {

// Drives the editor's commands on a real channel and judges them by three traces: the text of the
// sent messages, the event list they leave behind, and the view records beside it. A test adds
// events straight to the list, calls Reload so the view knows them, marks a selection, clears the
// message log and then runs the command. The tests find newly added events by comparing the ids in
// the channel's chain before and after. List and view are read separately, so a change reaching
// just one of them fails.
class CommandsTest : public EditTest {
protected:
    // Walks the chain of slots from the channel's first event until a negative index ends it, so
    // the result comes in chain order and not sorted by id. An empty channel gives an empty
    // vector.
    std::vector<std::int32_t> NewIDs(const std::vector<std::int32_t>& before) const {
        std::vector<std::int32_t> out;
        for (std::int32_t s = CCOf(channel).FirstEventI; s >= 0; s = CCOf(channel).Get_NextEventI(s)) {
            const std::int32_t id = CCOf(channel).GetEvent_ID(s);
            if (std::find(before.begin(), before.end(), id) == before.end()) out.push_back(id);
        }
        return out;
    }
    // An empty exclusion list leaves out nothing, so this doubles as the "before" snapshot for
    // NewIDs.
    std::vector<std::int32_t> AllIDs() const { return NewIDs({}); }
    // Reads the event list, not the view record. The id must still exist, since the slot index is
    // used unchecked.
    double StartOf(std::int32_t id) { return CC().GetEventSlot(CC().GetEvent_I(id)).StartTime; }
    // The log keeps growing during a test, so callers compare against a count taken before the
    // command.
    std::size_t LengthUpdates() const {
        std::size_t n = 0;
        for (const auto& s : views.log) n += s.find("main.SetLengthText") != std::string::npos;
        return n;
    }
};

TEST_F(CommandsTest, DeletingFiveEventsSendsFiveDeletionsAndUpdatesTheSongLengthOnce) {
    TestEditor& ed = NewEditor();
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(AddNoteEvent(i * 2.0, static_cast<std::uint8_t>(60 + i)));
    const std::int32_t kept = AddNoteEvent(20.0, 50);
    Reload(ed);
    for (std::int32_t id : ids) ed.ViewRecords.Edit(Rec(ed, id)).Selected = -1;
    // The first pass deletes the five notes. The second finds nothing selected and checks just one
    // thing: a flag that was off beforehand is still off afterwards, not switched on by the
    // command's own handling of it.
    for (bool enabled : {true, false}) {
        UpdateSongLength_Enabled = enabled;
        sent.clear();
        const std::size_t updates = LengthUpdates();
        ed.DeleteSelectedEvents();
        EXPECT_EQ(UpdateSongLength_Enabled, enabled);
        if (!enabled) continue;
        EXPECT_EQ(SentWith(Msg_DeleteEvent).size(), 5u);
        EXPECT_EQ(SentWith(Msg_UpdateSongLength), std::vector<std::string>{"1200()"});
        // Five deletions must lead to one refresh of the length text, not five.
        EXPECT_EQ(LengthUpdates(), updates + 1);
        EXPECT_EQ(AllIDs(), std::vector<std::int32_t>{kept});
        EXPECT_EQ(ed.ViewRecords.UsedCount(), 1);
        // The kept note starts at 20.0 and lasts one beat, so the song now ends at 21.0.
        EXPECT_DOUBLE_EQ(SongLength, 21.0);
    }
}

TEST_F(CommandsTest, ASongGrownShorterTakesTheViewBackWithTheScrollBar) {
    TestEditor& ed = NewEditor();
    ed.Use_Global_Song_MaxLength = false;  // the range ends with the last event
    AddNoteEvent(60.0, 60);
    const std::int32_t last = AddNoteEvent(100.0, 60, 4.0);
    Reload(ed);
    ed.Update_HScrollBar();
    ASSERT_TRUE(ed.HScroll1.Enabled);
    const std::int32_t end = ed.HScroll1.Max;
    ed.HScroll1.Value = end;
    // Setting Value does not by itself stand in for the user's scroll here; the change handler is
    // called to carry it over to ScrollX.
    ed.HScroll1_Change();
    ASSERT_EQ(ed.ScrollX, end);
    // The last note gone, the range ends earlier: the bar and the view stand at its new end.
    Select(ed, {last});
    ed.DeleteSelectedEvents();
    ed.Update_HScrollBar();
    ASSERT_TRUE(ed.HScroll1.Enabled);
    // Without a range that really shrank, the two comparisons below would hold even if the view
    // had never moved.
    ASSERT_LT(ed.HScroll1.Max, end);
    EXPECT_EQ(ed.HScroll1.Value, ed.HScroll1.Max);
    EXPECT_EQ(ed.ScrollX, ed.HScroll1.Max);
}

// A row is 18 px high and note 127 is at the top, so y 1000 gives 1000 / 18 = 55 and note 127 - 55
// = 72. The expression 2304 - 60 * 18 - 1 is the lowest pixel of row 60. At 14 px a beat, x 29 is
// 2.07 beats and snaps down to 2.0.
TEST_F(CommandsTest, AnAddedNoteIsClampedToItsRowsAndSnappedDown) {
    TestEditor& ed = NewEditor();
    ed.Setup->GridDivision = 4;
    struct Case {
        std::int32_t scrollX, x, y;
        std::uint8_t note;
        double start;
    };
    const Case cases[] = {
        {0, 28, 2304 - 60 * 18 - 1, 60, 2.0},
        {0, 29, 10, 120, 2.0},          // above note 120
        {0, 0, 2300, 12, 0.0},          // below note 12
        {100, 0, 1000, 72, 7.0},        // x 0 scrolled: 100 px = 7.14 beats, snapped down
        {0, -40, 1000, 72, 0.0},        // before the song start
    };
    // The notes pile up from case to case, so each new one is found by its id and not by its
    // position.
    for (const Case& c : cases) {
        ed.ScrollX = c.scrollX;
        const auto before = AllIDs();
        ed.AddNoteAt(c.x, c.y);
        const auto added = NewIDs(before);
        ASSERT_EQ(added.size(), 1u);
        const NoteData* n = NoteOf(CC(), added[0]);
        EXPECT_EQ(n->Note, c.note) << c.y;
        EXPECT_EQ(n->Velocity, 127);
        EXPECT_DOUBLE_EQ(n->Length, 4.0);
        EXPECT_DOUBLE_EQ(StartOf(added[0]), c.start) << c.x;
        EXPECT_EQ(ed.ViewRecords[Rec(ed, added[0])].Selected, 0);
    }
    // With snapping off, the same 100 px of scroll that gave 7.0 above must give the unrounded
    // time.
    ed.SnapOn = 0;
    ed.ScrollX = 100;
    const auto before = AllIDs();
    ed.AddNoteAt(0, 1000);
    EXPECT_DOUBLE_EQ(StartOf(NewIDs(before)[0]), 100 * ed.CurZoom);
}

// The row's note modulo 12 becomes the root, and the chord moves by octaves when the row lies too
// high or too low. Row 100 has 100 % 12 = 4 and gives 88, 92, 95 in octave 6; row 5 gives 29, 33,
// 36 in octave 1. Row 60 stays where it is, in octave 4.
TEST_F(CommandsTest, AnAddedQChordTakesItsRootAndOctaveFromTheRow) {
    TestEditor& ed = NewEditor();
    struct Case {
        std::int32_t row;
        double newNoteLength;
        std::array<std::uint8_t, 3> notes;
        std::uint8_t root, octave;
        double length;
        const char* name;
    };
    const Case cases[] = {
        {60, 4.0, {60, 64, 67}, 0, 4, 4.0, "C"},
        {100, 4.0, {88, 92, 95}, 4, 6, 4.0, "E"},
        {60, 0.5, {60, 64, 67}, 0, 4, 1.0, "C"},
        {5, 2.0, {29, 33, 36}, 5, 1, 2.0, "F"},
    };
    for (const Case& c : cases) {
        // A chord raises a new-note length of 0.5 to 1.0, while 2.0 and 4.0 pass unchanged.
        ed.Setup->NewNoteLength = c.newNoteLength;
        const auto before = AllIDs();
        sent.clear();
        ed.AddQChordAt(50, 2304 - c.row * 18 - 1);
        const auto added = NewIDs(before);
        ASSERT_EQ(added.size(), 1u);
        const QChordData* q = RecordOf<QChordData>(CC(), added[0]);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->Count, 3);
        EXPECT_EQ((std::array<std::uint8_t, 3>{q->Notes[0], q->Notes[1], q->Notes[2]}), c.notes) << c.row;
        EXPECT_EQ(q->Root, c.root);
        EXPECT_EQ(q->Octave, c.octave);
        EXPECT_EQ(q->ChordType, 0);
        EXPECT_EQ(q->Volume, 127);
        EXPECT_DOUBLE_EQ(q->Length, c.length);
        // The stored name is padded with spaces to ten characters, so "C" is followed by nine.
        EXPECT_EQ(q->NameText(), std::string(c.name) + std::string(10 - std::string(c.name).size(), ' '));
        // One message adds the chord and 1016 closes the command; the log was cleared for this
        // case, so the count covers a single add.
        EXPECT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent.back(), "1016()");
    }
    // Drum channels add half-beat notes.
    ed.Setup->NewNoteLength = 0.5;
    const auto before = AllIDs();
    ed.AddNoteAt(50, 1000);
    // The same 0.5 that a chord raises to 1.0 is kept for a single note.
    EXPECT_DOUBLE_EQ(NoteOf(CC(), NewIDs(before)[0])->Length, 0.5);
}

// Copying returns the earliest start of the selection, 8.0 here, and pasting shifts the events so
// that this start lands on the requested time. With nothing selected the returned value is
// 20000000.0, the clipboard stays empty and a paste from it sends nothing.
TEST_F(CommandsTest, PastedEventsKeepTheirDistancesAndAloneAreSelected) {
    TestEditor& ed = NewEditor();
    const std::int32_t a = AddNoteEvent(8.0, 60), b = AddQChordEvent(10.0, 64);
    const std::int32_t other = AddNoteEvent(1.0, 50);
    Reload(ed);
    // Nothing selected: the clipboard keeps what it had.
    EXPECT_DOUBLE_EQ(ed.Copy_SelectedEvents_To_Clipboard(), 20000000.0);
    EXPECT_TRUE(Clipboards[0]->Clipboard_Is_Empty);
    sent.clear();
    ed.Paste_Events_From_Clipboard(4.0);
    EXPECT_TRUE(sent.empty());

    Select(ed, {b, a});
    EXPECT_DOUBLE_EQ(ed.Copy_SelectedEvents_To_Clipboard(), 8.0);
    for (double at : {4.0, -3.0}) {
        // An event outside the paste is selected first, so the check below also proves that the
        // old selection is dropped. In the second pass the copies from the first must lose theirs
        // too.
        ed.ViewRecords.Edit(Rec(ed, other)).Selected = -1;
        const auto before = AllIDs();
        ed.Paste_Events_From_Clipboard(at);
        const auto added = NewIDs(before);
        ASSERT_EQ(added.size(), 2u);
        // A negative target is raised to 0 for the group as a whole: pasting at -3.0 gives 0.0 and
        // 2.0, so the distance of two beats survives.
        const double base = at < 0 ? 0.0 : at;
        std::vector<double> starts{StartOf(added[0]), StartOf(added[1])};
        std::sort(starts.begin(), starts.end());
        EXPECT_EQ(starts, (std::vector<double>{base, base + 2.0}));
        std::vector<std::int32_t> selected;
        ed.ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
            if (r.Selected) selected.push_back(r.EventID);
        });
        std::sort(selected.begin(), selected.end());
        auto expected = added;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(selected, expected);
    }
    // Curve points are not events.
    Clipboards[0]->ClipboardType = 1;
    sent.clear();
    ed.Paste_Events_From_Clipboard(0.0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(CommandsTest, APasteGivesMusicCreatorEventsTheChannelsStyleAndSkipsAudioClips) {
    TestEditor& ed = NewEditor();
    ChannelTable[static_cast<std::size_t>(GetChannelIndex(channel))].Style = MCStyle_Drums;
    std::vector<std::uint8_t> defaulted;
    // The hook notes the style it is handed, which shows the order of steps: the event must
    // already carry the channel's style when its defaults are filled in. The 99 marks events that
    // went through here.
    Services().MCEventData_SetDefaults = [&defaulted](MCEventData& e) {
        defaulted.push_back(e.Style);
        e.CtrlData[5] = 99;
    };
    Clipboards[0] = std::make_unique<ClipboardClass>();
    // The events below go straight into the clipboard's list, so the flag has to be cleared by
    // hand for the paste to look at them.
    Clipboards[0]->Clipboard_Is_Empty = false;
    MCEventData bass;
    bass.Style = MCStyle_Bass;
    bass.Length = 4.0;
    bass.Used = -1;
    MCEventData drums = bass;
    drums.Style = MCStyle_Drums;
    AudioClipData clip;
    clip.Used = -1;
    clip.LengthMS = 1000;
    Clipboards[0]->CC.AddNewEvent(EventType_MCEvent, 2.0, &bass, false);
    Clipboards[0]->CC.AddNewEvent(EventType_AudioClip, 3.0, &clip, false);
    Clipboards[0]->CC.AddNewEvent(EventType_MCEvent, 4.0, &drums, false);
    ed.Paste_Events_From_Clipboard(2.0);
    const auto ids = AllIDs();
    ASSERT_EQ(ids.size(), 2u);
    // One call, for the bass event. The drums event already matches the channel and keeps its own
    // controller data, as the 0 at the end confirms.
    EXPECT_EQ(defaulted, std::vector<std::uint8_t>{MCStyle_Drums});
    for (std::int32_t id : ids) EXPECT_EQ(RecordOf<MCEventData>(CC(), id)->Style, MCStyle_Drums);
    EXPECT_EQ(RecordOf<MCEventData>(CC(), ids[0])->CtrlData[5], 99);
    EXPECT_EQ(RecordOf<MCEventData>(CC(), ids[1])->CtrlData[5], 0);
}

TEST_F(CommandsTest, AlignRoundsHalvesUp) {
    TestEditor& ed = NewEditor();
    const std::int32_t a = AddNoteEvent(2.12, 60), b = AddNoteEvent(2.125, 62), c = AddNoteEvent(2.25, 64);
    Reload(ed);
    Select(ed, {a, b, c});
    sent.clear();
    ed.AlignSelectedToGrid(4);
    EXPECT_DOUBLE_EQ(StartOf(a), 2.0);
    EXPECT_DOUBLE_EQ(StartOf(b), 2.25);
    EXPECT_DOUBLE_EQ(StartOf(c), 2.25);
    // The event already on the grid gets its message as well, so the count is three and not two; a
    // single 1019 for the channel follows.
    EXPECT_EQ(SentWith(Msg_SetEventStart).size(), 3u);
    EXPECT_EQ(sent.back(), "1019(" + std::to_string(channel) + ")");
    EXPECT_DOUBLE_EQ(ed.ViewRecords[Rec(ed, a)].StartTime, 2.0);
}

TEST_F(CommandsTest, TimePropertiesOpenOnASelectionOnly) {
    TestEditor& ed = NewEditor();
    const std::int32_t a = AddNoteEvent(9.5, 60, 2.0), b = AddNoteEvent(12.0, 62, 3.0);
    const std::int32_t p = AddPatchEvent(11.0, 4);
    Reload(ed);
    ed.ShowTimePropertiesDialog();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "You need to select one or more events to access the time properties");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_TRUE(ed.TimePropertiesRequests.empty());
    Select(ed, {p});
    ed.ShowTimePropertiesDialog();
    Select(ed, {a, b, p});
    ed.ShowTimePropertiesDialog();
    ASSERT_EQ(ed.TimePropertiesRequests.size(), 2u);
    // A patch change has no length to edit, so a selection without a resizable event reports
    // 5000.0.
    EXPECT_DOUBLE_EQ(ed.TimePropertiesRequests[0].Length, 5000.0);
    EXPECT_DOUBLE_EQ(ed.TimePropertiesRequests[0].StartTime, 11.0);
    // The length of the last resizable record in the table, the earliest start.
    const std::int32_t last = std::max(Rec(ed, a), Rec(ed, b));
    EXPECT_DOUBLE_EQ(ed.TimePropertiesRequests[1].Length, ed.ViewRecords[last].Length);
    EXPECT_DOUBLE_EQ(ed.TimePropertiesRequests[1].StartTime, 9.5);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(CommandsTest, TheReadOutShowsTimeThenNote) {
    TestEditor& ed = NewEditor();
    ed.UpdateCursorReadout(133, 2304 - 60 * 18 - 1);
    // 133 px at 14 px a beat is 9.5 beats: two bars of four and 1.5 beats more, shown counting
    // from one as bar 3, beat 2.5.
    EXPECT_EQ(ed.ReferenceCaption, "3:2.5 - C4");
}

}  // namespace
}  // namespace mvr::test
