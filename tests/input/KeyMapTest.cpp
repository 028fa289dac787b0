// The key map: special keys, and the transposition of a layout to the keyboard
// tuning and back.

#include <random>

#include "InputTestSupport.h"

using namespace mvr;

namespace {

using KeyMapTest = test::InputFixture;

void NoteKey(int code, int note, int entry = -1) {
    const int d = entry < 0 ? code : entry;
    KeyAssign[static_cast<std::size_t>(code)] = {-1, static_cast<std::int16_t>(d), KeyType_Note};
    KeyNotes[static_cast<std::size_t>(d)].Note = static_cast<std::uint8_t>(note);
    KeyNotes[static_cast<std::size_t>(d)].Velocity = 100;
}

QChordData& ChordKey(int code, const QChordData& q) {
    KeyAssign[static_cast<std::size_t>(code)] = {-1, static_cast<std::int16_t>(code), KeyType_QChord};
    return KeyQChords[static_cast<std::size_t>(code)] = q;
}

QChordData Named(const std::string& name, int root, std::initializer_list<int> notes) {
    QChordData q = test::Chord(notes, 0);
    q.SetNameText(name);
    q.Root = static_cast<std::uint8_t>(root);
    return q;
}

int NoteOf(int code) { return KeyNotes[static_cast<std::size_t>(KeyAssign[static_cast<std::size_t>(code)].DataIndex)].Note; }

}  // namespace

TEST_F(KeyMapTest, SpecialKeysAndMidiKeysAreFixedWhateverTheMapHeld) {
    NoteKey(1, 60);                                  // Esc as a note key
    KeyAssign[63] = {0, 7, KeyType_QChord};          // F5 free, its data elsewhere
    KeyAssign[256 + 60] = {0, 12, KeyType_QChord};   // a MIDI key pointing away
    KeyAssign[385] = {-1, 3, KeyType_Note};          // beyond the MIDI keys
    LoadSpecialKeys();
    for (int code : {1, 59, 63, 68, 87, 88}) {
        EXPECT_EQ(KeyAssign[static_cast<std::size_t>(code)].Assigned, -1) << code;
        EXPECT_EQ(KeyAssign[static_cast<std::size_t>(code)].Type, KeyType_Special) << code;
    }
    EXPECT_EQ(KeyAssign[1].DataIndex, 1);
    EXPECT_EQ(KeyAssign[63].DataIndex, 7);  // kept
    for (int note : {0, 60, 128}) {
        const auto& a = KeyAssign[static_cast<std::size_t>(256 + note)];
        EXPECT_EQ(a.Assigned, -1);
        EXPECT_EQ(a.Type, KeyType_Note);
        EXPECT_EQ(a.DataIndex, 256 + note);
        EXPECT_EQ(KeyNotes[static_cast<std::size_t>(256 + note)].Note, note);
    }
    EXPECT_EQ(KeyAssign[385].DataIndex, 3);
    EXPECT_EQ(KeyAssign[30].Assigned, 0);
}

TEST_F(KeyMapTest, TransposingMovesNotesRootsAndChordNamesOfThePCKeys) {
    NoteKey(30, 60);
    NoteKey(31, 140);  // variable octave
    KeyAssign[32] = {-1, 32, KeyType_Style};
    KeyStyles[32].ChordNote = 11;
    ChordKey(33, Named("Bbm7", 10, {10, 13, 17, 20}));
    ChordKey(34, Named("Ddim", 2, {2, 5, 8}));
    ChordKey(35, Named("Intro", 0, {0, 7}));
    KeyAssign[36] = {0, 36, KeyType_Note};  // free: untouched
    KeyNotes[36].Note = 50;
    LoadSpecialKeys();

    TransposeKeys(0);
    EXPECT_EQ(AppliedTuning, 0);
    EXPECT_EQ(NoteOf(30), 60);

    TransposeKeys(2);
    EXPECT_EQ(AppliedTuning, 2);
    EXPECT_EQ(NoteOf(30), 62);
    EXPECT_EQ(NoteOf(31), 142);
    EXPECT_EQ(KeyStyles[32].ChordNote, 1);
    EXPECT_EQ(KeyQChords[33].NameText(), "Cm7       ");
    EXPECT_EQ(KeyQChords[33].Root, 0);
    EXPECT_EQ(KeyQChords[34].Root, 4);
    EXPECT_EQ(KeyQChords[33].Notes[0], 12);
    EXPECT_EQ(KeyQChords[34].NameText(), "Edim      ");
    EXPECT_EQ(KeyQChords[35].NameText(), "Intro     ");
    EXPECT_EQ(KeyNotes[36].Note, 50);
    EXPECT_EQ(NoteOf(256 + 60), 60);  // MIDI keys never move
    EXPECT_EQ(KeyAssign[1].Type, KeyType_Special);
}

