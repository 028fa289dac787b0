/*
 * Computes texts, slider positions and row geometry for the parameter window from plain values,
 * keeping no state between calls.
 */
#include "vst/VSTGuiLogic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/text/Encoding.h"

namespace mvr {

std::string ParamInfoText(const char (&Text)[16]) {
    // The length is bounded because a full field has no terminator.
    const std::size_t length = strnlen(Text, sizeof Text);
    std::string t(Text, length);
    const std::size_t first = t.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = t.find_last_not_of(' ');
    return text::Cp1252ToUtf8(t.substr(first, last - first + 1));
}

std::string ParamValueText(const vst::ParamInfo& Info) {
    return ParamInfoText(Info.display) + " " + ParamInfoText(Info.unit);
}

std::int32_t ParamSliderValue(float Value) {
    // For example, 0.2504 gives 250; values outside 0 to 1 are not clamped.
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(Value) * 1000.0));
}

VSTGuiLayout LayoutVSTGuiRows(std::int32_t FirstTop, std::int32_t Count,
                              const std::function<std::int32_t(std::int32_t)>& ScaleY) {
    VSTGuiLayout out;
    std::int32_t y = FirstTop;
    // With an unscaled ScaleY, FirstTop 10 and two rows, the tops are 11/26 and 43/58, and the
    // height is 74 + 8 = 82.
    for (std::int32_t i = 0; i < Count; ++i) {
        out.Rows.push_back({y + ScaleY(1), y + ScaleY(16)});
        y += ScaleY(32);
    }
    out.InnerHeight = y + 8;
    return out;
}

std::int32_t RowsToRefresh(std::int32_t RowsBuilt, std::int32_t ParamCount) {
    // A negative count gives 0.
    return std::max(0, std::min(RowsBuilt, ParamCount));
}

}  // namespace mvr
