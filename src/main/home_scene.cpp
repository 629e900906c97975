/*
 * Registers the home scene and carries the developer's choices for the run into it.
 * RegisterHomeScene installs the hooks through which the meta controller reaches the window
 * module, the social actions and the level extras, and gives the scene a builder that creates the
 * controller and a boot component. The boot's Awake edits the loaded profile, and its Update waits
 * for the stage to be playable before it opens a requested window. OpenHubWindowByType then finds
 * that window by name, with special routes for those that need more than a plain open.
 */
#include "main/home_scene.h"
#include "main/home_stage_entry.h"

#include <exception>
#include <utility>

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
#include "home_design/meta/meta_controller.h"
#include "home_design/stage_records.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/routers/chat_router.h"
#include "home_ui/routers/meta_router.h"
#include "home_ui/routers/online_router.h"
#include "home_ui/social/social_action_records.h"
#include "home_ui/social/social_action_remote_loader.h"
#include "main/home_level_play.h"
#include "match3/puzzle/puzzle_controller.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "profile/profile_module.h"

namespace Quillmoor::Main {

using namespace Platform;
using HomeDesign::Ui_Menus::GameUiManager;
using HomeDesign::Ui_Menus::MetaRouter;
using HomeDesign::Ui_Menus::OnlineRouter;

namespace {
constexpr std::string_view HomeSceneCategory = "HomeScene";

// Null both when no hub is installed and when the installed one is of another type.
GameUiManager* Hub() {
    return dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
}
}  // namespace

namespace {
// The coroutine keeps only the raw pointer and does not own the record, so the record must stay
// alive until the load has finished.
Platform::Task<void> RefreshSocialAction(HomeDesign::SocialActionData* record) {
    auto load = HomeDesign::Social::SocialActionRemoteLoader::LoadAndApplyAsync(record);
    co_await load;
}
}  // namespace

void InstallMetaHooks() {
    auto& hooks = HomeDesign::MetaHooks::Current();
    // A missing window module and an exception while opening both end as a logged error and null,
    // so the caller has to handle a null hub.
    hooks.openHub = []() -> HomeDesign::HomeUiHub* {
        auto context = Core::Controllers::Controller::Context;
        auto ui = context ? context->Get<Core::Modules::GUI::UiModule>() : nullptr;
        if (!ui) {
            Diag::Error(HomeSceneCategory, "no window module: the home screen cannot open");
            return nullptr;
        }
        try {
            GameUiManager& hub = ui->OpenWindow<GameUiManager>();
            return &hub;
        } catch (const std::exception& e) {
            Diag::Error(HomeSceneCategory, std::string("the home UI hub did not open: ") + e.what());
            return nullptr;
        }
    };
    hooks.loadSocialActions = [] { return HomeDesign::Ui_Menus::LoadSocialActionRecords(); };
    hooks.refreshSocialAction = &RefreshSocialAction;
    hooks.bindLevelExtras = [](Match3::PuzzleController& puzzle, HomeDesign::HomeUiHub& hub) {
        if (auto* manager = dynamic_cast<GameUiManager*>(&hub)) AttachHomeLevelPlay(*manager, puzzle);
    };
}

// Every edit needs an active profile. Without one the profile is left alone, and only the choice
// to outlive the scene still takes effect.
void HomeSceneBoot::Awake() {
    auto context = Core::Controllers::Controller::Context;
    auto profiles = context ? context->Get<Profile::ProfileModule>() : nullptr;
    auto profile = profiles ? profiles->GetLatestActiveProfile() : nullptr;
    if (devLevel && profile && profile->State) profile->State->LastMatch3LevelWon = *devLevel;
    // Runs after the devLevel edit and writes the same field, so the level of a pending developer
    // room wins over devLevel.
    DeveloperRoom::ApplyToLoadedProfile();
    // A room other than the default one is entered as the remembered stage.
    if (startingStage != kStartingStageScene && profile && profile->State) {
        auto record = HomeDesign::StageRecords::Find(startingStage);
        // The stage is remembered by its record's title. When there is no record or no title, the
        // given name is stored as it stands.
        profile->State->LatestLoadedLevel = record && record->Title ? *record->Title : startingStage;
    }
    // A window to open waits for the stage, past the change of scene.
    if (!openWindow.empty()) DontDestroyOnLoad(sceneObject());
}

// Polls each frame until the controller is in its playing state, the hub exists, the scene UI is
// visible and no dialogue is shown. Until all of that holds, the request stays pending.
void HomeSceneBoot::Update() {
    // The developer's window opens over the entered stage once no story dialogue covers it.
    if (openWindow.empty()) return;
    auto* meta = HomeDesign::MetaController::Instance();
    GameUiManager* hub = Hub();
    if (!meta || meta->CurrentStateName() != HomeDesign::MetaController::PlayingName || !hub) return;
    auto shown = [](const Component* c) { return c && c->sceneObject().activeInHierarchy(); };
    if (shown(hub->DlgUiController.Get()) || !shown(hub->SceneUiController.Get())) return;
    // The request is emptied before the attempt, so it is tried once. An unknown name is logged
    // and not repeated on later frames.
    const std::string window = std::exchange(openWindow, std::string());
    if (!OpenHubWindowByType(window)) Diag::Error(HomeSceneCategory, "--open-window: the home screen has no window " + window);
    Destroy(sceneObject());
}


// The special names are tested first, because the general loop at the end would open those windows
// without their router or sample text. True means that the name was recognised, not that a window
// is now visible: an offline "LeaderBoardMenu" logs an error and still returns true.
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
        // The settings window is exempt, as it goes through the meta router and does not need a
        // connection.
        if (type != "SettingMenu" && !OnlineRouter::IsOnline())
            Diag::Error(HomeSceneCategory, "--open-window " + std::string(type) + ": offline, the window stays closed");
        if (type == "LeaderBoardMenu") hub->Router<OnlineRouter>().LeaderBoardMenu_Opened();
        if (type == "MyProfileMenu") hub->Router<OnlineRouter>().MyProfileMenu_Opened();
        if (type == "SettingMenu") hub->Router<MetaRouter>().SettingMenu_Opened();
        return true;
    }
    // The chat hub opens as the chat icon opens it: bound to the chat service, online only.
    if (type == "ChatHubWindow") {
        if (!OnlineRouter::IsOnline())
            Diag::Error(HomeSceneCategory, "--open-window ChatHubWindow: offline, the window stays closed");
        hub->Router<HomeDesign::Ui_Menus::ChatRouter>().OpenChatHub();
        return true;
    }
    for (auto& [name, window] : hub->Windows()) {
        if (!window) continue;
        const std::string& typeName = Core::Util::TypeName::Short(typeid(*window));
        // Either the class's short name or the name the hub lists the window under will do, and
        // the first match is opened.
        if (typeName != type && name != type) continue;
        window->Open();
        // The blueprint window is opened without joining the stack of topmost windows; the others
        // are pushed on it.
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
    HomeDesign::RegisterMetaPrototypes();
    InstallMetaHooks();
    // --room: that room is entered (downloaded first when it is not on the device).
    auto developerRoom = startingStage != kStartingStageScene ? HomeDesign::StageRecords::Find(startingStage) : std::nullopt;
    // The hooks are shared state, so this is written on every registration. The default room, an
    // unknown room and one without a title all leave it empty, which clears an earlier choice.
    HomeDesign::MetaHooks::Current().developerStage =
        developerRoom && developerRoom->Title ? *developerRoom->Title : std::string();
    // The builder captures copies of the choices, because it runs after this call has returned and
    // its parameters are gone.
    tree.RegisterScene(std::string(HomeDesign::Controllers::StartupScenes::MainMenu),
                       [openWindow, startingStage, devLevel](Scene& scene) {
                           // The controller first, so the boot's watch finds it.
                           scene.CreateObject("MetaController").AddComponent<HomeDesign::MetaController>();
                           auto& boot = scene.CreateObject("HomeScene").AddComponent<HomeSceneBoot>();
                           boot.openWindow = openWindow;
                           boot.startingStage = startingStage;
                           boot.devLevel = devLevel;
                       });
}

}  // namespace Quillmoor::Main
