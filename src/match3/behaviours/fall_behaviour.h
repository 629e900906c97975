#pragma once
// Gravity: boosters drop instantly, then blocks fall in waves along the flows, one occupant
// per flow per wave, spawners feeding their columns, until nothing can move.

#include "match3/behaviours/block_factory.h"
#include "platform/scene/ref.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Quillmoor::Match3::Cells {
class Cell;
}

namespace Quillmoor::Match3 {
class Board;
class BlockFactory;
class Flow;

// An Object so that the falls it hands to views can hold a Ref to it.
class FallBehaviour : public Platform::Object {
public:
    FallBehaviour(Board& board, BlockFactory& factory);

    void Fall();
    bool IsFinished() const { return _isFinished; }
    std::int32_t PendingFalls() const { return _fallCounter; }

private:
    void FallBoostersUntilStable(bool& movedAny);
    void RunWaves();
    bool FallStep(Flow& flow, bool includeProvider, bool boostersOnly);
    bool FallOneStepOccupants(Flow& flow, bool includeProvider, bool boostersOnly);
    bool TryExchangeBlock(Cells::Cell& provider, Cells::Cell& empty);
    void ExchangeBooster(Cells::Cell& provider, Cells::Cell& empty);
    void OnFallComplete();

    Board& _board;
    BlockFactory& _blockFactory;
    std::int32_t _fallCounter = 0;
    bool _isFinished = true;
    // A fall the view completes inside the wave that started it is counted when the wave
    // ends, so immediate and animated views move the same blocks in the same order.
    bool _inWave = false;
    // The fall's current synchronous stretch: within one, the occupied cells at a flow's bottom stay occupied.
    // Numbered across every board, since a flow graph may outlive one behaviour.
    std::uint64_t _stretch = 0;
    void NewStretch();
};

}  // namespace Quillmoor::Match3
