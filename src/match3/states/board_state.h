#pragma once
// The common shape of the board's states: a state of the generic machine with the board as
// agent, and the usual "finish on the first update after the work reported back" rule.

#include "core/fsm/fsm.h"
#include "match3/board/board.h"

namespace Quillmoor::Match3::BoardStates {

class BoardState : public StateMachine::State<Board> {
public:
    std::int32_t Width() const { return Agent ? Agent->Width() : 0; }
    std::int32_t Height() const { return Agent ? Agent->Height() : 0; }

protected:
    Board& board() const { return *Agent; }
    Cells::Cell* CellAt(std::int32_t x, std::int32_t y) const { return Agent->CellAt(x, y); }
    // A cell that is part of the playing field.
    Cells::Cell* Playable(std::int32_t x, std::int32_t y) const {
        return Agent->HasEmptyCell(x, y) ? Agent->CellAt(x, y) : nullptr;
    }
    // Visits the playable cells column by column (x outer, y inner).
    template <typename F>
    void ForEachPlayable(F&& f) const {
        // A board keeps its size: read once, the bounds need no check per cell.
        const auto& grid = Agent->Grid();
        for (std::size_t i = 0, n = grid.size(); i < n; ++i)
            if (Cells::Cell* c = grid[i]; c && c->IsVisible) f(*c);
    }
};

// Finishes on the first update after `_finished` was set.
class FlagState : public BoardState {
public:
    void OnEnter() override {
        BoardState::OnEnter();
        _finished = false;
    }
    void OnUpdate(float) override {
        if (!_finished) return;
        _finished = false;
        Finished();
    }

protected:
    bool _finished = false;
};

}  // namespace Quillmoor::Match3::BoardStates
