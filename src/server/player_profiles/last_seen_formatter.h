#pragma once
// The "last seen" text of a public profile, relative to the game clock.

#include <cstdint>
#include <string>

#include "platform/time/date_time.h"

namespace Quillmoor::Server {

class LastSeenFormatter {
public:
    static std::string FormatUnixSeconds(std::int64_t unixSeconds);
    static std::string FormatDateTime(Platform::DateTime utc);
};

}  // namespace Quillmoor::Server
