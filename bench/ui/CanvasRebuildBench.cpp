// The arranger's canvas rebuild (View_UpdateEvents) over a 300-bar, 5-lane,
// 1,500-event arrangement at 50 scroll positions, against as many rebuilds of
// an 8-bar arrangement whose view shows as many boxes (40). Only the events
// that overlap the canvas get a proxy and a box, so the cost follows the
// visible part and not the song's length: the goal is 1.2 or less. Plain part
// boxes on an offscreen canvas laid out as the window's: 10,000 pixels wide in a
// frame the width of the view, which cuts it off; prints the median of several
// runs and the ratio.

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "musiccreator/engine/MusicCreatorSong.h"
#include "support/Timing.h"
#include "ui/musiccreator/window/MCCanvasHost.h"
#include "ui/musiccreator/window/MCTestPartBox.h"

namespace {

using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;

constexpr int kLanes = 5;
constexpr int kPixelsPerBeat = 24;
constexpr int kViewBars = 8;
constexpr int kPositions = 50;
constexpr int kRuns = 15;

// One event of 3.5 beats per lane and bar, bars 0..Bars-1.
void Arrange(int Bars) {
    using namespace mvr;
    ResetMusicCreatorSong();
    MCSong.Channels.assign(kLanes, MCChannelData{});
    for (int l = 0; l < kLanes; ++l) {
        MCChannelData& c = MCSong.Channels[static_cast<std::size_t>(l)];
        c.Used = -1;
        c.TrackID = static_cast<std::int16_t>(l);
        c.Style = static_cast<std::uint8_t>(l);
        c.DisplayOrder = static_cast<std::uint8_t>(l);
    }
    MCSong.Events.assign(static_cast<std::size_t>(Bars * kLanes), MCData{});
    std::int32_t id = 0;
    for (int b = 0; b < Bars; ++b)
        for (int l = 0; l < kLanes; ++l) {
            MCData& e = MCSong.Events[static_cast<std::size_t>(b * kLanes + l)];
            e.Used = -1;
            e.TrackID = static_cast<std::int16_t>(l);
            e.StartTime = 4.0f * static_cast<float>(b);
            e.Length = 3.5f;
            e.ID = id++;
            e.CtrlData[2] = 255;
        }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace mvr;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    MCPartBoxes() = [](std::int32_t, QWidget* parent) -> MCPartBox* { return new MCTestPartBox(parent); };
    QWidget view;
    view.resize(kViewBars * 4 * kPixelsPerBeat, 700);
    auto* canvas = new QWidget(&view);
    canvas->setGeometry(0, 0, 10000, 10000);
    view.show();
    QApplication::processEvents();
    MCTimeScale scale{kPixelsPerBeat, 0};
    MCCanvasHost host(canvas, [&] { return scale; });
    const int shown = kViewBars * kLanes;

    // The long song's scroll positions: bar starts spread over bars 0..292.
    std::vector<int> starts;
    for (int k = 0; k < kPositions; ++k) starts.push_back(4 * (k * (300 - kViewBars) / (kPositions - 1)));

    // The two songs in turn, each run timing 50 rebuilds of each.
    Arrange(300);
    MusicCreatorSong longSong = MCSong;
    Arrange(kViewBars);
    MusicCreatorSong shortSong = MCSong;
    const auto pass = [&](MusicCreatorSong& song, bool scroll) {
        std::swap(MCSong, song);
        host.View_UpdateTrackLayout();
        scale.ViewStartBeat = 0;
        host.View_UpdateEvents();  // warmed: the boxes exist
        const auto t0 = Clock::now();
        for (int start : starts) {
            if (scroll) scale.ViewStartBeat = start;
            host.View_UpdateEvents();
            if (host.EventBoxesLast + 1 != shown) {
                std::fprintf(stderr, "mc_canvas_rebuild: %d boxes at beat %d\n", host.EventBoxesLast + 1, start);
                std::exit(1);
            }
        }
        const double ms = Ms(Clock::now() - t0);
        std::swap(MCSong, song);
        return ms;
    };
    std::vector<double> longMs, shortMs;
    for (int run = 0; run < kRuns; ++run) {
        longMs.push_back(pass(longSong, true));
        shortMs.push_back(pass(shortSong, false));
    }
    const double l = Median(longMs);
    const double s = Median(shortMs);
    std::printf("mc_canvas_rebuild_long: %.3f ms\n", l);
    std::printf("mc_canvas_rebuild_short: %.3f ms\n", s);
    std::printf("mc_canvas_rebuild_ratio: %.2f x\n", l / s);
    MCPartBoxes() = nullptr;
    return 0;
}
