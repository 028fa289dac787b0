// Writes a tutorial's script file (".videodemo") from its steps file, the one
// text source that also drives the tutorial's recording
// (scripts/record-tutorials.sh). A steps file holds, one per line:
//
//   # a comment, and empty lines
//   length <seconds>                   the video's length (read by the recorder)
//   prepare <action ...>               done before the recording starts (read by the recorder)
//   @ <seconds> <action ...>           a user action at that video time (read by the recorder)
//   <time> text <seconds> <caption>    a caption shown for that many seconds
//   <time> next <seconds> <caption>    a caption in pages split by ">>", with a Next button
//   <time> pause <seconds>             the video stands still; -1: until the next "resume"
//   <time> resume
//   <time> skip <seconds>              the video jumps that far on
//   <time> bookmark <seconds> <name>
//
// <time> is the event's video time in seconds, or "-" for an event that
// follows the one before it. Script events are listed in script order.
//
// Usage: MakeTutorialScripts <steps file> <script file> <video file name>

#include <cstdio>
#include <sstream>
#include <string>

#include "platform/files/AtomicFile.h"
#include "tools/lumetra/ScriptModel.h"
#include "tools/lumetra/VideoDemoFile.h"

using namespace mvr::lumetra;

namespace {

bool Fail(const std::string& where, const std::string& why) {
    std::fprintf(stderr, "MakeTutorialScripts: %s: %s\n", where.c_str(), why.c_str());
    return false;
}

bool ReadNumber(std::istringstream& in, double& value) { return static_cast<bool>(in >> value); }

// The rest of the line after one blank.
std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    return rest;
}

bool AddStep(ScriptModel& script, const std::string& line, const std::string& where) {
    std::istringstream in(line);
    std::string time, kind;
    in >> time >> kind;
    if (time == "length" || time == "prepare" || time == "@") return true;  // the recorder's lines
    const std::int32_t index = script.InsertEvent(InsertAtEnd);
    if (index < 0) return Fail(where, "no ID left for the event");
    ScriptEvent& e = script.Events[static_cast<std::size_t>(index)];
    if (time == "-") {
        e.Time = -1;
    } else {
        try {
            std::size_t used = 0;
            e.Time = std::stod(time, &used);
            if (used != time.size() || e.Time < 0) return Fail(where, "bad time \"" + time + "\"");
        } catch (...) {
            return Fail(where, "bad time \"" + time + "\"");
        }
    }
    if (kind == "text" || kind == "next") {
        e.EventType = kind == "text" ? TextEvent : TextWithNext;
        if (!ReadNumber(in, e.Value)) return Fail(where, "no display time");
        e.Text = Rest(in);
        if (e.Text.empty()) return Fail(where, "no caption");
    } else if (kind == "pause" || kind == "skip") {
        e.EventType = kind == "pause" ? PauseVideo : SkipSeconds;
        if (!ReadNumber(in, e.Value)) return Fail(where, "no seconds");
    } else if (kind == "resume") {
        e.EventType = ResumeVideo;
    } else if (kind == "bookmark") {
        e.EventType = Bookmark;
        if (!ReadNumber(in, e.Value)) return Fail(where, "no seconds");
        e.BookmarkName = Rest(in);
    } else {
        return Fail(where, "unknown step \"" + kind + "\"");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "Usage: MakeTutorialScripts <steps file> <script file> <video file name>\n");
        return 2;
    }
    std::string steps;
    if (!mvr::fs::ReadWholeFile(argv[1], steps)) {
        Fail(argv[1], "cannot read it");
        return 1;
    }
    ScriptModel script;
    script.Reset(StartSlots);
    std::istringstream lines(steps);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (!AddStep(script, line, std::string(argv[1]) + ":" + std::to_string(number))) return 1;
    }
    const std::string warnings = script.ValidateTimeline();
    if (!warnings.empty()) {
        Fail(argv[1], warnings);
        return 1;
    }
    script.ClearShownFlags();
    return SaveVideoDemo(argv[2], script, true, argv[3]) ? 0 : 1;
}
