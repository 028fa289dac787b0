// Long random scripts of inserts, removes, moves, reorders, saves and loads,
// run against a plain ordered list. After every step both link directions,
// every event's fields and the stored bytes are compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "LumetraTestSupport.h"
#include "platform/text/Encoding.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "tools/lumetra/VideoDemoFile.h"

namespace mvr::test::lumetra {
namespace {

// Each step picks an operation at random, applies it to a ScriptModel and makes the same change to
// ref, a vector of RefEvent in list order that holds the expected result. Check then compares the
// two and passes the script through its file format in memory; SaveAndLoad goes through a real
// file and continues with the loaded model. A step must finish on both sides before Check runs.
// The test ends at the first failing step, since the lists may already differ by then.
struct RefEvent {
    std::int32_t id;
    std::int16_t type;
    double time;
    double value;
    std::string text;
};

class RandomScript {
public:
    explicit RandomScript(std::uint32_t seed) : random_(seed) { script.Reset(StartSlots); }

    void Step() {
        // With an empty list the guarded branches fail and the draw falls through to a later one:
        // 40 becomes an insert after an unknown ID, 60 a save and load.
        const int op = Pick(0, 99);
        if (op < 30) Insert(InsertAtEnd);
        else if (op < 38) Insert(InsertAtStart);
        else if (op < 50 && !ref.empty()) Insert(ref[Index()].id);
        else if (op < 54) Insert(UnknownID());
        else if (op < 70 && !ref.empty()) Remove();
        else if (op < 82 && !ref.empty()) Move(false);
        else if (op < 88 && !ref.empty()) Move(true);
        else if (op < 97 && !ref.empty()) Reorder();
        else if (op < 99) SaveAndLoad();
        else Insert(InsertAtEnd);
    }

    void Check() const {
        std::vector<std::int32_t> ids;
        for (const RefEvent& e : ref) ids.push_back(e.id);
        ASSERT_EQ(Order(script), ids);
        // Backwards along PrevID from the last event.
        std::vector<std::int32_t> back;
        // The size test lets the walk take at most one event more than expected, so links that
        // form a ring end in a failed comparison, not an endless loop.
        for (std::int32_t i = script.LastEventIndex(); i >= 0 && back.size() <= ids.size();) {
            const ScriptEvent& e = script.Events[static_cast<std::size_t>(i)];
            back.push_back(e.ID);
            i = e.PrevID == NoEventID ? -1 : script.FindEventIndex(e.PrevID);
        }
        std::reverse(back.begin(), back.end());
        ASSERT_EQ(back, ids);
        // Catches a slot still marked used that neither walk reaches, such as one left behind by a
        // removal.
        const auto used = std::count_if(script.Events.begin(), script.Events.end(),
                                        [](const ScriptEvent& e) { return e.Used != 0; });
        ASSERT_EQ(static_cast<std::size_t>(used), ref.size());
        for (const RefEvent& r : ref) {
            const ScriptEvent& e = script.Events[static_cast<std::size_t>(script.FindEventIndex(r.id))];
            ASSERT_EQ(e.EventType, r.type);
            ASSERT_EQ(e.Time, r.time);
            ASSERT_EQ(e.Value, r.value);
            ASSERT_EQ(e.Text, r.text);
        }
        // The stored bytes: their size, read back to the same slots, written again alike.
        const std::string bytes = WriteScriptFile(script, {}).value();
        // Every slot counts 64 bytes, used or not, plus its texts. The euro sign takes one byte in
        // code page 1252, not three: two slots without bookmark names, one holding the euro text
        // and one empty, give 18 + 128 + 3 = 149.
        std::size_t size = 18;
        for (const ScriptEvent& e : script.Events) size += 64 + text::Utf8ToCp1252(e.Text).size() + e.BookmarkName.size();
        ASSERT_EQ(bytes.size(), size);
        const ScriptFileRead read = ReadScriptFile(bytes);
        ASSERT_TRUE(read.Ok()) << read.reason;
        ASSERT_EQ(read.Events, script.Events);
        ASSERT_EQ(read.NextEventID, script.NextEventID);
        ScriptModel again;
        again.Events = read.Events;
        again.NextEventID = read.NextEventID;
        ASSERT_EQ(WriteScriptFile(again, {}).value(), bytes);
    }

    ScriptModel script;
    std::vector<RefEvent> ref;
    TempDir dir;

private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    // Needs at least one event: otherwise the upper bound would be -1, below the lower one, which
    // the distribution doesn't allow. Step checks this first.
    std::size_t Index() { return static_cast<std::size_t>(Pick(0, static_cast<int>(ref.size()) - 1)); }
    std::size_t PosOf(std::int32_t id) const {
        return static_cast<std::size_t>(
            std::find_if(ref.begin(), ref.end(), [&](const RefEvent& e) { return e.id == id; }) - ref.begin());
    }
    std::int32_t UnknownID() {
        // A removed event's ID, or one never given.
        if (!removed_.empty() && Pick(0, 1) == 0) return removed_[static_cast<std::size_t>(Pick(0, static_cast<int>(removed_.size()) - 1))];
        return 1000000 + Pick(0, 1000);
    }

