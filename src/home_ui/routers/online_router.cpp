// The hub's routing of the windows that need the game server: the online mode's shell and its
// return to the home screen, the online board as gameplay background, the leaderboard and the two
// profile windows.

#include "home_ui/routers/online_router.h"

#include <exception>

#include "core/audio/audio_player.h"
#include "core/controllers/controller.h"
#include "economy/economy_service.h"
#include "home_ui/online_match3_navigation_helper.h"
#include "home_ui/standin_online_match3.h"
#include "home_ui/routers/chat_router.h"
#include "home_ui/routers/level_router.h"
#include "home_ui/routers/meta_router.h"
#include "home_ui/windows/window_text.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

namespace {
constexpr std::string_view kOnlineRouterLog = "GameUiManager";

// Compares the squared length, which saves a square root; the limit matches a length of about
// 0.032. A scale of 0.01 on each axis gives 0.0003 and counts as collapsed, while 0.02 on each
// axis gives 0.0012 and does not.
bool Collapsed(Vector3 s) {
    return s.x * s.x + s.y * s.y + s.z * s.z < 0.001f;
}

constexpr std::string_view SaveFailedText = "Could not save profile. Try again.";

// The paid profile edit: the server prices and applies it; only an accepted edit reaches the
// profile, which is then saved and shown again.
Task<void> SaveProfileEditAsync(Ref<GameUiManager> hub, Server::PlayerProfileEditData edit) {
    // The hub reference and the edit are taken by value, because the coroutine goes on after its
    // caller has returned and the event's argument may be gone by then.
    std::string error;
    if (!Server::PlayerProfileValidation::TryValidateEditData(&edit, error)) {
        if (hub)
            if (auto* mine = hub->MyProfileMenu.Get()) mine->NotifySaveFailed("Invalid profile data.");
        co_return;
    }
    std::string name, insta;
    // The whole edit has already passed, so these two calls are made for their output: name and
    // insta are the forms that are sent to the server and later stored. The return values are not
    // needed.
    Server::PlayerProfileValidation::TryValidateDisplayName(edit.DisplayName, name, error);
    Server::PlayerProfileValidation::TryValidateInstagramUsername(edit.InstagramUsername, insta, error);
    Economy::PlayerProfileEditData request{name, insta, edit.Age, edit.AvatarId};
    Economy::EconomyRpcResult result;
    try {
        // Each save gets a request id of its own.
        auto call =
            Economy::EconomyService::ApplyProfileEditAsync(Economy::EconomyService::NewRequestId(), request);
        result = co_await call;
    } catch (const std::exception& e) {
        Diag::Warn(kOnlineRouterLog, std::string("profile edit failed: ") + e.what());
        // A thrown error ends here as a logged warning and an empty result, so it does not leave
        // the coroutine.
        result = {};
    }
    // The hub may have gone while the server was answering, so it is tested again. The window
    // pointer is fetched only after the wait for the same reason.
    if (!hub) co_return;
    auto* mine = hub->MyProfileMenu.Get();
    if (!result.Success) {
        // The server's own message is shown when there is one, otherwise the general text. The
        // profile has not been touched at this point, so nothing has to be undone.
        if (mine)
            mine->NotifySaveFailed(result.ErrorMessage.empty() ? std::string(SaveFailedText)
                                                               : result.ErrorMessage);
        co_return;
    }
    if (Profile::PlayerProfileV3* profile = hub->profile()) {
        // Has to come before the lines below, which dereference both variable maps without a test.
        profile->CheckForNull();
        (*profile->StringVariables)["PlayerDisplayName"] = name;
        (*profile->StringVariables)["InstagramPageName"] = insta;
        (*profile->IntVariables)["PlayerAge"] = edit.Age;
        (*profile->IntVariables)["PlayerAvatarId"] = edit.AvatarId;
        if (auto context = Core::Controllers::Controller::Context)
            if (auto profiles = context->Get<Profile::ProfileModule>())
                profiles->Save(Profile::SaveReason::ProfileEdit);
    }
    // The Nakama account gets the new name as well. This call is not awaited, so the window
    // reports success without waiting for it.
    if (auto* nakama = Quillmoor::Nakama::NakamaController::Instance())
        nakama->Names().TryUpdateDisplayNameOnServerAsync(name);
    if (mine) {
        mine->NotifySaveSucceeded();
        mine->RefreshFromProfile(hub->profile());
    }
    // A leaderboard that is not on screen is left alone, since OpenLeaderBoard and
    // OpenLeaderBoardMenu run Init whenever they show it.
    if (auto* board = hub->LeaderBoardMenu.Get(); board && board->sceneObject().activeInHierarchy())
        board->RefreshLeaderboard();
}
}  // namespace

