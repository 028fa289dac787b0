// Keyboard layout files ("02" written and read, "01" read), the choice of a
// channel's layout, the snapshots, and the shipped default layout.

#include <filesystem>

#include "InputTestSupport.h"
#include "model/ViewInterfaces.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/PathUtil.h"
#include "support/FileSizeLimit.h"

using namespace mvr;

namespace {

// Records what the layout code asks of the layout window: how often it was told to update, the
// last list of names and the last entry selected. The mode and panel fields work the other way
// round: a test sets them first, and StoreKeyboardStatus takes them as the state of the style
// panel.
struct FakeLayoutView : KeyboardLayoutView {
    int updates = 0;
    std::vector<std::string> list;
    std::int32_t mode = 1;
    ChannelStyleSettings panel;
    void UpdateLayout() override { ++updates; }
    void ShowLayoutList(const std::vector<std::string>& names) override { list = names; }
    void SelectLayoutEntry(const std::string& name) override { selected = name; }
    std::string selected;
    std::int32_t StyleMode() const override { return mode; }
    ChannelStyleSettings StylePanelSettings() const override { return panel; }
};

// Keeps each style change as a pair and passes loading on to the real layout code. The mvr::
// qualifiers are needed: inside the class the plain names mean its own members, so
// LoadKeyboardSettings would call itself without end.
struct FakeKeyboardWindow : KeyboardSetupView {
    std::vector<std::pair<std::int32_t, std::int32_t>> styles;  // StyleN, ChannelID
    void UpdateChannelStyle(std::int32_t StyleN, std::int32_t ChannelID, bool) override { styles.emplace_back(StyleN, ChannelID); }
    void SaveStyleSettings(std::int32_t) override {}
    std::string CurSettingsFile() const override { return mvr::CurSettingsFile; }
    void LoadKeyboardSettings(const std::string& FileName) override { mvr::LoadKeyboardSettings(FileName); }
};

// Gives each test a temporary folder with the program's subfolders and hooks the two fakes into
// the global view pointers. The fakes are members of the fixture, so TearDown must clear those
// pointers before the fakes are destroyed; otherwise the globals would point at dead objects when
// the next test starts.
class Layouts : public test::InputFixture {
protected:
    void SetUp() override {
        test::InputFixture::SetUp();
        LayoutView() = &view;
        Views().KeyboardSetup = &window;
        // Saving does not create a missing folder (the config/nowhere case below relies on that),
        // so the layout folder has to exist first. The temp folder receives the snapshot file
        // keybstatus.0.
        std::filesystem::create_directories(dir / "config/keyboard");
        std::filesystem::create_directories(dir / "temp");
    }
    void TearDown() override {
        LayoutView() = nullptr;
        Views().KeyboardSetup = nullptr;
        test::InputFixture::TearDown();
    }

    // Assigns a key straight in the global tables, with -1 as the mark for "assigned" and the
    // key's own code as its data index. It bypasses the tuning and does not set LayoutModified, so
    // a test that needs an unsaved change sets that flag itself. The length is 0.5 for each key.
    static void NoteKey(int code, int note, int velocity = 100) {
        KeyAssign[static_cast<std::size_t>(code)] = {-1, static_cast<std::int16_t>(code), KeyType_Note};
        KeyNotes[static_cast<std::size_t>(code)] = {static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity), 0.5};
    }
    // A small layout: two notes, a chord, a style key.
    static void SampleMap() {
        NoteKey(30, 60);
        // 128 + 48 is 176, above the range of a signed byte, so this entry also shows that notes
        // go through the file unsigned.
        NoteKey(44, 128 + 48, 90);
        KeyAssign[71] = {-1, 71, KeyType_QChord};
        QChordData& q = KeyQChords[71];
        q = test::Chord({0, 4, 7}, 0);
        q.ChordType = 0;
        q.SetNameText("C");
        // Picking and StepTime get negative values so that the 16-bit fields are checked with
        // their sign.
        q.Picking = -1;
        q.PatternNumber = 12;
        q.StepTime = -1002;
        KeyAssign[5] = {-1, 5, KeyType_Style};
        KeyStyles[5].ChordNote = 9;
        KeyStyles[5].Style = 3;
        KeyStyles[5].CtrlData[0] = 9;
        // Index 199 lies at the far end of the controller bytes, so a record written too short or
        // shifted would lose this value.
        KeyStyles[5].CtrlData[199] = 0x5A;
        // Loading a layout applies the special keys as well. Having them in the map before it is
        // saved lets the map after loading match the saved file byte for byte.
        LoadSpecialKeys();
    }
    // Returns the raw bytes of a layout in the test folder, so a test can compare whole files or
    // look at single offsets.
    std::string File(const std::string& name) { return dir.Read("config/keyboard/" + name + ".dat"); }

