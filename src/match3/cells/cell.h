#pragma once
// One square of the board: its coordinate, its stacked content modules, its neighbours, its
// hit and match state during a move, and its view. The cell never animates; its view and its
// modules' views do.

#include "match3/cells/block_type.h"
#include "match3/cells/enums.h"
#include "match3/cells/cell_context.h"
#include "match3/cells/point.h"
#include "match3/modules/block_module.h"
#include "match3/modules/booster_module.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "match3/views/i_cell_view.h"
#include "platform/util/event.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Match3 {
class Flow;
}

namespace Quillmoor::Match3::Cells {

struct CellData;
class Cell;

using CellCallback = std::function<void(Cell*)>;
// One completion that many cells share (a state counting its clears): each cell holds a counted
// pointer to it, so handing it out allocates nothing.
using SharedCellCallback = std::shared_ptr<const CellCallback>;

class Cell {
public:
    using BlockModule = Modules::BlockModule;
    using BoosterModule = Modules::BoosterModule;
    using BaseModule = Modules::BaseModule;

    Cell();
    // Takes the data's module instances themselves (no copies). The data's context must
    // already hold its live modules.
    explicit Cell(const CellData& data);
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;
    ~Cell();

    Platform::Event<Cell*> Cleared;

    Point position;
    CellContext context;
    // Right after the container: with its kind bits, what the board's walks read of each cell.
    bool IsVisible = false;
    Match3::HitType HitType = Match3::HitType::None;
    Match3::MatchType MatchType = Match3::MatchType::None;
    Flow* flow = nullptr;
    std::vector<Cell*> Adjacents;
    std::shared_ptr<Match3::View::ICellView> View;
    CellCallback OnClearCallback;
    CellCallback OnBoosterClearCallback;
    std::int32_t damage = 0;
    bool markForParquet = false;
    bool IsBoosterHost = false;
    bool IsCached = false;
    bool WasHitByBoosterChain = false;
    std::shared_ptr<BlockModule> ClearedBlock;

    // Input routed from the blocks and boosters of every cell. Listeners subscribe through the
    // sinks; a view that feeds input in (a pointer, the auto player) calls the Raise function.
    static Platform::EventSink<Point, Direction> SwapRequest();
    static Platform::EventSink<Point> PressRequest();
    static Platform::EventSink<Point, Direction> BoosterSwapRequest();
    static Platform::EventSink<Point> BoosterPressRequest();
    static void RaiseSwapRequest(Point position, Direction direction);
    static void RaisePressRequest(Point position);
    static void RaiseBoosterSwapRequest(Point position, Direction direction);
    static void RaiseBoosterPressRequest(Point position);
    // The reset point of the four events (tests and Dispose).
    static void ClearStaticEvents();

    // ---- module container ----
    template <typename T>
    T* AddModule() {
        return context.Register<T>().get();
    }
    template <typename T>
    T* GetModule() const {
        return context.Find<T>();
    }
    template <typename T>
    bool Contains() const {
        return context.Has<T>();
    }
    template <typename T>
    std::shared_ptr<T> RemoveModule() {
        return context.Remove<T>();
    }
    // Throws the container's duplicate-key error for a second module of one class.
    void AddInstance(Modules::ModulePtr module) { context.AddModule(std::move(module)); }
    // Removes the entry of the module's class and returns what it held.
    Modules::ModulePtr RemoveInstance(const BaseModule& module) { return context.Take(module); }
    std::vector<BaseModule*> GetModules() const { return context.All<BaseModule>(); }
    bool HasModuleWithID(const std::string& id) const;

    // ---- queries ----
    BlockType GetBlockType() const { return BlockTypeRef(); }
    // The same without a copy, for the scans.
    const BlockType& BlockTypeRef() const {
        auto* block = GetModule<BlockModule>();
        return block ? block->blockType : BlockType::None();
    }
    BlockType GetPreviousBlockType() const { return _previousBlockType; }
    // The predictor sets what a tried exchange would have left here.
    void SetPreviousBlockType(const BlockType& type) { _previousBlockType.AssignFrom(type); }
    bool IsRestrictedBlock(ActionType actionType) const {
        auto* block = GetModule<BlockModule>();
        return block && HasAll(block->restrictionType, actionType);
    }
    bool IsLocked(ActionType type, Direction direction, bool onlyWall = false) const {
        // Most cells hold no obstacle: those answer without a walk.
        if ((onlyWall || !context.HasRestrictions()) && !Contains<Modules::IronWallModule>()) return false;
        return IsLockedByObstacle(type, direction, onlyWall);
    }
    // The restriction module with the greatest order (the first in container order on a tie).
    Modules::RestrictionModule* GetTopRestriction() const;
    bool HasTileOccupant() const { return Contains<BlockModule>() || Contains<BoosterModule>(); }
    bool CanReceiveBlockModule() const { return !Contains<BlockModule>() && !Contains<BoosterModule>(); }
    bool CanReceiveBooster(bool allowEmptyBoosterHost, bool allowAfterMatchClear) const;
    bool IsEmptyCell() const;
    bool CanHaveParquet() const;
    bool IsParquetableCell() const;
    bool CanDistributeparquet() const;
    std::string ToString() const;

