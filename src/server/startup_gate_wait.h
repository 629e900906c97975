#pragma once
// How long start-up waits on a gate only a connected hub can settle (the access check, the
// operators' messages): not at all when the cloud is off or the network unreachable, and no
// longer than 25 s from the first ask (the hub's connect limit and some slack).

#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Nakama {

class StartupGateWait {
public:
    static constexpr double LimitSeconds = 25;
    static constexpr std::string_view TimedOut = "Start skipped — gate wait timed out";

    // Why the gate's answer cannot come (the gate is then settled as unavailable), or nothing
    // while start-up should go on waiting. The first call starts the clock.
    std::optional<std::string> ReasonToStopWaiting();

private:
    std::optional<double> first_;
};

}  // namespace Quillmoor::Nakama
