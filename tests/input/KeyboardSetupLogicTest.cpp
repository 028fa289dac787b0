// The keyboard window's decisions without a window: its key labels, the
// function popup's choices, the editors' results, the layout buttons' names and
// files; the style keys' panels, blocks and preview; the picking-pattern file.

#include <filesystem>

#include "InputTestSupport.h"
#include "input/KeyboardSetupLogic.h"
#include "input/StyleKeys.h"
#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/engine/PickingPatterns.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "output/GCM_Midi.h"
#include "output/PartPlayers.h"
#include "output/midiapi.h"
#include "platform/files/PathUtil.h"
#include "platform/midi/LoopbackMidi.h"
#include "support/LoopbackSent.h"
#include "../model/SoundModelFakes.h"

using namespace mvr;
using test::Log;

namespace {

// Drives the keyboard window's logic through the global key tables and checks what comes back or
// is left in them. Tests fill KeyAssign and its per-key data, call one function, then read labels,
// records, layout files, style blocks or logged calls. The fixture supplies a test folder and
// scripted answers to questions, and puts the song key and the replaceable services back after
// each test. Style data runs from panel values through a 201-byte block into a key, and the
// preview tests follow it on into a logging part player and a loopback MIDI device.
class KeyboardSetupLogic : public test::InputFixture {
protected:
    void SetUp() override {
        test::InputFixture::SetUp();
        std::filesystem::create_directories(dir / "config/keyboard");
        MCSong.KeyNote = 0;
        MCSong.KeyMode = 0;
    }
    // Tests install lambdas that capture their own locals by reference. Those locals are gone once
    // the test body returns, so the hooks are dropped here before anything later could call them.
    void TearDown() override {
        ResetModelServices();
        ResetPartPlayers();
        MCSong.KeyNote = 0;
        MCSong.KeyMode = 0;
        test::InputFixture::TearDown();
    }
    static KeyAssignRecord& Assign(int k) { return KeyAssign[static_cast<std::size_t>(k)]; }
    // Sets only the assignment and the chord; the key's Style and CtrlData stay as they were. Both
    // chord values are narrowed to a byte, so 255 is the largest that can be tried.
    static void StyleKey(int k, int root, int type) {
        Assign(k) = {-1, static_cast<std::int16_t>(k), KeyType_Style};
        KeyStyles[static_cast<std::size_t>(k)].ChordNote = static_cast<std::uint8_t>(root);
        KeyStyles[static_cast<std::size_t>(k)].ChordType = static_cast<std::uint8_t>(type);
    }
};

// These are key numbers, the index into the key tables, and not label indexes: label 25 carries
// key 16 and label 35 carries key 30.
constexpr int kKeyQ = 16;
constexpr int kKeyA = 30;

// A label is looked up by its own Index, not by its position in the list. The indexes have gaps,
// and a gap gives a null pointer.
TEST_F(KeyboardSetupLogic, TheLabelsStandAsTheKeysOfAPCKeyboard) {
    const auto labels = KeyLabelDefs();
    EXPECT_EQ(labels.size(), 49u);
    EXPECT_EQ(KeyLabelAt(13), nullptr);
    EXPECT_EQ(KeyLabelAt(14), nullptr);
    EXPECT_EQ(KeyLabelAt(51), nullptr);
    // A caption does not identify a key: the backslash stands on label 7 for key 41 and on label 9
    // for key 43. Only the index picks one label.
    const struct {
        int index;
        const char* caption;
        int key;
    } cases[] = {{0, "`", 500}, {15, "1", 2}, {1, "-", 12}, {12, "=", 13}, {25, "Q", 16}, {4, "]", 27},
                 {35, "A", 30},  {7, "\\", 41}, {9, "\\", 43}, {44, "C", 46}, {11, "/", 53}, {2, "Space", 57}};
    for (const auto& c : cases) {
        const KeyLabelDef* d = KeyLabelAt(c.index);
        // Must be the fatal ASSERT, since the next lines dereference the pointer.
        ASSERT_NE(d, nullptr) << c.index;
        EXPECT_STREQ(d->Caption, c.caption) << c.index;
        EXPECT_EQ(d->KeyN, c.key) << c.index;
    }
    EXPECT_EQ(KeyLabelAt(2)->Width, 164);
    EXPECT_EQ(KeyLabelAt(25)->Width, 25);
    // Rows from the top, each further in from the left than the one above it.
    EXPECT_LT(KeyLabelAt(15)->Top, KeyLabelAt(25)->Top);
    EXPECT_LT(KeyLabelAt(15)->Left, KeyLabelAt(25)->Left);
    for (const KeyLabelDef& d : labels) {
        EXPECT_LE(d.Left + d.Width, kKeyboardPictureWidth) << d.Index;
        // Two label heights have to fit below Top, not one, so the bottom row must end higher than
        // its own height alone would ask for.
        EXPECT_LE(d.Top + 2 * kKeyLabelHeight, kKeyboardPictureHeight) << d.Index;
    }
}

// The optional fields separate two cases. No value means the window leaves what it shows, as for a
// free key or Esc; an empty string is a real value that blanks the text, as for a damaged style
// chord.
TEST_F(KeyboardSetupLogic, EachKindOfKeyShowsItsTextInItsColour) {
    EXPECT_EQ(LookOfKey(kKeyQ).NameColour, kFreeKeyColour);
    EXPECT_FALSE(LookOfKey(kKeyQ).PlaysVisible);
    EXPECT_FALSE(LookOfKey(kKeyQ).PlaysText.has_value());  // a free key's text stays as it was

    Assign(kKeyQ) = {-1, kKeyQ, KeyType_Note};
    KeyNotes[kKeyQ].Note = 61;
    KeyLabelLook look = LookOfKey(kKeyQ);
    EXPECT_EQ(look.NameColour, kUsedKeyColour);
    EXPECT_TRUE(look.PlaysVisible);
    // 61 is 5 * 12 + 1, and the octave shown is one less than the quotient, so it reads C#4 and 60
    // is C4.
    EXPECT_EQ(look.PlaysText, "C#4");
    EXPECT_EQ(look.PlaysColour, 0x004000u);
    // Values above 127, the last MIDI note, mark a variable-octave note. The chosen note is stored
    // plus 80, so 140 stands for 60.
    KeyNotes[kKeyQ].Note = 140;  // a variable-octave note: its octave offset
    EXPECT_EQ(LookOfKey(kKeyQ).PlaysText, NoteName(140, true));

    Assign(kKeyA) = {-1, kKeyA, KeyType_QChord};
    // The stored name begins with a blank, which the label must not show.
    KeyQChords[kKeyA].SetNameText(" Bbm7");
    EXPECT_EQ(LookOfKey(kKeyA).PlaysText, "Bbm7");
    EXPECT_EQ(LookOfKey(kKeyA).PlaysColour, 0xFF0000u);

    StyleKey(17, 9, 1);
    EXPECT_EQ(LookOfKey(17).PlaysText, "Am");
    EXPECT_EQ(LookOfKey(17).PlaysColour, 0x0040C0u);
    // With this notation root 10 is spelled with a flat, so type 4 on it reads Bbm7.
    Global_Notation = 1;
    StyleKey(17, 10, 4);
    EXPECT_EQ(LookOfKey(17).PlaysText, "Bbm7");

    // A damaged layout's root or chord type names nothing.
    StyleKey(17, 12, 0);
    // Root 12 is one past the pitch classes 0 to 11. The cases below go past the chord types and
    // then to the largest byte in both fields.
    EXPECT_EQ(LookOfKey(17).PlaysText, "");
    StyleKey(17, 0, 21);
    EXPECT_EQ(LookOfKey(17).PlaysText, "");
    StyleKey(17, 255, 255);
    EXPECT_EQ(LookOfKey(17).PlaysText, "");

    // Esc: shown, text and colour left alone.
    LoadSpecialKeys();
    look = LookOfKey(kKeyEsc);
    EXPECT_TRUE(look.PlaysVisible);
    EXPECT_FALSE(look.PlaysText.has_value());
    EXPECT_FALSE(look.PlaysColour.has_value());
    EXPECT_EQ(KeyKindOf(kKeyEsc), KeyKind::Special);
}

TEST_F(KeyboardSetupLogic, TheFunctionPopupsChoices) {
    // Choosing a function writes the whole assignment record: -1 marks the key as used, and
    // DataIndex points to the data entry with the key's own number.
    ChooseKeyFunction(kKeyQ, kFunctionNote);
    EXPECT_TRUE(LayoutModified);
    EXPECT_EQ(Assign(kKeyQ).Assigned, -1);
    EXPECT_EQ(Assign(kKeyQ).Type, KeyType_Note);
    EXPECT_EQ(Assign(kKeyQ).DataIndex, kKeyQ);
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 60);
    EXPECT_EQ(KeyNotes[kKeyQ].Velocity, 127);

