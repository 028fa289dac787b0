// The real video: a small file ffmpeg makes at test time (320 x 240, six
// seconds, one plain colour a second, a 440 Hz tone), played offscreen through
// the platform's video layer and the program's rules over it.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/RunAndRead.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"
#include "ColourVideo.h"
#include "platform/video/FrameImage.h"
#include "tools/lumetra/PlatformMovie.h"

namespace mvr::test::lumwin {
namespace {

using namespace mvr::lumetra;

bool NearColour(std::uint32_t got, std::uint32_t want, int within = 40) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((got >> shift) & 0xFF);
        const int b = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(a - b) > within) return false;
    }
    return true;
}

// A 4 x 2 frame in a YUV layout: its left half one colour, its right half
// another, each given as (Y, Cb, Cr).
struct Yuv {
    int Y, Cb, Cr;
};

QVideoFrame YuvFrame(QVideoFrameFormat::PixelFormat pixels, Yuv left, Yuv right,
                     QVideoFrameFormat::ColorRange range = QVideoFrameFormat::ColorRange_Video,
                     QVideoFrameFormat::ColorSpace space = QVideoFrameFormat::ColorSpace_Undefined) {
    QVideoFrameFormat format(QSize(4, 2), pixels);
    format.setColorRange(range);
    format.setColorSpace(space);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) frame.bits(0)[y * frame.bytesPerLine(0) + x] = static_cast<uchar>(x < 2 ? left.Y : right.Y);
    const auto chroma = [&](int plane, int offset, int step, int rows, bool cb) {
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < 2; ++c) {
                const Yuv& v = c == 0 ? left : right;
                frame.bits(plane)[row * frame.bytesPerLine(plane) + c * step + offset] = static_cast<uchar>(cb ? v.Cb : v.Cr);
            }
    };
    switch (pixels) {
    case QVideoFrameFormat::Format_YUV420P: chroma(1, 0, 1, 1, true), chroma(2, 0, 1, 1, false); break;
    case QVideoFrameFormat::Format_YV12: chroma(2, 0, 1, 1, true), chroma(1, 0, 1, 1, false); break;
    case QVideoFrameFormat::Format_YUV422P: chroma(1, 0, 1, 2, true), chroma(2, 0, 1, 2, false); break;
    case QVideoFrameFormat::Format_NV12: chroma(1, 0, 2, 1, true), chroma(1, 1, 2, 1, false); break;
    case QVideoFrameFormat::Format_NV21: chroma(1, 1, 2, 1, true), chroma(1, 0, 2, 1, false); break;
    default: break;
    }
    frame.unmap();
    return frame;
}

