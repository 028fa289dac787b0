// The QChord player: plain chords, arpeggios, finger-picking patterns, live and
// rendered, and records that hold more than a chord can play.

#include <cmath>
#include <set>

#include "InputTestSupport.h"
#include "input/QChordClass.h"
#include "output/RenderModule.h"
#include "base/VGetTickCount.h"

using namespace mvr;

namespace {

using Msgs = std::vector<std::pair<int, int>>;  // note, 1 on / 2 off
constexpr int On = 1, Off = 2;

Msgs Due(QChordClass& c, double t, std::int32_t* result = nullptr) {
    QChordPlayer::NoteArray notes{}, msgs{};
    const std::int32_t last = c.GetMsg_On_Time(t, notes, msgs);
    if (result) *result = last;
    Msgs out;
    for (std::int32_t i = 0; i <= last; ++i) out.emplace_back(notes[static_cast<std::size_t>(i)], msgs[static_cast<std::size_t>(i)]);
    return out;
}

// Time, note, velocity of every rendered record.
struct Rec {
    double time;
    int note;
    int value;
    bool operator==(const Rec&) const = default;
};
std::vector<Rec> Rendered(QChordClass& c, double length, bool mute = true) {
    Render_MidiEventColClass list;
    c.Render_GetEvents(list, 3, 90, mute, length);
    std::vector<Rec> out;
    for (const RenderEvent& e : list.Records()) {
        EXPECT_EQ(e.Channel, 3);
        out.push_back({e.Time, e.Note, e.Value});
    }
    return out;
}

QChordData Arpeggio(std::initializer_list<int> notes, std::int16_t stepTime, std::initializer_list<int> steps) {
    QChordData q = test::Chord(notes);
    q.StepTime = stepTime;
    q.StepCount = static_cast<std::uint8_t>(steps.size());
    std::size_t i = 0;
    for (int s : steps) q.Steps[i++] = static_cast<std::uint8_t>(s);
    return q;
}

class QChordTest : public test::InputFixture {
protected:
    QChordClass Started(const QChordData& q, int octave = 3, double start = 0.0) {
        QChordClass c;
        c.WorkClock = &clock;
        c.SetQchordData(q, static_cast<std::int16_t>(octave), start);
        return c;
    }
    void Pattern(int number, const std::string& text) {
        dir.Write("patterns/fingerpick/" + std::to_string(number) + ".txt", text);
    }
    QChordData Picked(int root, int type, int pattern, bool repeat) {
        QChordData q = test::Chord({});
        q.Root = static_cast<std::uint8_t>(root);
        q.ChordType = static_cast<std::uint8_t>(type);
        q.Picking = -1;
        q.PatternNumber = static_cast<std::int16_t>(pattern);
        q.Repeat = repeat ? 1 : 0;
        return q;
    }

    std::int64_t nowMs = 5000;
    VGetTickCount clock{[this] { return nowMs; }};
};

}  // namespace

TEST_F(QChordTest, APlainChordSoundsOnceAndEndsOnRelease) {
    QChordData am = test::Chord({9, 12, 16}, 0);  // A minor, variable octave
    am.ChordType = 1;
    QChordClass c = Started(am, 3);
    std::int32_t result = 0;
    EXPECT_EQ(Due(c, 0.0, &result), (Msgs{{57, On}, {60, On}, {64, On}}));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(c.WorkOctave, 3);
    EXPECT_EQ(c.NotesVolume, 100);
    EXPECT_EQ(Due(c, 0.5, &result), Msgs{});
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Due(c, -1.0), (Msgs{{57, Off}, {60, Off}, {64, Off}}));

    // More notes than a chord holds, and notes beyond the MIDI range, are left out.
    QChordData wide = test::Chord({60, 200, 64, 65, 67, 69});
    wide.Count = 9;
    wide.Notes = {60, 200, 64, 65, 67, 69};
    QChordClass w = Started(wide);
    EXPECT_EQ(Due(w, 0.0), (Msgs{{60, On}, {64, On}, {65, On}, {67, On}, {69, On}}));
    QChordData high = test::Chord({9, 12, 16, 21}, 0);
    high.ChordType = 1;
    QChordClass h = Started(high, 8);  // raised to 117, 120, 124 and 129
    EXPECT_EQ(Due(h, 0.0), (Msgs{{117, On}, {120, On}, {124, On}}));
}

