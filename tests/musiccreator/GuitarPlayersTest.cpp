// The clean-guitar (and piano) player over the real chord player, and the
// distorted-guitar player with its riff files: what they send through the note
// bridge, what they render, and that both agree.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "RecordingBridge.h"
#include "base/AppPaths_Class.h"
#include "input/QChordClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/RiffFile.h"
#include "musiccreator/engine/mc_GuitarCleanClass.h"
#include "musiccreator/engine/mc_GuitarDistClass.h"
#include "output/PartPlayers.h"
#include "support/FreeChord.h"
#include "support/TempDir.h"

namespace mvr::test::guitars {
namespace {

// Drives the two guitar players note by note and checks the messages they send live, the events
// they render, and that both tell the same story. Each fixture test builds a control block, places
// a player on channel slot 5, loads the block and then calls Play with rising beats. The channel
// record sends slot 5 to output 3, so live messages and rendered events are both expected to name
// 3, not 5. Channel table, paths, hooks and tempo are globals shared by all players, so the
// fixture sets them before each test and puts them back or clears them afterwards.
constexpr std::int32_t kSlot = 5;
constexpr std::int32_t kOutput = 3;

using Block = std::array<std::uint8_t, mcblock::kBytes>;
using Strings = std::vector<std::string>;

// One note message, live or rendered, with the beat it went out at.
struct Note {
    bool On = false;
    int Number = 0;
    double At = 0.0;
};

// Gives both sides of a comparison as one string, so a failed check prints the whole note
// sequence. Beats go through std::to_string and so compare to six decimals only.
std::string Text(const std::vector<Note>& notes) {
    std::string s;
    for (const Note& n : notes) s += (n.On ? "on " : "off ") + std::to_string(n.Number) + "@" + std::to_string(n.At) + " ";
    return s;
}

// Turns the part's render events into the same Note form that Live produces. Value 0 counts as a
// note-off and 127 as a note-on; anything else fails the test. The player has to append to the
// list it is given and return that same list, which the address check proves.
std::vector<Note> Rendered(mc_PartPlayer& p) {
    Render_MidiEventColClass list;
    Render_MidiEventColClass& back = p.Render_GetEvents(list);
    EXPECT_EQ(&back, &list);
    std::vector<Note> out;
    for (const RenderEvent& e : list.Records()) {
        EXPECT_EQ(e.Channel, kOutput);
        EXPECT_LT(e.Note, 128) << "no patch changes";
        EXPECT_TRUE(e.Value == 0 || e.Value == 127) << e.Value;
        out.push_back({e.Value != 0, e.Note, e.Time});
    }
    return out;
}

class GuitarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Paths are cleared before loading so that nothing from an earlier test remains. The
        // patterns entry matters most here: the riff files that the distorted-guitar tests write
        // go below it.
        AppPaths().Clear();
        AppPaths().LoadPaths(dir.Write("paths.cfg", "config=" + (dir / "config") + "\ntemp=" + (dir / "temp") +
                                                        "\npatterns=" + (dir / "patterns") + "\n"),
                             true);
        ResetGlobalChannels();
        InitOutputChannels();
        // The slot is filled in after the reset, so the reset cannot undo it. Intensity 100 is
        // full scale and gives the velocity 127 that most tests expect.
        ChannelRecord& r = ChannelTable[kSlot];
        r.InUse = -1;
        r.OutputIndex = kOutput;
        r.Intensity = 100;
        // The old factory is kept before it is replaced. The clean guitar gets its chord player
        // from here, so the tests run over a real QChordClass instead of a stub.
        savedChord_ = PartPlayers().NewQChord;
        PartPlayers().NewQChord = [] { return std::make_unique<QChordClass>(); };
        savedShow_ = MCEngineHooks().ShowKeyNote;
        savedBpm_ = SongBPM;
        SongBPM = 120;
    }
    void TearDown() override {
        PartPlayers().NewQChord = savedChord_;
        // Some tests install a hook that captures a local vector by reference. Putting the old
        // hook back keeps later tests from calling into a vector that no longer exists.
        MCEngineHooks().ShowKeyNote = savedShow_;
        SongBPM = savedBpm_;
        ResetGlobalChannels();
        AppPaths().Clear();
    }