void OnlineMatch3NavigationHelper::AbandonSessionForOfflinePlayAsync(GameUiManager& hub, std::function<void()> then) {
    // The reference is wrapped in a Ref because the work goes on after this call returns; the
    // caller learns of the end only through the callback.
    AbandonCore(Ref<GameUiManager>(&hub), std::move(then));
}

Task<void> OnlineMatch3NavigationHelper::AbandonCore(Ref<GameUiManager> hub, std::function<void()> then) {
    auto* host = OnlineMatch3OverlayHost::Instance();
    // Without an overlay host there is no overlay to wait for, so the presentation is ended and
    // the callback runs straight away.
    if (!host) {
        OnlineMatch3PresentationExit::Exit();
        if (then) then();
        co_return;
    }
    if (auto* shell = hub->OnlineMatch3Menu.Get())
        if (auto* ui = shell->Ui()) ui->AbandonFromNavigation();
    try {
        // A failed close is logged and not passed on, because the offline level still has to
        // start.
        co_await host->CloseOverlayAsync();
    } catch (const std::exception& e) {
        Diag::Warn(kOnlineRouterLog, std::string("[OnlineMatch3] Overlay close before an offline level: ") + e.what());
    }
    // Tested again after the wait. The callback below runs even when the hub has gone, so it must
    // not rely on the hub by itself.
    if (hub) hub->Router<OnlineRouter>().PrepareAfterOnlineSessionForOfflinePlay();
    if (then) then();
}

// ---- wiring ----

void OnlineRouter::Wire() {
    // The icon layer is dereferenced without a test and must exist before Wire. The leaderboard
    // and the two profile windows are optional: an absent one is simply not listened to.
    Ui_Menus::SceneUiController& icons = *_hub.SceneUiController;
    Listen(icons.LeaderBoardBtnPressed, [this] { LeaderBoardMenu_Opened(); });
    Listen(icons.OnlineMultiplayerBtnPressed, [this] { SceneUiController_OnlineMultiplayerBtnPressed(); });
    Listen(icons.ProfileBtnPressed, [this] { MyProfileMenu_Opened(); });
    if (auto* board = _hub.LeaderBoardMenu.Get()) {
        Listen(board->CloseBtnClicked, [this] { LeaderBoardMenu_Closed(); });
        Listen(board->RowClicked, [this](const Server::LeaderboardEntry& e) { LeaderBoardMenu_RowClicked(e); });
    }
    if (auto* mine = _hub.MyProfileMenu.Get()) Listen(mine->CloseBtnClicked, [this] { MyProfileMenu_Closed(); });
    if (auto* other = _hub.PublicProfileMenu.Get())
        Listen(other->CloseBtnClicked, [this] { PublicProfileMenu_Closed(); });
    if (auto* mine = _hub.MyProfileMenu.Get())
        _subscriptions.Add(
            mine->ProfileSaveRequested.Subscribe([this](const Server::PlayerProfileEditData& edit) {
                // During play the home game saves the edit; exactly one handler sends it.
                if (!_hub.MyProfileSaveRequested.Empty()) return _hub.MyProfileSaveRequested.Raise(edit);
                SaveProfileEditAsync(Ref<GameUiManager>(&_hub), edit);
            }));

    // Creates the overlay host if there is none yet, so the prefab can be set on it before the
    // online mode is first entered.
    _onlineMatch3OverlayHost = &OnlineMatch3OverlayHost::EnsureExists();
    if (auto* root = _hub._onlineMatch3RootPrefab.Get()) _onlineMatch3OverlayHost->SetRootPrefab(root);
    // Unsubscribed first, so one hub listens exactly once.
    _overlayClosed.Disconnect();
    _overlayClosed =
        OnlineMatch3OverlayHost::OverlayClosed().Subscribe([this] { OnOnlineMatch3OverlayClosed(); });
}

