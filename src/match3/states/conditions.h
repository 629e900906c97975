#pragma once
// The three conditions that choose between two next states of the board's machine.

#include "core/fsm/transition.h"

#include <cstdint>

namespace Quillmoor::Match3 {
class Board;
class MatchPredictor;
}  // namespace Quillmoor::Match3

namespace Quillmoor::Match3::BoardStates {

class IfMatchFound : public StateMachine::Condition {
public:
    IfMatchFound(Board& board, MatchPredictor& predictor) : _board(board), _predictor(predictor) {}
    bool CheckCondition() override;

private:
    bool Check();
    Board& _board;
    MatchPredictor& _predictor;
    // A board found without a match stays so until a cell is written (the check writes none).
    std::uint64_t _noMatchAt = 0, _noMatchGrid = 0;
    bool _noMatchKept = false;
};

class IfBoosterQueuePending : public StateMachine::Condition {
public:
    bool CheckCondition() override;
};

class IfPostClearNeedNewClear : public StateMachine::Condition {
public:
    bool CheckCondition() override;
};

}  // namespace Quillmoor::Match3::BoardStates
