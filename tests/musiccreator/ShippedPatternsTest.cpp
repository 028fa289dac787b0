// The accompaniment patterns the build writes into the program folder, read as
// the program reads them: through the paths file beside the program, the pattern
// readers and the players, with nothing falling back to a built-in default.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "input/FingerpickCatalogue.h"
#include "input/NotesStuff.h"
#include "input/QChordClass.h"
#include "musiccreator/engine/BassPatterns.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MCStyles.h"
#include "musiccreator/engine/PartPlayer.h"
#include "musiccreator/engine/PatternFiles.h"
#include "musiccreator/engine/PickingPatterns.h"
#include "musiccreator/engine/RiffFile.h"
#include "output/GCM_Midi.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "musiccreator/RecordingBridge.h"
#include "support/TempDir.h"

namespace mvr::test::shipped {
namespace {

// The built program's folder, with its own paths file, as `make run` starts it.
class ShippedPatterns : public ::testing::Test {
protected:
    // Points the program folder at the build's output, then loads the paths file there, so the
    // readers find the shipped patterns as the program does. The old folder is saved first and put
    // back in TearDown. Clearing the paths beforehand keeps entries of an earlier test from
    // answering for this one.
    void SetUp() override {
        savedFolder_ = fs::ProgramFolder();
        fs::SetProgramFolder(MELVORA_OUTPUT_DIR);
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(fs::Join(MELVORA_OUTPUT_DIR, "paths.cfg"), true));
        patterns_ = AppPaths().GetPath("patterns");
        // Stops here with a clear message when the patterns were not built. Otherwise each test
        // would fail in its own way later.
        ASSERT_TRUE(fs::IsFile(fs::Join(patterns_, "guitarclean.txt")))
            << "the build has not written the patterns into " << patterns_;
        // These calls fill global tables of the input and output code, and they have to run before
        // a test parses or plays a pattern.
        InitNoteNames();
        InitGuitarTuning();
        InitGuitarOpenStrings();
        InitChordTypes();
        Init_CymbalNotes();
    }
    void TearDown() override {
        AppPaths().Clear();
        // IndexFingerpickPatterns fills this global list. It is emptied together with its last
        // index, -1 for none, so that the two agree for the next test.
        FingerpickPatterns.clear();
        FingerpickLast = -1;
        fs::SetProgramFolder(savedFolder_);
    }

    // The names (without `ext`) of the files of a pattern folder, in listing order.
    std::vector<std::string> Names(const std::string& folder, const std::string& ext) const {
        std::vector<std::string> names;
        for (const fs::FolderEntry& e : fs::ListFolder(fs::Join(patterns_, folder))) {
            // The length test comes first because the subtraction is unsigned and would wrap for a
            // name shorter than the extension. An empty extension matches each file, which is how
            // the drum patterns are listed.
            if (e.isFolder || e.name.size() < ext.size() || e.name.substr(e.name.size() - ext.size()) != ext) continue;
            names.push_back(e.name.substr(0, e.name.size() - ext.size()));
        }
        return names;
    }
    std::string Bytes(const std::string& folder, const std::string& name, const std::string& ext) const {
        const std::optional<std::string> bytes = ReadPatternFile(folder, name, ext);
        // A missing file is reported, but the test goes on with an empty string; callers that need
        // content have to check what they parse from it.
        EXPECT_TRUE(bytes) << folder << "/" << name << ext;
        return bytes.value_or("");
    }

