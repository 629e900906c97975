// The hub's routing of the windows that need the game server: the online mode's shell and its
// return to the home screen, the online board as gameplay background, the chat hub, the
// leaderboard, the two profile windows and the settings window (with its prize codes).
#include <exception>

#include "core/audio/audio_player.h"
#include "core/controllers/controller.h"
#include "economy/economy_service.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/online_match3_standins.h"
#include "home_ui/windows/window_text.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/connectivity_service.h"
#include "server/nakama_controller.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

namespace {
constexpr std::string_view LogCategory = "GameUiManager";

// Squaring keeps mirrored scales apart from collapsed ones: (-1, 1, 1) gives 3 and counts as
// usable, (0, 0, 0) gives 0 and counts as collapsed.
bool Collapsed(Vector3 s) {
    return s.x * s.x + s.y * s.y + s.z * s.z < 0.001f;
}

constexpr std::string_view SaveFailedText = "Could not save profile. Try again.";

// The paid profile edit: the server prices and applies it; only an accepted edit reaches the
// profile, which is then saved and shown again.
Task<void> SaveProfileEditAsync(Ref<GameUiManager> hub, Server::PlayerProfileEditData edit) {
    // The edit comes by value and the hub as a Ref because this coroutine can outlast both the
    // event that started it and the hub.
    std::string error;
    // Checked locally first, so an invalid edit never costs a server call.
    if (!Server::PlayerProfileValidation::TryValidateEditData(&edit, error)) {
        if (hub)
            if (auto* mine = hub->MyProfileMenu.Get()) mine->NotifySaveFailed("Invalid profile data.");
        co_return;
    }
    // The whole edit has already passed, so these two calls are made for their output values.
    // Those values, not the raw fields, go into the request, the profile and the server's display
    // name.
    std::string name, insta;
    Server::PlayerProfileValidation::TryValidateDisplayName(edit.DisplayName, name, error);
    Server::PlayerProfileValidation::TryValidateInstagramUsername(edit.InstagramUsername, insta, error);
    Economy::PlayerProfileEditData request{name, insta, edit.Age, edit.AvatarId};
    Economy::EconomyRpcResult result;
    try {
        auto call =
            Economy::EconomyService::ApplyProfileEditAsync(Economy::EconomyService::NewRequestId(), request);
        result = co_await call;
    } catch (const std::exception& e) {
        // A thrown error is replaced by an empty result, so it goes through the same Success check
        // as an answer from the server, and an empty message there falls back to SaveFailedText.
        Diag::Warn(LogCategory, std::string("profile edit failed: ") + e.what());
        result = {};
    }
    // The hub may have been destroyed during the wait. It is tested before its first use, and the
    // window is looked up only now rather than kept across the wait.
    if (!hub) co_return;
    auto* mine = hub->MyProfileMenu.Get();
    if (!result.Success) {
        if (mine)
            mine->NotifySaveFailed(result.ErrorMessage.empty() ? std::string(SaveFailedText)
                                                               : result.ErrorMessage);
        co_return;
    }
    if (Profile::PlayerProfileV3* profile = hub->profile()) {
        // Has to come before the writes below, which dereference the two variable maps.
        profile->CheckForNull();
        (*profile->StringVariables)["PlayerDisplayName"] = name;
        (*profile->StringVariables)["InstagramPageName"] = insta;
        (*profile->IntVariables)["PlayerAge"] = edit.Age;
        (*profile->IntVariables)["PlayerAvatarId"] = edit.AvatarId;
        // The save runs after all four values are in place. Without a context or profile module
        // the edit stays in memory and reaches storage with some later save.
        if (auto context = Core::Controllers::Controller::Context)
            if (auto profiles = context->Get<Profile::ProfileModule>())
                profiles->Save(Profile::SaveReason::ProfileEdit);
    }
    // Not awaited: success is reported to the player without knowing how this second update ended.
    if (auto* nakama = Quillmoor::Nakama::NakamaController::Instance())
        nakama->TryUpdateDisplayNameOnServerAsync(name);
    if (mine) {
        mine->NotifySaveSucceeded();
        mine->RefreshFromProfile(hub->profile());
    }
    // A leaderboard on view may still show the old name, so it is reloaded; a hidden one is left
    // alone.
    if (auto* board = hub->LeaderBoardMenu.Get(); board && board->sceneObject().activeInHierarchy())
        board->RefreshLeaderboard();
}
}  // namespace

