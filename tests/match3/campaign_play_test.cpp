// Every built-in level can be won: the automatic player wins each within its moves.

#include <gtest/gtest.h>

#include <algorithm>

#include "match3/level/level_loader.h"
#include "states_fixture.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;

class CampaignPlay : public Match3Test {};

TEST_F(CampaignPlay, TheAutomaticPlayerWinsEveryBuiltInLevel) {
    Level::LevelLibrary::ResetForTests();
    auto ids = Level::LevelLibrary::Ids();
    ASSERT_GE(ids.size(), 40u);
    for (const auto& id : ids) {
        bool won = false;
        std::string tried;
        for (std::int32_t seed = 1; seed <= 5 && !won; ++seed) {
            ResetMatch3Statics();
            auto loaded = Level::LevelLibrary::Load(id);
            ASSERT_TRUE(loaded.Ok()) << id << ": " << loaded.error;
            Editor::LevelPlayer player(*loaded.level, nullptr, seed);
            const auto outcome = player.PlayAuto();
            ASSERT_TRUE(outcome.error.empty()) << "level " << id << " seed " << seed << ": " << outcome.error;
            won = outcome.finished && outcome.status == WinStatus::Win;
            tried += " seed " + std::to_string(seed) + ": " + Editor::ToString(outcome) + ";";
        }
        EXPECT_TRUE(won) << "level " << id << tried;
    }
}

}  // namespace
}  // namespace Quillmoor::Match3
