// How late the tutorial player shows its captions: 200 captions a quarter of a
// second apart, played by the real player window over a 60 s, 10 fps video
// (offscreen, on the real clocks). A caption's lateness is the script time when
// its text reaches the caption box less the time it was due. The reference, in
// the same run: a bare 10 ms Qt timer checking the same due times on the
// monotonic clock, over every phase of its period. Prints the 95th percentile
// of each and their ratio; the goal is 1.5 or less.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/video/VideoPlayback.h"
#include "support/RunAndRead.h"
#include "support/TempDir.h"
#include "support/TimerFloor.h"
#include "tools/lumetra/ScriptModel.h"
#include "tools/lumetra/VideoDemoFile.h"
#include "tools/lumetra/windows/ViewerMain.h"

namespace {

using namespace mvr::lumetra;
using mvr::bench::Percentile;

constexpr int kCaptions = 200;
constexpr double kFirstDue = 0.5;
constexpr double kSpacing = 0.25;
constexpr int kVideoSeconds = 60;

double DueOf(int i) { return kFirstDue + kSpacing * i; }
std::string TextOf(int i) { return "caption " + std::to_string(i); }

// Lets the event loop run for `ms` of real time.
void RunEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The script time each caption came at, less its due time, in milliseconds.
std::vector<double> PlayerLateness(const std::string& script) {
    auto viewer = ViewerMain("\"" + script + "\"");
    if (!viewer || !viewer->player || !viewer->state.VideoPos) return {};
    auto* box = viewer->player->findChild<QPlainTextEdit*>(QStringLiteral("Text2"));
    if (!box) return {};
    std::map<std::string, int> index;
    for (int i = 0; i < kCaptions; ++i) index[TextOf(i)] = i;
    std::vector<double> late;
    std::vector<bool> seen(kCaptions, false);
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [&] {
        const auto it = index.find(box->toPlainText().toStdString());
        if (it == index.end() || seen[static_cast<std::size_t>(it->second)]) return;
        seen[static_cast<std::size_t>(it->second)] = true;
        const double now = viewer->state.VideoPos->GetCurTimePos();
        late.push_back((now - DueOf(it->second)) * 1000.0);
    });
    QElapsedTimer waited;
    waited.start();
    const qint64 limitMs = static_cast<qint64>((DueOf(kCaptions - 1) + 20) * 1000);
    while (late.size() < static_cast<std::size_t>(kCaptions) && waited.elapsed() < limitMs) RunEvents(50);
    if (late.size() < static_cast<std::size_t>(kCaptions))
        std::fprintf(stderr, "lumetra_event_lateness: %zu of %d captions came\n", late.size(), kCaptions);
    return late;
}

// A bare 10 ms timer checking the same due times on the monotonic clock. The
// captions' spacing is a whole number of timer periods, so a run keeps one
// phase between the ticks and the due times, and its lateness is that phase
// (the player's too: its ticks keep one phase against the video). The phase is
// walked through the whole period here, caption by caption (a due time i is
// taken i mod 10 ms later), so that the reference is the timer's, not one lucky
// or unlucky phase's.
double ReferenceDueOf(int i) { return DueOf(i) + (i % 10) * 0.001; }

std::vector<double> TimerLateness() {
    std::vector<double> late;
    const double start = mvr::clock::MonotonicSeconds();
    int next = 0;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        const double now = mvr::clock::MonotonicSeconds() - start;
        while (next < kCaptions && ReferenceDueOf(next) <= now) {
            late.push_back((now - ReferenceDueOf(next)) * 1000.0);
            ++next;
        }
        if (next == kCaptions) loop.quit();
    });
    timer.start(10);
    loop.exec();
    return late;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    mvr::video::PrepareVideoBackend();
    QApplication app(argc, argv);

    mvr::test::TempDir dir;
    const std::string video = dir / "sixty.mp4";
    int status = -1;
    const std::string out = mvr::test::RunAndRead(
        "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=s=320x240:r=10:d=" + std::to_string(kVideoSeconds) +
            " -c:v libx264 -pix_fmt yuv420p -g 10 " + video + " 2>&1",
        &status);
    if (status != 0) {
        std::fprintf(stderr, "lumetra_event_lateness: ffmpeg failed: %s\n", out.c_str());
        return 1;
    }
    ScriptModel script;
    script.Reset(StartSlots);
    for (int i = 0; i < kCaptions; ++i) {
        const std::int32_t slot = script.InsertEvent(InsertAtEnd);
        ScriptEvent& e = script.Events[static_cast<std::size_t>(slot)];
        e.EventType = TextEvent;
        e.Time = DueOf(i);
        e.Value = kSpacing / 2;
        e.Text = TextOf(i);
    }
    const std::string path = dir / "captions.videodemo";
    if (!SaveVideoDemo(path, script, false, video)) {
        std::fprintf(stderr, "lumetra_event_lateness: the script was not written\n");
        return 1;
    }

    const std::vector<double> player = PlayerLateness(path);
    const std::vector<double> timer = TimerLateness();
    if (player.size() != static_cast<std::size_t>(kCaptions) || timer.empty()) return 1;
    const double playerP95 = Percentile(player, 95);
    const double timerP95 = Percentile(timer, 95);
    std::printf("lumetra_caption_late_p95_ms: %.2f ms\n", playerP95);
    std::printf("bare_timer_late_p95_ms: %.2f ms\n", timerP95);
    std::printf("lumetra_event_lateness_ratio: %.2f x\n", playerP95 / std::max(timerP95, 0.1));
    return 0;
}
