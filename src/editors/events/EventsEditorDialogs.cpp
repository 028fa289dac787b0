/*
 * Converts between beats or numbers and the text of the events editor's small dialogs, reporting a
 * refused entry as an empty optional that the caller must test, and holds the remembered choices
 * in one static object.
 */
#include "editors/events/EventsEditorDialogs.h"

#include "base/TextRoutines.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"

namespace mvr {

TimePropertiesChoices& LastTimePropertiesChoices() {
    static TimePropertiesChoices choices;
    return choices;
}

std::string TimeStartText(double StartBeats) { return BeatsToBarBeatText(StartBeats, 2); }

std::string TimeLengthText(double LengthBeats) {
    // A decimal comma from the formatting is turned into a point.
    return ReplaceAll(FormatDecimals(LengthBeats, 1, 4), ",", ".");
}

std::optional<double> ReadTimeValue(const std::string& Text, std::int32_t PropertyI, std::int32_t AddMode) {
    const bool length = PropertyI == kTimePropertyLength;
    bool valid = false;
    // A start that is added is a distance, read as a length.
    const double value = BarBeatLengthTextToBeats(Text, valid, length || AddMode != 0);
    if (!valid) return std::nullopt;
    if (AddMode == 0) {
        if (!length && value < 0.0) return std::nullopt;
        if (length && value < 0.01) return std::nullopt;
    }
    return value;
}

std::string InvalidTimeValueMessage(const std::string& Text) { return "Invalid value: " + Text; }

std::optional<std::int32_t> VolumeFromText(const std::string& Text) {
    const double number = LeadingNumber(text::TrimBlanks(Text));
    // The range is tested after rounding, so "127.4" gives 127 and is accepted while "128" is
    // refused.
    const std::optional<std::int32_t> volume = RoundToLong(number);
    if (!volume || *volume < 0 || *volume > 127) return std::nullopt;
    return volume;
}

}  // namespace mvr
