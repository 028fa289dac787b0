// The VST list and its file: the record's bytes field by field, saving and
// loading with compaction, the reset and disabled-run rules, damaged files, and
// the names a plug-in is shown under.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "output/midiapi.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryFile.h"
#include "support/TempDir.h"
#include "vst/VSTList.h"

namespace mvr::test {
namespace {

// Checks the stored plug-in list by building entries, turning them into bytes or a file, reading
// them back and comparing. The helpers fill the one list the whole program shares, and the fixture
// points the config folder at a temporary directory, so saving and loading touch a private
// vstlist.dat. Order matters in the file tests: clearing the list also forgets that it was loaded,
// and an unforced save writes entries only after a load in the same run. The names test at the end
// works on that shared list without the fixture and clears it by itself.
std::int32_t Int32At(const std::string& b, std::size_t at) {
    return static_cast<std::int32_t>(io::LoadUInt32LE(reinterpret_cast<const unsigned char*>(b.data() + at)));
}

// Text longer than the field is cut at N bytes, and a text of N bytes or more leaves no
// terminating zero. An embedded zero is copied like any other byte, which the names test relies
// on.
template <std::size_t N>
void SetName(std::array<char, N>& to, std::string_view text) {
    // Zeroing the whole field first leaves no old bytes behind a shorter name, so two entries
    // given the same name compare equal.
    to.fill('\0');
    std::memcpy(to.data(), text.data(), std::min(text.size(), N));
}

// A used entry for a plug-in file.
VSTListEntry Entry(const std::string& path, std::int32_t size, const std::string& name = "Plug",
                   const std::string& alias = "") {
    VSTListEntry e;
    e.DllPath = path;
    e.DllSize = size;
    // The flags hold -1 for yes and 0 for no, and the record stores these two as 16-bit numbers.
    e.Loadable = -1;
    e.Enabled = -1;
    e.Alias = alias;
    SetName(e.Info.effectName, name);
    // Taking the id from the size makes entries of different sizes differ inside the info block as
    // well, so a mix-up of records shows in a comparison.
    e.Info.uniqueID = size;
    return e;
}

// The run's list made of these entries and an end marker.
void MakeList(const std::vector<VSTListEntry>& entries) {
    // Clearing also resets the loaded-this-run state, so a test that wants an unforced save to
    // write must call LoadVSTList after MakeList.
    ClearVSTList();
    VSTListTable& list = VSTList();
    // Resize takes the upper bound, not the count: three entries give indexes 0 to 3, and index 3
    // stays a default entry with DllSize 0, which is the end marker.
    list.Resize(static_cast<std::int32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) list[static_cast<std::int32_t>(i)] = entries[i];
}

// A config folder of the test's own, the synthesizer output on and the flags off.
class VSTListFile : public ::testing::Test {
protected:
    // The paths file and the config folder must exist before LoadPaths reads them. The globals are
    // set here because the code under test reads them, and a value left by another test would
    // change what gets saved.
    void SetUp() override {
        const std::string paths = dir.Write("paths.cfg", "config = " + dir / "config" + "\n");
        std::filesystem::create_directories(dir / "config");
        ASSERT_TRUE(AppPaths().LoadPaths(paths, true));
        savedOutput = DirectXOutputActive;
        // With this at 0 an unforced save writes nothing, so the tests start with it on.
        DirectXOutputActive = -1;
        VST_ResetAllData = false;
        SetVSTPluginsAlwaysInUse(false);
        ClearVSTList();
    }
    // Puts back the process-wide state, so that later tests see neither this list nor a path into
    // the temporary folder.
    void TearDown() override {
        DirectXOutputActive = savedOutput;
        VST_ResetAllData = false;
        ClearVSTList();
        AppPaths().Clear();
    }
    std::string Stored() const { return dir.Read("config/vstlist.dat"); }
    // Writes the list file as given.
    void Store(const std::string& bytes) const { dir.Write("config/vstlist.dat", bytes); }
    // A plug-in file in the test folder.
    std::string Plugin(const std::string& name) const { return dir.Write("vst/" + name, "ELF"); }

