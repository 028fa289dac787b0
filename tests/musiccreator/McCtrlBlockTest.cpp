// The settings block's accessor (offsets, UTF-16 texts, the QChord image), the
// three routines that rework an event's data, and the style keys' blocks,
// which must come out byte for byte as the hand-written writer made them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BassFixture.h"
#include "base/NoteNames.h"
#include "input/StyleKeys.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MCEventDataOps.h"
#include "platform/text/Encoding.h"

namespace mvr::test::ctrlblock {
namespace {

using bassfixture::BassBlock;

// The explicit length keeps zero bytes in the result. Expected texts that contain \0 need a length
// too, because a plain literal would end at its first zero.
std::string Bytes(const MCBlockField& f, std::size_t at, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(f.data() + at), n);
}

// ---- the accessor -------------------------------------------------------------------------------

TEST(MCCtrlBlockTest, TextsAreBlankPaddedUtf16AndReadTrimmed) {
    // The block is filled with 0xAB so that a write outside a field shows up: bytes 3 and 84, on
    // either side of the 40-character text at 4, must still hold it.
    MCBlockField f{};
    f.fill(0xAB);
    MCCtrlBlock b(f);
    b.SetFillName("  Walk Up  ");
    EXPECT_EQ(b.FillName(), "Walk Up");
    // The leading blanks are stored as given; it is the reading side that trims them, so
    // FillName() returns "Walk Up".
    EXPECT_EQ(Bytes(f, 4, 6), std::string(" \0 \0W\0", 6));
    EXPECT_EQ(f[4 + 2 * 39], ' ');  // padded to 40 characters
    EXPECT_EQ(f[4 + 2 * 39 + 1], 0);
    EXPECT_EQ(f[84], 0xAB);  // the field ends where FillSet starts
    EXPECT_EQ(f[3], 0xAB);

    // Beyond Latin-1, and a character of two code units.
    const std::string text = "Gr\xc3\xb6\xc3\x9f\x65 \xe2\x99\xaa \xf0\x9d\x84\x9e";  // Größe ♪ 𝄞
    // The e is spelled \x65 because a plain e after \x9f would be taken as another hex digit. In
    // code units the note sign is number 6 and the last character takes numbers 8 and 9, which
    // gives the offsets 88 + 12 and 88 + 16 below.
    b.SetPreName(text);
    EXPECT_EQ(b.PreName(), text);
    EXPECT_EQ(Bytes(f, 88, 6), std::string("G\0r\0\xf6\0", 6));
    EXPECT_EQ(Bytes(f, 88 + 2 * 6, 2), "\x6a\x26");            // U+266A
    EXPECT_EQ(Bytes(f, 88 + 2 * 8, 4), "\x34\xd8\x1e\xdd");  // the surrogate pair
    EXPECT_EQ(f[168], 0xAB);

    // Cut at the field's length; a 20-character field is cut at 20.
    b.SetRiffName(std::string(45, 'x'));
    EXPECT_EQ(b.RiffName(), std::string(40, 'x'));
    // The 20-character field at 65 ends with byte 104. Byte 105 still holds 0xD8, the high byte of
    // the first surrogate that SetPreName left there, so an overrun by one byte would change it.
    const std::uint8_t after = f[105];
    b.SetPickPattern("1 2 3 4 5 6 1 2 3 4 5 6");
    // The first 20 characters end in a blank after the second 4, and reading trims it, so 19
    // characters come back.
    EXPECT_EQ(b.PickPattern(), "1 2 3 4 5 6 1 2 3 4");
    EXPECT_EQ(f[105], after);
    // An empty text still overwrites the field, with blanks rather than zeros, and reads back as
    // empty.
    b.SetPickPatternBase("");
    EXPECT_EQ(b.PickPatternBase(), "");
    EXPECT_EQ(Bytes(f, 105, 4), std::string(" \0 \0", 4));
}

TEST(MCCtrlBlockTest, NumbersAndFlagsAtTheirOffsets) {
    MCBlockField f{};
    MCCtrlBlock b(f);
    b.SetFillSet(-1);
    b.SetPreSet(0x1234);
    b.SetKeyRoot(9);
    b.SetOctave(2);
    b.SetPatternSet(-2);
    // Numbers are stored low byte first: -1 gives FF FF, and 0x1234 gives 34 12 at 168.
    EXPECT_EQ(f[84], 0xFF);
    EXPECT_EQ(f[85], 0xFF);
    EXPECT_EQ(f[168], 0x34);
    EXPECT_EQ(f[169], 0x12);
    EXPECT_EQ(f[170], 9);
    // Byte 88 is also where the lead-in name starts and where optional group 2 lies. The fields of
    // different styles share bytes, so the octave has to be checked before the loop below
    // overwrites it.
    EXPECT_EQ(f[88], 2);
    EXPECT_EQ(b.PreSet(), 0x1234);
    EXPECT_EQ(b.RiffSet(), -1);  // the same bytes as FillSet
    EXPECT_EQ(b.PatternSet(), -2);

    // Group g lies at 84 + 2 * g, so groups 1 to 5 take bytes 86 to 95. The even groups get -1 and
    // the odd ones their own number, which leaves 1 in byte 86 and 0 in byte 95, the high byte of
    // group 5.
    for (int g = 1; g <= 5; ++g) b.SetOptionalValue(g, g % 2 == 0 ? -1 : static_cast<std::int16_t>(g));
    b.SetOptionalValue(0, -1);
    b.SetOptionalValue(6, -1);
    EXPECT_EQ(f[86], 1);
    EXPECT_EQ(f[88], 0xFF);  // group 2 (over the octave byte of another style)
    EXPECT_EQ(f[95], 0);
    EXPECT_EQ(f[96], 0);   // no group 6
    EXPECT_EQ(f[84], 0xFF);
    // A group holding -1 counts as on. Groups 1 and 5 hold the nonzero values 1 and 5 and still
    // count as off.
    EXPECT_FALSE(b.OptionalOn(1));
    EXPECT_TRUE(b.OptionalOn(2));
    EXPECT_TRUE(b.OptionalOn(4));
    EXPECT_FALSE(b.OptionalOn(5));
    EXPECT_FALSE(b.OptionalOn(0));
    EXPECT_EQ(b.OptionalValue(6), 0);
}

TEST(MCCtrlBlockTest, TheChordImageRoundTripsAtItsOffsets) {
    QChordData q;
    q.Count = 4;
    q.SetNameText("Cmaj7\xc3\xa9");
    q.Octave = 3;
    q.Guitar = -1;
    q.Length = 2.75;
    q.Root = 11;
    q.ChordType = 255;
    q.Notes = {40, 47, 52, 56, 59, 64};
    q.Repeat = 1;
    q.Volume = 99;
    q.Picking = -1;
    q.PatternNumber = 0x0203;
    q.StepCount = 8;
    q.Steps = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4};
    q.StepTime = -300;

