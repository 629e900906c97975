#include "match3/states/swap_state.h"

#include <stdexcept>

#include "match3/board/match_predictor.h"
#include "match3/cells/cell.h"
#include "match3/cells/utils.h"
#include "match3/states/behaviour_bridge.h"
#include "match3/states/match_state.h"
#include "match3/states/swap_behaviour.h"
#include "match3/views/i_board_view.h"
#include "match3/views/i_grid_click_detector.h"
#include "platform/input/input.h"

namespace Quillmoor::Match3::BoardStates {

using Cells::Cell;
using Cells::Point;
using Cells::Modules::BlockModule;
using Cells::Modules::BoosterModule;

void SwapState::OnEnter() {
    BoardState::OnEnter();
    EnterState().Raise();
    _moveCount = -1;
    _settleTimer = -1.0f;
    if (SwapData* last = board().MutableLastValidSwap()) {
        last->cell = nullptr;
        last->otherCell = nullptr;
    }
    BehaviourBridge::EndResolutionPass(board());
    Listen();
    _elapsed = 0.0f;
    _hasFingerBooster = false;
}

void SwapState::Listen() {
    _finished = false;
    discardSuggest = false;
    DiscardSuggest().Raise();
    Unsubscribe();
    _swapConnection = Cell::SwapRequest().Subscribe([this](Point p, Direction d) { OnSwapRequest(p, d); });
    _boosterSwapConnection =
        Cell::BoosterSwapRequest().Subscribe([this](Point p, Direction d) { OnSwapRequest(p, d); });
    _pressConnection = Cell::PressRequest().Subscribe([](Point) {});
    _boosterPressConnection = Cell::BoosterPressRequest().Subscribe([](Point) {});
    _clickConnection = View::IGridClickDetector::OnClick().Subscribe([this](Point p) { OnGridClick(p); });
    _elapsed = 0.0f;
    _awaitingBoosterPointerUp = false;
}

void SwapState::Unsubscribe() {
    _swapConnection.Disconnect();
    _boosterSwapConnection.Disconnect();
    _pressConnection.Disconnect();
    _boosterPressConnection.Disconnect();
    _clickConnection.Disconnect();
}

void SwapState::Discard() {
    discardSuggest = true;
    DiscardSuggest().Raise();
}

void SwapState::OnUpdate(float deltaTime) {
    ResolveBoosterPointerUp();
    if (_settleTimer >= 0.0f) {
        _settleTimer -= deltaTime;
        if (_settleTimer <= 0.0f) {
            _settleTimer = -1.0f;
            Settle();
        }
    }
    if (_moveCount == 0 && _finished) {
        Finished();
        return;
    }
    if (!_finished && !discardSuggest) {
        _elapsed += deltaTime;
        if (_elapsed >= SwapTimeOut) {
            SuggestSwap();
            _elapsed = 0.0f;
        }
    } else {
        _elapsed = 0.0f;
    }
}

void SwapState::OnExit() {
    MatchState::CommingFromSwap = true;
    ExitState().Raise();
    Unsubscribe();
    _awaitingBoosterPointerUp = false;
    BehaviourBridge::Deselect(board());
}

void SwapState::SuggestSwap() {
    if (discardSuggest || !Board::IsActive() || (_boardView && _boardView->HasTutorial())) return;
    const auto& match = board().GetPossibleMatch();
    if (!match) return;
    if (match->mainCell)
        if (auto* block = match->mainCell->GetModule<BlockModule>())
            block->SuggestMove(match->direction, true);
    if (match->otherCells)
        for (Cell* c : *match->otherCells)
            if (c)
                if (auto* block = c->GetModule<BlockModule>()) block->SuggestMove(match->direction, false);
}

bool SwapState::IsAllowedBoosterSwapDuringTutorial(Point position, Direction direction) {
    if (!_boardView || !_boardView->HasTutorial()) return false;
    Point target = position;
    switch (direction) {
        case Direction::Top:
        case Direction::Left:
        case Direction::Bottom:
        case Direction::Right:
            target = SwapBehaviour::GetTargetCoords(position, direction);
            break;
        default:
            break;
    }
    Cell* a = board().CellAt(position);
    Cell* b = board().CellAt(target);
    if (!a || !b) return false;
    auto* ba = a->GetModule<BoosterModule>();
    auto* bb = b->GetModule<BoosterModule>();
    if ((ba != nullptr) == (bb != nullptr)) return false;
    if ((ba && !ba->CanSwap()) || (bb && !bb->CanSwap())) return false;
    return board().WillCreateMatchBySwap(*a, *b);
}

bool SwapState::OnSwapRequest(Point position, Direction direction) {
    if (_hasFingerBooster || board().IsInputLocked()) return false;
    if (_boardView && !_boardView->IsValidSwap(position, direction) &&
        !IsAllowedBoosterSwapDuringTutorial(position, direction))
        return false;
    Cell* cell = board().CellAt(position);
    if (!cell) return false;
    _awaitingBoosterPointerUp = false;
    BehaviourBridge::Deselect(board());
    Discard();
    _swapConnection.Disconnect();
    _boosterSwapConnection.Disconnect();
    _swapData = SwapData{};
    _swapData.cell = cell;
    _swapData.direction = direction;
    _swapBehaviour->Swap(
        _swapData, [this] { OnSwapSuccess(); }, [this](SwapResponse r) { OnSwapFail(r); });
    return true;
}

std::int32_t SwapState::MoveBlocks(Cell& cell, Cell& otherCell, std::function<void()> completion,
                                   bool sweep) {
    auto* blockA = cell.GetModule<BlockModule>();
    auto* blockB = otherCell.GetModule<BlockModule>();
    auto* boosterA = cell.GetModule<BoosterModule>();
    auto* boosterB = otherCell.GetModule<BoosterModule>();
    const std::int32_t pieces = (blockA ? 1 : 0) + (blockB ? 1 : 0) + (boosterA ? 1 : 0) + (boosterB ? 1 : 0);
    _moveCount = pieces;
    if (pieces == 0) return 0;  // the caller carries on at once
    if (blockA) blockA->MoveTo(otherCell.position, completion, sweep);
    if (blockB) blockB->MoveTo(cell.position, completion, sweep);
    if (boosterA) boosterA->MoveTo(otherCell.position, completion, false);
    if (boosterB) boosterB->MoveTo(cell.position, completion, false);
    return pieces;
}

void SwapState::OnSwapSuccess() {
    _finished = true;
    View::BoardViewServices::PlayAudio("Switch");
    board().ReduceAMove();
    Cell& a = *_swapData.cell;
    Cell& b = *_swapData.otherCell;
    Platform::Ref<SwapState> alive(this);
    const bool boosters = a.Contains<BoosterModule>() || b.Contains<BoosterModule>();
    if (_swapData.boosterResponse == SwapResponse::Success && !boosters) {
        MoveBlocks(
            a, b,
            [this, alive] {
                if (alive && _moveCount > 0) --_moveCount;
            },
            true);
        a.ExchangeBlocks(b);
        return;
    }
    const std::int32_t pieces = MoveBlocks(
        a, b,
        [this, alive] {
            if (!alive) return;
            if (_moveCount <= 1) {
                _moveCount = 1;  // held until the settle step
                _settleTimer = BoosterSwapSettleDelay;
            } else {
                --_moveCount;
            }
        },
        false);
    if (pieces == 0) {  // nothing to animate
        _moveCount = 1;
        _settleTimer = BoosterSwapSettleDelay;
    }
}

void SwapState::Settle() {
    if (_swapData.cell && _swapData.otherCell) {
        _swapData.cell->ExchangeModulesForSwap(*_swapData.otherCell);
        QueuePostSwapBoosterActivations();
    }
    _moveCount = 0;
}

void SwapState::QueuePostSwapBoosterActivations() {
    Cell& a = *_swapData.cell;
    Cell& b = *_swapData.otherCell;
    const bool ha = a.Contains<BoosterModule>();
    const bool hb = b.Contains<BoosterModule>();
    if (ha && hb) {
        BehaviourBridge::EnqueueSwapActivation(board(), a);
        BehaviourBridge::EnqueueSwapActivation(board(), b);
        return;
    }
    Cell* one = ha ? &a : hb ? &b : nullptr;
    if (!one) return;
    if (_swapData.boosterResponse == SwapResponse::BoosterActivated)
        BehaviourBridge::EnqueueSwapActivation(board(), *one);
    else
        BehaviourBridge::RegisterSwapActivation(board(), *one);
}

void SwapState::OnSwapFail(SwapResponse response) {
    auto clearLast = [this] {
        if (SwapData* last = board().MutableLastValidSwap()) {
            last->cell = nullptr;
            last->otherCell = nullptr;
        }
    };
    switch (response) {
        case SwapResponse::InvalidBlock:
        case SwapResponse::IgnoredBlockID:
        case SwapResponse::NotAdjacent:
        case SwapResponse::Restricted:
        case SwapResponse::InvalidDirection:
            Listen();
            clearLast();
            return;
        case SwapResponse::WontMatch: {
            View::BoardViewServices::PlayAudio("WrongSwitch");
            Platform::Ref<SwapState> alive(this);
            clearLast();
            const std::int32_t pieces = MoveBlocks(
                *_swapData.cell, *_swapData.otherCell,
                [this, alive] {
                    if (!alive) return;
                    if (--_moveCount == 0) MoveBack();
                },
                false);
            if (pieces == 0) MoveBack();
            return;
        }
        default:
            throw std::out_of_range("swapResponse");
    }
}

void SwapState::MoveBack() {
    Cell* cells[2] = {_swapData.cell, _swapData.otherCell};
    _moveCount = 0;
    for (Cell* c : cells)
        if (c && c->Contains<BlockModule>()) ++_moveCount;
    if (_moveCount == 0) {
        Listen();
        return;
    }
    Platform::Ref<SwapState> alive(this);
    auto done = [this, alive] {
        if (!alive) return;
        if (--_moveCount == 0) Listen();
    };
    for (Cell* c : cells)
        if (c)
            if (auto* block = c->GetModule<BlockModule>()) block->MoveTo(c->position, done, false);
}

void SwapState::OnGridClick(Point position) {
    Cell* cell = board().CellAt(position);
    if (!cell) return;
    if (board().HasFingerBooster()) {
        FingerPress(position);
        return;
    }
    auto* block = cell->GetModule<BlockModule>();
    if (block && block->IsJumbo) {
        if (board().IsInputLocked()) return;
        Discard();
        if (BehaviourBridge::HandleJumboGridTap(board(), *cell)) {
            _moveCount = 0;
            _finished = true;
            board().ReduceAMove();
        }
        return;
    }
    if (!cell->Contains<BoosterModule>()) {
        BehaviourBridge::Deselect(board());
        return;
    }
    if (board().IsInputLocked()) return;
    Discard();
    _boosterPointerCell = position;
    _awaitingBoosterPointerUp = true;
    Platform::Touch touch;
    _boosterPointerScreenPos =
        Platform::Input::GetPrimaryPointer(touch) ? touch.position : Platform::Input::mousePosition();
}

void SwapState::ResolveBoosterPointerUp() {
    if (!_awaitingBoosterPointerUp) return;
    Platform::Vector2 release;
    bool released = false;
    if (Platform::Input::GetMouseButtonUp(0)) {
        released = true;
        release = Platform::Input::mousePosition();
    } else if (Platform::Input::touchCount() > 0 &&
               Platform::Input::GetTouch(0).phase == Platform::TouchPhase::Ended) {
        released = true;
        release = Platform::Input::GetTouch(0).position;
    }
    if (!released) return;
    _awaitingBoosterPointerUp = false;
    if (_finished || board().IsInputLocked()) return;
    Cell* cell = board().CellAt(_boosterPointerCell);
    auto* booster = cell ? cell->GetModule<BoosterModule>() : nullptr;
    if (!booster) return;
    const Platform::Vector2 drag = release - _boosterPointerScreenPos;
    if (Utils::IsBoosterScreenSwipe(drag) && booster->CanSwap()) {
        const Direction d = Utils::GetDirection(drag);
        if (d != Direction::Center && d != Direction::None && OnSwapRequest(_boosterPointerCell, d)) return;
    }
    if (BehaviourBridge::HandleBoosterGridTap(board(), *cell)) {
        _moveCount = 0;
        _finished = true;
        board().ReduceAMove();
    }
}

void SwapState::FingerPress(Point position) {
    Cell* cell = board().CellAt(position);
    if (!cell) return;
    Discard();
    if (!board().HasEmptyCell(position) || !board().HasFingerBooster()) return;
    _hasFingerBooster = true;
    Platform::Ref<SwapState> alive(this);
    board().ExecuteFingerBooster(*cell, [this, alive] {
        if (!alive) return;
        _moveCount = 0;
        _finished = true;
    });
}

}  // namespace Quillmoor::Match3::BoardStates
