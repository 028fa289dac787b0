// The clip view painted offscreen: the visible columns and the copy inside the
// border, the fade areas, the stereo lanes, the display gain, the play cursor
// painted over the surface, the selection's redraws, refused overviews, and the
// five mouse events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>
#include <string>
#include <vector>

#include "audio/editor/OverviewFixtures.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "support/TempDir.h"
#include "ui/audio/WavViewCtrl.h"

namespace mvr::test {
namespace {

// The pixel is packed by ColourRGB so that it compares directly with the clipcolours constants;
// alpha is left out. x and y must lie inside the image.
std::uint32_t At(const QImage& img, int x, int y) {
    const QRgb c = img.pixel(x, y);
    return ColourRGB(static_cast<std::uint32_t>(qRed(c)), static_cast<std::uint32_t>(qGreen(c)),
               static_cast<std::uint32_t>(qBlue(c)));
}

// The rows of column X painted in Colour.
int RowsOf(const QImage& img, int x, std::uint32_t colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) n += At(img, x, y) == colour ? 1 : 0;
    return n;
}

constexpr std::uint32_t kBlack = 0;

// 120 BPM: at 50 pixels a beat a column is 10 ms, one block of the overview.
class WavViewWindow : public ::testing::Test {
protected:
    // The tempo map is shared state, so it is emptied here as well as in TearDown: a tempo change
    // left in it would shift the columns. With SongBPM alone a beat lasts 500 ms, and 500 / 50
    // pixels gives the 10 ms a column.
    void SetUp() override {
        TempoMap.Clear();
        SongBPM = 120;
    }
    void TearDown() override { TempoMap.Clear(); }

    std::string Write(const SnpFile& f) { return dir.Write("clip" + std::to_string(++files) + ".snp", SnpBytes(f)); }
    // The clip at beat 0, the control at PosX in a container ContainerWidth wide.
    void Load(WavViewCtrl& view, const SnpFile& f, int width, int height, int posX = 0, int containerWidth = 1000,
              int lengthMS = 2000) {
        // The widget itself stays at 0, 0 whatever posX is; posX and containerWidth go only to
        // InitData and decide which columns count as visible. Loading is not counted as a redraw:
        // the first ctrlSelect brings Redraws to 1.
        view.Move(0, 0, width, height);
        view.InitData(Write(f), 0.0, posX, 50.0, containerWidth, 0, lengthMS);
    }

