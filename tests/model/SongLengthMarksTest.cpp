// The song length and its labels, the curves' end, the marks and their stored
// form, and the broadcasts that reach the editors.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "ChannelViewFakes.h"
#include "ModelTestSupport.h"
#include "base/Settings.h"

namespace mvr::test {
namespace {

class SongLengthTest : public ChannelTableTest {
protected:
    // Reads the channel table directly, so the slot must hold a channel: an empty one would mean
    // dereferencing null.
    static ChannelClass& CC(std::int32_t slot) { return *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass; }
};

TEST_F(SongLengthTest, AnEmptySongIsZeroBeatsLongAndEndsAtEight) {
    RecordingViews views;
    // Stale values, so that the zeros and the 8 below can only come from the recomputation.
    SongLength = 5;
    SongEndTime = 13;
    UpdateSongLength();
    EXPECT_EQ(SongLength, 0.0);
    // The end lies 8 beats behind the length, even when the length is zero.
    EXPECT_EQ(SongEndTime, 8.0);
    EXPECT_EQ(views.rec.lengthText, "Length: 1:1.0/ 0: 0: 0");
    EXPECT_EQ(views.main.lengthText, "1:1.0/ 0: 0: 0");
}

TEST_F(SongLengthTest, TheLongestOfTheChannelsAndTheMusicCreatorSongWins) {
    RecordingViews views;
    const std::int32_t a = AddMidi();
    const std::int32_t b = AddAudio();
    // 36 + 1.5 = 37.5 stays below the Music Creator song's 40 beats, so this channel does not
    // decide the length yet.
    AddNote(CC(a), 36.0, 60, 1.5);  // ends at 37.5
    views.mc.beatsLength = 40;
    UpdateSongLength();
    EXPECT_EQ(SongLength, 40.0);
    EXPECT_EQ(SongEndTime, 48.0);
    // 40 beats at 80 BPM are 30 seconds.
    EXPECT_EQ(views.rec.lengthText, "Length: 11:1.0/ 0: 30: 0");
    // Bars have four beats and count from one: 40 beats fill 10 bars, so the song ends at bar 11,
    // beat 1. The main window gets the same text without the "Length: " in front.
    EXPECT_EQ(views.main.lengthText, "11:1.0/ 0: 30: 0");

    views.mc.beatsLength = 0;
    // The note ends at 50 + 2 = 52. With the Music Creator song at 0 the audio channel now
    // decides, and the end moves from 48 to 60.
    AddNote(CC(b), 50.0, 60, 2.0);  // an audio channel's list counts too
    views.log.clear();
    UpdateSongLength();
    EXPECT_EQ(SongLength, 52.0);
    // The end moved: every channel's editor resizes its scroll range.
    EXPECT_EQ(views.Count("ev" + std::to_string(IDOf(a)) + ".Update_HScrollBar()"), 1u);
    EXPECT_EQ(views.Count("au" + std::to_string(IDOf(b)) + ".UpdateHScrollBar()"), 1u);
}

TEST_F(SongLengthTest, RecomputingWithoutAChangeLeavesTheScrollRangesButRewritesTheLabels) {
    RecordingViews views;
    const std::int32_t a = AddMidi();
    AddNote(CC(a), 4.0);
    UpdateSongLength();
    // The first update has moved the end and called the editors; clearing the log leaves the calls
    // of the second one.
    views.log.clear();
    UpdateSongLength();
    // Five beats are one bar and one beat, shown as 2:2.0. At 80 BPM they last 3.75 seconds, shown
    // as 3 and 7: the last field is tenths, cut off and not rounded.
    EXPECT_EQ(views.log, (CallLog{"rec.SetLengthText(Length: 2:2.0/ 0: 3: 7)", "main.SetLengthText(2:2.0/ 0: 3: 7)"}));
}

TEST_F(SongLengthTest, TheCurvesLoseThePointsAtOrAfterTheNewEnd) {
    RecordingViews views;
    const std::int32_t audio = IDOf(AddAudio());
    // The points are chosen around the end of 8: 10.0 lies behind it, 7.9 just before it, and 8.0
    // on the audio curve exactly on it.
    OutputPanMaps[2].Add_Point(10.0, 5);
    OutputVolumeMaps[2].Add_Point(7.9, 5);
    PanVol_Class& audioVolume = *AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(audio))].VolumeCurve;
    audioVolume.Add_Point(8.0, 5);
    // The last argument picks the curve, 1 for pan and 0 for volume. Output 2's volume editor
    // stays closed, so its curve is trimmed without any view call.
    OpenOutputCurveEditor(views.log, 2, 1);
    OpenAudioCurveEditor(views.log, audio, 0);
    OpenAudioCurveEditor(views.log, audio, 1);
    views.log.clear();
    // The end is set by hand, without UpdateSongLength, so the log holds the calls of the curve
    // code alone.
    SongEndTime = 8.0;
    PanVolMaps_SongLengthChanged();
    EXPECT_EQ(OutputPanMaps[2].TotalPoints, 1);
    // One more than in the other two curves, because 7.9 survives. The single point left in those
    // was there before the test added its own.
    EXPECT_EQ(OutputVolumeMaps[2].TotalPoints, 2);
    EXPECT_EQ(audioVolume.TotalPoints, 1);
    const std::string apv = "apv" + std::to_string(audio);
    // An output's editor reloads its points from the curve, while an audio channel's editor shows
    // its time line at 0 instead; both are redrawn last.
    EXPECT_EQ(views.log, (CallLog{"pv2pan.Update_HScrollBar()", "pv2pan.LoadData_From_Class()", "pv2pan.UpdateView()",
                                  apv + "vol.Update_HScrollBar()", apv + "vol.ShowTimeLine(0)", apv + "vol.UpdateView()",
                                  apv + "pan.Update_HScrollBar()", apv + "pan.ShowTimeLine(0)", apv + "pan.UpdateView()"}));
}

