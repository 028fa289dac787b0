#pragma once
// Lumetra's tests: scripts built in a line, a clock the test moves, the video
// on that clock, and a player window that records what it is told.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/lumetra/ClockedMovie.h"
#include "tools/lumetra/PlayerClass.h"
#include "tools/lumetra/ScriptModel.h"
#include "tools/lumetra/VideoPosWrapperClass.h"
#include "tools/lumetra/ViewerState.h"

namespace mvr::test::lumetra {

using namespace mvr::lumetra;

// Appends an event and returns its ID.
inline std::int32_t Add(ScriptModel& s, std::int16_t type, double time, double value, const std::string& text = {}) {
    const std::int32_t slot = s.InsertEvent(InsertAtEnd);
    ScriptEvent& e = s.Events[static_cast<std::size_t>(slot)];
    e.EventType = type;
    e.Time = time;
    e.Value = value;
    e.Text = text;
    return e.ID;
}

inline ScriptEvent& Ev(ScriptModel& s, std::int32_t id) {
    return s.Events[static_cast<std::size_t>(s.FindEventIndex(id))];
}

// The IDs in script order.
inline std::vector<std::int32_t> Order(const ScriptModel& s) {
    std::vector<std::int32_t> ids;
    for (const std::int32_t slot : s.OrderedSlots()) ids.push_back(s.Events[static_cast<std::size_t>(slot)].ID);
    return ids;
}

struct FakeClock {
    double now = 1000;  // far from 0, so that no test leans on a clock starting at 0
};

class TraceLog : public TimelineDebugLog {
public:
    void DebugLog(const std::string& line) override { lines.push_back(line); }
    void DebugLog2(const std::string& line) override { lines2.push_back(line); }
    std::vector<std::string> lines, lines2;
};

class RecordingView : public PlayerView {
public:
    void SetCaptionText(const std::string& text) override {
        caption = text;
        if (!text.empty()) shown.push_back(text);
    }
    void SetNextButtonVisible(bool v) override { nextVisible = v; }
    void SetPauseNoticeVisible(bool v) override { noticeVisible = v; }
    void StartHighlightFlash() override { ++flashes; }
    void PlaybackEnded() override { ++ended; }
    std::string caption;
    std::vector<std::string> shown;  // every caption shown, in order
    bool nextVisible = false;
    bool noticeVisible = false;
    int flashes = 0;
    int ended = 0;
};

// A viewer over a video of `duration` seconds on a fake clock.
struct Viewer {
    explicit Viewer(double duration = 60)
        : movie([this] { return clock.now; }, duration) {
        state.Script.Reset(StartSlots);
        state.VideoPos = std::make_unique<VideoPosWrapperClass>(state.Script, movie, [this] { return clock.now; }, &trace);
        state.VideoPos->Media_LoadFile("/videos/tutorial.mp4", nullptr);
    }
    VideoPosWrapperClass& Timeline() { return *state.VideoPos; }

    FakeClock clock;
    ClockedMovie movie;
    TraceLog trace;
    ViewerState state;
};

}  // namespace mvr::test::lumetra
