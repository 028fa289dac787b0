// The dispatcher's frame: codes, argument conversions, the dispatcher state,
// follow-up messages, the song-length follow-up and the overwrite guard.

#include <clocale>
#include <cmath>
#include <cstdlib>

#include "DispatcherTestSupport.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

using FrameTest = DispatcherTest;

// The scan covers a range well beyond the codes in use, so a code added or removed by accident
// changes the count. The samples below sit on the edges of the blocks, such as 1034 and 1035, or
// 1225 and 1230 on either side of the gap.
TEST_F(FrameTest, TheTableHoldsNinetyTwoCodesAndNot1226To1229) {
    int known = 0;
    for (std::int32_t code = -10; code <= 3000; ++code)
        if (IsKnownMsgCode(code)) ++known;
    EXPECT_EQ(known, 92);
    for (std::int32_t code : {0, 1013, 1034, 1225, 1230, 1238, 1801}) EXPECT_TRUE(IsKnownMsgCode(code)) << code;
    for (std::int32_t code : {1, 1000, 1035, 1226, 1227, 1228, 1229, 1239, 1802}) EXPECT_FALSE(IsKnownMsgCode(code)) << code;
}

// Code 1226 is not in the table, so the frame's bookkeeping can be seen without any handler
// running. Even a negative code moves the current code into PrevMsgCode.
TEST_F(FrameTest, AnUnknownCodeDoesNothingButStillBecomesThePreviousCode) {
    const std::int32_t id = NewChannel();
    views.log.clear();
    undo.steps.clear();
    EXPECT_EQ(SendMsg(1226, id, 5, 6.0), 0);
    EXPECT_EQ(CurMsgCode, 1226);
    EXPECT_TRUE(views.log.empty());
    EXPECT_TRUE(undo.steps.empty());
    EXPECT_EQ(SendMsg(-5), 0);
    EXPECT_EQ(PrevMsgCode, 1226);
    EXPECT_EQ(CurMsgCode, -5);
}

// The cases build on each other and must stay in this order: where an argument doesn't convert,
// the expected value is the one left by the case before. So 1e12, too large for a Long, still
// gives the 12 read from " 12 ".
TEST_F(FrameTest, TheLastFirstArgumentIsKeptOnlyWhenItConvertsToLong) {
    struct Case {
        MsgArg a1;
        std::int32_t expected;
    };
    const Case cases[] = {
        {MsgArg(7), 7},         {MsgArg("abc"), 7},          {MsgArg(), 7},
        {MsgArg(3.5), 4},       {MsgArg(2.5), 2},            {MsgArg(true), -1},
        {MsgArg(" 12 "), 12},   {MsgArg(1e12), 12},          {MsgArg(std::int16_t{-3}), -3},
        {MsgArg(static_cast<const NoteData*>(nullptr)), -3}, {MsgArg(-2.5f), -2},
    };
    SendMsg(1226, 7);
    for (const Case& c : cases) {
        SendMsg(1226, c.a1);
        EXPECT_EQ(LastMsgArg1, c.expected);
    }
}

