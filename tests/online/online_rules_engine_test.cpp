// The server's board rules against the engine: the same level and seed give the engine's first
// board, and the same moves (the engine's automatic player's) the engine's boards after them.
// A difference names the level, the seed, the move and the first differing cell.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "match3/cells/cell.h"
#include "match3/editor/level_player.h"
#include "match3/match3_statics.h"
#include "match3/modules/booster_module.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/swap_behaviour.h"
#include "online_rules_fixture.h"
#include "platform/time/clock.h"

namespace Quillmoor::Online {
namespace {

using namespace Match3;
using Cells::Modules::BoosterType;

struct CellState {
    std::int32_t typeId = 0;  // 0: no block
    std::string booster;      // "" : none
    std::int32_t glass = 0;
    bool operator==(const CellState&) const = default;
};

std::string Describe(const CellState& c) {
    std::ostringstream out;
    out << "type " << c.typeId << " booster '" << c.booster << "' glass " << c.glass;
    return out.str();
}

std::string ServerName(BoosterType t) {
    switch (t) {
        case BoosterType::Horizontal: return "horizontal";
        case BoosterType::Vertical: return "vertical";
        case BoosterType::Square: return "square";
        case BoosterType::Cross: return "cross";
        case BoosterType::Rainbow: return "rainbow";
        case BoosterType::Bomb: return "bomb";
        default: return "other";
    }
}

using Grid = std::map<std::pair<int, int>, CellState>;

Grid EngineGrid(Board& board) {
    Grid grid;
    for (std::int32_t x = 0; x < board.Width(); ++x)
        for (std::int32_t y = 0; y < board.Height(); ++y) {
            Cells::Cell* c = board.CellAt(x, y);
            if (!c || !c->IsVisible) continue;
            CellState s;
            if (auto* block = c->GetModule<Cells::Modules::BlockModule>())
                s.typeId = OnlineRulesTest::TypeIdOf(block->blockType.color);
            if (auto* booster = c->GetModule<Cells::Modules::BoosterModule>()) s.booster = ServerName(booster->BoosterType);
            if (auto* glass = c->GetModule<Cells::Modules::GlassModule>()) s.glass = glass->Health();
            grid[{x, y}] = s;
        }
    return grid;
}

Grid ServerGrid(const nlohmann::json& snapshot, const nlohmann::json& glass, const Grid& shape) {
    Grid grid;
    for (const auto& [at, _] : shape) grid[at] = CellState{};
    for (const auto& c : snapshot["cells"]) {
        CellState& s = grid[{c["x"].get<int>(), c["y"].get<int>()}];
        if (c.contains("blockTypeId") && c["blockTypeId"].is_number()) s.typeId = c["blockTypeId"];
        if (c.contains("boosterType") && c["boosterType"].is_string()) s.booster = c["boosterType"];
    }
    if (glass.is_array())
        for (const auto& g : glass) grid[{g["x"].get<int>(), g["y"].get<int>()}].glass = g["health"];
    return grid;
}

// The first differing cell, or nothing.
std::optional<std::string> FirstDifference(const Grid& engine, const Grid& server) {
    for (const auto& [at, e] : engine) {
        auto it = server.find(at);
        const CellState s = it == server.end() ? CellState{} : it->second;
        if (!(e == s)) {
            std::ostringstream out;
            out << "cell (" << at.first << ", " << at.second << "): engine " << Describe(e) << ", server " << Describe(s);
            return out.str();
        }
    }
    for (const auto& [at, s] : server)
        if (!engine.count(at) && !(s == CellState{}))
            return "cell (" + std::to_string(at.first) + ", " + std::to_string(at.second) + ") is not on the engine's board";
    return std::nullopt;
}

class OnlineRulesEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMatch3Statics();
        clock = Platform::Clock::InstallFake();
        catalog = OnlineMatch3LevelCatalog::LoadDefault();
        ASSERT_TRUE(catalog);
    }
    void TearDown() override { ResetMatch3Statics(); }

    std::shared_ptr<Platform::FakeClock> clock;
    std::optional<OnlineMatch3LevelCatalog> catalog;
    OnlineRulesTest::ProbeServer server;
};