    MCBlockField f{};
    // The filler must survive in bytes 3 and 65, which frame the chord image and the speed byte
    // that follows it at 64.
    f.fill(0x5A);
    MCCtrlBlock b(f);
    b.SetChord(q);
    b.SetSpeedExp(3);
    EXPECT_EQ(f[3], 0x5A);
    EXPECT_EQ(f[4], 4);
    EXPECT_EQ(Bytes(f, 5, 4), std::string("C\0m\0", 4));
    // The name takes ten code units from byte 5, so é, the sixth character, lands at 5 + 2 * 5 =
    // 15, and the field ends just before the octave at 25.
    EXPECT_EQ(Bytes(f, 15, 4), std::string("\xe9\0 \0", 4));  // é, then the blank padding
    EXPECT_EQ(f[25], 3);
    EXPECT_EQ(Bytes(f, 26, 2), "\xff\xff");
    double length = 0;
    std::uint64_t bits = 0;
    // The eight bytes are joined from the highest address down, so the stored order is read as low
    // byte first whatever the byte order of the host.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | f[static_cast<std::size_t>(28 + i)];
    std::memcpy(&length, &bits, sizeof length);
    EXPECT_EQ(length, 2.75);
    EXPECT_EQ(f[36], 11);
    EXPECT_EQ(f[37], 255);
    EXPECT_EQ(f[38], 40);
    EXPECT_EQ(f[43], 64);
    EXPECT_EQ(f[44], 1);
    EXPECT_EQ(f[45], 99);
    EXPECT_EQ(Bytes(f, 46, 4), "\xff\xff\x03\x02");
    EXPECT_EQ(f[50], 8);
    EXPECT_EQ(f[51], 1);
    EXPECT_EQ(f[60], 4);
    // -300 is 0xFED4 in 16 bits, stored as D4 FE.
    EXPECT_EQ(Bytes(f, 62, 2), "\xd4\xfe");
    EXPECT_EQ(f[64], 3);
    EXPECT_EQ(f[65], 0x5A);

