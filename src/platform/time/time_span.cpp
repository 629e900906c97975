#include "platform/time/time_span.h"
#include "platform/time/time_format_detail.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace Quillmoor::Platform {
namespace {

TimeSpan FromUnits(double value, double ticksPerUnit) {
    if (std::isnan(value)) return TimeSpan::Zero();
    const double ticks = std::round(value * ticksPerUnit);
    if (ticks >= 9.2233720368547758e18) return TimeSpan::MaxValue();
    if (ticks <= -9.2233720368547758e18) return TimeSpan::MinValue();
    return TimeSpan(static_cast<int64_t>(ticks));
}

using TimeFormatDetail::AppendPadded;

// Magnitude as unsigned so MinValue does not overflow.
uint64_t Magnitude(int64_t ticks) {
    return ticks < 0 ? static_cast<uint64_t>(-(ticks + 1)) + 1 : static_cast<uint64_t>(ticks);
}

}  // namespace

TimeSpan TimeSpan::FromMilliseconds(double value) {
    return FromUnits(value, TicksPerMillisecond);
}
TimeSpan TimeSpan::FromSeconds(double value) {
    return FromUnits(value, TicksPerSecond);
}
TimeSpan TimeSpan::FromMinutes(double value) {
    return FromUnits(value, TicksPerMinute);
}
TimeSpan TimeSpan::FromHours(double value) {
    return FromUnits(value, TicksPerHour);
}
TimeSpan TimeSpan::FromDays(double value) {
    return FromUnits(value, TicksPerDay);
}

TimeSpan TimeSpan::Duration() const {
    if (ticks_ == INT64_MIN) return MaxValue();
    return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_);
}

std::string TimeSpan::ToString() const {
    const uint64_t mag = Magnitude(ticks_);
    const uint64_t days = mag / TicksPerDay;
    const uint64_t rest = mag % TicksPerDay;
    std::string out;
    if (ticks_ < 0) out += '-';
    if (days > 0) {
        out += std::to_string(days);
        out += '.';
    }
    AppendPadded(out, static_cast<int64_t>(rest / TicksPerHour), 2);
    out += ':';
    AppendPadded(out, static_cast<int64_t>((rest / TicksPerMinute) % 60), 2);
    out += ':';
    AppendPadded(out, static_cast<int64_t>((rest / TicksPerSecond) % 60), 2);
    if (const uint64_t frac = rest % TicksPerSecond; frac != 0) {
        out += '.';
        AppendPadded(out, static_cast<int64_t>(frac), 7);
    }
    return out;
}

std::string TimeSpan::ToString(std::string_view format) const {
    const uint64_t mag = Magnitude(ticks_);
    const uint64_t days = mag / TicksPerDay;
    const int hours = static_cast<int>((mag / TicksPerHour) % 24);
    const int minutes = static_cast<int>((mag / TicksPerMinute) % 60);
    const int seconds = static_cast<int>((mag / TicksPerSecond) % 60);
    const int64_t fraction = static_cast<int64_t>(mag % TicksPerSecond);

    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const size_t run = TimeFormatDetail::RunLength(format, i);
        switch (c) {
            case 'd':
                AppendPadded(out, static_cast<int64_t>(days), static_cast<int>(run > 8 ? 8 : run));
                break;
            case 'h':
                AppendPadded(out, hours, run >= 2 ? 2 : 1);
                break;
            case 'm':
                AppendPadded(out, minutes, run >= 2 ? 2 : 1);
                break;
            case 's':
                AppendPadded(out, seconds, run >= 2 ? 2 : 1);
                break;
            case 'f':
            case 'F': {
                out += TimeFormatDetail::FractionDigits(fraction, run, c == 'F');
                break;
            }
            case '\'':
            case '"': {
                std::string literal;
                i = TimeFormatDetail::ReadQuoted(format, i, literal);
                out += literal;
                continue;
            }
            case '\\':
                if (i + 1 < format.size()) out += format[i + 1];
                i += 2;
                continue;
            case '%':
                ++i;
                continue;
            default:
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}

std::optional<TimeSpan> TimeSpan::TryParse(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    size_t pos = 0;
    auto number = [&](int maxDigits, int64_t& value) -> int {
        int n = 0;
        value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && n < maxDigits) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++n;
        }
        return n;
    };
    int64_t first = 0;
    if (number(8, first) == 0) return std::nullopt;
    int64_t days = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
    if (pos == text.size()) {
        days = first;
    } else {
        if (text[pos] == '.') {
            days = first;
            ++pos;
            if (number(2, hours) == 0) return std::nullopt;
        } else {
            hours = first;
        }
        if (pos >= text.size() || text[pos] != ':') return std::nullopt;
        ++pos;
        if (number(2, minutes) != 2) return std::nullopt;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (number(2, seconds) != 2) return std::nullopt;
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                const int n = number(7, fraction);
                if (n == 0) return std::nullopt;
                for (int k = n; k < 7; ++k) fraction *= 10;
            }
        }
        if (pos != text.size()) return std::nullopt;
        if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
    }
    // In unsigned arithmetic so that the magnitude of MinValue still fits.
    const unsigned __int128 magnitude = static_cast<unsigned __int128>(days) * TicksPerDay +
                                        hours * TicksPerHour + minutes * TicksPerMinute +
                                        seconds * TicksPerSecond + fraction;
    const unsigned __int128 limit = static_cast<unsigned __int128>(INT64_MAX) + (negative ? 1 : 0);
    if (magnitude > limit) return std::nullopt;
    if (negative) return TimeSpan(static_cast<int64_t>(0 - static_cast<uint64_t>(magnitude)));
    return TimeSpan(static_cast<int64_t>(magnitude));
}

}  // namespace Quillmoor::Platform