TEST_F(OnlineRulesEngine, EveryNewBoardIsTheEnginesFirstBoard) {
    int boards = 0, differences = 0;
    for (const auto& id : catalog->levelIds) {
        for (std::int32_t seed = 1; seed <= 100; ++seed) {
            std::optional<std::string> difference;
            {
                // A board takes the level's cells as they are: each board gets a fresh copy.
                auto level = catalog->LoadBoardData(id);
                ASSERT_TRUE(level) << id;
                Editor::LevelPlayer player(*level, nullptr, seed);
                ASSERT_TRUE(player.RunUntilRest()) << id << " seed " << seed;
                const Grid engine = EngineGrid(player.GetBoard());
                const auto got = server.Call("online_rules_probe_board", {{"level", id}, {"seed", seed}});
                ASSERT_TRUE(got.value("ok", false)) << got.dump();
                EXPECT_TRUE(got["hasMove"].get<bool>()) << id << " seed " << seed;
                for (const auto& c : got["board"]["cells"]) {
                    const int t = c.value("blockTypeId", 0);
                    EXPECT_TRUE(t >= 1 && t <= 6) << id << " seed " << seed << ": " << c.dump();
                }
                difference = FirstDifference(engine, ServerGrid(got["board"], got["glass"], engine));
            }
            ++boards;
            if (difference) {
                if (differences++ < 5) ADD_FAILURE() << id << " seed " << seed << ": " << *difference;
            }
            ResetMatch3Statics();
        }
    }
    EXPECT_EQ(boards, 300);
    EXPECT_EQ(differences, 0);
}

TEST_F(OnlineRulesEngine, TheEnginesMovesLeaveTheEnginesBoards) {
    constexpr int kSeeds = 20, kMoves = 50;
    int runs = 0, moves = 0, operations = 0, differences = 0;
    for (const auto& id : catalog->levelIds) {
        for (std::int32_t seed = 1; seed <= kSeeds; ++seed) {
            auto level = catalog->LoadBoardData(id);
            ASSERT_TRUE(level) << id;
            nlohmann::json played = nlohmann::json::array();
            std::vector<Grid> engineBoards;
            {
                Editor::LevelPlayer player(*level, nullptr, seed);
                ASSERT_TRUE(player.RunUntilRest()) << id << " seed " << seed;
                for (int m = 0; m < kMoves; ++m) {
                    auto move = player.BestMove();
                    if (!move) break;
                    const Cells::Point to = SwapBehaviour::GetTargetCoords(move->position, move->direction);
                    ASSERT_TRUE(player.Swipe(*move)) << id << " seed " << seed << " move " << m;
                    // A level without goals counts as won at every rest: the board plays on.
                    QuestGiver::SetIsFinished(false);
                    ASSERT_TRUE(player.RunUntilRest()) << id << " seed " << seed << " move " << m;
                    played.push_back({{"from", {move->position.x, move->position.y}}, {"to", {to.x, to.y}}});
                    engineBoards.push_back(EngineGrid(player.GetBoard()));
                }
            }
            ResetMatch3Statics();
            const auto got = server.Call("online_rules_probe_play", {{"level", id}, {"seed", seed}, {"moves", played}});
            ASSERT_TRUE(got.value("ok", false)) << got.dump();
            ASSERT_EQ(got["turns"].size(), played.size());
            ++runs;
            for (std::size_t m = 0; m < played.size(); ++m) {
                const auto& turn = got["turns"][m];
                ++moves;
                if (!turn.value("ok", false)) {
                    if (differences++ < 5)
                        ADD_FAILURE() << id << " seed " << seed << " move " << m << ": refused, " << turn.dump();
                    break;
                }
                operations += static_cast<int>(turn["operations"].size());
                auto difference = FirstDifference(engineBoards[m], ServerGrid(turn["board"], turn["glass"], engineBoards[m]));
                if (difference && std::getenv("RULES_DEBUG") && m > 0) {
                    auto dump = [](const Grid& g) {
                        for (int y = 9; y >= 0; --y) {
                            for (int x = 0; x < 9; ++x) {
                                auto it = g.find({x, y});
                                if (it == g.end()) { std::printf(" ."); continue; }
                                std::printf(" %c", it->second.booster.empty() ? char('0' + it->second.typeId) : char(std::toupper(it->second.booster[0])));
                            }
                            std::printf("\n");
                        }
                    };
                    std::printf("before:\n");
                    dump(engineBoards[m - 1]);
                    std::printf("engine after:\n");
                    dump(engineBoards[m]);
                    std::printf("server after:\n");
                    dump(ServerGrid(turn["board"], turn["glass"], engineBoards[m]));
                }
                if (difference) {
                    if (differences++ < 5)
                        ADD_FAILURE() << id << " seed " << seed << " move " << m << " " << played[m].dump() << ": "
                                      << *difference << "\n" << turn["operations"].dump();
                    break;
                }
            }
        }
    }
    std::printf("engine cross-check: %d runs, %d moves, %d operations, %d differences\n", runs, moves, operations,
                differences);
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace Quillmoor::Online