    // The read-back has to come before the raw name below is written over the same image.
    const QChordData r = b.Chord();
    EXPECT_EQ(r.Count, q.Count);
    EXPECT_EQ(r.Name, q.Name);
    EXPECT_EQ(r.Octave, q.Octave);
    EXPECT_EQ(r.Guitar, q.Guitar);
    EXPECT_EQ(r.Length, q.Length);
    EXPECT_EQ(r.Root, q.Root);
    EXPECT_EQ(r.ChordType, q.ChordType);
    EXPECT_EQ(r.Notes, q.Notes);
    EXPECT_EQ(r.Repeat, q.Repeat);
    EXPECT_EQ(r.Volume, q.Volume);
    EXPECT_EQ(r.Picking, q.Picking);
    EXPECT_EQ(r.PatternNumber, q.PatternNumber);
    EXPECT_EQ(r.StepCount, q.StepCount);
    EXPECT_EQ(r.Steps, q.Steps);
    EXPECT_EQ(r.StepTime, q.StepTime);

    // The image with its name bytes taken as they are.
    std::array<std::uint8_t, 20> name{};
    name[0] = 0x3B;
    name[1] = 0x26;  // U+263B, no single-byte form
    mcblock::ChordToImage(q, name.data(), f.data() + mcblock::kChord);
    // Here the rest of the name stays zero, as in the array passed in, whereas SetChord pads it
    // with blanks.
    EXPECT_EQ(Bytes(f, 5, 4), std::string("\x3b\x26\0\0", 4));
    EXPECT_EQ(f[4], 4);
    EXPECT_EQ(f[44], 1);
}

// ---- reworking an event's data ------------------------------------------------------------------

class EventDataTest : public bassfixture::BassFixture {
protected:
    // The lengths 4 and 0.25 are known starting values, so a test can tell whether a routine
    // changed them or left them alone.
    static MCEventData Event(std::uint8_t style, const MCBlockField& block) {
        MCEventData e;
        e.ChordNote = block[0];
        e.Style = style;
        e.Length = 4;
        e.PrePatternLength = 0.25;
        e.CtrlData = block;
        return e;
    }
    // Since 7 is odd, the pattern does not repeat within 256 bytes, so a moved or overwritten byte
    // is noticed. Byte 2 becomes 15 and byte 3 becomes 22, values that differ from the 0 and 255
    // the routines write there.
    static MCBlockField Filled() {
        MCBlockField f{};
        for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::uint8_t>(i * 7 + 1);
        MCCtrlBlock(f).SetPreSet(-1);  // +168 set for every style
        return f;
    }
    // Records every hook call; the editor marks the block it was handed.
    void InstallRecordingArranger() {
        // The lambdas capture this fixture, so the hooks must not be called once the test object
        // is gone.
        MCEngineHooks().Set_Safe_MCCtrlInternalData_EventI = [this] { calls.push_back("safe"); };
        MCEngineHooks().PassThroughPartEditor = [this](std::int32_t style, std::uint8_t* block) {
            // Bytes 2 and 3 are recorded before they are overwritten, so the log shows the state
            // in which the block was handed over.
            calls.push_back("editor " + std::to_string(style) + " init " + std::to_string(block[2]) + " recompute " +
                            std::to_string(block[3]));
            block[2] = 255;
            block[3] = 0;
            block[199] = static_cast<std::uint8_t>(100 + style);
        };
    }
    // Entries pile up across calls, so a test that loops over styles has to clear the list after
    // each event.
    std::vector<std::string> calls;
};

