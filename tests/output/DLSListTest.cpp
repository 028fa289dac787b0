// The SoundFont lists: the default list file and its fallback, the patch lists
// built from the loaded fonts' presets, the fonts on the synthesizer's streams
// (heard in their samples), the project section, and the MIDI-out mode.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "SoundOutputFixture.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "output/AudioLibraryCalls.h"
#include "output/DLSListClass.h"
#include "output/GMPatchNames.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SoundFontBuilder.h"
#include "platform/text/Encoding.h"
#include "support/SystemSoundFonts.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

// Builds small SoundFonts in memory, writes them to a temporary folder, loads them through the
// shared DLSList() and checks the patch lists, font handles and sound that result. The period of a
// font's sine identifies it by ear: 100 samples give 44100/100 = 441 Hz, 50 give 882 Hz.
// NoteFrequency() measures that pitch on a synthesizer stream, while Entries() turns a patch list
// into comparable text. Lists, paths and output device are global state, so the fixture sets them
// before each of its tests and resets the lists and paths afterwards.
SfSample Sine(int period) {
    SfSample s;
    s.data = SineCycles(period, 8);
    return s;
}

// Presets by (bank, program), each playing the one sine sample.
std::string FontOf(const std::string& title, int period, const std::vector<std::pair<int, int>>& presets) {
    std::vector<SfPreset> list;
    // The name repeats bank and program as given, so "A128/0" still shows the bank in the file
    // after the loader has turned it into drum bank 0. Zone 0 refers to the font's single sample.
    for (const auto& [bank, program] : presets)
        list.push_back({title + std::to_string(bank) + "/" + std::to_string(program), bank, program, {SfZone{0}}});
    return BuildSoundFont(title, {Sine(period)}, list);
}

std::vector<std::string> Entries(const std::vector<PatchEntry>& list) {
    std::vector<std::string> out;
    for (const PatchEntry& e : list)
        if (e.Program != -1) out.push_back(e.Name + " " + std::to_string(e.Bank) + ":" + std::to_string(e.Program));
    return out;
}

// Gives each test an empty configuration folder and an empty system font folder, with the
// synthesizer running. With neither a default list nor a fallback font present, a test gets just
// the fonts it writes itself.
class SoundFontLists : public SoundOutputTest {
protected:
    void SetUp() override {
        SoundOutputTest::SetUp();
        AppPaths().LoadPaths(dir_.Write("paths.cfg", "config=" + (dir_ / "config") + "\n"), true);
        std::filesystem::create_directories(dir_ / "config");
        std::filesystem::create_directories(dir_ / "system");
        // The trailing slash matters, since the file name is joined straight onto this folder.
        SetSystemDir(dir_ / "system/");
        ActiveOutDevice = DirectXDeviceID;
        OpenOutputDevice(DirectXDeviceID, true);
        // The tests listen to the synthesizer's streams, so there is no point in going on without
        // it.
        ASSERT_TRUE(SynthRunning);
    }
    void TearDown() override {
        // DLSList() outlives the test, so its fonts and lists have to go before the next one
        // starts, and here they go before the base class takes the output down.
        ResetDLSList();
        test::UseTestSystemSoundFonts();
        AppPaths().Clear();
        SoundOutputTest::TearDown();
    }
    void WriteDefaultList(const std::string& text) { dir_.Write("config/defaultsf2.cfg", text); }

    // A note on an output, its frequency heard in the stream's next samples (0
    // when it is silent).
    static double NoteFrequency(int output, int program) {
        Midi_SetPatch(output, program, 0, 0);
        Midi_NoteOn(output, 69, 127);
        // 8820 stereo frames, 0.2 seconds at 44100 Hz; the samples are interleaved, hence twice as
        // many floats.
        std::vector<float> s(8820 * 2);
        EXPECT_EQ(audio::GetDataFloat(GetSynthStream(output), s.data(), 8820), 8820);
        Midi_NoteOff(output, 69, 0);
        // One more second is read and thrown away so that the note's tail does not sound into the
        // next measurement on this stream.
        std::vector<float> release(44100 * 2);
        audio::GetDataFloat(GetSynthStream(output), release.data(), 44100);
        int crossings = 0;
        std::size_t first = 0, last = 0;
        // Counts upward zero crossings in the left channel. A period of 100 samples gives a
        // crossing every 100 frames, so 88 crossings span 87 periods or 8700 frames, and 87 *
        // 44100 / 8700 = 441 Hz.
        for (std::size_t f = 1; f < s.size() / 2; ++f)
            if (s[(f - 1) * 2] < 0.0f && s[f * 2] >= 0.0f) {
                if (crossings++ == 0) first = f;
                last = f;
            }
        // Fewer than two crossings hold no full period; returning 0 also avoids dividing by zero.
        return crossings < 2 ? 0.0 : (crossings - 1) * 44100.0 / static_cast<double>(last - first);
    }

