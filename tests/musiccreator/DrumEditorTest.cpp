// The drum pattern editor without its window: the temporary event file and the
// drum clipboard file byte for byte, damaged files, the grid's model (geometry,
// slots, selection, saving and loading), and every shipped pattern carried
// through the editor and saved back unchanged.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <algorithm>
#include <fstream>
#include <tuple>
#include <optional>
#include <random>
#include <istream>
#include <streambuf>
#include <utility>
#include <string>
#include <vector>

#include "base/AppPaths_Class.h"
#include "musiccreator/drums/DrumEditorFiles.h"
#include "musiccreator/drums/DrumGridModel.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/DrumsEdClipFile.h"
#include "platform/files/PathUtil.h"
#include "support/TempDir.h"

namespace mvr::test::drumeditor {
namespace {

// Takes ints so that values above 0x7F need no cast at the call. Zeros are kept, because the
// string grows by push_back and not from a C string.
std::string Bytes(std::initializer_list<int> v) {
    std::string out;
    for (int b : v) out.push_back(static_cast<char>(b));
    return out;
}

// Little-endian on every host, since the bytes are cut out by shifts. Going through unsigned keeps
// the shifts defined for negative values: -3 gives FD FF FF FF, and 304 (0x130) gives 30 01 00 00.
std::string Int32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return Bytes({static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF),
                  static_cast<int>(u >> 24)});
}

// One stored hit is 7 bytes: four for the time, then one each for group, row and volume. The
// offsets 11 and 15 in the tests below are a header of 4 or 8 bytes plus one such record.
std::string HitBytes(std::int32_t time, int group, int row, int volume) {
    return Int32(time) + Bytes({group, row, volume});
}

// A file in memory that notes where each write lands: (offset, bytes).
class WriteLog : public std::streambuf {
public:
    explicit WriteLog(std::string content) : data_(std::move(content)) {}
    std::string data_;
    // Each entry is one call that reached xsputn, so the order of the entries is the order in
    // which the code under test wrote.
    std::vector<std::pair<std::int64_t, std::string>> writes;

protected:
    // No put area is ever set, so nothing is held back and every stream write arrives here at
    // once. The offset is noted before pos_ moves on.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        writes.emplace_back(pos_, std::string(s, static_cast<std::size_t>(n)));
        // Growing must come first, because replace throws when it starts beyond the end of the
        // string. Bytes after the written range are left alone, as in a real file opened without
        // truncation.
        if (data_.size() < static_cast<std::size_t>(pos_ + n)) data_.resize(static_cast<std::size_t>(pos_ + n));
        data_.replace(static_cast<std::size_t>(pos_), static_cast<std::size_t>(n), s, static_cast<std::size_t>(n));
        pos_ += n;
        return n;
    }
    // Single characters take the same road as blocks, so they are logged too, as writes of one
    // byte.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    // Only peeks: the character is returned and pos_ stays where it is.
    int_type underflow() override {
        if (pos_ >= static_cast<std::int64_t>(data_.size())) return traits_type::eof();
        return traits_type::to_int_type(data_[static_cast<std::size_t>(pos_)]);
    }
    // Needed because there is no get area. The default uflow would step the get pointer, which is
    // null here, while the reading position of this class is pos_.
    int_type uflow() override {
        const int_type c = underflow();
        if (!traits_type::eq_int_type(c, traits_type::eof())) ++pos_;
        return c;
    }
    // The open mode is ignored, since reading and writing share one position. A target past the
    // end is accepted; a write there first fills the gap with zero bytes.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        const std::int64_t base = dir == std::ios_base::beg   ? 0
                                  : dir == std::ios_base::cur ? pos_
                                                              : static_cast<std::int64_t>(data_.size());
        pos_ = base + off;
        return pos_;
    }
    pos_type seekpos(pos_type p, std::ios_base::openmode m) override { return seekoff(p, std::ios_base::beg, m); }

private:
    // Shared by reads and writes, so code that reads after writing must seek first.
    std::int64_t pos_ = 0;
};

class DrumEditorFiles : public ::testing::Test {
protected:
    // The paths and the counter are global to the process. Setting both up afresh keeps the file
    // names and numbers in a test independent of the tests that ran before it.
    void SetUp() override {
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("paths.cfg", "temp = " + (dir / "temp") + "\n"), true));
        ASSERT_TRUE(fs::CreateFolders(dir / "temp"));
        ResetDrumEditorCounter();
    }
    void TearDown() override {
        // The clipboard file stays open between calls, so it is closed here, before the TempDir
        // member is destroyed and takes its folder away.
        CloseDrumsEdClipFile();
        AppPaths().Clear();
        ResetDrumEditorCounter();
    }

    TempDir dir;
};

// ------------------------------------------------------------- the files ---

TEST_F(DrumEditorFiles, TempFileIsCountLengthAndHitsInTimeOrderNamedByTheRunsCounter) {
    EXPECT_EQ(DrumEditorCounter(), 0);
    EXPECT_EQ(NextDrumEditorCounter(), 1);
    const std::string path = DrumPatternTempFile();
    EXPECT_EQ(path, fs::Join(dir / "temp", "qdrumsPatEd-tmp.1"));

    DrumGridModel grid;
    // The later hit is added first, so slot order and time order differ and the expected bytes
    // show that the save sorts.
    const int late = grid.AddNewEvent(57, 0, 2);
    const int early = grid.AddNewEvent(19, 3, 6);
    grid.SetEventVolume(early, 100);
    ASSERT_EQ(late, 1);
    ASSERT_EQ(early, 2);
    ASSERT_TRUE(grid.SaveData(path));
    // The first record is spelled out byte by byte, so the layout is checked once without
    // HitBytes: time 19 is 0x13 and volume 100 is 0x64. The header is the count 2 and the length
    // 304, the x of the end marker.
    EXPECT_EQ(dir.Read("temp/qdrumsPatEd-tmp.1"),
              Int32(2) + Int32(304) + Bytes({0x13, 0, 0, 0, 3, 6, 0x64}) + HitBytes(57, 0, 2, 80));

    // Advancing the counter is enough to change the name; the path is worked out from it on each
    // call.
    EXPECT_EQ(NextDrumEditorCounter(), 2);
    EXPECT_EQ(DrumPatternTempFile(), fs::Join(dir / "temp", "qdrumsPatEd-tmp.2"));
}

