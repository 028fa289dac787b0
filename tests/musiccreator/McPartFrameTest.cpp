// The part boxes' shared frame without a window: synthetic presses, moves and
// releases, the button timer's ticks, the block's header steps, the song key's
// moves of the root, the in-key chords and the properties look.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input/InputTestSupport.h"
#include "musiccreator/PartBoxTestSupport.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/parts/BassBoxLogic.h"
#include "musiccreator/parts/GuitarDistBoxLogic.h"
#include "musiccreator/parts/PianoBoxLogic.h"

namespace mvr::test::mc_frame {

namespace {

// Checks the frame that the part boxes share by feeding a box pointer and timer steps and
// comparing what it raises. Drive runs a text script against a box, with Moves and Join building
// the longer scripts, and Record turns the box's events into strings in a log. Other tests set up
// a raw block, load it, attach the log and call the box directly. The order matters: a log
// attached after the setup holds only what the tested call raised. Pressed, armed and key state
// lives in the box, so tables of cases build a new box for each row.
class PartFrame : public InputFixture {};

// Runs a script of pointer steps on a box and returns what it raised:
//   "D<button> <shift> <x> <y>" press, "M<buttons> <x> <y>" move, "U<button>
//   <shift> <x> <y>" release, "C" the click after a release, "T" a tick of the
//   button timer, "L" the pointer leaves, "R <w> <h>" a resize.
std::vector<std::string> Drive(PartBoxLogic& box, const std::vector<std::string>& script) {
    std::vector<std::string> log;
    // Attached on each call, so a box driven several times reports to the log of the current call.
    Record(box, log);
    for (const std::string& step : script) {
        // Steps such as "C" are one character long, and substr throws when its start lies beyond
        // the end. The clamp to the size gives an empty stream instead. "D1 0 70 30" leaves " 0 70
        // 30", while the button digit is read straight from step[1].
        std::istringstream in(step.substr(std::min<std::size_t>(step.size(), 2)));
        int a = 0, b = 0, c = 0, d = 0;
        switch (step[0]) {
            case 'D':
                in >> b >> c >> d;
                box.MouseDown(step[1] - '0', b, c, d);
                break;
            case 'M':
                in >> c >> d;
                box.MouseMove(step[1] - '0', 0, c, d);
                break;
            case 'U':
                in >> b >> c >> d;
                box.MouseUp(step[1] - '0', b, c, d);
                break;
            // Kept apart from the release because the body raises "end" on MouseUp but "clicked"
            // only here.
            case 'C': box.Click(); break;
            case 'T': box.ButtonTimerTick(); break;
            case 'L': box.Leave(); break;
            case 'R':
                in >> a >> b;
                box.Resize(a, b);
                break;
            // A non-fatal failure: the test is marked failed and the remaining steps still run.
            default: ADD_FAILURE() << "unknown step " << step;
        }
    }
    return log;
}

// Starts one pixel beyond x0, the press position: Moves(2, 70, 30) gives "M1 71 30" and "M1 72
// 30", with button 1 held.
std::vector<std::string> Moves(int count, int x0, int y) {
    std::vector<std::string> m;
    for (int i = 1; i <= count; ++i) m.push_back("M1 " + std::to_string(x0 + i) + " " + std::to_string(y));
    return m;
}

// Keeps the order of the parts, so a press, its moves and its release stay in sequence.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

// On the piano box (97 x 97): body at (70, 30); chord button 7..48 x 4..21;
// play button 4..29 x 72..89.
TEST_F(PartFrame, PressesMovesAndReleases) {
    // The second number of "update" and "end" is the horizontal distance from the press: pressed
    // at 70 and released at 60 gives -10. The first is 0 for a move and 1 for a resize, as in the
    // row pressed at 26 and released at 40, which ends with "end 1 14". The number after "clicked"
    // comes from the release, as the Alt row presses with 0 and releases with 4. Moves go one
    // pixel at a time, so count and distance reach six together.
    const struct {
        const char* what;
        std::vector<std::string> script;
        std::vector<std::string> raised;
    } cases[] = {
        {"a press and release without a move",
         {"D1 0 70 30", "U1 0 70 30", "C"},
         {"start 0 0", "end 0 0", "clicked 0"}},
        {"Shift", {"D1 1 70 30", "U1 1 70 30", "C"}, {"start 0 0", "end 0 0", "clicked 1"}},
        {"Ctrl", {"D1 2 70 30", "U1 2 70 30", "C"}, {"start 0 0", "end 0 0", "clicked 2"}},
        {"Alt", {"D1 0 70 30", "U1 4 70 30", "C"}, {"start 0 0", "end 0 0", "clicked 4"}},
        {"five moves raise nothing", Join({{"D1 0 70 30"}, Moves(5, 70, 30)}), {"start 0 0"}},
        {"the sixth move updates, the release ends with the distance",
         Join({{"D1 0 70 30"}, Moves(7, 70, 30), {"U1 0 60 30"}}),
         {"start 0 0", "update 0 6", "update 0 7", "end 0 -10"}},
        {"a second body press cancels first",
         {"D1 0 70 30", "U1 0 70 30", "C", "D1 0 60 40"},
         {"start 0 0", "end 0 0", "clicked 0", "cancel", "start 0 0"}},
        {"the resize zone wins over a button",
         Join({{"R 30 97", "M0 26 10", "D1 0 26 10"}, Moves(6, 26, 10), {"U1 0 40 10"}}),
         {"start 0 0", "update 1 6", "end 1 14"}},
        {"outside the zone the same press is the button's",
         {"R 30 97", "M0 24 10", "D1 0 24 10", "U1 0 24 10", "C", "T"},
         {"timer 1", "timer 0", "action 1"}},
        {"a button released elsewhere runs its action on the tick only",
         Join({{"D1 0 20 80"}, Moves(8, 20, 80), {"U1 0 300 300", "C", "T"}}),
         {"timer 1", "timer 0", "action 3"}},
        {"a press on a pressed item again changes nothing",
         {"D1 0 20 80", "D1 0 21 81", "U1 0 20 80", "T"},
         {"timer 1", "timer 0", "action 3"}},
        {"a right press and release on the body", {"D2 0 70 30", "U2 0 70 30", "C"}, {"right"}},
        {"a right release while armed cancels",
         {"D1 0 70 30", "U1 0 70 30", "C", "D2 0 70 30", "U2 0 70 30", "C"},
         {"start 0 0", "end 0 0", "clicked 0", "cancel", "right"}},
        {"a right click after a button's click is the box's",
         {"D1 0 20 80", "U1 0 20 80", "C", "T", "D2 0 70 30", "U2 0 70 30", "C"},
         {"timer 1", "timer 0", "action 3", "right"}},
        {"a tick without a clicked item does nothing", {"T"}, {}},
    };
    for (const auto& c : cases) {
        // A new box for each row, since a finished body click leaves the box armed and the next
        // press would raise "cancel".
        PianoBoxLogic box;
        box.Resize(97, 97);
        EXPECT_EQ(Drive(box, c.script), c.raised) << c.what;
    }
}

TEST_F(PartFrame, HoverPressAndPointerLooks) {
    PianoBoxLogic box;
    box.Resize(97, 97);
    Drive(box, {"M0 20 10"});
    EXPECT_EQ(box.HoverItem(), PianoBoxLogic::kChordButton);
    Drive(box, {"M0 30 50"});
    EXPECT_EQ(box.HoverItem(), PianoBoxLogic::kOctaveSelector);
    Drive(box, {"L"});
    EXPECT_EQ(box.HoverItem(), -1);
    // On a box 97 wide, 93 is four pixels from the right edge and sizes, while 91 is six away and
    // does not. The 30 wide box above shows the same with 26 and 24.
    Drive(box, {"M0 93 50"});
    EXPECT_TRUE(box.SizingPointer());
    Drive(box, {"M0 91 50"});
    EXPECT_FALSE(box.SizingPointer());
    // The pressed look lasts until the release; a body press clears it.
    Drive(box, {"D1 0 20 10"});
    EXPECT_EQ(box.PressedItem(), PianoBoxLogic::kChordButton);
    // No release came in between, so this press itself must drop the button's pressed look. The
    // drag mode is set at the press, before any move.
    Drive(box, {"D1 0 70 30"});
    EXPECT_EQ(box.PressedItem(), -1);
    EXPECT_EQ(box.DragMode(), PartBoxLogic::kDragMove);
}

TEST_F(PartFrame, UpdateViewReportsDefaultsAndRecomputeOnce) {
    PianoBoxLogic box;
    PartBlock b{};
    // Byte 2 is left at 0, so the block needs its defaults, and byte 3 asks for a recompute. Each
    // raises its own event, hence two. UpdateView then sets byte 2 to 255 and byte 3 to 0, which
    // keeps the second call silent.
    b[3] = 255;
    box.LoadData(b);
    std::vector<std::string> log;
    Record(box, log);
    box.UpdateView();
    EXPECT_EQ(log, (std::vector<std::string>{"data ''", "data ''"}));
    EXPECT_EQ(box.Block()[2], 255);
    EXPECT_EQ(box.Block()[3], 0);
    log.clear();
    box.UpdateView();
    EXPECT_TRUE(log.empty());
}

// The root moves with the key's relative major; every kind keeps the rule.
TEST_F(PartFrame, KeyChangedMovesTheRoot) {
    // Mode 1 is minor, whose reference is the major three semitones up. A minor to C minor goes
    // from reference 0 to 3, so root 0 becomes 3. C to B adds 11 to root 5, and 16 wraps to 4.
    const struct {
        int fromRoot, fromMode, toRoot, toMode, root, moved;
    } cases[] = {
        {0, 0, 2, 0, 9, 11},  // C -> D: A becomes B
        {0, 0, 9, 1, 5, 5},   // C major -> A minor: same reference
        {9, 1, 0, 1, 0, 3},   // A minor -> C minor
        {0, 0, 11, 0, 5, 4},  // wraps below C
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<PartBoxLogic>> kinds;
        kinds.push_back(std::make_unique<PianoBoxLogic>());
        kinds.push_back(std::make_unique<BassBoxLogic>());
        kinds.push_back(std::make_unique<GuitarDistBoxLogic>());
        for (auto& box : kinds) {
            PartBlock b{};
            b[0] = static_cast<std::uint8_t>(c.root);
            b[2] = 255;
            box->LoadData(b);
            // The qualified name runs the base version for every kind, bypassing any override. It
            // stores the key to move from and leaves the root alone.
            box->PartBoxLogic::SetKey(c.fromRoot, c.fromMode);
            std::vector<std::string> log;
            Record(*box, log);
            box->KeyChanged(c.toRoot, c.toMode);
            EXPECT_EQ(box->Block()[0], c.moved) << c.fromRoot << "/" << c.fromMode << " -> " << c.toRoot;
            // One event per key change, also for the bass box, which stores a key root besides the
            // moved root.
            EXPECT_EQ(log, std::vector<std::string>{"data ''"});
            EXPECT_EQ(box->KeyRoot(), c.toRoot);
            EXPECT_EQ(box->KeyMode(), c.toMode);
        }
    }
}

TEST_F(PartFrame, ChordsInKeyFollowTheStoredKey) {
    PianoBoxLogic box;
    box.SetKey(9, 1);
    box.LoadChordsInKey();
    // The lists start at the key's own root, and the chord on B is expected as minor, not
    // diminished. The same seven chords come back in another order for C major.
    EXPECT_EQ(box.InKeyChordNames(), (std::array<std::string, 7>{"Am", "Bm", "C", "Dm", "Em", "F", "G"}));
    box.KeyChanged(0, 0);
    box.LoadChordsInKey();
    EXPECT_EQ(box.InKeyChordNames(), (std::array<std::string, 7>{"C", "Dm", "Em", "F", "G", "Am", "Bm"}));
    EXPECT_EQ(box.InKeyRootNames(), (std::array<std::string, 7>{"C", "D", "E", "F", "G", "A", "B"}));
    // The note menu's answers: in-key entries 0..6, "..." notes 0..11.
    EXPECT_EQ(box.NoteMenuRoot(6, -1), 11);
    // With -1 as the second argument the first indexes the seven in-key notes, so 6 is B, or 11,
    // in C major and 7 is past the end. With 0 the first is the pitch class itself.
    EXPECT_EQ(box.NoteMenuRoot(7, -1), -1);
    EXPECT_EQ(box.NoteMenuRoot(10, 0), 10);
    EXPECT_EQ(box.NoteMenuRoot(12, 0), -1);
    EXPECT_EQ(box.NoteMenuRoot(-1, -1), -1);
}

TEST_F(PartFrame, PropertiesModeKeepsTheLookFlat) {
    PianoBoxLogic box;
    box.PropertiesMode = true;
    // Selecting is ignored while PropertiesMode is set; the same call takes effect once it is
    // cleared.
    box.ctrlSelect();
    EXPECT_FALSE(box.Selected());
    box.UpdateView();
    EXPECT_TRUE(box.FlatLook());
    box.PropertiesMode = false;
    box.ctrlSelect();
    EXPECT_TRUE(box.Selected());
    box.UpdateView();
    EXPECT_FALSE(box.FlatLook());
    box.ctrlUnSelect();
    EXPECT_FALSE(box.Selected());
}

TEST_F(PartFrame, CaptionCentredWhileTheBoxHoldsIt) {
    PianoBoxLogic box;
    box.Resize(97, 120);
    EXPECT_TRUE(box.CaptionCentred());
    // 46 is the narrowest width that still centres this caption; at 45 it no longer does, and the
    // box keeps that width.
    box.Resize(46, 120);
    EXPECT_TRUE(box.CaptionCentred());
    box.Resize(45, 120);
    EXPECT_FALSE(box.CaptionCentred());
    EXPECT_EQ(box.Width(), 45);
}

}  // namespace mvr::test::mc_frame