    FakeLayoutView view;
    FakeKeyboardWindow window;
};

}  // namespace

// The size follows from the tables: 6 header bytes, 256 assignments of 5, 256 notes of 10, 256
// chords of 49 and 256 styles of 222 bytes make 73222. The tables therefore start at offsets 6,
// 1286, 3846 and 16390, and the test looks up single fields from there before it reads the file
// back.
TEST_F(Layouts, AVersion2FileIsWrittenFieldByFieldAndReadBack) {
    SampleMap();
    ASSERT_TRUE(SaveLayoutFile(LayoutFilePath("mine"), true));
    const std::string bytes = File("mine");
    ASSERT_EQ(bytes.size(), 73222u);
    EXPECT_EQ(bytes.substr(0, 6), "Keyb02");
    io::BinaryReader r(bytes);
    // Seek counts from 1, hence the leading 1 in each position. Key 30's assignment lies 30 * 5 =
    // 150 bytes into the first table, at offset 156, and is read as position 157.
    r.Seek(1 + 6 + 30 * 5);
    EXPECT_EQ(r.ReadInt16(), -1);
    EXPECT_EQ(r.ReadInt16(), 30);
    EXPECT_EQ(r.ReadByte(), KeyType_Note);
    // A note record is one byte each for note and velocity, then an 8-byte double for the length:
    // 10 bytes.
    r.Seek(1 + 1286 + 44 * 10);
    EXPECT_EQ(r.ReadByte(), 176);
    EXPECT_EQ(r.ReadByte(), 90);
    EXPECT_EQ(r.ReadDouble(), 0.5);
    r.Seek(1 + 3846 + 71 * 49);
    EXPECT_EQ(r.ReadByte(), 3);
    // Names have a fixed width of 10 and are padded with spaces, so "C" is stored with nine blanks
    // after it.
    EXPECT_EQ(r.ReadBytes(10), "C         ");
    r.Seek(1 + 3846 + 71 * 49 + 32);
    EXPECT_EQ(r.ReadInt16(), -1);  // Picking
    EXPECT_EQ(r.ReadInt16(), 12);
    // StepTime is the last field of the chord record: its two bytes at 47 and 48 complete the 49.
    r.Seek(1 + 3846 + 71 * 49 + 47);
    EXPECT_EQ(r.ReadInt16(), -1002);
    r.Seek(1 + 16390 + 5 * 222);
    EXPECT_EQ(r.ReadByte(), 9);
    // The style number comes 20 bytes into the record, directly before the controller bytes, which
    // start at 21.
    r.Seek(1 + 16390 + 5 * 222 + 20);
    EXPECT_EQ(r.ReadByte(), 3);
    r.Seek(1 + 16390 + 5 * 222 + 21 + 199);
    EXPECT_EQ(r.ReadByte(), 0x5A);
    EXPECT_EQ(bytes.substr(6 + 256 * 5, 10), std::string(10, '\0'));  // note entry 0: never assigned

    // The copies are taken before the reset empties the live tables, so the values compared below
    // can only have come from the file.
    const auto notes = KeyNotes;
    const auto chords = KeyQChords;
    ResetKeyMap();
    // Set on purpose: a successful load has to clear the flag, since the map then equals what is
    // on disk.
    LayoutModified = true;
    EXPECT_EQ(LoadLayoutFile(LayoutFilePath("mine")), LayoutLoad::Loaded);
    EXPECT_FALSE(LayoutModified);
    EXPECT_EQ(KeyNotes[44].Note, notes[44].Note);
    EXPECT_EQ(KeyQChords[71].Name, chords[71].Name);
    EXPECT_EQ(KeyQChords[71].PatternNumber, 12);
    EXPECT_EQ(KeyStyles[5].CtrlData[199], 0x5A);
    // Writing the loaded map out again must give the same bytes, which covers the fields not
    // checked one by one.
    EXPECT_EQ(LayoutFileBytes(), bytes);
    EXPECT_TRUE(ui.messages.empty());
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "config/keyboard"), {}), 1);
}