// A missing connectivity service counts as offline, which keeps the chat, leaderboard and profile
// windows shut.
bool GameUiManager::IsOnline() {
    auto* connectivity = Networking::ConnectivityService::Instance();
    return connectivity && connectivity->IsOnline();
}

void GameUiManager::WireOnlineRouting() {
    // The optional chat hub, fetched as the other optional windows are.
    Ui_Menus::ChatHubWindow* chat = nullptr;
    // Without the chat window its field stays empty and OpenChatHub returns early, so the rest of
    // the hub works unchanged.
    if (TryGetModal<Ui_Menus::ChatHubWindow>(chat) && chat) {
        chat->Init();
        ChatHubWindow = chat;
        _fetchOrder.emplace_back("ChatHubWindow");
        _subscriptions.Add(chat->Closed.Subscribe([this](UiWidget&) { ChatHubWindow_Closed(); }));
    }
    if (auto* mine = MyProfileMenu.Get())
        _subscriptions.Add(
            mine->ProfileSaveRequested.Subscribe([this](const Server::PlayerProfileEditData& edit) {
                // During play the home game saves the edit; exactly one handler sends it.
                if (!MyProfileSaveRequested.Empty()) return MyProfileSaveRequested.Raise(edit);
                // Reached only when nobody listens to MyProfileSaveRequested. Raising the event
                // and saving here as well would send the paid edit twice.
                SaveProfileEditAsync(Ref<GameUiManager>(this), edit);
            }));
    if (auto* settings = SettingMenu.Get())
        _subscriptions.Add(settings->SoundSettingsChanged.Subscribe([this](bool music, bool sfx) {
            // A listener takes the job over completely; the hub then neither applies nor saves the
            // switches.
            if (!SettingSoundSettingsChanged.Empty()) return SettingSoundSettingsChanged.Raise(music, sfx);
            // Applied at once and kept with the profile, so the switches hold after a restart.
            if (auto* player = _audioPlayer.Get()) player->SetSoundSetting(music, sfx);
            // Written before Save below, so the stored profile already holds the new switches.
            if (_profile && _profile->State) {
                _profile->State->IsMusicOn = music;
                _profile->State->IsSfxOn = sfx;
            }
            if (auto context = Core::Controllers::Controller::Context)
                if (auto profiles = context->Get<Profile::ProfileModule>())
                    profiles->Save(Profile::SaveReason::SoundSettings);
        }));
}

// ---- online mode ----

void GameUiManager::SceneUiController_OnlineMultiplayerBtnPressed() {
    // The result is not looked at here, since the coroutine restores the home screen itself when
    // entry fails.
    EnterOnlineModeAsync(Ref<GameUiManager>(this));
}

Task<void> GameUiManager::EnterOnlineModeAsync(Ref<GameUiManager> self) {
    if (FinalPhotoSequence::IsPhotoModeActive()) co_return;
    // The hub is used without a test up to the wait, because the caller has just built the Ref
    // from a live object. After the wait it has to be tested.
    if (auto* editor = self->HomeEditorCanvas.Get()) editor->Close();
    self->PlayClip("CloseMiniWindow");
    auto entry = OnlineMatch3SceneLoader::TryGoToMultiplayerSceneAsync();
    const bool entered = co_await entry;
    // Only a failed entry is undone here: the editor closed above opens again and the icons come
    // back.
    if (!entered && self) self->OnOnlineMatch3OverlayClosed();
}

