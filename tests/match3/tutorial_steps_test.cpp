// Tutorial steps from their records: the object a record builds, the sequence a board view runs,
// and headless play meeting the steps as a player does.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "match3/cells/cell.h"
#include "match3/level/level_loader.h"
#include "match3/puzzle/board_tutorial_steps.h"
#include "platform/render/tilemap.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "states_fixture.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Match3 {
namespace {

using Cells::Point;
using nlohmann::ordered_json;

TutorialStepRecord Record(const char* json) {
    std::string error;
    auto r = BoardTutorialSteps::Parse(ordered_json::parse(json), error);
    EXPECT_TRUE(r) << error;
    return r.value_or(TutorialStepRecord{});
}

class TutorialSteps : public Quillmoor::Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        Quillmoor::Testing::ResetAllStatics();
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        HeadlessFixture::TearDown();
    }
};

TEST_F(TutorialSteps, AStepAllowsExactlyItsArrowsAndItsOkButtonEndsIt) {
    const auto record = Record(R"({"dialog": "امتحان کن", "hideByFall": false, "arrows": [
        {"x": 0, "y": 0, "direction": "Top"}, {"x": 1, "y": 2, "direction": "Left"},
        {"x": 2, "y": 1, "direction": "Bottom"}, {"x": 3, "y": 3, "direction": "Right"}]})");
    const Point offset(4, 1);
    BoardTutorial& step = BoardTutorialSteps::Build("BoardTutorials/Test-1", record, offset);
    EXPECT_EQ(step.sceneObject().name(), "Test-1");

    auto* frame = BoardTutorial::FindDeepChild(step.sceneObject(), "dialog-frame");
    ASSERT_NE(frame, nullptr);
    auto* label = frame->GetComponentInChildren<Platform::UI::TextLabel>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "امتحان کن");
    auto* ok = BoardTutorial::FindDeepChild(*frame, "ok-button");
    ASSERT_NE(ok, nullptr);
    // The arrows sit at board cell + offset.
    auto* map = step.sceneObject().GetComponentInChildren<Platform::Tilemap>(true);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->HasTile({1 + 4, 2 + 1, 0}));

    int hidden = 0;
    step.OnHide = [&] { ++hidden; };
    step.SetData(offset, 5, 5);
    // Each arrow's tile name reads back as its own direction and nothing else.
    const Direction all[] = {Direction::Top, Direction::Left, Direction::Bottom, Direction::Right};
    for (const auto& arrow : record.arrows)
        for (Direction d : all)
            EXPECT_EQ(step.IsValidSwap(arrow.cell, d), d == arrow.direction)
                << arrow.cell.ToString() << " " << ToString(d);
    EXPECT_FALSE(step.IsValidSwap(Point(1, 1), Direction::Top));

    ok->GetComponent<Platform::UI::Button>()->onClick.Raise();
    ok->GetComponent<Platform::UI::Button>()->onClick.Raise();
    EXPECT_EQ(hidden, 1);
}

TEST_F(TutorialSteps, RefusedRecordsAndNames) {
    const char* bad[] = {
        R"([1, 2])",
        R"({"dialog": 3})",
        R"({"hideByFall": "yes"})",
        R"({"arrows": {"x": 1}})",
        R"({"arrows": [{"x": 1, "y": 1, "direction": "Up"}]})",
        R"({"arrows": [{"x": -1, "y": 1, "direction": "Left"}]})",
        R"({"arrows": [{"x": 1.5, "y": 1, "direction": "Left"}]})",
        R"({"arrows": [{"y": 1, "direction": "Left"}]})",
        R"({"hideByFall": true, "arrows": []})",  // it would refuse every swap and never end
    };
    for (const char* json : bad) {
        std::string error;
        EXPECT_FALSE(BoardTutorialSteps::Parse(ordered_json::parse(json), error)) << json;
        EXPECT_FALSE(error.empty()) << json;
    }
    EXPECT_TRUE(Record(R"({"dialog": "سلام"})").arrows.empty());

    const std::map<std::string, bool> names = {
        {"BoardTutorials/Glass-1", true},        {"BoardTutorials/Glass_Double", true},
        {"BoardTutorials/", false},              {"BoardTutorials/../GameSetting/x", false},
        {"BoardTutorials/a/b", false},           {"Match3/LevelData/1", false},
        {"/etc/passwd", false},                  {"BoardTutorials/Glass-1.json", false},
    };
    for (const auto& [name, ok] : names) EXPECT_EQ(BoardTutorialSteps::IsStepName(name), ok) << name;
    std::string error;
    EXPECT_FALSE(BoardTutorialSteps::Load("BoardTutorials/../Match3/LevelData/1", error));
}

