/*
 * Runs a piece's pointer input, movement tweens and scale animations on its scene node. BlockView
 * starts the position tweens and asks the BlockAnimator on the same node for squash, pop and hint.
 * Both act on that node, so a fall, a snap and a return to the pool first cancel what is running.
 * A landed fall arms the animator's bounce, which its Update plays shortly after. Presses and
 * releases come in from the ClickableObject and leave as PressRequest and SwapRequest.
 */
#include "match3_view/pieces/block_view.h"

#include "core/ui/clickable_object.h"
#include "match3/cells/utils.h"
#include "match3/states/swap_state.h"
#include "match3_view/look/look_prototypes.h"
#include "match3_view/look/look_sprites.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace Quillmoor::Match3::View::Drawn {

namespace {
using Platform::SceneObject;
using Platform::Vector2;
using Platform::Vector3;

Vector3 Mul(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// Calls once, whether the tween completes or is killed.
std::function<void()> Once(std::function<void()> f) {
    // The copies given to a tween's complete and kill callbacks share this one holder. The
    // function is moved out and the holder emptied before the call, so a kill set off from inside
    // f finds nothing left to run.
    auto held = std::make_shared<std::function<void()>>(std::move(f));
    return [held] {
        if (!*held) return;
        auto call = std::move(*held);
        *held = nullptr;
        call();
    };
}
}  // namespace

// ---- animator ----

void BlockAnimator::Awake() { _initScale = sceneObject().localScale(); }

// A piece enabled again starts as an ordinary one: first scale back, jumbo off, old hint handles
// dropped. The discard event is shared by the enabled animators, so one raise ends the hint on
// whichever pieces show it.
void BlockAnimator::OnEnable() {
    sceneObject().SetLocalScale(_initScale);
    _isJumbo = false;
    _moveSuggest = {};
    _scaleSuggest = {};
    _discardConnection = BoardStates::SwapState::DiscardSuggest().Subscribe([this] { DiscardSuggest(); });
}

void BlockAnimator::OnDisable() { _discardConnection = Platform::ScopedConnection(); }

Platform::Animator* BlockAnimator::AnimatorOrNull() { return GetComponentInChildren<Platform::Animator>(true); }

void BlockAnimator::PlayIdle() { sceneObject().SetLocalScale(NormalScale()); }

void BlockAnimator::PlayMove(Direction direction) {
    // Starts from the normal scale so that squashes do not pile up: a jumbo piece moving up
    // becomes 1.4 * 0.9 = 1.26 wide, however often this runs.
    PlayIdle();
    if (direction == Direction::Top || direction == Direction::Bottom)
        sceneObject().SetLocalScale(Mul(sceneObject().localScale(), VerticalScale));
    else if (direction == Direction::Left || direction == Direction::Right)
        sceneObject().SetLocalScale(Mul(sceneObject().localScale(), HorizontalScale));
}

void BlockAnimator::PlaySelect() {
    const Vector3 n = NormalScale();
    Platform::Tweens::Scale(sceneObject(), Vector3{n.x * SelectScale, n.y * SelectScale, n.z}, 0.1f);
}

void BlockAnimator::PlayJumbo() {
    // Set before the growth ends, so idle and squash already work from the jumbo size.
    _isJumbo = true;
    Platform::Tweens::Scale(sceneObject(), JumboScale, 0.7f).SetEase(Platform::Ease::OutElastic);
}

void BlockAnimator::PlayClear(std::function<void()> onClearFinished) {
    auto t = Platform::Tweens::Scale(sceneObject(), BlockView::Setting::ClearScaleUp, BlockView::Setting::ClearDuration);
    // Only completion is hooked here, so a clear whose tween is killed does not report, unlike a
    // stopped move.
    if (onClearFinished) t.OnComplete(std::move(onClearFinished));
}

Vector3 BlockAnimator::GetSuggestEndValue(Direction direction) {
    switch (direction) {
        case Direction::Top: return {0, moveSuggestDistance, 0};
        case Direction::Left: return {-moveSuggestDistance, 0, 0};
        case Direction::Bottom: return {0, -moveSuggestDistance, 0};
        case Direction::Right: return {moveSuggestDistance, 0, 0};
        default: return {};
    }
}

void BlockAnimator::SuggestMove(Direction direction, bool move) {
    SceneObject& o = sceneObject();
    // Recorded before PlayMove squashes the piece, so that ending or cancelling the hint brings
    // back the unsquashed scale and the starting place.
    _beforeSuggestPosition = o.position();
    _beforeSuggestScale = o.localScale();
    if (move) {
        PlayMove(direction);
        // The target is an offset: a hint to the right goes 0.23 out and back twice in 4 loops of
        // 0.1 s. An even loop count is needed for it to end where it began.
        _moveSuggest = Platform::Tweens::Move(o, GetSuggestEndValue(direction), SuggestSingleLoopDuration)
                           .SetRelative()
                           .SetEase(Platform::Ease::OutQuart)
                           .SetLoops(SuggestLoops, Platform::LoopType::Yoyo)
                           .OnComplete([this] {
                               PlayIdle();
                               sceneObject().SetPosition(_beforeSuggestPosition);
                           });
    }
    // Also relative, so 0.1 is added to the current scale and taken off again. This pulse runs
    // even when move is false.
    _scaleSuggest = Platform::Tweens::Scale(o, SuggestScale, SuggestSingleLoopDuration)
                        .SetRelative()
                        .SetEase(Platform::Ease::OutQuart)
                        .SetLoops(SuggestLoops, Platform::LoopType::Yoyo)
                        .OnComplete([this] {
                            PlayIdle();
                            sceneObject().SetLocalScale(_beforeSuggestScale);
                        });
}

void BlockAnimator::DiscardSuggest() { CancelActiveAnimations(); }

void BlockAnimator::CancelActiveAnimations() {
    // A hint stopped from outside (its node's tweens killed) is still undone here.
    if (_moveSuggest.IsValid()) {
        _moveSuggest.Kill();
        sceneObject().SetPosition(_beforeSuggestPosition);
    }
    if (_scaleSuggest.IsValid()) {
        _scaleSuggest.Kill();
        sceneObject().SetLocalScale(_beforeSuggestScale);
    }
    _moveSuggest = {};
    _scaleSuggest = {};
    // A fall that the view killed just before may have armed a bounce through its own callback; a
    // stopped fall must not bounce.
    ResetBounce();
    PlayIdle();
}

void BlockAnimator::ReadyToBounce() {
    _bounceStartPos = sceneObject().position();
    _bounceStart = true;
    _bounceFrameCounter = 0;
}

void BlockAnimator::PlayBounce() {
    if (auto* a = AnimatorOrNull()) a->SetBool("Bounce", true);
    _bounceReleasePending = true;
}

void BlockAnimator::ResetBounceImmediate() {
    _bounceStart = false;
    _bounceReleasePending = false;
    if (auto* a = AnimatorOrNull()) a->SetBool("Bounce", false);
    Platform::Tweens::Kill(&sceneObject());
    PlayIdle();
}

void BlockAnimator::Update() {
    // An ended hint is forgotten here, since a later cancel would otherwise put a piece that has
    // moved on back at the hint's old place.
    if (_moveSuggest.IsValid() && !_moveSuggest.IsActive()) _moveSuggest = {};
    if (_scaleSuggest.IsValid() && !_scaleSuggest.IsActive()) _scaleSuggest = {};
    if (_bounceReleasePending) {
        _bounceReleasePending = false;
        if (auto* a = AnimatorOrNull()) a->SetBool("Bounce", false);
    }
    if (!_bounceStart) return;
    // With a wait of 1, the first Update after arming only counts, the second raises the flag and
    // the third lowers it, so one landing gives one short pulse.
    if (_bounceFrameCounter < BounceWaitFrames) {
        ++_bounceFrameCounter;
        return;
    }
    _bounceStart = false;
    PlayBounce();
}

// ---- view ----

Platform::Color BlockView::ColorSetting::Parse(const char* hex) {
    if (!hex || hex[0] != '#' || std::strlen(hex) != 7) return Platform::Color::White();
    char* end = nullptr;
    const unsigned long v = std::strtoul(hex + 1, &end, 16);
    if (!end || *end != '\0') return Platform::Color::White();
    // For "#34ebdc" the bytes are 52, 235 and 220, which gives about 0.20 red, 0.92 green and 0.86
    // blue, fully opaque.
    return Platform::Color{static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
                           static_cast<float>(v & 0xFF) / 255.0f, 1};
}

Platform::Color BlockView::ColorSetting::For(BlockColor color) {
    switch (color) {
        case BlockColor::Cyan: return Parse("#34ebdc");
        case BlockColor::Red: return Parse("#eb3434");
        case BlockColor::Orange: return Parse("#eb8334");
        case BlockColor::Yellow: return Parse("#ebe834");
        case BlockColor::Purple: return Parse("#eb34c9");
        case BlockColor::Green: return Parse("#4feb34");
        default: return Platform::Color::White();
    }
}

void BlockView::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(textComponent);
    r.Remap(contentTransform);
    r.Remap(blockSprite);
    r.Remap(couponSprite);
}