    template <class P>
    static void Place(P& p, double start, double length, bool recMode = true) {
        p.StartTime = start;
        p.EvLength = length;
        p.WorkChannelI = kSlot;
        p.RecMode = recMode;
    }

    // Plays from the part's start in steps until Play reports the end, then
    // mutes what still sounds, as the timeline does; every message is stamped
    // with the beat of the call that sent it.
    std::vector<Note> Live(mc_PartPlayer& p, double step = 0.125) {
        std::vector<Note> out;
        const auto take = [&] {
            for (const SentNote& s : bridge.Sent) {
                EXPECT_FALSE(s.ByChannel);
                EXPECT_EQ(s.Target, kOutput);
                EXPECT_EQ(s.IsLive, p.RecMode);
                out.push_back({s.On, s.Note, s.At});
            }
            bridge.Sent.clear();
        };
        for (int i = 0;; ++i) {
            // The clock is computed from the step index rather than summed up, so rounding errors
            // do not build up. It is set before Play because the bridge stamps what Play sends
            // with it.
            bridge.Now = p.StartTime + i * step;
            const bool more = p.Play(bridge.Now);
            // Collected before the end is tested, so messages sent by the call that returns false
            // are kept too.
            take();
            if (!more) break;
        }
        // Notes still held get their note-offs here, while the clock stands at the first step past
        // the end. A part from 4 to 7 with steps of 0.125 ends them at 7.125, where the render
        // says 7.
        p.MuteActiveNotes();
        take();
        return out;
    }

    // Live notes equal the rendered ones, each sent in the first step at or
    // after its beat (the end's note-offs in the step past the end).
    void ExpectLiveMatchesRender(mc_PartPlayer& live, mc_PartPlayer& render, double step = 0.125) {
        const std::vector<Note> r = Rendered(render);
        const std::vector<Note> l = Live(live, step);
        // Must stop here on a mismatch, since the loop below indexes both lists with one counter.
        ASSERT_EQ(l.size(), r.size()) << "live " << Text(l) << "\nrendered " << Text(r);
        for (std::size_t i = 0; i < l.size(); ++i) {
            EXPECT_EQ(l[i].On, r[i].On) << i;
            EXPECT_EQ(l[i].Number, r[i].Number) << i;
            EXPECT_GE(l[i].At + 1e-9, r[i].At) << i;
            EXPECT_LE(l[i].At, r[i].At + step + 1e-9) << i;
        }
        // Guards against a vacuous pass: two silent players would agree as well.
        EXPECT_FALSE(r.empty());
    }

    TempDir dir;
    // Collects what the players send. Take hands over the messages as text and empties the list,
    // so each check sees only what was sent since the last one.
    RecordingBridge bridge;

private:
    std::function<std::unique_ptr<QChordPlayer>()> savedChord_;
    std::function<void(std::int32_t, bool)> savedShow_;
    std::int32_t savedBpm_ = 0;
};

// --- Clean guitar and piano -----------------------------------------------------------

// Free notes held for the part's 4 beats.
QChordData HeldChord(std::initializer_list<int> notes) { return FreeChord(notes, 1, 100, 4.0); }

// Steps of 1/2^k beat over the chord's notes, round and round.
QChordData Arpeggio(std::initializer_list<int> notes, int k) {
    QChordData q = HeldChord(notes);
    // The step length is coded as -1000 - k: k = 1 gives -1001 for half beats, k = 2 gives -1002
    // for quarter beats.
    q.StepTime = static_cast<std::int16_t>(-1000 - k);
    q.StepCount = q.Count;
    // Step entries count the chord's notes from 1, while the array itself is indexed from 0. Three
    // notes give the steps 1, 2, 3.
    for (std::uint8_t s = 0; s < q.Count; ++s) q.Steps[s] = static_cast<std::uint8_t>(s + 1);
    q.Repeat = 1;
    return q;
}

