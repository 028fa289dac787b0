// The drum pattern file (read, written, damaged) and the drums part player,
// live on a recording bridge and rendered, over pattern files in a temporary
// program folder's patterns\Drums.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordingBridge.h"
#include "base/AppPaths_Class.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/PatternFiles.h"
#include "musiccreator/engine/mc_DrumsClass.h"
#include "output/GCM_Midi.h"
#include "platform/files/AtomicFile.h"
#include "support/TempDir.h"

namespace mvr::test::drums {
namespace {

using Strings = std::vector<std::string>;

// Two numbers for one channel: live notes are sent to slot 5 of the channel table, while rendered
// events carry output 9, which that slot points to. The helpers below check each kind against its
// own number.
constexpr std::int32_t kSlot = 5;
constexpr std::int32_t kDrumOutput = 9;
// 304 units to the bar, as the editor writes it: one beat is 76.
constexpr std::int32_t kBar = 304;
constexpr std::int32_t kBeat = kBar / 4;

constexpr std::uint8_t kKick = 36, kSnare = 38, kCrash = 49, kRide = 51, kHat = 42, kTom = 45;

// The arguments are time, row, group, volume, while DrumHit itself is laid out as time, group,
// row, volume. Rows run from 1 to 6; group 0 is a plain hit and 1 to 5 are the optional groups.
DrumHit H(std::int32_t time, std::uint8_t row, std::uint8_t group = 0, std::uint8_t volume = 100) {
    return {time, group, row, volume};
}

// Gives tests a one-bar pattern with two titled groups. The titles count towards the file size
// worked out in the damage test, so changing them here changes the offsets and length there.
DrumPattern Pattern(std::vector<DrumHit> hits, std::array<std::uint8_t, kDrumRows> rows = {kKick, kSnare, kCrash, kRide, kHat, kTom}) {
    DrumPattern p;
    p.RowNotes = rows;
    p.PatternLength = kBar;
    p.OptionalTitles = {"Crash", "Fill", "", "", ""};
    p.Hits = std::move(hits);
    return p;
}

// Little-endian bytes written by hand, apart from the writer under test.
std::string LE32(std::int32_t v) {
    // The value is made unsigned before it is shifted, so a negative number gives its two's
    // complement bytes: -5 becomes FB FF FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
            static_cast<char>(u >> 24)};
}
// A title is a two-byte length, low byte first, followed by its text. The length counts encoded
// bytes, so "Café" in Windows-1252 counts 4, though it takes 5 in UTF-8.
std::string Title(const std::string& cp1252) {
    return std::string{static_cast<char>(cp1252.size() & 0xFF), static_cast<char>(cp1252.size() >> 8)} + cp1252;
}

// Equality compares beats as exact doubles. That works because the hits lie on whole beats and the
// start is 8, which binary fractions hold without rounding.
struct Note {
    double beat;
    int note;
    int velocity;
    bool operator==(const Note&) const = default;
};
// Lets a failed comparison print readable notes instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Note& n) {
    return os << "{" << n.beat << ", " << n.note << ", v" << n.velocity << "}";
}