TEST_F(DrumEditorFiles, ShorterSaveLeavesTheOldTailAndTheReaderTakesTheNewCount) {
    const std::string path = dir / "temp/qdrumsPatEd-tmp.1";
    DrumGridModel grid;
    grid.AddNewEvent(0, 0, 1);
    grid.AddNewEvent(38, 1, 2);
    grid.AddNewEvent(76, 2, 3);
    ASSERT_TRUE(grid.SaveData(path));
    const std::string first = dir.Read("temp/qdrumsPatEd-tmp.1");
    // A header of 8 bytes (count and length) and three records of 7 make 29 bytes.
    ASSERT_EQ(first.size(), 8u + 3 * 7);

    grid.DeleteEvent(2);
    grid.DeleteEvent(3);
    ASSERT_TRUE(grid.SaveData(path));
    const std::string second = dir.Read("temp/qdrumsPatEd-tmp.1");
    // The new save covers only 8 + 7 = 15 bytes. The other 14 still hold the records of times 38
    // and 76, so only the count tells a reader where the hits end.
    EXPECT_EQ(second.substr(0, 15), Int32(1) + Int32(304) + HitBytes(0, 0, 1, 80));
    EXPECT_EQ(second.substr(15), first.substr(15));  // the tail of the longer save

    const DrumEditorFileRead read = ReadDrumTempFile(path);
    EXPECT_TRUE(read.Opened);
    // More bytes than the count needs is the normal state after a shorter save, so it does not
    // count as damage.
    EXPECT_FALSE(read.CountMended);
    EXPECT_EQ(read.Hits, (std::vector<DrumHit>{{0, 0, 1, 80}}));
    DrumGridModel other;
    ASSERT_TRUE(other.LoadData(path));
    EXPECT_EQ(other.TotalEvents, 1);
}

TEST_F(DrumEditorFiles, ClipboardKeepsItsTailAndItsLastCopyOutlivesTheProcess) {
    const std::string path = dir / "temp/drumsedclip.dat";
    ASSERT_TRUE(OpenDrumsEdClipFile(path));
    EXPECT_TRUE(ReadDrumsEdClip().Hits.empty());  // a new, empty file reads as count 0
    EXPECT_EQ(ReadDrumsEdClip().StoredCount, 0);

    DrumGridModel grid;
    // The hit at 95 takes the lower slot. The clipboard keeps slot order, unlike the temporary
    // file, so 95 is expected before 57.
    const int a = grid.AddNewEvent(95, 0, 4);
    const int b = grid.AddNewEvent(57, 5, 1);
    grid.AddNewEvent(19, 0, 2);  // not selected, not copied
    grid.SelectEvent(a);
    grid.SelectEvent(b);
    ASSERT_TRUE(grid.CopytoClipboard());
    // The clipboard header is the count alone, with no length, so records start at offset 4.
    EXPECT_EQ(dir.Read("temp/drumsedclip.dat"), Int32(2) + HitBytes(95, 0, 4, 80) + HitBytes(57, 5, 1, 80));

    grid.UnselectEvent(a);
    grid.SetEventVolume(b, 30);
    ASSERT_TRUE(grid.CopytoClipboard());
    // The single new record overwrites the old one of time 95. The record behind it is left from
    // the first copy, which is why it still shows volume 80 and not 30.
    EXPECT_EQ(dir.Read("temp/drumsedclip.dat"), Int32(1) + HitBytes(57, 5, 1, 30) + HitBytes(57, 5, 1, 80));
    EXPECT_EQ(ReadDrumsEdClip().Hits, (std::vector<DrumHit>{{57, 5, 1, 30}}));

    // A new run: the main window closes the file at the end and opens it again at start-up.
    CloseDrumsEdClipFile();
    // With the file closed, reading gives no hits even though the bytes are still on disk.
    EXPECT_TRUE(ReadDrumsEdClip().Hits.empty());
    ASSERT_TRUE(OpenDrumsEdClipFile(path));
    DrumGridModel next;
    next.PasteFromClipboard();
    ASSERT_EQ(next.TotalEvents, 1);
    // The only hit is also the earliest, so its time 57 becomes 0. The copied volume 30 is not
    // carried over.
    EXPECT_EQ(next.Hit(1), (DrumHit{0, 5, 1, 80}));  // at the bar's start, volume 80 as every new hit
    EXPECT_TRUE(next.IsSelected(1));
    EXPECT_EQ(next.Box(1).Caption, "o5");
}

TEST_F(DrumEditorFiles, PasteStartsAtTheBarKeepingSpacingAndSelectsOnlyThePasted) {
    ASSERT_TRUE(OpenDrumsEdClipFile(dir / "temp/drumsedclip.dat"));
    DrumGridModel grid;
    const int a = grid.AddNewEvent(95, 0, 3);
    const int b = grid.AddNewEvent(57, 2, 5);
    grid.SelectEvent(a);
    grid.SelectEvent(b);
    ASSERT_TRUE(grid.CopytoClipboard());
    grid.PasteFromClipboard();
    ASSERT_EQ(grid.TotalEvents, 4);
    EXPECT_FALSE(grid.IsSelected(a));
    EXPECT_FALSE(grid.IsSelected(b));
    // The earliest copied time, 57, is taken from every hit: 95 - 57 = 38 and 57 - 57 = 0. The
    // pasted hits keep the order of the clipboard, so slot 3 comes from the first record.
    EXPECT_EQ(grid.Hit(3), (DrumHit{38, 0, 3, 80}));
    EXPECT_EQ(grid.Hit(4), (DrumHit{0, 2, 5, 80}));
    EXPECT_TRUE(grid.IsSelected(3) && grid.IsSelected(4));
    EXPECT_EQ(grid.Box(3).Left, 38.0f);
    // A selected box is painted white, so the row's own colour is found in SavedColor. RowColors
    // counts from 0, so row 3 has index 2.
    EXPECT_EQ(grid.Selection(3).SavedColor, RowColors[2]);
}

