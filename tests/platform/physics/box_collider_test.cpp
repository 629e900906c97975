// 3D box colliders: the box turns and scales with its object, and a ray finds the nearest box.

#include <gtest/gtest.h>

#include "platform/app/headless_host.h"
#include "platform/physics/colliders.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"

using namespace Quillmoor::Platform;

namespace {

TEST(BoxColliderTest, TheBoxTurnsAndScalesWithItsObject) {
    HeadlessHost host;
    auto& o = SceneObject::Create("Box");
    o.SetPosition({0, 0, 5});
    auto& box = o.AddComponent<BoxCollider>();
    box.size = {2, 2, 1};
    const Ray down{{0.9f, 0.9f, 0}, {0, 0, 1}};
    EXPECT_TRUE(box.Intersect(down, 100));
    EXPECT_NEAR(*box.Intersect(down, 100), 4.5f, 1e-4f);
    o.SetEulerAngles({0, 0, 45});  // the corner at (0.9, 0.9) is now outside the diamond
    EXPECT_FALSE(box.Intersect(down, 100));
    EXPECT_TRUE(box.Intersect({{0, 1.3f, 0}, {0, 0, 1}}, 100));
    o.SetEulerAngles({0, 0, 0});
    o.SetLocalScale({3, 1, 1});
    EXPECT_TRUE(box.Intersect({{2.9f, 0, 0}, {0, 0, 1}}, 100));
    EXPECT_FALSE(box.Intersect({{0, 1.1f, 0}, {0, 0, 1}}, 100));
    o.SetLocalScale({1, 0, 1});
    EXPECT_FALSE(box.Intersect({{0, 0, 0}, {0, 0, 1}}, 100)) << "flattened to nothing";
}

TEST(BoxColliderTest, ACameraRayHitsTheNearestBoxUnderThePoint) {
    HeadlessHost host(HeadlessOptions{100, 100});
    auto& camObj = SceneObject::Create("Cam");
    camObj.SetPosition({0, 0, -10});
    camObj.SetEulerAngles({15, -20, 0});  // tilts never bend the ray off the view axis
    auto& cam = camObj.AddComponent<Camera>();
    cam.orthographicSize = 5;
    auto& far = SceneObject::Create("Far");
    far.SetPosition({0, 0, 6});
    far.AddComponent<BoxCollider>().size = {4, 4, 1};
    auto& near = SceneObject::Create("Near");
    near.SetPosition({1, 0, 2});
    near.AddComponent<BoxCollider>().size = {2, 2, 1};
    auto hit = Physics::Raycast(ScreenPointToRay(cam, {55, 50}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->sceneObject(), &near);
    hit = Physics::Raycast(ScreenPointToRay(cam, {35, 50}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->sceneObject(), &far);
}

}  // namespace
