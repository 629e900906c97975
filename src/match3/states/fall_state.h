#pragma once
// The states that close a move: "Board:Fall" (gravity and refills), "Board:Fall Resolve" and
// "Board:Reshuffle" (makes sure the player has a move).

#include <memory>
#include <vector>

#include "match3/states/board_state.h"
#include "platform/random/seeded_random.h"
#include "platform/util/event.h"

namespace Quillmoor::Match3 {
class FallBehaviour;
class MatchPredictor;
}  // namespace Quillmoor::Match3

namespace Quillmoor::Match3::BoardStates {

class FallState : public BoardState {
public:
    explicit FallState(FallBehaviour& fallBehaviour) : _fallBehaviour(&fallBehaviour) {}

    // The fall has begun.
    static Platform::Event<>& Entered() {
        static Platform::Event<> e;
        return e;
    }
    // The fall state has ended (once per fall of a cascade).
    static Platform::Event<>& FallComplete() {
        static Platform::Event<> e;
        return e;
    }
    static void ResetStatics() {
        Entered().Clear();
        FallComplete().Clear();
    }

    void OnEnter() override;
    void OnUpdate(float) override;
    void OnExit() override;

private:
    [[maybe_unused]] FallBehaviour* _fallBehaviour;
};

class FallResolveState : public BoardState {
public:
    void OnEnter() override;
};

class ReshuffleState : public FlagState {
public:
    // Shuffle attempts per visit before the board is recoloured into a sure move.
    static constexpr std::int32_t MaxShuffleAttempts = 100;

    ReshuffleState(MatchPredictor& predictor, Platform::SeededRandom& random)
        : _matchPredictor(&predictor), _random(&random) {}
    void OnEnter() override;

    bool Reshuffled() const { return _reshuffled; }
    const std::vector<Cells::Cell*>& Cells() const { return reShuffleCells; }

    bool HasPossibleMatch();
    bool HasEnoughColors() const;
    void ChangeColors();
    void ReShuffle();

private:
    void CheckPossibleMatch();
    void MoveBlockPositions();
    bool ForceAMove();

    MatchPredictor* _matchPredictor;
    Platform::SeededRandom* _random;
    std::int32_t _blockMovedCount = 0;
    bool _eventDispatched = false;
    std::vector<Cells::Cell*> reShuffleCells;
    bool _reshuffled = false;
    Platform::ConnectionBag _visit;  // the block moves of this visit
};

}  // namespace Quillmoor::Match3::BoardStates
