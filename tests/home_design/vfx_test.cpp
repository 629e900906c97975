/*
 * Plays effects from a pool of scene templates and checks what each play call leaves behind. For
 * an object with colliders, the pool clones the template, fits the clone to a collider and
 * destroys it near the end of its run; a UI effect plays on the template itself. The tests find
 * clones by their "(Clone)" name and read the particle system's fields. Effects end by stepped
 * time, so the tests count 0.1 s steps and look just before and just after the limit.
 */
#include "home_fixture.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;
using namespace Quillmoor::Platform;

namespace {

using VfxTest = Testing::HomeFixture;

// Finds a live clone by its template's name, or returns null. Objects already marked for
// destruction are passed over, and the visitor returns false at the first match to end the walk.
SceneObject* FirstClone(const std::string& name) {
    SceneObject* found = nullptr;
    SceneObject::ForEachLoaded([&](SceneObject& o) {
        if (o.name() == name + "(Clone)" && !o.IsPendingDestroy()) found = &o;
        return found == nullptr;
    });
    return found;
}

TEST_F(VfxTest, VolumeAndPointEffectsFitTheirEmitterToTheCollider) {
    // The flag beside a type makes its template a volume effect when true and a point effect when
    // false.
    auto& pool = Pool({{ParticlesType::PuffStars, true}, {ParticlesType::LongBeams, false}});
    auto& target = MakeObject("Sofa_1");
    target.SetPosition({1, 2, 3});
    target.AddComponent<BoxCollider>().size = {2, 0.5f, 3};
    Step();

    pool.PlayParticle(ParticlesType::PuffStars, &target);
    SceneObject* volume = FirstClone("PuffStars");
    ASSERT_NE(volume, nullptr);
    auto* ps = volume->GetComponent<ParticleSystem>();
    EXPECT_EQ(ps->shapeType, ParticleSystemShapeType::Box);
    EXPECT_EQ(ps->shapeScale, Vector3(2, 0.5f, 3));
    EXPECT_EQ(ps->maxParticles, 350) << "50 + 50 × 2 × 1 × 3: the 0.5 counts as 1";
    EXPECT_EQ(volume->position(), Vector3(1, 2, 3));

    pool.PlayParticle(ParticlesType::LongBeams, &target);
    SceneObject* point = FirstClone("LongBeams");
    ASSERT_NE(point, nullptr);
    // A point effect takes half the collider's size, (2, 0.5, 3) / 2, and its particle limit stays
    // at 50 instead of growing with the volume.
    EXPECT_EQ(point->GetComponent<ParticleSystem>()->shapeScale, Vector3(1, 0.25f, 1.5f));
    EXPECT_EQ(point->GetComponent<ParticleSystem>()->maxParticles, 50);
}

TEST_F(VfxTest, OneCloneEachColliderAndEachIsDestroyedWhenItsTimeReaches19) {
    auto& pool = Pool({{ParticlesType::Smoke, false}});
    auto& target = MakeObject("Table_1");
    auto& a = target.AddComponent<BoxCollider>();
    a.center = {-1, 0, 0};
    a.size = {1, 1, 1};
    auto& b = target.AddComponent<BoxCollider>();
    b.center = {1, 0, 0};
    b.size = {2, 2, 2};
    target.CreateChild("Leg").AddComponent<BoxCollider>();  // a child's collider is not the target's
    Step();
    pool.PlayParticle(ParticlesType::Smoke, &target);
    EXPECT_EQ(Clones("Smoke"), 2);
    std::vector<float> xs;
    SceneObject::ForEachLoaded([&](SceneObject& o) {
        // Adds position and fitted width, so one number checks both. The first clone gives -1 +
        // 0.5 = -0.5 and the second 1 + 1 = 2; with the sizes swapped the sums would be 0 and 1.5.
        if (o.name() == "Smoke(Clone)") xs.push_back(o.position().x + o.GetComponent<ParticleSystem>()->shapeScale.x);
        return true;
    });
    EXPECT_EQ(xs, (std::vector<float>{-0.5f, 2.0f})) << "each clone sits on and fits its own collider";

    // Both clones run for 2 s; 18 steps of 0.1 s later they are still there (time 1.8).
    for (int i = 0; i < 18; ++i) Step(0.1);
    EXPECT_EQ(Clones("Smoke"), 2);
    Step(0.1);  // time 1.9: stopped and destroyed at the end of this frame
    EXPECT_EQ(Clones("Smoke"), 0);
}

TEST_F(VfxTest, MissingTemplatesAreIgnoredAndLateTemplatesFoundAfterOneMiss) {
    auto& pool = Pool({{ParticlesType::Smoke, false}});
    auto& target = MakeObject("Lamp_1");
    target.AddComponent<BoxCollider>();
    Step();
    // The rebuild count is read here so that the later checks are relative to whatever setting up
    // the pool has cost.
    const int built = pool.CacheRebuilds();
    pool.PlayParticle(ParticlesType::BigSparkleLight, &target);
    EXPECT_EQ(Clones("BigSparkleLight"), 0);
    EXPECT_EQ(pool.CacheRebuilds(), built + 1) << "one rebuild on the miss";
    pool.PlayParticle(ParticlesType::Smoke, nullptr);  // a missing target is ignored
    EXPECT_EQ(Clones("Smoke"), 0);

    // This template joins after the map was built, so the next play call misses, rebuilds once and
    // then finds it.
    auto& late = pool.sceneObject().CreateChild("BigSparkleLight");
    auto& ps = late.AddComponent<ParticleSystem>();
    ps.playOnAwake = false;
    ps.loop = false;
    late.AddComponent<Utilities::ParticleWrapper>();
    late.AddComponent<PointVfxParticle>().ParticleType = ParticlesType::BigSparkleLight;
    pool.PlayParticle(ParticlesType::BigSparkleLight, &target);
    EXPECT_EQ(Clones("BigSparkleLight"), 1);
    VfxParticle* found = nullptr;
    EXPECT_TRUE(pool.TryGetParticle(ParticlesType::BigSparkleLight, found));
    EXPECT_EQ(pool.CacheRebuilds(), built + 2) << "found in the map now, no more rebuilds";
}

TEST_F(VfxTest, UiEffectsPlayInScreenSpaceAtTheirTargetAndStopWhenAsked) {
    auto& root = MakeObject("Vfx");
    auto& t = root.CreateChild("UiLight");
    auto& ps = t.AddComponent<ParticleSystem>();
    ps.playOnAwake = false;
    // A looping effect does not run out by itself, so the end of emission at the bottom must come
    // from StopParticle.
    ps.loop = true;
    // Without speed the particles stay where they spawn, so the first one's position can be
    // compared exactly with the icon's x and y.
    ps.startSpeed = 0;
    ps.burstCount = 5;
    t.AddComponent<UiVfxParticle>().ParticleType = ParticlesType::UiLight;
    auto& pool = root.AddComponent<VfxManager>();
    auto& icon = MakeObject("Icon");
    icon.SetPosition({200, 300, 0});
    Step();
    pool.PlayParticle(ParticlesType::UiLight, &icon);
    Step(0.1);
    ASSERT_GT(ps.particleCount(), 0);
    EXPECT_TRUE(ps.screenSpace);
    EXPECT_EQ(ps.particles().front().position, Vector2(200, 300));
    EXPECT_EQ(Clones("UiLight"), 0) << "the template itself plays";
    pool.StopParticle(ParticlesType::UiLight);
    EXPECT_FALSE(ps.isEmitting());
}

TEST_F(VfxTest, TheWrapperCallsBackOnceAndADisabledWrapperDropsItsWatch) {
    auto& o = MakeObject("Burst");
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.duration = 1;
    ps.loop = false;
    ps.playOnAwake = false;
    auto& w = o.AddComponent<Utilities::ParticleWrapper>();
    Step();
    int done = 0;
    w.Play([&] { ++done; });
    // 0.8 s into a 1 s effect is still too early for the callback.
    for (int i = 0; i < 8; ++i) Step(0.1);
    EXPECT_EQ(done, 0);
    Step(0.1);  // 0.9 s: within 0.1 s of the end
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(ps.isEmitting());
    // Runs half a second past the callback; a watch left in place would count again.
    for (int i = 0; i < 5; ++i) Step(0.1);
    EXPECT_EQ(done, 1);

    w.Play([&] { ++done; });
    // Disabling drops the pending callback for good: the 1.2 s that follow exceed the effect's
    // duration, yet the count stays at 1.
    w.SetEnabled(false);
    for (int i = 0; i < 12; ++i) Step(0.1);
    EXPECT_EQ(done, 1);
}

}  // namespace
