/*
 * A set of independent helpers: file names and paths, clamping, packing and unpacking of words and
 * colours, random values, registry reads, starting programs and recolouring bitmaps. Most compute
 * their result from the arguments alone. Two pieces of state last for the life of the process, the
 * random generator behind RandomLetters and RandomBool, and the folder set with SetSystemDir.
 */
#include "base/Utilities.h"

#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/audio/AudioEngine.h"
#include "platform/files/PathUtil.h"
#include "platform/numeric/Rounding.h"
#include "platform/process/Process.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {
namespace {

// Seeded once, on first use, and shared by all callers, so successive values come from one
// sequence.
std::mt19937& Rng() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

double Random01() { return std::uniform_real_distribution<double>(0.0, 1.0)(Rng()); }

}  // namespace

namespace {

// Each character by its Windows-1252 byte: one that is not allowed in a file
// name (or has a code above maxCode) becomes a blank. One that Windows-1252
// cannot hold stays when keepOthers, else it becomes a blank too.
std::string BlankFileNameChars(const std::string& text, unsigned maxCode, bool keepOthers) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        bool ok = true;
        const std::size_t n = text::DecodeUtf8(text, i, cp, ok);
        const std::string_view character(text.data() + i, n);
        i += n;
        const std::string single = text::Utf8ToCp1252(character);
        // The conversion yields "?" for a character Windows-1252 lacks, so a "?" that was not one
        // in the input marks such a character. A real "?" goes on and is blanked below as a
        // forbidden one.
        if (ok && single == "?" && character != "?") {
            out += keepOthers ? std::string(character) : std::string(" ");
            continue;
        }
        const char c = single[0];
        const auto code = static_cast<unsigned char>(c);
        const bool blank =
            code < 32 || code > maxCode || std::string_view("\\/:*?<>|\"").find(c) != std::string_view::npos;
        out += blank ? std::string(" ") : text::Cp1252ToUtf8(single);
    }
    return out;
}

}  // namespace

// The limit of 126 leaves only printable ASCII: "é", code 233, becomes a blank here but stays in
// Make_ValidFileName.
std::string SafeFileName(const std::string& input) { return BlankFileNameChars(input, 126, false); }

std::string Make_ValidFileName(const std::string& text) {
    // Trimming comes first, so a blank that replaces a forbidden character at either end stays:
    // "a?" gives "a ".
    return BlankFileNameChars(text::TrimBlanks(text), 254, true);
}

// The maximum is tested last and wins if the limits are crossed. A NaN fails both comparisons and
// is returned as it is.
double Clamp_Double(double value, double minimum, double maximum) {
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    return value;
}

std::int32_t Max_Long(std::int32_t a, std::int32_t b) { return a > b ? a : b; }

std::int16_t MakeWord(std::int32_t low, std::int32_t high) {
    // The low part is added without masking, so 300 and 1 give 556. The 64-bit sum cannot overflow
    // before the range check.
    const std::int64_t v = static_cast<std::int64_t>(low) + static_cast<std::int64_t>(high) * 256;
    if (v < -32768 || v > 32767) throw std::overflow_error("MakeWord: the word is out of range");
    return static_cast<std::int16_t>(v);
}

std::string Get_PathDir(const std::string& path) {
    const auto at = path.find_last_of("\\/");
    // Without a separator the whole text comes back, not an empty folder.
    return at == std::string::npos ? path : path.substr(0, at + 1);
}