void OnlineRouter::Unwire() {
    // The closed event belongs to the overlay host's class and not to a hub window, so its
    // connection is kept in a member of its own and dropped here explicitly.
    _overlayClosed.Disconnect();
    HubRouter::Unwire();
}

void OnlineRouter::MyProfileSaveFailed(const std::string& message) {
    if (auto* mine = _hub.MyProfileMenu.Get()) mine->NotifySaveFailed(message);
}

void OnlineRouter::MyProfileSaveSucceeded(Profile::PlayerProfileV3* profile) {
    if (auto* mine = _hub.MyProfileMenu.Get()) {
        mine->NotifySaveSucceeded();
        mine->RefreshFromProfile(profile);
    }
    // The board shows player names too, so a visible one is loaded again after a saved edit.
    if (auto* board = _hub.LeaderBoardMenu.Get(); board && board->sceneObject().activeInHierarchy())
        board->RefreshLeaderboard();
}

bool OnlineRouter::IsOnline() {
    auto* connectivity = Networking::ConnectivityService::Instance();
    // A connectivity service that does not exist counts as offline, which keeps the leaderboard
    // and the profile windows opened by OpenMyProfileMenu and OpenPublicProfile closed.
    return connectivity && connectivity->IsOnline();
}

// ---- online mode ----

void OnlineRouter::SceneUiController_OnlineMultiplayerBtnPressed() {
    EnterOnlineModeAsync(Ref<GameUiManager>(&_hub));
}

Task<void> OnlineRouter::EnterOnlineModeAsync(Ref<GameUiManager> self) {
    // Tested before anything is changed, so photo mode leaves the editor and the sound alone.
    if (FinalPhotoSequence::IsPhotoModeActive()) co_return;
    if (auto* editor = self->HomeEditorCanvas.Get()) editor->Close();
    self->PlayClip("CloseMiniWindow");
    auto entry = OnlineMatch3SceneLoader::TryGoToMultiplayerSceneAsync();
    const bool entered = co_await entry;
    // A failed entry takes the same path as a closed overlay, since the editor was closed above
    // and has to come back. The hub is tested first because it may have gone during the wait.
    if (!entered && self) self->Router<OnlineRouter>().OnOnlineMatch3OverlayClosed();
}

bool OnlineRouter::TryOpenOnlineMatch3Ui(Component* controller) {
    if (!controller) return false;
    // The window is looked up once and then kept in the hub. When it can't be found, false is
    // returned before any flag, backdrop or window has changed.
    if (!_hub.OnlineMatch3Menu) {
        OnlineMenuWindow* window = nullptr;
        if (!_hub.TryGetModal<OnlineMenuWindow>(window) || !window) return false;
        _hub.OnlineMatch3Menu = window;
    }
    OnlineMenuWindow& shell = *_hub.OnlineMatch3Menu;
    // Set before the layers are closed. From here on OpenSceneUiController returns early, so no
    // other caller can bring the icons back over the online mode.
    _hub._onlineMatch3UiActive = true;
    if (auto* icons = _hub.SceneUiController.Get()) {
        icons->SetOnlineMultiplayerButtonVisible(false);
        icons->CloseForMatch3Gameplay();
    }
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
    _hub.OpenDarkBg(0);
    shell.EnsureRootVisible();
    shell.Open();
    _hub.PushTopMostWindow(shell);
    _hub.PlayClip("Match3StartMenu", 0.5f);
    if (auto* ui = shell.Ui())
        ui->Initialize(controller, &shell);
    else
        Diag::Error(kOnlineRouterLog, OnlineMenuWindow::MissingControllerError);
    _hub.RayCastChanged.Raise(true);
    // True means that the shell was opened. It is also returned when the controller was absent and
    // only the error was logged.
    return true;
}