TEST_F(QChordTest, AnArpeggioPlaysOneStepAtATimeOnceOrRepeating) {
    const QChordData q = Arpeggio({60, 64, 67}, -1002, {1, 2, 3});  // quarter-beat steps
    QChordClass c = Started(q, 3, 8.0);
    EXPECT_EQ(Due(c, 8.0), (Msgs{{60, On}}));
    EXPECT_EQ(Due(c, 8.3), (Msgs{{60, Off}, {64, On}}));
    EXPECT_EQ(Due(c, 8.3), Msgs{});
    EXPECT_EQ(Due(c, 8.6), (Msgs{{64, Off}, {67, On}}));
    EXPECT_EQ(Due(c, 8.8), Msgs{});  // the cycle is over: without Repeat nothing more
    EXPECT_EQ(Due(c, 9.1), Msgs{});
    EXPECT_EQ(Due(c, -1.0), (Msgs{{67, Off}}));

    QChordData again = q;
    again.Repeat = 1;
    QChordClass r = Started(again, 3, 8.0);
    Due(r, 8.0);
    Due(r, 8.6);  // step 1 passed between two calls: not played
    EXPECT_EQ(Due(r, 8.8), (Msgs{{67, Off}, {60, On}}));

    QChordData guitar = q;
    guitar.Guitar = -1;  // a guitar arpeggio lets the other strings ring
    QChordClass g = Started(guitar, 3, 8.0);
    Due(g, 8.0);
    EXPECT_EQ(Due(g, 8.3), (Msgs{{64, On}}));
    EXPECT_EQ(Due(g, 8.6), (Msgs{{67, On}}));
    EXPECT_EQ(Due(g, -1.0), (Msgs{{60, Off}, {64, Off}, {67, Off}}));
}

TEST_F(QChordTest, StepTimeCodesBeyondTheDefinedOnesAreTakenAsTheNearestMeaning) {
    struct Case {
        std::int16_t stepTime;
        Msgs atStart, atSixteenth;
    };
    const Case cases[] = {
        {0, {{60, On}, {64, On}}, {}},       // 0 reads as -1: a plain chord
        {-500, {{60, On}, {64, On}}, {}},    // undefined: a plain chord
        {-1040, {{60, On}}, {{60, Off}, {64, On}}},  // beyond 1/16: 1/16
        {-1004, {{60, On}}, {{60, Off}, {64, On}}},
    };
    for (const Case& k : cases) {
        QChordClass c = Started(Arpeggio({60, 64}, k.stepTime, {1, 2}));
        EXPECT_EQ(Due(c, 0.0), k.atStart) << k.stepTime;
        EXPECT_EQ(Due(c, 0.0625), k.atSixteenth) << k.stepTime;
    }
    // Rendering such a code ends, with one step each sixteenth of a beat.
    QChordData endless = Arpeggio({60, 64}, -1040, {1, 2});
    endless.Repeat = 1;
    QChordClass e = Started(endless);
    const auto recs = Rendered(e, 1.0);
    EXPECT_EQ(recs.size(), 16u + 16u);
    EXPECT_EQ(recs[1], (Rec{0.0625, 60, 0}));
}

TEST_F(QChordTest, AMillisecondArpeggioFollowsItsClock) {
    QChordData q = Arpeggio({60, 64}, 100, {1, 2});
    q.Repeat = 1;
    QChordClass c = Started(q);
    EXPECT_EQ(Due(c, 0.0), (Msgs{{60, On}}));
    nowMs += 150;
    EXPECT_EQ(Due(c, 0.0), (Msgs{{60, Off}, {64, On}}));
    nowMs += 60;  // 210 ms: the second cycle
    EXPECT_EQ(Due(c, 0.0), (Msgs{{64, Off}, {60, On}}));
    // At 120 BPM a 100 ms step renders as 0.2 beat.
    const auto recs = Rendered(c, 0.5);
    ASSERT_GE(recs.size(), 3u);
    EXPECT_DOUBLE_EQ(recs[2].time, 0.2);
}

TEST_F(QChordTest, AnArpeggioWhoseStepsNameNoNotePlaysAndRendersNothing) {
    QChordData q = Arpeggio({60, 64, 67}, -1001, {0, 7, 9});
    q.Repeat = 1;
    QChordClass c = Started(q);
    for (double t : {0.0, 0.5, 1.0, 7.25}) EXPECT_EQ(Due(c, t), Msgs{}) << t;
    EXPECT_EQ(Due(c, -1.0), Msgs{});
    EXPECT_TRUE(Rendered(c, 8.0).empty());
}

