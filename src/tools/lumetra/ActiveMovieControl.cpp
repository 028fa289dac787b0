/*
 * Holds the arithmetic of video playback apart from any player: rounding the duration, deciding on
 * a restart and fitting the picture into its holder. The functions keep no state.
 */
#include "tools/lumetra/ActiveMovieControl.h"

#include "platform/numeric/Rounding.h"

namespace mvr::lumetra {
namespace {

int Whole(double x) { return static_cast<int>(RoundHalfEven(x)); }

}  // namespace

double MediaDurationOf(double seconds) { return RoundHalfEven(seconds * 100) / 100; }

bool PlayStartsOver(double position, double startPos, double duration) {
    // Whole seconds are compared: with a duration of 12.4, a position of 11.6 also rounds to 12
    // and starts over.
    const double at = RoundHalfEven(position);
    return at < RoundHalfEven(startPos) || at == RoundHalfEven(duration);
}

std::optional<VideoRect> FitVideoRect(int holderWidth, int holderHeight, int nativeWidth, int nativeHeight) {
    if (nativeWidth <= 0 || nativeHeight <= 0 || holderWidth <= 0 || holderHeight <= 0) return std::nullopt;
    const double w = holderWidth;
    const double h = holderHeight;
    VideoRect r;
    if (holderWidth >= nativeWidth && holderHeight >= nativeHeight) {
        r.width = nativeWidth;
        r.height = nativeHeight;
    } else {
        const double ratio = static_cast<double>(nativeWidth) / nativeHeight;
        // A holder wider than the picture's ratio limits the height, otherwise the width: 1280x720
        // in 640x480 gives 640x360 at top 60.
        if (w / h >= ratio) {
            r.width = Whole(h * ratio);
            r.height = holderHeight;
        } else {
            r.width = holderWidth;
            r.height = Whole(w / ratio);
        }
    }
    r.top = Whole((h - r.height) / 2);
    r.left = Whole((w - r.width) / 2);
    return r;
}

}  // namespace mvr::lumetra
