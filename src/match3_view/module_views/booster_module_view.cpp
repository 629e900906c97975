#include "match3_view/module_views/booster_module_view.h"
#include "core/util/text.h"

#include "core/ui/clickable_object.h"
#include "match3/cells/utils.h"
#include "match3/modules/booster_module.h"
#include "match3_view/effects/effect.h"
#include "match3_view/pieces/block_view.h"
#include "match3_view/pieces/booster_view.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Quillmoor::Match3::View::Drawn {

namespace {
using Cells::Modules::BoosterType;
using Platform::SceneObject;
using Platform::Vector2;
using Platform::Vector3;

std::string Lower(std::string_view s) { return Quillmoor::Core::Util::ToLowerAscii(s); }
// A target block type never set counts as none.
bool IsNoneType(const BlockType& t) { return !t.id || t == BlockType::None(); }
float Squared(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
}  // namespace

BoosterModuleView::BoosterModuleView(const Cells::Modules::BaseModule* module)
    : ObjectModuleView(module), _inputModule(dynamic_cast<const Cells::Modules::BoosterModule*>(module)) {
    if (_inputModule) _boosterType = _inputModule->BoosterType;
}

BoosterModuleView::~BoosterModuleView() { *_alive = false; }

BoosterView* BoosterModuleView::BoosterViewOrNull() const { return _boosterView.Get(); }

void BoosterModuleView::SetShell(SceneObject* shell) {
    _pressed = Platform::ScopedConnection();
    _released = Platform::ScopedConnection();
    _shell = shell;
    _boosterView = shell ? shell->GetComponent<BoosterView>() : nullptr;
    _clickable.Reset();
    if (!shell) return;
    if (!shell->GetComponent<Platform::Collider2D>()) shell->AddComponent<Platform::BoxCollider2D>().size = {1, 1};
    auto* clickable = shell->GetComponent<Utilities::ClickableObject>();
    if (!clickable) clickable = &shell->AddComponent<Utilities::ClickableObject>();
    _clickable = clickable;
    _pressed = clickable->Pressed.Subscribe([this] { OnPressed(Platform::Input::mousePosition()); });
    _released = clickable->Released.Subscribe([this] { OnReleased(Platform::Input::mousePosition()); });
    if (BoosterView* view = _boosterView.Get()) {
        view->SetSelected(_isSelected);
        if (_boosterType != BoosterType::None) view->SetType(_boosterType);
    }
}

void BoosterModuleView::OnPressed(Vector2 screen) { _startPress = screen; }

bool BoosterModuleView::Online() const { return _inputModule && _inputModule->SuppressOfflinePointerRouting; }

float BoosterModuleView::SwipeThreshold() const {
    if (!Online()) return Utils::BoosterSwipePixelThreshold;
    Platform::Camera* camera = OnlineBoardCamera::match3Camera.Get();
    if (!camera || !_layer) return OnlineSwipePixels;
    const Vector3 a = camera->WorldToScreenPoint(_layer->CellToWorld(_cellPosition));
    const Vector3 b = camera->WorldToScreenPoint(_layer->CellToWorld(Cells::Point(_cellPosition.x + 1, _cellPosition.y)));
    const float cell = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
    return std::clamp(OnlineCellShare * cell, OnlineMinPixels, OnlineMaxPixels);
}

void BoosterModuleView::OnReleased(Vector2 screen) {
    const Vector2 drag{screen.x - _startPress.x, screen.y - _startPress.y};
    const Direction direction = Utils::GetDirection(drag);
    bool swipe;
    if (Online()) {
        const float t = SwipeThreshold();
        swipe = drag.x * drag.x + drag.y * drag.y >= t * t;
    } else {
        swipe = Utils::IsBoosterScreenSwipe(drag);
    }
    if (swipe && direction != Direction::Center)
        SwapRequest.Raise(direction);
    else
        PressRequest.Raise();
}

void BoosterModuleView::SetCellPosition(Cells::Point position) {
    _cellPosition = position;
    PlaceShellAt(position);
}

void BoosterModuleView::MoveTo(Cells::Point position, ViewCompletion onComplete, bool) {
    SceneObject* shell = _shell.Get();
    if (!shell || !_layer) {
        if (onComplete) onComplete();
        return;
    }
    const Vector3 target = _layer->CellToWorld(position);
    const Vector3 from = shell->position();
    if (Squared(from, target) < 1e-4f) {
        _cellPosition = position;
        if (onComplete) onComplete();
        return;
    }
    // A move stopped by a newer one reports too, and gives back the scale it remembered first.
    Platform::Tweens::Kill(shell);
    const Vector3 scale = shell->localScale();
    Vector3 squashed = scale;
    switch (Utils::GetDirection(Vector2{target.x - from.x, target.y - from.y})) {
        case Direction::Top:
        case Direction::Bottom: squashed.x *= MoveSquash; break;
        case Direction::Left:
        case Direction::Right: squashed.y *= MoveSquash; break;
        default: break;
    }
    shell->SetLocalScale(squashed);
    Platform::Ref<SceneObject> ref(shell);
    auto alive = _alive;
    auto reported = std::make_shared<bool>(false);
    auto done = [this, alive, ref, scale, position, reported, onComplete](bool completed) {
        if (*reported) return;
        *reported = true;
        if (SceneObject* s = ref.Get()) s->SetLocalScale(scale);
        if (*alive && completed) _cellPosition = position;
        if (onComplete) onComplete();
    };
    Platform::Tweens::Move(*shell, target, MoveDuration)
        .SetEase(Platform::Ease::OutQuart)
        .OnComplete([done] { done(true); })
        .OnKill([done] { done(false); });
}

void BoosterModuleView::SetSelected(bool selected) {
    _isSelected = selected;
    if (BoosterView* view = _boosterView.Get()) view->SetSelected(selected);
}

void BoosterModuleView::SetType(BoosterType type) {
    _boosterType = type;
    if (BoosterView* view = _boosterView.Get()) view->SetType(type);
}

std::string BoosterModuleView::GetRainbowActionEffectId(const BlockType& type) {
    if (type.color == BlockColor::None) return "rainbow-" + type.IdOrEmpty();
    return "rainbow-simple-" + Lower(ToString(type.color));
}

Effect* BoosterModuleView::Play(Vector3 at, const std::string& id) {
    return _layer ? AsDrawn(_layer->PlayEffect(at, id)) : nullptr;
}
Effect* BoosterModuleView::Play(Vector3 from, Vector3 to, const std::string& id) {
    return _layer ? AsDrawn(_layer->PlayEffect(from, to, id)) : nullptr;
}

void BoosterModuleView::Count(Effect* effect) {
    if (!effect) return;
    ++_effectCounter;
    Counted c;
    c.effect = effect;
    c.connection = effect->AddOnClear([this] { OnCountedCleared(); });
    _effects.push_back(std::move(c));
}

void BoosterModuleView::OnCountedCleared() {
    if (--_effectCounter <= 0) CompleteHit();
}

void BoosterModuleView::DropCounted() {
    _effects.clear();  // the scoped connections unsubscribe
    _chain.clear();
    _effectCounter = 0;
}

void BoosterModuleView::CompleteHit() {
    if (!_onFinish) return;
    DropCounted();
    ViewCompletion finish = std::move(_onFinish);
    _onFinish = nullptr;
    finish();
}

void BoosterModuleView::HandBack(Effect& effect) {
    if (_layer && _layer->ReleaseEffect(&effect)) {
        effect.sceneObject().SetActive(false);
        if (SceneObject* grid = _layer->Grid()) effect.sceneObject().SetParent(grid);
    } else {
        effect.sceneObject().SetActive(false);
    }
}

void BoosterModuleView::PlayStarEnd(Cells::Point target) {
    if (!_layer) return;
    Count(Play(_layer->CellToWorld(target), "star-end"));
}

void BoosterModuleView::PlayStarTrails(const std::string& trailId, Cells::Point currentPos,
                                       const std::vector<Cells::Point>& targets) {
    if (trailId.empty() || !_layer) return;
    const Vector3 from = _layer->CellToWorld(currentPos);
    for (Cells::Point target : targets) {
        Effect* trail = Play(from, _layer->CellToWorld(target), trailId);
        if (!trail) {
            // No trail: the star lands at once.
            PlayStarEnd(target);
            continue;
        }
        starTrailEffect = trail;
        // The next step first, so its effect is counted before this one is taken off.
        _chain.push_back(trail->AddOnClear([this, target] { PlayStarEnd(target); }));
        Count(trail);
    }
}

void BoosterModuleView::PlayStar(const std::string& trailId, Cells::Point currentPos,
                                 const std::vector<Cells::Point>& targets) {
    Effect* start = _layer ? Play(_layer->CellToWorld(currentPos), "star-start") : nullptr;
    if (!start) {
        PlayStarTrails(trailId, currentPos, targets);
        return;
    }
    starAppearEffect = start;
    _chain.push_back(start->AddOnClear([this, trailId, currentPos, targets] { PlayStarTrails(trailId, currentPos, targets); }));
    Count(start);
}

void BoosterModuleView::Hit(const std::string& trailId, Cells::Point currentPos,
                            const std::vector<Cells::Point>& targetPositions, ViewCompletion onFinish) {
    SceneObject* shell = _shell.Get();
    const Vector3 pos = shell ? shell->position() : (_layer ? _layer->CellToWorld(currentPos) : Vector3{});
    DropCounted();
    _onFinish = std::move(onFinish);
    switch (_boosterType) {
        case BoosterType::Horizontal:
        case BoosterType::Vertical:
        case BoosterType::Cross: Count(Play(pos, Lower(Cells::Modules::ToString(_boosterType)))); break;
        case BoosterType::Square: PlayStar(trailId, currentPos, targetPositions); break;
        case BoosterType::Rainbow:
            if (!trailId.empty() && !targetPositions.empty() && _layer) {
                const Vector3 from = _layer->CellToWorld(currentPos);
                for (Cells::Point target : targetPositions) Count(Play(from, _layer->CellToWorld(target), trailId));
                if (!IsNoneType(blockType) && blockType.color != BlockColor::None)
                    Count(Play(from, "rainbow-simple-" + Lower(ToString(blockType.color))));
            }
            break;
        case BoosterType::Explosion: {
            const bool plain = IsNoneType(blockType);
            Effect* blast = Play(pos, plain ? std::string("jumbo") : Lower(blockType.ToString()) + "-jumbo");
            Count(blast);
            // After the count: handing it back drops the effect's later handlers.
            if (blast && plain) {
                Platform::Ref<Effect> ref(blast);
                IBoardLayer* layer = _layer;
                auto alive = _alive;
                blast->AddOnClear([this, alive, ref, layer] {
                    if (*alive && ref && _layer == layer) HandBack(*ref.Get());
                });
            }
            break;
        }
        case BoosterType::Bomb: {
            for (Effect* e : SceneObject::FindObjectsOfType<Effect>(false))
                if (e->id == "jumbo" && !e->GetComponentInParent<BlockView>(true)) HandBack(*e);
            Count(Play(pos, "chaghbombexplosion"));
            break;
        }
        default: break;
    }
    FreeShell();
    if (_effectCounter == 0) CompleteHit();
}

void BoosterModuleView::FreeShell() {
    BoosterView* view = _boosterView.Get();
    _boosterView.Reset();
    _pressed = Platform::ScopedConnection();
    _released = Platform::ScopedConnection();
    _clickable.Reset();
    if (view) {
        Platform::Tweens::Kill(&view->sceneObject());
        view->Clear();
    }
    _shell.Reset();
    if (_layer) _layer->Clear(this);
}

void BoosterModuleView::Clear(ViewCompletion onFinished) {
    FreeShell();
    if (onFinished) onFinished();
}

void BoosterModuleView::Dispose() {
    _onFinish = nullptr;
    DropCounted();
    FreeShell();
}

}  // namespace Quillmoor::Match3::View::Drawn
