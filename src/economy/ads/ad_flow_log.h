#pragma once
// AdFlowLog: the trace sink of the ad flow (sessions, button visibility, window calls, load, show
// and grant steps). Traces go to the game log's "Ads" category at Verbose level, so a player
// build shows nothing; a trace never changes state.

#include <string_view>

namespace Quillmoor::Ads {

class AdFlowLog {
public:
    static void Step(std::string_view where, std::string_view what);
};

}  // namespace Quillmoor::Ads
