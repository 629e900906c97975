#include "match3_view/module_views/object_module_views.h"
#include "core/util/text.h"

#include "core/logging/game_log_calls.h"
#include "match3/cells/cell.h"
#include "match3/modules/block_module.h"
#include "match3/modules/restriction_module.h"
#include "match3/puzzle/i_level_windows.h"
#include "match3/puzzle/quest_giver.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/object_layer.h"
#include "match3_view/effects/effect.h"
#include "match3_view/look/look_sprites.h"
#include "match3_view/pieces/block_view.h"
#include "platform/tween/shortcuts.h"

#include <cctype>

namespace Quillmoor::Match3::View::Drawn {

namespace {
void Report(const ViewCompletion& done) {
    if (done) done();
}
}  // namespace

void ObjectModuleView::PlaceShellAt(Cells::Point cell) {
    Platform::SceneObject* shell = _shell.Get();
    if (shell && _layer) shell->SetPosition(_layer->CellToWorld(cell));
}

namespace {
using Tolme::Logging::LogCategory;

struct PieceStatics {
    std::unique_ptr<BlockViewDataBase::SpriteMap> spriteMap;
    std::shared_ptr<Platform::Sprite> couponSprite;
};
PieceStatics& P() {
    static PieceStatics statics;
    return statics;
}

std::string ObjectLower(std::string_view s) { return Quillmoor::Core::Util::ToLowerAscii(s); }
}  // namespace

const BlockViewDataBase::SpriteMap* BlockModuleView::SpriteMap() { return P().spriteMap.get(); }
std::shared_ptr<Platform::Sprite> BlockModuleView::CouponSprite() { return P().couponSprite; }
void BlockModuleView::ResetStatics() {
    P().spriteMap.reset();
    P().couponSprite.reset();
}

BlockModuleView::BlockModuleView(const Cells::Modules::BaseModule* module, const BlockViewDataBase* looks)
    : ObjectModuleView(module), blockViewData(looks) {
    if (auto* block = dynamic_cast<const Cells::Modules::BlockModule*>(module)) _blockType = block->blockType;
    // The first block view's looks stand for the whole run.
    if (!P().spriteMap && looks)
        P().spriteMap = std::make_unique<BlockViewDataBase::SpriteMap>(looks->ToDictionary());
}

BlockView* BlockModuleView::BlockViewOrNull() const { return _blockView.Get(); }
Effect* BlockModuleView::JumboEffect() const { return _jumboEffect.Get(); }

void BlockModuleView::Unhook() {
    _swap = Platform::ScopedConnection();
    _press = Platform::ScopedConnection();
}

void BlockModuleView::SetShell(Platform::SceneObject* shell) {
    _shellReleased = false;
    _disposed = false;
    Unhook();
    _shell = shell;
    _blockView = shell ? shell->GetComponent<BlockView>() : nullptr;
    BlockView* view = _blockView.Get();
    if (!view) return;
    _swap = view->SwapRequest.Subscribe([this](Direction d) { SwapRequest.Raise(d); });
    _press = view->PressRequest.Subscribe([this] { PressRequest.Raise(); });
    _spriteRenderer = view->blockSprite;
    if (view->couponSprite && view->couponSprite->sprite) P().couponSprite = view->couponSprite->sprite;
    // Pieces over cells outside the playable mask are hidden by the board's clip mask.
    if (auto* r = _spriteRenderer.Get()) r->maskInteraction = Platform::SpriteMaskInteraction::VisibleOutsideMask;
    UpdateSprite();
}

void BlockModuleView::SetBlockType(const BlockType& type) {
    _blockType = type;
    UpdateSprite();
}

void BlockModuleView::UpdateSprite() {
    IgnoreQuestBySquareMatch = false;
    _mergeIntoOther = false;
    ReleasePlant();
    Platform::SpriteRenderer* r = _spriteRenderer.Get();
    if (!r) return;
    r->sceneObject().SetActive(true);
    r->SetEnabled(true);
    const auto* map = P().spriteMap.get();
    auto it = map ? map->find(_blockType) : BlockViewDataBase::SpriteMap::const_iterator{};
    if (map && it != map->end())
        r->sprite = LookSprites::Get(it->second);
    else
        GAME_LOG_ERROR(LogCategory::Match3, "BoardView",
                       "Could not found sprite for " + _blockType.IdOrEmpty() + ":" +
                           ToString(_blockType.color));
    if (_blockType.IdIs("plant")) {
        r->sceneObject().SetActive(false);
        BlockView* view = _blockView.Get();
        if (_layer && view && view->contentTransform) {
            if (Effect* plant = AsDrawn(_layer->PlayEffect(view->contentTransform->position(), "plant-animation"))) {
                plant->sceneObject().SetParent(view->contentTransform.Get(), false);
                plant->sceneObject().SetLocalPosition({0, 0, 0});
                _plantAnimation = plant;
            }
        }
    }
}

void BlockModuleView::ReleasePlant() {
    Effect* plant = _plantAnimation.Get();
    _plantAnimation.Reset();
    if (plant && _layer) _layer->ReleaseEffect(plant);
}

void BlockModuleView::ReleaseJumbo() {
    Effect* jumbo = _jumboEffect.Get();
    if (!jumbo || !_layer) return;
    // A layer that refuses it leaves it on the piece.
    if (!_layer->ReleaseEffect(jumbo)) return;
    jumbo->sceneObject().SetActive(false);
    if (Platform::SceneObject* grid = _layer->Grid()) jumbo->sceneObject().SetParent(grid);
    _jumboEffect.Reset();
}

void BlockModuleView::MoveTo(Cells::Point position, ViewCompletion onFinished, bool sweep) {
    if (_disposed) return;
    BlockView* view = _blockView.Get();
    if (!view || !_layer) {
        PlaceShellAt(position);
        Report(onFinished);
        return;
    }
    const Platform::Vector3 target = _layer->CellToWorld(position);
    if (sweep)
        if (auto* blocks = dynamic_cast<BlockObjectLayer*>(_layer)) blocks->Sweep(view->sceneObject().position(), target);
    view->MoveTo(target, std::move(onFinished));
}

void BlockModuleView::Fall(Cells::Point position, ViewCompletion onFinished, float duration) {
    if (_disposed) return;
    BlockView* view = _blockView.Get();
    if (!view || !_layer) {
        Report(onFinished);
        return;
    }
    const Platform::Vector3 target = _layer->CellToWorld(position);
    const Platform::Vector3 at = view->sceneObject().position();
    const float dx = target.x - at.x, dy = target.y - at.y, dz = target.z - at.z;
    if (dx * dx + dy * dy + dz * dz < 1e-4f) {
        Report(onFinished);
        return;
    }
    view->Fall(target, std::move(onFinished), duration);
}

void BlockModuleView::Reshuffle(Cells::Point position, ViewCompletion onFinished) {
    if (_disposed) return;
    BlockView* view = _blockView.Get();
    if (!view || !_layer) {
        PlaceShellAt(position);
        Report(onFinished);
        return;
    }
    view->Reshuffle(_layer->CellToWorld(position), std::move(onFinished));
}

void BlockModuleView::SnapToCell(Cells::Point position) {
    if (_disposed || !_layer) return;
    if (BlockView* view = _blockView.Get())
        view->SnapToPosition(_layer->CellToWorld(position));
    else
        PlaceShellAt(position);
}

void BlockModuleView::CancelMovementAnimations() {
    if (BlockView* view = _blockView.Get()) view->CancelMovementAnimations();
}

void BlockModuleView::SuggestMove(Direction direction, bool move) {
    if (BlockView* view = _blockView.Get()) view->SuggestMove(direction, move);
}

void BlockModuleView::SetCount(std::int32_t count, BlockColor color) {
    if (BlockView* view = _blockView.Get()) view->SetCount(count, color);
}

void BlockModuleView::SetCoupon(bool hasCoupon) {
    _hasCoupon = hasCoupon;
    if (BlockView* view = _blockView.Get()) view->SetCoupon(hasCoupon);
}

void BlockModuleView::SetJumbo() {
    BlockView* view = _blockView.Get();
    if (!view) return;
    view->SetJumbo();
    if (!_layer) return;
    if (Effect* jumbo = AsDrawn(_layer->PlayEffect(view->sceneObject().position(), "jumbo"))) {
        jumbo->sceneObject().SetParent(&view->sceneObject(), true);
        _jumboEffect = jumbo;
    }
}

void BlockModuleView::PlayMeterEffect(ViewCompletion onFinished) {
    if (_disposed) return;
    BlockView* view = _blockView.Get();
    Effect* meter = view && _layer ? AsDrawn(_layer->PlayEffect(view->sceneObject().position(), "meter-move")) : nullptr;
    if (!meter) {
        Report(onFinished);
        return;
    }
    Platform::SceneObject& o = meter->sceneObject();
    o.SetParent(&view->sceneObject(), false);
    o.SetLocalPosition({0, 0, 0});
    Platform::Ref<Effect> ref(meter);
    IBoardLayer* layer = _layer;
    Platform::Tweens::Move(o, Platform::Vector3{0, 1, 0}, 0.2f)
        .SetRelative()
        .SetEase(Platform::Ease::OutQuart)
        .OnComplete([ref, layer, onFinished] {
            Report(onFinished);
            Effect* e = ref.Get();
            if (!e) return;
            Platform::Tweens::LocalMove(e->sceneObject(), Platform::Vector3{0, 0, 0}, 0.2f)
                .SetEase(Platform::Ease::OutQuart)
                .OnComplete([ref, layer] {
                    if (ref && layer) layer->ReleaseEffect(ref.Get());
                });
        });
}

void BlockModuleView::Fly(Platform::Vector3 target, std::shared_ptr<Platform::Sprite> sprite,
                          std::function<void()> landed) {
    BlockView* view = _blockView.Get();
    if (!view || !_layer) return;
    target.z = 0;
    Effect* flight = AsDrawn(_layer->PlayEffect(view->sceneObject().position(), target, "collect"));
    // No flight, nothing to wait for and nothing lands.
    if (!flight) return;
    flight->SetSprite(std::move(sprite));
    if (landed) flight->AddOnComplete(std::move(landed));
}

void BlockModuleView::Clear(ViewCompletion onFinished) {
    if (_disposed) return;
    const int generation = ++_clearGeneration;
    auto finish = [this, generation, onFinished] {
        if (generation != _clearGeneration) return;
        FinishClearPresentation(onFinished);
    };
    BlockView* view = _blockView.Get();
    if (!view) {
        finish();
        return;
    }
    if (_blockType.IdIs("box"))
        BoardView::PlayAudio("PaperBox");
    else if (_jumboEffect && !_mergeIntoOther)
        BoardView::PlayAudio("JumboBlockExplotion", 0.4f);
    else if (_blockType.IdIs("nalbaki"))
        BoardView::PlayAudio("nalbaki_explosion");

    const std::string goal = ObjectLower(_blockType.ToString());
    const Platform::Vector3 at = view->sceneObject().position();
    Effect* clearEffect = nullptr;
    if (!_mergeIntoOther && !_blockType.IdIs("plant") && _layer) clearEffect = AsDrawn(_layer->PlayEffect(at, goal));
    if (clearEffect) clearEffect->AddOnClear(finish);

    auto sprite = _spriteRenderer ? _spriteRenderer->sprite : nullptr;
    if (!IgnoreQuestBySquareMatch) {
        if (QuestGiver::IsInQuest(goal)) Fly(IMatch3GameUi::QuestItemPosition(goal), sprite, nullptr);
        if (_blockType.IdIs("simple")) {
            for (Cells::Cell* cell : QuestGiver::LockQuests()) {
                auto* lock = cell ? cell->GetModule<Cells::Modules::LockQuestModule>() : nullptr;
                if (!lock || lock->color != _blockType.color || !_layer) continue;
                Fly(_layer->CellToWorld(cell->position), sprite, [lock] { lock->PlayCollectEffect(); });
            }
        }
    }
    if (_hasCoupon) Fly(IMatch3GameUi::QuestItemPosition("coupon"), P().couponSprite, nullptr);
    SetCoupon(false);
    ReleaseJumbo();
    ReleasePlant();
    if (!clearEffect) view->Clear(finish);
    IgnoreQuestBySquareMatch = false;
}

void BlockModuleView::FinishClearPresentation(const ViewCompletion& onFinished) {
    if (_disposed) return;
    if (!_shellReleased) {
        _shellReleased = true;
        if (BlockView* view = _blockView.Get()) {
            view->CancelMovementAnimations();
            if (view->blockSprite) view->blockSprite->SetEnabled(false);
        }
        Unhook();
        _blockView.Reset();
        _spriteRenderer.Reset();
        if (_layer) _layer->Clear(this);
        _shell.Reset();
    }
    Report(onFinished);
}

void BlockModuleView::Dispose() {
    if (_disposed) return;
    const bool hadShell = !_shellReleased;
    _shellReleased = true;
    _disposed = true;
    ++_clearGeneration;
    if (hadShell) Unhook();
    ReleaseJumbo();
    ReleasePlant();
    ObjectModuleView::Dispose();
}

}  // namespace Quillmoor::Match3::View::Drawn
