// The online button of a home screen connected to the in-memory game server (the game's own
// server modules loaded) opens the overlay on the lobby; the lobby's back button closes it.

#include "home_ui/online_fixture.h"
#include "home_ui/online_match3_navigation_helper.h"
#include "home_ui/standin_online_match3.h"
#include "home_ui/standin_online_overlay_host.h"
#include "online/online_match3_controller.h"
#include "online/root/online_match3_root.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/overlay/online_match3_overlay.h"
#include "online_ui/overlay/online_match3_ui_root.h"

namespace Quillmoor::HomeUiTests {
namespace {

using OnlineUi::OnlineMatch3UiController;

class OnlineOverlayHomeTest : public OnlineHubFixture {
protected:
    // The extension builds the UI tree into an online root that is created later, so it has to be
    // set before the button is pressed. The subscription counts close events in overlayClosed,
    // which the tests compare with exact numbers.
    void SetUp() override {
        OnlineHubFixture::SetUp();
        OnlineUi::OnlineMatch3OverlayEntry::Install();
        Online::OnlineMatch3Root::Extension() = [](SceneObject& r) { OnlineUi::OnlineMatch3UiRoot::Build(r); };
        closed = OnlineMatch3OverlayHost::OverlayClosed().Subscribe([this] { ++overlayClosed; });
    }
    // The handler captures this, so it is disconnected before the base fixture is torn down; a
    // close raised during that teardown no longer changes the counter.
    void TearDown() override {
        closed.Disconnect();
        OnlineHubFixture::TearDown();
    }
    // Calls the button's handler on the router directly, with no press on a widget, then runs 20
    // frames so that the asynchronous opening can finish before the test looks.
    void PressOnline(GameUiManager& hub) {
        hub.Router<OnlineRouter>().SceneUiController_OnlineMultiplayerBtnPressed();
        Frames(20);
    }
    int overlayClosed = 0, matches = 0;
    Platform::ScopedConnection closed;
};

TEST_F(OnlineOverlayHomeTest, TheOnlineButtonOpensTheLobbyAndItsBackButtonClosesIt) {
    Connect();
    GameUiManager& hub = MakeHub();
    PressOnline(hub);
    ASSERT_TRUE(OnlineMatch3OverlayHost::IsOpen());
    auto* host = OnlineMatch3OverlayHost::Instance();
    // The cast also proves the concrete type of the session behind the host. The screens found
    // through the shell must be bound to this very object, not to another session.
    auto* session = dynamic_cast<Online::OnlineMatch3Controller*>(host->Controller());
    ASSERT_NE(session, nullptr);
    auto* shell = hub.OnlineMatch3Menu.Get();
    ASSERT_TRUE(Showing(shell));
    auto* screens = dynamic_cast<OnlineMatch3UiController*>(shell->Ui());
    ASSERT_NE(screens, nullptr);
    EXPECT_EQ(screens->Controller(), session);
    EXPECT_TRUE(screens->lobbyPanel->activeInHierarchy());
    EXPECT_FALSE(Showing(hub.SceneUiController.Get()));
    // The root's own screens stay asleep while the shell shows the online screens.
    auto* embedded = host->instance()->GetComponentInChildren<OnlineMatch3UiController>(true);
    // The search above includes inactive objects, because the embedded copy is expected to exist
    // and to be switched off.
    ASSERT_NE(embedded, nullptr);
    EXPECT_FALSE(embedded->sceneObject().activeSelf());

    screens->lobbyBackButton->Press();
    Frames(20);
    EXPECT_FALSE(OnlineMatch3OverlayHost::IsOpen());
    EXPECT_EQ(overlayClosed, 1);
    EXPECT_FALSE(Showing(shell));
    EXPECT_TRUE(Showing(hub.SceneUiController.Get()));
}

TEST_F(OnlineOverlayHomeTest, TheShellsChromeHidesDuringPlayAndComesBackAfterAMatchAnErrorAndACancel) {
    Connect();
    GameUiManager& hub = MakeHub();
    PressOnline(hub);
    ASSERT_TRUE(OnlineMatch3OverlayHost::IsOpen());
    auto* shell = hub.OnlineMatch3Menu.Get();
    auto* screens = dynamic_cast<OnlineMatch3UiController*>(shell->Ui());
    ASSERT_NE(screens, nullptr);
    auto* chrome = shell->_menuChromeRoot.Get();
    ASSERT_NE(chrome, nullptr);
    auto& state = screens->Controller()->State();
    // Each call makes a fresh match id, m1 and then m2, so the second run is a new match and not a
    // continuation of the first. It writes the state directly and leaves the screens ten frames to
    // follow.
    auto play = [&] {
        state.MatchId = "m" + std::to_string(++matches);
        state.GamePhase = "playing";
        state.UiPhase = Online::OnlineMatch3UiPhase::Countdown;
        Frames(10);
        EXPECT_FALSE(chrome->activeSelf());
    };
    play();
    state.UiPhase = Online::OnlineMatch3UiPhase::MatchEnd;
    state.GamePhase = "finished";
    Frames(2);
    EXPECT_TRUE(chrome->activeSelf());  // after a match

    play();
    state.GamePhase = "waiting";
    screens->ShowError("Socket closed");
    Frames(2);
    EXPECT_TRUE(chrome->activeSelf());  // after an error

    screens->errorBackButton->Press();
    Frames(20);
    screens->twoPlayersButton->Press();
    // The run's server checks come first; the search screen then shows its cancel button.
    for (int i = 0; i < 200 && screens->visiblePhase() != Online::OnlineMatch3UiPhase::Matchmaking; ++i) Frames(1);
    // The loop above gives up after 200 frames, so a search that does not show its screen fails
    // here instead of hanging the test.
    ASSERT_EQ(screens->visiblePhase(), Online::OnlineMatch3UiPhase::Matchmaking);
    screens->cancelMatchmakingButton->Press();
    Frames(20);
    EXPECT_EQ(screens->visiblePhase(), Online::OnlineMatch3UiPhase::Lobby);
    EXPECT_TRUE(chrome->activeSelf());  // after a cancelled search
}

TEST_F(OnlineOverlayHomeTest, AnOfflineLevelClosesTheOverlayFirstOrWithoutAHostOnlyLeavesThePresentation) {
    Connect();
    GameUiManager& hub = MakeHub();
    PressOnline(hub);
    ASSERT_TRUE(OnlineMatch3OverlayHost::IsOpen());
    bool started = false;
    // With a host present, the overlay is closed as part of the call, so the callback is checked
    // after ten frames. Without a host, further down, it must have run when the call returns.
    OnlineMatch3NavigationHelper::AbandonSessionForOfflinePlayAsync(hub, [&] { started = true; });
    Frames(10);
    EXPECT_TRUE(started);
    EXPECT_FALSE(OnlineMatch3OverlayHost::IsOpen());
    EXPECT_EQ(overlayClosed, 1);

    // DestroyImmediate removes the host at once, so the next call finds no instance and takes the
    // path without an overlay.
    Platform::DestroyImmediate(OnlineMatch3OverlayHost::Instance()->sceneObject());
    ASSERT_EQ(OnlineMatch3OverlayHost::Instance(), nullptr);
    // The exit count is compared with its value from before the call, so exits from the first half
    // do not matter.
    const int exits = OnlineMatch3PresentationExit::ExitCount();
    started = false;
    OnlineMatch3NavigationHelper::AbandonSessionForOfflinePlayAsync(hub, [&] { started = true; });
    EXPECT_TRUE(started);
    EXPECT_EQ(OnlineMatch3PresentationExit::ExitCount(), exits + 1);
    EXPECT_EQ(overlayClosed, 1);
}

TEST_F(OnlineOverlayHomeTest, OfflineTheEntryConnectsNothingAndTheHomeScreenStays) {
    MakeNakama();
    // The controller exists but is offline, and Connect is not called. Zero requests at the server
    // show that the press is turned away before any network traffic.
    GoOffline();
    GameUiManager& hub = MakeHub();
    PressOnline(hub);
    EXPECT_FALSE(OnlineMatch3OverlayHost::IsOpen());
    EXPECT_FALSE(nakama->IsConnected());
    EXPECT_EQ(server.Requests().size(), 0u);
    EXPECT_TRUE(Showing(hub.SceneUiController.Get()));
    EXPECT_FALSE(Showing(hub.OnlineMatch3Menu.Get()));
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