// Feeds pattern files to the drums player and reads what it does in two ways: live, as messages on
// the recording bridge, and rendered, as a list of events. Tests hold their players as locals,
// which are released before the fixture's members; this order matters because releasing a player
// sends note-offs for what still sounds.
class DrumPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths().Clear();
        AppPaths().LoadPaths(dir.Write("prog/paths.cfg", "patterns=" + (dir / "prog/patterns") + "\n"), true);
        ResetGlobalChannels();
        InitOutputChannels();
        Init_CymbalNotes();
        // The player reads its output and loudness from this record. Intensity 100 leaves live
        // velocities unscaled, so a hit of volume 100 is heard as 127 unless a case sets another
        // value.
        ChannelRecord& c = ChannelTable[kSlot];
        c.InUse = -1;
        c.OutputIndex = kDrumOutput;
        c.Intensity = 100;
    }
    void TearDown() override {
        AppPaths().Clear();
        ResetGlobalChannels();
    }

    void WriteFile(const std::string& name, const std::string& bytes) { dir.Write("prog/patterns/Drums/" + name, bytes); }
    void Save(const std::string& name, const DrumPattern& p) { WriteFile(name, DrumPatternBytes(p)); }

    // A drums block naming `name`, with the groups of `on` switched on.
    static MCBlockField Block(const std::string& name, const std::vector<int>& on = {}) {
        MCBlockField f{};
        // The wrapper writes through into `f`, which is why the field can be returned after its
        // setters have run. Switches are stored as -1 for on and 0 for off, and groups count from
        // 1 here.
        MCCtrlBlock b(f);
        b.SetPatternSet(-1);
        b.SetPatternName(name);
        for (int g : on) b.SetOptionalValue(g, -1);
        return f;
    }

    // Builds a player ready for its first Play. The start defaults to beat 8, not 0, so times are
    // absolute: a hit one beat into the pattern is due at 9. A test that expected pattern-relative
    // times would be off by 8.
    std::unique_ptr<mc_DrumsClass> Player(const MCBlockField& block, double start = 8.0, double length = 4.0) {
        auto p = std::make_unique<mc_DrumsClass>();
        p->StartTime = start;
        p->WorkChannelI = kSlot;
        p->RecMode = true;
        p->LoadData(block.data());
        p->EvLength = length;
        return p;
    }

    // The note-ons a render gives, with the list's channel checked.
    static std::vector<Note> Rendered(mc_DrumsClass& p) {
        Render_MidiEventColClass list;
        p.Render_GetEvents(list);
        std::vector<Note> out;
        for (const RenderEvent& e : list.Records()) {
            EXPECT_EQ(e.Channel, kDrumOutput);
            // The list must hold no note-offs, which a value of 0 would stand for.
            EXPECT_GT(e.Value, 0) << "only note-ons are rendered";
            out.push_back({e.Time, e.Note, e.Value});
        }
        return out;
    }

    // The note-ons of Play called every `step` beats from the start until it
    // returns false, stamped with the beat of the call, and every message
    // checked for the drums' channel and record mode.
    std::vector<Note> PlayedThrough(mc_DrumsClass& p, double step = 0.25) {
        std::vector<Note> out;
        // The limit of 100 beats ends the loop even if Play were to keep returning true; the
        // pattern itself is one bar.
        for (double t = p.StartTime; t < p.StartTime + 100; t += step) {
            // The bridge stamps each message with this time, so it has to be set before Play is
            // called.
            bridge.Now = t;
            const bool more = p.Play(t);
            for (const SentNote& s : bridge.Sent) {
                EXPECT_TRUE(s.ByChannel && s.On && s.Target == kSlot && s.IsLive);
                out.push_back({s.At, s.Note, s.Velocity});
            }
            bridge.Sent.clear();
            // Tested after the messages are collected, because the call that returns false can
            // still sound the last hits.
            if (!more) break;
        }
        return out;
    }

    TempDir dir;
    RecordingBridge bridge;
};

// ---------------------------------------------------------------- the file

TEST_F(DrumPlayerTest, FileBytesAreTheLayoutWrittenFieldByField) {
    // Titles in Windows-1252 ("Caf\xE9" is "Café"), a negative time and a
    // volume beyond 100 are kept as they are.
    const std::string bytes = std::string("VUdeviVudoduv01") + "\x24\x26\x31\x33\x2A\x2D" + LE32(304) + LE32(3) +
                              Title("Caf\xE9") + Title("") + Title("Fill") + Title("") + Title("x") +
                              LE32(0) + std::string("\x00\x01\x50", 3) + LE32(76) + std::string("\x01\x02\x64", 3) + LE32(-5) +
                              "\x05\x06\xFF";
    // In the bytes above a hit is a four-byte time, then group, row and volume: 76 followed by 01
    // 02 64 is row 2 of group 1 at volume 100. The pieces containing a zero byte are built with an
    // explicit length, since a plain literal would end at the zero.
    const DrumPatternRead read = ParseDrumPattern(bytes);
    ASSERT_EQ(read.Status, DrumPatternStatus::Ok);
    DrumPattern want = Pattern({H(0, 1, 0, 80), H(76, 2, 1, 100), H(-5, 6, 5, 255)});
    want.OptionalTitles = {"Café", "", "Fill", "", "x"};
    EXPECT_EQ(read.Pattern, want);
    EXPECT_EQ(DrumPatternBytes(read.Pattern), bytes);

    // Bytes after the last hit are ignored; the header alone reads without the hits.
    EXPECT_EQ(ParseDrumPattern(bytes + "junk").Pattern, want);
    // Dropping 10 bytes removes the last hit and three bytes of the one before it. The header
    // reader stops after the titles, so it still reports Ok where a full read would find hits
    // missing.
    const DrumPatternRead head = ParseDrumPatternHeader(bytes.substr(0, bytes.size() - 10));
    EXPECT_EQ(head.Status, DrumPatternStatus::Ok);
    EXPECT_EQ(head.Pattern.OptionalTitles, want.OptionalTitles);
    EXPECT_EQ(head.Pattern.PatternLength, 304);
    EXPECT_TRUE(head.Pattern.Hits.empty());

    // A fresh pattern: "Title" in group 1 and no hits.
    DrumPattern fresh;
    fresh.RowNotes = {36, 38, 42, 46, 49, 51};
    fresh.PatternLength = 304;
    fresh.OptionalTitles[0] = "Title";
    EXPECT_EQ(DrumPatternBytes(fresh).size(), 44U);
}

