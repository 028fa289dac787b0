#include <gtest/gtest.h>

#include "platform/files/BinaryFile.h"
#include "support/TempDir.h"

using mvr::io::BinaryReader;
using mvr::io::BinaryWriter;

TEST(BinaryFile, WritesFieldsLittleEndianByteForByte) {
    BinaryWriter w;
    w.WriteByte(0xAB);
    w.WriteInt16(-2);
    w.WriteInt32(0x01020304);
    w.WriteBool16(true);
    w.WriteBool16(false);
    w.WriteSingle(1.0f);
    w.WriteDouble(-2.0);
    w.WriteText16("\xC3\xA9t\xC3\xA9");  // "ete" with accents: 3 bytes in Windows-1252
    w.WriteFixedText("ab", 4);
    const std::string expected = std::string("\xAB\xFE\xFF\x04\x03\x02\x01\xFF\xFF\x00\x00", 11) +
                                 std::string("\x00\x00\x80\x3F", 4) +
                                 std::string("\x00\x00\x00\x00\x00\x00\x00\xC0", 8) +
                                 std::string("\x03\x00\xE9t\xE9", 5) + "ab  ";
    EXPECT_EQ(w.Data(), expected);
    EXPECT_EQ(w.Pos(), static_cast<std::int64_t>(expected.size()) + 1);
}

TEST(BinaryFile, ReadsBackWhatWasWritten) {
    BinaryWriter w;
    w.WriteInt16(-32768);
    w.WriteInt32(-2147483647 - 1);
    w.WriteUInt32(0xFFFFFFFFu);
    w.WriteDouble(0.1);
    w.WriteText16("Channel 1");
    BinaryReader r(w.Data());
    EXPECT_EQ(r.ReadInt16(), -32768);
    EXPECT_EQ(r.ReadInt32(), -2147483647 - 1);
    EXPECT_EQ(r.ReadUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.ReadDouble(), 0.1);
    EXPECT_EQ(r.ReadText16(), "Channel 1");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_TRUE(r.Ok());
}

TEST(BinaryFile, ReadPastTheEndFailsForGoodAndYieldsZero) {
    BinaryReader r(std::string("\x01\x02\x03", 3));
    EXPECT_EQ(r.ReadInt16(), 0x0201);
    EXPECT_EQ(r.ReadInt32(), 0);  // only one byte left
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.ReadByte(), 0);   // sticky: even a byte that exists is not read
}

// A failure tells whether the data ended (a cut file) or a caller refused it;
// each way of reading past the end says the data ended.
TEST(BinaryFile, AFailureTellsWhetherTheDataEnded) {
    const std::string bytes("\x01\x02\x03", 3);
    const struct {
        const char* what;
        void (*read)(BinaryReader&);
        bool pastEnd;
    } cases[] = {
        {"a number", [](BinaryReader& r) { (void)r.ReadInt32(); }, true},
        {"raw bytes", [](BinaryReader& r) { (void)r.ReadBytes(4); }, true},
        {"a text", [](BinaryReader& r) { (void)r.ReadFixedText(9); }, true},
        {"a move", [](BinaryReader& r) { (void)r.Seek(5); }, true},
        {"the caller's refusal", [](BinaryReader& r) { r.Fail(); }, false},
        {"a negative count", [](BinaryReader& r) { (void)r.ReadBytes(-1); }, false},
    };
    for (const auto& c : cases) {
        BinaryReader r(bytes);
        c.read(r);
        EXPECT_TRUE(r.Failed()) << c.what;
        EXPECT_EQ(r.RanPastEnd(), c.pastEnd) << c.what;
        r.ClearFailure();
        EXPECT_FALSE(r.RanPastEnd()) << c.what;
        EXPECT_EQ(r.ReadByte(), 0x01) << c.what;
    }
}

TEST(BinaryFile, TextCountsAreCheckedAgainstTheBytesLeft) {
    // A count of 1000 with three bytes behind it.
    BinaryReader big(std::string("\xE8\x03" "abc", 5));
    EXPECT_EQ(big.ReadText16(), "");
    EXPECT_TRUE(big.Failed());
    // The count is unsigned: 0xFFFF asks for 65535 bytes, not for a negative number.
    BinaryReader most(std::string("\xFF\xFF" "abc", 5));
    most.ReadText16();
    EXPECT_TRUE(most.Failed());
    BinaryReader r(std::string("abc"));
    EXPECT_FALSE(r.CanRead(-1));
    EXPECT_FALSE(r.CanRead(4));
    EXPECT_TRUE(r.CanRead(3));
}

TEST(BinaryFile, TextsKeepUpTo65535BytesWithAnUnsignedCount) {
    // A comment of 40000 characters: its count 0x9C40 reads as 40000, not as a
    // negative number that would refuse the file.
    const std::string comment(40000, 'x');
    BinaryWriter w;
    w.WriteText16(comment);
    w.WriteInt16(7);
    ASSERT_EQ(w.Size(), 2 + 40000 + 2);
    EXPECT_EQ(w.Data().substr(0, 2), std::string("\x40\x9C", 2));
    BinaryReader r(w.Data());
    EXPECT_EQ(r.ReadText16(), comment);
    EXPECT_EQ(r.ReadInt16(), 7);
    EXPECT_TRUE(r.Ok());
    // Longer texts are cut to the largest count.
    BinaryWriter cut;
    cut.WriteText16(std::string(70000, 'y'));
    EXPECT_EQ(cut.Size(), 2 + 65535);
    EXPECT_EQ(cut.Data().substr(0, 2), std::string("\xFF\xFF", 2));
    BinaryReader back(cut.Data());
    EXPECT_EQ(back.ReadText16(), std::string(65535, 'y'));
    EXPECT_TRUE(back.AtEnd());
}

TEST(BinaryFile, PositionsAreOneBased) {
    BinaryReader r(std::string("abcd"));
    EXPECT_EQ(r.Pos(), 1);
    ASSERT_TRUE(r.Seek(3));
    EXPECT_EQ(r.ReadByte(), 'c');
    EXPECT_TRUE(r.Seek(5));  // just past the end is a valid position
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Seek(0));
    EXPECT_FALSE(r.Seek(6));

    BinaryWriter w;
    w.WriteInt32(0);
    w.WriteInt32(7);
    w.Seek(1);
    w.WriteInt32(42);  // back-patching a count
    EXPECT_EQ(w.Size(), 8);
    w.Seek(11);
    w.WriteByte(9);    // past the end: the gap is zero bytes
    EXPECT_EQ(w.Data(), std::string("\x2A\0\0\0\x07\0\0\0\0\0\x09", 11));
}

TEST(BinaryFile, SavesAndLoadsAFile) {
    mvr::test::TempDir dir;
    BinaryWriter w;
    w.WriteInt32(123456);
    ASSERT_TRUE(w.SaveTo(dir / "x.bin"));
    BinaryReader r;
    ASSERT_TRUE(r.LoadFile(dir / "x.bin"));
    EXPECT_EQ(r.ReadInt32(), 123456);
    BinaryReader missing;
    EXPECT_FALSE(missing.LoadFile(dir / "none.bin"));
    EXPECT_TRUE(missing.Failed());
}
