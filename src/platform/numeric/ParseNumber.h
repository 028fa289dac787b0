#pragma once
// Numbers in the program's texts (settings, typed positions, message arguments)
// always use "." as decimal point, whatever the user's locale: they are read
// here, never with the C library's locale-dependent conversions.

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace mvr {

// A text that is a decimal number as a whole: blanks around it allowed, an
// optional sign, digits with one ".", an optional exponent. nullopt for anything
// else, and for values that are not finite.
inline std::optional<double> ParseDecimal(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '+' || s.front() == '-')) return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
    }
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace mvr