TEST_F(DrumPlayerTest, FileWrittenReadAndWrittenAgainIsByteIdentical) {
    DrumPattern p = Pattern({H(0, 1), H(0, 5, 1, 80), H(38, 5), H(76, 2, 0, 64), H(228, 3, 2, 90), H(266, 6, 5, 0)});
    p.OptionalTitles = {"Crash ü", "Toms", "", "Ride bell", "Ghost notes"};
    // Writing an old file first also creates the folders, which WriteDrumPatternFile does not do:
    // the last check here shows it returning false for a missing folder.
    const std::string path = dir.Write("prog/patterns/Drums/Rock - Straight", "old content, longer than nothing");
    ASSERT_TRUE(WriteDrumPatternFile(path, p));
    const std::string first = dir.Read("prog/patterns/Drums/Rock - Straight");
    EXPECT_EQ(first, DrumPatternBytes(p));

    // Reading takes a pattern name and looks it up in the Drums folder, whereas writing takes a
    // full path. A missing file gives an empty optional; a file that exists but cannot be used
    // gives a result whose Status says so.
    const std::optional<DrumPatternRead> read = ReadDrumPatternFile("ROCK - straight");  // any case
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Status, DrumPatternStatus::Ok);
    EXPECT_EQ(read->Pattern, p);
    ASSERT_TRUE(WriteDrumPatternFile(path, read->Pattern));
    EXPECT_EQ(dir.Read("prog/patterns/Drums/Rock - Straight"), first);

    EXPECT_FALSE(ReadDrumPatternFile("no such pattern"));
    EXPECT_FALSE(WriteDrumPatternFile(dir / "prog/patterns/missing folder/x", p));
}

// ---------------------------------------------------------------- the player

struct Call {
    double at;          // beats after the start
    Strings sent;       // "on 36 v127" ...
    bool result;
};

// A pattern with its switches and the outcome expected both live and rendered. Groups count from
// 1, and beats are relative to the start. Intensity affects the live velocities alone; the
// rendered ones depend on the hit's volume.
struct PlayerCase {
    const char* name;
    std::vector<DrumHit> hits;
    std::vector<int> groupsOn;
    int intensity;
    std::vector<Call> calls;
    std::vector<Note> rendered;  // beats after the start
    std::array<std::uint8_t, kDrumRows> rows = {kKick, kSnare, kCrash, kRide, kHat, kTom};
    double length = 4.0;
};

