// Match finding over small boards: lines, shapes, squares, refusals, boosters and plants.

#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/states/match_state.h"
#include "support/match3/level_builder.h"
#include "support/match3/match3_test.h"
#include "support/match3/recording_views.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;

// Lays out small boards from rows of letters, runs the match check once on each and compares the
// records left on the board with an expected list. Found holds a record's type, cell positions and
// origin, and its comparison is sensitive to order, so the cases also fix the order of records and
// of cells within them. Rows are written top first, so the last string is y 0. The closing tests
// cover the origin after a swap, the marks on cells and the callbacks.
struct Found {
    MatchType type;
    std::vector<Point> cells;
    Point origin;
    friend bool operator==(const Found&, const Found&) = default;
};

std::ostream& operator<<(std::ostream& os, const Found& f) {
    os << ToString(f.type) << " origin " << f.origin.ToString() << " [";
    for (auto& p : f.cells) os << p.ToString();
    return os << "]";
}

struct ScanCase {
    const char* name;
    std::vector<std::string> rows;
    std::function<void(LevelBuilder&)> tweak;
    bool fromSwap;
    std::vector<Found> expected;
};

class MatchScan : public Match3Test, public ::testing::WithParamInterface<ScanCase> {};

std::vector<Found> Scan(Board& board) {
    std::vector<Found> out;
    board.GetMatchBehaviour().CheckMatches(nullptr, nullptr);
    for (auto& m : board.MatchInfos()) {
        Found f{m.matchType, {}, m.OriginCell->position};
        for (auto* c : m.MatchedCells) f.cells.push_back(c->position);
        out.push_back(f);
    }
    return out;
}

TEST_P(MatchScan, FindsTheRecords) {
    const auto& c = GetParam();
    auto b = LevelBuilder::FromRows(c.rows);
    if (c.tweak) c.tweak(b);
    auto data = b.Build();
    RecordingBoardView view;
    Board board(*data, &view);
    // This flag is static and shared by all boards, so each case writes it, true or false, before
    // scanning; otherwise a value from an earlier case could carry over.
    BoardStates::MatchState::CommingFromSwap = c.fromSwap;
    EXPECT_EQ(Scan(board), c.expected);
}

const MatchType H = MatchType::Horizontal, V = MatchType::Vertical, Q = MatchType::Square;

// A cell may belong to several records, as (0,0) does in the L, but squares do not overlap: the 4
// x 2 board gives squares at (0,0) and (2,0), none at (1,0). Records come column by column, so the
// line from (0,1) precedes the square at (2,0). After a swap RRHR matches x 0, 1 and 3 without the
// booster; otherwise the booster ends the run at two.
INSTANTIATE_TEST_SUITE_P(
    Boards, MatchScan,
    ::testing::Values(
        ScanCase{"FiveInARow", {"RRRRR"}, nullptr, false, {{H, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {0, 0}}}},
        ScanCase{"LShape",
                 {"R..", "R..", "RRR"},
                 nullptr,
                 false,
                 {{H, {{0, 0}, {1, 0}, {2, 0}}, {0, 0}}, {V, {{0, 0}, {0, 1}, {0, 2}}, {0, 0}}}},
        ScanCase{"Square", {"GG", "GG"}, nullptr, false, {{Q, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 0}}}},
        ScanCase{"ThreeByTwo",
                 {"RRR", "RRR"},
                 nullptr,
                 false,
                 {{H, {{0, 0}, {1, 0}, {2, 0}}, {0, 0}},
                  {Q, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 0}},
                  {H, {{0, 1}, {1, 1}, {2, 1}}, {0, 1}}}},
        ScanCase{"FourByTwo",
                 {"RRRR", "RRRR"},
                 nullptr,
                 false,
                 {{H, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 0}},
                  {Q, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 0}},
                  {H, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, {0, 1}},
                  {Q, {{2, 0}, {3, 0}, {3, 1}, {2, 1}}, {2, 0}}}},
        ScanCase{"MiddleRefusesMatch", {"R.R"}, [](LevelBuilder& b) {
                     // The dot leaves the middle empty and this fills it with a red that refuses
                     // Match, so three reds stand in a row without forming a line.
                     b.Block(1, 0, LevelBuilder::Simple(BlockColor::Red), ActionType::Match);
                 }, false, {}},
        ScanCase{"MiddleLockedAtCentre", {"RRR"}, [](LevelBuilder& b) {
                     b.Lock<GlassModule>(1, 0, ActionType::Match, Direction::Center);
                 }, false, {}},
        ScanCase{"MeterJoinsItsColour", {"RrR"}, nullptr, false, {{H, {{0, 0}, {1, 0}, {2, 0}}, {0, 0}}}},
        ScanCase{"BoosterSkippedAfterASwap", {"RRHR"}, nullptr, true, {{H, {{0, 0}, {1, 0}, {3, 0}}, {0, 0}}}},
        ScanCase{"BoosterEndsACascadeLine", {"RRHR"}, nullptr, false, {}},
        ScanCase{"PlantOnAnExit", {"G", "."}, [](LevelBuilder& b) {
                     // The green is removed before the plant takes its cell. The plant at (0,1)
                     // stands directly above the exit at (0,0) and is a match of one cell.
                     b.At(0, 1).RemoveBlock();
                     b.Block(0, 1, BlockType("plant", BlockColor::None), ActionType::HitBlock);
                     b.Add<ExitModule>(0, 0);
                 }, false, {{MatchType::ExittingPlant, {{0, 1}}, {0, 1}}}}),
    [](const auto& info) { return std::string(info.param.name); });

class MatchOrigin : public Match3Test {};

TEST_F(MatchOrigin, TheSwappedCellBecomesTheOrigin) {
    auto b = LevelBuilder::FromRows({"GCGCG", "RRRRR"});
    auto data = b.Build();
    RecordingBoardView view;
    Board board(*data, &view);
    // Must be set before the scan, which takes the origin from it. In FiveInARow the same kind of
    // line has its origin at (0,0); here it moves to (3,0), the swapped cell that lies in the
    // line.
    board.MutableLastValidSwap()->cell = board.CellAt(3, 0);
    board.MutableLastValidSwap()->otherCell = board.CellAt(3, 1);
    auto found = Scan(board);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].origin, Point(3, 0));
    EXPECT_TRUE(HasAll(board.CellAt(4, 0)->MatchType, MatchType::Horizontal));
}

TEST_F(MatchOrigin, CornerCarriesBothMarksAndCallbacksReportTheResult) {
    auto b = LevelBuilder::FromRows({"R..", "R..", "RRR"});
    auto data = b.Build();
    RecordingBoardView view;
    Board board(*data, &view);
    int success = 0, failed = 0;
    board.GetMatchBehaviour().CheckMatches([&] { ++success; }, [&] { ++failed; });
    EXPECT_EQ(board.CellAt(0, 0)->MatchType, MatchType::Horizontal | MatchType::Vertical);
    // The L gives two records, yet success is called once for the whole check.
    EXPECT_EQ(success, 1);
    EXPECT_EQ(failed, 0);
    // This is the horizontal record, but its corner prints both marks: the text shows each cell's
    // own marks, not the record's type.
    EXPECT_EQ(board.MatchInfos()[0].ToString(),
              "MatchInfo: Horizontal ((0,0)_Horizontal, Vertical) -> ((0,0)_Horizontal, Vertical), "
              "((1,0)_Horizontal), ((2,0)_Horizontal), ");
}

}  // namespace
}  // namespace Quillmoor::Match3