TEST_F(EventDataTest, ClearBassPreFlagTouchesOnlyABassEventsPreSet) {
    for (std::uint8_t style : {0, 1, 2, 4, 7}) {
        MCEventData e = Event(style, Filled());
        ClearBassPreFlag(e);
        // The style is cast to int because a std::uint8_t would be printed as a character.
        EXPECT_EQ(e.CtrlData, Filled()) << int(style);
    }
    MCEventData bass = Event(3, Filled());
    ClearBassPreFlag(bass);
    MCBlockField want = Filled();
    want[168] = 0;
    want[169] = 0;
    EXPECT_EQ(bass.CtrlData, want);
    // Clearing the flag does not measure the lead-in again; the old 0.25 stays until
    // MCEventData_Update runs.
    EXPECT_EQ(bass.PrePatternLength, 0.25);
}

TEST_F(EventDataTest, UpdateRecomputesGuitarsAndMeasuresABassLeadIn) {
    // The earliest entry of this lead-in is at -2, and the length expected below is 2.0. The block
    // asks for "two" in lower case and must still find it.
    Pre("Two", "-2:0\n-1:1\n");
    Fill("Root", "0:0\n");

    // Without an arranger: drums and distorted guitar unchanged, guitars marked to recompute.
    for (std::uint8_t style : {0, 2, 1, 4}) {
        MCEventData e = Event(style, Filled());
        MCEventData_Update(e);
        MCBlockField want = Filled();
        if (style == 1 || style == 4) want[3] = 255;
        EXPECT_EQ(e.CtrlData, want) << int(style);
        EXPECT_EQ(e.PrePatternLength, 0.25);
        EXPECT_EQ(e.Length, 4.0);
    }
    MCEventData bass = Event(3, BassBlock("Root", "two"));
    MCEventData_Update(bass);
    EXPECT_EQ(bass.PrePatternLength, 2.0);
    EXPECT_EQ(bass.CtrlData, BassBlock("Root", "two"));
    // An unknown lead-in has to replace the old 0.25 with 0, not leave it standing.
    MCEventData missing = Event(3, BassBlock("Root", "Nowhere"));
    MCEventData_Update(missing);
    EXPECT_EQ(missing.PrePatternLength, 0.0);
    // The block still carries the lead-in's name here, since clearing zeroes just bytes 168 and
    // 169. The flag alone must be enough to bring the length to 0.
    MCEventData cleared = Event(3, BassBlock("Root", "two"));
    ClearBassPreFlag(cleared);
    MCEventData_Update(cleared);
    EXPECT_EQ(cleared.PrePatternLength, 0.0);
    EXPECT_TRUE(bridge.Sent.empty());  // the scratch player sends nothing

    // With the arranger: detached first, then only the guitars pass its editor.
    InstallRecordingArranger();
    for (std::uint8_t style : {0, 1, 2, 3, 4, 9}) {
        MCEventData e = Event(style, style == 3 ? BassBlock("Root", "two") : Filled());
        MCEventData_Update(e);
        if (style == 1 || style == 4) {
            // Comparing the whole list also fixes the order. Byte 3 is already 255 when the editor
            // gets the block, while byte 2 still has its old value 15.
            EXPECT_EQ(calls, (std::vector<std::string>{"safe", "editor " + std::to_string(style) + " init " +
                                                                   std::to_string(Filled()[2]) + " recompute 255"}));
            EXPECT_EQ(e.CtrlData[199], 100 + style);  // the editor's block comes back
            EXPECT_EQ(e.CtrlData[3], 0);
        } else {
            EXPECT_EQ(calls, (std::vector<std::string>{"safe"})) << int(style);
        }
        calls.clear();
    }
}