    void Insert(std::int32_t after) {
        const std::int32_t slot = script.InsertEvent(after);
        ASSERT_GE(slot, 0);
        ScriptEvent& e = script.Events[static_cast<std::size_t>(slot)];
        static const std::int16_t kTypes[] = {PauseVideo, ResumeVideo, Bookmark, TextEvent, SkipSeconds, TextWithNext};
        static const char* const kTexts[] = {"", "plain", "caf\xC3\xA9 >> page two", "line\r\n next", "\xE2\x82\xAC 5"};
        // Braces evaluate left to right, so the random draws keep a fixed order. About one event
        // in four is untimed (-1); the others get 0 to 100 in halves, and values run from -0.5 to
        // 5 in quarters. These are exact in binary, so Check can compare them for equality.
        RefEvent r{e.ID, kTypes[Pick(0, 5)], Pick(0, 3) == 0 ? -1.0 : Pick(0, 200) * 0.5, Pick(-2, 20) * 0.25,
                   kTexts[Pick(0, 4)]};
        e.EventType = r.type;
        e.Time = r.time;
        e.Value = r.value;
        e.Text = r.text;
        // Position 0 serves InsertAtStart and also an unknown ID, which the script is expected to
        // treat as an insert at the start.
        std::size_t at = 0;
        if (after == InsertAtEnd) at = ref.size();
        else if (after != InsertAtStart && PosOf(after) < ref.size()) at = PosOf(after) + 1;
        ref.insert(ref.begin() + static_cast<std::ptrdiff_t>(at), r);
    }

    void Remove() {
        const std::size_t i = Index();
        const std::int32_t id = ref[i].id;
        // The second argument is either -1 or the event's slot; the result must be the same for
        // both.
        script.RemoveEvent(id, Pick(0, 1) == 0 ? -1 : script.FindEventIndex(id));
        ref.erase(ref.begin() + static_cast<std::ptrdiff_t>(i));
        removed_.push_back(id);
    }

    void Move(bool fit) {
        const std::size_t i = Index();
        const bool up = Pick(0, 1) == 0;
        const bool moved = up ? script.MoveEventUp(ref[i].id, fit) : script.MoveEventDown(ref[i].id, fit);
        // The first event can't go up and the last can't go down; the script must refuse exactly
        // these moves.
        const bool canMove = up ? i > 0 : i + 1 < ref.size();
        ASSERT_EQ(moved, canMove);
        if (!moved) return;
        std::swap(ref[i], ref[up ? i - 1 : i + 1]);
        // Fitting may move times along the list: the list takes them over.
        if (fit)
            for (RefEvent& r : ref) r.time = script.Events[static_cast<std::size_t>(script.FindEventIndex(r.id))].Time;
    }

    void Reorder() {
        std::size_t pos = Index();
        const double t = Pick(0, 200) * 0.5;
        ref[pos].time = t;
        script.Events[static_cast<std::size_t>(script.FindEventIndex(ref[pos].id))].Time = t;
        script.ReorderEventByTime(ref[pos].id);
        const auto prevTimed = [&](std::size_t p) -> const RefEvent* {
            for (std::size_t k = p; k-- > 0;)
                if (ref[k].time >= 0) return &ref[k];
            return nullptr;
        };
        const auto nextTimed = [&](std::size_t p) -> const RefEvent* {
            for (std::size_t k = p + 1; k < ref.size(); ++k)
                if (ref[k].time >= 0) return &ref[k];
            return nullptr;
        };
        // An equal time doesn't start a move, but a move once started passes equal times too.
        // Behind times 5, 5, 8 an event set to 5 goes to the front; behind only 5, 5 it stays.
        // Untimed events are passed on the way to a timed one.
        if (const RefEvent* p = prevTimed(pos); p && p->time > t) {
            while ((p = prevTimed(pos)) && p->time >= t) {
                std::swap(ref[pos], ref[pos - 1]);
                --pos;
            }
        } else if (const RefEvent* n = nextTimed(pos); n && n->time < t) {
            while ((n = nextTimed(pos)) && n->time <= t) {
                std::swap(ref[pos], ref[pos + 1]);
                ++pos;
            }
        }
    }

    void SaveAndLoad() {
        const std::string path = dir / "random.videodemo";
        ASSERT_TRUE(SaveVideoDemo(path, script, false, {}));
        ScriptModel loaded;
        // One slot only, so the load itself has to bring back the number of slots.
        loaded.Reset(1);
        ASSERT_TRUE(LoadVideoDemo(path, loaded, nullptr));
        ASSERT_EQ(loaded.Events, script.Events);
        script = loaded;
    }

    std::mt19937 random_;
    std::vector<std::int32_t> removed_;
};

TEST(LumetraScriptRandom, LongScriptsAgreeWithAPlainList) {
    RecordingUi ui;
    for (const std::uint32_t seed : {40u, 41u}) {
        SCOPED_TRACE(seed);
        RandomScript run(seed);
        for (int step = 0; step < 1200; ++step) {
            run.Step();
            run.Check();
            // ASSERT macros leave only the function they stand in, so the loop has to ask for the
            // failure itself.
            if (::testing::Test::HasFatalFailure()) {
                ADD_FAILURE() << "step " << step;
                return;
            }
        }
        EXPECT_GT(run.script.Events.size(), static_cast<std::size_t>(StartSlots));
    }
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace mvr::test::lumetra
