// The drum pattern editor, offscreen.
//
// drum_grid_load_ratio: a temporary event file of 1,000 hits loaded into a new
// grid control, its hit boxes made and the control painted, against making
// 1,000 plain labels of the boxes' size in a widget and painting it. Goal 2 or
// less. Medians of several runs.
//
// drum_preview_late_over_floor_ratio: the editor's looping preview of a bar of
// 16 hits at 240 BPM, on the real clock for 20 bars. A hit may sound from the
// first millisecond after its due time; how much later than that it sounds is
// its lateness. Its 99th percentile is set against the machine's own timer
// lateness measured beside it. Goal 2 or less.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/AppPaths_Class.h"
#include "musiccreator/drums/DrumEditorFiles.h"
#include "musiccreator/drums/DrumGridModel.h"
#include "output/GCM_Midi.h"
#include "support/TimerFloor.h"
#include "support/Timing.h"
#include "ui/musiccreator/drums/DrumsEdCtrl.h"
#include "ui/musiccreator/drums/frmDrumsPatEd.h"

namespace {

using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;
constexpr int kHits = 1000;
constexpr int kRuns = 7;

// A temporary event file of kHits hits spread over the bar's rows and steps.
void WriteHits(const std::string& path) {
    mvr::DrumGridModel model;
    for (int i = 0; i < kHits; ++i) model.AddNewEvent((i % 16) * 19, i % 6, 1 + (i / 16) % 6);
    if (!model.SaveData(path)) {
        std::fprintf(stderr, "drum_grid_load: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

double LoadGridMs(const std::string& path) {
    QWidget host;
    host.resize(400, 200);
    host.show();
    QApplication::processEvents();
    const auto start = Clock::now();
    auto* grid = new mvr::DrumsEdCtrl(&host);
    grid->setGeometry(8, 28, mvr::kDrumGridWidth, mvr::kDrumGridHeight);
    grid->show();
    if (!grid->LoadData(path) || grid->Model().TotalEvents != kHits) {
        std::fprintf(stderr, "drum_grid_load: the grid did not load the hits\n");
        std::exit(1);
    }
    const QImage painted = host.grab().toImage();
    const double ms = Ms(Clock::now() - start);
    if (painted.isNull()) std::exit(1);
    return ms;
}

double PlainLabelsMs() {
    QWidget host;
    host.resize(400, 200);
    host.show();
    QApplication::processEvents();
    const auto start = Clock::now();
    auto* area = new QWidget(&host);
    area->setGeometry(8, 28, mvr::kDrumGridWidth, mvr::kDrumGridHeight);
    area->show();  // as the grid is when it loads
    for (int i = 0; i < kHits; ++i) {
        auto* label = new QLabel(area);
        label->setGeometry((i % 16) * 19, 20 + ((i / 16) % 6) * 20, 21, 15);
        label->setAutoFillBackground(true);
        label->setText(i % 6 == 0 ? QString() : QStringLiteral("o%1").arg(i % 6));
        label->show();
    }
    const QImage painted = host.grab().toImage();
    const double ms = Ms(Clock::now() - start);
    if (painted.isNull()) std::exit(1);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace mvr;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    char folderName[] = "/tmp/melvora-drum-bench-XXXXXX";
    if (::mkdtemp(folderName) == nullptr) return 1;
    const std::string folder = folderName;

    // The grid's load against plain labels.
    const std::string hits = folder + "/hits";
    WriteHits(hits);
    std::vector<double> grid, plain;
    for (int r = 0; r < kRuns; ++r) {
        grid.push_back(LoadGridMs(hits));
        plain.push_back(PlainLabelsMs());
    }
    const double gridMs = Median(grid), plainMs = Median(plain);
    std::printf("drum_grid_load: %.2f ms\n", gridMs);
    std::printf("drum_grid_plain_labels: %.2f ms\n", plainMs);
    std::printf("drum_grid_load_ratio: %.2f (goal <= 2)\n", gridMs / plainMs);

    // The preview on the real clock.
    AppPaths().Clear();
    const std::string paths = folder + "/paths.cfg";
    if (FILE* f = std::fopen(paths.c_str(), "w")) {
        std::fprintf(f, "temp = %s\npatterns = %s\n", folder.c_str(), folder.c_str());
        std::fclose(f);
    }
    if (!AppPaths().LoadPaths(paths, true)) return 1;
    std::vector<double> lateMs;
    lateMs.reserve(16 * 64);
    frmDrumsPatEd* editor = nullptr;
    std::int32_t next = 0;  // the hit of the bar that sounds next
    // The editor on the machine's own clock, as the program runs it.
    editor = new frmDrumsPatEd(nullptr, {}, [&](std::int32_t, std::int32_t, std::int32_t) {
        const auto at = Clock::now();
        const float due = static_cast<float>(next) / 16.0f * editor->Logic().BarMs();
        const double playable = static_cast<double>(editor->Logic().BarStartMs() + std::lround(due) + 1);
        lateMs.push_back(std::max(0.0, Ms(at.time_since_epoch()) - playable));
        next = (next + 1) % 16;
    });
    editor->show();
    QApplication::processEvents();
    editor->InitNewFile();
    for (int step = 0; step < 16; ++step) editor->Grid()->Model().AddNewEvent(step * 19, 0, 1 + step % 6);
    editor->Grid()->Refresh();
    constexpr int kBars = 20;
    mvr::bench::TimerFloorProbe floor;
    // The tempo box as the user types it.
    editor->findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QStringLiteral("240"));
    editor->Play();
    QTimer::singleShot(kBars * 1000, &app, [&] {
        editor->Stop();
        app.quit();
    });
    app.exec();
    floor.Stop();
    const double lateP99 = mvr::bench::Percentile(lateMs, 99);
    const double floorP99 = mvr::bench::Percentile(floor.LateMs(), 99);
    std::printf("drum_preview_hits: %zu\n", lateMs.size());
    std::printf("drum_preview_late_p99: %.3f ms\n", lateP99);
    std::printf("drum_preview_timer_floor_p99: %.3f ms\n", floorP99);
    std::printf("drum_preview_late_over_floor_ratio: %.2f (goal <= 2)\n", lateP99 / std::max(floorP99, 0.001));
    delete editor;
    std::filesystem::remove_all(folder);
    return lateMs.size() >= static_cast<std::size_t>(16 * (kBars - 1)) ? 0 : 1;
}
