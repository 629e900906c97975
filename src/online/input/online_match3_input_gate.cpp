/*
 * Turns pointer gestures and module events into swap and tap requests for the session. Grid
 * presses, block handlers and the booster bridge all end in NotifySwap or NotifyBoosterTap, which
 * check that the player may act before raising an event. Configure supplies the state and input
 * rule, AttachPresentationBoard the board. The board is held as a raw pointer and compared with
 * the board source, so that cells of a replaced board are not used.
 */
#include "online/input/online_match3_input_gate.h"

#include <cmath>
#include <string>

#include "match3/cells/utils.h"
#include "match3/views/i_board_view.h"
#include "match3/views/i_grid_click_detector.h"
#include "online/online_match3_state.h"
#include "online/presentation/online_board_framing.h"
#include "online/presentation/online_booster_input_policy.h"
#include "online/presentation/online_presentation_board.h"
#include "platform/time/time.h"

namespace Quillmoor::Online {

namespace {
using Match3::Cells::Modules::BoosterType;
using Bridge = Match3::Cells::Modules::BoosterPointerRoutingBridge;
using Detector = Match3::View::IGridClickDetector;

constexpr const char* kRefusedSwapClip = "WrongSwitch";
}  // namespace

OnlineMatch3InputGate::~OnlineMatch3InputGate() {
    // The board may already be gone: nothing on it is touched here.
    _board = nullptr;
    DetachAll();
}

// ---- wiring ----

void OnlineMatch3InputGate::Configure(const OnlineMatch3State* state, std::function<bool()> canAcceptInput) {
    _state = state;
    _canAcceptInput = std::move(canAcceptInput);
    WirePointerBridge();
}

void OnlineMatch3InputGate::WirePointerBridge() {
    // Assigning drops the previous subscription first.
    _gridDownConnection = Detector::OnClick().Subscribe([this](Point cell) { OnGridPointerDown(cell); });
    _gridReleasedConnection =
        Detector::OnPointerReleased().Subscribe([this](float dx, float dy) { OnGridPointerReleased(dx, dy); });
    // The bridge is shared, not part of this gate, and its callbacks capture this. The flag makes
    // DetachAll clear it only if this gate wired it, so destroying a gate that was never
    // configured leaves the bridge alone.
    Bridge::OnlinePress = [this](BoosterModule* booster) { NotifyBoosterPressFromModule(booster); };
    Bridge::OnlineSwap = [this](BoosterModule* booster, Direction d) { NotifyBoosterSwapFromModule(booster, d); };
    _ownsRoutingBridge = true;
}

void OnlineMatch3InputGate::DetachAll() {
    _gridDownConnection.Disconnect();
    _gridReleasedConnection.Disconnect();
    _pointerBoosterCell = nullptr;
    DetachAllHandlersOnly();
    ClearPendingTapState();
    if (_ownsRoutingBridge) Bridge::Clear();
    _ownsRoutingBridge = false;
}

void OnlineMatch3InputGate::DetachAllHandlersOnly() {
    _blockSwapHandlers.clear();
    _blockTapHandlers.clear();
}

// Reports a stale board as null but changes nothing, which suits the const lookups; LiveBoard also
// forgets the board and what hangs on it.
OnlinePresentationBoard* OnlineMatch3InputGate::Board() const {
    if (_boardSource && _boardSource() != _board) return nullptr;
    return _board;
}

OnlinePresentationBoard* OnlineMatch3InputGate::LiveBoard() {
    // Without a source there is nothing to compare with, and the held board counts as current.
    if (_board && _boardSource && _boardSource() != _board) {
        // The board was replaced or dropped: its cells and modules may be gone.
        _pointerBoosterCell = nullptr;
        DetachAllHandlersOnly();
        _board = nullptr;
    }
    return _board;
}

void OnlineMatch3InputGate::AttachPresentationBoard(OnlinePresentationBoard* board) {
    _board = board;
    _pointerBoosterCell = nullptr;
    // Wired again on each attach, so a gate that was detached receives pointer events once more.
    WirePointerBridge();
    DetachAllHandlersOnly();
    if (!board || board->Width() < 1 || board->Cells().empty()) return;
    for (std::int32_t x = 0; x < board->Width(); ++x)
        for (std::int32_t y = 0; y < board->Height(); ++y) {
            Cell* cell = board->GetCell(x, y);
            if (!cell) continue;
            // Keeps the booster from handling the press by the offline route as well as through
            // this gate.
            if (auto* booster = cell->GetModule<BoosterModule>()) booster->SuppressOfflinePointerRouting = true;
            auto* block = cell->GetModule<BlockModule>();
            // A block already in the map is skipped: if several cells hold the same block, one
            // gesture must still raise one request.
            if (!block || _blockSwapHandlers.count(block)) continue;
            // The captured cell is only a fallback. The block may have moved since the attach, so
            // its host is looked up when the event fires.
            _blockSwapHandlers[block] = block->SwapRequest.Subscribe([this, block, cell](Direction d) {
                ClearPendingTapState();
                NotifySwap(ResolveHostCellForBlock(block, cell), d);
            });
            // Only jumbo blocks take taps; an ordinary block reacts to swaps alone.
            if (block->IsJumbo)
                _blockTapHandlers[block] = block->PressRequest.Subscribe(
                    [this, block, cell] { NotifyBoosterTap(ResolveHostCellForBlock(block, cell)); });
        }
}

void OnlineMatch3InputGate::SetEnabled(bool enabled) {
    _enabled = enabled;
    if (enabled) return;
    // Forgets a gesture in progress, so a press made before disabling cannot be completed by a
    // release after enabling.
    _pointerBoosterCell = nullptr;
    ClearPendingTapState();
}

void OnlineMatch3InputGate::SetPlayableMask(const Json* mask, std::int32_t width, std::int32_t height) {
    // The mask is copied, so the caller's Json need not outlive this call; null removes the mask.
    // A width or height below 1 falls back to the default side.
    _playableMask = mask ? std::optional<Json>(*mask) : std::nullopt;
    _maskWidth = width < 1 ? DefaultMaskSide : width;
    _maskHeight = height < 1 ? DefaultMaskSide : height;
}

void OnlineMatch3InputGate::ClearPendingTapState() {
    // Goes through LiveBoard because deselecting on a replaced board would touch cells that may be
    // gone.
    if (auto* board = LiveBoard()) _tapPolicy.DeselectAll(*board);
    _tapPolicy.Reset();
}

// ---- host cells ----

OnlineMatch3InputGate::Cell* OnlineMatch3InputGate::ResolveHostCellForBlock(const BlockModule* block,
                                                                            Cell* fallback) const {
    if (!block) return fallback;
    // The block's own HostCell is accepted only if that cell still holds this block. Otherwise the
    // whole board is searched, and the fallback is used last.
    if (block->HostCell && block->HostCell->GetModule<BlockModule>() == block) return block->HostCell;
    if (const auto* board = Board())
        for (std::int32_t x = 0; x < board->Width(); ++x)
            for (std::int32_t y = 0; y < board->Height(); ++y)
                if (Cell* cell = board->GetCell(x, y); cell && cell->GetModule<BlockModule>() == block) return cell;
    return fallback;
}

OnlineMatch3InputGate::Cell* OnlineMatch3InputGate::ResolveHostCellForBooster(const BoosterModule* booster,
                                                                              Cell* fallback) const {
    if (!booster) return fallback;
    if (const auto* board = Board())
        for (std::int32_t x = 0; x < board->Width(); ++x)
            for (std::int32_t y = 0; y < board->Height(); ++y)
                if (Cell* cell = board->GetCell(x, y); cell && cell->GetModule<BoosterModule>() == booster)
                    return cell;
    return fallback;
}

// ---- the pointer path ----

bool OnlineMatch3InputGate::MayAct() const {
    // A missing state refuses all input, while a missing input rule adds no restriction.
    return _enabled && _state && _state->IsLocalPlayerTurn() && (!_canAcceptInput || _canAcceptInput());
}

// Reads the held board without asking the source, so callers first call Board or LiveBoard. Points
// outside the board give null.
OnlineMatch3InputGate::Cell* OnlineMatch3InputGate::CellAt(std::int32_t x, std::int32_t y) const {
    const auto* board = _board;
    if (!board || x < 0 || y < 0 || x >= board->Width() || y >= board->Height()) return nullptr;
    return board->GetCell(x, y);
}

void OnlineMatch3InputGate::OnGridPointerDown(Point cellPoint) {
    // Cleared before the checks, so a refused press cannot leave an earlier cell waiting for the
    // next release.
    _pointerBoosterCell = nullptr;
    if (!MayAct() || !LiveBoard()) return;
    Cell* cell = CellAt(cellPoint.x, cellPoint.y);
    auto* booster = cell ? cell->GetModule<BoosterModule>() : nullptr;
    // Remembering the cell claims the gesture for the grid path; until the release, the bridge's
    // press and swap calls are ignored.
    if (booster && booster->CanInteract()) _pointerBoosterCell = cell;
}

void OnlineMatch3InputGate::OnGridPointerReleased(float dx, float dy) {
    // Taking the cell out first means that each press is used by one release at most, whichever
    // return follows.
    Cell* cell = std::exchange(_pointerBoosterCell, nullptr);
    if (!cell || !LiveBoard()) return;
    auto* booster = cell->GetModule<BoosterModule>();
    if (!booster || !booster->CanInteract()) return;
    const float squared = dx * dx + dy * dy;
    // NaN would read as a downward drag, and an overflowing one as any direction.
    if (!std::isfinite(squared)) return;
    // Squared lengths are compared, so no root is needed: a drag of (3, 4) counts as 25. A length
    // equal to the threshold is already a drag.
    if (squared < TapDragSquaredLength) {
        NotifyBoosterTap(cell);
        return;
    }
    if (!booster->CanSwap()) return;
    ClearPendingTapState();
    NotifySwap(cell, Match3::Utils::GetDirection(Platform::Vector2{dx, dy}));
}

void OnlineMatch3InputGate::NotifyBoosterPressFromModule(BoosterModule* booster) {
    // A grid press in progress decides this gesture at its release.
    if (_pointerBoosterCell || !booster) return;
    // A booster not found on the board resolves to null, and the tap is then dropped.
    NotifyBoosterTap(ResolveHostCellForBooster(booster, nullptr));
}

void OnlineMatch3InputGate::NotifyBoosterSwapFromModule(BoosterModule* booster, Direction direction) {
    if (_pointerBoosterCell || !booster) return;
    ClearPendingTapState();
    NotifySwap(ResolveHostCellForBooster(booster, nullptr), direction);
}

void OnlineMatch3InputGate::NotifyBoosterTap(Cell* cell) {
    if (!cell || !MayAct()) return;
    auto* board = LiveBoard();
    if (!board) return;
    auto* block = cell->GetModule<BlockModule>();
    auto* booster = cell->GetModule<BoosterModule>();
    const bool jumbo = block && block->IsJumbo;
    const bool activatable =
        booster && booster->CanInteract() && OnlineMatch3BoosterInputPolicy::CellHasActivatableBooster(cell);
    if (!jumbo && !activatable) return;
    // Jumbo blocks and Square boosters first clear the selection shown on the board.
    if (jumbo || (booster && booster->BoosterType == BoosterType::Square)) _tapPolicy.ClearBoardSelection(*board);
    // The time and frame number let the tap policy tell presses apart; it answers whether this one
    // selects, activates or is ignored.
    const auto result = _tapPolicy.HandleCellPress(cell, static_cast<float>(Platform::Time::unscaledTime()),
                                                   static_cast<std::int32_t>(Platform::Time::frameCount()));
    switch (result.Kind()) {
        case OnlineBoosterTapResultKind::Activate:
            // The selection is cleared before the event is raised, so listeners find no pending
            // tap.
            _tapPolicy.DeselectAll(*board);
            _tapPolicy.Reset();
            TapRequested.Raise(result.ActivateAt().x, result.ActivateAt().y);
            break;
        case OnlineBoosterTapResultKind::Selected:
            _tapPolicy.ApplySelectionSideEffects(*board, result);
            break;
        case OnlineBoosterTapResultKind::Ignored:
            break;
    }
}

// The y axis grows upwards: from (3, 4), Top gives (3, 5) and Left gives (2, 4). The result may
// lie off the board; TryValidateSwapTarget refuses that.
std::optional<OnlineMatch3InputGate::Point> OnlineMatch3InputGate::SwapTarget(Point from, Direction direction) {
    switch (direction) {
        case Direction::Top:
            return Point{from.x, from.y + 1};
        case Direction::Left:
            return Point{from.x - 1, from.y};
        case Direction::Bottom:
            return Point{from.x, from.y - 1};
        case Direction::Right:
            return Point{from.x + 1, from.y};
        default:
            return std::nullopt;
    }
}

void OnlineMatch3InputGate::NotifySwap(Cell* from, Direction direction) {
    if (!from || !MayAct()) return;
    LiveBoard();
    const auto to = SwapTarget(from->position, direction);
    if (!to) return;
    // A refused target plays the sound and raises nothing, so the session never sees it.
    if (!TryValidateSwapTarget(from->position.x, from->position.y, to->x, to->y)) {
        Match3::View::BoardViewServices::PlayAudio(kRefusedSwapClip);
        return;
    }
    SwapRequested.Raise(from->position.x, from->position.y, to->x, to->y);
}

// Checks run from cheap to specific: board limits, mask, cells, booster policy, then occupants. On
// a board 8 wide, a swap to the right from x = 7 aims at 8 and fails at the limits.
bool OnlineMatch3InputGate::TryValidateSwapTarget(std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                                                  std::int32_t toY) const {
    const auto* board = Board();
    if (!board) return false;
    if (toX < 0 || toY < 0 || toX >= board->Width() || toY >= board->Height()) return false;
    const Json* mask = _playableMask ? &*_playableMask : nullptr;
    // Both ends must be playable, since a cell can exist on the board and still be masked out.
    if (!OnlineMatch3BoardFramer::IsCellPlayable(mask, _maskWidth, _maskHeight, fromX, fromY) ||
        !OnlineMatch3BoardFramer::IsCellPlayable(mask, _maskWidth, _maskHeight, toX, toY))
        return false;
    const Cell* from = CellAt(fromX, fromY);
    const Cell* to = CellAt(toX, toY);
    if (!from || !to) return false;
    std::string reason;
    if (OnlineMatch3BoosterInputPolicy::TryGetSwapRejection(from, to, reason)) return false;
    // Both cells need a tile, so nothing can be swapped into an empty cell.
    return from->HasTileOccupant() && to->HasTileOccupant();
}

}  // namespace Quillmoor::Online
