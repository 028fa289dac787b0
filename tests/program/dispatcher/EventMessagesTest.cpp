// The event messages, sent as the editors, the recorder and the audio clip
// operations send them: set messages per event, a done message per gesture.

#include "DispatcherTestSupport.h"

namespace mvr::test {
namespace {

// Sends the event messages through SendMsg into a project with one MIDI and one audio channel, and
// reads the outcome from the event chain, the window log and the undo steps. A set message changes
// one event in the model and, on a MIDI channel, tells that channel's editor at once. The done
// message closes the gesture: it redraws, and after additions, moves and resizing it also brings
// the song length up to date. Audio editors mostly stay silent until the done message. Tests clear
// the log just before the message they examine, because many compare the whole log for equality.
class EventMessagesTest : public DispatcherTest {
protected:
    void SetUp() override {
        DispatcherTest::SetUp();
        midi = NewChannel();
        audio = NewChannel(true);
        // Creating the two channels may log window calls and undo steps of its own. Both lists
        // start empty here, so a test can compare them whole without clearing them first.
        views.log.clear();
        undo.steps.clear();
    }
    // Adds a note through the dispatcher and returns its event ID.
    std::int32_t AddNoteMsg(std::int32_t id, double start, std::uint8_t note = 60, double length = 1.0) {
        const NoteData n = Note(note, length);
        SendMsg(Msg_AddEvent, id, EventType_Note, start, &n);
        const ChannelClass& cc = CCOf(id);
        // The new event is found again by its start time, compared exactly because the start is
        // stored unchanged. If two events share a start, the later one in the chain wins, so
        // callers use a different start for each note.
        std::int32_t last = -1;
        for (std::int32_t s : ChainSlots(cc))
            if (cc.GetEventSlot(s).StartTime == start) last = s;
        return cc.GetEvent_ID(last);
    }
    std::int32_t AddClipMsg(std::int32_t id, double start) {
        AudioClipData clip;
        clip.LengthMS = 750;  // one beat at 80 BPM
        clip.FileN = 3;
        SendMsg(Msg_AddEvent, id, EventType_AudioClip, start, &clip);
        // This is the ID of the first clip in the chain, which is the added one only if no earlier
        // clip exists on the channel.
        return CCOf(id).GetEvent_ID(CCOf(id).FirstEventI);
    }
    // These are channel IDs, 0 and 1 in a fresh project. Messages and helpers that work on slots
    // need GetChannelIndex first.
    std::int32_t midi = 0, audio = 0;
};

TEST_F(EventMessagesTest, ThreeAddedEventsAndADoneMessageRecomputeTheSongLengthOnce) {
    const NoteData n = Note(60, 2.0);
    for (double start : {0.0, 4.0, 8.0}) SendMsg(Msg_AddEvent, midi, EventType_Note, start, &n);
    EXPECT_EQ(CCOf(midi).GetTotalEvents(), 2);  // the last index: three events
    EXPECT_EQ(ChainStarts(CCOf(midi)), (std::vector<double>{0.0, 4.0, 8.0}));
    // The add messages alone leave the length untouched, so adding many events costs one
    // recomputation at the end instead of one for each event.
    EXPECT_TRUE(views.With("main.SetLengthText").empty());
    EXPECT_EQ(SongLength, 0.0);

    SendMsg(Msg_AddEventsDone);
    // The last note starts at 8 and lasts 2 beats, which gives 10.
    EXPECT_EQ(SongLength, 10.0);
    EXPECT_EQ(views.With("main.SetLengthText").size(), 1u);
    EXPECT_EQ(views.With("rec.SetLengthText").size(), 1u);
    EXPECT_EQ(views.Count(Ev(midi, "CView_UpdateChannel(0)")), 1u);
    // Adding events pushes no undo step, neither for the single messages nor for the done message.
    EXPECT_TRUE(undo.steps.empty());
}

TEST_F(EventMessagesTest, TheDoneMessageRedrawsTheChannelOfTheLastFirstArgument) {
    const std::int32_t seven = NewChannel();
    for (int i = 0; i < 5; ++i) NewChannel();
    // The fixture's channels hold IDs 0 and 1, so the next one must be 2. The literal 2 in the log
    // line checked below depends on this.
    ASSERT_EQ(seven, 2);
    const NoteData n = Note(60);
    SendMsg(Msg_AddEvent, seven, EventType_Note, 1.0, &n);
    SendMsg(Msg_AddEvent, seven, EventType_Note, 2.0, &n);
    SendMsg(Msg_UpdateSongLength);  // no A1: the channel stays
    views.log.clear();
    SendMsg(Msg_AddEventsDone);
    // The prefix names the editor that draws, here the one of channel 0, while the number in
    // brackets names the channel to be redrawn.
    EXPECT_TRUE(views.Has(Ev(midi, "CView_UpdateChannel(2)")));
    EXPECT_FALSE(views.Has(Ev(midi, "CView_UpdateChannel(0)")));
    // For an audio channel its audio editor redraws.
    AddClipMsg(audio, 0.0);
    views.log.clear();
    SendMsg(Msg_AddEventsDone);
    EXPECT_TRUE(views.Has(Au(audio, "UpdateView()")));
    // The remembered channel is now the audio one, so the MIDI editor must not get a channel
    // redraw from the same done message.
    EXPECT_TRUE(views.With("ev" + std::to_string(midi) + ".CView").empty());
}

TEST_F(EventMessagesTest, AnAddedEventIsShownSelectedOnlyWhenAsked) {
    const NoteData n = Note(60);
    SendMsg(Msg_AddEvent, midi, EventType_Note, 1.0, &n);
    SendMsg(Msg_AddEvent, midi, EventType_Note, 0.5, &n, true);
    // A patch change carries its data as a plain number instead of a pointer to a record. The text
    // in the last argument does not count as a request to select: the log line ends in 0 and the
    // message does not fail.
    SendMsg(Msg_AddEvent, midi, EventType_PatchChange, 2.0, 17, "no");
    EXPECT_EQ(views.With(Ev(midi, "AddEvent")),
              (CallLog{Ev(midi, "AddEvent(0,0,0,0)"), Ev(midi, "AddEvent(0,1,0,1)"), Ev(midi, "AddEvent(0,2,0,0)")}));
    AddClipMsg(audio, 3.0);
    // An audio editor is told through a different call from the one a MIDI editor gets, so the
    // expected line has another name and its own arguments.
    EXPECT_EQ(views.With(Au(audio, "AddEvent")), CallLog{Au(audio, "AddEvent_From_ChannelClass(0,0,1,0)")});
}

TEST_F(EventMessagesTest, AnEventIsAddedEvenWhenItsEditorFails) {
    struct FailingEditor : FakeEventsEditor {
        using FakeEventsEditor::FakeEventsEditor;
        // The exception stands for any drawing error. It must not reach the sender of the message
        // or cost the project the event.
        void AddEvent(std::int32_t, std::int32_t, bool, bool) override { throw std::runtime_error("cannot draw"); }
    };
    // The slot owns its editor through a unique_ptr, so this assignment destroys the recording
    // double and puts the failing one in its place.
    ChannelObjects[static_cast<std::size_t>(GetChannelIndex(midi))].EventsEditor =
        std::make_unique<FailingEditor>(views.log, false);
    const NoteData n = Note(60);
    EXPECT_EQ(SendMsg(Msg_AddEvent, midi, EventType_Note, 1.0, &n), 0);
    // Index 0 at the head of the chain shows that the note was stored although the editor threw.
    EXPECT_EQ(CCOf(midi).FirstEventI, 0);
}

TEST_F(EventMessagesTest, AddingFailsForUnknownChannelsAndDataOfTheWrongKind) {
    const NoteData n = Note(60);
    // This is a valid record, but of another type than the message announces. The pointer's type
    // has to match the event type, or the message fails as a conversion.
    const QChordData q{};
    EXPECT_EQ(FailureOf([&] { SendMsg(Msg_AddEvent, 99, EventType_Note, 1.0, &n); }), FailureKind::NoChannel);
    EXPECT_EQ(FailureOf([&] { SendMsg(Msg_AddEvent, midi, EventType_Note, 1.0, &q); }), FailureKind::Conversion);
    EXPECT_EQ(FailureOf([&] { SendMsg(Msg_AddEvent, midi, EventType_Note, 1.0); }), FailureKind::Conversion);
    EXPECT_EQ(FailureOf([&] { SendMsg(Msg_AddEvent, midi, EventType_Note, "later", &n); }), FailureKind::Conversion);
    // None of the four failures may leave a half-made event behind; -1 marks an empty chain.
    EXPECT_EQ(CCOf(midi).FirstEventI, -1);
    EXPECT_TRUE(views.With("ev").empty());
}

TEST_F(EventMessagesTest, RecordedEventsGoToTheSlotsRecordingBuffer) {
    const NoteData n = Note(64);
    // This message addresses the channel by its slot, not by its ID as the other event messages
    // do.
    const std::int32_t slot = GetChannelIndex(midi);
    SendMsg(Msg_AddRecordedEvent, slot, EventType_Note, 2.0, &n);
    EXPECT_EQ(CCOf(midi).GetRecCount(), 1);
    // The recorded note waits in the separate buffer, and the channel's own chain stays empty.
    EXPECT_EQ(CCOf(midi).FirstEventI, -1);
    // The third value is 1 for an event in the recording buffer; an ordinary added event logs 0
    // there.
    EXPECT_EQ(views.log, CallLog{Ev(midi, "AddEvent(0,0,1,0)")});
    // These values lie outside the slot table and fail as an index. Slot 50, tried afterwards, is
    // inside the table but empty, so it fails as a missing channel instead.
    for (std::int32_t bad : {-1, 100, 109}) {
        EXPECT_EQ(FailureOf([&] { SendMsg(Msg_AddRecordedEvent, bad, EventType_Note, 2.0, &n); }),
                  FailureKind::IndexOutOfRange);
    }
    EXPECT_EQ(FailureOf([&] { SendMsg(Msg_AddRecordedEvent, 50, EventType_Note, 2.0, &n); }), FailureKind::NoChannel);
}

TEST_F(EventMessagesTest, DeletingAnEventTellsItsEditorAndUpdatesTheSongLength) {
    const std::int32_t a = AddNoteMsg(midi, 1.0);
    const std::int32_t b = AddNoteMsg(midi, 6.0);
    SendMsg(Msg_AddEventsDone);
    EXPECT_EQ(SongLength, 7.0);
    views.log.clear();
    SendMsg(Msg_DeleteEvent, midi, b);
    EXPECT_EQ(ChainIDs(CCOf(midi)), std::vector<std::int32_t>{a});
    // The editor hears of the deletion before any other window does, and it gets the event's ID,
    // not its index.
    EXPECT_EQ(views.log.front(), Ev(midi, "EventDeleted(" + std::to_string(b) + ")"));
    // Only the note from 1 to 2 is left. Deleting updates the length by itself, with no done
    // message.
    EXPECT_EQ(SongLength, 2.0);

    const std::int32_t clip = AddClipMsg(audio, 0.0);
    views.log.clear();
    SendMsg(Msg_DeleteEvent, audio, clip);
    EXPECT_EQ(views.log.front(), Au(audio, "EventDeleted(" + std::to_string(clip) + ")"));
    EXPECT_EQ(CCOf(audio).FirstEventI, -1);
}

TEST_F(EventMessagesTest, MovingEventsAndTheDoneMessage) {
    const std::int32_t a = AddNoteMsg(midi, 1.0);
    const std::int32_t b = AddNoteMsg(midi, 2.0);
    views.log.clear();
    // The first number is a new start and the second an offset. A real offset takes precedence, so
    // the note goes from 1 to 4; with Const_NoValueD as the offset the new start counts.
    SendMsg(Msg_SetEventStart, midi, a, 0.0, 3.0);              // by an offset
    SendMsg(Msg_SetEventStart, midi, b, 0.5, Const_NoValueD);   // to a new start
    EXPECT_EQ(views.log, (CallLog{Ev(midi, "EventMoved(" + std::to_string(a) + ",0,3)"),
                                  Ev(midi, "EventMoved(" + std::to_string(b) + ",0.5,2.68435e+08)")}));
    views.log.clear();
    SendMsg(Msg_EventStartDone, midi);
    // The starts are now 0.5 for b and 4 for a, so the chain order has turned round by the time
    // the done message returns.
    EXPECT_EQ(ChainIDs(CCOf(midi)), (std::vector<std::int32_t>{b, a}));
    EXPECT_EQ(SongLength, 5.0);
    ASSERT_GE(views.log.size(), 3u);
    EXPECT_EQ(views.log.front(), Ev(midi, "Update_View()"));
    EXPECT_EQ(views.log.back(), Ev(midi, "CView_UpdateChannel(" + std::to_string(midi) + ")"));
    // Five beats at 80 BPM take 3.75 seconds, shown as 0: 3: 7. The length text must come before
    // the channel redraw, which is the last line of the log.
    EXPECT_LT(views.IndexOf("main.SetLengthText(2:2.0/ 0: 3: 7)"), views.log.size() - 1);
}

TEST_F(EventMessagesTest, AnEventMovedBeforeTheSongStartIsDeleted) {
    const std::int32_t a = AddNoteMsg(midi, 1.0);
    views.log.clear();
    // The note would start at 1 - 1.5 = -0.5. The message then deletes it, and the editor hears of
    // a deletion and never of a move.
    SendMsg(Msg_SetEventStart, midi, a, 0.0, -1.5);
    EXPECT_EQ(CCOf(midi).FirstEventI, -1);
    EXPECT_EQ(views.log.front(), Ev(midi, "EventDeleted(" + std::to_string(a) + ")"));
    EXPECT_TRUE(views.With(Ev(midi, "EventMoved")).empty());
}

TEST_F(EventMessagesTest, AnAudioClipsEditorCatchesUpOnlyAtTheDoneMessage) {
    const std::int32_t clip = AddClipMsg(audio, 2.0);
    views.log.clear();
    SendMsg(Msg_SetEventStart, audio, clip, 4.0, Const_NoValueD);
    // The model holds the new start at once; only the display waits.
    EXPECT_EQ(CCOf(audio).GetEventSlot(CCOf(audio).FirstEventI).StartTime, 4.0);
    EXPECT_TRUE(views.log.empty());
    SendMsg(Msg_EventStartDone, audio);
    const CallLog shown = views.With(Au(audio, ""));
    ASSERT_GE(shown.size(), 2u);
    // The editor must reload its data from the channel before it redraws, or it would draw the
    // clip at its old place.
    EXPECT_EQ(CallLog(shown.begin(), shown.begin() + 2), (CallLog{Au(audio, "LoadData_From_CC(1)"), Au(audio, "UpdateView()")}));
    EXPECT_EQ(SongLength, 5.0);  // the clip of 750 ms is one beat at 80 BPM
}

TEST_F(EventMessagesTest, ResizingAndTheDoneMessage) {
    const std::int32_t a = AddNoteMsg(midi, 1.0, 60, 1.0);
    views.log.clear();
    SendMsg(Msg_SetEventLength, midi, a, 0.0, 2.0);
    EXPECT_EQ(views.log, CallLog{Ev(midi, "EventResized(" + std::to_string(a) + ",0,2)")});
    SendMsg(Msg_EventLengthDone, midi);
    // The offset of 2 makes the length 1 + 2 = 3, so the note starting at 1 ends at 4.
    EXPECT_EQ(SongLength, 4.0);
    EXPECT_TRUE(views.Has(Ev(midi, "Update_View()")));
    EXPECT_EQ(views.log.back(), Ev(midi, "CView_UpdateChannel(" + std::to_string(midi) + ")"));
}

TEST_F(EventMessagesTest, ANoteThatDoesNotChangeLeavesTheEditorAlone) {
    const std::int32_t a = AddNoteMsg(midi, 1.0, 60);
    views.log.clear();
    SendMsg(Msg_SetEventNote, midi, a, 0, 2);
    EXPECT_EQ(views.log, CallLog{Ev(midi, "EventNoteChanged(" + std::to_string(a) + ",0,2)")});
    EXPECT_EQ(NoteOf(CCOf(midi), a)->Note, 62);
    views.log.clear();
    // Here the offset is absent and the new value equals the present note, 62 after the step
    // above, so there is nothing to tell the editor.
    SendMsg(Msg_SetEventNote, midi, a, 62, Const_NoValue);
    EXPECT_TRUE(views.log.empty());
}

TEST_F(EventMessagesTest, NoteAndChordDoneMessagesRedrawTheCurvesOfTheOutput) {
    // The last argument picks the curve: 1 opens the pan editor, 0 the volume editor. The MIDI
    // channel plays on output 0, so only that output's curve editor may redraw.
    OpenOutputCurveEditor(views.log, 0, 1);
    OpenOutputCurveEditor(views.log, 1, 0);  // another output: untouched
    for (std::int32_t code : {Msg_EventNoteDone, Msg_EventChordTypeDone}) {
        views.log.clear();
        SendMsg(code, midi);
        EXPECT_EQ(views.log, (CallLog{Ev(midi, "Update_View()"), "pv0pan.UpdateView()",
                                      Ev(midi, "CView_UpdateChannel(" + std::to_string(midi) + ")")}))
            << code;
    }
}

TEST_F(EventMessagesTest, ChangingPropertiesReplacesTheDataRecord) {
    const std::int32_t a = AddNoteMsg(midi, 1.0, 60, 1.0);
    const NoteData replacement = Note(72, 3.0, 90);
    views.log.clear();
    SendMsg(Msg_SetEventProperties, midi, a, &replacement);
    EXPECT_EQ(NoteOf(CCOf(midi), a)->Note, 72);
    EXPECT_EQ(NoteOf(CCOf(midi), a)->Velocity, 90);
    // The replacement asked for 3 beats, but only its note and velocity are taken over.
    EXPECT_EQ(NoteOf(CCOf(midi), a)->Length, 1.0);  // a note keeps its length
    EXPECT_EQ(views.log, CallLog{Ev(midi, "EventPropertiesChanged(" + std::to_string(a) + ")")});
    OpenOutputCurveEditor(views.log, 0, 0);
    views.log.clear();
    SendMsg(Msg_EventPropertiesDone, midi);
    EXPECT_EQ(views.log, (CallLog{Ev(midi, "Update_View()"), "pv0vol.UpdateView()",
                                  Ev(midi, "CView_UpdateChannel(" + std::to_string(midi) + ")")}));

    // An audio channel's editor reloads at the done message only.
    const std::int32_t clip = AddClipMsg(audio, 0.0);
    AudioClipData longer;
    longer.LengthMS = 1500;
    views.log.clear();
    SendMsg(Msg_SetEventProperties, audio, clip, &longer);
    EXPECT_TRUE(views.log.empty());
    SendMsg(Msg_EventPropertiesDone, audio);
    EXPECT_EQ(views.log, (CallLog{Au(audio, "LoadData_From_CC(1)"), Au(audio, "UpdateView()")}));
}

TEST_F(EventMessagesTest, VolumeChangesReachOnlyMidiChannels) {
    const std::int32_t a = AddNoteMsg(midi, 1.0);
    views.log.clear();
    SendMsg(Msg_SetEventVolume, midi, a, 0, -30);
    // The offset of -30 is applied to the helper's velocity of 100.
    EXPECT_EQ(NoteOf(CCOf(midi), a)->Velocity, 70);
    EXPECT_EQ(views.log, CallLog{Ev(midi, "EventPropertiesChanged(" + std::to_string(a) + ")")});
    SendMsg(Msg_EventVolumeDone, midi);
    EXPECT_EQ(views.log.back(), Ev(midi, "CView_UpdateChannel(" + std::to_string(midi) + ")"));

    const std::int32_t clip = AddClipMsg(audio, 0.0);
    views.log.clear();
    // The count of modifications shows that the messages leave the audio channel's data alone,
    // which an empty window log could not prove.
    const std::int32_t modsBefore = CCOf(audio).TotalMods;
    SendMsg(Msg_SetEventVolume, audio, clip, 10, Const_NoValue);
    SendMsg(Msg_EventVolumeDone, audio);
    EXPECT_TRUE(views.log.empty());
    EXPECT_EQ(CCOf(audio).TotalMods, modsBefore);
}

TEST_F(EventMessagesTest, ATakeChangeIsRecordedEvenWhenTheTakeStaysTheSame) {
    const std::int32_t slot = GetChannelIndex(audio);
    // The list read by Get_Mods below depends on this global switch, which is turned off again
    // after the loop.
    TrackChannelMods = true;
    for (std::int32_t take : {2, 2}) {
        SendMsg(Msg_SetAudioTake, audio, take);
        EXPECT_EQ(Rec(slot).Take, 2);
    }
    TrackChannelMods = false;
    EXPECT_EQ(undo.steps, (CallLog{"ChannelRecord(" + std::to_string(slot) + ",change take)",
                                   "ChannelRecord(" + std::to_string(slot) + ",change take)"}));
    std::vector<std::int32_t> ids, types;
    CCOf(audio).Get_Mods(ids, types);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.back(), ModType_Take);
    EXPECT_EQ(views.Count(Au(audio, "UpdateView()")), 2u);
    // A take that is no Integer fails after the step was recorded.
    EXPECT_EQ(FailureOf([&] { SendMsg(Msg_SetAudioTake, audio, 40000); }), FailureKind::Conversion);
    // 40000 is above 32767, the largest 16-bit Integer. The step is pushed before the take is
    // converted, so a third step remains although the take stays at 2.
    EXPECT_EQ(undo.steps.size(), 3u);
    EXPECT_EQ(Rec(slot).Take, 2);
}

TEST_F(EventMessagesTest, AChordTypeChangeRedrawsOnlyWhenItChanged) {
    QChordData q{};
    q.Count = 3;
    q.Notes = {60, 64, 67, 0, 0, 0};
    q.ChordType = 0;
    q.Length = 1.0;
    SendMsg(Msg_AddEvent, midi, EventType_QChord, 0.0, &q);
    const std::int32_t id = CCOf(midi).GetEvent_ID(CCOf(midi).FirstEventI);
    views.log.clear();
    // The chord already has type 0, so the editor is not told; the change to 1 below is.
    SendMsg(Msg_SetEventChordType, midi, id, 0);
    EXPECT_TRUE(views.log.empty());
    SendMsg(Msg_SetEventChordType, midi, id, 1);
    EXPECT_EQ(views.log, CallLog{Ev(midi, "EventPropertiesChanged(" + std::to_string(id) + ")")});
    // A note has no chord type.
    const std::int32_t note = AddNoteMsg(midi, 2.0);
    views.log.clear();
    SendMsg(Msg_SetEventChordType, midi, note, 3);
    EXPECT_TRUE(views.log.empty());
}

TEST_F(EventMessagesTest, EventMessagesFailForAChannelNotInUse) {
    for (std::int32_t code : {Msg_DeleteEvent, Msg_SetEventStart, Msg_EventStartDone, Msg_SetEventLength,
                              Msg_EventLengthDone, Msg_SetEventNote, Msg_EventNoteDone, Msg_SetEventProperties,
                              Msg_EventPropertiesDone, Msg_SetEventVolume, Msg_EventVolumeDone, Msg_SetAudioTake,
                              Msg_SetEventChordType, Msg_EventChordTypeDone}) {
        // The three further arguments are fillers, so the unknown channel 42 is what makes the
        // message fail. With no argument at all the channel itself cannot be converted, which is
        // the other kind of failure.
        EXPECT_EQ(FailureOf([&] { SendMsg(code, 42, 1, 2, 3); }), FailureKind::NoChannel) << code;
        EXPECT_EQ(FailureOf([&] { SendMsg(code); }), FailureKind::Conversion) << code;
    }
    // Msg_SetAudioTake pushes its step before it converts the take, but the channel is looked up
    // earlier still, so a missing channel leaves no step.
    EXPECT_TRUE(undo.steps.empty());
}

}  // namespace
}  // namespace mvr::test
