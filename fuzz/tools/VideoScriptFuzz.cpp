// A tutorial script file: every input is read as a script. One that is taken
// must write back to bytes that read back to the same slots and write alike,
// keep one chain of events through the timeline check, and play: its timeline
// is built over a video on a clock, and 100 passes of the player run with jumps
// between them. Every input must end in time and read nothing out of bounds.

#include <cstdint>
#include <memory>
#include <string>

#include "../FuzzSupport.h"
#include "tools/lumetra/ClockedMovie.h"
#include "tools/lumetra/PlayerClass.h"
#include "tools/lumetra/VideoDemoFile.h"

namespace {

using namespace mvr::lumetra;
using mvr::fuzz::Require;

class NoWindow : public PlayerView {
public:
    void SetCaptionText(const std::string&) override {}
    void SetNextButtonVisible(bool) override {}
    void SetPauseNoticeVisible(bool) override {}
    void StartHighlightFlash() override {}
};

std::size_t UsedSlots(const ScriptModel& s) {
    std::size_t n = 0;
    for (const ScriptEvent& e : s.Events) n += e.Used != 0 ? 1 : 0;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static mvr::fuzz::QuietUi quiet;
    static const bool installed = (mvr::ui::InstallUi(&quiet), true);
    (void)installed;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ScriptFileRead read = ReadScriptFile(bytes);
    if (!read.Ok()) return 0;

    ViewerState state;
    state.Script.Events = read.Events;
    state.Script.NextEventID = read.NextEventID;
    Require(state.Script.OrderedSlots().size() == UsedSlots(state.Script));
    const std::optional<std::string> written = WriteScriptFile(state.Script, read.header);
    Require(written.has_value());
    const ScriptFileRead again = ReadScriptFile(*written);
    Require(again.Ok() && again.Events.size() == read.Events.size());
    ScriptModel copy;
    copy.Events = again.Events;
    copy.NextEventID = again.NextEventID;
    Require(WriteScriptFile(copy, again.header) == written);

    double now = 0;
    const double duration = 5 + static_cast<double>(size % 97);
    ClockedMovie movie([&now] { return now; }, duration);
    state.VideoPos = std::make_unique<VideoPosWrapperClass>(state.Script, movie, [&now] { return now; });
    state.VideoPos->Media_LoadFile("video.mp4", nullptr);
    NoWindow view;
    PlayerClass player(state, view);
    player.LoadData();
    Require(state.Script.OrderedSlots().size() == UsedSlots(state.Script));
    player.JumpToPos(0);
    player.Play();
    for (int pass = 0; pass < 100; ++pass) {
        now += 0.25;
        if (player.Pass() == PlayerClass::PassResult::Ended) player.Play();
        if (pass % 17 == 16) player.JumpToPos(static_cast<double>(data[static_cast<std::size_t>(pass) % size]) / 2);
        const std::int32_t next = player.NextEventIndex();
        Require(next == -1 || (static_cast<std::size_t>(next) < state.Script.Events.size() &&
                               state.Script.Events[static_cast<std::size_t>(next)].Used != 0));
    }
    return 0;
}