TEST_F(DrumPlayerTest, PlaysAndRendersEachCase) {
    // Velocities: volume 100 is 127 rendered and 127 × 0.8 = 101.6, so 102, live at Intensity 80;
    // volume 50 is 63.5, rendered as 64 and played as 51. A silent or switched-off hit still uses
    // up its place, so the pattern can end on one. In the last case the length is 1.2: a call at
    // 1.5 sounds the hits at 0 and 1 and returns false, and the hit at 3 is not reached.
    const std::vector<PlayerCase> cases = {
        {"hits at 0 and 1: the second ends the pattern",
         {H(0, 1), H(kBeat, 2)}, {}, 100,
         {{0.5, {"on 36 v127"}, true}, {1.0, {"on 38 v127"}, false}},
         {{0, kKick, 127}, {1, kSnare, 127}}},
        {"a switched-off group 2 is skipped and does not stop the player; group 1 on plays",
         {H(0, 1, 1), H(0, 2, 2), H(kBeat, 5, 2), H(2 * kBeat, 6)}, {1}, 100,
         {{0, {"on 36 v127"}, true}, {1.5, {}, true}, {2, {"on 45 v127"}, false}},
         {{0, kKick, 127}, {2, kTom, 127}}},
        {"an optional crash before a regular ride at one instant drops the ride",
         {H(0, 3, 1), H(0, 4), H(0, 1), H(kBeat, 4)}, {1}, 100,
         {{0, {"on 49 v127", "on 36 v127"}, true}, {1, {"on 51 v127"}, false}},
         {{0, kCrash, 127}, {0, kKick, 127}, {1, kRide, 127}}},
        {"the ride listed before the optional crash: both sound",
         {H(0, 4), H(0, 3, 1)}, {1}, 100,
         {{0, {"on 51 v127", "on 49 v127"}, false}},
         {{0, kRide, 127}, {0, kCrash, 127}}},
        {"the optional crash switched off: the ride sounds",
         {H(0, 3, 1), H(0, 4)}, {}, 100,
         {{0, {"on 51 v127"}, false}},
         {{0, kRide, 127}}},
        {"the rule holds at one instant only, even when one call takes both",
         {H(0, 3, 1), H(kBeat, 4)}, {1}, 100,
         {{1, {"on 49 v127", "on 51 v127"}, false}},
         {{0, kCrash, 127}, {1, kRide, 127}}},
        {"volume 100 at Intensity 80 plays 102 and renders 127; 255 counts as 100; 50 renders 64; 0 is silent",
         {H(0, 1, 0, 100), H(0, 2, 0, 255), H(kBeat, 5, 0, 50), H(2 * kBeat, 6, 0, 0)}, {}, 80,
         {{0, {"on 36 v102", "on 38 v102"}, true}, {1, {"on 42 v51"}, true}, {2, {}, false}},
         {{0, kKick, 127}, {0, kSnare, 127}, {1, kHat, 64}}},
        {"row notes 20 and 90 play 27 and 87",
         {H(0, 1), H(0, 2)}, {}, 100,
         {{0, {"on 27 v127", "on 87 v127"}, false}},
         {{0, 27, 127}, {0, 87, 127}},
         {20, 90, 49, 51, 42, 45}},
        {"hits with row 0 or 7 or group 6 are skipped",
         {H(0, 0), H(0, 7), H(0, 1, 6), H(kBeat, 2)}, {1, 2, 3, 4, 5}, 100,
         {{0, {}, true}, {1, {"on 38 v127"}, false}},
         {{1, kSnare, 127}}},
        {"past the length: the due hits of that call still sound, later ones not",
         {H(0, 1), H(kBeat, 2), H(3 * kBeat, 5)}, {}, 100,
         {{1.5, {"on 36 v127", "on 38 v127"}, false}},
         {{0, kKick, 127}, {1, kSnare, 127}},
         {kKick, kSnare, kCrash, kRide, kHat, kTom}, 1.2},
    };
    for (const PlayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelTable[kSlot].Intensity = static_cast<std::uint8_t>(c.intensity);
        // Each case overwrites the same file, and the players made below load it afresh.
        Save("case", Pattern(c.hits, c.rows));
        const MCBlockField block = Block("case", c.groupsOn);

        // Live play, render and play-through each get their own player, since Play advances a
        // position that would otherwise carry over from one check to the next.
        auto live = Player(block, 8.0, c.length);
        for (const Call& call : c.calls) {
            EXPECT_EQ(live->Play(8.0 + call.at), call.result) << "at " << call.at;
            EXPECT_EQ(bridge.Take(), call.sent) << "at " << call.at;
        }

        auto render = Player(block, 8.0, c.length);
        std::vector<Note> want = c.rendered;
        // The case lists beats from the pattern's start, while rendered events carry absolute
        // time, so beat 1 becomes 9.
        for (Note& n : want) n.beat += 8.0;
        EXPECT_EQ(Rendered(*render), want);
        // Rendered twice, the same: the render rewinds.
        EXPECT_EQ(Rendered(*render), want);

        // Played through at quarter beats, live notes fall on the rendered beats
        // (velocities aside: live ones carry the channel's Intensity).
        auto through = Player(block, 8.0, c.length);
        std::vector<Note> heard = PlayedThrough(*through);
        ASSERT_EQ(heard.size(), want.size());
        for (std::size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].note, want[i].note);
            EXPECT_EQ(heard[i].beat, want[i].beat);  // the hits lie on quarter beats
        }
        // Released only after all checks of the case, because release sends note-offs and
        // PlayedThrough accepts nothing but note-ons. The bridge is then emptied so that these
        // messages do not count towards the next case.
        live.reset();
        render.reset();
        through.reset();
        bridge.Sent.clear();
    }
}

