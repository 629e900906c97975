/*
 * Joins a session's input gate and handoffs to the level board and turn presenter, and takes them
 * apart again. Bind releases the former session, configures the gate, installs callbacks and
 * attaches; Attach can run again whenever the board changes. The callbacks look up components
 * through Refs and do nothing when one is gone.
 */
#include "online/input/online_match3_input_binding.h"

#include "online/online_match3_controller.h"
#include "online/presentation/online_match3_level_board.h"
#include "online/replay/online_turn_presenter.h"

namespace Quillmoor::Online {

void OnlineMatch3InputBinding::Bind(OnlineMatch3Controller& controller, OnlineMatch3LevelBoard* level,
                                    OnlineTurnPresenter* presenter) {
    Unbind();
    _controller = &controller;
    _level = level;
    _presenter = presenter;
    OnlineMatch3Controller* session = &controller;
    OnlineMatch3InputGate& gate = controller.InputGate();
    gate.Configure(&controller.State(), [session] { return session->CanAcceptLocalInput(); });
    gate.SetDoubleTapWindowSeconds(boosterDoubleTapWindowSeconds);
    Platform::Ref<OnlineMatch3LevelBoard> levelRef = _level;
    // The gate compares this answer with the board it holds; a different board or null tells it to
    // forget its cells and handlers.
    gate.SetBoardSource([levelRef]() -> OnlinePresentationBoard* {
        auto* board = levelRef.Get();
        return board ? board->PresentationBoard() : nullptr;
    });
    Platform::Ref<OnlineMatch3InputBinding> self(this);
    auto& h = controller.Handoffs();
    h.attachGate = [self] {
        if (auto* binding = self.Get()) binding->Attach();
    };
    Platform::Ref<OnlineTurnPresenter> presenterRef = _presenter;
    h.playOptimisticSwap = [presenterRef](std::int32_t fx, std::int32_t fy, std::int32_t tx, std::int32_t ty) {
        if (auto* p = presenterRef.Get()) p->Applier().PlayOptimisticSwap(fx, fy, tx, ty);
    };
    Attach();
}

void OnlineMatch3InputBinding::Attach() {
    auto* controller = _controller.Get();
    if (!controller) return;
    OnlineMatch3InputGate& gate = controller->InputGate();
    auto* level = _level.Get();
    if (level) {
        gate.SetPlayableMask(level->PlayableMask(), level->MaskWidth(), level->MaskHeight());
        gate.AttachPresentationBoard(level->PresentationBoard());
    } else {
        // Attaching null drops the handlers of the previous board.
        gate.AttachPresentationBoard(nullptr);
    }
}

void OnlineMatch3InputBinding::Unbind() {
    auto* controller = _controller.Get();
    // Cleared first, so a second Unbind, such as the one from OnDestroy, returns at the next line.
    _controller = nullptr;
    if (!controller) return;
    // Must precede clearing the board source. DetachAll deselects on the board, and the source is
    // what tells it whether that board still exists.
    controller->InputGate().DetachAll();
    controller->InputGate().SetBoardSource(nullptr);
    auto& h = controller->Handoffs();
    h.attachGate = nullptr;
    h.playOptimisticSwap = nullptr;
}

}  // namespace Quillmoor::Online
