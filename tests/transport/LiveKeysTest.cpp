// The keys during a run: every note a key starts is ended (by its release, also
// after an octave, tuning or layout change while it is held; by the stop, also
// for a release the last poll read but never reported), overlapping holds of one
// note sound it once, QChords and style keys play and are recorded as they
// sounded, and the special keys.

#include "RunTestSupport.h"

#include "input/KeyAccessTable.h"
#include "input/KeyboardLayouts.h"
#include "input/QChordClass.h"
#include "support/FreeChord.h"

using namespace mvr;
using namespace mvr::test;

namespace {

constexpr int kKeyA = 30, kKeyS = 31, kKeyQ = 16, kKeyW = 17, kKeyE = 18;
constexpr int kKeyF3 = 61, kKeyF7 = 65, kKeyF11 = 87, kKeyF12 = 88;

// The recording display's note marks, counted per note.
struct CountingDisplay final : RecordingKeyboardView {
    std::array<int, 128> shown{};
    void ShowFor(const std::string&, const std::string&) override {}
    void Unload() override {}
    void ShowNote(std::int32_t n) override { ++shown[static_cast<std::size_t>(n)]; }
    void HideNote(std::int32_t n) override { --shown[static_cast<std::size_t>(n)]; }
    bool AllHidden() const {
        for (int c : shown)
            if (c != 0) return false;
        return true;
    }
};

struct LiveKeysTest : RunFixture {
    CountingDisplay display;
    void SetUp() override {
        RunFixture::SetUp();
        MidiChannel(0, 3);
        RunViews().RecordingKeyboard = &display;
        Recorder();
        ASSERT_TRUE(recorder->StartRecording(0.0, 1.0f, 1000, kRecordMerge, true, false));
        TakeSent();
    }
    void Stop() {
        recorder->EndRecording = true;
        EXPECT_FALSE(Step());
    }
    void Tap(int code, std::int64_t holdMs = 100) {
        Press(code);
        Step(holdMs);
        Release(code);
        Step(holdMs);
    }
};

TEST_F(LiveKeysTest, TheStopEndsAndRecordsEveryHeldKeyAlsoOneLetGoUnreported) {
    NoteKey(kKeyA, 60);
    NoteKey(kKeyS, 62);
    Press(kKeyA);
    Press(kKeyS);
    Step(1);  // both presses are read in this pass, one per call
    Step(500);
    // S is let go; no pass reads it before the stop.
    Release(kKeyS);
    nowMs += 249;
    Stop();
    const std::vector<std::string> notes = TakeNotes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "83 3C 64"), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "83 3E 64"), 1);
    EXPECT_EQ(Notes(0), (std::vector<std::string>{"0.002 n60 l1.5", "0.002 n62 l1.5"}));
    EXPECT_TRUE(display.AllHidden());
    EXPECT_EQ(LiveNoteCounts[60] + LiveNoteCounts[62], 0);
}

TEST_F(LiveKeysTest, AVariableOctaveKeyEndsAtThePitchOfItsPress) {
    NoteKey(kKeyQ, 60 + kVariableNoteOffset);  // 140: C of the notes octave
    NotesOctave = 3;
    Press(kKeyQ);
    Step(100);
    Tap(kKeyF3);  // notes octave 2
    EXPECT_EQ(NotesOctave, 2);
    Release(kKeyQ);
    Step(100);
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"93 3C 64", "83 3C 64"}));
    Tap(kKeyQ);
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"93 30 64", "83 30 64"}));
    Stop();
    EXPECT_EQ(Notes(0), (std::vector<std::string>{"0.2 n60 l0.6", "1 n48 l0.2"}));
}

TEST_F(LiveKeysTest, ATuningChangeWhileAKeyIsHeldEndsTheNoteItStarted) {
    NoteKey(kKeyA, 60);
    Press(kKeyA);
    Step(100);
    KeyboardTuning = 2;
    KeyboardTuning_Changed();
    ASSERT_EQ(KeyNotes[kKeyA].Note, 62);
    Release(kKeyA);
    Step(100);
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"93 3C 64", "83 3C 64"}));
}

TEST_F(LiveKeysTest, ALayoutChangeWhileAKeyIsHeldDoesNotSendItsReleaseDownAnotherPath) {
    Log parts;
    InstallPartFakes(parts);
    NoteKey(kKeyA, 60);
    Press(kKeyA);
    Step(100);
    // The key becomes a QChord key, then a free one.
    KeyAssign[kKeyA].Type = KeyType_QChord;
    Release(kKeyA);
    Step(100);
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"93 3C 64", "83 3C 64"}));
    NoteKey(kKeyS, 64);
    Press(kKeyS);
    Step(100);
    KeyAssign[kKeyS].Assigned = 0;
    Release(kKeyS);
    Step(100);
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"93 40 64", "83 40 64"}));
    Stop();
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(Notes(0), (std::vector<std::string>{"0.2 n60 l0.2", "0.6 n64 l0.2"}));
}