TEST_F(DrumPlayerTest, SendsNoteOffsOnlyForWhatItSoundsAndHoldsNothingAfter) {
    Save("groove", Pattern({H(0, 1), H(0, 5), H(kBeat, 1), H(2 * kBeat, 2)}));
    const MCBlockField block = Block("groove");

    auto p = Player(block);
    // The first call comes one beat into the pattern, so the two hits at 0 and the one at 1 are
    // all due at once and sound in file order.
    p->Play(9.0);
    EXPECT_EQ(bridge.Take(), (Strings{"on 36 v127", "on 42 v127", "on 36 v127"}));
    p->MuteActiveNotes();
    // Looks at the raw messages before Take empties the bridge. Note-offs carry the same slot and
    // live flag as the note-ons, and a velocity of 100.
    for (const SentNote& s : bridge.Sent) EXPECT_TRUE(s.ByChannel && s.Target == kSlot && s.IsLive && s.Velocity == 100);
    // The bass drum sounded twice but gets one note-off: what is remembered is which notes sound,
    // not how often they were struck. The second call finds nothing left to end.
    EXPECT_EQ(bridge.Take(), (Strings{"off 36", "off 42"}));
    p->MuteActiveNotes();
    EXPECT_EQ(bridge.Take(), Strings{});

    // Muting silences what sounds; a muted player sends nothing but keeps going.
    p->Extra_ReStart();
    p->Play(8.0);
    bridge.Take();
    p->SetMuteStatus(-1);
    EXPECT_EQ(bridge.Take(), (Strings{"off 36", "off 42"}));
    // Muting a player that is already muted sends no second round of note-offs.
    p->SetMuteStatus(-1);
    EXPECT_TRUE(p->Play(9.0));
    EXPECT_EQ(bridge.Take(), Strings{});
    p->SetMuteStatus(0);
    // The bass drum at beat 9 was passed over in silence and is not made up for; the snare at beat
    // 10 is all that sounds. It is also the last hit, so the call returns false.
    EXPECT_FALSE(p->Play(10.0));
    EXPECT_EQ(bridge.Take(), Strings{"on 38 v127"}) << "the cursor moved on while muted";
    auto m = Player(block);
    m->SetMuteStatus(-1);
    // Rendering respects mute as well. Once unmuted, the same player renders all four hits, as
    // each render starts from the beginning.
    EXPECT_EQ(Rendered(*m), std::vector<Note>{});
    m->SetMuteStatus(0);
    EXPECT_EQ(Rendered(*m).size(), 4U);

    // Loading again and releasing end what sounds; a render marks nothing.
    p->LoadData(block.data());
    EXPECT_EQ(bridge.Take(), Strings{"off 38"});
    p->Play(8.0);
    bridge.Take();
    p.reset();
    EXPECT_EQ(bridge.Take(), (Strings{"off 36", "off 42"}));
    auto r = Player(block);
    EXPECT_EQ(Rendered(*r).size(), 4U);
    // Rendered notes are not remembered as sounding, so neither muting nor release has anything to
    // end.
    r->MuteActiveNotes();
    r.reset();
    EXPECT_EQ(bridge.Take(), Strings{});

    // Out of record mode, notes are not live.
    auto q = Player(block);
    // Changed after loading and still effective, so the mode is read when notes are sent. Two hits
    // sound at beat 8 and release ends both, which makes the four messages expected below.
    q->RecMode = false;
    q->Play(8.0);
    q.reset();
    ASSERT_EQ(bridge.Sent.size(), 4U);
    for (const SentNote& s : bridge.Sent) EXPECT_FALSE(s.IsLive);
}

