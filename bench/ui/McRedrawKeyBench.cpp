// The Music Creator window's redraw and song key change, offscreen, with the
// real part boxes.
//
// mc_redraw_ratio: Update_View of the window over a 300-bar, 5-lane
// arrangement (1,500 events, 20 marks, 20 tempo changes) at "120 %", the window
// then rendered into an image, at 20 places of the song (each showing 8 bars:
// 40 boxes, one mark and one tempo change), against a plain fill of what the
// window shows there: each shown rectangle filled and each caption drawn, into
// the same image. Goal 5 or less.
//
// mc_redraw_length_ratio: the same redraw against that of an 8-bar arrangement
// showing the same view (40 boxes, one mark, one tempo change). The redraw
// should follow what is shown and not the song's length. Goal 1.3 or less.
//
// mc_key_change_ratio: UpdateSongKey of the window on the 300-bar arrangement
// (no undo stack installed, so no undo step is recorded), against the hidden
// workers' pass over the same 1,500 blocks, each asking for its recompute, as
// the engine passes them (MCCanvasHost::PassThroughPartEditor). Goal 2 or less.
//
// Medians of several runs; each figure is printed beside its reference.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "McBoxBlocks.h"
#include "base/Settings.h"
#include "input/NotesStuff.h"
#include "model/GlobalChannelsManager.h"
#include "model/TempoChangeClass.h"
#include "model/UndoPush.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "support/McLanes.h"
#include "support/Timing.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/musiccreator/parts/PartBoxWidget.h"
#include "ui/musiccreator/window/MCCanvasHost.h"

namespace {

using namespace mvr;
using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;

constexpr int kLanes = bench::kPartKinds;
static_assert(kLanes == bench::kMcLanes, "lane i shows the blocks of kind i");
constexpr int kLongBars = 300;
constexpr int kShortBars = 8;
constexpr int kViewBars = 8;
constexpr int kPlaces = 20;       // one mark and one tempo change every 15 bars
constexpr int kBarsApart = kLongBars / kPlaces;
constexpr int kRedrawRuns = 9;
constexpr int kKeyRuns = 9;
const char* const kZoom = "120 %";

// One song's arranger data, marks and tempo changes.
struct Arrangement {
    std::vector<MCData> Events;
    std::vector<BarsData> Bars;
    std::int32_t LastBar = 0;
    std::int32_t IDCounter = 0;
    std::array<MarkRecord, kMarksSlots> Marks{};
    std::int32_t MarksCount = 0;
    TempoChangeClass Tempi;
};

// Bars 0..Bars-1 each with a chord and one event of 3.5 beats per lane, its
// block as a saved song holds it (already recomputed by its kind's logic); a
// mark and a tempo change every 15 bars (in the first bar's view for a short song).
Arrangement Arrange(int Bars, bench::PlainPartLogic& Logic) {
    Arrangement a;
    a.Bars.assign(static_cast<std::size_t>(Bars + 110), BarsData{});
    for (int b = 0; b < Bars; ++b) {
        BarsData& bar = a.Bars[static_cast<std::size_t>(b)];
        bar.HasChord = -1;
        bar.ChordNote = static_cast<std::uint8_t>((b * 5) % 12);
        bar.ChordType = static_cast<std::uint8_t>((b * 7) % 21);
    }
    a.LastBar = Bars + 10;
    std::int32_t id = -2147483647 - 1;
    for (int b = 0; b < Bars; ++b)
        for (int l = 0; l < kLanes; ++l) {
            MCData e;
            e.Used = -1;
            e.TrackID = static_cast<std::int16_t>(l);
            e.StartTime = 4.0f * static_cast<float>(b);
            e.Length = 3.5f;
            e.ID = id++;
            PartBlock block = bench::MakePartBlock(l, b);
            Logic.Pass(l, block);
            std::copy(block.begin(), block.end(), e.CtrlData.begin());
            a.Events.push_back(e);
        }
    a.IDCounter = id;
    for (int k = 0; k * kBarsApart < Bars && k < kPlaces; ++k) {
        MarkRecord& m = a.Marks[static_cast<std::size_t>(k)];
        m.InUse = -1;
        m.StartPos = 4.0 * k * kBarsApart;
        m.EndPos = -1.0;
        m.Name = "Verse " + std::to_string(k + 1);
        m.Colour = 0xFFFFFF;
        a.MarksCount = k + 1;
        a.Tempi.AddTempoChange(4.0 * k * kBarsApart + 8.0, 100 + k);
    }
    return a;
}

void Use(const Arrangement& a) {
    MCSong.Events = a.Events;
    MCSong.Bars = a.Bars;
    MCSong.pvUbound_BarsData = a.LastBar;
    MCSong.IDCounter = a.IDCounter;
    MCSong.KeyNote = 0;
    MCSong.KeyMode = 0;
    MarksTable = a.Marks;
    MarksCount = a.MarksCount;
    TempoMap = a.Tempi;
}

// What the window shows: each visible rectangle (window coordinates, clipped to
// its parents), its background colour, and its caption with its font.
struct Shown {
    QRect Rect;
    QColor Fill;
    QString Caption;
    QFont Font;
};

QString CaptionOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
    if (auto* box = qobject_cast<PartBoxWidget*>(w)) {
        const PartBlock& b = box->GetDataOffset();
        return QString::fromStdString(PartChordName(bench::BlockChordNote(b), bench::BlockChordType(b)));
    }
    return {};
}

