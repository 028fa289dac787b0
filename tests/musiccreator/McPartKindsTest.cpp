// The piano, bass and distorted-guitar boxes' logic without a window: their
// defaults, voicing, menu choices and key handling, on blocks as the project
// files and the workers hand them over, damaged ones included.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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

// Checks how each kind of box turns a raw block into music data and captions. A test fills a
// PartBlock, loads it, attaches a log and then acts as the menus or the song key would. Results
// are read back from the block, by byte offset or through ConstMCCtrlBlock, and compared with the
// fields shown and the events raised. UpdateView gives defaults to a block not marked as
// initialised, so most tests call it before choosing from a menu. Menu choices arrive as indexes,
// with -1 for a dismissed menu.
class PartKinds : public InputFixture {};

using Log = std::vector<std::string>;

// Each value is cut to a byte, but roots above 11 and unknown chord types pass through, which lets
// the cases build damaged blocks. By default the block counts as initialised with no recompute
// pending; pass 0 for the third argument to have UpdateView fill in defaults.
PartBlock Header(int root, int type, int initialised = 255, int recompute = 0) {
    PartBlock b{};
    b[0] = static_cast<std::uint8_t>(root);
    b[1] = static_cast<std::uint8_t>(type);
    b[2] = static_cast<std::uint8_t>(initialised);
    b[3] = static_cast<std::uint8_t>(recompute);
    return b;
}

// The piano block's chord record: count, octave, root, type, notes, steps, step time.
struct PianoChord {
    // The order of the members is the order of the braces in the cases: {3, 4, 0, 0, {60, 64, 67},
    // 0, -1} is three notes at octave 4, root C, type 0, no steps and step time -1.
    int count, octave, root, type;
    std::vector<int> notes;
    int steps, stepTime;
    bool operator==(const PianoChord&) const = default;
};

PianoChord ChordOf(const PartBlock& b) {
    PianoChord c{b[4], b[25], b[36], b[37], {}, b[50], ConstMCCtrlBlock(b.data()).Int16(62)};
    // The note bytes run from 38 to 43. The limit of six keeps a damaged count from reading the
    // bytes after them as notes, while count itself is kept as stored so that a comparison still
    // shows it.
    for (int i = 0; i < c.count && i < 6; ++i) c.notes.push_back(b[38 + static_cast<std::size_t>(i)]);
    return c;
}

// Lets a failed comparison print the chord in readable form; googletest finds it because it stands
// in the same namespace as the type.
std::ostream& operator<<(std::ostream& o, const PianoChord& c) {
    o << "count " << c.count << " octave " << c.octave << " root " << c.root << " type " << c.type << " notes";
    for (int n : c.notes) o << " " << n;
    return o << " steps " << c.steps << " time " << c.stepTime;
}

}  // namespace

// --- Piano -----------------------------------------------------------------------------