TEST_F(TutorialSteps, EveryStepTheBuiltInLevelsNameLoads) {
    Level::LevelLibrary::ResetForTests();
    int steps = 0;
    for (const auto& id : Level::LevelLibrary::Ids()) {
        auto loaded = Level::LevelLibrary::Load(id);
        ASSERT_TRUE(loaded.Ok()) << id;
        for (const auto& name : loaded.level->boardTutorialPrefabs) {
            std::string error;
            auto record = BoardTutorialSteps::Load(name, error);
            ASSERT_TRUE(record) << "level " << id << ": " << name << ": " << error;
            EXPECT_FALSE(record->dialog.empty()) << name;
            ++steps;
        }
    }
    EXPECT_GT(steps, 0);
}

TEST_F(TutorialSteps, TheSequenceShowsStepsInOrderSkipsMissingOnesThenAllowsEverySwap) {
    BoardTutorialSequence sequence;
    std::vector<std::string> asked;
    sequence.loader = [&](const std::string& name, std::string& error) -> std::optional<TutorialStepRecord> {
        asked.push_back(name);
        if (name == "BoardTutorials/A")
            return Record(R"({"dialog": "یک", "arrows": [{"x": 1, "y": 1, "direction": "Right"}]})");
        if (name == "BoardTutorials/B") return Record(R"({"dialog": "دو"})");
        error = "no readable record";
        return std::nullopt;
    };
    sequence.SetSteps({"BoardTutorials/A", "BoardTutorials/Missing", "BoardTutorials/B"});
    sequence.SetBoard(Point(0, 0), 4, 4);
    EXPECT_FALSE(sequence.HasTutorial());
    EXPECT_TRUE(sequence.IsValidSwap(Point(0, 0), Direction::Top));

    sequence.ShowNext();  // the board has appeared
    ASSERT_TRUE(sequence.HasTutorial());
    Platform::Ref<Platform::SceneObject> first = &sequence.Current()->sceneObject();
    EXPECT_EQ(first->name(), "A");
    EXPECT_TRUE(sequence.IsValidSwap(Point(1, 1), Direction::Right));
    EXPECT_FALSE(sequence.IsValidSwap(Point(0, 0), Direction::Top));

    ASSERT_TRUE(sequence.PressOk());
    ASSERT_TRUE(sequence.HasTutorial());
    EXPECT_EQ(sequence.Current()->sceneObject().name(), "B");
    EXPECT_FALSE(sequence.IsValidSwap(Point(1, 1), Direction::Right));  // B has no arrows
    Step();
    EXPECT_FALSE(first) << "the finished step is destroyed";

    ASSERT_TRUE(sequence.PressOk());
    EXPECT_FALSE(sequence.HasTutorial());
    EXPECT_FALSE(sequence.PressOk());
    EXPECT_TRUE(sequence.IsValidSwap(Point(0, 0), Direction::Top));
    EXPECT_EQ(asked, (std::vector<std::string>{"BoardTutorials/A", "BoardTutorials/Missing", "BoardTutorials/B"}));
}