// The write order matters when a copy is cut short: until the last write the stored count is 0, so
// a half-written clipboard reads as empty and does not mix new and old records.
TEST(DrumEditorClip, CountIsWrittenLastAndNothingAfterTheRecordsIsTouched) {
    const std::string old = Int32(3) + HitBytes(1, 0, 1, 80) + HitBytes(2, 0, 2, 80) + HitBytes(3, 0, 3, 80);
    WriteLog log(old);
    std::iostream file(&log);
    ASSERT_TRUE(WriteDrumClip(file, {{57, 2, 4, 90}}));
    ASSERT_FALSE(log.writes.empty());
    // The count 0 goes out together with the records in one write at offset 0.
    EXPECT_EQ(log.writes.front(), std::make_pair(std::int64_t{0}, Int32(0) + HitBytes(57, 2, 4, 90)));
    EXPECT_EQ(log.writes.back(), std::make_pair(std::int64_t{0}, Int32(1)));
    // The 4-byte count and one record end at offset 11, so the second and third old records must
    // still follow.
    EXPECT_EQ(log.data_, Int32(1) + HitBytes(57, 2, 4, 90) + old.substr(11));
    // The last write left the position just behind the count, so this also shows that the reader
    // goes back to the start by itself.
    const DrumEditorFileRead read = ReadDrumClip(file);
    EXPECT_EQ(read.Hits, (std::vector<DrumHit>{{57, 2, 4, 90}}));
    EXPECT_FALSE(read.CountMended);
}

