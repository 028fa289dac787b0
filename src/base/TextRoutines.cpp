/*
 * Converts between numbers and the texts shown to or typed by the user, cuts texts into parts and
 * lines, and wraps a few file, command-line and waiting tasks. Typed input runs through
 * LeadingNumber, which both parts of a bar:beat text pass on their way to a beat count; output
 * runs the other way through FormatDecimals. Unreadable input gives a default, a false flag or an
 * empty optional instead of an exception. The routines keep no state between calls, apart from the
 * flag in WaitSeconds.
 */
#include "base/TextRoutines.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <thread>

#include "platform/numeric/ParseNumber.h"
#include "platform/numeric/Rounding.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"

namespace mvr {
namespace {

// A text without a colon is taken as a plain beat count. With one, bar and beat both count from 1
// while the result counts from 0: "3:2.5" gives bar index 2, so 2 * 4 + 2.5 - 1 = 9.5. Refused
// texts return 0.0, which is also a proper position, so callers must look at `valid`.
double BarBeatToBeats(const std::string& input, bool& valid, bool addOneBar) {
    valid = false;
    const std::string t = text::TrimBlanks(input);
    if (t.find(':') == std::string::npos) {
        valid = true;
        return LeadingNumber(t);
    }
    const auto parts = SplitText(t, ':');
    if (parts.size() != 2) return 0.0;
    const double beat = LeadingNumber(text::TrimBlanks(parts[1]));
    // Written as a negated range so that a NaN is refused too. Beat 5 would already be the first
    // beat of the next bar.
    if (!(beat >= 1.0 && beat < 5.0)) return 0.0;
    const double barValue = LeadingNumber(text::TrimBlanks(parts[0])) - 1.0;
    // The limit keeps bar * 4 below 2^53, up to which a double holds every whole number exactly.
    if (!std::isfinite(barValue) || std::fabs(barValue) > 1e15) return 0.0;
    double barIndex = RoundHalfEven(barValue);
    double sign = 1.0;
    if (barIndex < 0) {
        barIndex = -barIndex;
        sign = -1.0;
    }
    double result = (barIndex * 4.0 + beat - 1.0) * sign;
    // A length counts whole bars from 0 where a position counts from 1, so "2:1" becomes 4 + 4 = 8
    // beats, two full bars. A text without a colon has returned above and gets no bar added.
    if (addOneBar) result += 4.0;
    valid = true;
    return result;
}

// Number text as VB's Str: a leading blank for values that are not negative.
std::string StrLong(std::int32_t v) {
    return v < 0 ? std::to_string(v) : " " + std::to_string(v);
}

}  // namespace

std::vector<std::string> SplitText(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(sep, start);
        if (at == std::string::npos) {
            // The rest after the last separator is stored even when empty, so the result has at
            // least one part: an empty text gives one empty part.
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(pos, end - pos));
        // At the end of the text `end` equals the size, which compare still accepts; `pos` then
        // lands one past the size and ends the loop. CR LF must be stepped over as a pair, or
        // "a\r\nb" would give an empty line between "a" and "b".
        pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
    // An empty search text is found at every position, so the loop below would not end when `with`
    // has characters.
    if (what.empty()) return text;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size()))
        text.replace(p, what.size(), with);
    return text;
}

double LeadingNumber(const std::string& text) {
    // Blanks, tabs and line feeds are skipped wherever they stand, as typed-number
    // reading has always done ("1 2" reads as 12).
    std::string s;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s.push_back(c);
    }
    std::size_t i = 0;
    std::string num;
    // The blanks are already gone here, so "- 5" reads as -5.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num.push_back(s[i++]);
    bool digits = false;
    bool point = false;
    while (i < s.size()) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            num.push_back(c);
            digits = true;
        } else if (c == '.' && !point) {
            num.push_back(c);
            point = true;
        } else {
            break;
        }
        ++i;
    }
    // A lone sign or point, such as "-" or ".", counts as no number.
    if (!digits) return 0.0;
    // "d" marks an exponent just as "e" does, and is rewritten to "e" for the parser: "2d3" reads
    // as 2000.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::string exp = "e";
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp.push_back(s[j++]);
        bool expDigits = false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            exp.push_back(s[j++]);
            expDigits = true;
        }
        // The exponent is added only once a digit has followed it, so "5e" or "5e+" still reads as
        // 5.
        if (expDigits) num += exp;
    }
    return ParseDecimal(num).value_or(0.0);
}