TEST_F(FrameTest, ArgumentsConvertAsTheHandlersReadThem) {
    // Long: halves to the even neighbour; Booleans are -1 and 0; numeric texts convert.
    EXPECT_EQ(ArgLong(MsgArg(0.5)), 0);
    EXPECT_EQ(ArgLong(MsgArg(1.5)), 2);
    EXPECT_EQ(ArgLong(MsgArg(-1.5)), -2);
    EXPECT_EQ(ArgLong(MsgArg(false)), 0);
    EXPECT_EQ(ArgLong(MsgArg("1e3")), 1000);
    // The range is checked after rounding: 2147483647.4 rounds down to the largest Long and
    // passes, while the same number with .5 is among the failures below.
    EXPECT_EQ(ArgLong(MsgArg(2147483647.4)), 2147483647);
    EXPECT_EQ(ArgInteger(MsgArg(-32768)), -32768);
    // 254.5 goes to the even 254. In the failing list 255.5 goes to 256, and True counts as -1, so
    // neither fits a Byte.
    EXPECT_EQ(ArgByte(MsgArg(254.5)), 254);
    EXPECT_EQ(ArgDouble(MsgArg("2.25")), 2.25);
    EXPECT_EQ(ArgDouble(MsgArg(std::int16_t{9})), 9.0);
    EXPECT_EQ(ArgSingle(MsgArg(0.1)), 0.1f);
    EXPECT_TRUE(ArgBoolean(MsgArg(2)));
    // A Boolean is tested against zero without rounding first; as a Long, -0.5 would round to 0
    // and read as False.
    EXPECT_TRUE(ArgBoolean(MsgArg(-0.5)));
    EXPECT_FALSE(ArgBoolean(MsgArg(0.0)));
    EXPECT_TRUE(ArgBoolean(MsgArg("True")));
    EXPECT_FALSE(ArgBoolean(MsgArg(" 0 ")));
    EXPECT_EQ(ArgString(MsgArg(2.5)), "2.5");
    EXPECT_EQ(ArgString(MsgArg(42)), "42");
    EXPECT_EQ(ArgString(MsgArg(true)), "True");
    const NoteData note{};
    // Event data is either an address or a number: a pointer keeps its type, and a number is
    // turned into a Long patch index.
    EXPECT_EQ(std::get<const NoteData*>(ArgEventData(MsgArg(&note))), &note);
    EXPECT_EQ(std::get<std::int32_t>(ArgEventData(MsgArg(12.0))), 12);
    // An event list's data passes on as it came: none is missing, a patch index a Long.
    EXPECT_TRUE(MsgArg::FromEventData(EventData{}).IsMissing());
    EXPECT_EQ(ArgLong(MsgArg::FromEventData(EventData{std::int32_t{7}})), 7);
    EXPECT_EQ(std::get<const NoteData*>(ArgEventData(MsgArg::FromEventData(EventData{&note}))), &note);

    // What fails: missing, not a number, out of the target's range, an address for a number.
    struct Failing {
        const char* what;
        std::function<void()> convert;
    };
    const Failing failing[] = {
        {"missing Long", [] { ArgLong(MsgArg()); }},
        {"text Long", [] { ArgLong(MsgArg("12abc")); }},
        {"hex text", [] { ArgLong(MsgArg("0x10")); }},
        {"too big Long", [] { ArgLong(MsgArg(2147483647.5)); }},
        {"not a number", [] { ArgLong(MsgArg(std::nan(""))); }},
        {"Integer overflow", [] { ArgInteger(MsgArg(32767.5)); }},
        {"Byte below 0", [] { ArgByte(MsgArg(-1)); }},
        {"Byte above 255", [] { ArgByte(MsgArg(255.5)); }},
        {"True as a Byte", [] { ArgByte(MsgArg(true)); }},
        {"Single overflow", [] { ArgSingle(MsgArg(1e39)); }},
        {"Boolean text", [] { ArgBoolean(MsgArg("yes")); }},
        {"missing Boolean", [] { ArgBoolean(MsgArg()); }},
        {"missing String", [] { ArgString(MsgArg()); }},
        {"address as Long", [&note] { ArgLong(MsgArg(&note)); }},
        {"missing data", [] { ArgEventData(MsgArg()); }},
        {"null data", [] { ArgEventData(MsgArg(static_cast<const QChordData*>(nullptr))); }},
    };
    // Each of these must end in the one failure kind, Conversion, whatever the cause; the label
    // tells which case broke.
    for (const Failing& f : failing) EXPECT_EQ(FailureOf(f.convert), FailureKind::Conversion) << f.what;
}