// Writes through a view onto the local array, which is then returned by value. Passing 0 for
// initialised leaves a block with a valid chord that the player must still ignore.
Block CleanBlock(const QChordData& chord, std::uint8_t initialised = 1) {
    Block b{};
    MCCtrlBlock w(b.data());
    w.SetChord(chord);
    w.SetInitialised(initialised);
    return b;
}

class CleanGuitarTest : public GuitarTest {
protected:
    // Callers often pass a temporary block that is gone before the first Play, so the player must
    // have taken over all it needs by the time LoadData returns.
    std::unique_ptr<mc_GuitarCleanClass> Loaded(const Block& b, double start = 0.0, double length = 4.0) {
        auto p = std::make_unique<mc_GuitarCleanClass>();
        Place(*p, start, length);
        p->LoadData(b.data());
        return p;
    }
};

TEST_F(CleanGuitarTest, AnUninitialisedBlockPlaysMutesAndRendersNothing) {
    auto p = Loaded(CleanBlock(HeldChord({60, 64, 67}), 0));
    // The beats lie inside the part, so the false comes from the uninitialised block and not from
    // the part's end.
    EXPECT_FALSE(p->Play(0.0));
    EXPECT_FALSE(p->Play(1.0));
    p->MuteActiveNotes();
    EXPECT_TRUE(Rendered(*p).empty());
    p.reset();
    EXPECT_TRUE(bridge.Sent.empty());

    // Without a chord player the part is silent as well.
    PartPlayers().NewQChord = nullptr;
    auto q = Loaded(CleanBlock(HeldChord({60, 64, 67})));
    EXPECT_FALSE(q->Play(0.0));
    EXPECT_TRUE(Rendered(*q).empty());
    EXPECT_TRUE(bridge.Sent.empty());
}

TEST_F(CleanGuitarTest, LiveVelocityIsTheChannelsIntensityScaled) {
    // Velocity is intensity * 127 / 100, rounded: 50 gives 63.5 and so 64, 80 gives 101.6 and so
    // 102. Intensity 0 still sends note-ons, with velocity 0, and those notes are ended like the
    // others.
    const std::pair<std::uint8_t, int> cases[] = {{100, 127}, {50, 64}, {80, 102}, {0, 0}};
    for (const auto& [intensity, velocity] : cases) {
        SCOPED_TRACE(int(intensity));
        ChannelTable[kSlot].Intensity = intensity;
        auto p = Loaded(CleanBlock(HeldChord({60, 64, 67})), 2.0);
        EXPECT_TRUE(p->Play(1.5));  // before its start nothing is due
        EXPECT_TRUE(bridge.Sent.empty());
        EXPECT_TRUE(p->Play(2.0));
        const std::string v = " v" + std::to_string(velocity);
        EXPECT_EQ(bridge.Take(), (Strings{"on 60" + v, "on 64" + v, "on 67" + v}));
        // The part runs from 2 to 6 and its end is inclusive: beat 6.0 still returns true, 6.01
        // does not.
        EXPECT_TRUE(p->Play(6.0));
        EXPECT_FALSE(p->Play(6.01));  // past the end: false, nothing sent
        EXPECT_TRUE(bridge.Sent.empty());
        p.reset();  // releasing the player ends its notes
        EXPECT_EQ(bridge.Take(), (Strings{"off 60", "off 64", "off 67"}));
    }
}

