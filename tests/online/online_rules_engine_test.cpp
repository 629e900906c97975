// The server's board rules against the engine: the same level and seed give the engine's first
// board, and the same moves (the engine's automatic player's) the engine's boards after them.
// A difference names the level, the seed, the move and the first differing cell.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "match3/cells/cell.h"
#include "match3/editor/level_player.h"
#include "match3/match3_statics.h"
#include "match3/modules/booster_module.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/fall_state.h"
#include "match3/states/swap_behaviour.h"
#include "online_rules_fixture.h"
#include "platform/time/clock.h"
#include "support/match3/recording_views.h"

namespace Quillmoor::Online {
namespace {

using namespace Match3;
using Cells::Modules::BoosterType;

struct CellState {
    std::int32_t typeId = 0;  // 0: no block
    std::string booster;      // "" : none
    std::int32_t glass = 0;
    // Compares the three fields together, so a difference in glass health alone already makes two
    // cells differ.
    bool operator==(const CellState&) const = default;
};

std::string Describe(const CellState& c) {
    std::ostringstream out;
    out << "type " << c.typeId << " booster '" << c.booster << "' glass " << c.glass;
    return out.str();
}

// Puts the engine's booster kinds into the server's spelling. A kind outside the list becomes
// "other" and not an empty string, so it can't pass for a cell without a booster.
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

// Reads the engine's board into the common form. Only visible cells get an entry, so the keys of
// the result are also the shape of the board.
Grid EngineGrid(Board& board) {
    Grid grid;
    for (std::int32_t x = 0; x < board.Width(); ++x)
        for (std::int32_t y = 0; y < board.Height(); ++y) {
            Cells::Cell* c = board.CellAt(x, y);
            if (!c || !c->IsVisible) continue;
            CellState s;
            // A cell lacks the modules it doesn't use. The fields then keep their defaults: type
            // 0, no booster, glass 0.
            if (auto* block = c->GetModule<Cells::Modules::BlockModule>())
                s.typeId = OnlineRulesTest::TypeIdOf(block->blockType.color);
            if (auto* booster = c->GetModule<Cells::Modules::BoosterModule>()) s.booster = ServerName(booster->BoosterType);
            if (auto* glass = c->GetModule<Cells::Modules::GlassModule>()) s.glass = glass->Health();
            grid[{x, y}] = s;
        }
    return grid;
}

// Builds the same form from the server's answer. The engine's grid is passed in for its shape
// only; its contents are not read.
Grid ServerGrid(const nlohmann::json& snapshot, const nlohmann::json& glass, const Grid& shape) {
    Grid grid;
    // Each engine cell starts as an empty one, so a cell the server doesn't mention is compared as
    // empty.
    for (const auto& [at, _] : shape) grid[at] = CellState{};
    for (const auto& c : snapshot["cells"]) {
        // A cell outside the shape gets its own entry here, and FirstDifference reports it later
        // if it holds something.
        CellState& s = grid[{c["x"].get<int>(), c["y"].get<int>()}];
        // An empty cell may carry null or lack the key; both leave the type at 0.
        if (c.contains("blockTypeId") && c["blockTypeId"].is_number()) s.typeId = c["blockTypeId"];
        if (c.contains("boosterType") && c["boosterType"].is_string()) s.booster = c["boosterType"];
    }
    // Glass comes in a list of its own, apart from the cells, and is added on top. Without such a
    // list the health stays 0.
    if (glass.is_array())
        for (const auto& g : glass) grid[{g["x"].get<int>(), g["y"].get<int>()}].glass = g["health"];
    return grid;
}

// The first differing cell, or nothing.
std::optional<std::string> FirstDifference(const Grid& engine, const Grid& server) {
    // The map is ordered by x and then by y, so "first" means the leftmost column and the lowest y
    // in it. The same fault is therefore reported with the same cell on each run.
    for (const auto& [at, e] : engine) {
        auto it = server.find(at);
        const CellState s = it == server.end() ? CellState{} : it->second;
        if (!(e == s)) {
            std::ostringstream out;
            out << "cell (" << at.first << ", " << at.second << "): engine " << Describe(e) << ", server " << Describe(s);
            return out.str();
        }
    }
    // The other direction: cells only the server has. An empty one is no difference, since the
    // engine leaves hidden cells out.
    for (const auto& [at, s] : server)
        if (!engine.count(at) && !(s == CellState{}))
            return "cell (" + std::to_string(at.first) + ", " + std::to_string(at.second) + ") is not on the engine's board";
    return std::nullopt;
}

class OnlineRulesEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // The match-3 code keeps static state that outlives a board. It is cleared before and
        // after each test so that neither a previous test nor this one leaks into the next.
        ResetMatch3Statics();
        // Time is faked for the length of the test, and the member keeps hold of the clock until
        // the fixture goes.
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
            // Declared outside the inner block, so the result survives while the level and the
            // player are destroyed before the statics are reset below.
            std::optional<std::string> difference;
            {
                // A board takes the level's cells as they are: each board gets a fresh copy.
                auto level = catalog->LoadBoardData(id);
                ASSERT_TRUE(level) << id;
                // The player runs without a view here, because only the resting board is compared.
                Editor::LevelPlayer player(*level, nullptr, seed);
                // The first board counts once it has come to rest; before that, blocks may still
                // be falling.
                ASSERT_TRUE(player.RunUntilRest()) << id << " seed " << seed;
                const Grid engine = EngineGrid(player.GetBoard());
                const auto got = server.Call("online_rules_probe_board", {{"level", id}, {"seed", seed}});
                ASSERT_TRUE(got.value("ok", false)) << got.dump();
                EXPECT_TRUE(got["hasMove"].get<bool>()) << id << " seed " << seed;
                for (const auto& c : got["board"]["cells"]) {
                    // A cell without a type reads as 0 and fails the range check, so this also
                    // demands that each cell the server lists is filled.
                    const int t = c.value("blockTypeId", 0);
                    EXPECT_TRUE(t >= 1 && t <= 6) << id << " seed " << seed << ": " << c.dump();
                }
                difference = FirstDifference(engine, ServerGrid(got["board"], got["glass"], engine));
            }
            ++boards;
            if (difference) {
                // Only the first five differences are printed, so that a broken rule doesn't flood
                // the log, but each one is counted for the check at the end.
                if (differences++ < 5) ADD_FAILURE() << id << " seed " << seed << ": " << *difference;
            }
            ResetMatch3Statics();
        }
    }
    // Three levels with 100 seeds each. The count keeps the test from passing on an empty or
    // shortened level list, where no difference could turn up.
    EXPECT_EQ(boards, 300);
    EXPECT_EQ(differences, 0);
}

