#include <gtest/gtest.h>

#include "platform/text/Encoding.h"

using namespace mvr::text;

TEST(Encoding, Cp1252RoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

// The five codes without a character read as the control characters of their
// value (as Windows reads them) and a stored text holding one is written back
// as the same single byte: a file saved again unchanged keeps every byte.
TEST(Encoding, TheFiveCodesWithoutACharacterComeBackAsTheSameByte) {
    for (const unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const std::string stored = std::string("Crash ") + static_cast<char>(b) + "!";
        const std::string text = FromStoredText(stored);
        EXPECT_EQ(text, std::string("Crash ") + static_cast<char>(0xC2) + static_cast<char>(b) + "!") << int(b);
        EXPECT_EQ(ToStoredText(text), stored) << int(b);
        EXPECT_EQ(ToFixedStoredText(text, 10), stored + "  ") << int(b);
    }
    // Every single high byte between letters is stored again unchanged.
    for (int b = 0x80; b < 0x100; ++b) {
        const std::string stored = std::string("a") + static_cast<char>(b) + "b";
        EXPECT_EQ(ToStoredText(FromStoredText(stored)), stored) << b;
    }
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

// Stored texts: Windows-1252 where it holds the text and reads back the same,
// else UTF-8; what was stored reads back as the text, whatever its alphabet.
TEST(Encoding, StoredTextsKeepEveryAlphabetAndWindows1252WhereItHoldsThem) {
    struct Case {
        const char* text;
        std::string stored;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80"},               // Windows-1252, byte by byte
        {"\xD0\x91\xD0\xB0\xD1\x81", "\xD0\x91\xD0\xB0\xD1\x81"},   // Cyrillic: UTF-8
        {"\xCE\x97\xCF\x87\xCF\x8E \xE9\x9F\xB3", "\xCE\x97\xCF\x87\xCF\x8E \xE9\x9F\xB3"},  // Greek and CJK
        {"Caf\xC3\xA9 \xD0\x91", "Caf\xC3\xA9 \xD0\x91"},           // mixed: the whole text as UTF-8
        // Windows-1252 whose bytes would read as UTF-8 ("\xC3\xA9" is "é"): UTF-8.
        {"\xC3\x83\xC2\xA9", "\xC3\x83\xC2\xA9"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToStoredText(c.text), c.stored) << c.text;
        EXPECT_EQ(FromStoredText(c.stored), c.text) << c.text;
    }
    // What earlier versions stored (Windows-1252) reads as it did.
    EXPECT_EQ(FromStoredText("D\xE9" "but \x80"), "D\xC3\xA9" "but \xE2\x82\xAC");
    EXPECT_EQ(FromStoredText("\xC3"), "\xC3\x83");  // not UTF-8: Windows-1252
}

TEST(Encoding, StoredTextsAreCutAtTheEndOfACharacter) {
    const std::string bass = "\xD0\x91\xD0\xB0\xD1\x81";  // three characters, six bytes
    EXPECT_EQ(ToStoredText(bass, 5), "\xD0\x91\xD0\xB0");
    EXPECT_EQ(ToFixedStoredText(bass, 5), "\xD0\x91\xD0\xB0 ");
    EXPECT_EQ(ToFixedStoredText(bass, 8), bass + "  ");
    EXPECT_EQ(ToFixedStoredText("Caf\xC3\xA9", 3), "Caf");
    // Cut to what fits, the rest may fit Windows-1252: "é" alone is one byte.
    EXPECT_EQ(ToStoredText("\xC3\xA9\xD0\x91", 2), "\xE9");
    EXPECT_EQ(ToStoredText("ab", 0), "");
    // A long text is cut without reading past what can fit.
    std::string longText;
    for (int i = 0; i < 40000; ++i) longText += "\xD0\xB0";
    const std::string cut = ToStoredText(longText, 65535);
    EXPECT_EQ(cut.size(), 65534u);
    EXPECT_EQ(FromStoredText(cut), longText.substr(0, 65534));
}
