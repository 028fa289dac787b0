/*
 * Converts text between UTF-8, Windows-1252 and UTF-16LE, and folds case for comparing names.
 * DecodeUtf8 and AppendUtf8 do the work underneath: the conversions step through a text one code
 * point at a time and never stop at a malformed byte. ToStoredText and FromStoredText form a pair:
 * the first picks a form that the second can recognise from the bytes alone, so a change to the
 * test in one must be matched in the other. Nothing here keeps state between calls.
 */
#include "platform/text/Encoding.h"

#include <array>

namespace mvr::text {
namespace {

// Code points of bytes 0x80..0x9F in Windows-1252 (0 = one of the five codes
// without a character, which stand for the control character of their own value).
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code point of one Windows-1252 byte. The five codes without a character
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the control characters of the same
// value, so that writing the text back gives the same single byte.
char32_t Cp1252CodePoint(unsigned char b) {
    if (b < 0x80 || b >= 0xA0) return b;
    // Byte 0x80 gives U+20AC from the table; 0x81 finds 0 there and stays U+0081.
    const char32_t cp = kHigh[b - 0x80];
    return cp ? cp : b;
}

char32_t FoldLower(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    // U+00C9 becomes U+00E9. U+00D7, the multiplication sign, lies among the capitals but has no
    // case.
    if ((cp >= 0xC0 && cp <= 0xDE) && cp != 0xD7) return cp + 32;
    if (cp == 0x0160 || cp == 0x0152 || cp == 0x017D) return cp + 1;
    // The small form of U+0178 lies in Latin-1, away from its capital, so no fixed step reaches
    // it.
    if (cp == 0x0178) return 0xFF;
    return cp;
}

char32_t FoldUpper(char32_t cp) {
    if (cp >= 'a' && cp <= 'z') return cp - 32;
    // U+00F7 is the division sign. U+00DF lies below this range and is kept, having no single
    // capital in Windows-1252.
    if ((cp >= 0xE0 && cp <= 0xFE) && cp != 0xF7) return cp - 32;
    if (cp == 0x0161 || cp == 0x0153 || cp == 0x017E) return cp - 1;
    if (cp == 0xFF) return 0x0178;
    return cp;
}

template <typename Fold>
std::string MapCase(std::string_view s, Fold fold) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        bool ok;
        std::size_t n = DecodeUtf8(s, i, cp, ok);
        if (ok) {
            AppendUtf8(out, fold(cp));
        } else {
            // A malformed byte is copied as it stands, so names that are not valid UTF-8 keep
            // their bytes and can still be compared.
            out.push_back(s[i]);
        }
        i += n;
    }
    return out;
}

}  // namespace

// The index i must lie inside s. A failure consumes one byte only, so decoding resumes at the very
// next byte and a valid character there is not lost.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp, bool& ok) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    ok = true;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // The high bits of the first byte give the length, the rest the top bits of the value. A
    // continuation byte (0x80 to 0xBF) cannot start a character.
    int len = 0;
    char32_t v = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        v = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        v = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        v = b0 & 0x07;
    } else {
        ok = false;
        cp = b0;
        return 1;
    }
    // Checked before the loop, which may then read all the following bytes without leaving the
    // text.
    if (i + static_cast<std::size_t>(len) > s.size()) {
        ok = false;
        cp = b0;
        return 1;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ok = false;
            cp = b0;
            return 1;
        }
        // E2 82 AC: 0x2, then 0x82, then 0x20AC.
        v = (v << 6) | (b & 0x3F);
    }
    // A value written longer than needed is refused: C0 80 would give 0, which fits one byte.
    // Surrogates and values above U+10FFFF are refused below as well.
    const bool overlong = (len == 2 && v < 0x80) || (len == 3 && v < 0x800) || (len == 4 && v < 0x10000);
    if (overlong || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
        ok = false;
        cp = b0;
        return 1;
    }
    cp = v;
    return static_cast<std::size_t>(len);
}

// The caller must pass a valid code point; nothing is checked here. U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) AppendUtf8(out, Cp1252CodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        bool ok;
        const std::size_t n = DecodeUtf8(utf8, i, cp, ok);
        i += n;
        if (!ok) {
            // For a malformed byte cp holds the byte itself.
            out.push_back(static_cast<char>(cp));
            continue;
        }
        // U+0081 passes as byte 0x81, but U+0080 does not, since byte 0x80 already means U+20AC;
        // it ends as '?'.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF) || (cp >= 0x80 && cp < 0xA0 && kHigh[cp - 0x80] == 0)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        char mapped = '?';
        for (std::size_t k = 0; k < kHigh.size(); ++k) {
            if (kHigh[k] != 0 && kHigh[k] == cp) {
                // U+2122 is found at k = 25 and gives byte 0x99.
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        out.push_back(mapped);
    }
    return out;
}

