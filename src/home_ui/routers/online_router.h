#pragma once
// OnlineRouter: the hub's routing of the windows that need the game server: the online mode and
// its return to the home screen (through the overlay host, home_ui/standin_online_overlay_host.h, and the
// online level's parts, home_ui/standin_online_match3.h), the online board as gameplay
// background, the leaderboard and the two profile windows.

#include <string>

#include "home_ui/game_ui_manager.h"
#include "home_ui/standin_online_overlay_host.h"
#include "home_ui/routers/hub_router.h"
#include "platform/tasks/task.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class OnlineRouter : public HubRouter {
public:
    using OnlineMenuWindow = Match3::View::Drawn::OnlineMatch3Menu;

    using HubRouter::HubRouter;
    void Wire() override;
    void Unwire() override;

    // Online: the connectivity service exists and reports Online.
    static bool IsOnline();

    // ---- online mode ----
    bool TryOpenOnlineMatch3Ui(Platform::Component* controller);
    void CloseOnlineMatch3Ui();
    void ShowOnlineMatch3GameplayBackground(Platform::Camera* camera);
    void HideOnlineMatch3GameplayBackground();
    void PrepareAfterOnlineSessionForOfflinePlay();
    bool isOnlineMatch3BackgroundActive() const { return _onlineMatch3BackgroundActive; }
    void SetOnlineMatch3BackgroundActive(bool active) { _onlineMatch3BackgroundActive = active; }

    // ---- leaderboard and profiles ----
    void OpenLeaderBoard();
    void OpenLeaderBoardMenu();
    void OpenMyProfileMenu();
    void OpenPublicProfile(const std::string& userId, const Server::LeaderboardEntry& fallbackEntry);
    void BlockLeaderBoardUnderProfile(bool blocked);
    bool IsProfileMenuBlockingLeaderBoard() const;
    void MyProfileSaveFailed(const std::string& message);
    void MyProfileSaveSucceeded(Profile::PlayerProfileV3* profile);

    // ---- handlers ----
    void SceneUiController_OnlineMultiplayerBtnPressed();
    void OnOnlineMatch3OverlayClosed();
    void LeaderBoardMenu_Opened();
    void LeaderBoardMenu_Closed();
    void LeaderBoardMenu_RowClicked(const Server::LeaderboardEntry& entry);
    void MyProfileMenu_Opened();
    void MyProfileMenu_Closed();
    void PublicProfileMenu_Closed();

private:
    static Platform::Task<void> EnterOnlineModeAsync(Platform::Ref<GameUiManager> self);

    bool _onlineMatch3BackgroundActive = false;
    Platform::Ref<OnlineMatch3OverlayHost> _onlineMatch3OverlayHost;
    Platform::ScopedConnection _overlayClosed;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
