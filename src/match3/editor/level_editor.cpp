#include "match3/editor/level_editor.h"

#include "match3/cells/block_type.h"
#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "match3/puzzle/puzzle_controller.h"

#include <algorithm>
#include <cctype>

namespace Quillmoor::Match3::BoardEditor {

using namespace Cells::Modules;
using Cells::Cell;

// ---- tilemap ----

void Tilemap::SetTile(TilePosition p, std::shared_ptr<CellTile> tile) {
    if (!tile) {
        _tiles.erase(p);
        _placements.erase(p);
        return;
    }
    _tiles[p] = std::move(tile);
}

const CellTile* Tilemap::GetTile(TilePosition p) const {
    auto it = _tiles.find(p);
    return it == _tiles.end() ? nullptr : it->second.get();
}

std::optional<TilePlacement> Tilemap::Placement(TilePosition p) const {
    auto it = _placements.find(p);
    if (it == _placements.end()) return std::nullopt;
    return it->second;
}

void Tilemap::ClearAllTiles() {
    _tiles.clear();
    _placements.clear();
}

TileBounds Tilemap::CellBounds() const {
    TileBounds b;
    if (_tiles.empty()) return b;
    TilePosition lo = _tiles.begin()->first, hi = lo;
    for (const auto& [p, tile] : _tiles) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    b.position = lo;
    b.size = {hi.x - lo.x + 1, hi.y - lo.y + 1, hi.z - lo.z + 1};
    return b;
}

// ---- saving ----

namespace {

template <typename T>
const T* As(const CellTile* tile, const Tilemap& layer, TilePosition p) {
    auto* typed = dynamic_cast<const T*>(tile);
    if (!typed)
        throw LevelEditorError("Wrong tile '" + tile->name + "' on layer '" + layer.Name() + "' at (" +
                               std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
    return typed;
}

Tilemap& Required(Tilemap* layer, const char* what) {
    if (!layer) throw LevelEditorError(std::string("The ") + what + " layer is not set");
    return *layer;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Covers, walls and lock goals: restriction, tile name, the layer's name and drawing order.
template <typename T>
void AddLayered(Cell& cell, const Tilemap& layer, const CellTile& tile) {
    T* m = cell.AddModule<T>();
    m->Restriction = tile.restriction;
    m->Setup(tile.name);
    m->layerName = layer.Name();
    m->order = layer.Order();
}

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::vector<Tilemap*> BoardEditor::AllLayers() const {
    return {cellTilemap,    blockTilemap,  sofaTilemap,   glassTilemap,   woodTilemap,
            grassTilemap,   cannonTilemap, ironWallTilemap, bucketTilemap, boosterTilemap,
            candleTilemap,  lockTilemap,   lockQuestTilemap, parquetTilemap, meterTilemap};
}

bool BoardEditor::IsValidBoosterPlacement(TilePosition p) const {
    if (!blockTilemap) return false;
    auto* block = dynamic_cast<const BlockTile*>(blockTilemap->GetTile(p));
    if (!block || !block->blockViewData) return false;
    if (!BlockIDs::IsBoosterReplaceable(block->blockViewData->blockType.IdOrEmpty())) return false;
    if (block->blockViewData->restrictionType != NoAction) return false;
    for (Tilemap* cover : {woodTilemap, bucketTilemap, glassTilemap, grassTilemap, candleTilemap, lockTilemap,
                           lockQuestTilemap, ironWallTilemap})
        if (cover && cover->HasTile(p)) return false;
    return true;
}

namespace {

// What a cell's tile layer adds to the cell: one row per layer, in the order the modules are added
// (the cell keeps its modules in that order). A required layer must be set; the others may not be.
using ModuleAdder = void (*)(const BoardEditor&, Cell&, const Tilemap& layer, const CellTile& tile, TilePosition);
struct LayerAdder {
    Tilemap* BoardEditor::*layer;
    const char* required;  // the layer's name in the error when it is unset, or null
    ModuleAdder add;
};

void AddCellTile(Cell& cell, const CellTile& tile) {
    if (tile.sprite == "spawner") {
        cell.AddModule<SpawnerModule>()->Setup("spawner");
    } else if (tile.sprite == "cross") {
        auto* blocker = cell.AddModule<InvisibleBlocker>();
        blocker->Restriction = tile.restriction;
        blocker->Setup("invisible-blocker");
    } else if (tile.sprite == "Arrow") {
        cell.AddModule<ExitModule>()->Setup("exit-tile");
    } else {
        cell.AddModule<VisibleModule>()->Setup("background-tile");
        if (Contains(tile.name, "booster")) cell.IsBoosterHost = true;
    }
}

void AddBlock(const BoardEditor&, Cell& cell, const Tilemap& layer, const CellTile& t, TilePosition p) {
    auto* tile = As<BlockTile>(&t, layer, p);
    auto* block = cell.AddModule<BlockModule>();
    block->Setup(tile->name);
    if (tile->blockViewData) {
        block->blockType = tile->blockViewData->blockType;
        block->restrictionType = tile->blockViewData->restrictionType;
        Cells::CellContext::NoteWrite();
    }
}

void AddCannon(const BoardEditor&, Cell& cell, const Tilemap& layer, const CellTile& t, TilePosition) {
    auto* cannon = cell.AddModule<CannonModule>();
    cannon->Setup(t.name);
    cannon->order = layer.Order();
    if (Contains(t.sprite, "up"))
        cannon->direction = Direction::Top;
    else if (Contains(t.sprite, "down"))
        cannon->direction = Direction::Bottom;
    else if (Contains(t.sprite, "left"))
        cannon->direction = Direction::Left;
    else if (Contains(t.sprite, "right"))
        cannon->direction = Direction::Right;
}

void AddBucket(const BoardEditor&, Cell& cell, const Tilemap& layer, const CellTile& t, TilePosition p) {
    auto* tile = As<BucketTile>(&t, layer, p);
    auto* bucket = cell.AddModule<BucketModule>();
    bucket->Setup(tile->name);
    bucket->Restriction = tile->restriction;
    bucket->color = tile->color;
    bucket->layerName = "BucketView";
    bucket->order = layer.Order();
}

void AddBooster(const BoardEditor& editor, Cell& cell, const Tilemap& layer, const CellTile& t,
                TilePosition p) {
    auto* tile = As<BoosterTile>(&t, layer, p);
    // A booster where no booster may stand is not saved.
    if (!editor.IsValidBoosterPlacement(p)) return;
    auto* booster = cell.AddModule<BoosterModule>();
    booster->Setup(ToString(tile->boosterType));
    try {
        booster->SetData(tile->boosterType, cell.position, false, nullptr, true, true);
    } catch (const std::out_of_range&) {
        throw LevelEditorError("Booster tile '" + tile->name + "' places no booster");
    }
}

void AddCandle(const BoardEditor&, Cell& cell, const Tilemap& layer, const CellTile& t, TilePosition p) {
    auto* tile = As<CandleTile>(&t, layer, p);
    auto* candle = cell.AddModule<CandleModule>();
    candle->Setup(tile->name);
    candle->Restriction = tile->restriction;
    candle->active = tile->candleIsOn;
    candle->layerName = "CandleView";
    candle->order = layer.Order();
}

void AddMeterSpawner(const BoardEditor&, Cell& cell, const Tilemap&, const CellTile& t, TilePosition) {
    cell.AddModule<MeterSpawnerModule>()->Setup(t.name);
}

template <typename T>
void AddLayeredTile(const BoardEditor&, Cell& cell, const Tilemap& layer, const CellTile& t, TilePosition) {
    AddLayered<T>(cell, layer, t);
}

void AddLock(const BoardEditor&, Cell& cell, const Tilemap& layer, const CellTile& t, TilePosition p) {
    auto* tile = As<LockTile>(&t, layer, p);
    auto* lock = cell.AddModule<LockModule>();
    lock->Restriction = tile->restriction;
    lock->Setup("lock-tile");
    lock->layerName = "lock-tile";
    lock->color = tile->blockColor;
    lock->order = layer.Order();
}

void AddParquet(const BoardEditor&, Cell& cell, const Tilemap& layer, const CellTile& t, TilePosition) {
    auto* parquet = cell.AddModule<ParquetModule>();
    parquet->Setup(t.name);
    parquet->layerName = layer.Name();
}

const LayerAdder kLayerAdders[] = {
    {&BoardEditor::blockTilemap, "block", AddBlock},
    {&BoardEditor::cannonTilemap, nullptr, AddCannon},
    {&BoardEditor::bucketTilemap, nullptr, AddBucket},
    {&BoardEditor::boosterTilemap, "booster", AddBooster},
    {&BoardEditor::candleTilemap, nullptr, AddCandle},
    {&BoardEditor::meterTilemap, "meter", AddMeterSpawner},
    {&BoardEditor::ironWallTilemap, nullptr, AddLayeredTile<IronWallModule>},
    {&BoardEditor::woodTilemap, nullptr, AddLayeredTile<WoodIronModule>},
    {&BoardEditor::glassTilemap, nullptr, AddLayeredTile<GlassModule>},
    {&BoardEditor::grassTilemap, nullptr, AddLayeredTile<GrassModule>},
    {&BoardEditor::lockTilemap, nullptr, AddLock},
    {&BoardEditor::lockQuestTilemap, nullptr, AddLayeredTile<LockQuestModule>},
    {&BoardEditor::parquetTilemap, "parquet", AddParquet},
};

}  // namespace

void BoardEditor::SaveLevel() {
    if (!boardData) throw LevelEditorError("No level record to save into");
    Tilemap& cellLayer = Required(cellTilemap, "cell");
    for (const LayerAdder& row : kLayerAdders)
        if (row.required) Required(this->*row.layer, row.required);
    Tilemap& sofaLayer = Required(sofaTilemap, "sofa");

    const TileBounds bounds = cellLayer.CellBounds();
    const std::int32_t xMin = std::min(bounds.position.x, bounds.position.x + bounds.size.x);
    const std::int32_t xMax = std::max(bounds.position.x, bounds.position.x + bounds.size.x);
    const std::int32_t yMin = std::min(bounds.position.y, bounds.position.y + bounds.size.y);
    const std::int32_t yMax = std::max(bounds.position.y, bounds.position.y + bounds.size.y);
    const std::int32_t z = std::min(bounds.position.z, bounds.position.z + bounds.size.z);
    const std::int32_t width = xMax - xMin;
    const std::int32_t height = yMax - yMin;

    // Built aside, so an authoring error leaves the record as it was.
    CellList cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    SofaList sofas;
    for (std::int32_t x = xMin; x < xMax; ++x) {
        for (std::int32_t y = yMin; y < yMax; ++y) {
            const TilePosition p{x, y, z};
            auto cell = std::make_shared<Cell>();
            cell->position = Cells::Point(x - xMin, y - yMin);
            cells[static_cast<std::size_t>((x - xMin) + (y - yMin) * width)] = cell;
            const CellTile* cellTile = cellLayer.GetTile(p);
            if (!cellTile) continue;
            AddCellTile(*cell, *cellTile);
            for (const LayerAdder& row : kLayerAdders) {
                const Tilemap* layer = this->*row.layer;
                if (!layer) continue;
                if (const CellTile* t = layer->GetTile(p)) row.add(*this, *cell, *layer, *t, p);
            }
        }
    }

    for (std::int32_t x = xMin; x < xMax; ++x) {
        for (std::int32_t y = yMin; y < yMax; ++y) {
            const TilePosition p{x, y, z};
            const CellTile* t = sofaLayer.GetTile(p);
            if (!t) continue;
            auto* tile = As<SofaTile>(t, sofaLayer, p);
            auto sofa = std::make_shared<BoardModules::SofaModule>();
            sofa->position = Cells::Point(x - xMin, y - yMin);
            sofa->size = tile->size;
            sofa->id = tile->name;
            sofa->layerName = sofaLayer.Name();
            sofa->order = sofaLayer.Order();
            sofas.push_back(std::move(sofa));
        }
    }

    // The record's stored forms are written from a copy, so a failure there changes nothing.
    BoardData staged = *boardData;
    staged.cells = std::move(cells);
    staged.sofaList = std::move(sofas);
    staged.height = height;
    staged.width = width;
    staged.boardOffset = Cells::Point(xMin, yMin);
    staged.Serialize();
    *boardData = std::move(staged);
}

// ---- loading ----

const CellTile* BoardEditor::FindTile(const std::string& name) const { return FindTileShared(name).get(); }

std::shared_ptr<CellTile> BoardEditor::FindTileShared(const std::string& name) const {
    for (const auto& tile : allTiles)
        if (tile && tile->name == name) return tile;
    return nullptr;
}

void BoardEditor::ClearLevel() {
    for (Tilemap* layer : AllLayers())
        if (layer) layer->ClearAllTiles();
}

void BoardEditor::LoadLevel(bool withMessagePack) {
    if (!boardData) throw LevelEditorError("No level record to load");
    ClearLevel();
    boardData->Deserialize(withMessagePack);
    const auto& cells = *boardData->cells;
    const Cells::Point offset = boardData->boardOffset;

    auto paintId = [this](Tilemap* layer, TilePosition p, const std::string& id) {
        if (layer) layer->SetTile(p, FindTileShared(id));
    };
    auto paint = [&]<typename T>(Tilemap* layer, const Cell& cell, TilePosition p) {
        if (auto* m = cell.GetModule<T>()) paintId(layer, p, m->IdOrEmpty());
    };

    for (std::int32_t c = 0; c < boardData->width; ++c) {
        for (std::int32_t r = 0; r < boardData->height; ++r) {
            const std::size_t index = static_cast<std::size_t>(c + r * boardData->width);
            if (index >= cells.size() || !cells[index]) continue;
            const Cell& cell = *cells[index];
            const TilePosition p{c + offset.x, r + offset.y, 0};

            paint.operator()<VisibleModule>(cellTilemap, cell, p);
            if (cell.IsBoosterHost) paintId(cellTilemap, p, "background-tile-booster-host");
            paint.operator()<SpawnerModule>(cellTilemap, cell, p);
            paint.operator()<ExitModule>(cellTilemap, cell, p);
            paint.operator()<InvisibleBlocker>(cellTilemap, cell, p);

            paint.operator()<BlockModule>(blockTilemap, cell, p);
            paint.operator()<GlassModule>(glassTilemap, cell, p);
            paint.operator()<WoodIronModule>(woodTilemap, cell, p);
            paint.operator()<GrassModule>(grassTilemap, cell, p);
            paint.operator()<CannonModule>(cannonTilemap, cell, p);
            paint.operator()<IronWallModule>(ironWallTilemap, cell, p);
            paint.operator()<BucketModule>(bucketTilemap, cell, p);
            paint.operator()<BoosterModule>(boosterTilemap, cell, p);
            paint.operator()<CandleModule>(candleTilemap, cell, p);

            if (auto* lock = cell.GetModule<LockModule>())
                paintId(lockTilemap, p, lock->layerName.value_or("") + "-" + Lower(ToString(lock->color)));

            paint.operator()<LockQuestModule>(lockQuestTilemap, cell, p);
            paint.operator()<ParquetModule>(parquetTilemap, cell, p);
            paint.operator()<MeterSpawnerModule>(meterTilemap, cell, p);
        }
    }

    if (sofaTilemap && boardData->sofaList) {
        for (const auto& sofa : *boardData->sofaList) {
            if (!sofa) continue;
            const TilePosition p{offset.x + sofa->position.x, offset.y + sofa->position.y, 0};
            auto tile = FindTileShared(sofa->IdOrEmpty());
            sofaTilemap->SetTile(p, tile);
            if (auto* sofaTile = dynamic_cast<const SofaTile*>(tile.get())) {
                TilePlacement placement;
                placement.translation = sofaTile->offsetPosition;
                placement.scale = {sofaTile->scale[0], sofaTile->scale[1], 0};
                sofaTilemap->SetPlacement(p, placement);
            }
        }
    }
}

void BoardEditor::ResaveLevel() {
    LoadLevel(true);
    SaveLevel();
}

void BoardEditor::SaveAndTestPlay() {
    if (!boardData) return;
    SaveLevel();
    if (puzzleController) puzzleController->Enter(boardData, nullptr, false, false);
}

}  // namespace Quillmoor::Match3::BoardEditor
