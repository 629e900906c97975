/*
 * Runs a coloured block's life: Setup gives it a type and resets its per-use state, SetView
 * attaches a view, and Clear reports it and hands it to the cell. View requests are raised again
 * on the block's own SwapRequest and PressRequest, which RouteInputTo directs to one cell. The
 * block works without a view: state changes still apply, and movements report completion at once.
 * Several operations first ask the host cell for a view through EnsureBlockView, so
 * _blockModuleView must be tested after that call, not before.
 */
#include "match3/modules/block_module.h"

#include "match3/cells/cell.h"
#include "match3/level/record_forms.h"

#include <algorithm>

namespace Quillmoor::Match3::Cells::Modules {

BlockModule::BlockModule() : BaseModule("BlockModule") {
    layerName = LayerName;
    order = Order;
}

void BlockModule::Setup(const BlockType& type) { Setup(type, type.ToString()); }

void BlockModule::Setup(const BlockType& type, const std::string& typeId) {
    blockType = type;
    // Setup and both readers call this after changing blockType; a new place that writes it needs
    // the call as well.
    CellContext::NoteWrite();
    hitPosition = Point::None();
    id = typeId;
    if (view) {
        view->SetId(IdOrEmpty());
        view->SetLayerName(layerName.value_or(""));
        view->SetOrder(order);
    }
    // Must be cleared before ResetCount, which leaves jumbo blocks alone: a reused jumbo of 5
    // would otherwise keep its count.
    IsJumbo = false;
    IgnoreQuestBySquareMatch = false;
    _mergeIntoOther = false;
    ResetCount();
}

BlockModule::~BlockModule() {
    // Clears the cell's pointer back to this block, which would otherwise dangle.
    RouteInputTo(nullptr);
    if (_blockModuleView) s_withView.fetch_sub(1, std::memory_order_relaxed);
}

void BlockModule::RouteInputTo(Cell* cell) {
    // The link is kept on both sides: a cell points at the block exactly while the block points
    // at the cell, so neither outlives the other's pointer.
    if (_inputCell && _inputCell->_routedBlock == this) _inputCell->_routedBlock = nullptr;
    if (cell) {
        // A cell routes one block at a time, so the block it held is released first. If A is
        // routed to the cell and B takes it, A ends with no input cell.
        if (cell->_routedBlock && cell->_routedBlock != this) cell->_routedBlock->RouteInputTo(nullptr);
        cell->_routedBlock = this;
    }
    _inputCell = cell;
    SwapRequest.RouteTo(cell, [](void* c, Direction d) { static_cast<Cell*>(c)->OnBlockSwapRequest(d); });
    PressRequest.RouteTo(cell, [](void* c) { static_cast<Cell*>(c)->OnBlockPressRequest(); });
}

void BlockModule::Unsubscribe() {
    _swapConnection.Disconnect();
    _pressConnection.Disconnect();
}

void BlockModule::SetView(std::shared_ptr<View::IModuleView> moduleView) {
    BaseModule::SetView(std::move(moduleView));
    // Comes before the early return below, so a block given a null or non-block view stops
    // forwarding the old view's requests.
    Unsubscribe();
    auto* blockView = dynamic_cast<View::IBlockModuleView*>(view.get());
    // True only when a block view is gained or lost: none to one adds 1, one to none subtracts 1,
    // and swapping one for another leaves the total alone.
    if (!_blockModuleView != !blockView) s_withView.fetch_add(blockView ? 1 : -1, std::memory_order_relaxed);
    _blockModuleView = blockView;
    if (!_blockModuleView) return;
    _blockModuleView->SetCount(Count, CountColor());
    _swapConnection = _blockModuleView->SwapRequest.Subscribe([this](Direction d) { SwapRequest.Raise(d); });
    _pressConnection = _blockModuleView->PressRequest.Subscribe([this] { PressRequest.Raise(); });
    _blockModuleView->SetBlockType(blockType);
    // Attaching a view drops the coupon, so SetCoupon has to come after SetView or ChangeType.
    HasCoupon = false;
    _blockModuleView->SetCoupon(false);
}

void BlockModule::ShowCount() {
    EnsureBlockView();
    if (_blockModuleView) _blockModuleView->SetCount(Count, CountColor());
}

void BlockModule::ResetCount() {
    if (IsJumbo) return;
    Count = 1;
    if (_blockModuleView) _blockModuleView->SetCount(1, CountColor());
}

// Setup passes an existing view only its id, layer and order. Attaching the same view again sends
// it the new block type and renews the subscriptions.
void BlockModule::ChangeType(const BlockType& type) {
    Setup(type);
    SetView(view);
}

void BlockModule::SetCoupon(bool hasCoupon) {
    HasCoupon = hasCoupon;
    if (_blockModuleView) _blockModuleView->SetCoupon(hasCoupon);
}

// Raises a count below 1 to 1, because ApplyJumboCount ignores such numbers and the block would
// not turn jumbo.
void BlockModule::SetJumbo() { ApplyJumboCount(std::max(Count, 1)); }

void BlockModule::ApplyJumboCount(std::int32_t n) {
    if (n <= 0) return;
    // Set before ShowCount because CountColor gives the block's colour only for a jumbo. The count
    // is held to 1..MaxCount, so 25 becomes 20.
    IsJumbo = true;
    Count = std::clamp(n, 1, MaxCount);
    ShowCount();
    if (_blockModuleView) _blockModuleView->SetJumbo();
}

void BlockModule::AddCount(std::int32_t n) {
    // Capped at MaxCount: 18 plus 5 gives 20.
    Count = std::min(Count + n, MaxCount);
    ShowCount();
}

void BlockModule::EnsureBlockView() {
    // Asks only when there is no view at all; a view of another kind stays, and the block then
    // acts as if it had none.
    if (!view && HostCell) HostCell->EnsureModuleView(this);
}

void BlockModule::MergeIntoOthers() {
    _mergeIntoOther = true;
    if (_blockModuleView) _blockModuleView->SetMergeIntoOther();
}

void BlockModule::SuggestMove(Direction direction, bool move) {
    EnsureBlockView();
    if (_blockModuleView) _blockModuleView->SuggestMove(direction, move);
}

void BlockModule::MoveTo(Point position, View::ViewCompletion onFinished, bool sweep) {
    EnsureBlockView();
    // Without a block view the completion runs before this returns, so a caller waiting for the
    // move still goes on. Fall, Reshuffle and PlayMeterEffect do the same.
    if (_blockModuleView) _blockModuleView->MoveTo(position, std::move(onFinished), sweep);
    else if (onFinished) onFinished();
}

void BlockModule::Fall(Point position, View::ViewCompletion onFinished, float duration) {
    EnsureBlockView();
    if (_blockModuleView) _blockModuleView->Fall(position, std::move(onFinished), duration);
    else if (onFinished) onFinished();
}

void BlockModule::Reshuffle(Point position, View::ViewCompletion onFinished) {
    EnsureBlockView();
    if (_blockModuleView) _blockModuleView->Reshuffle(position, std::move(onFinished));
    else if (onFinished) onFinished();
}

void BlockModule::PlayMeterEffect(View::ViewCompletion onFinished) {
    EnsureBlockView();
    if (_blockModuleView) _blockModuleView->PlayMeterEffect(std::move(onFinished));
    else if (onFinished) onFinished();
}

void BlockModule::CancelActiveMovement() {
    if (_blockModuleView) _blockModuleView->CancelMovementAnimations();
}

// Needs a block view; SnapViewToCell tests for one before calling.
void BlockModule::SnapBlockView(Point position) { _blockModuleView->SnapToCell(position); }

bool BlockModule::ClearsAtOnce() const {
    return !_blockModuleView && (view || !HostCell || !HostCell->View);
}

void BlockModule::Clear(Cell& cell, std::int32_t&, HitType, ModuleFinished onFinished) {
    hitPosition = cell.position;
    EnsureBlockView();
    // Follows EnsureBlockView because a view made there is subscribed through SetView; in the
    // other order a block being cleared would still forward input.
    Unsubscribe();
    // Boxes and blocks flagged by a square match raise no cleared event, so its listeners do not
    // count them.
    if (!IgnoreQuestBySquareMatch && !blockType.IdIs(BlockIDs::Box)) InvokeClearEvent(this);
    if (_blockModuleView) {
        // The view gets its own copy of the flag before its animation starts, since the block's
        // flag is reset at the end of this method.
        _blockModuleView->IgnoreQuestBySquareMatch = IgnoreQuestBySquareMatch;
        // Captures the callback by copy and not the block, so finishing the animation does not
        // depend on the block still existing.
        _blockModuleView->Clear([onFinished] {
            if (onFinished) onFinished(nullptr);
        });
    } else if (onFinished) {
        onFinished(nullptr);  // nothing to animate: the cell has already taken the block out
    }
    HasCoupon = false;
    if (_blockModuleView) _blockModuleView->SetCoupon(false);
    cell.SetClearedBlock(this);
    IgnoreQuestBySquareMatch = false;
}

void BlockModule::WriteStoredMembers(Serialization::MsgpackWriter& w) const {
    // These fill array positions 3 and 4, matching StoredMemberCount and the order in
    // ReadStoredMembers.
    Level::WriteBlockType(w, blockType);
    w.Int(static_cast<std::int32_t>(restrictionType));
}

void BlockModule::ReadStoredMembers(const Serialization::MsgpackArray& a) {
    // An array that ends before position 3 gives a default block type, while a nil there makes
    // ReadBlockType throw.
    blockType = a.Has(3) ? Level::ReadBlockType(a[3]) : BlockType();
    restrictionType = static_cast<ActionType>(Serialization::Int32At(a, 4));
    CellContext::NoteWrite();
}

void BlockModule::WriteJsonMembers(nlohmann::ordered_json& j) const {
    j["blockType"] = Level::BlockTypeToJson(blockType);
    j["restrictionType"] = static_cast<std::int32_t>(restrictionType);
    j["_mergeIntoOther"] = _mergeIntoOther;
    j["Count"] = Count;
    j["IsJumbo"] = IsJumbo;
    j["hitPosition"] = Level::PointToJson(hitPosition);
    j["IgnoreQuestBySquareMatch"] = IgnoreQuestBySquareMatch;
    j["HasCoupon"] = HasCoupon;
}

// Takes back only part of what WriteJsonMembers writes: the count, jumbo flag, hit position and
// coupon keep the values the block already has.
void BlockModule::ReadJsonMembers(const nlohmann::ordered_json& j) {
    if (auto it = j.find("blockType"); it != j.end()) blockType = Level::BlockTypeFromJson(*it);
    Level::ReadEnumMember(j, "restrictionType", restrictionType);
    Level::ReadMember(j, "_mergeIntoOther", _mergeIntoOther);
    Level::ReadMember(j, "IgnoreQuestBySquareMatch", IgnoreQuestBySquareMatch);
    CellContext::NoteWrite();
}

}  // namespace Quillmoor::Match3::Cells::Modules
