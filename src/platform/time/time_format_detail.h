#pragma once
// Pieces shared by the date and time-span formatters (not part of the public API).

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace Quillmoor::Platform::TimeFormatDetail {

inline void AppendPadded(std::string& out, int64_t value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
    out += buf;
}

// The first `run` digits (at most 7) of a seven-digit tick fraction; trimZeros drops trailing
// zeros, as the "F" specifier does.
inline std::string FractionDigits(int64_t fraction, std::size_t run, bool trimZeros) {
    const int n = static_cast<int>(run > 7 ? 7 : run);
    int64_t digits = fraction;
    for (int k = n; k < 7; ++k) digits /= 10;
    std::string part;
    AppendPadded(part, digits, n);
    if (trimZeros) {
        while (!part.empty() && part.back() == '0') part.pop_back();
    }
    return part;
}

// How many times format[i] repeats from i on.
inline std::size_t RunLength(std::string_view s, std::size_t i) {
    std::size_t n = 1;
    while (i + n < s.size() && s[i + n] == s[i]) ++n;
    return n;
}

// Reads a quoted literal starting at format[i] (the quote); returns the index after it.
inline std::size_t ReadQuoted(std::string_view format, std::size_t i, std::string& literal) {
    const char quote = format[i];
    std::size_t j = i + 1;
    while (j < format.size() && format[j] != quote) {
        if (format[j] == '\\' && j + 1 < format.size()) ++j;
        literal += format[j];
        ++j;
    }
    return j < format.size() ? j + 1 : j;
}

}  // namespace Quillmoor::Platform::TimeFormatDetail