    TempDir dir;
    std::int32_t savedOutput = 0;
};

TEST(VSTListRecord, IsWrittenFieldByFieldAtItsOffsets) {
    vst::PluginInfo probe;
    probe.channelHandle = 0x01020304;
    probe.uniqueID = 0x4D564741;
    std::strcpy(probe.effectName, "Gain");
    probe.effectName[10] = 'x';  // bytes after the terminator are kept
    probe.effectVersion = 7;
    probe.effectVstVersion = 2400;
    probe.hostVstVersion = 2400;
    std::strcpy(probe.productName, "Product");
    std::strcpy(probe.vendorName, "Vendor");
    probe.vendorVersion = 3;
    probe.chansIn = 2;
    probe.chansOut = 4;
    probe.initialDelay = 64;
    probe.hasEditor = 1;
    probe.editorWidth = 320;
    probe.editorHeight = 240;
    // The pointer is never followed. Its upper half is nonzero so that the cut to 32 bits shows:
    // 0x123456789ABCDEF0 is stored as 0x9ABCDEF0.
    probe.aeffect = reinterpret_cast<vst::AEffect*>(static_cast<std::uintptr_t>(0x123456789ABCDEF0ull));
    probe.isInstrument = 1;
    probe.dspHandle = 99;

    VSTListEntry e;
    e.Info = ToStoredInfo(probe);
    e.DllPath = "/usr/lib/vst/Gäin.so";  // the file system's bytes, as they are
    e.DllSize = 12345;
    e.Loadable = -1;
    e.Enabled = 0;
    e.Alias = "Mé";  // Windows-1252: 2 bytes
    e.KnownProblem = -1;
    EXPECT_EQ(e.Info.aeffect, 0x9ABCDEF0u) << "the pointer's low 32 bits";

    // The record built by hand, field by field.
    io::BinaryWriter w;
    w.WriteInt32(0x01020304);
    w.WriteInt32(0x4D564741);
    // The view has an explicit length of 80, so the bytes behind the terminator, such as the 'x'
    // at index 10, are part of the expected record.
    w.WriteBytes(std::string_view(probe.effectName, 80));
    w.WriteInt32(7);
    w.WriteInt32(2400);
    w.WriteInt32(2400);
    w.WriteBytes(std::string_view(probe.productName, 80));
    w.WriteBytes(std::string_view(probe.vendorName, 80));
    // In order: vendorVersion, chansIn, chansOut, initialDelay, hasEditor, editorWidth,
    // editorHeight. Swapping two of them would shift no offset, so the distinct values are what
    // reveals a wrong order.
    for (std::int32_t v : {3, 2, 4, 64, 1, 320, 240}) w.WriteInt32(v);
    w.WriteUInt32(0x9ABCDEF0u);
    w.WriteInt32(1);
    w.WriteInt32(99);
    // The info block has a fixed size: 8 bytes of ids, 80 of effect name, 12 of versions, 160 of
    // product and vendor names, 28 for the seven numbers and 12 for the last three fields. The
    // pointer field therefore starts at 288.
    ASSERT_EQ(w.Size(), 300);
    // The length prefix counts bytes, not characters: the ä takes two bytes in UTF-8, so this path
    // of 20 characters has the length 21.
    w.WriteUInt16(static_cast<std::uint16_t>(e.DllPath.size()));
    w.WriteBytes(e.DllPath);
    w.WriteInt32(12345);
    w.WriteInt16(-1);
    w.WriteInt16(0);
    w.WriteUInt16(2);
    w.WriteBytes("M\xE9");
    w.WriteInt32(-1);
    w.WriteBytes(std::string(997, '\0'));
    const std::string record = w.Take();

    const std::size_t n = e.DllPath.size();
    // 1313 is the size of a record with empty path and alias: 300 for the info, 2 + 4 + 2 + 2 + 2
    // + 4 for the lengths, size and flags, and 997 reserved. The path adds n bytes and the alias
    // 2.
    ASSERT_EQ(record.size(), 1313 + n + 2);
    EXPECT_EQ(Int32At(record, 288), static_cast<std::int32_t>(0x9ABCDEF0u));
    // DllSize follows the 300-byte info, the 2-byte path length and the n path bytes, so its
    // offset moves with the path.
    EXPECT_EQ(Int32At(record, 302 + n), 12345);

    VSTListTable list;
    list.Resize(1);
    list[0] = e;
    const std::string file = VSTListBytes(list, false);
    // The leading 4 bytes hold the upper bound, here 1, while two records follow: the entry and
    // the end marker, whose strings are empty and which therefore takes exactly 1313 bytes.
    ASSERT_EQ(file.size(), 4 + record.size() + 1313);
    EXPECT_EQ(Int32At(file, 0), 1);
    EXPECT_EQ(file.substr(4, record.size()), record);
    EXPECT_EQ(file.substr(4 + record.size()), VSTListBytes(VSTListTable(), false).substr(4))
        << "the end marker is a fresh record";

    VSTListTable back;
    const VSTListReadResult read = ReadVSTListBytes(file, back);
    EXPECT_FALSE(read.Damaged);
    EXPECT_EQ(back, list);

    // Why a file is not loadable: the first four of the reserved bytes, the
    // other 993 zeros (a list written without the reason reads as unknown).
    VSTListEntry failed;
    failed.DllPath = "/v/x.so";
    failed.DllSize = 9;
    failed.LoadProblem = kLoadProblemNoAnswer;
    list[0] = failed;
    const std::string failedFile = VSTListBytes(list, false);
    // The reserved bytes start at 316 plus the lengths of path and alias. This path has 7 bytes
    // and the alias none, so after the 4-byte bound the reason lies at 327 and the remaining zeros
    // begin at 331.
    EXPECT_EQ(Int32At(failedFile, 4 + 316 + 7), kLoadProblemNoAnswer);
    EXPECT_EQ(failedFile.substr(4 + 320 + 7, 993), std::string(993, '\0'));
    ASSERT_FALSE(ReadVSTListBytes(failedFile, back).Damaged);
    EXPECT_EQ(back[0].LoadProblem, kLoadProblemNoAnswer);
}

TEST_F(VSTListFile, SavesLoadsAndCompactsAsTheCasesSay) {
    const std::string a = Plugin("a.so"), b = Plugin("b.so"), c = Plugin("c.so");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool force;
        std::int64_t fileSize;  // -1: no file written
    };
    // The sizes tell the outcomes apart: 1317 is a bound plus the end marker, 4 is a bare bound
    // written for a reset, and -1 stands for no file. The reset wins over the rule that an
    // unloaded list is not written, and so does force.
    const Case cases[] = {
        {"an empty list: U = 0 and one end-marker record", [] { LoadVSTList(); }, false, 4 + 1313},
        {"the reset flag: the 4 bytes of U = 0",
         [] {
             LoadVSTList();
             VST_ResetAllData = true;
         },
         false, 4},
        {"a MIDI device and no force: nothing written",
         [] {
             LoadVSTList();
             DirectXOutputActive = 0;
         },
         false, -1},
        {"a MIDI device, forced", [] { DirectXOutputActive = 0; }, true, 4 + 1313},
        {"a run that never loaded the list: nothing written", [] {}, false, -1},
        {"a run that never loaded it, with the reset flag: reset", [] { VST_ResetAllData = true; }, false, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::filesystem::remove(dir / "config/vstlist.dat");
        // Removing the file and clearing the list before arrange gives each case a run that has
        // neither a stored list nor a load behind it; the two globals are reset for the same
        // reason.
        ClearVSTList();
        DirectXOutputActive = -1;
        VST_ResetAllData = false;
        k.arrange();
        // The save reports success even where it deliberately writes nothing, so the result alone
        // does not tell whether a file exists.
        EXPECT_TRUE(SaveVSTList(k.force));
        const bool exists = std::filesystem::exists(dir / "config/vstlist.dat");
        EXPECT_EQ(exists, k.fileSize >= 0);
        if (exists) {
            const std::string bytes = Stored();
            EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), k.fileSize);
            EXPECT_EQ(Int32At(bytes, 0), 0);
            if (bytes.size() > 4) {
                // The end marker has an empty path, so its DllSize sits at 302 within the record,
                // behind the 4 bytes of the bound.
                EXPECT_EQ(Int32At(bytes, 4 + 302), 0) << "the record's DllSize";
            }
        }
    }

