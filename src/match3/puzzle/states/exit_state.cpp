#include "match3/puzzle/states/exit_state.h"

#include "core/ui/clickable_object.h"
#include "match3/board/board.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Match3 {

void PuzzleController::ExitState::OnEnter() {
    PuzzleState::OnEnter();
    _finish = false;
    _match3WinNextHandled = false;
    _winFinalized = false;
    _exitTransitionStarted = false;
    _gameUi = Agent->_gameUi;
    _resultContext = std::dynamic_pointer_cast<ResultStateContext>(stateContext);
    if (_gameUi) _connections += _gameUi->Match3WinNextButtonClicked.Subscribe([this] { OnWinNext(); });

    if (!Agent->ExitWithoutPlay) {
        RestoreHomeCamera();
        const bool win = _resultContext && _resultContext->PlayResult.winStatus == WinStatus::Win;
        if (win && _gameUi) {
            const auto& result = _resultContext->PlayResult;
            _gameUi->PopTopMostWindow();
            const std::uint32_t coupons = result.TotalCoupons > 0 ? static_cast<std::uint32_t>(result.TotalCoupons) : 0;
            // Paid and saved now; the window only shows it.
            Agent->PayWin(Agent->CalcReward(result.RemainingMoves), coupons);
            _gameUi->OpenMatch3Win(Agent->CalcReward(result.RemainingMoves), Agent->_boardData->reward, coupons,
                                   Agent->_isRandomLevel,
                                   Agent->_gameData ? Agent->_gameData->GemsToGetByAdsAfterWinMatch3 : 0,
                                   Agent->_profile.get());
            return;  // waits for Next
        }
        if (!win && _gameUi) _gameUi->EndMatch3GameplayUi(true);
    }
    _finish = true;
}

void PuzzleController::ExitState::RestoreHomeCamera() {
    Platform::Camera* camera = Agent->_homeCameraBeforeMatch3.Get();
    Agent->_homeCameraBeforeMatch3.Reset();
    if (!camera)
        if (auto* tagged = Platform::SceneObject::FindWithTag("MainCamera")) camera = tagged->GetComponent<Platform::Camera>();
    if (!camera) return;
    camera->SetEnabled(true);
    if (auto* clicks = Utilities::ClickableObjectSystem::InstanceIfExists()) clicks->SetCamera(camera, true, true);
}

void PuzzleController::ExitState::OnWinNext() {
    if (_match3WinNextHandled) return;
    _match3WinNextHandled = true;
    Agent->DisposeBoard();
    _finish = true;
}

void PuzzleController::ExitState::OnUpdate(float deltaTime) {
    PuzzleState::OnUpdate(deltaTime);
    if (Agent->ExitWithoutPlay) {
        Finished();
        return;
    }
    if (!_finish || _exitTransitionStarted) return;
    _exitTransitionStarted = true;
    if (!_resultContext || _resultContext->PlayResult.winStatus == WinStatus::Lose) {
        Agent->Restart = true;
    } else if (!_winFinalized) {
        _winFinalized = true;
        const auto& result = _resultContext->PlayResult;
        const std::uint32_t coupons = result.TotalCoupons > 0 ? static_cast<std::uint32_t>(result.TotalCoupons) : 0;
        Agent->WinTheGame(Agent->CalcReward(result.RemainingMoves), coupons);
    }
    Finished();
}

void PuzzleController::ExitState::OnExit() {
    PuzzleState::OnExit();
    // Done before Exit is raised: its handler may enter the next level at once.
    Agent->DisposeBoard();
    _connections.DisconnectAll();
    stateContext.reset();
    if (!Agent->Restart) Agent->Exit.Raise();
}

}  // namespace Quillmoor::Match3
