#include "online/online_statics.h"

#include "online/online_match3_timings.h"

namespace Quillmoor::Online {

OnlineMatch3Timings& OnlineMatch3Timings::Active() {
    static OnlineMatch3Timings timings;
    return timings;
}

void ResetOnlineStatics() { OnlineMatch3Timings::Active() = OnlineMatch3Timings{}; }

}  // namespace Quillmoor::Online
