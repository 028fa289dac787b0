#pragma once
// The arranger's one conversion from song time to pixels. Beat B lies at
// x = (B - ViewStartBeat) x PixelsPerBeat, a length L spans L x PixelsPerBeat
// pixels, both taken to the nearest pixel (halves to even). Positions read from
// a damaged project may be no number or far too large for a pixel: they give no
// value, and whatever would be drawn or moved from them is left alone. Every
// value given lies within +-kMaxArrangerPixel, so the sum or difference of two
// of them still fits an int32.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/numeric/Rounding.h"

namespace mvr::arranger {

inline constexpr double kMaxArrangerPixel = 1073741824.0;  // 2^30

// A pixel value held within +-kMaxArrangerPixel; no number gives 0. For limits
// that must have a value even where a position gives none.
inline double BoundedPixels(double Pixels) {
    return std::isnan(Pixels) ? 0.0 : std::clamp(Pixels, -kMaxArrangerPixel, kMaxArrangerPixel);
}

// Pixels of a span of Beats at PixelsPerBeat; empty when not finite or beyond the limit.
inline std::optional<std::int32_t> BeatsToPixels(double Beats, std::int32_t PixelsPerBeat) {
    const double px = Beats * static_cast<double>(PixelsPerBeat);
    if (!std::isfinite(px)) return std::nullopt;
    const double r = RoundHalfEven(px);
    if (r > kMaxArrangerPixel || r < -kMaxArrangerPixel) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

// The x of beat Beat when ViewStartBeat is at the left edge; empty as above.
inline std::optional<std::int32_t> BeatToX(double Beat, std::int32_t ViewStartBeat, std::int32_t PixelsPerBeat) {
    return BeatsToPixels(Beat - static_cast<double>(ViewStartBeat), PixelsPerBeat);
}

// The whole beat nearest to Beat (halves to even); empty when not finite or
// beyond the int32 range. Bar drags place events by it.
inline std::optional<std::int32_t> WholeBeatOf(double Beat) { return RoundToLong(Beat); }

}  // namespace mvr::arranger
