#include <gtest/gtest.h>

#include <set>

#include "base/Utilities.h"
#include "support/MemoryStore.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

using namespace mvr;

TEST(Utilities, SafeFileNameBlanksEveryUnsafeCharacter) {
    // The accented letter is two bytes in UTF-8 but gives a single blank, so characters are
    // replaced and not bytes.
    const std::string in = "a\tb\xC3\xA9" "c?d\"e/f\\g:h*i<j>k|l";
    const std::string out = SafeFileName(in);
    EXPECT_EQ(out, "a b c d e f g h i j k l");
    EXPECT_EQ(SafeFileName("My Layout 1"), "My Layout 1");
}

TEST(Utilities, NumbersAndWords) {
    // With the limits the wrong way round the upper one wins, so the result is 0.
    EXPECT_EQ(ClampValue(5, 10, 0), 0);
    EXPECT_EQ(ClampValue(-3, 0, 255), 0);
    EXPECT_EQ(ClampValue(300, 0, 255), 255);
    EXPECT_EQ(HiWord(0x02030004), 0x0203);
    // The upper half is returned without a sign: 0xFFFF is 65535, not -1.
    EXPECT_EQ(HiWord(-65536), 65535);
    // Only the low 16 bits of the first number count: 65535 + 2 * 65536 = 196607.
    EXPECT_EQ(MakeLong(-1, 2), 196607);
    EXPECT_EQ(MakeLong(60, 100), 100 * 65536 + 60);
    // The upper half must fit a signed 16-bit number, and 32768 is one too many.
    EXPECT_THROW(MakeLong(0, 32768), std::overflow_error);
    std::uint8_t r, g, b;
    // Red is in the lowest byte and blue in the third.
    ColorToRGB(0x00332211, r, g, b);
    EXPECT_EQ(r, 0x11);
    EXPECT_EQ(g, 0x22);
    EXPECT_EQ(b, 0x33);
    EXPECT_EQ(AnsiPtrToString(nullptr), "");
    EXPECT_EQ(AnsiPtrToString("Pi\xE8" "ce"), "Pi\xC3\xA8" "ce");
}

TEST(Utilities, RandomLettersAreCapitalsAToZ) {
    std::set<char> seen;
    // With 5000 letters, one that never turns up points to a wrong range and not to chance.
    const std::string s = RandomLetters(5000);
    EXPECT_EQ(s.size(), 5000u);
    for (char c : s) {
        ASSERT_GE(c, 'A');
        ASSERT_LE(c, 'Z');
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 26u);
}

TEST(Utilities, RegReadValueGivesTheDefaultForMissingValues) {
    test::MemoryStore store;
    store.WriteValue(registry::Root::CurrentUser, "Software\\VST", "VSTPluginsPath", "abc");
    EXPECT_EQ(RegReadValue(registry::Root::CurrentUser, "Software\\VST", "VSTPluginsPath"), "abc");
    // The value was written under the current user, so the same key under the local machine is
    // missing.
    EXPECT_EQ(RegReadValue(registry::Root::LocalMachine, "Software\\VST", "VSTPluginsPath", "none"), "none");
    EXPECT_EQ(RegReadValue(registry::Root::CurrentUser, "Software\\Other", "X"), "");
}

TEST(Utilities, ShellAndWaitReportsAProgramThatCannotStart) {
    test::RecordingUi ui;
    ShellAndWait("/no/such/kestrin --scan", 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(ui.messages[0].text.rfind("Error starting task /no/such/kestrin --scan\r\n", 0), 0u);
    // The text must go on after the first line, with a reason whose wording is left open.
    EXPECT_GT(ui.messages[0].text.size(), std::string("Error starting task /no/such/kestrin --scan\r\n").size());
}

namespace {

// Makes the parts of a bitmap that matter here: 54 header bytes, a table of 256 entries with 4
// bytes each, and 4 bytes of pixels. Byte 28 holds the bits per pixel.
std::string Bitmap(int bits, bool withOld) {
    std::string b(54 + 1024 + 4, '\0');
    b[0] = 'B';
    b[1] = 'M';
    b[28] = static_cast<char>(bits);
    // Entries 3 and 200 hold the button-face grey RGB(212, 208, 200) when asked.
    for (int e : {3, 200}) {
        if (!withOld) continue;
        b[54 + 4 * e] = static_cast<char>(200);      // blue
        b[54 + 4 * e + 1] = static_cast<char>(208);  // green
        b[54 + 4 * e + 2] = static_cast<char>(212);  // red
        b[54 + 4 * e + 3] = 7;                       // reserved byte stays
    }
    b[54 + 1024] = 'x';
    return b;
}

}  // namespace

TEST(Utilities, BmpReplaceColorChangesEveryMatchingEntryOnly) {
    test::TempDir dir;
    // The number has red in its lowest byte, while a table entry in the file starts with blue, so
    // the bytes to look for are 200, 208, 212.
    const std::uint32_t grey = 212 | (208 << 8) | (200 << 16);
    const std::uint32_t white = 0xFFFFFF;
    dir.Write("a.bmp", Bitmap(8, true));
    Bmp_ReplaceColor(grey, white, dir / "a.bmp");
    const std::string a = dir.Read("a.bmp");
    for (int e : {3, 200}) {
        // The fourth byte of the entry stays 7; only the three colour bytes change.
        EXPECT_EQ(a.substr(54 + 4 * e, 4), std::string("\xFF\xFF\xFF\x07", 4)) << e;
    }
    EXPECT_EQ(a.substr(54 + 4 * 4, 4), std::string(4, '\0'));
    EXPECT_EQ(a[54 + 1024], 'x');  // bytes after the table untouched

    // A 24-bit picture stays as it is even though the same bytes stand where the table would be,
    // and so does a table without the colour.
    for (auto [name, content] : {std::pair{"b24.bmp", Bitmap(24, true)}, std::pair{"none.bmp", Bitmap(8, false)}}) {
        dir.Write(name, content);
        Bmp_ReplaceColor(grey, white, dir / name);
        EXPECT_EQ(dir.Read(name), content) << name;
    }
    std::string notBmp = Bitmap(8, true);
    // Without the "BM" at the start the file is not taken for a bitmap and stays as it is.
    notBmp[0] = 'X';
    dir.Write("x.bmp", notBmp);
    Bmp_ReplaceColor(grey, white, dir / "x.bmp");
    EXPECT_EQ(dir.Read("x.bmp"), notBmp);
}

TEST(Utilities, EventRaiserPassesTheMessageOnBeforeReturning) {
    EventRaiserClass raiser;
    std::string got;
    raiser.SetListener([&](std::int32_t a, std::int32_t b, const std::string& c) {
        got = std::to_string(a) + "," + std::to_string(b) + "," + c;
    });
    // The listener writes to a local variable that is read on the next line, so it has to run
    // within this call.
    raiser.PassMsg(3, -4, "hot key");
    EXPECT_EQ(got, "3,-4,hot key");
}
