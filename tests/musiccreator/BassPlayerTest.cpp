// The bass part: its pattern files, the note ladder, live play on the note
// bridge and the render, and the mends (pitch-class roots, degrees off the
// ladder, note-offs only for a held note).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "BassFixture.h"
#include "musiccreator/engine/BassPatterns.h"
#include "musiccreator/engine/mc_BassClass.h"

namespace mvr::test::bass {
namespace {

using bassfixture::BassBlock;
using bassfixture::kOutput;
using bassfixture::kSlot;

// One note message as a beat, on or off, and the note.
using Hit = std::tuple<double, bool, std::int32_t>;

std::vector<double> Beats(const std::vector<BassItem>& items) {
    std::vector<double> out;
    for (const BassItem& i : items) out.push_back(i.Beat);
    return out;
}
std::vector<int> Degrees(const std::vector<BassItem>& items) {
    std::vector<int> out;
    for (const BassItem& i : items) out.push_back(i.Degree);
    return out;
}

class BassPlayerTest : public bassfixture::BassFixture {
protected:
    std::unique_ptr<mc_BassClass> Load(const MCBlockField& block, double start = 0.0, double length = 8.0,
                                       bool recMode = false) {
        auto p = std::make_unique<mc_BassClass>();
        p->StartTime = start;
        p->WorkChannelI = kSlot;
        p->RecMode = recMode;
        p->LoadData(block.data());
        p->EvLength = length;
        return p;
    }
    // Plays from `from` to `to` in steps of 1/16 beat; the messages as hits.
    std::vector<Hit> PlayAlong(mc_PartPlayer& p, double from, double to) {
        bridge.Sent.clear();
        for (double t = from; t <= to + 1e-9; t += 0.0625) {
            bridge.Now = t;
            p.Play(t);
        }
        std::vector<Hit> out;
        for (const SentNote& s : bridge.Sent) {
            EXPECT_FALSE(s.ByChannel);
            EXPECT_EQ(s.Target, kOutput);
            out.emplace_back(s.At, s.On, s.Note);
        }
        bridge.Sent.clear();
        return out;
    }
    static std::vector<Hit> Rendered(mc_PartPlayer& p) {
        Render_MidiEventColClass list;
        p.Render_GetEvents(list);
        std::vector<Hit> out;
        for (const RenderEvent& e : list.Records()) {
            EXPECT_EQ(e.Channel, kOutput);
            out.emplace_back(e.Time, e.Value != 0, e.Note);
        }
        return out;
    }
};

// ---- the ladder ---------------------------------------------------------------------------------

TEST(BassLadder, TheExamplesOfTheKeyAndChordRoots) {
    const BassLadder c = BuildBassLadder(0, 0);
    const std::vector<int> first(c.Rungs.begin(), c.Rungs.begin() + 12);
    EXPECT_EQ(first, (std::vector<int>{12, 14, 16, 19, 21, 24, 26, 28, 31, 33, 36, 38}));
    EXPECT_EQ(c.Rungs[static_cast<std::size_t>(c.RungCount - 1)], 57);
    EXPECT_EQ(c.Rungs[static_cast<std::size_t>(c.RootIndex)], 36);
    EXPECT_EQ(BassDegreeNote(c, 0), 36);
    EXPECT_EQ(BassDegreeNote(c, 2), 28);  // 40 folds down
    EXPECT_EQ(BassDegreeNote(c, -10), 24);  // rung 12 raised once only

    // F over C: the scale lacks F, so 41 gets a rung after 40.
    const BassLadder f = BuildBassLadder(0, 5);
    ASSERT_GE(f.RootIndex, 1);
    EXPECT_EQ(f.Rungs[static_cast<std::size_t>(f.RootIndex) - 1], 40);
    EXPECT_EQ(f.Rungs[static_cast<std::size_t>(f.RootIndex)], 41);
    EXPECT_EQ(f.Rungs[static_cast<std::size_t>(f.RootIndex) + 1], 43);
    EXPECT_EQ(f.RungCount, c.RungCount + 1);
    EXPECT_EQ(BassDegreeNote(f, 0), 29);
}

TEST(BassLadder, EveryRootByteBuildsALadderAndDegreesOffItAreSkipped) {
    for (int key = 0; key < 12; ++key) {
        for (int chord = 0; chord < 12; ++chord) {
            const BassLadder l = BuildBassLadder(key, chord);
            ASSERT_GE(l.RootIndex, 0) << key << " " << chord;
            ASSERT_LT(l.RootIndex, l.RungCount);
            EXPECT_EQ(l.Rungs[static_cast<std::size_t>(l.RootIndex)] % 12, chord);
            EXPECT_GT(l.Rungs[static_cast<std::size_t>(l.RootIndex)], 28);
            EXPECT_EQ(l.Rungs[0], 12 + key);
            EXPECT_LT(l.Rungs[static_cast<std::size_t>(l.RungCount - 1)], 60);
            for (int d = -l.RootIndex; d < l.RungCount - l.RootIndex; ++d) {
                const std::optional<std::int32_t> n = BassDegreeNote(l, d);
                ASSERT_TRUE(n.has_value());
                EXPECT_GE(*n, 24);  // below 28 raised once, 40 and above lowered once
                EXPECT_LE(*n, 47);
            }
            EXPECT_FALSE(BassDegreeNote(l, -l.RootIndex - 1).has_value());
            EXPECT_FALSE(BassDegreeNote(l, l.RungCount - l.RootIndex).has_value());
        }
    }
    // A byte above 11 builds the ladder of its pitch class.
    for (int key = 0; key < 256; ++key) {
        for (int chord = 0; chord < 256; ++chord) {
            const BassLadder l = BuildBassLadder(key, chord);
            const BassLadder pc = BuildBassLadder(key % 12, chord % 12);
            ASSERT_EQ(l.RootIndex, pc.RootIndex) << key << " " << chord;
            ASSERT_EQ(l.RungCount, pc.RungCount);
            ASSERT_EQ(l.Rungs, pc.Rungs);
        }
    }
    EXPECT_FALSE(BassDegreeNote(BuildBassLadder(0, 0), 32767).has_value());
    EXPECT_FALSE(BassDegreeNote(BuildBassLadder(0, 0), -32768).has_value());
    EXPECT_FALSE(BassDegreeNote(BassLadder{}, 0).has_value());
}

// ---- the files ----------------------------------------------------------------------------------

TEST(BassFiles, UsableLinesAreReadAndTheRestPassedOver) {
    const auto fill = ParseBassFill(
        "  0 : 0  \r\n\r\nwalk up\r\n1:2:3\r\n1.0:2.5\n2:0.5\r3:-1.5\n4:+3\n \n5.25:1E0\n");
    ASSERT_TRUE(fill.has_value());
    EXPECT_EQ(Beats(*fill), (std::vector<double>{0, 1, 2, 3, 4, 5.25}));
    EXPECT_EQ(Degrees(*fill), (std::vector<int>{0, 2, 0, -2, 3, 1}));  // halves to even

    // Windows-1252 text: a line with a byte above 127 in it is not a number line.
    const auto cp = ParseBassFill(std::string("\xe9t\xe9\n0:1\n"));
    ASSERT_TRUE(cp.has_value());
    EXPECT_EQ(Degrees(*cp), (std::vector<int>{1}));
}

TEST(BassFiles, AFileThatCannotBeReadGivesNothing) {
    for (const char* bad : {"0:0\n1:x\n", "a:1\n", "0:40000\n", "0:-32769\n", "1e400:0\n", "nan:0\n", "0:inf\n", ":1\n"})
        EXPECT_FALSE(ParseBassFill(bad).has_value()) << bad;
    EXPECT_TRUE(ParseBassFill("0:32767\n0:-32768\n").has_value());

    std::string lines;
    for (int i = 0; i < 31; ++i) lines += std::to_string(i) + ":0\n";
    EXPECT_EQ(ParseBassFill(lines)->size(), 31u);
    EXPECT_FALSE(ParseBassFill(lines + "31:0\n").has_value());
    EXPECT_FALSE(ParseBassFill("0:0\n1:0\n", 1).has_value());
    double length = -1;
    EXPECT_FALSE(ParseBassLeadIn(lines + "31:0\n", length).has_value());
    EXPECT_EQ(length, 0.0);
    // A lead-in beat beyond single precision is no number.
    EXPECT_FALSE(ParseBassLeadIn("-1e300:0\n", length).has_value());
}

TEST(BassFiles, ALeadInCountsBackwardInSinglePrecision) {
    double length = 0;
    const auto pre = ParseBassLeadIn("-2:0\n-1:2\n-0.5:4\n", length);
    ASSERT_TRUE(pre.has_value());
    EXPECT_EQ(length, 2.0);
    EXPECT_EQ(Beats(*pre), (std::vector<double>{0, 1, 1.5}));
    EXPECT_EQ(Degrees(*pre), (std::vector<int>{0, 2, 4}));

    // The sign is ignored; the beats are floats.
    const auto odd = ParseBassLeadIn("0.1:0\n-0.05:1\n", length);
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(length, static_cast<double>(0.1f));
    EXPECT_EQ((*odd)[1].Beat, static_cast<double>(0.1f - 0.05f));
    EXPECT_NE(length, 0.1);

    const auto none = ParseBassLeadIn("\r\nlead in\r\n", length);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(length, 0.0);
}

TEST(BassFiles, LeadInAndFillShareThirtyOneItems) {
    std::string pre, fill;
    for (int i = 0; i < 20; ++i) pre += "-" + std::to_string(20 - i) + ":0\n";
    for (int i = 0; i < 11; ++i) fill += std::to_string(i) + ":1\n";
    const BassPattern both = ReadBassPattern(pre, fill);
    EXPECT_EQ(both.Items.size(), 31u);
    EXPECT_EQ(both.PreLastIndex, 19);
    EXPECT_EQ(both.PreStart, 20.0);
    EXPECT_EQ(both.Items[20].Beat, 20.0);  // the fill after the lead-in

    // One item more: the fill is dropped, the lead-in kept.
    const BassPattern over = ReadBassPattern(pre, fill + "11:1\n");
    EXPECT_EQ(over.Items.size(), 20u);
    EXPECT_EQ(over.PreStart, 20.0);

    // A lead-in that cannot be read: no lead-in, the fill from 0.
    const BassPattern noPre = ReadBassPattern("-1:0\n-0.5:zz\n", fill);
    EXPECT_EQ(noPre.PreLastIndex, -1);
    EXPECT_EQ(noPre.PreStart, 0.0);
    EXPECT_EQ(Beats(noPre.Items).front(), 0.0);
    EXPECT_EQ(noPre.Items.size(), 11u);

    const BassPattern nothing = ReadBassPattern(std::nullopt, std::nullopt);
    EXPECT_TRUE(nothing.Items.empty());
    EXPECT_EQ(nothing.PreLastIndex, -1);
}

// ---- loading ------------------------------------------------------------------------------------

TEST_F(BassPlayerTest, ALeadInComesBeforeTheFill) {
    Pre("Run Up", "-2:0\n-1:2\n-0.5:4\n");
    Fill("Root", "0:0\n");
    auto p = Load(BassBlock("root", "RUN UP"));  // names found without regard to case
    EXPECT_EQ(p->PRE_Start, 2.0);
    EXPECT_EQ(p->PreStart(), 2.0);
    EXPECT_EQ(p->TotalEvents, 3);
    EXPECT_EQ(p->PreLastIndex(), 2);
    EXPECT_EQ(p->CurI, 0);
    const std::vector<double> beats = {p->ItemBeat(0), p->ItemBeat(1), p->ItemBeat(2), p->ItemBeat(3)};
    EXPECT_EQ(beats, (std::vector<double>{0, 1, 1.5, 2}));
    EXPECT_EQ(p->ItemNote(3), 36);

    p->SkipPrePattern();
    EXPECT_EQ(p->PRE_Start, 0.0);
    EXPECT_EQ(p->TotalEvents, 0);
    EXPECT_EQ(p->ItemBeat(0), 0.0);
    EXPECT_EQ(p->ItemNote(0), 36);
}

TEST_F(BassPlayerTest, AnEmptyOrMissingLeadInLeavesTheFillAtTheStart) {
    Pre("Blank", "\r\n  \r\nno beats here\r\n");
    Fill("Root", "0:0\n1:1\n");
    auto blank = Load(BassBlock("Root", "Blank"));
    EXPECT_EQ(blank->PRE_Start, 0.0);
    EXPECT_EQ(blank->TotalEvents, 1);
    EXPECT_EQ(blank->ItemBeat(0), 0.0);
    EXPECT_EQ(blank->Block().PreSet(), -1);  // the file exists

    auto missing = Load(BassBlock("Nowhere", "Gone"));
    EXPECT_EQ(missing->TotalEvents, -1);
    EXPECT_EQ(missing->PRE_Start, 0.0);
    EXPECT_EQ(missing->Block().PreSet(), 0);
    EXPECT_EQ(missing->Block().FillSet(), 0);
    EXPECT_TRUE(missing->Play(0.0));
    EXPECT_TRUE(bridge.Sent.empty());

    // Names only count with their set flags.
    MCBlockField unset = BassBlock("Root");
    MCCtrlBlock(unset).SetFillSet(0);
    EXPECT_EQ(Load(unset)->TotalEvents, -1);
}

// ---- live play ----------------------------------------------------------------------------------

TEST_F(BassPlayerTest, OneNoteAtATimeEachEndedBeforeTheNext) {
    Fill("Two", "0:0\n1:2\n");
    auto p = Load(BassBlock("Two"), 10.0, 4.0, true);
    bridge.Now = 10;
    EXPECT_TRUE(p->Play(10.0));
    // No note-off before the first note: the player holds nothing yet.
    EXPECT_EQ(bridge.Take(), (std::vector<std::string>{"on 36 v127"}));
    EXPECT_TRUE(p->Play(10.5));
    EXPECT_TRUE(bridge.Sent.empty());
    EXPECT_TRUE(p->Play(11.0));
    ASSERT_EQ(bridge.Sent.size(), 2u);
    EXPECT_TRUE(bridge.Sent[0].IsLive);
    EXPECT_EQ(bridge.Take(), (std::vector<std::string>{"off 36", "on 28 v127"}));
    EXPECT_TRUE(p->Play(14.0));
    EXPECT_FALSE(p->Play(14.01));
    EXPECT_TRUE(bridge.Sent.empty());  // the last note sounds on until it is ended
    p->MuteActiveNotes();
    EXPECT_EQ(bridge.Take(), (std::vector<std::string>{"off 28"}));
    p->MuteActiveNotes();
    EXPECT_TRUE(bridge.Sent.empty());  // it holds nothing after MuteActiveNotes

    // Velocity follows the channel's intensity; IsLive its record mode.
    ChannelTable[kSlot].Intensity = 50;
    auto half = Load(BassBlock("Two"));
    half->Play(0.0);
    ASSERT_EQ(bridge.Sent.size(), 1u);
    EXPECT_EQ(bridge.Sent[0].Velocity, 64);
    EXPECT_FALSE(bridge.Sent[0].IsLive);
    bridge.Sent.clear();
    half.reset();  // releasing silences it
    EXPECT_EQ(bridge.Take(), (std::vector<std::string>{"off 36"}));
}

TEST_F(BassPlayerTest, AMutedBassSendsNoNoteAndEndsItsHeldNoteOnce) {
    Fill("Walk", "0:0\n1:1\n2:2\n3:0\n");
    auto p = Load(BassBlock("Walk"));
    p->Play(0.0);
    bridge.Sent.clear();
    p->SetMuteStatus(-1);
    EXPECT_EQ(bridge.Take(), (std::vector<std::string>{"off 36"}));
    p->SetMuteStatus(-1);
    EXPECT_TRUE(bridge.Sent.empty());
    EXPECT_TRUE(p->Play(1.0));
    EXPECT_TRUE(p->Play(2.0));
    EXPECT_TRUE(bridge.Sent.empty());  // no repeated note-offs while muted
    EXPECT_EQ(p->CurI, 3);             // the cursor moves on
    Render_MidiEventColClass list;
    EXPECT_EQ(p->Render_GetEvents(list).TotalEvents(), 0);

    p->SetMuteStatus(0);
    p->Play(3.0);
    EXPECT_EQ(bridge.Take(), (std::vector<std::string>{"on 36 v127"}));
}

TEST_F(BassPlayerTest, PitchClassRootsAndDegreesOffTheLadder) {
    // KeyRoot 200 and chord byte 17 play as G#/Ab (8) and F (5).
    Fill("Odd", "0:0\n1:99\n2:-50\n3:1\n");
    auto odd = Load(BassBlock("Odd", "", 200, 17));
    auto plain = Load(BassBlock("Odd", "", 8, 5));
    EXPECT_EQ(odd->ItemNote(0), plain->ItemNote(0));
    EXPECT_EQ(odd->ItemNote(3), plain->ItemNote(3));
    EXPECT_EQ(odd->ItemNote(1), -1);
    EXPECT_EQ(odd->ItemNote(2), -1);
    const std::int32_t root = odd->ItemNote(0);
    const std::int32_t up = odd->ItemNote(3);
    EXPECT_EQ(root % 12, 5);

    // The skipped items send nothing: the note before them sounds on.
    EXPECT_EQ(PlayAlong(*odd, 0.0, 4.0), (std::vector<Hit>{{0, true, root}, {3, false, root}, {3, true, up}}));
    EXPECT_EQ(Rendered(*odd),
              (std::vector<Hit>{{0, true, root}, {3, false, root}, {3, true, up}, {8, false, up}}));
}

// ---- render -------------------------------------------------------------------------------------

TEST_F(BassPlayerTest, TheRenderIsTheLivePartAtTheSameBeats) {
    Pre("Pickup", "-1:-2\n-0.5:-1\n");
    Fill("Groove", "0:0\n0.75:0\n1.5:2\n2:1\n3:4\n3.5:0\n5:3\n");
    auto live = Load(BassBlock("Groove", "Pickup", 7, 2), 4.0, 5.0);
    auto rendered = Load(BassBlock("Groove", "Pickup", 7, 2), 4.0, 5.0);
    EXPECT_EQ(live->PRE_Start, 1.0);

    std::vector<Hit> played = PlayAlong(*live, 4.0, 8.9375);
    bridge.Now = 9.0;  // where the render ends the last note
    live->MuteActiveNotes();
    for (const SentNote& s : bridge.Sent) played.emplace_back(s.At, s.On, s.Note);
    bridge.Sent.clear();

    const std::vector<Hit> render = Rendered(*rendered);
    EXPECT_TRUE(bridge.Sent.empty());  // rendering sends nothing
    EXPECT_EQ(played, render);
    // The lead-in at 4 and 4.5, the fill from 5; its last line (6 beats into
    // the part) lies past the part's end.
    ASSERT_EQ(render.size(), 2u * 8u);
    EXPECT_EQ(render[0], (Hit{4.0, true, rendered->ItemNote(0)}));
    EXPECT_EQ(render[4], (Hit{5.0, true, rendered->ItemNote(2)}));
    EXPECT_EQ(render.back(), (Hit{9.0, false, rendered->ItemNote(7)}));
    // Released after the render, it has nothing to end.
    rendered.reset();
    EXPECT_TRUE(bridge.Sent.empty());
}

}  // namespace
}  // namespace mvr::test::bass