bool IsUtf8BeyondAscii(std::string_view bytes) {
    bool beyond = false;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        bool ok = true;
        const std::size_t n = DecodeUtf8(bytes, i, cp, ok);
        if (!ok) return false;
        // Only characters outside ASCII take more than one byte. Empty and plain ASCII texts
        // therefore give false.
        beyond = beyond || n > 1;
        i += n;
    }
    return beyond;
}

namespace {

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string ToStoredText(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);  // the same in both forms
    std::string single = Utf8ToCp1252(utf8);
    // Single bytes that would read back as UTF-8 ("Ã©" is the UTF-8 of "é") are
    // not taken either: the text's own UTF-8 reads back as itself.
    if (Cp1252ToUtf8(single) == utf8 && !IsUtf8BeyondAscii(single)) return single;
    // Reached when a character became '?' on the way, and also for malformed UTF-8, whose bytes
    // are kept unchanged.
    return std::string(utf8);
}

std::string FromStoredText(std::string_view bytes) {
    // "é" stored as the single byte E9 is not valid UTF-8, so it goes on to the Windows-1252
    // reading.
    if (IsAscii(bytes) || IsUtf8BeyondAscii(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

std::string ToStoredText(std::string_view utf8, std::size_t maxBytes) {
    // A character takes one byte at least, so no more than maxBytes of them fit;
    // as single bytes that many always do.
    std::size_t chars = 0;  // the end of the first maxBytes characters
    std::size_t bytes = 0;  // the end of the characters whose UTF-8 fits maxBytes
    // With maxBytes 3, "αβγ" ends with chars = 6 and bytes = 2. Its stored form takes 6 bytes, so
    // only "α" is kept; "éàü" has the same counts but fits as three single bytes.
    for (std::size_t count = 0; chars < utf8.size() && count < maxBytes; ++count) {
        char32_t cp = 0;
        bool ok = true;
        chars += DecodeUtf8(utf8, chars, cp, ok);
        if (chars <= maxBytes) bytes = chars;
    }
    std::string stored = ToStoredText(utf8.substr(0, chars));
    if (stored.size() <= maxBytes) return stored;
    // Stored as UTF-8 and too long: the characters that fit as UTF-8, which take
    // no more as single bytes.
    return ToStoredText(utf8.substr(0, bytes));
}

std::string ToFixedStoredText(std::string_view utf8, std::size_t n) {
    std::string stored = ToStoredText(utf8, n);
    // The text takes at most n bytes already, so this only adds blanks and never cuts a character.
    stored.resize(n, ' ');
    return stored;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    const std::size_t units = bytes.size() / 2;
    // Low byte first. The casts to unsigned char keep bytes from 0x80 up from spreading their sign
    // into the other half.
    auto unit = [&](std::size_t k) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                     (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char16_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char16_t lo = unit(k + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (lo - 0xDC00));
                ++k;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            // Only this unit is replaced; the one after it is looked at on its own.
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
    std::string out;
    auto put = [&](char16_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    };
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        bool ok;
        i += DecodeUtf8(utf8, i, cp, ok);
        // A stray byte is read as Windows-1252, like the single-byte texts.
        if (!ok) cp = Cp1252CodePoint(static_cast<unsigned char>(cp));
        if (cp >= 0x10000) {
            // The reverse of the pairing above: U+1F600 leaves 0xF600, which splits into D83D and
            // DE00.
            cp -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (cp >> 10)));
            put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string ToLower(std::string_view utf8) { return MapCase(utf8, FoldLower); }
std::string ToUpper(std::string_view utf8) { return MapCase(utf8, FoldUpper); }

bool EqualsNoCase(std::string_view a, std::string_view b) { return ToLower(a) == ToLower(b); }

bool LessNoCase(std::string_view a, std::string_view b) {
    const std::string la = ToLower(a);
    const std::string lb = ToLower(b);
    // Names differing only in case stay together, yet distinct texts never count as equal: "A"
    // comes before "a".
    if (la != lb) return la < lb;
    return a < b;
}

std::string TrimBlanks(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    // A text of blanks only leaves b equal to e and gives an empty string.
    return std::string(s.substr(b, e - b));
}

}  // namespace mvr::text