TEST_F(LiveKeysTest, APCKeyAndAMidiKeyOnOneNoteSoundItOnce) {
    // Input from the MIDI keyboard too: a new run with MIDI-in on the loopback input.
    Stop();
    Global_Current_Input = kInputPCAndMidi;
    Global_MidiSetup_InDevice = 0;
    SetMidiInVelocityStore(&StoreKeyVelocity);
    Recorder();
    ASSERT_TRUE(recorder->StartRecording(0.0, 1.0f, 1000, kRecordMerge, true, false));
    TakeSent();
    NoteKey(kKeyA, 60, 100);
    ASSERT_TRUE(loop_->Feed(0, {0x90, 60, 80}));
    Step(100);
    Press(kKeyA);
    Step(100);
    ASSERT_TRUE(loop_->Feed(0, {0x80, 60, 0}));
    Step(100);
    Release(kKeyA);
    Step(100);
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"93 3C 50", "83 3C 64"}));
    EXPECT_EQ(LiveNoteCounts[60], 0);
    Stop();
    // Each key's event keeps its own velocity.
    std::vector<int> velocities;
    Events(0).ForEachEventInOrder([&](std::int32_t, double, std::int32_t, std::int32_t, const EventData& data) {
        velocities.push_back((*std::get_if<const NoteData*>(&data))->Velocity);
        return true;
    });
    EXPECT_EQ(velocities, (std::vector<int>{80, 100}));
}

TEST_F(LiveKeysTest, AVariableOctaveKeyBeyondTheMidiRangeIsIgnoredPressAndRelease) {
    NoteKey(kKeyA, 200);  // 5 x 12 + 200 - 116 = 144 at notes octave 5
    NotesOctave = 5;
    Tap(kKeyA);
    EXPECT_FALSE(recorder->KeyIsDown(kKeyA));
    EXPECT_TRUE(TakeNotes().empty());
    Stop();
    EXPECT_TRUE(Notes(0).empty());
}

TEST_F(LiveKeysTest, AQChordOfRelativeNotesIsRecordedAsItSounded) {
    PartPlayers().NewQChord = [] { return std::make_unique<QChordClass>(); };
    KeyAssign[kKeyW] = {-1, kKeyW, KeyType_QChord};
    QChordData& chord = KeyQChords[kKeyW];
    chord = QChordData{};
    chord.Volume = 100;
    chord.StepTime = -1;
    BuildQChord(chord, 0, 0, 0, true);  // C major, relative notes 0 4 7
    ASSERT_EQ(chord.Notes[0], 0);

    QChordsOctave = 0;
    Tap(kKeyW);
    // At octave 0 the chord sounds from C1 (12).
    EXPECT_EQ(TakeNotes(),
              (std::vector<std::string>{"93 0C 64", "93 10 64", "93 13 64", "83 0C 64", "83 10 64", "83 13 64"}));
    QChordsOctave = 2;
    Tap(kKeyW);
    EXPECT_EQ(TakeNotes(),
              (std::vector<std::string>{"93 24 64", "93 28 64", "93 2B 64", "83 24 64", "83 28 64", "83 2B 64"}));
    Stop();
    EXPECT_TRUE(display.AllHidden());

    // Recorded at octave 0 the notes stay relative, at octave 2 they are absolute.
    std::vector<std::string> got;
    Events(0).ForEachEventInOrder([&](std::int32_t, double, std::int32_t, std::int32_t, const EventData& data) {
        const QChordData& q = **std::get_if<const QChordData*>(&data);
        got.push_back("oct " + std::to_string(q.Octave) + " notes " + std::to_string(q.Notes[0]) + " " +
                      std::to_string(q.Notes[1]) + " " + std::to_string(q.Notes[2]) + " len " + Num(q.Length));
        return true;
    });
    EXPECT_EQ(got, (std::vector<std::string>{"oct 0 notes 0 4 7 len 0.2", "oct 2 notes 36 40 43 len 0.2"}));

    // Played back, the chord recorded at octave 0 sounds where it sounded live.
    ResetRenderModule();
    const Render_MidiEventColClass list = RenderChannel(0);
    std::vector<int> notes;
    for (const RenderEvent& r : list.Records())
        if (r.Value > 0 && r.Note < 128) notes.push_back(r.Note);
    EXPECT_EQ(notes, (std::vector<int>{12, 16, 19, 36, 40, 43}));
}