TEST_F(EventDataTest, SetDefaultsReachesOnlyTheEventsOwnStyle) {
    InstallRecordingArranger();
    for (std::uint8_t style = 0; style <= 4; ++style) {
        MCEventData e = Event(style, Filled());
        MCEventData_SetDefaults(e);
        // This is the reverse of an update: byte 2 is zeroed before the editor is called and byte
        // 3 keeps its old value 22.
        EXPECT_EQ(calls, (std::vector<std::string>{"safe", "editor " + std::to_string(style) + " init 0 recompute " +
                                                               std::to_string(Filled()[3])}));
        EXPECT_EQ(e.CtrlData[2], 255);  // filled by that editor
        EXPECT_EQ(e.CtrlData[199], 100 + style);
        calls.clear();
    }
    // Styles above 4 reach no editor, but the detaching call and the zeroing of byte 2 still
    // happen.
    for (std::uint8_t style : {5, 7, 255}) {
        MCEventData e = Event(style, Filled());
        MCEventData_SetDefaults(e);
        EXPECT_EQ(calls, (std::vector<std::string>{"safe"}));
        MCBlockField want = Filled();
        want[2] = 0;
        EXPECT_EQ(e.CtrlData, want);
        calls.clear();
    }
    // Without an arranger the block waits with Initialised 0.
    MCEngineHooks() = MCEngineServices{};
    MCEventData e = Event(1, Filled());
    MCEventData_SetDefaults(e);
    MCBlockField want = Filled();
    want[2] = 0;
    EXPECT_EQ(e.CtrlData, want);
}

// ---- the style keys' blocks ---------------------------------------------------------------------

