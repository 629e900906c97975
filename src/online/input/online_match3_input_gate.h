#pragma once
// OnlineMatch3InputGate: the local player's touches on the online board. It changes nothing on
// the board: it checks each drag and tap against the turn, the bounds, the playable mask and the
// booster rules and raises SwapRequested or TapRequested; the session makes the command.
//
// Every subscription the gate makes is stored and removed before it is made again: the grid
// detector's two events are held in one scoped connection each, and the block handlers in maps
// keyed by module that are emptied (each connection dropped) before every attach. Re-attaching
// after each snapshot therefore never doubles a handler.
//
// While configured it also owns the booster routing bridge's online handlers; DetachAll (and the
// destructor) clears them.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "match3/cells/cell.h"
#include "match3/cells/enums.h"
#include "match3/modules/block_module.h"
#include "match3/modules/booster_module.h"
#include "online/online_json.h"
#include "online/presentation/online_booster_tap_policy.h"
#include "platform/util/event.h"

namespace Quillmoor::Online {

class OnlineMatch3State;
class OnlinePresentationBoard;

class OnlineMatch3InputGate {
public:
    using Cell = Match3::Cells::Cell;
    using Point = Match3::Cells::Point;
    using Direction = Match3::Direction;
    using BlockModule = Match3::Cells::Modules::BlockModule;
    using BoosterModule = Match3::Cells::Modules::BoosterModule;

    // A drag shorter than this (squared, in screen units) is a tap.
    static constexpr float TapDragSquaredLength = 256.0f;
    static constexpr std::int32_t DefaultMaskSide = 8;

    OnlineMatch3InputGate() = default;
    OnlineMatch3InputGate(const OnlineMatch3InputGate&) = delete;
    OnlineMatch3InputGate& operator=(const OnlineMatch3InputGate&) = delete;
    ~OnlineMatch3InputGate();

    // The mirror must outlive the gate's use of it.
    void Configure(const OnlineMatch3State* state, std::function<bool()> canAcceptInput);
    // Reads the board afresh on every touch: a board it no longer answers is let go, so a
    // replaced board is never touched through an old pointer.
    void SetBoardSource(std::function<OnlinePresentationBoard*()> source) { _boardSource = std::move(source); }
    void AttachPresentationBoard(OnlinePresentationBoard* board);
    OnlinePresentationBoard* Board() const;

    bool IsInputGateEnabled() const { return _enabled; }
    bool Enabled() const { return _enabled; }
    // Closing also forgets the pressed booster and a half-made tap.
    void SetEnabled(bool enabled);
    void Enable() { SetEnabled(true); }
    void Close() { SetEnabled(false); }

    // Width or height below 1 become 8.
    void SetPlayableMask(const Json* mask, std::int32_t width, std::int32_t height);
    std::int32_t MaskWidth() const { return _maskWidth; }
    std::int32_t MaskHeight() const { return _maskHeight; }
    float DoubleTapWindowSeconds() const { return _tapPolicy.DoubleTapWindowSeconds(); }
    void SetDoubleTapWindowSeconds(float seconds) { _tapPolicy.SetDoubleTapWindowSeconds(seconds); }
    void ClearPendingTapState();

    void DetachAll();
    void DetachAllHandlersOnly();

    // ---- the pointer path ----
    void OnGridPointerDown(Point cell);
    void OnGridPointerReleased(float dx, float dy);
    void NotifyBoosterPressFromModule(BoosterModule* booster);
    void NotifyBoosterSwapFromModule(BoosterModule* booster, Direction direction);
    void NotifyBoosterTap(Cell* cell);
    void NotifySwap(Cell* from, Direction direction);
    bool TryValidateSwapTarget(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY) const;
    // (x, y) moved one step in the direction; none for any other direction.
    static std::optional<Point> SwapTarget(Point from, Direction direction);

    Cell* ResolveHostCellForBlock(const BlockModule* block, Cell* fallback) const;
    Cell* ResolveHostCellForBooster(const BoosterModule* booster, Cell* fallback) const;

    Cell* PointerBoosterCell() const { return _pointerBoosterCell; }
    std::size_t BlockSwapHandlerCount() const { return _blockSwapHandlers.size(); }
    std::size_t BlockTapHandlerCount() const { return _blockTapHandlers.size(); }
    OnlineBoosterTapPolicy& TapPolicy() { return _tapPolicy; }

    // (fromX, fromY, toX, toY)
    Platform::Event<std::int32_t, std::int32_t, std::int32_t, std::int32_t> SwapRequested;
    // (x, y)
    Platform::Event<std::int32_t, std::int32_t> TapRequested;

private:
    void WirePointerBridge();
    bool MayAct() const;
    // The board, or none once its source answers another one.
    OnlinePresentationBoard* LiveBoard();
    Cell* CellAt(std::int32_t x, std::int32_t y) const;

    const OnlineMatch3State* _state = nullptr;
    OnlinePresentationBoard* _board = nullptr;
    std::function<bool()> _canAcceptInput;
    std::function<OnlinePresentationBoard*()> _boardSource;
    bool _enabled = false;
    Cell* _pointerBoosterCell = nullptr;
    std::optional<Json> _playableMask;
    std::int32_t _maskWidth = DefaultMaskSide;
    std::int32_t _maskHeight = DefaultMaskSide;
    std::map<const BlockModule*, Platform::ScopedConnection> _blockSwapHandlers;
    std::map<const BlockModule*, Platform::ScopedConnection> _blockTapHandlers;
    OnlineBoosterTapPolicy _tapPolicy;
    Platform::ScopedConnection _gridDownConnection;
    Platform::ScopedConnection _gridReleasedConnection;
    bool _ownsRoutingBridge = false;
};

}  // namespace Quillmoor::Online