BlockAnimator* BlockView::Animator() {
    if (!_blockAnimator) _blockAnimator = GetComponent<BlockAnimator>();
    if (!_blockAnimator) _blockAnimator = &sceneObject().AddComponent<BlockAnimator>();
    return _blockAnimator.Get();
}

void BlockView::OnEnable() {
    if (!_clickable) _clickable = GetComponent<Utilities::ClickableObject>();
    if (!_clickable) _clickable = &sceneObject().AddComponent<Utilities::ClickableObject>();
    _pressed = _clickable->Pressed.Subscribe([this] { OnPressed(Platform::Input::mousePosition()); });
    _released = _clickable->Released.Subscribe([this] { OnReleased(Platform::Input::mousePosition()); });
    sceneObject().SetLocalScale({1, 1, 1});
    Animator()->PlayIdle();
}

void BlockView::OnDisable() {
    _pressed = Platform::ScopedConnection();
    _released = Platform::ScopedConnection();
}

void BlockView::OnPressed(Vector2 screen) {
    // Raised before the pop starts, so a handler that resets the scale does not wipe the pop out.
    PressRequest.Raise();
    _startPress = screen;
    Animator()->PlaySelect();
}

void BlockView::OnReleased(Vector2 screen) {
    Animator()->PlayIdle();
    _endRelease = screen;
    // A press at (100, 200) released at (160, 205) gives (60, 5). GetDirection turns that into a
    // side, or into Center, for which no swap is asked.
    _moveDirection = Vector2{_endRelease.x - _startPress.x, _endRelease.y - _startPress.y};
    const Direction direction = Utils::GetDirection(_moveDirection);
    if (direction != Direction::Center) SwapRequest.Raise(direction);
}

