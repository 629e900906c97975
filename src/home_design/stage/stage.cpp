/*
 * Runs one room from entry to its ending. Enter wires the dialogue manager, editor, hub and spots
 * together; SetState or CreateState then starts the story. From there control goes round in a
 * loop: a finished dialogue block offers spots, a confirmed spot is paid for and applied, and its
 * dialogue block plays. When no spot is left to offer, the reward and the final dialogue follow.
 * The _state member gathers progress, and StageStateUpdated tells listeners that it is worth
 * storing. Enter has to come first, because the other steps use the references and tables it
 * fills.
 */
#include "home_design/stage/stage.h"

#include "core/audio/audio_player.h"
#include "economy/energy/energy_module.h"
#include "economy/shop/purchase_success_screen.h"
#include "economy/wallet.h"
#include "home_design/editor/home_editor_canvas.h"
#include "home_design/home_design_ova_mode.h"
#include "home_design/home_log.h"
#include "home_design/photo/final_photo_sequence.h"
#include "home_design/photo/stage_reward.h"
#include "home_design/ui/home_ui_hub.h"
#include "home_design/vfx/vfx_manager.h"
#include "platform/scene/scene_object.h"
#include "server/analytics/analytics_service.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;
using Core::Modules::GUI::Window;

namespace {
constexpr const char* kPrizeTitle = "جایزه";
}

// ---- helpers ----

HomeUiHub* Stage::Hub() const {
    // The stored pointer is compared with the installed hub before it is handed out. If the hub
    // has been replaced or is gone, the result is null and callers skip their UI step.
    return _gameUiManager && HomeUiHub::Installed() == _gameUiManager ? _gameUiManager : nullptr;
}

HomeEditorCanvas* Stage::Editor() const {
    return _homeEditorCanvas.Get();
}

void Stage::Play(const char* clip, float delay) const {
    // The observer hears the clip even when there is no audio player.
    if (clipObserver) clipObserver(clip, delay);
    if (auto* a = _audioPlayer.Get()) a->PlayClip(clip, delay);
}

void Stage::CloseDialogueWindow() const {
    if (auto* hub = Hub())
        if (auto* w = hub->GetDlgUiController()) w->sceneObject().SetActive(false);
}

void Stage::OpenEditor() const {
    if (auto* e = Editor()) e->Open();
}

void Stage::CloseSceneUi() const {
    if (auto* hub = Hub())
        if (auto* icons = hub->FindWindow("SceneUiController")) icons->Close();
}

ActionSet* Stage::FindSet(const std::string& name) const {
    // Names are matched against ActionName, and the table holds one spot per name, so the first
    // match is the sole one.
    for (auto& [n, set] : _itemsTable)
        if (n == name) return set.Get();
    return nullptr;
}

int Stage::GetCompletedActionsCount() const {
    int n = 0;
    for (auto& ref : _itemSets)
        if (auto* s = ref.Get(); s && s->State().IsPurchased) ++n;
    return n;
}

// ---- entering and leaving ----

