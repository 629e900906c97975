/*
 * Puts input and movement in one component and scale in another, side by side on one scene node.
 * BlockView holds refs to the parts BuildPieceShell makes and reaches its partner through
 * Animator(), which adds one if the node has none. BlockAnimator keeps the normal scale and the
 * hint and bounce state that its Update and the view's cancels work on. EmptyBlockView instead
 * implements IBlockView with no scene node.
 */
#pragma once
// BlockView and BlockAnimator: the two components on a piece's shell. BlockView turns a press
// and release on the piece into requests, runs its move, fall and reshuffle tweens and shows its
// hit count and coupon badge; BlockAnimator gives it its scale animations (squash, select pop,
// jumbo growth, clear pop, move hint, landing bounce). Every move, fall and reshuffle reports
// once, whether it ends or is stopped.

#include "match3/cells/block_type.h"
#include "match3/cells/enums.h"
#include "match3/views/i_block_view.h"
#include "platform/render/animator.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/text/world_text.h"
#include "platform/tween/tween.h"
#include "platform/util/event.h"

#include <functional>
#include <memory>

namespace Quillmoor::Utilities {
class ClickableObject;
}

namespace Quillmoor::Match3::View::Drawn {

class BlockAnimator : public Platform::Component {
public:
    BlockAnimator() = default;
    // Copies none of its own members: a shared tween handle would let one piece cancel another's
    // hint. Awake records the copy's first scale afresh.
    BlockAnimator(const BlockAnimator& o) : Platform::Component(o) {}
    // A full scale that replaces the first one, not a factor on it.
    static constexpr Platform::Vector3 JumboScale{1.4f, 1.4f, 1.4f};
    // These two are factors on the normal scale: a sideways move flattens the piece to 0.9 of its
    // height, and an up or down move narrows it to 0.9 of its width.
    static constexpr Platform::Vector3 HorizontalScale{1, 0.9f, 1};
    static constexpr Platform::Vector3 VerticalScale{0.9f, 1, 1};
    // Added to the scale, not multiplied, as the hint's tween is relative.
    static constexpr Platform::Vector3 SuggestScale{0.1f, 0.1f, 0.1f};
    static constexpr float SelectScale = 1.1f;
    static constexpr float moveSuggestDistance = 0.23f;
    static constexpr float SuggestSingleLoopDuration = 0.1f;
    static constexpr int SuggestLoops = 4;
    static constexpr int BounceWaitFrames = 1;

    // The resting size that idle, squash and select start from.
    Platform::Vector3 NormalScale() const { return _isJumbo ? JumboScale : _initScale; }
    bool IsJumbo() const { return _isJumbo; }
    void PlayIdle();
    void PlayMove(Direction direction);
    void PlaySelect();
    void PlayRelease() { PlayIdle(); }
    void PlayJumbo();
    void PlayClear(std::function<void()> onClearFinished);
    void SuggestMove(Direction direction, bool move);
    static Platform::Vector3 GetSuggestEndValue(Direction direction);
    void DiscardSuggest();
    void CancelActiveAnimations();
    // Changes the place a cancelled hint returns to, without touching a running tween.
    void ResetSuggest(Platform::Vector3 position) { _beforeSuggestPosition = position; }
    void ReadyToBounce();
    void PlayBounce();
    // Disarms a bounce that has not begun; a flag already raised is left for Update to lower.
    void ResetBounce() { _bounceStart = false; }
    void ResetBounceImmediate();
    bool SuggestRunning() const { return _moveSuggest.IsActive() || _scaleSuggest.IsActive(); }
    bool BounceArmed() const { return _bounceStart; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Platform::Animator* AnimatorOrNull();
    Platform::Vector3 _initScale{1, 1, 1};
    bool _isJumbo = false;
    // This and the scale below are used for undoing a hint only while its tween handle is valid.
    Platform::Vector3 _beforeSuggestPosition{};
    Platform::Vector3 _beforeSuggestScale{1, 1, 1};
    Platform::Tween _moveSuggest;
    Platform::Tween _scaleSuggest;
    bool _bounceStart = false;
    Platform::Vector3 _bounceStartPos{};
    int _bounceFrameCounter = 0;
    // True from the moment PlayBounce raises the flag until the next Update lowers it.
    bool _bounceReleasePending = false;
    Platform::ScopedConnection _discardConnection;
};

class BlockView : public Platform::Component {
public:
    struct Setting {
        static constexpr float Speed = 1.5f;
        // 0.2 / 1.5 is about 0.133 s, so a higher Speed shortens the move.
        static constexpr float MoveDuration = 0.2f / Speed;
        static constexpr float ReshuffleDuration = 1.6666666f;
        // Used when Fall is given a duration of zero or less.
        static constexpr float FallDuration = 0.08f;
        static constexpr float BounceDistance = 0.23f;
        static constexpr Platform::Vector3 ClearScaleUp{1.2f, 1.2f, 1.2f};
        static constexpr int BounceWaitFrames = 1;
        static constexpr float BounceDuration = 0.07f;
        static constexpr float ClearDuration = 0.2f;
        static constexpr float CountShakeDuration = 0.5f;
    };
    struct ColorSetting {
        // A text that does not parse gives white.
        static Platform::Color Parse(const char* hex);
        static Platform::Color For(BlockColor color);
    };