using CascadeCells = std::vector<std::set<std::pair<int, int>>>;

// The cells each cascade of a turn hit directly (matched, or reached by a booster), as the
// server's operations name them.
CascadeCells ServerCascades(const nlohmann::json& ops) {
    CascadeCells out;
    // Grows the list up to the named cascade: a first cell in cascade 2 gives three entries, with
    // 0 and 1 left empty. The sets swallow a cell that is named twice, for example matched and
    // also reached by a booster.
    auto add = [&](int cascade, const nlohmann::json& p) {
        if (out.size() <= static_cast<std::size_t>(cascade)) out.resize(static_cast<std::size_t>(cascade) + 1);
        out[static_cast<std::size_t>(cascade)].insert({p[0].get<int>(), p[1].get<int>()});
    };
    for (const auto& op : ops) {
        const int cascade = op.value("cascade", 0);
        if (op["op"] == "clear")
            for (const auto& p : op["cells"]) add(cascade, p);
        if (op["op"] == "booster_activate") {
            // The booster's own cell counts as hit too, besides the cells it affects.
            add(cascade, nlohmann::json::array({op["x"], op["y"]}));
            for (const auto& p : op["affectedCells"]) add(cascade, p);
        }
    }
    return out;
}

// Gives each booster as text such as "bomb @3,4". The list is sorted because the two sides may
// create the boosters of one turn in a different order.
std::vector<std::string> BoostersMade(const nlohmann::json& ops) {
    std::vector<std::string> out;
    for (const auto& op : ops)
        if (op["op"] == "booster_create")
            out.push_back(op["boosterType"].get<std::string>() + " @" + op["x"].dump() + "," + op["y"].dump());
    std::sort(out.begin(), out.end());
    return out;
}

std::string Describe(const CascadeCells& c) {
    std::ostringstream out;
    for (std::size_t k = 0; k < c.size(); ++k) {
        out << "[" << k << ":";
        for (const auto& [x, y] : c[k]) out << " " << x << "," << y;
        out << "]";
    }
    return out.str();
}

// What one engine move did: its board after, the cells each cascade hit, the boosters it made.
struct EngineMove {
    Grid board;
    CascadeCells cascades;
    std::vector<std::string> boosters;
};

