#pragma once
// Builds the board's state machine: its twenty-three states and the transitions between them.

namespace Quillmoor::Match3 {
class Board;
}

namespace Quillmoor::Match3::BoardStates {

// Installs the machine on the board (Board::SetMachine); it enters "Board:Init" on the
// board's first update.
void BuildBoardMachine(Board& board);

}  // namespace Quillmoor::Match3::BoardStates
