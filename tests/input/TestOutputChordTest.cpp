// The output device dialog's test chord: C, E and G picked 300 ms apart through
// the QChord player, round and round for three seconds, every note ended.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/VGetTickCount.h"
#include "input/TestOutputChord.h"

using namespace mvr;

namespace {

struct Sent {
    std::int64_t ms;
    bool on;
    int note;
    int velocity;
    bool operator==(const Sent&) const = default;
};

class TestOutputChordTest : public ::testing::Test {
protected:
    std::int64_t now = 50000;
    VGetTickCount clock{[this] { return now; }};
    std::vector<Sent> sent;
    TestOutputChord chord{[this](bool on, std::int32_t note, std::int32_t velocity) {
                              sent.push_back({now, on, note, velocity});
                          },
                          &clock};

    // Ticks every 10 ms from now until `until` or the chord's end.
    bool TickUntil(std::int64_t until) {
        bool running = true;
        for (; now <= until && running; now += 10) running = chord.Tick(now);
        return running;
    }
};

TEST_F(TestOutputChordTest, PicksTheThreeNotesInTurnForThreeSecondsAndEndsThem) {
    const std::int64_t t0 = now;
    chord.Start(now);
    EXPECT_TRUE(chord.Running());
    EXPECT_FALSE(TickUntil(t0 + 4000));
    EXPECT_FALSE(chord.Running());
    std::vector<Sent> expected;
    const int notes[3] = {60, 64, 67};
    // A step every 300 ms: the last note off, the step's note on (velocity 127).
    for (int step = 0; step * 300 < 3000; ++step) {
        const std::int64_t at = t0 + step * 300;
        if (step > 0) expected.push_back({at, false, notes[(step - 1) % 3], 100});
        expected.push_back({at, true, notes[step % 3], 127});
    }
    // Three seconds after the start the sounding note ends.
    expected.push_back({t0 + 3000, false, notes[9 % 3], 100});
    EXPECT_EQ(sent, expected);
    // Nothing more once it has ended.
    EXPECT_FALSE(chord.Tick(now));
    chord.Stop();
    EXPECT_EQ(sent.size(), expected.size());
}

TEST_F(TestOutputChordTest, StopEndsTheSoundingNoteAndARestartBeginsAgain) {
    const std::int64_t t0 = now;
    chord.Start(now);
    EXPECT_TRUE(TickUntil(t0 + 450));
    chord.Stop();
    EXPECT_EQ(sent, (std::vector<Sent>{{t0, true, 60, 127},
                                       {t0 + 300, false, 60, 100},
                                       {t0 + 300, true, 64, 127},
                                       {t0 + 460, false, 64, 100}}));
    sent.clear();
    chord.Start(now);
    chord.Start(now);  // a second start while running ends the first chord's notes
    EXPECT_TRUE(chord.Tick(now));
    EXPECT_EQ(sent, (std::vector<Sent>{{now, true, 60, 127}}));
}

}  // namespace
