/*
 * Draws the flat layers of the board on tilemaps and hides parts of them with sprite masks. A
 * TilemapLayer turns a view's id into a tile through the shared TileTable, which its constructor
 * fills before the first SetTile, and records the view's cell so that Clear can find it. The
 * checker, outline and mask maps are instead rebuilt from the level by SetAllTiles, with one
 * shared visibility test. Hide and Show change only a map's alpha, so painted tiles stay in place
 * while hidden.
 */
#include "match3_view/board/tilemap_layer.h"

#include "match3/cells/cell.h"
#include "match3/level/board_data.h"
#include "match3_view/board/layer_stack.h"
#include "match3_view/effects/effect.h"
#include "match3_view/look/look_prototypes.h"
#include "match3_view/look/look_sprites.h"
#include "platform/app/engine.h"
#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"

#include <cmath>

namespace Quillmoor::Match3::View::Drawn {

namespace {

using Platform::SceneObject;
using Platform::Vector3;
using Platform::Vector3Int;

std::map<std::string, TileTable::Entry>& Table() {
    static std::map<std::string, TileTable::Entry> table;
    return table;
}

Platform::Tilemap& MakeTilemap(SceneObject& grid, const std::string& name, int sortingOrder) {
    SceneObject& o = grid.CreateChild(name);
    // The board camera's culling mask holds this render layer alone, so a map on another layer
    // would not appear through it.
    o.SetLayer(kBoardRenderLayer);
    auto& map = o.AddComponent<Platform::Tilemap>();
    map.sortingOrder = sortingOrder;
    return map;
}

void FadeIn(Platform::Tilemap& map, std::function<void()> onComplete) {
    // An earlier fade on the same map is stopped first, so two tweens never drive its alpha
    // together. The new fade starts from the current alpha, so a full fade needs a Hide before it.
    Platform::Tweens::Kill(&map);
    auto tween = Platform::Tweens::Fade(map, 1, kTilemapFadeSeconds);
    if (onComplete) tween.OnComplete(std::move(onComplete));
}

void HideMap(Platform::Tilemap* map) {
    if (!map) return;
    // A fade still running would raise the alpha again after it is set to 0.
    Platform::Tweens::Kill(map);
    map->color.a = 0;
}

}  // namespace

// ---- tile table ----

void TileTable::Register(const std::vector<CellTile>& tiles) {
    auto& table = Table();
    for (const auto& t : tiles) {
        // Skipping a known name also keeps its existing tile object, which maps may already have
        // painted, and saves another sprite lookup.
        if (table.count(t.name)) continue;
        auto tile = std::make_shared<Platform::Tile>();
        tile->name = t.name;
        tile->sprite = LookSprites::Get(t.sprite);
        table.emplace(t.name, Entry{t, std::move(tile)});
    }
}

const TileTable::Entry* TileTable::Find(const std::string& name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second;
}

void TileTable::Reset() { Table().clear(); }

// ---- tile layer ----

TilemapLayer::TilemapLayer(std::int32_t sortingOrder, const std::string& layerName, const TilemapSettings& settings,
                           const BoardViewData& viewData, LayerStack& stack)
    : _stack(stack), _layerName(layerName) {
    _grid = settings.grid;
    if (SceneObject* grid = settings.grid.Get()) {
        auto& map = MakeTilemap(*grid, layerName + "-tilemap", sortingOrder);
        map.maskInteraction = Platform::SpriteMaskInteraction::VisibleOutsideMask;
        if (layerName == "cell") map.color = kCellLayerTint;
        _tilemap = &map;
    }
    // Must come before any SetTile: an id that is not in the table empties its cell instead of
    // painting it.
    TileTable::Register(viewData.layerViewData.allTiles);
    Setup(settings);
}

TilemapLayer::~TilemapLayer() = default;

// Only stores the numbers and moves no painted tile. Clear and GetTile add the offset in force
// when they are called, so the offset should change only while the layer is empty.
void TilemapLayer::Setup(const TilemapSettings& settings) {
    _width = settings.width;
    _height = settings.height;
    _offset = settings.boardOffset;
}

// Paints the view's tile and records its cell. A null or invisible view changes nothing, not even
// an earlier record. The cell a view held before is not emptied here, so a view that moves needs a
// Clear first.
void TilemapLayer::SetTile(std::int32_t x, std::int32_t y, IModuleView* view) {
    if (!view || !view->Visible()) return;
    Platform::Tilemap* map = _tilemap.Get();
    const Vector3Int cell = GridCell(x, y);
    const TileTable::Entry* entry = TileTable::Find(view->Id());
    if (entry) {
        if (map) {
            map->SetTile(cell, entry->tile);
            // Looks with "sofa" in their name carry their own offset and scale, which are applied
            // to this one cell; other tiles keep the map's plain placement.
            if (entry->look.name.find("sofa") != std::string::npos) {
                Platform::TileTransform t;
                t.offset = {entry->look.offsetPosition[0], entry->look.offsetPosition[1], entry->look.offsetPosition[2]};
                t.scale = {entry->look.scale[0], entry->look.scale[1], 0};
                map->SetTransformMatrix(cell, t);
                map->RefreshTile(cell);
            }
        }
        _painted.insert(view);
    } else {
        // An unknown id blanks the cell and drops the view from the active count, yet its position
        // is still recorded below.
        if (map) map->SetTile(cell, nullptr);
        _painted.erase(view);
    }
    _cells[view] = Cells::Point(x, y);
}

void TilemapLayer::Clear(IModuleView* view) {
    auto it = _cells.find(view);
    if (it == _cells.end()) return;
    if (Platform::Tilemap* map = _tilemap.Get()) map->SetTile(GridCell(it->second.x, it->second.y), nullptr);
    _painted.erase(view);
}

Cells::Point TilemapLayer::GetPosition(const IModuleView* view) const {
    auto it = _cells.find(view);
    return it == _cells.end() ? Cells::Point::None() : it->second;
}

// Works back from the painted tile's name to its look, so it reports what the map shows, not which
// view was placed. The pointer leads into the shared table and holds until TileTable::Reset.
const CellTile* TilemapLayer::GetTile(std::int32_t x, std::int32_t y) const {
    Platform::Tilemap* map = _tilemap.Get();
    if (!map) return nullptr;
    auto tile = map->GetTile(GridCell(x, y));
    if (!tile) return nullptr;
    const TileTable::Entry* entry = TileTable::Find(tile->name);
    return entry ? &entry->look : nullptr;
}

void TilemapLayer::Dispose() {
    if (Platform::Tilemap* map = _tilemap.Get()) map->ClearAllTiles();
    _painted.clear();
}

View::IEffect* TilemapLayer::PlayEffect(Vector3 position, const std::string& id) { return _stack.PlayEffect(position, id); }
View::IEffect* TilemapLayer::PlayEffect(Vector3 position, Vector3 target, const std::string& id) {
    return _stack.PlayEffect(position, target, id);
}
bool TilemapLayer::ReleaseEffect(View::IEffect* effect) { return _stack.ReleaseEffect(effect); }
Vector3 TilemapLayer::CellToWorld(Cells::Point cell) const { return _stack.CellToWorld(cell); }
SceneObject* TilemapLayer::Grid() const { return _grid.Get(); }

void TilemapLayer::Hide() { HideMap(_tilemap.Get()); }

void TilemapLayer::Show(std::function<void()> onComplete) {
    Platform::Tilemap* map = _tilemap.Get();
    // With nothing painted there is no fade to wait for, so the callback runs at once, inside this
    // call. Otherwise it is handed to the fade.
    if (ActiveCells() == 0 || !map) {
        if (onComplete) onComplete();
        return;
    }
    FadeIn(*map, std::move(onComplete));
}

// ---- whole-board tilemaps ----

BaseCustomTilemap::BaseCustomTilemap(SceneObject& grid, const std::string& name, int sortingOrder)
    : _tilemap(&MakeTilemap(grid, name, sortingOrder)) {}

bool BaseCustomTilemap::CellVisible(const BoardData& level, std::int32_t x, std::int32_t y) {
    if (!level.cells) return false;
    // Cells are stored row by row: at width 9, cell (2, 3) is index 3 * 9 + 2 = 29. A missing
    // list, an index past its end or a null cell counts as hidden, so such a cell gets a mask but
    // no checker or outline.
    const auto index = static_cast<std::size_t>(y) * static_cast<std::size_t>(level.width) + static_cast<std::size_t>(x);
    if (index >= level.cells->size()) return false;
    const auto& cell = (*level.cells)[index];
    return cell && cell->IsVisible;
}

void BaseCustomTilemap::Clear() {
    if (auto* map = _tilemap.Get()) map->ClearAllTiles();
}

void BaseCustomTilemap::Hide() { HideMap(_tilemap.Get()); }

void BaseCustomTilemap::Show(std::function<void()>) {
    if (auto* map = _tilemap.Get()) FadeIn(*map, nullptr);
}

namespace {
std::shared_ptr<Platform::Tile> FirstTileNamed(const BoardViewData& viewData, std::string_view name) {
    const CellTile* look = viewData.layerViewData.FindTile(name);
    auto tile = std::make_shared<Platform::Tile>();
    tile->name = std::string(name);
    // A name without a look still gives a tile, only without a sprite, so callers never hold a
    // null tile.
    if (look) tile->sprite = LookSprites::Get(look->sprite);
    return tile;
}
}  // namespace

CheckerTilemap::CheckerTilemap(SceneObject& grid, const BoardViewData& viewData)
    : BaseCustomTilemap(grid, "CheckerTilemap", 1), _checker(FirstTileNamed(viewData, "bachground-tile-gray")) {}

void CheckerTilemap::SetAllTiles(const BoardData& level) {
    auto* map = _tilemap.Get();
    if (!map) return;
    map->ClearAllTiles();
    _offset = level.boardOffset;
    for (std::int32_t c = 0; c < level.width; ++c)
        for (std::int32_t r = 0; r < level.height; ++r) {
            // Paints cells whose column and row add up to an even number: (0, 0) and (1, 1), but
            // not (1, 0). The sum uses level coordinates, so the board offset does not flip the
            // pattern.
            if ((c + r) % 2 != 0 || !CellVisible(level, c, r)) continue;
            const Vector3Int at{c + _offset.x, r + _offset.y, 0};
            map->SetTile(at, _checker);
            // The colour goes on the cell because Show fades the map's own alpha to 1, which would
            // overwrite the checker's 0.2 if it were kept there.
            map->SetColor(at, kCheckerColor);
        }
    map->RefreshAllTiles();
}

StrockTilemap::StrockTilemap(SceneObject& grid, const BoardViewData& viewData)
    : BaseCustomTilemap(grid, "StrockTilemap", -1), _outline(FirstTileNamed(viewData, "background-tile-strock")) {
    if (auto* map = _tilemap.Get()) {
        SceneObject& o = map->sceneObject();
        // Shifts the whole map down a quarter of a unit, so the outline shows below the cells
        // drawn over it.
        o.SetPosition(o.position() + Vector3(0, -0.25f, 0));
        map->color = kOutlineColor;
    }
}

void StrockTilemap::SetAllTiles(const BoardData& level) {
    auto* map = _tilemap.Get();
    if (!map) return;
    map->ClearAllTiles();
    _offset = level.boardOffset;
    for (std::int32_t c = 0; c < level.width; ++c)
        for (std::int32_t r = 0; r < level.height; ++r)
            if (CellVisible(level, c, r)) map->SetTile({c + _offset.x, r + _offset.y, 0}, _outline);
    map->RefreshAllTiles();
}

// ---- mask ----

MaskTilemap::MaskTilemap(SceneObject& grid) : BaseCustomTilemap(grid, "MaskTilemap", 2) {
    if (auto* engine = Platform::Engine::Current()) {
        // One white pixel at one pixel per unit, pivoted at its centre, makes a mask object's
        // scale its size in units. It must exist before the factory below copies it; without an
        // engine it stays null.
        Platform::Image white(1, 1);
        white.SetPixel(0, 0, Platform::Color::White());
        if (auto texture = Platform::Texture::FromImage(engine->renderer(), white))
            _maskSprite = Platform::Sprite::Create(texture, {0, 0, 1, 1}, {0.5f, 0.5f}, 1);
    }
    // The factory holds its own copies and not the MaskTilemap itself. If the tilemap is gone, a
    // new mask is created without a parent.
    Platform::Ref<Platform::Tilemap> holder = _tilemap;
    auto create = [holder, sprite = _maskSprite, scale = _maskScale]() -> Platform::Ref<SceneObject> {
        SceneObject& o = SceneObject::Create("Mask-Sprite", holder ? &holder->sceneObject() : nullptr);
        o.SetLayer(kBoardRenderLayer);
        o.SetLocalScale(scale);
        o.AddComponent<Platform::SpriteMask>().sprite = sprite;
        o.SetActive(false);
        return Platform::Ref<SceneObject>(&o);
    };
    auto onGet = [](Platform::Ref<SceneObject>& o) {
        if (o) o->SetActive(true);
    };
    auto onRelease = [](Platform::Ref<SceneObject>& o) {
        if (o) o->SetActive(false);
    };
    _pool = std::make_unique<Utilities::ObjectPool<Platform::Ref<SceneObject>>>(kPoolCapacity, create, onGet,
                                                                               onRelease, "Mask Pool");
}

MaskTilemap::~MaskTilemap() = default;

// Each mask taken is also listed as active, which is how Clear finds it to give it back; taking
// one from the pool directly would leave it on the board.
SceneObject& MaskTilemap::TakeMask() {
    Platform::Ref<SceneObject> o = _pool->Get();
    _active.push_back(o);
    return *o.Get();
}

void MaskTilemap::Clear() {
    for (auto& o : _active) _pool->Release(o);
    _active.clear();
}

void MaskTilemap::SetAllTiles(const BoardData& level) {
    ApplyClipMask(level.width, level.height, level.boardOffset,
                  [&level](std::int32_t x, std::int32_t y) { return !CellVisible(level, x, y); });
}

void MaskTilemap::ApplyClipMask(std::int32_t width, std::int32_t height, Cells::Point offset, const Predicate& masked) {
    // Runs before the checks, so the old masks go away even when there is no map or no predicate.
    Clear();
    _offset = offset;
    auto* map = _tilemap.Get();
    if (!map || !masked) return;
    for (std::int32_t x = 0; x < width; ++x)
        for (std::int32_t y = 0; y < height; ++y) {
            if (!masked(x, y)) continue;
            SceneObject& o = TakeMask();
            // A pooled mask may come back stretched by ApplyContinuousClipMask, so its scale is
            // set again each time.
            o.SetLocalScale(_maskScale);
            o.SetPosition(map->GetCellCenterWorld({x + offset.x, y + offset.y, 0}));
        }
}

void MaskTilemap::ApplyContinuousClipMask(std::int32_t width, std::int32_t height, Cells::Point offset,
                                          const Predicate& masked) {
    Clear();
    _offset = offset;
    auto* map = _tilemap.Get();
    if (!map || width < 1 || height < 1) return;
    Platform::Grid* grid = map->layoutGrid();
    // Centres are in the grid's local space, or assume unit cells when the map has no layout grid.
    auto centre = [&](std::int32_t x, std::int32_t y) {
        const Vector3Int c{x + offset.x, y + offset.y, 0};
        return grid ? grid->GetCellCenterLocal(c) : Vector3(static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f, 0);
    };
    // The distance between neighbouring centres is the full cell pitch, so a run scaled by it
    // leaves no gaps between its cells.
    const float stepX = std::fabs(centre(1, 0).x - centre(0, 0).x);
    const float stepY = std::fabs(centre(0, 1).y - centre(0, 0).y);
    const std::int32_t m = std::max(width, height);
    const std::int32_t lastX = m + width + 4;
    auto isMasked = [&](std::int32_t x, std::int32_t y) {
        // The last column is never masked, so a run still open at the right edge is closed inside
        // the loop and needs no step after it.
        if (x == lastX) return false;
        if (x < 0 || x >= width || y < 0 || y >= height) return true;
        return masked ? masked(x, y) : false;
    };
    // For a 9 by 9 board, m is 9 and lastX is 22, so y runs from -13 to 21 and x from -13 to 22. A
    // row outside the board becomes one mask over x -13 to 21; a board row with nothing masked
    // gets two, over -13 to -1 and 9 to 21.
    for (std::int32_t y = -m - 4; y <= m + height + 3; ++y) {
        std::int32_t runStart = 0;
        bool inRun = false;
        for (std::int32_t x = -m - 4; x <= lastX; ++x) {
            const bool on = isMasked(x, y);
            if (on && !inRun) {
                inRun = true;
                runStart = x;
            } else if (!on && inRun) {
                inRun = false;
                const std::int32_t runEnd = x - 1;
                SceneObject& o = TakeMask();
                o.SetLocalPosition((centre(runStart, y) + centre(runEnd, y)) * 0.5f);
                // The extra 0.002 makes neighbouring masks overlap slightly, so no thin line shows
                // between rows.
                o.SetLocalScale({stepX * static_cast<float>(runEnd - runStart + 1) + 0.002f, stepY + 0.002f, 1});
            }
        }
    }
}

}  // namespace Quillmoor::Match3::View::Drawn