bool GameUiManager::TryOpenOnlineMatch3Ui(Component* controller) {
    if (!controller) return false;
    // The shell is fetched on first use and kept for later openings. A failed fetch returns false
    // before any window or flag has been touched.
    if (!OnlineMatch3Menu) {
        OnlineMenuWindow* window = nullptr;
        if (!TryGetModal<OnlineMenuWindow>(window) || !window) return false;
        OnlineMatch3Menu = window;
    }
    OnlineMenuWindow& shell = *OnlineMatch3Menu;
    _onlineMatch3UiActive = true;
    if (auto* icons = SceneUiController.Get()) {
        icons->SetOnlineMultiplayerButtonVisible(false);
        icons->CloseForMatch3Gameplay();
    }
    if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
    OpenDarkBg(0);
    // The root is made visible before Open, so the shell does not open inside a hidden parent.
    shell.EnsureRootVisible();
    shell.Open();
    PushTopMostWindow(shell);
    PlayClip("Match3StartMenu", 0.5f);
    if (auto* ui = shell.Ui())
        ui->Initialize(controller, &shell);
    else
        Diag::Error(LogCategory, OnlineMenuWindow::MissingControllerError);
    RayCastChanged.Raise(true);
    return true;
}

void GameUiManager::CloseOnlineMatch3Ui() {
    _onlineMatch3UiActive = false;
    // If the shell was never fetched, as after an entry that failed early, only the flag is
    // cleared and the dimming and touch state stay as they are.
    if (auto* shell = OnlineMatch3Menu.Get()) {
        // Guards against closing the shell twice, while the dimming and touches are reset either
        // way.
        if (shell->sceneObject().activeSelf()) shell->Close();
        CloseDarkBg(-1);
        RayCastChanged.Raise(false);
    }
}

void GameUiManager::OnOnlineMatch3OverlayClosed() {
    OnlineMatch3GameplayPresentation::Exit();
    CloseOnlineMatch3Ui();
    if (auto* editor = HomeEditorCanvas.Get()) editor->Open();
    // While an offline level or its start window is open the home icons stay away, as they would
    // lie over it.
    if (!_isMatch3Open) {
        OpenSceneUiController();
        if (auto* icons = SceneUiController.Get()) icons->RefreshOnlineMultiplayerButton();
    }
}

void GameUiManager::ShowOnlineMatch3GameplayBackground(Camera* camera) {
    // Set before the chat hub is closed: ChatHubWindow_Closed reads this flag and returns without
    // popping a window or going back to the home screen.
    _onlineMatch3UiActive = true;
    if (auto* chat = ChatHubWindow.Get()) chat->CloseForGameplay();
    if (auto* icons = SceneUiController.Get()) icons->CloseForMatch3Gameplay();
    if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
    CloseDarkBg(-1);
    RayCastChanged.Raise(true);
    auto* background = UiBackground.Get();
    // A caller without a camera gets the one the background already uses. If that is missing too,
    // the home windows are still closed but no background opens.
    if (!camera && background) camera = background->gameplayCamera();
    if (!camera || !background) return;
    // A repeated call while the background is up only swaps the camera; opening it again is
    // avoided.
    if (_onlineMatch3BackgroundActive) {
        background->SetGameplayCamera(camera);
        return;
    }
    if (Collapsed(background->sceneObject().localScale())) background->sceneObject().SetLocalScale({1, 1, 1});
    background->SetGameplayCamera(camera);
    background->Open();
    _onlineMatch3BackgroundActive = true;
}

void GameUiManager::HideOnlineMatch3GameplayBackground() {
    // Closes the background only if the online mode opened it, so a late call does no harm to an
    // offline level.
    if (!_onlineMatch3BackgroundActive) return;
    _onlineMatch3BackgroundActive = false;
    if (auto* background = UiBackground.Get()) background->Close();
}

// Unlike HideOnlineMatch3GameplayBackground this closes the background whatever the flag says, so
// OpenMatch3Game starts from a closed one.
void GameUiManager::PrepareAfterOnlineSessionForOfflinePlay() {
    _onlineMatch3BackgroundActive = false;
    if (auto* background = UiBackground.Get()) background->Close();
}

// ---- chat hub ----

void GameUiManager::SceneUiController_ChatBtnPressed() {
    OpenChatHub();
}