void Stage::Enter(std::shared_ptr<Economy::Wallet> wallet, HomeUiHub* gameUiManager,
                  const Profile::StageData& data, Core::Modules::Audio::AudioPlayer* audioPlayer,
                  Economy::EnergyModule* energyModule, bool loadedBySystem) {
    _data = data;
    _audioPlayer = Ref<Core::Modules::Audio::AudioPlayer>(audioPlayer);
    _wallet = std::move(wallet);
    _gameUiManager = gameUiManager;
    _isLoadedBySystem = loadedBySystem;
    // The address of the stage's own copy is passed, not that of the parameter, whose lifetime the
    // caller decides.
    Analytics::AnalyticsContext::SetFromStage(&_data);

    HomeUiHub* hub = Hub();
    _homeEditorCanvas = Ref<HomeEditorCanvas>(hub ? hub->GetHomeEditorCanvas() : nullptr);
    _blueprint = Ref<Window>(hub ? hub->FindWindow("BlueprintController") : nullptr);

    // Dialogue data that is already present wins over the record. If loading fails, the error is
    // logged and the room is still entered, with an empty block list.
    if (_dialogueData.DlgBlockDataList.empty() && !_dialogueRecord.empty()) {
        auto loaded = DialogueSystem::SceneDialogueData::Load(_dialogueRecord);
        if (loaded.data)
            _dialogueData = std::move(*loaded.data);
        else
            HomeLog::Error("Stage " + _dialogueRecord + ": " + loaded.error);
    }
    // Built after the data is loaded and before the subscriptions below, which attach to this
    // manager's events.
    _dlgManager = std::make_unique<DialogueSystem::DlgManager>(_dialogueData);
    if (hub)
        if (auto* window = hub->GetDlgUiController()) _dlgManager->Init(*window);
    _energyModule = Ref<Economy::EnergyModule>(energyModule);

    _itemSets.clear();
    _itemsTable.clear();
    for (auto* set : sceneObject().GetComponentsInChildren<ActionSet>(true)) {
        _itemSets.emplace_back(set);
        const std::string name = set->ActionName();
        // For a repeated name the table keeps the first spot, while _itemSets keeps both. Two
        // spots named "Sofa" give two entries in _itemSets and one in _itemsTable, so a lookup
        // reaches the first.
        if (!FindSet(name)) _itemsTable.emplace_back(name, Ref<ActionSet>(set));
    }
    const bool challenge = _data.StageType == Profile::StageType::Challenge;
    if (auto* editor = Editor()) {
        std::vector<ActionSet*> sets;
        for (auto& s : _itemSets) sets.push_back(s.Get());
        editor->Init(_vfxManager.Get(), _wallet, this, sets, challenge);
    }

    // Dropped before subscribing again; otherwise a second Enter would leave two sets of handlers
    // and run each reaction twice.
    _subscriptions.DisconnectAll();
    if (auto* reward = _reward.Get())
        _subscriptions += reward->RewardCompleted.Subscribe([this] { OnRewardCompleted(); });
    // The blueprint window closes itself once it has rolled away.
    if (auto* bp = _blueprint.Get())
        _subscriptions += bp->Closed.Subscribe([this](auto&) { OnBluePrintClosed(); });
    _subscriptions += _dlgManager->DialogueBlockStarted.Subscribe(
        [this](const std::string& b) { OnDialogueBlockStarted(b); });
    _subscriptions += _dlgManager->DialogueBlockFinished.Subscribe(
        [this](const std::string& b) { OnDialogueBlockFinished(b); });
    if (auto* editor = Editor()) {
        _subscriptions += editor->OnLoadSetPreviewForFirstTime.Subscribe([this](ActionSetData* d) {
            // The editor identifies a spot by its data, so Info must equal the spot's ActionName
            // for the lookup to succeed. The sound plays even if no spot is found.
            if (auto* s = d ? FindSet(d->Info) : nullptr) s->LoadPreviewFirstTime(d);
            Play("LoadPreviewFromUi");
        });
        _subscriptions += editor->OnSetViewChanged.Subscribe([this](ActionSetData* d, ItemData* item) {
            if (auto* s = d ? FindSet(d->Info) : nullptr; s && item) s->Change(d, item->Index);
            Play("ThumbnailSelect");
        });
        _subscriptions += editor->OnSetChangeConfirmed.Subscribe(
            [this](ActionSetData* d, int index) { HomeEditorCanvasOnSetChangeConfirmed(d, index); });
        _subscriptions += editor->OnActionSelected.Subscribe([this](ActionSetData* d) {
            if (auto* s = d ? FindSet(d->Info) : nullptr) s->ActionSelectedFromUi(d);
        });
        _subscriptions += editor->OnActionReleased.Subscribe([this] {
            for (auto& s : _itemSets)
                if (auto* set = s.Get()) set->ActionReleased();
        });
        _subscriptions += editor->OnCancelSetChange.Subscribe([this](ActionSetData* d, int) {
            // Without data this handler returns before the sound, unlike the preview and view
            // handlers above.
            if (!d) return;
            if (auto* s = FindSet(d->Info)) s->CancelChange(d);
            Play("CancelPreview");
        });
    }
    if (hub) {
        // The flag is inverted: while the hub reports ray casts on, clicks on the room's spots are
        // ignored.
        _subscriptions += hub->RayCastChanged.Subscribe([this](bool on) { _is3DClickable = !on; });
        _subscriptions +=
            hub->TutorialStateChanged.Subscribe([this](bool active) { _isTutorialActive = active; });
        hub->SetIfItsAChallengeLevel(challenge);
    }
    _activeSetDataList.clear();
    // Kept apart from _subscriptions because Exit leaves these connections in place; they go in
    // OnDestroy or at the next Enter.
    _spotSubscriptions.DisconnectAll();
    for (auto& ref : _itemSets) {
        ActionSet* set = ref.Get();
        _spotSubscriptions += set->OnActionSetPressed.Subscribe(
            [this](ActionSetData* d, ActionSetState* s) { OnActionSetPressed(d, s); });
        set->Init(_vfxManager.Get());
    }
    // A second pass, so every spot has its effect manager before any of them is initialised
    // further. Each data entry is offered to each spot; the stage does no matching here.
    for (auto& ref : _itemSets) {
        ActionSet* set = ref.Get();
        set->Init();
        if (_data.ActionsDataList)
            for (const auto& entry : *_data.ActionsDataList) set->SetChangeableData(entry);
    }
    // Spots stay unclickable until a dialogue block finishes or the hub reports ray casts off.
    _is3DClickable = false;
    _entered = true;
}