// A name's rest that begins with "b" or "#" makes a longer note name with its
// root ("C" and "bass" read as "Cb" and "ass"): the note name taken is the one
// that spells the chord's root, so the rest stays and the map comes back from a
// tuning with the names it had.
TEST_F(KeyMapTest, ANameWhoseRestBeginsWithAnAccidentalKeepsIt) {
    ChordKey(40, Named("Cbass", 0, {0, 4, 7}));
    ChordKey(41, Named("E#5", 4, {4, 11}));
    ChordKey(42, Named("Dbm", 1, {1, 4, 8}));
    LoadSpecialKeys();
    TransposeKeys(2);
    EXPECT_EQ(KeyQChords[40].NameText(), "Dbass     ");
    EXPECT_EQ(KeyQChords[41].NameText(), "F##5      ");
    EXPECT_EQ(KeyQChords[42].NameText(), "D#m       ");
    TransposeKeys(-2);
    EXPECT_EQ(KeyQChords[40].NameText(), "Cbass     ");
    EXPECT_EQ(KeyQChords[41].NameText(), "E#5       ");
    EXPECT_EQ(KeyQChords[42].NameText(), "C#m       ");
    // A name whose start spells no note of its root keeps the longest note name.
    std::string name = "Gbm";
    ASSERT_TRUE(RenameChordRoot(name, 9, 2));
    EXPECT_EQ(name, "Am");
}

TEST_F(KeyMapTest, AGuitarChordIsFingeredAnewOnItsNewRoot) {
    QChordData c;
    c.Guitar = -1;
    BuildQChord(c, 0, 0, 0, true);
    ChordKey(40, c);
    QChordData d;
    d.Guitar = -1;
    BuildQChord(d, 2, 0, 0, true);
    TransposeKeys(2);
    EXPECT_EQ(KeyQChords[40].Notes, d.Notes);
    EXPECT_EQ(KeyQChords[40].Count, d.Count);
    EXPECT_EQ(KeyQChords[40].NameText(), "D         ");
    // A guitar chord of free notes has no fingering: its notes move with the key.
    ResetKeyMap();
    QChordData custom = test::Chord({40, 47, 52});
    custom.Guitar = -1;
    ChordKey(41, custom);
    TransposeKeys(3);
    EXPECT_EQ(KeyQChords[41].Notes[0], 43);
    EXPECT_EQ(KeyQChords[41].Count, 3);
}

TEST_F(KeyMapTest, AKeyThatWouldLeaveItsRangeStaysInCAndComesBackUnchanged) {
    NoteKey(16, 126);  // absolute, near the top
    NoteKey(17, 254);  // variable octave, near the top
    NoteKey(18, 1);    // absolute, near the bottom
    NoteKey(19, 129);  // variable octave, near the bottom
    ChordKey(20, test::Chord({60, 125}));
    NoteKey(21, 60);
    TransposeKeys(3);
    EXPECT_EQ(NoteOf(16), 126);
    EXPECT_EQ(NoteOf(17), 254);
    EXPECT_EQ(NoteOf(18), 4);
    EXPECT_EQ(NoteOf(19), 132);
    EXPECT_EQ(KeyQChords[20].Notes[1], 125);
    EXPECT_EQ(NoteOf(21), 63);
    // Back to C (as a save does) and up again: every key where it was.
    TransposeKeys(-3);
    EXPECT_EQ(NoteOf(16), 126);
    EXPECT_EQ(NoteOf(18), 1);
    EXPECT_EQ(NoteOf(19), 129);
    EXPECT_EQ(NoteOf(21), 60);
    TransposeKeys(-2);  // now downwards: the low keys stay
    EXPECT_EQ(NoteOf(18), 1);
    EXPECT_EQ(NoteOf(19), 129);
    EXPECT_EQ(NoteOf(16), 124);
    TransposeKeys(2);
    EXPECT_EQ(NoteOf(16), 126);
}