void GameUiManager::OpenChatHub() {
    auto* chat = ChatHubWindow.Get();
    // Offline or without the window nothing is opened or pushed, so the stack needs no matching
    // pop.
    if (!IsOnline() || !chat) return;
    // The service is bound before Init. Init has already run once in WireOnlineRouting and runs
    // again with each opening, so it must not be given work that may happen only once.
    chat->BindService(_chatService.get());
    chat->Init();
    chat->sceneObject().SetAsLastSibling();
    // Called before the window opens and again after OpenDarkBg, so the backdrop ends up letting
    // touches through even if showing it turns them back on.
    auto backdropOff = [this] {
        if (!_darkBackground.empty())
            if (auto* image = _darkBackground[0].Get()) image->raycastTarget = false;
    };
    backdropOff();
    chat->Open();
    RayCastChanged.Raise(true);
    PushTopMostWindow(*chat);
    OpenDarkBg(0);
    // The dimming shows, but every touch reaches the chat hub.
    backdropOff();
}

// Opens the hub first, because the service is bound there, and then moves it to the wanted page.
// The methods down to OpenFriendsList take the same two steps.
void GameUiManager::OpenDirectChat(const std::string& userId) {
    OpenChatHub();
    if (auto* chat = ChatHubWindow.Get()) chat->OpenDirectChat(userId);
}
void GameUiManager::OpenGroupList() {
    OpenChatHub();
    if (auto* chat = ChatHubWindow.Get()) chat->OpenGroupList();
}
void GameUiManager::OpenCreateGroup() {
    OpenChatHub();
    if (auto* chat = ChatHubWindow.Get()) chat->OpenCreateGroup();
}
void GameUiManager::OpenGroupDetails(const std::string& groupId) {
    OpenChatHub();
    if (auto* chat = ChatHubWindow.Get()) chat->OpenGroupDetails(groupId);
}
void GameUiManager::OpenGroupChat(const std::string& groupId) {
    OpenChatHub();
    if (auto* chat = ChatHubWindow.Get()) chat->OpenGroupChat(groupId);
}
void GameUiManager::OpenFriendsList() {
    OpenChatHub();
    if (auto* chat = ChatHubWindow.Get()) chat->OpenFriendsList();
}

void GameUiManager::ChatHubWindow_Closed() {
    if (_onlineMatch3UiActive) return;
    PopTopMostWindow();
    // During a level the player goes straight back to the board; unlike the leaderboard and
    // settings windows, the chat does not bring up the pause window.
    if (_isMatch3Open) return;
    HomeReturn();
}

// ---- leaderboard and profiles ----

void GameUiManager::LeaderBoardMenu_Opened() {
    OpenLeaderBoard();
}

void GameUiManager::OpenLeaderBoard() {
    if (!IsOnline()) return;
    // The settings window shows the player's name too, so it is brought up to date along with the
    // leaderboard.
    if (_profile)
        if (auto* settings = SettingMenu.Get()) settings->RefreshPlayerDisplayName(_profile);
    auto* board = LeaderBoardMenu.Get();
    if (!board) return;
    board->Init();
    board->Open();
    RayCastChanged.Raise(true);
    PushTopMostWindow(*board);
}

// Differs from OpenLeaderBoard in that it dims the screen and leaves the name in the settings
// window alone.
void GameUiManager::OpenLeaderBoardMenu() {
    auto* board = LeaderBoardMenu.Get();
    if (!IsOnline() || !board) return;
    board->Init();
    board->Open();
    RayCastChanged.Raise(true);
    PushTopMostWindow(*board);
    OpenDarkBg(0);
}

bool GameUiManager::IsProfileMenuBlockingLeaderBoard() const {
    auto* board = LeaderBoardMenu.Get();
    return board && board->IsOverlayBlocked();
}

void GameUiManager::BlockLeaderBoardUnderProfile(bool blocked) {
    auto* board = LeaderBoardMenu.Get();
    // A hidden leaderboard is never marked as blocked, so a profile opened from the home screen
    // leaves no block behind.
    if (board && board->sceneObject().activeInHierarchy()) board->SetOverlayBlocked(blocked);
}

