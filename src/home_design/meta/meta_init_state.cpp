// "Meta Init": the home game's services, the game data and the first stage.

#include <algorithm>
#include <exception>

#include "core/audio/audio_module.h"
#include "core/audio/audio_player.h"
#include "core/content/asset_loader.h"
#include "core/logging/log.h"
#include "core/startup/startup_scene_parts.h"
#include "core/ui/ui_module.h"
#include "economy/ads/ads_manager.h"
#include "economy/ads/ads_settings.h"
#include "economy/currency_name.h"
#include "economy/energy/energy_module.h"
#include "economy/energy_capacity_rules.h"
#include "economy/payment/billing_client_provider.h"
#include "economy/payment/iap_manager.h"
#include "economy/payment/iap_services.h"
#include "economy/payment/myket_billing_client.h"
#include "home_design/modules/online_shop.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_remote_loader.h"
#include "economy/wallet.h"
#include "home_design/challenge_module.h"
#include "home_design/meta/meta_states.h"
#include "home_design/stage_records.h"
#include "home_design/ui/home_ui_hub.h"
#include "match3/puzzle/puzzle_controller.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tween/tween.h"
#include "platform/util/diag.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/cloud/server_data_sender.h"
// Last: it opens a HomeDesign::Payment namespace that would hide the shop's own.
#include "economy/energy/energy_purchase_reward.h"

