#include "match3/boosters/booster_activation_service.h"

#include "match3/board/board.h"
#include "match3/boosters/booster.h"
#include "match3/cells/cell.h"
#include "match3/views/i_board_view.h"
#include "platform/time/time.h"

#include <algorithm>

namespace Quillmoor::Match3 {

using Cells::Cell;
using Cells::Point;
using namespace Cells::Modules;

namespace {
std::shared_ptr<BoosterModule> SharedBooster(Cell* cell) {
    auto* module = cell ? cell->GetModule<BoosterModule>() : nullptr;
    return module ? std::static_pointer_cast<BoosterModule>(module->shared_from_this()) : nullptr;
}
bool HasJumboBlock(const Cell* cell) {
    auto* block = cell ? cell->GetModule<BlockModule>() : nullptr;
    return block && block->IsJumbo;
}
}  // namespace

// ---- queue ----

bool BoosterActivationQueue::IsActivatableLifecycle(BoosterLifecycleState state) {
    return state < BoosterLifecycleState::Activating;
}

bool BoosterActivationQueue::CanEnqueueBooster(const BoosterModule* module) {
    return module && (module->LifecycleState == BoosterLifecycleState::Idle ||
                      module->LifecycleState == BoosterLifecycleState::Selected);
}

BoosterModule* BoosterActivationQueue::ResolveBooster(const BoosterActivationRequest& request) {
    if (request.Cell)
        if (auto* module = request.Cell->GetModule<BoosterModule>()) return module;
    return request.Module.get();
}

bool BoosterActivationQueue::IsRequestValid(const BoosterActivationRequest* request) {
    if (!request || !request->Cell) return false;
    if (auto* booster = ResolveBooster(*request)) {
        if (IsActivatableLifecycle(booster->LifecycleState)) return true;
        return booster->LifecycleState == BoosterLifecycleState::Destroyed && request->IsCommittedSwap();
    }
    if (request->BoosterType == BoosterType::Bomb) return HasJumboBlock(request->Cell);
    return request->IsCommittedSwap() && request->BoosterType != BoosterType::None;
}

bool BoosterActivationQueue::IsCellQueued(const Cell* cell) const {
    return std::find(_queuedCells.begin(), _queuedCells.end(), cell) != _queuedCells.end();
}

void BoosterActivationQueue::Append(Cell* cell, BoosterType type, BoosterActivationSource source,
                                    std::shared_ptr<BoosterModule> module, BlockType target) {
    _pending.push_back(std::make_shared<BoosterActivationRequest>(cell, type, source, _sequenceCounter++,
                                                                  std::move(module), std::move(target)));
    if (!IsCellQueued(cell)) _queuedCells.push_back(cell);
    std::stable_sort(_pending.begin(), _pending.end(), [](const BoosterRequestPtr& a, const BoosterRequestPtr& b) {
        const Point pa = a->Cell->position, pb = b->Cell->position;
        if (pa.x != pb.x) return pa.x < pb.x;
        if (pa.y != pb.y) return pa.y < pb.y;
        return a->Sequence < b->Sequence;
    });
}

bool BoosterActivationQueue::TryEnqueue(Cell* cell, BoosterType type, BoosterActivationSource source) {
    if (!cell || IsCellQueued(cell)) return false;
    if (auto module = SharedBooster(cell)) {
        if (!CanEnqueueBooster(module.get())) return false;
        module->SetLifecycleState(BoosterLifecycleState::PendingActivation);
        BlockType target = module->TargetBlockType;
        Append(cell, type, source, std::move(module), std::move(target));
        return true;
    }
    if (type == BoosterType::Bomb) return TryEnqueueJumboBlock(cell, type, source);
    return false;
}

bool BoosterActivationQueue::TryEnqueueJumboBlock(Cell* cell, BoosterType type, BoosterActivationSource source) {
    if (!HasJumboBlock(cell)) return false;
    Append(cell, type, source, nullptr, BlockType::None());
    return true;
}

BoosterRequestPtr BoosterActivationQueue::Dequeue() {
    if (_pending.empty()) return nullptr;
    auto first = _pending.front();
    _pending.erase(_pending.begin());
    // The cell may take a new request once none of its own waits.
    bool more = std::any_of(_pending.begin(), _pending.end(), [&](auto& r) { return r->Cell == first->Cell; });
    if (!more) Forget(first->Cell);
    return first;
}

void BoosterActivationQueue::Forget(const Cell* cell) {
    _queuedCells.erase(std::remove(_queuedCells.begin(), _queuedCells.end(), cell), _queuedCells.end());
}

void BoosterActivationQueue::RemoveRequestsForCell(const Cell* cell) {
    Forget(cell);
    _pending.erase(std::remove_if(_pending.begin(), _pending.end(), [&](auto& r) { return r->Cell == cell; }),
                   _pending.end());
}

void BoosterActivationQueue::PurgeInvalid() {
    for (std::size_t i = _pending.size(); i-- > 0;) {
        if (IsRequestValid(_pending[i].get())) continue;
        const Cell* cell = _pending[i]->Cell;
        _pending.erase(_pending.begin() + static_cast<std::ptrdiff_t>(i));
        Forget(cell);
    }
}

void BoosterActivationQueue::Clear() {
    _pending.clear();
    _queuedCells.clear();
}

// ---- service ----

BoosterActivationService::BoosterActivationService(Board& board) : _board(board) {}

bool BoosterActivationService::CanActivateLiveBooster(const BoosterModule* module) {
    return module && BoosterActivationQueue::IsActivatableLifecycle(module->LifecycleState);
}

double BoosterActivationService::Now() const { return _now ? _now() : Platform::Time::unscaledTime(); }
std::int64_t BoosterActivationService::Frame() const { return _frame ? _frame() : Platform::Time::frameCount(); }

void BoosterActivationService::BeginResolutionPass() { _createdThisPass.clear(); }

void BoosterActivationService::RegisterCreatedBooster(Cell& cell) {
    if (!WasCreatedThisPass(&cell)) _createdThisPass.push_back(&cell);
}

bool BoosterActivationService::WasCreatedThisPass(const Cell* cell) const {
    return std::find(_createdThisPass.begin(), _createdThisPass.end(), cell) != _createdThisPass.end();
}

void BoosterActivationService::EndResolutionPass() {
    _createdThisPass.clear();
    StabilizeForPlayerInput();
}

void BoosterActivationService::FlushPendingSwapActivation() {
    Cell* cell = _pendingSwapActivationCell;
    _pendingSwapActivationCell = nullptr;
    if (!cell || !cell->IsVisible || _board.MatchInfos().empty()) return;
    auto* booster = cell->GetModule<BoosterModule>();
    if (!booster || !booster->CanInteract()) return;
    EnqueueSwapActivation(cell);
}

void BoosterActivationService::EnqueueSwapActivation(Cell* cell) {
    auto* booster = cell ? cell->GetModule<BoosterModule>() : nullptr;
    if (!booster) return;
    DeselectBooster();
    _queue.TryEnqueue(cell, booster->BoosterType, BoosterActivationSource::SwapWithTile);
}

void BoosterActivationService::ScanAndEnqueueChainBoosters() {
    for (Cell* c : _board.Grid()) {
        if (!c->IsVisible || c->HitType != HitType::Direct || c->IsLocked(ActionType::HitBlock, Direction::Center))
            continue;
        if (c->Contains<BoosterModule>() || HasJumboBlock(c)) EnqueueChainActivation(c);
    }
}

void BoosterActivationService::EnqueueChainActivation(Cell* cell) {
    if (!cell || WasCreatedThisPass(cell) || !cell->WasHitByBoosterChain) return;
    BoosterType type = BoosterType::Bomb;
    if (auto* booster = cell->GetModule<BoosterModule>()) type = booster->BoosterType;
    _queue.TryEnqueue(cell, type, BoosterActivationSource::Chain);
}

bool BoosterActivationService::HandleBoosterGridTap(Cell* cell) {
    auto* booster = cell ? cell->GetModule<BoosterModule>() : nullptr;
    if (!booster || !booster->CanInteract()) return false;
    if (booster->BoosterType == BoosterType::Square) return HandleSquareGridTap(cell);
    const std::int64_t frame = Frame();
    if (frame == _lastBoosterTapFrame && cell->position == _lastBoosterTapCell) return false;
    _lastBoosterTapFrame = frame;
    _lastBoosterTapCell = cell->position;
    if (cell == _selectedCell) return EnqueueTapActivation(cell);
    DeselectBooster();
    _selectedCell = cell;
    booster->SetLifecycleState(BoosterLifecycleState::Selected);
    booster->SetSelected(true);
    return false;
}

bool BoosterActivationService::HandleDoubleTap(Cell* cell) {
    const double now = Now();
    if (cell->position == _lastTapCell && now - _lastTapTime <= DoubleTapSeconds) {
        _lastTapCell = Point::None();
        _lastTapTime = 0.0;
        return EnqueueTapActivation(cell);
    }
    DeselectBooster();
    _lastTapCell = cell->position;
    _lastTapTime = now;
    return false;
}

bool BoosterActivationService::HandleSquareGridTap(Cell* cell) {
    auto* booster = cell ? cell->GetModule<BoosterModule>() : nullptr;
    if (!booster || booster->BoosterType != BoosterType::Square || !booster->CanInteract()) return false;
    return HandleDoubleTap(cell);
}

bool BoosterActivationService::HandleJumboGridTap(Cell* cell) {
    if (!HasJumboBlock(cell)) return false;
    return HandleDoubleTap(cell);
}

bool BoosterActivationService::EnqueueTapActivation(Cell* cell) {
    if (!cell) return false;
    if (auto* booster = cell->GetModule<BoosterModule>()) {
        DeselectBooster();
        return _queue.TryEnqueue(cell, booster->BoosterType, BoosterActivationSource::Tap);
    }
    if (HasJumboBlock(cell)) {
        DeselectBooster();
        return _queue.TryEnqueue(cell, BoosterType::Bomb, BoosterActivationSource::Tap);
    }
    return false;
}

void BoosterActivationService::DeselectBooster() {
    if (_selectedCell) {
        auto* booster = _selectedCell->GetModule<BoosterModule>();
        if (booster && booster->LifecycleState == BoosterLifecycleState::Selected) {
            booster->SetLifecycleState(BoosterLifecycleState::Idle);
            booster->SetSelected(false);
        }
    }
    _selectedCell = nullptr;
    _lastTapCell = Point::None();
    _lastTapTime = 0.0;
}

BoosterRequestPtr BoosterActivationService::DequeueNextValid() {
    _queue.PurgeInvalid();
    while (auto request = _queue.Dequeue())
        if (BoosterActivationQueue::IsRequestValid(request.get())) return request;
    return nullptr;
}

void BoosterActivationService::HitForActivation(Cell& cell) {
    cell.AddMatchType(MatchType::Booster);
    if (cell.HitType == HitType::None) cell.Hit(HitType::Direct, 1);
}

void BoosterActivationService::EnsureBoosterOnCell(Cell& cell, const std::shared_ptr<BoosterModule>& module) {
    if (cell.Contains<BoosterModule>() || !module) return;
    cell.AddInstance(module);
    module->SetBoard(&_board);
}

void BoosterActivationService::ExecuteQueuedActivation(BoosterRequestPtr request, CellCompletion onFinished) {
    auto finish = [this, onFinished](Cell* cell) {
        _isProcessing = false;
        if (onFinished) onFinished(cell);
    };
    if (!request) {
        if (onFinished) onFinished(nullptr);
        return;
    }
    _isProcessing = true;
    Cell* cell = request->Cell;
    BoosterModule* booster = BoosterActivationQueue::ResolveBooster(*request);
    if (cell && booster && BoosterActivationQueue::IsActivatableLifecycle(booster->LifecycleState)) {
        auto keep = std::static_pointer_cast<BoosterModule>(booster->shared_from_this());
        EnsureBoosterOnCell(*cell, keep);
        HitForActivation(*cell);
        Platform::Ref<BoosterActivationService> alive(this);
        auto called = std::make_shared<bool>(false);
        cell->ClearBooster(HitType::Direct, 1, [alive, called, finish, request](Cell* done) {
            if (*called) return;
            *called = true;
            if (!alive) return;
            finish(done);
        });
        return;
    }
    if (request->IsCommittedSwap() && cell && request->BoosterType != BoosterType::None) {
        ExecuteSnapshotActivation(*request);
        finish(cell);
        return;
    }
    if (request->BoosterType == BoosterType::Bomb && cell) {
        ExecuteJumboBlockActivation(*request);
        finish(cell);
        return;
    }
    finish(cell);
}

void BoosterActivationService::ExecuteSnapshotActivation(const BoosterActivationRequest& request) {
    HitForActivation(*request.Cell);
    ActivateSnapshot(request);
}

void BoosterActivationService::ActivateSnapshot(const BoosterActivationRequest& request) {
    BlockType target = request.BoosterType == BoosterType::Rainbow ? request.TargetBlockType : BlockType::None();
    if (auto behaviour = MakeBooster(request.BoosterType, &_board, request.Cell->position, 1, target))
        behaviour->Activate();
}

void BoosterActivationService::ExecuteJumboBlockActivation(const BoosterActivationRequest& request) {
    Cell* cell = request.Cell;
    if (!HasJumboBlock(cell)) return;
    HitForActivation(*cell);
    JumboBooster(&_board, cell->position, 1).Activate();
    View::BoardViewServices::PlayAudio("JumboBlockExplotion", 0.4f);
    if (auto block = cell->RemoveBlock()) block->Dispose();
}

void BoosterActivationService::OnBoosterRelocated(Cell* from, Cell*) {
    if (from) _queue.RemoveRequestsForCell(from);
}

void BoosterActivationService::StabilizeForPlayerInput() {
    _queue.PurgeInvalid();
    // Only boosters are put back to rest: with none anywhere the walk changes nothing.
    if (BoosterModule::LiveCount() > 0)
        for (Cell* c : _board.Grid()) {
            if (!c->IsVisible) continue;
            auto* booster = c->GetModule<BoosterModule>();
            if (booster && booster->LifecycleState == BoosterLifecycleState::PendingActivation && !_queue.IsCellQueued(c))
                booster->SetLifecycleState(BoosterLifecycleState::Idle);
        }
    _board.RepairBoardTileIntegrity();
    if (!_queue.HasPending()) _isProcessing = false;
    DeselectBooster();
    _pendingSwapActivationCell = nullptr;
}

void BoosterActivationService::Clear() {
    _queue.Clear();
    _createdThisPass.clear();
    DeselectBooster();
    _pendingSwapActivationCell = nullptr;
    _isProcessing = false;
}

}  // namespace Quillmoor::Match3
