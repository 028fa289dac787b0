// Chord types, the chord dictionary, guitar fingerings and the building of a
// QChord's notes; and the shipped dictionary itself.

#include <set>

#include "InputTestSupport.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/Encoding.h"

using namespace mvr;

namespace {

using Names = test::InputFixture;

GuitarFrets Fingering(std::int32_t code, std::int32_t root) {
    GuitarFrets f;
    GetGuitarFingering(code, root, f);
    return f;
}

// A dictionary text in the file's own encoding (the degree sign one byte).
std::string Dictionary(const std::string& utf8) { return text::Utf8ToCp1252(utf8); }

}  // namespace

TEST_F(Names, LookupsOfNotesAndChordTypes) {
    Global_Notation = 1;  // lookups take every spelling whatever the notation
    EXPECT_EQ(FindNoteName(" bb "), 10);
    EXPECT_EQ(FindNoteName("e#"), 5);
    EXPECT_EQ(FindNoteName("H"), -1);
    EXPECT_EQ(FindChordType("Minor Seventh"), 4);
    EXPECT_EQ(FindChordType("power"), -1);
    EXPECT_EQ(HexDigitValue("7"), 7);
    EXPECT_EQ(HexDigitValue("a"), 10);
    EXPECT_EQ(HexDigitValue("B"), 11);
    EXPECT_EQ(ChordTypeTable[2].Symbol, "\u00B0");
    EXPECT_EQ(ChordTypeLastIndex, 11);
    EXPECT_EQ(OpenStringNotes[0], (std::array<std::int32_t, 7>{64, 59, 55, 50, 45, 40, 0}));
    EXPECT_EQ(OpenStringNotes[1], (std::array<std::int32_t, 7>{43, 38, 33, 28, 0, 0, 0}));
}

TEST_F(Names, ADictionaryChordIsFoundByItsGroupsSymbolAndItsRoot) {
    ASSERT_TRUE(ReadChordDictionary(Dictionary("- major\r\n-- NULL\r\nC x32010 c-e-g\r\n"
                                               "- minor\r\n-- m\r\nC#m x46654\r\nDm xx0231\r\n"
                                               "- \"diminished chords\"\r\n--,\u00B0\r\nB\u00B0 x2343x\r\n")));
    EXPECT_EQ(ChordGroupLast, 2);
    EXPECT_EQ(MainGroupsEnd, 2);
    EXPECT_EQ(DictionaryChordCount, 4);
    EXPECT_EQ(ChordGroups[2].Name, "diminished chords");
    EXPECT_EQ(ChordGroups[1].First, 1);
    EXPECT_EQ(ChordGroups[1].Count, 2);
    EXPECT_EQ(DictionaryChords[0].Extra, "c-e-g");
    // Frets(1) (highest string) first: C#m x46654 gives 4 5 6 6 4 -1.
    GuitarFrets f;
    EXPECT_EQ(GetGuitarFingering(60 + 1, 1, f), 1);
    EXPECT_EQ(f, (GuitarFrets{4, 5, 6, 6, 4, -1}));
    // The empty symbol serves the major chord type; the degree sign the diminished.
    EXPECT_EQ(GetGuitarFingering(60 + 0, 0, f), 0);
    EXPECT_EQ(GetGuitarFingering(60 + 2, 11, f), 3);
    EXPECT_EQ(f, (GuitarFrets{-1, 3, 4, 3, 2, -1}));
    // A root the group does not hold gets a built fingering: C major from the
    // highest string 0 1 0 2 3 0.
    EXPECT_EQ(GetGuitarFingering(60 + 0, 7, f), 0);
    EXPECT_EQ(Fingering(40 + 0, 0), (GuitarFrets{0, 1, 0, 2, 3, 0}));
    // By chord number; other characters count as fret 0.
    EXPECT_EQ(GetGuitarFingering(2, 2, f), 2);
    EXPECT_EQ(f, (GuitarFrets{1, 3, 2, 0, -1, -1}));
}

TEST_F(Names, GroupsAfterTheMainMarkAreLoadedButNotSearched) {
    ASSERT_TRUE(ReadChordDictionary("- minor\n-- m\nEm 022000\n----\n- extra\n-- m\nAm x02210\n"));
    EXPECT_EQ(MainGroupsEnd, 0);
    EXPECT_EQ(ChordGroupLast, 1);
    EXPECT_EQ(ChordGroups[1].Count, 1);
    GuitarFrets f;
    EXPECT_EQ(GetGuitarFingering(60 + 1, 4, f), 0);
    EXPECT_EQ(f, (GuitarFrets{0, 0, 0, 2, 2, 0}));
    GetGuitarFingering(60 + 1, 9, f);  // Am is not searched: built instead
    EXPECT_EQ(f, Fingering(40 + 1, 9));
}

TEST_F(Names, LookupsThatCannotMatchPlayNoStringOrBuildAFingering) {
    ASSERT_TRUE(ReadChordDictionary("- sevenths\n-- maj7\nC 032000\nCmaj7 x32000\n"));
    // "C" is shorter than its group's symbol: no match, not a crash; the next
    // chord serves.
    GuitarFrets f;
    EXPECT_EQ(GetGuitarFingering(60 + 5, 0, f), 1);
    // A chord number outside the dictionary, a chord type beyond the table and
    // a code outside the three ranges play no string.
    const GuitarFrets none{-1, -1, -1, -1, -1, -1};
    for (const auto& [code, root] : {std::pair{5, 2}, {3, -1}, {39, 2}, {60 + 21, 0}, {60 + 195, 0}, {-4, 0}}) {
        EXPECT_EQ(GetGuitarFingering(code, root, f), -1) << code << " " << root;
        EXPECT_EQ(f, none) << code << " " << root;
    }
}

