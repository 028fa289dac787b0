#pragma once
// What the generic parameter window shows of a plug-in, decided without a
// window: the texts of a parameter row, a slider's position for a value, the
// rows' places and the window's inner height, and which rows a refresh reaches.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vst/PluginHost.h"

namespace mvr {

// A 16-character text of a parameter's information (no terminator when full):
// cut at its first NUL, trimmed of blanks, as UTF-8.
std::string ParamInfoText(const char (&Text)[16]);
// The value text of a row: the display text, one blank and the unit.
std::string ParamValueText(const vst::ParamInfo& Info);
// The slider's value (0 .. 1000) for a parameter value (0.0 .. 1.0), to the nearest.
std::int32_t ParamSliderValue(float Value);

struct VSTGuiRowPlace {
    std::int32_t LabelTop = 0;   // both labels
    std::int32_t SliderTop = 0;
};

struct VSTGuiLayout {
    std::vector<VSTGuiRowPlace> Rows;
    std::int32_t InnerHeight = 0;  // the window's inner height
};

// Rows for Count parameters under a first label at FirstTop; ScaleY turns
// design pixels into screen pixels.
VSTGuiLayout LayoutVSTGuiRows(std::int32_t FirstTop, std::int32_t Count,
                              const std::function<std::int32_t(std::int32_t)>& ScaleY);

// The rows a refresh reaches: the rows built that are still parameters (a
// plug-in whose count grew has parameters without a row; the rows are not rebuilt).
std::int32_t RowsToRefresh(std::int32_t RowsBuilt, std::int32_t ParamCount);

}  // namespace mvr
