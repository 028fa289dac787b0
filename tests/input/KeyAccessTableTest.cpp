// The hot-key table, its key names and keys.dat: the first run's table and file,
// what a file takes over and what it never changes, and the atomic save.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "input/KeyAccessTable.h"
#include "support/TempDir.h"

using namespace mvr;

namespace {

// One keys.dat record, field by field.
std::string Record(std::uint8_t key, const std::string& display, const std::string& function, std::int16_t locked,
                   std::uint8_t shift, std::int16_t busy) {
    std::string r(1, static_cast<char>(key));
    const auto u16 = [&r](std::uint16_t v) {
        r += static_cast<char>(v & 0xFF);
        r += static_cast<char>(v >> 8);
    };
    u16(static_cast<std::uint16_t>(display.size()));
    r += display;
    u16(static_cast<std::uint16_t>(function.size()));
    r += function;
    u16(static_cast<std::uint16_t>(locked));
    r += static_cast<char>(shift);
    u16(static_cast<std::uint16_t>(busy));
    return r;
}
std::string EmptyRecords(int n) { return std::string(static_cast<std::size_t>(n) * 10, '\0'); }

// The record lengths of a keys.dat image, read as the layout says; stops at the end.
std::vector<std::size_t> RecordSizes(const std::string& bytes) {
    std::vector<std::size_t> sizes;
    std::size_t p = 0;
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    while (p + 10 <= bytes.size()) {
        const std::size_t n = u16(p + 1);
        const std::size_t m = u16(p + 3 + n);
        sizes.push_back(10 + n + m);
        p += 10 + n + m;
    }
    EXPECT_EQ(p, bytes.size());
    return sizes;
}

struct KeyAccessTableTest : ::testing::Test {
    test::TempDir dir;
    void SetUp() override { Init_KeyAccessTable(); }
    void TearDown() override { ResetKeyAccessTable(); }
    const KeyAccessEntry& Entry(int i) { return KeyAccessTable()[static_cast<std::size_t>(i)]; }
};

TEST_F(KeyAccessTableTest, TheFirstRunHasTheBuiltInFunctionsAndWrites81Records) {
    EXPECT_EQ(Entry(0).FunctionName, "Move channel Pan 10% Right");
    EXPECT_EQ(Entry(0).DisplayName, Entry(0).FunctionName);
    EXPECT_EQ(Entry(0).KeyCode, 82);
    EXPECT_EQ(Entry(4).FunctionName, "Setup Metronome");
    EXPECT_EQ(Entry(4).Shift, 2);
    EXPECT_FALSE(Entry(4).AllowWhenBusy);
    EXPECT_EQ(Entry(32).FunctionName, "Decrease Rec speed 10 %");
    EXPECT_EQ(Entry(52).FunctionName, "Set Rec speed to 100%");
    EXPECT_EQ(Entry(53).FunctionName, "Stop recording/playing");
    EXPECT_EQ(Entry(53).KeyCode, 27);
    EXPECT_TRUE(Entry(53).Locked);
    EXPECT_TRUE(Entry(53).AllowWhenBusy);
    EXPECT_EQ(Entry(55).FunctionName, "Toggle channel Solo on/off");
    for (int i = 38; i <= 49; ++i) {
        EXPECT_TRUE(Entry(i).Locked) << i;
        EXPECT_EQ(Entry(i).KeyCode, 112 + (i - 38)) << i;
    }
    int locked = 0;
    for (int i = 0; i < kKeyAccessEntries; ++i) locked += Entry(i).Locked ? 1 : 0;
    EXPECT_EQ(locked, 13);
    for (int i = kKeyAccessFunctions; i < kKeyAccessEntries; ++i) {
        EXPECT_TRUE(Entry(i).FunctionName.empty() && Entry(i).DisplayName.empty()) << i;
        EXPECT_EQ(Entry(i).KeyCode, 0) << i;
    }

    int named = 0;
    for (const std::string& n : KeyNames()) named += n.empty() ? 0 : 1;
    EXPECT_EQ(named, 77);
    EXPECT_EQ(KeyNames()[40], "Down Arrow");
    EXPECT_EQ(KeyNames()[100], "numpad 4");
    EXPECT_EQ(KeyNames()[123], "F12");
    EXPECT_EQ(KeyNames()[108], "");

    const std::string path = dir / "config/keys.dat";
    std::filesystem::create_directories(dir / "config");
    ASSERT_TRUE(Save_KeyAccessTable(path));
    const std::string bytes = dir.Read("config/keys.dat");
    const std::vector<std::size_t> sizes = RecordSizes(bytes);
    ASSERT_EQ(sizes.size(), 81u);
    for (int i = kKeyAccessFunctions; i < kKeyAccessEntries; ++i) EXPECT_EQ(sizes[static_cast<std::size_t>(i)], 10u);
    // Record 21, byte by byte.
    std::size_t at = 0;
    for (int i = 0; i < 21; ++i) at += sizes[static_cast<std::size_t>(i)];
    EXPECT_EQ(bytes.substr(at, sizes[21]), Record(82, "Record", "Record", 0, 2, 0));
    // The same bytes as the first-run file built apart from this code (the fuzz seed).
    std::string seed;
    {
        std::FILE* f = std::fopen(MELVORA_SOURCE_DIR "/fuzz/corpus/key_access_file/first_run.dat", "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) seed.append(buf, n);
        std::fclose(f);
    }
    EXPECT_EQ(bytes, seed);
}

TEST_F(KeyAccessTableTest, AFileGivesKeysAndNamesButNeverFunctionsOrFlags) {
    // "Record" renamed with another key; its function name, lock and busy flags
    // in the file are other values, and bytes follow the last record.
    std::string file = EmptyRecords(21) + Record(75, "Start recording", "Delete Channel", -1, 3, -1) +
                       // Entry 22 with an empty display name: stays as it is, whatever its key.
                       Record(90, "", "Play song", 0, 2, 0) +
                       // A locked entry takes the file's key like any other.
                       EmptyRecords(53 - 23) + Record(81, "Stop", "Stop recording/playing", 0, 0, 0) +
                       EmptyRecords(81 - 54) + Record(83, "After the end", "x", 0, 0, 0);
    dir.Write("keys.dat", file);
    Load_KeyAccessTable(dir / "keys.dat");

    EXPECT_EQ(Entry(21).DisplayName, "Start recording");
    EXPECT_EQ(Entry(21).FunctionName, "Record");
    EXPECT_EQ(Entry(21).KeyCode, 75);
    EXPECT_EQ(Entry(21).Shift, 3);
    EXPECT_FALSE(Entry(21).Locked);
    EXPECT_FALSE(Entry(21).AllowWhenBusy);
    EXPECT_EQ(Entry(22).KeyCode, 13);
    EXPECT_EQ(Entry(22).Shift, 0);
    EXPECT_EQ(Entry(53).KeyCode, 81);
    EXPECT_EQ(Entry(53).DisplayName, "Stop");
    EXPECT_TRUE(Entry(53).Locked);
    EXPECT_EQ(Entry(0).DisplayName, "Move channel Pan 10% Right");
    for (int i = kKeyAccessFunctions; i < kKeyAccessEntries; ++i) EXPECT_TRUE(Entry(i).DisplayName.empty());
}

// A file that ends early, or cannot be read at all, keeps the built-in values
// of the entries it does not reach; no message is shown.
TEST_F(KeyAccessTableTest, WhatAShortOrUnreadableFileLeavesAlone) {
    struct Case {
        const char* what;
        std::string bytes;
        std::uint8_t key0, key1;
    };
    const std::string first = Record(70, "Pan right", "", 0, 0, 0);
    const std::string second = Record(71, "Pan left", "", 0, 0, 0);
    const std::vector<Case> cases = {
        {"two whole records", first + second, 70, 71},
        {"the second cut inside its name", first + second.substr(0, 6), 70, 76},
        {"the second's length runs past the end", first + std::string("\x47\xff\xff" "abc", 6), 70, 76},
        {"one byte", std::string(1, '\x46'), 82, 76},
        {"nothing", "", 82, 76},
    };
    for (const Case& c : cases) {
        Init_KeyAccessTable();
        dir.Write("keys.dat", c.bytes);
        Load_KeyAccessTable(dir / "keys.dat");
        EXPECT_EQ(Entry(0).KeyCode, c.key0) << c.what;
        EXPECT_EQ(Entry(1).KeyCode, c.key1) << c.what;
        EXPECT_EQ(Entry(2).KeyCode, 67) << c.what;
    }
    // No file, and a folder where the file should be.
    Init_KeyAccessTable();
    Load_KeyAccessTable(dir / "missing/keys.dat");
    std::filesystem::create_directories(dir / "folder.dat");
    Load_KeyAccessTable(dir / "folder.dat");
    EXPECT_EQ(Entry(0).KeyCode, 82);
    EXPECT_EQ(Entry(0).DisplayName, "Move channel Pan 10% Right");
}

TEST_F(KeyAccessTableTest, SavingReplacesTheFileWholeOrLeavesItAsItWas) {
    const std::string path = dir.Write("keys.dat", std::string(5000, 'x'));
    KeyAccessTable()[21].DisplayName = "Aufnahme \xc3\xa4";  // UTF-8 in memory, one ANSI byte on disk
    ASSERT_TRUE(Save_KeyAccessTable(path));
    const std::string bytes = dir.Read("keys.dat");
    EXPECT_EQ(RecordSizes(bytes).size(), 81u);
    EXPECT_NE(bytes.find(std::string("Aufnahme \xe4")), std::string::npos);
    Init_KeyAccessTable();
    Load_KeyAccessTable(path);
    EXPECT_EQ(Entry(21).DisplayName, "Aufnahme \xc3\xa4");

    // A folder that does not exist: the save fails, says why, and writes nothing.
    std::string error;
    EXPECT_FALSE(Save_KeyAccessTable(dir / "missing/keys.dat", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_EQ(dir.Read("keys.dat"), bytes);
}

}  // namespace
