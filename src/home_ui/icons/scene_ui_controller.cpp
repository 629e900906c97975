/*
 * Decides which home screen icons show and turns their clicks into events. Visibility is worked
 * out from the won level, connectivity, the Instagram flag and the offer, video and challenge
 * flags kept here. ApplyOpenVisibility is the shared path for profile, data, opening and
 * connectivity changes, and it hides the gated icons while the layer is closed. OnEnable connects
 * the icons' events and OnDisable drops them. The handlers made by the macro check the guard,
 * close the layer and then raise their event.
 */
#include "home_ui/icons/scene_ui_controller.h"
#include "home_ui/social/social_action_remote_loader.h"

#include "home_design/photo/final_photo_sequence.h"
#include "home_design/ui/standin_home_ui_records.h"
#include "home_ui/game_ui_manager.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"
#include "profile/game_data.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "server/cloud/connectivity_service.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

namespace {
// These helpers skip a ref that yields no object, so callers need not check whether the scene has
// the icon.
template <typename T>
void Hide(const Ref<T>& icon) {
    if (T* w = icon.Get()) w->sceneObject().SetActive(false);
}
template <typename T>
void Activate(const Ref<T>& icon, bool visible) {
    if (T* w = icon.Get()) w->sceneObject().SetActive(visible);
}
// Activates it and replays its open transition.
template <typename T>
void Replay(const Ref<T>& icon) {
    if (T* w = icon.Get()) {
        w->sceneObject().SetActive(true);
        w->Open();
    }
}
}  // namespace

// A new Ref member needs a line here too, or a cloned layer would keep pointing at the icon of the
// layer it was copied from.
void SceneUiController::RemapRefs(const RefRemapper& r) {
    AdReceiverWindow::RemapRefs(r);
    r.Remap(_specialOfferButton);
    r.Remap(_dailyRewardBtn);
    r.Remap(_settingBtn);
    r.Remap(_leaderBoardBtn);
    r.Remap(_onlineMultiplayerBtn);
    r.Remap(_profileBtn);
    r.Remap(_chatBtn);
    r.Remap(_mach3Btn);
    r.Remap(_topPanel);
    r.Remap(_socialButton);
    r.Remap(_shopBtn);
    r.Remap(_levelsBtn);
    r.Remap(_eventButton);
    r.Remap(_seeAdsBtn);
    randomTutorial.RemapRefs(r);
    r.Remap(instagramLoader);
}

void SceneUiController::Init() {
    AdReceiverWindow::Init();
    // The gated icons start hidden and wait for a visibility pass that finds the layer open.
    HideProgressionGatedButtons(false);
}

// ---- profile and state ----

bool SceneUiController::HasGameState() const {
    return _profile && _profile->State;
}

// Gives 0 without a game state, so callers need no null check of their own.
std::int32_t SceneUiController::ProfileLevel() const {
    return HasGameState() ? _profile->State->LastMatch3LevelWon : 0;
}

// A missing profile, map or entry reads as 0, which InstagramGiftVisible accepts as still open.
std::int32_t SceneUiController::InstagramFlag() const {
    if (!_profile || !_profile->IntVariables) return 0;
    auto it = _profile->IntVariables->find(ToString(SocialActionName::Instagram));
    return it == _profile->IntVariables->end() ? 0 : it->second;
}

void SceneUiController::SetProfile(Profile::PlayerProfileV3* profile, const Profile::GameData* data) {
    // Held by pointer, so the profile must outlive its use here or be replaced by another call.
    _profile = profile;
    _gameData = data;
    if (auto* ads = _seeAdsBtn.Get()) ads->Init(profile, data);
    if (HasGameState()) {
        // The button carries the next level to play: with 12 won it gets 13.
        if (auto* play = _mach3Btn.Get()) play->SetLevelNumber(ProfileLevel() + 1);
        ApplyOpenVisibility(ProfileLevel(), InstagramFlag());
    } else {
        HideProgressionGatedButtons(false);
    }
}