TEST_F(PartKinds, PianoVoicesItsChord) {
    // The lowest note is 12 * (octave + 1) + root, so octave 4 on C starts at 60. An unknown type
    // or an empty slot gives the root alone, with the type byte left as it was. Root 14 is voiced
    // as 14 mod 12 = 2, which is D at 62, yet 14 stays in the record.
    const struct {
        const char* what;
        PartBlock block;
        std::function<void(PianoBoxLogic&)> act;
        PianoChord chord;
        Log raised;
        std::string caption, octave;
    } cases[] = {
        {"a zeroed block gets its defaults", PartBlock{}, [](PianoBoxLogic& b) { b.UpdateView(); },
         {3, 4, 0, 0, {60, 64, 67}, 0, -1}, {"data ''"}, "C", "4"},
        {"octave byte 0 recomputed is voiced at 4 while the field shows 0", Header(0, 0, 255, 255),
         [](PianoBoxLogic& b) { b.UpdateView(); }, {3, 4, 0, 0, {60, 64, 67}, 0, -1}, {"data ''"}, "C", "0"},
        {"octave 6 on B major", Header(11, 0, 0),
         [](PianoBoxLogic& b) {
             b.UpdateView();
             // The menu index counts from 0 and the octaves from 1, so entry 5 is octave 6 and the
             // lowest note is 12 * 7 + 11 = 95.
             b.ChooseOctave(5);
         },
         {3, 6, 11, 0, {95, 99, 102}, 0, -1}, {"data ''", "data 'change event octave'"}, "B", "6"},
        {"Dm from the in-key entries", Header(0, 0, 0),
         [](PianoBoxLogic& b) {
             b.UpdateView();
             b.LoadChordsInKey();
             // Entry 1 of the in-key list, which the line before loads. In C major that is Dm:
             // root 2, type 1.
             b.ChooseChord(1, -1);
         },
         {3, 4, 2, 1, {62, 65, 69}, 0, -1}, {"data ''", "data ''"}, "Dm", "4"},
        {"Seventh -> G", Header(0, 0, 0),
         [](PianoBoxLogic& b) {
             b.UpdateView();
             // With a second argument other than -1 the first is the root's pitch class and the
             // second the chord type, so this is G with type 3.
             b.ChooseChord(7, 3);
         },
         {4, 4, 7, 3, {67, 71, 74, 77}, 0, -1}, {"data ''", "data ''"}, "G7", "4"},
        {"A ninth at octave 3", Header(9, 10, 0),
         [](PianoBoxLogic& b) {
             b.UpdateView();
             // Entry 2 is octave 3, so the root is 12 * 4 + 9 = 57. The ninth is folded into the
             // same octave and the notes are sorted, which puts 59 between 57 and 61.
             b.ChooseOctave(2);
         },
         {5, 3, 9, 10, {57, 59, 61, 64, 67}, 0, -1}, {"data ''", "data 'change event octave'"}, "A9", "3"},
        {"dismissed menus change nothing", Header(0, 0, 0),
         [](PianoBoxLogic& b) {
             b.UpdateView();
             // The log must keep just the event from UpdateView: a dismissed menu raises nothing.
             b.ChooseChord(-1, -1);
             b.ChooseOctave(-1);
             b.ChooseChord(7, -1);  // no eighth in-key entry
         },
         {3, 4, 0, 0, {60, 64, 67}, 0, -1}, {"data ''"}, "C", "4"},
        {"a chord type outside the table is a one-note chord without a symbol", Header(2, 40, 0),
         [](PianoBoxLogic& b) { b.UpdateView(); }, {1, 4, 2, 40, {62}, 0, -1}, {"data ''"}, "D", "4"},
        {"an empty table slot too", Header(2, 15, 0), [](PianoBoxLogic& b) { b.UpdateView(); },
         {1, 4, 2, 15, {62}, 0, -1}, {"data ''"}, "D", "4"},
        {"a root beyond B is named and voiced by its pitch class, and kept", Header(14, 0, 0),
         [](PianoBoxLogic& b) { b.UpdateView(); }, {3, 4, 14, 0, {62, 66, 69}, 0, -1}, {"data ''"}, "D", "4"},
    };
    for (const auto& c : cases) {
        PianoBoxLogic box;
        box.LoadData(c.block);
        Log log;
        // Attached after LoadData, so the log covers what the case itself does.
        Record(box, log);
        c.act(box);
        EXPECT_EQ(ChordOf(box.Block()), c.chord) << c.what;
        EXPECT_EQ(log, c.raised) << c.what;
        EXPECT_EQ(box.ChordCaption(), c.caption) << c.what;
        EXPECT_EQ(box.OctaveField(), c.octave) << c.what;
        EXPECT_EQ(box.Block()[2], 255) << c.what;
    }
}