void Stage::Exit() {
    _subscriptions.DisconnectAll();
    _prizeWindowClosed.Disconnect();
    if (_dlgManager) _dlgManager->Exit();
}

void Stage::OnDestroy() {
    Exit();
    _spotSubscriptions.DisconnectAll();
}

// ---- state ----

void Stage::CreateState() {
    // Starts from an empty state and takes its identity from _data, which Enter must have filled.
    _state = Profile::StageState{};
    _state.Name = _data.Title;
    _state.Index = _data.StageIndex;
    _state.IsLevelOpen = true;
    _state.IsChallenge = _data.StageType == Profile::StageType::Challenge;
    _hasState = true;
    if (_dlgManager) {
        // The manager gets the state before the first block is asked for, so the choice of block
        // can depend on it. SetState keeps the same order.
        _dlgManager->SetState(_state);
        _dlgManager->PlayFirstBlock();
    }
    Play("HomeEditorMusic");
}

void Stage::SetState(const Profile::StageState& state) {
    _state = state;
    _hasState = true;
    // Older saves may lack the maps.
    if (!_state.ActionStates) _state.ActionStates.emplace();
    if (!_state.DlgBlockStates) _state.DlgBlockStates.emplace();
    // A room saved as completed counts as having finished its ending, even if the save lacks that
    // flag. It is then restored below as a finished room and no opening block is played.
    if (_state.IsLevelCompleted && !_state.HasFinishedStageFlow) {
        _state.HasFinishedStageFlow = true;
        StageStateUpdated.Raise();
    }
    // An entry for a spot the room no longer has stays in the save and is ignored.
    for (const auto& [name, spotState] : *_state.ActionStates)
        if (spotState)
            if (auto* set = FindSet(name)) set->SetState(*spotState);
    if (_dlgManager) _dlgManager->SetState(_state);
    if (_state.HasFinishedStageFlow) {
        RestoreCompletedStageUi();
        return;
    }
    if (_dlgManager) _dlgManager->PlayFirstBlock();
    Play("HomeEditorMusic");
}

void Stage::ShowSavedLook(const Profile::StageState* state) {
    // Reads the spots from the scene and not from _itemSets, which stays empty until Enter.
    for (auto* set : sceneObject().GetComponentsInChildren<ActionSet>(true)) {
        int applied = 0;
        if (state && state->ActionStates)
            if (auto it = state->ActionStates->find(set->ActionName()); it != state->ActionStates->end() && it->second)
                applied = it->second->AppliedIndex;
        set->ShowApplied(applied);
    }
}

