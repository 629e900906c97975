#include "match3/puzzle/states/playing_state.h"

#include "core/app/game_time.h"
#include "economy/wallet.h"
#include "match3/board/board.h"
#include "match3/puzzle/level_powerups.h"
#include "core/ui/clickable_object.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/views/i_grid_click_detector.h"
#include "platform/render/camera.h"
#include "profile/player_profile.h"

namespace Quillmoor::Match3 {

namespace {
using Economy::CurrencyName;
using namespace LevelPowerUps;
}  // namespace

void PuzzleController::PlayingState::OnEnter() {
    PuzzleState::OnEnter();
    _finish = false;
    _moveCount = 0;
    _initialReduction = false;
    _registeredPowerUp.reset();
    _gameUi = Agent->_gameUi;

    // The board camera takes the board's presses and the clickable objects' taps; the scene's
    // own camera is off while the level plays.
    Platform::Camera* puzzleCamera = Agent->Match3Camera();
    if (puzzleCamera) {
        View::IGridClickDetector::SetCamera(puzzleCamera);
        // Made now if no piece has made it yet (pooled pieces wake when they first show).
        if (auto* clicks = Utilities::ClickableObjectSystem::Instance()) clicks->SetCamera(puzzleCamera, true, true);
    }

    if (_gameUi) {
        _gameUi->OpenMatch3Game(*Agent->_boardData, Agent->_isRandomLevel, Agent->_extraMoves);
        auto& c = _connections;
        c += _gameUi->PowerUpSelected.Subscribe([this](const Profile::PowerUpData& p) { GameUiPowerUpSelected(p); });
        c += _gameUi->PowerUpReleased.Subscribe([this](const Profile::PowerUpData& p) { GameUiPowerUpReleased(p); });
        c += _gameUi->PauseMenuExitBtnClicked.Subscribe([this] { OnPauseExit(); });
        c += _gameUi->Match3OutOfMovesConfirmed.Subscribe([this] { OnOutOfMovesConfirmed(); });
        c += _gameUi->PurchaseExtraMovesByGem.Subscribe([this] { OnBuyMovesWithGems(); });
        if (auto* purchase = _gameUi->powerUpPurchase)
            c += purchase->PurchaseBtnClicked.Subscribe(
                [this](const Profile::PowerUpData& p, bool inGame) { OnPackPurchase(p, inGame); });
        if (auto* outOfMoves = _gameUi->outOfMoves) {
            c += outOfMoves->ExtraMoveFromPackConfirmed.Subscribe([this] { OnExtraMovesFromPack(); });
            c += outOfMoves->ExtraMovesByAdsConfirmed.Subscribe([this] { OnExtraMovesByAds(); });
        }
        if (auto* reduction = _gameUi->energyReduction)
            c += reduction->CloseBtnClicked.Subscribe([this] { OnEnergyReductionClosed(); });
        Agent->_extraMoves = 0;
    }

    if (Platform::Camera* main = Platform::Camera::main(); main && main != puzzleCamera) {
        Agent->_homeCameraBeforeMatch3 = main;
        main->SetEnabled(false);
    }

    _boardConnections += QuestGiver::OnFinished().Subscribe([this](const Match3Result& r) { OnLevelFinished(r); });
    _boardConnections += QuestGiver::OnBlocksMatched().Subscribe([this](const MoveData& m) { OnProgress(m); });
    if (Agent->_board) _boardConnections += Agent->_board->OnFingerBoosterUsed.Subscribe([this] { OnFingerBoosterUsed(); });
}

void PuzzleController::PlayingState::OnUpdate(float deltaTime) {
    PuzzleState::OnUpdate(deltaTime);
    if (_finish) Finished();
    if (Agent->_board) Agent->_board->Update(deltaTime);
}

void PuzzleController::PlayingState::OnExit() {
    PuzzleState::OnExit();
    _boardConnections.DisconnectAll();
    _connections.DisconnectAll();
}

void PuzzleController::PlayingState::OnProgress(const MoveData& move) {
    ++_moveCount;
    if (_moveCount == 1) {
        // Only energy actually taken is ever refunded.
        auto* wallet = Agent->GetWallet();
        _initialReduction = wallet && wallet->Pay(CurrencyName::Energy, 1, "Match3Level", -1);
    }
    if (_gameUi && _gameUi->gameUi) _gameUi->gameUi->UpdateOnMatches(move);
}

void PuzzleController::PlayingState::OnLevelFinished(const Match3Result& result) {
    const bool win = result.winStatus == WinStatus::Win;
    Agent->Telemetry(win ? "level_completed" : "level_failed");
    auto context = std::make_shared<ResultStateContext>();
    context->PlayResult = result;
    stateContext = context;
    if (!_gameUi) return;
    auto* profile = Agent->_profile.get();
    if (!win) {
        Agent->PlayClip("Match3LoseTheme");
        _gameUi->OpenDarkBg(0);
        if (_gameUi->outOfMoves)
            _gameUi->outOfMoves->Init(result, Agent->_gameData ? &*Agent->_gameData : nullptr, *Agent->_boardData, profile);
        _gameUi->OpenMatch3OutOfMoves();
        return;
    }
    if (auto* wallet = Agent->GetWallet()) wallet->Earn(CurrencyName::Energy, 1, "Match3LevelWin", -1);
    Agent->PlayClip("Match3WinTheme", 0.2f);
    _finish = true;
    if (profile && profile->ProfileEventDatas) {
        for (auto& entry : *profile->ProfileEventDatas) {
            if (!entry || entry->IsExpired || entry->IsFinished || entry->CurrentMatch3LvAtEnter <= 0) continue;
            entry->NumberOfMatch3LevelsWon += 1;
            if (Agent->_isRandomLevel) entry->NumberOfMatch3RandomLevelsWon += 1;
            entry->IsRandomLevel = Agent->_isRandomLevel;
            break;
        }
    }
}

void PuzzleController::PlayingState::OnPauseExit() {
    auto* profile = Agent->_profile.get();
    const bool infiniteEnergy =
        profile && profile->State && profile->State->InfiniteEnergyEndTime > Timers::GameTime::Now();
    if (_moveCount >= 1 && !infiniteEnergy) {
        _gameUi->OpenExitConfirmation();
        return;
    }
    if (_initialReduction) {
        if (auto* wallet = Agent->GetWallet()) wallet->Earn(CurrencyName::Energy, 1, "Match3Level", -1);
        _initialReduction = false;
    }
    Match3FinishConfirmed();
}

void PuzzleController::PlayingState::OnOutOfMovesConfirmed() {
    FailureBookkeeping();
    _gameUi->CloseDarkBg(-1);
    if (_gameUi->energyReduction) _gameUi->energyReduction->Open();
}

void PuzzleController::PlayingState::FailureBookkeeping() {
    auto* profile = Agent->_profile.get();
    if (!profile) return;
    if (!profile->IntVariables) profile->IntVariables.emplace();
    auto& vars = *profile->IntVariables;
    auto retries = vars.find("NumberOfMatch3Retries");
    vars["NumberOfMatch3Retries"] = retries == vars.end() ? 1 : retries->second + 1;

    const std::int32_t retried = (profile->State ? profile->State->LastMatch3LevelWon : 0) + 1;
    auto played = vars.find("LastMatch3LevelPlayed");
    if (played != vars.end() && played->second == retried) {
        auto current = vars.find("CurrentMatch3Retries");
        vars["CurrentMatch3Retries"] = (current == vars.end() ? 0 : current->second) + 1;
    } else {
        vars["CurrentMatch3Retries"] = 1;
        vars["LastMatch3LevelPlayed"] = retried;
    }
    Agent->SaveProfile();
}

void PuzzleController::PlayingState::OnEnergyReductionClosed() {
    auto* wallet = Agent->GetWallet();
    if (QuestGiver::CurrentMoves() >= 1 && wallet && wallet->GetAmount(CurrencyName::Energy) == 0) {
        auto* profile = Agent->_profile.get();
        SetInt(profile, "NumberOfTimesEnergyDepleted", GetInt(profile, "NumberOfTimesEnergyDepleted").value_or(0) + 1);
    }
    Match3FinishConfirmed();
}

void PuzzleController::PlayingState::Match3FinishConfirmed() {
    Agent->DisposeBoard();
    if (_gameUi) _gameUi->ConfirmCloseMatch3Game();
    Agent->SaveProfile();
    _finish = true;
}

}  // namespace Quillmoor::Match3