// --- Marks -----------------------------------------------------------------------------------

TEST_F(SongLengthTest, DeletingAMarkMovesTheLastIntoTheGap) {
    // The arguments are start, end and name; an end of -1 means the mark has none.
    ASSERT_TRUE(AddMark(0, -1, "A"));
    ASSERT_TRUE(AddMark(4, 8, "B"));
    ASSERT_TRUE(AddMark(12, -1, "C"));
    // A new mark is white (0xFFFFFF) until SetMarkColor changes it, and its in-use flag is -1.
    EXPECT_EQ(MarksTable[1].Colour, 16777215);
    EXPECT_EQ(MarksTable[1].InUse, -1);
    ASSERT_TRUE(DeleteMark(0));
    EXPECT_EQ(MarksCount, 2);
    // The marks in use stay packed at the front, but their order changes: A, B, C becomes C, B. An
    // index kept from before a deletion may therefore name another mark.
    EXPECT_EQ(MarksTable[0].Name, "C");
    EXPECT_EQ(MarksTable[0].StartPos, 12.0);
    EXPECT_EQ(MarksTable[1].Name, "B");
    EXPECT_EQ(MarksTable[2].InUse, 0);
    EXPECT_EQ(MarksTable[2].Name, "C");  // only its flag is cleared
}

