// The online levels: their records load through the catalogue, and the writer that lays them.
//   QUILLMOOR_LEVEL_OUT=assets/records/Match3/LevelData online_tests
//     --gtest_also_run_disabled_tests --gtest_filter='OnlineLevelRecords.DISABLED_WriteLevels'
// (see tools/level_gen/README.md). The boards hold only what the server's board rules play:
// plain blocks of six colours, holes and glass under blocks; no goals.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "match3/campaign_block_kinds.h"
#include "match3/campaign_levels.h"
#include "match3/campaign_obstacles.h"
#include "match3/level/level_loader.h"
#include "match3/match3_statics.h"
#include "match3/modules/feature_modules.h"

namespace Quillmoor::Online {
namespace {

using namespace Match3;
using namespace Match3::Testing;

struct OnlineLevelRow {
    const char* id;
    std::int32_t side;
    bool cornersCut;
    bool glass;
};

constexpr OnlineLevelRow kOnlineLevels[] = {
    {"online_basic", 8, false, false},
    {"online_mask", 9, true, false},
    {"online_glass", 8, false, true},
};

bool Playable(const OnlineLevelRow& row, std::int32_t x, std::int32_t y) {
    const bool edgeX = x == 0 || x == row.side - 1, edgeY = y == 0 || y == row.side - 1;
    return !(row.cornersCut && edgeX && edgeY);
}

nlohmann::ordered_json BuildOnlineRecord(const OnlineLevelRow& row) {
    // As the campaign lays its boards: a hidden row on top holds each column's spawner.
    LevelBuilder b(row.side, row.side + 1);
    for (std::int32_t x = 0; x < row.side; ++x) {
        std::int32_t top = -1;
        for (std::int32_t y = 0; y <= row.side; ++y) {
            if (y == row.side || !Playable(row, x, y))
                b.Hole(x, y);
            else
                top = y;
        }
        b.Add<Cells::Modules::SpawnerModule>(x, top + 1)->Setup("spawner");
    }
    if (row.glass) {
        // Two glass bands under the blocks: one layer low down, two layers above it.
        for (std::int32_t x = 1; x < row.side - 1; ++x)
            for (std::int32_t y = 1; y <= 4; ++y) {
                const std::int32_t health = y <= 2 ? 1 : 2;
                AddCover<Cells::Modules::GlassModule>(b, Cells::Point(x, y), "glass" + std::to_string(health),
                                                      EditorLayer().glass, UnderBlock(health));
            }
    }
    auto data = b.Build();
    data->index = 0;  // never a campaign level
    for (BlockColor c : kCampaignColours) {
        auto entry = std::make_shared<View::BlockViewData>();
        entry->blockType = LevelBuilder::Simple(c);
        entry->sprite = entry->blockType.ToString();
        data->blockTypes.push_back(entry);
    }
    data->questData.totalMoves = 15;
    data->Serialize();
    return Level::BoardDataToRecord(*data);
}

TEST(OnlineLevelRecords, DISABLED_WriteLevels) {
    const char* out = std::getenv("QUILLMOOR_LEVEL_OUT");
    ASSERT_NE(out, nullptr) << "set QUILLMOOR_LEVEL_OUT to the level folder";
    for (const auto& row : kOnlineLevels) {
        ResetMatch3Statics();
        std::ofstream(std::string(out) + "/" + row.id + ".json") << BuildOnlineRecord(row).dump(2) << "\n";
    }
    ResetMatch3Statics();
}

}  // namespace
}  // namespace Quillmoor::Online
