// Writes the campaign's level files. It runs only when asked for:
//   QUILLMOOR_LEVEL_OUT=assets/records/Match3/LevelData match3_tests
//     --gtest_also_run_disabled_tests --gtest_filter='Campaign.DISABLED_WriteLevels'
// (one command line; see tools/level_gen/README.md)
// Each level is played by the automatic player on seed 1 and gets a budget of half again the
// moves it needed, plus two.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "campaign_levels.h"
#include "match3/level/level_loader.h"
#include "match3/modules/feature_modules.h"
#include "states_fixture.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;

constexpr BlockColor kColours[] = {BlockColor::Red,    BlockColor::Green,  BlockColor::Cyan,
                                   BlockColor::Purple, BlockColor::Yellow, BlockColor::Orange};

nlohmann::ordered_json BuildRecord(const CampaignLevel& spec, std::int32_t index, std::int32_t moves) {
    LevelBuilder b(spec.width, spec.height);
    for (std::int32_t x = 0; x < spec.width; ++x) {
        std::int32_t top = -1;
        for (std::int32_t y = 0; y < spec.height; ++y) {
            if (!CampaignCellVisible(spec, x, y))
                b.Hole(x, y);
            else
                top = y;
        }
        if (top >= 0) b.Add<Cells::Modules::SpawnerModule>(x, top);
    }
    auto data = b.Build();
    data->index = index;
    data->reward = static_cast<std::uint32_t>(100 + 5 * index);
    for (std::int32_t i = 0; i < spec.colours; ++i)
        data->blockTypes.push_back(ViewEntry(LevelBuilder::Simple(kColours[i])));
    for (auto [c, n] : spec.goals) data->questData.questDatas.push_back(ColourGoal(c, n));
    data->questData.totalMoves = moves;
    data->Serialize();
    return Level::BoardDataToRecord(*data);
}

TEST(Campaign, DISABLED_WriteLevels) {
    const char* out = std::getenv("QUILLMOOR_LEVEL_OUT");
    ASSERT_NE(out, nullptr) << "set QUILLMOOR_LEVEL_OUT to the level folder";
    const auto table = CampaignTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i + 1);
        ResetMatch3Statics();
        auto probe = Level::LevelLoader::LoadRecord(BuildRecord(table[i], index, 1000));
        ASSERT_TRUE(probe.Ok()) << probe.error;
        std::int32_t needed;
        {
            Editor::LevelPlayer player(*probe.level, nullptr, 1);
            auto outcome = player.PlayAuto();
            ASSERT_EQ(outcome.status, WinStatus::Win)
                << "level " << index << ": " << Editor::ToString(outcome);
            needed = outcome.movesMade;
        }
        const auto moves = static_cast<std::int32_t>(std::ceil(needed * 1.5)) + 2;
        std::ofstream file(std::string(out) + "/" + std::to_string(index) + ".json");
        file << BuildRecord(table[i], index, moves).dump(2) << "\n";
        ResetMatch3Statics();
    }
}

}  // namespace
}  // namespace Quillmoor::Match3
