// The Music Creator song in the project file: its section in versions 3, 2 and
// 1 (with the older clean-guitar blocks) and the new song.

#include <gtest/gtest.h>

#include <cstring>

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/ModelTestSupport.h"
#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::test {
namespace {

// Most tests fill the global MCSong, turn it into bytes with Write, reset the song and read the
// bytes back through the reader of one version. Write produces the version 3 layout, and Version2
// derives the older layout from it. Because MCSong and the channel table are global, they are
// reset before and after each test. The readers also have to leave the song alone when the bytes
// are damaged, so some checks look at what did not change.
class MusicCreatorSongTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ResetGlobalChannels();
        ResetMusicCreatorSong();
    }
    void TearDown() override {
        ResetGlobalChannels();
        ResetMusicCreatorSong();
        ModelTest::TearDown();
    }
    static std::string Write() {
        // The EXPECT does not stop the test, so a failed write still returns whatever bytes were
        // produced.
        io::BinaryWriter w;
        EXPECT_TRUE(WriteMusicCreatorData(w, 1));
        return w.Take();
    }
};

TEST_F(MusicCreatorSongTest, ANewSongIsEmpty) {
    EXPECT_EQ(MCSong.Events.size(), 101u);
    EXPECT_EQ(MCSong.Channels.size(), 6u);
    EXPECT_EQ(MCSong.Bars.size(), 101u);
    EXPECT_EQ(MCSong.pvUbound_BarsData, 10);  // fitted to an empty song
    EXPECT_EQ(MCSong.IDCounter, kFirstID);
    EXPECT_EQ(MCSong.KeyNote, 0);
    EXPECT_EQ(MCSong.KeyMode, 0);
    ASSERT_EQ(MCSong.EventBoxCreatorIDs.size(), 5u);
    for (const auto& row : MCSong.EventBoxCreatorIDs) EXPECT_EQ(row, (std::array<std::int32_t, 6>{}));
}

TEST_F(MusicCreatorSongTest, Version3KeepsTheUsedEventsRenumberedAndTheBarsInUse) {
    MCSong.KeyMode = 1;
    MCSong.KeyNote = 9;
    // Scattered indices with gaps between them show that saving packs the used events together: 5,
    // 17 and 40 come back as 0, 1 and 2.
    for (const int i : {5, 17, 40}) {
        MCSong.Events[static_cast<std::size_t>(i)].Used = -1;
        MCSong.Events[static_cast<std::size_t>(i)].ID = 1000 + i;
        MCSong.Events[static_cast<std::size_t>(i)].StartTime = static_cast<float>(i);
    }
    MCSong.Bars.assign(101, BarsData{});
    MCSong.pvUbound_BarsData = 49;
    MCSong.Bars[49].HasChord = -1;
    MCSong.Bars[60].HasChord = -1;  // beyond the last bar in use: written as zeros
    MCSong.Channels[2].Used = -1;
    MCSong.Channels[2].Reserved[20] = 7;
    const std::string bytes = Write();
    // The sum is a 12-byte head, four events of 236 bytes (three used and one empty), two 4-byte
    // values, six lanes of 55 bytes, 8 more bytes and 101 bars of 8 bytes: 2110 in all. A changed
    // record size shows here first.
    EXPECT_EQ(bytes.size(), 12u + 236u * 4 + 4 + 4 + 55u * 6 + 8 + 8u * 101);
    // Renumbering applies to what is written. Anything in memory that refers to ID 1005 stays
    // valid after a save.
    EXPECT_EQ(MCSong.Events[5].ID, 1005);  // the song in memory keeps its IDs

    ResetMusicCreatorSong();
    io::BinaryReader r(bytes);
    ASSERT_TRUE(ReadMusicCreatorDataV3(r, 1));
    ASSERT_EQ(MCSong.Events.size(), 4u);
    EXPECT_EQ(MCSong.Events[0].ID, kFirstID);
    EXPECT_EQ(MCSong.Events[2].ID, kFirstID + 2);
    EXPECT_EQ(MCSong.Events[2].StartTime, 40.0f);
    // The unused event that closes the saved array; it is why four events come back for three used
    // ones.
    EXPECT_EQ(MCSong.Events[3].Used, 0);
    // The counter stands one past the last ID given out, so the next new event cannot collide with
    // a loaded one.
    EXPECT_EQ(MCSong.IDCounter, kFirstID + 3);
    EXPECT_EQ(MCSong.KeyNote, 9);
    EXPECT_EQ(MCSong.KeyMode, 1);
    EXPECT_EQ(MCSong.pvUbound_BarsData, 49);
    EXPECT_EQ(MCSong.Bars.size(), 101u);
    EXPECT_EQ(MCSong.Bars[49].HasChord, -1);
    EXPECT_EQ(MCSong.Bars[60].HasChord, 0);
    EXPECT_EQ(MCSong.Channels[2].Reserved[20], 7);
    // The loaded song is already packed and renumbered, so writing it again must change nothing.
    EXPECT_EQ(Write(), bytes);
}

