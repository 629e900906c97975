// "Meta Loading Stage State": the next stage's scene, downloaded first when it is not on the device.

#include <exception>

#include "core/content/asset_loader.h"
#include "core/content/builtin_stage_scene_keys.h"
#include "core/startup/startup_scene_parts.h"
#include "home_design/decor/action_set.h"
#include "home_design/meta/meta_states.h"
#include "home_design/photo/stage_reward.h"
#include "home_design/stage/stage.h"
#include "home_design/ui/home_ui_hub.h"
#include "home_design/vfx/vfx_manager.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/util/diag.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign {

using namespace Platform;
using Controllers::LoadingScreen;

namespace {

// A downloaded room built without a Stage gets one over its own spots, reward and dialogue.
Stage* EnsureStage(Scene& scene, const std::string& title) {
    // Every root is searched for an existing Stage before one is built, so a Stage under a later
    // root is found even when an earlier root holds spots.
    for (SceneObject* root : scene.GetRootObjects())
        if (root)
            if (auto* stage = root->GetComponentInChildren<Stage>(true)) return stage;
    for (SceneObject* root : scene.GetRootObjects()) {
        // The first root with an ActionSet beneath it is taken as the room. With none the function
        // returns nullptr, and OnSceneLoaded reports the failure.
        if (!root || !root->GetComponentInChildren<ActionSet>(true)) continue;
        auto& stage = root->AddComponent<Stage>();
        stage._vfxManager = Ref<VfxManager>(root->GetComponentInChildren<VfxManager>(true));
        stage._reward = Ref<RewardController>(root->GetComponentInChildren<RewardController>(true));
        // The record's path follows from the stage title: "Garden" gives "Dialogue/Garden".
        stage._dialogueRecord = "Dialogue/" + title;
        return &stage;
    }
    return nullptr;
}

}  // namespace

MetaController::LoadingStageState::LoadingStageState() = default;

// Starts the chain: Sequence finds the download size, Download fetches if needed,
// LoadSceneInternal requests the scene, and OnSceneLoaded finishes the state.
void MetaController::LoadingStageState::OnEnter() {
    MetaState::OnEnter();
    Agent->StateEntered.Raise(Name);
    _life = std::make_shared<bool>(true);
    _loader = Agent->_assetLoader;
    // Subscribed before the sequence starts, so the stage's scene cannot load unnoticed. The
    // handler captures this, so OnExit has to disconnect it.
    _sceneLoaded = SceneManager::sceneLoaded().Subscribe(
        [this](Scene& scene, LoadSceneMode) { OnSceneLoaded(scene.name()); });
    _loadingContext = std::dynamic_pointer_cast<LoadingStateContext>(stateContext);
    if (!Agent->_loadingScreen) Agent->_loadingScreen = SceneObject::FindObjectOfType<LoadingScreen>(true);
    if (auto* screen = Agent->_loadingScreen.Get()) screen->Open();
    if (!_loadingContext || !_loadingContext->nextStageData) {
        Diag::Error(LogCategory, "no stage to load: the loading state has no context");
        return;
    }
    auto task = Sequence(this, _life);
    (void)task;
}

// Closes the ways back into this state: scene events, suspended coroutines and the prompt's
// buttons.
void MetaController::LoadingStageState::OnExit() {
    MetaState::OnExit();
    _awaitingScene = false;
    if (_life) *_life = false;
    _sceneLoaded.Disconnect();
    UnsubscribePrompt();
}

// The size decides the path: below 0 means it could not be found and prompts the player, 0 loads
// at once, and anything above 0 downloads first. It relies on OnEnter having checked that the
// context holds a stage.
Task<void> MetaController::LoadingStageState::Sequence(LoadingStageState* self, MetaLife life) {
    self->targetStage = self->_loadingContext->nextStageData;
    self->_key = self->targetStage->Address.value_or("");
    if (self->_key.empty()) {
        const std::string title = self->targetStage->Title.value_or("?");
        self->Agent->ReportFailure("the stage " + title + " has no address", [self, life] {
            if (*life) {
                auto again = Sequence(self, life);
                (void)again;
            }
        });
        co_return;
    }
    std::int64_t size = 0;
    // A built-in scene has nothing to download, so its size stays 0 without asking the loader.
    if (!Core::AssetStreaming::BuiltinStageSceneKeys::IsExclusive(self->_key)) {
        if (!self->_loader) {
            size = -1;
        } else {
            try {
                auto ask = self->_loader->GetDownloadSize(self->_key);
                size = co_await ask;
            } catch (const std::exception& e) {
                Diag::Error(LogCategory, "download size of " + self->_key + " failed: " + e.what());
                size = -1;
            }
        }
    }
    if (!*life) co_return;
    if (auto* screen = self->Agent->_loadingScreen.Get()) screen->SetDownloadSize(size);
    if (size < 0) {
        self->PromptDownloadRetry();
        co_return;
    }
    if (size == 0) {
        self->LoadSceneInternal();
        co_return;
    }
    auto download = Download(self, life);
    co_await download;
}