    BlockView() = default;
    // Copies only the four refs, which still name the source's parts until they are remapped. The
    // count, press points, event handlers and connections start empty, so a copy does not raise
    // requests to the source's listeners.
    BlockView(const BlockView& o)
        : Platform::Component(o), textComponent(o.textComponent), contentTransform(o.contentTransform),
          blockSprite(o.blockSprite), couponSprite(o.couponSprite) {}
    void RemapRefs(const Platform::RefRemapper& r) override;

    Platform::Event<Direction> SwapRequest;
    Platform::Event<> PressRequest;

    // Each of these four refs may be null and is tested before use, so a shell without a label or
    // badge still works.
    Platform::Ref<Platform::WorldText> textComponent;
    Platform::Ref<Platform::SceneObject> contentTransform;
    Platform::Ref<Platform::SpriteRenderer> blockSprite;
    Platform::Ref<Platform::SpriteRenderer> couponSprite;

    void MoveTo(Platform::Vector3 position, std::function<void()> onMoveFinished);
    void Fall(Platform::Vector3 position, std::function<void()> onFallFinished, float duration);
    void Reshuffle(Platform::Vector3 position, std::function<void()> onMoveFinished);
    void SnapToPosition(Platform::Vector3 position);
    void CancelMovementAnimations();
    void Clear(std::function<void()> onClearFinished);
    void SuggestMove(Direction direction, bool move);
    void SetCount(std::int32_t count, BlockColor color);
    void SetCoupon(bool state);
    void SetJumbo();
    void ResetVisualForPool();

    std::int32_t Count() const { return _count; }
    BlockAnimator* Animator();
    // The pointer handlers, on the pointer's screen position.
    void OnPressed(Platform::Vector2 screen);
    void OnReleased(Platform::Vector2 screen);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::WorldText* WorldTextOrNull() const;
    Platform::Vector2 _moveDirection{};
    // Press and release are screen positions, not world ones; only their difference decides the
    // swap.
    Platform::Vector2 _startPress{};
    Platform::Vector2 _endRelease{};
    Platform::Ref<Utilities::ClickableObject> _clickable;
    Platform::Ref<BlockAnimator> _blockAnimator;
    // The last count given to SetCount, kept even while the label is hidden or absent.
    std::int32_t _count = 0;
    // Dropped in OnDisable, so pointer events on a disabled piece raise no requests.
    Platform::ScopedConnection _pressed, _released;
};

// Draws nothing: moves and clears call back at once; it keeps its cell.
class EmptyBlockView : public IBlockView {
public:
    float PosX = 0, PosY = 0;
    void SetType(const BlockType&) override {}
    void MoveTo(float worldX, float worldY, std::function<void()> onFinished, bool) override {
        // Stored before the callback, so a handler that reads the position sees the new place.
        PosX = worldX;
        PosY = worldY;
        if (onFinished) onFinished();
    }
    void Clear(std::function<void()> onFinished) override {
        if (onFinished) onFinished();
    }
    void SetCount(std::int32_t) override {}
    void SetJumbo() override {}
};

// The piece shell's builder: sprite, content, count text, coupon badge, collider, clickable,
// animator and view.
void BuildPieceShell(Platform::SceneObject& root, const std::string& sprite, float scale);

}  // namespace Quillmoor::Match3::View::Drawn
