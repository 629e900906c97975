// The loading window's transition reports its open and its close when their last tween ends.

#include <gtest/gtest.h>

#include "core/startup/startup_scene_parts.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "support/headless_fixture.h"

namespace Quillmoor::HomeDesign::Controllers {
namespace {

using namespace Platform;
using Core::Modules::GUI::TransitionAction;

class LoadingMenuTransitionTest : public Testing::HeadlessFixture {
protected:
    HeadlessOptions Options() const override {
        HeadlessOptions o;
        o.step = 0.1;
        return o;
    }
    UI::RectTransform& Rect(SceneObject& parent, const char* name) {
        return UI::EnsureRectTransform(parent.CreateChild(name));
    }
    double TimeToComplete(LoadingMenuTransition& t) {
        double at = -1, now = 0;
        t.Apply([&] { at = now; });
        for (int i = 0; i < 30 && at < 0; ++i) {
            now += 0.1;
            Step();
        }
        return at;
    }
};

TEST_F(LoadingMenuTransitionTest, OpenAndCloseReportWhenTheirTweensEnd) {
    SceneObject& root = MakeObject("Canvas");
    UI::EnsureRectTransform(root);
    root.AddComponent<UI::Canvas>();
    root.AddComponent<UI::CanvasScaler>().referenceResolution = {720, 1280};
    auto& transition = root.AddComponent<LoadingMenuTransition>();
    UI::RectTransform& back = Rect(root, "BackObjects");
    UI::RectTransform& frame = Rect(root, "Frame");
    UI::RectTransform& progress = Rect(root, "Progress");
    auto& bg = Rect(root, "Bg").sceneObject().AddComponent<UI::Image>();
    transition._backObjects = &back;
    transition._frame = &frame;
    transition._progress = &progress;
    transition._bg = &bg;

    EXPECT_NEAR(TimeToComplete(transition), 0.2, 0.05);
    EXPECT_EQ(back.sizeDelta(), (Vector2{720, 1280}));
    EXPECT_FLOAT_EQ(back.anchoredPosition().y, 640);
    EXPECT_FLOAT_EQ(progress.anchoredPosition().y, 25);

    transition._transitionAction = TransitionAction::_close;
    EXPECT_NEAR(TimeToComplete(transition), 0.9, 0.05);
    EXPECT_FLOAT_EQ(bg.alpha(), 0);
    EXPECT_FLOAT_EQ(frame.anchoredPosition().x, -933);
    EXPECT_FLOAT_EQ(back.anchoredPosition().x, 1050);
}

}  // namespace
}  // namespace Quillmoor::HomeDesign::Controllers