    // A reset file loads as the empty list.
    Store(std::string(4, '\0'));
    // The old entry is there to be replaced; without it, a load that did nothing would pass as
    // well.
    MakeList({Entry(a, 1)});
    LoadVSTList();
    EXPECT_EQ(VSTList(), VSTListTable());

    // A, B, C with B's file deleted: A, C and the end marker at 2.
    VST_ResetAllData = false;
    std::filesystem::remove(dir / "config/vstlist.dat");
    MakeList({Entry(a, 10, "A", "first"), Entry(b, 20, "B"), Entry(c, 30, "C")});
    // The call still counts as this run's load, and without it the unforced save below would write
    // nothing.
    LoadVSTList();  // no file: the list stays as made
    ASSERT_TRUE(SaveVSTList(false));
    // Deleting b after the save means the file still holds B's record, so it is the load that has
    // to drop it and close the gap.
    std::filesystem::remove(b);
    ClearVSTList();
    LoadVSTList();
    // C moves from index 2 to index 1 and the end marker from 3 to 2. An index kept from before
    // the load would now name another entry.
    ASSERT_EQ(VSTList().UpperBound(), 2);
    EXPECT_EQ(VSTList()[0], Entry(a, 10, "A", "first"));
    EXPECT_EQ(VSTList()[1], Entry(c, 30, "C"));
    EXPECT_EQ(VSTList()[2].DllSize, 0);
    EXPECT_EQ(VSTList().ValidCount(), 2);
}

