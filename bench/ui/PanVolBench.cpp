// The volume curve editor of a 10,000-point curve, with a channel of 100,000
// notes drawn behind it, viewed mid-song at 100 %: each pass redraws the view
// (UpdateView: notes, bar lines, handles and segments) and paints it into a
// 1,280 x 169 offscreen image, against a plain QPainter fill of the same image
// in the same run. The goal is a ratio of 20 or less.
// Prints the median of several runs of each, and their ratio.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PanVol_Class.h"
#include "project/ProjectState.h"
#include "support/Timing.h"
#include "ui/editors/automation/PanVolCtrl.h"

namespace {

using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;
constexpr int kPoints = 10000;
constexpr int kNotes = 100000;
constexpr int kPasses = 200;
constexpr int kRuns = 7;

}  // namespace

int main(int argc, char** argv) {
    using namespace mvr;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ResetModelGlobals();
    ShowBars = true;
    SongEndTime = 40000.0;  // a note every 0.4 beat, a point every 4 beats

    ChannelClass cc;
    for (int i = 0; i < kNotes; ++i) {
        const NoteData n{static_cast<std::uint8_t>(36 + i % 48), 100, 0.5};
        cc.AddNewEvent(EventType_Note, i * 0.4, &n, true);
    }
    PanVol_Class curve;
    for (int i = 1; i <= kPoints; ++i) curve.Add_Point(i * 4.0 - 1.0, i % 128);

    PanVolEditorModel m;
    m.pv = &curve;
    m.SetControlColors(0);
    m.LoadData_From_Class();
    m.Resize(1280);
    m.CC = &cc;
    m.ShowCC = true;
    m.HScroll_Change(static_cast<std::int32_t>(SongEndTime / 2 * 14));
    m.UpdateView();
    if (m.HandlePoints.size() < 10 || m.LastPointIndex != kPoints + 1) {
        std::fprintf(stderr, "panvol_redraw: the view shows %zu handles of %d points\n", m.HandlePoints.size(),
                     m.LastPointIndex + 1);
        return 1;
    }
    QImage image(1280, PanVolEditorModel::kControlHeight, QImage::Format_ARGB32_Premultiplied);

    const auto redraw = [&] {
        m.UpdateView();
        QPainter p(&image);
        PaintPanVol(p, m);
    };
    const auto fill = [&] {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(208, 210, 223));
    };

    std::vector<double> redrawMs, fillMs;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = Clock::now();
        for (int i = 0; i < kPasses; ++i) redraw();
        redrawMs.push_back(Ms(Clock::now() - t0));
        t0 = Clock::now();
        for (int i = 0; i < kPasses; ++i) fill();
        fillMs.push_back(Ms(Clock::now() - t0));
    }
    const double a = Median(redrawMs), b = Median(fillMs);
    std::printf("panvol_redraw_ms: %.3f ms\n", a);
    std::printf("panvol_fill_ms: %.3f ms\n", b);
    std::printf("panvol_redraw_over_fill_ratio: %.2f x\n", b > 0 ? a / b : 0.0);
    return 0;
}