// The engine plays a whole run first and its moves are written down; then the server plays the
// same list from the same level and seed, and the two are compared move by move.
TEST_F(OnlineRulesEngine, TheEnginesMovesLeaveTheEnginesBoards) {
    constexpr int kSeeds = 20, kMoves = 50;
    int runs = 0, moves = 0, operations = 0, reshuffles = 0, differences = 0;
    for (const auto& id : catalog->levelIds) {
        for (std::int32_t seed = 1; seed <= kSeeds; ++seed) {
            auto level = catalog->LoadBoardData(id);
            ASSERT_TRUE(level) << id;
            nlohmann::json played = nlohmann::json::array();
            std::vector<EngineMove> engineMoves;
            {
                // The board with recording views that complete at once, as the board-machine
                // tests run it.
                Match3::Testing::RecordingBoardView view;
                view.Queue().SetMode(Match3::Testing::CompletionMode::Immediate);
                view.viewData.blockViewData.blockViewDatas = level->blockTypes;
                Editor::LevelPlayer player(*level, &view, seed);
                // The view's queue has to move on with each frame of the player.
                player.beforeFrame = [&] { view.Queue().AdvanceFrame(); };
                ASSERT_TRUE(player.RunUntilRest()) << id << " seed " << seed;
                Board& board = player.GetBoard();
                // Cells hit directly report their clear; each fall starts the next cascade.
                int cascade = 0;
                CascadeCells hit;
                // Declared after the player and the locals the callbacks write to, so the
                // connections are destroyed before any of them.
                std::vector<Platform::ScopedConnection> watching;
                for (Cells::Cell* cell : board.Grid())
                    if (cell && cell->IsVisible)
                        watching.emplace_back(cell->Cleared.Subscribe([&](Cells::Cell* c) {
                            // Only direct hits are compared, because the server's operations name
                            // only the matched cells and those reached by a booster.
                            if (c->HitType != HitType::Direct) return;
                            if (hit.size() <= static_cast<std::size_t>(cascade)) hit.resize(static_cast<std::size_t>(cascade) + 1);
                            hit[static_cast<std::size_t>(cascade)].insert({c->position.x, c->position.y});
                        }));
                Platform::ScopedConnection falls = BoardStates::FallState::Entered().Subscribe([&] { ++cascade; });
                for (int m = 0; m < kMoves; ++m) {
                    // A board without a move ends the run early, so a run can hold fewer than 50
                    // moves.
                    auto move = player.BestMove();
                    if (!move) break;
                    const Cells::Point to = SwapBehaviour::GetTargetCoords(move->position, move->direction);
                    // The falls of the previous move have raised the counter, so it goes back to 0
                    // before the swipe; otherwise this move's first hits would land in a late
                    // cascade. The hits and the recorded calls are emptied for the same reason.
                    cascade = 0;
                    hit.clear();
                    view.Calls().Clear();
                    ASSERT_TRUE(player.Swipe(*move)) << id << " seed " << seed << " move " << m;
                    // A level without goals counts as won at every rest: the board plays on.
                    QuestGiver::SetIsFinished(false);
                    ASSERT_TRUE(player.RunUntilRest()) << id << " seed " << seed << " move " << m;
                    // Both cells are stored as [x, y] pairs. The target was worked out before the
                    // swipe, from the move's cell and direction.
                    played.push_back({{"from", {move->position.x, move->position.y}}, {"to", {to.x, to.y}}});
                    // The hits are copied, as the same list is emptied for the next move.
                    EngineMove done{EngineGrid(board), hit, {}};
                    // Boosters the move made: each new booster module gets its view on its cell,
                    // then its kind.
                    const auto& calls = view.Calls().calls;
                    static const std::regex added(R"(Cell\.AddModuleView\((-?\d+), ?(-?\d+)\)BoosterModule)");
                    for (std::size_t i = 0; i < calls.size(); ++i) {
                        std::smatch at;
                        if (!std::regex_match(calls[i], at, added)) continue;
                        // The kind is taken from the nearest SetType call after the module was
                        // added. The break keeps a later booster's kind from being attached to
                        // this one.
                        for (std::size_t j = i + 1; j < calls.size(); ++j)
                            if (calls[j].rfind("Booster.SetType(", 0) == 0) {
                                // "Booster.SetType(" is 16 characters long, and the closing
                                // bracket makes 17. "Booster.SetType(Bomb)" has 21, so the 4
                                // characters from position 16 are taken: "Bomb", then "bomb" like
                                // the server's name.
                                std::string kind = calls[j].substr(16, calls[j].size() - 17);
                                std::transform(kind.begin(), kind.end(), kind.begin(), ::tolower);
                                done.boosters.push_back(kind + " @" + at[1].str() + "," + at[2].str());
                                break;
                            }
                    }
                    std::sort(done.boosters.begin(), done.boosters.end());
                    engineMoves.push_back(std::move(done));
                }
            }
            // The engine's player and view are gone by now, so the statics can be cleared before
            // the next run.
            ResetMatch3Statics();
            const auto got = server.Call("online_rules_probe_play", {{"level", id}, {"seed", seed}, {"moves", played}});
            ASSERT_TRUE(got.value("ok", false)) << got.dump();
            // Each move needs its own turn in the answer, a refused one included, or the index
            // below would pair the wrong ones.
            ASSERT_EQ(got["turns"].size(), played.size());
            ++runs;
            for (std::size_t m = 0; m < played.size(); ++m) {
                const auto& turn = got["turns"][m];
                const EngineMove& engine = engineMoves[m];
                ++moves;
                std::optional<std::string> difference;
                if (!turn.value("ok", false)) {
                    difference = "refused: " + turn.value("reason", std::string());
                } else {
                    operations += static_cast<int>(turn["operations"].size());
                    // The bool adds 1 for a turn that carries a reshuffle and 0 otherwise.
                    reshuffles += turn.contains("reshuffle");
                    for (const auto& op : turn["operations"])
                        if (op["op"] == "spawn")
                            for (const auto& b : op["blocks"]) {
                                const int t = b.value("typeId", 0);
                                EXPECT_TRUE(t >= 1 && t <= 6) << id << " seed " << seed << " move " << m << ": " << b.dump();
                            }
                    // The board is compared first, then the hit cells, then the boosters made, and
                    // only the first mismatch is kept as the reason.
                    difference = FirstDifference(engine.board, ServerGrid(turn["board"], turn["glass"], engine.board));
                    // Falls with nothing to match still count in the engine: compare the waves that hit.
                    auto trimmed = [](CascadeCells c) {
                        while (!c.empty() && c.back().empty()) c.pop_back();
                        // Only empty waves at the end are dropped. A gap between two waves that
                        // hit stays, so {a}, {}, {b}, {} becomes {a}, {}, {b} and the numbering
                        // still has to agree.
                        return c;
                    };
                    // The turn's waves are trimmed before the reshuffle's are added, so that the
                    // two follow each other without an empty wave between them.
                    CascadeCells cascades = trimmed(ServerCascades(turn["operations"]));
                    // A board left without a move is reshuffled in the same turn of the engine: the
                    // reshuffle's waves follow the turn's.
                    if (turn.contains("reshuffle"))
                        for (auto& wave : ServerCascades(turn["reshuffle"]["operations"])) cascades.push_back(wave);
                    if (!difference && trimmed(cascades) != trimmed(engine.cascades))
                        difference = "hit cells: engine " + Describe(engine.cascades) + ", server " + Describe(cascades);
                    std::vector<std::string> made = BoostersMade(turn["operations"]);
                    if (turn.contains("reshuffle"))
                        for (auto& b : BoostersMade(turn["reshuffle"]["operations"])) made.push_back(b);
                    // Sorted again, because the reshuffle's boosters were appended behind a list
                    // that was already in order.
                    std::sort(made.begin(), made.end());
                    if (!difference && made != engine.boosters)
                        difference = "boosters made: engine " + nlohmann::json(engine.boosters).dump() + ", server " +
                                     nlohmann::json(made).dump();
                }
                if (difference) {
                    if (differences++ < 5)
                        ADD_FAILURE() << id << " seed " << seed << " move " << m << " " << played[m].dump() << ": "
                                      << *difference << "\n" << turn["operations"].dump();
                    // After one differing move the two sides stand on different boards, and each
                    // later move would differ as a mere consequence. The run stops here and counts
                    // as one difference.
                    break;
                }
            }
        }
    }
    // The totals are printed on success too, since the number of moves and reshuffles is not
    // checked and shows how much was really covered.
    std::printf("engine cross-check: %d runs, %d moves, %d operations, %d reshuffles, %d differences\n", runs, moves,
                operations, reshuffles, differences);
    // Three levels with 20 seeds each, so a shortened level list can't pass unnoticed.
    EXPECT_EQ(runs, 60);
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace Quillmoor::Online
