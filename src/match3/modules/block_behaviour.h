#pragma once
// The contract of a board behaviour: something that acts on a board when executed. No kind
// derives from it yet.

namespace Quillmoor::Match3 {
class Board;

class IBlockBehaviour {
public:
    virtual ~IBlockBehaviour() = default;
    virtual void Execute() = 0;
};

class BlockBehaviour : public IBlockBehaviour {
public:
    explicit BlockBehaviour(Match3::Board& board) : board_(board) {}
    Match3::Board& GetBoard() const { return board_; }

private:
    Match3::Board& board_;
};

}  // namespace Quillmoor::Match3