TEST_F(CleanGuitarTest, MutedItStillEndsTheNotesThatFallDue) {
    // Half-beat steps of 60, 64, 67; each step ends the one before.
    auto p = Loaded(CleanBlock(Arpeggio({60, 64, 67}, 1)));
    EXPECT_TRUE(p->Play(0.0));
    EXPECT_EQ(bridge.Take(), (Strings{"on 60 v127"}));
    p->SetMuteStatus(1);  // muted without ending what sounds
    EXPECT_TRUE(bridge.Sent.empty());
    EXPECT_TRUE(p->Play(0.5));
    EXPECT_EQ(bridge.Take(), (Strings{"off 60"}));
    EXPECT_TRUE(p->Play(1.0));  // 64 never sounded: no note-off for it
    EXPECT_TRUE(bridge.Sent.empty());
    // Rendering follows the mute status as well. Doing it in the middle of live playing does not
    // move the live position, as the step at 1.5 still comes out below.
    EXPECT_TRUE(Rendered(*p).empty());
    p->SetMuteStatus(0);
    // The steps went on while muted: 60 at 0, 64 at 0.5, 67 at 1.0, so 60 is due again at 1.5. No
    // note-off for 67 appears, because its note-on was held back.
    EXPECT_TRUE(p->Play(1.5));
    EXPECT_EQ(bridge.Take(), (Strings{"on 60 v127"}));

    // -1 ends the sounding notes at once, and later note-offs of the chord
    // player find nothing held.
    p->SetMuteStatus(-1);
    EXPECT_EQ(bridge.Take(), (Strings{"off 60"}));
    p->SetMuteStatus(-1);
    EXPECT_TRUE(p->Play(2.0));
    EXPECT_TRUE(p->Play(2.5));
    p->MuteActiveNotes();
    p.reset();
    EXPECT_TRUE(bridge.Sent.empty());
}

TEST_F(CleanGuitarTest, ShowKeyStatusShowsAndHidesEachNote) {
    std::vector<std::pair<int, bool>> shown;
    // The lambda writes into the local vector, which is declared before the players and so
    // outlives them.
    MCEngineHooks().ShowKeyNote = [&](std::int32_t n, bool s) { shown.emplace_back(n, s); };
    for (const bool show : {true, false}) {
        SCOPED_TRACE(show);
        shown.clear();
        auto p = Loaded(CleanBlock(Arpeggio({60, 64}, 1)));
        p->ShowKeyStatus = show;
        p->Play(0.0);
        p->Play(0.5);
        // Ends 64, which is still sounding, and must hide its key too. With showing turned off the
        // note messages stay the same and only the hook is left uncalled.
        p->MuteActiveNotes();
        EXPECT_EQ(bridge.Take(), (Strings{"on 60 v127", "off 60", "on 64 v127", "off 64"}));
        using S = std::vector<std::pair<int, bool>>;
        EXPECT_EQ(shown, show ? (S{{60, true}, {60, false}, {64, true}, {64, false}}) : S{});
    }
}

TEST_F(CleanGuitarTest, LiveAndRenderedNotesAgree) {
    struct Case {
        const char* name;
        QChordData chord;
        double start, length;
    };
    const Case cases[] = {
        {"a chord held to the end", HeldChord({48, 55, 64}), 4.0, 3.0},
        {"a repeating arpeggio", Arpeggio({60, 64, 67, 72}, 2), 1.0, 2.5},
    };
    bool recMode = false;  // live notes carry the player's RecMode, either way
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto live = Loaded(CleanBlock(c.chord), c.start, c.length);
        // Flips the flag for each case, so the first live run uses true and the second false. Live
        // checks that every message carries the same value.
        live->RecMode = recMode = !recMode;
        auto render = Loaded(CleanBlock(c.chord), c.start, c.length);
        ExpectLiveMatchesRender(*live, *render);
    }
}

// --- Riff files -------------------------------------------------------------------------

std::string Lines(int count, const std::string& line) {
    std::string s;
    for (int i = 0; i < count; ++i) s += line + "\r\n";
    return s;
}