namespace Quillmoor::HomeDesign {

using namespace Platform;
using Controllers::LoadingScreen;
using Controllers::VideoManager;

namespace {

// Looks up a service in the application's controller context. Without a context the result is
// nullptr instead of a crash, so callers test the pointer before they use it.
template <typename T>
std::shared_ptr<T> FromContext() {
    auto context = Core::Controllers::Controller::Context;
    return context ? context->Get<T>() : nullptr;
}

// Builds a prototype's object that lives as long as the app; nullptr when there is no prototype.
SceneObject* MakeLasting(std::string_view prototype) {
    if (!SceneTree::Require().HasPrototype(prototype)) return nullptr;
    SceneObject& object = Instantiate(prototype);
    DontDestroyOnLoad(object);
    return &object;
}

// Shared by the waiting coroutine and the sender's callback, so a reply that comes after the wait
// has ended still writes into live memory. The separate flag lets an empty text count as an
// answer.
struct GameDataReply {
    bool answered = false;
    std::string text;
};

}  // namespace

// Starts Init and returns without waiting for it. The run reports success through _isInitialized,
// which OnUpdate polls, and failure through the agent's ReportFailure.
void MetaController::InitState::OnEnter() {
    _isInitialized = false;
    MetaState::OnEnter();
    // The loading scene silenced the log while it loaded; the home game logs from Debug up.
    Logger::Log::SetLevel(Logger::Log::Level::Debug);
    // Room for the home screen's animations, so starting them does not allocate.
    TweenManager::Default().SetCapacity(TweenCapacity, SequenceCapacity);
    Agent->StateEntered.Raise(Name);
    // Each entry gets a flag of its own. Init holds a copy of the pointer, so a run from an
    // earlier entry keeps seeing the flag that OnExit cleared, even after a new entry has made
    // another.
    _life = std::make_shared<bool>(true);
    auto task = Init(this, _life);
    (void)task;
}

void MetaController::InitState::OnUpdate(float deltaTime) {
    MetaState::OnUpdate(deltaTime);
    // Init only raises the flag; the state is finished from here, so the change of state does not
    // happen inside the running coroutine.
    if (_isInitialized) Finished();
}

// Publishes what Init gathered on the agent and builds the context that the loading state reads to
// learn which stage to load.
void MetaController::InitState::OnExit() {
    MetaState::OnExit();
    // Ends a run of Init that is still suspended: it tests this flag after each await and returns
    // without touching the state.
    if (_life) *_life = false;
    Agent->_profile = _profile;
    Agent->_assetLoader = _loader;
    Agent->_gameData = _data;
    Agent->_stageDataList = _stageDataList;
    Agent->_gameUi = _gameUi;
    Agent->_profileModule = _profileContainer;
    auto context = std::make_shared<LoadingStateContext>();
    context->nextStageData = _nextStageData;
    context->loadedBySystem = true;
    // Set only when a stage was passed over because it must be downloaded first; it carries that
    // stage's title on to the later states.
    context->OpenStageSelectorActiveStage = _openStageSelectorActiveStage;
    stateContext = context;
}

Task<std::shared_ptr<Profile::GameData>> MetaController::InitState::LoadGameData(std::string name, double waitSeconds) {
    // This name stands for the built-in record, so the server is not asked and nothing is waited
    // for.
    if (name == "Default") co_return std::make_shared<Profile::GameData>(Profile::GameData::Load());
    // The data sender may never answer: after a bounded wait the built-in record is used.
    auto reply = std::make_shared<GameDataReply>();
    if (auto* sender = Server::ServerDataSender::Instance())
        sender->GetGameData(name, [reply](std::string text) {
            reply->answered = true;
            reply->text = std::move(text);
        });
    for (double waited = 0; !reply->answered && waited < waitSeconds; waited += 0.1) {
        auto wait = DelayRealtime(0.1);
        co_await wait;
    }
    // A reply containing the word "error" counts as a refusal and is not parsed.
    if (reply->answered && reply->text.find("error") == std::string::npos) {
        try {
            // Malformed JSON throws here and ends in the handler below, so a bad reply costs a
            // warning and not the whole init.
            auto data = std::make_shared<Profile::GameData>(Profile::GameData::FromJson(nlohmann::ordered_json::parse(reply->text)));
            co_return data;
        } catch (const std::exception& e) {
            Diag::Warn(LogCategory, "game data " + name + " unreadable, the built-in one is used: " + e.what());
        }
    } else {
        Diag::Warn(LogCategory, "game data " + name + " not served; the built-in one is used");
    }
    // Reached after a time-out, a refused reply and an unreadable one. Like the other returns it
    // yields a non-null pointer, which Init dereferences without a test.
    co_return std::make_shared<Profile::GameData>(Profile::GameData::Load());
}

// Runs the init steps in an order they depend on: the profile names the game data, the data feeds
// the energy, UI and shop steps, and the stage choice comes last because it reads the profile,
// data, challenges and loader. A failure is reported with the current step's name, and its retry
// starts again from the top, so steps that build objects first check whether the agent already has
// one.
Task<void> MetaController::InitState::Init(InitState* self, MetaLife life) {
    // Keeps a second run from starting beside the first; the handler at the end clears the flag so
    // that a retry can pass.
    if (self->_initStarted) co_return;
    self->_initStarted = true;
    MetaController* agent = self->Agent;
    std::string step = "start";
    try {
        step = "content loader";
        self->_loader = FromContext<Core::AssetStreaming::AssetLoader>();
        step = "stage list";
        self->_stageDataList = StageRecords::All();
        // The sort is stable: stages with equal indexes keep the order in which the records listed
        // them.
        std::stable_sort(self->_stageDataList.begin(), self->_stageDataList.end(),
                         [](const auto& a, const auto& b) { return a.StageIndex < b.StageIndex; });
        if (auto& load = MetaHooks::Current().loadSocialActions) agent->_socialActionDataList = load();

        step = "profile";
        self->_profileContainer = FromContext<Profile::ProfileModule>();
        self->_profile = self->_profileContainer ? self->_profileContainer->GetLatestActiveProfile() : nullptr;
        // The later steps use the profile and its State unchecked, so a missing one must stop the
        // init here.
        if (!self->_profile || !self->_profile->State) throw std::runtime_error("no loaded profile");
        Profile::PlayerProfileV3& profile = *self->_profile;

        step = "game data";
        std::string dataName = "Default";
        if (profile.UserConfig && profile.UserConfig->GameDataName) dataName = *profile.UserConfig->GameDataName;
        auto dataTask = LoadGameData(dataName, MetaHooks::Current().gameDataWaitSeconds);
        auto data = co_await dataTask;
        // The state may have been left during the await. Nothing of self or agent may be touched
        // before this test, which is why the result first goes into a local.
        if (!*life) co_return;
        self->_data = data;
        agent->_gameData = data;

        step = "energy capacity";
        if (auto& wallet = profile.Wallet) {
            // Must be read before the rules are applied. Capacity 0 together with amount 0 marks a
            // wallet not yet set up, which is filled to MaximumEnergy; a player with capacity 5
            // who has spent everything stays at 0.
            const auto capacityBefore = wallet->GetCapacity(Economy::CurrencyName::Energy);
            Economy::EnergyCapacityRules::ApplyFromGameData(wallet.get(), data->MaximumEnergy);
            // A new player starts with full energy.
            if (capacityBefore == 0 && wallet->GetAmount(Economy::CurrencyName::Energy) == 0)
                wallet->SetValue(Economy::CurrencyName::Energy, data->MaximumEnergy);
        }

        step = "audio";
        agent->_audioModule = FromContext<Core::Modules::Audio::AudioModule>();
        Core::Modules::Audio::AudioPlayer* player =
            agent->_audioModule ? agent->_audioModule->GetAudioPlayer() : nullptr;
        // The module's player comes first and the global instance is the fallback. Both may be
        // missing, and then the profile's sound settings are not applied.
        if (!player) player = Core::Modules::Audio::AudioPlayer::Instance();
        agent->_audioPlayer = player;
        if (player) player->SetSoundSetting(profile.State->IsMusicOn, profile.State->IsSfxOn);

        step = "story videos";
        // Built once and kept on the agent, so a retry does not create a second lasting object.
        // Without a prototype the pointer simply stays null.
        if (!agent->_videoManager)
            if (SceneObject* videos = MakeLasting(VideoManager::PrototypeName))
                agent->_videoManager = videos->GetComponent<VideoManager>();

        step = "challenges";
        agent->_challengeModule = FromContext<ChallengeModule>();

        step = "home UI";
        auto ui = FromContext<Core::Modules::GUI::UiModule>();
        agent->_loadingScreen = SceneObject::FindObjectOfType<LoadingScreen>(true);
        if (!agent->_loadingScreen && ui) {
            // Without one the stages load without the window and its intro.
            try {
                agent->_loadingScreen = &ui->OpenWindow<LoadingScreen>();
            } catch (const std::exception& e) {
                Diag::Warn(LogCategory, std::string("no loading window: ") + e.what());
            }
        }
        // A hub opened by the hook takes precedence over the installed one. With neither, the init
        // goes on without a home UI.
        if (auto& open = MetaHooks::Current().openHub) self->_gameUi = open();
        if (!self->_gameUi) self->_gameUi = HomeUiHub::Installed();
        agent->_gameUi = self->_gameUi;
        if (self->_gameUi) {
            // The hub receives raw pointers to the data and the loader. Their shared owners are
            // this state's fields, which OnExit copies to the agent.
            self->_gameUi->SetData(data.get(), self->_stageDataList, player, self->_loader.get());
            // Shown once the stage is entered.
            if (auto* c = dynamic_cast<Component*>(self->_gameUi)) c->sceneObject().SetActive(false);
        }

        step = "puzzle";
        if (!agent->_puzzle)
            if (SceneObject* puzzle = MakeLasting("Puzzle_Controller")) {
                agent->_puzzle = puzzle->GetComponent<Match3::PuzzleController>();
                puzzle->SetActive(false);
            }

        step = "energy";
        agent->_energyModule = FromContext<Economy::EnergyModule>();
        // Only a module registered here is initialised with the game data; one already in the
        // context is used as it is.
        if (!agent->_energyModule) {
            if (auto context = Core::Controllers::Controller::Context) {
                agent->_energyModule = context->Register<Economy::EnergyModule>();
                if (agent->_energyModule) agent->_energyModule->Init(*data);
            }
        }

        step = "shop";
        agent->_onlineShop = FromContext<Modules::OnlineShop>();
        if (!agent->_onlineShop)
            if (auto context = Core::Controllers::Controller::Context)
                agent->_onlineShop = context->Register<Modules::OnlineShop>();
        std::shared_ptr<const ::Quillmoor::Payment::ShopData> shop;
        // A failed load is caught here so that it does not reach the outer handler and fail the
        // whole init; the pointer stays null and the default catalogue is taken below. The
        // fallback also stands after the life test, so a state that was left does not load it.
        try {
            auto load = ::Quillmoor::Payment::ShopRemoteLoader::LoadAsync();
            shop = co_await load;
        } catch (const std::exception& e) {
            Diag::Warn(LogCategory, std::string("the shop catalogue did not load: ") + e.what());
        }
        if (!*life) co_return;
        if (!shop) shop = ::Quillmoor::Payment::ShopCatalog::LoadDefault();
        agent->_shopData = shop;
        agent->_billingClient = self->EnsureBillingClient();
        // Needs the energy module from the earlier step, since the reward is built around it.
        if (agent->_energyModule)
            ::Quillmoor::Payment::IapServiceRegistry::SetEnergyRewards(
                std::make_shared<HomeDesign::Payment::EnergyPurchaseReward>(agent->_energyModule));

        step = "social actions";
        if (auto& refresh = MetaHooks::Current().refreshSocialAction) {
            // The hook gets a pointer into the agent's list and may use it across the await, so
            // that list must not be resized or replaced while the refresh runs.
            auto it = std::find_if(agent->_socialActionDataList.begin(), agent->_socialActionDataList.end(),
                                   [](const SocialActionData& a) { return a._actionName == SocialActionName::Instagram; });
            if (it != agent->_socialActionDataList.end()) {
                try {
                    auto load = refresh(&*it);
                    co_await load;
                } catch (const std::exception& e) {
                    Diag::Warn(LogCategory, std::string("the social actions were not refreshed: ") + e.what());
                }
                if (!*life) co_return;
            }
        }

        step = "ads";
        if (!agent->_adsManager)
            if (SceneObject* ads = MakeLasting(Ads::AdsManager::PrototypeName))
                if (auto* manager = ads->GetComponent<Ads::AdsManager>()) {
                    // The settings have to be in place before Init, and the first video request
                    // follows it. When no settings load, the manager keeps those it already has.
                    if (auto settings = Ads::AdsSettings::Load()) manager->_adsSettings = settings;
                    agent->_adsManager = manager;
                    manager->Init();
                    manager->RequestForVideoAd();
                }

        step = "stage choice";
        auto choose = self->AssignStageToLoad();
        auto next = co_await choose;
        if (!*life) co_return;
        // Empty when neither the saved title nor the configured starting title matches a stage in
        // the list.
        if (!next) throw std::runtime_error("the stage list has no starting stage");
        self->_nextStageData = next;
        agent->_match3Levels = LoadMatch3Levels();
        // Raised last, because the next OnUpdate finishes the state and OnExit then hands over all
        // the fields filled above.
        self->_isInitialized = true;
    } catch (const std::exception& e) {
        if (!*life) co_return;
        // Cleared before the failure is reported, or the retry would return at the guard at the
        // top of Init. The retry holds its own copy of the life flag and does nothing once the
        // state has been left.
        self->_initStarted = false;
        agent->ReportFailure("init failed at " + step + ": " + e.what(), [self, life] {
            if (!*life) return;
            auto again = Init(self, life);
            (void)again;
        });
    }
}

::Quillmoor::Payment::ITolmeBillingClient* MetaController::InitState::EnsureBillingClient() {
    using ::Quillmoor::Payment::BillingClientProvider;
    // Two kinds of client exist here: this market uses an IapManager, and every other value falls
    // through to the Myket client. Either is returned as a raw pointer whose scene object is
    // marked to survive scene changes.
    if (BillingClientProvider::GetActiveMarket() == Store::StoreMarketType::CafeBazaar) {
        if (auto* live = SceneObject::FindObjectOfType<::Quillmoor::Payment::IapManager>(true)) {
            if (live->IsReady() || live->IsInitialized()) {
                // The app's client from now on: it outlives the rooms.
                DontDestroyOnLoad(live->sceneObject());
                return live;
            }
            // A manager that is neither ready nor initialised is removed at once, before its
            // replacement is created, so the two do not exist side by side.
            DestroyImmediate(live->sceneObject());
        }
        SceneObject* object = nullptr;
        // Takes the first prototype that exists; with neither, a bare object is created and the
        // component added to it.
        for (const char* name : {"IapManager", "Iap/IapManager"})
            if (SceneTree::Require().HasPrototype(name)) {
                object = &Instantiate(name);
                break;
            }
        if (!object) object = &SceneObject::Create("IapManager");
        DontDestroyOnLoad(*object);
        auto* manager = object->GetComponent<::Quillmoor::Payment::IapManager>();
        if (!manager) manager = &object->AddComponent<::Quillmoor::Payment::IapManager>();
        manager->EnsureInitialized();
        return manager;
    }
    if (auto* myket = SceneObject::FindObjectOfType<::Quillmoor::Payment::MyketBillingClient>()) {
        DontDestroyOnLoad(myket->sceneObject());
        return myket;
    }
    SceneObject& object = SceneObject::Create("MyketBillingClient");
    DontDestroyOnLoad(object);
    auto& client = object.AddComponent<::Quillmoor::Payment::MyketBillingClient>();
    client.EnsureInitialized();
    return &client;
}

// Picks the stage to load: a developer's room first, then the latest loaded stage, then the
// starting stage. An expired or blocked stage gives way to the last normal one, and a stage that
// still needs a download gives way to the starting stage while its title is kept for the selector.
Task<std::optional<Profile::StageData>> MetaController::InitState::AssignStageToLoad() {
    MetaController* agent = Agent;
    auto profile = _profile;
    auto data = _data;
    const std::vector<Profile::StageData> stages = _stageDataList;
    const std::string starting = data && data->StartingStage ? *data->StartingStage : std::string();
    // Stages without a title never match, and among equal titles the first in index order wins.
    auto find = [&stages](const std::string& title) -> std::optional<Profile::StageData> {
        for (const auto& s : stages)
            if (s.Title && *s.Title == title) return s;
        return std::nullopt;
    };
    const auto startingStage = find(starting);
    std::string title = profile->State->LatestLoadedLevel.value_or(std::string());
    if (title.empty()) title = starting;
    std::optional<Profile::StageData> chosen = find(title);
    if (!chosen) chosen = startingStage;
    if (const std::string& developer = MetaHooks::Current().developerStage; !developer.empty()) {
        if (auto room = find(developer)) {
            // The developer's room returns at once, so the expiry, event and download checks below
            // do not apply to it.
            profile->State->LatestLoadedLevel = developer;
            co_return room;
        }
        Diag::Error(LogCategory, "the developer's room " + developer + " is not in the stage list");
    }

    const Profile::StageState* state = nullptr;
    if (chosen && profile->State->StageStates) {
        auto it = profile->State->StageStates->find(chosen->Title.value_or(""));
        // Points into the profile's map. It is read only before the first await below, so later
        // changes to the map do not matter.
        if (it != profile->State->StageStates->end() && it->second) state = &*it->second;
    }
    bool eventBlocks = false;
    if (chosen && agent->_challengeModule)
        for (const auto& event : agent->_challengeModule->challengeEvents)
            if (event && event->Name && chosen->Title && *event->Name == *chosen->Title) {
                // An event belongs to a stage when its name equals the stage's title. The first
                // match decides, and a stage without an event is not blocked.
                const ChallengeState status = agent->_challengeModule->GetStatus(*event, profile.get());
                eventBlocks = status == ChallengeState::NotEligible || status == ChallengeState::UpComing ||
                              status == ChallengeState::Expired;
                break;
            }
    auto loader = _loader;
    if (!chosen || (state && state->IsLevelExpired) || eventBlocks) {
        std::optional<std::string> lastNormal;
        if (profile->StringVariables)
            if (auto it = profile->StringVariables->find("LastNormalLevel"); it != profile->StringVariables->end())
                lastNormal = it->second;
        // The starting stage is set first and stands unless the last normal stage is known, listed
        // and needs no download. Without a loader the size stays 0, which counts as on the device.
        chosen = startingStage;
        if (lastNormal) {
            if (auto normal = find(*lastNormal)) {
                std::int64_t size = 0;
                if (loader) {
                    auto ask = loader->GetDownloadSize(normal->Address.value_or(""));
                    size = co_await ask;
                }
                if (size > 0)
                    _openStageSelectorActiveStage = normal->Title;
                else
                    chosen = normal;
            }
        }
    } else if (chosen && startingStage && chosen->Title != startingStage->Title) {
        // Suppose the latest stage is B and the starting stage is A. A size of 800 loads A and
        // remembers B for the selector; a size of 0 loads B itself.
        std::int64_t size = 0;
        if (loader) {
            auto ask = loader->GetDownloadSize(chosen->Address.value_or(""));
            size = co_await ask;
        }
        if (size > 0) {
            _openStageSelectorActiveStage = chosen->Title;
            chosen = startingStage;
        }
    }
    // Saves the final choice, so after a fallback the profile names the stage that is really being
    // loaded.
    if (chosen && chosen->Title) profile->State->LatestLoadedLevel = *chosen->Title;
    co_return chosen;
}

}  // namespace Quillmoor::HomeDesign
