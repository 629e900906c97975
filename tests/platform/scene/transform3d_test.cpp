// Transforms in 3D: quaternion rotations with Euler angles and slerp, per-axis scale, point and
// direction transforms; objects turned about z alone keep the exact arithmetic of the 2D form.
// (Tweens of rotations: tests/platform/tween/tween_rotation_test.cpp.)

#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"

using namespace Quillmoor::Platform;

namespace {

bool Near(Vector3 a, Vector3 b, float eps = 1e-4f) { return Vector3::Distance(a, b) < eps; }

// The 2D composition every board, UI and tilemap result was made with.
Vector3 Reference2D(const std::vector<std::tuple<Vector3, Vector3, float>>& chainLeafFirst, Vector3 p) {
    for (auto& [pos, scale, z] : chainLeafFirst) {
        Vector3 v = Vector3::Scale(scale, p);
        if (z != 0) {
            float r = z * Mathf::Deg2Rad, c = std::cos(r), s = std::sin(r);
            v = {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
        }
        p = pos + v;
    }
    return p;
}

TEST(Transform3D, TurnsAboutZAloneGiveBitIdenticalResults) {
    HeadlessHost host;
    const struct {
        Vector3 pos, scale;
        float z;
    } chain[] = {{{3, -2, 1}, {2, 0.5f, 1}, 30}, {{0.25f, 7, 0}, {-1, 1, 1}, -112.5f}, {{-4, 0.1f, 2}, {1.5f, 1.5f, 1}, 0}};
    SceneObject* parent = nullptr;
    std::vector<std::tuple<Vector3, Vector3, float>> leafFirst;
    for (auto& c : chain) {
        auto& o = SceneObject::Create("Node", parent);
        o.SetLocalPosition(c.pos);
        o.SetLocalScale(c.scale);
        o.SetLocalEulerAngles({0, 0, c.z});
        leafFirst.insert(leafFirst.begin(), {c.pos, c.scale, c.z});
        parent = &o;
    }
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 2, 3}, Vector3{-0.3f, 11, 0}}) {
        EXPECT_EQ(parent->TransformPoint(p), Reference2D(leafFirst, p));
    }
    EXPECT_TRUE(parent->RotatesAboutZOnly());
    EXPECT_EQ(parent->eulerAngles(), Vector3(0, 0, 30 - 112.5f));
}

TEST(Transform3D, EulerQuaternionsRoundTripAndSlerpTakesTheShortWay) {
    for (Vector3 e : {Vector3{10, 20, 30}, Vector3{-45, 170, -90}, Vector3{0, 90, 0}, Vector3{80, -30, 5}}) {
        const Quaternion q = Quaternion::Euler(e);
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(q.eulerAngles()), q), 0.05f) << e.x << " " << e.y << " " << e.z;
    }
    // Z first, then x, then y.
    const Quaternion q = Quaternion::Euler(90, 90, 0);
    EXPECT_TRUE(Near(q * Vector3{0, 0, 1}, {0, -1, 0}));  // x turns it to -y, then y leaves it
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3{1, 0, 0}, {0, 1, 0}));
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3{0, 1, 0}, {0, 0, 1}));
    const Quaternion half = Quaternion::Slerp(Quaternion::Euler(0, 0, 10), Quaternion::Euler(0, 0, 350), 0.5f);
    EXPECT_LT(Quaternion::Angle(half, Quaternion::Identity()), 0.01f) << "through 0, not through 180";
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3{1, 2, 3}), {1, 2, 3}));
}

TEST(Transform3D, PointsDirectionsAndReparentingInFullThreeD) {
    HeadlessHost host;
    auto& parent = SceneObject::Create("Parent");
    parent.SetLocalPosition({1, 2, 3});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 3, 4});
    auto& child = SceneObject::Create("Child", &parent);
    child.SetLocalPosition({1, 0, 0});
    EXPECT_FALSE(child.RotatesAboutZOnly());
    // (1,0,0) scaled to (2,0,0), turned 90° about y to (0,0,-2), moved by the parent.
    EXPECT_TRUE(Near(child.position(), {1, 2, 1}));
    EXPECT_TRUE(Near(parent.InverseTransformPoint(child.position()), {1, 0, 0}));
    EXPECT_TRUE(Near(parent.TransformDirection({1, 0, 0}), {0, 0, -1}));
    EXPECT_TRUE(Near(parent.TransformVector({1, 0, 0}), {0, 0, -2}));
    EXPECT_TRUE(Near(parent.InverseTransformDirection({0, 0, -1}), {1, 0, 0}));

    child.SetEulerAngles({30, 0, 10});
    const Quaternion world = child.rotation();
    EXPECT_LT(Quaternion::Angle(world, Quaternion::Euler(30, 0, 10)), 0.05f);
    const Vector3 at = child.position();
    child.SetParent(nullptr, true);
    EXPECT_TRUE(Near(child.position(), at));
    EXPECT_LT(Quaternion::Angle(child.rotation(), world), 0.05f);
}

}  // namespace