    std::string patterns_;

private:
    std::string savedFolder_;
};

// ------------------------------------------------------------------ drums ---

TEST_F(ShippedPatterns, DrumPatternsAreTwelveBarsOfFourGroupsOnTheEditorsGrid) {
    const std::vector<std::string> names = Names(kDrumPatternFolder, "");
    ASSERT_EQ(names.size(), 12u);
    std::map<std::string, int> groups;
    // No single pattern has to contain this case. It is collected over all of them and checked
    // once at the end.
    bool crashBeforeCymbal = false;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::size_t dash = name.find(" - ");
        ASSERT_NE(dash, std::string::npos) << "not named \"Group - Name\"";
        // The group is the text before the first " - ". Twelve files in four groups of three are
        // expected at the end.
        ++groups[name.substr(0, dash)];

        const std::optional<DrumPatternRead> read = ReadDrumPatternFile(name);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->Status, DrumPatternStatus::Ok);
        const DrumPattern& p = read->Pattern;
        EXPECT_FALSE(p.Hits.empty());
        // One bar of 304 ticks is 76 per beat and 19 per sixteenth, so the hit times allowed below
        // are 0, 19, 38 and so on up to 285.
        EXPECT_EQ(p.PatternLength, 304);
        for (std::uint8_t note : p.RowNotes) {
            EXPECT_GE(note, 27);
            EXPECT_LE(note, 87);
        }
        std::set<int> optionalGroups;
        for (std::size_t i = 0; i < p.Hits.size(); ++i) {
            const DrumHit& h = p.Hits[i];
            EXPECT_EQ(h.Time % 19, 0) << "hit " << i << " off the sixteenth grid";
            EXPECT_GE(h.Time, 0);
            EXPECT_LT(h.Time, p.PatternLength);
            // Equal times are allowed, since several drums may sound together. The guard on i
            // keeps the first hit from being compared with one before the start.
            if (i > 0) EXPECT_GE(h.Time, p.Hits[i - 1].Time) << "hit " << i << " out of order";
            // Rows count from 1, so row 1 is RowNotes[0]. The EXPECT lets a bad row through to the
            // code below, which is why the cymbal check tests the range again before indexing.
            EXPECT_GE(h.Row, 1);
            EXPECT_LE(h.Row, 6);
            EXPECT_LE(h.OptionalGroup, 5);
            EXPECT_LE(h.Volume, 100);
            if (h.OptionalGroup > 0) optionalGroups.insert(h.OptionalGroup);
            // An optional cymbal ahead of a regular one at the same instant takes its place.
            const auto cymbal = [&](const DrumHit& x) { return x.Row >= 1 && x.Row <= 6 && IsCymbalNote(p.RowNotes[x.Row - 1u]); };
            // The hits are in time order, so the search for a regular cymbal starts at the next
            // hit and ends at the first one with another time. Group 0 marks a hit that belongs to
            // no optional group.
            if (h.OptionalGroup > 0 && cymbal(h))
                for (std::size_t j = i + 1; j < p.Hits.size() && p.Hits[j].Time == h.Time; ++j)
                    if (p.Hits[j].OptionalGroup == 0 && cymbal(p.Hits[j])) crashBeforeCymbal = true;
        }
        ASSERT_FALSE(optionalGroups.empty()) << "no optional group";
        // Group numbers count from 1 and titles from 0, so group 3 has its title at index 2.
        for (int g : optionalGroups) EXPECT_FALSE(p.OptionalTitles[g - 1u].empty()) << "group " << g << " has no title";
    }
    EXPECT_EQ(groups.size(), 4u);
    for (const auto& [group, count] : groups) EXPECT_EQ(count, 3) << group;
    EXPECT_TRUE(crashBeforeCymbal) << "no pattern lists an optional cymbal before a regular one at one instant";
}

TEST_F(ShippedPatterns, DrumPatternsWrittenAgainAreByteIdentical) {
    TempDir dir;
    for (const std::string& name : Names(kDrumPatternFolder, "")) {
        SCOPED_TRACE(name);
        const std::string shipped = Bytes(kDrumPatternFolder, name, "");
        const DrumPatternRead read = ParseDrumPattern(shipped);
        ASSERT_EQ(read.Status, DrumPatternStatus::Ok);
        // Checks the bytes in memory first and then those of a written file, so a failure tells
        // whether the layout or the file writing changed them.
        EXPECT_EQ(DrumPatternBytes(read.Pattern), shipped);
        const std::string copy = dir / name;
        ASSERT_TRUE(WriteDrumPatternFile(copy, read.Pattern));
        EXPECT_EQ(dir.Read(name), shipped);
    }
}

// A 200-byte block of one style, filled by `fill`.
template <class Fill>
std::array<std::uint8_t, mcblock::kBytes> Block(Fill fill) {
    // Starts from zeros, so a field that fill does not set is zero. MCCtrlBlock writes through the
    // pointer into this array, which is why the array is returned and not the wrapper.
    std::array<std::uint8_t, mcblock::kBytes> bytes{};
    MCCtrlBlock block(bytes.data());
    block.SetInitialised(1);
    fill(block);
    return bytes;
}

