// The Music Creator part boxes, offscreen.
//
// mc_worker_pass_ratio: 1,500 settings blocks (300 per kind, each asking for a
// recompute) passed through the arranger's hidden worker boxes, as the engine
// passes them (MCCanvasHost::PassThroughPartEditor with the real boxes), against
// the same blocks through the kinds' plain logic called directly. The workers
// are hidden and paint nothing, so they should cost little more than their
// logic. Both passes must give the same blocks. Goal 3 or less.
//
// mc_box_paint_ratio: 50 boxes (10 per kind, varied settings and looks, laid
// out on a sheet as on a canvas) painted into one image right after each was
// shown anew with other settings (LoadData and UpdateView, as a canvas rebuild
// or scroll does), against filling the same 50 rectangles and drawing one
// caption in each into the same image. The sheet paints its boxes in one pass,
// as the canvas does on the screen: a render call per box would add Qt's walk
// over the window's children to every box, a cost no screen update pays. Goal 5 or less. mc_box_paint_repaint_ratio is the
// same paint again with nothing changed, as a canvas repaint over the boxes.
//
// Medians of several runs; the per-kind worker ratios are printed too, to show
// where a worker's extra cost lies.

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "McBoxBlocks.h"
#include "base/DesignStore.h"
#include "support/Timing.h"
#include "ui/controls/ControlSupport.h"
#include "ui/musiccreator/parts/PartBoxWidget.h"
#include "ui/musiccreator/window/MCCanvasHost.h"

