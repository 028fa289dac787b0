// The real video: a small file ffmpeg makes at test time (320 x 240, six
// seconds, one plain colour a second, a 440 Hz tone), played offscreen through
// the platform's video layer and the program's rules over it.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/RunAndRead.h"
#include "support/TempDir.h"
#include "ColourVideo.h"
#include "tools/lumetra/PlatformMovie.h"

namespace mvr::test::lumwin {
namespace {

using namespace mvr::lumetra;

bool NearColour(std::uint32_t got, std::uint32_t want) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((got >> shift) & 0xFF);
        const int b = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(a - b) > 40) return false;
    }
    return true;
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
}

TEST(LumetraVideoLayer, PlaysOnItsClockAndTheEndStopsIt) {
    Holder holder(320, 240);
    PlatformMovie movie;
    ASSERT_TRUE(movie.OpenMedia(ColourVideo(), &holder.widget, false, false));
    movie.SeekMedia(5.0);
    movie.PlayMedia();
    EXPECT_TRUE(movie.MediaPlaying());
    // The position runs between the backend's steps: two reads a little apart differ.
    RunEvents(150);
    const double a = movie.GetMediaPosition();
    RunEvents(30);
    const double b = movie.GetMediaPosition();
    EXPECT_GT(b, a);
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
