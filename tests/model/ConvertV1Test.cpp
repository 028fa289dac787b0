/*
 * Feeds hand-built records in the older layout to the readers and converters, and checks that
 * millisecond lengths turn into beats and that fields absent from that layout are left alone.
 */
#include "ModelTestSupport.h"
#include "model/Convert_V1.h"

using namespace mvr;
using namespace mvr::test;

namespace {

class ConvertV1 : public ModelTest {};

TEST_F(ConvertV1, NoteLengthBecomesBeatsAtTheSongTempo) {
    // Beats are ms * bpm / 60000: 750 ms gives 1.5 at 120 and 1.0 at 80.
    struct Case {
        std::int32_t bpm, ms;
        double beats;
    } cases[] = {{120, 750, 1.5}, {80, 750, 1.0}, {100, 0, 0.0}, {90, 1000, 1.5}};
    for (const auto& c : cases) {
        SongBPM = c.bpm;
        io::BinaryReader r(Bytes().u8(61).u8(99).i32(c.ms).str());
        NoteData n;
        Convert_NoteData_V1(ReadNoteDataV1(r), n);
        EXPECT_EQ(n.Note, 61);
        EXPECT_EQ(n.Velocity, 99);
        EXPECT_DOUBLE_EQ(n.Length, c.beats) << c.bpm << " " << c.ms;
    }
}

TEST_F(ConvertV1, QChordKeepsItsSettingsAndThePickingItHad) {
    SongBPM = 120;
    Bytes b;
    // Count, name (10), octave, guitar (2), length in ms (4), root, type and six notes make 26
    // bytes; the next line adds 15.
    b.u8(4).text("G7", 10).u8(2).i16(-1).i32(1000).u8(7).u8(5).u8(55).u8(59).u8(62).u8(65).fill(2);
    b.u8(1).u8(70).u8(3).u8(1).u8(2).u8(3).fill(7).i16(-1001);
    ASSERT_EQ(b.size(), 41u);
    io::BinaryReader r(b.str());
    QChordData q;
    // Neither this nor PatternNumber is in the stored record, so both must come through unchanged.
    q.Picking = -1;
    q.PatternNumber = 12;
    Convert_QChordData_V1(ReadQChordDataV1(r), q);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(q.Count, 4);
    EXPECT_EQ(q.NameText(), "G7        ");
    EXPECT_EQ(q.Octave, 2);
    EXPECT_EQ(q.Guitar, -1);
    EXPECT_DOUBLE_EQ(q.Length, 2.0);
    EXPECT_EQ(q.Root, 7);
    EXPECT_EQ(q.ChordType, 5);
    EXPECT_EQ(q.Notes, (std::array<std::uint8_t, 6>{55, 59, 62, 65, 0, 0}));
    EXPECT_EQ(q.Repeat, 1);
    EXPECT_EQ(q.Volume, 70);
    EXPECT_EQ(q.StepCount, 3);
    EXPECT_EQ(q.Steps[2], 3);
    EXPECT_EQ(q.StepTime, -1001);
    EXPECT_EQ(q.Picking, -1);
    EXPECT_EQ(q.PatternNumber, 12);
}

}  // namespace
