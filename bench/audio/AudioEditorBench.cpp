// The audio editor's lanes (headless: the editor's logic with plain clip views
// that read their real overview files), each figure against a reference
// measured in the same run:
//
// audio_editor_scroll_ratio: one HScroll1 step (a full UpdateView and the
//   recording-area markers) on a channel of 2,000 clips of which 20 are in
//   view, over the same step on a channel holding only those 20. Goal: 1.5 or
//   less.
// play_cursor_step_ratio: UpdatePlayCursor(False) moving the cursor by one
//   pixel over the 20 clips in view, over one full UpdateView of the same view.
//   Goal: 0.05 or less.
//
// Prints the median of several runs of each, and their ratios.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/AudioFiles.h"
#include "audio/WavSnapshot.h"
#include "audio/editor/AudioEditorModel.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "platform/files/BinaryFile.h"
#include "support/AudioEditorSong.h"
#include "support/Timing.h"

namespace {

using namespace mvr;
using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;

constexpr std::int32_t kChannelID = 5;
constexpr int kClips = 2000;
constexpr double kSpacing = 2.0;  // beats from clip to clip; each clip is one beat long
constexpr std::int32_t kViewStart = 1000;
constexpr int kRuns = 9;
constexpr int kStepsPerRun = 200;

// A mono 16-bit WAV of Seconds of a slow wave, and its overview as clip file 1.
bool WriteClipFile(double Seconds) {
    const auto frames = static_cast<std::uint32_t>(44100 * Seconds);
    io::BinaryWriter w;
    w.WriteBytes("RIFF");
    w.WriteUInt32(36 + frames * 2);
    w.WriteBytes("WAVEfmt ");
    w.WriteUInt32(16);
    w.WriteUInt16(1);
    w.WriteUInt16(1);
    w.WriteUInt32(44100);
    w.WriteUInt32(44100 * 2);
    w.WriteUInt16(2);
    w.WriteUInt16(16);
    w.WriteBytes("data");
    w.WriteUInt32(frames * 2);
    for (std::uint32_t f = 0; f < frames; ++f)
        w.WriteUInt16(static_cast<std::uint16_t>(static_cast<std::int16_t>((f % 441) * 60 - 13000)));
    {
        std::ofstream out(Get_AudioFilePath(1), std::ios::binary);
        out << w.Data();
        if (!out) return false;
    }
    std::int32_t lengthMS = 0;
    return Create_WavSnapshot(Get_AudioFilePath(1), Get_SnapshotPath(1), 10, lengthMS);
}

// Clip k of the long channel starts at k x kSpacing beats; Keep picks the clips added.
template <class Keep>
void FillChannel(ChannelClass& cc, Keep keep) {
    for (int k = 0; k < kClips; ++k) {
        if (!keep(k)) continue;
        AudioClipData clip;
        clip.LengthMS = 500;  // one beat at 120 BPM
        clip.FadeInEndMS = 200;
        clip.FadeOutStartMS = 300;
        clip.FileN = 1;
        cc.AddNewEvent(EventType_AudioClip, k * kSpacing, &clip);
    }
}

struct Editor {
    ChannelClass cc;
    AudioEditorModel ed;
    template <class Keep>
    explicit Editor(Keep keep) {
        FillChannel(cc, keep);
        ed.Form_Load();
        ed.CC = &cc;
        ed.ChannelID = kChannelID;
        ed.LoadData_From_CC(false);
        ed.UpdateHScrollBar();
        ed.HScroll1_Change(kViewStart);
    }
};

// Scroll steps back and forth by one beat: the same clips stay in view.
double ScrollStepsMs(AudioEditorModel& ed) {
    const auto t0 = Clock::now();
    for (int s = 0; s < kStepsPerRun; ++s) ed.HScroll1_Change(kViewStart + (s % 2 == 0 ? 1 : 0));
    return Ms(Clock::now() - t0) / kStepsPerRun;
}

double UpdateViewMs(AudioEditorModel& ed) {
    const auto t0 = Clock::now();
    for (int s = 0; s < kStepsPerRun; ++s) ed.UpdateView();
    return Ms(Clock::now() - t0) / kStepsPerRun;
}

// The cursor one pixel further at each call, across the view and back.
double CursorStepsMs(AudioEditorModel& ed) {
    const double pixel = 1.0 / ed.PixelsPerBeat;
    const auto t0 = Clock::now();
    for (int s = 0; s < kStepsPerRun; ++s) {
        PlayPos = kViewStart + (s % 500) * pixel;
        ed.UpdatePlayCursor(false);
    }
    return Ms(Clock::now() - t0) / kStepsPerRun;
}

}  // namespace

int main() {
    const std::filesystem::path dir = bench::PrepareAudioEditorSong("melvora_audio_editor_bench", kChannelID);
    SongEndTime = kClips * kSpacing + 8;
    if (!WriteClipFile(0.5)) {
        std::fprintf(stderr, "could not write the clip file in %s\n", dir.string().c_str());
        return 1;
    }

    Editor all([](int) { return true; });
    // The clips that reach into the view from kViewStart to a beat past its end.
    const double last = kViewStart + 1 + all.ed.Layout.InnerWidth() / all.ed.PixelsPerBeat;
    Editor few([&](int k) { return k * kSpacing + 1 >= kViewStart && k * kSpacing <= last; });
    std::printf("audio_editor_clips_in_view: %d clips\n", few.ed.ViewsShown);
    if (all.ed.ViewsShown != few.ed.ViewsShown) {
        std::fprintf(stderr, "the two channels show %d and %d clips\n", all.ed.ViewsShown, few.ed.ViewsShown);
        return 1;
    }

    std::vector<double> scrollAll, scrollFew, cursor, redraw;
    for (int run = 0; run < kRuns; ++run) {
        scrollAll.push_back(ScrollStepsMs(all.ed));
        scrollFew.push_back(ScrollStepsMs(few.ed));
        redraw.push_back(UpdateViewMs(few.ed));
        cursor.push_back(CursorStepsMs(few.ed));
    }
    const double a = Median(scrollAll), f = Median(scrollFew), c = Median(cursor), u = Median(redraw);
    std::printf("audio_editor_scroll_2000_ms: %.4f ms\n", a);
    std::printf("audio_editor_scroll_20_ms: %.4f ms\n", f);
    std::printf("audio_editor_scroll_ratio: %.3f x\n", a / f);
    std::printf("play_cursor_step_ms: %.5f ms\n", c);
    std::printf("audio_editor_update_view_ms: %.4f ms\n", u);
    std::printf("play_cursor_step_ratio: %.4f x\n", c / u);
    std::filesystem::remove_all(dir);
    return 0;
}