TEST_F(DrumPlayerTest, ExtraOperationsSwitchGroupsNameThemAndRestart) {
    // Groups 1 and 3 have hits and group 2 has a title but none. A group is offered by name only
    // if it has both a title and a hit.
    DrumPattern pat = Pattern({H(0, 1), H(0, 3, 1), H(kBeat, 6, 3)});
    pat.OptionalTitles = {"Crash", "Unused", "Toms", "", ""};
    Save("browser", pat);
    auto p = Player(Block("browser"));

    // Groups are counted from 0 in the Extra calls, so 0 is group 1 of the hits, while the block's
    // switches count from 1. An index outside the five groups gives an empty name and does no
    // harm.
    EXPECT_EQ(p->Extra_GetOptionalName(0), "Crash");
    EXPECT_EQ(p->Extra_GetOptionalName(1), "") << "no hit in group 2";
    EXPECT_EQ(p->Extra_GetOptionalName(2), "Toms");
    EXPECT_EQ(p->Extra_GetOptionalName(3), "");
    EXPECT_EQ(p->Extra_GetOptionalName(5), "");
    EXPECT_EQ(p->Extra_GetOptionalName(-1), "");

    // Both optional groups are off, so just the bass drum sounds, yet the call returns false: hits
    // passed over while switched off are used up too.
    EXPECT_FALSE(p->Play(9.0));
    EXPECT_EQ(bridge.Take(), Strings{"on 36 v127"});
    p->Extra_SetOptionalStatus(0, -1);
    p->Extra_SetOptionalStatus(2, -1);
    p->Extra_SetOptionalStatus(7, -1);  // no such group: nothing
    // The player has reached its end, so the newly switched groups are heard only after going back
    // to the start.
    p->Extra_ReStart();
    EXPECT_FALSE(p->Play(9.0));
    EXPECT_EQ(bridge.Take(), (Strings{"on 36 v127", "on 49 v127", "on 45 v127"}));
    p->Extra_SetOptionalStatus(2, 0);
    p->Extra_ReStart();
    EXPECT_FALSE(p->Play(9.0));
    EXPECT_EQ(bridge.Take(), (Strings{"on 36 v127", "on 49 v127"}));

    // GetNextNote hands out one hit at a time, and says when it is done.
    p->Extra_ReStart();
    std::int32_t note = 0, vol = 0;
    std::int16_t optional = 0;
    p->GetNextNote(8.0, note, vol, optional);
    // The third value is -1 when the hit belongs to an optional group and 0 when it is plain.
    EXPECT_EQ(std::vector<int>({note, vol, optional}), std::vector<int>({36, 127, 0}));
    p->GetNextNote(8.0, note, vol, optional);
    EXPECT_EQ(std::vector<int>({note, vol, optional}), std::vector<int>({49, 127, -1}));
    // At 8.5 nothing is due and the flag is 0. At 9.0 the tom of group 3, switched off above,
    // comes due: the answer is again kNothingDue, but with the flag at -1, and the hit is used up.
    // The next call therefore reports kPatternDone.
    p->GetNextNote(8.5, note, vol, optional);
    EXPECT_EQ(std::vector<int>({note, optional}), std::vector<int>({mc_DrumsClass::kNothingDue, 0}));
    p->GetNextNote(9.0, note, vol, optional);
    EXPECT_EQ(std::vector<int>({note, optional}), std::vector<int>({mc_DrumsClass::kNothingDue, -1}));
    p->GetNextNote(9.0, note, vol, optional);
    EXPECT_EQ(note, mc_DrumsClass::kPatternDone);
}