std::optional<std::int32_t> TypedWholeNumber(std::string_view text, std::int32_t lowest, std::int32_t highest) {
    const std::string digits = text::TrimBlanks(text);
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        // Before this step the value is at most `highest`, a 32-bit number, so one more digit fits
        // easily into 64 bits and the check below sees the true value.
        value = value * 10 + (c - '0');
        if (value > highest) return std::nullopt;  // also keeps a long run of digits from overflowing
    }
    if (value < lowest) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Works on the decimal digits as text. 1.15 with one decimal gives the digits 115000000000000 and
// exponent 0, so integer part "1" and fraction "15000..."; the digit after the kept "1" is a 5,
// the text "11" is raised to "12" and the result is "1.2". Values that are not finite read as "0".
std::string FormatDecimals(double value, int minDecimals, int maxDecimals) {
    if (!std::isfinite(value)) return "0";
    // Work on the value's 15 significant digits, so 1.15 rounds as the user reads
    // it and not as the binary 1.1499999... would.
    char buf[40];
    // One digit before the point and 14 after it make the 15 significant ones. The sign is left
    // out here and put back at the end.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string s(buf, r.ptr);  // d.dddddddddddddde[+-]XX
    const auto ePos = s.find('e');
    const int exponent = std::atoi(s.c_str() + ePos + 1);
    const std::string digits = s.substr(0, 1) + s.substr(2, ePos - 2);
    std::string intPart;
    std::string frac;
    if (exponent >= 0) {
        const std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
        // Large values have fewer digits than places before the point and are filled up with
        // zeros: 1e20 needs 21 places, so six zeros follow the 15 digits.
        intPart = intLen >= digits.size() ? digits + std::string(intLen - digits.size(), '0') : digits.substr(0, intLen);
        if (intLen < digits.size()) frac = digits.substr(intLen);
    } else {
        intPart = "0";
        // For 0.05 the exponent is -2, so one zero goes in front of the digits and the fraction
        // starts "05".
        frac = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    // Round the fraction to maxDecimals, halves away from zero.
    const auto keep = static_cast<std::size_t>(maxDecimals);
    if (frac.size() > keep) {
        const bool up = frac[keep] >= '5';
        frac.resize(keep);
        if (up) {
            // Integer part and fraction are joined so that a carry can cross the point. 9.96 with
            // one decimal gives "99", which turns into "00" and then "100"; cut again one place
            // from the end, that is "10" and "0".
            std::string all = intPart + frac;
            std::size_t k = all.size();
            while (k > 0 && all[k - 1] == '9') all[--k] = '0';
            if (k == 0) {
                all.insert(all.begin(), '1');
            } else {
                ++all[k - 1];
            }
            intPart = all.substr(0, all.size() - frac.size());
            frac = all.substr(all.size() - frac.size());
        }
    }
    while (frac.size() > static_cast<std::size_t>(minDecimals) && frac.back() == '0') frac.pop_back();
    while (frac.size() < static_cast<std::size_t>(minDecimals)) frac.push_back('0');
    std::string out = intPart;
    if (!frac.empty()) out += "." + frac;
    // A small negative value may round to nothing but zeros; -0.04 with one decimal must not show
    // a minus.
    const bool isZero = out.find_first_not_of("0.") == std::string::npos;
    return value < 0 && !isZero ? "-" + out : out;
}

// The floor keeps the beat at 1 or above for negative positions too: 9.5 gives "3:2.5" and -1
// gives "0:4.0".
std::string BeatsToBarBeatText(double beats, std::int32_t extra) {
    const double bar = std::floor(beats / 4.0);
    double beat = beats - bar * 4.0 + 1.0;
    // Without the cap, 4.97 would round to "5.0", a beat that BarBeatToBeats refuses.
    if (beat >= 4.9) beat = 4.9;
    const int maxDecimals = 1 + (extra > 0 ? extra : 0);
    char barText[32];
    std::snprintf(barText, sizeof barText, "%.0f", bar + 1.0);
    return std::string(barText) + ":" + FormatDecimals(beat, 1, maxDecimals);
}

double BarBeatTextToBeats(const std::string& text, bool& valid) { return BarBeatToBeats(text, valid, false); }

double BarBeatLengthTextToBeats(const std::string& text, bool& valid, bool addOneBar) {
    return BarBeatToBeats(text, valid, addOneBar);
}

// Each part is cut, not rounded, and carries the leading blank of StrLong: 83450 ms gives " 1: 23:
// 4".
std::string MsToTimeText(std::int32_t ms) {
    const std::int32_t minutes = ms / 60000;
    const std::int32_t seconds = (ms % 60000) / 1000;
    const std::int32_t tenths = (ms % 1000) / 100;
    return StrLong(minutes) + ":" + StrLong(seconds) + ":" + StrLong(tenths);
}

// Halves go towards positive infinity, so 2.5 gives 3 and -2.5 gives -2. Comparing the remainder
// avoids adding 0.5 first, which would lift the largest double below 0.5 to 1.
std::int32_t RoundHalfUp(double x) {
    const double f = std::floor(x);
    const double r = (x - f >= 0.5) ? f + 1.0 : f;
    return ClampToLong(r);
}

double FloorToMultiple(double value, double step) {
    if (step == 0.0) return value;
    const double q = value / step;
    // An exact multiple is returned untouched, so multiplying back cannot alter its last digits.
    // Other values go down, also below zero: with step 4, 10 gives 8 and -1 gives -4.
    if (q == std::floor(q)) return value;
    return step * std::floor(q);
}

std::int32_t AbsLong(std::int32_t v) {
    // The lowest 32-bit value has no positive counterpart and negating it would overflow, so it
    // gives 2147483647.
    if (v == std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::max();
    return v < 0 ? -v : v;
}

void SwapLongs(std::int32_t& a, std::int32_t& b) { std::swap(a, b); }

std::string FileNameFromPath(const std::string& path) {
    const auto at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string TrimAtControlChar(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast matters where char is signed: bytes of UTF-8 characters outside ASCII would be
        // negative there and end the text early.
        if (static_cast<unsigned char>(text[i]) < 32) return text.substr(0, i);
    }
    return text;
}

std::string CollapseSpaces(const std::string& text) { return SquashBlanks(text::TrimBlanks(text)); }

std::string SquashBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    return out;
}

// The declaration is overwritten with blanks rather than cut out, so the text keeps its length and
// later characters keep their index. Without a closing "?>" nothing changes.
void StripXmlDeclaration(std::string& text) {
    const auto start = text.find("<?xml");
    if (start == std::string::npos) return;
    const auto end = text.find("?>", start);
    if (end == std::string::npos) return;
    for (std::size_t i = start; i <= end + 1; ++i) text[i] = ' ';
}

void VarAdd(double& value, double amount) { value += amount; }
void VarSub(double& value, double amount) { value -= amount; }

// An unreadable file and an empty one look the same to the caller.
std::string ReadFileText(const std::string& path) {
    std::string bytes;
    if (!fs::ReadWholeFile(path, bytes)) return {};
    return text::FromStoredText(bytes);
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string* error) {
    // The line break is added whatever the text ends with, so a text that is read and written back
    // should lose its own first.
    return fs::ReplaceFileAtomically(path, text::ToStoredText(text) + "\r\n", error);
}

void KillFileQuiet(const std::string& path) {
    // Exactly the file named: another whose name differs only in case stays.
    const std::string real = fs::ResolveFolder(path);
    std::error_code ec;
    // remove would also delete an empty folder, hence the check. The error codes keep both calls
    // from throwing, and a failure goes unreported.
    if (!std::filesystem::is_directory(real, ec)) std::filesystem::remove(real, ec);
}

void ChDirToAppPath() {
    std::error_code ec;
    std::filesystem::current_path(fs::ProgramFolder(), ec);
}

// Only the presence of the file counts, and it is looked up anew at each call.
bool IsDebugMode() { return fs::IsFile(fs::Join(fs::ProgramFolder(), "debug.txt")); }

std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        const std::string arg = argv[i];
        // An argument that holds a blank came quoted; it stays quoted, as a
        // project path on the command line always is.
        line += arg.find(' ') != std::string::npos ? "\"" + arg + "\"" : arg;
    }
    return line;
}

void ConsoleLog(const std::string& text) { ui::Ui().ConsoleLog(text); }

void WaitSeconds(float seconds) {
    // Static, so that a call made from an event handler during DoEvents hands its guard the same
    // flag.
    static bool waiting = false;
    const ui::PumpGuard guard(waiting);
    const std::int64_t start = clock::MonotonicMs();
    // Rounded up so that part of a millisecond still waits. Zero or a negative time returns
    // without running events.
    const auto wait = static_cast<std::int64_t>(std::ceil(static_cast<double>(seconds) * 1000.0));
    while (clock::MonotonicMs() - start < wait) {
        guard.DoEvents();
        // The short sleep keeps the loop from using a whole processor core while it waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace mvr
