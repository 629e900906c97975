// The animator's triggers, parameter hashes and rebind; the after-a-camera-rendered hook.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/animator.h"
#include "platform/scene/scene_object.h"
#include "support/headless_fixture.h"

namespace {

using namespace Quillmoor::Platform;

class AnimatorTriggerTest : public Quillmoor::Testing::HeadlessFixture {};

TEST_F(AnimatorTriggerTest, TriggerIsConsumedByOneTransitionAndHashesNameParameters) {
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Idle", 1, true);
    controller->AddState("Pop", 1, true);
    controller->AddTransition("Idle", "Pop", "Go");
    controller->AddTransition("Pop", "Idle", "Go");
    controller->AddTransition("", "Idle", "Reset");
    auto& animator = MakeObject("A").AddComponent<Animator>();
    animator.controller = controller;
    animator.Advance(0);  // enters the default state
    ASSERT_EQ(animator.GetCurrentAnimatorStateInfo().name, "Idle");

    animator.SetTrigger(Animator::StringToHash("Go"));
    animator.Advance(0);
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo().name, "Pop");
    EXPECT_FALSE(animator.IsTriggerSet("Go"));
    animator.Advance(0);  // consumed: no way back
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo().name, "Pop");

    animator.SetBool(Animator::StringToHash("Reset"), true);
    animator.Advance(0);
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo().name, "Idle");
    animator.SetBool(12345, true);  // an unknown hash sets nothing

    std::vector<std::string> exited;
    ScopedConnection c = animator.StateExited.Subscribe([&](const std::string& s) { exited.push_back(s); });
    animator.SetTrigger("Go");
    animator.Rebind();
    EXPECT_EQ(exited, std::vector<std::string>{"Idle"});
    EXPECT_FALSE(animator.GetBool("Reset"));
    EXPECT_FALSE(animator.IsTriggerSet("Go"));
    animator.Advance(0);
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo().name, "Idle");
}

}  // namespace

#include "platform/render/camera.h"
#include "platform/render/render_pipeline.h"

namespace {

class CameraRenderedTest : public Quillmoor::Testing::HeadlessFixture {};

TEST_F(CameraRenderedTest, RaisedOncePerCameraAndFrame) {
    auto& a = MakeObject("A").AddComponent<Camera>();
    auto& b = MakeObject("B").AddComponent<Camera>();
    std::vector<Camera*> rendered;
    ScopedConnection c =
        RenderPipeline::CameraRendered().Subscribe([&](Camera& cam) { rendered.push_back(&cam); });
    Step();
    ASSERT_EQ(rendered.size(), 2u);
    EXPECT_NE(std::find(rendered.begin(), rendered.end(), &a), rendered.end());
    EXPECT_NE(std::find(rendered.begin(), rendered.end(), &b), rendered.end());
    b.SetEnabled(false);
    Step();
    EXPECT_EQ(rendered.size(), 3u);
    EXPECT_EQ(rendered.back(), &a);
}

}  // namespace