// The older format has shorter records: notes of 6 bytes and chords of 41, with lengths as whole
// milliseconds, no Picking or PatternNumber, and no style table at all. The file is built by hand
// here, and the load has to convert the lengths and leave alone what the file does not hold.
TEST_F(Layouts, AVersion1FileIsConvertedAtTheSongTempoAndLeavesTheStyleTable) {
    io::BinaryWriter w;
    w.WriteBytes("Keyb01");
    for (int k = 0; k < 256; ++k) {
        const bool used = k == 30 || k == 71;
        // Key 59 is written as unassigned, so its special type after the load comes from the
        // loader and not from the file.
        w.WriteInt16(used ? -1 : 0);
        w.WriteInt16(static_cast<std::int16_t>(k));
        w.WriteByte(k == 71 ? KeyType_QChord : KeyType_Note);
    }
    for (int k = 0; k < 256; ++k) {  // notes: 6 bytes
        w.WriteByte(k == 30 ? 62 : 0);
        w.WriteByte(k == 30 ? 110 : 0);
        w.WriteInt32(k == 30 ? 750 : 0);
    }
    for (int k = 0; k < 256; ++k) {  // QChords: 41 bytes
        const bool chord = k == 71;
        w.WriteByte(chord ? 3 : 0);
        w.WriteFixedText(chord ? "G" : "", 10);
        w.WriteByte(0);                  // Octave
        w.WriteInt16(0);                 // Guitar
        w.WriteInt32(chord ? 1000 : 0);  // Length, ms
        w.WriteByte(chord ? 7 : 0);      // Root
        w.WriteByte(0);                  // ChordType
        for (int n : {7, 11, 14, 0, 0, 0}) w.WriteByte(chord ? static_cast<std::uint8_t>(n) : 0);
        w.WriteByte(0);                  // Repeat
        w.WriteByte(chord ? 99 : 0);     // Volume
        w.WriteByte(0);                  // StepCount
        w.WriteBytes(std::string(10, '\0'));
        w.WriteInt16(-1);                // StepTime
    }
    // 6 + 256 * 5 + 256 * 6 + 256 * 41 = 13318, which confirms the hand-built records before the
    // loader sees them.
    ASSERT_EQ(w.Size(), 13318);
    const std::string path = dir.Write("config/keyboard/old.dat", w.Data());

    // These three values are set beforehand because the file has no place for them; a loader that
    // cleared the records first would wipe them.
    KeyStyles[5].ChordNote = 4;  // the style table is not in the file
    KeyQChords[71].Picking = -1;
    KeyQChords[71].PatternNumber = 7;
    // At 120 beats a minute a beat lasts 500 ms, so the 750 ms note becomes 1.5 beats and the 1000
    // ms chord 2.0. The tempo has to be set before the load, because the conversion happens there.
    SongBPM = 120;
    EXPECT_EQ(LoadLayoutFile(path), LayoutLoad::Loaded);
    EXPECT_EQ(KeyNotes[30].Note, 62);
    EXPECT_EQ(KeyNotes[30].Velocity, 110);
    EXPECT_DOUBLE_EQ(KeyNotes[30].Length, 1.5);
    EXPECT_EQ(KeyQChords[71].NameText(), "G         ");
    EXPECT_DOUBLE_EQ(KeyQChords[71].Length, 2.0);
    EXPECT_EQ(KeyQChords[71].Notes[2], 14);
    EXPECT_EQ(KeyQChords[71].Volume, 99);
    EXPECT_EQ(KeyQChords[71].Picking, -1);  // fields the old record lacks are kept
    EXPECT_EQ(KeyQChords[71].PatternNumber, 7);
    EXPECT_EQ(KeyStyles[5].ChordNote, 4);
    EXPECT_EQ(KeyAssign[59].Type, KeyType_Special);
}

