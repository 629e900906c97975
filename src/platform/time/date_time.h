#pragma once
// A calendar instant in 100 ns ticks since 0001-01-01 00:00 (proleptic Gregorian), with a kind
// that says whether the clock value is UTC, the machine's local time or unspecified.
// Formatting and parsing use the invariant culture (English month and day names).

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/time/time_span.h"

namespace Quillmoor::Platform {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };
enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class DateTime {
public:
    static constexpr int64_t MinTicks = 0;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;      // 9999-12-31 23:59:59.9999999
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01

    constexpr DateTime() = default;
    // Ticks outside [MinTicks, MaxTicks] are clamped.
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Components out of range throw std::out_of_range.
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    static DateTime UnixEpoch() { return DateTime(UnixEpochTicks, DateTimeKind::Utc); }
    // The system wall clock (not the injectable one: see IClock for that).
    static DateTime UtcNow();
    static DateTime Now();
    static DateTime Today();

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);
    // Like the constructor, but reports invalid components instead of throwing.
    static std::optional<DateTime> TryCreate(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int64_t fractionTicks = 0,
                                             DateTimeKind kind = DateTimeKind::Unspecified);

    int64_t Ticks() const { return ticks_; }
    DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerHour) % 24); }
    int Minute() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMinute) % 60); }
    int Second() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerSecond) % 60); }
    int Millisecond() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMillisecond) % 1000); }
    int DayOfYear() const;
    enum DayOfWeek DayOfWeek() const;
    DateTime Date() const;  // midnight of the same day, same kind
    TimeSpan TimeOfDay() const;

    // Same ticks, another kind.
    static DateTime SpecifyKind(DateTime value, DateTimeKind kind) { return DateTime(value.ticks_, kind); }
    // Local → UTC with the machine's zone; UTC stays; unspecified is taken as local (the usual rule).
    DateTime ToUniversalTime() const;
    // UTC → local; local stays; unspecified is taken as UTC.
    DateTime ToLocalTime() const;

    // Arithmetic keeps the kind and clamps at MinValue/MaxValue.
    DateTime Add(TimeSpan span) const;
    DateTime AddTicks(int64_t ticks) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    DateTime AddMonths(int months) const;  // day clamped to the target month's length
    DateTime AddYears(int years) const;
    DateTime operator+(TimeSpan span) const { return Add(span); }
    DateTime operator-(TimeSpan span) const { return Add(-span); }
    DateTime& operator+=(TimeSpan span) { return *this = Add(span); }
    DateTime& operator-=(TimeSpan span) { return *this = Add(-span); }
    TimeSpan operator-(DateTime other) const { return TimeSpan(ticks_ - other.ticks_); }

    // Comparisons look at ticks only, as the usual type does; kinds are not converted.
    bool operator==(const DateTime& o) const { return ticks_ == o.ticks_; }
    std::strong_ordering operator<=>(const DateTime& o) const { return ticks_ <=> o.ticks_; }

    // Unix time. "From" forms give UTC; "To" forms convert a local value to UTC first.
    static DateTime FromUnixTimeSeconds(int64_t seconds);
    static DateTime FromUnixTimeMilliseconds(int64_t milliseconds);
    int64_t ToUnixTimeSeconds() const;  // floors towards the past
    int64_t ToUnixTimeMilliseconds() const;

    // Round-trip form "yyyy-MM-ddTHH:mm:ss.fffffff" + "Z" (UTC), "+hh:mm" offset (local) or nothing.
    std::string ToIsoString() const;
    // ToString() is the invariant general form "MM/dd/yyyy HH:mm:ss".
    std::string ToString() const;
    // Custom or standard format strings of the usual kind: yyyy, yy, y, MMMM, MMM, MM, M, dddd, ddd,
    // dd, d, HH, H, hh, h, mm, m, ss, s, f..fffffff, F..FFFFFFF, tt, t, K, z, zz, zzz, ':' '/',
    // '...' and "..." literals, '\' and '%' escapes; one-letter standard forms o O r R s u d D t T
    // f F g G M m Y y.
    std::string ToString(std::string_view format) const;

    // ISO 8601 ("yyyy-MM-dd", "yyyy-MM-ddTHH:mm[:ss[.f…]]" with 'T' or ' ', any number of fraction
    // digits, then "Z", "+hh:mm", "+hhmm", "+hh" or nothing). "Z" gives a UTC value; an offset gives
    // the instant as a local value (the machine's zone); no zone gives `noZoneKind`.
    static std::optional<DateTime> TryParseIso(std::string_view text,
                                               DateTimeKind noZoneKind = DateTimeKind::Unspecified);
    // Same grammar, always answering the instant in UTC; a text without a zone is read as `noZoneKind`
    // (Utc: clock value taken as UTC; Local: converted with the machine's zone).
    static std::optional<DateTime> TryParseIsoToUtc(std::string_view text,
                                                    DateTimeKind noZoneKind = DateTimeKind::Utc);
    // Exact parse with one custom or standard format (same specifiers as ToString; names in English,
    // case-insensitive). A 'Z'/offset (K, z…) or "r"/"u" format gives UTC; otherwise Unspecified.
    static std::optional<DateTime> TryParseExact(std::string_view text, std::string_view format);

private:
    int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

// The machine's time zone as used by ToLocalTime/ToUniversalTime. Tests may pin a fixed offset.
namespace LocalTimeZone {
// Offset of local time from UTC at the given UTC instant.
TimeSpan UtcOffsetAtUtc(int64_t utcTicks);
// Offset for a local clock value (a skipped or repeated hour takes the standard-time reading).
TimeSpan UtcOffsetAtLocal(int64_t localTicks);
// Pins the offset (no daylight saving) until reset; nullopt goes back to the machine's zone.
void SetFixedOffsetForTests(std::optional<TimeSpan> offset);
}  // namespace LocalTimeZone

}  // namespace Quillmoor::Platform
