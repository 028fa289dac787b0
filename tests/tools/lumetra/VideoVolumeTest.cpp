// The video's volume heard through a private sound server: full, a tenth of
// the tone's RMS at -20 dB, and silence at -10000. A program of its own: the
// server must be up before the first audio device is looked for.

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

#include "ColourVideo.h"
#include "support/PrivatePulseServer.h"
#include "tools/lumetra/PlatformMovie.h"

namespace mvr::test::lumwin {
namespace {

using namespace mvr::lumetra;

std::unique_ptr<PrivatePulseServer> gPulse;

// The RMS of what was heard, over its loud part less a tenth of a second at
// each end; 0 when nothing rose above the noise. The median of 50 ms windows,
// so that a gap a loaded machine leaves in the sound does not lower it.
double HeardRms(const std::vector<std::int16_t>& stereo) {
    std::size_t first = stereo.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < stereo.size(); ++i) {
        if (std::abs(stereo[i]) > 20) {
            first = std::min(first, i);
            last = i;
        }
    }
    const std::size_t margin = PrivatePulseServer::kRate / 10 * 2;
    if (first >= last || last - first < 3 * margin) return 0;
    const std::size_t window = margin / 2;
    std::vector<double> windows;
    for (std::size_t at = first + margin; at + window <= last - margin; at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i) sum += double(stereo[i]) * stereo[i];
        windows.push_back(std::sqrt(sum / double(window)));
    }
    if (windows.empty()) return 0;
    std::nth_element(windows.begin(), windows.begin() + windows.size() / 2, windows.end());
    return windows[windows.size() / 2];
}

// Plays a second of the tone at a volume and returns what the sink heard.
std::vector<std::int16_t> Hear(PlatformMovie& movie, std::int32_t volume) {
    movie.SetMediaVolume(volume);
    movie.SeekMedia(1.0);
    EXPECT_TRUE(gPulse->StartRecording());
    movie.PlayMedia();
    RunEvents(1000);
    movie.PauseMedia();
    RunEvents(200);
    return gPulse->StopRecording();
}

TEST(LumetraVideoVolume, HundredthsOfADecibelAreHeard) {
    if (!gPulse) GTEST_SKIP() << "pulseaudio is not installed";
    ASSERT_TRUE(gPulse->Running());
    PlatformMovie movie;
    ASSERT_TRUE(movie.Playback().HasAudioOutput());
    ASSERT_TRUE(movie.OpenMedia(ColourVideo(), nullptr, false, false));

    const double full = HeardRms(Hear(movie, 0));
    ASSERT_GT(full, 500) << "the tone was not heard";
    const double tenth = HeardRms(Hear(movie, -2000));
    ASSERT_GT(tenth, 0);
    EXPECT_NEAR(20 * std::log10(tenth / full), -20.0, 1.0) << tenth << " against " << full;
    // The sink's monitor carries its silence too: the second was recorded, and nothing in it is heard.
    const std::vector<std::int16_t> silent = Hear(movie, -10000);
    ASSERT_GE(silent.size(), std::size_t{PrivatePulseServer::kRate} * 2 * 8 / 10) << "nothing was recorded";
    for (std::int16_t s : silent) ASSERT_LE(std::abs(s), 20);
}

}  // namespace
}  // namespace mvr::test::lumwin

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (mvr::test::PrivatePulseServer::Available())
        mvr::test::lumwin::gPulse = std::make_unique<mvr::test::PrivatePulseServer>();
    mvr::video::PrepareVideoBackend();
    int status = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    mvr::test::lumwin::gPulse.reset();
    return status;
}