std::int32_t Int32(const std::string& b, std::size_t offset) {
    // Reads four little-endian bytes without a bounds check. The caller must make sure that offset
    // + 4 lies within the string.
    return static_cast<std::int32_t>(io::LoadUInt32LE(reinterpret_cast<const unsigned char*>(b.data() + offset)));
}

// A version-2 section: the song as written, without the lane count, 16 lanes.
std::string Version2(const std::string& v3, std::size_t lanes) {
    // Offset 8 holds the highest event index, not the count, hence the + 1. With a value of 3, a
    // is 12 + 236 * 4 = 956, the first byte after the events.
    const std::size_t a = 12 + 236 * (static_cast<std::size_t>(Int32(v3, 8)) + 1);
    std::string v2 = v3.substr(0, a + 4);
    // Skips the four bytes at a + 4, the lane count. The lanes argument must equal the number of
    // lanes written, or the bars after them would be cut at the wrong place.
    std::string channels = v3.substr(a + 8, 55 * lanes);
    // Zero bytes stand for unused lanes: six lanes fill 330 of the 880 bytes, and 550 are padding.
    channels.resize(55 * 16, '\0');
    return v2 + channels + v3.substr(a + 8 + 55 * lanes);
}

TEST_F(MusicCreatorSongTest, Version2AlwaysHasSixteenLanes) {
    MCSong.Channels[1].Used = -1;
    MCSong.Channels[1].ChannelID = 3;
    const std::string v2 = Version2(Write(), 6);
    ResetMusicCreatorSong();
    io::BinaryReader r(v2);
    ASSERT_TRUE(ReadMusicCreatorDataV2(r, 1));
    EXPECT_EQ(MCSong.Channels.size(), 16u);
    EXPECT_EQ(MCSong.Channels[1].ChannelID, 3);
}