TEST_F(DrumEditorFiles, DamagedCountsRowsGroupsAndLengthsAreMended) {
    struct Case {
        const char* what;
        std::string bytes;  // a temporary event file
        std::vector<DrumHit> hits;
        bool mended;
    };
    // Two good records of 14 bytes in all, shared by the cases so that only the count or the tail
    // differs.
    const std::string two = HitBytes(19, 0, 1, 80) + HitBytes(38, 1, 6, 90);
    // Only whole records count: behind the count 5 there are 17 bytes, which is two records and 3
    // stray bytes. The largest count times 7 would overflow 32 bits, so it must be limited by the
    // file's size first. Skipping a hit for its row or group does not set the mended flag, nor
    // does a file too short to hold a count.
    const std::vector<Case> cases{
        {"count below 0", Int32(-3) + Int32(304) + two, {}, true},
        {"count beyond the records", Int32(5) + Int32(304) + two + Bytes({1, 2, 3}), {{19, 0, 1, 80}, {38, 1, 6, 90}},
         true},
        {"count of the largest", Int32(0x7FFFFFFF) + Int32(304) + two, {{19, 0, 1, 80}, {38, 1, 6, 90}}, true},
        {"rows 0 and 7, group 6 skipped",
         Int32(4) + Int32(304) + HitBytes(1, 0, 0, 80) + HitBytes(2, 0, 7, 80) + HitBytes(3, 6, 2, 80) +
             HitBytes(4, 5, 2, 80),
         {{4, 5, 2, 80}},
         false},
        {"shorter than the count", Bytes({2, 0}), {}, false},
        {"empty", "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is parsed from memory first and then loaded through a file, so the reader and
        // the grid must agree on which hits survive.
        const DrumEditorFileRead read = ParseDrumTempFile(c.bytes);
        EXPECT_EQ(read.Hits, c.hits);
        EXPECT_EQ(read.CountMended, c.mended);
        const std::string path = dir.Write("temp/damaged", c.bytes);
        DrumGridModel grid;
        grid.LoadData(path);
        ASSERT_EQ(grid.TotalEvents, static_cast<std::int16_t>(c.hits.size()));
        for (std::size_t i = 0; i < c.hits.size(); ++i) EXPECT_EQ(grid.Hit(static_cast<int>(i) + 1), c.hits[i]);
    }
    // The same through the clipboard's reader, whose records start at offset 4.
    const DrumEditorFileRead clip = ParseDrumClipFile(Int32(9) + two + Bytes({7}));
    // After the 4-byte count there are 15 bytes, so two records and one stray byte. StoredCount
    // keeps the 9 as read, beside the two hits that were really found.
    EXPECT_EQ(clip.Hits.size(), 2u);
    EXPECT_TRUE(clip.CountMended);
    EXPECT_EQ(clip.StoredCount, 9);
    EXPECT_TRUE(ParseDrumClipFile(Int32(-1) + two).Hits.empty());
    EXPECT_EQ(ParseDrumClipFile(Int32(2) + HitBytes(1, 0, 9, 80) + HitBytes(2, 0, 3, 80)).SkippedHits, 1);

    // A stored length of 0 or less loads no hits.
    for (std::int32_t length : {0, -304}) {
        // Loading scales times by the end marker over the stored length, so a length of 0 would
        // divide by zero and a negative one would turn the times negative.
        DrumGridModel grid;
        grid.LoadData(dir.Write("temp/length", Int32(1) + Int32(length) + two));
        EXPECT_EQ(grid.TotalEvents, 0) << length;
    }
    // A file that is not there loads no hits and says so.
    DrumGridModel grid;
    // A hit is put in beforehand, so the total of 0 shows that a failed load still clears the
    // count.
    grid.AddNewEvent(19, 0, 1);
    EXPECT_FALSE(grid.LoadData(dir / "temp/none"));
    EXPECT_EQ(grid.TotalEvents, 0);
}

TEST_F(DrumEditorFiles, PatternSizesOfANewPatternAndItsParts) {
    DrumPattern empty;
    empty.PatternLength = 304;
    // The smallest pattern: 29 bytes up to the titles, then five titles that each take a 2-byte
    // length even when empty, 29 + 5 x 2 = 39.
    EXPECT_EQ(DrumPatternBytes(empty).size(), 39u);

    // A new pattern saved at once: the rows of a new pattern, title 1 "Title", no hits.
    DrumGridModel grid;
    const std::string temp = dir / "temp/qdrumsPatEd-tmp.1";
    ASSERT_TRUE(grid.SaveData(temp));
    const DrumPatternBuffer buffer = LoadDrumPatternBuffer(temp);
    EXPECT_EQ(buffer.PatternHitCount, 0);
    EXPECT_EQ(buffer.PatternLength, 304);
    const DrumPattern fresh = ComposeDrumPattern({36, 40, 42, 46, 51, 59}, {"Title", "", "", "", ""}, buffer);
    const std::string bytes = DrumPatternBytes(fresh);
    // The five characters of "Title" are the only addition: 39 + 5 = 44.
    EXPECT_EQ(bytes.size(), 44u);
    // The six row notes are stored one byte each from offset 15.
    EXPECT_EQ(bytes.substr(15, 6), Bytes({36, 40, 42, 46, 51, 59}));
    // The first title starts at offset 29 with its length, low byte first, followed by the text
    // without a closing zero.
    EXPECT_EQ(bytes.substr(29, 7), Bytes({5, 0}) + "Title");

    // Row notes are limited to 27..87; a 7-character title takes 9 bytes.
    const DrumPattern odd = ComposeDrumPattern({0, 26, 27, 87, 88, 300}, {"Seventh", "", "", "", ""}, buffer);
    // The limit has to be applied before the note is narrowed to a byte: 300 cut to 8 bits would
    // be 44, which lies inside the range and would pass unnoticed.
    EXPECT_EQ(odd.RowNotes, (std::array<std::uint8_t, 6>{27, 27, 27, 87, 87, 87}));
    EXPECT_EQ(DrumPatternBytes(odd).size(), 39u + 7);
}

// ---------------------------------------------------------- the grid model ---

TEST(DrumGridModelTest, GeometryOfTheEditorsGrid) {
    DrumGridModel grid;
    // The width holds 17 steps of 19, of which the first 16 are the bar: 16 x 19 = 304 is both the
    // last beat line and the start of the end zone.
    EXPECT_EQ(grid.Width(), 323);
    EXPECT_EQ(grid.BeatStep(), 19.0f);
    EXPECT_EQ(grid.BeatLineX(16), 304.0f);
    EXPECT_EQ(grid.EndZoneLeft(), 304.0f);
    EXPECT_EQ(grid.EndMarkerX(), 304);
    // Every fourth line, the first and last included, is drawn wide and in its own colour; the
    // lines between are thin.
    for (int line : {0, 4, 8, 12, 16}) {
        EXPECT_EQ(DrumGridModel::BeatLineColor(line), 0x705050u);
        EXPECT_EQ(DrumGridModel::BeatLineWidth(line), 2);
    }
    EXPECT_EQ(DrumGridModel::BeatLineColor(5), 0xC0C0C0u);
    EXPECT_EQ(DrumGridModel::BeatLineWidth(5), 1);

    // RowSpacing is the whole part of 142 / 7 = 20.29. RowY works with the unrounded value, so
    // adding up RowSpacing would drift away from the lines.
    EXPECT_EQ(grid.RowSpacing(), 20);
    ASSERT_EQ(grid.RowCount(), 6);
    EXPECT_NEAR(grid.RowY(1), 30.3, 0.05);
    EXPECT_NEAR(grid.RowY(6), 131.7, 0.05);
    EXPECT_FLOAT_EQ(grid.RowY(1), 142.0f / 7 + 10);  // single precision: b x r + c
    // The separator lies halfway between two rows: 40.4, between row 1 at 30.3 and row 2 at 50.6.
    EXPECT_FLOAT_EQ(grid.SeparatorY(1), 10 + 71.0f / 7 + 142.0f / 7);

    // A row line is highlighted when its number equals the second argument. Rows count from 1, so
    // 0 highlights none.
    EXPECT_EQ(grid.RowLineColor(2, 2), 0xC00000u);
    EXPECT_EQ(grid.RowLineWidth(2, 2), 2);
    EXPECT_EQ(grid.RowLineColor(3, 2), grid.StringColor());
    EXPECT_EQ(grid.RowLineWidth(3, 0), 1);

    // Hit boxes centre on their row line, in the row's colour.
    const int slot = grid.AddNewEvent(38, 0, 3);
    EXPECT_FLOAT_EQ(grid.Box(slot).Top, grid.RowY(3) - 7.5f);
    EXPECT_EQ(grid.Box(slot).BackColor, 0xB5C6ACu);

    // Another size: the rows keep their places until laid out again.
    grid.Resize(340, 100);
    // 340 / 17 gives a step of 20, so the end marker moves to 16 x 20 = 320 at once. The rows wait
    // for UpdateStrings, which then gives 100 / 7, cut to 14.
    EXPECT_EQ(grid.EndMarkerX(), 320);
    EXPECT_NEAR(grid.RowY(1), 30.3, 0.05);
    grid.UpdateStrings();
    EXPECT_EQ(grid.RowSpacing(), 14);
}

TEST(DrumGridModelTest, FreedSlotsAreReusedLowestFirstAndNeverShrink) {
    DrumGridModel grid;
    // The hits at 0, 19, 38 and 57 take slots 1 to 4.
    for (int i = 0; i < 4; ++i) grid.AddNewEvent(19 * i, 0, 1);
    grid.SelectEvent(3);
    grid.DeleteEvent(3);
    grid.DeleteEvent(2);
    // TotalEvents is the highest slot handed out, not the number of hits. Loops over the slots
    // must therefore ask IsUsed.
    EXPECT_EQ(grid.TotalEvents, 4);
    EXPECT_FALSE(grid.Box(2).Visible);
    // A freed box is hidden and kept for the next hit that gets the slot.
    EXPECT_TRUE(grid.Box(2).Created);
    // Deleting has to clear the selection as well, or the next hit placed in slot 3 would start
    // out selected.
    EXPECT_FALSE(grid.IsSelected(3));
    EXPECT_EQ(grid.AddNewEvent(100, 1, 2), 2);
    EXPECT_EQ(grid.AddNewEvent(100, 1, 2), 3);
    EXPECT_FALSE(grid.IsSelected(3));
    EXPECT_EQ(grid.AddNewEvent(100, 1, 2), 5);
    EXPECT_EQ(grid.TotalEvents, 5);
    // Slots count from 1, so 0 is free to mean that no hit was added.
    EXPECT_EQ(grid.AddNewEvent(100, 6, 2), 0);  // no group 6
    EXPECT_EQ(grid.AddNewEvent(100, 0, 7), 0);  // no row 7
}

TEST(DrumGridModelTest, AddNewEventPlacesCaptionsAndClampsToTheBarsStart) {
    DrumGridModel grid;
    const int s = grid.AddNewEvent(-5, 0, 1);
    // The time is raised from -5 to 0 and the box follows it. Every new hit starts with volume 80.
    EXPECT_EQ(grid.Hit(s), (DrumHit{0, 0, 1, 80}));
    EXPECT_EQ(grid.Box(s).Left, 0.0f);
    EXPECT_EQ(grid.Box(s).Caption, "");
    EXPECT_TRUE(grid.Box(s).Visible);
    // Group 0 has no caption; groups 1 to 5 show "o" and their number. These five hits fill slots
    // 2 to 6.
    for (int g = 1; g <= 5; ++g) EXPECT_EQ(grid.Box(grid.AddNewEvent(19, g, 2)).Caption, "o" + std::to_string(g));
    // Each new box is brought to the front.
    EXPECT_GT(grid.Box(6).FrontOrder, grid.Box(5).FrontOrder);
}

TEST(DrumGridModelTest, SaveSkipsTheEndZoneAndSortsWithTheSelectionSortsTies) {
    TempDir dir;
    const std::string path = dir / "tmp";
    struct Case {
        std::vector<std::int32_t> times;  // slots 1, 2, 3 on rows 1, 2, 3
        std::vector<int> rowsWritten;
    };
    // The sort swaps the smallest time to the front, so it is not stable. With 38, 38, 19 the
    // third slot changes places with the first, which puts slot 1 behind slot 2 although their
    // times are equal. A stable sort would give 3, 1, 2 and change the saved bytes.
    for (const Case& c : {Case{{38, 38, 19}, {3, 2, 1}}, Case{{38, 19, 38}, {2, 1, 3}}, Case{{57, 38, 19}, {3, 2, 1}}}) {
        DrumGridModel grid;
        // Each hit's row equals its slot, so the rows read back tell the order of the slots.
        for (int i = 0; i < 3; ++i) grid.AddNewEvent(c.times[static_cast<std::size_t>(i)], 0, i + 1);
        ASSERT_TRUE(grid.SaveData(path));
        const DrumEditorFileRead read = ReadDrumTempFile(path);
        ASSERT_EQ(read.Hits.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(read.Hits[static_cast<std::size_t>(i)].Row, c.rowsWritten[static_cast<std::size_t>(i)]);
    }
    // Entry 0 is a filler, because the sort works on entries from 1 upwards, like the slots.
    std::vector<std::int32_t> times{0, 38, 38, 19};
    std::vector<std::int32_t> slots{0, 1, 2, 3};
    DrumGridModel::SortHitsByTime(times, slots);
    EXPECT_EQ(slots, (std::vector<std::int32_t>{0, 3, 2, 1}));

    // A box at or past the end marker stays in the grid but is not saved.
    DrumGridModel grid;
    // 303 is the last place that is saved; 304 is the end marker itself and already outside.
    grid.AddNewEvent(303, 0, 1);
    const int end = grid.AddNewEvent(304, 0, 2);
    ASSERT_TRUE(grid.SaveData(path));
    EXPECT_EQ(ReadDrumTempFile(path).Hits, (std::vector<DrumHit>{{303, 0, 1, 80}}));
    EXPECT_TRUE(grid.IsUsed(end));
    EXPECT_TRUE(grid.Box(end).Visible);

    // An empty grid writes the count 0 and the length.
    DrumGridModel empty;
    ASSERT_TRUE(empty.SaveData(dir / "empty"));
    EXPECT_EQ(dir.Read("empty"), Int32(0) + Int32(304));
}

TEST(DrumGridModelTest, LoadScalesStoredTimesToTheEndMarker) {
    TempDir dir;
    const std::string hits = HitBytes(0, 0, 1, 80) + HitBytes(95, 2, 4, 70) + HitBytes(47, 0, 6, 100);
    DrumGridModel grid;
    ASSERT_TRUE(grid.LoadData(dir.Write("380", Int32(3) + Int32(380) + hits)));
    ASSERT_EQ(grid.TotalEvents, 3);
    // The scale is 304 / 380 = 0.8, so 95 becomes 76. 47 becomes 37.6 and is rounded to 38, not
    // cut to 37.
    EXPECT_EQ(grid.Hit(2), (DrumHit{76, 2, 4, 70}));
    EXPECT_EQ(grid.Hit(3).Time, 38);  // 37.6
    EXPECT_EQ(grid.Box(2).Left, 76.0f);
    EXPECT_EQ(grid.Box(2).Caption, "o2");
    EXPECT_EQ(grid.Box(2).BackColor, RowColors[3]);

    // The stored length equals the end marker, so the scale is 1 and the times come back as they
    // were.
    ASSERT_TRUE(grid.LoadData(dir.Write("304", Int32(3) + Int32(304) + hits)));
    EXPECT_EQ(grid.Hit(2).Time, 95);
    EXPECT_EQ(grid.Hit(3).Time, 47);

    // The caller empties the grid first: boxes of slots beyond the file's are left as they are.
    grid.AddNewEvent(200, 0, 5);
    ASSERT_TRUE(grid.LoadData(dir.Write("one", Int32(1) + Int32(304) + HitBytes(19, 0, 1, 80))));
    // The count drops to 1 while all four boxes remain, and box 4 is still shown with no slot
    // behind it. Call DeleteAllEvents before loading into a grid that holds hits.
    EXPECT_EQ(grid.TotalEvents, 1);
    EXPECT_EQ(grid.BoxCount(), 4);
    EXPECT_TRUE(grid.Box(4).Visible);
}

TEST(DrumGridModelTest, SelectionDeletionAndTheSavedColours) {
    DrumGridModel grid;
    const int a = grid.AddNewEvent(0, 0, 1);
    const int b = grid.AddNewEvent(19, 0, 2);
    const int c = grid.AddNewEvent(38, 0, 3);
    grid.SelectEvent(a);
    grid.SelectEvent(b);
    EXPECT_EQ(grid.Box(a).BackColor, 0xFFFFFFu);
    EXPECT_EQ(grid.Selection(b).SavedColor, RowColors[1]);
    // Saving the colour a second time would store the white of the selection, and the row's colour
    // would be lost.
    grid.SelectEvent(b);  // already selected: SavedColor stays the row's colour
    EXPECT_EQ(grid.Selection(b).SavedColor, RowColors[1]);

    grid.DeleteSelectedEvents();
    EXPECT_FALSE(grid.IsUsed(a) || grid.IsUsed(b));
    EXPECT_TRUE(grid.IsUsed(c));
    // The box is reused later, so deleting gives it back its row colour from before the selection.
    EXPECT_EQ(grid.Box(a).BackColor, RowColors[0]);

    // After DeleteAllEvents nothing stays selected, so a new hit is no part of a later delete.
    grid.SelectEvent(c);
    grid.DeleteAllEvents();
    const int fresh = grid.AddNewEvent(57, 0, 4);
    EXPECT_FALSE(grid.IsSelected(fresh));
    grid.DeleteSelectedEvents();
    EXPECT_TRUE(grid.IsUsed(fresh));
    for (int s = 1; s <= grid.TotalEvents; ++s) EXPECT_FALSE(grid.IsSelected(s)) << s;
}

TEST(DrumGridModelTest, MembersNothingCallsYet) {
    DrumGridModel grid;
    // The first value is the stored back colour that UnselectControl returns to further down.
    grid.ReadProperties(0xF0F0F0, 0, true);
    const int a = grid.AddNewEvent(19, 0, 1);
    const int b = grid.AddNewEvent(95, 0, 2);
    const int c = grid.AddNewEvent(290, 0, 3);

    // SetEventStime moves the time, not the box; DeleteEventsBeforeTime takes times up to the one given.
    grid.SetEventStime(b, 20);
    EXPECT_EQ(grid.Box(b).Left, 95.0f);
    // The limit is inclusive and compares times, not box positions: a at 19 goes, while b at 20
    // stays although its box stands at 95.
    grid.DeleteEventsBeforeTime(19);
    EXPECT_FALSE(grid.IsUsed(a));
    EXPECT_TRUE(grid.IsUsed(b));
    grid.SetEventStime(b, 95);

    // UpdateZoom: boxes at Time / CurZoom.
    grid.UpdateZoom(5);
    EXPECT_EQ(grid.CurZoom, 5);
    // 95 / 5 = 19. The zoom is a divisor, so 0 is refused and the old value stays.
    EXPECT_EQ(grid.Box(b).Left, 19.0f);
    grid.UpdateZoom(0);
    EXPECT_EQ(grid.CurZoom, 5);
    grid.UpdateZoom(1);
    // The hit in slot a was deleted above, so its slot is the lowest free one.
    EXPECT_EQ(grid.AddNewEvent(10, 0, 1), a);

    // UpdateDelayLine moves the end zone, and with it what SaveData keeps.
    grid.UpdateDelayLine(100.4f);
    // The position is rounded to a whole number: 100.4 becomes 100.
    EXPECT_EQ(grid.EndMarkerX(), 100);

    // ResizeLeft widens, lays the grid out again, moves the end zone by the size and shifts every hit.
    DrumGridModel left;
    const int l1 = left.AddNewEvent(10, 0, 1);
    const int l2 = left.AddNewEvent(40, 0, 1);
    left.ResizeLeft(17);
    EXPECT_EQ(left.Width(), 340);
    // The new layout puts the end zone at 16 x 20 = 320, and the size 17 is added on top. The hits
    // move by the same 17, 10 to 27 and 40 to 57.
    EXPECT_EQ(left.EndZoneLeft(), 320.0f + 17.0f);
    EXPECT_EQ(left.Hit(l1).Time, 27);
    EXPECT_EQ(left.Box(l1).Left, 27.0f);
    left.ResizeLeft(-20);  // times 7 and 37: both stay
    left.ResizeLeft(-10);  // -3 is deleted, 27 stays
    EXPECT_FALSE(left.IsUsed(l1));
    EXPECT_TRUE(left.IsUsed(l2));
    EXPECT_EQ(left.Hit(l2).Time, 27);
    const float zone = left.EndZoneLeft();
    // A size of 0 must leave everything alone; laying the grid out again would lose the shift of
    // the last resize.
    left.ResizeLeft(0);
    EXPECT_EQ(left.EndZoneLeft(), zone);

    // ResizeRight deletes hits whose box lies more than W - 10.
    grid.ResizeRight(-20);  // W 303: c at 290 > 293? no
    EXPECT_TRUE(grid.IsUsed(c));
    grid.ResizeRight(-10);  // W 293: 290 > 283
    EXPECT_FALSE(grid.IsUsed(c));
    EXPECT_EQ(grid.Width(), 293);

    // SelectControl paints the selected boxes white; UnselectControl gives back their colours
    // and the stored back colour, and the hits stay selected.
    grid.SelectEvent(b);
    grid.SetBackColor(0x123456);
    EXPECT_EQ(grid.PropertyChanges, 1);
    grid.UnselectControl();  // not marked: nothing
    // The mark guards the restore: without SelectControl first, the colour set just above is kept.
    EXPECT_EQ(grid.BackColor(), 0x123456u);
    grid.SelectControl();
    EXPECT_TRUE(grid.ControlMarked());
    grid.UnselectControl();
    EXPECT_FALSE(grid.ControlMarked());
    EXPECT_EQ(grid.BackColor(), 0xF0F0F0u);
    EXPECT_EQ(grid.FrameBorderWidth(), 1);
    // Only the paint goes back to the row's colour. White is therefore no test for a selected hit;
    // IsSelected is.
    EXPECT_EQ(grid.Box(b).BackColor, RowColors[1]);
    EXPECT_TRUE(grid.IsSelected(b));
    grid.SelectControl();
    EXPECT_EQ(grid.Box(b).BackColor, 0xFFFFFFu);
    // Marking again paints the box white without saving a colour, so the row's colour is still
    // there for a later unselect.
    EXPECT_EQ(grid.Selection(b).SavedColor, RowColors[1]);

    grid.EnableMuteButton();
    grid.DisableMuteButton();
    EXPECT_TRUE(grid.IsSelected(b));
}

// Long scripts of random edits against a plain list of slots: the hits, the
// selection and the boxes after every step, and what a save writes.
TEST(DrumGridModelTest, RandomEditsAgreeWithAPlainListOfSlots) {
    TempDir dir;
    // The fixed seed makes a failing script repeatable; the messages name the script and the step.
    std::mt19937 rng(20261214);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The position is kept apart from the hit because SetEventStime changes the time but not the
    // box, and because a freed slot keeps its box.
    struct Slot {
        std::optional<DrumHit> hit;
        bool selected = false;
        float left = 0;
    };
    for (int script = 0; script < 20; ++script) {
        DrumGridModel grid;
        std::vector<Slot> ref(1);  // entry 0 holds nothing
        for (int step = 0; step < 300; ++step) {
            const int op = pick(0, 9);
            const int total = static_cast<int>(ref.size()) - 1;
            // Slot 0 means that there is nothing to act on yet; the operations on one slot are
            // then passed over.
            const int slot = total > 0 ? pick(1, total) : 0;
            if (op <= 3) {
                // The range runs past both ends of the bar, so hits clamped to 0 and hits beyond
                // the end marker at 304 both occur.
                const int x = pick(-20, 330), group = pick(0, 5), row = pick(1, 6);
                int s = 1;
                while (s <= total && ref[static_cast<std::size_t>(s)].hit) ++s;
                // The list must grow before the reference below is taken, since growing can move
                // its entries.
                if (s > total) ref.emplace_back();
                Slot& r = ref[static_cast<std::size_t>(s)];
                r.hit = DrumHit{std::max(x, 0), static_cast<std::uint8_t>(group), static_cast<std::uint8_t>(row), 80};
                r.left = static_cast<float>(std::max(x, 0));
                ASSERT_EQ(grid.AddNewEvent(x, group, row), s);
            } else if (op == 4 && slot > 0) {
                ref[static_cast<std::size_t>(slot)] = Slot{std::nullopt, false, ref[static_cast<std::size_t>(slot)].left};
                grid.DeleteEvent(slot);
            } else if (op == 5 && slot > 0) {
                Slot& r = ref[static_cast<std::size_t>(slot)];
                // Selecting a free slot has no effect, so the list sets the flag only where there
                // is a hit.
                if (r.hit) r.selected = true;
                grid.SelectEvent(slot);
            } else if (op == 6 && slot > 0) {
                ref[static_cast<std::size_t>(slot)].selected = false;
                grid.UnselectEvent(slot);
            } else if (op == 7) {
                for (Slot& r : ref)
                    if (r.selected) r = Slot{std::nullopt, false, r.left};
                grid.DeleteSelectedEvents();
            } else if (op == 8 && slot > 0) {
                const int t = pick(0, 320);
                // Only the time changes. From here on the hit's time and its box may disagree,
                // which matters for the save at the end.
                if (ref[static_cast<std::size_t>(slot)].hit) ref[static_cast<std::size_t>(slot)].hit->Time = t;
                grid.SetEventStime(slot, t);
            } else if (op == 9) {
                const int t = pick(0, 100);
                for (Slot& r : ref)
                    if (r.hit && r.hit->Time <= t) r = Slot{std::nullopt, false, r.left};
                grid.DeleteEventsBeforeTime(t);
            }
            ASSERT_EQ(grid.TotalEvents, static_cast<int>(ref.size()) - 1) << script << "/" << step;
            for (int s = 1; s < static_cast<int>(ref.size()); ++s) {
                const Slot& r = ref[static_cast<std::size_t>(s)];
                ASSERT_EQ(grid.IsUsed(s), r.hit.has_value()) << script << "/" << step << " slot " << s;
                ASSERT_EQ(grid.IsSelected(s), r.selected) << script << "/" << step << " slot " << s;
                ASSERT_EQ(grid.Box(s).Visible, r.hit.has_value());
                if (!r.hit) continue;
                ASSERT_EQ(grid.Hit(s), *r.hit);
                ASSERT_EQ(grid.Box(s).Left, r.left);
                ASSERT_EQ(grid.Box(s).BackColor, r.selected ? 0xFFFFFFu : RowColors[r.hit->Row - 1u]);
            }
        }
        // The save holds the hits whose box lies left of the end marker, in time order.
        const std::string path = dir / "tmp";
        ASSERT_TRUE(grid.SaveData(path));
        const DrumEditorFileRead saved = ReadDrumTempFile(path);
        using Entry = std::tuple<std::int32_t, int, int, int>;  // time, group, row, volume
        std::vector<Entry> expected, got;
        // What is saved depends on the box and not on the time: a hit moved to time 320 with its
        // box at 50 is written, one at time 50 with its box at 310 is not. The volume is 80
        // throughout, as no step changes it.
        for (const Slot& r : ref)
            if (r.hit && r.left < 304) expected.emplace_back(r.hit->Time, r.hit->OptionalGroup, r.hit->Row, 80);
        for (std::size_t i = 0; i < saved.Hits.size(); ++i) {
            const DrumHit& h = saved.Hits[i];
            // The time order is checked on the hits as read, before the sorting below hides it.
            if (i > 0) EXPECT_LE(saved.Hits[i - 1].Time, h.Time);
            got.emplace_back(h.Time, h.OptionalGroup, h.Row, h.Volume);
        }
        // Both lists are sorted in full because the order of hits with equal times comes from the
        // grid's sort, which the plain list does not imitate.
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << script;
    }
}

TEST(DrumGridModelTest, PlayPositionLine) {
    DrumGridModel grid;
    EXPECT_FALSE(grid.PlayLineVisible());
    grid.SetPlayPosLine(0.5f);
    EXPECT_TRUE(grid.PlayLineVisible());
    // The position is a share of the bar up to the end marker, not of the whole width: 0.5 x 304 =
    // 152. A third gives 101.33 and is cut to 101.
    EXPECT_EQ(grid.PlayLineX(), 152);
    grid.SetPlayPosLine(0.0f);
    EXPECT_EQ(grid.PlayLineX(), 0);
    grid.SetPlayPosLine(1.0f / 3.0f);
    EXPECT_EQ(grid.PlayLineX(), 101);
    grid.HidePlayPosLine();
    EXPECT_FALSE(grid.PlayLineVisible());
}

// ------------------------------------------------------- shipped patterns ---

// Every shipped pattern loaded in the editor and saved unchanged: pattern ->
// temporary file -> grid -> temporary file -> pattern bytes, identical to the file.
TEST(DrumEditorShippedPatterns, LoadedAndSavedUnchangedGiveTheSameBytes) {
    const std::string folder = fs::Join(MELVORA_OUTPUT_DIR, "patterns/Drums");
    const std::vector<fs::FolderEntry> files = fs::ListFolder(folder);
    ASSERT_FALSE(files.empty()) << "the build has not written the patterns into " << folder;
    TempDir dir;
    int checked = 0;
    for (const fs::FolderEntry& e : files) {
        if (e.isFolder) continue;
        SCOPED_TRACE(e.name);
        std::ifstream in(e.path, std::ios::binary);
        // Read in binary and compared as raw bytes, so no line ending is translated on the way.
        const std::string shipped{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const DrumPatternRead read = ParseDrumPattern(shipped);
        ASSERT_EQ(read.Status, DrumPatternStatus::Ok);

        const std::string temp = dir / ("qdrumsPatEd-tmp." + std::to_string(checked + 1));
        ASSERT_TRUE(WritePatternToDrumTempFile(read.Pattern, temp));
        DrumGridModel grid;
        grid.DeleteAllEvents();
        ASSERT_TRUE(grid.LoadData(temp));
        // The save writes the end marker as the length, 304 in a new grid. Only a pattern of that
        // length can come back byte for byte; the times of another would be scaled.
        ASSERT_TRUE(grid.SaveData(temp));
        std::array<std::int32_t, kDrumRows> rows{};
        // The notes are widened from bytes to the int32 values that ComposeDrumPattern takes
        // before limiting them to 27..87.
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = read.Pattern.RowNotes[i];
        // Only the hits and the length went through the grid; row notes and titles are handed over
        // from the pattern as read.
        const DrumPattern saved = ComposeDrumPattern(rows, read.Pattern.OptionalTitles, LoadDrumPatternBuffer(temp));
        EXPECT_EQ(DrumPatternBytes(saved), shipped);
        ++checked;
    }
    // The folder may list subfolders alone, and then the loop would check nothing and still pass.
    EXPECT_GT(checked, 0);
}

// Patterns whose optional titles hold the Windows-1252 codes without a
// character (0x81, 0x90; inputs the fuzzer once stopped on): read and written
// again unchanged they keep every byte, and read again give the same titles.
TEST(DrumEditorShippedPatterns, TitlesWithTheCodesWithoutACharacterAreSavedAgainUnchanged) {
    for (const char* name : {"drum-pattern-title-x81.bin", "drum-pattern-title-x90.bin"}) {
        SCOPED_TRACE(name);
        std::ifstream in(fs::Join(MELVORA_SOURCE_DIR, std::string("fuzz/corpus/drum_pattern/") + name), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A file that cannot be opened gives an empty string, so this reports a wrong path before
        // the parser is blamed.
        ASSERT_FALSE(bytes.empty());
        const DrumPatternRead read = ParseDrumPattern(bytes);
        ASSERT_EQ(read.Status, DrumPatternStatus::Ok);
        // Comparing bytes shows that no code was replaced or dropped on the way through the
        // titles; comparing the titles after a second reading shows that the text form is stable
        // too.
        EXPECT_EQ(DrumPatternBytes(read.Pattern), bytes);
        EXPECT_EQ(ParseDrumPattern(DrumPatternBytes(read.Pattern)).Pattern.OptionalTitles, read.Pattern.OptionalTitles);
    }
}

}  // namespace
}  // namespace mvr::test::drumeditor