TEST(LumetraVideoFrames, EveryYuvLayoutAndRangeGivesTheColoursOfItsMatrix) {
    // Studio-range BT.601 red and blue, full-range red and white, and BT.709's red
    // (whose BT.601 reading would be orange), each beside black or white.
    const Yuv red601{81, 90, 240}, blue601{41, 240, 110}, black{16, 128, 128}, white{235, 128, 128};
    struct Case {
        QVideoFrameFormat::PixelFormat pixels;
        Yuv left, right;
        QVideoFrameFormat::ColorRange range;
        QVideoFrameFormat::ColorSpace space;
        std::uint32_t wantLeft, wantRight;
    };
    const auto video = QVideoFrameFormat::ColorRange_Video;
    const auto none = QVideoFrameFormat::ColorSpace_Undefined;
    const Case cases[] = {
        {QVideoFrameFormat::Format_YUV420P, red601, blue601, video, none, 0xFF0000, 0x0000FF},
        {QVideoFrameFormat::Format_YV12, red601, blue601, video, none, 0xFF0000, 0x0000FF},
        {QVideoFrameFormat::Format_YUV422P, blue601, red601, video, none, 0x0000FF, 0xFF0000},
        {QVideoFrameFormat::Format_NV12, red601, black, video, none, 0xFF0000, 0x000000},
        {QVideoFrameFormat::Format_NV21, white, red601, video, none, 0xFFFFFF, 0xFF0000},
        {QVideoFrameFormat::Format_YUV420P, {76, 85, 255}, {255, 128, 128}, QVideoFrameFormat::ColorRange_Full,
         QVideoFrameFormat::ColorSpace_BT601, 0xFF0000, 0xFFFFFF},
        {QVideoFrameFormat::Format_YUV420P, {63, 102, 240}, black, video, QVideoFrameFormat::ColorSpace_BT709, 0xFF0000,
         0x000000},
    };
    for (const Case& c : cases) {
        const QImage image = video::FrameImage(YuvFrame(c.pixels, c.left, c.right, c.range, c.space));
        ASSERT_EQ(image.size(), QSize(4, 2)) << c.pixels;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const auto got = static_cast<std::uint32_t>(image.pixel(x, y) & 0xFFFFFF);
                const std::uint32_t want = x < 2 ? c.wantLeft : c.wantRight;
                EXPECT_TRUE(NearColour(got, want, 3)) << c.pixels << " at " << x << "," << y << ": " << std::hex << got;
            }
    }
    // A packed RGB frame is copied as it is; an empty frame gives nothing.
    QVideoFrame rgb(QVideoFrameFormat(QSize(2, 1), QVideoFrameFormat::Format_BGRA8888));
    ASSERT_TRUE(rgb.map(QVideoFrame::WriteOnly));
    const uchar bgra[8] = {0x30, 0x20, 0x10, 0xFF, 0x01, 0x02, 0x03, 0xFF};
    for (int i = 0; i < 8; ++i) rgb.bits(0)[i] = bgra[i];
    rgb.unmap();
    const QImage copied = video::FrameImage(rgb);
    ASSERT_EQ(copied.size(), QSize(2, 1));
    EXPECT_EQ(copied.pixel(0, 0) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(copied.pixel(1, 0) & 0xFFFFFF, 0x030201u);
    EXPECT_TRUE(video::FrameImage(QVideoFrame()).isNull());
}

// Lets a playing video run, noticing its end by the poll, for 5 seconds at most.
void PlayToTheEnd(PlatformMovie& movie) {
    QElapsedTimer waited;
    waited.start();
    while (movie.MediaPlaying() && waited.elapsed() < 5000) {
        RunEvents(10);
        movie.PollMediaEnd();
    }
}

struct Holder {
    Holder(int w, int h) {
        widget.resize(w, h);
        widget.show();
    }
    VideoHolderWidget widget;
};

TEST(LumetraVideoLayer, OpensSeeksWhilePausedAndHoldsThePause) {
    Holder holder(640, 480);
    PlatformMovie movie;
    ASSERT_TRUE(movie.OpenMedia(ColourVideo(), &holder.widget, false, false));
    EXPECT_DOUBLE_EQ(movie.GetMediaDuration(), 6.00);
    EXPECT_EQ(movie.NativeWidth(), 320);
    EXPECT_EQ(movie.NativeHeight(), 240);
    EXPECT_FALSE(movie.MediaPlaying());

    // Every seek while paused shows its own second, not only the first.
    for (int second : {1, 4, 2, 5, 3}) {
        movie.SeekMedia(second + 0.5);
        EXPECT_NEAR(movie.Playback().FrameTimeSeconds(), second + 0.5, 0.1) << "second " << second;
        const auto pixel = movie.Playback().FramePixel(160, 120);
        ASSERT_TRUE(pixel.has_value()) << "second " << second;
        EXPECT_TRUE(NearColour(*pixel, kSecondColours[second]))
            << "second " << second << " shows " << std::hex << *pixel;
        EXPECT_NEAR(movie.GetMediaPosition(), second + 0.5, 0.01);
    }

    // A paused video holds its position.
    RunEvents(300);
    EXPECT_NEAR(movie.GetMediaPosition(), 3.5, 0.01);
    EXPECT_FALSE(movie.MediaPlaying());

    // Seeks into the last frame's span (after its start: the backend meets its
    // end there) and back: the end moves neither the position, nor the frame shown
    // after the seek back, nor the play that follows, which goes on from there.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        movie.SeekMedia(5.95);
        EXPECT_NEAR(movie.GetMediaPosition(), 5.95, 0.01);
        movie.SeekMedia(1.5);
        RunEvents(100);
        EXPECT_NEAR(movie.GetMediaPosition(), 1.5, 0.01);
        EXPECT_NEAR(movie.Playback().FrameTimeSeconds(), 1.5, 0.1);
        EXPECT_FALSE(movie.Playback().AtEnd());
    }
    QElapsedTimer played;
    played.start();
    movie.PlayMedia();
    RunEvents(200);
    movie.PollMediaEnd();
    EXPECT_TRUE(movie.MediaPlaying());
    const double seconds = static_cast<double>(played.elapsed()) / 1000.0;
    EXPECT_GT(movie.GetMediaPosition(), 1.5);
    EXPECT_LT(movie.GetMediaPosition(), 1.5 + seconds + 0.2) << "after " << seconds << " s of play";
    movie.PauseMedia();
}