TEST_F(PartKinds, PianoLeavesTheRestOfItsRecord) {
    PartBlock b{};
    // Every byte after the header holds its own index, so a byte that should have been left alone
    // is easy to recognise when it changes.
    for (std::size_t i = 4; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i);
    b[25] = 2;  // octave 2
    b[0] = 9;
    b[1] = 1;
    PianoBoxLogic box;
    box.LoadData(b);
    box.SetKey(0, 0);
    // The reference moves up 4, so root 9 becomes 13 mod 12 = 1, and octave 2 puts it at 12 * 3 +
    // 1 = 37. Steps and step time keep their filler: 50, and bytes 62 and 63 read low byte first.
    box.KeyChanged(4, 0);  // C -> E major: A minor becomes C sharp minor
    const PartBlock& out = box.Block();
    EXPECT_EQ(ChordOf(out), (PianoChord{3, 2, 1, 1, {37, 40, 44}, 50, static_cast<std::int16_t>(62 | (63 << 8))}));
    for (std::size_t i = 4; i < out.size(); ++i) {
        // The new chord has three notes, so only 38 to 40 are written. Byte 41 keeps its old
        // value, and the count tells how many note bytes are valid.
        const bool voiced = i == 4 || i == 25 || i == 36 || i == 37 || (i >= 38 && i < 41);
        if (!voiced) EXPECT_EQ(out[i], b[i]) << "byte " << i;
    }
}

// --- Bass ------------------------------------------------------------------------------

TEST_F(PartKinds, BassDefaultsAndInitMark) {
    BassBoxLogic box;
    Log log;
    Record(box, log);
    box.LoadData(PartBlock{});
    box.UpdateView();
    const ConstMCCtrlBlock b(box.Block().data());
    // A set of -1 means that the stored name is shown. With any other value tested here the field
    // shows "--", as it does for the pre fill, whose set is 0.
    EXPECT_EQ(b.FillSet(), -1);
    EXPECT_EQ(b.FillName(), "1 hit");
    EXPECT_EQ(b.PreSet(), 0);
    EXPECT_EQ(b.Initialised(), 255);
    EXPECT_EQ(box.PreField(), "--");
    EXPECT_EQ(box.FillField(), "1 hit");
    EXPECT_EQ(log, Log{"data ''"});
    box.UpdateView();
    EXPECT_EQ(log.size(), 1u);

    // InitMark -1 counts as initialised: no defaults, the names as loaded.
    PartBlock marked{};
    MCCtrlBlock m(marked.data());
    // UpdateView uses the mark up: the 16-bit value at 86 goes back to 0 and byte 2 becomes 255,
    // without an event.
    m.SetInt16(86, -1);
    m.SetPreSet(-1);
    m.SetPreName("Lead");
    box.LoadData(marked);
    log.clear();
    box.UpdateView();
    EXPECT_EQ(box.Block()[2], 255);
    EXPECT_EQ(ConstMCCtrlBlock(box.Block().data()).Int16(86), 0);
    EXPECT_EQ(ConstMCCtrlBlock(box.Block().data()).FillSet(), 0);
    EXPECT_EQ(box.PreField(), "Lead");
    // FillSet stayed 0 because no defaults were written, so the field shows no name.
    EXPECT_EQ(box.FillField(), "--");
    EXPECT_TRUE(log.empty());
}

TEST_F(PartKinds, BassKeyRootFollowsTheKey) {
    BassBoxLogic box;
    box.LoadData(Header(4, 0));
    Log log;
    Record(box, log);
    box.SetKey(9, 1);
    // The key root is stored as the relative major, so A minor gives 0. Unlike the distorted
    // guitar's, this SetKey writes to the block and raises an event.
    EXPECT_EQ(ConstMCCtrlBlock(box.Block().data()).KeyRoot(), 0);
    EXPECT_EQ(log, Log{"data ''"});
    box.LoadChordsInKey();
    EXPECT_EQ(box.InKeyRootNames(), (std::array<std::string, 7>{"A", "B", "C", "D", "E", "F", "G"}));
    box.ChooseRoot(4, -1);  // E
    // In A minor E is entry 4 and its pitch class is 4 as well, so the index and the root agree
    // here by coincidence.
    EXPECT_EQ(box.Block()[0], 4);
    EXPECT_EQ(box.RootCaption(), "E");

    // C -> D moves E to F sharp; the key root follows the new key too, so a
    // block that is not shown afterwards plays in the new key.
    box.SetKey(0, 0);
    // SetKey before it only sets the key to start from; the root moves here, by 2, from 4 to 6.
    box.KeyChanged(2, 0);
    EXPECT_EQ(box.Block()[0], 6);
    EXPECT_EQ(ConstMCCtrlBlock(box.Block().data()).KeyRoot(), 2);
    box.KeyChanged(4, 1);  // E minor: its relative major G
    EXPECT_EQ(ConstMCCtrlBlock(box.Block().data()).KeyRoot(), 7);
}