// The notes a player sends over a one-bar part played live to its end.
std::vector<SentNote> PlayBar(std::int32_t style, const std::uint8_t* block) {
    // The bridge is created before the player and so outlives it. All that the player sends, down
    // to its destruction, reaches the recording and not the previous bridge.
    RecordingBridge bridge;
    std::unique_ptr<mc_PartPlayer> player = NewStylePlayer(style);
    player->StartTime = 0.0;
    player->EvLength = 4.0;
    player->LoadData(block);
    // A step of 1/64 is exact in binary, so the beats add up without rounding and the loop reaches
    // 4.0 itself. The final step is what lets a player notice the end of its part.
    for (double beat = 0.0; beat <= 4.0; beat += 1.0 / 64) {
        bridge.Now = beat;
        if (!player->Play(beat)) break;
    }
    // Ends notes that are still held, so their note-offs are in the result too. It has to come
    // before the return, which copies the recorded notes.
    player->MuteActiveNotes();
    return bridge.Sent;
}

std::size_t NoteOns(const std::vector<SentNote>& sent) {
    return static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), [](const SentNote& s) { return s.On; }));
}

TEST_F(ShippedPatterns, EveryDrumPatternRendersItsHitsWithAllGroupsOn) {
    for (const std::string& name : Names(kDrumPatternFolder, "")) {
        SCOPED_TRACE(name);
        const auto block = Block([&](MCCtrlBlock& b) {
            b.SetPatternName(name);
            b.SetPatternSet(-1);
            // Switches on the five optional groups, with -1 as true. Each hit of the pattern is
            // then a candidate for rendering.
            for (int g = 1; g <= 5; ++g) b.SetOptionalValue(g, -1);
        });
        std::unique_ptr<mc_PartPlayer> player = NewStylePlayer(MCStyle_Drums);
        // A start away from zero shows that rendered times count from the song's start: a hit on
        // the second beat of the pattern belongs at 9.0, not 1.0.
        player->StartTime = 8.0;
        player->EvLength = 4.0;
        player->LoadData(block.data());
        Render_MidiEventColClass list;
        player->Render_GetEvents(list);
        // Every hit but the regular cymbals an optional one replaces, within the bar.
        const DrumPattern p = ReadDrumPatternFile(name).value().Pattern;
        EXPECT_GT(list.Records().size(), 0u);
        // An upper bound and not an equality, because a regular cymbal gives way to an optional
        // one at the same instant.
        EXPECT_LE(list.Records().size(), p.Hits.size());
        for (const RenderEvent& e : list.Records()) {
            EXPECT_GE(e.Time, 8.0);
            EXPECT_LT(e.Time, 12.0);
        }
    }
}

// ------------------------------------------------------------------ riffs ---

TEST_F(ShippedPatterns, RiffsAreOneBarAndPlayEveryNoteForEveryRootAndOctave) {
    const std::vector<std::string> names = Names(kRiffFolder, ".txt");
    EXPECT_EQ(names.size(), 6u);
    EXPECT_NE(std::find(names.begin(), names.end(), "1"), names.end()) << "the default riff \"1\" is missing";
    std::set<RiffSound> sounds;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string bytes = Bytes(kRiffFolder, name, ".txt");
        const std::vector<RiffItem> items = ParseRiff(bytes);
        // A riff without items would pass the loops below without checking anything, hence the
        // assertion.
        ASSERT_FALSE(items.empty());
        EXPECT_LE(items.size(), 31u);
        std::size_t ons = 0;
        for (const RiffItem& item : items) {
            EXPECT_GE(item.Beat, 0.0);
            // The end of the bar is allowed here, unlike in the bass fills, where beats stay below
            // 4.0.
            EXPECT_LE(item.Beat, 4.0);
            // Kind 1 is a note-on line. Their number is what the player must send later, and their
            // sounds are gathered over all riffs for the two checks at the end.
            if (item.Kind == 1) {
                ++ons;
                sounds.insert(item.Sound);
            }
        }
        // Through the player: every note-on line sounds (a note outside 0..127 would be skipped).
        for (int root = 0; root < 12; ++root) {
            // Twelve roots in two octaves give 24 renderings of each riff, so both the lowest and
            // the highest transposition are covered.
            for (int octave = 0; octave <= 1; ++octave) {
                SCOPED_TRACE("root " + std::to_string(root) + " octave " + std::to_string(octave));
                const auto block = Block([&](MCCtrlBlock& b) {
                    b.SetChordNote(static_cast<std::uint8_t>(root));
                    b.SetRiffName(name);
                    b.SetRiffSet(-1);
                    b.SetOctave(static_cast<std::uint8_t>(octave));
                });
                const std::vector<SentNote> sent = PlayBar(MCStyle_GuitarDist, block.data());
                // An exact count, because a note dropped by the player for being out of range
                // would leave no other trace.
                EXPECT_EQ(NoteOns(sent), ons);
                for (const SentNote& s : sent) {
                    EXPECT_GE(s.Note, 0);
                    EXPECT_LE(s.Note, 127);
                }
            }
        }
    }
    EXPECT_TRUE(sounds.count(RiffSound::Muted)) << "no muted line in the set";
    EXPECT_TRUE(sounds.count(RiffSound::Harmonics)) << "no harmonics line in the set";
}