TEST_F(MusicCreatorSongTest, Version1ConvertsCleanGuitarBlocksAndSetsTheChannelsStyles) {
    // The old block stores its length in milliseconds and the new one in beats, so the conversion
    // needs a tempo. At 120 BPM, 750 ms become 1.5 beats.
    SongBPM = 120;
    const std::int32_t clean = AddChannel(10, false, -1, true, "Clean");
    const std::int32_t dist = AddChannel(11, false, -1, true, "Dist");
    // Nonzero values here and in the lane's Reserved bytes below make the clearing done by the
    // version 1 reader visible.
    ChannelTable[static_cast<std::size_t>(dist)].CustomInt[0] = 5;
    ChannelTable[static_cast<std::size_t>(dist)].CustomInt[1] = 6;
    MCSong.Channels[0] = MCChannelData{};
    MCSong.Channels[0].Used = -1;
    MCSong.Channels[0].TrackID = 4;
    MCSong.Channels[0].ChannelID = 10;
    MCSong.Channels[0].Style = 1;
    MCSong.Channels[1].Used = -1;
    MCSong.Channels[1].TrackID = 5;
    MCSong.Channels[1].ChannelID = 11;
    MCSong.Channels[1].Style = 2;
    MCSong.Channels[1].Reserved[0] = 9;
    MCSong.Channels[1].Reserved[1] = 9;
    MCSong.Channels[1].Reserved[2] = 9;
    MCData& e = MCSong.Events[0];
    e.Used = -1;
    e.TrackID = 4;
    // Offsets in the older block. The chord record starts at byte 4, so they are written as 4 + n;
    // the pattern fields follow it from byte 56.
    std::uint8_t* b = e.CtrlData.data();
    b[0] = 2;                          // ChordNote
    b[3] = 255;                        // Recompute
    b[4 + 0] = 3;                      // QChord count
    b[4 + 1] = 'D';                    // name, UTF-16
    b[4 + 21] = 4;                     // octave
    const std::int32_t ms = 750;
    std::memcpy(b + 4 + 24, &ms, 4);   // length, milliseconds
    b[4 + 30] = 62;                    // first note
    b[4 + 38] = 2;                     // step count
    b[4 + 50] = 0x10;                  // step time
    b[56] = 3;                         // SpeedExp
    b[57] = '-';                       // PickPattern
    b[97] = '*';                       // PickPatternBase
    MCData& other = MCSong.Events[1];  // another lane's block is left alone
    other.Used = -1;
    other.TrackID = 5;
    other.CtrlData[56] = 77;
    // The version 1 reader takes the same section layout as version 2. What sets it apart is the
    // conversion done after reading.
    const std::string v2 = Version2(Write(), 6);

    ResetMusicCreatorSong();
    io::BinaryReader r(v2);
    ASSERT_TRUE(ReadMusicCreatorDataV1(r, 1));
    const std::uint8_t* n = MCSong.Events[0].CtrlData.data();
    EXPECT_EQ(n[0], 2);
    EXPECT_EQ(n[3], 255);
    EXPECT_EQ(n[4 + 0], 3);
    EXPECT_EQ(n[4 + 1], 'D');
    EXPECT_EQ(n[4 + 21], 4);
    double beats = 0;
    // Copied out with memcpy, because byte 28 of a byte array need not be aligned for a double.
    std::memcpy(&beats, n + 4 + 24, 8);
    EXPECT_EQ(beats, 1.5);
    // The fields after the length have moved. The first note goes from 30 to 34, as the length
    // grew from four to eight bytes; the step count goes from 38 to 46 and the step time from 50
    // to 58. The pattern fields move by 8 as well, from 56 to 64.
    EXPECT_EQ(n[4 + 34], 62);
    EXPECT_EQ(n[4 + 46], 2);
    EXPECT_EQ(n[4 + 58], 0x10);
    EXPECT_EQ(n[64], 3);
    EXPECT_EQ(n[65], '-');
    EXPECT_EQ(n[105], '*');
    // This event belongs to the lane of style 2. Had its block been converted too, the 77 would
    // have moved on to byte 64.
    EXPECT_EQ(MCSong.Events[1].CtrlData[56], 77);
    // The lane names its channel by ID, 10 or 11, and the lane's style ends up on the channel with
    // that ID.
    EXPECT_EQ(ChannelTable[static_cast<std::size_t>(clean)].Style, 1);
    EXPECT_EQ(ChannelTable[static_cast<std::size_t>(dist)].Style, 2);
    EXPECT_EQ(ChannelTable[static_cast<std::size_t>(dist)].CustomInt[0], 0);
    EXPECT_EQ(ChannelTable[static_cast<std::size_t>(dist)].CustomInt[1], 0);
    EXPECT_EQ(MCSong.Channels[1].Reserved[0], 0);
    // The third reserved byte keeps its value, so the clearing does not run over the whole array.
    EXPECT_EQ(MCSong.Channels[1].Reserved[2], 9);
}