TEST_F(PartKinds, BassPatternMenus) {
    // A missing folder, then an empty one: "--" alone.
    EXPECT_EQ(BassBoxLogic::PreMenuCaptions(), Log{"--"});
    // The captions are read from the folder at each call, so files added between calls show up in
    // the next list.
    std::filesystem::create_directories(dir / "patterns/bass");
    EXPECT_EQ(BassBoxLogic::FillMenuCaptions(), Log{"--"});
    dir.Write("patterns/bass/walk up.txt", "");
    dir.Write("patterns/bass/Lead.pre", "");
    // A folder is left out even when its name ends in .txt. Fills come from .txt files and pre
    // fills from .pre files, listed without extension and with capitalised words.
    std::filesystem::create_directories(dir / "patterns/bass/folder.txt");
    EXPECT_EQ(BassBoxLogic::FillMenuCaptions(), (Log{"--", "Walk Up"}));
    EXPECT_EQ(BassBoxLogic::PreMenuCaptions(), (Log{"--", "Lead"}));

    BassBoxLogic box;
    box.LoadData(PartBlock{});
    box.UpdateView();
    Log log;
    Record(box, log);
    const Log fills = BassBoxLogic::FillMenuCaptions();
    // The index is looked up in the list passed in, so hand over the captions the menu was opened
    // with; entry 1 is "Walk Up".
    box.ChooseFill(1, fills);
    EXPECT_EQ(ConstMCCtrlBlock(box.Block().data()).FillName(), "Walk Up");
    EXPECT_EQ(box.FillField(), "Walk Up");
    // Entry 0 is a real choice, unlike -1: it stores "--" as the name and raises an event.
    box.ChoosePre(0, BassBoxLogic::PreMenuCaptions());
    EXPECT_EQ(ConstMCCtrlBlock(box.Block().data()).PreSet(), -1);
    EXPECT_EQ(ConstMCCtrlBlock(box.Block().data()).PreName(), "--");
    EXPECT_EQ(box.PreField(), "--");
    EXPECT_EQ(log, (Log{"data 'change event fill'", "data 'change event pre fill'"}));
    // Dismissed menus, and answers beyond the list, change nothing.
    const PartBlock before = box.Block();
    box.ChoosePre(-1, fills);
    // The list has two entries, so 2 is one past its end.
    box.ChooseFill(2, fills);
    box.ChooseRoot(-1, -1);
    EXPECT_EQ(box.Block(), before);
    EXPECT_EQ(log.size(), 2u);
    // A name beyond 40 characters is cut to 40.
    const std::string longName(41, 'x');
    box.ChoosePre(1, {"--", longName});
    EXPECT_EQ(ConstMCCtrlBlock(box.Block().data()).PreName(), std::string(40, 'x'));
}

TEST_F(PartKinds, BassCaptionsBelongToTheBodyAndFieldsToTheirSelectors) {
    BassBoxLogic box;
    box.Resize(97, 120);
    Log log;
    Record(box, log);
    box.MouseDown(1, 0, 10, 25);  // on "Pre:"
    EXPECT_EQ(log, Log{"start 0 0"});
    box.MouseUp(1, 0, 10, 25);
    // Drops what the press and release on the body raised, so that the next check sees the
    // selector's events alone.
    log.clear();
    box.MouseDown(1, 0, 50, 45);  // the Pre value field
    EXPECT_EQ(box.PressedItem(), BassBoxLogic::kPreSelector);
    box.MouseUp(1, 0, 50, 45);
    // The selector's action waits for this tick and needs no Click before it.
    box.ButtonTimerTick();
    EXPECT_EQ(log, (Log{"timer 1", "timer 0", "action 2"}));
    EXPECT_EQ(box.HitTest(50, 85), BassBoxLogic::kFillSelector);
    EXPECT_EQ(box.HitTest(10, 105), BassBoxLogic::kPlayButton);
}

