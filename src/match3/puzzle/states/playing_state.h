#pragma once
// "Puzzle Play": runs the board, charges the energy at the first move, and opens the
// out-of-moves window or ends on a win.

#include "match3/puzzle/states/puzzle_state.h"

#include <cstdint>
#include <optional>

namespace Quillmoor::Match3 {

class PuzzleController::PlayingState : public PuzzleState {
public:
    PlayingState() { Name = "Puzzle Play"; }
    void OnUpdate(float deltaTime) override;
    void OnEnter() override;
    void OnExit() override;
    std::int32_t MoveCount() const { return _moveCount; }
    bool InitialReduction() const { return _initialReduction; }
    const std::optional<Profile::PowerUpData>& RegisteredPowerUp() const { return _registeredPowerUp; }
    void Detach() override {
        PuzzleState::Detach();
        _boardConnections.DisconnectAll();
    }

private:
    void OnProgress(const MoveData& move);
    void OnLevelFinished(const Match3Result& result);
    void OnPauseExit();
    void OnOutOfMovesConfirmed();
    void OnEnergyReductionClosed();
    void FailureBookkeeping();
    void Match3FinishConfirmed();
    // Power-ups and purchases during play.
    void GameUiPowerUpSelected(const Profile::PowerUpData& pack);
    void GameUiPowerUpReleased(const Profile::PowerUpData& pack);
    void ClearRegisteredPowerUp();
    void OnFingerBoosterUsed();
    void OnPackPurchase(const Profile::PowerUpData& pack, bool inGame);
    void OnBuyMovesWithGems();
    void OnExtraMovesFromPack();
    void OnExtraMovesByAds();
    void GrantMoves(std::int32_t moves);

    View::IGameUiManager* _gameUi = nullptr;
    bool _finish = false;
    std::int32_t _moveCount = 0;
    std::optional<Profile::PowerUpData> _registeredPowerUp;
    bool _initialReduction = false;
    Platform::ConnectionBag _boardConnections;
};

}  // namespace Quillmoor::Match3