TEST_F(QChordTest, RenderingRepeatsWholeCyclesAndEndsTheLastNotesAtTheEnd) {
    // Four half-beat steps: a 2-beat cycle, rendered over 8 beats from beat 3.
    QChordData q = Arpeggio({60, 62, 64, 65}, -1001, {1, 2, 3, 4});
    q.Repeat = 1;
    QChordClass c = Started(q, 3, 3.0);
    const auto recs = Rendered(c, 8.0);
    ASSERT_EQ(recs.size(), 32u);  // cycles 0..3 played whole; cycle 4 starts at the end
    EXPECT_EQ(recs.front(), (Rec{3.0, 60, 90}));
    EXPECT_EQ(recs[recs.size() - 2], (Rec{10.5, 65, 90}));
    EXPECT_EQ(recs.back(), (Rec{11.0, 65, 0}));
    for (const Rec& r : recs) EXPECT_LE(r.time, 11.0);

    QChordData once = q;
    once.Repeat = 0;
    QChordClass o = Started(once, 3, 3.0);
    EXPECT_EQ(Rendered(o, 8.0).size(), 8u);
    // The record's own length when none is given, and a plain chord's notes.
    QChordData plain = test::Chord({48, 52});
    plain.Length = 1.5;
    QChordClass p = Started(plain, 3, 2.0);
    EXPECT_EQ(Rendered(p, -1.0), (std::vector<Rec>{{2.0, 48, 90}, {2.0, 52, 90}, {3.5, 48, 0}, {3.5, 52, 0}}));
    EXPECT_EQ(Rendered(p, std::nan(""), true), std::vector<Rec>{});
    // However long the length asked for, a repeating chord's rendering is bounded.
    QChordClass huge = Started(q, 3, 0.0);
    const auto many = Rendered(huge, 1e300, false);
    EXPECT_LE(many.size(), static_cast<std::size_t>(QChordClass::kMaxRenderRecords) + 1);
    EXPECT_GE(many.size(), static_cast<std::size_t>(QChordClass::kMaxRenderRecords) - 1);
}

TEST_F(QChordTest, APickingPatternPlaysRowByRowFromItsFile) {
    InitGuitarOpenStrings();
    Pattern(5, "name=Travis\nbasechord=C\nchordtype=Major\nlength=2\n[Pick Pattern]\n0=x3xxxm\n1 = 0xxxx3\n1.5=xxxxxm\nnot a row\n");
    QChordClass c = Started(Picked(2, 0, 5, true));  // D: the pattern moves up 2
    EXPECT_EQ(Due(c, 0.0), (Msgs{{50, On}}));  // A string, fret 3, plus 2; string 5 had nothing to mute
    EXPECT_EQ(Due(c, 0.5), Msgs{});
    EXPECT_EQ(Due(c, 1.2), (Msgs{{42, On}, {69, On}}));
    EXPECT_EQ(Due(c, 1.6), (Msgs{{69, Off}}));
    EXPECT_EQ(Due(c, 2.0), (Msgs{{50, Off}, {50, On}}));  // the second cycle starts over
    EXPECT_EQ(Due(c, -1.0), (Msgs{{42, Off}, {50, Off}}));

    QChordClass r = Started(Picked(2, 0, 5, false), 3, 1.0);
    const auto recs = Rendered(r, 8.0);
    EXPECT_EQ(recs, (std::vector<Rec>{{1.0, 50, 90}, {2.0, 42, 90}, {2.0, 69, 90}, {2.5, 69, 0}, {9.0, 42, 0}, {9.0, 50, 0}}));

    QChordClass missing = Started(Picked(2, 0, 99, true));
    EXPECT_EQ(Due(missing, 0.0), Msgs{});
    EXPECT_EQ(Due(missing, -1.0), Msgs{});
    EXPECT_TRUE(Rendered(missing, 4.0).empty());
}