// --- Distorted guitar ------------------------------------------------------------------

TEST_F(PartKinds, GuitarDistDefaultsMenusAndKey) {
    GuitarDistBoxLogic box;
    Log log;
    Record(box, log);
    box.LoadData(PartBlock{});
    box.UpdateView();
    // The view reads the box's own block, not a copy, so later checks through b see the changes
    // made by the menu choices.
    const ConstMCCtrlBlock b(box.Block().data());
    EXPECT_EQ(b.RiffSet(), -1);
    EXPECT_EQ(b.RiffName(), "1");
    EXPECT_EQ(b.Octave(), 0);
    EXPECT_EQ(box.RiffField(), "1");
    // The field shows the stored octave plus one.
    EXPECT_EQ(box.OctaveField(), "1");
    EXPECT_EQ(log, Log{"data ''"});
    box.UpdateView();
    EXPECT_EQ(log.size(), 1u);

    log.clear();
    box.ChooseOctave(1);
    // Choosing the current octave again still raises an event; unchanged values are not filtered
    // out.
    box.ChooseOctave(1);
    EXPECT_EQ(b.Octave(), 1);
    EXPECT_EQ(box.OctaveField(), "2");
    EXPECT_EQ(log, (Log{"data 'change event octave'", "data 'change event octave'"}));
    box.ChooseOctave(2);  // no third entry
    box.ChooseOctave(-1);
    EXPECT_EQ(log.size(), 2u);

    box.ChooseRiff(0, GuitarDistBoxLogic::RiffMenuCaptions());
    EXPECT_EQ(b.RiffName(), "--");
    EXPECT_EQ(b.RiffSet(), -1);
    EXPECT_EQ(box.RiffField(), "--");
    EXPECT_EQ(log.back(), "data 'change event riff'");

    // SetKey alone writes and raises nothing; C -> E minor moves C to G.
    log.clear();
    // The second argument 0 makes the first a pitch class, so the root is C whatever the key. Its
    // event is cleared before SetKey is checked.
    box.ChooseRoot(0, 0);  // "..." C
    log.clear();
    const PartBlock before = box.Block();
    box.SetKey(0, 0);
    EXPECT_EQ(box.Block(), before);
    EXPECT_TRUE(log.empty());
    // E minor has the relative major G, so the reference goes from 0 to 7 and the root with it.
    box.KeyChanged(4, 1);
    EXPECT_EQ(box.Block()[0], 7);
    EXPECT_EQ(log, Log{"data ''"});
}

TEST_F(PartKinds, GuitarDistInitMarkAndOctaveShownPlusOne) {
    PartBlock marked{};
    MCCtrlBlock m(marked.data());
    m.SetInt16(86, -1);
    m.SetOctave(1);
    // With a set of 0 the field shows "--", but the stored name must survive the update unchanged.
    m.SetRiffSet(0);
    m.SetRiffName("Chug");
    GuitarDistBoxLogic box;
    box.LoadData(marked);
    Log log;
    Record(box, log);
    box.UpdateView();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(box.Block()[2], 255);
    EXPECT_EQ(ConstMCCtrlBlock(box.Block().data()).Int16(86), 0);
    EXPECT_EQ(box.OctaveField(), "2");
    EXPECT_EQ(box.RiffField(), "--");
    EXPECT_EQ(ConstMCCtrlBlock(box.Block().data()).RiffName(), "Chug");
}

}  // namespace mvr::test::mc_frame