TEST_F(SongLengthTest, MarksOutsideTheTableOrThoseInUseAreRefused) {
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(AddMark(i, -1, "m" + std::to_string(i)));
    // The table has 100 slots. A refused mark must leave both the count and the last slot as they
    // were.
    EXPECT_FALSE(AddMark(200, -1, "101st"));
    EXPECT_EQ(MarksCount, 100);
    EXPECT_EQ(MarksTable[99].Name, "m99");

    ResetGlobalChannels();
    AddMark(0, -1, "only");
    // With one mark in slot 0 these are the index below the table, the first free slot, the last
    // slot and the index just past the table. A free slot inside the table is refused as well.
    for (std::int32_t bad : {-1, 1, 99, 100}) {
        EXPECT_FALSE(DeleteMark(bad)) << bad;
        EXPECT_FALSE(RenameMark(bad, "x")) << bad;
        EXPECT_FALSE(SetMarkColor(bad, 255)) << bad;
    }
    EXPECT_EQ(MarksCount, 1);
    // The refused calls wrote nothing into the free slot.
    EXPECT_EQ(MarksTable[1].Name, "");
    EXPECT_EQ(MarksTable[1].Colour, 0);
    EXPECT_TRUE(RenameMark(0, "intro"));
    EXPECT_TRUE(SetMarkColor(0, 255));
    EXPECT_EQ(MarksTable[0].Name, "intro");
    EXPECT_EQ(MarksTable[0].Colour, 255);
}

std::string SaveMarks() {
    io::BinaryWriter w;
    WriteMarksArray(w);
    return w.Data();
}

TEST_F(SongLengthTest, TheMarksSectionIsTheHundredRecordsAndTheCount) {
    AddMark(4.0, 8.5, "Verse");
    const std::string bytes = SaveMarks();
    Bytes first;
    // One record is the flag, start, end, name length, name and colour. With "Verse" that makes 2
    // + 8 + 8 + 2 + 5 + 4 = 29 bytes.
    first.i16(-1).f64(4.0).f64(8.5).i16(5).raw("Verse").i32(16777215);
    Bytes empty;
    // A free slot is written as a full record too, 24 bytes with an empty name, which puts the
    // count behind all hundred records.
    empty.i16(0).f64(0).f64(0).i16(0).i32(0);
    EXPECT_EQ(Hex(bytes.substr(0, first.size())), Hex(first.str()));
    EXPECT_EQ(Hex(bytes.substr(first.size(), empty.size())), Hex(empty.str()));
    // 29 + 99 * 24 + 4 = 2409 bytes. The size depends on the names, so the count is found from the
    // end of the section.
    EXPECT_EQ(bytes.size(), first.size() + 99 * empty.size() + 4);
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 4)), Hex(Bytes().i32(1).str()));

    AddMark(16, -1, "Chorus");
    SetMarkColor(1, 0x00FF00);
    const std::string two = SaveMarks();
    // Empties the table, so that the marks checked below come from the bytes alone.
    ResetGlobalChannels();
    io::BinaryReader r(two);
    ASSERT_TRUE(ReadMarksArray(r).ok);
    EXPECT_EQ(MarksCount, 2);
    EXPECT_EQ(MarksTable[1].Name, "Chorus");
    EXPECT_EQ(MarksTable[1].Colour, 0x00FF00);
    // Saving what was read must give the same bytes again, which covers the fields not compared
    // one by one.
    EXPECT_EQ(SaveMarks(), two);
}

TEST_F(SongLengthTest, ADamagedMarksSectionIsRefusedAndTheMarksKept) {
    AddMark(1, -1, "file");
    const std::string good = SaveMarks();
    std::string badCount = good;
    // 101 is one more than the table can hold.
    badCount.replace(badCount.size() - 4, 4, Bytes().i32(101).str());
    std::string longName = good;
    // The name length stands behind the flag, start and end, at offset 2 + 8 + 8 = 18. A claim of
    // 32000 reaches far past the end of the data.
    longName.replace(2 + 8 + 8, 2, Bytes().i16(32000).str());
    // The first input lacks half of its count and the last one ends within the first flag.
    for (const std::string& bytes : {good.substr(0, good.size() - 2), badCount, longName, std::string("\x01")}) {
        ResetGlobalChannels();
        // A mark unlike the one in the bytes shows that the table is untouched. The section has to
        // be read to its end before any mark is replaced, since the bad count comes last.
        AddMark(2, -1, "mine");
        io::BinaryReader r(bytes);
        EXPECT_FALSE(ReadMarksArray(r).ok);
        EXPECT_EQ(MarksCount, 1);
        EXPECT_EQ(MarksTable[0].Name, "mine");
    }
}