void Stage::RestoreCompletedStageUi() {
    if (auto* reward = _reward.Get()) reward->sceneObject().SetActive(false);
    // A finished room goes straight to the scene UI and the editor, so its spots can still be
    // changed.
    if (auto* hub = Hub()) hub->OpenSceneUiController();
    OpenEditor();
}

// More than a getter: it first copies the live state of the spots and of the dialogue into _state.
// Entries whose name matches no spot are left as they were, so they survive the next save. The
// returned reference is to the member, which later calls rewrite.
const Profile::StageState& Stage::GetState() {
    if (!_state.ActionStates) _state.ActionStates.emplace();
    for (auto& ref : _itemSets)
        if (auto* set = ref.Get()) (*_state.ActionStates)[set->ActionName()] = set->GetState();
    if (_dlgManager) _state.DlgBlockStates = _dlgManager->GetState();
    return _state;
}

// ---- offering ----

const std::vector<ActionSetData*>& Stage::GetActiveActions() {
    // Offers unpurchased spots of one group, and the first eligible spot in list order picks the
    // group, not the lowest number. With groups 1 (purchased), 2, 3, 2 the first 2 sets the group,
    // 3 is skipped and the second 2 is added. While group is 0 no filter applies, so a spot with
    // GroupNo 0 does not yet fix the group. Callers get a reference to a list that the next call
    // rebuilds.
    _activeSetDataList.clear();
    int group = 0;
    for (auto& ref : _itemSets) {
        ActionSet* set = ref.Get();
        ActionSetData* data = set ? set->Data() : nullptr;
        // A spot without a changer could never be applied: offering it would stall the room.
        if (!data || set->IsInert() || set->State().IsPurchased) continue;
        if (group != 0 && data->GroupNo != group) continue;
        _activeSetDataList.push_back(data);
        group = data->GroupNo;
    }
    return _activeSetDataList;
}

void Stage::PopulateItemSets() {
    const auto& offered = GetActiveActions();
    if (!offered.empty()) {
        if (auto* hub = Hub()) hub->OpenSceneUiController();
        OpenEditor();
        if (auto* e = Editor()) e->LoadActiveSetUiElements(offered);
        return;
    }
    // Nothing is left to offer, so the ending starts. The flag stops a finished room from running
    // it again when someone redecorates a spot.
    if (!_state.HasFinishedStageFlow) StartCompletionFlow();
}

void Stage::nextStep() {
    // In this mode the spots are offered at once; otherwise just the scene UI opens.
    if (HomeDesignOvaMode::IsEnabled()) {
        PopulateItemSets();
        return;
    }
    if (auto* hub = Hub()) hub->OpenSceneUiController();
}

// ---- dialogue ----

void Stage::OnDialogueBlockStarted(const std::string& block) {
    // Spots cannot be clicked while a block is playing; the finish handler turns clicks on again.
    _is3DClickable = false;
    if (block == "Next Level")
        if (auto* hub = Hub()) hub->OpenDarkBg(1);
}

void Stage::OnDialogueBlockFinished(const std::string& block) {
    // Set before the branches so that the blueprint case below can switch clicks off again.
    _is3DClickable = true;
    StageStateUpdated.Raise();
    if (block == "EventDlg") {
    } else if (block == "Intro") {
        // The blueprint is shown once per room. The flag is set when its window closes and is part
        // of the saved state, so a reloaded room goes on to the spots.
        if (_state.IsBlueprintShown) {
            CloseDialogueWindow();
            PopulateItemSets();
        } else {
            _is3DClickable = false;
            if (auto* bp = _blueprint.Get()) bp->Open();
            Play("BlueprintOpen");
        }
    } else if (block == "Final") {
        CloseDialogueWindow();
        // A completed room returns to its editor; otherwise the winning window opens.
        if (_state.IsLevelCompleted) {
            if (auto* hub = Hub()) hub->OpenSceneUiController();
            OpenEditor();
        } else {
            if (auto* hub = Hub())
                if (auto* won = hub->FindWindow("HomeLevelWinning")) won->Open();
            Play("HomeLevelWin", 0.2f);
        }
    } else if (block == "Next Level") {
        if (auto* hub = Hub()) {
            hub->CloseDarkBg(-1);
            CloseSceneUi();
            CloseDialogueWindow();
            if (auto* list = hub->GetLevelSelection()) {
                // The level list opens with an empty name and then moves on by one widget.
                list->Open(std::string());
                list->NextWidget();
            }
        }
    } else {
        // Blocks with other names, such as those of decorated spots, end here. This closes the
        // loop: the next spots are offered, or the ending starts if none is left.
        CloseDialogueWindow();
        PopulateItemSets();
    }
    // Handled after the branches, so the level list is already open when the flow is marked
    // finished. The flag is cleared first, so one request marks it once.
    if (_awaitingCompletionFlowEnd) {
        _awaitingCompletionFlowEnd = false;
        MarkStageFlowFinished();
    }
}