// Numeric texts use "." whatever the user's locale: checked under a German
// locale (decimal comma) that the test compiles for itself.
TEST_F(FrameTest, NumericTextsReadWithAPointUnderACommaLocale) {
    // The locale is compiled into the temporary folder, and LOCPATH makes the C library look
    // there, so the test doesn't depend on which locales are installed. The result of localedef
    // isn't checked here; if it fails, the setlocale assertion below stops the test.
    TempDir dir;
    std::system(("localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8") + "' 2>/dev/null").c_str());
    ScopedEnv locpath("LOCPATH", dir.Path());
    // Kept as a copy, because the text setlocale returns may be overwritten by the next call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    EXPECT_EQ(ArgDouble(MsgArg("2.25")), 2.25);
    EXPECT_EQ(ArgLong(MsgArg(" 2.5 ")), 2);
    EXPECT_TRUE(ArgFlag(MsgArg("0.5")));
    EXPECT_EQ(FailureOf([] { ArgDouble(MsgArg("2,25")); }), FailureKind::Conversion);
    // Template names are numbered by the same reading.
    AddMidi("Bass 3.5");
    // The 3.5 in "Bass 3.5" rounds to 4, so the next free number is 5. A reading that stopped at
    // the point would find 3 and give 4.
    EXPECT_EQ(NextChannelNameNumber("Bass"), 5);
    // The locale belongs to the whole process, so it has to be put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Unlike ArgBoolean, this reading never fails in these cases: a missing argument or a text that
// isn't a number counts as off. That includes "True", which ArgBoolean accepts.
TEST_F(FrameTest, OptionalFlagsAreOnOnlyWhenGivenAndNonZero) {
    const std::pair<MsgArg, bool> cases[] = {{MsgArg(), false},   {MsgArg(0), false},     {MsgArg("abc"), false},
                                             {MsgArg(1), true},   {MsgArg(-1), true},     {MsgArg(true), true},
                                             {MsgArg("1"), true}, {MsgArg("True"), false}, {MsgArg(0.0), false}};
    for (const auto& [arg, on] : cases) EXPECT_EQ(ArgFlag(arg), on);
}

// Deleting an event sends Msg_UpdateSongLength from inside the handler. That inner message goes
// through the same bookkeeping, so after the call the current code is the follow-up's and the
// delete has become the previous one.
TEST_F(FrameTest, FollowUpMessagesRunTheWholeFrame) {
    const std::int32_t id = NewChannel();
    const NoteData n = Note(60);
    SendMsg(Msg_AddEvent, id, EventType_Note, 1.0, &n);
    const std::int32_t eventID = CCOf(id).GetEvent_ID(CCOf(id).FirstEventI);
    SendMsg(Msg_DeleteEvent, id, eventID);
    EXPECT_EQ(PrevMsgCode, Msg_DeleteEvent);
    EXPECT_EQ(CurMsgCode, Msg_UpdateSongLength);
    EXPECT_EQ(LastMsgArg1, id);  // the follow-up carries no A1
}

TEST_F(FrameTest, TheSongLengthFollowUpRunsOnlyWhileEnabled) {
    const std::int32_t id = NewChannel();
    const std::int32_t longID = CCOf(id).GetEvent_ID(AddNote(CCOf(id), 20.0, 60, 4.0));
    // The point lies past the last note's end at 24 but before the song end at 32, so it shows
    // which of the two limits decides what is cut.
    OutputPanMaps[3].Add_Point(30.0, 10);
    UpdateSongLength_Enabled = false;
    views.log.clear();
    SendMsg(Msg_UpdateSongLength);
    EXPECT_EQ(SongLength, 0.0);
    EXPECT_TRUE(views.log.empty());

    UpdateSongLength_Enabled = true;
    SendMsg(Msg_UpdateSongLength);
    // The note starts at 20 and lasts 4, which gives 24. SongEndTime adds 8 to that.
    EXPECT_EQ(SongLength, 24.0);
    EXPECT_EQ(SongEndTime, 32.0);
    EXPECT_EQ(OutputPanMaps[3].TotalPoints, 2);  // 30 is before the end: kept

    AddNote(CCOf(id), 0.0, 60, 1.0);
    CCOf(id).DeleteEvent(longID, -1);
    SendMsg(Msg_UpdateSongLength);
    EXPECT_EQ(SongLength, 1.0);
    EXPECT_EQ(SongEndTime, 9.0);
    EXPECT_EQ(OutputPanMaps[3].TotalPoints, 1);  // 30 is past the new end: gone
}