void BlockView::MoveTo(Vector3 position, std::function<void()> onMoveFinished) {
    const Vector3 from = sceneObject().position();
    Animator()->PlayMove(Utils::GetDirection(Vector2{position.x - from.x, position.y - from.y}));
    auto done = Once([this, f = std::move(onMoveFinished)] {
        // Tests the cached ref, because Animator() could add a component to a piece whose tween is
        // being killed. Idle comes before f, since f may start another move whose squash idle
        // would undo.
        if (_blockAnimator) _blockAnimator->PlayIdle();
        if (f) f();
    });
    Platform::Tweens::Move(sceneObject(), position, Setting::MoveDuration)
        .SetEase(Platform::Ease::OutQuart)
        .OnComplete(done)
        .OnKill(done);
}

void BlockView::Fall(Vector3 position, std::function<void()> onFallFinished, float duration) {
    // Cancelling first ends any earlier tween, whose own callback then reports, and undoes a
    // running hint. ResetSuggest afterwards makes the landing place the hint's return point.
    CancelMovementAnimations();
    BlockAnimator* animator = Animator();
    animator->ResetSuggest(position);
    animator->PlayIdle();
    auto done = Once([this, f = std::move(onFallFinished)] {
        if (_blockAnimator) {
            // Update waits before playing the bounce, and a new fall begun in that time disarms
            // it, so a piece dropping in several steps bounces only after the last.
            _blockAnimator->ReadyToBounce();
            _blockAnimator->PlayIdle();
        }
        if (f) f();
    });
    Platform::Tweens::Move(sceneObject(), position, duration > 0 ? duration : Setting::FallDuration)
        .SetEase(Platform::Ease::Linear)
        .OnComplete(done)
        .OnKill(done);
}

void BlockView::Reshuffle(Vector3 position, std::function<void()> onMoveFinished) {
    // A stopped reshuffle reports as a stopped move does, so the board never waits on it.
    auto done = Once([this, f = std::move(onMoveFinished)] {
        if (_blockAnimator) _blockAnimator->PlayIdle();
        if (f) f();
    });
    Platform::Tweens::Move(sceneObject(), position, Setting::ReshuffleDuration)
        .SetEase(Platform::Ease::InOutElastic, 0.01f, 0)
        .OnComplete(done)
        .OnKill(done);
}

void BlockView::SnapToPosition(Vector3 position) {
    // The cancel can put the piece back where its hint began, so the position must be set after
    // it.
    CancelMovementAnimations();
    sceneObject().SetPosition(position);
}

void BlockView::CancelMovementAnimations() {
    Platform::Tweens::Kill(&sceneObject());
    // The count text is a node of its own: killing the root's tweens leaves its shake running, so
    // it is stopped and its scale restored here.
    if (WorldTextOrNull()) {
        Platform::Tweens::Kill(&textComponent->sceneObject());
        textComponent->sceneObject().SetLocalScale({1, 1, 1});
    }
    Animator()->CancelActiveAnimations();
}