// A damaged or foreign file leaves the player empty: false from its first Play,
// nothing sent, nothing rendered. The user is told once of each damaged file,
// by its path and what is wrong with it; a foreign file is no pattern at all.
TEST_F(DrumPlayerTest, DamagedFilesPlayAsEmptyPatternsAndAreToldOnce) {
    // Notices already given are remembered for the whole run, so what earlier tests left behind
    // has to be cleared first.
    ResetDamagedPatternNotices();
    const std::string good = DrumPatternBytes(Pattern({H(0, 1), H(kBeat, 2)}));
    // 29 header bytes, 7 for "Crash", 6 for "Fill", 6 for three empty titles and 14 for two hits:
    // 62 bytes. The cases below depend on this layout, with the pattern length at offset 21, the
    // hit count at 25 and the first title at 29.
    ASSERT_EQ(good.size(), 29U + 2 + 5 + 2 + 4 + 3 * 2 + 2 * 7);
    // Replaces the four bytes at `at` and leaves the file's length unchanged, so a case differs
    // from the good file in one number.
    const auto withInt = [&](std::size_t at, std::int32_t v) { return good.substr(0, at) + LE32(v) + good.substr(at + 4); };
    struct Damage {
        const char* name;
        std::string bytes;
        DrumPatternStatus status;
        std::int16_t patternSet;
        const char* problem;  // what the user is told; none for a file that is no pattern
    };
    // Damage is reported for files with the right signature; a wrong signature, another version or
    // an empty file is no pattern and gets no notice. The largest count, 2147483647 hits of seven
    // bytes, gives a size beyond 32 bits and is still answered with the number of hits present. A
    // cut at 24 bytes falls inside the pattern length.
    const std::vector<Damage> damages = {
        {"negative HitCount", withInt(25, -1), DrumPatternStatus::Damaged, -1, "its hit count is -1"},
        {"HitCount beyond the file", withInt(25, 3), DrumPatternStatus::Damaged, -1, "the file holds 2 of its 3 hits"},
        {"HitCount far beyond the file", withInt(25, 0x7FFFFFFF), DrumPatternStatus::Damaged, -1,
         "the file holds 2 of its 2147483647 hits"},
        {"PatternLength 0", withInt(21, 0), DrumPatternStatus::Damaged, -1, "its pattern length is 0"},
        {"PatternLength negative", withInt(21, -304), DrumPatternStatus::Damaged, -1, "its pattern length is -304"},
        {"ends in the last hit", good.substr(0, good.size() - 1), DrumPatternStatus::Damaged, -1,
         "the file holds 1 of its 2 hits"},
        {"ends in the header", good.substr(0, 24), DrumPatternStatus::Damaged, -1, "the file ends inside its header"},
        {"a title runs past the end", good.substr(0, 29) + "\xFF\xFF" + "abc", DrumPatternStatus::Damaged, -1,
         "the file ends inside the title of optional hits 1"},
        {"wrong magic", "vudeviVudoduv" + good.substr(13), DrumPatternStatus::NotAPattern, 0, nullptr},
        {"wrong version", good.substr(0, 13) + "02" + good.substr(15), DrumPatternStatus::NotAPattern, 0, nullptr},
        {"empty file", "", DrumPatternStatus::NotAPattern, 0, nullptr},
    };
    const std::string path = dir / "prog/patterns/Drums/damaged";
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(ParseDrumPattern(d.bytes).Status, d.status);
        // A damaged file yields no hits at all, even where the notice counts two complete ones.
        EXPECT_TRUE(ParseDrumPattern(d.bytes).Pattern.Hits.empty());
        // The path is the same in each case, yet each new kind of damage is told again, so more
        // than the path decides whether a notice is a repeat.
        WriteFile("damaged", d.bytes);
        auto p = Player(Block("damaged"));
        // A hit count of -1 means nothing is loaded. The pattern set tells the two failures apart:
        // it stays -1 for a damaged file and becomes 0 for one that is no pattern.
        EXPECT_EQ(p->HitCount(), -1);
        EXPECT_EQ(p->PatternSet(), d.patternSet);
        EXPECT_FALSE(p->Play(8.0));
        EXPECT_EQ(Rendered(*p), std::vector<Note>{});
        EXPECT_EQ(bridge.Take(), Strings{});
        const Strings told = d.problem ? Strings{"The drum pattern \"" + path + "\" is damaged: " + d.problem +
                                                 ". It plays as an empty pattern."}
                                       : Strings{};
        EXPECT_EQ(TakeDamagedPatternNotices(), told);
        // Loaded again, in this run, it is not told again.
        Player(Block("damaged"));
        EXPECT_EQ(TakeDamagedPatternNotices(), Strings{});
    }
    // The same file undamaged plays; a missing one, or a block naming no set, is empty.
    WriteFile("damaged", good);
    EXPECT_EQ(Player(Block("damaged"))->HitCount(), 2);
    auto missing = Player(Block("not there"));
    EXPECT_EQ(missing->PatternSet(), 0);
    EXPECT_FALSE(missing->Play(8.0));
    MCBlockField unset = Block("damaged");
    // The wrapper edits the field in place, so the temporary is enough. The name still points to a
    // good file, but with the set at 0 it is not loaded and the hit count stays -1.
    MCCtrlBlock(unset).SetPatternSet(0);
    EXPECT_EQ(Player(unset)->HitCount(), -1);
    EXPECT_EQ(bridge.Take(), Strings{});
}

}  // namespace
}  // namespace mvr::test::drums