// Runs one download attempt and acts on its result, unless the state was left, a later attempt has
// begun, or the time-out has already prompted.
Task<void> MetaController::LoadingStageState::Download(LoadingStageState* self, MetaLife life) {
    self->_downloadTimeOutTimer = 0;
    self->_downloading = true;
    // Numbers the attempts. If attempt 1 times out and OK starts attempt 2, the late result of
    // attempt 1 finds 1 against 2 and is dropped.
    const std::uint64_t generation = ++self->_generation;
    auto run = RunDownloadAsync(self, life, generation);
    bool ok = co_await run;
    if (!*life) co_return;
    // A later download (OK after a time-out) owns the outcome now.
    if (generation != self->_generation) co_return;
    // True when the time-out prompted during this attempt. A late result then neither loads the
    // scene nor prompts again; the player's answer decides.
    const bool handled = self->_downloadOutcomeHandled;
    self->_downloading = false;
    if (handled) co_return;
    if (ok)
        self->LoadSceneInternal();
    else
        self->PromptDownloadRetry();
}

// Performs the transfer and turns a thrown std::exception into false, so Download has a single
// failure path.
Task<bool> MetaController::LoadingStageState::RunDownloadAsync(LoadingStageState* self, MetaLife life,
                                                               std::uint64_t generation) {
    self->_downloadProgressPercent = 0;
    self->_downloadAwaitInProgress = true;
    self->_downloadOutcomeHandled = false;
    if (auto* screen = self->Agent->_loadingScreen.Get()) screen->SetDownloadPercent(0);
    bool ok = false;
    try {
        // Reports may still come from an attempt that was given up; the generation test keeps them
        // from moving the bar of the current one.
        auto progress = [self, life, generation](float fraction, std::int64_t bytes) {
            if (*life && generation == self->_generation) self->OnProgress(fraction, bytes);
        };
        auto download = self->_loader ? self->_loader->DownloadAssets(self->_key, progress, 3, 800)
                                      : Task<bool>::FromResult(false);
        ok = co_await download;
    } catch (const std::exception& e) {
        // A download that throws is a failed one: the prompt follows.
        Diag::Error(LogCategory, "download of " + self->_key + " failed: " + e.what());
        ok = false;
    }
    // Stops the time-out clock in OnUpdate, but only if this is still the current attempt.
    if (*life && generation == self->_generation) self->_downloadAwaitInProgress = false;
    co_return ok;
}

// Negative reports are ignored and values above 1 are cut to 1, so the stored field holds a
// fraction from 0 to 1.
void MetaController::LoadingStageState::OnProgress(float progress, std::int64_t) {
    if (progress < 0) return;
    if (progress > 1) progress = 1;
    _downloadProgressPercent = progress;
    if (auto* screen = Agent->_loadingScreen.Get()) screen->SetDownloadPercent(progress);
}

void MetaController::LoadingStageState::OnUpdate(float deltaTime) {
    MetaState::OnUpdate(deltaTime);
    if (!_downloading || !_downloadAwaitInProgress) return;
    // Counts the time of the whole attempt; progress does not reset it, only a new attempt or
    // LoadFirst does.
    _downloadTimeOutTimer += deltaTime;
    if (_downloadTimeOutTimer < _downloadTimeOutDuration) return;
    // Clearing this stops the clock, so one attempt prompts once, and the flag below tells
    // Download to ignore the outcome.
    _downloading = false;
    _downloadOutcomeHandled = true;
    PromptDownloadRetry();
}

void MetaController::LoadingStageState::PromptDownloadRetry() {
    HomeUiHub* hub = Agent->Hub();
    auto* box = hub ? hub->GetAlertBox() : nullptr;
    ++_prompts;
    if (!box) {
        Diag::Error(LogCategory, "the stage " + _key + " is not on the device and no message box can offer it");
        return;
    }
    // The init state leaves the hub inactive, and the box belongs to it, so the hub is switched on
    // first.
    if (auto* c = dynamic_cast<Component*>(hub); c && !c->sceneObject().activeSelf()) c->sceneObject().SetActive(true);
    box->SetText(PromptText, Controllers::AlertType::Warning, PromptTag, PromptHeader, false);
    hub->OpenAlertBox(0);
    // Drops the handlers of an earlier prompt; otherwise one click would start the download twice.
    UnsubscribePrompt();
    _prompt += box->OKBtnClicked.Subscribe([this](const std::string& tag) { DownloadLatest(tag); });
    _prompt += box->CloseBtnClicked.Subscribe([this](const std::string& tag) { LoadFirst(tag); });
}

void MetaController::LoadingStageState::UnsubscribePrompt() { _prompt.DisconnectAll(); }

// The OK answer. Other messages can use the same box, so a click with a different tag is ignored
// and the subscription stays.
void MetaController::LoadingStageState::DownloadLatest(const std::string& tag) {
    if (tag != PromptTag) return;
    UnsubscribePrompt();
    _downloadOutcomeHandled = false;
    auto task = Download(this, _life);
    (void)task;
}

