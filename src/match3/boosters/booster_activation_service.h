#pragma once
// The board's single queue of booster activations. The queue itself comes with the booster
// rules; the board already talks to it through these calls.

#include <vector>

namespace Quillmoor::Match3::Cells {
class Cell;
}

namespace Quillmoor::Match3 {
class Board;

class BoosterActivationService {
public:
    explicit BoosterActivationService(Board& board) : _board(board) {}

    // A booster made this move (finger power-up, match) that must not fire in the same pass.
    void RegisterCreatedBooster(Cells::Cell& cell) { _created.push_back(&cell); }
    void Clear() { _created.clear(); }
    bool IsInputLocked() const { return false; }
    const std::vector<Cells::Cell*>& CreatedBoosters() const { return _created; }

private:
    [[maybe_unused]] Board& _board;
    std::vector<Cells::Cell*> _created;
};

}  // namespace Quillmoor::Match3
