#include "platform/time/date_time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <stdexcept>

namespace Quillmoor::Platform {
namespace {

constexpr int DaysPer400Years = 146097;
constexpr int DaysPer100Years = 36524;
constexpr int DaysPer4Years = 1461;
constexpr int DaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int DaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

int64_t Clamp(int64_t ticks) {
    if (ticks < DateTime::MinTicks) return DateTime::MinTicks;
    if (ticks > DateTime::MaxTicks) return DateTime::MaxTicks;
    return ticks;
}

// Adds without overflow, clamping to the DateTime range.
int64_t ClampedAdd(int64_t a, int64_t b) {
    int64_t sum;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? DateTime::MaxTicks : DateTime::MinTicks;
    return Clamp(sum);
}

int64_t DaysFromCivil(int year, int month, int day) {
    const int* table = DateTime::IsLeapYear(year) ? DaysToMonth366 : DaysToMonth365;
    const int y = year - 1;
    return static_cast<int64_t>(y) * 365 + y / 4 - y / 100 + y / 400 + table[month - 1] + day - 1;
}

struct Civil {
    int year, month, day, dayOfYear;
};

Civil CivilFromTicks(int64_t ticks) {
    int n = static_cast<int>(ticks / TimeSpan::TicksPerDay);
    const int y400 = n / DaysPer400Years;
    n -= y400 * DaysPer400Years;
    int y100 = n / DaysPer100Years;
    if (y100 == 4) y100 = 3;
    n -= y100 * DaysPer100Years;
    const int y4 = n / DaysPer4Years;
    n -= y4 * DaysPer4Years;
    int y1 = n / 365;
    if (y1 == 4) y1 = 3;
    n -= y1 * 365;
    Civil c{};
    c.year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
    c.dayOfYear = n + 1;
    const bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
    const int* table = leap ? DaysToMonth366 : DaysToMonth365;
    int m = (n >> 5) + 1;
    while (n >= table[m]) ++m;
    c.month = m;
    c.day = n - table[m - 1] + 1;
    return c;
}

std::atomic<bool> g_fixedSet{false};
std::atomic<int64_t> g_fixedTicks{0};

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

namespace LocalTimeZone {

TimeSpan UtcOffsetAtUtc(int64_t utcTicks) {
    if (g_fixedSet.load()) return TimeSpan(g_fixedTicks.load());
    tzset();  // cheap when TZ is unchanged; localtime_r alone would never notice a change
    const time_t seconds =
        static_cast<time_t>(FloorDiv(utcTicks - DateTime::UnixEpochTicks, TimeSpan::TicksPerSecond));
    std::tm tm{};
    if (!localtime_r(&seconds, &tm)) return TimeSpan::Zero();
    return TimeSpan(static_cast<int64_t>(tm.tm_gmtoff) * TimeSpan::TicksPerSecond);
}

TimeSpan UtcOffsetAtLocal(int64_t localTicks) {
    if (g_fixedSet.load()) return TimeSpan(g_fixedTicks.load());
    // Zone transitions are far apart, so the offsets a day either side are the only candidates.
    const TimeSpan before = UtcOffsetAtUtc(localTicks - TimeSpan::TicksPerDay);
    const TimeSpan after = UtcOffsetAtUtc(localTicks + TimeSpan::TicksPerDay);
    if (before == after) return before;
    const bool beforeFits = UtcOffsetAtUtc(localTicks - before.Ticks()) == before;
    const bool afterFits = UtcOffsetAtUtc(localTicks - after.Ticks()) == after;
    if (beforeFits && !afterFits) return before;
    if (afterFits && !beforeFits) return after;
    // Repeated hour or skipped hour: standard time, the smaller offset.
    return before < after ? before : after;
}

void SetFixedOffsetForTests(std::optional<TimeSpan> offset) {
    if (offset) g_fixedTicks.store(offset->Ticks());
    g_fixedSet.store(offset.has_value());
}

}  // namespace LocalTimeZone

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : ticks_(Clamp(ticks)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : DateTime(year, month, day, 0, 0, 0, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind) {
    if (millisecond < 0 || millisecond > 999) throw std::out_of_range("DateTime: millisecond out of range");
    auto value = TryCreate(year, month, day, hour, minute, second,
                           int64_t{millisecond} * TimeSpan::TicksPerMillisecond, kind);
    if (!value) throw std::out_of_range("DateTime: component out of range");
    *this = *value;
}

std::optional<DateTime> DateTime::TryCreate(int year, int month, int day, int hour, int minute, int second,
                                            int64_t fractionTicks, DateTimeKind kind) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (fractionTicks < 0 || fractionTicks >= TimeSpan::TicksPerSecond) return std::nullopt;
    const int64_t ticks = DaysFromCivil(year, month, day) * TimeSpan::TicksPerDay +
                          hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
                          second * TimeSpan::TicksPerSecond + fractionTicks;
    return DateTime(ticks, kind);
}

DateTime DateTime::UtcNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    return DateTime(UnixEpochTicks + ticks, DateTimeKind::Utc);
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}
DateTime DateTime::Today() {
    return Now().Date();
}

bool DateTime::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) throw std::out_of_range("DateTime: month out of range");
    const int* table = IsLeapYear(year) ? DaysToMonth366 : DaysToMonth365;
    return table[month] - table[month - 1];
}

