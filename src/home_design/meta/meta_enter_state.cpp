// "Meta Enter Stage State": a freshly loaded room becomes the playable stage.

#include <chrono>
#include <exception>

#include "core/app/game_time.h"
#include "core/audio/audio_player.h"
#include "core/content/asset_loader.h"
#include "core/startup/startup_art.h"
#include "core/startup/startup_scene_parts.h"
#include "economy/energy/energy_module.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_remote_loader.h"
#include "home_design/challenge_module.h"
#include "home_design/meta/meta_records.h"
#include "home_design/meta/meta_states.h"
#include "home_design/stage/stage.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "home_design/ui/home_ui_hub.h"
#include "match3/level/board_data.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/util/diag.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/player_profiles/player_avatars.h"
#include "server/cloud/server_data_sender.h"

namespace Quillmoor::HomeDesign {

using namespace Platform;

void MetaController::EnterStageState::OnEnter() {
    MetaState::OnEnter();
    Agent->StateEntered.Raise(Name);
    // Each entry gets its own flag, shared with the coroutine. A run left over from an earlier
    // entry holds the old flag, so it stays cancelled even after the state is entered again.
    _life = std::make_shared<bool>(true);
    auto task = Sequence(this, _life);
    (void)task;
}

void MetaController::EnterStageState::OnExit() {
    MetaState::OnExit();
    // Does not stop a suspended Sequence at once; it makes the run return at its next check after
    // an await.
    if (_life) *_life = false;
    // The playing state answers the hub's shop requests from here on.
    _shopHandler.Disconnect();
    // The playing and exit states work on the controller's field, so the stage is published as
    // this state ends.
    Agent->_currentStage = _stage;
}

// Prepares the room, waits for a frame and for the intro, then calls StartStage. After every await
// `life` is checked before `self` is used again, since the state may have been left meanwhile. An
// exception from any step lands in the one handler below, which offers the whole sequence again,
// so the steps must bear being repeated.
Task<void> MetaController::EnterStageState::Sequence(EnterStageState* self, MetaLife life) {
    MetaController* agent = self->Agent;
    try {
        HomeUiHub* hub = agent->Hub();
        // A retry comes through here with the previous subscription still connected; without this,
        // or with no hub now, the old handler would linger.
        self->_shopHandler.Disconnect();
        if (hub) {
            MetaController* controller = agent;
            self->_shopHandler = hub->CheckForShopData.Subscribe(
                [controller](std::function<void(std::shared_ptr<const ShopData>)> callBack) {
                    auto answer = AnswerShopData(controller, std::move(callBack));
                    (void)answer;
                });
        }
        self->_profile = agent->_profile;
        self->_enterContext = std::dynamic_pointer_cast<EnterStageStateContext>(stateContext);
        // With no context, or one of another type, the cast gives null and the stage and tutorial
        // keep their earlier values; StartStage throws if there is no stage.
        if (self->_enterContext) {
            self->_stage = self->_enterContext->loadedStage;
            self->_tutorialSegment = self->_enterContext->tutorialSegment;
            if (auto* tutorial = self->_tutorialSegment.Get(); tutorial && self->_profile)
                // A new player's saved steps are below 0: the tutorial starts at its first step.
                tutorial->SetStep(std::max(0, self->_profile->TutorialStepStarted),
                                  std::max(0, self->_profile->TutorialStepFinished));
        }
        // Must precede StartStage, which reads `_noMatch3LevelToPlay` to choose what the hub
        // offers.
        self->CheckForMatch3Levels();
        agent->_tutorialSegment = self->_tutorialSegment;
        // The scene's own objects start before the stage is entered.
        auto frame = NextFrame();
        co_await frame;
        if (!*life) co_return;
        // Reset on each run, so it stays 0 when there is no loading screen to wait for.
        self->_introWaitSeconds = 0;
        if (auto* screen = agent->_loadingScreen.Get()) {
            const auto waitStart = std::chrono::steady_clock::now();
            auto intro = screen->WaitForIntroAsync();
            co_await intro;
            if (!*life) co_return;
            self->_introWaitSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStart).count();
            // Looked up afresh because the screen may have been destroyed during the wait.
            if (auto* still = agent->_loadingScreen.Get()) still->Close();
        }
        // The hub is fetched again too: the pointer taken before the awaits may no longer be the
        // installed one.
        if (HomeUiHub* shown = agent->Hub())
            if (auto* c = dynamic_cast<Component*>(shown)) c->sceneObject().SetActive(true);
        self->StartStage();
    } catch (const std::exception& e) {
        // A failure after the state was left is no longer the player's concern, so no box appears.
        if (!*life) co_return;
        // The box can be answered much later. The captured flag tells whether this same entry is
        // still current, and the retry reuses it so that OnExit can cancel the new run as well.
        agent->ReportFailure(std::string("entering the stage failed: ") + e.what(), [self, life] {
            if (!*life) return;
            auto again = Sequence(self, life);
            (void)again;
        });
    }
}