// Three kinds of refusal are told apart. A wrong header gives a fixed message, an unknown version
// gives none, and both still apply the special keys and keep the current layout's name. A file
// that is too short names itself in the message, skips the special keys and clears the name. In
// all of them the note table stays as it was.
TEST_F(Layouts, FilesThatAreNotWholeLayoutsLeaveTheKeyMapAsItWas) {
    SampleMap();
    ASSERT_TRUE(SaveLayoutFile(LayoutFilePath("good"), true));
    const std::string good = File("good");
    KeyAssign[59] = {-1, 59, KeyType_Note};  // F1 spoiled: shows whether special keys were applied
    const auto notes = KeyNotes;

    struct Case {
        std::string bytes;
        LayoutLoad result;
        std::vector<std::string> messages;
        bool specialKeys;
    };
    // A refused file's message names it and says why.
    const std::string bad = dir / "config/keyboard/bad.dat";
    const std::string tooShort = "Error loading file\r\n" + bad + "\r\nthe file is too short for a keyboard layout";
    // The shortened copy lacks just one byte, the smallest possible damage. The zero-filled one
    // has a valid older header but far fewer than 13318 bytes, and "Key" ends inside the header
    // itself.
    const Case cases[] = {
        {"Kbye02" + good.substr(6), LayoutLoad::WrongHeader, {"Invalid file format (keyboard)"}, true},
        {"Keyb03" + good.substr(6), LayoutLoad::UnknownVersion, {}, true},
        {good.substr(0, good.size() - 1), LayoutLoad::Failed, {tooShort}, false},
        {"Keyb01" + std::string(100, '\0'), LayoutLoad::Failed, {tooShort}, false},
        {"Key", LayoutLoad::Failed, {tooShort}, false},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        // The state is set afresh for each case, since an earlier one may have applied the special
        // keys or cleared the name.
        KeyAssign[59].Type = KeyType_Note;
        CurSettingsFile = "current";
        const std::string path = dir.Write("config/keyboard/bad.dat", c.bytes);
        // The good file holds 60 for this key, so 61 shows up any part of the table that was
        // copied before the file was refused.
        KeyNotes[30].Note = 61;
        EXPECT_EQ(LoadLayoutFile(path), c.result) << c.bytes.size();
        EXPECT_EQ(ui.Texts(), c.messages) << c.bytes.size();
        for (const auto& m : ui.messages) EXPECT_EQ(m.icon, ui::Icon::Warning);
        EXPECT_EQ(KeyNotes[30].Note, 61) << c.bytes.size();
        EXPECT_EQ(KeyAssign[59].Type == KeyType_Special, c.specialKeys) << c.bytes.size();
        // Both sides are conditions, so this also checks that the name survives the two cases that
        // are not Failed.
        EXPECT_EQ(CurSettingsFile.empty(), c.result == LayoutLoad::Failed) << c.bytes.size();
    }
    ui.messages.clear();
    EXPECT_EQ(LoadLayoutFile(dir / "config/keyboard/none.dat"), LayoutLoad::Failed);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error loading file\r\n" + (dir / "config/keyboard/none.dat") +
                                                   "\r\nNo such file or directory"});
    EXPECT_EQ(KeyNotes[44].Note, notes[44].Note);
}

// A data index has to lie within 0 to 255 to point at a record. On loading, 300 and -5 are
// replaced by the key's own code, while key 33 goes on using entry 30 together with key 30.
TEST_F(Layouts, AKeyWhoseEntryIsOutsideTheFileGetsItsOwnEntry) {
    SampleMap();
    KeyAssign[31] = {-1, 300, KeyType_Note};
    KeyAssign[32] = {-1, -5, KeyType_QChord};
    KeyAssign[33] = {-1, 30, KeyType_Note};  // a shared entry inside the file stays shared
    ASSERT_TRUE(SaveLayoutFile(LayoutFilePath("odd"), true));
    ASSERT_EQ(LoadLayoutFile(LayoutFilePath("odd")), LayoutLoad::Loaded);
    EXPECT_EQ(KeyAssign[31].DataIndex, 31);
    EXPECT_EQ(KeyAssign[32].DataIndex, 32);
    EXPECT_EQ(KeyAssign[33].DataIndex, 30);
}

