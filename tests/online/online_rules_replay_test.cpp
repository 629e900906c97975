// The server's board rules against the client's replay: the engine's moves of the engine
// cross-check's runs, played by the Lua rules, and every turn the rules answer replayed by the
// applier on the level's presentation board, views completing at once. Each turn must end on its
// own snapshot without a rebuild, its score steps must reach the server's gain by the client's own
// estimate, and the glass left must be the server's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <sstream>

#include "match3/editor/level_player.h"
#include "match3/match3_statics.h"
#include "match3/modules/booster_module.h"
#include "match3/modules/feature_modules.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/swap_behaviour.h"
#include "online/presentation/online_presentation_board.h"
#include "online/replay/online_match3_board_applier.h"
#include "online/replay/online_score_presentation.h"
#include "online_rules_fixture.h"
#include "platform/app/headless_host.h"
#include "platform/time/clock.h"
#include "platform/util/diag.h"
#include "presentation_test_support.h"
#include "support/match3/recording_views.h"
#include "support/reset_statics.h"
#include "support/online/online_test_support.h"

namespace Quillmoor::Online {
namespace {

using Testing::kDesync;

using Match3::Cells::Modules::BoosterModule;
using Match3::Cells::Modules::BoosterType;
using Match3::Cells::Modules::GlassModule;

constexpr int kSeeds = 20, kMoves = 50;

// One run as the server played it: the first board and glass, and its turns.
struct ServerRun {
    std::string level;
    std::int32_t seed = 0;
    Json first;
    Json turns;
};

// The engine's automatic player's moves on that level and seed, as the engine cross-check picks them.
nlohmann::json EngineMoves(Match3::BoardData& level, std::int32_t seed) {
    nlohmann::json played = nlohmann::json::array();
    Match3::Testing::RecordingBoardView view;
    view.Queue().SetMode(Match3::Testing::CompletionMode::Immediate);
    view.viewData.blockViewData.blockViewDatas = level.blockTypes;
    Match3::Editor::LevelPlayer player(level, &view, seed);
    player.beforeFrame = [&] { view.Queue().AdvanceFrame(); };
    if (!player.RunUntilRest()) return played;
    for (int m = 0; m < kMoves; ++m) {
        auto move = player.BestMove();
        if (!move) break;
        const auto to = Match3::SwapBehaviour::GetTargetCoords(move->position, move->direction);
        if (!player.Swipe(*move)) break;
        Match3::QuestGiver::SetIsFinished(false);
        played.push_back({{"from", {move->position.x, move->position.y}}, {"to", {to.x, to.y}}});
        if (!player.RunUntilRest()) break;
    }
    return played;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The first cell where the presentation board differs from the snapshot and the glass list, or nothing.
std::optional<std::string> Difference(const OnlinePresentationBoard& board, const Json& snapshot,
                                      const Json* glass) {
    std::map<std::pair<int, int>, std::pair<int, std::string>> server;
    for (const auto& c : snapshot["cells"]) {
        const int t = c.contains("blockTypeId") && c["blockTypeId"].is_number() ? c["blockTypeId"].get<int>() : 0;
        const std::string b = c.contains("boosterType") && c["boosterType"].is_string() ? c["boosterType"].get<std::string>() : "";
        server[{c["x"].get<int>(), c["y"].get<int>()}] = {t, Lower(b)};
    }
    std::map<std::pair<int, int>, int> serverGlass;
    if (glass)
        for (const auto& g : *glass) serverGlass[{g["x"].get<int>(), g["y"].get<int>()}] = g["health"].get<int>();
    for (std::int32_t x = 0; x < board.Width(); ++x)
        for (std::int32_t y = 0; y < board.Height(); ++y) {
            Match3::Cells::Cell* cell = board.GetCell(x, y);
            if (!cell) continue;
            const int type = board.GetBlockTypeId(x, y).value_or(0);
            auto* booster = cell->GetModule<BoosterModule>();
            const std::string kind =
                booster && booster->BoosterType != BoosterType::None ? Lower(Match3::Cells::Modules::ToString(booster->BoosterType)) : "";
            const auto want = server.count({x, y}) ? server[{x, y}] : std::pair<int, std::string>{0, ""};
            std::ostringstream at;
            at << "cell (" << x << ", " << y << "): ";
            if (type != want.first || kind != want.second) {
                at << "replay type " << type << " booster '" << kind << "', server type " << want.first << " booster '"
                   << want.second << "'";
                return at.str();
            }
            if (!glass) continue;
            auto* module = cell->GetModule<GlassModule>();
            const int layers = module ? module->Health() : 0;
            const int wantLayers = serverGlass.count({x, y}) ? serverGlass[{x, y}] : 0;
            if (layers != wantLayers) {
                at << "replay glass " << layers << ", server glass " << wantLayers;
                return at.str();
            }
        }
    return std::nullopt;
}

// Whether the score steps reach the gain by the client's own estimate. A marker clear far past the
// turn's cascades, worth a known amount, is added: the steps keep the turn's own points (and so show
// the gain at its last scoring operation) only when the estimate needs no correction.
bool StepsLandUncorrected(const Json& operations, std::int32_t gain) {
    const auto steps = OnlineScorePresentation::BuildSteps(&operations, gain);
    if (steps.empty() || *std::max_element(steps.begin(), steps.end()) != gain) return false;
    constexpr std::int32_t kMarkerCascade = 1000, kMarkerPoints = (kMarkerCascade + 1) * 10;
    Json marked = operations;
    marked.push_back({{"op", "clear"}, {"cascade", kMarkerCascade}, {"cells", {{-1, -1}}}, {"matchSize", 0}});
    const auto withMarker = OnlineScorePresentation::BuildSteps(&marked, gain + kMarkerPoints);
    return *std::max_element(withMarker.begin(), withMarker.end() - 1) == gain && withMarker.back() == gain + kMarkerPoints;
}

class OnlineRulesReplay : public ::testing::Test {
protected:
    void SetUp() override { Quillmoor::Testing::ResetAllStatics(); }
    void TearDown() override {
        Platform::Diag::SetSink(nullptr);
        Quillmoor::Testing::ResetAllStatics();
    }
};

TEST_F(OnlineRulesReplay, EveryServerTurnReplaysOntoItsSnapshot) {
    // The server's runs first: the engine picks the moves on its own clock and board machine.
    std::vector<ServerRun> runs;
    {
        auto clock = Platform::Clock::InstallFake();
        auto catalog = OnlineMatch3LevelCatalog::LoadDefault();
        ASSERT_TRUE(catalog);
        OnlineRulesTest::ProbeServer server;
        for (const auto& id : catalog->levelIds)
            for (std::int32_t seed = 1; seed <= kSeeds; ++seed) {
                nlohmann::json moves;
                {
                    auto level = catalog->LoadBoardData(id);
                    ASSERT_TRUE(level) << id;
                    moves = EngineMoves(*level, seed);
                }
                Match3::ResetMatch3Statics();
                ASSERT_FALSE(moves.empty()) << id << " seed " << seed;
                // The client reads the server's messages in its own JSON, member order kept.
                ServerRun run{id, seed, Json::parse(server.Call("online_rules_probe_board", {{"level", id}, {"seed", seed}}).dump()), {}};
                ASSERT_TRUE(run.first.value("ok", false)) << run.first.dump();
                const auto played = server.Call("online_rules_probe_play", {{"level", id}, {"seed", seed}, {"moves", moves}});
                ASSERT_TRUE(played.value("ok", false)) << played.dump();
                run.turns = Json::parse(played["turns"].dump());
                runs.push_back(std::move(run));
            }
    }
    Quillmoor::Testing::ResetAllStatics();

    // Then the replay, on a headless engine.
    Platform::HeadlessHost host{Platform::HeadlessOptions{}};
    std::vector<std::string> logLines;
    Platform::Diag::SetSink([&](Platform::Diag::Level, std::string_view, std::string_view m) { logLines.emplace_back(m); });
    Match3::Testing::RecordingBoardServices services;
    const Match3::View::BoardViewData look = Testing::SmallLook();
    OnlineBlockTypeRegistry::Configure(OnlineMatch3LevelConfig{}, look);
    auto catalog = OnlineMatch3LevelCatalog::LoadDefault();
    ASSERT_TRUE(catalog);

    int turns = 0, operations = 0, reshuffles = 0, desyncs = 0, differences = 0;
    for (const ServerRun& run : runs) {
        auto level = catalog->LoadBoardData(run.level);
        ASSERT_TRUE(level);
        Testing::RecordingOnlineBoardView view;
        view.Queue().SetMode(Match3::Testing::CompletionMode::Immediate);
        OnlinePresentationBoard board;
        board.InitializeFromBoardData(&view, *level);
        OnlineMatch3BoardApplier applier;
        applier.Configure(&board, &look);
        int completions = 0;
        Platform::ScopedConnection done = applier.ApplyCompleted.Subscribe([&] { ++completions; });
        applier.RebuildFromSnapshot(run.first["board"]);
        std::optional<std::string> difference = Difference(board, run.first["board"], &run.first["glass"]);
        if (difference) *difference = "first board, " + *difference;

        // Plays one server message on the board to its end; false when it never ends.
        auto replay = [&](const Json& message) {
            const int before = completions;
            logLines.clear();
            applier.ApplyTurnResult(message, true);
            for (int frame = 0; completions == before && frame < 20000; ++frame) host.Step(0.02);
            if (std::any_of(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.find(kDesync) != std::string::npos; }))
                ++desyncs;
            return completions > before;
        };
        for (std::size_t m = 0; m < run.turns.size() && !difference; ++m) {
            const auto& turn = run.turns[m];
            std::ostringstream where;
            where << run.level << " seed " << run.seed << " move " << m << ": ";
            if (!turn.value("ok", false)) {
                difference = where.str() + "refused: " + turn.value("reason", std::string());
                break;
            }
            ++turns;
            operations += static_cast<int>(turn["operations"].size());
            const int desyncsBefore = desyncs;
            const Json message = {{"type", "turn_resolved"}, {"operations", turn["operations"]},
                                            {"board", turn["turnBoard"]}};
            if (!replay(message)) difference = where.str() + "the replay never completed";
            const bool reshuffled = turn.contains("reshuffle");
            // The glass is the server's after the whole turn, reshuffle included.
            if (!difference) difference = Difference(board, turn["turnBoard"], reshuffled ? nullptr : &turn["glass"]);
            if (!difference && !StepsLandUncorrected(turn["operations"], turn["gain"].get<std::int32_t>()))
                difference = where.str() + "the score steps of gain " + turn["gain"].dump() + " needed a correction: " +
                             Json(OnlineScorePresentation::BuildSteps(&turn["operations"], turn["gain"])).dump();
            if (!difference && reshuffled) {
                ++reshuffles;
                if (!replay(turn["reshuffle"])) difference = where.str() + "the reshuffle's replay never completed";
                if (!difference) difference = Difference(board, turn["reshuffle"]["board"], &turn["glass"]);
            }
            if (difference && difference->rfind(run.level, 0) != 0) difference = where.str() + *difference;
            if (!difference && desyncs > desyncsBefore) difference = where.str() + "the replay rebuilt from the snapshot";
            if (difference) difference = *difference + "\n" + turn["operations"].dump();
        }
        if (difference && differences++ < 5) ADD_FAILURE() << *difference;
        applier.AbortPendingPresentation();
        board.Dispose();
    }
    std::printf("replay cross-check: %zu runs, %d turns, %d operations, %d reshuffles, %d differences, %d desyncs\n",
                runs.size(), turns, operations, reshuffles, differences, desyncs);
    EXPECT_EQ(runs.size(), 60u);
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(desyncs, 0);
}

}  // namespace
}  // namespace Quillmoor::Online
