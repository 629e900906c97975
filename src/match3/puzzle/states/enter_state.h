#pragma once
// "Puzzle Enter": the start window, its pre-game power-ups and the energy check; ends when the
// cover has run or the window was closed without playing.

#include "match3/puzzle/states/puzzle_state.h"

#include <vector>

namespace Quillmoor::Match3 {

class PuzzleController::EnterState : public PuzzleState {
public:
    EnterState() { Name = "Puzzle Enter"; }
    void OnUpdate(float deltaTime) override;
    void OnEnter() override;
    void OnExit() override;
    const std::vector<BoosterType>& Boosters() const { return _boosters; }
    const std::vector<Profile::PowerUpData>& RegisteredPowerUps() const { return _registeredPowerUps; }

private:
    void OnPlayPressed();
    void OnPlayConfirmed();
    void OnStartMenuClosed();
    void OnCoverStarted();
    void OnCoverFinished();
    void GrantRepeatedFailureHelp();
    // Power-ups and purchases of the start window.
    void GameUiPowerUpSelected(const Profile::PowerUpData& pack);
    void GameUiPowerUpReleased(const Profile::PowerUpData& pack);
    void OnPackPurchase(const Profile::PowerUpData& pack, bool inGame);
    void OnExtraMovesByAds();
    void OnPowerUpTutorialFinished();
    void OnNotEnoughGemsToRefill();
    void PayPreGamePacks();
    void HandBoostersToBoard();

    View::IGameUiManager* _gameUi = nullptr;
    bool _finish = false;
    std::vector<BoosterType> _boosters;
    std::vector<Profile::PowerUpData> _registeredPowerUps;
};

}  // namespace Quillmoor::Match3
