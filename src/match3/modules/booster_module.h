#pragma once
// A booster on a cell: its type, lifecycle and the colour a rainbow remembers.

#include "match3/cells/block_type.h"
#include "match3/cells/point.h"
#include "match3/modules/base_module.h"
#include "match3/modules/module_identity.h"
#include "match3/views/i_module_views.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Quillmoor::Match3 {
class Board;
class Booster;
}

namespace Quillmoor::Match3::Cells::Modules {

class BoosterModule : public BaseModule {
public:
    static constexpr const char* LayerName = "BoosterView";
    static constexpr std::int32_t Order = 5;

    BoosterModule();
    ~BoosterModule() override;
    // How many booster modules exist (any thread): none means no board holds one.
    static std::int64_t LiveCount() { return s_live.load(std::memory_order_relaxed); }

    Modules::BoosterType BoosterType = Modules::BoosterType::None;
    BlockType TargetBlockType;
    bool IsActive = false;
    BoosterLifecycleState LifecycleState = BoosterLifecycleState::Idle;
    bool SuppressOfflinePointerRouting = false;

    void SetView(std::shared_ptr<View::IModuleView> moduleView) override;
    void OnSetup() override {}
    // Fires the booster: its behaviour marks the hit cells, the view shows the blast, and the
    // completion receives the module when the blast has ended.
    void Clear(Cell& cell, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) override;
    void Dispose() override;

    void SetBoard(Board* board);
    Board* GetBoard() const { return _board; }
    // Throws std::out_of_range for None, Hammer and values outside the table.
    void SetData(Modules::BoosterType boosterType, Point position, bool playAudio, Cell* hostCell,
                 bool captureRainbowTarget, bool snapView);
    // Makes the behaviour of the type at the position (damage 1); throws std::out_of_range("type")
    // for types that make none.
    void AssignBoosterType(Modules::BoosterType type, Point position, bool playAudio);
    static bool IsAssignable(Modules::BoosterType type);
    void RememberRainbowTarget(Point position, Cell* hostCell);
    void RememberRainbowTargetFrom(Cell* cell);
    // A line booster hit by a parallel line turns into the other line.
    void UpdateBoosterType(Modules::BoosterType hitType, Point position);
    Point ResolveLivePosition() const;
    Booster* Behaviour() const { return _boosterBehaviour.get(); }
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

    View::IBoosterModuleView* BoosterView() const { return _boosterView; }

    QUILL_CELL_MODULE(BoosterModule, 13)
    std::uint32_t StoredMemberCount() const override { return 1; }
    void WriteStoredMembers(Serialization::MsgpackWriter& w) const override;
    void ReadStoredMembers(const Serialization::MsgpackArray& a) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;
    void ReadJsonMembers(const nlohmann::ordered_json& j) override;

protected:
    explicit BoosterModule(std::string typeName);

private:
    void OnViewSwapRequest(Direction direction);
    void OnViewPressRequest();

    View::IBoosterModuleView* _boosterView = nullptr;
    static inline std::atomic<std::int64_t> s_live{0};
    std::unique_ptr<Booster> _boosterBehaviour;
    Board* _board = nullptr;
    Point _position;
    Platform::ScopedConnection _swapConnection;
    Platform::ScopedConnection _pressConnection;
};

// Lets the online mode take over presses and swipes on boosters.
class BoosterPointerRoutingBridge {
public:
    static inline std::function<void(BoosterModule*)> OnlinePress;
    static inline std::function<void(BoosterModule*, Direction)> OnlineSwap;
    static void Clear() {
        OnlinePress = nullptr;
        OnlineSwap = nullptr;
    }
};

// A jumbo booster; never stored in a level.
class JumboBoosteroModule : public BoosterModule {
public:
    JumboBoosteroModule() : BoosterModule("JumboBoosteroModule") {}
    std::optional<std::int32_t> UnionKey() const override { return std::nullopt; }
};

}  // namespace Quillmoor::Match3::Cells::Modules
