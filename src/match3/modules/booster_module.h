#pragma once
// A booster on a cell: its type, lifecycle and the colour a rainbow remembers.

#include "match3/cells/block_type.h"
#include "match3/cells/point.h"
#include "match3/modules/base_module.h"
#include "match3/views/module_views.h"

namespace Quillmoor::Match3 {
class Board;
}

namespace Quillmoor::Match3::Cells::Modules {

class BoosterModule : public BaseModule {
public:
    static constexpr const char* LayerName = "BoosterView";
    static constexpr std::int32_t Order = 5;

    BoosterModule();

    Modules::BoosterType BoosterType = Modules::BoosterType::None;
    BlockType TargetBlockType;
    bool IsActive = false;
    BoosterLifecycleState LifecycleState = BoosterLifecycleState::Idle;
    bool SuppressOfflinePointerRouting = false;

    void SetView(std::shared_ptr<View::IModuleView> moduleView) override;
    void OnSetup() override {}
    // Firing comes with the booster behaviours; until then a hit leaves the booster in place.
    void Clear(Cell& cell, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) override;

    void SetBoard(Board* board) { _board = board; }
    Board* GetBoard() const { return _board; }
    // Throws std::out_of_range for None, Hammer and values outside the table.
    void SetData(Modules::BoosterType boosterType, Point position, bool playAudio, Cell* hostCell,
                 bool captureRainbowTarget, bool snapView);
    void SetLifecycleState(BoosterLifecycleState state);
    bool CanInteract() const {
        return LifecycleState == BoosterLifecycleState::Idle || LifecycleState == BoosterLifecycleState::Selected;
    }
    static bool CanSwapType(Modules::BoosterType t) { return t != Modules::BoosterType::Square; }
    bool CanSwap() const { return CanSwapType(BoosterType); }
    void SetSelected(bool selected);
    void MoveTo(Point position, View::ViewCompletion onFinished, bool sweep);
    void SnapViewToCell(Point position);
    Point Position() const { return _position; }

    View::BoosterModuleView* BoosterView() const { return _boosterView; }

    std::optional<std::int32_t> UnionKey() const override { return 13; }
    std::uint32_t StoredMemberCount() const override { return 1; }
    void WriteStoredMembers(Serialization::MsgpackWriter& w) const override;
    void ReadStoredMembers(const Serialization::MsgpackArray& a) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;
    void ReadJsonMembers(const nlohmann::ordered_json& j) override;

protected:
    explicit BoosterModule(std::string typeName);

private:
    View::BoosterModuleView* _boosterView = nullptr;
    Board* _board = nullptr;
    Point _position;
};

// A jumbo booster; never stored in a level.
class JumboBoosteroModule : public BoosterModule {
public:
    JumboBoosteroModule() : BoosterModule("JumboBoosteroModule") {}
    std::optional<std::int32_t> UnionKey() const override { return std::nullopt; }
};

}  // namespace Quillmoor::Match3::Cells::Modules
