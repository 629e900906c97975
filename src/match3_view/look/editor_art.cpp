/*
 * Finds a sprite name for an editor tile by going from the most specific source to the most
 * general: the piece look, names composed for boosters, buckets and candles, the lock, the tile
 * catalogue, then template art and name prefixes. A source that has nothing falls through to the
 * next instead of ending the search, so the order of the steps decides which art wins.
 */
#include "match3_view/look/editor_art.h"
#include "core/util/text.h"

#include "match3/cells/enums.h"

#include <algorithm>
#include <cctype>

namespace Quillmoor::Match3::View::Drawn {

namespace {
std::string Lower(std::string_view s) { return Quillmoor::Core::Util::ToLowerAscii(s); }

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A sprite some template of the look lists (its own or one of its further looks).
bool TemplateHas(const LayerViewData& look, const std::string& name) {
    for (const auto& t : look.templates) {
        if (t.sprite == name) return true;
        if (std::find(t.sprites.begin(), t.sprites.end(), name) != t.sprites.end()) return true;
        // A booster shell's ids double as sprite names, since its parts are drawn from them. In a
        // template of another kind an id does not count as art.
        if (t.kind == LookTemplateKind::BoosterShell && std::find(t.ids.begin(), t.ids.end(), name) != t.ids.end())
            return true;
    }
    return false;
}

std::string TileSprite(const LayerViewData& look, const std::string& name) {
    const CellTile* tile = look.FindTile(name);
    return tile ? tile->sprite : std::string();
}
}  // namespace

std::string EditorArtName(const BoardEditor::CellTile& tile, const BoardViewData& look) {
    const LayerViewData& layers = look.layerViewData;
    if (auto* block = dynamic_cast<const BoardEditor::BlockTile*>(&tile); block && block->blockViewData) {
        for (const auto& entry : look.blockViewData.blockViewDatas)
            if (entry && entry->blockType == block->blockViewData->blockType && !entry->sprite.empty()) return entry->sprite;
    }
    if (auto* booster = dynamic_cast<const BoardEditor::BoosterTile*>(&tile)) {
        const std::string name = Lower(Cells::Modules::ToString(booster->boosterType));
        if (TemplateHas(layers, name)) return name;
    }
    if (auto* bucket = dynamic_cast<const BoardEditor::BucketTile*>(&tile)) {
        // Health below 1 is raised to 1, so a red bucket with health 0 asks for "bucket-red-1" and
        // one with health 3 for "bucket-red-3".
        const std::int32_t health = std::max(1, bucket->restriction.health);
        const std::string name = "bucket-" + Lower(ToString(bucket->color)) + "-" + std::to_string(health);
        if (TemplateHas(layers, name)) return name;
    }
    if (auto* candle = dynamic_cast<const BoardEditor::CandleTile*>(&tile)) {
        const std::string name = candle->candleIsOn ? "candle_on" : "candle_off";
        if (TemplateHas(layers, name)) return name;
    }
    if (auto* lock = dynamic_cast<const BoardEditor::LockTile*>(&tile)) {
        (void)lock;
        if (std::string s = TileSprite(layers, "lock-tile"); !s.empty()) return s;
    }
    // A catalogue tile whose sprite is empty counts as not found, and the search goes on to the
    // templates.
    if (std::string s = TileSprite(layers, tile.name); !s.empty()) return s;
    if (TemplateHas(layers, tile.name)) return tile.name;
    if (TemplateHas(layers, tile.sprite)) return tile.sprite;
    // Named after their shell's art with a side or colour after it ("cannon-up", "lock-goal-red").
    for (const char* base : {"cannon", "lock-goal", "exit-tile"})
        if (StartsWith(tile.name, base) || StartsWith(tile.sprite, base)) {
            // The tile's own art goes before the shared one: "cannon-up" with a sprite that no
            // template lists ends up as "cannon", if that is listed.
            if (TemplateHas(layers, tile.sprite)) return tile.sprite;
            if (TemplateHas(layers, base)) return base;
        }
    if (tile.name == "exit-tile" || tile.sprite == "Arrow") return TemplateHas(layers, "exit-tile") ? "exit-tile" : "";
    return {};
}

}  // namespace Quillmoor::Match3::View::Drawn
