#include "program/MainBarsLogic.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <string>

#include "program/MsgManager.h"

namespace mvr::mainbars {

namespace {

// The decimal number at the start of Text (after its blanks): sign, digits,
// a point and more digits; 0 when it starts with none.
double LeadingNumber(const std::string& Text) {
    std::size_t i = 0;
    while (i < Text.size() && std::isspace(static_cast<unsigned char>(Text[i]))) ++i;
    double sign = 1.0;
    if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) sign = Text[i++] == '-' ? -1.0 : 1.0;
    const std::size_t start = i;
    bool digits = false;
    bool wholeAboveZero = false;
    while (i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i]))) {
        wholeAboveZero = wholeAboveZero || Text[i] != '0';
        ++i, digits = true;
    }
    if (i < Text.size() && Text[i] == '.') {
        ++i;
        while (i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i]))) ++i, digits = true;
    }
    if (!digits) return 0.0;
    // Read without the locale; beyond a double's range the number is as large as
    // can be (or as small: then 0).
    double value = 0.0;
    const auto [end, error] = std::from_chars(Text.data() + start, Text.data() + i, value);
    (void)end;
    if (error == std::errc::result_out_of_range) value = wholeAboveZero ? HUGE_VAL : 0.0;
    return sign * value;
}

}  // namespace

std::int32_t TempoFromText(const std::string& Text) {
    const double value = std::nearbyint(LeadingNumber(Text));
    return static_cast<std::int32_t>(std::clamp(value, 30.0, 250.0));
}

double AmplificationGain(std::int32_t BarValue) {
    if (BarValue > 50) return 1.0 + (2.0 / 50.0) * (BarValue - 50);
    if (BarValue == 50) return 1.0;
    return 0.5 + (0.5 / 50.0) * BarValue;
}

std::string AmplificationLabel(double Gain) {
    // One decimal, whatever the locale.
    const auto tenths = static_cast<std::int64_t>(std::nearbyint(Gain * 10.0));
    return "Vol: " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::int32_t RecSpeedItem(std::int32_t Value) {
    const auto it = std::find(kRecSpeeds.begin(), kRecSpeeds.end(), Value);
    return it == kRecSpeeds.end() ? -1 : static_cast<std::int32_t>(it - kRecSpeeds.begin());
}

std::int32_t RecSpeedAfterRelease(std::int32_t Value) { return Value < 20 ? 20 : Value; }

std::int32_t RecordOptionMessage(std::int32_t Index) {
    switch (Index) {
        case 0: return Msg_SetMetronome;
        case 1: return Msg_SetOverwriteRecord;
        case 2: return Msg_SetShowPianoLayout;
        case 3: return Msg_SetScrollEditor;
        default: return 0;
    }
}

std::int16_t RecordOptionValue(std::int32_t BoxValue) {
    const auto low = static_cast<std::uint8_t>(BoxValue & 0xFF);
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(~low) & 1);
}

bool ToolbarButtonActsWhileBusy(std::int32_t Index) { return Index >= 5 && Index <= 8; }

}  // namespace mvr::mainbars
