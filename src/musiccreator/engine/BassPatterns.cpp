/*
 * Turns bass pattern text into timed scale degrees, and degrees into notes. Both parsers run their
 * lines through ReadBassLines and differ in how their callback places the beat; ReadBassPattern
 * joins the two results on one time line. Separately, BuildBassLadder lays out the notes for a key
 * and chord, and BassDegreeNote looks a degree up in that ladder, counting from the chord root.
 */
#include "musiccreator/engine/BassPatterns.h"

#include <cmath>
#include <string>

#include "base/TextRoutines.h"
#include "platform/numeric/ParseNumber.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"

namespace mvr {
namespace {

constexpr std::int32_t kLowNote = 28;
constexpr std::int32_t kLadderTop = 60;  // rungs are built below it
// The steps add up to 12, so the scale repeats each octave: from key 0 it runs 0, 2, 4, 7, 9, 12.
constexpr std::array<std::int32_t, 5> kSteps = {2, 2, 3, 2, 3};

struct BassLine {
    double Beat = 0.0;
    std::int16_t Degree = 0;
};

// Reads every usable line; false when one cannot be read or there are more than MaxItems.
template <class Take>
bool ReadBassLines(std::string_view Bytes, int MaxItems, Take&& take) {
    int count = 0;
    for (const std::string& raw : SplitLines(text::FromStoredText(Bytes))) {
        const std::string line = text::ToLower(text::TrimBlanks(raw));
        if (line.empty()) continue;
        const std::vector<std::string> parts = SplitText(line, ':');
        // A line such as "1:2:3" is skipped, while "1:x" has two parts and makes the whole read
        // fail below.
        if (parts.size() != 2) continue;
        const std::optional<double> beat = ParseDecimal(text::TrimBlanks(parts[0]));
        const std::optional<double> degree = ParseDecimal(text::TrimBlanks(parts[1]));
        if (!beat || !degree) return false;
        // Rounding comes before the range test, so 32767.4 is accepted as 32767 and the cast gets
        // a value that fits.
        const double d = RoundHalfEven(*degree);
        if (d < -32768.0 || d > 32767.0) return false;
        if (++count > MaxItems) return false;
        if (!take(BassLine{*beat, static_cast<std::int16_t>(d)})) return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<BassItem>> ParseBassFill(std::string_view Bytes, int MaxItems) {
    std::vector<BassItem> items;
    const bool ok = ReadBassLines(Bytes, MaxItems, [&items](const BassLine& l) {
        items.push_back({l.Degree, l.Beat});
        return true;
    });
    if (!ok) return std::nullopt;
    return items;
}

// The first usable line sets the length and later beats are subtracted from it. Lines "2:0" and
// "0.5:1" give length 2 with items at beats 0 and 1.5. Length stays 0 when the read fails.
std::optional<std::vector<BassItem>> ParseBassLeadIn(std::string_view Bytes, double& Length, int MaxItems) {
    Length = 0.0;
    std::vector<BassItem> items;
    float length = 0.0f;
    const bool ok = ReadBassLines(Bytes, MaxItems, [&](const BassLine& l) {
        // Lead-in beats are single precision, counted backward from the event's start.
        const float back = std::fabs(static_cast<float>(l.Beat));
        // A beat that is finite as a double can still be too large for single precision.
        if (!std::isfinite(back)) return false;
        if (items.empty()) length = back;
        const float at = length - back;
        if (!std::isfinite(at)) return false;
        items.push_back({l.Degree, static_cast<double>(at)});
        return true;
    });
    if (!ok) return std::nullopt;
    Length = static_cast<double>(length);
    return items;
}

BassPattern ReadBassPattern(std::optional<std::string_view> LeadIn, std::optional<std::string_view> Fill) {
    BassPattern p;
    if (LeadIn) {
        double length = 0.0;
        if (std::optional<std::vector<BassItem>> pre = ParseBassLeadIn(*LeadIn, length)) {
            p.Items = std::move(*pre);
            p.PreLastIndex = static_cast<std::int32_t>(p.Items.size()) - 1;
            p.PreStart = length;
        }
    }
    if (Fill) {
        // The fill gets only the places the lead-in left: after 5 lead-in items there is room for
        // 26, and a fill with 27 is dropped whole.
        const int room = kBassMaxItems - static_cast<int>(p.Items.size());
        if (std::optional<std::vector<BassItem>> fill = ParseBassFill(*Fill, room)) {
            // Moves the fill behind the lead-in: with a lead-in of 2 beats, a fill item at beat 1
            // lands on beat 3.
            const double shift = p.Items.empty() ? 0.0 : p.PreStart;
            for (BassItem item : *fill) {
                item.Beat += shift;
                p.Items.push_back(item);
            }
        }
    }
    return p;
}

BassLadder BuildBassLadder(std::int32_t KeyRoot, std::int32_t ChordNote) {
    // The second modulo brings negative values into 0 to 11: -1 becomes 11.
    const std::int32_t key = ((KeyRoot % 12) + 12) % 12;
    const std::int32_t chord = ((ChordNote % 12) + 12) % 12;
    BassLadder l;
    std::size_t step = 0;
    for (std::int32_t n = key + 12; n < kLadderTop;) {
        l.Rungs[static_cast<std::size_t>(l.RungCount++)] = static_cast<std::uint8_t>(n);
        const std::int32_t next = n + kSteps[step];
        // The search starts strictly above 28 and ends at the first root found, so a rung at 28 is
        // not taken even when it matches the chord.
        if (n > kLowNote && l.RootIndex == -1) {
            if (n % 12 == chord) {
                l.RootIndex = l.RungCount - 1;
            } else {
                std::int32_t r = n / 12 * 12 + chord;
                if (r < n) r += 12;
                // For key 0 and chord 5 the rungs pass 31, 33, 36 and 38 without reaching the next
                // root, 41. At 40 the next rung is 43, so 41 goes in between as rung 13 and the
                // rungs stay in ascending order.
                if (next > r) {
                    // The scale lacks the chord root: it gets a rung of its own.
                    l.Rungs[static_cast<std::size_t>(l.RungCount)] = static_cast<std::uint8_t>(r);
                    l.RootIndex = l.RungCount++;
                }
            }
        }
        step = (step + 1) % kSteps.size();
        n = next;
    }
    return l;
}

std::optional<std::int32_t> BassDegreeNote(const BassLadder& Ladder, std::int32_t Degree) {
    if (Ladder.RootIndex < 0) return std::nullopt;
    // Added in 64 bits so that an extreme degree cannot overflow before the range test.
    const std::int64_t rung = static_cast<std::int64_t>(Degree) + Ladder.RootIndex;
    if (rung < 0 || rung >= Ladder.RungCount) return std::nullopt;
    std::int32_t note = Ladder.Rungs[static_cast<std::size_t>(rung)];
    // Each shift happens once, so the result is not always within 28 to 39: rung 12 becomes 24 and
    // rung 59 becomes 47. In the key 0, chord 5 ladder, degree 0 is rung 41 and gives 29.
    if (note < kLowNote) note += 12;
    if (note >= 40) note -= 12;
    if (note < 0 || note > 127) return std::nullopt;
    return note;
}

}  // namespace mvr