TEST(RiffFileTest, LinesReadAsTheirItems) {
    const std::vector<RiffItem> items =
        ParseRiff("0:0on\n  0.5 : 0 OFF \r\n\n0.5:7onm\r1:12onh\nnotes of the riff\na:b:c\n1.75:12off\n2:7.5ON\n");
    ASSERT_EQ(items.size(), 6U);
    const std::vector<std::tuple<int, double, int, RiffSound>> want = {
        {0, 0.0, kRiffNoteOn, RiffSound::Plain},    {0, 0.5, kRiffNoteOff, RiffSound::Plain},
        {7, 0.5, kRiffNoteOn, RiffSound::Muted},    {12, 1.0, kRiffNoteOn, RiffSound::Harmonics},
        {12, 1.75, kRiffNoteOff, RiffSound::Plain}, {8, 2.0, kRiffNoteOn, RiffSound::Plain},  // 7.5 to even
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].Semitones, std::get<0>(want[i]));
        EXPECT_EQ(items[i].Beat, std::get<1>(want[i]));
        EXPECT_EQ(items[i].Kind, std::get<2>(want[i]));
        EXPECT_EQ(items[i].Sound, std::get<3>(want[i]));
    }
    // Windows-1252 text: a line in it reads like any other.
    EXPECT_EQ(ParseRiff("\xC9t\xE9\n0:3on\n").size(), 1U);
}

TEST(RiffFileTest, AnyUnreadableLineGivesNoRiff) {
    // One bad line discards the whole riff, including good lines before it, as in the semitone 256
    // case. 1e999 is too large for a double, so it is no finite beat.
    const std::pair<const char*, std::string> cases[] = {
        {"32 usable lines", Lines(32, "0:0on")},
        {"a semitone of 256", "0:0on\n1:256on\n"},
        {"a negative semitone", "0:-1on\n"},
        {"a beat that is no number", "x:0on\n"},
        {"an endless beat", "1e999:0on\n"},
    };
    for (const auto& [name, text] : cases) EXPECT_TRUE(ParseRiff(text).empty()) << name;
    // The limit is 31 usable lines. Blank and skipped lines do not count towards it, and 255 below
    // is the highest semitone accepted.
    EXPECT_EQ(ParseRiff(Lines(31, "0:0on") + "\n\nskipped\n").size(), 31U);
    EXPECT_EQ(ParseRiff("0:255off\n")[0].Semitones, 255);
}

// --- Distorted guitar -------------------------------------------------------------------

Block DistBlock(int root, int octave, const std::string& riff = "riff") {
    Block b{};
    MCCtrlBlock w(b.data());
    w.SetChordNote(static_cast<std::uint8_t>(root));
    w.SetOctave(static_cast<std::uint8_t>(octave));
    w.SetRiffName(riff);
    // -1 marks the riff as named, so that loading looks for its file; with 0 the name is not used.
    w.SetRiffSet(-1);
    w.SetInitialised(1);
    return b;
}

class DistGuitarTest : public GuitarTest {
protected:
    // Must run before Loaded, because the file is read while the block loads. Tests that loop over
    // riffs write the same name again for each case.
    void Riff(const std::string& text, const std::string& name = "riff") {
        dir.Write("patterns/GuitarDist/" + name + ".txt", text);
    }
    std::unique_ptr<mc_GuitarDistClass> Loaded(const Block& b, double start = 0.0, double length = 4.0) {
        auto p = std::make_unique<mc_GuitarDistClass>();
        Place(*p, start, length);
        // The order is plain, harmonics, muted: the example riff below maps its plain line to 30,
        // its muted line to 28 and its harmonics line to 31.
        p->SetPatches(30, 31, 28);
        p->LoadData(b.data());
        return p;
    }
};

TEST_F(DistGuitarTest, TheRootAndOctaveGiveTheBaseNote) {
    Riff("0:0on\n");
    // Roots 0 and 3 give 48 + root + 12 * octave: root 3 at octave 2 is 48 + 3 + 24 = 75. The
    // roots from 4 up in this table lie an octave lower: root 4 at octave 1 is 48 + 4 + 12 - 12 =
    // 52. The base note therefore drops between root 3 and root 4.
    const std::tuple<int, int, int> cases[] = {{4, 1, 52}, {0, 1, 60}, {3, 2, 75}, {11, 0, 47}, {5, 0, 41}};
    for (const auto& [root, octave, note] : cases) {
        SCOPED_TRACE(root);
        auto p = Loaded(DistBlock(root, octave));
        EXPECT_EQ(p->BaseNote(), note);
        EXPECT_TRUE(p->Play(0.0));
        EXPECT_EQ(bridge.Take(), (Strings{"on " + std::to_string(note) + " v127"}));
        p.reset();  // releasing the player ends the note
        EXPECT_EQ(bridge.Take(), (Strings{"off " + std::to_string(note)}));
    }
}

