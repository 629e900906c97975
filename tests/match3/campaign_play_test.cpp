// Every built-in level can be won: the automatic player wins each within its moves.

#include <gtest/gtest.h>

#include <algorithm>

#include "campaign_level_ids.h"
#include "match3/level/level_loader.h"
#include "match3/views/board_view_data_loader.h"
#include "match3/views/null_board_view.h"
#include "states_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;

// Plays built-in levels with the automatic player and checks how the games end. One test goes
// through the listed ids and gives each level up to five seeded tries for a win; the other plays
// level 67 with a view that counts two kinds of flight. Both load from the level library and read
// the player's outcome, where an error fails the test at once, apart from whether the game was
// won.
class CampaignPlay : public Match3Test {};

TEST_F(CampaignPlay, TheAutomaticPlayerWinsEveryBuiltInLevel) {
    Level::LevelLibrary::ResetForTests();
    auto ids = Testing::CampaignLevelIds();
    // Without this floor an empty or shortened id list would let the loop pass having checked
    // little.
    ASSERT_GE(ids.size(), 40u);
    for (const auto& id : ids) {
        bool won = false;
        std::string tried;
        // One win is enough: a level that loses with seed 1 and wins with seed 2 is not played
        // with 3 to 5.
        for (std::int32_t seed = 1; seed <= 5 && !won; ++seed) {
            // Static state is reset before each load, so that no try starts from what the last one
            // left.
            Quillmoor::Testing::ResetAllStatics();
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

namespace Quillmoor::Match3 {
namespace {

// Counts the flights; both complete at once.
class FlightCountingView : public View::NullBoardView {
public:
    int flowerFlights = 0;
    int bucketFlights = 0;
    void PlayBucketBlockEffect(Cells::Point, Cells::Point, const BlockType&, View::Completion done) override {
        ++bucketFlights;
        if (done) done();
    }
    void PlayFlowerBlockEffect(Cells::Point, Cells::Point, const BlockType&, View::Completion done) override {
        ++flowerFlights;
        if (done) done();
    }
};

TEST_F(CampaignPlay, FlowersThrowTheirPiecesThroughTheFlowerFlight) {
    auto loaded = Level::LevelLibrary::Load("67");
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    FlightCountingView view;
    View::TryHandBoardLook(view, nullptr);
    Editor::LevelPlayer player(*loaded.level, &view, 1);
    const auto outcome = player.PlayAuto();
    ASSERT_TRUE(outcome.error.empty()) << outcome.error;
    EXPECT_GT(view.flowerFlights, 0);
    // Zero here shows that no piece went by the other flight.
    EXPECT_EQ(view.bucketFlights, 0);
}

}  // namespace
}  // namespace Quillmoor::Match3
