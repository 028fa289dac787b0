/*
 * Parses riff text into note-on and note-off items. Each line is trimmed, lower-cased and split at
 * its colon; the left part becomes the beat, the right part the kind, sound and semitone count.
 * Lines of another shape are passed over, but a two-part line that cannot be read empties the
 * whole result, so a riff is not played in part.
 */
#include "musiccreator/engine/RiffFile.h"

#include <cmath>
#include <optional>
#include <string>

#include "base/TextRoutines.h"
#include "platform/numeric/ParseNumber.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"

namespace mvr {
namespace {

bool Contains(const std::string& text, char c) { return text.find(c) != std::string::npos; }

// One usable line's item, from the parts before and after its colon; nothing
// when the line cannot be read.
std::optional<RiffItem> ReadItem(const std::string& beatText, std::string rest) {
    RiffItem item;
    const std::optional<double> beat = ParseDecimal(text::TrimBlanks(beatText));
    if (!beat) return std::nullopt;
    item.Beat = *beat;
    // Any text without "on" counts as a note-off, whether or not it says "off". The words are cut
    // out so that only the number remains: "7 on m" becomes "7". When both letters are present,
    // "m" wins over "h".
    if (rest.find("on") != std::string::npos) {
        rest = ReplaceAll(std::move(rest), "on", "");
        item.Kind = kRiffNoteOn;
        if (Contains(rest, 'm')) {
            rest = ReplaceAll(std::move(rest), "m", "");
            item.Sound = RiffSound::Muted;
        } else if (Contains(rest, 'h')) {
            rest = ReplaceAll(std::move(rest), "h", "");
            item.Sound = RiffSound::Harmonics;
        }
    } else {
        rest = ReplaceAll(std::move(rest), "off", "");
        item.Kind = kRiffNoteOff;
    }
    const double semitones = RoundHalfEven(LeadingNumber(text::TrimBlanks(rest)));
    // Tested before the cast, because a value outside a byte's range, or NaN, must not reach it.
    if (!(semitones >= 0.0 && semitones <= 255.0)) return std::nullopt;
    item.Semitones = static_cast<std::uint8_t>(semitones);
    return item;
}

}  // namespace

std::vector<RiffItem> ParseRiff(std::string_view Bytes) {
    std::vector<RiffItem> items;
    for (const std::string& raw : SplitLines(text::FromStoredText(Bytes))) {
        const std::string line = text::ToLower(text::TrimBlanks(raw));
        if (line.empty()) continue;
        const std::vector<std::string> parts = SplitText(line, ':');
        if (parts.size() != 2) continue;
        // Counts accepted items only, so skipped lines do not use up the limit.
        if (items.size() == static_cast<std::size_t>(kRiffMaxItems)) return {};
        const std::optional<RiffItem> item = ReadItem(parts[0], parts[1]);
        if (!item) return {};
        items.push_back(*item);
    }
    return items;
}

}  // namespace mvr