TEST_F(Names, ADictionaryBeyondItsLimitsKeepsWhatCameBeforeTheFault) {
    std::string groups;
    for (int g = 0; g < 22; ++g) groups += "- g" + std::to_string(g) + "\nC x32010\n";
    EXPECT_FALSE(ReadChordDictionary(groups));
    EXPECT_EQ(ChordGroupLast, 20);
    EXPECT_EQ(DictionaryChordCount, 21);
    EXPECT_EQ(ChordGroups[20].Count, 1);

    std::string chords = "- major\n";
    for (int c = 0; c < 202; ++c) chords += "C x32010\n";
    EXPECT_FALSE(ReadChordDictionary(chords));
    EXPECT_EQ(DictionaryChordCount, 201);
    EXPECT_EQ(ChordGroups[0].Count, 201);

    EXPECT_FALSE(ReadChordDictionary("-- m\n- minor\n"));  // a symbol before any group
    EXPECT_EQ(ChordGroupLast, -1);

    LoadChordDictionary(dir.Write("chords.txt", groups));
    LoadChordDictionary(dir / "missing.txt");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Cannot load chord file");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(ui.messages[1].text, "Cannot open '" + (dir / "missing.txt") + "'");
    EXPECT_EQ(ui.messages[1].icon, ui::Icon::Error);
    EXPECT_EQ(DictionaryChordCount, 0);
}

TEST_F(Names, BuildQChordMakesPianoAndGuitarVoicings) {
    QChordData q;
    BuildQChord(q, 9, 4, 0, true);
    EXPECT_EQ(q.Count, 4);
    EXPECT_EQ((std::vector<int>(q.Notes.begin(), q.Notes.begin() + 4)), (std::vector<int>{9, 12, 16, 19}));
    EXPECT_EQ(q.NameText(), "Am7       ");
    BuildQChord(q, 9, 4, 3, false);
    EXPECT_EQ((std::vector<int>(q.Notes.begin(), q.Notes.begin() + 4)), (std::vector<int>{57, 60, 64, 67}));
    Global_Notation = 1;
    BuildQChord(q, 10, 2, 0, true);
    EXPECT_EQ(q.NameText(), "Bb\u00B0       ");
    EXPECT_EQ(q.Name[2], '\xB0');  // one byte stored

    // Guitar voicings: the played strings from the lowest up, every note once.
    ASSERT_TRUE(ReadChordDictionary("- major\n-- NULL\nG 32040x\n"));
    QChordData g;
    g.Guitar = -1;
    BuildQChord(g, 7, 0, 0, false);
    EXPECT_EQ(g.Count, 4);  // B3 on two strings sounds once
    EXPECT_EQ((std::vector<int>(g.Notes.begin(), g.Notes.begin() + 4)), (std::vector<int>{43, 47, 50, 59}));
    for (int root = 0; root < 12; ++root) {
        for (int type = 0; type <= ChordTypeLastIndex; ++type) {
            BuildQChord(g, root, type, 0, false);
            std::set<int> seen(g.Notes.begin(), g.Notes.begin() + g.Count);
            EXPECT_EQ(seen.size(), g.Count) << root << " " << type;
        }
    }
    // A chord type beyond the table builds nothing: the notes stay.
    QChordData custom = test::Chord({50, 54, 57});
    custom.Guitar = -1;
    BuildQChord(custom, 2, 255, 1, true);
    EXPECT_EQ(custom.Count, 3);
    EXPECT_EQ(custom.Notes[1], 54);
    EXPECT_EQ(custom.ChordType, 255);
    EXPECT_EQ(custom.NameText(), "D         ");
}

TEST_F(Names, TheShippedDictionaryFingersEveryChordTypeOnEveryRoot) {
    std::string bytes;
    ASSERT_TRUE(fs::ReadWholeFile(std::string(MELVORA_SOURCE_DIR) + "/data/chords.txt", bytes));
    ASSERT_TRUE(ReadChordDictionary(bytes));
    EXPECT_EQ(DictionaryChordCount, 144);
    constexpr int kOpen[6] = {40, 45, 50, 55, 59, 64};  // lowest string first, as the file writes them
    for (int type = 0; type <= ChordTypeLastIndex; ++type) {
        const std::string& intervals = ChordTypeTable[static_cast<std::size_t>(type)].Intervals;
        for (int root = 0; root < 12; ++root) {
            GuitarFrets f;
            const std::int32_t n = GetGuitarFingering(60 + type, root, f);
            ASSERT_GE(n, 0) << type << " " << root;
            const std::string& fingering = DictionaryChords[static_cast<std::size_t>(n)].Fingering;
            std::set<int> tones = {root};
            for (char d : intervals) tones.insert(Get_PitchClass(root + HexDigitValue(std::string(1, d))));
            std::set<int> sounding;
            int lowest = 128;
            for (std::size_t s = 0; s < 6; ++s) {
                if (fingering[s] == 'x') continue;
                const int note = kOpen[s] + fingering[s] - '0';
                sounding.insert(Get_PitchClass(note));
                lowest = std::min(lowest, note);
            }
            const std::string chord = DictionaryChords[static_cast<std::size_t>(n)].Name;
            // Only chord tones, the root in the bass, and every tone but perhaps
            // the fifth of a chord of four tones or more.
            for (int pc : sounding) EXPECT_TRUE(tones.count(pc)) << chord << " " << fingering;
            EXPECT_EQ(Get_PitchClass(lowest), root) << chord;
            for (int pc : tones) {
                const bool optionalFifth = tones.size() >= 4 && pc == Get_PitchClass(root + 7);
                EXPECT_TRUE(sounding.count(pc) || optionalFifth) << chord << " lacks " << pc;
            }
        }
    }
}
