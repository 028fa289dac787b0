#pragma once
// What the events editor's two small dialogs compute, without their windows:
// the texts "Time Properties" shows for a start and a length, the reading of the
// value typed there (and whether it is refused), the choices kept for its next
// opening, and the reading of the number typed into "Volume".

#include <cstdint>
#include <optional>
#include <string>

namespace mvr {

// "Time Properties": what is applied, as its option buttons number it.
enum TimeProperty : std::int32_t { kTimePropertyStart = 0, kTimePropertyLength = 1 };

// The choices of the last closing of "Time Properties", kept for the run (not saved):
// the "Add/Subtract" box (0 or 1) and the option (start 0, length 1).
struct TimePropertiesChoices {
    std::int32_t LastTimeAddMode = 0;
    std::int32_t LastTimeProperty = kTimePropertyStart;
};
TimePropertiesChoices& LastTimePropertiesChoices();

// A start in beats as "bar:beat" with two extra decimals (9.5 beats: "3:2.5").
std::string TimeStartText(double StartBeats);
// A length in beats with one to four decimals and "." as decimal point (4: "4.0").
std::string TimeLengthText(double LengthBeats);

// The value of the text of the box being applied, in beats; nullopt when it is
// refused: unreadable, a start set absolutely below 0, or a length set absolutely
// below 0.01. With AddMode any readable value counts, negative ones too. A start
// is read as a length when added.
std::optional<double> ReadTimeValue(const std::string& Text, std::int32_t PropertyI, std::int32_t AddMode);
// The warning shown for a refused text.
std::string InvalidTimeValueMessage(const std::string& Text);

// "Volume": the position a typed text moves the slider to (its leading number,
// rounded halves to even, 0 without one); nullopt outside 0..127.
std::optional<std::int32_t> VolumeFromText(const std::string& Text);

}  // namespace mvr
