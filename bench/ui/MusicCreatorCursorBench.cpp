// The Music Creator window's play cursor (frmMusicCreator, shown offscreen):
// mc_cursor_step_ratio: 10,000 UpdatePlayPos steps across the view over 5 lanes
//   holding 40 part boxes, against a plain loop that moves the same cursor
//   widgets to the same places. Goal: 1.5 or less.
//
// Prints the median of several runs of each, and their ratio.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "musiccreator/engine/MusicCreatorSong.h"
#include "support/McLanes.h"
#include "support/Timing.h"
#include "ui/musiccreator/frmMusicCreator.h"

namespace {

using namespace mvr;
using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;

constexpr int kLanes = bench::kMcLanes;
constexpr int kBoxesPerLane = 8;
constexpr int kSteps = 10000;
constexpr int kRuns = 7;

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    bench::AddMcLanes();
    frmMusicCreator window(nullptr, 96.0, 96.0);
    window.show();
    QApplication::processEvents();
    window.Update_View();
    const std::vector<QWidget*>& segments = window.PosShapes();
    QWidget* top = window.Ruler()->findChild<QWidget*>("TopPosShape");
    if (segments.size() != kLanes + 1 || !top) {
        std::fprintf(stderr, "the window shows %zu cursor segments\n", segments.size());
        return 1;
    }
    // 40 boxes: 8 a lane, 2 beats long with 2 free beats between them.
    const std::int32_t ppb = window.PixelsPerBeat();
    std::vector<arranger::BoxSpan> boxes;
    for (std::size_t lane = 0; lane + 1 < segments.size(); ++lane)
        for (int k = 0; k < kBoxesPerLane; ++k) boxes.push_back({segments[lane]->y() + 4, k * 4 * ppb, 2 * ppb});
    window.ShownBoxes = [&boxes] { return boxes; };
    const std::int32_t width = window.Viewport()->width();
    const double beats = static_cast<double>(width) / ppb;
    const auto beatOf = [beats](int s) { return (s % 1000) * beats / 1000.0; };

    std::vector<double> steps, plain;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = Clock::now();
        for (int s = 0; s < kSteps; ++s) window.UpdatePlayPos(beatOf(s), false);
        steps.push_back(Ms(Clock::now() - t0));
        QApplication::processEvents();

        // The same widgets moved to the same places, with nothing decided.
        t0 = Clock::now();
        for (int s = 0; s < kSteps; ++s) {
            const int x = static_cast<int>(beatOf(s) * ppb + 0.5);
            top->move(x, 0);
            top->lower();
            top->show();
            for (QWidget* p : segments) {
                p->move(x, p->y());
                p->raise();
                p->show();
            }
        }
        plain.push_back(Ms(Clock::now() - t0));
        QApplication::processEvents();
    }
    const double a = Median(steps), b = Median(plain);
    std::printf("mc_cursor_steps_ms: %.3f ms\n", a);
    std::printf("mc_cursor_plain_moves_ms: %.3f ms\n", b);
    std::printf("mc_cursor_step_ratio: %.3f x\n", a / b);
    return 0;
}