void Stage::OnBluePrintClosed() {
    // Looking at the blueprint again in a finished room changes no state and plays no block.
    if (_state.HasFinishedStageFlow) return;
    _state.IsBlueprintShown = true;
    if (_dlgManager) _dlgManager->PlayBlueprintBlock();
}

// Finds the block for a spot: the scene object's name is tried first, then Info. If neither has a
// block the object name is returned all the same, so a non-empty result does not prove that the
// block exists.
std::string Stage::ResolveDecorDialogueBlockName(ActionSetData* data) const {
    if (!data) return {};
    const std::string objectName = data->sceneObject().name();
    if (_dlgManager && _dlgManager->HasBlock(objectName)) return objectName;
    if (_dlgManager && !data->Info.empty() && _dlgManager->HasBlock(data->Info)) return data->Info;
    return objectName;
}

void Stage::PlayDecorItemDialogue(ActionSetData* data) {
    const std::string name = ResolveDecorDialogueBlockName(data);
    if (_dlgManager) _dlgManager->PlayBlock(name);
}

// ---- decorating ----

void Stage::HomeEditorCanvasOnSetChangeConfirmed(ActionSetData* data, int index) {
    if (!data) return;
    ActionSet* set = FindSet(data->Info);
    bool purchasedBefore = false;
    // Read before the change is applied, because it decides both whether to charge and whether a
    // prize may be paid. The live spot is asked first, and the saved entry is used when no spot
    // has that name.
    if (set)
        purchasedBefore = set->State().IsPurchased;
    else if (_state.ActionStates)
        if (auto it = _state.ActionStates->find(data->Info); it != _state.ActionStates->end() && it->second)
            purchasedBefore = it->second->IsPurchased;
    if (!purchasedBefore) {
        // A negative price is raised to 0 before the cast: -50 would otherwise become 4294967246.
        // Having no wallet counts as a refusal. Spots purchased earlier skip this step and can be
        // changed without paying.
        const bool paid =
            _wallet && _wallet->Pay(data->CurrencyType, static_cast<std::uint32_t>(std::max(0, data->Price)),
                                    "HomeDecor", -1);
        if (!paid) {
            // Refused (locked, or the balance fell since the pick): the change is cancelled.
            if (set) set->CancelChange(data);
            Play("CancelPreview");
            if (auto* e = Editor()) e->ShowInsufficientCoins();
            PopulateItemSets();
            return;
        }
    }
    if (set) set->FinalizeChange(data, index);
    // Taken after the change is finalised, so the count reflects the spot's new state. A prize
    // with AfterDecorCount 3 falls due when the count is 3, and the first matching record wins.
    const int count = GetCompletedActionsCount();
    const Profile::StageProgressPrizeData* prize = nullptr;
    if (_data.StageProgressPrizeDatas)
        for (const auto& p : *_data.StageProgressPrizeDatas)
            if (p.AfterDecorCount == count) {
                prize = &p;
                break;
            }
    Play("ApplyDecor");
    // Changing a purchased spot leaves the count where it was, say at 3, so the same prize would
    // match again. The purchasedBefore test keeps it from being paid twice.
    if (!prize || purchasedBefore || prize->Earnings.empty())
        PlayDecorItemDialogue(data);
    else
        PayPrize(*prize, ResolveDecorDialogueBlockName(data));
    StageStateUpdated.Raise();
}

