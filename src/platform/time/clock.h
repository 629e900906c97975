#pragma once
// The injectable clock: wall time in UTC and a monotonic elapsed time that the device's date
// settings cannot move. Game code asks Clock::Current(); tests install a FakeClock.

#include <chrono>
#include <memory>
#include <mutex>

#include "platform/time/date_time.h"
#include "platform/time/time_span.h"

namespace Quillmoor::Platform {

class IClock {
public:
    virtual ~IClock() = default;
    virtual DateTime UtcNow() const = 0;
    // Monotonic time since the clock was made; never goes back.
    virtual TimeSpan Elapsed() const = 0;
    DateTime LocalNow() const { return UtcNow().ToLocalTime(); }
};

class SystemClock final : public IClock {
public:
    SystemClock();
    DateTime UtcNow() const override;
    TimeSpan Elapsed() const override;
    static SystemClock& Instance();

private:
    std::chrono::steady_clock::time_point start_;
};

// A clock that moves only when told. Thread-safe.
class FakeClock final : public IClock {
public:
    // Starts at 2024-01-01 00:00 UTC with zero elapsed time unless given a start.
    FakeClock();
    explicit FakeClock(DateTime utcStart);
    DateTime UtcNow() const override;
    TimeSpan Elapsed() const override;

    // Moves wall time and elapsed time together (a negative step moves only the wall time).
    void Advance(TimeSpan span);
    void AdvanceSeconds(double seconds) { Advance(TimeSpan::FromSeconds(seconds)); }
    // Sets the wall clock only, as when the player changes the device's date (elapsed stays).
    void SetUtcNow(DateTime utc);
    // Moves the monotonic time only, as when the device sleeps with the wall clock unread.
    void AdvanceElapsed(TimeSpan span);

private:
    mutable std::mutex mutex_;
    DateTime utc_;
    TimeSpan elapsed_;
};

// The process-wide clock. Defaults to the system clock.
namespace Clock {
IClock& Current();
// Installs a clock (nullptr restores the system clock). Not meant to be swapped while others read.
void SetCurrent(std::shared_ptr<IClock> clock);
// Convenience for tests: installs and returns a new FakeClock.
std::shared_ptr<FakeClock> InstallFake(DateTime utcStart = DateTime(2024, 1, 1, DateTimeKind::Utc));
// The reset point: back to the system clock.
void ResetForTests();
}  // namespace Clock

}  // namespace Quillmoor::Platform