// A marks section of the given records (flag, name; start i * 4, no end, white) and count.
std::string MarksSection(const std::vector<std::pair<std::int16_t, std::string>>& records, std::int32_t count) {
    Bytes b;
    // Always writes all hundred records; those past the given ones are free and nameless but keep
    // a start and a colour, so free records are not plain zeros here.
    for (int i = 0; i < kMarksSlots; ++i) {
        // The conditional yields a temporary pair, which the const reference keeps alive for the
        // rest of the loop body.
        const auto& [inUse, name] =
            i < static_cast<int>(records.size()) ? records[static_cast<std::size_t>(i)] : std::pair<std::int16_t, std::string>{0, ""};
        b.i16(inUse).f64(i * 4.0).f64(-1).i16(static_cast<std::int16_t>(name.size())).raw(name).i32(16777215);
    }
    return b.i32(count).str();
}

TEST_F(SongLengthTest, TheMarksReadAreTheRecordsInUseWhateverTheStoredCountSays) {
    std::vector<std::pair<std::int16_t, std::string>> hundred;
    // The hundred marks fill the table, the largest section that can be read without a repair.
    for (int i = 0; i < kMarksSlots; ++i) hundred.emplace_back(-1, "m" + std::to_string(i));
    struct Case {
        const char* what;
        std::string bytes;
        // Left empty for the full table, where the test expects all hundred marks and skips the
        // comparison of names.
        std::vector<std::string> names;  // the marks in their order
        bool repaired;
    };
    const std::vector<Case> cases = {
        {"two marks, count 100", MarksSection({{-1, "Intro"}, {-1, "Verse"}}, 100), {"Intro", "Verse"}, true},
        {"two marks, count 0", MarksSection({{-1, "Intro"}, {-1, "Verse"}}, 0), {"Intro", "Verse"}, true},
        {"a free record before a mark", MarksSection({{-1, "A"}, {0, "gone"}, {0, ""}, {1, "D"}}, 2), {"A", "D"}, true},
        {"a hundred marks", MarksSection(hundred, 100), {}, false},
        {"two marks, count 2", MarksSection({{-1, "Intro"}, {-1, "Verse"}}, 2), {"Intro", "Verse"}, false},
    };
    for (const Case& c : cases) {
        ResetGlobalChannels();
        io::BinaryReader r(c.bytes);
        const LoadResult result = ReadMarksArray(r);
        ASSERT_TRUE(result.ok) << c.what;
        // A repair is reported for a wrong count, but also for the list A, gone, nameless, D: its
        // count of 2 is right, yet D has to move up.
        EXPECT_EQ(result.repaired != 0, c.repaired) << c.what;
        const std::size_t expected = c.names.empty() ? kMarksSlots : c.names.size();
        ASSERT_EQ(MarksCount, static_cast<std::int32_t>(expected)) << c.what;
        for (int i = 0; i < kMarksSlots; ++i)
            EXPECT_EQ(MarksTable[static_cast<std::size_t>(i)].InUse, i < MarksCount ? -1 : 0) << c.what << " " << i;
        // The flags checked just above come out as -1 for marks and 0 for the rest, so the 1
        // stored for D is accepted as in use and normalised.
        for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(MarksTable[i].Name, c.names[i]) << c.what;
    }
    // The moved mark keeps its start; the free record behind the marks keeps its fields.
    ResetGlobalChannels();
    io::BinaryReader moved(MarksSection({{-1, "A"}, {0, "gone"}, {0, ""}, {1, "D"}}, 2));
    ASSERT_TRUE(ReadMarksArray(moved).ok);
    // D was record 3, so its start is 3 * 4 = 12. It moves to index 1, and the free record "gone"
    // ends up behind it at index 2.
    EXPECT_EQ(MarksTable[1].StartPos, 12.0);
    EXPECT_EQ(MarksTable[2].Name, "gone");

    // The fuzzer's input: a stored count of 100 over two marks and 98 free records of rubbish.
    std::ifstream saved(MELVORA_SOURCE_DIR "/fuzz/corpus/channels_marks/marks-array-count-100.bin", std::ios::binary);
    ASSERT_TRUE(saved.is_open());
    // The braces keep this a variable; with parentheses the line could be taken for a function
    // declaration.
    const std::string found{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    ResetGlobalChannels();
    io::BinaryReader r(found);
    ASSERT_TRUE(ReadMarksArray(r).ok);
    ASSERT_EQ(MarksCount, 2);
    EXPECT_EQ(MarksTable[0].Name, "Intro");
    EXPECT_EQ(MarksTable[1].Name, "Verse");
    EXPECT_EQ(MarksTable[1].StartPos, 16.0);
}

// --- Broadcasts ------------------------------------------------------------------------------

class BroadcastTest : public SongLengthTest {
protected:
    void SetUp() override {
        SongLengthTest::SetUp();
        views = std::make_unique<RecordingViews>();
        midiA = IDOf(AddMidi());
        audio = IDOf(AddAudio());
        midiB = IDOf(AddMidi());
        // These two are added last and removed again, so the table has slots that were once used.
        // A broadcast that reached them would show up in the log.
        const std::int32_t gone = IDOf(AddMidi());
        const std::int32_t goneAudio = IDOf(AddAudio());
        RemoveChannel(gone);
        RemoveChannel(goneAudio);
        // Adding and removing channels may call the views, so each test starts from an empty log.
        views->log.clear();
    }
    void TearDown() override {
        // The views were made after the base set-up, so they go before the base is torn down.
        views.reset();
        SongLengthTest::TearDown();
    }
    std::string Ev(std::int32_t id, const std::string& call) { return "ev" + std::to_string(id) + "." + call; }
    std::string Au(const std::string& call) { return "au" + std::to_string(audio) + "." + call; }

    std::unique_ptr<RecordingViews> views;
    std::int32_t midiA = 0, audio = 0, midiB = 0;
};

TEST_F(BroadcastTest, EventsEditorBroadcastsReachEveryMidiChannelInUse) {
    struct Case {
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*run)();
        std::string call;
    };
    const Case cases[] = {
        {[] { EvEditors_AddChannelToView(7); }, "CView_AddChannel_wCondition(7)"},
        {[] { EvEditors_UpdateChannel(7); }, "CView_UpdateChannel(7)"},
        {[] { EvEditors_HideChannelEvents(7); }, "CView_HideEventsFromChannel(7)"},
        {[] { EvEditors_UpdateTimeRule(); }, "UpdateTimeRule()"},
        {[] { EvEditors_UpdateMCNotesRule(); }, "UpdateMCNotesRule()"},
    };
    for (const Case& c : cases) {
        views->log.clear();
        c.run();
        // Comparing the whole log also proves that the audio channel and the removed ones got no
        // call.
        EXPECT_EQ(views->log, (CallLog{Ev(midiA, c.call), Ev(midiB, c.call)})) << c.call;
    }
}