void BlockView::Clear(std::function<void()> onClearFinished) { Animator()->PlayClear(std::move(onClearFinished)); }

void BlockView::SuggestMove(Direction direction, bool move) { Animator()->SuggestMove(direction, move); }

void BlockView::SetCount(std::int32_t count, BlockColor color) {
    _count = count;
    Platform::WorldText* text = WorldTextOrNull();
    if (!text) return;
    SceneObject& o = text->sceneObject();
    // A single hit needs no label, so 2 is the lowest count shown.
    if (count < 2) {
        o.SetActive(false);
        text->color = Platform::Color::White();
        return;
    }
    o.SetActive(true);
    text->color = ColorSetting::For(color);
    // Stops an earlier shake and restores the scale, or the new shake would start from a
    // half-shaken size.
    Platform::Tweens::Kill(&o);
    o.SetLocalScale({1, 1, 1});
    Platform::Tweens::ShakeSettings shake;
    shake.strength = {0.5f, 0.5f, 0.5f};
    shake.vibrato = 10;
    shake.randomness = 90;
    shake.fadeOut = true;
    // The text may be gone when the shake ends, so the callback holds a Ref and tests it.
    Platform::Ref<SceneObject> ref(&o);
    Platform::Tweens::ShakeScale(o, Setting::CountShakeDuration, shake).OnComplete([ref] {
        if (ref) ref->SetLocalScale({1, 1, 1});
    });
    // Digits read the same either way; the shaping leaves them in order.
    text->SetText(std::to_string(count));
}

void BlockView::SetCoupon(bool state) {
    if (couponSprite) couponSprite->sceneObject().SetActive(state);
}

void BlockView::SetJumbo() { Animator()->PlayJumbo(); }

// The count, the coupon badge and the jumbo flag are left as they are: the first two wait for
// their setters, the flag for the animator's next OnEnable.
void BlockView::ResetVisualForPool() {
    CancelMovementAnimations();
    sceneObject().SetLocalScale({1, 1, 1});
    if (contentTransform) {
        Platform::Tweens::Kill(contentTransform.Get());
        contentTransform->SetLocalScale({1, 1, 1});
    }
    if (blockSprite) {
        blockSprite->sceneObject().SetActive(true);
        blockSprite->SetEnabled(true);
    }
    Animator()->ResetBounceImmediate();
    Animator()->PlayIdle();
}

Platform::WorldText* BlockView::WorldTextOrNull() const { return textComponent.Get(); }

// ---- the shell ----

void BuildPieceShell(SceneObject& root, const std::string& sprite, float scale) {
    // The sprite and coupon hang under Content and take its scale, while Count hangs under the
    // root and does not. At scale 0.5 the coupon's offset shrinks from 0.28 to 0.14 and the
    // count's stays 0.25.
    SceneObject& content = root.CreateChild("Content");
    SceneObject& main = content.CreateChild("Sprite");
    auto& mainRenderer = main.AddComponent<Platform::SpriteRenderer>();
    if (!sprite.empty()) mainRenderer.sprite = LookSprites::Get(sprite);
    if (scale != 1) content.SetLocalScale({scale, scale, 1});
    SceneObject& coupon = content.CreateChild("Coupon");
    coupon.SetLocalPosition({0.28f, 0.28f, 0});
    coupon.SetLocalScale({0.4f, 0.4f, 1});
    auto& couponRenderer = coupon.AddComponent<Platform::SpriteRenderer>();
    couponRenderer.sprite = LookSprites::Get("coupon");
    couponRenderer.sortingOrder = 2;
    coupon.SetActive(false);
    SceneObject& count = root.CreateChild("Count");
    count.SetLocalPosition({0.25f, -0.25f, 0});
    auto& text = count.AddComponent<Platform::WorldText>();
    text.fontSize = 0.35f;
    text.sortingOrder = 3;
    count.SetActive(false);
    root.AddComponent<Platform::BoxCollider2D>().size = {1, 1};
    root.AddComponent<Utilities::ClickableObject>();
    root.AddComponent<BlockAnimator>();
    // Added last, because the view's OnEnable looks up the clickable and the animator and adds its
    // own where it finds none.
    auto& view = root.AddComponent<BlockView>();
    view.textComponent = &text;
    view.contentTransform = &content;
    view.blockSprite = &mainRenderer;
    view.couponSprite = &couponRenderer;
}

}  // namespace Quillmoor::Match3::View::Drawn
