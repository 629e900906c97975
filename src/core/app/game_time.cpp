#include "core/app/game_time.h"

#include "platform/time/clock.h"

namespace Quillmoor::Timers {

Platform::DateTime GameTime::Now() { return Platform::Clock::Current().UtcNow(); }

std::int64_t GameTime::ElapsedTime() { return 0; }

}  // namespace Quillmoor::Timers