    // "None" frees the key but keeps its note; "Note" again starts afresh.
    KeyNotes[kKeyQ].Note = 72;
    KeyNotes[kKeyQ].Velocity = 40;
    LayoutModified = false;
    ChooseKeyFunction(kKeyQ, kFunctionNone);
    EXPECT_TRUE(LayoutModified);
    EXPECT_EQ(Assign(kKeyQ).Assigned, 0);
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 72);
    ChooseKeyFunction(kKeyQ, kFunctionNote);
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 60);
    EXPECT_EQ(KeyNotes[kKeyQ].Velocity, 127);

    QChordData& q = KeyQChords[kKeyA];
    // Odd values are planted first so that a field the choice sets can be told from one it leaves.
    // Guitar goes from -1 to 0, while Repeat, Length and Notes[3] survive; that fourth note lies
    // outside the new Count of 3.
    q.Repeat = 1;
    q.Length = 2.5;
    q.Notes[3] = 99;
    q.Guitar = -1;
    ChooseKeyFunction(kKeyA, kFunctionQChord);
    EXPECT_EQ(Assign(kKeyA).Type, KeyType_QChord);
    // Names are padded with blanks to ten characters, so comparisons need the padding.
    EXPECT_EQ(q.NameText(), "C         ");
    EXPECT_EQ(q.Count, 3);
    EXPECT_EQ(q.Notes[0], 0);
    EXPECT_EQ(q.Notes[1], 4);
    EXPECT_EQ(q.Notes[2], 7);
    EXPECT_EQ(q.Root, 0);
    EXPECT_EQ(q.ChordType, 0);
    EXPECT_EQ(q.Octave, 0);
    EXPECT_EQ(q.Guitar, 0);
    EXPECT_EQ(q.Volume, 127);
    EXPECT_EQ(q.StepTime, -1);
    // The fields the choice does not name keep their values.
    EXPECT_EQ(q.Repeat, 1);
    EXPECT_EQ(q.Length, 2.5);
    EXPECT_EQ(q.Notes[3], 99);

    // A new style key takes the keyboard tuning as its root, here 5, with chord type 0.
    KeyboardTuning = 5;
    ChooseKeyFunction(17, kFunctionStyle);
    EXPECT_EQ(Assign(17).Type, KeyType_Style);
    EXPECT_EQ(KeyStyles[17].ChordNote, 5);
    EXPECT_EQ(KeyStyles[17].ChordType, 0);

    // A separator or an unknown item changes nothing but the modified mark.
    const KeyAssignRecord before = Assign(18);
    ChooseKeyFunction(18, 3);
    EXPECT_EQ(Assign(18).Assigned, before.Assigned);
}

