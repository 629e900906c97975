// A returning player's room, from the first frame it is on screen: the game's own start-up on a data
// folder whose saved room has some spots decorated and others not; every frame after the room's
// scene is built shows each spot as the save has it (the chosen variant only, clutter gone once
// cleared), never the scene's authored picture with every variant up.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "core/controllers/controller.h"
#include "home_design/decor/action_set.h"
#include "home_design/decor/item.h"
#include "home_design/meta/meta_controller.h"
#include "main/app_bootstrap.h"
#include "main/home_scene.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "support/main/home_player.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using HomeDesign::MetaController;

class ReturningRoom : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() / ("glimmark-returning-room-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        ResetStatics();
        SetSceneOutput(&printed);
    }
    void TearDown() override {
        Stop();
        SetSceneOutput(nullptr);
        std::filesystem::remove_all(dataDir);
    }
    static void ResetStatics() {
        Quillmoor::Testing::ResetAllStatics();
    }
    void Stop() {
        host.reset();
        Core::Controllers::Controller::Context.reset();
        ResetStatics();
    }
    void Boot() {
        host = std::make_unique<HeadlessHost>();
        player.host = host.get();
        CommandLineOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        InstallCoreHooks();
        DefaultGameSetup(host->engine(), options);
    }
    static bool Playing() {
        auto* meta = MetaController::Instance();
        return meta && meta->CurrentStateName() == MetaController::PlayingName;
    }
    static std::shared_ptr<Profile::ProfileModule> Profiles() {
        auto context = Core::Controllers::Controller::Context;
        return context ? context->Get<Profile::ProfileModule>() : nullptr;
    }

    std::filesystem::path dataDir;
    std::ostringstream printed;
    std::unique_ptr<HeadlessHost> host;
    TestBoot::HomePlayer player;
};

// What a spot whose save applies `applied` shows: a clutter spot its clutter until cleared, any
// other spot the one model of that index (none for 0 on a spot without a previous model).
bool ShouldShow(const HomeDesign::ActionSet& set, const HomeDesign::ItemData& item, int applied) {
    if (set.GetComponent<HomeDesign::SceneCleaner>()) return applied == 0;
    return item.Index == applied;
}

TEST_F(ReturningRoom, TheSavedRoomIsWhatTheFirstFramesShow) {
    // The first visit, up to the room.
    Boot();
    for (int frame = 0; frame < 8000 && !Playing(); ++frame)
        if (!player.StartUpTouch()) host->Step();
    ASSERT_TRUE(Playing()) << printed.str();
    auto profiles = Profiles();
    ASSERT_TRUE(profiles);
    auto profile = profiles->GetLatestActiveProfile();
    ASSERT_TRUE(profile && profile->State && profile->State->StageStates);
    const std::string title = profile->State->LatestLoadedLevel.value_or("");
    ASSERT_TRUE(profile->State->StageStates->count(title)) << title;
    // Two spots decorated, the clutter cleared; the rest as a new room has them.
    const std::map<std::string, int> saved{{"Sofa", 2}, {"Plant", 3}, {"Boxes", 1}};
    auto& stage = *(*profile->State->StageStates)[title];
    if (!stage.ActionStates) stage.ActionStates.emplace();
    for (const auto& [spot, index] : saved) {
        HomeDesign::ActionSetState s;
        s.Name = spot;
        s.IsPurchased = true;
        s.AppliedIndex = index;
        (*stage.ActionStates)[spot] = s;
    }
    profiles->Save(Profile::SaveReason::LoadingLocalStep);
    Stop();

    // The player comes back.
    Boot();
    int roomFrames = 0;
    for (int frame = 0; frame < 8000 && !Playing(); ++frame) {
        if (!player.StartUpTouch()) host->Step();
        std::vector<HomeDesign::ActionSet*> sets;
        if (Scene* active = SceneManager::GetActiveScene(); active && active->name() == kStartingStageScene)
            sets = SceneObject::FindObjectsOfType<HomeDesign::ActionSet>(true);
        if (sets.empty()) continue;
        ++roomFrames;
        for (auto* set : sets) {
            const std::string name = set->GetComponent<HomeDesign::ActionSetData>()->Info;
            const int applied = saved.count(name) ? saved.at(name) : 0;
            for (auto* item : set->sceneObject().GetComponentsInChildren<HomeDesign::ItemData>(true))
                ASSERT_EQ(item->sceneObject().activeInHierarchy(), ShouldShow(*set, *item, applied))
                    << "room frame " << roomFrames << ": " << item->sceneObject().name() << " (spot " << name
                    << " saved at " << applied << ", state " << MetaController::Instance()->CurrentStateName() << ")";
        }
    }
    ASSERT_TRUE(Playing());
    EXPECT_GT(roomFrames, 0);
}

}  // namespace
}  // namespace Quillmoor::Main