// What a playback preparation writes into the arrays (an event's lane and
// played length, a lane's player) is kept by a save and a load, in versions 3 and 2.
TEST_F(MusicCreatorSongTest, ThePreparedLanesLengthsAndPlayersSurviveASaveAndALoad) {
    // A small length, a negative one and one near the 32-bit limit, to show that the value is
    // stored unchanged. The lane index 255 further down does the same for a single byte.
    const std::int32_t lengths[] = {3, -1, 2000000000};
    for (int i = 0; i < 3; ++i) {
        MCData& e = MCSong.Events[static_cast<std::size_t>(10 + i)];
        e.Used = -1;
        e.ChannelIndex = static_cast<std::uint8_t>(i == 2 ? 255 : i + 4);
        e.PlayLength = lengths[i];
    }
    MCSong.Channels[4].Used = -1;
    MCSong.Channels[4].PlayerSlot = 20;
    MCSong.Channels[5].Used = -1;
    MCSong.Channels[5].PlayerSlot = 7;
    const std::string v3 = Write();
    for (const bool version2 : {false, true}) {
        SCOPED_TRACE(version2 ? "version 2" : "version 3");
        ResetMusicCreatorSong();
        const std::string bytes = version2 ? Version2(v3, 6) : v3;
        io::BinaryReader r(bytes);
        ASSERT_TRUE(version2 ? ReadMusicCreatorDataV2(r, 1) : ReadMusicCreatorDataV3(r, 1));
        // The events were placed at 10 to 12 and come back packed at 0 to 2. The assertion guards
        // the indexing that follows.
        ASSERT_GE(MCSong.Events.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(MCSong.Events[static_cast<std::size_t>(i)].ChannelIndex, i == 2 ? 255 : i + 4);
            EXPECT_EQ(MCSong.Events[static_cast<std::size_t>(i)].PlayLength, lengths[i]);
        }
        EXPECT_EQ(MCSong.Channels[4].PlayerSlot, 20);
        EXPECT_EQ(MCSong.Channels[5].PlayerSlot, 7);
    }
}

TEST_F(MusicCreatorSongTest, DamagedSectionsLeaveTheSongAsItWas) {
    MCSong.KeyNote = 4;
    const std::string good = Write();
    // One section ends shortly after the 12-byte head, the other lacks the last byte of the last
    // bar.
    std::vector<std::string> damaged = {good.substr(0, 20), good.substr(0, good.size() - 1)};
    std::string hugeN = good;
    // Bytes 8 to 11 hold the highest event index. 100000000 asks for far more data than there is,
    // and -2 would mean a negative count.
    hugeN.replace(8, 4, Bytes().i32(100000000).str());
    damaged.push_back(hugeN);
    std::string negativeN = good;
    negativeN.replace(8, 4, Bytes().i32(-2).str());
    damaged.push_back(negativeN);
    std::string lastBarBeyond = good;
    // The last bar in use is stored in the four bytes just before the 101 bars of 8 bytes. 500
    // points past them.
    lastBarBeyond.replace(good.size() - 8 * 101 - 4, 4, Bytes().i32(500).str());
    damaged.push_back(lastBarBeyond);
    for (const std::string& bytes : damaged) {
        MCSong.KeyNote = 4;
        MCSong.KeyMode = 0;
        io::BinaryReader r(bytes);
        EXPECT_FALSE(ReadMusicCreatorDataV3(r, 1));
        // A successful read would have replaced the 101 events by the packed ones, so the size
        // shows that the event array was not touched.
        EXPECT_EQ(MCSong.Events.size(), 101u);
        EXPECT_EQ(MCSong.KeyNote, 4);
    }
}

// A song that was never set up (empty arrays, as before the first new project)
// is still written as a section its reader takes.
TEST_F(MusicCreatorSongTest, ASongNeverSetUpIsWrittenReadable) {
    MCSong = MusicCreatorSong{};
    MCSong.KeyNote = 7;
    const std::string bytes = Write();
    ResetMusicCreatorSong();
    io::BinaryReader r(bytes);
    ASSERT_TRUE(ReadMusicCreatorDataV3(r, 1));
    EXPECT_EQ(MCSong.KeyNote, 7);
    // Empty arrays come back with entries in them: one lane, and bars 0 to 30.
    EXPECT_EQ(MCSong.Channels.size(), 1u);
    EXPECT_EQ(MCSong.Bars.size(), 31u);
    EXPECT_EQ(MCSong.pvUbound_BarsData, 30);
}

}  // namespace
}  // namespace mvr::test
