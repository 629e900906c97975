#include "match3/puzzle/states/enter_state.h"

#include "economy/energy/energy_module.h"
#include "economy/wallet.h"
#include "match3/board/board.h"
#include "match3/puzzle/level_powerups.h"
#include "profile/player_profile.h"

#include <limits>

namespace Quillmoor::Match3 {

namespace {

using Economy::CurrencyName;
using namespace LevelPowerUps;

bool IsCurrent(StateMachine::State<>* state) {
    auto* fsm = state->GetFsm();
    return fsm && fsm->CurrentState() == state;
}

}  // namespace

void PuzzleController::EnterState::OnEnter() {
    PuzzleState::OnEnter();
    _finish = false;
    _gameUi = Agent->_gameUi;
    _boosters.clear();
    _registeredPowerUps.clear();
    if (!_gameUi) {
        _finish = true;
        return;
    }
    _gameUi->OpenMach3StartMenu(*Agent->_boardData, Agent->_isRandomLevel);

    auto& c = _connections;
    c += _gameUi->Match3StartMenuPlayBtnClicked.Subscribe([this] { OnPlayPressed(); });
    c += _gameUi->PowerUpSelected.Subscribe([this](const Profile::PowerUpData& p) { GameUiPowerUpSelected(p); });
    c += _gameUi->PowerUpReleased.Subscribe([this](const Profile::PowerUpData& p) { GameUiPowerUpReleased(p); });
    c += _gameUi->PreMatch3Started.Subscribe([this] { OnCoverStarted(); });
    c += _gameUi->PreMatch3Finished.Subscribe([this] { OnCoverFinished(); });
    if (auto* menu = _gameUi->startMenu) {
        c += menu->CloseBtnClicked.Subscribe([this] { OnStartMenuClosed(); });
        c += menu->PlayConfirmed.Subscribe([this] { OnPlayConfirmed(); });
        c += menu->ExtraMovesByAdsConfirmed.Subscribe([this] { OnExtraMovesByAds(); });
        c += menu->PowerUpTutorialFinished.Subscribe([this] { OnPowerUpTutorialFinished(); });
    }
    if (auto* purchase = _gameUi->powerUpPurchase)
        c += purchase->PurchaseBtnClicked.Subscribe(
            [this](const Profile::PowerUpData& p, bool inGame) { OnPackPurchase(p, inGame); });
    if (auto* noEnergy = _gameUi->noEnergy) {
        c += noEnergy->Closed.Subscribe([this] {
            if (_gameUi->startMenu) _gameUi->startMenu->ShowBody();
        });
        c += noEnergy->NotEnoughGemsToRefill.Subscribe([this] { OnNotEnoughGemsToRefill(); });
    }
}

void PuzzleController::EnterState::OnUpdate(float deltaTime) {
    PuzzleState::OnUpdate(deltaTime);
    if (_finish) Finished();
}

void PuzzleController::EnterState::OnExit() {
    PuzzleState::OnExit();
    _connections.DisconnectAll();
}

void PuzzleController::EnterState::OnPlayPressed() {
    auto* wallet = Agent->GetWallet();
    // Without a profile (the editor's test play) there is no energy to spend: play is free.
    if (!wallet || wallet->GetAmount(CurrencyName::Energy) != 0) {
        _gameUi->CloseDarkBg(-1);
        if (_gameUi->startMenu) _gameUi->startMenu->ConfirmPlay();
        return;
    }
    if (_gameUi->noEnergy) {
        auto energy = Context ? Context->Get<Economy::EnergyModule>() : nullptr;
        _gameUi->noEnergy->SetData(wallet, Agent->_gameData ? Agent->_gameData->EnergyRefillPrice : 0, energy.get(),
                                   Agent->_profileModule.get());
    }
    auto openNoEnergy = [this] {
        if (IsCurrent(this)) _gameUi->OpenNoEnergy();
    };
    if (_gameUi->startMenu)
        _gameUi->startMenu->HideBody(openNoEnergy);
    else
        openNoEnergy();
}

void PuzzleController::EnterState::OnStartMenuClosed() {
    if (_gameUi->startMenu)
        for (const auto& pack : _registeredPowerUps) _gameUi->startMenu->UnSelectPowerUp(pack);
    _boosters.clear();
    _registeredPowerUps.clear();
    Agent->ExitWithoutPlay = true;
    _finish = true;
}

void PuzzleController::EnterState::OnPlayConfirmed() {
    auto& level = *Agent->_boardData;
    if (auto* board = Agent->_board.get()) {
        board->NumberOFPreGameBoosterUsed = 0;
        board->NumberOfTimesMovePurchased = 0;
        board->NumberOfInGameBoosterUsed = 0;
    }
    auto* profile = Agent->_profile.get();
    if (GetInt(profile, "LastMatch3LevelStarted") != level.index) SetInt(profile, "LastMatch3LevelStarted", level.index);
    PayPreGamePacks();
    GrantRepeatedFailureHelp();
    _gameUi->StartMatch3Game(level.questData);
}

void PuzzleController::EnterState::GrantRepeatedFailureHelp() {
    auto* profile = Agent->_profile.get();
    const auto& level = *Agent->_boardData;
    auto sessions = GetInt(profile, "TotalSessionCount");
    auto retries = GetInt(profile, "CurrentMatch3Retries");
    if (!sessions || !retries) return;
    if (level.criticalSessionCount < 1 || level.criticalSessionCount >= *retries) return;
    const std::int64_t extra =
        static_cast<std::int64_t>(level.criticalFinalMoves) - static_cast<std::int64_t>(level.questData.totalMoves);
    if (extra < 1 || extra > std::numeric_limits<std::int32_t>::max()) return;
    const auto moves = static_cast<std::int32_t>(extra);
    if (Agent->_board) Agent->_board->OnAddMoves.Raise(moves);
    Agent->_extraMoves += moves;
}

void PuzzleController::EnterState::OnCoverStarted() {
    HandBoostersToBoard();
    Agent->CheckForAds.Raise();
    _gameUi->PreloadVideoAd(View::EAdZone::Match3Lose);
    _gameUi->PreloadVideoAd(View::EAdZone::Match3Finish);
}

void PuzzleController::EnterState::OnCoverFinished() {
    Agent->Telemetry("level_started");
    Agent->Telemetry("first_playable");
    Agent->ExitWithoutPlay = false;
    _finish = true;
}

}  // namespace Quillmoor::Match3