// A level whose best move (greens, the goal) is not the plain red match at (3, 2) Left.
class TutorialPlay : public TutorialSteps {
protected:
    void SetUp() override {
        TutorialSteps::SetUp();
        level = Testing::MakeLevel({"CPYCP", "PYCPY", "RRCRY", "YCGPC", "GGYGG"},
                                   {BlockColor::Red, BlockColor::Green, BlockColor::Cyan, BlockColor::Purple,
                                    BlockColor::Yellow},
                                   {Testing::ColourGoal(BlockColor::Green, 200)}, 10);
        View::BoardViewData data;
        data.blockViewData.blockViewDatas = level->blockTypes;
        view.SetViewData(data, nullptr);
        view.sequence.loader = [](const std::string& name, std::string&) -> std::optional<TutorialStepRecord> {
            if (name == "BoardTutorials/Arrow")
                return Record(R"({"dialog": "x", "hideByFall": true,
                                  "arrows": [{"x": 3, "y": 2, "direction": "Left"}]})");
            return Record(R"({"dialog": "x"})");
        };
        swipes = Cells::Cell::SwapRequest().Subscribe(
            [this](Point p, Direction d) { requests.push_back({p, d}); });
    }
    void TearDown() override {
        swipes.Disconnect();
        TutorialSteps::TearDown();
    }
    std::unique_ptr<BoardData> level;
    HeadlessTutorialBoardView view;
    Platform::Connection swipes;
    std::vector<std::pair<Point, Direction>> requests;
};

TEST_F(TutorialPlay, TheAutomaticPlayerAnswersOkThenPlaysTheArrowBeforeThePredictorsMove) {
    level->boardTutorialPrefabs = {"BoardTutorials/Ok", "BoardTutorials/Arrow"};
    Editor::LevelPlayer player(*level, &view, 3);
    ASSERT_TRUE(player.RunUntilRest());
    auto best = player.BestMove();
    ASSERT_TRUE(best);
    // The predictor would play elsewhere (the arrow's swap is (2, 2) Right seen from the other side).
    EXPECT_FALSE(best->position == Point(2, 2) && best->direction == Direction::Right);

    const auto outcome = player.PlayAuto(2);
    EXPECT_TRUE(outcome.error.empty()) << outcome.error;
    EXPECT_EQ(outcome.movesMade, 2);
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0], std::make_pair(Point(3, 2), Direction::Left));
    EXPECT_EQ(player.TutorialStep(), nullptr) << "the arrow step ends at the rest after its move";
}

TEST_F(TutorialPlay, AScriptedRunGetsPastOkSteps) {
    level->boardTutorialPrefabs = {"BoardTutorials/Ok", "BoardTutorials/Ok-2"};
    Editor::LevelPlayer player(*level, &view, 3);
    const auto outcome = player.PlayScript({{Point(3, 2), Direction::Left}});
    EXPECT_EQ(outcome.movesMade, 1);
    EXPECT_EQ(player.TutorialStep(), nullptr);
}

// Without an engine or a view, a level with steps still meets them (the player makes both).
class TutorialPlayWithoutEngine : public Testing::Match3Test {};

TEST_F(TutorialPlayWithoutEngine, ABuiltInLevelShowsItsFirstStep) {
    Level::LevelLibrary::ResetForTests();
    for (const auto& id : Level::LevelLibrary::Ids()) {
        auto loaded = Level::LevelLibrary::Load(id);
        ASSERT_TRUE(loaded.Ok());
        if (loaded.level->boardTutorialPrefabs.empty()) continue;
        const std::string first = loaded.level->boardTutorialPrefabs.front();
        Editor::LevelPlayer player(*loaded.level, nullptr, 1);
        ASSERT_TRUE(player.RunUntilRest());
        ASSERT_NE(player.TutorialStep(), nullptr) << "level " << id;
        EXPECT_EQ("BoardTutorials/" + player.TutorialStep()->sceneObject().name(), first);
        return;
    }
    GTEST_SKIP() << "no built-in level has tutorial steps";
}

}  // namespace
}  // namespace Quillmoor::Match3