TEST_F(BroadcastTest, ReloadingAllEventsEditorsKeepsTheirSelection) {
    Global_EVEd_View_Always_NoteReference = 1;
    EvEditors_ReloadAll();
    Global_EVEd_View_Always_NoteReference = 0;
    // The selection is noted as IDs before the reload and put back after it, then the view is
    // redrawn. Loading first would leave nothing to note.
    EXPECT_EQ(views->With(Ev(midiA, "")),
              (CallLog{Ev(midiA, "Show_RefLines()"), Ev(midiA, "Update_RefLabels_Captions()"),
                       Ev(midiA, "UNDO_Create_SelectedIDs_List()"), Ev(midiA, "LoadData_From_ChannelClass()"),
                       Ev(midiA, "UNDO_Load_SelectedIDs_List()"), Ev(midiA, "Update_View()")}));
    views->log.clear();
    EvEditors_ReloadAll();
    // With the global switched off the same reload hides the reference lines.
    EXPECT_TRUE(views->Has(Ev(midiB, "Hide_RefLines()")));
    EXPECT_FALSE(views->Has(Ev(midiB, "Show_RefLines()")));
}

TEST_F(BroadcastTest, ChannelEditorBroadcastsReachBothKindsInSlotOrder) {
    Editors_SetRecStartTime(4.0);
    // The audio channel was added between the two MIDI ones, so its call in the middle shows a
    // single pass over the slots, not one pass per kind.
    EXPECT_EQ(views->log, (CallLog{Ev(midiA, "Update_View()"), Au("UpdateRecMarkers()"), Ev(midiB, "Update_View()")}));
    EXPECT_EQ(EventsEditorOf(GetChannelIndex(midiB))->Rec_StartTime, 4.0);
    views->log.clear();
    Editors_SetRecEndTime(9.0);
    EXPECT_EQ(EventsEditorOf(GetChannelIndex(midiA))->Rec_EndTime, 9.0);
    EXPECT_EQ(views->Count(Au("UpdateRecMarkers()")), 1u);
    views->log.clear();
    Editors_SetPlayPos(2.5);
    // Events editors receive the position itself, while the audio editor gets UpdatePlayCursor(0).
    EXPECT_EQ(views->log, (CallLog{Ev(midiA, "PlayPos_Set(2.5)"), Au("UpdatePlayCursor(0)"), Ev(midiB, "PlayPos_Set(2.5)")}));
    views->log.clear();
    Editors_LoadMarks();
    EXPECT_EQ(views->log, (CallLog{Ev(midiA, "LoadMarks()"), Au("LoadMarks()"), Ev(midiB, "LoadMarks()")}));
}

