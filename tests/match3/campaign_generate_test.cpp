// Writes the campaign's level files. It runs only when asked for:
//   QUILLMOOR_LEVEL_OUT=assets/records/Match3/LevelData match3_tests
//     --gtest_also_run_disabled_tests --gtest_filter='Campaign.DISABLED_WriteLevels'
// (one command line; see tools/level_gen/README.md)
// Each level is played by the automatic player on seeds 1-5 and gets a budget of half again the
// median of the moves it needed, plus two.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <tuple>
#include <fstream>
#include <sstream>

#include "campaign_block_kinds.h"
#include "campaign_levels.h"
#include "campaign_obstacles.h"
#include "match3/level/level_loader.h"
#include "match3/modules/feature_modules.h"
#include "match3/puzzle/board_tutorial_steps.h"
#include "states_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;

void LayFeatures(const CampaignLevel& spec, LevelBuilder& b) {
    if (LayObstacles(spec, b)) return;
    for (auto p : FeatureCells(spec)) {
        switch (spec.feature) {
            case CampaignFeature::Glass:
                AddCover<Cells::Modules::GlassModule>(b, p, "glass" + std::to_string(spec.health), EditorLayer().glass,
                                                      UnderBlock(spec.health));
                break;
            case CampaignFeature::Meter:
                b.Block(p.x, p.y, BlockType(BlockIDs::Meter, kCampaignColours[(p.x + p.y) % spec.colours]));
                break;
            case CampaignFeature::Wood:
                // An empty crate: nothing falls, spawns or swaps into it until it breaks.
                AddCover<Cells::Modules::WoodIronModule>(b, p, "wood" + std::to_string(spec.health), EditorLayer().wood,
                                                         InPlaceOfBlock(spec.health));
                break;
            case CampaignFeature::Grass:
                AddCover<Cells::Modules::GrassModule>(b, p, "grass" + std::to_string(spec.health), EditorLayer().grass,
                                                      UnderBlock(spec.health));
                break;
            case CampaignFeature::Candle:
                // A candle stands in its cell in place of a block; a match beside it lights it.
                AddCover<Cells::Modules::CandleModule>(b, p, "candle_off", EditorLayer().candle, InPlaceOfBlock(1));
                break;
            case CampaignFeature::Bucket:
                AddCover<Cells::Modules::BucketModule>(b, p, "bucket1", EditorLayer().bucket, InPlaceOfBlock(1))->color =
                    spec.goals.empty() ? BlockColor::Red : spec.goals.front().first;
                break;
            case CampaignFeature::None:
                break;
            default:
                if (!LayBlockKind(spec, p, b))
                    ADD_FAILURE() << "no laying rule for campaign kind " << static_cast<int>(spec.feature);
        }
    }
}

std::shared_ptr<View::QuestViewData> FeatureGoal(const CampaignLevel& spec) {
    const auto count = static_cast<std::int32_t>(FeatureCells(spec).size());
    switch (spec.feature) {
        // A broken cover reports its last layer.
        case CampaignFeature::Glass:
            return CellGoal("glass1", count);
        case CampaignFeature::Meter:
            return CellGoal("meter", count);
        case CampaignFeature::Wood:
            return CellGoal("wood1", count);
        case CampaignFeature::Grass:
            return CellGoal("grass1", count);
        case CampaignFeature::Candle:
            return CellGoal("candle_on", count);
        case CampaignFeature::Bucket:  // never cleared: it helps the colour goal
        case CampaignFeature::None:
            break;
        default:
            if (auto g = ObstacleGoal(spec)) return g;
            return BlockKindGoal(spec, count);
    }
    return nullptr;
}

// Blocks laid by hand, so that a level starts the same on every seed (tutorial levels: their
// arrows must point at a swap that is there).
using FrozenBlocks = std::vector<std::pair<Cells::Point, BlockType>>;

nlohmann::ordered_json BuildRecord(const CampaignLevel& spec, std::int32_t index, std::int32_t moves,
                                   const FrozenBlocks& frozen = {}) {
    // One row more than the board shows: each column's spawner stands in the hidden cell above
    // its top cell, outside the flow it feeds, so the top cell refills like any other.
    LevelBuilder b(spec.width, spec.height + 1);
    for (std::int32_t x = 0; x < spec.width; ++x) {
        std::int32_t top = -1;
        for (std::int32_t y = 0; y <= spec.height; ++y) {
            if (y == spec.height || !CampaignCellVisible(spec, x, y))
                b.Hole(x, y);
            else
                top = y;
        }
        if (top >= 0) b.Add<Cells::Modules::SpawnerModule>(x, top + 1)->Setup("spawner");
    }
    LayFeatures(spec, b);
    for (const auto& [p, type] : frozen)
        if (!b.At(p.x, p.y).Contains<Cells::Modules::BlockModule>()) b.Block(p.x, p.y, type);
    auto data = b.Build();
    data->index = index;
    data->reward = static_cast<std::uint32_t>(100 + 5 * index);
    for (std::int32_t i = 0; i < spec.colours; ++i)
        data->blockTypes.push_back(ViewEntry(LevelBuilder::Simple(kCampaignColours[i])));
    for (auto [c, n] : spec.goals) data->questData.questDatas.push_back(ColourGoal(c, n));
    if (auto goal = FeatureGoal(spec)) data->questData.questDatas.push_back(goal);
    FinishObstacles(spec, *data);
    FinishBlockKind(spec, *data);
    data->boardTutorialPrefabs = spec.tutorial;
    ApplyCampaignPowerUps(index, *data);
    data->questData.totalMoves = moves;
    data->Serialize();
    return Level::BoardDataToRecord(*data);
}

