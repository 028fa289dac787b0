// The audio editor window (frmAudioEditor, shown offscreen, its clip views
// drawn and everything painted at every step), each figure against a reference
// measured in the same run; bench_audio_editor gives the same figures for the
// editor's logic alone, whose plain clip views draw nothing.
//
// audio_editor_window_scroll_ratio: one HScroll1 step (a full UpdateView and
//   its painting) on a channel of 2,000 clips of which 20 are in view, over
//   the same step on a channel holding only those 20. Goal: 1.5 or less.
// play_cursor_window_step_ratio: UpdatePlayCursor(False) moving the cursor by
//   one pixel over the 20 clips in view, and its painting, over one full
//   UpdateView of the same view and its painting. Goal: 0.05 or less.
//
// Prints the median of several runs of each, and their ratios.

#include <QApplication>
#include <QFrame>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "audio/AudioFiles.h"
#include "audio/editor/AudioEditorModel.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "platform/files/BinaryFile.h"
#include "support/AudioEditorSong.h"
#include "support/Timing.h"
#include "ui/audio/WavViewCtrl.h"
#include "ui/audio/frmAudioEditor.h"

namespace {

using namespace mvr;
using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;

constexpr std::int32_t kChannelID = 5;
constexpr int kClips = 2000;
double gSpacing = 2.0;  // beats from clip to clip, set so that 20 clips reach into the view
constexpr std::int32_t kClipMS = 500;  // one beat at 120 BPM
constexpr std::int32_t kViewStart = 1000;
constexpr int kRuns = 9;
constexpr int kStepsPerRun = 60;

// The overview of clip file 1: one second of a slow wave, in 10-ms blocks.
bool WriteOverview() {
    constexpr std::int32_t kBlocks = 100;
    io::BinaryWriter w;
    w.WriteBytes("Snap01");
    w.WriteInt32(1);
    w.WriteInt32(kBlocks - 2);
    w.WriteInt32(10);
    w.WriteInt32(44100);
    for (std::int32_t k = 0; k < kBlocks; ++k) {
        w.WriteByte(static_cast<std::uint8_t>(10 + k % 30));
        w.WriteByte(static_cast<std::uint8_t>(12 + k % 25));
    }
    std::ofstream out(Get_SnapshotPath(1), std::ios::binary);
    out << w.Data();
    return static_cast<bool>(out);
}

struct Editor {
    ChannelClass cc;
    frmAudioEditor ed;
    // Clip k starts at k x gSpacing beats; Keep picks the clips added.
    template <class Keep>
    explicit Editor(Keep keep) {
        for (int k = 0; k < kClips; ++k) {
            if (!keep(k)) continue;
            AudioClipData clip;
            clip.LengthMS = kClipMS;
            clip.FadeInEndMS = 200;
            clip.FadeOutStartMS = 300;
            clip.FileN = 1;
            cc.AddNewEvent(EventType_AudioClip, k * gSpacing, &clip);
        }
        ed.show();
        ed.CC = &cc;
        ed.ChannelID = kChannelID;
        ed.LoadData_From_CC(false);
        ed.UpdateHScrollBar();
        ed.HScroll1_Change(kViewStart);
        QApplication::processEvents();
    }
};

template <class Step>
double StepsMs(Step step) {
    const auto t0 = Clock::now();
    for (int s = 0; s < kStepsPerRun; ++s) {
        step(s);
        QApplication::processEvents();  // the paint of what the step changed
    }
    return Ms(Clock::now() - t0) / kStepsPerRun;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::filesystem::path dir = bench::PrepareAudioEditorSong("melvora_audio_editor_window_bench", kChannelID);
    {
        // The window's view at its shown size: 20 clips of a beat reach into it.
        frmAudioEditor probe;
        probe.show();
        QApplication::processEvents();
        gSpacing = (probe.Layout.InnerWidth() / probe.PixelsPerBeat + 1.0) / 19.5;
    }
    SongEndTime = kClips * gSpacing + 8;
    if (!WriteOverview()) {
        std::fprintf(stderr, "could not write the overview in %s\n", dir.string().c_str());
        return 1;
    }

    Editor all([](int) { return true; });
    // The clips that reach into the view from kViewStart to a beat past its end.
    const double last = kViewStart + 1 + all.ed.Layout.InnerWidth() / all.ed.PixelsPerBeat;
    Editor few([&](int k) { return k * gSpacing + 1 >= kViewStart && k * gSpacing <= last; });
    std::printf("audio_editor_window_clips_in_view: %d clips\n", few.ed.ViewsShown);
    if (all.ed.ViewsShown != few.ed.ViewsShown || few.ed.ViewsShown != 20) {
        std::fprintf(stderr, "the two channels show %d and %d clips\n", all.ed.ViewsShown, few.ed.ViewsShown);
        return 1;
    }
    const WavViewCtrl* first = few.ed.WavViewWidget(0);
    if (!first || !first->Loaded() || !first->Surface().IsCreated()) {
        std::fprintf(stderr, "the clip views draw nothing\n");
        return 1;
    }

    // Scroll steps back and forth by one beat: the same clips stay in view. The
    // cursor moves one pixel further at each step, across the view and back.
    const double pixel = 1.0 / few.ed.PixelsPerBeat;
    const auto scroll = [](AudioEditorModel& ed) {
        return [&ed](int s) { ed.HScroll1_Change(kViewStart + (s % 2 == 0 ? 1 : 0)); };
    };
    std::vector<double> scrollAll, scrollFew, cursor, redraw;
    for (int run = 0; run < kRuns; ++run) {
        // Each channel goes first in every other run.
        if (run % 2 == 0) scrollAll.push_back(StepsMs(scroll(all.ed)));
        scrollFew.push_back(StepsMs(scroll(few.ed)));
        if (run % 2 == 1) scrollAll.push_back(StepsMs(scroll(all.ed)));
        redraw.push_back(StepsMs([&](int) { few.ed.UpdateView(); }));
        cursor.push_back(StepsMs([&](int s) {
            PlayPos = kViewStart + (s % 500) * pixel;
            few.ed.UpdatePlayCursor(false);
        }));
    }
    const double a = Median(scrollAll), f = Median(scrollFew), c = Median(cursor), u = Median(redraw);
    std::printf("audio_editor_window_scroll_2000_ms: %.4f ms\n", a);
    std::printf("audio_editor_window_scroll_20_ms: %.4f ms\n", f);
    std::printf("audio_editor_window_scroll_ratio: %.3f x\n", a / f);
    std::printf("play_cursor_window_step_ms: %.5f ms\n", c);
    std::printf("audio_editor_window_update_view_ms: %.4f ms\n", u);
    std::printf("play_cursor_window_step_ratio: %.4f x\n", c / u);
    std::filesystem::remove_all(dir);
    return 0;
}
