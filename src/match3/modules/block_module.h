#pragma once
// The coloured block: its kind, the actions it refuses, its count (jumbo) and coupon.

#include "match3/cells/block_type.h"
#include "match3/cells/point.h"
#include "match3/modules/base_module.h"
#include "match3/modules/module_identity.h"
#include "match3/modules/routed_request.h"
#include "match3/views/i_module_views.h"

#include <atomic>

namespace Quillmoor::Match3::Cells::Modules {

class BlockModule : public BaseModule {
public:
    static constexpr const char* LayerName = "Block";
    static constexpr std::int32_t Order = 4;
    static constexpr std::int32_t MaxCount = 20;

    BlockModule();
    ~BlockModule() override;

    RoutedRequest<Direction> SwapRequest;
    RoutedRequest<> PressRequest;

    BlockType blockType;
    ActionType restrictionType = NoAction;
    std::int32_t Count = 1;
    bool IsJumbo = false;
    Point hitPosition;
    bool IgnoreQuestBySquareMatch = false;
    bool HasCoupon = false;
    bool _mergeIntoOther = false;
    Cell* HostCell = nullptr;  // the cell that made the block's view

    using BaseModule::Setup;
    void Setup(const BlockType& type);
    // The same with the id the kind names itself with (type.ToString()) already at hand.
    void Setup(const BlockType& type, const std::string& typeId);
    void SetView(std::shared_ptr<View::IModuleView> moduleView) override;
    void OnSetup() override {}
    void Clear(Cell& cell, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) override;
    // Whether Clear would report back before it returns: the block has no view and asking for
    // one makes none. Keep in step with Clear and EnsureBlockView.
    bool ClearsAtOnce() const;

    View::IBlockModuleView* BlockView() const { return _blockModuleView; }
    // How many blocks hold a block view (any thread): none means no view to keep in step.
    static std::int64_t ViewCount() { return s_withView.load(std::memory_order_relaxed); }
    void ResetCount();
    void ChangeType(const BlockType& type);
    void SetCoupon(bool hasCoupon);
    void SetJumbo();
    void ApplyJumboCount(std::int32_t n);
    void ClearJumboFlag() { IsJumbo = false; }
    void AddCount(std::int32_t n);
    void BindHostCell(Cell* cell) { HostCell = cell; }
    // The cell the block's swap and press requests go to (nullptr: none). The cell that takes
    // the block in sets it and the cell that gives it up clears it, instead of a cell subscribing
    // to the requests on every move.
    void RouteInputTo(Cell* cell);
    Cell* InputCell() const { return _inputCell; }
    void EnsureBlockView();
    void MergeIntoOthers();
    void SuggestMove(Direction direction, bool move);
    void MoveTo(Point position, View::ViewCompletion onFinished, bool sweep);
    void Fall(Point position, View::ViewCompletion onFinished, float duration = -1.0f);
    void Reshuffle(Point position, View::ViewCompletion onFinished);
    void PlayMeterEffect(View::ViewCompletion onFinished);
    void CancelActiveMovement();
    void SnapViewToCell(Point position) {
        if (_blockModuleView) SnapBlockView(position);
    }

    QUILL_CELL_MODULE(BlockModule, 1)
    std::uint32_t StoredMemberCount() const override { return 2; }
    void WriteStoredMembers(Serialization::MsgpackWriter& w) const override;
    void ReadStoredMembers(const Serialization::MsgpackArray& a) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;
    void ReadJsonMembers(const nlohmann::ordered_json& j) override;

private:
    BlockColor CountColor() const { return IsJumbo ? blockType.color : BlockColor::None; }
    void ShowCount();
    void SnapBlockView(Point position);
    void Unsubscribe();

    View::IBlockModuleView* _blockModuleView = nullptr;
    static inline std::atomic<std::int64_t> s_withView{0};
    Platform::ScopedConnection _swapConnection;
    Platform::ScopedConnection _pressConnection;
    Cell* _inputCell = nullptr;
};

}  // namespace Quillmoor::Match3::Cells::Modules