TEST_F(LiveKeysTest, AChordNoteAndANoteKeyOnOneNoteEndWhenBothAreLetGo) {
    Log parts;
    InstallPartFakes(parts, {60, 64});
    KeyAssign[kKeyW] = {-1, kKeyW, KeyType_QChord};
    KeyQChords[kKeyW] = FreeChord({60, 64}, 1, 90);
    NoteKey(kKeyA, 60);
    Press(kKeyW);
    Step(100);
    Step(100);  // the chord's notes sound from the pass after the press
    Press(kKeyA);
    Step(100);
    Release(kKeyW);
    Step(100);
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"93 3C 5A", "93 40 5A", "83 40 64"}));
    Release(kKeyA);
    Step(100);
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"83 3C 64"});
    EXPECT_EQ(recorder->ActiveQChords(), 0);
}

TEST_F(LiveKeysTest, AStyleKeyWhoseLeadInWouldStartBeforeTheSongIsRecordedWithoutIt) {
    Log parts;
    struct LeadInPart final : MCPartPlayer {
        void SetMuteStatus(std::int16_t) override {}
        Log& log;
        explicit LeadInPart(Log& l) : log(l) { PrePatternLength = 1.0; }
        ~LeadInPart() override { log.push_back("released"); }
        void SetStyle(std::int32_t s) override { log.push_back("style " + std::to_string(s)); }
        void SetClassParams(double start, double length, std::int32_t slot, bool rec) override {
            log.push_back("params " + Num(start) + " " + Num(length) + " " + std::to_string(slot) + (rec ? " rec" : ""));
        }
        void LoadData(const std::array<std::uint8_t, 201>&) override {}
        bool Play(double) override { return true; }
        void MuteActiveNotes() override {}
        Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& l) override { return l; }
    };
    struct ClearingMC final : MusicCreatorRun {
        void MC_Seek(double) override {}
        void MC_SetChannelMute(std::int32_t, bool) override {}
        bool MC_PlayTick(double) override { return false; }
        void MC_MuteAll() override {}
        void MC_SetTimeOffset(double) override {}
        bool ScrollOnPlayback() const override { return false; }
        void ClearBassPreFlag(MCEventData& e) override { e.CtrlData[200] = 0xEE; }
    } mc;
    RunHooks().MusicCreator = &mc;
    PartPlayers().NewMCPart = [&parts] { return std::make_unique<LeadInPart>(parts); };
    KeyAssign[kKeyE] = {-1, kKeyE, KeyType_Style};
    KeyStyles[kKeyE].Style = 3;
    nowMs += 249;
    Press(kKeyE);
    Step(1);  // beat 0.5
    Step(499);
    Release(kKeyE);
    Step(1);  // beat 1.5
    Stop();
    EXPECT_EQ(parts, (Log{"style 3", "params 0.5 100000 0 rec", "released"}));
    ChannelClass& cc = Events(0);
    double start;
    std::int32_t type, id;
    EventData data;
    ASSERT_GE(cc.ReadEvent(cc.FirstEventI, start, type, id, data), 0);
    const MCEventData& e = **std::get_if<const MCEventData*>(&data);
    EXPECT_EQ(start, 0.5);
    EXPECT_EQ(e.PrePatternLength, 0.0);  // it has no lead-in left, so the render plays it from its start
    EXPECT_DOUBLE_EQ(e.Length, 1.0);
    EXPECT_EQ(e.CtrlData[200], 0xEE);
}

TEST_F(LiveKeysTest, TheFunctionKeysChooseTheOctavesAndEscStops) {
    Tap(kKeyF7);
    EXPECT_EQ(QChordsOctave, 0);
    Tap(kKeyF11);
    EXPECT_EQ(QChordsOctave, 4);
    Tap(kKeyF12);
    EXPECT_EQ(QChordsOctave, 5);
    // A free key does nothing; a held key plays once.
    Tap(kKeyS);
    NoteKey(kKeyA, 60);
    Press(kKeyA);
    for (int i = 0; i < 20; ++i) Step(10);
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"93 3C 64"});
    Press(kKeyEsc);
    EXPECT_TRUE(Step(1));
    EXPECT_TRUE(recorder->EndRecording);
    EXPECT_FALSE(Step(1));
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"83 3C 64"});
    // The keys the run took are its own: their releases, after it too, run no
    // hot key (Esc's would take the place of one pressed during the run); the
    // free key's still does.
    for (const int key : {kKeyF7, kKeyF11, kKeyF12, kKeyA, kKeyEsc}) EXPECT_TRUE(KeyPlayed(key)) << key;
    EXPECT_FALSE(KeyPlayed(kKeyS));
}

}  // namespace
