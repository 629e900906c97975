#include "profile/strings.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Quillmoor::Profile::Strings {

std::vector<std::pair<std::string_view, std::string_view>> AllConstants() {
    std::vector<std::pair<std::string_view, std::string_view>> all = {
#define QUILLMOOR_STRING_ENTRY(name) {#name, name},
        QUILLMOOR_STRINGS(QUILLMOOR_STRING_ENTRY)
#undef QUILLMOOR_STRING_ENTRY
    };
    all.emplace_back("MultiplayerScene", MultiplayerScene);
    all.emplace_back("BoardViewData", BoardViewData);
    all.emplace_back("TotalStarsEarned", TotalStarsEarned);
    return all;
}

namespace {

// The number with group separators and exactly `decimals` decimals (rounded half away from zero).
std::string NumberFormat(long double value, int decimals) {
    const long double scale = std::pow(10.0L, decimals);
    const long double scaled = std::roundl(value * scale);
    const long double whole = std::floor(scaled / scale);
    std::string digits;
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0Lf", whole);
        digits = buf;
    }
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    if (decimals <= 0) return grouped;
    long double fraction = scaled - whole * scale;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0*.0Lf", decimals, fraction);
    return grouped + "." + buf;
}

std::string SizeOfMagnitude(std::uint64_t magnitude, int decimals) {
    if (magnitude == 0) return NumberFormat(0, decimals) + " " + std::string(SizeSuffixes[0]);
    std::size_t m = 0;
    long double unit = 1;
    while (m + 1 < SizeSuffixes.size() && static_cast<long double>(magnitude) >= unit * 1024) {
        unit *= 1024;
        ++m;
    }
    long double size = static_cast<long double>(magnitude) / unit;
    const long double scale = std::pow(10.0L, decimals);
    if (std::roundl(size * scale) / scale >= 1000 && m + 1 < SizeSuffixes.size()) {
        ++m;
        size /= 1024;
    }
    return NumberFormat(size, decimals) + " " + std::string(SizeSuffixes[m]);
}

}  // namespace

std::string SizeSuffix(std::int64_t value, int decimalPlaces) {
    if (decimalPlaces < 0) throw std::out_of_range("decimalPlaces");
    if (value < 0) {
        // The magnitude is taken unsigned, so the smallest value has one too.
        const std::uint64_t magnitude = 0 - static_cast<std::uint64_t>(value);
        return "-" + SizeOfMagnitude(magnitude, 1);
    }
    return SizeOfMagnitude(static_cast<std::uint64_t>(value), decimalPlaces);
}

}  // namespace Quillmoor::Profile::Strings
