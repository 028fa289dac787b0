// The 32 output channels: defaults, the project clear and the stored form.

#include <gtest/gtest.h>

#include "model/OutputChannels.h"
#include "platform/files/BinaryFile.h"

using namespace mvr;

namespace {

// Each test starts from the defaults in the global OutputChannels table, changes some fields, and
// then writes, reads or clears the whole table. The writer, the reader and the clear all work on
// that one table, so the tests compare stored bytes, a saved copy or the expected defaults with
// what it holds afterwards.
class OutputChannelsTest : public ::testing::Test {
protected:
    // Emptying the table first keeps values left by an earlier test from passing as defaults.
    void SetUp() override {
        OutputChannels = {};
        InitOutputChannels();
    }
};

// Names count from 1 while outputs count from 0: output 0 is "Channel 1".
std::string DefaultName(int n) { return n == kDrumOutput ? "Channel 10 (Drums)" : "Channel " + std::to_string(n + 1); }

// Serializes the table as it stands at the call, so the order of calls and field changes decides
// what the bytes hold.
std::string Stored() {
    io::BinaryWriter w;
    WriteOutputChannelSettings(w);
    return w.Take();
}

TEST_F(OutputChannelsTest, StoredFormIsTheUpperBoundThenEachRecordFieldByField) {
    auto& oc = OutputChannels[3];
    oc.Name = "Pad";
    oc.IsVSTi = -1;
    oc.VSTiKey = "Synth\xc3\xa9";  // é: one byte on file
    oc.VSTiHandle = 0x01020304;
    oc.VSTiMidiChannel = 2;
    oc.Reserved = 0x1234;
    const std::string bytes = Stored();

    io::BinaryReader r(bytes);
    // The section opens with the highest index, 31 for 32 outputs, not with a count.
    EXPECT_EQ(r.ReadInt32(), 31);
    for (int n = 0; n < kOutputChannelCount; ++n) {
        const std::string name = r.ReadText16();
        const std::int16_t patch = r.ReadInt16(), drums = r.ReadInt16(), vsti = r.ReadInt16();
        const std::string key = r.ReadText16();
        const std::int32_t handle = r.ReadInt32();
        const std::uint8_t number = r.ReadByte(), channel = r.ReadByte();
        const std::int16_t reserved = r.ReadInt16();
        // Stops at the first short record, as values read after a failure would prove nothing.
        ASSERT_TRUE(r.Ok()) << n;
        EXPECT_EQ(number, n);
        EXPECT_EQ(patch, -1);
        EXPECT_EQ(drums, n == kDrumOutput ? -1 : 0);
        if (n == 3) {
            EXPECT_EQ(name, "Pad");
            EXPECT_EQ(vsti, -1);
            EXPECT_EQ(key, "Synth\xc3\xa9");
            EXPECT_EQ(handle, 0x01020304);
            EXPECT_EQ(channel, 2);
            EXPECT_EQ(reserved, 0x1234);
        } else {
            EXPECT_EQ(name, DefaultName(n));
            EXPECT_EQ(key, "");
        }
    }
    EXPECT_TRUE(r.AtEnd());
    // Record 3 in bytes: "Pad" with its count, then the three Booleans.
    const std::string head = std::string("\x03\x00Pad\xff\xff\x00\x00\xff\xff", 11);
    // The length 11 is given because the text holds zero bytes: 2 for the count, 3 for the name
    // and 2 for each of the three Booleans.
    EXPECT_NE(bytes.find(head), std::string::npos);
}

TEST_F(OutputChannelsTest, ReadingGivesBackWhatWasWrittenWithEachNumberItsIndex) {
    OutputChannels[5].Name = "Lead";
    OutputChannels[5].IsVSTi = -1;
    OutputChannels[5].VSTiKey = "key";
    OutputChannels[5].VSTiHandle = -7;
    OutputChannels[5].VSTiMidiChannel = 15;
    OutputChannels[5].Reserved = -2;
    // Read back, this record gets number 6, its position in the table, instead of 40.
    OutputChannels[6].OutputNumber = 40;  // a damaged number on file
    const std::string bytes = Stored();
    const auto written = OutputChannels;

    OutputChannels = {};
    io::BinaryReader r(bytes);
    ASSERT_EQ(ReadOutputChannelSettings(r), OutputSettingsResult::Read);
    EXPECT_TRUE(r.AtEnd());
    for (int n = 0; n < kOutputChannelCount; ++n) {
        const auto& a = OutputChannels[static_cast<std::size_t>(n)];
        const auto& b = written[static_cast<std::size_t>(n)];
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.PatchEnabled, b.PatchEnabled);
        EXPECT_EQ(a.IsDrums, b.IsDrums);
        EXPECT_EQ(a.IsVSTi, b.IsVSTi);
        EXPECT_EQ(a.VSTiKey, b.VSTiKey);
        EXPECT_EQ(a.VSTiHandle, b.VSTiHandle);
        EXPECT_EQ(a.VSTiMidiChannel, b.VSTiMidiChannel);
        EXPECT_EQ(a.Reserved, b.Reserved);  // kept as read, written back as held
        EXPECT_EQ(a.OutputNumber, n);
    }
    // The whole sections differ, because record 6 now stores 6 where 40 stood. The first 100 bytes
    // end inside record 3, well before that.
    EXPECT_EQ(Stored().substr(0, 100), bytes.substr(0, 100));
}