TEST_F(BroadcastTest, AudioEditorBroadcastsReachOnlyAudioChannelsInUse) {
    AudioEditors_Reload();
    // The data is loaded before the redraw; the next broadcast redraws without loading.
    EXPECT_EQ(views->log, (CallLog{Au("LoadData_From_CC(1)"), Au("UpdateView()")}));
    views->log.clear();
    AudioEditors_UpdateView();
    EXPECT_EQ(views->log, CallLog{Au("UpdateView()")});
}

TEST_F(BroadcastTest, CurveEditorBroadcastsReachOnlyOpenEditors) {
    OpenOutputCurveEditor(views->log, 3, 0);
    OpenOutputCurveEditor(views->log, 3, 1);
    OpenOutputCurveEditor(views->log, 5, 1);
    OpenAudioCurveEditor(views->log, audio, 1);
    // The editor was opened above and its object is still there, so its flag alone decides that it
    // is skipped.
    OutputPanEditors[5].Open = 0;  // an editor that is not open
    const std::string apv = "apv" + std::to_string(audio) + "pan.";
    views->log.clear();
    PanVolEditors_LoadMarks();
    // Outputs come first, pan before volume, and the audio channels' editors follow.
    EXPECT_EQ(views->log, (CallLog{"pv3pan.LoadMarks()", "pv3vol.LoadMarks()", apv + "LoadMarks()"}));
    views->log.clear();
    PanVolEditors_ShowTimeLine(6);
    EXPECT_EQ(views->log, (CallLog{"pv3pan.ShowTimeLine(6)", "pv3vol.ShowTimeLine(6)", apv + "ShowTimeLine(6)"}));
    views->log.clear();
    PanVolEditors_UpdateOutput(3);
    // Output 5's pan editor is marked as not open and its volume editor was never opened, so this
    // adds nothing to the log.
    PanVolEditors_UpdateOutput(5);
    PanVolEditors_UpdateOutput(255);  // an audio channel's output: nothing
    EXPECT_EQ(views->log, (CallLog{"pv3pan.UpdateView()", "pv3vol.UpdateView()"}));
}

}  // namespace
}  // namespace mvr::test
