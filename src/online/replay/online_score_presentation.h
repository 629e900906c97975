#pragma once
// OnlineScorePresentation: spreads a turn's score gain over the operations that clear cells, so
// the mover's score counts up with the replay; the last step always lands on the server's number.

#include <cstdint>
#include <vector>

#include "online/online_json.h"

namespace Quillmoor::Online {

class OnlineScorePresentation {
public:
    // One entry per operation: 0 where the operation shows no score, else the cumulative gain
    // once it has finished. Empty without operations; all zeros for a gain below 1.
    static std::vector<std::int32_t> BuildSteps(const Json* operations, std::int32_t authoritativeGain);
};

}  // namespace Quillmoor::Online