namespace {

using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;

using mvr::bench::kPartKinds;
constexpr int kKinds = kPartKinds;
using Block = mvr::PartBlock;
constexpr int kBlocksPerKind = 300;
constexpr int kBoxesPerKind = 10;
constexpr int kPassRuns = 15;
constexpr int kPaintRuns = 31;
const std::array<const char*, kKinds> kKindNames = {"drums", "clean", "dist", "bass", "piano"};

// --- mc_worker_pass_ratio -------------------------------------------------------------

struct PassTimes {
    std::array<std::vector<double>, kKinds> worker, logic;
};

void RunPasses(mvr::MCCanvasHost& Host, const std::array<std::vector<Block>, kKinds>& Blocks, PassTimes& Times) {
    mvr::bench::PlainPartLogic logic;
    for (int run = 0; run < kPassRuns; ++run) {
        for (int k = 0; k < kKinds; ++k) {
            std::vector<Block> viaWorker = Blocks[k];
            std::vector<Block> viaLogic = Blocks[k];
            auto t0 = Clock::now();
            for (Block& b : viaWorker) {
                Host.Set_Safe_MCCtrlInternalData_EventI();
                Host.PassThroughPartEditor(k, b.data());
            }
            Times.worker[k].push_back(Ms(Clock::now() - t0));
            t0 = Clock::now();
            for (Block& b : viaLogic) logic.Pass(k, b);
            Times.logic[k].push_back(Ms(Clock::now() - t0));
            if (viaWorker != viaLogic) {
                std::fprintf(stderr, "mc_worker_pass: the %s worker and its logic give different blocks\n",
                             kKindNames[k]);
                std::exit(1);
            }
            if (run == 0 && viaLogic == Blocks[k]) {
                std::fprintf(stderr, "mc_worker_pass: the %s blocks were not recomputed\n", kKindNames[k]);
                std::exit(1);
            }
        }
    }
}

// --- mc_box_paint_ratio ---------------------------------------------------------------

constexpr int kColumns = 10;
constexpr int kCellWidth = 210;
constexpr int kCellHeight = 160;

struct PaintedBox {
    mvr::PartBoxWidget* Box = nullptr;
    int Kind = 0;
    int First = 0;  // the box's first block
    QPoint At;
    QColor Body;
    QString Caption;
};

// Ten boxes of each kind shown on a canvas, in varied widths, settings and looks.
std::vector<PaintedBox> MakeBoxes(QWidget& Canvas, const std::array<std::vector<Block>, kKinds>& Blocks) {
    static const std::array<QColor, kKinds> bodies = {QColor(255, 247, 196), QColor(177, 183, 220),
                                                      QColor(192, 220, 192), QColor(220, 200, 220),
                                                      QColor(255, 224, 192)};
    std::vector<PaintedBox> boxes;
    for (int k = 0; k < kKinds; ++k)
        for (int i = 0; i < kBoxesPerKind; ++i) {
            mvr::PartBoxWidget* box = mvr::MakePartBox(k, &Canvas);
            const int n = k * kBoxesPerKind + i;
            box->resize(90 + 12 * i, box->height());
            box->SetKey(i % 12, i % 2);
            box->LoadData(Blocks[k][static_cast<std::size_t>(i * 7)]);
            box->UpdateView();
            if (i % 4 == 1) box->ctrlSelect();
            box->IsTemplate(i % 5 == 3);
            box->show();
            const QPoint at((n % kColumns) * kCellWidth, (n / kColumns) * kCellHeight);
            box->move(at);
            boxes.push_back(
                {box, k, i * 7, at, bodies[k], QString::fromStdString(mvr::PartChordName(i % 12, i % 3))});
        }
    return boxes;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace mvr;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    char folderName[] = "/tmp/melvora-mc-boxes-bench-XXXXXX";
    if (::mkdtemp(folderName) == nullptr) return 1;
    const std::string folder = folderName;
    if (!bench::UsePatternFolder(folder)) {
        std::fprintf(stderr, "mc_boxes: cannot write the drum patterns in %s\n", folder.c_str());
        return 1;
    }

    std::array<std::vector<Block>, kKinds> blocks;
    for (int k = 0; k < kKinds; ++k)
        for (int i = 0; i < kBlocksPerKind; ++i) blocks[k].push_back(bench::MakePartBlock(k, i));

    // The hidden workers of an arranger canvas, the real boxes.
    MCPartBoxes() = [](std::int32_t Style, QWidget* Parent) -> MCPartBox* { return MakePartBox(Style, Parent); };
    QWidget canvas;
    canvas.resize(800, 600);
    canvas.show();
    QApplication::processEvents();
    {
        MCCanvasHost host(&canvas, [] { return MCTimeScale{24, 0}; });
        for (int k = 0; k < kKinds; ++k)
            if (host.Worker(k) == nullptr || host.Worker(k)->Widget()->isVisible()) {
                std::fprintf(stderr, "mc_worker_pass: no hidden %s worker\n", kKindNames[k]);
                return 1;
            }
        PassTimes times;
        RunPasses(host, blocks, times);
        double worker = 0, logic = 0;
        for (int k = 0; k < kKinds; ++k) {
            const double w = Median(times.worker[k]), l = Median(times.logic[k]);
            worker += w;
            logic += l;
            std::printf("mc_worker_pass_%s_ratio: %.2f x\n", kKindNames[k], w / l);
        }
        std::printf("mc_worker_pass: %.3f ms\n", worker);
        std::printf("mc_worker_pass_plain_logic: %.3f ms\n", logic);
        std::printf("mc_worker_pass_ratio: %.2f (goal <= 3)\n", worker / logic);
    }

    // Fifty boxes rendered into one image, against plain fills and captions.
    {
        const QSize sheetSize(kColumns * kCellWidth, (kKinds * kBoxesPerKind / kColumns) * kCellHeight);
        QWidget sheet(&canvas);
        sheet.resize(sheetSize);
        sheet.show();
        const std::vector<PaintedBox> boxes = MakeBoxes(sheet, blocks);
        QApplication::processEvents();
        QImage image(sheetSize, QImage::Format_ARGB32_Premultiplied);
        FontDescription d;
        d.name = "MS Sans Serif";
        d.size = 8.25;
        const QFont captionFont = controls::ToQFont(d);
        const auto renderBoxes = [&] {
            QPainter p(&image);
            const auto t0 = Clock::now();
            sheet.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
            p.end();
            return Ms(Clock::now() - t0);
        };
        std::vector<double> freshMs, repaintMs, plainMs;
        for (int run = 0; run < kPaintRuns; ++run) {
            // Every box shows other settings, as after a canvas rebuild: its
            // look is out of date and painted anew.
            for (const PaintedBox& b : boxes) {
                const std::size_t next = static_cast<std::size_t>(b.First + 1 + run) % blocks[b.Kind].size();
                b.Box->LoadData(blocks[b.Kind][next]);
                b.Box->UpdateView();
            }
            QApplication::processEvents();
            image.fill(Qt::white);
            freshMs.push_back(renderBoxes());
            // Again, nothing changed: a canvas repaint over the same boxes.
            image.fill(Qt::white);
            repaintMs.push_back(renderBoxes());
            image.fill(Qt::white);
            {
                QPainter p(&image);
                const auto t0 = Clock::now();
                for (const PaintedBox& b : boxes) {
                    const QRect r(b.At, b.Box->size());
                    p.fillRect(r, b.Body);
                    p.setFont(captionFont);
                    p.setPen(Qt::black);
                    p.drawText(r.adjusted(9, 6, 0, 0), Qt::AlignLeft | Qt::AlignTop, b.Caption);
                }
                p.end();
                plainMs.push_back(Ms(Clock::now() - t0));
            }
        }
        const double boxesMs = Median(freshMs), repaintBoxesMs = Median(repaintMs), fillsMs = Median(plainMs);
        std::printf("mc_box_paint: %.3f ms\n", boxesMs);
        std::printf("mc_box_paint_repaint: %.3f ms\n", repaintBoxesMs);
        std::printf("mc_box_paint_plain_fills: %.3f ms\n", fillsMs);
        std::printf("mc_box_paint_repaint_ratio: %.2f x\n", repaintBoxesMs / fillsMs);
        std::printf("mc_box_paint_ratio: %.2f (goal <= 5)\n", boxesMs / fillsMs);
    }
    MCPartBoxes() = nullptr;
    std::filesystem::remove_all(folder);
    return 0;
}