// The home screen, or the pause window during a level, once a server window has closed.
void GameUiManager::LeaderBoardMenu_Closed() {
    // With a profile lying on top, the top stack entry belongs to that profile. Popping here would
    // remove the wrong window, and the way back is left to MyProfileMenu_Closed.
    if (IsProfileMenuBlockingLeaderBoard()) return;
    PopTopMostWindow();
    if (_isMatch3Open)
        OpenPauseMenu();
    else
        HomeReturn();
}

void GameUiManager::LeaderBoardMenu_RowClicked(const Server::LeaderboardEntry& entry) {
    // Rows without a usable id are ignored; an id of two spaces is treated like an empty one.
    if (entry.UserId.empty() || entry.UserId.find_first_not_of(" \t\r\n") == std::string::npos) return;
    std::string sessionUser;
    if (auto* hub = Quillmoor::Nakama::NakamaController::Instance())
        if (hub->Session()) sessionUser = hub->Session()->UserId();
    auto* mine = MyProfileMenu.Get();
    // The player's own row opens the editable profile. Without a session the id stays empty, so
    // even the own row is shown as a public profile.
    if (!sessionUser.empty() && sessionUser == entry.UserId && mine) {
        mine->Init();
        mine->RefreshFromProfile(_profile);
        mine->Open();
        RayCastChanged.Raise(true);
        PushTopMostWindow(*mine);
        BlockLeaderBoardUnderProfile(true);
        return;
    }
    // The row travels along as fallback data for the window.
    OpenPublicProfile(entry.UserId, entry);
}

void GameUiManager::MyProfileMenu_Opened() {
    if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
    OpenMyProfileMenu();
    OpenDarkBg(0);
}

void GameUiManager::OpenMyProfileMenu() {
    auto* mine = MyProfileMenu.Get();
    if (!IsOnline() || !mine) return;
    mine->Init();
    mine->RefreshFromProfile(_profile);
    mine->Open();
    RayCastChanged.Raise(true);
    PushTopMostWindow(*mine);
    OpenDarkBg(0);
}

void GameUiManager::OpenPublicProfile(const std::string& userId,
                                      const Server::LeaderboardEntry& fallbackEntry) {
    auto* other = PublicProfileMenu.Get();
    if (!IsOnline() || !other) return;
    other->Init();
    other->ShowPlayer(userId, fallbackEntry);
    other->Open();
    RayCastChanged.Raise(true);
    PushTopMostWindow(*other);
    BlockLeaderBoardUnderProfile(true);
    OpenDarkBg(0);
}

void GameUiManager::MyProfileMenu_Closed() {
    // The block is lifted first, so that closing the leaderboard afterwards passes the test in
    // LeaderBoardMenu_Closed.
    BlockLeaderBoardUnderProfile(false);
    PopTopMostWindow();
    // If the profile was opened from the leaderboard, that window is still there and the player
    // simply returns to it.
    if (auto* board = LeaderBoardMenu.Get(); board && board->sceneObject().activeInHierarchy()) return;
    if (_isMatch3Open)
        OpenPauseMenu();
    else
        HomeReturn();
}

void GameUiManager::PublicProfileMenu_Closed() {
    // Both profile windows block the leaderboard in the same way, so they share one way back.
    MyProfileMenu_Closed();
}

// ---- settings ----

void GameUiManager::SettingMenu_Opened() {
    if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
    // The entry from the home screen adds closing the editor and dimming; the pause window calls
    // OpenSettingMenu directly and dims by itself.
    OpenSettingMenu();
    OpenDarkBg(0);
}

void GameUiManager::OpenSettingMenu() {
    auto* settings = SettingMenu.Get();
    if (!settings) return;
    // Read afresh at each opening, since a profile edit may have changed the name.
    if (_profile) settings->RefreshPlayerDisplayName(_profile);
    settings->Open();
    RayCastChanged.Raise(true);
    PushTopMostWindow(*settings);
}

void GameUiManager::SettingMenu_Closed() {
    PopTopMostWindow();
    // The pause window was closed when settings opened from it, so it has to be opened anew here.
    if (_isMatch3Open)
        OpenPauseMenu();
    else
        HomeReturn();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
