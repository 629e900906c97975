#pragma once
// The game's campaign, as the generator lays it out: board shapes, colours and goals per
// level. The level files under "Match3/LevelData" are written from this table; the move budget
// of each is measured by the automatic player when the files are written.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "match3/cells/enums.h"
#include "match3/cells/point.h"
#include "match3/cells/restriction.h"
#include "match3/editor/level_editor_palette.h"
#include "match3/level/level_loader.h"
#include "support/match3/level_builder.h"

namespace Quillmoor::Match3::Testing {

// An obstacle or special block kind laid on the board; most are also a goal to clear.
enum class CampaignFeature {
    None, Glass, Meter, Wood, Grass, Candle, Bucket,
    // board obstacles
    Lock, IronWall, Cannon, Sofa, Parquet,
    // special blocks
    Flower, Box, Gnome, Nalbaki, Plant, Jumbo,
};

struct CampaignLevel {
    std::int32_t width, height;
    std::int32_t colours;  // the first N of red, green, cyan, purple, yellow, orange
    std::vector<std::pair<BlockColor, std::int32_t>> goals;
    std::int32_t cut;  // shape: 0 full, 1 bowl, 2 tower, 3 steps, 4 notch
    CampaignFeature feature = CampaignFeature::None;
    std::int32_t featureCount = 0;  // laid from the floor up, middle columns first (buckets: of the first goal's colour)
    std::int32_t health = 1;        // layers of each obstacle
    std::vector<std::string> tutorial = {};  // board tutorial steps, where the obstacle first appears
    std::int32_t option = 0;                 // kind-specific detail (see the kind's rows)
};

// The later kinds' rows and laying rules live in campaign_obstacles.h and campaign_block_kinds.h.
inline std::vector<CampaignLevel> ObstacleRows();
inline std::vector<CampaignLevel> BlockKindRows();

// Power-ups show from level 8 on, one more each level, so that each power-up's tutorial runs on
// the first level that offers it (8 to 14); every tenth level from 20 on is hard.
inline constexpr std::int32_t kFirstPowerUpLevel = 8;
inline void ApplyCampaignPowerUps(std::int32_t index, BoardData& level) {
    level.hasBooster = index >= kFirstPowerUpLevel;
    const std::int32_t from = index - kFirstPowerUpLevel;  // power-ups offered: the first from + 1
    level.PreGameBlaster = from >= 0;
    level.Hammer = from >= 1;
    level.PreGameRainbow = from >= 2;
    level.InGameBlaster = from >= 3;
    level.PreGameStar = from >= 4;
    level.InGameRainbow = from >= 5;
    level.PreGameJumbo = from >= 6;
    level.isHardLevel = index >= 20 && index % 10 == 0;
}

inline std::vector<CampaignLevel> CampaignTable() {
    using C = BlockColor;
    using F = CampaignFeature;
    std::vector<CampaignLevel> table{
        {6, 6, 4, {{C::Red, 8}}, 0},
        {6, 6, 4, {{C::Green, 12}}, 0},
        {7, 7, 4, {{C::Red, 14}}, 0},
        {7, 7, 4, {{C::Cyan, 16}}, 1},
        {7, 7, 4, {{C::Red, 10}, {C::Green, 10}}, 0},
        {7, 7, 4, {{C::Purple, 20}}, 2},
        {8, 8, 4, {{C::Red, 20}}, 0},
        {8, 8, 4, {{C::Red, 14}, {C::Cyan, 14}}, 1},
        {8, 8, 4, {{C::Green, 24}}, 3},
        {8, 8, 4, {{C::Red, 10}, {C::Green, 10}, {C::Purple, 10}}, 0},
        {8, 8, 5, {{C::Yellow, 12}}, 0},
        {8, 8, 5, {{C::Red, 16}}, 4},
        {8, 8, 5, {{C::Cyan, 12}, {C::Yellow, 12}}, 1},
        {8, 8, 5, {{C::Green, 20}}, 2},
        {9, 9, 5, {{C::Purple, 22}}, 0},
        {9, 9, 5, {{C::Red, 14}, {C::Yellow, 14}}, 3},
        {9, 9, 5, {{C::Cyan, 26}}, 1},
        {9, 9, 5, {{C::Red, 10}, {C::Green, 10}, {C::Cyan, 10}}, 4},
        {9, 9, 5, {{C::Yellow, 28}}, 2},
        {9, 9, 5, {{C::Purple, 18}, {C::Green, 18}}, 0},
        {9, 9, 5, {{C::Red, 30}}, 1},
        {9, 9, 5, {{C::Cyan, 14}, {C::Yellow, 14}, {C::Purple, 14}}, 3},
        {9, 9, 5, {{C::Green, 32}}, 4},
        {9, 9, 5, {{C::Red, 20}, {C::Cyan, 20}}, 2},
        {9, 9, 5, {{C::Yellow, 34}}, 0},
        {9, 9, 5, {{C::Red, 12}, {C::Green, 12}, {C::Cyan, 12}, {C::Purple, 12}}, 1},
        {9, 9, 5, {{C::Purple, 36}}, 3},
        {9, 9, 5, {{C::Green, 22}, {C::Yellow, 22}}, 4},
        {9, 9, 5, {{C::Red, 38}}, 2},
        {9, 9, 5, {{C::Cyan, 16}, {C::Purple, 16}, {C::Yellow, 16}}, 0},
        {9, 9, 6, {{C::Orange, 12}}, 0},
        {9, 9, 6, {{C::Red, 14}}, 1},
        {9, 9, 6, {{C::Green, 10}, {C::Orange, 10}}, 3},
        {9, 9, 6, {{C::Cyan, 16}}, 4},
        {9, 9, 6, {{C::Yellow, 12}, {C::Purple, 12}}, 2},
        {9, 9, 6, {{C::Red, 18}}, 0},
        {9, 9, 6, {{C::Green, 8}, {C::Cyan, 8}, {C::Orange, 8}}, 1},
        {9, 9, 6, {{C::Purple, 20}}, 3},
        {9, 9, 6, {{C::Red, 12}, {C::Yellow, 12}}, 4},
        {9, 9, 6, {{C::Orange, 10}, {C::Cyan, 10}, {C::Green, 10}, {C::Red, 10}}, 2},
        // Glass under the blocks: a match on top breaks it.
        {7, 7, 4, {}, 0, F::Glass, 6, 1, {"BoardTutorials/Glass-1", "BoardTutorials/Glass-2"}},
        {8, 8, 4, {{C::Red, 10}}, 0, F::Glass, 10},
        {8, 8, 4, {}, 0, F::Glass, 8},
        {8, 8, 4, {}, 0, F::Glass, 6, 2, {"BoardTutorials/Glass-Double"}},
        // Meters: they climb a row after every move; a match collects them.
        {7, 7, 4, {}, 0, F::Meter, 3, 1, {"BoardTutorials/Meter-1", "BoardTutorials/Meter-2"}},
        {8, 8, 4, {}, 0, F::Meter, 4},
        // Wooden crates: a match beside one breaks it.
        {7, 7, 4, {}, 0, F::Wood, 4, 1, {"BoardTutorials/Wood-1", "BoardTutorials/Wood-2"}},
        {8, 8, 4, {{C::Red, 10}}, 0, F::Wood, 6},
        {9, 9, 5, {}, 4, F::Wood, 8},
        {9, 9, 4, {{C::Cyan, 12}}, 0, F::Wood, 10},
        // Grass over the blocks: a match on top mows it.
        {7, 7, 4, {}, 0, F::Grass, 6, 1, {"BoardTutorials/Grass-1", "BoardTutorials/Grass-2"}},
        {8, 8, 4, {{C::Green, 10}}, 0, F::Grass, 10},
        // Candles: a match beside one lights it; once all are lit they go together.
        {7, 7, 4, {}, 0, F::Candle, 2, 1, {"BoardTutorials/Candle-1", "BoardTutorials/Candle-2"}},
        {9, 9, 5, {}, 0, F::Candle, 3},
        // Buckets of the goal's colour: every third match beside one pours its colour on the board.
        {8, 8, 4, {{C::Red, 16}}, 0, F::Bucket, 2, 1, {"BoardTutorials/Bucket-1", "BoardTutorials/Bucket-2"}},
        {8, 8, 5, {{C::Yellow, 16}}, 0, F::Bucket, 3},
    };
    for (auto& rows : {ObstacleRows(), BlockKindRows()}) table.insert(table.end(), rows.begin(), rows.end());
    return table;
}

// Whether (x, y) is part of the board: every column is one unbroken run, so blocks reach every
// cell from the spawner at its top.
inline bool CampaignCellVisible(const CampaignLevel& l, std::int32_t x, std::int32_t y) {
    const std::int32_t edge = std::min(x, l.width - 1 - x);
    switch (l.cut) {
        case 1:
            return !(edge == 0 && y < 2);  // bowl: bottom corners cut
        case 2:
            return !(edge == 0 && y >= l.height - 2);  // tower: top corners cut
        case 3:
            return !(x < l.width / 3 && y >= l.height - 2);  // steps: a low left side
        case 4:
            return !(x == l.width / 2 && y < 2);  // notch in the floor
        default:
            return true;
    }
}

inline constexpr BlockColor kCampaignColours[] = {BlockColor::Red,    BlockColor::Green,  BlockColor::Cyan,
                                                  BlockColor::Purple, BlockColor::Yellow, BlockColor::Orange};

// Where the level's obstacles go: from the floor up, the middle columns first, playable cells only.
inline std::vector<Cells::Point> FeatureCells(const CampaignLevel& spec) {
    std::vector<Cells::Point> at;
    const std::int32_t lo = spec.width > 6 ? 1 : 0, hi = spec.width - lo;
    for (std::int32_t y = 0; y < spec.height && static_cast<std::int32_t>(at.size()) < spec.featureCount; ++y)
        for (std::int32_t x = lo; x < hi && static_cast<std::int32_t>(at.size()) < spec.featureCount; ++x)
            if (CampaignCellVisible(spec, x, y)) at.emplace_back(x, y);
    return at;
}

// A cover under a block, broken by a match on top.
inline Restriction UnderBlock(std::int32_t health) {
    Restriction r;
    r.hitType = HitType::Direct;
    r.health = health;
    r.order = 8;
    return r;
}

// An obstacle standing in place of a block, hit by matches beside it.
inline Restriction InPlaceOfBlock(std::int32_t health) {
    Restriction r;
    r.locks = std::vector<Match3::Lock>{
        {ActionType::Swap | ActionType::Move | ActionType::Spawn | ActionType::Match, Direction::All}};
    r.hitType = HitType::Indirect;
    r.health = health;
    r.order = 9;
    return r;
}

// The editor's layers: modules carry their layer's name and drawing order, as the editor saves
// them, so a campaign level opens in the editor and saves back unchanged.
inline const BoardEditor::EditorLayers& EditorLayer() {
    static const BoardEditor::EditorLayers layers;
    return layers;
}

// Lays an obstacle that carries a restriction on its editor layer.
template <typename T>
T* AddCover(LevelBuilder& b, Cells::Point p, const std::string& id, const BoardEditor::Tilemap& layer,
            Restriction r) {
    auto* m = b.Add<T>(p.x, p.y);
    m->Restriction = r;
    m->Setup(id);
    m->layerName = layer.Name();
    m->order = layer.Order();
    return m;
}

}  // namespace Quillmoor::Match3::Testing
