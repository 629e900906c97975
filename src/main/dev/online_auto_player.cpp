/*
 * Plays the local side of an online match and keeps frames at wall-clock speed. Update waits until
 * the input has been open for a moment, asks the Chooser for a swap on the shown board and sends
 * it to the controller. Swaps already tried are remembered for the current turn, so a refusal
 * leads to a different one. WallClockPacer works independently of this and sleeps out the rest of
 * each frame.
 */
#include "main/dev/online_auto_player.h"

#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "online/online_match3_controller.h"
#include "online/presentation/online_match3_level_board.h"
#include "online/presentation/online_presentation_board.h"
#include "online/root/online_match3_root.h"
#include "platform/random/seeded_random.h"

namespace Quillmoor::Main {

namespace {
// A moment between the opened input and the move, so a window shows whose turn it is.
constexpr double kAutoMoveAfterSeconds = 0.25;
}  // namespace

double DevWallSeconds() {
    using Clock = std::chrono::steady_clock;
    // Set on the first call, which therefore returns about 0; the steady clock keeps differences
    // right when the system time is changed.
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The swap that lines up three of one kind on the shown board, else a random neighbour swap;
// swaps the server refused in this turn are not tried again.
class OnlineAutoPlayer::Chooser {
public:

    // Looks only right and to the next y from each cell, so a neighbouring pair is met once: a
    // full 3 by 3 board gives 12 pairs. The first pair that makes a line wins at once; the others
    // are kept for the random pick.
    std::optional<Swap> Choose(const Online::OnlinePresentationBoard& board, const std::set<Swap>& refused) {
        const int w = board.Width(), h = board.Height();
        std::vector<Swap> any;
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                    const int tx = x + dx, ty = y + dy;
                    if (tx >= w || ty >= h || !Kind(board, x, y) || !Kind(board, tx, ty)) continue;
                    const Swap swap{x, y, tx, ty};
                    if (refused.count(swap)) continue;
                    if (MakesLine(board, x, y, tx, ty)) return swap;
                    any.push_back(swap);
                }
            }
        }
        // Happens when no two neighbours hold blocks or when all such pairs were refused; the
        // caller then makes no move.
        if (any.empty()) return std::nullopt;
        return any[static_cast<std::size_t>(_random.Next(static_cast<std::int32_t>(any.size())))];
    }

private:
    static int Kind(const Online::OnlinePresentationBoard& board, int x, int y) {
        return board.GetBlockTypeId(x, y).value_or(0);
    }
    // The kind at (x, y) once (ax, ay) and (bx, by) changed places.
    static int After(const Online::OnlinePresentationBoard& board, int x, int y, int ax, int ay, int bx, int by) {
        // The swap is only imagined, and the board stays unchanged. The two swapped cells are
        // known to be on the board, so they are answered before the range test; outside cells give
        // 0, which ends a run because runs are counted for positive kinds.
        if (x == ax && y == ay) return Kind(board, bx, by);
        if (x == bx && y == by) return Kind(board, ax, ay);
        if (x < 0 || y < 0 || x >= board.Width() || y >= board.Height()) return 0;
        return Kind(board, x, y);
    }
    // Example: a row holds 2 2 5 2 and the last two change places, giving 2 2 2 5. At x = 2 the
    // kind is 2, nothing matches on the right and two match on the left, so run reaches 3.
    static bool LineThrough(const Online::OnlinePresentationBoard& board, int x, int y, int ax, int ay, int bx, int by) {
        const int kind = After(board, x, y, ax, ay, bx, by);
        if (kind <= 0) return false;
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
            int run = 1;
            for (int i = 1; After(board, x + dx * i, y + dy * i, ax, ay, bx, by) == kind; ++i) ++run;
            for (int i = 1; After(board, x - dx * i, y - dy * i, ax, ay, bx, by) == kind; ++i) ++run;
            if (run >= 3) return true;
        }
        return false;
    }
    static bool MakesLine(const Online::OnlinePresentationBoard& board, int ax, int ay, int bx, int by) {
        // Both ends are tested, since either of the two moved blocks may complete a line.
        return LineThrough(board, ax, ay, ax, ay, bx, by) || LineThrough(board, bx, by, ax, ay, bx, by);
    }

    // The mask keeps 31 bits, so the seed fits a signed 32-bit integer and is not negative.
    Platform::SeededRandom _random{static_cast<std::int32_t>(std::random_device{}() & 0x7fffffff)};
};

OnlineAutoPlayer::OnlineAutoPlayer() : _chooser(std::make_unique<Chooser>()) {}
// Defined here, where Chooser is complete, because unique_ptr needs the full type to delete it.
OnlineAutoPlayer::~OnlineAutoPlayer() = default;

void OnlineAutoPlayer::Update(Online::OnlineMatch3Controller& controller, Online::OnlineMatch3Root* root) {
    if (!controller.CanAcceptLocalInput()) {
        // Closing the input restarts the wait, so the delay counts from the next opening.
        _inputOpenAt = -1;
        return;
    }
    const double now = DevWallSeconds();
    if (_inputOpenAt < 0) _inputOpenAt = now;
    if (now - _inputOpenAt < kAutoMoveAfterSeconds) return;
    auto* level = root ? root->LevelBoard() : nullptr;
    auto* board = level ? level->PresentationBoard() : nullptr;
    if (!board) return;
    const auto& state = controller.State();
    // Refusals hold for one turn only, as the board may differ in the next.
    if (_refusedTurn != state.TurnNumber) {
        _refused.clear();
        _refusedTurn = state.TurnNumber;
    }
    const auto swap = _chooser->Choose(*board, _refused);
    if (!swap) return;
    _refused.insert(*swap);  // a refusal reopens the input in this turn: try another then
    // The wait starts anew after a request, so tries within one turn stay at least a quarter of a
    // second apart.
    _inputOpenAt = -1;
    const auto [fx, fy, tx, ty] = *swap;
    controller.OnSwapRequested(fx, fy, tx, ty);
}

void WallClockPacer::Pace() {
    using Clock = std::chrono::steady_clock;
    // 16667 microseconds is one frame at about 60 per second.
    const auto next = _lastFrame + std::chrono::microseconds(16667);
    const auto now = Clock::now();
    if (now < next) std::this_thread::sleep_until(next);
    // After a sleep the planned time is kept, so waking late does not add up. After a slow frame
    // the present is taken: if 40 ms have passed, the next frame is due about 16.7 ms from now,
    // with no burst to catch up.
    _lastFrame = std::max(next, now);
}

}  // namespace Quillmoor::Main
