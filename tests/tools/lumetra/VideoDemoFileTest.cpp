// The tutorial script file, byte for byte: its size, its texts, the video path
// rules, the files it refuses without touching the script in memory, and saves
// that never leave half a file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>

#include "LumetraTestSupport.h"
#include "platform/files/AtomicFile.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "tools/lumetra/VideoDemoFile.h"

// The largest single allocation made while a test watches: a file's counts
// must never make the reader ask for more than the file can fill.
namespace {
// Switched on just around the load under test, so allocations made by the test framework and by
// the checks don't count.
std::atomic<bool> gWatchAllocations{false};
std::atomic<std::size_t> gLargestAllocation{0};
}  // namespace

// Replaces the global allocator for the whole test program, so allocations made inside the loader
// through new are seen too. The array forms of new forward here by default.
void* operator new(std::size_t n) {
    if (gWatchAllocations.load(std::memory_order_relaxed)) {
        std::size_t seen = gLargestAllocation.load(std::memory_order_relaxed);
        // A failed exchange reloads `seen`, so the loop ends either by storing n or on finding
        // that another thread stored something at least as large.
        while (n > seen && !gLargestAllocation.compare_exchange_weak(seen, n)) {
        }
    }
    // malloc(0) may return null, which would be taken for exhausted memory here, so a request for
    // zero bytes asks for one.
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
// Both forms must free with std::free, because the memory came from malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace mvr::test::lumetra {
namespace {

// Stands in for the editor and records what a load tells it, so a test can check the calls, their
// arguments and, for a refused file, that there were none.
class FakeEditor : public ScriptLoadEditor {
public:
    void ScriptReplaced() override { ++replaced; }
    void SetRelativePath(bool relative) override { relativePath.push_back(relative); }
    void LoadVideo(const std::string& path) override { videos.push_back(path); }
    int replaced = 0;
    std::vector<bool> relativePath;
    std::vector<std::string> videos;
    int Calls() const { return replaced + static_cast<int>(relativePath.size() + videos.size()); }
};

// Gives the file image of a script without touching the disk. A failed write is reported as a test
// failure and yields an empty string.
std::string Bytes(const ScriptModel& s, const std::string& videoPath = {}, std::int32_t relative = 0) {
    ScriptHeader h;
    h.VideoPath = videoPath;
    h.RelativePath = relative;
    const auto bytes = WriteScriptFile(s, h);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(std::string());
}

// Overwrites four bytes in place, lowest byte first: 2147483647 becomes FF FF FF 7F. The string
// must already reach past at + 3, as nothing grows it.
void PutI32(std::string& bytes, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Copies the bit pattern instead of converting the number, so NaN and infinity reach the file as
// they are.
void PutF64(std::string& bytes, std::size_t at, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

TEST(LumetraScriptFile, OneTextAmongAHundredAndOneSlotsHasTheDocumentedSize) {
    ScriptModel s;
    s.Reset(StartSlots);
    const std::int32_t id = Add(s, TextEvent, 2, 5, "Hello");
    Ev(s, id).BookmarkName = "mark";
    const std::string bytes = Bytes(s, "a.mp4");
    // 18 bytes of header, 5 for "a.mp4", 64 for each of the 101 slots whether used or free, 5 for
    // "Hello" and 4 for "mark": 6496 in all.
    EXPECT_EQ(bytes.size(), 18u + 5 + 101 * 64 + 5 + 4);
    // The header's fields, then the first record's text right after its time.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x00\x00\x00", 4));
    // A two-byte count, low byte first, stands before the text. The literal is split because
    // "\x00a" would be read as a single escape, and the length is given because of the zero byte
    // inside.
    EXPECT_EQ(bytes.substr(4, 7), std::string("\x05\x00" "a.mp4", 7));
    // The first record starts at 23, the 18-byte header plus the 5-byte path; its time takes 8
    // bytes, then come the text's count and the text.
    EXPECT_EQ(bytes.substr(23 + 8, 7), std::string("\x05\x00" "Hello", 7));
}

TEST(LumetraScriptFile, SavingAndLoadingKeepsEverySlotAndSavingAgainGivesTheSameBytes) {
    RecordingUi ui;
    TempDir dir;
    ScriptModel s;
    s.Reset(StartSlots);
    const std::int32_t gone = Add(s, TextEvent, 1.25, 5, "d\xC3\xA9j\xC3\xA0 vu");  // "déjà vu"
    Add(s, TextWithNext, -1, 3, "one>>two");
    // The bookmark gets values in fields that the other events leave alone, so that the round trip
    // covers those too.
    const std::int32_t mark = Add(s, Bookmark, 7, 0);
    Ev(s, mark).BookmarkName = "Bookmark";
    Ev(s, mark).Spare = 77;
    Ev(s, mark).Reserved = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Ev(s, mark).AbsTime = 12.5;
    Ev(s, mark).Shown = -1;
    s.RemoveEvent(gone);  // a free slot that still holds its event

    const std::string target = dir / "lesson.videodemo";
    ASSERT_TRUE(SaveVideoDemo(target, s, false, {}));
    const std::string first = dir.Read("lesson.videodemo");
    // "é" is one byte 0xE9.
    EXPECT_NE(first.find("d\xE9j\xE0 vu"), std::string::npos);

    // Starts with another number of slots than the saved script, so equal Events afterwards show
    // that the load replaced the slots and did not merely fill them.
    ScriptModel loaded;
    loaded.Reset(3);
    FakeEditor editor;
    ASSERT_TRUE(LoadVideoDemo(target, loaded, &editor));
    EXPECT_EQ(loaded.Events, s.Events);
    EXPECT_EQ(loaded.NextEventID, s.NextEventID);
    EXPECT_EQ(editor.replaced, 1);
    EXPECT_EQ(editor.relativePath, std::vector<bool>{false});
    // The script was saved with an empty video path, and a load then asks for no video at all.
    EXPECT_TRUE(editor.videos.empty());
    ASSERT_TRUE(SaveVideoDemo(target, loaded, false, {}));
    EXPECT_EQ(dir.Read("lesson.videodemo"), first);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(LumetraScriptFile, TheVideoPathIsJoinedToTheScriptsFolderUnlessItIsWhole) {
    RecordingUi ui;
    TempDir dir;
    // A leading slash or a drive letter makes a path whole, and it is passed on unchanged. A path
    // that starts with two backslashes does not count as whole and is joined to the folder like a
    // plain name.
    const struct {
        const char* stored;
        std::string opened;
    } cases[] = {
        {"a.mp4", dir.Path() + "/a.mp4"},
        {"\\\\server\\share\\a.wmv", dir.Path() + "/\\\\server\\share\\a.wmv"},
        {"/srv/videos/a.mp4", "/srv/videos/a.mp4"},
        {"C:\\videos\\a.wmv", "C:\\videos\\a.wmv"},
    };
    ScriptModel s;
    s.Reset(5);
    Add(s, TextEvent, 0, 1, "x");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        dir.Write("s.videodemo", Bytes(s, c.stored));
        ScriptModel loaded;
        FakeEditor editor;
        ASSERT_TRUE(LoadVideoDemo(dir / "s.videodemo", loaded, &editor));
        EXPECT_EQ(editor.videos, std::vector<std::string>{c.opened});
    }
    // A script named without a folder adds nothing in front of the video's name.
    EXPECT_EQ(VideoPathForScript("s.videodemo", "a.mp4"), "a.mp4");
}

TEST(LumetraScriptFile, ARelativeVideoIsLookedForBesideTheScriptWhereverItWasOpened) {
    RecordingUi ui;
    TempDir dir;
    ScriptModel s;
    s.Reset(4);
    Add(s, TextEvent, 0, 1, "x");
    // Brings the folder into being first, since a save into a missing folder fails.
    dir.Write("made/.keep", "");
    // With the relative flag set, only the file name of the video is stored; its folder
    // /home/u/clips is dropped.
    ASSERT_TRUE(SaveVideoDemo(dir / "made/s.videodemo", s, true, "/home/u/clips/a.mp4"));
    const std::string bytes = dir.Read("made/s.videodemo");
    EXPECT_EQ(bytes.substr(4, 7), std::string("\x05\x00" "a.mp4", 7));
    // The flag follows the path: 4 bytes of version, 2 of count and 5 of text put it at 11.
    EXPECT_EQ(bytes.substr(11, 4), std::string("\x01\x00\x00\x00", 4));
    dir.Write("elsewhere/s.videodemo", bytes);
    ScriptModel loaded;
    FakeEditor editor;
    ASSERT_TRUE(LoadVideoDemo(dir / "elsewhere/s.videodemo", loaded, &editor));
    EXPECT_EQ(editor.relativePath, std::vector<bool>{true});
    EXPECT_EQ(editor.videos, std::vector<std::string>{dir.Path() + "/elsewhere/a.mp4"});
}

// Feeds damaged files to a load over a script already in memory. Each test alters a copy of
// `good`, passes it to Load, then compares `script` with `before` and looks at what `ui` and
// `editor` recorded.
class LumetraRefusedFile : public ::testing::Test {
protected:
    void SetUp() override {
        // In memory: a script the refused files must leave alone.
        script.Reset(7);
        Add(script, TextEvent, 1, 2, "kept");
        Add(script, Bookmark, 3, 0);
        before = script;
        // On disk: three events in four slots, texts empty, so record k starts at 18 + 64k.
        ScriptModel three;
        three.Reset(4);
        for (int i = 0; i < 3; ++i) Add(three, TextEvent, i, 1);
        good = Bytes(three);
        ASSERT_EQ(good.size(), 18u + 4 * 64);
    }
    // Offset of a field in record k, for example 18 + 128 + 28 = 174 for the next link of record
    // 2. It holds only while the path and all texts are empty, because any text shifts whatever
    // follows it.
    static std::size_t Rec(int k, int field) { return 18 + 64 * static_cast<std::size_t>(k) + static_cast<std::size_t>(field); }
    static constexpr int kTime = 0, kValue = 10, kID = 20, kPrev = 24, kNext = 28;

    // The file is written before the watch starts and the watch stops before any check runs, so
    // the recorded maximum belongs to the load alone.
    bool Load(const std::string& bytes) {
        dir.Write("bad.videodemo", bytes);
        gLargestAllocation = 0;
        gWatchAllocations = true;
        const bool ok = LoadVideoDemo(dir / "bad.videodemo", script, &editor);
        gWatchAllocations = false;
        return ok;
    }

    RecordingUi ui;
    TempDir dir;
    FakeEditor editor;
    ScriptModel script;
    ScriptModel before;
    std::string good;
};

TEST_F(LumetraRefusedFile, AWrongVersionOrAShortFileSaysSoAndChangesNothing) {
    std::string wrong = good;
    PutI32(wrong, 0, 2);
    // A version of 2, a file too short for the four-byte version, and an empty file all get the
    // same message.
    for (const std::string& bytes : {wrong, good.substr(0, 3), std::string()}) {
        ui.messages.clear();
        EXPECT_FALSE(Load(bytes));
        ASSERT_EQ(ui.Texts(), std::vector<std::string>{"Invalid file version"});
        EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
        EXPECT_EQ(script.Events, before.Events);
        EXPECT_EQ(script.NextEventID, before.NextEventID);
    }
    EXPECT_EQ(editor.Calls(), 0);
}

TEST_F(LumetraRefusedFile, ADamagedFileIsToldOnceWithItsReasonAndAllocatesNothingBeyondIt) {
    // The unaltered file must be readable, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(ReadScriptFile(good).Ok());
    const auto damaged = [&](auto change) {
        std::string b = good;
        change(b);
        return b;
    };
    // The three events hold the IDs first, first + 1 and first + 2, in slots 0 to 2.
    const int first = FirstNewEventID;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in the header", good.substr(0, 10)},
        {"cut in a record", good.substr(0, Rec(2, 5))},
        {"cut before the end", good.substr(0, good.size() - 1)},
        {"huge slot count", damaged([](std::string& b) { PutI32(b, 14, 2147483647); })},
        {"slot count past the file", damaged([](std::string& b) { PutI32(b, 14, 4); })},
        {"negative slot count", damaged([](std::string& b) { PutI32(b, 14, -1); })},
        {"very negative slot count", damaged([](std::string& b) { PutI32(b, 14, -100000); })},
        {"link back to the first", damaged([&](std::string& b) { PutI32(b, Rec(2, kNext), first); })},
        {"a circle beside the chain", damaged([&](std::string& b) {
             // Event 0 becomes a complete chain by itself, while events 1 and 2 point at each
             // other in both directions. Each link agrees with its partner, yet a walk from the
             // first event never meets the other two.
             PutI32(b, Rec(0, kNext), NoEventID);
             PutI32(b, Rec(1, kPrev), first + 2);
             PutI32(b, Rec(2, kNext), first + 1);
         })},
        {"a link to no event", damaged([&](std::string& b) { PutI32(b, Rec(1, kNext), 555); })},
        {"the same ID twice", damaged([&](std::string& b) { PutI32(b, Rec(2, kID), first + 1); })},
        {"two first events", damaged([&](std::string& b) { PutI32(b, Rec(2, kPrev), NoEventID); })},
        {"a reserved ID", damaged([&](std::string& b) {
             // The link from the event before is changed along with the ID, so the chain still
             // fits together and the reserved ID is the only thing wrong.
             PutI32(b, Rec(2, kID), InsertAtEnd);
             PutI32(b, Rec(1, kNext), InsertAtEnd);
         })},
        {"a time that is not a number", damaged([](std::string& b) { PutF64(b, Rec(0, kTime), std::nan("")); })},
        {"an endless value",
         damaged([](std::string& b) { PutF64(b, Rec(1, kValue), std::numeric_limits<double>::infinity()); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t logged = ui.log.size();
        ui.messages.clear();
        EXPECT_FALSE(Load(c.bytes));
        // The limit grows with the file; the fixed 65536 leaves room for buffers that don't depend
        // on it. For a file of 274 bytes it is 66632, far below what a count of 2147483647 slots
        // would need.
        EXPECT_LE(gLargestAllocation.load(), 4 * c.bytes.size() + 65536);
        // Reads the same bytes directly to learn the reason, which the message shown to the user
        // must repeat word for word.
        const ScriptFileRead read = ReadScriptFile(c.bytes);
        ASSERT_FALSE(read.reason.empty());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "The script " + (dir / "bad.videodemo") + " cannot be opened: " + read.reason);
        EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
        EXPECT_EQ(ui.log.size(), logged + 1);
        EXPECT_EQ(script.Events, before.Events);
        EXPECT_EQ(script.NextEventID, before.NextEventID);
    }
    EXPECT_EQ(editor.Calls(), 0);
}

TEST_F(LumetraRefusedFile, AStoredCounterAtOrBelowAUsedIDIsRaised) {
    std::string low = good;
    // The counter at offset 10 now names an ID that event 1 uses. The highest used ID is
    // FirstNewEventID + 2, so the load must raise the counter to FirstNewEventID + 3, or a new
    // event would share an ID.
    PutI32(low, 10, FirstNewEventID + 1);
    // A free slot may hold anything.
    PutF64(low, Rec(3, kTime), std::nan(""));
    ASSERT_TRUE(Load(low));
    EXPECT_EQ(script.NextEventID, FirstNewEventID + 3);
    EXPECT_EQ(Order(script).size(), 3u);
}

TEST(LumetraScriptFile, ATextTooLongForItsCountIsNotSavedAndTheTargetStays) {
    RecordingUi ui;
    TempDir dir;
    const std::string target = dir.Write("s.videodemo", "old");
    ScriptModel s;
    s.Reset(3);
    // 65535 is the largest length a two-byte count can hold, so this save still succeeds and
    // replaces "old".
    Add(s, TextEvent, 0, 1, std::string(65535, 'x'));
    ASSERT_TRUE(SaveVideoDemo(target, s, false, {}));
    // The added letter is two bytes in memory but one in the file, which makes 65536, one more
    // than the count can hold.
    Ev(s, Order(s)[0]).Text += "\xC3\xA9";
    EXPECT_FALSE(SaveVideoDemo(target, s, false, {}));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error saving file"});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    // The size is that of the earlier successful save, so the refused one left the file alone.
    EXPECT_EQ(dir.Read("s.videodemo").size(), 18u + 3 * 64 + 65535);
    // A folder that does not exist cannot be written either.
    EXPECT_FALSE(SaveVideoDemo(dir / "missing/s.videodemo", s, false, {}));
}

// A save killed at random moments in a child process leaves the old file or the new one.
TEST(LumetraScriptFile, AKilledSaveLeavesTheOldScriptOrTheNewOne) {
    RecordingUi ui;
    TempDir dir;
    ScriptModel oldScript;
    oldScript.Reset(5);
    Add(oldScript, TextEvent, 0, 1, "old");
    ScriptModel newScript;
    // A thousand slots with 300-byte texts make 364018 bytes against 341 for the old script, so a
    // save lasts long enough to be interrupted and the two files can't be confused.
    newScript.Reset(1000);
    for (int i = 0; i < 1000; ++i) Add(newScript, TextEvent, -1, 1, std::string(300, static_cast<char>('a' + i % 26)));
    const std::string target = dir / "s.videodemo";
    const std::string oldBytes = Bytes(oldScript);
    const std::string newBytes = Bytes(newScript);
    // The kills fall anywhere within about one and a half saves.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(SaveVideoDemo(target, newScript, false, {}));
    const auto saveUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    // A save of 2000 microseconds gives a span of 3100. The added 100 keeps the range from being
    // empty, and the cap holds each wait to 0.2 seconds.
    const int span = static_cast<int>(std::min<long long>(saveUs * 3 / 2 + 100, 200000));
    std::mt19937 random(40);
    int sawOld = 0;
    int sawNew = 0;
    for (int round = 0; round < 10; ++round) {
        // Puts the old script back, since an earlier round may have left the new one.
        ASSERT_TRUE(fs::WriteWorkFile(target, oldBytes));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it can't return into the test framework and run
            // the remaining tests a second time; only the kill ends it.
            for (;;) SaveVideoDemo(target, newScript, false, {});
        }
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, span)(random)));
        kill(child, SIGKILL);
        // Waits until the child is really gone; otherwise it might still change the file while it
        // is read or after the next round has restored it.
        waitpid(child, nullptr, 0);
        const std::string now = dir.Read("s.videodemo");
        ASSERT_TRUE(now == oldBytes || now == newBytes) << "round " << round << ": " << now.size() << " bytes";
        (now == oldBytes ? sawOld : sawNew)++;
    }
    // Which result a round gives depends on timing, so neither one is demanded by itself.
    EXPECT_GT(sawOld + sawNew, 0);
}

}  // namespace
}  // namespace mvr::test::lumetra
