#include <gtest/gtest.h>

#include "platform/text/Encoding.h"

using namespace mvr::text;

TEST(Encoding, Cp1252RoundTripsEveryAssignedByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
        all.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Encoding, Cp1252SpecialCharacters) {
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");       // euro sign
    EXPECT_EQ(Cp1252ToUtf8("\xB0"), "\xC2\xB0");           // degree sign of the diminished chord
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC"), "\x80");
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");          // no single-byte form
    EXPECT_EQ(Utf8ToCp1252("a\xFF" "b"), "a\xFF" "b");     // a stray byte is kept as is
}

TEST(Encoding, Utf16LeRoundTripWithSurrogatePair) {
    const std::string text = "A\xC3\xA9\xF0\x9F\x8E\xB9";  // A, e-acute, musical keyboard
    const std::string utf16 = Utf8ToUtf16Le(text);
    EXPECT_EQ(utf16.size(), 2u + 2u + 4u);
    EXPECT_EQ(utf16.substr(0, 2), std::string("A\0", 2));
    EXPECT_EQ(Utf16LeToUtf8(utf16), text);
    // An odd trailing byte and an unpaired surrogate do not break the reading.
    EXPECT_EQ(Utf16LeToUtf8(std::string("A\0\x00\xD8", 4) + "x"), "A\xEF\xBF\xBD");
}

TEST(Encoding, CaseFoldingAndOrder) {
    EXPECT_EQ(ToLower("Drums\xC3\x80"), "drums\xC3\xA0");
    EXPECT_TRUE(EqualsNoCase("CONFIG", "config"));
    EXPECT_TRUE(LessNoCase("apple", "Banana"));
    EXPECT_FALSE(LessNoCase("Banana", "apple"));
    // Equal without case: the exact bytes decide, so the order is total.
    EXPECT_TRUE(LessNoCase("A", "a"));
    EXPECT_FALSE(LessNoCase("a", "A"));
    EXPECT_EQ(TrimBlanks("  a b\t "), "a b\t");
}