void CollectShown(QWidget* Parent, QPoint Origin, QRect Clip, std::vector<Shown>& Out) {
    for (QObject* o : Parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || w->isWindow() || w->isHidden()) continue;
        const QRect r = w->geometry().translated(Origin) & Clip;
        if (r.isEmpty()) continue;
        Out.push_back({r, w->palette().color(w->backgroundRole()), CaptionOf(w), w->font()});
        CollectShown(w, Origin + w->pos(), r, Out);
    }
}

std::vector<Shown> ShownBy(QWidget& Window) {
    std::vector<Shown> shown{{Window.rect(), Window.palette().color(Window.backgroundRole()), {}, Window.font()}};
    CollectShown(&Window, QPoint(), Window.rect(), shown);
    return shown;
}

double PlainFill(QImage& Image, const std::vector<Shown>& What) {
    QPainter p(&Image);
    const auto t0 = Clock::now();
    for (const Shown& s : What) {
        p.fillRect(s.Rect, s.Fill);
        if (s.Caption.isEmpty()) continue;
        p.setFont(s.Font);
        p.setPen(Qt::black);
        p.drawText(s.Rect, Qt::AlignLeft | Qt::AlignVCenter, s.Caption);
    }
    p.end();
    return Ms(Clock::now() - t0);
}

// A redraw's time; RenderMs gathers the part spent rendering.
double Redraw(frmMusicCreator& Window, QImage& Image, double& RenderMs) {
    QPainter p(&Image);
    const auto t0 = Clock::now();
    Window.Update_View();
    const auto t1 = Clock::now();
    Window.render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    p.end();
    const auto t2 = Clock::now();
    RenderMs += Ms(t2 - t1);
    return Ms(t2 - t0);
}

// The benchmark's temporary folder, removed however it ends.
std::string Folder;

