// "Meta PlayStage State" and the stage change that leaves it.

#include "core/startup/startup_scene_parts.h"
#include "home_design/meta/meta_states.h"
#include "home_design/puzzle_meta_reactions.h"
#include "home_design/stage/stage.h"
#include "home_design/ui/home_ui_hub.h"
#include "match3/puzzle/level_windows.h"
#include "match3/puzzle/puzzle_controller.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

namespace Quillmoor::HomeDesign {

using namespace Platform;

MetaController::PlayingStageState::PlayingStageState() = default;
MetaController::PlayingStageState::~PlayingStageState() = default;

void MetaController::PlayingStageState::OnEnter() {
    MetaState::OnEnter();
    Agent->StateEntered.Raise(Name);
    _connections.DisconnectAll();
    HomeUiHub* hub = Agent->Hub();
    if (hub) {
        _connections += hub->StartMatch3ButtonPressed.Subscribe([this] { OnPlay(); });
        // During play this state answers the hub's shop requests (the entry's handler is gone).
        MetaController* controller = Agent;
        _connections += hub->CheckForShopData.Subscribe(
            [controller](std::function<void(std::shared_ptr<const ShopData>)> callBack) {
                auto answer = AnswerShopData(controller, std::move(callBack));
                (void)answer;
            });
    }
    if (Stage* stage = Agent->_currentStage.Get())
        _connections += stage->StageStateUpdated.Subscribe([this] { StoreStageState(); });
    Match3::PuzzleController* puzzle = Agent->_puzzle.Get();
    if (puzzle && hub && _boundPuzzle.Get() != puzzle) {
        // Bound once: the puzzle and the hub live as long as the controller.
        _boundPuzzle = puzzle;
        puzzle->SetGameUi(dynamic_cast<Match3::View::GameUiManager*>(hub));
        Ref<Match3::PuzzleController> keep(puzzle);
        _reactions = std::make_unique<PuzzleMetaReactions>(*puzzle, Agent->_profileModule, [keep] {
            if (auto* p = keep.Get()) p->sceneObject().SetActive(false);
        });
        if (auto& extras = MetaHooks::Current().bindLevelExtras) extras(*puzzle, *hub);
    }
}

void MetaController::PlayingStageState::OnExit() {
    MetaState::OnExit();
    _connections.DisconnectAll();
}

void MetaController::PlayingStageState::StoreStageState() {
    Stage* stage = Agent->_currentStage.Get();
    auto& profile = Agent->_profile;
    if (!stage || !stage->HasState() || !profile || !profile->State) return;
    auto& states = profile->State->StageStates;
    if (!states) states.emplace();
    (*states)[profile->State->LatestLoadedLevel.value_or("")] = stage->GetState();
    if (Agent->_profileModule) Agent->_profileModule->Save(false);
    ++_stateSaves;
}

void MetaController::PlayingStageState::OnPlay() {
    Match3::PuzzleController* puzzle = Agent->_puzzle.Get();
    if (!puzzle) return;
    auto level = Agent->GetNextCampaignMatch3Level();
    if (!level) {
        if (Agent->IsMatch3CampaignCapped(Agent->_profile.get()))
            Agent->ShowMatch3CampaignCapPopup();
        else
            ShowNoLevel();
        return;
    }
    puzzle->sceneObject().SetActive(true);
    puzzle->Enter(level, Agent->_gameData.get(), false, false);
}

void MetaController::PlayingStageState::ShowNoLevel() {
    Diag::Warn(LogCategory, "there is no next campaign level");
    HomeUiHub* hub = Agent->Hub();
    auto* box = hub ? hub->GetAlertBox() : nullptr;
    if (!box) return;
    box->SetText(NoLevelText, Controllers::AlertType::Warning, NoLevelTag, NoLevelHeader, false);
    hub->OpenAlertBox(0);
}

void MetaController::PlayingStageState::ChangeStage(const Profile::StageData& next) {
    auto context = std::make_shared<LoadingStateContext>();
    context->nextStageData = next;
    context->loadedBySystem = false;
    stateContext = context;
    if (Agent->_profile && Agent->_profile->State && next.Title)
        Agent->_profile->State->LatestLoadedLevel = *next.Title;
    Finished();
}

}  // namespace Quillmoor::HomeDesign