// Headers are read only while the catalogue is empty, so later rooms reuse the boards already
// parsed. The random list and the flag are worked out on every entry, because wins and failed
// loads change them.
void MetaController::EnterStageState::CheckForMatch3Levels() {
    if (Agent->_match3Levels.empty()) Agent->_match3Levels = LoadMatch3Levels();
    Agent->_randomLevelIndexes = Agent->_match3Levels.RandomLevelIndexes();
    // This really loads the next campaign board, so a level that fails to parse counts as nothing
    // to play, just like a reached cap.
    Agent->_noMatch3LevelToPlay = Agent->GetNextCampaignMatch3Level() == nullptr;
}

// Falls back to the starting stage when nothing was saved or the saved title is not in the stage
// list; null only if that is missing too.
const Profile::StageData* MetaController::EnterStageState::LoadActiveStageData() const {
    const std::string latest =
        _profile && _profile->State ? _profile->State->LatestLoadedLevel.value_or("") : std::string();
    if (const auto* found = Agent->FindStage(latest)) return found;
    return Agent->StartingStage();
}

// Settles which room is active, opens the next one if due, then enters the stage, fills the hub
// and finishes the state. The checks at the top throw, which turns a missing stage, profile or
// starting stage into the retry box.
void MetaController::EnterStageState::StartStage() {
    MetaController* agent = Agent;
    Stage* stage = _stage.Get();
    if (!stage) throw std::runtime_error("the loaded scene's stage is gone");
    if (!_profile || !_profile->State) throw std::runtime_error("no loaded profile");
    const Profile::StageData* found = LoadActiveStageData();
    if (!found) throw std::runtime_error("the stage list has no starting stage");
    // A copy, so the rest of the method does not depend on the stage list staying unchanged.
    const Profile::StageData data = *found;
    Profile::GameState& game = *_profile->State;
    // Written back because the fallback may have chosen another room; GetOrCreateStageState uses
    // this title as its key.
    game.LatestLoadedLevel = data.Title.value_or("");

    // Every open normal stage completed: the next one opens.
    std::int32_t maxCompleted = 0;
    bool openNormal = false;
    if (!game.StageStates) game.StageStates.emplace();
    for (const auto& [title, state] : *game.StageStates) {
        const Profile::StageData* def = agent->FindStage(title);
        // Challenge rooms, titles not in the stage list and empty states have no say in the career
        // order.
        if (!def || def->StageType == Profile::StageType::Challenge || !state) continue;
        if (state->IsLevelCompleted)
            maxCompleted = std::max(maxCompleted, state->Index);
        else
            openNormal = true;
    }
    // With stages 1 and 2 completed and no other normal stage stored, maxCompleted is 2 and stage
    // 3 opens. If stage 3 is stored but unfinished, nothing opens. An empty map is left to
    // GetOrCreateStageState, which makes the first entry.
    if (!openNormal && !game.StageStates->empty()) IncrementHomeLevel(maxCompleted);

    HomeUiHub* hub = agent->Hub();
    if (hub) {
        if (data.BluePrintImage)
            hub->SetBlueprintImage(Controllers::StartupArt::Sprite(*data.BluePrintImage, 720, 1280));
        hub->SetProfile(_profile.get());
        // The home screen's icons under the stage, which hides them while it tells its story.
        hub->OpenSceneUiController();
    }
    Server::ChatProfileAvatarBridge::SyncFromProfile(_profile.get());
    const bool loadedBySystem = _enterContext && _enterContext->loadedBySystem;
    stage->Enter(_profile->Wallet, hub, data, agent->_audioPlayer.Get(), agent->_energyModule.get(), loadedBySystem);
    if (hub)
        if (Camera* camera = Camera::main()) hub->BindGameplayCamera(camera);
    // Follows Enter and needs the title and the StageStates map set above; it uses both without
    // checking.
    GetOrCreateStageState(data);
    if (hub) hub->SetProfile(_profile.get());
    if (auto* player = agent->_audioPlayer.Get()) player->PlayClip("HomeEditorMusic", 0);
    if (hub) {
        // Random play is offered only when there is no campaign level to play and some challenge
        // is available.
        const bool random = agent->_noMatch3LevelToPlay && agent->_challengeModule &&
                            agent->_challengeModule->IsAnyChallengeAvailable(_profile.get());
        hub->SetState(_profile.get(), agent->_challengeModule.get(), agent->_energyModule.get(),
                      _tutorialSegment.Get(), &agent->_socialActionDataList, random);
    }
    // The stored value only rises: with 5 saved, entering stage 3 leaves 5, while entering stage 6
    // makes it 6. Challenge rooms do not touch it.
    if (data.StageType == Profile::StageType::Normal) {
        if (!_profile->IntVariables) _profile->IntVariables.emplace();
        auto& vars = *_profile->IntVariables;
        auto it = vars.find("HighestHomeDesignLevel");
        if (it == vars.end())
            vars["HighestHomeDesignLevel"] = data.StageIndex;
        else if (it->second < data.StageIndex)
            it->second = data.StageIndex;
    }
    // The selector hand-off happens once.
    if (_enterContext && _enterContext->OpenStageSelectorActiveStage &&
        !_enterContext->OpenStageSelectorActiveStage->empty()) {
        // Copied before the reset on the next line destroys the string. With the field cleared,
        // running this again on the same context does not reopen the selector.
        const std::string title = *_enterContext->OpenStageSelectorActiveStage;
        _enterContext->OpenStageSelectorActiveStage.reset();
        const Profile::StageData* target = agent->FindStage(title);
        LevelSelectionCanvas* selection = hub ? hub->GetLevelSelection() : nullptr;
        if (target && selection) {
            if (auto* editor = hub->GetHomeEditorCanvas()) editor->Close();
            if (target->StageType == Profile::StageType::Challenge) {
                selection->Open("Challenge");
                if (auto* selector = selection->_challengeSelector.Get()) selector->ResetPos([] {});
            } else {
                selection->Open("Normal");
                if (auto* selector = selection->_careerSelector.Get()) {
                    selector->ResetPos([] {});
                    // Stage indexes count from 1 and the widget position from 0, so stage 4 goes
                    // to widget 3.
                    selector->GoToWidget(target->StageIndex - 1);
                }
            }
        }
    }
    // Comes last, since it hands over to the playing state, which expects the hub and stage to be
    // set up.
    Finished();
}