void SceneUiController::UpdateData(Economy::EnergyModule* energyModule, bool isChallengeAvailable,
                                   bool randomMatch3Level) {
    if (auto* header = _topPanel.Get()) {
        header->_homeUi = this;
        header->Init(_profile, energyModule, isChallengeAvailable);
    }
    _isChallengeAvailable = isChallengeAvailable;
    if (auto* play = _mach3Btn.Get()) {
        play->SetColor(randomMatch3Level);
        if (HasGameState()) play->SetLevelNumber(ProfileLevel() + 1);
    }
    // Follows the flag even while the layer is closed, since this icon is not in the group that
    // HideProgressionGatedButtons hides.
    Activate(_eventButton, isChallengeAvailable);
    _isRandomMatch3Level = randomMatch3Level;
    if (HasGameState()) ApplyOpenVisibility(ProfileLevel(), InstagramFlag());
}

void SceneUiController::SetChallengeInfo(const ChallengeEventData* challenge) {
    _challenge = challenge;
    if (auto* button = _eventButton.Get()) button->SetChallengeInfo(challenge, _profile);
}

void SceneUiController::SetIfItsAChallengeLevel(bool isChallenge) {
    if (auto* button = _eventButton.Get()) button->SetIfItsAChallengeLevel(isChallenge);
}

// ---- gates ----

bool SceneUiController::IsConnectivityOnline() {
    auto* service = Networking::ConnectivityService::Instance();
    // A missing service counts as offline, which keeps the gated icons hidden.
    return service && service->IsOnline();
}

bool SceneUiController::IsMatch3ProgressionGatedButtonVisible(std::int32_t lastMatch3Level,
                                                              std::int32_t minMatch3LevelWon) {
    return lastMatch3Level >= minMatch3LevelWon && IsConnectivityOnline();
}

// The first level to pass is 5. The limit is a literal here, separate from the named Match3Level
// constants that the ShowGated calls use.
bool SceneUiController::IsLeaderBoardButtonVisible(std::int32_t lastMatch3Level) {
    return lastMatch3Level > 4 && IsConnectivityOnline();
}

bool SceneUiController::IsProfileButtonVisible(std::int32_t lastMatch3Level) {
    return lastMatch3Level > 4 && IsConnectivityOnline();
}

bool SceneUiController::IsMultiplayerAndChatButtonVisible(std::int32_t lastMatch3Level) {
    return lastMatch3Level > 6 && IsConnectivityOnline();
}

bool SceneUiController::InstagramGiftVisible(std::int32_t level, std::int32_t instaAdded) const {
    // Level 9 with flag 0 passes if the remote switch is on; level 8 or flag 1 does not.
    // Connectivity is not tested here.
    return level >= 9 && instaAdded <= 0 && Social::SocialActionRemoteLoader::IsInstagramEnabled();
}

// Hiding is immediate; only the change from hidden to shown plays a transition. A null icon is
// ignored, so callers can pass Get() unchecked.
void SceneUiController::ShowGated(UiWidget* icon, bool visible) {
    if (!icon) return;
    if (!visible) {
        icon->sceneObject().SetActive(false);
        return;
    }
    // Already showing: its transition is not played again, so an unchanged layer stays still.
    if (icon->sceneObject().activeSelf()) return;
    icon->sceneObject().SetActive(true);
    icon->Open();
}

void SceneUiController::ApplyLeaderProfileChat(std::int32_t level) {
    ShowGated(_leaderBoardBtn.Get(),
              IsMatch3ProgressionGatedButtonVisible(level, Match3LevelForLeaderBoardAndProfileButtons));
    ShowGated(_profileBtn.Get(),
              IsMatch3ProgressionGatedButtonVisible(level, Match3LevelForLeaderBoardAndProfileButtons));
    ShowGated(_chatBtn.Get(), IsMatch3ProgressionGatedButtonVisible(level, Match3LevelForMultiplayerAndChatButtons));
}

// Tests the open state itself, unlike ApplyLeaderProfileChat, whose callers have already done so.
// While the layer is closed the button is therefore hidden, not merely left alone.
void SceneUiController::ApplyOnlineMode(std::int32_t level) {
    ShowGated(_onlineMultiplayerBtn.Get(),
              _isOpen && IsMatch3ProgressionGatedButtonVisible(level, Match3LevelForMultiplayerAndChatButtons));
}