// Names in any alphabet: a plug-in in a Cyrillic folder and its alias survive
// the list file; an alias that Windows-1252 holds is stored in it as before, and
// a list written by an earlier version reads as it did.
TEST_F(VSTListFile, PathsAndAliasesInAnyAlphabetSurviveTheListFile) {
    const std::string bass = Plugin("Музыка/Бас.so");
    const std::string greek = Plugin("Ήχος/音楽.so");
    MakeList({Entry(bass, 10, "Bass", "Бас"), Entry(greek, 20, "Echo", "Ηχώ 音楽"), Entry(Plugin("c.so"), 30, "C", "Café")});
    LoadVSTList();
    ASSERT_TRUE(SaveVSTList(false));
    const std::string stored = Stored();
    EXPECT_NE(stored.find("Бас"), std::string::npos) << "the alias as UTF-8";
    // The sought bytes are the 16-bit length 4 with its low byte first, then four characters of
    // one byte each. The explicit size 6 is needed because the zero inside the length would
    // otherwise end the string.
    EXPECT_NE(stored.find(std::string("\x04\x00" "Caf\xE9", 6)), std::string::npos) << "a Windows-1252 alias as its 4 bytes";

    ClearVSTList();  // the next run
    LoadVSTList();
    ASSERT_EQ(VSTList().ValidCount(), 3);
    EXPECT_EQ(VSTList()[0], Entry(bass, 10, "Bass", "Бас"));
    EXPECT_EQ(VSTList()[1], Entry(greek, 20, "Echo", "Ηχώ 音楽"));
    EXPECT_EQ(GetVSTDisplayName(VSTList()[0]), "Бас");
    EXPECT_EQ(VSTList()[2].Alias, "Café");

    std::string earlier;
    ASSERT_TRUE(fs::ReadWholeFile(std::string(MELVORA_SOURCE_DIR) + "/tests/fixtures/text/vstlist-cp1252.dat", earlier));
    // The sum is the bound, one record of 1313 plus 22 path bytes and 10 alias bytes, and the end
    // marker: 2662 bytes. The alias has 10 characters, so it is stored at one byte per character.
    ASSERT_EQ(earlier.size(), 4u + 1313 + 22 + 10 + 1313);
    VSTListTable read;
    EXPECT_FALSE(ReadVSTListBytes(earlier, read).Damaged);
    ASSERT_EQ(read.UpperBound(), 1);
    EXPECT_EQ(read[0].Alias, "Café délai");
    EXPECT_EQ(read[0].DllPath, "/usr/lib/vst/chorus.so");
    // Reading and writing back must not re-encode an alias that Windows-1252 can hold, or an
    // untouched list would change on disk.
    EXPECT_EQ(VSTListBytes(read, false), earlier) << "written again byte for byte";
}

