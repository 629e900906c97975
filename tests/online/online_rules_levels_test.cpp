// The server's copy of the online levels (server/online_match3_levels.lua), written from the level
// records so the client's boards and the server's cannot drift apart:
//   QUILLMOOR_LEVEL_OUT=server online_tests --gtest_also_run_disabled_tests
//     --gtest_filter='OnlineRulesLevels.DISABLED_WriteServerLevels'
// (see tools/level_gen/README.md). The ordinary test regenerates the text in memory and compares.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "match3/cells/cell.h"
#include "match3/match3_statics.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "online/online_match3_level_config.h"
#include "online_rules_fixture.h"

namespace Quillmoor::Online {
namespace {

using namespace Match3;

TEST(OnlineRulesLevels, DISABLED_WriteServerLevels) {
    const char* out = std::getenv("QUILLMOOR_LEVEL_OUT");
    ASSERT_NE(out, nullptr) << "set QUILLMOOR_LEVEL_OUT to the server folder";
    const std::string text = OnlineRulesTest::ServerLevelsText();
    ASSERT_FALSE(text.empty());
    std::ofstream(std::string(out) + "/online_match3_levels.lua") << text;
}

TEST(OnlineRulesLevels, TheCommittedCopyMatchesTheRecords) {
    const std::string written = OnlineRulesTest::ServerLevelsText();
    ASSERT_FALSE(written.empty());
    std::ifstream in(OnlineRulesTest::ServerDir() / "online_match3_levels.lua", std::ios::binary);
    ASSERT_TRUE(in) << "server/online_match3_levels.lua is missing";
    std::stringstream committed;
    committed << in.rdbuf();
    EXPECT_EQ(committed.str(), written)
        << "the server's copy of the online levels differs from the records: run the writer (see the top of this file)";
}

TEST(OnlineRulesLevels, OneEditedGlassCellIsSeenAsDrift) {
    auto catalog = OnlineMatch3LevelCatalog::LoadDefault();
    ASSERT_TRUE(catalog);
    auto level = catalog->LoadBoardData("online_glass");
    ASSERT_TRUE(level);
    const std::string before = OnlineRulesTest::LevelLua(*level, "online_glass", 1500);
    // A second layer on the first glass cell.
    bool edited = false;
    for (auto& cell : *level->cells)
        if (auto* glass = cell->GetModule<Cells::Modules::GlassModule>(); glass && glass->Restriction && !edited) {
            glass->Restriction->health += 1;
            edited = true;
        }
    ASSERT_TRUE(edited);
    EXPECT_NE(OnlineRulesTest::LevelLua(*level, "online_glass", 1500), before);
    ResetMatch3Statics();
}

}  // namespace
}  // namespace Quillmoor::Online