// ------------------------------------------------------------------- bass ---

TEST_F(ShippedPatterns, BassLinesStayOnTheLadderForEveryKeyAndChordRoot) {
    // Fills and lead-ins share one folder and are told apart by their extension.
    const std::vector<std::string> fills = Names(kBassFolder, ".txt");
    const std::vector<std::string> leadIns = Names(kBassFolder, ".pre");
    EXPECT_EQ(fills.size(), 6u);
    EXPECT_EQ(leadIns.size(), 3u);
    EXPECT_NE(std::find(fills.begin(), fills.end(), "1 hit"), fills.end()) << "the default fill \"1 hit\" is missing";

    // Collected from both kinds and checked together against the ladders below. The extension
    // stays in the name, so a message tells a fill from a lead-in of the same name.
    std::vector<std::pair<std::string, std::vector<BassItem>>> lines;
    for (const std::string& name : fills) {
        SCOPED_TRACE(name);
        const std::optional<std::vector<BassItem>> items = ParseBassFill(Bytes(kBassFolder, name, ".txt"));
        ASSERT_TRUE(items);
        ASSERT_FALSE(items->empty());
        for (const BassItem& item : *items) {
            EXPECT_GE(item.Beat, 0.0);
            EXPECT_LT(item.Beat, 4.0);
        }
        lines.emplace_back(name + ".txt", *items);
    }
    for (const std::string& name : leadIns) {
        SCOPED_TRACE(name);
        // Filled in by ParseBassLeadIn. A lead-in carries its own length of one to two beats, and
        // its items must lie within that instead of within a bar.
        double length = 0.0;
        const std::optional<std::vector<BassItem>> items = ParseBassLeadIn(Bytes(kBassFolder, name, ".pre"), length);
        ASSERT_TRUE(items);
        ASSERT_FALSE(items->empty());
        EXPECT_GE(length, 1.0);
        EXPECT_LE(length, 2.0);
        for (const BassItem& item : *items) {
            EXPECT_GE(item.Beat, 0.0);
            EXPECT_LT(item.Beat, length);
        }
        lines.emplace_back(name + ".pre", *items);
    }
    // Twelve keys times twelve chord roots make 144 ladders, and each item of each line is looked
    // up in all of them. A degree missing from one ladder would be a note lost in just that key
    // and chord.
    for (int key = 0; key < 12; ++key) {
        for (int chord = 0; chord < 12; ++chord) {
            const BassLadder ladder = BuildBassLadder(key, chord);
            for (const auto& [name, items] : lines)
                for (const BassItem& item : items)
                    EXPECT_TRUE(BassDegreeNote(ladder, item.Degree))
                        << name << ": degree " << item.Degree << " off the ladder of key " << key << ", chord " << chord;
        }
    }
}

TEST_F(ShippedPatterns, TheDefaultFillPlaysOneNoteOnTheChordRoot) {
    const auto block = Block([](MCCtrlBlock& b) {
        b.SetChordNote(7);  // G in C
        b.SetKeyRoot(0);
        b.SetFillName("1 hit");
        b.SetFillSet(-1);
    });
    // The part lasts a full bar, so a fill that repeated its note on later beats would show up as
    // more than one note-on.
    const std::vector<SentNote> sent = PlayBar(MCStyle_Bass, block.data());
    std::vector<int> ons;
    for (const SentNote& s : sent)
        if (s.On) ons.push_back(s.Note);
    // 31 is 24 + 7, a G and so the chord root. Comparing the whole list checks the pitch and the
    // number of notes together.
    EXPECT_EQ(ons, std::vector<int>{31});
}

// -------------------------------------------------------- picking patterns ---