TEST_F(Layouts, SavingAsksBeforeOverwritingAndSaysWhenItCannotWrite) {
    SampleMap();
    const std::string path = LayoutFilePath("mine");
    dir.Write("config/keyboard/mine.dat", "old");
    // The answer is queued before the call. Declining makes the save return false and leaves the
    // three old bytes in place.
    ui.answers = {ui::Answer::No};
    EXPECT_FALSE(SaveLayoutFile(path, false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Overwrite ?\r\n" + path);
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Question);
    EXPECT_EQ(File("mine"), "old");
    ui.answers = {ui::Answer::Yes};
    EXPECT_TRUE(SaveLayoutFile(path, false));
    EXPECT_EQ(File("mine").size(), 73222u);

    ui.messages.clear();
    // Passing true skips the question, so the only message is the failure itself. The missing
    // folder is reported and not created.
    EXPECT_FALSE(SaveLayoutFile(dir / "config/nowhere/x.dat", true));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error saving file\r\n" + (dir / "config/nowhere/x.dat") +
                                                   "\r\ncannot create a temporary file in " + (dir / "config/nowhere") +
                                                   ": No such file or directory"});
    EXPECT_FALSE(std::filesystem::exists(dir / "config/nowhere"));
}

TEST_F(Layouts, ASaveThatCannotBeWrittenWholeLeavesTheOldLayout) {
    SampleMap();
    ASSERT_TRUE(SaveLayoutFile(LayoutFilePath("mine"), true));
    const std::string old = File("mine");
    NoteKey(30, 72);
    // Files may grow to 10000 bytes only: the new layout cannot be written.
    bool saved = true;
    {
        const test::FileSizeLimit limit(10000);
        saved = SaveLayoutFile(LayoutFilePath("mine"), true);
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(ui.Texts().size(), 1u);
    const std::string head = "Error saving file\r\n" + LayoutFilePath("mine") + "\r\ncannot write ";
    // Only the start and the end of the message are compared, because the part between them is not
    // fixed by the test.
    EXPECT_EQ(ui.Texts()[0].rfind(head, 0), 0u) << ui.Texts()[0];
    EXPECT_TRUE(ui.Texts()[0].ends_with(": File too large")) << ui.Texts()[0];
    // The old file must survive whole, and the folder must hold no leftover from the failed write.
    EXPECT_EQ(File("mine"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "config/keyboard"), {}), 1);
}

// A name is looked up as its own file, then as "default", then as "Melvora default". Each file
// gets a different note for key 30, so the note heard, two semitones up in this tuning, tells
// which file was used: 60 becomes 62, 50 becomes 52 and 40 becomes 42.
TEST_F(Layouts, AChannelsLayoutFallsBackToTheDefaultsAndIsPlayedInTheTuning) {
    SampleMap();
    ASSERT_TRUE(SaveLayoutFile(LayoutFilePath("Melvora default"), true));
    KeyboardTuning = 2;
    LoadKeyboardSettings("");
    EXPECT_TRUE(CurSettingsFile.empty());
    LoadKeyboardSettings("piano");  // missing: the shipped default serves
    // The requested name is kept even though another file supplied the keys.
    EXPECT_EQ(CurSettingsFile, "piano");
    EXPECT_EQ(KeyNotes[30].Note, 62);
    // The call with an empty name did not update the view; only the second one did.
    EXPECT_EQ(view.updates, 1);

    NoteKey(30, 50);
    ASSERT_TRUE(SaveLayoutFile(LayoutFilePath("default"), true));
    LoadKeyboardSettings("piano");  // default.dat comes before the shipped one
    EXPECT_EQ(KeyNotes[30].Note, 52);
    NoteKey(30, 40);
    ASSERT_TRUE(SaveLayoutFile(LayoutFilePath("piano"), true));
    // The different capital still finds piano.dat. Had the lookup missed it, "default" would have
    // given 52.
    LoadKeyboardSettings("Piano");
    EXPECT_EQ(KeyNotes[30].Note, 42);
    EXPECT_EQ(CurSettingsFile, "Piano");
    EXPECT_TRUE(ui.messages.empty());

    // With no layout file at all nothing is loaded, created or said, and the map
    // is not moved again.
    for (const char* name : {"piano", "default", "Melvora default"}) std::filesystem::remove(LayoutFilePath(name));
    LoadKeyboardSettings("strings");
    EXPECT_EQ(CurSettingsFile, "strings");
    // Moving the map a second time would have made this 44.
    EXPECT_EQ(KeyNotes[30].Note, 42);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "config/keyboard"), {}), 0);
}

