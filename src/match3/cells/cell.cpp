/*
 * Runs one board square: it passes input on, decides what the square accepts, trades blocks and
 * boosters with other squares, and carries out the clear that a hit asks for. The modules live in
 * context, while HostBlock and ReleaseBlock keep a block's back links in step with its entry
 * there. A clear needs Hit first, since Clear and ClearShared finish at once when HitType is None.
 * Otherwise StartClear sets _clearedModules, and OnModuleCleared counts the reports down and tells
 * the caller at zero. The four input events are static, so all cells share them.
 */
#include "match3/cells/cell.h"

#include "core/logging/log.h"
#include "match3/level/cell_data.h"
#include "match3/modules/feature_modules.h"
#include "match3/puzzle/quest_giver.h"

#include <algorithm>

namespace Quillmoor::Match3::Cells {

using namespace Modules;

Cell::Cell() : _previousBlockType(BlockType::None()) { Adjacents.reserve(4); }

// A block is held by shared pointers and can outlive this cell, so the route is cut here;
// otherwise its next input would reach a destroyed cell.
Cell::~Cell() { StopRouting(); }

void Cell::StopRouting() {
    if (_routedBlock) _routedBlock->RouteInputTo(nullptr);
}

Cell::Cell(const CellData& data) : Cell() {
    position = data.position;
    for (auto& module : data.LiveModules()) {
        if (dynamic_cast<VisibleModule*>(module.get())) IsVisible = true;
        context.AddModule(module);
    }
}

// ---- static input events ----

namespace {
// Function statics are built at first use, so code that subscribes during static initialisation in
// another source file still finds a constructed event.
Platform::Event<Point, Direction>& SwapEvent() {
    static Platform::Event<Point, Direction> e;
    return e;
}
Platform::Event<Point>& PressEvent() {
    static Platform::Event<Point> e;
    return e;
}
Platform::Event<Point, Direction>& BoosterSwapEvent() {
    static Platform::Event<Point, Direction> e;
    return e;
}
Platform::Event<Point>& BoosterPressEvent() {
    static Platform::Event<Point> e;
    return e;
}
}  // namespace

Platform::EventSink<Point, Direction> Cell::SwapRequest() { return SwapEvent().Sink(); }
Platform::EventSink<Point> Cell::PressRequest() { return PressEvent().Sink(); }
Platform::EventSink<Point, Direction> Cell::BoosterSwapRequest() { return BoosterSwapEvent().Sink(); }
Platform::EventSink<Point> Cell::BoosterPressRequest() { return BoosterPressEvent().Sink(); }

void Cell::RaiseSwapRequest(Point p, Direction d) { SwapEvent().Raise(p, d); }
void Cell::RaisePressRequest(Point p) { PressEvent().Raise(p); }
void Cell::RaiseBoosterSwapRequest(Point p, Direction d) { BoosterSwapEvent().Raise(p, d); }
void Cell::RaiseBoosterPressRequest(Point p) { BoosterPressEvent().Raise(p); }

void Cell::ClearStaticEvents() {
    SwapEvent().Clear();
    PressEvent().Clear();
    BoosterSwapEvent().Clear();
    BoosterPressEvent().Clear();
}

void Cell::OnBlockSwapRequest(Direction direction) {
    if (Contains<BoosterModule>())
        RaiseBoosterSwapRequest(position, direction);
    else
        RaiseSwapRequest(position, direction);
}

void Cell::OnBlockPressRequest() {
    if (Contains<BoosterModule>())
        RaiseBoosterPressRequest(position);
    else
        RaisePressRequest(position);
}

// ---- container and queries ----

bool Cell::HasModuleWithID(const std::string& id) const {
    // In place: asked of every cell for every goal, a list per call was an allocation each.
    bool found = false;
    // This is a substring test: asking for "box" is met by an id such as "box_2", and an empty id
    // matches any module that has an id.
    context.ForEachModule([&](BaseModule* m) {
        if (!found && m->id && m->id->find(id) != std::string::npos) found = true;
    });
    return found;
}

bool Cell::IsLockedByObstacle(ActionType type, Direction direction, bool onlyWall) const {
    if (!onlyWall) {
        if (context.AnyRestriction(
                [&](RestrictionModule* r) { return r->Restriction && r->Restriction->Contains(type, direction); }))
            return true;
    }
    auto* wall = GetModule<IronWallModule>();
    return wall && wall->Restriction && wall->Restriction->Contains(type, direction);
}

// Uses AnyRestriction as a plain walk: the callback returns false so that no module ends it early.
// Orders 1, 3, 3 give the first 3.
RestrictionModule* Cell::GetTopRestriction() const {
    RestrictionModule* top = nullptr;
    context.AnyRestriction([&](RestrictionModule* r) {
        if (!top || r->order > top->order) top = r;
        return false;
    });
    return top;
}

// The order of the checks matters. An empty booster host accepts before obstacles and visibility
// are looked at; next, an obstacle other than glass refuses; then an empty cell after a match
// needs only to be visible. A block gives way only if its id is replaceable and its
// restrictionType is NoAction.
bool Cell::CanReceiveBooster(bool allowEmptyBoosterHost, bool allowAfterMatchClear) const {
    bool empty = !HasTileOccupant();
    if (allowEmptyBoosterHost && IsBoosterHost && empty) return true;
    if (context.AnyRestriction([](RestrictionModule* r) { return !dynamic_cast<GlassModule*>(r); }))
        return false;
    if (allowAfterMatchClear && empty) return IsVisible;
    if (auto* block = GetModule<BlockModule>())
        return BlockIDs::IsBoosterReplaceable(block->blockType.IdOrEmpty()) && block->restrictionType == NoAction;
    return allowEmptyBoosterHost && Contains<GlassModule>() && IsVisible;
}

// Judged by the pending hit and three features alone, so a cell that holds a block can still count
// as empty here.
bool Cell::IsEmptyCell() const {
    return damage == 0 && HitType == Match3::HitType::None && !Contains<GrassModule>() &&
           !Contains<WoodIronModule>() && !Contains<CannonModule>();
}

bool Cell::CanHaveParquet() const {
    return IsVisible && !Contains<ParquetModule>() && !IsLocked(ActionType::HitBlock, Direction::Center) &&
           !Contains<CannonModule>() && !Contains<CandleModule>() && !Contains<LockModule>() &&
           !Contains<BucketModule>() && !Contains<FlowerModule>();
}

// Looser than CanHaveParquet: it leaves out the two lock tests, so a square with a LockModule can
// pass here while CanHaveParquet refuses it.
bool Cell::IsParquetableCell() const {
    return IsVisible && !Contains<ParquetModule>() && !Contains<CannonModule>() && !Contains<CandleModule>() &&
           !Contains<BucketModule>() && !Contains<FlowerModule>();
}

bool Cell::CanDistributeparquet() const { return IsVisible && Contains<ParquetModule>() && !Contains<LockModule>(); }

std::string Cell::ToString() const { return "(" + position.ToString() + "_" + Match3::ToString(MatchType) + ")"; }

// ---- per-move state ----

void Cell::HitAdjacents() {
    // A locked cell passes no hit on. Neighbours that already have a hit keep it, so a waiting
    // Direct hit is not turned into an Indirect one.
    if (IsLocked(ActionType::HitBlock, Direction::Center)) return;
    for (auto* adj : Adjacents) {
        if (adj && adj->HitType == Match3::HitType::None) adj->Hit(Match3::HitType::Indirect, 1);
    }
}

void Cell::SetClearedBlock(BlockModule* block) {
    if (!block) {
        ClearedBlock.reset();
        return;
    }
    ClearedBlock = std::static_pointer_cast<BlockModule>(block->weak_from_this().lock());
}

void Cell::SetAdjacents(const std::vector<Cell*>& adjacents) {
    if (adjacents.size() > 4) {
        Logger::Log::Error("Match3", "Each cell can't have more than 4 adjacents");
        return;
    }
    Adjacents = adjacents;
}

// ---- blocks and boosters ----

void Cell::AddBlock(std::shared_ptr<BlockModule> block) {
    if (!block) return;
    if (!CanReceiveBlockModule()) return;  // a refused block keeps no link to this cell
    BlockModule* raw = block.get();
    context.AddModule(std::move(block));
    HostBlock(*raw);
}

std::shared_ptr<BlockModule> Cell::RemoveBlock() {
    auto block = RemoveModule<BlockModule>();
    if (!block) return nullptr;
    ReleaseBlock(*block);
    return block;
}

void Cell::HostBlock(BlockModule& block) {
    block.HostCell = this;
    StopRouting();
    block.RouteInputTo(this);
}

void Cell::ReleaseBlock(BlockModule& block) {
    StopRouting();
    block.HostCell = nullptr;
    _previousBlockType.AssignFrom(block.blockType);
}

void Cell::RemoveBlockForBoosterPlacement() {
    if (auto block = RemoveBlock()) block->Dispose();
}

void Cell::DropBlockUnderBooster() {
    if (auto block = RemoveBlock()) block->Dispose();
}

bool Cell::TryExchangeBlocks(Cell& other) {
    auto* aBlock = GetModule<BlockModule>();
    auto* bBlock = other.GetModule<BlockModule>();
    if (bBlock && Contains<BoosterModule>()) return false;
    if (aBlock && other.Contains<BoosterModule>()) return false;
    if (aBlock) EnsureModuleView(aBlock);
    if (bBlock) other.EnsureModuleView(bBlock);
    // Both blocks come out before either goes in, because AddBlock silently refuses a cell that
    // still holds one. The adds copy the pointers, so a and b remain usable for the undo. Two
    // empty cells give true.
    auto a = RemoveBlock();
    auto b = other.RemoveBlock();
    AddBlock(b);
    other.AddBlock(a);
    // AddBlock returns nothing, so success is read from the containers. On a mismatch both cells
    // are emptied before each block goes back.
    if ((b && GetModule<BlockModule>() != b.get()) || (a && other.GetModule<BlockModule>() != a.get())) {
        other.RemoveBlock();
        RemoveBlock();
        if (a) AddBlock(a);
        if (b) other.AddBlock(b);
        return false;
    }
    EnforceBoosterExclusiveOccupancy();
    other.EnforceBoosterExclusiveOccupancy();
    return true;
}

bool Cell::TryMoveBlockTo(Cell* target) {
    if (!target || !target->CanReceiveBlockModule()) return false;
    auto* current = GetModule<BlockModule>();
    if (!current) return false;
    // Without a cell view, asking for one would only name this cell the block's host, which
    // taking the block out undoes at once.
    if (View) EnsureModuleView(current);
    // Both facts are asked again because making a view calls out of this class, and current may no
    // longer be the block held here.
    if ((current = GetModule<BlockModule>()) && target->CanReceiveBlockModule()) {
        // RemoveBlock and then target->AddBlock, with the block's entry moved across at once.
        context.MoveTo<BlockModule>(target->context);
        // Release comes before host: ReleaseBlock sets HostCell to null, so the reverse order
        // would wipe the link to the target.
        ReleaseBlock(*current);
        target->HostBlock(*current);
        return true;
    }
    auto block = RemoveBlock();
    if (!block) return false;
    BlockModule* raw = block.get();
    // Taking this cell's block out changes nothing the target is asked: it takes the block.
    if (target->CanReceiveBlockModule()) {
        target->AddBlock(std::move(block));
        return target->GetModule<BlockModule>() == raw;
    }
    if (CanReceiveBlockModule()) AddBlock(block);
    else block->Dispose();
    return false;
}

bool Cell::TryMoveBoosterTo(Cell* target) {
    if (!target || target->HasTileOccupant()) return false;
    auto booster = RemoveModule<BoosterModule>();
    if (!booster) return false;
    BoosterModule* raw = booster.get();
    target->AddInstance(std::move(booster));
    raw->SetData(raw->BoosterType, target->position, false, nullptr, false, true);
    EnforceBoosterExclusiveOccupancy();
    target->EnforceBoosterExclusiveOccupancy();
    return true;
}

void Cell::ExchangeModulesForSwap(Cell& other) {
    auto* mine = GetModule<BoosterModule>();
    auto* theirs = other.GetModule<BoosterModule>();
    if (mine && theirs) {
        auto a = RemoveModule<BoosterModule>();
        auto b = other.RemoveModule<BoosterModule>();
        AddInstance(b);
        other.AddInstance(a);
        b->SetData(b->BoosterType, position, false, nullptr, false, false);
        a->SetData(a->BoosterType, other.position, false, nullptr, false, false);
    } else if (mine || theirs) {
        ExchangeBlockWithBooster(other, mine, theirs);
    } else {
        TryExchangeBlocks(other);
    }
}

void Cell::ExchangeBlockWithBooster(Cell& other, BoosterModule* thisBooster, BoosterModule* otherBooster) {
    auto move = [](Cell& from, Cell& to, BoosterModule& booster) {
        // A cell accepts a block only after its booster is out. With a booster at A and a block at
        // B, the booster leaves A, B's block goes to A, and the booster goes to B.
        auto owned = std::static_pointer_cast<BoosterModule>(from.RemoveInstance(booster));
        if (auto block = to.RemoveBlock()) from.AddBlock(block);
        if (!owned) return;
        to.AddInstance(owned);
        owned->SetData(owned->BoosterType, to.position, false, nullptr, false, false);
    };
    if (thisBooster) move(*this, other, *thisBooster);
    else if (otherBooster) move(other, *this, *otherBooster);
    EnforceBoosterExclusiveOccupancy();
    other.EnforceBoosterExclusiveOccupancy();
}

// ---- hits and clears ----

void Cell::Clear(CellCallback onFinished) {
    if (HitType == Match3::HitType::None) {
        if (onFinished) onFinished(this);
        return;
    }
    _sharedClearCallback.reset();
    OnClearCallback = std::move(onFinished);
    StartClear();
}

void Cell::ClearShared(SharedCellCallback onFinished) {
    if (HitType == Match3::HitType::None) {
        if (onFinished && *onFinished) (*onFinished)(this);
        return;
    }
    // OnModuleCleared prefers this callback, so one left from an earlier clear would be called in
    // place of the shared one.
    OnClearCallback = nullptr;
    _sharedClearCallback = std::move(onFinished);
    StartClear();
}

void Cell::StartClear() {
    // Handled before anything is cleared, so an obstacle that locks the cell now keeps the parquet
    // out even if this clear removes it. The mark is dropped either way.
    if (markForParquet) {
        AddParquetModule();
        markForParquet = false;
    }
    auto done = [this](BaseModule* m) { OnModuleCleared(m); };
    // Without damage or an obstacle there is no restriction to clear: it reports at once, as
    // ClearTopRestriction would, without a callback made for it.
    auto clearTop = [&](Match3::HitType type) {
        if (damage == 0 || !context.HasRestrictions()) OnModuleCleared(nullptr);
        else ClearTopRestriction(damage, type, done);
    };
    if (HitType == Match3::HitType::Indirect) {
        _clearedModules = 1;
        clearTop(Match3::HitType::Indirect);
        SetBlockCombo();
        HitType = Match3::HitType::None;
    } else if (HitType == Match3::HitType::Direct) {
        // Two reports are expected, one from the obstacle step and one from the block step. For an
        // ordinary block with damage 1 and no obstacle, the first takes the count from 2 to 1 and
        // the second takes it to 0, which calls back. The count is set first because either report
        // can arrive before these calls return.
        _clearedModules = 2;
        clearTop(Match3::HitType::Direct);
        // Damage goes by reference to the obstacle first, so the block meets whatever that clear
        // left; at 0 the block stays and the step just reports.
        ClearBlock(damage, HitType, done);
    }
}

void Cell::ClearTopRestriction(std::int32_t& hitDamage, Match3::HitType type, ModuleFinished onFinished) {
    // Zero damage and a bare cell still report, with null, because StartClear has already counted
    // on this answer.
    auto* top = hitDamage != 0 ? GetTopRestriction() : nullptr;
    if (!top) {
        if (onFinished) onFinished(nullptr);
        return;
    }
    auto keep = top->shared_from_this();  // a module may be removed inside its own clear
    top->Clear(*this, hitDamage, type, std::move(onFinished));
}

bool Cell::CanClearBlock() const {
    return !IsRestrictedBlock(ActionType::HitBlock) || MatchType == Match3::MatchType::ExittingPlant;
}

void Cell::ClearBlock(std::int32_t& hitDamage, Match3::HitType type, ModuleFinished onFinished) {
    auto* block = GetModule<BlockModule>();
    if (hitDamage == 0 || !block || !CanClearBlock()) {
        if (onFinished) onFinished(nullptr);
        return;
    }
    auto keep = block->shared_from_this();
    // A view that completes at once would report before the block is out of the cell; hold
    // such completions until it is, as an animated clear would.
    bool outer = !_inBlockClear;
    // Only the outermost call lowers the flag and runs the held reports. A nested clear of this
    // cell adds its report to the list, so it does not run while the outer block is still in
    // place.
    _inBlockClear = true;
    if (block->ClearsAtOnce()) {
        // The report comes inside Clear: it is kept here instead of in a handed-out callback.
        struct Report {
            bool arrived = false;
            BaseModule* module = nullptr;
        } report;
        // The capture points at a local, which is valid only because a block that ClearsAtOnce
        // reports before Clear returns.
        block->Clear(*this, hitDamage, type, [at = &report](BaseModule* m) {
            at->arrived = true;
            at->module = m;
        });
        // The report joins the list when this call is nested or when others already wait, which
        // keeps completions in arrival order. Otherwise it is called directly after the removal.
        if (report.arrived && (!outer || !_deferredBlockCompletions.empty()))
            _deferredBlockCompletions.push_back([onFinished = std::move(onFinished), m = report.module] {
                if (onFinished) onFinished(m);
            });
        RemoveBlock();
        if (!outer) return;
        _inBlockClear = false;
        if (!_deferredBlockCompletions.empty()) {
            // Moved to a local first: a completion can start another clear on this cell, which
            // would change the list being walked.
            auto pending = std::move(_deferredBlockCompletions);
            _deferredBlockCompletions.clear();
            for (auto& f : pending) f();
        } else if (report.arrived && onFinished) {
            onFinished(report.module);
        }
        return;
    }
    block->Clear(*this, hitDamage, type, [this, onFinished](BaseModule* m) {
        // The flag is read when the report arrives, so a late one from an animation goes straight
        // through. The callback holds a bare this, so the cell has to live until then.
        if (_inBlockClear) _deferredBlockCompletions.push_back([onFinished, m] {
            if (onFinished) onFinished(m);
        });
        else if (onFinished) onFinished(m);
    });
    RemoveBlock();
    if (!outer) return;
    _inBlockClear = false;
    auto pending = std::move(_deferredBlockCompletions);
    _deferredBlockCompletions.clear();
    for (auto& f : pending) f();
}

void Cell::OnModuleCleared(BaseModule* module) {
    Modules::ModulePtr keep;
    // Holds the removed module until this method ends, as the report can come from inside that
    // module's own Clear.
    if (module) keep = RemoveInstance(*module);
    auto* block = GetModule<BlockModule>();
    if (!GetTopRestriction() && block && block->id && std::string_view(*block->id) == BlockIDs::Gnome &&
        !IsRestrictedBlock(ActionType::HitBlock)) {
        // A Gnome with no obstacle left is cleared in the same hit. The added damage keeps
        // ClearBlock from turning away at 0, and returning without counting leaves that to the
        // Gnome's own report. Say a direct hit of 1 is used up by the obstacle and all report at
        // once: damage goes from 0 to 1, the Gnome's report takes the count from 2 to 1, and
        // StartClear's block step, finding no block, takes it to 0.
        damage += 1;
        ClearBlock(damage, HitType, [this](BaseModule* m) { OnModuleCleared(m); });
        return;
    }
    _clearedModules -= 1;
    if (_clearedModules == 0) {
        // Moved out and nulled before the call, because the callback may start a new Clear on this
        // cell and set its own. A moved-from std::function has no guaranteed state, hence the
        // explicit null.
        auto callback = std::move(OnClearCallback);
        OnClearCallback = nullptr;
        auto shared = std::move(_sharedClearCallback);
        if (callback) callback(this);
        else if (shared && *shared) (*shared)(this);
        if (!Cleared.Empty()) Cleared.Raise(this);  // a board's cells are seldom listened to
    }
}

// StartClear calls this after the obstacle step of an Indirect hit, so a lock removed at once no
// longer stops the count. The block itself stays in place.
void Cell::SetBlockCombo() {
    if (IsLocked(ActionType::HitBlock, Direction::Center)) return;
    auto* block = GetModule<BlockModule>();
    if (!block || IsRestrictedBlock(ActionType::HitBlock)) return;
    if (!QuestGiver::IsInQuest(*block)) return;
    const std::string_view id = block->id ? std::string_view(*block->id) : std::string_view();
    if (id == BlockIDs::Gnome || id == BlockIDs::flower) return;
    block->AddCount(1);
}

void Cell::ClearBooster(Match3::HitType hitType, std::int32_t hitDamage, CellCallback onFinished) {
    auto* booster = GetModule<BoosterModule>();
    bool clearable = booster && !booster->IsActive &&
                     (booster->LifecycleState == BoosterLifecycleState::Idle ||
                      booster->LifecycleState == BoosterLifecycleState::Selected ||
                      booster->LifecycleState == BoosterLifecycleState::PendingActivation);
    // The cell's own HitType is tested, not the argument, so Hit must have come first. A booster
    // in another state is left alone and the caller is told at once.
    if (HitType == Match3::HitType::None || hitDamage == 0 || !clearable) {
        if (onFinished) onFinished(this);
        return;
    }
    OnBoosterClearCallback = std::move(onFinished);
    AddMatchType(Match3::MatchType::Booster);
    auto keep = booster->shared_from_this();
    std::int32_t copy = hitDamage;
    booster->Clear(*this, copy, hitType, [this](BaseModule* m) { OnBoosterClearFinish(m); });
}

void Cell::OnBoosterClearFinish(BaseModule* module) {
    Modules::ModulePtr keep;
    if (module) keep = RemoveInstance(*module);
    auto callback = std::move(OnBoosterClearCallback);
    OnBoosterClearCallback = nullptr;
    if (callback) callback(this);
}

void Cell::AddParquetModule() {
    // This test also rules out a second parquet, so AddModule does not meet the duplicate-key
    // error.
    if (!CanHaveParquet()) return;
    auto* parquet = AddModule<ParquetModule>();
    parquet->Setup("parquet");
    parquet->InvokeQuestEvent();
    if (View) {
        View->AddModuleView(position, parquet);
        parquet->PlayEffect(position);
    }
}

// ---- view and end of life ----

void Cell::SetView(std::shared_ptr<Match3::View::ICellView> cellView) {
    View = std::move(cellView);
    if (View) View->AddModuleView(position, GetModules(), IsVisible);
}

void Cell::EnsureModuleView(BaseModule* module) {
    if (!module || module->view) return;
    // The kind answers for the exact class; only classes without one need the cast.
    BlockModule* block = module->ExactKind() == BlockModule::kKind ? static_cast<BlockModule*>(module)
                         : module->ExactKind() < 0                ? dynamic_cast<BlockModule*>(module)
                                                                  : nullptr;
    if (block) block->HostCell = this;
    if (View) View->EnsureModuleView(position, module);
}

void Cell::Dispose() {
    if (auto block = RemoveBlock()) block->Dispose();
    // The events belong to all cells, so disposing one cell drops the listeners of the whole
    // board.
    ClearStaticEvents();
    // AllModules returns a copied list of owning pointers, so entries can be removed during the
    // walk and each module lives through its own Dispose.
    for (auto& entry : context.AllModules()) {
        if (auto module = std::dynamic_pointer_cast<BaseModule>(entry)) module->Dispose();
        context.RemoveInstance(*entry);
    }
}

}  // namespace Quillmoor::Match3::Cells