// The interval runs from the last message applied, not the last received: 1049 is 49 ms after 1000
// and is dropped, yet 1050 is applied although only 1 ms has passed since the dropped one. The
// return value is 0 either way, so a caller can't tell that its message was ignored.
TEST_F(FrameTest, OverwriteIsIgnoredWithinFiftyMillisecondsOfTheLastApplied) {
    struct Step {
        std::int64_t at;
        bool on;
        bool applied;
    };
    const Step steps[] = {{1000, true, true}, {1049, false, false}, {1050, false, true},
                          {1051, true, false}, {1200, true, true}};
    for (const Step& s : steps) {
        now = s.at;
        views.log.clear();
        EXPECT_EQ(SendMsg(Msg_SetOverwriteRecord, s.on), 0);
        if (s.applied) {
            const std::string v = s.on ? "1" : "0";
            EXPECT_EQ(views.log, (CallLog{"rec.SetOptionCheck(2," + v + ")", "main.SetMenuCheck(4," + v + ")",
                                          "main.SetOptionPicture(1," + v + ")"}))
                << s.at;
            EXPECT_EQ(LastOverwriteMsgTime, s.at);
        } else {
            EXPECT_TRUE(views.log.empty()) << s.at;
        }
    }
    // The first one of a run is applied whatever the clock reads.
    ResetMsgManager();
    // A clock reading of 10 is less than 50 ms from zero and lies before the 1200 applied above,
    // so a plain comparison with either time would drop this message.
    MsgServices().NowMs = [] { return std::int64_t{10}; };
    views.log.clear();
    SendMsg(Msg_SetOverwriteRecord, 1);
    EXPECT_EQ(views.log.size(), 3u);
    EXPECT_EQ(undo.steps, CallLog{});
}

TEST_F(FrameTest, TheRecorderBoxReportingBackIsDropped) {
    // A box that reports its change with the same code, as the recorder window's does.
    struct EchoingRecorder : FakeRecorder {
        using FakeRecorder::FakeRecorder;
        // The echo arrives while the outer message is still being handled. It is dropped because
        // the time of the outer message is recorded before the views are told; recorded
        // afterwards, each echo would be applied and send another.
        void SetOptionCheck(RecorderOption o, std::int32_t v) override {
            FakeRecorder::SetOptionCheck(o, v);
            SendMsg(Msg_SetOverwriteRecord, v);
        }
    } echoing(views.log);
    Views().Recorder = &echoing;
    SendMsg(Msg_SetOverwriteRecord, true);
    EXPECT_EQ(views.Count("rec.SetOptionCheck(2,1)"), 1u);
    EXPECT_EQ(views.Count("main.SetMenuCheck(4,1)"), 1u);
    // The echoing recorder is a local object, so the view pointer must leave it before the test
    // ends.
    Views().Recorder = &views.rec;
}

// The list is changed directly, not by a message, and the change makes it delete the note. The
// views still hear of the deletion and the song length is updated, which shows that the list
// reports through the dispatcher. A FirstEventI of -1 means the list is empty.
TEST_F(FrameTest, EventListsSendTheirDeletesThroughTheDispatcher) {
    const std::int32_t id = NewChannel();
    const NoteData n = Note(60);
    SendMsg(Msg_AddEvent, id, EventType_Note, 1.0, &n);
    const std::int32_t eventID = CCOf(id).GetEvent_ID(CCOf(id).FirstEventI);
    views.log.clear();
    EXPECT_FALSE(CCOf(id).Set_Event_StartTime(eventID, 0.0, -2.0));
    EXPECT_EQ(CCOf(id).FirstEventI, -1);
    EXPECT_EQ(views.log.front(), Ev(id, "EventDeleted(" + std::to_string(eventID) + ")"));
    EXPECT_EQ(CurMsgCode, Msg_UpdateSongLength);
}

}  // namespace
}  // namespace mvr::test