// The file holds notes in C while the live map is moved by the tuning, so the edited map has to be
// moved back by 2 before it is saved and the next layout moved up after loading. The old layout
// must be written before the new one replaces the map.
TEST_F(Layouts, AModifiedLayoutIsOfferedForSavingInC) {
    NoteKey(30, 60);
    ASSERT_TRUE(SaveLayoutFile(LayoutFilePath("mine"), true));
    NoteKey(30, 64);
    ASSERT_TRUE(SaveLayoutFile(LayoutFilePath("other"), true));
    KeyboardTuning = 2;
    LoadKeyboardSettings("mine");
    ASSERT_EQ(KeyNotes[30].Note, 62);
    KeyNotes[30].Note = 67;  // edited in the window: played as G
    KeyEntryEdited(KeyType_Note, 30);
    LayoutModified = true;
    // One answer is for saving the changes, the other for overwriting mine.dat, which already
    // exists.
    ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
    LoadKeyboardSettings("other");
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Keyboard setup was modified.\r\nSave changes ?",
                                                     "Overwrite ?\r\n" + LayoutFilePath("mine")}));
    // Key 30's note record starts at 1286 + 30 * 10, and its first byte is the note: 67 - 2 = 65.
    EXPECT_EQ(static_cast<std::uint8_t>(File("mine")[1286 + 300]), 65);  // stored in C
    EXPECT_EQ(KeyNotes[30].Note, 66);                                   // "other" in D
}

// Moving down and up again must be exact, even for notes with no room to move. If 126 were merely
// capped at 127 when raised by 5, lowering it again would give 122 and the file would change with
// each save.
TEST_F(Layouts, SavingInTheTuningNeverChangesALayout) {
    // Keys at the edges of their ranges, which a tuning cannot move.
    NoteKey(16, 126);
    // 255 and 128 are the ends of the upper note range: lowering 128 by 7 would give 121, a note
    // of the lower range. Key 20 is an ordinary note that can move.
    NoteKey(17, 255);
    NoteKey(18, 0);
    NoteKey(19, 128);
    NoteKey(20, 60);
    KeyAssign[71] = {-1, 71, KeyType_QChord};
    KeyQChords[71] = test::Chord({120, 127});
    LoadSpecialKeys();
    ASSERT_TRUE(SaveLayoutFile(LayoutFilePath("edges"), true));
    const std::string original = File("edges");
    // The three shifts reach both ends of the ranges. Each round loads the file the round before
    // has saved, so a small drift would show up here.
    for (int tuning : {5, -7, 11}) {
        KeyboardTuning = tuning;
        LoadKeyboardSettings("edges");
        const std::string live = LayoutFileBytes();
        // The Save button: back to C, write, and into the tuning again.
        TransposeKeys(-KeyboardTuning);
        ASSERT_TRUE(SaveLayoutFile(LayoutFilePath("edges"), true));
        TransposeKeys(KeyboardTuning);
        EXPECT_EQ(File("edges"), original) << tuning;
        // The map being played has to return to its state before the save as well, not just the
        // file.
        EXPECT_EQ(LayoutFileBytes(), live) << tuning;
    }
}

// Unlike a layout file, a snapshot holds the notes as they are played: 60 raised by 4 is stored as
// 64 and comes back as 64, although the tuning is 0 by then. The style panel travels with it and
// is restored through a scratch slot of the channel table.
TEST_F(Layouts, ASnapshotKeepsTheLiveMapAndTheStylePanel) {
    NoteKey(30, 60);
    KeyboardTuning = 4;
    TransposeKeys(4);
    view.mode = 1;
    view.panel.String1 = "1 2 3 4 5 6";
    view.panel.Int2 = 3;
    StoreKeyboardStatus(0);
    ASSERT_TRUE(std::filesystem::exists(dir / "temp/keybstatus.0"));
    // Key and tuning are both changed so that the values checked afterwards must come from the
    // snapshot.
    NoteKey(30, 40);
    KeyboardTuning = 0;
    LoadKeyboardStatus(0);
    EXPECT_EQ(KeyNotes[30].Note, 64);  // as it was played, not moved back
    const ChannelRecord& slot = ChannelTable[kScratchSlot_KeyboardStatus];
    EXPECT_EQ(slot.ChannelID, -12345);
    EXPECT_EQ(slot.Style, 1);
    EXPECT_EQ(slot.StyleSettings.String1, "1 2 3 4 5 6");
    EXPECT_EQ(slot.StyleSettings.Int2, 3);
    // The window is told once to show style 1 for the scratch slot's channel number.
    EXPECT_EQ(window.styles, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, -12345}}));
    EXPECT_EQ(view.updates, 1);
}