int DateTime::Year() const {
    return CivilFromTicks(ticks_).year;
}
int DateTime::Month() const {
    return CivilFromTicks(ticks_).month;
}
int DateTime::Day() const {
    return CivilFromTicks(ticks_).day;
}
int DateTime::DayOfYear() const {
    return CivilFromTicks(ticks_).dayOfYear;
}

enum DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<enum DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const {
    return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_);
}
TimeSpan DateTime::TimeOfDay() const {
    return TimeSpan(ticks_ % TimeSpan::TicksPerDay);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    const TimeSpan offset = LocalTimeZone::UtcOffsetAtLocal(ticks_);
    return DateTime(ClampedAdd(ticks_, -offset.Ticks()), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    const TimeSpan offset = LocalTimeZone::UtcOffsetAtUtc(ticks_);
    return DateTime(ClampedAdd(ticks_, offset.Ticks()), DateTimeKind::Local);
}

DateTime DateTime::Add(TimeSpan span) const {
    return DateTime(ClampedAdd(ticks_, span.Ticks()), kind_);
}
DateTime DateTime::AddTicks(int64_t ticks) const {
    return DateTime(ClampedAdd(ticks_, ticks), kind_);
}
DateTime DateTime::AddMilliseconds(double value) const {
    return Add(TimeSpan::FromMilliseconds(value));
}
DateTime DateTime::AddSeconds(double value) const {
    return Add(TimeSpan::FromSeconds(value));
}
DateTime DateTime::AddMinutes(double value) const {
    return Add(TimeSpan::FromMinutes(value));
}
DateTime DateTime::AddHours(double value) const {
    return Add(TimeSpan::FromHours(value));
}
DateTime DateTime::AddDays(double value) const {
    return Add(TimeSpan::FromDays(value));
}

DateTime DateTime::AddMonths(int months) const {
    const Civil c = CivilFromTicks(ticks_);
    int64_t total = static_cast<int64_t>(c.year) * 12 + (c.month - 1) + months;
    if (total < 12) return DateTime(MinTicks, kind_);
    if (total > 9999LL * 12 + 11) return DateTime(MaxTicks, kind_);
    const int year = static_cast<int>(total / 12);
    const int month = static_cast<int>(total % 12) + 1;
    const int day = std::min(c.day, DaysInMonth(year, month));
    return DateTime(DaysFromCivil(year, month, day) * TimeSpan::TicksPerDay + ticks_ % TimeSpan::TicksPerDay,
                    kind_);
}

DateTime DateTime::AddYears(int years) const {
    if (years > 10000 || years < -10000) return DateTime(years > 0 ? MaxTicks : MinTicks, kind_);
    return AddMonths(years * 12);
}

DateTime DateTime::FromUnixTimeSeconds(int64_t seconds) {
    constexpr int64_t maxSeconds = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerSecond;
    constexpr int64_t minSeconds = -UnixEpochTicks / TimeSpan::TicksPerSecond;
    if (seconds > maxSeconds) return DateTime(MaxTicks, DateTimeKind::Utc);
    if (seconds < minSeconds) return DateTime(MinTicks, DateTimeKind::Utc);
    return DateTime(UnixEpochTicks + seconds * TimeSpan::TicksPerSecond, DateTimeKind::Utc);
}

DateTime DateTime::FromUnixTimeMilliseconds(int64_t milliseconds) {
    constexpr int64_t maxMs = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerMillisecond;
    constexpr int64_t minMs = -UnixEpochTicks / TimeSpan::TicksPerMillisecond;
    if (milliseconds > maxMs) return DateTime(MaxTicks, DateTimeKind::Utc);
    if (milliseconds < minMs) return DateTime(MinTicks, DateTimeKind::Utc);
    return DateTime(UnixEpochTicks + milliseconds * TimeSpan::TicksPerMillisecond, DateTimeKind::Utc);
}

int64_t DateTime::ToUnixTimeSeconds() const {
    const DateTime utc = kind_ == DateTimeKind::Local ? ToUniversalTime() : *this;
    return FloorDiv(utc.ticks_ - UnixEpochTicks, TimeSpan::TicksPerSecond);
}

int64_t DateTime::ToUnixTimeMilliseconds() const {
    const DateTime utc = kind_ == DateTimeKind::Local ? ToUniversalTime() : *this;
    return FloorDiv(utc.ticks_ - UnixEpochTicks, TimeSpan::TicksPerMillisecond);
}

}  // namespace Quillmoor::Platform