void OnlineRouter::CloseOnlineMatch3Ui() {
    // Cleared first and even without a shell, because OpenSceneUiController refuses to open the
    // icons while it is set.
    _hub._onlineMatch3UiActive = false;
    if (auto* shell = _hub.OnlineMatch3Menu.Get()) {
        // Only a visible shell is closed, but the backdrop and the raycast signal are released
        // either way.
        if (shell->sceneObject().activeSelf()) shell->Close();
        _hub.CloseDarkBg(-1);
        _hub.RayCastChanged.Raise(false);
    }
}

void OnlineRouter::OnOnlineMatch3OverlayClosed() {
    OnlineMatch3PresentationExit::Exit();
    // Must come before OpenSceneUiController below, which does nothing until this call has cleared
    // the online flag.
    CloseOnlineMatch3Ui();
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Open();
    // During an offline level the icon layer stays away; otherwise it would open over the board.
    if (!_hub._isMatch3Open) {
        _hub.OpenSceneUiController();
        if (auto* icons = _hub.SceneUiController.Get()) icons->RefreshOnlineMultiplayerButton();
    }
}

void OnlineRouter::ShowOnlineMatch3GameplayBackground(Camera* camera) {
    _hub._onlineMatch3UiActive = true;
    if (auto* chat = _hub.Router<ChatRouter>().ChatHubWindow.Get()) chat->CloseForGameplay();
    if (auto* icons = _hub.SceneUiController.Get()) icons->CloseForMatch3Gameplay();
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
    _hub.CloseDarkBg(-1);
    _hub.RayCastChanged.Raise(true);
    auto* background = _hub.UiBackground.Get();
    // A null camera means the one the background already has. If that is null as well, or there is
    // no background, the home layers are still closed but nothing is shown behind the board.
    if (!camera && background) camera = background->gameplayCamera();
    if (!camera || !background) return;
    // Already open, so only the camera is exchanged; opening the window again would restart it
    // during play.
    if (_onlineMatch3BackgroundActive) {
        background->SetGameplayCamera(camera);
        return;
    }
    // A background left at a scale near zero would open but stay invisible, so it is set back to
    // full size first.
    if (Collapsed(background->sceneObject().localScale())) background->sceneObject().SetLocalScale({1, 1, 1});
    background->SetGameplayCamera(camera);
    background->Open();
    _onlineMatch3BackgroundActive = true;
}

void OnlineRouter::HideOnlineMatch3GameplayBackground() {
    // Closes the background only if this router opened it, so a call outside an online game does
    // not take it away from an offline level.
    if (!_onlineMatch3BackgroundActive) return;
    _onlineMatch3BackgroundActive = false;
    if (auto* background = _hub.UiBackground.Get()) background->Close();
}

void OnlineRouter::PrepareAfterOnlineSessionForOfflinePlay() {
    // Unlike the hide call above, this closes the background whatever the flag says. The flag is
    // cleared so that the next online board opens the background again and does not just exchange
    // its camera.
    _onlineMatch3BackgroundActive = false;
    if (auto* background = _hub.UiBackground.Get()) background->Close();
}

// ---- leaderboard and profiles ----

void OnlineRouter::LeaderBoardMenu_Opened() {
    OpenLeaderBoard();
}

void OnlineRouter::OpenLeaderBoard() {
    // Offline, nothing happens at all: no window, no raycast signal and no stack entry. This form
    // leaves the backdrop alone, while OpenLeaderBoardMenu also brings it in.
    if (!IsOnline()) return;
    if (_hub._profile)
        if (auto* settings = _hub.SettingMenu.Get()) settings->RefreshPlayerDisplayName(_hub._profile);
    auto* board = _hub.LeaderBoardMenu.Get();
    if (!board) return;
    board->Init();
    board->Open();
    _hub.RayCastChanged.Raise(true);
    _hub.PushTopMostWindow(*board);
}

void OnlineRouter::OpenLeaderBoardMenu() {
    auto* board = _hub.LeaderBoardMenu.Get();
    if (!IsOnline() || !board) return;
    board->Init();
    board->Open();
    _hub.RayCastChanged.Raise(true);
    _hub.PushTopMostWindow(*board);
    _hub.OpenDarkBg(0);
}

bool OnlineRouter::IsProfileMenuBlockingLeaderBoard() const {
    auto* board = _hub.LeaderBoardMenu.Get();
    return board && board->IsOverlayBlocked();
}