// The close answer: gives up the wanted stage and loads the starting one, also saving its title as
// the latest loaded.
void MetaController::LoadingStageState::LoadFirst(const std::string& tag) {
    if (tag != PromptTag) return;
    _downloadTimeOutTimer = 0;
    _downloading = false;
    ++_generation;  // a download still running no longer acts
    const Profile::StageData* starting = Agent->StartingStage();
    if (Agent->_profile && Agent->_profile->State && Agent->_gameData && Agent->_gameData->StartingStage)
        Agent->_profile->State->LatestLoadedLevel = *Agent->_gameData->StartingStage;
    UnsubscribePrompt();
    if (!starting || !_loadingContext) {
        Agent->ReportFailure("the stage list has no starting stage", [this, life = _life] {
            if (*life) LoadFirst(PromptTag);
        });
        return;
    }
    // Context, target and key change together: LoadSceneInternal takes the address from the
    // context, while OnSceneLoaded takes the title from targetStage.
    _loadingContext->nextStageData = *starting;
    targetStage = *starting;
    _key = starting->Address.value_or("");
    LoadSceneInternal();
}

// Requests the scene and returns false only when the request itself throws. A later failure
// arrives through the completion callback, and success through OnSceneLoaded.
bool MetaController::LoadingStageState::LoadSceneInternal() {
    const std::string address =
        _loadingContext && _loadingContext->nextStageData ? _loadingContext->nextStageData->Address.value_or("") : "";
    // A remote entry may name a scene of its own: then the next loaded scene is the stage's.
    _expectedScene = Core::AssetStreaming::BuiltinStageSceneKeys::IsExclusive(address) ? address : std::string();
    // Set before the request, because OnSceneLoaded ignores scenes that arrive while nothing is
    // awaited.
    _awaitingScene = true;
    _sceneLoadStart = std::chrono::steady_clock::now();
    ++_sceneLoads;
    auto retry = [this, life = _life] {
        if (*life) LoadSceneInternal();
    };
    try {
        if (Core::AssetStreaming::BuiltinStageSceneKeys::IsExclusive(address)) {
            if (!SceneTree::Require().HasScene(address)) throw std::runtime_error("no built-in scene " + address);
            SceneManager::LoadScene(address);
        } else {
            if (!_loader) throw std::runtime_error("no content loader for " + address);
            auto load = _loader->LoadScene(address, LoadSceneMode::Single);
            load.OnCompleted([this, life = _life, load, address, retry] {
                if (!*life) return;
                // The task can succeed while the content operation it returns has failed, so both
                // are tested. The result is read only after the task has succeeded.
                if (load.Status() != TaskStatus::Succeeded || load.Result().Status() != Content::OperationStatus::Succeeded)
                    Agent->ReportFailure("the stage scene " + address + " did not load", retry);
            });
        }
    } catch (const std::exception& e) {
        Agent->ReportFailure("the stage scene " + address + " did not load: " + e.what(), retry);
        return false;
    }
    return true;
}

void MetaController::LoadingStageState::OnSceneLoaded(const std::string& sceneName) {
    // Accepts one scene per request. A built-in stage must match by name; with an empty expected
    // name the first scene to load is taken.
    if (IsFinished() || !_awaitingScene || (!_expectedScene.empty() && sceneName != _expectedScene)) return;
    _awaitingScene = false;
    _sceneLoadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _sceneLoadStart).count();
    Scene* scene = SceneManager::GetSceneByName(sceneName);
    const std::string title = targetStage ? targetStage->Title.value_or("") : std::string();
    Stage* stage = scene ? EnsureStage(*scene, title) : nullptr;
    if (!stage) {
        Agent->ReportFailure("the stage scene " + sceneName + " has no Stage", [this, life = _life] {
            if (*life) LoadSceneInternal();
        });
        return;
    }
    // The room is drawn from this frame on, while the entry still waits: it shows the player's save.
    const Profile::StageState* saved = nullptr;
    // Stays null when the player has no saved state for this title, and ShowSavedLook is called
    // all the same.
    if (Agent->_profile && Agent->_profile->State && Agent->_profile->State->StageStates)
        if (auto it = Agent->_profile->State->StageStates->find(title);
            it != Agent->_profile->State->StageStates->end() && it->second)
            saved = &*it->second;
    stage->ShowSavedLook(saved);
    auto context = std::make_shared<EnterStageStateContext>();
    context->loadedStage = stage;
    context->tutorialSegment = SceneObject::FindObjectOfType<TutorialSegment>(true);
    if (_loadingContext) {
        context->loadedBySystem = _loadingContext->loadedBySystem;
        context->OpenStageSelectorActiveStage = _loadingContext->OpenStageSelectorActiveStage;
    }
    // Replaces the loading context with the one for the entry, and must be set before Finished
    // ends this state.
    stateContext = context;
    Finished();
}

}  // namespace Quillmoor::HomeDesign
