#pragma once
// Gravity: which cell refills which, the fall and the board's content at the start. These are
// built with the gravity and spawning rules; the board already owns one of each.

namespace Quillmoor::Match3 {
class Board;
class BlockFactory;
struct BoardData;

class Flow {};

class BoardFlow {
public:
    explicit BoardFlow(Board& board) : _board(board) {}

private:
    [[maybe_unused]] Board& _board;
};

class FallBehaviour {
public:
    FallBehaviour(Board& board, BlockFactory& factory) : _board(board), _factory(factory) {}

private:
    [[maybe_unused]] Board& _board;
    [[maybe_unused]] BlockFactory& _factory;
};

class CreateBehaviour {
public:
    CreateBehaviour(Board& board, BlockFactory& factory) : _board(board), _factory(factory) {}

private:
    [[maybe_unused]] Board& _board;
    [[maybe_unused]] BlockFactory& _factory;
};

}  // namespace Quillmoor::Match3