TEST_F(DistGuitarTest, TheExampleRiffPlaysItsLinesWithTheirSounds) {
    Riff("0:0on\n0.5:0off\n0.5:7onm\n1:12onh\n1.75:12off\n", "Example");
    auto p = Loaded(DistBlock(0, 0, "eXample"));  // found whatever its case
    // TotalEvents is the index of the last item, not a count: five lines give 4, and a part
    // without a riff has -1.
    EXPECT_EQ(p->TotalEvents, 4);
    std::vector<std::int32_t> patches;
    for (const RiffItem& i : p->Items())
        if (i.Kind == kRiffNoteOn) patches.push_back(p->PatchOf(i));
    EXPECT_EQ(patches, (std::vector<std::int32_t>{30, 28, 31}));
    // No patch is current until the first plain note has been played.
    EXPECT_EQ(p->CurPatch(), -1);

    EXPECT_TRUE(p->Play(0.0));
    EXPECT_EQ(bridge.Take(), (Strings{"on 48 v127"}));
    EXPECT_EQ(p->CurPatch(), 30);
    EXPECT_TRUE(p->Play(0.6));
    // CurI is the next item to handle. By beat 0.6 the items 0, 1 and 2 (beats 0, 0.5 and 0.5) are
    // done, so it stands at 3.
    EXPECT_EQ(p->CurI, 3);
    EXPECT_TRUE(p->Play(1.0));
    EXPECT_EQ(bridge.Take(), (Strings{"off 48", "on 55 v127", "on 60 v127"}));
    // The muted and harmonics lines leave the channel's patch as it is.
    EXPECT_EQ(p->CurPatch(), 30);
    EXPECT_TRUE(p->Play(4.0));
    EXPECT_EQ(bridge.Take(), (Strings{"off 60"}));
    // Running past the end does not end the 55 by itself; that takes MuteActiveNotes, as the riff
    // has no note-off line for it.
    EXPECT_FALSE(p->Play(4.1));
    p->MuteActiveNotes();
    EXPECT_EQ(bridge.Take(), (Strings{"off 55"}));

    // Rendered, the fifth still held at the end is ended there.
    const std::vector<Note> r = Rendered(*p);
    EXPECT_EQ(Text(r), Text({{true, 48, 0.0},
                             {false, 48, 0.5},
                             {true, 55, 0.5},
                             {true, 60, 1.0},
                             {false, 60, 1.75},
                             {false, 55, 4.0}}));
}

TEST_F(DistGuitarTest, ARepeatedNoteOnEndsTheHeldNoteFirst) {
    Riff("0:0on\n0.5:0on\n1:0off\n");
    // Riff beats count from the part's start, so with a start of 2 the line at 0.5 falls on beat
    // 2.5.
    auto p = Loaded(DistBlock(0, 1), 2.0);
    p->Play(2.0);
    p->Play(2.5);
    p->Play(3.0);
    EXPECT_EQ(bridge.Take(), (Strings{"on 60 v127", "off 60", "on 60 v127", "off 60"}));
    // The note-off and the new note-on share beat 2.5, and the note-off has to come first or it
    // would end the new note.
    EXPECT_EQ(Text(Rendered(*p)),
              Text({{true, 60, 2.0}, {false, 60, 2.5}, {true, 60, 2.5}, {false, 60, 3.0}}));
}

