#pragma once
// "To the nearest integer" means halves to the even neighbour unless a rule says
// otherwise. Conversions to 32-bit integers saturate instead of overflowing.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace mvr {

inline double RoundHalfEven(double x) {
    // std::nearbyint follows the current rounding mode, which we never change
    // from round-to-nearest-even.
    return std::nearbyint(x);
}

inline std::int32_t ClampToLong(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

// Rounds half to even into a 32-bit integer; nullopt when out of range or not a number.
inline std::optional<std::int32_t> RoundToLong(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    const double r = RoundHalfEven(x);
    if (r > 2147483647.0 || r < -2147483648.0) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

// a * b / c in 64 bits, the quotient rounded to the nearest integer with halves
// away from zero; -1 for a zero divisor or a result outside 32 bits.
inline std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    std::int64_t q = p / c;
    const std::int64_t r = p % c;
    // Compare 2|r| with |c| to round halves away from zero.
    const std::int64_t twiceR = 2 * (r < 0 ? -r : r);
    const std::int64_t absC = c < 0 ? -static_cast<std::int64_t>(c) : c;
    if (twiceR >= absC) q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q > std::numeric_limits<std::int32_t>::max() || q < std::numeric_limits<std::int32_t>::min()) return -1;
    return static_cast<std::int32_t>(q);
}

}  // namespace mvr
