#pragma once
// "Puzzle Exit": the win window and the reward, or the restart after a loss; raises Exit.

#include "match3/puzzle/states/puzzle_state.h"

#include <memory>

namespace Quillmoor::Match3 {

class PuzzleController::ExitState : public PuzzleState {
public:
    ExitState() { Name = "Puzzle Exit"; }
    void OnUpdate(float deltaTime) override;
    void OnEnter() override;
    void OnExit() override;

private:
    void OnWinNext();
    // The camera switched off for the level (else the one tagged "MainCamera") comes back on.
    void RestoreHomeCamera();

    View::IGameUiManager* _gameUi = nullptr;
    std::shared_ptr<ResultStateContext> _resultContext;
    bool _finish = false;
    bool _match3WinNextHandled = false;
    bool _winFinalized = false;
    bool _exitTransitionStarted = false;
};

}  // namespace Quillmoor::Match3
