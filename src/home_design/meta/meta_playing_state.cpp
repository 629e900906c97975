// "Meta PlayStage State": its subscriptions, the play button, a won level, the stage change, the
// stage's completion and the records of home progress. The wallet, ads, shop, profile and social
// handlers are meta_playing_events.cpp.

#include <random>

#include "core/app/game_time.h"
#include "core/audio/audio_player.h"
#include "core/content/asset_loader.h"
#include "core/startup/startup_scene_parts.h"
#include "economy/ads/ads_manager.h"
#include "economy/energy/energy_module.h"
#include "economy/shop/shop_menu.h"
#include "economy/wallet.h"
#include "home_design/challenge_module.h"
#include "home_design/meta/meta_records.h"
#include "home_design/meta/meta_states.h"
#include "home_design/modules/online_shop.h"
#include "home_design/stage/stage.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "home_design/ui/home_ui_hub.h"
#include "match3/level/board_data.h"
#include "match3/puzzle/i_level_windows.h"
#include "match3/puzzle/puzzle_controller.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/cloud/server_data_sender.h"

#include <utility>

namespace Quillmoor::HomeDesign {

using namespace Platform;
using Profile::StageType;
using Playing = MetaController::PlayingStageState;

Playing::PlayingStageState() = default;
// Clears the shared life flag before the listeners go, so callbacks and coroutines that kept a
// copy of it can tell that this object must not be used any more.
Playing::~PlayingStageState() {
    *_life = false;
    RemoveListeners();
}

// ---- entry and exit ----

void Playing::OnEnter() {
    // Takes the stage, profile module and profile from the controller into fields that the
    // handlers use until the next entry. The listeners are added last, because adding them can
    // already bring in events that read these fields.
    MetaState::OnEnter();
    Agent->StateEntered.Raise(Name);
    _stage = Agent->_currentStage;
    _profileModule = Agent->_profileModule;
    // Prefers the module's latest active profile and falls back to the one the controller holds,
    // which may itself be null. That is why the handlers test _profile.
    _profile = _profileModule && _profileModule->GetLatestActiveProfile() ? _profileModule->GetLatestActiveProfile()
                                                                          : Agent->_profile;
    InitializeShop();
    // The cast gives null when the state was entered with no context or one of another type. The
    // tutorial segment then comes from the controller.
    _enterContext = std::dynamic_pointer_cast<EnterStageStateContext>(stateContext);
    _tutorialSegment = _enterContext ? _enterContext->tutorialSegment : Agent->_tutorialSegment;
    HomeUiHub* hub = Agent->Hub();
    Match3::PuzzleController* puzzle = Agent->_puzzle.Get();
    if (puzzle && hub && _boundPuzzle.Get() != puzzle) {
        // Bound once: the puzzle and the hub live as long as the controller.
        _boundPuzzle = puzzle;
        puzzle->SetGameUi(dynamic_cast<Match3::View::IGameUiManager*>(hub));
        if (auto& extras = MetaHooks::Current().bindLevelExtras) extras(*puzzle, *hub);
    }
    AddListeners();
}

// Leaves the life flag set, since the object can be entered again. Work still waiting at this
// point is therefore not stopped by the flag, and EventSwitch also checks whether the listeners
// are attached.
void Playing::OnExit() {
    MetaState::OnExit();
    RemoveListeners();
}

// Connects the events of the stage, ads, hub, videos, puzzle, shop and tutorial to the methods of
// this state. Each source is optional and skipped when absent. The flag makes a repeated call
// harmless, as a second set of handlers would pay and save twice.
void Playing::AddListeners() {
    if (_listenersAdded) return;
    _listenersAdded = true;
    auto& c = _connections;
    SubscribeConnectivity();
    if (Stage* stage = _stage.Get()) c += stage->StageStateUpdated.Subscribe([this] { OnStageStateUpdated(); });
    if (Ads::AdsManager* ads = Agent->_adsManager.Get()) {
        c += ads->AdRewardStatus.Subscribe(
            [this](EAdZone zone, bool granted, std::int32_t id) { OnAdRewardStatusReceived(zone, granted, id); });
        c += ads->VideoReadyToPlay.Subscribe([this](EAdZone zone, bool ready) { VideoReadyToPlay(zone, ready); });
        c += ads->VideoDismissed.Subscribe([](EAdZone) {});
        c += ads->VideoPlayFailed.Subscribe(
            [this](EAdZone zone, const std::string& message) { VideoPlayFailed(zone, message); });
        // Comes after the ad handlers are connected, so the availability it announces reaches
        // VideoReadyToPlay and the windows start with the current state.
        ads->NotifyCurrentAvailability();
    }
    if (HomeUiHub* hub = Agent->Hub()) {
        c += hub->PreloadVideoAdZone.Subscribe([this](EAdZone zone) { OnPreloadVideoAdZone(zone); });
        c += hub->TestingBoxOkClicked.Subscribe([this](EAdZone zone) { OnSeeRewardedAd(zone); });
        c += hub->_levelWidget_EnterButtonClicked.Subscribe(
            [this](const Profile::StageData& data) { ChangeGameStage(data); });
        c += hub->CurrentLevelCompleted.Subscribe([this] { OnLevelCompleted(); });
        c += hub->SeeRewardedAd.Subscribe([this](EAdZone zone) { OnSeeRewardedAd(zone); });
        c += hub->StartMatch3ButtonPressed.Subscribe([this] { StartMatch3ButtonPressed(); });
        c += hub->LevelCompletedUpdatedUI.Subscribe([this] { LevelCompletedUpdatedUI(); });
        c += hub->SocialActionDone.Subscribe([this](const SocialActionData& data) { SocialActionDone(data); });
        c += hub->SceneUiEventSwitchBtnClicked.Subscribe([this] {
            auto task = EventSwitchBtnClicked();
            (void)task;
        });
        c += hub->SceneUiEventTimeFinished.Subscribe([this] { UpdateGameUIState(); });
        if (LevelSelectionCanvas* selection = hub->GetLevelSelection())
            c += selection->ReOpenEventConfirmed.Subscribe([this] {
                // Saves and redraws first, then ReOpenEventConfirmStuff records the reopening and
                // makes its own save.
                UpdateGameUIState();
                ReOpenEventConfirmStuff();
            });
        c += hub->ShopMenuPurchaseFailed.Subscribe([this](const std::string& message) { PurchaseFailed(message); });
        c += hub->SettingSoundSettingsChanged.Subscribe(
            [this](bool music, bool sfx) { SoundSettingsChanged(music, sfx); });
        c += hub->MyProfileSaveRequested.Subscribe([this](const Server::PlayerProfileEditData& edit) {
            auto task = ProfileSaveRequested(edit);
            (void)task;
        });
        c += hub->FailedToOpenApp.Subscribe([this](const SocialActionData& data) { FailedToOpenApp(data); });
        c += hub->CheckForShopData.Subscribe(
            [this](std::function<void(std::shared_ptr<const ShopData>)> callBack) {
                CheckForShopData(std::move(callBack));
            });
    }
    if (auto* videos = Agent->_videoManager.Get()) {
        c += videos->VideoSceneLoaded.Subscribe([this] { VideoSceneLoaded(); });
        c += videos->VideoClipFinished.Subscribe([this] { VideoClipFinished(); });
    }
    if (Match3::PuzzleController* puzzle = Agent->_puzzle.Get()) {
        c += puzzle->WinMatch3Level.Subscribe(
            [this](const Match3::BoardData& level, std::uint32_t coins, std::uint32_t coupons) {
                WinMatch3Level(level, coins, coupons);
            });
        // Leaving the win window and leaving the puzzle both lead to the pending win. Whichever
        // comes first presents it, and the other then finds nothing to show.
        c += puzzle->WinWindowLeft.Subscribe([this] { PresentPendingWin(); });
        c += puzzle->Exit.Subscribe([this] { PuzzleControllerOnExit(); });
        c += puzzle->CheckForAds.Subscribe([this] { PuzzleControllerOnCheckForAds(); });
    }
    if (auto& shop = Agent->_onlineShop)
        c += shop->PurchaseFailed.Subscribe([this](const std::string& message) { PurchaseFailed(message); });
    if (TutorialSegment* tutorial = _tutorialSegment.Get()) {
        c += tutorial->StepPassed.Subscribe([this](int step) { TutorialStepPassed(step); });
        c += tutorial->StepStarted.Subscribe([this](int step) { TutorialStepStarted(step); });
    }
}

// Undoes AddListeners and does nothing on a second call, which happens when the state is left and
// later destroyed. The connectivity subscription has its own connection, so it needs its own
// disconnect.
void Playing::RemoveListeners() {
    if (!_listenersAdded) return;
    _listenersAdded = false;
    _connections.DisconnectAll();
    _connectivity.Disconnect();
}

// ---- shared steps ----

void Playing::Save(Profile::SaveReason reason) {
    ++_saves;
    if (Profile::SavePolicy::For(reason).pushToCloud) ++_pushSaves;
    if (!_profileModule) return;
    // A standard exception from the module is logged and goes no further, so the handler that
    // asked for the save can finish its remaining steps.
    try {
        _profileModule->Save(reason);
    } catch (const std::exception& e) {
        // The game goes on; what was saved before stays.
        Diag::Error(LogCategory, std::string("saving the profile failed: ") + e.what());
    }
}

// One above the last level won: after level 12 it gives 13. Without a profile or its state the
// answer is 1.
std::int32_t Playing::NextLevel() const {
    return _profile && _profile->State ? _profile->State->LastMatch3LevelWon + 1 : 1;
}

// Looks up the stage whose title was loaded last. The result can be null for a missing profile, a
// missing state or a title the controller does not find. A result that is not null also means
// _profile is set, which VideoClipFinished relies on.
const Profile::StageData* Playing::LatestStage() const {
    if (!_profile || !_profile->State) return nullptr;
    return Agent->FindStage(_profile->State->LatestLoadedLevel.value_or(""));
}

void Playing::RefreshHomeUi() {
    HomeUiHub* hub = Agent->Hub();
    if (!hub) return;
    ChallengeModule* challenges = Agent->_challengeModule.get();
    // The home screen offers random play when the campaign has no level left and a challenge is
    // available. Either condition alone is not enough.
    const bool random = Agent->_noMatch3LevelToPlay && challenges && challenges->IsAnyChallengeAvailable(_profile.get());
    hub->SetState(_profile.get(), challenges, Agent->_energyModule.get(), nullptr, nullptr, random);
}

// Sets the text before opening the box, and drops the alert silently when there is no hub or no
// box.
void Playing::ShowAlert(const std::string& text, Controllers::AlertType type, const std::string& tag,
                        const std::string& header) {
    HomeUiHub* hub = Agent->Hub();
    auto* box = hub ? hub->GetAlertBox() : nullptr;
    if (!box) return;
    box->SetText(text, type, tag, header, false);
    hub->OpenAlertBox(0);
}

// Takes the text from the game data. If that has none, the alert still opens, with its header and
// an empty text.
void Playing::ShowNoLevel() {
    const auto* data = Agent->_gameData.get();
    ShowAlert(data && data->NoMatch3Available ? *data->NoMatch3Available : std::string(),
              Controllers::AlertType::Info, NoLevelTag, NoLevelHeader);
}

// ---- levels ----

void Playing::StartMatch3ButtonPressed() {
    // Levels are loaded on the first press and kept by the controller. An empty result is not
    // remembered as final, so each later press tries again.
    if (Agent->_match3Levels.empty()) Agent->_match3Levels = LoadMatch3Levels();
    if (Agent->_match3Levels.empty()) {
        ShowNoLevel();
        return;
    }
    // The choices are tried in a fixed order: the next campaign level, the campaign cap popup, a
    // random level during a challenge, and last the no-level alert.
    if (auto level = Agent->GetNextCampaignMatch3Level()) {
        StartLevel(level, false);
        return;
    }
    // Checked before random play, so a capped player gets the popup even while a challenge is
    // available.
    if (Agent->IsMatch3CampaignCapped(_profile.get())) {
        Agent->ShowMatch3CampaignCapPopup();
        return;
    }
    ChallengeModule* challenges = Agent->_challengeModule.get();
    if (challenges && challenges->IsAnyChallengeAvailable(_profile.get())) {
        const auto& indexes = Agent->_randomLevelIndexes;
        std::shared_ptr<Match3::BoardData> level;
        // The check has to come before the distribution is built: with an empty list, size() - 1
        // would wrap around to the largest std::size_t and the pick would read outside the list.
        if (!indexes.empty()) {
            std::mt19937 random{std::random_device{}()};
            // Both ends are included, so five entries give positions 0 to 4. The value found there
            // is a level index, which FindByIndex then resolves and which may match no level.
            std::uniform_int_distribution<std::size_t> pick(0, indexes.size() - 1);
            const std::int32_t wanted = indexes[pick(random)];
            level = Agent->_match3Levels.FindByIndex(wanted);
        }
        // No level is marked for random play: the same alert as having nothing at all.
        if (!level) {
            ShowNoLevel();
            return;
        }
        if (HomeUiHub* hub = Agent->Hub()) hub->OpenDarkBg(0);
        StartLevel(level, true);
        return;
    }
    ShowNoLevel();
}

// Shared by campaign and random starts. The puzzle object is activated before Enter, since
// PuzzleControllerOnExit switched it off after the previous level. Without a puzzle nothing
// happens.
void Playing::StartLevel(std::shared_ptr<Match3::BoardData> level, bool random) {
    Match3::PuzzleController* puzzle = Agent->_puzzle.Get();
    if (!puzzle) return;
    puzzle->sceneObject().SetActive(true);
    if (HomeUiHub* hub = Agent->Hub()) hub->OpenDarkBg(0);
    ChallengeModule* challenges = Agent->_challengeModule.get();
    // Says whether a challenge is running at all, for campaign levels too, whereas random tells
    // how this level was chosen. Enter gets both.
    const bool challenge = challenges && challenges->IsAnyChallengeAvailable(_profile.get());
    puzzle->Enter(std::move(level), Agent->_gameData.get(), challenge, random);
}

// Records a won level, decides whether the campaign has more to offer, and shows the reward now or
// stores it until the win window is left. The save at the end runs in both cases.
void Playing::WinMatch3Level(const Match3::BoardData& level, std::uint32_t coinsWon, std::uint32_t couponsWon) {
    if (!_profile || !_profile->State) return;
    // Read before the flag is recalculated two lines down. Winning the last campaign level must
    // still count as a campaign win, although the flag is true afterwards.
    const bool campaign = !Agent->_noMatch3LevelToPlay;
    // Random wins leave the campaign position alone. Otherwise winning level 7 at random after
    // reaching level 60 would set the player back to 7.
    if (campaign) _profile->State->LastMatch3LevelWon = level.index;
    Agent->_noMatch3LevelToPlay = Agent->GetNextCampaignMatch3Level() == nullptr;
    const std::int32_t wonIndex = campaign ? level.index : -1;
    // The win is paid and saved as the win window opens; the home screen takes it in, and the
    // coins fly home, once the player leaves that window.
    Match3::PuzzleController* puzzle = Agent->_puzzle.Get();
    // A named puzzle state means that the puzzle is still in front, so the reward waits in
    // _pendingCoins for PresentPendingWin. With no puzzle or no current state it is shown straight
    // away.
    if (puzzle && !puzzle->CurrentStateName().empty()) {
        _pendingCoins = PendingCoins{coinsWon, couponsWon, wonIndex};
    } else {
        RefreshHomeUi();
        ShowCollectedCoins(coinsWon, couponsWon, wonIndex);
    }
    // The map is created if missing, so that the retry count of the level just won can go back to
    // 0 for the next one.
    if (!_profile->IntVariables) _profile->IntVariables.emplace();
    (*_profile->IntVariables)["CurrentMatch3Retries"] = 0;
    Save(Profile::SaveReason::LevelWon);
}

void Playing::ShowCollectedCoins(std::uint32_t coinsWon, std::uint32_t couponsWon, std::int32_t wonIndex) {
    // The animation can outlast this object, so its callback carries a copy of the life flag and
    // tests it before it calls back into the state.
    MetaLife life = _life;
    if (HomeUiHub* hub = Agent->Hub())
        hub->ShowCollectedCoins(coinsWon, couponsWon, [this, life, wonIndex] {
            if (*life) AfterCoinAnimation(wonIndex);
        });
}

// `wonIndex` is -1 after a random level.
void Playing::AfterCoinAnimation(std::int32_t wonIndex) {
    HomeUiHub* hub = Agent->Hub();
    if (hub) {
        hub->CloseCoinsAnimator();
        hub->StartRandomLevelTutorial();
    }
    if (!Agent->_noMatch3LevelToPlay) {
        const bool rated = _profile && _profile->IntVariables && _profile->IntVariables->count("RateUs");
        // True for levels 10, 30, 50 and so on: 30 % 20 is 10, while 20 % 20 is 0. The lower bound
        // also keeps out the -1 of a random win. A RateUs entry of any value stops the question.
        if (wonIndex >= 10 && wonIndex % 20 == 10 && !rated && hub) hub->OpenRateUsMenu();
    } else if (Agent->IsMatch3CampaignCapped(_profile.get())) {
        Agent->ShowMatch3CampaignCapPopup();
    }
}

void Playing::PuzzleControllerOnExit() {
    // The puzzle is hidden first, so the home screen is in view when a pending win starts its coin
    // animation.
    if (auto* puzzle = Agent->_puzzle.Get()) puzzle->sceneObject().SetActive(false);
    PresentPendingWin();
}

void Playing::PresentPendingWin() {
    // Empties the field while taking its value, so a win is presented once even though two events
    // lead here, and a call made during the presentation finds nothing pending.
    if (auto pending = std::exchange(_pendingCoins, std::nullopt)) {
        RefreshHomeUi();
        ShowCollectedCoins(pending->coins, pending->coupons, pending->wonIndex);
    }
}

// ---- stage change ----

void Playing::ChangeGameStage(const Profile::StageData& data) {
    if (!_profile || !_profile->State) return;
    HomeUiHub* hub = Agent->Hub();
    const std::string latest = _profile->State->LatestLoadedLevel.value_or("");
    const std::string title = data.Title.value_or("");
    // The stage is already loaded, so its editor and the scene controls are opened again and
    // nothing is recorded or reloaded.
    if (title == latest) {
        if (hub) {
            if (auto* editor = hub->GetHomeEditorCanvas()) editor->Open();
            hub->OpenSceneUiController();
        }
        return;
    }
    if (!_profile->StringVariables) _profile->StringVariables.emplace();
    auto& strings = *_profile->StringVariables;
    const Profile::StageData* current = Agent->FindStage(latest);
    const bool leavingChallenge = current && current->StageType == StageType::Challenge;
    // EventSwitch later reads LastNormalLevel to bring the player back from a challenge. A stage
    // that cannot be found is filed as a normal one.
    strings[leavingChallenge ? "LastChallengeLevel" : "LastNormalLevel"] = latest;
    if (data.StageType == StageType::Challenge) {
        auto& status = strings["challenge:" + title];
        // Entering a finished challenge again keeps its Completed mark. A new entry or any other
        // value becomes InProgress.
        if (!status || *status != "Completed") status = std::string("InProgress");
    }
    if (hub) hub->CloseSceneUiController();
    const auto& opened = _profile->_stagesOpened;
    // Read before LoadScene, because RecordFirstOpening adds this index to the list and the stage
    // would then count as seen.
    const bool seen = opened && std::find(opened->begin(), opened->end(), data.StageIndex) != opened->end();
    auto* videos = Agent->_videoManager.Get();
    const std::string video = data.StartingVideoScene.value_or("");
    // The video is skipped for a stage seen before, one without a video, or when there is no video
    // manager. All three go straight to loading.
    if (seen || video.empty() || !videos) {
        LoadScene(data);
        return;
    }
    if (auto* audio = Agent->_audioPlayer.Get()) audio->Stop();
    // Has to come before the video loads: the stage camera is remembered here and switched off in
    // VideoSceneLoaded.
    PrepareStageCameraForVideo();
    MetaLife life = _life;
    // The callback runs later, so it keeps its own copy of the stage data; the reference passed in
    // may no longer be valid by then.
    videos->LoadVideo(video, [this, life, data] {
        if (*life) LoadScene(data);
    });
}

// Goes directly to loading, without the starting video, the check for the same stage or the notes
// about the stage left behind that ChangeGameStage makes.
void Playing::ChangeStage(const Profile::StageData& next) { LoadScene(next); }

// Records the opening, saves the new stage as the latest one and hands over to the next state
// through a loading context. The scene itself is not loaded here.
void Playing::LoadScene(const Profile::StageData& data) {
    if (auto* screen = Agent->_loadingScreen.Get()) screen->Open();
    if (auto* audio = Agent->_audioPlayer.Get()) audio->PlayClip("HomeEditorMusic", 0);
    if (_profile && _profile->State) {
        RecordFirstOpening(data);
        if (data.StageType == StageType::Normal && _profile->IntVariables) {
            auto& vars = *_profile->IntVariables;
            auto it = vars.find("HighestHomeDesignLevel");
            // The value can go up but not down. With 5 stored, entering stage 3 keeps 5 and
            // entering stage 6 stores 6. Challenge stages do not count.
            if (it == vars.end() || it->second < data.StageIndex) vars["HighestHomeDesignLevel"] = data.StageIndex;
        }
        // Set before the save, so the stored profile already names the stage that is about to
        // load.
        _profile->State->LatestLoadedLevel = data.Title.value_or("");
        Save(Profile::SaveReason::StageProgress);
    }
    auto context = std::make_shared<LoadingStateContext>();
    context->nextStageData = data;
    context->loadedBySystem = false;
    // The context must be in place before Finished is called, as it carries the stage data out of
    // this state.
    stateContext = context;
    if (HomeUiHub* hub = Agent->Hub())
        if (auto* selection = hub->GetLevelSelection()) selection->ForceClose();
    Finished();
}

namespace {

using MetaRecords::StampUnlock;

// Stores the time as separate fields down to the minute, in whatever zone the given time has. The
// unlock fields are left untouched.
void StampEntered(Profile::ProfileEventData& r, const DateTime& now) {
    r.EnteredAtMinute = now.Minute();
    r.EnteredAtHour = now.Hour();
    r.EnteredAtDay = now.Day();
    r.EnteredAtMonth = now.Month();
    r.EnteredAtYear = now.Year();
}

// Returns a pointer into the list, or null if there is no list or no match. It stays valid just
// until the list grows, so a caller must not keep it across a push_back or a wait.
Profile::ProfileEventData* FindEvent(Profile::PlayerProfileV3& p, const std::string& name) {
    if (!p.ProfileEventDatas) return nullptr;
    for (auto& item : *p.ProfileEventDatas)
        if (item && item->EventName == name) return &*item;
    return nullptr;
}

// The same lookup for normal stages. Empty entries are passed over and the first matching name
// wins.
Profile::ProfileSceneData* FindScene(Profile::PlayerProfileV3& p, const std::string& name) {
    if (!p.ProfileSceneDatas) return nullptr;
    for (auto& item : *p.ProfileSceneDatas)
        if (item && item->SceneName == name) return &*item;
    return nullptr;
}

// The record named `title`, or a new one whose unlock facts read as unknown.
template <typename Record>
Record& RecordOrUnknown(std::vector<Profile::Nullable<Record>>& list, Profile::Nullable<std::string> Record::*name,
                        const std::string& title) {
    for (auto& item : list)
        if (item && (*item).*name == title) return *item;
    // No record was made when the stage was unlocked, so the facts of that moment are set to -1,
    // which cannot be confused with a real count of 0.
    Record made;
    made.*name = title;
    made.CurrentMatch3LevelAtUnlock = made.CurrentPlayerSessionLengthAtUnlock = made.CurrentPlayerSessionCounAtUnlock =
        made.TotalTriesAtUnlock = made.CurrentMatch3LvAtEnter = -1;
    list.push_back(made);
    // The reference points into the list and is lost when the list grows, so callers write through
    // it at once.
    return *list.back();
}

// The server's clock, when the sender answers, into the record named `title`.
template <typename Write>
void AskServerTime(std::weak_ptr<Profile::PlayerProfileV3> weak, Write write) {
    // Without a sender the callback is never registered and the server fields keep their values.
    // The answer may come late, so the profile is held weakly and the write is dropped if it is
    // gone.
    auto* sender = Server::ServerDataSender::Instance();
    if (!sender) return;
    sender->GetServerTime([weak, write](DateTime time) {
        if (auto profile = weak.lock()) write(*profile, time);
    });
}

}  // namespace

// Writes the records for the first visit to a stage and does nothing on later ones, judged by
// StageIndex. It dereferences _profile unchecked, so the caller must have tested it, as LoadScene
// does.
void Playing::RecordFirstOpening(const Profile::StageData& data) {
    Profile::PlayerProfileV3& p = *_profile;
    if (!p._stagesOpened) p._stagesOpened.emplace();
    auto& opened = *p._stagesOpened;
    if (std::find(opened.begin(), opened.end(), data.StageIndex) != opened.end()) return;
    const std::string title = data.Title.value_or("");
    const std::int32_t next = NextLevel();
    std::weak_ptr<Profile::PlayerProfileV3> weak = _profile;
    if (data.StageType == StageType::Challenge) {
        if (!p.ProfileEventDatas) p.ProfileEventDatas.emplace();
        // An event record can exist before the first visit, for example one made by
        // RecordOrUnknown. It gets a new entry time and is set active again, but its unlock facts
        // are kept.
        if (Profile::ProfileEventData* found = FindEvent(p, title)) {
            StampEntered(*found, Timers::GameTime::Now());
            found->IsFinished = false;
            found->IsExpired = false;
            found->IsActive = true;
            found->CurrentMatch3LvAtEnter = next;
        } else {
            // One clock reading serves both the unlock and the entry, so a new record cannot show
            // two different minutes for the same moment.
            const DateTime now = Timers::GameTime::Now();
            auto made = MetaRecords::Unlocked<Profile::ProfileEventData>(p, next, now);
            StampEntered(made, now);
            made.EventName = title;
            auto* puzzle = Agent->_puzzle.Get();
            made.IsRandomLevel = puzzle && puzzle->IsRandomLevel();
            p.ProfileEventDatas->push_back(made);
            // The lambda looks the record up again by title instead of keeping a pointer, because
            // the list may have grown before the server answers.
            AskServerTime(weak, [title](Profile::PlayerProfileV3& profile, DateTime t) {
                if (auto* r = FindEvent(profile, title)) {
                    r->UnlockedAtMinuteServer = r->EnteredAtMinuteServer = t.Minute();
                    r->UnlockedAtHourServer = r->EnteredAtHourServer = t.Hour();
                    r->UnlockedAtDayServer = r->EnteredAtDayServer = t.Day();
                    r->UnlockedAtMonthServer = r->EnteredAtMonthServer = t.Month();
                    r->UnlockedAtYearServer = r->EnteredAtYearServer = t.Year();
                }
            });
        }
        p.EnsureIntVariable(title);
    } else {
        if (!p.ProfileSceneDatas) p.ProfileSceneDatas.emplace();
        // A normal stage usually has its record from IncrementHomeLevel, which made it when the
        // stage was unlocked. Then just the level at entry is added. Otherwise unlock and entry
        // fall together and a new record is made.
        if (Profile::ProfileSceneData* found = FindScene(p, title)) {
            found->CurrentMatch3LvAtEnter = next;
        } else {
            auto made = MetaRecords::Unlocked<Profile::ProfileSceneData>(p, next, Timers::GameTime::Now());
            made.SceneName = title;
            p.ProfileSceneDatas->push_back(made);
            AskServerTime(weak, [title](Profile::PlayerProfileV3& profile, DateTime t) {
                if (auto* r = FindScene(profile, title)) StampUnlock(*r, t);
            });
        }
    }
    // The first opening sets the counter to 1, and ReOpenEventConfirmStuff adds 1 per reopening,
    // so an event reopened twice stands at 3.
    p.SetIntVariable(title, 1);
    opened.push_back(data.StageIndex);
}

// Passes the life flag along with the state, so the coroutine can find out after its wait whether
// the state still exists.
Task<void> Playing::EventSwitchBtnClicked() { return EventSwitch(this, _life); }

// Switches between a challenge and the home stages. From a challenge it goes back to
// LastNormalLevel, and from a normal stage to the first suitable event. If the content still has
// to be downloaded, it opens the selection screen instead.
Task<void> Playing::EventSwitch(PlayingStageState* self, MetaLife life) {
    MetaController* agent = self->Agent;
    try {
        const Profile::StageData* current = self->LatestStage();
        auto& profile = self->_profile;
        if (!current || !profile) co_return;
        // A copy and not a pointer, so the target stays usable after the wait for the download
        // size.
        std::optional<Profile::StageData> target;
        if (current->StageType == StageType::Challenge) {
            if (profile->StringVariables)
                if (auto it = profile->StringVariables->find("LastNormalLevel");
                    it != profile->StringVariables->end() && it->second)
                    if (const auto* found = agent->FindStage(*it->second)) target = *found;
        } else if (ChallengeModule* challenges = agent->_challengeModule.get()) {
            for (const auto& event : challenges->challengeEvents) {
                if (!event) continue;
                const ChallengeState status = challenges->GetStatus(*event, profile.get());
                if (status != ChallengeState::Available && status != ChallengeState::InProgress &&
                    status != ChallengeState::Announced)
                    continue;
                // The search ends at the first event that is available, in progress or announced.
                // If no stage has its name, the target stays empty and the switch does nothing.
                if (const auto* found = agent->FindStage(event->Name.value_or(""))) target = *found;
                break;
            }
        }
        if (!target) co_return;
        std::int64_t size = 0;
        if (auto& loader = agent->_assetLoader) {
            auto ask = loader->GetDownloadSize(target->Address.value_or(""));
            size = co_await ask;
        }
        // The life flag is tested first, because reading _listenersAdded needs a living object.
        // The second test stops a switch when the state was left during the wait.
        if (!*life || !self->_listenersAdded) co_return;
        // A size of 0 means there is nothing to fetch, and so does the case without a loader,
        // where size keeps its starting value. From 1 upwards the player goes to the Challenge
        // page of the selection.
        if (size < 1) {
            self->ChangeGameStage(*target);
            co_return;
        }
        if (HomeUiHub* hub = agent->Hub()) {
            hub->CloseSceneUiController();
            if (auto* editor = hub->GetHomeEditorCanvas()) editor->Close();
            if (auto* selection = hub->GetLevelSelection()) selection->Open("Challenge");
        }
    } catch (const std::exception& e) {
        Diag::Error(LogCategory, std::string("the challenge switch failed: ") + e.what());
    }
}

// ---- stage progress ----

void Playing::OnStageStateUpdated() {
    Stage* stage = _stage.Get();
    if (!stage || !stage->HasState() || !_profile || !_profile->State) return;
    auto& states = _profile->State->StageStates;
    if (!states) states.emplace();
    const std::string title = _profile->State->LatestLoadedLevel.value_or("");
    (*states)[title] = stage->GetState();
    Profile::PlayerProfileV3& p = *_profile;
    if (!p.ProfileEventDatas) p.ProfileEventDatas.emplace();
    if (!p.ProfileSceneDatas) p.ProfileSceneDatas.emplace();
    const Profile::StageData* data = Agent->FindStage(title);
    const int placed = stage->GetCompletedActionsCount();
    // A title that matches no stage still has its state saved, but gets no record.
    if (data && data->StageType == StageType::Challenge)
        RecordOrUnknown(*p.ProfileEventDatas, &Profile::ProfileEventData::EventName, title).NumberOfFurnituresPlaced = placed;
    else if (data)
        RecordOrUnknown(*p.ProfileSceneDatas, &Profile::ProfileSceneData::SceneName, title).NumberOfFurnituresPlaced = placed;
    Save(Profile::SaveReason::StageProgress);
    ++_stateSaves;
}

// Marks the loaded stage as completed, closes the record of a challenge and starts the ending
// video. The flow continues in VideoClipFinished, with or without a video.
void Playing::OnLevelCompleted() {
    if (!_profile || !_profile->State) return;
    const std::string title = _profile->State->LatestLoadedLevel.value_or("");
    auto& states = _profile->State->StageStates;
    if (!states) states.emplace();
    auto& entry = (*states)[title];
    if (!entry) entry.emplace();
    entry->IsLevelCompleted = true;
    // The stage keeps its own copy of the state, which its next update writes back over this one.
    if (Stage* stage = _stage.Get()) stage->MarkLevelCompleted();
    // Saved before the video starts, so the completion is kept even if the player quits while it
    // plays.
    Save(Profile::SaveReason::StageProgress);
    const Profile::StageData* data = Agent->FindStage(title);
    if (!data) return;
    if (data->StageType == StageType::Challenge) {
        if (!_profile->ProfileEventDatas) _profile->ProfileEventDatas.emplace();
        // Finish data goes into an existing record alone; none is created here. The local level is
        // written at once, the finishing time when the server answers.
        if (Profile::ProfileEventData* record = FindEvent(*_profile, title)) {
            record->IsFinished = true;
            record->Match3LevelAtFinished = NextLevel();
            AskServerTime(std::weak_ptr<Profile::PlayerProfileV3>(_profile),
                          [title](Profile::PlayerProfileV3& profile, DateTime t) {
                              if (auto* r = FindEvent(profile, title)) {
                                  r->FinishedAtMinute = t.Minute();
                                  r->FinishedAtHour = t.Hour();
                                  r->FinishedAtDay = t.Day();
                                  r->FinishedAtMonth = t.Month();
                                  r->FinishedAtYear = t.Year();
                              }
                          });
        }
    }
    const std::string video = data->EndingVideoScene.value_or("");
    auto* videos = Agent->_videoManager.Get();
    if (video.empty() || !videos) {
        // With nothing to play, the end of the video is reported directly, so both cases finish
        // through the same steps.
        VideoClipFinished();
        return;
    }
    if (auto* audio = Agent->_audioPlayer.Get()) audio->Stop();
    if (HomeUiHub* hub = Agent->Hub()) hub->CloseSceneUiController();
    PrepareStageCameraForVideo();
    // Needs no callback, because the manager's VideoClipFinished event, connected in AddListeners,
    // carries on from here.
    videos->LoadVideo(video, nullptr);
}

// Brings the camera back and tells the hub which kind of stage was completed. For a challenge it
// first stores the Completed mark, settles the coupons and saves.
void Playing::VideoClipFinished() {
    RestoreStageCameraAfterVideo();
    const Profile::StageData* data = LatestStage();
    // Also covers a missing profile, since LatestStage gives null for it. The code below can
    // therefore use _profile without another test.
    if (!data) return;
    const std::string title = data->Title.value_or("");
    std::string option = "Normal";
    HomeUiHub* hub = Agent->Hub();
    if (data->StageType == StageType::Challenge) {
        if (!_profile->StringVariables) _profile->StringVariables.emplace();
        (*_profile->StringVariables)["challenge:" + title] = std::string("Completed");
        if (auto& wallet = _profile->Wallet) {
            const std::uint32_t coupons = wallet->GetAmount(Economy::CurrencyName::Coupon);
            wallet->Pay(Economy::CurrencyName::Coupon, coupons, "Match3Level", NextLevel());
        }
        Save(Profile::SaveReason::StageProgress);
        // The hub gets the profile and the refreshed home screen before it is told of the
        // completion, so what it shows next rests on the updated values.
        if (hub) hub->SetProfile(_profile.get());
        RefreshHomeUi();
        option = "Challenge";
    }
    if (hub) hub->HomeLevelCompleted(option, title);
}

// Switches the stage camera off once the video scene is there, not earlier, so the stage stays in
// view while the video loads.
void Playing::VideoSceneLoaded() {
    if (HomeUiHub* hub = Agent->Hub()) hub->CloseSceneUiController();
    if (Camera* camera = _stageCameraHiddenForVideo.Get()) camera->SetEnabled(false);
}

void Playing::PrepareStageCameraForVideo() {
    // A camera already remembered is not replaced. A second call before the restore could
    // otherwise store a different main camera and leave the stage camera disabled.
    if (!_stageCameraHiddenForVideo.Get()) _stageCameraHiddenForVideo = Camera::main();
}

void Playing::RestoreStageCameraAfterVideo() {
    if (Camera* camera = _stageCameraHiddenForVideo.Get()) {
        camera->SetEnabled(true);
        // Forgetting the camera lets the next video remember whichever one is the main camera
        // then.
        _stageCameraHiddenForVideo = {};
    } else if (Camera* main = Camera::main()) {
        main->SetEnabled(true);
    }
}

// Continues after the hub has shown the completion. A challenge just gets its music back and ends
// its flow, while a normal stage also unlocks the next home stage.
void Playing::LevelCompletedUpdatedUI() {
    const Profile::StageData* data = LatestStage();
    Stage* stage = _stage.Get();
    auto* audio = Agent->_audioPlayer.Get();
    if (!data) return;
    if (data->StageType == StageType::Challenge) {
        if (audio) audio->PlayClip("HomeEditorMusic", 0);
        if (stage) stage->MarkStageFlowFinished();
        return;
    }
    // The unlock comes before the save and the redraw, so both already contain the newly opened
    // stage.
    IncrementHomeLevel();
    Save(Profile::SaveReason::StageProgress);
    if (audio) audio->PlayClip("HomeEditorMusic", 0);
    if (HomeUiHub* hub = Agent->Hub()) hub->SetProfile(_profile.get());
    RefreshHomeUi();
    // If the stage starts a dialogue for the next level, the flow is not marked as finished here.
    if (!stage || stage->PlayNextLevelDialogue()) return;
    stage->MarkStageFlowFinished();
}

// Opens the stage that follows the loaded one and writes its unlock record. It stops if the loaded
// stage has no saved state, because the index is taken from there.
void Playing::IncrementHomeLevel() {
    if (!_profile || !_profile->State) return;
    auto& states = _profile->State->StageStates;
    if (!states) states.emplace();
    const std::string latest = _profile->State->LatestLoadedLevel.value_or("");
    auto current = states->find(latest);
    if (current == states->end() || !current->second) return;
    const std::int32_t index = current->second->Index;
    for (const auto& stage : Agent->_stageDataList) {
        // With a current index of 3, normal stages with index 4 are opened. Challenges are passed
        // over whatever their index.
        if (stage.StageType == StageType::Challenge || stage.StageIndex != index + 1) continue;
        const std::string title = stage.Title.value_or("");
        // A stage that already has a state is left alone, so finishing a stage again cannot reset
        // progress in the next one or add a second record.
        if (auto it = states->find(title); it != states->end() && it->second) continue;
        Profile::StageState open;
        open.Name = stage.Title;
        open.IsLevelOpen = true;
        open.Index = stage.StageIndex;
        (*states)[title] = open;
        if (!_profile->ProfileSceneDatas) _profile->ProfileSceneDatas.emplace();
        Profile::ProfileSceneData made;
        StampUnlock(made, Timers::GameTime::Now());
        made.SceneName = title;
        made.CurrentMatch3LevelAtUnlock = NextLevel();
        // Ensure is used because these counters may not exist yet in the profile.
        made.CurrentPlayerSessionCounAtUnlock = _profile->EnsureIntVariable("TotalSessionCount");
        made.CurrentPlayerSessionLengthAtUnlock = _profile->EnsureIntVariable("TotalSessionsLengthMinute");
        _profile->ProfileSceneDatas->push_back(made);
    }
}

void Playing::UpdateGameUIState() {
    Save(Profile::SaveReason::StageProgress);
    RefreshHomeUi();
}

// Notes that the player reopened the available challenge: how much had been placed before, and one
// more reopening. Without an available challenge nothing changes.
void Playing::ReOpenEventConfirmStuff() {
    ChallengeModule* challenges = Agent->_challengeModule.get();
    if (!challenges || !_profile || !_profile->State) return;
    auto event = challenges->GetAvailableChallenge(_profile.get());
    if (!event) return;
    const std::string name = event->Name.value_or("");
    // Counts the purchased spots in the saved state. Three spots of which two are purchased give
    // 2, and a challenge without a saved state gives 0.
    int count = 0;
    if (auto& states = _profile->State->StageStates)
        if (auto it = states->find(name); it != states->end() && it->second && it->second->ActionStates)
            for (const auto& [key, spot] : *it->second->ActionStates)
                if (spot && spot->IsPurchased) ++count;
    if (Profile::ProfileEventData* record = FindEvent(*_profile, name)) {
        record->IsActive = true;
        record->NumberOfFurniturePlacedBeforeReOpen = count;
        ++record->NumberOfTimesReOpened;
    }
    // Raised even when no event record was found, so this counter does not depend on the record
    // above.
    _profile->AddToIntVariable(name, 1);
    Save(Profile::SaveReason::StageProgress);
}

// Started and finished steps are stored in separate fields, so a step that was begun but not
// passed can be told apart after a restart. Each change is saved at once.
void Playing::TutorialStepStarted(int step) {
    if (!_profile) return;
    _profile->TutorialStepStarted = step;
    Save(Profile::SaveReason::StageProgress);
}

// Stores the last step reported as passed, which need not be the highest one, as the value is
// replaced without a comparison.
void Playing::TutorialStepPassed(int step) {
    if (!_profile) return;
    _profile->TutorialStepFinished = step;
    Save(Profile::SaveReason::StageProgress);
}

}  // namespace Quillmoor::HomeDesign
