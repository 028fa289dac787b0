/*
 * Converts the top bar's raw control values into gains, label text, item indexes and message
 * arguments, keeping no state.
 */
#include "program/MainBarsLogic.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "program/MsgManager.h"

namespace mvr::mainbars {

// Two straight lines meet at 50: bar value 25 gives 0.75, 75 gives 2.0 and 100 gives 3.0.
double AmplificationGain(std::int32_t BarValue) {
    if (BarValue > 50) return 1.0 + (2.0 / 50.0) * (BarValue - 50);
    if (BarValue == 50) return 1.0;
    return 0.5 + (0.5 / 50.0) * BarValue;
}

std::string AmplificationLabel(double Gain) {
    // One decimal, whatever the locale.
    const auto tenths = static_cast<std::int64_t>(std::nearbyint(Gain * 10.0));
    // A gain of 1.04 rounds to 10 tenths and reads "Vol: 1.0".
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
    // Only the lowest bit counts: 0 inverts to 0xFF and sends 1, 1 inverts to 0xFE and sends 0.
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(~low) & 1);
}

bool ToolbarButtonActsWhileBusy(std::int32_t Index) { return Index >= 5 && Index <= 8; }

}  // namespace mvr::mainbars