TEST_F(QChordTest, APatternForAnotherChordTypeGivesWayToOneOfTheChordsTypeOnce) {
    Pattern(5, "name=Travis\nchordtype=major\n[pick pattern]\n0=x3xxxx\n");
    Pattern(6, "name=TRAVIS\nchordtype=minor\nbasechord=A\n[pick pattern]\n0=xxxxx0\n");
    Pattern(8, "name=Seventh\nchordtype=minor seventh\n[pick pattern]\n0=0xxxxx\n");
    dir.Write("patterns/fingerpick/03.txt", "chordtype=minor seventh\n");
    dir.Write("patterns/fingerpick/chords.txt", "");
    IndexFingerpickPatterns();
    ASSERT_EQ(FingerpickLast, 2);
    EXPECT_EQ(FingerpickPatterns[0].PatternNumber, 5);
    EXPECT_EQ(FingerpickPatterns[0].MinorIndex, 1);  // same name, any case
    EXPECT_EQ(FingerpickPatterns[1].MinorIndex, -1);
    EXPECT_EQ(FingerpickPatterns[1].BaseChord, 9);
    EXPECT_EQ(FingerpickPatterns[2].ChordType, 4);

    // A minor chord asked to play the major pattern plays its minor twin.
    QChordClass minor = Started(Picked(9, 1, 5, false));
    EXPECT_EQ(Due(minor, 0.0), (Msgs{{64, On}}));
    // Another type takes the catalogue's first pattern of its type.
    QChordClass m7 = Started(Picked(0, 4, 5, false));
    EXPECT_EQ(Due(m7, 0.0), (Msgs{{40, On}}));
    // A catalogue that no longer matches its file would switch for ever: one
    // switch is allowed, the second fails and the chord is silent.
    Pattern(8, "name=Seventh\nchordtype=major\n[pick pattern]\n0=0xxxxx\n");
    QChordClass loop = Started(Picked(0, 4, 5, false));
    EXPECT_EQ(Due(loop, 0.0), Msgs{});
}

// A chord type the catalogue has no pattern for plays the pattern of its
// triad's quality on its own tones: the Travis of C (x32010) and of Am (x02210)
// on G, rendered over one bar, for every chord type. A fifth chord has no third
// to move the pattern's third onto: no pattern fits, and nothing plays, unless
// the player is asked to strum then.
TEST_F(QChordTest, AChordTypeWithoutAPatternPlaysItsTriadsPatternOnItsOwnTones) {
    Pattern(1, "name=Travis\nbasechord=C\nchordtype=major\nlength=4\n[pick pattern]\n0=x3xxx0\n0.5=xxxx1x\n"
               "1=xx2xxx\n1.5=xxx0xx\n");
    Pattern(2, "name=Travis\nbasechord=A\nchordtype=minor\nlength=4\n[pick pattern]\n0=x0xxx0\n0.5=xxxx1x\n"
               "1=xx2xxx\n1.5=xxx2xx\n");
    IndexFingerpickPatterns();
    ASSERT_EQ(FingerpickLast, 1);
    const struct {
        int type;
        std::set<int> classes;  // the pitch classes played on G
    } cases[] = {
        {0, {7, 11, 2}},  {1, {7, 10, 2}},  {2, {7, 10, 1}},  {3, {7, 11, 2}}, {4, {7, 10, 2}}, {5, {7, 11, 2}},
        {6, {7, 9, 2}},   {7, {7, 0, 2}},   {8, {}},          {9, {7, 11, 2}}, {10, {7, 11, 2}}, {11, {7, 11, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ChordTypeTable[static_cast<std::size_t>(c.type)].Name);
        QChordClass chord = Started(Picked(7, c.type, 1, false));
        std::set<int> played;
        for (const Rec& r : Rendered(chord, 4.0))
            if (r.value > 0) played.insert(r.note % 12);
        EXPECT_EQ(played, c.classes);
    }
    // A pattern tone outside the triad stays only where the chord has it too:
    // the seventh (B flat over C) is G7's F, and Gsus4 has no seventh.
    Pattern(1, "name=Travis\nbasechord=C\nchordtype=major\n[pick pattern]\n0=x3xxx0\n1=xxx3xx\n");
    QChordClass seventh = Started(Picked(7, 3, 1, false));
    std::set<int> played;
    for (const Rec& r : Rendered(seventh, 4.0)) played.insert(r.note % 12);
    EXPECT_EQ(played, (std::set<int>{7, 11, 5}));
    QChordClass sus4 = Started(Picked(7, 7, 1, false));
    EXPECT_TRUE(Rendered(sus4, 4.0).empty());
    // An accompaniment part asks for a strum where no pattern fits: the
    // chord's own notes together at its start, ended at its end.
    QChordClass strum;
    strum.WorkClock = &clock;
    strum.StrumWithoutPattern = true;
    strum.SetQchordData(Picked(7, 7, 1, false), 3, 2.0);
    std::set<int> struck;
    for (const Rec& r : Rendered(strum, 4.0)) {
        EXPECT_EQ(r.time, r.value > 0 ? 2.0 : 6.0) << r.note;
        struck.insert(r.note % 12);
    }
    EXPECT_EQ(struck, (std::set<int>{7, 0, 2}));
}
