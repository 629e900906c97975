// The goal counter, the goal looks and the five-moves warning.

#include "match3/views/view_data.h"
#include "match3_view/effects/move_warning.h"
#include "match3_view/effects/ui_quest_element.h"
#include "platform/render/particle_system.h"
#include "platform/scene/scene_object.h"
#include "platform/text/world_text.h"
#include "platform/ui/text_label.h"
#include "support/match3_view/board_look_fixture.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3::View::Testing {
namespace {

using Platform::SceneObject;

class QuestViews : public BoardLookTest {
protected:
    // Builds a counter on its own root object, so several can exist in one test. The check mark
    // starts hidden and the label holds a marker text, which shows whether a call has touched
    // them.
    Drawn::UiQuestElement& MakeCounter() {
        SceneObject& root = MakeObject("Quest");
        auto& element = root.AddComponent<Drawn::UiQuestElement>();
        SceneObject& check = root.CreateChild("Done");
        check.SetActive(false);
        element.doneCheck = &check;
        element.questCount = &root.CreateChild("Count").AddComponent<Platform::UI::TextLabel>();
        element.questCount->SetText("authored");
        element.hitParticle = &ScriptedParticles(root.CreateChild("Hit"), 0.1f, 0.2f);
        return element;
    }
};

TEST_F(QuestViews, TheCounterShowsItsCountAndTheCheckMark) {
    auto& fresh = MakeCounter();
    // Starting at zero is not the same as reaching it: no check mark appears, the label keeps its
    // text and no hit is played.
    fresh.Init(0);
    EXPECT_FALSE(fresh.doneCheck->activeSelf());
    EXPECT_EQ(fresh.questCount->text(), "authored");
    EXPECT_EQ(fresh.HitsPlayed(), 0);

    auto& counter = MakeCounter();
    counter.Init(3);
    // The count equals the initial one, yet the call still plays a hit and writes the label. The
    // update does not depend on the number changing.
    counter.SetCount(3);
    EXPECT_EQ(counter.HitsPlayed(), 1);
    EXPECT_EQ(counter.questCount->text(), "3");
    EXPECT_TRUE(counter.hitParticle->isPlaying());
    EXPECT_FALSE(counter.doneCheck->activeSelf());

    // Zero and overshooting below it finish the goal in the same way: the check mark appears and
    // the number is hidden.
    for (int last : {0, -2}) {
        SCOPED_TRACE(last);
        auto& c = MakeCounter();
        c.Init(1);
        c.SetCount(last);
        EXPECT_TRUE(c.doneCheck->activeSelf());
        EXPECT_FALSE(c.questCount->sceneObject().activeSelf());
    }
}

TEST_F(QuestViews, GoalLooksNameTheirSprites) {
    LayerViewData look;
    CellTile tile;
    tile.name = "glass1";
    tile.questSprite = "glass-goal";
    look.allTiles.push_back(tile);
    BlockQuestView block;
    block.blockViewData = std::make_shared<BlockViewData>();
    block.blockViewData->blockType = BlockType("simple", BlockColor::Red);
    block.blockViewData->sprite = "simple-red";
    EXPECT_EQ(block.QuestName(), "simple-red");
    EXPECT_EQ(block.QuestSprite(look), "simple-red");
    CellQuestView cell;
    cell.tileName = "glass1";
    EXPECT_EQ(cell.QuestSprite(look), "glass-goal");
    // An unknown tile name gives an empty sprite name and does not throw.
    cell.tileName = "missing";
    EXPECT_EQ(cell.QuestSprite(look), "");

    BlockViewDataBase pieces;
    pieces.blockViewDatas.push_back(block.blockViewData);
    EXPECT_EQ(pieces.ToDictionary().at(BlockType("simple", BlockColor::Red)), "simple-red");
    // The dictionary is keyed by block type, so adding the same entry twice repeats a key. That is
    // reported as an exception and not settled by keeping one of the two.
    pieces.blockViewDatas.push_back(block.blockViewData);
    EXPECT_THROW(pieces.ToDictionary(), std::invalid_argument);
}

TEST_F(QuestViews, TheWarningPopsInAndOutAndCompletesOnce) {
    SceneObject& root = MakeObject("Warning");
    auto& text = root.CreateChild("Text").AddComponent<Platform::WorldText>();
    text.color = Platform::Color{1, 0.5f, 0, 1};
    auto& warning = root.AddComponent<Drawn::MoveWarning>();
    warning.textComponent = &text;
    // The two seconds split into one growing and one shrinking. Play starts from scale 0 and alpha
    // 0, the scale reaches 1 after one second, and completion comes after two.
    warning.clearDuration = 2;
    int completed = 0;
    warning.AddOnComplete([&] { ++completed; });
    warning.Play();
    EXPECT_FLOAT_EQ(text.color.a, 0);
    EXPECT_FLOAT_EQ(root.localScale().x, 0);
    StepSeconds(1 + kStep);
    EXPECT_NEAR(root.localScale().x, 1, 1e-3);
    EXPECT_NEAR(text.color.a, 1, 0.05);
    EXPECT_EQ(completed, 0);
    StepSeconds(1);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(root.localScale().x, 0, 1e-3);
    // The authored colour returns in full, including its alpha of 1, while the zero scale keeps
    // the text out of sight.
    EXPECT_EQ(text.color, (Platform::Color{1, 0.5f, 0, 1}));
    // Runs well past the end to show that the callback does not fire a second time.
    StepSeconds(3);
    EXPECT_EQ(completed, 1);
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