TEST_F(KeyboardSetupLogic, EditedKeysGoBackToCWithTheRestOfTheMap) {
    // With the map in D, a note chosen in the editor is a note of the tuned map:
    // the layout file holds it two semitones lower.
    KeyboardTuning = 2;
    // Key Q is still free here and gets its note only afterwards, so this shift cannot have
    // touched it. The 64 stored below is already a note of the tuned map.
    TransposeKeys(2);
    ChooseKeyFunction(kKeyQ, kFunctionNote);
    StoreNoteKeyEdit(kKeyQ, 64, 90, false);
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 64);
    EXPECT_EQ(KeyNotes[kKeyQ].Velocity, 90);
    // Takes the map back to C, where the chosen note becomes 64 - 2 = 62.
    TransposeKeys(-2);
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 62);
}

TEST_F(KeyboardSetupLogic, AVariableOctaveNoteOpensAsItsChosenNote) {
    Assign(kKeyQ) = {-1, kKeyQ, KeyType_Note};
    KeyNotes[kKeyQ] = {140, 80, 0.0};
    // Opening the editor undoes the offset: 140 - 80 = 60, with the variable octave reported as a
    // separate flag.
    const NoteKeyEdit e = NoteKeyEditOf(kKeyQ);
    EXPECT_TRUE(e.VariableOctave);
    EXPECT_EQ(e.Note, 60);
    EXPECT_EQ(e.Velocity, 80);
    StoreNoteKeyEdit(kKeyQ, 48, 100, true);
    // 48 + 80 = 128, the first value above the MIDI notes. Without the flag, the next store writes
    // 48 as it is.
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 128);
    StoreNoteKeyEdit(kKeyQ, 48, 100, false);
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 48);
}

TEST_F(KeyboardSetupLogic, TheLayoutButtonsUseASafeName) {
    EXPECT_EQ(LayoutNameOf("  My keys "), "My keys");
    // Path characters become blanks, which leaves one plain file name instead of a path. The dots
    // may stay because no separator follows them any more.
    EXPECT_EQ(LayoutNameOf("..\\x"), ".. x");
    EXPECT_EQ(LayoutNameOf("a/b:c"), "a b c");
    EXPECT_EQ(LayoutNameOf("   "), "");
    // The blank that replaces the slash is trimmed as well, so a name made only of such characters
    // ends up empty.
    EXPECT_EQ(LayoutNameOf("/"), "");
}

TEST_F(KeyboardSetupLogic, SavingWritesTheMapInCAndAsksBeforeReplacing) {
    KeyboardTuning = 2;
    Assign(kKeyQ) = {-1, kKeyQ, KeyType_Note};
    KeyNotes[kKeyQ].Note = 60;
    // Unlike in the editing test, the key is assigned before the shift, so its note moves from 60
    // to 62.
    TransposeKeys(2);
    ASSERT_EQ(KeyNotes[kKeyQ].Note, 62);
    // Ten bytes of filler are neither the size nor the content of a layout, so any write to this
    // file shows.
    dir.Write("config/keyboard/alpha.dat", std::string(10, 'x'));
    CurSettingsFile = "other";
    // The result is the layout's position in the list, counted from 0. It is returned even when
    // the user declines to overwrite, as ALPHA shows below.
    EXPECT_EQ(SaveLayoutAs("Beta"), 1);  // listed after "Alpha"
    EXPECT_TRUE(ui.messages.empty());
    const std::string saved = dir.Read("config/keyboard/Beta.dat");
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(kLayoutFileBytes));
    // The note of key k lies at 1286 + k * 10, for key 16 at 1446. The cast keeps a byte above 127
    // from turning negative where char is signed.
    EXPECT_EQ(static_cast<std::uint8_t>(saved[1286 + kKeyQ * 10]), 60);  // in C
    // Saving shifts the live map to C for the file and has to shift it back, or the keys would
    // sound two semitones lower after each save.
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 62);                                 // the map plays in D again
    EXPECT_EQ(CurSettingsFile, "other");

    // An existing layout, whatever the case of its name: "Overwrite ?", No keeps it.
    ui.answers = {ui::Answer::No};
    EXPECT_EQ(SaveLayoutAs("ALPHA"), 0);
    // The question names the file that would be replaced.
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Overwrite ?\r\n" + fs::Resolve(LayoutFilePath("ALPHA"))});
    EXPECT_EQ(dir.Read("config/keyboard/alpha.dat"), std::string(10, 'x'));
    ui.answers = {ui::Answer::Yes};
    SaveLayoutAs("ALPHA");
    EXPECT_EQ(dir.Read("config/keyboard/alpha.dat").size(), static_cast<std::size_t>(kLayoutFileBytes));
    // The existing file is replaced under its own spelling; a second file differing only in case
    // would give two entries for one layout.
    EXPECT_FALSE(std::filesystem::exists(dir / "config/keyboard/ALPHA.dat"));
}

