/*
 * Turns a level's own content into editor tiles and points an editor at a set of layers. The
 * palette function walks the cells and then the sofas, passing each name to a local builder that
 * keeps one tile per name in the order of first use. Fixed cell-layer tiles go in first, so their
 * names are taken before any module is read. Module data is copied into a tile only when its name
 * is new, so the first module with a name decides what the tile holds. Attaching layers is a
 * separate step that shares no state with the palette.
 */
#include "match3/editor/level_editor_palette.h"

#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"

#include <cctype>
#include <set>

namespace Quillmoor::Match3::BoardEditor {

using namespace Cells::Modules;

namespace {

class PaletteBuilder {
public:
    // Names are unique across all tile classes, not per class. An empty or already used name gives
    // nullptr, which callers take as "nothing to fill in".
    template <typename T>
    T* Add(const std::string& name, const std::string& sprite = "") {
        if (name.empty() || !_names.insert(name).second) return nullptr;
        auto tile = std::make_shared<T>();
        tile->name = name;
        tile->sprite = sprite.empty() ? name : sprite;
        // Taken before the move below empties the shared_ptr. It stays valid as the vector grows,
        // because the tile itself lives on the heap.
        T* raw = tile.get();
        _tiles.push_back(std::move(tile));
        return raw;
    }
    // Ends the builder's use: the tiles are moved out but their names stay taken.
    std::vector<std::shared_ptr<CellTile>> Take() { return std::move(_tiles); }

private:
    std::set<std::string> _names;
    std::vector<std::shared_ptr<CellTile>> _tiles;
};

// For modules whose tile needs only a restriction. A null module adds nothing, and a module
// without a restriction gives a default one.
template <typename T>
void FromRestriction(PaletteBuilder& b, const RestrictionModule* m) {
    if (!m) return;
    if (auto* t = b.Add<T>(m->IdOrEmpty())) t->restriction = m->Restriction.value_or(Restriction{});
}

}  // namespace

std::vector<std::shared_ptr<CellTile>> PaletteFromLevel(const BoardData& level) {
    PaletteBuilder b;
    b.Add<CellTile>("background-tile");
    b.Add<CellTile>("background-tile-booster-host");
    b.Add<CellTile>("spawner");
    // Never null here, since the builder is new and the name is not yet taken; the loop below
    // dereferences it unchecked.
    CellTile* blocker = b.Add<CellTile>("invisible-blocker", "cross");
    bool blockerSet = false;
    b.Add<CellTile>("exit-tile", "Arrow");
    if (level.cells) {
        for (const auto& cell : *level.cells) {
            if (!cell) continue;
            // One blocker tile: it carries the first blocker's restriction.
            if (auto* m = cell->GetModule<InvisibleBlocker>(); m && !blockerSet) {
                blocker->restriction = m->Restriction.value_or(Restriction{});
                blockerSet = true;
            }
            if (auto* m = cell->GetModule<BlockModule>()) {
                if (auto* t = b.Add<BlockTile>(m->IdOrEmpty())) {
                    // Made per tile, so block tiles don't share view data.
                    t->blockViewData = std::make_shared<View::BlockViewData>();
                    t->blockViewData->blockType = m->blockType;
                    t->blockViewData->restrictionType = m->restrictionType;
                }
            }
            if (auto* m = cell->GetModule<BoosterModule>())
                if (auto* t = b.Add<BoosterTile>(m->IdOrEmpty())) t->boosterType = m->BoosterType;
            if (auto* m = cell->GetModule<CannonModule>()) {
                // The id names the tile while the direction picks the picture: Direction::Top
                // gives "cannon-up". A direction outside the four keeps plain "cannon".
                std::string sprite = "cannon";
                switch (m->direction) {
                    case Direction::Top: sprite += "-up"; break;
                    case Direction::Bottom: sprite += "-down"; break;
                    case Direction::Left: sprite += "-left"; break;
                    case Direction::Right: sprite += "-right"; break;
                    default: break;
                }
                b.Add<CellTile>(m->IdOrEmpty(), sprite);
            }
            if (auto* m = cell->GetModule<BucketModule>()) {
                if (auto* t = b.Add<BucketTile>(m->IdOrEmpty())) {
                    t->restriction = m->Restriction.value_or(Restriction{});
                    t->color = m->color;
                }
            }
            if (auto* m = cell->GetModule<CandleModule>()) {
                if (auto* t = b.Add<CandleTile>(m->IdOrEmpty())) {
                    t->restriction = m->Restriction.value_or(Restriction{});
                    t->candleIsOn = m->active;
                }
            }
            if (auto* m = cell->GetModule<IronWallModule>())
                if (auto* t = b.Add<IronWallTile>(m->IdOrEmpty())) t->restriction = m->Restriction.value_or(Restriction{});
            FromRestriction<CellTile>(b, cell->GetModule<WoodIronModule>());
            FromRestriction<CellTile>(b, cell->GetModule<GlassModule>());
            FromRestriction<CellTile>(b, cell->GetModule<GrassModule>());
            FromRestriction<CellTile>(b, cell->GetModule<LockQuestModule>());
            if (auto* m = cell->GetModule<LockModule>()) {
                std::string colour = ToString(m->color);
                // The cast matters: tolower is undefined for negative char values other than EOF.
                for (auto& ch : colour) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                // The colour is part of the name, so locks of one layer name get a tile per
                // colour. With no layer name and a colour text of "Red", the name is
                // "lock-tile-red".
                if (auto* t = b.Add<LockTile>(m->layerName.value_or("lock-tile") + "-" + colour)) {
                    t->restriction = m->Restriction.value_or(Restriction{});
                    t->blockColor = m->color;
                }
            }
            if (auto* m = cell->GetModule<ParquetModule>()) b.Add<CellTile>(m->IdOrEmpty());
            if (auto* m = cell->GetModule<MeterSpawnerModule>()) b.Add<CellTile>(m->IdOrEmpty());
        }
    }
    if (level.sofaList)
        for (const auto& sofa : *level.sofaList)
            if (sofa)
                if (auto* t = b.Add<SofaTile>(sofa->IdOrEmpty())) t->size = sofa->size;
    return b.Take();
}

// Stores plain pointers to this object's members, so it must outlive the editor's use of them and
// stay at the same address. The editor's tiles and record are left untouched.
void EditorLayers::Attach(BoardEditor& e) {
    e.cellTilemap = &cell;
    e.blockTilemap = &block;
    e.sofaTilemap = &sofa;
    e.glassTilemap = &glass;
    e.woodTilemap = &wood;
    e.grassTilemap = &grass;
    e.cannonTilemap = &cannon;
    e.ironWallTilemap = &ironWall;
    e.bucketTilemap = &bucket;
    e.boosterTilemap = &booster;
    e.candleTilemap = &candle;
    e.lockTilemap = &lock;
    e.lockQuestTilemap = &lockQuest;
    e.parquetTilemap = &parquet;
    e.meterTilemap = &meter;
}

}  // namespace Quillmoor::Match3::BoardEditor
