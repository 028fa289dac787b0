// The three tutorials the build puts in "videos" beside the program: the main
// window's pane lists them, their scripts load and hold one sound chain that
// uses every kind of event, and their videos are small H.264 files with mono
// AAC that last to their scripts' last events.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LumetraTestSupport.h"
#include "platform/files/AtomicFile.h"
#include "program/VideoList.h"
#include "support/RecordingUi.h"
#include "tools/lumetra/VideoDemoFile.h"

namespace mvr::test::lumetra {
namespace {

using namespace mvr::lumetra;

const std::string kVideos = MELVORA_OUTPUT_DIR "/videos/";

struct Tutorial {
    const char* name;
    const char* title;
};
constexpr Tutorial kTutorials[] = {
    {"first-steps", "First steps"},
    {"keyboard-setup", "Setting up the keyboard"},
    {"save-and-export", "Saving and exporting"},
};

class VideoNoted : public ScriptLoadEditor {
public:
    std::string video;
    bool relative = false;
    void ScriptReplaced() override {}
    void SetRelativePath(bool r) override { relative = r; }
    void LoadVideo(const std::string& path) override { video = path; }
};

std::string Bytes(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(fs::ReadWholeFile(path, bytes)) << path;
    return bytes;
}

std::uint32_t BigEndian32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
    return v;
}

// What an MP4 file's boxes say: its length from the movie header, and the
// channels of its AAC track (0 when there is none).
struct Mp4Facts {
    double seconds = -1;
    bool h264 = false;
    int aacChannels = 0;
};

Mp4Facts ReadMp4(const std::string& b) {
    Mp4Facts facts;
    const std::size_t mvhd = b.find("mvhd");
    if (mvhd != std::string::npos && mvhd + 24 <= b.size() && b.at(mvhd + 4) == 0) {
        // version 0: flags, created, modified, time scale, duration
        const std::uint32_t scale = BigEndian32(b, mvhd + 16);
        if (scale != 0) facts.seconds = static_cast<double>(BigEndian32(b, mvhd + 20)) / scale;
    }
    facts.h264 = b.find("avc1") != std::string::npos && b.find("avcC") != std::string::npos;
    // The AAC track's channels, from the decoder's own configuration in the
    // "esds" box: the elementary stream descriptor (3) holds the decoder's
    // configuration (4), which holds its specific information (5).
    std::size_t at = b.find("esds");
    if (at == std::string::npos) return facts;
    at += 4 + 4;  // the name, the version and flags
    const auto descriptor = [&b, &at](int tag) {
        if (at >= b.size() || static_cast<unsigned char>(b[at]) != tag) return false;
        ++at;
        for (int i = 0; i < 4 && at < b.size() && (static_cast<unsigned char>(b[at++]) & 0x80) != 0; ++i) {
        }
        return at < b.size();
    };
    if (!descriptor(0x03)) return facts;
    at += 3;  // the stream's ID and flags (no optional fields follow)
    if (!descriptor(0x04)) return facts;
    at += 13;  // object type, stream type, buffer size, maximum and average bit rates
    if (!descriptor(0x05) || at + 2 > b.size()) return facts;
    facts.aacChannels = (static_cast<unsigned char>(b[at + 1]) >> 3) & 0x0F;
    return facts;
}

TEST(LumetraTutorials, ThePaneListsTheThreeWithFirstStepsChosen) {
    const VideoList list = LoadVideoList(kVideos);
    std::vector<std::string> titles;
    for (const VideoListItem& item : list.Items) titles.push_back(item.Title);
    EXPECT_EQ(titles, (std::vector<std::string>{"First steps", "Setting up the keyboard", "Saving and exporting"}));
    ASSERT_GE(list.SelectedItem, 0);
    const VideoListEntry& chosen = list.Entries.at(static_cast<std::size_t>(list.Items.at(list.SelectedItem).EntryN));
    EXPECT_EQ(chosen.Name, "first-steps");
    EXPECT_EQ(chosen.Index, 100);
    for (const VideoListEntry& e : list.Entries) {
        if (e.Title.empty()) continue;  // entry 0
        EXPECT_FALSE(e.Description.empty()) << e.Name;
        EXPECT_FALSE(e.Category.empty()) << e.Name;
    }
    for (const Tutorial& t : kTutorials) {
        // Plain ASCII without entities, one line per value, as the pane reads them.
        const std::string xml = Bytes(kVideos + t.name + ".xml");
        for (const char c : xml) EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80 && c != '&') << t.name;
        for (const char* element : {"<title>", "<description>", "<category>", "<index>"}) {
            const std::size_t at = xml.find(element);
            ASSERT_NE(at, std::string::npos) << t.name << " " << element;
            EXPECT_EQ(xml.find('\n', at), xml.find("</", at) + std::string(element).size() + 1) << t.name << element;
        }
    }
}

