#pragma once
// The piece's module view, drawn as a pooled shell an object layer hands it. The booster's view
// is in booster_module_view.h, the shell obstacles' in obstacle_module_views.h.

#include "match3/views/view_data.h"
#include "match3_view/module_views/module_view.h"

#include "platform/render/sprite_renderer.h"

#include <map>
#include <memory>
#include <vector>

namespace Quillmoor::Match3::View::Drawn {

class BlockView;
class Effect;

// The piece: its shell's BlockView runs the motions; the clear plays the goal-named effect (or
// the piece's own pop), its sounds and the flights to the goal counter, the lock-quest cells
// and the coupon counter.
class BlockModuleView : public ObjectModuleView, public View::IBlockModuleView {
public:
    BlockModuleView(const Cells::Modules::BaseModule* module, const BlockViewDataBase* blockViewData);

    const BlockViewDataBase* blockViewData = nullptr;  // the piece looks

    void SetShell(Platform::SceneObject* shell) override;
    void Clear(ViewCompletion onFinished) override;
    void MoveTo(Cells::Point position, ViewCompletion onFinished, bool sweep) override;
    void Fall(Cells::Point position, ViewCompletion onFinished, float duration) override;
    void Reshuffle(Cells::Point position, ViewCompletion onFinished) override;
    void SnapToCell(Cells::Point position) override;
    void CancelMovementAnimations() override;
    void SetBlockType(const BlockType& type) override;
    void SetCount(std::int32_t count, BlockColor color) override;
    void SetCoupon(bool hasCoupon) override;
    void SetJumbo() override;
    void SetMergeIntoOther() override { _mergeIntoOther = true; }
    void SuggestMove(Direction direction, bool move) override;
    void PlayMeterEffect(ViewCompletion onFinished) override;
    // Once: a disposed view answers nothing after.
    void Dispose() override;

    const BlockType& ShownBlockType() const { return _blockType; }
    BlockView* BlockViewOrNull() const;
    bool HasCoupon() const { return _hasCoupon; }
    Effect* JumboEffect() const;

    // Shared by every block view for the run.
    static const BlockViewDataBase::SpriteMap* SpriteMap();
    static std::shared_ptr<Platform::Sprite> CouponSprite();
    static void ResetStatics();

private:
    void UpdateSprite();
    void ReleasePlant();
    void ReleaseJumbo();
    void Unhook();
    void FinishClearPresentation(const ViewCompletion& onFinished);
    void Fly(Platform::Vector3 target, std::shared_ptr<Platform::Sprite> sprite, std::function<void()> landed);

    Platform::Ref<BlockView> _blockView;
    BlockType _blockType;
    Platform::Ref<Platform::SpriteRenderer> _spriteRenderer;
    Platform::Ref<Effect> _jumboEffect;
    bool _hasCoupon = false;
    Platform::Ref<Effect> _plantAnimation;
    bool _mergeIntoOther = false;
    bool _shellReleased = false;
    bool _disposed = false;
    // A clear under way; a dispose drops it.
    int _clearGeneration = 0;
    Platform::ScopedConnection _swap, _press;
};

}  // namespace Quillmoor::Match3::View::Drawn
