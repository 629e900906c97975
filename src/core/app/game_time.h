#pragma once
// The game clock: the one UTC "now" of every timed rule. It reads the platform's injectable
// clock, so tests move time by installing a fake clock.

#include "platform/time/date_time.h"

#include <cstdint>

namespace Quillmoor::Timers {

class GameTime {
public:
    // The device's current time in UTC.
    static Platform::DateTime Now();
    // Milliseconds since the device booted on Android; 0 on other platforms.
    static std::int64_t ElapsedTime();
};

}  // namespace Quillmoor::Timers