// Passing true leaves the leaderboard icon as it stands. Close and OnClosed do so, while the
// profile and state paths hide it with the rest.
void SceneUiController::HideProgressionGatedButtons(bool preserveLeaderBoardTransition) {
    if (!preserveLeaderBoardTransition) Hide(_leaderBoardBtn);
    Hide(_profileBtn);
    Hide(_chatBtn);
    Hide(_onlineMultiplayerBtn);
    Hide(_specialOfferButton);
}

void SceneUiController::ApplyOpenVisibility(std::int32_t level, std::int32_t instaAdded) {
    // This check lets SetProfile and UpdateData run at any time without revealing gated icons on a
    // closed layer.
    if (!_isOpen) {
        HideProgressionGatedButtons(false);
        return;
    }
    Activate(_eventButton, _isChallengeAvailable);
    Activate(_socialButton, InstagramGiftVisible(level, instaAdded));
    ShowGated(_leaderBoardBtn.Get(), IsMatch3ProgressionGatedButtonVisible(level, Match3LevelForLeaderBoardAndProfileButtons));
    ShowGated(_profileBtn.Get(), IsMatch3ProgressionGatedButtonVisible(level, Match3LevelForLeaderBoardAndProfileButtons));
    ApplyOnlineMode(level);
    ShowGated(_specialOfferButton.Get(), _isOfferButtonActive);
    // Level 2 is the first to pass. OpenWithIconEnterAnimation tests the same limit as level >= 2,
    // so the two must change together.
    Activate(_dailyRewardBtn, level > 1);
    Activate(_seeAdsBtn, _isVideoAvailable);
    // Adds the chat icon. The repeated leaderboard and profile checks do not replay a transition,
    // because ShowGated leaves a showing icon alone.
    ApplyLeaderProfileChat(level);
    // The profile's level has the last word on the online button when it differs from the level
    // passed in.
    ApplyOnlineMode(ProfileLevel());
}

void SceneUiController::ApplyFromProfile() {
    if (HasGameState())
        ApplyOpenVisibility(ProfileLevel(), InstagramFlag());
    else
        HideProgressionGatedButtons(false);
}

// ---- open and close ----

void SceneUiController::Open(std::int32_t lastMatch3Level, std::int32_t instaAdded) {
    _lastLevelWon = lastMatch3Level;
    _instagram = instaAdded;
    // A repeated Open only refreshes the icons; Window::Open runs just on the change from closed
    // to open.
    if (_isOpen) {
        ApplyOpenVisibility(lastMatch3Level, instaAdded);
        return;
    }
    // Must come before the visibility pass, which would otherwise hide the gated icons.
    _isOpen = true;
    ApplyOpenVisibility(lastMatch3Level, instaAdded);
    Window::Open();
}

void SceneUiController::OnOpened() {
    Window::OnOpened();
    // The profile's values now replace the ones given to Open. Without a game state the gated
    // icons are hidden again.
    ApplyFromProfile();
    if (auto* header = _topPanel.Get()) header->Open();
    HideAnimatedArrow();
}

void SceneUiController::Close() {
    if (!_isOpen) return;
    HideProgressionGatedButtons(true);
    // Cleared before Window::Close, so a refresh arriving during the closing hides gated icons
    // instead of showing them.
    _isOpen = false;
    Window::Close();
}

void SceneUiController::OnClosed() {
    HideProgressionGatedButtons(true);
    if (auto* header = _topPanel.Get()) header->Close();
    Window::OnClosed();
}

void SceneUiController::CloseForMatch3Gameplay() {
    Close();
    // Needed in addition to Close, which returns early on a closed layer and otherwise leaves the
    // header to OnClosed.
    if (auto* header = _topPanel.Get()) header->Close();
}