void OnlineRouter::BlockLeaderBoardUnderProfile(bool blocked) {
    auto* board = _hub.LeaderBoardMenu.Get();
    // A hidden board is not marked, so a profile opened from the home screen leaves no block
    // behind.
    if (board && board->sceneObject().activeInHierarchy()) board->SetOverlayBlocked(blocked);
}

// The home screen, or the pause window during a level, once a server window has closed.
void OnlineRouter::LeaderBoardMenu_Closed() {
    // While a profile lies over the board, the profile is the top of the window stack. A pop now
    // would take off the wrong window, so the close is ignored until the profile has gone.
    if (IsProfileMenuBlockingLeaderBoard()) return;
    _hub.PopTopMostWindow();
    if (_hub._isMatch3Open)
        _hub.Router<LevelRouter>().OpenPauseMenu();
    else
        _hub.Router<MetaRouter>().HomeReturn();
}

void OnlineRouter::LeaderBoardMenu_RowClicked(const Server::LeaderboardEntry& entry) {
    // A row without a usable user id can't be opened. An id of only blanks and tabs counts as
    // empty, because find_first_not_of then finds nothing and returns npos.
    if (entry.UserId.empty() || entry.UserId.find_first_not_of(" \t\r\n") == std::string::npos) return;
    // Stays empty without a session, and then even the player's own row opens as a public profile.
    std::string sessionUser;
    if (auto* hub = Quillmoor::Nakama::NakamaController::Instance())
        if (hub->Session()) sessionUser = hub->Session()->UserId();
    auto* mine = _hub.MyProfileMenu.Get();
    if (!sessionUser.empty() && sessionUser == entry.UserId && mine) {
        mine->Init();
        mine->RefreshFromProfile(_hub._profile);
        mine->Open();
        _hub.RayCastChanged.Raise(true);
        _hub.PushTopMostWindow(*mine);
        // The board stays open under the profile, so it is blocked until MyProfileMenu_Closed
        // lifts the block.
        BlockLeaderBoardUnderProfile(true);
        return;
    }
    OpenPublicProfile(entry.UserId, entry);
}

void OnlineRouter::MyProfileMenu_Opened() {
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
    OpenMyProfileMenu();
    _hub.OpenDarkBg(0);
}

void OnlineRouter::OpenMyProfileMenu() {
    auto* mine = _hub.MyProfileMenu.Get();
    if (!IsOnline() || !mine) return;
    mine->Init();
    mine->RefreshFromProfile(_hub._profile);
    mine->Open();
    _hub.RayCastChanged.Raise(true);
    _hub.PushTopMostWindow(*mine);
    _hub.OpenDarkBg(0);
}

void OnlineRouter::OpenPublicProfile(const std::string& userId,
                                      const Server::LeaderboardEntry& fallbackEntry) {
    auto* other = _hub.PublicProfileMenu.Get();
    if (!IsOnline() || !other) return;
    other->Init();
    // The clicked row goes along with the id, so the window has that entry's data to fall back on.
    other->ShowPlayer(userId, fallbackEntry);
    other->Open();
    _hub.RayCastChanged.Raise(true);
    _hub.PushTopMostWindow(*other);
    BlockLeaderBoardUnderProfile(true);
    _hub.OpenDarkBg(0);
}

void OnlineRouter::MyProfileMenu_Closed() {
    // The block is lifted first, because LeaderBoardMenu_Closed ignores its close button for as
    // long as it is set.
    BlockLeaderBoardUnderProfile(false);
    _hub.PopTopMostWindow();
    // A profile opened from a leaderboard row returns to the board, which is still on screen and
    // keeps its own stack entry. Only a profile opened without it goes on to the pause window or
    // the home screen.
    if (auto* board = _hub.LeaderBoardMenu.Get(); board && board->sceneObject().activeInHierarchy()) return;
    if (_hub._isMatch3Open)
        _hub.Router<LevelRouter>().OpenPauseMenu();
    else
        _hub.Router<MetaRouter>().HomeReturn();
}

void OnlineRouter::PublicProfileMenu_Closed() {
    // Both profile windows lie on the same stack and block the board in the same way, so one
    // closing path serves both.
    MyProfileMenu_Closed();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