TEST(LumetraVideoLayer, PlaysOnItsClockAndTheEndStopsIt) {
    Holder holder(320, 240);
    PlatformMovie movie;
    ASSERT_TRUE(movie.OpenMedia(ColourVideo(), &holder.widget, false, false));
    movie.SeekMedia(5.0);
    movie.PlayMedia();
    EXPECT_TRUE(movie.MediaPlaying());
    // The position runs between the backend's steps: two reads a little apart differ. Under
    // ThreadSanitizer on a busy machine the frames the window converts meanwhile can hold the test back
    // past the video's last second: there the two reads are compared only while it still plays.
    RunEvents(150);
    const double a = movie.GetMediaPosition();
    RunEvents(30);
    const double b = movie.GetMediaPosition();
    if (!kUnderThreadSanitizer || a < movie.GetMediaDuration()) EXPECT_GT(b, a);
    EXPECT_GE(a, 5.0);

    PlayToTheEnd(movie);
    EXPECT_FALSE(movie.MediaPlaying());
    EXPECT_DOUBLE_EQ(movie.GetMediaPosition(), 6.0);
    // The video's last second is shown at the end.
    const auto pixel = movie.Playback().FramePixel(160, 120);
    ASSERT_TRUE(pixel.has_value());
    EXPECT_TRUE(NearColour(*pixel, kSecondColours[5]));

    // Playing from the end starts it again from 0.
    movie.PlayMedia();
    RunEvents(50);
    EXPECT_LT(movie.GetMediaPosition(), 1.0);
    movie.PauseMedia();
}

TEST(LumetraVideoLayer, AFileThatCannotBePlayedKeepsTheFormerDuration) {
    TempDir dir;
    const std::string junk = dir.Write("junk.mp4", std::string(4096, 'x'));
    PlatformMovie movie;
    movie.SetMediaVolume(-2000);  // nothing open: nothing happens
    ASSERT_TRUE(movie.OpenMedia(ColourVideo(), nullptr, false, false));
    EXPECT_FALSE(movie.OpenMedia(junk, nullptr, false, false));
    EXPECT_FALSE(movie.OpenMedia(dir / "missing.mp4", nullptr, false, false));
    EXPECT_DOUBLE_EQ(movie.GetMediaDuration(), 6.00);
    EXPECT_FALSE(movie.MediaPlaying());
}

