// Tweens of 3D rotations (slerp) and per-axis scale and position.

#include <gtest/gtest.h>

#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"

using namespace Quillmoor::Platform;

namespace {

TEST(TweenRotation, TweensTurnByQuaternionsAndScaleEachAxis) {
    HeadlessHost host(HeadlessOptions{720, 1280, 0.1});
    auto& o = SceneObject::Create("Spot");
    Tweens::LocalRotate(o, Quaternion::Euler(0, 90, 0), 1).SetEase(Ease::Linear);
    Tweens::ScaleX(o, 2, 1);
    Tweens::LocalMoveZ(o, 5, 1).SetEase(Ease::Linear);
    for (int i = 0; i < 5; ++i) host.Step();
    EXPECT_LT(Quaternion::Angle(o.localRotation(), Quaternion::Euler(0, 45, 0)), 0.1f);
    EXPECT_NEAR(o.localPosition().z, 2.5f, 1e-3f);
    for (int i = 0; i < 6; ++i) host.Step();
    EXPECT_LT(Quaternion::Angle(o.localRotation(), Quaternion::Euler(0, 90, 0)), 0.05f);
    EXPECT_EQ(o.localScale(), Vector3(2, 1, 1));
}

}  // namespace
