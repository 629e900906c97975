#pragma once
// The booster's module view: a pooled shell with a BoosterView showing the type's look. A release
// on it is a swipe or a tap by a distance threshold (80 px offline; on the online board 16 px, or
// a share of the on-screen cell size when the online camera is set). A hit plays the booster's
// activation, frees the shell and reports once every counted effect has cleared.

#include "match3/cells/block_type.h"
#include "core/ui/clickable_object.h"
#include "match3_view/effects/effect.h"
#include "match3_view/module_views/module_view.h"
#include "match3_view/pieces/booster_view.h"

#include "platform/util/event.h"

#include <string>
#include <vector>

namespace Quillmoor::Match3::Cells::Modules {
class BoosterModule;
}

namespace Quillmoor::Match3::View::Drawn {

class BoosterModuleView : public ObjectModuleView, public View::IBoosterModuleView {
public:
    static constexpr float MoveDuration = 0.13333334f;
    static constexpr float MoveSquash = 0.9f;
    static constexpr float OnlineSwipePixels = 16;
    static constexpr float OnlineCellShare = 0.22f;
    static constexpr float OnlineMinPixels = 8;
    static constexpr float OnlineMaxPixels = 28;

    explicit BoosterModuleView(const Cells::Modules::BaseModule* module);
    ~BoosterModuleView() override;

    void SetShell(Platform::SceneObject* shell) override;
    void Clear(ViewCompletion onFinished) override;
    void Hit(const std::string& trailId, Cells::Point currentPos, const std::vector<Cells::Point>& targetPositions,
             ViewCompletion onFinish) override;
    void MoveTo(Cells::Point position, ViewCompletion onComplete, bool sweep) override;
    void SetCellPosition(Cells::Point position) override;
    void SetSelected(bool selected) override;
    void SetType(Cells::Modules::BoosterType type) override;
    void SetBlockType(const BlockType& type) { blockType = type; }
    // Drops a running hit without reporting it and frees the shell.
    void Dispose() override;

    // The pointer handlers, on the pointer's screen position.
    void OnPressed(Platform::Vector2 screen);
    void OnReleased(Platform::Vector2 screen);
    // The drag length in screen pixels from which a release is a swipe.
    float SwipeThreshold() const;

    static std::string GetRainbowActionEffectId(const BlockType& type);

    Cells::Point CellPosition() const { return _cellPosition; }
    bool IsSelected() const { return _isSelected; }
    Cells::Modules::BoosterType ShownType() const { return _boosterType; }
    BoosterView* BoosterViewOrNull() const;
    std::int32_t EffectCounter() const { return _effectCounter; }

private:
    struct Counted {
        Platform::Ref<Effect> effect;
        Platform::ScopedConnection connection;
    };
    // Counts a played effect; nullptr (an id the pools lack) counts nothing.
    void Count(Effect* effect);
    void OnCountedCleared();
    void CompleteHit();
    void DropCounted();
    void FreeShell();
    void PlayStar(const std::string& trailId, Cells::Point currentPos, const std::vector<Cells::Point>& targets);
    void PlayStarTrails(const std::string& trailId, Cells::Point currentPos, const std::vector<Cells::Point>& targets);
    void PlayStarEnd(Cells::Point target);
    void HandBack(Effect& effect);
    Effect* Play(Platform::Vector3 at, const std::string& id);
    Effect* Play(Platform::Vector3 from, Platform::Vector3 to, const std::string& id);
    bool Online() const;

    Cells::Modules::BoosterType _boosterType = Cells::Modules::BoosterType::None;
    Platform::Ref<BoosterView> _boosterView;
    std::vector<Counted> _effects;
    ViewCompletion _onFinish;
    std::int32_t _effectCounter = 0;
    Platform::Ref<Effect> starAppearEffect;
    Platform::Ref<Effect> starTrailEffect;
    Platform::Ref<Utilities::ClickableObject> _clickable;
    Cells::Point _cellPosition;
    bool _isSelected = false;
    const Cells::Modules::BoosterModule* _inputModule = nullptr;
    Platform::Vector2 _startPress{};
    Platform::ScopedConnection _pressed, _released;
    // Guards callbacks that outlive the view.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::vector<Platform::ScopedConnection> _chain;
};

}  // namespace Quillmoor::Match3::View::Drawn