    TempDir dir;
    int files = 0;
};

// The control is 300 wide at x -50, so columns 0 to 49 lie left of the container, while its right
// end, -50 + 300 = 250, is well inside the 500. Drawing runs from column 50 to 299 on a surface of
// 249 columns. The border keeps the outermost pixels, so the copy starts one pixel in on both axes
// and is 248 x 78.
TEST_F(WavViewWindow, AClipHalfOutToTheLeftIsDrawnFromItsFirstVisibleColumnAndCopiedOnePixelIn) {
    // Block 51 alone has a level: its column is the only one with a line.
    SnpFile f = EvenSnp(1, 102, 0, 0);
    f.Blocks[51 * 2 + 1] = 40;  // 40 x 5.2 x 40 / 256 = 32.5: 32 pixels up
    WavViewCtrl view;
    Load(view, f, 300, 80, -50, 500);
    view.ctrlSelect();
    ASSERT_EQ(view.Redraws, 1);
    EXPECT_EQ(view.DrawnColumns().StartX, 50);
    EXPECT_EQ(view.DrawnColumns().EndX, 299);
    EXPECT_EQ(view.Surface().Width(), 249);
    const controls::VirtualDC::LastCopy& copy = view.Surface().LastCopyRecord();
    EXPECT_EQ(copy.destX, 51);
    EXPECT_EQ(copy.destY, 1);
    EXPECT_EQ(copy.srcX, 1);
    EXPECT_EQ(copy.srcY, 1);
    EXPECT_EQ(copy.width, 248);
    EXPECT_EQ(copy.height, 78);

    const QImage img = view.Picture();
    EXPECT_EQ(At(img, 50, 20), clipcolours::kDesignBack);  // drawn into the surface, not copied
    EXPECT_EQ(At(img, 51, 20), clipcolours::kWaveLeft);    // column 51 shows block 51
    EXPECT_EQ(At(img, 52, 20), clipcolours::kSelectedBack);
    EXPECT_EQ(At(img, 51, 8), clipcolours::kSelectedBack);  // the line stops before its top end
    // Centre row 40 less 32 is row 8, the end that is left unpainted, so the wave's colour begins
    // at row 9.
    EXPECT_EQ(At(img, 51, 9), clipcolours::kWaveLeft);
    // Column 120 lies past the 102 blocks of the overview, so nothing but the centre line is there
    // to find.
    EXPECT_EQ(At(img, 120, 40), clipcolours::kWaveLeft);  // the centre line
    EXPECT_EQ(At(img, 298, 20), clipcolours::kSelectedBack);
    for (int x = 0; x < 300; x += 37) {
        EXPECT_EQ(At(img, x, 0), kBlack);
        EXPECT_EQ(At(img, x, 79), kBlack);
    }
    EXPECT_EQ(At(img, 299, 20), kBlack);
    EXPECT_EQ(At(img, 0, 20), kBlack);
}

// Each fade is measured from its own end of the clip, which lasts 2000 ms: 1900 leaves exactly 100
// ms and gets no shade, 1899 leaves 101 ms and does. A time of -1 gives no fade. Selected, the two
// fades have different colours; unselected, they share one.
TEST_F(WavViewWindow, FadesAreShadedOnlyOverAHundredMilliseconds) {
    struct Case {
        int fadeIn, fadeOut;
        bool selected;
        std::uint32_t inColour, outColour;
    };
    const std::uint32_t plainBack = clipcolours::kPlainBack, plainFade = clipcolours::kPlainFade;
    for (const Case& c : std::vector<Case>{
             {100, 1900, true, clipcolours::kSelectedBack, clipcolours::kSelectedBack},
             {101, 1899, true, clipcolours::kSelectedFadeIn, clipcolours::kSelectedFadeOut},
             {101, 1899, false, plainFade, plainFade},
             {-1, -1, false, plainBack, plainBack}}) {
        SCOPED_TRACE(std::to_string(c.fadeIn) + (c.selected ? " selected" : ""));
        WavViewCtrl view;
        // Levels of 0 leave only the centre line at row 40, and the 220 blocks reach past the 200
        // columns, so the pixels read at rows 1, 20 and 78 show background alone.
        Load(view, EvenSnp(1, 220, 0, 0), 200, 80, 0, 1000, 2000);
        view.SetFadeInTime(c.fadeIn);
        view.SetFadeOutTime(c.fadeOut);
        if (c.selected)
            view.ctrlSelect();
        else
            view.ctrlUnSelect();
        const QImage img = view.Picture();
        // The fade-in area ends before x 10 (101 ms is x 10.1, truncated).
        EXPECT_EQ(At(img, 1, 1), c.inColour);
        EXPECT_EQ(At(img, 9, 78), c.inColour);
        EXPECT_EQ(At(img, 10, 20), c.selected ? clipcolours::kSelectedBack : plainBack);
        // The fade-out area from x 189 (1899 ms) to the right edge.
        EXPECT_EQ(At(img, 188, 20), c.selected ? clipcolours::kSelectedBack : plainBack);
        EXPECT_EQ(At(img, 189, 20), c.outColour);
        EXPECT_EQ(At(img, 198, 78), c.outColour);
    }
}

// Each lane gets half the height, 40 rows, so a level scales against 20 rows instead of the 40
// that a mono clip of this height has.
TEST_F(WavViewWindow, AStereoClipEightyPixelsHighHasItsLanesAroundTwentyAndSixty) {
    WavViewCtrl view;
    Load(view, EvenSnp(2, 50, 32, 32), 100, 80);  // 32 x 5.2 x 20 / 256 = 13 pixels
    view.ctrlSelect();
    const QImage img = view.Picture();
    const int x = 20;
    EXPECT_EQ(At(img, x, 20), clipcolours::kWaveLeft);
    EXPECT_EQ(At(img, x, 60), clipcolours::kWaveRight);
    // Left lane: from 33 up to 8; right lane: from 73 up to 48.
    EXPECT_EQ(At(img, x, 7), clipcolours::kSelectedBack);
    // The 13 pixels go down to 20 + 13 = 33 and up to 20 - 13 = 7, whose end row is left
    // unpainted. Rows 8 to 33 make 26, and the right lane repeats them 40 rows lower.
    EXPECT_EQ(At(img, x, 8), clipcolours::kWaveLeft);
    EXPECT_EQ(At(img, x, 33), clipcolours::kWaveLeft);
    EXPECT_EQ(At(img, x, 34), clipcolours::kSelectedBack);
    EXPECT_EQ(At(img, x, 47), clipcolours::kSelectedBack);
    EXPECT_EQ(At(img, x, 48), clipcolours::kWaveRight);
    EXPECT_EQ(At(img, x, 73), clipcolours::kWaveRight);
    EXPECT_EQ(At(img, x, 74), clipcolours::kSelectedBack);
    EXPECT_EQ(RowsOf(img, x, clipcolours::kWaveLeft), 26);
    EXPECT_EQ(RowsOf(img, x, clipcolours::kWaveRight), 26);
    // Past the 48 blocks drawn only the centre lines remain.
    EXPECT_EQ(RowsOf(img, 60, clipcolours::kWaveLeft), 1);
    EXPECT_EQ(RowsOf(img, 60, clipcolours::kWaveRight), 1);
}

// The overview's sample rate scales its levels. In a mono view 80 high, 32 x 5.2 x 40 / 256 = 26
// pixels each way make 52 rows; at 22050 the same bytes give 13 each way, 26 rows.
TEST_F(WavViewWindow, AnOverviewOfHalfTheRateIsDrawnAtHalfTheHeight) {
    WavViewCtrl full, half;
    Load(full, EvenSnp(1, 50, 32, 32), 100, 80);
    Load(half, EvenSnp(1, 50, 32, 32, 22050), 100, 80);
    full.ctrlSelect();
    half.ctrlSelect();
    const QImage a = full.Picture(), b = half.Picture();
    EXPECT_EQ(RowsOf(a, 20, clipcolours::kWaveLeft), 52);
    EXPECT_EQ(RowsOf(b, 20, clipcolours::kWaveLeft), 26);
}

// A clip view that keeps the regions of its paint events.
class PaintLog : public WavViewCtrl {
public:
    std::vector<QRegion> regions;

protected:
    void paintEvent(QPaintEvent* event) override {
        regions.push_back(event->region());
        WavViewCtrl::paintEvent(event);
    }
};

// The cursor is painted over the finished surface and not into it, so moving it costs no redraw
// and taking it away brings back the old pixels.
TEST_F(WavViewWindow, TheCursorLeavesNoTraceAndAMoveRepaintsTwoColumns) {
    SnpFile f = EvenSnp(1, 100, 0, 0);
    // Levels that climb from 0 to 59 and start over make neighbouring columns differ, so a column
    // restored from the wrong place would show.
    for (std::size_t k = 0; k < f.Blocks.size(); ++k) f.Blocks[k] = static_cast<std::uint8_t>(k % 60);
    PaintLog view;
    Load(view, f, 120, 60, 0, 1000, 900);
    view.SetFadeInTime(300);   // x 30
    view.SetFadeOutTime(700);  // x 70
    view.ctrlSelect();
    view.SetVisible(true);
    // Paint events need a shown window. Waiting for it and running the events gets the first full
    // paint out of the way before the moves are logged.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();
    const QImage before = view.Picture();
    const int redraws = view.Redraws;

    for (int x = 0; x < 120; ++x) {
        view.regions.clear();
        view.SetPlayCursor(x);
        QApplication::processEvents();
        ASSERT_FALSE(view.regions.empty());
        for (const QRegion& r : view.regions) {
            // A move from x - 1 to x repaints the column left and the column entered, hence at
            // most two columns, starting no further left than x - 1.
            EXPECT_LE(r.boundingRect().width(), 2) << x;
            EXPECT_GE(r.boundingRect().left(), x - 1) << x;
        }
    }
    EXPECT_EQ(view.Redraws, redraws);

    // The cursor over the surface, the colour it covers taken from what was shown.
    for (int x : {5, 40, 100}) {
        view.SetPlayCursor(x);
        EXPECT_EQ(view.CursorUnderColor, At(before, x, 1)) << x;
        const QImage img = view.Picture();
        EXPECT_EQ(RowsOf(img, x, clipcolours::kCursor), 58) << x;
        for (int c : {x - 1, x + 1})
            for (int y = 0; y < 60; ++y) ASSERT_EQ(At(img, c, y), At(before, c, y)) << c << "," << y;
    }
    view.SetPlayCursor(Const_NoValue);
    EXPECT_EQ(view.Picture(), before);
    view.SetPlayCursor(60);
    view.UpdateView();  // a redraw forgets the cursor
    EXPECT_EQ(view.Picture(), before);
}

TEST_F(WavViewWindow, SelectingTwiceRedrawsOnce) {
    WavViewCtrl view;
    Load(view, EvenSnp(1, 50, 3, 3), 100, 40);
    view.ctrlSelect();
    const QImage first = view.Picture();
    view.ctrlSelect();
    EXPECT_EQ(view.Redraws, 1);
    EXPECT_EQ(view.Picture(), first);
    // At a height of 40 a level of 3 gives 3 x 5.2 x 20 / 256 = 1.2, one pixel around row 20, so
    // row 5 shows the background.
    EXPECT_EQ(At(first, 50, 5), clipcolours::kSelectedBack);
    view.ctrlUnSelect();
    EXPECT_EQ(view.Redraws, 2);
    EXPECT_EQ(At(view.Picture(), 50, 5), clipcolours::kPlainBack);
}

TEST_F(WavViewWindow, RefusedOverviewsShowThePlainBackground) {
    struct Case {
        const char* what;
        SnpFile file;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto change) {
        SnpFile f = EvenSnp(1, 60, 40, 40);
        change(f);
        cases.push_back({what, f});
    };
    add("count -1", [](SnpFile& f) { f.CountField = -1; });
    add("count -2", [](SnpFile& f) { f.CountField = -2, f.Blocks.clear(); });
    add("0 ms per block", [](SnpFile& f) { f.MsPerBlock = 0; });
    add("3 channels", [](SnpFile& f) { f.Channels = 3; });
    add("rate 0", [](SnpFile& f) { f.SampleRate = 0; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A view that showed a clip before.
        WavViewCtrl view;
        // The view first gets a valid clip, a fade, a selection and a cursor, so a refused load
        // has to clear what was shown and not merely draw nothing new.
        Load(view, EvenSnp(1, 60, 40, 40), 80, 40);
        view.SetFadeInTime(300);
        view.ctrlSelect();
        view.SetPlayCursor(20);
        view.InitData(Write(c.file), 0.0, 0, 50.0, 1000, 0, 2000);
        view.ctrlUnSelect();
        view.UpdateView();
        const QImage img = view.Picture();
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x) {
                const bool border = x == 0 || y == 0 || x == 79 || y == 39;
                ASSERT_EQ(At(img, x, y), border ? kBlack : clipcolours::kDesignBack) << x << "," << y;
            }
    }
}

// The count in the header does not decide alone: the file holds 10 blocks, so the wave ends with
// column 9, whose 26 pixels each way make 52 rows.
TEST_F(WavViewWindow, ACountLargerThanTheFileDrawsTheBlocksItHolds) {
    SnpFile f = EvenSnp(1, 10, 32, 32);
    f.CountField = 100000;
    WavViewCtrl view;
    Load(view, f, 100, 80);
    view.ctrlSelect();
    const QImage img = view.Picture();
    EXPECT_EQ(RowsOf(img, 9, clipcolours::kWaveLeft), 52);  // block 9, the last held
    EXPECT_EQ(RowsOf(img, 10, clipcolours::kWaveLeft), 1);  // only the centre line
}

// Buttons are numbered 1 left, 2 right and 4 middle, the keys 1 Shift, 2 Ctrl and 4 Alt, and those
// held together are added: Shift with Ctrl is 3. MouseUp comes before Click.
TEST_F(WavViewWindow, MouseEventsCarryButtonShiftAndControlPixels) {
    WavViewCtrl view;
    Load(view, EvenSnp(1, 10, 1, 1), 100, 40);
    std::vector<std::string> log;
    auto record = [&log](const char* name) {
        return [&log, name](int button, int shift, double x, double y) {
            log.push_back(std::string(name) + " " + std::to_string(button) + " " + std::to_string(shift) + " " +
                          std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
        };
    };
    QObject::connect(&view, &WavViewCtrl::MouseDown, record("down"));
    QObject::connect(&view, &WavViewCtrl::MouseMove, record("move"));
    QObject::connect(&view, &WavViewCtrl::MouseUp, record("up"));
    QObject::connect(&view, &WavViewCtrl::Click, [&log] { log.push_back("click"); });
    QObject::connect(&view, &WavViewCtrl::DblClick, [&log] { log.push_back("dblclick"); });
    view.SetVisible(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QTest::mousePress(&view, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(10, 20));
    QTest::mouseRelease(&view, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(10, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"down 2 3 10 20", "up 2 3 10 20", "click"}));

    log.clear();
    // A move has no button of its own, so its number comes from the buttons held: left 1 plus
    // middle 4 is 5.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 5), view.mapToGlobal(QPointF(30, 5)), Qt::NoButton,
                     Qt::LeftButton | Qt::MiddleButton, Qt::AltModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_EQ(log, (std::vector<std::string>{"move 5 4 30 5"}));

    // A release outside the control raises no Click.
    log.clear();
    QTest::mousePress(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 10));
    QTest::mouseRelease(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(150, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"down 4 0 50 10", "up 4 0 150 10"}));

    // A double click: the second press is DblClick, its release no Click.
    log.clear();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    // QTest::mouseDClick delivers just the double-click event to the widget, so the release that
    // ends it is sent separately.
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    EXPECT_EQ(log, (std::vector<std::string>{"down 1 0 40 30", "up 1 0 40 30", "click", "dblclick", "up 1 0 40 30"}));
}

}  // namespace
}  // namespace mvr::test