TEST(LumetraTutorials, ScriptsLoadAsOneChainAndUseEveryKindOfEvent) {
    std::set<int> kinds;
    bool pagedText = false;
    for (const Tutorial& t : kTutorials) {
        SCOPED_TRACE(t.name);
        const std::string path = kVideos + t.name + ".videodemo";
        const ScriptFileRead read = ReadScriptFile(Bytes(path));
        ASSERT_TRUE(read.Ok()) << read.reason;
        EXPECT_EQ(read.header.RelativePath, 1);
        EXPECT_EQ(read.header.VideoPath, std::string(t.name) + ".mp4");

        ScriptModel script;
        script.Reset(StartSlots);
        VideoNoted editor;
        ASSERT_TRUE(LoadVideoDemo(path, script, &editor));
        EXPECT_TRUE(editor.relative);
        EXPECT_EQ(editor.video, kVideos + t.name + ".mp4");

        // Walked forwards by the links, every used slot once; each link back names the event before.
        std::size_t used = 0;
        for (const ScriptEvent& e : script.Events) used += e.Used != 0 ? 1 : 0;
        std::vector<std::int32_t> walk;
        std::int32_t previousID = NoEventID;
        for (std::int32_t i = script.FirstEventIndex(); i >= 0 && walk.size() <= used; i = script.NextIndex(i)) {
            const ScriptEvent& e = script.Events[static_cast<std::size_t>(i)];
            EXPECT_EQ(e.PrevID, previousID);
            previousID = e.ID;
            walk.push_back(i);
        }
        EXPECT_GE(used, 10u);
        EXPECT_EQ(walk.size(), used);
        EXPECT_EQ(script.Events[static_cast<std::size_t>(walk.back())].NextID, NoEventID);

        EXPECT_EQ(script.ValidateTimeline(), "");
        double lastVideoTime = 0;
        for (const std::int32_t i : walk) {
            const ScriptEvent& e = script.Events[static_cast<std::size_t>(i)];
            kinds.insert(e.EventType);
            if (e.EventType == TextWithNext && e.Text.find(">>") != std::string::npos) pagedText = true;
            if (e.EventType == TextEvent || e.EventType == TextWithNext) {
                EXPECT_FALSE(e.Text.empty());
            }
            if (e.Time > lastVideoTime) lastVideoTime = e.Time;
        }

        const Mp4Facts video = ReadMp4(Bytes(kVideos + t.name + ".mp4"));
        EXPECT_TRUE(video.h264);
        EXPECT_EQ(video.aacChannels, 1);
        EXPECT_GT(video.seconds, lastVideoTime);
    }
    EXPECT_EQ(kinds, (std::set<int>{PauseVideo, ResumeVideo, Bookmark, TextEvent, SkipSeconds, TextWithNext}));
    EXPECT_TRUE(pagedText) << "no Next text of two pages or more";
}

// A caption of a steps file: its text (the first page of a paged one) and the
// video time at which the tutorial's recording shows what it speaks of.
struct StepCaption {
    std::string text;
    double videoTime = 0;
};
struct StepsFacts {
    std::vector<StepCaption> captions;
    double pauses = 0;  // the seconds the video stands still
};

