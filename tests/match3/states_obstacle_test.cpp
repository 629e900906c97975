// The flower state: a hit flower spreads to its targets; the paint waits for the last flight and
// the state for every flight and clear, in whatever order the views report.

#include <gtest/gtest.h>

#include "match3/states/obstacle_states.h"
#include "states_fixture.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;

class FlowerTest : public Match3Test {
protected:
    // rows: 'F' a green flower, the letters of LevelBuilder otherwise.
    void Start(std::vector<std::string> rows) {
        // Flower cells are noted and turned into '.' before the builder reads the rows, then set
        // as flower blocks by position.
        std::vector<Point> flowers;
        const auto h = static_cast<std::int32_t>(rows.size());
        for (std::int32_t r = 0; r < h; ++r)
            for (std::size_t x = 0; x < rows[static_cast<std::size_t>(r)].size(); ++x)
                if (rows[static_cast<std::size_t>(r)][x] == 'F') {
                    rows[static_cast<std::size_t>(r)][x] = '.';
                    // Rows are listed top first while y counts from the floor, hence h - 1 - r: in
                    // {"#F#", "#R#"} the F in row 0 lands at (1,1).
                    flowers.emplace_back(static_cast<std::int32_t>(x), h - 1 - r);
                }
        auto b = LevelBuilder::FromRows(rows);
        for (auto p : flowers) b.Block(p.x, p.y, BlockType("flower", BlockColor::Green));
        level = b.Build();
        // The later flower stages are listed too, so the block factory knows the red flower that a
        // hit green one leaves behind.
        for (auto t : {BlockType("simple", BlockColor::Red), BlockType("simple", BlockColor::Green),
                       BlockType("flower", BlockColor::Green), BlockType("flower", BlockColor::Red),
                       BlockType("flower", BlockColor::None)})
            level->blockTypes.push_back(ViewEntry(t));
        FillViewData(view, *level);
        board = std::make_unique<Board>(*level, &view);
        board->Machine()->Start();  // builds the board's views, with instant views
        view.Queue().SetMode(CompletionMode::Manual);
        // The hits must land before the state is entered, because the entry launches the flights
        // from flowers already hit. Manual mode is on by then, so those flights stay pending.
        for (auto p : flowers) board->CellAt(p)->Hit(HitType::Direct, 1);
        for (auto* s : board->Machine()->States())
            if (s->Name == "Board:Flower") flower = dynamic_cast<BoardStates::FlowerState*>(s);
        board->Machine()->ChangeState(flower);
    }
    void Update() { board->Update(1.0f / 60); }
    bool Left() const { return board->Machine()->CurrentState() != flower; }
    // A cell without a block gives BlockType::None(), so checks on an emptied cell fail normally
    // instead of reading through null.
    BlockType TypeAt(Point p) const {
        auto* b = board->CellAt(p)->GetModule<BlockModule>();
        return b ? b->blockType : BlockType::None();
    }
    RecordingBoardServices services;
    RecordingBoardView view;
    std::unique_ptr<BoardData> level;
    std::unique_ptr<Board> board;
    BoardStates::FlowerState* flower = nullptr;
};

TEST_F(FlowerTest, PaintsAfterTheLastFlightAndEndsWhenFlightsAndClearsAreDone) {
    Start({"RFR"});
    // Both red neighbours of the flower are targets, one flight each.
    ASSERT_EQ(flower->PendingFlights(), 2);
    // The views report one by one, a frame apart.
    while (view.Queue().Pending()) {
        // Sampled before the report is released, so that the step in which the count falls from
        // above 0 to 0 can be recognised below.
        const bool flying = flower->PendingFlights() > 0;
        EXPECT_FALSE(TypeAt(Point(0, 0)).IdIs("flower")) << "painted before the last flight landed";
        view.Queue().CompleteNext();
        Update();
        if (flying && flower->PendingFlights() == 0) {
            EXPECT_EQ(TypeAt(Point(0, 0)), BlockType("flower", BlockColor::Red));
            // The cell is a flower from now on, so another round would fail the check for early
            // paint at the top of the loop.
            break;
        }
        EXPECT_FALSE(Left());
    }
    // What is still queued after the paint is released in one go, and a single frame must then be
    // enough to leave the state.
    view.Queue().CompleteAll();
    Update();
    EXPECT_TRUE(Left());
    EXPECT_EQ(flower->PendingClears(), 0);
    EXPECT_EQ(TypeAt(Point(2, 0)), BlockType("flower", BlockColor::Red));
    // The splash belongs to the paint and not to a flight: two flights landed, but it sounds once.
    EXPECT_EQ(std::count(services.sounds.begin(), services.sounds.end(), "bucket-splash-onboard"), 1);
}

TEST_F(FlowerTest, AFlowerWithOneCandidateSpreadsToIt) {
    // The '#' cells leave the flower at (1,1) just the red block below it, so one flight is the
    // most it can start.
    Start({"#F#", "#R#"});
    EXPECT_EQ(flower->PendingFlights(), 1);
    view.Queue().CompleteAll();
    Update();
    Update();
    EXPECT_TRUE(Left());
    EXPECT_EQ(TypeAt(Point(1, 0)), BlockType("flower", BlockColor::Red));
}

}  // namespace
}  // namespace Quillmoor::Match3