[[noreturn]] void Fail(const char* What) {
    std::fprintf(stderr, "mc_redraw_key: %s\n", What);
    if (!Folder.empty()) std::filesystem::remove_all(Folder);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    char folderName[] = "/tmp/melvora-mc-redraw-bench-XXXXXX";
    if (::mkdtemp(folderName) == nullptr) return 1;
    Folder = folderName;
    const std::string& folder = Folder;
    if (!bench::UsePatternFolder(folder)) Fail("cannot write the drum patterns");
    if (InstalledUndoPushTarget() != nullptr) Fail("an undo stack is installed");

    bench::AddMcLanes();
    bench::PlainPartLogic logic;
    const Arrangement longSong = Arrange(kLongBars, logic);
    const Arrangement shortSong = Arrange(kShortBars, logic);
    Use(longSong);

    // The window with its real part boxes, the help pane hidden, at "120 %",
    // its timeline showing just under 8 bars.
    MCPartBoxes() = [](std::int32_t Style, QWidget* Parent) -> MCPartBox* { return MakePartBox(Style, Parent); };
    Global_MC_ShowHelp = 0;
    frmMusicCreator window(nullptr, 96.0, 96.0);
    window.resize(900, 760);
    window.show();
    QApplication::processEvents();
    auto* zoom = window.findChild<QComboBox*>(QStringLiteral("Combo4"));
    auto* scroll = window.findChild<QScrollBar*>(QStringLiteral("HScroll1"));
    if (zoom == nullptr || scroll == nullptr) Fail("no zoom list or scroll bar");
    const int zoomItem = zoom->findText(QString::fromLatin1(kZoom));
    if (zoomItem < 0) Fail("no \"120 %\" in the zoom list");
    emit zoom->activated(zoomItem);
    const int viewWidth = kViewBars * 4 * window.PixelsPerBeat() - 4;
    window.resize(window.width() + viewWidth - window.Viewport()->width(), window.height());
    QApplication::processEvents();
    window.LoadFile_UpdateView();
    QApplication::processEvents();
    if (window.Viewport()->width() != viewWidth) Fail("the timeline has not the width of 8 bars");
    MCCanvasHost& host = *window.CanvasHost();

    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    // The canvas is the window's own, 10,000 pixels wide, of which the view
    // shows the first 8 bars: a redraw builds the 40 boxes in view, no more.
    if (window.Canvas()->width() < 10000) Fail("the canvas is not the window's wide one");
    int longBoxes = 0, shortBoxes = 0;
    const auto boxesBuilt = [&](int& Count) {
        const int built = host.EventBoxesLast + 1;
        Count = std::max(Count, built);
        if (built != kViewBars * kLanes) {
            std::fprintf(stderr, "mc_redraw_key: %d boxes built at beat %d\n", built, window.ViewStartBeat());
            Fail("not the boxes in view");
        }
    };

    // --- Redraws ---
    std::vector<double> longMs, shortMs, plainMs, longRenderMs, shortRenderMs;
    std::size_t shownCount = 0;
    for (int run = 0; run < kRedrawRuns; ++run) {
        Use(longSong);
        window.LoadFile_UpdateView();
        double longSum = 0.0, plainSum = 0.0, renderSum = 0.0;
        for (int k = 0; k < kPlaces; ++k) {
            scroll->setValue(4 * k * kBarsApart);  // the view moves (a redraw of its own)
            QApplication::processEvents();
            image.fill(Qt::white);
            longSum += Redraw(window, image, renderSum);
            boxesBuilt(longBoxes);
            const std::vector<Shown> shown = ShownBy(window);
            shownCount = shown.size();
            image.fill(Qt::white);
            plainSum += PlainFill(image, shown);
        }
        longMs.push_back(longSum);
        longRenderMs.push_back(renderSum);
        plainMs.push_back(plainSum);

        Use(shortSong);
        window.LoadFile_UpdateView();
        QApplication::processEvents();
        double shortSum = 0.0;
        renderSum = 0.0;
        for (int k = 0; k < kPlaces; ++k) {
            image.fill(Qt::white);
            shortSum += Redraw(window, image, renderSum);
            boxesBuilt(shortBoxes);
            QApplication::processEvents();
        }
        shortMs.push_back(shortSum);
        shortRenderMs.push_back(renderSum);
    }
    const double redrawLong = Median(longMs), redrawShort = Median(shortMs), fills = Median(plainMs);
    std::printf("mc_redraw: %.3f ms (%d redraws, up to %d boxes built)\n", redrawLong, kPlaces, longBoxes);
    std::printf("mc_redraw_render_part: %.3f ms\n", Median(longRenderMs));
    std::printf("mc_redraw_plain_fill: %.3f ms (%zu rectangles)\n", fills, shownCount);
    std::printf("mc_redraw_ratio: %.2f (goal <= 5)\n", redrawLong / fills);
    std::printf("mc_redraw_short_song: %.3f ms (up to %d boxes built)\n", redrawShort, shortBoxes);
    std::printf("mc_redraw_short_song_render_part: %.3f ms\n", Median(shortRenderMs));
    std::printf("mc_redraw_length_ratio: %.2f (goal <= 1.3)\n", redrawLong / redrawShort);

    // --- Song key change: C major and D major in turn ---
    Use(longSong);
    window.LoadFile_UpdateView();
    QApplication::processEvents();
    std::vector<double> keyMs, passMs;
    const auto chordOfEvent = [](std::size_t I) {
        PartBlock b{};
        std::copy_n(MCSong.Events[I].CtrlData.begin(), b.size(), b.begin());
        return bench::BlockChordNote(b);
    };
    for (int run = 0; run < kKeyRuns; ++run) {
        const std::int32_t key = MCSong.KeyNote == 0 ? 2 : 0;
        const int before = chordOfEvent(7);
        auto t0 = Clock::now();
        window.UpdateSongKey(key, 0);
        keyMs.push_back(Ms(Clock::now() - t0));
        QApplication::processEvents();
        const int after = chordOfEvent(7);
        if (MCSong.KeyNote != key || (before + (key == 2 ? 2 : 10)) % 12 != after) Fail("the key change moved nothing");

        // The workers' pass over the same blocks, each asking for its recompute.
        std::vector<std::pair<int, PartBlock>> blocks;
        for (const MCData& e : MCSong.Events) {
            if (e.Used == 0) continue;
            PartBlock b{};
            std::copy_n(e.CtrlData.begin(), b.size(), b.begin());
            bench::AskForRecompute(b);
            blocks.emplace_back(MCSong.Channels[static_cast<std::size_t>(e.TrackID)].Style, b);
        }
        if (blocks.size() != static_cast<std::size_t>(kLongBars * kLanes)) Fail("the song lost events");
        t0 = Clock::now();
        for (auto& [style, b] : blocks) {
            host.Set_Safe_MCCtrlInternalData_EventI();
            host.PassThroughPartEditor(style, b.data());
        }
        passMs.push_back(Ms(Clock::now() - t0));
    }
    const double change = Median(keyMs), pass = Median(passMs);
    std::printf("mc_key_change: %.3f ms\n", change);
    std::printf("mc_key_change_worker_pass: %.3f ms\n", pass);
    std::printf("mc_key_change_ratio: %.2f (goal <= 2)\n", change / pass);

    MCPartBoxes() = nullptr;
    std::filesystem::remove_all(folder);
    return 0;
}
