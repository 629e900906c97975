#pragma once
// The level editor's palette tiles and the tilemap layers they are painted on. Every tile is
// known by its asset name; each kind carries the data of the module it stands for.

#include "match3/cells/enums.h"
#include "match3/cells/point.h"
#include "match3/cells/restriction.h"
#include "match3/views/view_data.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Quillmoor::Match3::BoardEditor {

struct CellTile {
    virtual ~CellTile() = default;
    std::string name;  // the asset name
    Restriction restriction;
    std::string sprite;
    std::string questSprite;
};

struct SceneObjectTile : CellTile {};
struct BlockTile : SceneObjectTile {
    std::shared_ptr<View::BlockViewData> blockViewData;
};
struct FlowerTile : BlockTile {
    BlockColor color = BlockColor::None;
};
struct MeterTile : BlockTile {};
struct BoosterTile : SceneObjectTile {
    Cells::Modules::BoosterType boosterType = Cells::Modules::BoosterType::None;
};
struct RestrictionTile : CellTile {};
struct BucketTile : RestrictionTile {
    BlockColor color = BlockColor::None;
};
struct CandleTile : RestrictionTile {
    bool candleIsOn = false;
};
struct IronWallTile : RestrictionTile {
    std::array<float, 3> offsetPosition{0, 0, 0};
    std::array<float, 3> rotation{0, 0, 0};  // degrees
    std::array<float, 2> scale{1, 1};
};
// Drawn from its neighbours by the terrain rules of the editor.
struct LockTile : CellTile {
    BlockColor blockColor = BlockColor::None;
};
struct LockTileQuest : CellTile {
    BlockColor blockColor = BlockColor::None;
};
struct SofaTile : CellTile {
    Cells::Point size{1, 1};
    std::array<float, 2> scale{1, 1};
    std::array<float, 3> offsetPosition{0, 0, 0};
};

struct TilePosition {
    std::int32_t x = 0, y = 0, z = 0;
    friend auto operator<=>(const TilePosition&, const TilePosition&) = default;
};

struct TilePlacement {
    std::array<float, 3> translation{0, 0, 0};
    std::array<float, 3> rotation{0, 0, 0};
    std::array<float, 3> scale{1, 1, 1};
};

// The painted area: minimum corner and size (0 when nothing is painted).
struct TileBounds {
    TilePosition position;
    TilePosition size;
};

class Tilemap {
public:
    Tilemap(std::string name, std::int32_t order) : _name(std::move(name)), _order(order) {}

    const std::string& Name() const { return _name; }
    std::int32_t Order() const { return _order; }

    // nullptr clears the position.
    void SetTile(TilePosition p, std::shared_ptr<CellTile> tile);
    const CellTile* GetTile(TilePosition p) const;
    bool HasTile(TilePosition p) const { return GetTile(p) != nullptr; }
    void SetPlacement(TilePosition p, TilePlacement placement) { _placements[p] = placement; }
    std::optional<TilePlacement> Placement(TilePosition p) const;
    void ClearAllTiles();
    std::size_t Count() const { return _tiles.size(); }
    TileBounds CellBounds() const;
    const std::map<TilePosition, std::shared_ptr<CellTile>>& Tiles() const { return _tiles; }

private:
    std::string _name;
    std::int32_t _order;
    std::map<TilePosition, std::shared_ptr<CellTile>> _tiles;
    std::map<TilePosition, TilePlacement> _placements;
};

}  // namespace Quillmoor::Match3::BoardEditor