// A user who opened a video that is gone, or one that cannot be played, then
// opens a good one: it opens and its frames come as it plays.
TEST(LumetraVideoLayer, AVideoOpenedAfterOneThatFailedPlays) {
    TempDir dir;
    const std::string junk = dir.Write("junk.mp4", std::string(4096, 'x'));
    Holder holder(320, 240);
    PlatformMovie movie;
    for (const std::string& bad : {dir / "missing.mp4", junk}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(movie.OpenMedia(bad, &holder.widget, false, false));
        ASSERT_TRUE(movie.OpenMedia(ColourVideo(), &holder.widget, false, false));
        EXPECT_DOUBLE_EQ(movie.GetMediaDuration(), 6.00);
        movie.SeekMedia(1.5);
        const double first = movie.Playback().FrameTimeSeconds();
        EXPECT_NEAR(first, 1.5, 0.1);
        movie.PlayMedia();
        QElapsedTimer waited;
        waited.start();
        while (movie.Playback().FrameTimeSeconds() < first + 1.0 && waited.elapsed() < 5000) RunEvents(20);
        EXPECT_GE(movie.Playback().FrameTimeSeconds(), first + 1.0) << "the frames did not advance";
        const auto pixel = movie.Playback().FramePixel(160, 120);
        ASSERT_TRUE(pixel.has_value());
        EXPECT_FALSE(NearColour(*pixel, kSecondColours[1]));
        movie.PauseMedia();
    }
}

TEST(LumetraVideoLayer, TheVideoWindowIsFittedIntoItsHolder) {
    struct Case {
        int holderW, holderH;
        QRect window;
    };
    // The 320 x 240 video at its own size, scaled to a wide holder, and to a
    // narrow one (112.5 to the even 112; 93.75 to 94).
    const Case cases[] = {{640, 480, {160, 120, 320, 240}}, {400, 150, {100, 0, 200, 150}},
                          {150, 300, {0, 94, 150, 112}}};
    for (const Case& c : cases) {
        Holder holder(c.holderW, c.holderH);
        PlatformMovie movie;
        ASSERT_TRUE(movie.OpenMedia(ColourVideo(), &holder.widget, false, false));
        ASSERT_NE(movie.VideoWindow(), nullptr);
        EXPECT_EQ(movie.VideoWindow()->parentWidget(), &holder.widget);
        EXPECT_EQ(movie.VideoWindow()->geometry(), c.window) << c.holderW << " x " << c.holderH;
    }
    // A holder with no room leaves the window where it was; closing hides and detaches it.
    Holder holder(640, 480);
    PlatformMovie movie;
    ASSERT_TRUE(movie.OpenMedia(ColourVideo(), &holder.widget, false, false));
    QWidget* window = movie.VideoWindow();
    holder.widget.resize(0, 0);
    movie.FitVideoWindow(&holder.widget);
    EXPECT_EQ(window->geometry(), QRect(160, 120, 320, 240));
    movie.CloseMedia();
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_FALSE(window->isVisible());
}

TEST(LumetraVideoLayer, AFileWithoutPicturePlaysAndPlacesNoWindow) {
    TempDir dir;
    const std::string tone = dir / "tone.m4a";
    int status = -1;
    RunAndRead("ffmpeg -hide_banner -loglevel error -y -f lavfi -i sine=frequency=440:duration=1 -c:a aac " + tone +
                   " 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    Holder holder(640, 480);
    PlatformMovie movie;
    ASSERT_TRUE(movie.OpenMedia(tone, &holder.widget, false, false));
    EXPECT_EQ(movie.NativeWidth(), 0);
    EXPECT_EQ(movie.VideoWindow(), nullptr);
    movie.FitVideoWindow(&holder.widget);  // nothing to place, nothing divided by 0
    EXPECT_NEAR(movie.GetMediaDuration(), 1.0, 0.05);
    movie.PlayMedia();
    PlayToTheEnd(movie);
    EXPECT_FALSE(movie.MediaPlaying());
    EXPECT_DOUBLE_EQ(movie.GetMediaPosition(), movie.GetMediaDuration());
}

TEST(LumetraVideoLayer, TheVolumeIsTenToTheHundredthsOfADecibelOverTwoThousand) {
    struct Case {
        std::int32_t volume;
        double linear;
    };
    for (const Case& c : {Case{0, 1.0}, Case{-2000, 0.1}, Case{-4000, 0.01}, Case{-10000, 0.0}, Case{-12000, 0.0}}) {
        EXPECT_NEAR(LinearVolume(c.volume), c.linear, 1e-12) << c.volume;
    }
}

}  // namespace
}  // namespace mvr::test::lumwin

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    mvr::video::PrepareVideoBackend();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