TEST_F(KeyMapTest, KeysSharingAnEntryMoveItOnce) {
    NoteKey(30, 60, 30);
    NoteKey(31, 60, 30);
    TransposeKeys(2);
    EXPECT_EQ(KeyNotes[30].Note, 62);
}

TEST_F(KeyMapTest, ATuningChangeMovesTheMapFromTheOldKeyToTheNew) {
    NoteKey(30, 60);
    KeyboardTuning = 3;
    KeyboardTuning_Changed();
    EXPECT_EQ(NoteOf(30), 63);
    KeyboardTuning = 5;
    KeyboardTuning_Changed();
    EXPECT_EQ(NoteOf(30), 65);
    EXPECT_EQ(AppliedTuning, 5);
    // An entry edited in the tuned map counts as tuned with it.
    KeyNotes[30].Note = 70;
    KeyEntryEdited(KeyType_Note, 30);
    KeyboardTuning = 0;
    KeyboardTuning_Changed();
    EXPECT_EQ(NoteOf(30), 65);
}

TEST_F(KeyMapTest, AnyMapTransposedAndBackIsTheSameBytes) {
    std::mt19937 rng(13);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 200; ++round) {
        ResetKeyMap();
        for (int k = 0; k < kPCKeys; ++k) {
            const int entry = pick(0, 9) == 0 ? pick(0, 255) : k;  // some keys share
            const int type = std::array{0, 1, 5, 255, 2}[static_cast<std::size_t>(pick(0, 4))];
            KeyAssign[static_cast<std::size_t>(k)] = {static_cast<std::int16_t>(pick(0, 3) ? -1 : 0),
                                                      static_cast<std::int16_t>(entry), static_cast<std::uint8_t>(type)};
            KeyNotes[static_cast<std::size_t>(k)].Note = static_cast<std::uint8_t>(pick(0, 255));
            QChordData& q = KeyQChords[static_cast<std::size_t>(k)];
            q = test::Chord({pick(0, 127), pick(0, 127), pick(0, 127)}, pick(0, 1));
            q.Root = static_cast<std::uint8_t>(pick(0, 11));
            q.SetNameText(pick(0, 1) ? "Intro" : NoteNameTable[0][q.Root] + "m");
            KeyStyles[static_cast<std::size_t>(k)].ChordNote = static_cast<std::uint8_t>(pick(0, 11));
        }
        const auto notes = KeyNotes;
        const auto chords = KeyQChords;
        const auto styles = KeyStyles;
        const int tuning = pick(1, 11);
        TransposeKeys(tuning);
        const auto tunedNotes = KeyNotes;
        TransposeKeys(-tuning);
        for (int k = 0; k < kPCKeys; ++k) {
            const auto i = static_cast<std::size_t>(k);
            ASSERT_EQ(KeyNotes[i].Note, notes[i].Note) << round << " " << k;
            ASSERT_EQ(KeyQChords[i].Notes, chords[i].Notes) << round << " " << k;
            ASSERT_EQ(KeyQChords[i].Root, chords[i].Root) << round << " " << k;
            ASSERT_EQ(KeyQChords[i].Name, chords[i].Name) << round << " " << k;
            ASSERT_EQ(KeyStyles[i].ChordNote, styles[i].ChordNote) << round << " " << k;
        }
        TransposeKeys(tuning);
        for (int k = 0; k < kPCKeys; ++k)
            ASSERT_EQ(KeyNotes[static_cast<std::size_t>(k)].Note, tunedNotes[static_cast<std::size_t>(k)].Note);
    }
}
