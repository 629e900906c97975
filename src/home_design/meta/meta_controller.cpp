/*
 * Runs the home game's single controller: it claims the instance slot, wires five states into a
 * loop and drives them each frame. The states reach the profile, the stage and the services
 * through the controller's public fields, and each hands over by calling Finished, which follows
 * the transition set up in the table. Helpers here answer questions several states ask, such as
 * the next campaign level or the stage for a title, and offer a failed step again through the
 * hub's alert box. The last state of the loop, which saves and leaves the room, is also
 * implemented here.
 */
#include "home_design/meta/meta_controller.h"

#include <algorithm>

#include "core/startup/startup_art.h"
#include "core/startup/startup_scene_parts.h"
#include "economy/ads/ads_manager.h"
#include "economy/payment/iap_manager.h"
#include "home_design/meta/meta_states.h"
#include "home_design/stage/stage.h"
#include "home_design/ui/home_ui_hub.h"
#include "match3/level/board_data.h"
#include "match3/level/level_loader.h"
#include "match3/puzzle/puzzle_controller.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/time/time.h"
#include "platform/util/diag.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

namespace Quillmoor::HomeDesign {

using namespace Platform;

// One object for the whole process, made on first use and returned by mutable reference, so boot
// code fills the same hooks that the states read.
MetaHooks& MetaHooks::Current() {
    static MetaHooks hooks;
    return hooks;
}

MetaController::MetaController() = default;
MetaController::~MetaController() {
    // Only the registered controller clears the pointer; a duplicate that left in Start must not
    // unregister the one still running.
    if (_instance == this) _instance = nullptr;
}

// Clears what outlives a controller object. It destroys no controller, so one that still exists
// merely stops being the instance.
void MetaController::ResetStatics() {
    _instance = nullptr;
    MetaState::stateContext.reset();
    PlayingStageState::cloudAllowedOverride = nullptr;
}

void MetaController::Start() {
    // A reloaded home scene never makes a second meta game.
    if (_instance && _instance != this) {
        Diag::Info(LogCategory, "a meta controller runs already; the new one leaves");
        Destroy(sceneObject());
        return;
    }
    _instance = this;
    DontDestroyOnLoad(sceneObject());
    SetupFsm();
}

// The controller owns the states and the machine is given plain pointers to them, so the machine
// has to go before they do.
void MetaController::SetupFsm() {
    _init = std::make_unique<InitState>();
    _loading = std::make_unique<LoadingStageState>();
    _enter = std::make_unique<EnterStageState>();
    _playing = std::make_unique<PlayingStageState>();
    _exit = std::make_unique<ExitStageState>();
    // The machine as one table: state, name, next.
    const struct {
        MetaState* state;
        const char* name;
        MetaState* next;
    } table[] = {
        {_init.get(), InitName, _loading.get()},      {_loading.get(), LoadingName, _enter.get()},
        {_enter.get(), EnterName, _playing.get()},    {_playing.get(), PlayingName, _exit.get()},
        {_exit.get(), ExitName, _loading.get()},
    };
    // Names and transitions are set before the machine starts. Exit leads back to loading, not to
    // init, so a room change does not repeat the init work.
    for (const auto& row : table) {
        row.state->Name = row.name;
        StateMachine::Transition::CreateAndAssign(*row.state, row.next);
    }
    // Subscribed before Start so that the entry into the first state can be logged too.
    _stateLog = StateEntered.Subscribe([](const std::string& state) { Diag::Info(LogCategory, "entering " + state); });
    _fsm = std::make_unique<StateMachine::Fsm<MetaController>>(this, _init.get(), false);
    // The init state was already handed to the constructor as the starting state, so it is skipped
    // here.
    for (const auto& row : table)
        if (row.state != _init.get()) _fsm->AddState(row.state);
    _fsm->Start();
}

std::string MetaController::CurrentStateName() const {
    auto* state = _fsm ? _fsm->CurrentState() : nullptr;
    return state ? state->Name : std::string();
}

void MetaController::Update() {
    if (_fsm) _fsm->OnUpdate(Time::deltaTime());
}

void MetaController::OnDestroy() {
    _retryHandlers.DisconnectAll();
    _stateLog.Disconnect();
    // A duplicate controller never ran SetupFsm and does not own the instance, so it stops after
    // dropping its own connections.
    if (_instance != this) return;
    // The states drop what they hold in the hub and the stage before the controller goes.
    if (_fsm && _fsm->CurrentState()) _fsm->CurrentState()->OnExit();
    _fsm.reset();
    _instance = nullptr;
}

// The stored pointer is only compared, not followed, so a hub that has since been replaced or
// removed gives nullptr instead of a stale object.
HomeUiHub* MetaController::Hub() const {
    HomeUiHub* installed = HomeUiHub::Installed();
    return _gameUi && _gameUi == installed ? _gameUi : nullptr;
}

// The hook is copied into the catalogue, which keeps it for later board loads; changing MetaHooks
// afterwards does not affect a catalogue already made.
Match3LevelCatalogue MetaController::LoadMatch3Levels() {
    Match3LevelCatalogue::Loader loader = MetaHooks::Current().loadMatch3Level;
    if (!loader) loader = [](const std::string& id) { return Match3::Level::LevelLibrary::Load(id); };
    return Match3LevelCatalogue::FromLibrary(std::move(loader),
                                             [](const std::string& line) { Diag::Warn(LogCategory, line); });
}

// Gives nullptr when there is no profile state, when the cap is reached or when no board with that
// number loads. With 40 levels won, next is 41: a cap of 40 stops it, a cap of 41 lets it through,
// and a cap of 0 means no cap.
std::shared_ptr<Match3::BoardData> MetaController::GetNextCampaignMatch3Level() const {
    if (!_profile || !_profile->State || _match3Levels.empty()) return nullptr;
    const std::int32_t next = _profile->State->LastMatch3LevelWon + 1;
    if (_gameData && _gameData->MaxAvailableMatch3Level >= 1 && _gameData->MaxAvailableMatch3Level < next)
        return nullptr;
    return _match3Levels.FindByIndex(next);
}

// Same limit as in GetNextCampaignMatch3Level, seen from the won level: 40 won with a cap of 40 is
// capped, 39 is not. Unlike a null from that method, true here always means the cap and not a
// missing board.
bool MetaController::IsMatch3CampaignCapped(const Profile::PlayerProfileV3* profile) const {
    if (!_gameData || !profile || !profile->State) return false;
    return _gameData->MaxAvailableMatch3Level > 0 &&
           profile->State->LastMatch3LevelWon >= _gameData->MaxAvailableMatch3Level;
}

void MetaController::ShowMatch3CampaignCapPopup() const {
    HomeUiHub* hub = Hub();
    auto* box = hub ? hub->GetAlertBox() : nullptr;
    if (!box) return;
    const std::string text = _gameData && _gameData->Match3CampaignCapMessage ? *_gameData->Match3CampaignCapMessage
                                                                              : std::string();
    box->SetText(text, Controllers::AlertType::Info, CampaignCapTag, CampaignCapHeader, false);
    hub->OpenAlertBox(0);
}

// The error is logged even when no box can be shown; in that case `retry` is dropped and nothing
// runs it.
void MetaController::ReportFailure(const std::string& what, std::function<void()> retry) {
    Diag::Error(LogCategory, what);
    HomeUiHub* hub = Hub();
    // A failure may come before `_gameUi` is set or after the hub was replaced, so the installed
    // hub serves as fallback.
    if (!hub) hub = HomeUiHub::Installed();
    auto* box = hub ? hub->GetAlertBox() : nullptr;
    if (!box) return;
    if (auto* c = dynamic_cast<Component*>(hub); c && !c->sceneObject().activeSelf()) c->sceneObject().SetActive(true);
    // Handlers of an earlier failure go first; otherwise one click would run the old retry as well
    // as the new one.
    _retryHandlers.DisconnectAll();
    box->SetText("بارگذاری خانه با خطا روبه‌رو شد. دوباره تلاش کنید.", Controllers::AlertType::Warning, RetryTag,
                 RetryHeader, false);
    // Shared because both buttons' handlers need the same callable.
    auto again = std::make_shared<std::function<void()>>(std::move(retry));
    _retryHandlers += box->OKBtnClicked.Subscribe([this, again](const std::string& tag) {
        // The box serves other messages too, such as the campaign cap, so clicks under another tag
        // are ignored.
        if (tag != RetryTag) return;
        // Disconnecting comes before the retry: if that fails at once it calls ReportFailure
        // again, and the handlers connected there must survive.
        _retryHandlers.DisconnectAll();
        if (*again) (*again)();
    });
    // Closing the box counts as a retry as well, so the player cannot dismiss it and be left in a
    // stalled state.
    _retryHandlers += box->CloseBtnClicked.Subscribe([this, again](const std::string& tag) {
        if (tag != RetryTag) return;
        _retryHandlers.DisconnectAll();
        if (*again) (*again)();
    });
    hub->OpenAlertBox(0);
}

// The result points into `_stageDataList` and is valid only until that list changes; copy the
// record to keep it longer. Entries without a title never match.
const Profile::StageData* MetaController::FindStage(const std::string& title) const {
    for (const auto& stage : _stageDataList)
        if (stage.Title && *stage.Title == title) return &stage;
    return nullptr;
}

const Profile::StageData* MetaController::StartingStage() const {
    if (!_gameData || !_gameData->StartingStage) return nullptr;
    return FindStage(*_gameData->StartingStage);
}

// ---- exit ----

void MetaController::ExitStageState::OnEnter() {
    MetaState::OnEnter();
    Agent->StateEntered.Raise(Name);
    _stage = Agent->_currentStage;
    _profileModule = Agent->_profileModule;
    // Progress is saved before the stage is told to exit and before the machine moves on to
    // loading.
    if (_profileModule) _profileModule->Save(Profile::SaveReason::StageProgress);
    if (auto* stage = _stage.Get()) stage->Exit();
    Finished();
}

void MetaController::ExitStageState::OnExit() {
    MetaState::OnExit();
    ReclaimUnusedMemory();
    _stage = nullptr;
    // Cleared so the shared field does not keep naming the room just left; the enter state sets it
    // again when it is done.
    Agent->_currentStage = nullptr;
}

void ReclaimUnusedMemory() {
    Controllers::StartupArt::ReleaseUnused();
}

// ---- prototypes ----

void RegisterMetaPrototypes() {
    SceneTree& tree = SceneTree::Require();
    if (!tree.HasPrototype("Puzzle_Controller"))
        tree.RegisterPrototype("Puzzle_Controller",
                               [](SceneObject& root) { root.AddComponent<Match3::PuzzleController>(); });
    if (!tree.HasPrototype(Ads::AdsManager::PrototypeName)) Ads::AdsManager::RegisterPrototype(tree);
    // The IAP manager may be registered under either of two names, and finding one is enough to
    // leave it alone.
    if (!tree.HasPrototype("IapManager") && !tree.HasPrototype("Iap/IapManager"))
        tree.RegisterPrototype("IapManager", [](SceneObject& root) { root.AddComponent<::Quillmoor::Payment::IapManager>(); });
}

}  // namespace Quillmoor::HomeDesign
