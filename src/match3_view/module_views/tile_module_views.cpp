/*
 * Turns module changes into effects, sounds and tile repaints on the board layer a view is
 * attached to. Without a layer nothing is drawn, and of the two clears only the chain's still
 * reports. A restriction's hit goes through SetHealth, which settles the goal flight first and
 * repaints last. Chain and sofa clears end in the layer's Clear, and both kinds of goal flight
 * share FlyToGoal.
 */
#include "match3_view/module_views/tile_module_views.h"

#include "match3/board/board.h"
#include "match3/modules/feature_modules.h"
#include "match3/puzzle/i_level_windows.h"
#include "match3/puzzle/quest_giver.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/tilemap_layer.h"
#include "match3_view/effects/effect.h"
#include "match3_view/look/look_sprites.h"

namespace Quillmoor::Match3::View::Drawn {

namespace {

// The collect flight of a cell goal, from `from` to the goal's counter with the sprite named.
void FlyToGoal(IBoardLayer& layer, Platform::Vector3 from, const std::string& goal, const std::string& sprite) {
    Platform::Vector3 to = IMatch3GameUi::QuestItemPosition(goal);
    to.z = 0;
    // With no effect there is nothing to dress, and with an empty sprite name the effect keeps its
    // own picture.
    if (Effect* flight = AsDrawn(layer.PlayEffect(from, to, "collect")); flight && !sprite.empty())
        flight->SetSprite(LookSprites::Get(sprite));
}
}  // namespace

VisibleModuleView::VisibleModuleView(const Cells::Modules::BaseModule* module) : ModuleView(module) { _visible = true; }

RestrictionView::RestrictionView(const Cells::Modules::BaseModule* module) : ModuleView(module) { _visible = true; }

void RestrictionView::PlayEffect(Cells::Point position, const std::string& effectName) {
    if (_layer) _layer->PlayEffect(_layer->CellToWorld(position), effectName);
}

void RestrictionView::SetHealth(Cells::Point position, const std::string& id, std::int32_t health) {
    // Runs before _id is overwritten below: the goal counted is the id held until this hit, so a
    // view without an earlier id sends nothing.
    if (_layer && health == 0 && !_id.empty() && QuestGiver::IsInQuest(_id)) {
        const Platform::Vector3 at = _layer->CellToWorld(position);
        if (Effect* counter = AsDrawn(_layer->PlayEffect(at, "collect-counter"))) counter->SetCountAndColor(1, BlockColor::None);
        const CellTile* tile = _layer->GetTile(position.x, position.y);
        FlyToGoal(*_layer, at, _id, tile ? tile->questSprite : std::string());
    }
    _id = id;
    if (!id.empty()) {
        const std::string name = id.substr(0, id.size() - 1);
        BoardView::PlayAudio(name);
        if (_layer) _layer->PlayEffect(_layer->CellToWorld(position), name);
    }
    // Done before SetTile is handed this view, so the repaint finds no id once the last layer is
    // gone.
    if (health < 1) _id.clear();
    if (_layer) _layer->SetTile(position.x, position.y, this);
}

void LockModuleView::Clear(Cells::Point position, ViewCompletion onFinished) {
    IBoardLayer* layer = _layer;
    if (!layer) {
        if (onFinished) onFinished();
        return;
    }
    Effect* unlock = AsDrawn(layer->PlayEffect(layer->CellToWorld(position), "chain-unlock"));
    BoardView::PlayAudio("chain-break");
    // Erases the tile before reporting, so the caller finds the chain gone. Both pointers are
    // bare: the view and the layer must live until the effect completes.
    auto finish = [this, layer, onFinished] {
        layer->Clear(this);
        if (onFinished) onFinished();
    };
    // Without an effect no completion will come, so the clear ends here and the caller is not left
    // waiting.
    if (!unlock) {
        finish();
        return;
    }
    unlock->AddOnComplete(finish);
}

ParquetModuleView::ParquetModuleView(const Cells::Modules::BaseModule* module) : ModuleView(module) { _visible = true; }

void ParquetModuleView::PlayEffect(Cells::Point position) {
    if (_layer) _layer->PlayEffect(_layer->CellToWorld(position), "parquet");
}

SofaView::SofaView(const BoardModules::SofaModule* module) : ModuleView(module), sofaModule(module) {
    _visible = true;
    // A 2 by 2 sofa is square and a 2 by 1 one is not; without a module it counts as square.
    aspectId = module && module->size.x != module->size.y ? "sofa_rect" : "sofa_square";
}

void SofaView::Clear(ViewCompletion) {
    if (!_layer) return;
    if (Board::IsActive() && QuestGiver::IsInQuest(aspectId)) {
        auto* tiles = dynamic_cast<TilemapLayer*>(_layer);
        const Cells::Point anchor = tiles ? tiles->GetPosition(this) : Cells::Point::None();
        if (anchor != Cells::Point::None()) {
            const Cells::Point size = sofaModule ? sofaModule->size : Cells::Point(1, 1);
            // The halves are whole numbers: a 2 by 2 sofa anchored at (3, 5) flies from (4, 4),
            // and a side of 1 adds nothing.
            const Platform::Vector3 from = _layer->CellToWorld(Cells::Point(anchor.x + size.x / 2, anchor.y - size.y / 2));
            const CellTile* tile = _layer->GetTile(anchor.x, anchor.y);
            FlyToGoal(*_layer, from, aspectId, tile ? tile->sprite : std::string());
            BoardView::PlayAudio("ReleaseSofa");
        }
    }
    _layer->Clear(this);
}

}  // namespace Quillmoor::Match3::View::Drawn
