// The fuzz target's seeds are small scripts as the writer writes them. With
// MELVORA_WRITE_FUZZ_SEEDS set, this test writes them into the corpus.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "LumetraTestSupport.h"
#include "platform/files/AtomicFile.h"
#include "tools/lumetra/VideoDemoFile.h"

namespace mvr::test::lumetra {
namespace {

// Builds four small scripts in memory, turns each into file bytes, checks that the reader accepts
// them and compares them with the corpus file named after the seed. A change in the writer's
// output therefore fails here until the corpus is written again. The comparison also runs straight
// after a write, so it checks what reached the disk.
struct Seed {
    const char* name;
    ScriptModel script;
    ScriptHeader header;
};

std::vector<Seed> Seeds() {
    std::vector<Seed> seeds;
    {
        Seed s{"empty", {}, {}};
        s.script.Reset(3);
        seeds.push_back(std::move(s));
    }
    {
        Seed s{"captions", {}, {"a.mp4", 1}};
        s.script.Reset(6);
        Add(s.script, TextEvent, 1, 2, "Hello\r\n there");
        Add(s.script, TextWithNext, -1, 1, "one>>two>>three");
        // Add returns the event's ID, not its slot, so Ev looks the event up to set a field Add
        // does not take.
        const std::int32_t mark = Add(s.script, Bookmark, 4, 0);
        Ev(s.script, mark).BookmarkName = "Bookmark";
        Add(s.script, SkipSeconds, 5, 2);
        Add(s.script, TextEvent, 9, 1, "caf\xC3\xA9");
        seeds.push_back(std::move(s));
    }
    {
        Seed s{"pauses", {}, {"/srv/videos/b.mp4", 0}};
        s.script.Reset(8);
        Add(s.script, PauseVideo, 2, 3);
        Add(s.script, TextEvent, 3, 1, "after a timed pause");
        // A value of -1 holds the video until the resume below, 3 holds it for three seconds and 0
        // not at all. Events inside the block carry time -1.
        Add(s.script, PauseVideo, 6, -1);
        Add(s.script, TextEvent, -1, 2, "inside");
        Add(s.script, Bookmark, -1, 0);
        Add(s.script, ResumeVideo, -1, 0);
        Add(s.script, PauseVideo, 8, 0);
        seeds.push_back(std::move(s));
    }
    {
        Seed s{"skips_and_free_slots", {}, {"C:\\videos\\c.wmv", 0}};
        s.script.Reset(5);
        Add(s.script, SkipSeconds, 1, 0);
        const std::int32_t gone = Add(s.script, TextEvent, 2, 5, "removed");
        Add(s.script, SkipSeconds, 3, -5);
        Add(s.script, TextWithNext, 4, 1, "");
        // Removed after the last Add, so no later event can take the freed slot.
        s.script.RemoveEvent(gone);
        seeds.push_back(std::move(s));
    }
    return seeds;
}

TEST(LumetraFuzzSeeds, AreTheWritersOwnScripts) {
    const std::string folder = MELVORA_SOURCE_DIR "/fuzz/corpus/video_script/";
    const bool write = std::getenv("MELVORA_WRITE_FUZZ_SEEDS") != nullptr;
    for (const Seed& seed : Seeds()) {
        SCOPED_TRACE(seed.name);
        const std::string bytes = WriteScriptFile(seed.script, seed.header).value();
        ASSERT_TRUE(ReadScriptFile(bytes).Ok());
        const std::string path = folder + seed.name + ".videodemo";
        if (write) {
            ASSERT_TRUE(fs::ReplaceFileAtomically(path, bytes));
        }
        // Binary mode keeps the captions' \r\n and the other bytes exact for the comparison.
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.is_open());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes);
    }
}

}  // namespace
}  // namespace mvr::test::lumetra