void SceneUiController::OpenWithIconEnterAnimation(std::int32_t lastMatch3Level, std::int32_t instaAdded) {
    // Tested before any field changes, so a refused call leaves the layer as it was.
    if (FinalPhotoSequence::IsPhotoModeActive() || GameUiManager::IsSceneUiIconReplaySuppressed()) return;
    _lastLevelWon = lastMatch3Level;
    _instagram = instaAdded;
    // The flag is set without Window::Open; the object is activated and the icons are replayed one
    // by one instead.
    _isOpen = true;
    sceneObject().SetActive(true);
    // Settles what stays hidden first. The Replay calls below then cover the icons that pass, and
    // unlike ShowGated they play the transition even on one already showing.
    ApplyOpenVisibility(lastMatch3Level, instaAdded);
    const std::int32_t level = lastMatch3Level;
    const bool fivePlus = IsMatch3ProgressionGatedButtonVisible(level, Match3LevelForLeaderBoardAndProfileButtons);
    const bool sevenPlus = IsMatch3ProgressionGatedButtonVisible(level, Match3LevelForMultiplayerAndChatButtons);
    Replay(_settingBtn);
    if (fivePlus) {
        Replay(_profileBtn);
        Replay(_leaderBoardBtn);
    }
    Replay(_mach3Btn);
    Replay(_levelsBtn);
    Replay(_shopBtn);
    if (sevenPlus) Replay(_chatBtn);
    if (_isChallengeAvailable) Replay(_eventButton);
    if (InstagramGiftVisible(level, instaAdded)) Replay(_socialButton);
    if (_isOfferButtonActive) Replay(_specialOfferButton);
    if (level >= 2) Replay(_dailyRewardBtn);
    if (_isVideoAvailable) Replay(_seeAdsBtn);
    Replay(_topPanel);
    if (sevenPlus) Replay(_onlineMultiplayerBtn);
    HideAnimatedArrow();
}

void SceneUiController::RefreshConnectivityGatedButtons() {
    if (!_isOpen || !_profile) return;
    const std::int32_t level = ProfileLevel();
    ApplyOpenVisibility(level, InstagramFlag());
    ApplyLeaderProfileChat(level);
}

// Hiding is obeyed at once, but showing still depends on game state, open state, level and
// connectivity. The request is not stored, so a later visibility pass can show the button again.
void SceneUiController::SetOnlineMultiplayerButtonVisible(bool visible) {
    if (!visible) {
        Hide(_onlineMultiplayerBtn);
        return;
    }
    if (HasGameState() && _isOpen &&
        IsMatch3ProgressionGatedButtonVisible(ProfileLevel(), Match3LevelForMultiplayerAndChatButtons))
        ShowGated(_onlineMultiplayerBtn.Get(), true);
}

void SceneUiController::RefreshOnlineMultiplayerButton() {
    if (!_isOpen) {
        Hide(_onlineMultiplayerBtn);
        return;
    }
    ApplyOnlineMode(ProfileLevel());
}

void SceneUiController::ActivateShopOfferButton(bool isActive) {
    // Stored even while the layer is closed, so the next opening shows the offer.
    _isOfferButtonActive = isActive;
    if (_isOpen && _specialOfferButton) {
        const std::int32_t level = ProfileLevel();
        ShowGated(_leaderBoardBtn.Get(), IsMatch3ProgressionGatedButtonVisible(level, Match3LevelForLeaderBoardAndProfileButtons));
        ShowGated(_profileBtn.Get(), IsMatch3ProgressionGatedButtonVisible(level, Match3LevelForLeaderBoardAndProfileButtons));
        ApplyOnlineMode(level);
        ShowGated(_specialOfferButton.Get(), _isOfferButtonActive);
    } else {
        Hide(_specialOfferButton);
    }
}

// The open flag alone is not enough, because the object can be inactive while the flag is still
// set.
bool SceneUiController::IsVisibleForWalletFeedback() const {
    return _isOpen && isActiveAndEnabled();
}

// ---- tutorials and guards ----

void SceneUiController::SetTutorialState(bool state, int step) {
    // The random-level tutorial writes this same flag through a reference, so a change here also
    // affects its guard.
    _isTutorialActive = state;
    _tutorialStep = step;
}

bool SceneUiController::ShouldBlockSceneUiInput() const {
    return FinalPhotoSequence::IsPhotoModeActive();
}

bool SceneUiController::IsMatch3ButtonAllowedDuringTutorial(int step) {
    return step == 5 || step == 6 || step == 7 || step == 13;
}