void Stage::PayPrize(const Profile::StageProgressPrizeData& prize, const std::string& blockName) {
    for (const auto& earning : prize.Earnings) {
        if (earning.CurrencyToGet == Economy::CurrencyName::Energy) {
            // For energy the amount means minutes of infinite energy, not units: 30 gives half an
            // hour.
            if (auto* energy = _energyModule.Get())
                energy->ActiveInfiniteEnergy(TimeSpan::FromMinutes(earning.AmountToGet));
        } else if (_wallet) {
            _wallet->Earn(earning.CurrencyToGet, earning.AmountToGet, "DesignProgress", -1);
        }
    }
    Play("purchaseSuccess");
    // Kept in a member because the window's close handler needs it after this call has returned.
    _tempDataSetName = blockName;
    auto* hub = Hub();
    auto* screen =
        hub ? dynamic_cast<Ui_Menus::PurchaseSuccessScreen*>(hub->FindWindow("PurchaseSuccessScreen"))
            : nullptr;
    // The earnings are already paid at this point. Without a window the block plays at once, since
    // its finish is what offers the next spots.
    if (!screen) {
        if (_dlgManager) _dlgManager->PlayBlock(_tempDataSetName);
        return;
    }
    screen->Init(prize.Earnings, kPrizeTitle);
    screen->Open();
    // Drops the handler of an earlier prize, so one closing window cannot play two blocks.
    _prizeWindowClosed.Disconnect();
    _prizeWindowClosed = screen->Closed.Subscribe([this](auto&) {
        // The handler works once; closing the same window later must not replay the block.
        _prizeWindowClosed.Disconnect();
        if (_dlgManager) _dlgManager->PlayBlock(_tempDataSetName);
    });
}

void Stage::OnActionSetPressed(ActionSetData* data, ActionSetState* state) {
    // Clicks are ignored in photo mode, during a tutorial and whenever the stage has switched them
    // off.
    if (FinalPhotoSequence::IsPhotoModeActive() || _isTutorialActive || !_is3DClickable) return;
    if (!data || !state) return;
    if (auto* e = Editor()) e->LoadSetPreview(data, *state);
    if (auto* s = FindSet(data->Info)) s->LoadPreviewOnClick(data);
    Play("ActionSelectFrom3D");
}

// ---- completion ----

void Stage::StartCompletionFlow() {
    // Told to the hub before the scene UI closes, so the request is in place when that happens.
    if (auto* hub = Hub()) hub->SuppressSceneUiIconReplay();
    CloseSceneUi();
    if (auto* e = Editor()) e->Close();
    if (auto* reward = _reward.Get()) {
        reward->sceneObject().SetActive(true);
        // The first argument is true until the room has been marked completed.
        reward->ShowReward(!_state.IsLevelCompleted, false, _audioPlayer.Get());
    } else {
        // Without a reward object the flow goes straight on to the final dialogue instead of
        // waiting for an event.
        OnRewardCompleted();
    }
}

void Stage::OnRewardCompleted() {
    if (_state.HasFinishedStageFlow) return;
    if (auto* reward = _reward.Get()) reward->sceneObject().SetActive(false);
    if (_dlgManager) _dlgManager->PlayFinalDialogue();
}

bool Stage::PlayNextLevelDialogue() {
    if (_state.HasFinishedStageFlow || !_dlgManager) return false;
    // The flag is set after the manager reports that a block was played. If it reports none, the
    // result is false and no later block end will mark the flow finished.
    if (_dlgManager->PlayLastBlock()) {
        _awaitingCompletionFlowEnd = true;
        return true;
    }
    return false;
}

void Stage::MarkStageFlowFinished() {
    // Does nothing without a state or on a repeated call, so the event is raised once per room.
    if (!_hasState || _state.HasFinishedStageFlow) return;
    _state.HasFinishedStageFlow = true;
    StageStateUpdated.Raise();
}

}  // namespace Quillmoor::HomeDesign