    // A member, so the variable is already set when SetUp opens the device, and it is restored
    // after TearDown has finished.
    ScopedEnv noSound_{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
    TempDir dir_;
};

TEST_F(SoundFontLists, PresetsAreSortedIntoTheMelodicAndDrumLists) {
    const std::string a = dir_.Write("a.sf2", FontOf("A", 100, {{0, 5}, {0, 1}, {8, 1}, {128, 0}}));
    const std::string b = dir_.Write("b.sf2", FontOf("B", 50, {{0, 0}, {129, 3}}));
    std::string title = "kept";
    std::vector<std::string> names;
    std::vector<std::uint8_t> programs, banks;
    std::vector<bool> drums;
    ASSERT_EQ(DLSList().Parse_SF2_File(a, title, names, programs, banks, drums), 4);
    EXPECT_EQ(title, std::string("A\0", 2));  // as stored: display cuts at the first control character
    // The arrays count from 1, with entry 0 left blank, and keep the order of the file: 0/5 stands
    // before 0/1.
    EXPECT_EQ(names, (std::vector<std::string>{"", "A0/5", "A0/1", "A8/1", "A128/0"}));
    EXPECT_EQ(drums, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(banks[4], 0);  // a drum kit's bank counts from 0

    // Four presets from the first font and two from the second. The empty and the missing path add
    // nothing and do not stop the load.
    EXPECT_EQ(DLSList().Load_SF2_List({a, "", dir_ / "missing.sf2", b}), 6);
    // Sorted by bank and program within each font, with the fonts in list order: B's 0:0 follows
    // A's 8:1.
    EXPECT_EQ(Entries(MelodicPatchList), (std::vector<std::string>{"A0/1 0:1", "A0/5 0:5", "A8/1 8:1", "B0/0 0:0"}));
    EXPECT_EQ(Entries(DrumPatchList), (std::vector<std::string>{"A128/0 0:0", "B129/3 1:3"}));
    // One handle per listed path, but the loaded fonts move to the front: B is fourth in the list
    // and second here, and the rest are 0.
    ASSERT_EQ(DLSList().FontHandles().size(), 4u);
    const audio::Handle fontA = DLSList().FontHandles()[0], fontB = DLSList().FontHandles()[1];
    EXPECT_NE(fontA, 0u);
    EXPECT_NE(fontB, 0u);
    EXPECT_EQ(DLSList().FontHandles()[2], 0u);
    EXPECT_EQ(MelodicPatchList[0].Font, fontA);
    EXPECT_EQ(MelodicPatchList[3].Font, fontB);
    EXPECT_EQ(MelodicPatchList.size(), kMelodicPatchEntries);  // sizes stay

    // The font listed last answers where both have the preset: B's program 0
    // (an octave up) on every stream.
    EXPECT_NEAR(NoteFrequency(0, 0), 882.0, 6.0);
    EXPECT_NEAR(NoteFrequency(31, 0), 882.0, 6.0);
    EXPECT_NEAR(NoteFrequency(4, 5), 441.0, 3.0);  // only A has program 5
}

TEST_F(SoundFontLists, AFullPatchListGrows) {
    std::vector<std::pair<int, int>> many;
    for (int bank = 0; bank < 3; ++bank)
        for (int program = 0; program < 100; ++program) many.push_back({bank, program});
    const std::string font = dir_.Write("many.sf2", FontOf("M", 100, many));
    EXPECT_EQ(DLSList().Load_SF2_List({font}), 300);
    EXPECT_EQ(Entries(MelodicPatchList).size(), 300u);
    EXPECT_EQ(MelodicPatchList.size(), 318u);  // grown twice, each time 30 past the entry needed
    // Bank 2, program 99 lands at 2 * 100 + 99 = 299, which shows that growing the list kept the
    // order and lost no entry.
    EXPECT_EQ(MelodicPatchList[299].Bank, 2);
    EXPECT_EQ(MelodicPatchList[299].Program, 99);
}

TEST_F(SoundFontLists, FilesWithoutAUsablePresetTableAreSkipped) {
    const std::string good = FontOf("G", 100, {{0, 0}});
    const auto phdr = good.find("phdr");
    auto withPhdrSize = [&](std::uint32_t size) {
        std::string b = good;
        // The chunk's size follows its four-letter name as four bytes, lowest first. Only this
        // number changes; the preset records behind it stay as they were.
        for (int i = 0; i < 4; ++i) b[phdr + 4 + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
        return b;
    };
    std::string title;
    std::vector<std::string> names;
    std::vector<std::uint8_t> programs, banks;
    std::vector<bool> drums;
    // A preset record takes 38 bytes and the table ends with a terminal one, so 38 leaves no
    // preset and 39 is no multiple of the record size.
    for (const auto& [what, bytes] : std::vector<std::pair<const char*, std::string>>{
             {"terminal record only", withPhdrSize(38)},
             {"not whole records", withPhdrSize(39)},
             {"no RIFF", "not a SoundFont at all"}}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(DLSList().Parse_SF2_File(dir_.Write("bad.sf2", bytes), title, names, programs, banks, drums), -1);
    }
    EXPECT_EQ(DLSList().Parse_SF2_File(dir_ / "none.sf2", title, names, programs, banks, drums), -1);

    // A preset numbered above 255 does not fit the lists: it alone is left out.
    std::string big = FontOf("Big", 100, {{0, 300}, {0, 7}});
    ASSERT_EQ(DLSList().Parse_SF2_File(dir_.Write("big.sf2", big), title, names, programs, banks, drums), 1);
    // The preset left out takes no place: the next one moves up to entry 1, and the count is 1.
    EXPECT_EQ(names[1], "Big0/7");
    EXPECT_EQ(DLSList().Load_SF2_List({dir_ / "big.sf2"}), 1);
    EXPECT_EQ(Entries(MelodicPatchList), std::vector<std::string>{"Big0/7 0:7"});
}

TEST_F(SoundFontLists, WhenNoFontOfAListLoadsTheStreamsKeepNone) {
    const std::string a = dir_.Write("a.sf2", FontOf("A", 100, {{0, 0}}));
    ASSERT_EQ(DLSList().Load_SF2_List({a}), 1);
    // Proves that the stream sounds with the first font, so the silence expected below comes from
    // the second load.
    EXPECT_NEAR(NoteFrequency(2, 0), 441.0, 3.0);
    EXPECT_EQ(DLSList().Load_SF2_List({dir_.Write("junk.sf2", "junk")}), 0);
    EXPECT_EQ(NoteFrequency(2, 0), 0.0);
    EXPECT_TRUE(Entries(MelodicPatchList).empty());
    EXPECT_EQ(DLSList().FontHandles(), std::vector<audio::Handle>{0});
}

TEST_F(SoundFontLists, TheDefaultListFileAndItsFallback) {
    const std::string a = dir_.Write("fonts/a.sf2", FontOf("A", 100, {{0, 0}}));
    const std::string b = dir_.Write("fonts/b.sf2", FontOf("B", 50, {{0, 1}}));
    EXPECT_EQ(DLSList().Get_DefaultList_Path(), dir_ / "config/defaultsf2.cfg");
    // Paths padded with blanks or a tab, an empty line, a missing file and a last line without a
    // line end: just the two existing files remain, trimmed.
    WriteDefaultList("  " + a + "  \r\n\r\n" + dir_ / "fonts/gone.sf2" + "\r\n\t" + b);
    ASSERT_TRUE(DLSList().Load_DefaultList(false, false));
    EXPECT_EQ(DLSList().DefaultList(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(DLSList().CurList(), DLSList().DefaultList());
    EXPECT_EQ(Entries(MelodicPatchList), (std::vector<std::string>{"A0/0 0:0", "B0/1 0:1"}));

    // The fonts loaded are the default list's even when the current list stays.
    DLSList().Set_CurList({b});
    WriteDefaultList(a + "\r\n");
    // The second argument keeps the current list. The patches then come from A although the
    // current list names B.
    ASSERT_TRUE(DLSList().Load_DefaultList(false, true));
    EXPECT_EQ(DLSList().CurList(), std::vector<std::string>{b});
    EXPECT_EQ(Entries(MelodicPatchList), std::vector<std::string>{"A0/0 0:0"});

    // Nothing usable in the file: the system's General MIDI SoundFont.
    WriteDefaultList("   \r\n" + dir_ / "fonts/gone.sf2" + "\r\n");
    // The system folder is still empty, so the fallback fails as well, and the default list is
    // left with eleven blank entries.
    EXPECT_FALSE(DLSList().Load_DefaultList(true, false));
    EXPECT_EQ(DLSList().DefaultList(), std::vector<std::string>(11));
    const std::string gm = dir_.Write("system/default-GM.sf2", FontOf("GM", 100, {{0, 0}}));
    // With no list file at all, the fallback is reached just as with a file that names nothing
    // usable.
    std::filesystem::remove(dir_ / "config/defaultsf2.cfg");
    ASSERT_TRUE(DLSList().Load_DefaultList(true, false));
    EXPECT_EQ(DLSList().DefaultList(), std::vector<std::string>{gm});
    EXPECT_EQ(DLSList().CurList(), std::vector<std::string>{gm});

    // A list whose fonts hold no preset is refused when loaded.
    WriteDefaultList(dir_.Write("fonts/junk.sf2", "junk"));
    // With the first argument true, the list is read but its fonts are not loaded, so the junk
    // file passes; the second call loads it, finds no preset and fails.
    EXPECT_TRUE(DLSList().Load_DefaultList(true, false));
    EXPECT_FALSE(DLSList().Load_DefaultList(false, false));
}

// Every test starts with the tests' own system SoundFont folder, whatever the
// test before it left there.
TEST(TestSystemSoundFonts, EachTestStartsWithTheTestsOwnFolder) {
    // Without this check, the comparison below would also pass if both folders were empty.
    ASSERT_FALSE(TestSystemSoundFontFolder().empty());
    EXPECT_EQ(GetSystemDir(), TestSystemSoundFontFolder());
    EXPECT_NE(GetSystemDir(), "/usr/share/sounds/sf2/");
    SetSystemDir("/nowhere/");  // left for the next test
}

// The folder's font is a General MIDI one: 128 programs and a drum kit.
TEST_F(SoundFontLists, TheTestsOwnSystemFontIsAGeneralMidiFont) {
    // Replaces the empty folder that SetUp chose. No list file has been written, so loading goes
    // to this folder's font.
    UseTestSystemSoundFonts();
    const std::string folder = TestSystemSoundFontFolder();
    ASSERT_TRUE(DLSList().Load_DefaultList(false, false));
    EXPECT_EQ(DLSList().DefaultList(), std::vector<std::string>{folder + "default-GM.sf2"});
    EXPECT_EQ(Entries(MelodicPatchList).size(), 128u);
    // With all 128 programs in bank 0 and in order, the index of a patch equals its program
    // number.
    EXPECT_EQ(FindMelodicPatch(24, 0), 24);
    EXPECT_EQ(Entries(DrumPatchList), std::vector<std::string>{"Standard 0:0"});
}

// The one test of the machine's own folder.
TEST_F(SoundFontLists, TheSystemFallbackIsDebiansGeneralMidiFont) {
    // An empty folder name selects the built-in system folder, as the path found below shows.
    SetSystemDir("");
    ASSERT_TRUE(std::filesystem::exists("/usr/share/sounds/sf2/default-GM.sf2")) << "scripts/install-deps.sh installs it";
    ASSERT_TRUE(DLSList().Load_DefaultList(false, false));
    EXPECT_EQ(DLSList().DefaultList(), std::vector<std::string>{"/usr/share/sounds/sf2/default-GM.sf2"});
    // A lower bound, because an installed font may also have presets in other banks; bank 0 sorts
    // first, so program 24 is still at index 24.
    EXPECT_GE(Entries(MelodicPatchList).size(), 128u);
    EXPECT_EQ(FindMelodicPatch(24, 0), 24);
    EXPECT_FALSE(Entries(DrumPatchList).empty());
}

TEST_F(SoundFontLists, TheCurrentListAndItsProjectSection) {
    const std::string ten = "/fonts/a12", twelve = "/fonts/b1234";
    ASSERT_EQ(ten.size(), 10u);
    ASSERT_EQ(twelve.size(), 12u);
    DLSList().Set_CurList({"", ten, "", "", twelve, ""});
    io::BinaryWriter w;
    // Three bytes stand before the section, so it starts at position 4: positions count from 1.
    w.WriteBytes("xyz");
    ASSERT_TRUE(DLSList().Save_to_File_V1(w, 4));
    const std::string bytes = w.Take();
    // A 4-byte count, then a 2-byte length before each path: 4 + (2 + 10) + (2 + 12) = 30. Blank
    // entries are not saved, so the count is 2.
    ASSERT_EQ(bytes.size(), 3u + 30u);
    // The length is passed because the text contains zero bytes; without it the string would end
    // at the first one.
    EXPECT_EQ(bytes.substr(3, 6), std::string("\x02\x00\x00\x00\x0A\x00", 6));

    DLSList().Set_CurList({});
    io::BinaryReader r(bytes);
    ASSERT_TRUE(DLSList().Load_From_File_V1(r, 4));
    // The two paths come back next to each other at the front, followed by ten free entries.
    std::vector<std::string> expect(12);
    expect[0] = ten;
    expect[1] = twelve;
    EXPECT_EQ(DLSList().CurList(), expect);

    // An empty section: eleven free entries, and every file of the list exists.
    io::BinaryReader empty(std::string(4, '\0'));
    ASSERT_TRUE(DLSList().Load_From_File_V1(empty, 1));
    EXPECT_EQ(DLSList().CurList(), std::vector<std::string>(11));
    // A leftover count, which the check must replace even when the list holds no file.
    DLSList().TotalFilesInList = 5;
    EXPECT_TRUE(DLSList().CheckFiles_Curlist());
    EXPECT_EQ(DLSList().TotalFilesInList, 0);

    // Damaged sections change nothing.
    for (const std::string& damaged : {std::string("\xFF\xFF\xFF\x7F\x01\x00", 6),   // a count no bytes can hold
                                       std::string("\x01\x00\x00\x00\xFF\xFF", 6),   // a negative length
                                       std::string("\x01\x00\x00\x00\x09\x00\x61", 7),  // a path cut short
                                       std::string("\x01\x00", 2)}) {
        // Set again for each case, so that a section which failed halfway but had already altered
        // the list would show. The two sizes read as 2147483647 paths and a length of -1; the
        // third case promises 9 characters and holds 1.
        DLSList().Set_CurList({ten});
        io::BinaryReader d(damaged);
        EXPECT_FALSE(DLSList().Load_From_File_V1(d, 1));
        EXPECT_EQ(DLSList().CurList(), std::vector<std::string>{ten});
    }

    // Files that exist, the default ones marked without regard to case.
    const std::string a = dir_.Write("Fonts/A.sf2", FontOf("A", 100, {{0, 0}}));
    WriteDefaultList(a);
    // Only the default list is needed for the marks, so no fonts are loaded and the current list
    // is kept.
    ASSERT_TRUE(DLSList().Load_DefaultList(true, true));
    const std::string other = dir_.Write("other.sf2", "x");
    DLSList().Set_CurList({text::ToLower(a), "", other});
    std::vector<std::string> list;
    std::vector<bool> isDefault;
    DLSList().Get_CurList(list, isDefault);
    EXPECT_EQ(isDefault, (std::vector<bool>{true, false, false}));
    // The lower-cased path still counts as an existing file, and the blank entry is passed over,
    // which leaves 2.
    EXPECT_TRUE(DLSList().CheckFiles_Curlist());
    EXPECT_EQ(DLSList().TotalFilesInList, 2);
    DLSList().Set_CurList({other, dir_ / "gone.sf2"});
    EXPECT_FALSE(DLSList().CheckFiles_Curlist());
    // The total counts the paths listed, not the files found: the missing one is included.
    EXPECT_EQ(DLSList().TotalFilesInList, 2);
    EXPECT_EQ(DLSList().Get_SF2File_Title(a), std::string("A\0", 2));
    // A file that is no SoundFont gives an empty title instead of an error.
    EXPECT_EQ(DLSList().Get_SF2File_Title(other), "");
}

TEST_F(SoundFontLists, AMidiOutDeviceGetsTheGeneralMidiNames) {
    OpenMidiDevice();
    // Device 0 in place of the synthesizer's own number is what switches the list to MIDI-out
    // mode.
    ActiveOutDevice = 0;
    const std::string a = dir_.Write("a.sf2", FontOf("A", 100, {{0, 0}}));
    // The result does not depend on the font passed in: its single preset is ignored and no handle
    // is opened for it.
    EXPECT_EQ(DLSList().Load_SF2_List({a}), 234);
    EXPECT_EQ(DLSList().FontHandles(), std::vector<audio::Handle>{0});
    EXPECT_EQ(MelodicPatchList[24].Name, GMPatchNames[24]);
    EXPECT_EQ(Entries(DrumPatchList), std::vector<std::string>{"Standard 0:0"});
    std::filesystem::remove(dir_ / "config/defaultsf2.cfg");
    // Neither a list file nor a system font exists here. That fails with the synthesizer, but a
    // MIDI-out device needs no fonts.
    EXPECT_TRUE(DLSList().Load_DefaultList(false, false));
}

}  // namespace
}  // namespace mvr::test