// The step matters only during a tutorial: step 8 is refused then, but passes when none is active.
bool SceneUiController::CanOpenMatch3() const {
    return !_isTutorialActive || IsMatch3ButtonAllowedDuringTutorial(_tutorialStep);
}

// Stricter than CanOpenMatch3: an active tutorial blocks at every step. Handlers that must work at
// certain steps use their own test.
bool SceneUiController::Guarded() const {
    return ShouldBlockSceneUiInput() || _isTutorialActive;
}

void SceneUiController::ShowAnimatedArrow() {
    if (auto* play = _mach3Btn.Get()) play->ShowAnimatedArrow();
}

void SceneUiController::HideAnimatedArrow() {
    if (auto* play = _mach3Btn.Get()) play->HideAnimatedArrow();
}

void SceneUiController::StartRandomLevelTutorial() {
    if (!_isRandomMatch3Level) return;
    // The flag is passed by reference and set after the delay, so this object must still exist
    // when the routine resumes.
    randomTutorial.Start(*this, _profile, _isTutorialActive);
}

// ---- ads ----

void SceneUiController::VideoAvailable(bool isAvailable, std::int32_t lastMatch3LevelWon) {
    // The level is folded into the stored flag, so later passes need not test it: an available
    // video gives false at level 1 and true at level 2.
    _isVideoAvailable = isAvailable && lastMatch3LevelWon > 1;
    Activate(_seeAdsBtn, _isVideoAvailable);
}

void SceneUiController::RewardConfirmed() {
    if (auto* ads = _seeAdsBtn.Get()) ads->OnRewardCompleted();
    // Listeners get the event even without game data, with an amount of 0.
    VideoAdSuccessful.Raise(_gameData ? static_cast<std::int32_t>(_gameData->FreeGemsToGetByTimeBasedVideoAds) : 0);
}

void SceneUiController::OnAdPlaybackFailed() {
    if (auto* ads = _seeAdsBtn.Get()) ads->RefreshInteractable();
}

void SceneUiController::BindChatService(IChatApplicationService* chatService) {
    _chat = chatService;
    if (chatService)
        if (auto* chat = _chatBtn.Get()) chat->BindChatService(chatService);
}

// ---- buttons ----

void SceneUiController::OnEnable() {
    AdReceiverWindow::OnEnable();
    // Dropped first, so enabling twice cannot leave two handlers that both answer one click.
    _listening.DisconnectAll();
    // The handlers capture this object, so their subscriptions are gathered in one place for
    // OnDisable to end together. An icon whose ref is empty at this moment gets no handler until
    // the next OnEnable.
    auto on = [this](auto& event, auto handler) { _listening.Add(event.Subscribe(handler)); };
    if (auto* header = _topPanel.Get()) on(header->TopBtnClicked_OpenTheShop, [this] { OnTopBtnClickedOpenTheShop(); });
    if (auto* b = _dailyRewardBtn.Get()) on(b->DailyRewardBtnClicked, [this] { DailyRewardBtnPressed.Raise(); });
    if (auto* b = _settingBtn.Get()) on(b->SettingBtnClicked, [this] { OnSettingBtnPressed(); });
    if (auto* b = _shopBtn.Get()) on(b->MainUiShopBtnClicked, [this] { OnShopBtnClicked(); });
    if (auto* b = _mach3Btn.Get()) on(b->Match3BtnClicked, [this] { OnMach3BtnPressed(); });
    if (auto* b = _levelsBtn.Get()) on(b->LevelsBtnClicked, [this] { OnLevelsBtnPressed(); });
    if (auto* b = _socialButton.Get()) on(b->SocialBtnClicked, [this] { OnSocialBtnClicked(); });
    if (auto* b = _eventButton.Get()) {
        on(b->EventBtnClicked, [this] {
            Close();
            EventSwitchBtnClicked.Raise();
        });
        on(b->EventTimeFinished, [this] {
            Hide(_eventButton);
            EventTimeFinished.Raise();
        });
    }
    if (auto* loader = instagramLoader.Get()) {
        on(loader->NoInternetConnection, [this](const std::string& m) { NoInternetConnection.Raise(m); });
        on(loader->InstaActionDone, [this] { InstaActionDone.Raise(); });
        on(loader->InstaFailedToOpenApp, [this] { InstaFailedToOpenApp.Raise(); });
    }
    // The profile is read at the press, so one set after OnEnable is the one marked as seen.
    if (auto* ok = randomTutorial._randomTutorialOkBtn.Get())
        on(ok->onClick, [this] { randomTutorial.CloseRandomLevelTut(_profile, _isTutorialActive); });
    if (auto* b = _seeAdsBtn.Get()) on(b->BtnClicked, [this] { InvokeAdsBtnClick(); });
    if (auto* b = _specialOfferButton.Get()) on(b->OpenSpecialOffers, [this] { OnSpecialOffers(); });
    if (auto* b = _leaderBoardBtn.Get()) on(b->LeaderBoardBtnClicked, [this] { OnLeaderBoardBtnPressed(); });
    if (auto* b = _onlineMultiplayerBtn.Get())
        on(b->OnlineMultiplayerBtnClicked, [this] { OnOnlineMultiplayerBtnPressed(); });
    if (auto* b = _profileBtn.Get()) on(b->ProfileBtnClicked, [this] { OnProfileBtnPressed(); });
    if (auto* b = _chatBtn.Get()) on(b->ChatBtnClicked, [this] { OnChatBtnPressed(); });
    // Going on or off line re-gates the open layer.
    if (auto* connectivity = Networking::ConnectivityService::Instance()) {
        // Given a name because the helper takes its event by non-const reference.
        auto changed = connectivity->StateChanged();
        on(changed, [this](Networking::ConnectivityState) { RefreshConnectivityGatedButtons(); });
    }
}