    // ---- per-move state ----
    void Hit(Match3::HitType hitType, std::int32_t hitDamage) {
        HitType = hitType;
        damage = hitDamage;
    }
    void HitAdjacents();
    void AddMatchType(Match3::MatchType type) { MatchType |= type; }
    void RemoveMatchType() { MatchType = Match3::MatchType::None; }
    void ClearFlags() {
        MatchType = Match3::MatchType::None;
        HitType = Match3::HitType::None;
        WasHitByBoosterChain = false;
    }
    void MarkHitByBoosterChain() { WasHitByBoosterChain = true; }
    void MarkForParquet() { markForParquet = true; }
    void SetClearedBlock(BlockModule* block);
    void SetAdjacents(const std::vector<Cell*>& adjacents);

    // ---- blocks and boosters ----
    void AddBlock(std::shared_ptr<BlockModule> block);
    std::shared_ptr<BlockModule> RemoveBlock();
    void RemoveBlockForBoosterPlacement();
    // Asked of every cell several times a fall: the common answer inline.
    void EnforceBoosterExclusiveOccupancy() {
        if (Contains<BoosterModule>() && Contains<BlockModule>()) DropBlockUnderBooster();
    }
    void ExchangeBlocks(Cell& other) { TryExchangeBlocks(other); }
    bool TryExchangeBlocks(Cell& other);
    bool TryMoveBlockTo(Cell* target);
    bool TryMoveBoosterTo(Cell* target);
    void ExchangeModulesForSwap(Cell& other);
    void ExchangeBlockWithBooster(Cell& other, BoosterModule* thisBooster, BoosterModule* otherBooster);

    // ---- hits and clears ----
    void Clear(CellCallback onFinished);
    // The same reporting to a shared completion.
    void ClearShared(SharedCellCallback onFinished);
    void ClearBooster(Match3::HitType hitType, std::int32_t hitDamage, CellCallback onFinished);
    void ClearTopRestriction(std::int32_t& hitDamage, Match3::HitType type, Modules::ModuleFinished onFinished);
    void ClearBlock(std::int32_t& hitDamage, Match3::HitType type, Modules::ModuleFinished onFinished);
    void Selected_ClearBlock(std::int32_t& hitDamage, Match3::HitType type, Modules::ModuleFinished onFinished) {
        ClearBlock(hitDamage, type, std::move(onFinished));
    }
    void SetBlockCombo();
    void AddParquetModule();
    std::int32_t PendingModuleClears() const { return _clearedModules; }

    // ---- view and end of life ----
    void SetView(std::shared_ptr<Match3::View::ICellView> cellView);
    void EnsureModuleView(BaseModule* module);
    void Dispose();

private:
    // The links a block keeps to the cell that holds it, made and dropped; the container entry
    // is the caller's.
    void HostBlock(BlockModule& block);
    void ReleaseBlock(BlockModule& block);
    friend class Modules::BlockModule;  // routes its input here
    bool IsLockedByObstacle(ActionType type, Direction direction, bool onlyWall) const;
    void DropBlockUnderBooster();
    void OnModuleCleared(BaseModule* module);
    void OnBoosterClearFinish(BaseModule* module);
    void OnBlockSwapRequest(Direction direction);
    void OnBlockPressRequest();
    bool CanClearBlock() const;
    void StartClear();

    std::int32_t _clearedModules = 0;
    // The shared form of OnClearCallback; at most one of the two is set.
    SharedCellCallback _sharedClearCallback;
    BlockType _previousBlockType;
    // The block whose input this cell takes (the last one AddBlock took in); the block's
    // InputCell() names this cell exactly while this points at it.
    BlockModule* _routedBlock = nullptr;
    void StopRouting();
    // Completions of a block clear that arrive while the block is still being taken out.
    bool _inBlockClear = false;
    std::vector<std::function<void()>> _deferredBlockCompletions;
};

}  // namespace Quillmoor::Match3::Cells