TEST_F(DistGuitarTest, OnlyHeldNotesAreEnded) {
    // A note-off line for a note the player does not hold sends nothing.
    Riff("0:5off\n0:0on\n1:0off\n2:0off\n");
    auto p = Loaded(DistBlock(0, 1));
    // One late call catches up on all lines due so far, here both lines at beat 0. The first would
    // end 65, which is not held.
    p->Play(0.5);
    EXPECT_EQ(bridge.Take(), (Strings{"on 60 v127"}));
    p->MuteActiveNotes();
    EXPECT_EQ(bridge.Take(), (Strings{"off 60"}));
    p->MuteActiveNotes();  // it holds nothing now
    p->Play(2.0);           // nor do the riff's own note-offs find anything
    p.reset();
    EXPECT_TRUE(bridge.Sent.empty());
    EXPECT_EQ(Text(Rendered(*Loaded(DistBlock(0, 1)))), Text({{true, 60, 0.0}, {false, 60, 1.0}}));
}

TEST_F(DistGuitarTest, MutedItSendsNoNoteOnsButEndsWhatSounds) {
    Riff("0:0on\n1:0off\n1:7on\n2:7off\n");
    auto p = Loaded(DistBlock(0, 1));
    p->Play(0.0);
    p->SetMuteStatus(1);
    // Two lines fall due at beat 1: the note-off for 60 goes out, the note-on for 67 does not. The
    // note-off for 67 at beat 2 then has nothing to end.
    p->Play(1.0);
    p->Play(2.0);
    EXPECT_EQ(bridge.Take(), (Strings{"on 60 v127", "off 60"}));
    EXPECT_TRUE(Rendered(*p).empty());

    auto q = Loaded(DistBlock(0, 1));
    q->Play(0.0);
    // Here the note-off comes from the mute call itself, so the riff's own note-off at beat 1
    // finds nothing. The messages are the same as for status 1, only sent earlier.
    q->SetMuteStatus(-1);
    EXPECT_TRUE(q->Play(1.0));  // a muted player keeps going within its length
    q->Play(2.0);
    EXPECT_EQ(bridge.Take(), (Strings{"on 60 v127", "off 60"}));
}

TEST_F(DistGuitarTest, ShowKeyStatusShowsAndHidesEachNote) {
    std::vector<std::pair<int, bool>> shown;
    MCEngineHooks().ShowKeyNote = [&](std::int32_t n, bool s) { shown.emplace_back(n, s); };
    Riff("0:0on\n0.5:0on\n");
    auto p = Loaded(DistBlock(0, 1));
    p->ShowKeyStatus = true;
    // A single call handles both lines, giving on, off, on; the mute call adds the last off. That
    // makes four key changes and four messages.
    p->Play(1.0);
    p->MuteActiveNotes();
    EXPECT_EQ(shown, (std::vector<std::pair<int, bool>>{{60, true}, {60, false}, {60, true}, {60, false}}));
    EXPECT_EQ(bridge.Take().size(), 4U);
}