TEST_F(ShippedPatterns, GuitarCleanGivesItsOwnGroups) {
    std::string bytes;
    // The raw file is read beside the parsed groups, so the pattern count can be compared with one
    // made independently of the parser.
    ASSERT_TRUE(fs::ReadWholeFile(fs::Join(patterns_, "guitarclean.txt"), bytes));
    const std::vector<PickingPatternGroup> groups = LoadPickingPatternGroups();
    ASSERT_EQ(groups.size(), 4u);
    std::size_t patterns = 0;
    for (const PickingPatternGroup& g : groups) {
        SCOPED_TRACE(g.Name);
        // A loader that fell back to the built-in groups would give the default name, so a
        // different one shows that the file was used.
        EXPECT_NE(g.Name, DefaultPickingPatternGroups()[0].Name);
        EXPECT_GE(g.Patterns.size(), 6u);
        EXPECT_LE(g.Patterns.size(), 10u);
        patterns += g.Patterns.size();
    }
    // Every line that is neither a heading nor empty is a pattern.
    std::size_t lines = 0;
    for (const std::string& line : SplitLines(bytes))
        if (!line.empty() && line.front() != '[') ++lines;
    // Equal totals mean that no pattern line was dropped, for instance one standing before the
    // first heading.
    EXPECT_EQ(patterns, lines);
}

TEST_F(ShippedPatterns, TheCataloguePairsEachMajorFingerpickWithItsMinor) {
    IndexFingerpickPatterns();
    // Two names, each as a major and a minor file.
    ASSERT_EQ(FingerpickPatterns.size(), 4u);
    std::map<std::string, std::set<int>> typesByName;
    for (const FingerpickPatternInfo& info : FingerpickPatterns) {
        SCOPED_TRACE(info.Name);
        // Asserted before the next line dereferences the result, so an unreadable file ends the
        // test instead of reading an empty optional.
        ASSERT_TRUE(ReadFingerpickPattern(info.PatternNumber));
        EXPECT_FALSE(ReadFingerpickPattern(info.PatternNumber)->Rows.empty());
        typesByName[info.Name].insert(info.ChordType);
        // Major entries, type 0, go on to the pairing checks. Minor ones have been noted in
        // typesByName, and that is enough for them.
        if (info.ChordType != 0) continue;
        // MinorIndex is a position in FingerpickPatterns, unlike PatternNumber, which is passed to
        // the reader. A negative value would turn into a huge index in the cast below.
        ASSERT_GE(info.MinorIndex, 0);
        const FingerpickPatternInfo& minor = FingerpickPatterns[static_cast<std::size_t>(info.MinorIndex)];
        EXPECT_EQ(minor.ChordType, 1);
        EXPECT_EQ(minor.Name, info.Name);

        // A minor chord asked to play the major pattern plays the minor file's notes.
        const auto rendered = [](int type, int number) {
            // Renders one chord of the given type with the given pattern over 4 beats. Root,
            // volume and the other fields stay the same from call to call, so two results can
            // differ just by type and pattern.
            QChordData q{};
            q.Root = 9;  // A
            q.ChordType = static_cast<std::uint8_t>(type);
            q.Picking = -1;
            q.PatternNumber = static_cast<std::int16_t>(number);
            q.Volume = 100;
            QChordClass c;
            c.SetQchordData(q, 0, 0.0);
            Render_MidiEventColClass list;
            c.Render_GetEvents(list, 0, 100, true, 4.0);
            std::vector<std::pair<double, int>> notes;
            // Keeps time and pitch and leaves out the rest of the event, so the comparisons are
            // about which notes are played and when.
            for (const RenderEvent& e : list.Records()) notes.emplace_back(e.Time, e.Note);
            return notes;
        };
        const auto minorDirect = rendered(1, minor.PatternNumber);
        // Without this, two empty renderings would count as equal in the next check.
        ASSERT_FALSE(minorDirect.empty());
        // The request names the major pattern, yet the chord type is minor, so the player has to
        // follow the pairing to the minor file.
        EXPECT_EQ(rendered(1, info.PatternNumber), minorDirect);
        const auto majorDirect = rendered(0, info.PatternNumber);
        ASSERT_FALSE(majorDirect.empty());
        // Shows that the two files differ in their notes. If they were alike, the equality above
        // would hold without any pairing.
        EXPECT_NE(majorDirect, minorDirect);
    }
    ASSERT_EQ(typesByName.size(), 2u);
    // Each name must occur with both types, which also catches a minor file that has no major
    // partner and was skipped in the loop.
    for (const auto& [name, types] : typesByName) EXPECT_EQ(types, (std::set<int>{0, 1})) << name;
}

}  // namespace
}  // namespace mvr::test::shipped
