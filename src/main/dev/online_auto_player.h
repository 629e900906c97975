#pragma once
// The developer runs' automatic online player and their wall-clock frames.
//   OnlineAutoPlayer::Update(controller, root) - once a frame: when the local input has been open
//       a quarter of a second, swaps the pair that lines up three on the shown board, else a random
//       neighbour pair; a pair the server refused in this turn is not tried again
//   WallClockPacer::Pace()                     - in LateUpdate: a headless run's fixed-step frames
//       keep to the wall clock, so its search and match time agree with the server's
//   DevWallSeconds()                           - wall-clock seconds since the first call

#include <chrono>
#include <memory>
#include <set>
#include <tuple>

namespace Quillmoor::Online {
class OnlineMatch3Controller;
class OnlineMatch3Root;
}  // namespace Quillmoor::Online

namespace Quillmoor::Main {

double DevWallSeconds();

class OnlineAutoPlayer {
public:
    using Swap = std::tuple<int, int, int, int>;
    OnlineAutoPlayer();
    ~OnlineAutoPlayer();
    void Update(Online::OnlineMatch3Controller& controller, Online::OnlineMatch3Root* root);

private:
    class Chooser;
    std::unique_ptr<Chooser> _chooser;
    double _inputOpenAt = -1;
    int _refusedTurn = -1;
    std::set<Swap> _refused;
};

class WallClockPacer {
public:
    void Pace();

private:
    std::chrono::steady_clock::time_point _lastFrame = std::chrono::steady_clock::now();
};

}  // namespace Quillmoor::Main
