/*
 * Starts the engine for home design tests on freshly reset statics and assembles small scenes of
 * spots, models and particle templates out of real components. SetUp installs sinks that append
 * log messages and telemetry to the fixture's own vectors, and Logged searches the log messages.
 * Spot builds its children through Model and finishes with the data collection, while Pool puts
 * its manager on after the templates. A test calls these helpers first, steps frames and then
 * reads components, the vectors or the count from Clones.
 */
#pragma once
// A headless engine with the click system, the logging observer and helpers that build spots
// the way room scene files lay them out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/logging/log.h"
#include "core/startup/core_hooks.h"
#include "core/ui/clickable_object.h"
#include "core/ui/particle_wrapper.h"
#include "home_design/decor/action_set.h"
#include "home_design/vfx/vfx_manager.h"
#include "platform/physics/colliders.h"
#include "platform/physics/pointer_over_ui.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Testing {

class HomeFixture : public HeadlessFixture {
protected:
    Platform::HeadlessOptions Options() const override {
        Platform::HeadlessOptions o;
        o.step = 0.1;
        return o;
    }
    void SetUp() override {
        // Reset before the base class brings the engine up, so state left by an earlier test in
        // the same process cannot be seen during start-up.
        Quillmoor::Testing::ResetAllStatics();
        HeadlessFixture::SetUp();
        // The observer captures this and writes to logs, so it must not outlive the fixture;
        // TearDown replaces it with null.
        Logger::Log::SetObserver([this](const Logger::LogCall& c) { logs.push_back(c.message); });
        // An entry is the type alone, or type and level joined by a colon: type a with level b is
        // stored as a:b.
        HomeDesign::ActionSet::TelemetrySink = [this](const std::string& type, const std::optional<std::string>& level) {
            telemetry.push_back(type + (level ? ":" + *level : ""));
        };
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        Logger::Log::SetObserver(nullptr);
        // Queries and hooks are detached while the engine still exists; only the click system is
        // reset after the base class has taken the engine down.
        Platform::PointerOverUi::SetQuery(nullptr);
        HomeDesign::Controllers::CoreHooks::ResetForTests();
        Platform::TweenManager::ResetDefault();
        HeadlessFixture::TearDown();
        Utilities::ClickableObjectSystem::ResetForTests();
    }

    // An orthographic camera over 7.2 × 12.8 units (100 pixels a unit at 720 × 1280).
    Platform::Camera& RoomCamera() {
        auto& o = MakeObject("SceneCamera");
        o.SetTag("MainCamera");
        o.SetPosition({0, 0, -10});
        auto& cam = o.AddComponent<Platform::Camera>();
        // This is half the visible height: 2 × 6.4 = 12.8 units, and 1280 / 12.8 gives the 100
        // pixels a unit.
        cam.orthographicSize = 6.4f;
        cam.sortByDistance = true;
        return cam;
    }

    // A spot with models of the given indices (sizes w × h at the spot), placeholders, and the kind's changer.
    Platform::SceneObject& Spot(const std::string& name, HomeDesign::DecorType kind, std::vector<int> indices,
                                int placeholders = 1, Platform::Vector3 at = {}, Platform::Vector2 size = {1, 1}) {
        using namespace HomeDesign;
        // Children have a fixed order, models as listed in indices and then placeholders, so tests
        // can use GetChild: indices {1, 2, 3} put the model with index 3 at child 2.
        auto& spot = MakeObject(name);
        spot.SetPosition(at);
        auto& data = spot.AddComponent<ActionSetData>();
        data.Info = name;
        data.DecorType = kind;
        spot.AddComponent<ActionSet>();
        // There is no default case: a new DecorType needs its own line here, or its spot is built
        // without a changer.
        switch (kind) {
            case DecorType::GameObjChanger: spot.AddComponent<GameObjChanger>(); break;
            case DecorType::GameObjChangerWithPrevModel: spot.AddComponent<GameObjChangerWithPrevModel>(); break;
            case DecorType::MaterialChanger: spot.AddComponent<MaterialChanger>(); break;
            case DecorType::SceneCleaner: spot.AddComponent<SceneCleaner>(); break;
        }
        for (int i : indices) Model(spot, name + "_" + std::to_string(i), i, size);
        for (int p = 0; p < placeholders; ++p) spot.CreateChild(name + "_Place" + std::to_string(p)).SetActive(false);
        // Collecting comes last because the models and placeholders must already be children of
        // the spot.
        data.CollectItemsData();
        return spot;
    }
    Platform::SceneObject& Model(Platform::SceneObject& spot, const std::string& name, int index, Platform::Vector2 size) {
        auto& m = spot.CreateChild(name);
        auto& sr = m.AddComponent<Platform::SpriteRenderer>();
        (void)sr;
        auto& box = m.AddComponent<Platform::BoxCollider>();
        // Only the collider takes the given size; the sprite renderer is left as it was created.
        box.size = {size.x, size.y, 0.5f};
        m.AddComponent<Utilities::ClickableObject>(true, std::vector<std::string>{});
        m.AddComponent<HomeDesign::ItemData>().Index = index;
        m.AddComponent<HomeDesign::Item>();
        return m;
    }
    // A pool with 3D templates of the given types (budget 50, 2 s, no loop).
    HomeDesign::VfxManager& Pool(std::vector<std::pair<HomeDesign::ParticlesType, bool>> volumeByType) {
        using namespace HomeDesign;
        auto& root = MakeObject("Vfx");
        for (auto [type, volume] : volumeByType) {
            auto& t = root.CreateChild(std::string(NameOf(type)));
            auto& ps = t.AddComponent<Platform::ParticleSystem>();
            ps.duration = 2;
            ps.loop = false;
            ps.playOnAwake = false;
            ps.maxParticles = 50;
            t.AddComponent<Utilities::ParticleWrapper>();
            // The casts give both arms one type, since references to two sibling classes have no
            // common type for the conditional operator. A true flag picks the volume kind, false
            // the point kind.
            VfxParticle& v = volume ? static_cast<VfxParticle&>(t.AddComponent<VolumeVfxParticle>())
                                    : static_cast<VfxParticle&>(t.AddComponent<PointVfxParticle>());
            v.ParticleType = type;
        }
        return root.AddComponent<VfxManager>();
    }
    int Clones(const std::string& templateName) {
        int n = 0;
        Platform::SceneObject::ForEachLoaded([&](Platform::SceneObject& o) {
            // The name must match exactly, and a clone already marked for destruction is not
            // counted although it is still loaded.
            if (o.name() == templateName + "(Clone)" && !o.IsPendingDestroy()) ++n;
            return true;
        });
        return n;
    }
    bool Logged(const std::string& text) const {
        for (auto& l : logs)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> logs;
    std::vector<std::string> telemetry;
};

}  // namespace Quillmoor::Testing
