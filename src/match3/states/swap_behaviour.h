#pragma once
// Validates and performs swaps; its rules come with the board's swap state.

namespace Quillmoor::Match3 {
class Board;
class MatchPredictor;

class SwapBehaviour {
public:
    SwapBehaviour(Board& board, MatchPredictor& predictor) : _board(board), _predictor(predictor) {}

private:
    [[maybe_unused]] Board& _board;
    [[maybe_unused]] MatchPredictor& _predictor;
};

}  // namespace Quillmoor::Match3