void SceneUiController::OnDisable() {
    _listening.DisconnectAll();
    // Start refuses to run while the handle is set, so keeping it would block the tutorial after
    // the next enable.
    randomTutorial.Forget();
    AdReceiverWindow::OnDisable();
}

// A blocked press does nothing. Otherwise the layer closes before the event is raised, so a
// listener that opens another screen finds this one no longer open.
#define QUILLMOOR_GUARDED(Handler, EventName) \
    void SceneUiController::Handler() {       \
        if (Guarded()) return;                \
        Close();                              \
        EventName.Raise();                    \
    }

// The first name is the member being defined and the second the event it raises. The two need not
// match: OnTopBtnClickedOpenTheShop raises GemBtnPressed.
QUILLMOOR_GUARDED(OnSettingBtnPressed, SettingBtnPressed)
QUILLMOOR_GUARDED(OnLeaderBoardBtnPressed, LeaderBoardBtnPressed)
QUILLMOOR_GUARDED(OnOnlineMultiplayerBtnPressed, OnlineMultiplayerBtnPressed)
QUILLMOOR_GUARDED(OnProfileBtnPressed, ProfileBtnPressed)
QUILLMOOR_GUARDED(OnChatBtnPressed, ChatBtnPressed)
QUILLMOOR_GUARDED(OnShopBtnClicked, ShopBtnPressed)
QUILLMOOR_GUARDED(OnShopOfferBtnClicked, ShopOfferBtnPressed)
QUILLMOOR_GUARDED(OnLevelsBtnPressed, LevelsBtnPressed)
QUILLMOOR_GUARDED(OnTopBtnClickedOpenTheShop, GemBtnPressed)
QUILLMOOR_GUARDED(OnSocialBtnClicked, SocialBtnPressed)

#undef QUILLMOOR_GUARDED

void SceneUiController::OnMach3BtnPressed() {
    // Uses CanOpenMatch3 instead of Guarded, so a tutorial can have the player press play at steps
    // 5, 6, 7 and 13.
    if (ShouldBlockSceneUiInput() || !CanOpenMatch3()) return;
    Close();
    Mach3BtnPressed.Raise();
}

void SceneUiController::OnSpecialOffers() {
    if (ShouldBlockSceneUiInput()) return;
    // Narrower than the play button: during a tutorial only steps 5 and 13 pass, so step 6 is
    // refused here.
    if (_isTutorialActive && _tutorialStep != 5 && _tutorialStep != 13) return;
    // The layer stays open, whereas OnShopOfferBtnClicked closes it before raising the same event.
    ShopOfferBtnPressed.Raise();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
