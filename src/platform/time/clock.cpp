#include "platform/time/clock.h"

namespace Quillmoor::Platform {
namespace {
// A local value is converted; an unspecified one is read as UTC.
DateTime AsUtc(DateTime value) {
    if (value.Kind() == DateTimeKind::Local) return value.ToUniversalTime();
    return DateTime::SpecifyKind(value, DateTimeKind::Utc);
}
}  // namespace

SystemClock::SystemClock() : start_(std::chrono::steady_clock::now()) {}

DateTime SystemClock::UtcNow() const {
    return DateTime::UtcNow();
}

TimeSpan SystemClock::Elapsed() const {
    const auto since = std::chrono::steady_clock::now() - start_;
    return TimeSpan(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
}

SystemClock& SystemClock::Instance() {
    static SystemClock clock;
    return clock;
}

FakeClock::FakeClock() : FakeClock(DateTime(2024, 1, 1, DateTimeKind::Utc)) {}

FakeClock::FakeClock(DateTime utcStart) : utc_(AsUtc(utcStart)) {}

DateTime FakeClock::UtcNow() const {
    std::lock_guard lock(mutex_);
    return utc_;
}

TimeSpan FakeClock::Elapsed() const {
    std::lock_guard lock(mutex_);
    return elapsed_;
}

void FakeClock::Advance(TimeSpan span) {
    std::lock_guard lock(mutex_);
    utc_ += span;
    if (span > TimeSpan::Zero()) elapsed_ += span;  // monotonic: a negative step moves only the wall clock
}

void FakeClock::SetUtcNow(DateTime utc) {
    std::lock_guard lock(mutex_);
    utc_ = AsUtc(utc);
}

void FakeClock::AdvanceElapsed(TimeSpan span) {
    std::lock_guard lock(mutex_);
    if (span > TimeSpan::Zero()) elapsed_ += span;
}

namespace Clock {
namespace {
std::mutex g_mutex;
std::shared_ptr<IClock> g_clock;
}  // namespace

IClock& Current() {
    std::lock_guard lock(g_mutex);
    if (g_clock) return *g_clock;
    return SystemClock::Instance();
}

void SetCurrent(std::shared_ptr<IClock> clock) {
    std::lock_guard lock(g_mutex);
    g_clock = std::move(clock);
}

std::shared_ptr<FakeClock> InstallFake(DateTime utcStart) {
    auto fake = std::make_shared<FakeClock>(utcStart);
    SetCurrent(fake);
    return fake;
}

void ResetForTests() {
    SetCurrent(nullptr);
}

}  // namespace Clock
}  // namespace Quillmoor::Platform