TEST_F(OutputChannelsTest, ShortSectionsAndTooManyOutputsChangeNothing) {
    OutputChannels[1].Name = "Kept";
    const std::string good = Stored();
    // The stored bytes say "Kept" and the table says "Before", so this name tells whether a read
    // took effect.
    OutputChannels[1].Name = "Before";

    // Patches the four-byte bound, low byte first, and fills the upper three with the sign: 32
    // gives 20 00 00 00, and -1 gives FF in all four.
    const auto withBound = [&good](std::int32_t bound) {
        std::string b = good;
        b[0] = static_cast<char>(bound & 0xFF);
        b[1] = b[2] = b[3] = static_cast<char>(bound < 0 ? 0xFF : 0);
        return b;
    };
    // The cuts fall inside the bound, inside record 0 and one byte before the end. In the last
    // case record 1 is complete, yet its name must stay, so records may reach the table only once
    // the whole section has been read.
    for (const auto& bytes : {good.substr(0, 3), good.substr(0, 20), good.substr(0, good.size() - 1)}) {
        io::BinaryReader r(bytes);
        EXPECT_EQ(ReadOutputChannelSettings(r), OutputSettingsResult::Damaged) << bytes.size();
        EXPECT_EQ(OutputChannels[1].Name, "Before");
    }
    // More outputs than the program has: nothing is read.
    io::BinaryReader many(withBound(32));
    EXPECT_EQ(ReadOutputChannelSettings(many), OutputSettingsResult::TooManyOutputs);
    EXPECT_EQ(OutputChannels[1].Name, "Before");
    // A smaller bound is still followed by the 32 records.
    for (const std::int32_t bound : {30, -1}) {
        // Set again on each pass, or the second bound would pass on the name read by the first.
        OutputChannels[1].Name = "Before";
        io::BinaryReader r(withBound(bound));
        EXPECT_EQ(ReadOutputChannelSettings(r), OutputSettingsResult::Read) << bound;
        EXPECT_EQ(OutputChannels[1].Name, "Kept");
    }
}

TEST_F(OutputChannelsTest, AClearedProjectDropsInstrumentsAndNames) {
    for (auto& oc : OutputChannels) {
        oc.Name = "Bound";
        oc.IsVSTi = -1;
        oc.VSTiKey = "k";
        oc.VSTiHandle = 9;
        oc.VSTiMidiChannel = 3;
    }
    // The drum output loses its flag here, so the check below shows that clearing restores it.
    OutputChannels[kDrumOutput].IsDrums = 0;
    ClearOutputChannels();
    for (int n = 0; n < kOutputChannelCount; ++n) {
        const auto& oc = OutputChannels[static_cast<std::size_t>(n)];
        EXPECT_EQ(oc.Name, DefaultName(n));
        EXPECT_EQ(oc.IsVSTi, 0);
        EXPECT_EQ(oc.VSTiKey, "");
        EXPECT_EQ(oc.VSTiHandle, 0);
        EXPECT_EQ(oc.VSTiMidiChannel, 0);
        EXPECT_EQ(oc.PatchEnabled, -1);
        EXPECT_EQ(oc.IsDrums, n == kDrumOutput ? -1 : 0);
    }
}

}  // namespace
