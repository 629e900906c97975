#include "core/di/implicit_module_factory.h"
#include "core/di/loadable_context.h"
#include "core/di/mono_module.h"
#include "core/util/object_pool.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"

#include <gtest/gtest.h>

namespace monotest {

using namespace Quillmoor::Core::DI;
using namespace Quillmoor::Platform;

struct AudioLike : MonoModule {
    int inits = 0;
    void Init() override { ++inits; }
};
struct PlainLike : Module {};

class MonoModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.MakeCurrent();
        tree.RegisterScene("One", [](Scene&) {});
        tree.RegisterScene("Two", [](Scene&) {});
        tree.LoadScene("One");
    }
    SceneTree tree;
};

TEST_F(MonoModuleTest, ComponentModulesLiveOnThePersistentContainer) {
    auto factory = std::make_shared<ImplicitModuleFactory>(nullptr, true);
    Context context(factory);
    auto audio = context.Register<AudioLike>();
    auto plain = context.Register<PlainLike>();
    SceneObject* container = SceneObject::Find("_ModuleContainer");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetComponent<AudioLike>(), audio.get());
    EXPECT_EQ(&factory->EnsureContainer(), container);
    EXPECT_EQ(audio->ToString(), "AudioLike");
    context.Init();
    EXPECT_EQ(audio->inits, 1);

    Ref<SceneObject> kept(container);
    tree.LoadScene("Two");
    EXPECT_TRUE(kept.IsAlive());
    EXPECT_EQ(kept->GetComponent<AudioLike>(), audio.get());

    DestroyImmediate(*container);
    EXPECT_FALSE(kept.IsAlive());
    SceneObject& fresh = factory->EnsureContainer();  // made again after destruction
    EXPECT_EQ(fresh.name(), "_ModuleContainer");
    EXPECT_TRUE(Ref<SceneObject>(&fresh).IsAlive());
}

TEST_F(MonoModuleTest, WithoutPersistenceTheContainerGoesWithTheScene) {
    ImplicitModuleFactory factory(nullptr, false);
    Ref<SceneObject> container(&factory.EnsureContainer());
    tree.LoadScene("Two");
    EXPECT_FALSE(container.IsAlive());
}

TEST_F(MonoModuleTest, PoolSkipsDestroyedSceneObjects) {
    int made = 0;
    Quillmoor::Utilities::ObjectPool<Ref<SceneObject>> pool(2, [&] {
        ++made;
        return Ref<SceneObject>(&SceneObject::Create("Effect"));
    });
    Ref<SceneObject> effect = pool.Get();
    pool.Release(effect);
    DestroyImmediate(*effect);
    Ref<SceneObject> next = pool.Get();
    EXPECT_TRUE(next.IsAlive());
    EXPECT_EQ(made, 2);
    pool.Release(effect);  // gone: ignored
    EXPECT_EQ(pool.CountInactive(), 0);
}

}  // namespace monotest
