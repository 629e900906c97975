#pragma once
// "Board:Merge" pulls the matched blocks into the cell where their booster (or opened box)
// appears; "Board:Clear" clears every hit cell.

#include <memory>

#include "match3/states/board_state.h"
#include "platform/util/event.h"

namespace Quillmoor::Match3::View {
class IBoardView;
}
namespace Quillmoor::Match3 {
class BlockFactory;
}

namespace Quillmoor::Match3::BoardStates {

class MergeCells : public FlagState {
public:
    void OnEnter() override;
    // The origin when it can take the merge, else the first list cell that can, else the origin.
    static Cells::Cell* GetFreeCellToMerge(Cells::Cell* origin, const std::vector<Cells::Cell*>& cells);

private:
    void MergeInto(Cells::Cell& target, Cells::Cell& cell);
    std::int32_t _mergeCounter = 0;
    Platform::ConnectionBag _visit;  // the merges of this visit
};

class ClearState : public BoardState {
public:
    ClearState(View::IBoardView* boardView, BlockFactory& blockFactory)
        : _boardView(boardView), _blockFactory(&blockFactory) {}
    ClearState(const ClearState&) = delete;
    ClearState& operator=(const ClearState&) = delete;
    ~ClearState() override { EndVisit(); }
    void OnEnter() override;
    void OnUpdate(float) override;
    void OnExit() override;

private:
    // The clears of one visit report here; once the visit ends (the state left, entered again
    // or gone) their late reports reach no state.
    struct Visit {
        ClearState* state;
    };
    void EndVisit() {
        if (_visitToken) _visitToken->state = nullptr;
        _visitToken.reset();
    }

    View::IBoardView* _boardView;
    [[maybe_unused]] BlockFactory* _blockFactory;
    std::int32_t _cellClearCount = 0;
    std::shared_ptr<Visit> _visitToken;
};

}  // namespace Quillmoor::Match3::BoardStates