// The board a level shows at its first turn on a seed, and the move the automatic player makes there.
std::pair<FrozenBlocks, std::optional<Editor::PlayerMove>> FirstTurn(const nlohmann::ordered_json& record,
                                                                     std::int32_t seed) {
    Quillmoor::Testing::ResetAllStatics();
    auto loaded = Level::LevelLoader::LoadRecord(record);
    if (!loaded.Ok()) return {};
    Editor::LevelPlayer player(*loaded.level, nullptr, seed);
    if (!player.RunUntilRest()) return {};
    FrozenBlocks blocks;
    auto& board = player.GetBoard();
    for (std::int32_t x = 0; x < board.Width(); ++x)
        for (std::int32_t y = 0; y < board.Height(); ++y)
            if (auto* block = board.CellAt(x, y)->GetModule<Cells::Modules::BlockModule>();
                block && board.CellAt(x, y)->IsVisible)
                blocks.emplace_back(Cells::Point(x, y), block->blockType);
    auto move = player.BestMove();
    Quillmoor::Testing::ResetAllStatics();
    return {blocks, move};
}

// A tutorial step's record with one arrow at the move, ended by the move's fall; the dialog text
// of the step's current record is kept.
nlohmann::ordered_json ArrowStep(const std::filesystem::path& records, const std::string& step,
                                 const Editor::PlayerMove& move) {
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    if (std::ifstream in(records / (step + ".json")); in) record = nlohmann::ordered_json::parse(in);
    if (!record.contains("dialog")) record["dialog"] = "این حرکت را امتحان کن!";
    record["hideByFall"] = true;
    record["arrows"] = nlohmann::ordered_json::array(
        {{{"x", move.position.x}, {"y", move.position.y}, {"direction", ToString(move.direction)}}});
    return record;
}

// While a level is tried, its arrow step is the one about to be written, not the shipped one.
struct TryArrowStep {
    TryArrowStep(const std::string& step, const nlohmann::ordered_json& record) {
        BoardTutorialSequence::DefaultLoader() = [step, record](const std::string& name, std::string& error) {
            return name == step ? BoardTutorialSteps::Parse(record, error) : BoardTutorialSteps::Load(name, error);
        };
    }
    ~TryArrowStep() { BoardTutorialSequence::DefaultLoader() = &BoardTutorialSteps::Load; }
};

TEST(Campaign, DISABLED_WriteLevels) {
    const char* out = std::getenv("QUILLMOOR_LEVEL_OUT");
    ASSERT_NE(out, nullptr) << "set QUILLMOOR_LEVEL_OUT to the level folder";
    // Tutorial steps live beside the level folder's parent: records/BoardTutorials/...
    const auto records = std::filesystem::path(out).parent_path().parent_path();
    const auto table = CampaignTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i + 1);
        // A level with tutorial steps starts from one laid board (of the starts of seeds 1-5,
        // the one that needs the fewest moves), and its last step points at the first move.
        FrozenBlocks frozen;
        std::optional<Editor::PlayerMove> firstMove;
        std::int32_t moves = -1;
        for (std::int32_t start = 1; start <= (table[i].tutorial.empty() ? 1 : 5); ++start) {
            FrozenBlocks blocks;
            std::optional<Editor::PlayerMove> move;
            std::optional<TryArrowStep> trying;
            if (!table[i].tutorial.empty()) {
                std::tie(blocks, move) = FirstTurn(BuildRecord(table[i], index, 1000), start);
                if (!move) continue;
                trying.emplace(table[i].tutorial.back(), ArrowStep(records, table[i].tutorial.back(), *move));
            }
            // The budget comes from the median of seeds 1-5, so most seeds win, not just a lucky one.
            std::vector<std::int32_t> needed;
            for (std::int32_t seed = 1; seed <= 5; ++seed) {
                Quillmoor::Testing::ResetAllStatics();
                auto probe = Level::LevelLoader::LoadRecord(BuildRecord(table[i], index, 1000, blocks));
                ASSERT_TRUE(probe.Ok()) << "level " << index << ": " << probe.error;
                Editor::LevelPlayer player(*probe.level, nullptr, seed);
                auto outcome = player.PlayAuto();
                if (outcome.status == WinStatus::Win) needed.push_back(outcome.movesMade);
            }
            if (needed.size() < 3) continue;
            std::sort(needed.begin(), needed.end());
            auto budget = static_cast<std::int32_t>(std::ceil(needed[2] * 1.5)) + 2;
            if (!table[i].tutorial.empty()) budget = std::max(budget, 10);  // a first meeting is forgiving
            if (budget > 60 || (moves >= 0 && budget >= moves)) continue;
            moves = budget;
            frozen = std::move(blocks);
            firstMove = move;
        }
        // Not written when no start works: the table needs mending.
        EXPECT_GE(moves, 0) << "level " << index
                            << " is won on fewer than 3 of seeds 1-5, or only after more than 60 moves";
        if (moves < 0) continue;
        if (firstMove) {
            const auto path = records / (table[i].tutorial.back() + ".json");
            const auto step = ArrowStep(records, table[i].tutorial.back(), *firstMove);
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << step.dump(2) << "\n";
        }
        std::ofstream file(std::string(out) + "/" + std::to_string(index) + ".json");
        file << BuildRecord(table[i], index, moves, frozen).dump(2) << "\n";
        Quillmoor::Testing::ResetAllStatics();
    }
}

