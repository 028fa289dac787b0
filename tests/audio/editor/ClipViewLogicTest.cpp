// The clip view without its widget: the overview reader and its refusals, the
// column mapping through the tempo map, the visible columns, the fade areas,
// the lanes and the display gain, the selection's redraws and the cursor state.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/editor/ClipOverview.h"
#include "audio/editor/OverviewFixtures.h"
#include "audio/editor/WavViewLogic.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

ClipOverview Parse(const std::string& bytes) {
    return ParseClipOverview(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// 120 BPM without changes: 500 ms a beat; at 50 pixels a beat a column is 10 ms.
class ClipViewLogic : public ::testing::Test {
protected:
    void SetUp() override {
        TempoMap.Clear();
        SongBPM = 120;
    }
    void TearDown() override { TempoMap.Clear(); }

    // A view of Width x Height at the container's left edge, its clip at beat 0.
    void Load(WavViewLogic& view, const SnpFile& snp, std::int32_t width = 200, std::int32_t height = 80,
              std::int32_t lengthMS = 2000) {
        view.Move(0, 0, width, height);
        view.InitData(dir.Write("clip.snp", SnpBytes(snp)), 0.0, 0, 50.0, 1000, 0, lengthMS);
    }

    TempDir dir;
};

TEST_F(ClipViewLogic, RefusedOverviewsAreNotLoadedAndNeverDrawn) {
    struct Case {
        const char* what;
        SnpFile file;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto change) {
        SnpFile f = EvenSnp(1, 10, 20, 20);
        change(f);
        cases.push_back({what, f});
    };
    add("count -1", [](SnpFile& f) { f.CountField = -1; });
    add("count -2 (no block written)", [](SnpFile& f) { f.CountField = -2, f.Blocks.clear(); });
    add("3 channels", [](SnpFile& f) { f.Channels = 3; });
    add("0 channels", [](SnpFile& f) { f.Channels = 0; });
    add("0 ms per block", [](SnpFile& f) { f.MsPerBlock = 0; });
    add("negative ms per block", [](SnpFile& f) { f.MsPerBlock = -10; });
    add("rate 0", [](SnpFile& f) { f.SampleRate = 0; });
    add("negative rate", [](SnpFile& f) { f.SampleRate = -44100; });
    add("another magic", [](SnpFile& f) { f.Magic = "Snap02"; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Parse(SnpBytes(c.file)).Loaded);
        WavViewLogic view;
        Load(view, c.file);
        EXPECT_FALSE(view.Loaded());
        view.ctrlSelect();
        view.UpdateView();
        EXPECT_EQ(view.Redraws, 0);
        std::int32_t y1 = 0, y2 = 0;
        EXPECT_FALSE(view.ColumnLine(0, 0, y1, y2));
    }
    // A header cut short, and no file at all.
    EXPECT_FALSE(Parse(SnpBytes(EvenSnp(1, 3, 1, 1)).substr(0, 21)).Loaded);
    EXPECT_FALSE(ReadClipOverview(dir / "missing.snp").Loaded);
}

TEST_F(ClipViewLogic, TheCountIsCutToTheWholeBlocksTheFileHolds) {
    // Stereo, 5 whole blocks and 3 stray bytes under a count of 1000.
    SnpFile f = EvenSnp(2, 5, 7, 9);
    f.CountField = 1000;
    f.Blocks.insert(f.Blocks.end(), {1, 2, 3});
    ClipOverview o = Parse(SnpBytes(f));
    ASSERT_TRUE(o.Loaded);
    EXPECT_EQ(o.SnpBlockCount, 5);
    EXPECT_EQ(o.Overview.size(), 20u);
    std::uint8_t neg = 0, pos = 0;
    EXPECT_TRUE(o.Levels(4, 1, neg, pos));
    EXPECT_FALSE(o.Levels(5, 0, neg, pos));

    // As the program writes them: the count field is two less than the blocks,
    // and only that many are drawn.
    o = Parse(SnpBytes(EvenSnp(1, 5, 7, 9)));
    EXPECT_EQ(o.SnpBlockCount, 3);
    EXPECT_TRUE(o.Levels(2, 0, neg, pos));
    EXPECT_FALSE(o.Levels(3, 0, neg, pos));
    // A count of 0 is an overview without blocks: loaded, nothing to draw.
    o = Parse(SnpBytes(EvenSnp(1, 2, 7, 9)));
    EXPECT_TRUE(o.Loaded);
    EXPECT_EQ(o.SnpBlockCount, 0);
}

TEST_F(ClipViewLogic, LevelsArePerBlockAndChannelNegativeFirst) {
    SnpFile f;
    f.Channels = 2;
    f.CountField = 2;
    f.Blocks = {1, 2, 3, 4, 5, 6, 7, 8};
    const ClipOverview o = Parse(SnpBytes(f));
    std::uint8_t neg = 0, pos = 0;
    ASSERT_TRUE(o.Levels(1, 1, neg, pos));
    EXPECT_EQ(neg, 7);
    EXPECT_EQ(pos, 8);
    ASSERT_TRUE(o.Levels(1, 0, neg, pos));
    EXPECT_EQ(neg, 5);
    EXPECT_FALSE(o.Levels(0, 2, neg, pos));
    EXPECT_FALSE(o.Levels(-1, 0, neg, pos));
}

TEST_F(ClipViewLogic, ColumnsMapToBlocksThroughTheTempoMap) {
    // The clip starts at beat 2 (1000 ms); from beat 3 the song plays at 60 BPM.
    TempoMap.AddTempoChange(3, 60);
    ClipColumnMap map{2.0, 50, 10};
    EXPECT_EQ(map.BlockOfColumn(0), 0);
    EXPECT_EQ(map.BlockOfColumn(49), 49);   // 490 ms
    EXPECT_EQ(map.BlockOfColumn(50), 50);   // beat 3: 500 ms
    EXPECT_EQ(map.BlockOfColumn(60), 70);   // beat 3.2: 500 + 200 ms
    EXPECT_EQ(map.BlockOfColumn(-1), -1);
    map.MsPerBlock = 20;
    EXPECT_EQ(map.BlockOfColumn(60), 35);
    map.MsPerBlock = 0;  // no division by 0: a block a millisecond
    EXPECT_EQ(map.BlockOfColumn(60), 700);
}

TEST_F(ClipViewLogic, OnlyTheColumnsInTheContainerAreDrawn) {
    struct Case {
        std::int32_t posX, container, width, start, end;
    };
    for (const Case& c : std::vector<Case>{{-50, 500, 300, 50, 299},   // scrolled half out to the left
                                           {100, 300, 500, 0, 200},    // cut at the container's right edge
                                           {0, 1000, 300, 0, 299},
                                           {600, 500, 300, 0, -1}}) {  // right of the container: none
        SCOPED_TRACE(c.posX);
        const ColumnRange r = VisibleColumns(c.posX, c.container, c.width);
        EXPECT_EQ(r.StartX, c.start);
        EXPECT_EQ(r.EndX, c.end);
    }
}

TEST_F(ClipViewLogic, FadesOfAHundredMillisecondsOrLessAreNotShaded) {
    WavViewLogic view;
    Load(view, EvenSnp(1, 100, 10, 10), 200, 80, 1000);
    struct Case {
        std::int32_t fadeIn, fadeOut;
        bool shadesIn, shadesOut;
    };
    for (const Case& c : std::vector<Case>{{100, 900, false, false},
                                           {101, 899, true, true},
                                           {-1, -1, false, false},
                                           {0, 1000, false, false}}) {
        SCOPED_TRACE(c.fadeIn);
        view.SetFadeInTime(c.fadeIn);
        view.SetFadeOutTime(c.fadeOut);
        EXPECT_EQ(view.ShadesFadeIn(), c.shadesIn);
        EXPECT_EQ(view.ShadesFadeOut(), c.shadesOut);
    }
}

TEST_F(ClipViewLogic, FadePositionsAreControlPixelsThroughTheTempoMap) {
    // Clip at beat 2, the container's left edge at beat 1: the control sits at 50.
    WavViewLogic view;
    view.Move(50, 0, 100, 80);
    view.InitData(dir.Write("clip.snp", SnpBytes(EvenSnp(1, 100, 1, 1))), 2.0, 50, 50.0, 1000, 1, 1000);
    view.SetFadeInTime(250);  // beat 2.5
    EXPECT_EQ(view.FadeInEndX, 25);
    view.SetFadeOutTime(759);  // beat 3.518: 25.9 pixels past the start, truncated
    EXPECT_EQ(view.FadeOutStartX, 75);
    // From beat 3 a beat lasts 1000 ms: 750 ms after the start is beat 3.25.
    TempoMap.AddTempoChange(3, 60);
    view.SetFadeOutTime(750);
    EXPECT_EQ(view.FadeOutStartX, 62);
}

TEST_F(ClipViewLogic, LanesAndTheDisplayGain) {
    WavViewLogic stereo;
    Load(stereo, EvenSnp(2, 10, 32, 32), 200, 80);
    EXPECT_EQ(stereo.CentreY(0), 20);
    EXPECT_EQ(stereo.CentreY(1), 60);
    std::int32_t y1 = 0, y2 = 0;
    ASSERT_TRUE(stereo.ColumnLine(3, 1, y1, y2));
    EXPECT_EQ(y1, 60 + 13);  // 32 x 5.2 x 20 / 256
    EXPECT_EQ(y2, 60 - 13);

    // A 22,050 Hz overview reaches half as far from its centre as a 44,100 Hz one.
    WavViewLogic full, half;
    Load(full, EvenSnp(1, 10, 32, 64), 200, 80);
    Load(half, EvenSnp(1, 10, 32, 64, 22050), 200, 80);
    EXPECT_EQ(full.CentreY(0), 40);
    std::int32_t h1 = 0, h2 = 0;
    ASSERT_TRUE(full.ColumnLine(0, 0, y1, y2));
    ASSERT_TRUE(half.ColumnLine(0, 0, h1, h2));
    EXPECT_EQ(y1 - 40, 26);
    EXPECT_EQ(h1 - 40, 13);
    EXPECT_EQ(40 - y2, 52);
    EXPECT_EQ(40 - h2, 26);
    // Past the blocks the count gives, a column has no line (a column is a block here).
    EXPECT_FALSE(full.ColumnLine(8, 0, y1, y2));  // block 8 of 8
    EXPECT_TRUE(full.ColumnLine(7, 0, y1, y2));
}

TEST_F(ClipViewLogic, SelectingTwiceRedrawsOnce) {
    WavViewLogic view;
    Load(view, EvenSnp(1, 10, 5, 5));
    view.ctrlSelect();
    view.ctrlSelect();
    EXPECT_EQ(view.Redraws, 1);
    EXPECT_EQ(view.ViewBackColor, ColourRGB(255, 255, 255));
    EXPECT_EQ(view.FadeOutColor, ColourRGB(208, 210, 223));
    view.ctrlUnSelect();
    view.ctrlUnSelect();
    EXPECT_EQ(view.Redraws, 2);
    EXPECT_EQ(view.FadeInColor, ColourRGB(138, 144, 188));
}

TEST_F(ClipViewLogic, TheCursorIsForgottenByARedrawAndRemembered) {
    WavViewLogic view;
    Load(view, EvenSnp(1, 10, 5, 5));
    view.SetPlayCursor(30);
    EXPECT_EQ(view.CursorX, 30);
    EXPECT_EQ(view.LastCursorX, 30);
    view.UpdateView();
    EXPECT_EQ(view.CursorX, kNoCursorX);
    EXPECT_EQ(view.LastCursorX, 30);
    // A selection change with the cursor's redraw puts it back.
    view.ctrlSelect(true);
    EXPECT_EQ(view.CursorX, 30);
    view.SetPlayCursor(Const_NoValue);
    EXPECT_EQ(view.CursorX, kNoCursorX);
    EXPECT_EQ(view.LastCursorX, kNoCursorX);
    view.SetPlayCursor(12);
    view.InitData(dir / "clip.snp", 0.0, 0, 50.0, 1000, 0, 2000);
    EXPECT_EQ(view.LastCursorX, kNoCursorX);
}

// A redraw places the view anew but reads its overview only when the file is
// another one or has changed: a rewritten overview shows, an untouched one is
// not read again.
TEST_F(ClipViewLogic, TheOverviewIsReadAgainOnlyWhenItsFileChanged) {
    WavViewLogic view;
    Load(view, EvenSnp(1, 50, 10, 10));
    ASSERT_TRUE(view.Loaded());
    EXPECT_EQ(view.Snapshot.SnpBlockCount, 48);
    Load(view, EvenSnp(1, 80, 10, 10));  // another size: read again
    EXPECT_EQ(view.Snapshot.SnpBlockCount, 78);

    // The same size with the file's time put back: taken as unchanged.
    const std::filesystem::path file = dir / "clip.snp";
    const auto time = std::filesystem::last_write_time(file);
    SnpFile other = EvenSnp(1, 80, 99, 99);
    dir.Write("clip.snp", SnpBytes(other));
    std::filesystem::last_write_time(file, time);
    view.InitData(file.string(), 0.0, 0, 50.0, 1000, 0, 2000);
    std::uint8_t neg = 0, pos = 0;
    ASSERT_TRUE(view.Snapshot.Levels(0, 0, neg, pos));
    EXPECT_EQ(neg, 10);
    // A newer time: read again.
    std::filesystem::last_write_time(file, time + std::chrono::seconds(2));
    view.InitData(file.string(), 0.0, 0, 50.0, 1000, 0, 2000);
    ASSERT_TRUE(view.Snapshot.Levels(0, 0, neg, pos));
    EXPECT_EQ(neg, 99);
    // Gone: nothing to draw.
    std::filesystem::remove(file);
    view.InitData(file.string(), 0.0, 0, 50.0, 1000, 0, 2000);
    EXPECT_FALSE(view.Loaded());
}

}  // namespace
}  // namespace mvr::test