// The style keys' block as it was written by hand before the accessor, kept
// as the reference the accessor's blocks are compared with.
namespace reference {

void PutInt16(std::array<std::uint8_t, 201>& b, std::size_t at, std::int16_t v) {
    // Going through the unsigned type keeps the shift free of sign extension: -1 becomes 0xFFFF
    // and is written as FF FF.
    const auto u = static_cast<std::uint16_t>(v);
    b[at] = static_cast<std::uint8_t>(u & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(u >> 8);
}

void PutText(std::array<std::uint8_t, 201>& b, std::size_t at, const std::string& text, std::size_t chars) {
    const std::string units = text::Utf8ToUtf16Le(text);
    for (std::size_t i = 0; i < chars; ++i) {
        const std::size_t u = i * 2;
        // Both bytes of a unit must be present. "Walk" gives 8 bytes: at i = 3 the test is 7 < 8
        // and k is copied, at i = 4 it is 9 < 8 and a blank is written. The limit counts code
        // units, not characters.
        const bool have = u + 1 < units.size();
        b[at + u] = have ? static_cast<std::uint8_t>(units[u]) : static_cast<std::uint8_t>(' ');
        b[at + u + 1] = have ? static_cast<std::uint8_t>(units[u + 1]) : 0;
    }
}

std::array<std::uint8_t, 201> StyleKeyBlock(std::int32_t Mode, const StylePanelValues& Panel, std::uint8_t Root,
                                            std::uint8_t ChordType, std::int32_t SongKeyRoot) {
    // Bytes that no branch writes stay zero, so a mode outside 1 to 4 returns a block with just
    // its first three bytes set.
    std::array<std::uint8_t, 201> b{};
    b[0] = Root;
    b[1] = ChordType;
    b[2] = 255;
    switch (Mode) {
        case 1:
        case 4: {
            // Mode 4 uses the layout of mode 1 but ignores the panel: no repeat, no picking,
            // number 0, speed 1 and blank patterns.
            const bool piano = Mode == 4;
            b[3] = 255;
            b[44] = piano ? 0 : static_cast<std::uint8_t>(Panel.Repeat ? 1 : 0);
            PutInt16(b, 46, !piano && Panel.Fingerpick ? -1 : 0);
            // Clamping comes before the narrowing cast, so 100000 becomes 32767 and is stored as
            // FF 7F instead of wrapping round.
            PutInt16(b, 48, piano ? 0 : static_cast<std::int16_t>(std::clamp<std::int32_t>(Panel.FingerpickNumber, -32768, 32767)));
            b[64] = piano ? 1 : static_cast<std::uint8_t>(std::clamp<std::int32_t>(Panel.SpeedIndex, 0, 4));
            const std::string pattern = piano ? std::string() : Panel.PatternText;
            // The same text goes into two adjacent fields: 20 characters take 40 bytes, and 65 +
            // 40 = 105.
            PutText(b, 65, pattern, 20);
            PutText(b, 105, pattern, 20);
            break;
        }
        case 2:
            PutText(b, 4, Panel.Riff, 40);
            PutInt16(b, 84, -1);
            b[88] = static_cast<std::uint8_t>(std::clamp<std::int32_t>(Panel.OctaveIndex, 0, 1));
            break;
        case 3: {
            PutText(b, 4, Panel.Fill, 40);
            PutInt16(b, 84, -1);
            // Without a lead-in, bytes 88 to 167 stay zero instead of being padded with blanks,
            // and the flag at 168 is 0.
            const bool pre = Panel.Pre != kNoPrePattern;
            if (pre) PutText(b, 88, Panel.Pre, 40);
            PutInt16(b, 168, pre ? -1 : 0);
            b[170] = static_cast<std::uint8_t>(Get_PitchClass(SongKeyRoot));
            break;
        }
        default:
            break;
    }
    return b;
}

}  // namespace reference

TEST(StyleKeyBlocks, AreByteIdenticalToTheHandWrittenOnes) {
    // The first panel keeps its default values, so the untouched state is compared as well.
    std::vector<StylePanelValues> panels(4);
    panels[1].PatternText = "1 3 2 4";
    panels[1].SpeedIndex = 3;
    panels[1].Repeat = true;
    panels[1].Fingerpick = true;
    panels[1].FingerpickNumber = 0x1234;
    panels[1].Riff = "Heavy One";
    panels[1].OctaveIndex = 1;
    panels[1].Pre = "Lead In";
    panels[1].Fill = "Walk";
    // Out of range, cut, non-ASCII and empty values.
    panels[2].PatternText = "1 2 3 4 5 6 1 2 3 4 5 6";
    // The speed is limited to 0 to 4 and the octave to 0 to 1, so 9 becomes 4 and 7 becomes 1; the
    // negative values in the last panel become 0.
    panels[2].SpeedIndex = 9;
    panels[2].FingerpickNumber = 100000;
    panels[2].Fingerpick = true;
    panels[2].Riff = std::string(50, 'r');
    panels[2].OctaveIndex = 7;
    panels[2].Pre = "Gr\xc3\xb6\xc3\x9f\x65 \xe2\x99\xaa";
    panels[2].Fill = "  Spaced  ";
    panels[3].PatternText = "";
    panels[3].SpeedIndex = -2;
    panels[3].FingerpickNumber = -100000;
    panels[3].OctaveIndex = -1;
    panels[3].Pre = "";
    // One character more than the field holds, so the last f must be dropped without touching the
    // flag at 84.
    panels[3].Fill = std::string(41, 'f');

    InitNoteNames();
    int compared = 0;
    // Modes -1, 0, 5 and 9 take the default branch; the others cover each style that has a layout
    // of its own.
    for (std::int32_t mode : {-1, 0, 1, 2, 3, 4, 5, 9}) {
        for (std::size_t p = 0; p < panels.size(); ++p) {
            for (const auto& [root, type, key] : std::vector<std::tuple<int, int, int>>{{0, 0, 0}, {7, 4, 9}, {11, 255, -3}, {255, 11, 14}}) {
                const auto want = reference::StyleKeyBlock(mode, panels[p], static_cast<std::uint8_t>(root),
                                                           static_cast<std::uint8_t>(type), key);
                const auto got = StyleKeyBlock(mode, panels[p], static_cast<std::uint8_t>(root),
                                               static_cast<std::uint8_t>(type), key);
                EXPECT_EQ(got, want) << "mode " << mode << " panel " << p << " root " << root << " key " << key;
                ++compared;
            }
        }
    }
    // The count makes sure the loops really ran: 8 modes, 4 panels and 4 chord and key sets make
    // 128 comparisons.
    EXPECT_EQ(compared, 8 * 4 * 4);
}

}  // namespace
}  // namespace mvr::test::ctrlblock