// Plays the written levels named by QUILLMOOR_LEVEL_IDS (e.g. "51 52") on seeds 1-5 and prints
// the outcome of each, to check a new row wins on most seeds, not just the one that set its budget.
TEST(Campaign, DISABLED_PlaySeeds) {
    const char* out = std::getenv("QUILLMOOR_LEVEL_OUT");
    const char* ids = std::getenv("QUILLMOOR_LEVEL_IDS");
    ASSERT_TRUE(out && ids) << "set QUILLMOOR_LEVEL_OUT and QUILLMOOR_LEVEL_IDS";
    std::istringstream list(ids);
    for (std::string id; list >> id;) {
        std::ifstream file(std::string(out) + "/" + id + ".json");
        ASSERT_TRUE(file) << id;
        const auto record = nlohmann::ordered_json::parse(file);
        std::int32_t wins = 0;
        std::string line;
        for (std::int32_t seed = 1; seed <= 5; ++seed) {
            Quillmoor::Testing::ResetAllStatics();
            auto loaded = Level::LevelLoader::LoadRecord(record);
            ASSERT_TRUE(loaded.Ok()) << id << ": " << loaded.error;
            Editor::LevelPlayer player(*loaded.level, nullptr, seed);
            const auto outcome = player.PlayAuto();
            const bool won = outcome.finished && outcome.status == WinStatus::Win;
            wins += won;
            line += " " + std::to_string(seed) + (won ? ":win" : ":lose");
        }
        std::printf("level %s:%s (%d of 5)\n", id.c_str(), line.c_str(), wins);
    }
    Quillmoor::Testing::ResetAllStatics();
}

}  // namespace
}  // namespace Quillmoor::Match3

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;

// Prints the board and the goals after every move of the automatic player, for the level file
// QUILLMOOR_LEVEL_FILE on seed QUILLMOOR_SEED (default 1): to see why a new row plays as it does.
TEST(Campaign, DISABLED_Trace) {
    const char* path = std::getenv("QUILLMOOR_LEVEL_FILE");
    ASSERT_NE(path, nullptr) << "set QUILLMOOR_LEVEL_FILE";
    const char* seedText = std::getenv("QUILLMOOR_SEED");
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    Quillmoor::Testing::ResetAllStatics();
    auto loaded = Level::LevelLoader::LoadRecord(nlohmann::ordered_json::parse(file));
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    Editor::LevelPlayer player(*loaded.level, nullptr, seedText ? std::atoi(seedText) : 1);
    auto& board = player.GetBoard();
    for (std::int32_t move = 0; move < 400; ++move) {
        if (!player.RunUntilRest() || player.LevelOver()) break;
        std::string goals;
        for (const auto& q : QuestGiver::QuestData()) goals += " " + q.QuestName + "=" + std::to_string(q.count);
        std::printf("move %d, %d left:%s\n", move, QuestGiver::CurrentMoves(), goals.c_str());
        for (std::int32_t y = board.Height() - 1; y >= 0; --y) {
            std::string row;
            for (std::int32_t x = 0; x < board.Width(); ++x) {
                auto* c = board.CellAt(x, y);
                std::string mark = "..";
                if (!c->IsVisible) mark = "  ";
                else if (auto* b = c->GetModule<Cells::Modules::BlockModule>())
                    mark = b->blockType.ToString().substr(0, 1) + (b->blockType.color == BlockColor::None ? "-" : ToString(b->blockType.color).substr(0, 1));
                std::string under;
                for (auto* m : c->GetModules())
                    if (!dynamic_cast<Cells::Modules::BlockModule*>(m) && m->IdOrEmpty() != "background-tile")
                        under += m->IdOrEmpty().substr(0, 2);
                row += mark + (under.empty() ? "" : "[" + under + "]") + " ";
            }
            std::printf("  %s\n", row.c_str());
        }
        auto best = player.BestMove();
        if (!best || !player.Swipe(*best)) break;
        std::printf("  swap %s %s\n", best->position.ToString().c_str(), ToString(best->direction).c_str());
    }
    player.RunUntilRest();
    Quillmoor::Testing::ResetAllStatics();
}

}  // namespace
}  // namespace Quillmoor::Match3