// Reads the script lines of a steps file (see data/videos/MakeTutorialScripts.cpp).
// An event without a time of its own comes when the one before it is over; in
// a pause the video stands at the pause's time, for the pause's seconds or, in
// a pause that waits for its resume, for the seconds of the events inside it.
StepsFacts ReadSteps(const std::string& steps) {
    StepsFacts facts;
    std::istringstream lines(steps);
    std::string line;
    double next = 0;  // the video time of an event without a time of its own
    bool holding = false;
    bool untilResume = false;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string time, kind;
        double seconds = 0;
        in >> time >> kind;
        if (time.empty() || time[0] == '#' || time == "length" || time == "prepare" || time == "@") continue;
        if (time != "-") holding = false;
        const double at = time == "-" ? next : std::stod(time);
        next = at;
        if (kind == "resume") {
            holding = untilResume = false;
            continue;
        }
        in >> seconds;
        if (kind == "pause") {
            holding = true;
            untilResume = seconds < 0;
            if (!untilResume) facts.pauses += seconds;
            continue;
        }
        if (kind == "text" || kind == "next") {
            std::string text;
            std::getline(in, text);
            facts.captions.push_back({CaptionPages(text.substr(1)).back(), at});
        }
        if (untilResume) facts.pauses += seconds;
        if (!holding) next = at + seconds;
    }
    return facts;
}

// Each shipped tutorial played as the player plays it, 10 ms a pass, over a
// video of its own length that runs on the same clock; Next is clicked at once.
// Every caption must come at the video time its steps file names, while the
// video shows what the caption speaks of, and the timeline must last as long
// as the video and its pauses.
TEST(LumetraTutorials, CaptionsComeAtTheVideoTimesOfTheirSteps) {
    for (const Tutorial& t : kTutorials) {
        SCOPED_TRACE(t.name);
        const StepsFacts steps = ReadSteps(Bytes(std::string(MELVORA_SOURCE_DIR "/data/videos/") + t.name + ".steps"));
        ASSERT_GE(steps.captions.size(), 5u);
        const double duration = ReadMp4(Bytes(kVideos + t.name + ".mp4")).seconds;
        ASSERT_GT(duration, 0);

        RecordingUi ui;
        Viewer viewer(duration);
        RecordingView view;
        PlayerClass player(viewer.state, view);
        ASSERT_TRUE(LoadVideoDemo(kVideos + t.name + ".videodemo", viewer.state.Script, nullptr));
        player.LoadData();
        EXPECT_TRUE(ui.messages.empty()) << testing::PrintToString(ui.Texts());
        EXPECT_NEAR(viewer.Timeline().GetVideoLength(), MediaDurationOf(duration) + steps.pauses, 1e-9);

        player.JumpToPos(0);
        player.Play();
        std::vector<StepCaption> shown;
        for (int passes = 0; passes < 100000; ++passes) {
            viewer.clock.now += 0.01;
            const std::size_t before = view.shown.size();
            if (player.Pass() == PlayerClass::PassResult::Ended) {
                // A paged caption waits for Next; anything else is the end.
                if (!view.nextVisible) break;
                view.nextVisible = false;
                player.Play();
            }
            // A caption shown again after a jump is not a new one.
            for (std::size_t i = before; i < view.shown.size(); ++i)
                if (shown.empty() || shown.back().text != view.shown[i])
                    shown.push_back({view.shown[i], viewer.movie.GetMediaPosition()});
        }
        ASSERT_EQ(shown.size(), steps.captions.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].text, steps.captions[i].text);
            EXPECT_NEAR(shown[i].videoTime, steps.captions[i].videoTime, 0.1) << shown[i].text;
        }
    }
}

TEST(LumetraTutorials, VideosAreSmall) {
    std::uintmax_t total = 0;
    for (const Tutorial& t : kTutorials) {
        const std::uintmax_t bytes = Bytes(kVideos + t.name + ".mp4").size();
        EXPECT_LT(bytes, 500u * 1000u) << t.name;
        total += bytes;
    }
    EXPECT_LT(total, 1500u * 1000u);
}

}  // namespace
}  // namespace mvr::test::lumetra
