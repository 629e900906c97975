// The score steps a replay shows: the local estimate per clearing operation, corrected so the
// last step lands on the server's gain.
#include <gtest/gtest.h>

#include <vector>

#include "online/replay/online_score_presentation.h"

namespace Quillmoor::Online {
namespace {

// Steps are running totals, one entry per operation, with 0 for those that show no points. In "two
// cascades" the clears are worth 3 x 10 = 30 and 3 x 10 x 2 = 60, so they show 30 and 90 while the
// swap, fall and spawn stay 0. The last scoring step is set to the gain, so a row with one scorer
// proves only the correction; earlier steps, such as the 40 in the last row, show the estimate
// itself.
TEST(ReplayScoreSteps, TheEstimateIsSpreadOverTheClearsAndCorrectedToTheGain) {
    struct Row {
        const char* name;
        const char* operations;
        std::int32_t gain;
        std::vector<std::int32_t> steps;
    };
    const Row rows[] = {
        {"one clear of three", R"([{"op":"clear","cells":[[0,0],[1,0],[2,0]],"cascade":0,"matchSize":3}])", 30, {30}},
        {"a match of four earns its bonus", R"([{"op":"clear","cells":[[0,0],[1,0],[2,0]],"matchSize":4}])", 40, {40}},
        {"an estimate off the gain is corrected", R"([{"op":"clear","cells":[[0,0],[1,0],[2,0]],"matchSize":4}])",
         30, {30}},
        {"two cascades",
         R"([{"op":"swap"},{"op":"clear","cells":[[0,0],[1,0],[2,0]],"cascade":0},{"op":"fall"},
             {"op":"clear","cells":[[0,1],[1,1],[2,1]],"cascade":1},{"op":"spawn"}])",
         90, {0, 30, 0, 90, 0}},
        {"an activation in cascade 2", R"([{"op":"booster_activate","removedCells":[[0,0],[1,0],[2,0],[3,0],[4,0]],
                                            "cascade":2}])",
         300, {300}},
        {"cells counted twice score once; the gain moves to the last scorer",
         R"([{"op":"booster_activate","removedCells":[[0,0],[1,0]],"cascade":0},
             {"op":"clear","cells":[[0,0],[1,0]],"cascade":0},
             {"op":"clear","cells":[[0,0]],"cascade":1}])",
         100, {0, 0, 100}},
        {"a gain of 0", R"([{"op":"clear","cells":[[0,0],[1,0],[2,0]]}])", 0, {0}},
        {"a match of five in a later cascade, negative cascades count as 0",
         R"([{"op":"clear","cells":[[0,0]],"cascade":-4,"matchSize":5},{"op":"clear","cells":[[0,0]],"cascade":1,
             "matchSize":5}])",
         40 + 20 + 60, {40, 120}},
    };
    for (const Row& row : rows) {
        const Json operations = Json::parse(row.operations);
        EXPECT_EQ(OnlineScorePresentation::BuildSteps(&operations, row.gain), row.steps) << row.name;
    }
}

// A missing or non-array operations value gives an empty list, but malformed entries keep their
// places: three entries give three zeros, so a step's index still matches its operation's. The
// gain of 50 is dropped, not put on an operation that scored nothing.
TEST(ReplayScoreSteps, NoOperationsGiveNoStepsAndMalformedEntriesScoreNothing) {
    EXPECT_TRUE(OnlineScorePresentation::BuildSteps(nullptr, 50).empty());
    const Json notArray = Json::object();
    EXPECT_TRUE(OnlineScorePresentation::BuildSteps(&notArray, 50).empty());
    const Json odd = Json::parse(R"([7, {"op":"clear","cells":[[1],"a",{"x":1}]}, {"op":"clear","cells":3}])");
    EXPECT_EQ(OnlineScorePresentation::BuildSteps(&odd, 50), (std::vector<std::int32_t>{0, 0, 0}))
        << "no operation scored: the gain has nowhere to go";
}

}  // namespace
}  // namespace Quillmoor::Online