// Opens the normal stage right after `lastLevelIndex`: 2 opens index 3, and 0 opens index 1. When
// no stage has that index, as after the last room, nothing changes. StageStates must already
// exist.
void MetaController::EnterStageState::IncrementHomeLevel(std::int32_t lastLevelIndex) {
    auto& states = *_profile->State->StageStates;
    for (const auto& stage : Agent->_stageDataList) {
        if (stage.StageType == Profile::StageType::Challenge || stage.StageIndex != lastLevelIndex + 1) continue;
        Profile::StageState open;
        open.Name = stage.Title;
        open.IsLevelOpen = true;
        open.Index = stage.StageIndex;
        states[stage.Title.value_or("")] = open;
    }
}

// Links the entered stage with its saved state, or creates and stores one on a first visit. Only
// that first visit adds an unlock record and saves.
void MetaController::EnterStageState::GetOrCreateStageState(const Profile::StageData& data) {
    Stage* stage = _stage.Get();
    Profile::GameState& game = *_profile->State;
    const std::string latest = game.LatestLoadedLevel.value_or("");
    auto& states = *game.StageStates;
    if (auto it = states.find(latest); it != states.end() && it->second) {
        stage->SetState(*it->second);
        return;
    }
    stage->CreateState();
    // Stored after CreateState, so the map holds the state the stage has just made.
    states[latest] = stage->GetState();
    if (data.StageType == Profile::StageType::Normal) {
        auto& scenes = _profile->ProfileSceneDatas;
        if (!scenes) scenes.emplace();
        const std::string title = data.Title.value_or("");
        // The campaign level the player faces on entering: with 40 won, this is 41.
        const std::int32_t enterLevel = game.LastMatch3LevelWon + 1;
        Profile::ProfileSceneData* record = nullptr;
        for (auto& item : *scenes)
            if (item && item->SceneName == title) record = &*item;
        // A record can exist without a stage state; then only its enter level is updated and its
        // unlock time stays.
        if (record) {
            record->CurrentMatch3LvAtEnter = enterLevel;
        } else {
            auto made = MetaRecords::Unlocked<Profile::ProfileSceneData>(*_profile, enterLevel, Timers::GameTime::Now());
            made.SceneName = title;
            // Stored with the device's clock at once, so the record is complete even if the server
            // never answers.
            scenes->push_back(made);
            // The server's clock, when it answers, is the better unlock time.
            if (auto* sender = Server::ServerDataSender::Instance()) {
                // The reply may come after the profile is gone, so the callback does not keep it
                // alive. It finds the record again by title, because a pointer into the vector
                // would break once the vector grows.
                std::weak_ptr<Profile::PlayerProfileV3> weak = _profile;
                sender->GetServerTime([weak, title](DateTime time) {
                    auto profile = weak.lock();
                    if (!profile || !profile->ProfileSceneDatas) return;
                    for (auto& item : *profile->ProfileSceneDatas)
                        if (item && item->SceneName == title) MetaRecords::StampUnlock(*item, time);
                });
            }
        }
    }
    if (Agent->_profileModule) Agent->_profileModule->Save(Profile::SaveReason::StageProgress);
    ++_saves;
}

}  // namespace Quillmoor::HomeDesign
