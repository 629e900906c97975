#include "main/home_stage_entry.h"

#include "core/audio/audio_player.h"
#include "core/content/builtin_stage_scene_keys.h"
#include "core/controllers/controller.h"
#include "economy/energy/energy_module.h"
#include "economy/wallet.h"
#include "home_design/photo/stage_reward.h"
#include "home_design/stage/stage.h"
#include "home_design/stage_records.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_design/ui/home_ui_hub.h"
#include "home_design/vfx/vfx_manager.h"
#include "main/command_line.h"
#include "main/home_scene.h"
#include "platform/files/safe_join.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

namespace Quillmoor::Main {

using namespace Platform;

namespace {
constexpr std::string_view Category = "HomeStageEntry";

std::shared_ptr<Profile::ProfileModule> Profiles() {
    auto context = Core::Controllers::Controller::Context;
    return context ? context->Get<Profile::ProfileModule>() : nullptr;
}

// A room built without a Stage (a downloaded one) gets one over its own pool and reward.
HomeDesign::Stage& EnsureStage(SceneObject& root, const std::string& title) {
    if (auto* s = root.GetComponent<HomeDesign::Stage>()) return *s;
    auto& s = root.AddComponent<HomeDesign::Stage>();
    s._vfxManager = Ref<HomeDesign::VfxManager>(root.GetComponentInChildren<HomeDesign::VfxManager>(true));
    s._reward =
        Ref<HomeDesign::RewardController>(root.GetComponentInChildren<HomeDesign::RewardController>(true));
    s._dialogueRecord = "Dialogue/" + title;
    return s;
}
}  // namespace

HomeDesign::Stage* HomeStageEntry::stage() const {
    return _stage.Get();
}

void HomeStageEntry::Start() {
    auto record = HomeDesign::StageRecords::Find(address);
    if (!record || !record->Title) {
        Diag::Error(Category, "no stage record for the room " + address + ": the room cannot be decorated");
        return;
    }
    _title = *record->Title;
    auto profiles = Profiles();
    auto profile = profiles ? profiles->GetLatestActiveProfile() : nullptr;
    if (!profile || !profile->State) {
        Diag::Error(Category, "no loaded profile: the room " + _title + " cannot be decorated");
        return;
    }
    auto context = Core::Controllers::Controller::Context;
    auto energy = context ? context->Get<Economy::EnergyModule>() : nullptr;
    HomeDesign::Stage& stage = EnsureStage(sceneObject(), _title);
    _stage = &stage;
    stage.Enter(profile->Wallet, HomeDesign::HomeUiHub::Installed(), *record,
                Core::Modules::Audio::AudioPlayer::Instance(), energy.get(), false);
    _updated = stage.StageStateUpdated.Subscribe([this] { Store(); });
    auto& states = profile->State->StageStates;
    if (!states) states.emplace();
    auto saved = states->find(_title);
    if (saved != states->end() && saved->second)
        stage.SetState(*saved->second);
    else
        stage.CreateState();
    _entered = true;
    Store();
}

void HomeStageEntry::Store() {
    auto* stage = _stage.Get();
    auto profiles = Profiles();
    auto profile = profiles ? profiles->GetLatestActiveProfile() : nullptr;
    if (!stage || !stage->HasState() || !profile || !profile->State) return;
    auto& states = profile->State->StageStates;
    if (!states) states.emplace();
    (*states)[_title] = stage->GetState();
    profiles->Save(false);
    ++_saves;
}

void HomeStageEntry::OnDestroy() {
    _updated.Disconnect();
    if (auto* stage = _stage.Get()) stage->Exit();
}

void WatchStageEntry(const std::string& address) {
    // One watch per run of the home scene: the room is entered when its scene has loaded.
    static ScopedConnection watch;
    watch = SceneManager::sceneLoaded().Subscribe([address](Scene& scene, LoadSceneMode) {
        if (scene.name() != address) return;
        watch.Disconnect();
        for (SceneObject* root : scene.GetRootObjects())
            if (root && root->GetComponentInChildren<HomeDesign::ActionSet>(true)) {
                root->AddComponent<HomeStageEntry>().address = address;
                return;
            }
        Diag::Error(Category, "the room " + address + " has no decoration spots");
    });
}

std::optional<DeveloperRoom>& DeveloperRoom::Current() {
    static std::optional<DeveloperRoom> room;
    return room;
}

void DeveloperRoom::ApplyToLoadedProfile() {
    auto& room = Current();
    if (!room || room->applied) return;
    auto profiles = Profiles();
    auto profile = profiles ? profiles->GetLatestActiveProfile() : nullptr;
    if (!profile) return;
    room->applied = true;
    if (profile->State) profile->State->LastMatch3LevelWon = room->profile.level;
    // A developer room is for decorating: the home tutorial counts as done.
    profile->SetIntVariable("TutorialStepStarted", 15);
    profile->SetIntVariable("TutorialStepFinished", 15);
    if (auto& w = profile->Wallet) {
        w->SetValue(Economy::CurrencyName::Coin, static_cast<std::uint32_t>(room->profile.coins));
        w->SetValue(Economy::CurrencyName::Gem, static_cast<std::uint32_t>(room->profile.gems));
        w->SetValue(Economy::CurrencyName::Coupon, static_cast<std::uint32_t>(room->profile.coupons));
    }
}

bool DeveloperRoomUsesDebugScene(const CommandLineOptions& options) {
    return options.developer.count("--room-decorated") || options.developer.count("--photo") ||
           options.developer.count("--dialogue");
}

std::string StartingRoom(const CommandLineOptions& options) {
    auto room = options.developer.find("--room");
    if (room == options.developer.end()) {
        DeveloperRoom::Current().reset();
        return std::string(kStartingStageScene);
    }
    auto record = HomeDesign::StageRecords::Find(room->second);
    if (!record || !record->Address) throw std::runtime_error("--room " + room->second + ": no such room");
    DeveloperRoom dev;
    dev.address = *record->Address;
    if (auto p = options.developer.find("--dev-profile"); p != options.developer.end()) {
        std::string error;
        auto parsed = HomeDesign::DevProfile::Parse(p->second, &error);
        if (!parsed) throw std::runtime_error(error);
        dev.profile = *parsed;
    }
    // A downloadable room is read from the content folder shipped with the game.
    if (!Core::AssetStreaming::BuiltinStageSceneKeys::IsExclusive(dev.address)) {
        auto file = SafeJoin(Resources::AssetRoot() / "content" / "rooms", dev.address + "/scene.json");
        std::string why = file ? std::string() : file.error;
        if (!file || !HomeDesign::StageScenes::Register(dev.address, *file.path, &why))
            throw std::runtime_error("--room " + room->second + ": " + why);
    }
    DeveloperRoom::Current() = dev;
    return dev.address;
}

}  // namespace Quillmoor::Main
