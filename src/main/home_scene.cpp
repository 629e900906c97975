#include "main/home_scene.h"
#include "main/home_stage_entry.h"

#include <exception>

#include "core/audio/audio_player.h"
#include "core/content/asset_loader.h"
#include "core/controllers/controller.h"
#include "core/startup/startup_art.h"
#include "core/startup/startup_scenes.h"
#include "core/ui/ui_module.h"
#include "core/ui/ui_prototypes.h"
#include "core/util/type_name.h"
#include "economy/energy/energy_module.h"
#include "home_design/challenge_module.h"
#include "home_design/stage_records.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/social/social_action_records.h"
#include "main/home_level_play.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "profile/profile_module.h"

namespace Quillmoor::Main {

using namespace Platform;
using HomeDesign::Ui_Menus::GameUiManager;

namespace {
constexpr std::string_view Category = "HomeScene";

GameUiManager* Hub() {
    return dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
}
}  // namespace

void HomeSceneBoot::Start() {
    auto context = Core::Controllers::Controller::Context;
    auto ui = context ? context->Get<Core::Modules::GUI::UiModule>() : nullptr;
    if (!ui) {
        Diag::Error(Category, "no window module: the home screen cannot open");
        return;
    }
    GameUiManager* hub = nullptr;
    try {
        hub = &ui->OpenWindow<GameUiManager>();
    } catch (const std::exception& e) {
        Diag::Error(Category, std::string("the home UI hub did not open: ") + e.what());
        return;
    }
    auto profiles = context->Get<Profile::ProfileModule>();
    auto profile = profiles ? profiles->GetLatestActiveProfile() : nullptr;
    if (devLevel && profile && profile->State) profile->State->LastMatch3LevelWon = *devLevel;
    DeveloperRoom::ApplyToLoadedProfile();
    static const Profile::GameData gameData = Profile::GameData::Load();
    auto loader = context->Get<Core::AssetStreaming::AssetLoader>();
    hub->SetData(&gameData, HomeDesign::StageRecords::All(), Core::Modules::Audio::AudioPlayer::Instance(),
                 loader.get());
    if (auto stage = HomeDesign::StageRecords::Find(startingStage); stage && stage->BluePrintImage)
        hub->SetBlueprintImage(
            HomeDesign::Controllers::StartupArt::Sprite(*stage->BluePrintImage, 720, 1280));
    hub->SetProfile(profile.get());
    auto challenges = context->Get<HomeDesign::ChallengeModule>();
    auto energy = context->Get<Economy::EnergyModule>();
    // The built-in social actions; the meta game's start overlays the server's Instagram document.
    static std::vector<HomeDesign::SocialActionData> socialActions = HomeDesign::Ui_Menus::LoadSocialActionRecords();
    hub->SetState(profile.get(), challenges.get(), energy.get(), nullptr, &socialActions, false);
    hub->Open();
    hub->OpenSceneUiController();
    AttachHomeLevelPlay(*hub, profiles);
    _hubOpened = true;
    if (!openWindow.empty() && !OpenHubWindowByType(openWindow))
        Diag::Error(Category, "--open-window: the home screen has no window " + openWindow);
}

void HomeSceneBoot::Update() {
    // The room loads a frame after the hub, never from inside the scene that is starting.
    if (_stageRequested) return;
    _stageRequested = true;
    const std::string& stage = startingStage;
    if (!SceneTree::Require().HasScene(stage)) {
        Diag::Error(Category, "the starting stage's scene " + stage +
                                  " is missing; the home screen stays over an empty room");
        return;
    }
    WatchStageEntry(stage);
    try {
        SceneManager::LoadScene(stage);
    } catch (const std::exception& e) {
        Diag::Error(Category, "the starting stage's scene " + stage + " did not load: " + e.what());
    }
}

bool OpenHubWindowByType(std::string_view type) {
    GameUiManager* hub = Hub();
    if (!hub) return false;
    if (type == "AlertBox") {
        if (auto* box = hub->AlertBox.Get())
            box->SetText("این یک پیام نمونه است: جعبهٔ پیام با متن، سرتیتر و دو دکمه.",
                         HomeDesign::Controllers::AlertType::Info, "DeveloperSample", "خبر خوب", false);
        hub->OpenAlertBox(0);
        return true;
    }
    // The server-backed windows open as their icons open them (offline: nothing opens).
    if (type == "LeaderBoardMenu" || type == "MyProfileMenu" || type == "SettingMenu") {
        if (type != "SettingMenu" && !GameUiManager::IsOnline())
            Diag::Error(Category, "--open-window " + std::string(type) + ": offline, the window stays closed");
        if (type == "LeaderBoardMenu") hub->LeaderBoardMenu_Opened();
        if (type == "MyProfileMenu") hub->MyProfileMenu_Opened();
        if (type == "SettingMenu") hub->SettingMenu_Opened();
        return true;
    }
    for (auto& [name, window] : hub->Windows()) {
        if (!window) continue;
        const std::string& typeName = Core::Util::TypeName::Short(typeid(*window));
        if (typeName != type && name != type) continue;
        window->Open();
        if (name != "BlueprintController") hub->PushTopMostWindow(*window);
        return true;
    }
    return false;
}

void RegisterHomeScene(SceneTree& tree, std::string openWindow, std::string startingStage, std::optional<int> devLevel) {
    Core::Modules::GUI::UiPrototypes::RegisterWindow(GameUiManager::PrototypeName,
                                                     &GameUiManager::BuildPrototype);
    // The rooms are scenes by their address.
    HomeDesign::StageScenes::RegisterBuiltins();
    tree.RegisterScene(std::string(HomeDesign::Controllers::StartupScenes::MainMenu),
                       [openWindow, startingStage, devLevel](Scene& scene) {
                           auto& boot = scene.CreateObject("HomeScene").AddComponent<HomeSceneBoot>();
                           boot.openWindow = openWindow;
                           boot.startingStage = startingStage;
                           boot.devLevel = devLevel;
                       });
}

}  // namespace Quillmoor::Main
