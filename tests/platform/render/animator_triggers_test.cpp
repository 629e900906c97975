// The animator's triggers, parameter hashes and rebind.

#include "platform/render/animator.h"
#include "platform/scene/scene_object.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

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
