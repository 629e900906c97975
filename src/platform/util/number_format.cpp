/*
 * Turns a number into UI text in two steps: first a sign and a whole 64-bit magnitude, then the
 * layout the pattern asks for. Doubles pass through RoundMagnitude, while unsigned integers go
 * straight to Format.
 */
#include "platform/util/number_format.h"

#include <cmath>

namespace Quillmoor::Platform {

namespace {

std::string Digits(std::uint64_t v) { return std::to_string(v); }

std::string Grouped(std::uint64_t v) {
    const std::string digits = Digits(v);
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes wherever the digits left are a multiple of three: "1234567" gets one with 6
        // left and one with 3 left, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Rounds half away from zero; returns the magnitude and whether the value is negative.
std::uint64_t RoundMagnitude(double value, bool& negative) {
    negative = false;
    if (!std::isfinite(value)) return 0;
    const double r = std::round(value);
    // Leaves before the sign is set, so -0.4 prints as "0" and not "-0".
    if (r == 0) return 0;
    negative = r < 0;
    const double m = std::fabs(r);
    // As a double this literal is 2^64, which no uint64_t holds; converting such a value is
    // undefined, so it saturates.
    if (m >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(m);
}

std::string Format(bool negative, std::uint64_t magnitude, std::string_view pattern) {
    const std::string sign = negative ? "-" : "";
    if (pattern == "0%") return sign + Digits(magnitude) + "%";
    if (pattern == "##,###") return magnitude == 0 ? std::string() : sign + Grouped(magnitude);
    if (pattern == "####") return magnitude == 0 ? std::string() : sign + Digits(magnitude);
    return sign + Digits(magnitude);
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern) {
    // Scaled before rounding: 0.125 becomes 12.5, then "13%".
    if (pattern == "0%") value *= 100.0;
    bool negative = false;
    const std::uint64_t magnitude = RoundMagnitude(value, negative);
    return Format(negative, magnitude, pattern);
}

std::string FormatNumber(std::uint64_t value, std::string_view pattern) {
    if (pattern == "0%") {
        // value * 100 would overflow above UINT64_MAX / 100: print the digits and append "00".
        if (value == 0) return "0%";
        return Digits(value) + "00%";
    }
    return Format(false, value, pattern);
}

}  // namespace Quillmoor::Platform