TEST_F(VSTListFile, ARunWithPluginsDisabledLeavesTheStoredListByteForByte) {
    MakeList({Entry(Plugin("a.so"), 10, "A", "mine"), Entry(Plugin("b.so"), 20, "B")});
    LoadVSTList();  // nothing stored yet: the list stays as made
    ASSERT_TRUE(SaveVSTList(false));
    const std::string before = Stored();
    // Makes sure that real records were stored, since the comparison at the end would prove little
    // between two nearly empty files.
    ASSERT_GT(before.size(), 4u + 2 * 1313);

    // The next run: plug-ins disabled, so the list is cleared and never loaded.
    ClearVSTList();
    EXPECT_FALSE(VSTListLoadedThisRun());
    // True without writing: an unloaded list is empty in memory, and saving it would wipe the
    // stored entries and their aliases.
    EXPECT_TRUE(SaveVSTList(false));
    EXPECT_EQ(Stored(), before);
}

TEST_F(VSTListFile, ADamagedFileKeepsItsWholeRecordsAndNothingMore) {
    const std::string a = Plugin("a.so"), b = Plugin("b.so"), c = Plugin("c.so");
    VSTListTable three;
    three.Resize(3);
    three[0] = Entry(a, 1, "A");
    three[1] = Entry(b, 2, "B");
    three[2] = Entry(c, 3, "C");
    const std::string good = VSTListBytes(three, false);
    // The cuts below are computed from these record sizes: the first record ends at 4 + rec0 and
    // the second at 4 + rec0 + rec1.
    const std::size_t rec0 = 1313 + a.size() + 0;
    const std::size_t rec1 = 1313 + b.size();

    // Swaps the 4-byte bound and keeps the records, so the bound can be made to disagree with what
    // follows it.
    const auto withBound = [&](std::int32_t u, std::string bytes) {
        io::BinaryWriter w;
        w.WriteInt32(u);
        return w.Take() + bytes.substr(4);
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool listUnchanged;                // the list stays as it was (no file)
        std::vector<std::string> entries;  // else: the valid entries read
        bool damaged;
    };
    // A record counts only when it is complete: one byte missing from the reserved zeros of the
    // second loses b altogether. A missing end marker is damage too, though a and b are kept. A
    // length of FF FF claims 65535 path bytes where 3 follow. The empty file is no damage and
    // gives an empty list, whereas a negative bound leaves the list in memory alone.
    const Case cases[] = {
        {"a negative bound counts as no file", withBound(-5, good), true, {}, true},
        {"a bound the file cannot hold", withBound(0x7FFFFFFF, good), false, {a, b, c}, true},
        {"cut inside the second record's path", good.substr(0, 4 + rec0 + 302 + 3), false, {a}, true},
        {"cut inside the second record's zeros", good.substr(0, 4 + rec0 + rec1 - 1), false, {a}, true},
        {"cut after two records, the end marker missing", good.substr(0, 4 + rec0 + rec1), false, {a, b}, true},
        {"a path length past the end", good.substr(0, 4 + 300) + "\xFF\xFF" + "abc", false, {}, true},
        {"an empty file", "", false, {}, false},
        {"two bytes", "\x01\x00", false, {}, true},
        {"the whole file", good, false, {a, b, c}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The old entry carries size 77 and another name, so a list left alone and a list read
        // from the file cannot be confused, even though both may hold the path a.
        MakeList({Entry(a, 77, "Old")});
        const VSTListTable before = VSTList();
        Store(k.bytes);
        const VSTListReadResult r = LoadVSTList();
        EXPECT_EQ(r.Damaged, k.damaged);
        if (k.listUnchanged) {
            EXPECT_EQ(VSTList(), before);
            continue;
        }
        const VSTListTable& list = VSTList();
        ASSERT_EQ(list.UpperBound(), static_cast<std::int32_t>(k.entries.size()));
        for (std::size_t i = 0; i < k.entries.size(); ++i)
            EXPECT_EQ(list[static_cast<std::int32_t>(i)].DllPath, k.entries[i]);
        EXPECT_EQ(list[list.UpperBound()].DllSize, 0) << "the end marker after them";
    }
}

TEST(VSTListNames, AliasThenEffectNameThenTheLowerCasedFileName) {
    struct Case {
        const char* alias;
        std::string effectName;
        const char* path;
        const char* shown;
    };
    // The explicit lengths 10 and 7 keep the zero bytes inside the names. "Synth\0junk" shows as
    // "Synth", and "\0hidden" counts as empty, so the file name is used. That name loses its
    // folder and both ".x64" and ".so", and lower-casing reaches beyond ASCII, as É becomes é.
    const Case cases[] = {
        {"My Alias", "Synth", "/vst/a.so", "My Alias"},
        {"", std::string("Synth\0junk", 10), "/vst/a.so", "Synth"},
        {"", "", "/home/u/.vst/My Synth.x64.so", "my synth"},
        {"", "", "/vst/ÉCHO.so", "écho"},
        {"", "", "/vst/noext", "noext"},
        {"", std::string("\0hidden", 7), "/vst/Fallback.so", "fallback"},
    };
    for (const Case& k : cases) {
        VSTListEntry e;
        e.Alias = k.alias;
        SetName(e.Info.effectName, k.effectName);
        e.DllPath = k.path;
        // A used entry has a nonzero DllSize; 0 is what the end marker has.
        e.DllSize = 1;
        EXPECT_EQ(GetVSTDisplayName(e), k.shown) << k.path;
    }
    EXPECT_EQ(TrimAtNul(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(TrimAtNul("abc"), "abc");
    EXPECT_EQ(TrimAtNul(std::string("\0", 1)), "");

    ClearVSTList();
    // Indexes 0 to 2 exist, but 1 and 2 stay default entries. Index 1 thus tests a slot that is in
    // range yet unused, while 5 and -1 below are out of range.
    VSTList().Resize(2);
    VSTList()[0] = Entry("/vst/Amp.so", 5, "Amp");
    VSTList()[0].KnownProblem = -1;
    EXPECT_EQ(GetVSTDisplayName(0), "Amp");
    EXPECT_TRUE(VSTKnownProblem(0));
    EXPECT_EQ(GetVSTDisplayName(5), "");
    EXPECT_EQ(GetVSTDisplayName(-1), "");
    EXPECT_FALSE(VSTKnownProblem(1)) << "the end marker is no entry";
    EXPECT_EQ(GetVSTListEntry(1), nullptr);
    EXPECT_EQ(FindVSTListEntryNoCase("/VST/amp.SO"), 0);
    // The unused entries have empty paths, so a plain comparison would match one of them; an empty
    // path has to find nothing.
    EXPECT_EQ(FindVSTListEntryNoCase(""), -1);
    // This test has no fixture to clean up after it, so it empties the shared list itself.
    ClearVSTList();
}

}  // namespace
}  // namespace mvr::test