std::string Get_PathFileName(const std::string& path) {
    const auto at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string Get_PathNoExtension(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    // The search starts at the last separator, so dots in folder names are ignored, and it stops
    // at the first dot of the name: "a.b/song.tar.gz" gives "a.b/song".
    const auto dot = path.find('.', slash == std::string::npos ? 0 : slash);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// Red sits in the lowest byte, so 0x0000FF is pure red and 0xFF0000 pure blue.
void ColorToRGB(std::uint32_t color, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
    red = static_cast<std::uint8_t>(color & 0xFF);
    green = static_cast<std::uint8_t>((color >> 8) & 0xFF);
    blue = static_cast<std::uint8_t>((color >> 16) & 0xFF);
}

std::int32_t ClampValue(std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    return value;
}

std::string RandomLetters(std::int32_t count) {
    std::string out;
    for (std::int32_t i = 0; i < count; ++i) {
        // The random value is spread over 65 to 90, the codes of "A" to "Z"; 0.5 gives 77.5, which
        // rounds to the even 78, "N".
        const double code = RoundHalfEven(Random01() * 25.0 + 65.0);
        out.push_back(static_cast<char>(code));
    }
    return out;
}

bool RandomBool() { return Random01() * 2.0 > 1.0; }

namespace {
std::string gSystemDirOverride;
}  // namespace

// The override is looked at on each call, so setting an empty folder brings the default back.
std::string GetSystemDir() { return gSystemDirOverride.empty() ? "/usr/share/sounds/sf2/" : gSystemDirOverride; }

void SetSystemDir(std::string folder) { gSystemDirOverride = std::move(folder); }

std::string RegReadValue(registry::Root root, const std::string& keyPath, const std::string& valueName,
                         const std::string& defaultValue) {
    auto v = registry::Store().ReadValue(root, keyPath, valueName);
    return v ? *v : defaultValue;
}

void ShellAndWait(const std::string& commandLine, std::int32_t windowStyle) {
    // The programs started here place their own windows, so the show style the
    // caller names has nothing to act on.
    (void)windowStyle;
    const auto result = process::StartAndWait(commandLine);
    // Only a failed start is reported; how the program ended is not passed on to the caller.
    if (!result.started) {
        ui::MsgBox("Error starting task " + commandLine + "\r\n" + result.errorText, ui::Buttons::OK,
                   ui::Icon::Warning, "Error");
    }
}

bool SetStreamPosition(audio::Handle channel, std::int32_t bytes) {
    // Refused before the cast, which would turn -1 into a huge unsigned position.
    if (bytes < 0) return false;
    return audio::SetPosition(channel, static_cast<std::uint64_t>(bytes));
}

std::int32_t HiWord(std::int32_t value) {
    const std::int32_t q = value / 65536;  // truncates towards zero
    // Because the division truncates, -1 gives 0, where a shift would give 65535; -65536 gives
    // 65535.
    return q & 0xFFFF;
}

std::int32_t MakeLong(std::int32_t low, std::int32_t high) {
    if (high < -32768 || high > 32767) throw std::overflow_error("MakeLong: high word out of range");
    // The unsigned types let a negative high word be shifted without sign trouble, and the mask
    // keeps the sign bits of a negative low word out of the upper half. Low 1 and high 2 give
    // 131073.
    const std::uint32_t v = (static_cast<std::uint32_t>(high) << 16) | (static_cast<std::uint32_t>(low) & 0xFFFFu);
    return static_cast<std::int32_t>(v);
}

std::string AnsiPtrToString(const char* text) {
    if (text == nullptr) return {};
    return text::Cp1252ToUtf8(text);
}

// Changes the palette of an 8-bit bitmap in place, so every pixel that uses a matching entry
// changes colour while the pixel data stays untouched. A file that is missing, unreadable or of
// another depth is left alone without a message.
void Bmp_ReplaceColor(std::uint32_t oldColor, std::uint32_t newColor, const std::string& path) {
    const auto real = fs::FindNoCase(path);
    if (!real) return;
    unsigned char table[1024];
    {
        std::ifstream in(*real, std::ios::binary);
        if (!in) return;
        char magic[2];
        if (!in.read(magic, 2) || magic[0] != 'B' || magic[1] != 'M') return;
        unsigned char bits[2];
        // Offset 28 holds the bits per pixel. The palette read next starts at 54, behind the
        // 14-byte file header and a 40-byte info header.
        in.seekg(28);
        if (!in.read(reinterpret_cast<char*>(bits), 2) || (bits[0] | (bits[1] << 8)) != 8) return;
        in.seekg(54);
        if (!in.read(reinterpret_cast<char*>(table), sizeof table)) return;
    }
    std::uint8_t oR, oG, oB, nR, nG, nB;
    ColorToRGB(oldColor, oR, oG, oB);
    ColorToRGB(newColor, nR, nG, nB);
    bool changed = false;
    for (int i = 0; i < 256; ++i) {
        unsigned char* e = table + 4 * i;
        // Palette entries are stored blue, green, red; the fourth byte is neither compared nor
        // changed.
        if (e[0] == oB && e[1] == oG && e[2] == oR) {
            e[0] = nB;
            e[1] = nG;
            e[2] = nR;
            changed = true;
        }
    }
    if (!changed) return;
    // Opened for reading as well as writing because output mode alone would empty the file. The
    // reading stream has been closed by the end of its block.
    std::fstream out(*real, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) return;
    out.seekp(54);
    out.write(reinterpret_cast<const char*>(table), sizeof table);
}

}  // namespace mvr