TEST_F(DistGuitarTest, AnUnreadableOrMissingRiffIsSilent) {
    const std::pair<const char*, std::string> cases[] = {
        {"32 usable lines", Lines(32, "0:0on")},
        {"a semitone of 256", "0:0on\n0.5:256on\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        Riff(text);
        auto p = Loaded(DistBlock(0, 1));
        EXPECT_EQ(p->TotalEvents, -1);
        // An unreadable file leaves the riff flag at -1, while a missing file, checked after the
        // loop, sets it to 0. The part stays silent either way, yet Play returns true within its
        // length.
        EXPECT_EQ(p->Block().RiffSet(), -1);
        EXPECT_TRUE(p->Play(0.5));
        EXPECT_TRUE(Rendered(*p).empty());
        EXPECT_TRUE(bridge.Sent.empty());
    }
    auto missing = Loaded(DistBlock(0, 1, "no such riff"));
    EXPECT_EQ(missing->TotalEvents, -1);
    EXPECT_EQ(missing->Block().RiffSet(), 0);
    Block unnamed = DistBlock(0, 1);
    // Changes the flag through a temporary view; the write lands in the array itself.
    MCCtrlBlock(unnamed.data()).SetRiffSet(0);  // no riff named: no file read
    EXPECT_EQ(Loaded(unnamed)->TotalEvents, -1);
    EXPECT_TRUE(bridge.Sent.empty());
}

TEST_F(DistGuitarTest, NotesAbove127AreSkippedLiveAndRendered) {
    // Root C at octave 6 is 120; 12 semitones above it there is no MIDI note,
    // and an octave byte of 9 leaves none at all.
    Riff("0:0on\n0:12on\n0.5:12off\n1:0off\n");
    // Octave 6 with root 0 gives 48 + 72 = 120, and 12 semitones more would be 132. All four lines
    // are still loaded, hence 3 as the last index; the note is dropped only when it is due.
    auto p = Loaded(DistBlock(0, 6));
    EXPECT_EQ(p->TotalEvents, 3);
    p->Play(2.0);
    p->MuteActiveNotes();
    EXPECT_EQ(bridge.Take(), (Strings{"on 120 v127", "off 120"}));
    EXPECT_EQ(Text(Rendered(*p)), Text({{true, 120, 0.0}, {false, 120, 1.0}}));

    auto high = Loaded(DistBlock(200, 9));
    high->Play(2.0);
    high.reset();
    EXPECT_TRUE(bridge.Sent.empty());
    EXPECT_TRUE(Rendered(*Loaded(DistBlock(200, 9))).empty());
}

TEST_F(DistGuitarTest, LiveAndRenderedNotesAgree) {
    struct Case {
        const char* name;
        const char* riff;
        double start, length;
    };
    // Root 9 at octave 0 makes 45 the base note. The first case repeats a muted note without a
    // note-off between. In the second the part ends at beat 2, so the lines at 2.5 and 3 are not
    // reached and both held notes end at 2. The third has beats that go backwards in the file.
    const Case cases[] = {
        {"power chord with a muted run", "0:0on\n0:7on\n0.75:0off\n0.75:7off\n1:0onm\n1.25:0onm\n1.5:0off\n2:5on\n3.5:5off\n",
         8.0, 4.0},
        {"cut by the part's end", "0:0on\n1:12onh\n2.5:12off\n3:3on\n", 0.0, 2.0},
        {"lines out of order", "1:0on\n0.5:7on\n2:0off\n1.5:7off\n", 2.0, 4.0},
    };
    bool recMode = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Riff(c.riff);
        auto live = Loaded(DistBlock(9, 0), c.start, c.length);
        live->RecMode = recMode = !recMode;
        auto render = Loaded(DistBlock(9, 0), c.start, c.length);
        ExpectLiveMatchesRender(*live, *render);
    }
}

TEST_F(DistGuitarTest, ParsedItemsLoadAsTheFileWould) {
    Riff("0:0on\n1:0off\n");
    auto fromFile = Loaded(DistBlock(2, 1));
    mc_GuitarDistClass given;
    Place(given, 0.0, 4.0);
    // Hands over parsed items directly, without touching the file. This player has no patches set,
    // which makes no difference to the rendered notes.
    given.LoadRiff(DistBlock(2, 1).data(), ParseRiff("0:0on\n1:0off\n"));
    EXPECT_EQ(Text(Rendered(given)), Text(Rendered(*fromFile)));

    // Items no file can give leave the part silent.
    std::vector<RiffItem> badKind(1);
    badKind[0].Kind = 3;
    std::vector<RiffItem> tooMany(32, RiffItem{0, 0.0, kRiffNoteOn, RiffSound::Plain});
    std::vector<RiffItem> endless{RiffItem{0, NAN, kRiffNoteOn, RiffSound::Plain}};
    for (auto* items : {&badKind, &tooMany, &endless}) {
        // The same player is loaded again each time. It held a good riff before the loop, so -1
        // shows that a refused list also drops the riff loaded earlier.
        given.LoadRiff(DistBlock(2, 1).data(), *items);
        EXPECT_EQ(given.TotalEvents, -1);
    }
}

}  // namespace
}  // namespace mvr::test::guitars