// Listing creates the folder if it is missing. The extension is matched without regard to case,
// other files are left out, and the same names are returned and shown in the view.
TEST_F(Layouts, TheListShowsEveryLayoutInProperCase) {
    std::filesystem::remove_all(dir / "config/keyboard");
    EXPECT_TRUE(ListLayoutFiles().empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "config/keyboard"));
    dir.Write("config/keyboard/my layout.DAT", "");
    dir.Write("config/keyboard/default.dat", "");
    dir.Write("config/keyboard/notes.txt", "");
    EXPECT_EQ(ListLayoutFiles(), (std::vector<std::string>{"Default", "My Layout"}));
    EXPECT_EQ(view.list, (std::vector<std::string>{"Default", "My Layout"}));
}

// The first start copies the shipped file under its own name and also as "default". Later starts
// must respect what the user did with either file: changed contents stay, and a deleted "default"
// stays deleted while the shipped copy is still there.
TEST_F(Layouts, TheShippedDefaultLayoutIsInstalledOnceAndPlaysNotesAndChords) {
    std::string shipped;
    ASSERT_TRUE(fs::ReadWholeFile(std::string(MELVORA_OUTPUT_DIR) + "/data/keyboard/Melvora default.dat", shipped));
    ASSERT_EQ(shipped.size(), 73222u);
    // The program folder is global, so the last line of the test sets it back for the tests that
    // follow.
    fs::SetProgramFolder(dir / "prog");
    dir.Write("prog/data/keyboard/Melvora default.dat", shipped);
    LoadKeyboardSetupData();
    // A new installation's "default" is the shipped layout: the keys play at once.
    EXPECT_EQ(File("Melvora default"), shipped);
    EXPECT_EQ(File("default"), shipped);
    EXPECT_EQ(view.list, (std::vector<std::string>{"Default", "Melvora Default"}));
    EXPECT_EQ(view.selected, "Default");
    EXPECT_EQ(KeyAssign[44].Assigned, -1);
    EXPECT_EQ(KeyAssign[1].Type, KeyType_Special);

    LoadKeyboardSettings("none yet");
    ASSERT_TRUE(ui.messages.empty());
    for (int code = 0; code < 256; ++code) {
        const KeyAssignRecord& a = KeyAssign[static_cast<std::size_t>(code)];
        // Each assigned key of the shipped layout uses its own record, so editing one key cannot
        // change another.
        if (a.Assigned == -1) {
            EXPECT_EQ(a.DataIndex, code);
        }
    }
    EXPECT_EQ(KeyNotes[44].Note, 48 + kVariableNoteOffset);  // Z: C3
    EXPECT_EQ(KeyNotes[16].Note, 60 + kVariableNoteOffset);  // Q: C4
    EXPECT_EQ(KeyNotes[3].Note, 61 + kVariableNoteOffset);   // 2: C#4
    EXPECT_EQ(KeyAssign[71].Type, KeyType_QChord);
    EXPECT_EQ(KeyQChords[71].NameText(), "C         ");
    EXPECT_EQ(KeyQChords[72].NameText(), "Dm        ");
    EXPECT_EQ(KeyQChords[79].NameText(), "G7        ");
    EXPECT_EQ(KeyQChords[79].Count, 4);

    // A file the user changed is not replaced at the next start.
    dir.Write("config/keyboard/Melvora default.dat", "mine");
    LoadKeyboardSetupData();
    EXPECT_EQ(File("Melvora default"), "mine");

    // Without a "default" (the user deleted it) only the special keys; a new
    // installation's "default" never replaces the user's own.
    std::filesystem::remove(dir / "config/keyboard/default.dat");
    ResetKeyMap();
    LoadKeyboardSetupData();
    EXPECT_FALSE(std::filesystem::exists(dir / "config/keyboard/default.dat"));
    EXPECT_EQ(KeyAssign[44].Assigned, 0);
    EXPECT_EQ(KeyAssign[1].Type, KeyType_Special);
    // With the shipped copy gone, the next start installs it again, as on a new installation, but
    // an existing "default" is left alone.
    std::filesystem::remove(dir / "config/keyboard/Melvora default.dat");
    dir.Write("config/keyboard/default.dat", "mine");
    LoadKeyboardSetupData();
    EXPECT_EQ(File("default"), "mine");
    EXPECT_EQ(File("Melvora default"), shipped);
    fs::SetProgramFolder("");
}