// The result is false both for a layout that does not exist and for a refused question; only the
// first case passes without a message. The name matches whatever its case, so "Gone" finds
// gone.dat.
TEST_F(KeyboardSetupLogic, DeletingAsksFirst) {
    dir.Write("config/keyboard/gone.dat", "x");
    EXPECT_FALSE(DeleteLayout("missing"));
    EXPECT_TRUE(ui.messages.empty());
    ui.answers = {ui::Answer::No};
    EXPECT_FALSE(DeleteLayout("Gone"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Delete  ?\r\n" + LayoutFilePath("Gone"));
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Question);
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
    EXPECT_TRUE(std::filesystem::exists(dir / "config/keyboard/gone.dat"));
    ui.answers = {ui::Answer::Yes};
    EXPECT_TRUE(DeleteLayout("Gone"));
    EXPECT_FALSE(std::filesystem::exists(dir / "config/keyboard/gone.dat"));
}

// ---- style keys ---------------------------------------------------------------------------------

std::uint16_t Int16At(const std::array<std::uint8_t, 201>& b, std::size_t at) {
    // Low byte first: 0x34 at 48 and 0x12 at 49 give 0x1234.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// `chars` UTF-16 code units from `at` as text (blanks kept).
std::string TextAt(const std::array<std::uint8_t, 201>& b, std::size_t at, std::size_t chars) {
    std::string out;
    for (std::size_t i = 0; i < chars; ++i) {
        // Each character takes two bytes, and the high one must be 0 for the plain text used here.
        // Twenty characters from 65 therefore fill 65 to 104, and the second text starts at 105.
        EXPECT_EQ(b[at + 2 * i + 1], 0) << at + 2 * i + 1;
        out.push_back(static_cast<char>(b[at + 2 * i]));
    }
    return out;
}

// Chord root and type open the block. The clean guitar then holds the repeat mark at 44, the
// picking flag and number at 46 and 48, the speed at 64 and the pattern text twice.
TEST_F(KeyboardSetupLogic, CleanGuitarAndPianoBlocks) {
    StylePanelValues v;
    v.PatternText = "1 3 2 4";
    v.SpeedIndex = 3;
    v.Repeat = true;
    v.Fingerpick = true;
    v.FingerpickNumber = 0x1234;
    const auto b = StyleKeyBlock(1, v, 7, 4, 0);
    EXPECT_EQ(b[0], 7);
    EXPECT_EQ(b[1], 4);
    EXPECT_EQ(b[2], 255);
    EXPECT_EQ(b[3], 255);
    EXPECT_EQ(b[44], 1);
    EXPECT_EQ(Int16At(b, 46), 0xFFFF);
    EXPECT_EQ(Int16At(b, 48), 0x1234);
    EXPECT_EQ(b[64], 3);
    EXPECT_EQ(TextAt(b, 65, 20), "1 3 2 4             ");
    EXPECT_EQ(TextAt(b, 105, 20), "1 3 2 4             ");
    // Samples the gaps between the fields and the tail. 145 is the first byte after the second
    // text, 105 + 2 * 20.
    for (std::size_t i : {4u, 43u, 45u, 50u, 63u, 145u, 199u, 200u}) EXPECT_EQ(b[i], 0) << i;

    // A text longer than its field is cut; no fingerpick pattern, no picking.
    v.PatternText = "1 2 3 4 5 6 1 2 3 4 5 6";
    v.Fingerpick = false;
    const auto cut = StyleKeyBlock(1, v, 0, 0, 0);
    // The text has 23 characters; the cut after 20 falls behind the tenth number, so the field
    // ends in a blank.
    EXPECT_EQ(TextAt(cut, 65, 20), "1 2 3 4 5 6 1 2 3 4 ");
    EXPECT_EQ(Int16At(cut, 46), 0);

    // The same panel values are passed on purpose: speed 3, repeat and the pattern must not reach
    // a piano block, which holds speed 1, no repeat and blank texts.
    const auto piano = StyleKeyBlock(4, v, 2, 1, 0);
    EXPECT_EQ(piano[2], 255);
    EXPECT_EQ(piano[3], 255);
    EXPECT_EQ(piano[44], 0);
    EXPECT_EQ(Int16At(piano, 46), 0);
    EXPECT_EQ(Int16At(piano, 48), 0);
    EXPECT_EQ(piano[64], 1);
    EXPECT_EQ(TextAt(piano, 65, 20), std::string(20, ' '));
    EXPECT_EQ(TextAt(piano, 105, 20), std::string(20, ' '));
}

TEST_F(KeyboardSetupLogic, DistortedGuitarAndBassBlocks) {
    StylePanelValues v;
    v.Riff = "Heavy One";
    v.OctaveIndex = 1;
    const auto dist = StyleKeyBlock(2, v, 4, 8, 0);
    EXPECT_EQ(dist[0], 4);
    EXPECT_EQ(dist[1], 8);
    EXPECT_EQ(dist[2], 255);
    EXPECT_EQ(dist[3], 0);
    // A pattern name takes 40 characters, bytes 4 to 83, and its 16-bit flag follows at 84.
    EXPECT_EQ(TextAt(dist, 4, 40), "Heavy One" + std::string(31, ' '));
    EXPECT_EQ(Int16At(dist, 84), 0xFFFF);
    EXPECT_EQ(dist[88], 1);

    v.Fill = "Walk";
    // "--" is the choice for no pre pattern. Its name field, 88 to 167, is then zeros instead of
    // blanks, and the flag at 168 is 0.
    v.Pre = "--";
    const auto none = StyleKeyBlock(3, v, 9, 1, 0);
    EXPECT_EQ(TextAt(none, 4, 40), "Walk" + std::string(36, ' '));
    EXPECT_EQ(Int16At(none, 84), 0xFFFF);
    for (std::size_t i = 88; i < 168; ++i) EXPECT_EQ(none[i], 0) << i;  // no pre name
    EXPECT_EQ(Int16At(none, 168), 0);
    v.Pre = "Lead In";
    const auto pre = StyleKeyBlock(3, v, 9, 1, SongKeyMajorRoot(9, 1));
    EXPECT_EQ(TextAt(pre, 88, 40), "Lead In" + std::string(33, ' '));
    EXPECT_EQ(Int16At(pre, 168), 0xFFFF);
    EXPECT_EQ(pre[170], 0);  // A minor's relative major, C
    EXPECT_EQ(SongKeyMajorRoot(7, 0), 7);
    // A minor key's relative major lies three semitones up, wrapped at 12: 11 + 3 = 14 gives 2. A
    // major key returns its own root.
    EXPECT_EQ(SongKeyMajorRoot(11, 1), 2);
}

TEST_F(KeyboardSetupLogic, GeneratingTheStyleKeysUsesThePanelAndTheSongKey) {
    Log calls;
    Services().MCEventData_Update = [&calls](MCEventData& e) { calls.push_back("update " + std::to_string(e.Style)); };
    StyleKey(kKeyQ, 9, 1);
    StyleKey(kKeyA, 0, 0);
    // A marker in the last byte: the generated data replaces bytes 0 to 199 only.
    KeyStyles[kKeyA].CtrlData[200] = 0x77;
    StyleKey(17, 2, 0);
    Assign(17).Assigned = 0;  // a free key keeps its data
    KeyStyles[17].CtrlData[5] = 0x55;
    MCSong.KeyNote = 9;
    MCSong.KeyMode = 1;
    StylePanelValues v;
    v.Fill = "Walk";
    v.Pre = "Lead";
    GenerateStyleKeyData(3, v);
    EXPECT_EQ(KeyStyles[kKeyQ].Style, 3);
    EXPECT_EQ(KeyStyles[kKeyQ].CtrlData[0], 9);
    EXPECT_EQ(KeyStyles[kKeyQ].CtrlData[1], 1);
    EXPECT_EQ(KeyStyles[kKeyQ].CtrlData[170], 0);
    EXPECT_EQ(KeyStyles[kKeyA].CtrlData[200], 0x77);  // the 201st byte is not the block's
    EXPECT_EQ(KeyStyles[17].CtrlData[5], 0x55);
    // One update for each used style key, Q and A; key 17 is free and is passed over.
    EXPECT_EQ(calls, (Log{"update 3", "update 3"}));

    // Drums: the style's defaults.
    calls.clear();
    // A value the defaults would not leave, so that the 0 found afterwards proves the data was
    // reset.
    KeyStyles[kKeyQ].CtrlData[2] = 255;
    GenerateStyleKeyData(0, v);
    EXPECT_EQ(KeyStyles[kKeyQ].Style, 0);
    EXPECT_EQ(KeyStyles[kKeyQ].CtrlData[2], 0);  // without the Music Creator: "not initialised"
    Services().MCEventData_SetDefaults = [&calls](MCEventData&) { calls.push_back("defaults"); };
    GenerateStyleKeyData(0, v);
    // The log spans both drum runs. The first had no defaults hook and only updated; the second
    // calls the defaults before the update for each key, so the update sees them.
    EXPECT_EQ(calls, (Log{"update 0", "update 0", "defaults", "update 0", "defaults", "update 0"}));
}

TEST_F(KeyboardSetupLogic, TheChordsOfTheSongKey) {
    const auto names = [](std::int32_t key, std::int32_t mode) {
        std::vector<std::string> out;
        for (const auto& [root, type] : ChordsInKey(key, mode)) out.push_back(StyleChordText(root, type));
        return out;
    };
    // The chord on the seventh degree is a plain minor one, Bm, not a diminished one. A minor
    // below gives the same seven chords, starting from A.
    EXPECT_EQ(names(0, 0), (std::vector<std::string>{"C", "Dm", "Em", "F", "G", "Am", "Bm"}));
    EXPECT_EQ(names(9, 1), (std::vector<std::string>{"Am", "Bm", "C", "Dm", "Em", "F", "G"}));
    EXPECT_EQ(names(7, 0), (std::vector<std::string>{"G", "Am", "Bm", "C", "D", "Em", "F#m"}));
}

TEST_F(KeyboardSetupLogic, PanelsReadAndStoreTheirOwnSettings) {
    ChannelStyleSettings s;
    // An empty stored pattern opens as the full run over six strings, not as an empty field.
    s.String1 = "";
    s.String2 = "1/8";
    s.Int1 = 1;
    s.Int2 = 1;
    s.Int3 = 12;
    // String3 and Int4 do not belong to this panel, so storing it must leave them alone.
    s.String3 = "kept";
    s.Int4 = 44;
    StylePanelValues v = PanelFromSettings(1, s, {}, {}, {});
    EXPECT_EQ(v.PatternText, "1 2 3 4 5 6");
    EXPECT_EQ(v.SpeedIndex, 3);
    EXPECT_TRUE(v.Repeat);
    EXPECT_TRUE(v.Fingerpick);
    EXPECT_EQ(v.FingerpickNumber, 12);
    v.PatternText = "6 5 4";
    v.SpeedIndex = 4;
    v.Repeat = false;
    StorePanelSettings(1, v, s);
    EXPECT_EQ(s.String1, "6 5 4");
    EXPECT_EQ(s.String2, "1/16");
    EXPECT_EQ(s.Int1, 0);
    EXPECT_EQ(s.String3, "kept");
    EXPECT_EQ(s.Int4, 44);

    // Lists select the stored text without regard to case, else their first entry.
    const std::vector<std::string> riffs{"Chug", "Gallop"};
    // The same settings fields mean different things in each mode: String1 is the pattern text in
    // mode 1, the riff in mode 2 and the pre pattern in mode 3.
    s.String1 = "GALLOP";
    s.String2 = "2";
    v = PanelFromSettings(2, s, riffs, {}, {});
    EXPECT_EQ(v.Riff, "Gallop");
    EXPECT_EQ(v.OctaveIndex, 1);
    s.String1 = "Lost";
    EXPECT_EQ(PanelFromSettings(2, s, riffs, {}, {}).Riff, "Chug");
    s.String1 = "lead";
    s.String2 = "missing";
    v = PanelFromSettings(3, s, {}, {"Lead"}, {});
    EXPECT_EQ(v.Pre, "Lead");
    EXPECT_EQ(v.Fill, "");  // no fill patterns at all
    // Storing writes what the panel shows, not what was read: "lead" takes the list's spelling,
    // and a fill that is not in the list is replaced by the empty choice.
    StorePanelSettings(3, v, s);
    EXPECT_EQ(s.String1, "Lead");
    EXPECT_EQ(s.String2, "");
    // A mode without a panel stores nothing.
    StorePanelSettings(4, v, s);
    EXPECT_EQ(s.String1, "Lead");
}

// Names lose their extension and get capitals at the start of each word. In the bass folder the
// extension decides the list, .pre or .txt; other files are left out, and a folder that does not
// exist gives an empty list.
TEST_F(KeyboardSetupLogic, ThePanelsListThePatternFiles) {
    dir.Write("patterns/GuitarDist/heavy riff.txt", "");
    dir.Write("patterns/GuitarDist/notes.doc", "");
    dir.Write("patterns/bass/walk.txt", "");
    dir.Write("patterns/bass/LEAD.pre", "");
    EXPECT_EQ(RiffPatternNames(), std::vector<std::string>{"Heavy Riff"});
    EXPECT_EQ(BassPrePatternNames(), std::vector<std::string>{"Lead"});
    EXPECT_EQ(BassFillPatternNames(), std::vector<std::string>{"Walk"});
    std::filesystem::remove_all(dir / "patterns");
    EXPECT_TRUE(RiffPatternNames().empty());
}

// A part that plays for `plays` ticks and logs its calls.
class CountedPart final : public MCPartPlayer {
public:
    void SetMuteStatus(std::int16_t) override {}
    // Keeps a reference to the log, and the destructor still writes to it, so the log must outlive
    // the part. The tests ensure this by declaring it before the preview or in the fixture.
    CountedPart(Log& log, int id, int plays) : log_(log), id_(id), plays_(plays) {}
    ~CountedPart() override { log_.push_back(Tag() + "released"); }
    void SetStyle(std::int32_t s) override {
        // The two global flags are read at the moment of the call, which proves they were set
        // before the style was.
        log_.push_back(Tag() + "style " + std::to_string(s) + (AutoAddPreLength ? " auto" : "") +
                       (PlayBassPreEvent ? " pre" : ""));
    }
    void SetClassParams(double start, double length, std::int32_t slot, bool rec) override {
        log_.push_back(Tag() + "params " + test::Num(start) + " " + test::Num(length) + " " + std::to_string(slot) +
                       (rec ? " rec" : ""));
    }
    void LoadData(const std::array<std::uint8_t, 201>& b) override {
        log_.push_back(Tag() + "data " + std::to_string(b[0]) + " " + std::to_string(b[2]));
    }
    // False comes with the last tick, not after it: a count of 3 gives true, true, false.
    bool Play(double) override { return --plays_ > 0; }
    void MuteActiveNotes() override { log_.push_back(Tag() + "mute"); }
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& l) override { return l; }

private:
    std::string Tag() const { return "#" + std::to_string(id_) + " "; }
    Log& log_;
    int id_;
    int plays_;
};

TEST_F(KeyboardSetupLogic, APreviewBorrowsTheFirstFreeKeyAndSilencesTheOneBefore) {
    Log log;
    int made = 0;
    PartPlayers().NewMCPart = [&] { return std::make_unique<CountedPart>(log, ++made, 3); };
    // Keys 0 to 9 are taken, so the search for a free key must reach 10.
    for (int k = 0; k < 10; ++k) Assign(k) = {-1, static_cast<std::int16_t>(k), KeyType_Note};
    // A tuning beyond an octave is reduced to a pitch class: 14 - 12 = 2.
    AppliedTuning = 14;
    std::int64_t now = 0;
    StylePreview preview([&now] { return now; });
    StylePanelValues v;
    ASSERT_TRUE(preview.Start(1, v, 4));
    EXPECT_EQ(preview.BorrowedKey(), 10);
    EXPECT_EQ(Assign(10).Assigned, 0);  // free again
    EXPECT_EQ(KeyStyles[10].ChordNote, 2);  // the tuning's root
    EXPECT_EQ(KeyStyles[10].Style, 1);
    EXPECT_EQ(log, (Log{"#1 style 1 auto pre", "#1 params 0 4 4", "#1 data 2 255"}));
    log.clear();
    // A second preview silences the first before it lets it go.
    ASSERT_TRUE(preview.Start(1, v, 4));
    EXPECT_EQ(log, (Log{"#1 mute", "#1 released", "#2 style 1 auto pre", "#2 params 0 4 4", "#2 data 2 255"}));
    log.clear();
    EXPECT_TRUE(preview.Tick());
    EXPECT_TRUE(preview.Tick());
    EXPECT_FALSE(preview.Tick());  // the part has ended: silenced and released
    EXPECT_EQ(log, (Log{"#2 mute", "#2 released"}));
    EXPECT_FALSE(preview.Playing());

    // Every key assigned: key 0 is borrowed and left free.
    for (int k = 0; k < kPCKeys; ++k) Assign(k) = {-1, static_cast<std::int16_t>(k), KeyType_Note};
    ASSERT_TRUE(preview.Start(1, v, 4));
    EXPECT_EQ(preview.BorrowedKey(), 0);
    EXPECT_EQ(Assign(0).Assigned, 0);

    // Without the Music Creator's players nothing plays.
    PartPlayers().NewMCPart = nullptr;
    EXPECT_FALSE(preview.Start(1, v, 4));
    // The preview started just before had ticks left, so false here also shows that the failed
    // start did not leave it playing.
    EXPECT_FALSE(preview.Tick());
}

// The preview on a loopback MIDI device: a channel on output 5 and two patches.
class StylePreviewSound : public KeyboardSetupLogic {
protected:
    void SetUp() override {
        KeyboardSetupLogic::SetUp();
        ResetOutputDevices();
        InitOutputChannels();
        ResetGlobalChannels();
        CreatePatchLists();
        ResetGCMMidi();
        OpenOutputDevice(0, true);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without an
        // open device.
        ASSERT_NE(MidiOutHandle, 0u);
        MelodicPatchList[7] = PatchEntry{"Distortion Guitar", 30, 0, 0};
        MelodicPatchList[8] = PatchEntry{"Bass", 33, 1, 0};
        ASSERT_EQ(AddChannel(700, false, 4, true, ""), 4);
        ChannelTable[4].OutputIndex = 5;
        PartPlayers().NewMCPart = [this] { return std::make_unique<CountedPart>(log, 1, 3); };
        // Discards whatever the setup sent, so the tests see only the preview's messages.
        test::TakeSentMessages(device);
    }
    void TearDown() override {
        ResetOutputDevices();
        ResetGCMMidi();
        ResetGlobalChannels();
        KeyboardSetupLogic::TearDown();
    }

    // Declared before the backend scope that refers to it, so it is destroyed after that scope.
    // Both exist before SetUp opens the output.
    midi::LoopbackMidi device{1, 0};
    midi::ScopedBackend use{device};
    Log log;
};

// The part plays in the channel's patch, sent before it starts and at every
// preview: a new channel's patch, or one that another channel on the output
// put there, is on the output only from then on.
TEST_F(StylePreviewSound, APreviewSoundsInTheChannelsPatch) {
    ChannelTable[4].Patch = 7;
    StylePreview preview;
    ASSERT_TRUE(preview.Start(kPanelGuitarDist, StylePanelValues{}, 4));
    // Output 5 gives the low digit of B5 and C5. The bank select comes first because a program
    // change applies to the bank chosen before it; program 30 is 0x1E.
    EXPECT_EQ(test::TakeSentMessages(device), (std::vector<std::string>{"B5 00 00", "C5 1E 00"}));
    // The output has held another patch since: the next preview sends the channel's again.
    Midi_SetPatch(5, 0, 0, 0);
    ChannelTable[4].Patch = 8;
    // Drops the patch message just sent by hand, so it cannot pass for the preview's own.
    test::TakeSentMessages(device);
    ASSERT_TRUE(preview.Start(kPanelBass, StylePanelValues{}, 4));
    EXPECT_EQ(test::TakeSentMessages(device), (std::vector<std::string>{"B5 00 01", "C5 21 00"}));
}

// ---- the picking-pattern file ---------------------------------------------------------------------

std::string Groups(const std::vector<PickingPatternGroup>& groups) {
    // Brackets around each name and pattern keep blanks visible, so "[ B b ]" and "< 1 2>" show
    // which ones the reader preserves.
    std::string out;
    for (const auto& g : groups) {
        out += "[" + g.Name + "]";
        for (const auto& p : g.Patterns) out += "<" + p + ">";
    }
    return out;
}

TEST_F(KeyboardSetupLogic, ThePickingPatternFile) {
    const std::string fallback = Groups(DefaultPickingPatternGroups());
    EXPECT_EQ(fallback, "[Default]<1 2 3 4 5 6><6 5 4 3 2 1><1 3 2 4><1 4 2 3><1 4 3 2>");
    const struct {
        const char* bytes;
        const char* groups;  // nullptr: the built-in group
    } cases[] = {
        {"[A]\r\n1 2\r\n3 4\r\n", nullptr},  // two pattern lines only
        {"[A]\r\n1  2   3\r\n  1 2\r\n1 2 7\r\n1 6.5\r\n5\r\n1 2 3 4 5 6 1 2 3 4\r\n1 1\r\n",
         "[A]<1 2 3>< 1 2><1 6.5><1 1>"},
        {"1 2\r\n[A]\r\n1 2\r\n1 2\r\n1 2\r\n", nullptr},  // a pattern before the first heading
        {"\r\nwords\r\n[A]\n1 2\n[ B b ]\r1 3\r\n[]\r\n2 2\r\n", "[A]<1 2>[ B b ]<1 3>[]<2 2>"},
        {"[Empty]\r\n[Full]\r\n1 2\r\n2 3\r\n3 4\r\n", "[Empty][Full]<1 2><2 3><3 4>"},
    };
    // Runs of blanks shrink to one, and a line is dropped for a string above 6, a single number or
    // ten numbers. Three patterns are enough when spread over several groups, and any mix of line
    // ends works. Too few patterns, or one before the first heading, brings back the built-in
    // group.
    for (const auto& c : cases)
        EXPECT_EQ(Groups(ReadPickingPatternGroups(c.bytes)), c.groups ? c.groups : fallback) << c.bytes;

    // `eleven` holds G0 to G10 and `twelve` only G11, so together they go one group over the
    // limit. The whole text is then refused, not cut to eleven groups; a 52nd pattern in a group
    // does the same.
    std::string eleven, twelve;
    for (int g = 0; g < 12; ++g) {
        (g < 11 ? eleven : twelve) += "[G" + std::to_string(g) + "]\r\n1 2\r\n2 3\r\n3 4\r\n";
    }
    EXPECT_EQ(ReadPickingPatternGroups(eleven).size(), 11u);
    EXPECT_EQ(Groups(ReadPickingPatternGroups(eleven + twelve)), fallback);
    std::string big = "[Big]\r\n";
    for (int i = 0; i < 51; ++i) big += "1 2\r\n";
    EXPECT_EQ(ReadPickingPatternGroups(big)[0].Patterns.size(), 51u);
    EXPECT_EQ(Groups(ReadPickingPatternGroups(big + "1 2\r\n")), fallback);

    // The file of the patterns folder; without it the built-in group.
    EXPECT_EQ(Groups(LoadPickingPatternGroups()), fallback);
    dir.Write("patterns/GUITARCLEAN.TXT", "[Mine]\r\n1 2\r\n2 1\r\n3 3\r\n");
    // The first load found no file, yet this one does, so the result is not kept between calls.
    // The name is matched whatever its case.
    EXPECT_EQ(Groups(LoadPickingPatternGroups()), "[Mine]<1 2><2 1><3 3>");
}

}  // namespace
