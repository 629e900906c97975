// The hub's routing of the server-backed windows: the offline gates, one's own row over the
// blocked leaderboard, returns to the pause window during a level, the online shell and a failed
// online entry, and the chat hub while the online window is up.
#include "core/audio/audio_module.h"
#include "core/di/context.h"
#include "core/di/implicit_module_factory.h"
#include "home_ui/standin_online_match3.h"
#include "home_ui/routers/chat_router.h"
#include "home_ui/routers/online_router.h"
#include "online_fixture.h"
#include "platform/audio/audio_backend.h"
#include "support/reset_statics.h"

namespace Quillmoor::HomeUiTests {
namespace {

// Adds a hub with a profile, and optionally a chat window, to the online fixture. Tests drive it
// by raising the icon layer's events directly, so an event can be sent even while the layer is
// closed, and then check which windows show and how many are open.
class OnlineRoutingTest : public OnlineHubFixture {
protected:
    void SetUp() override {
        OnlineHubFixture::SetUp();
        // The exit count is static; clearing it here makes the count a test reads its own.
        OnlineMatch3PresentationExit::ResetForTests();
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        OnlineHubFixture::TearDown();
        Platform::AudioSystem::ResetForTests();  // after the scenes and their audio sources are gone
    }
    // Builds the hub without connecting: a test that needs the server calls Connect afterwards,
    // and one that leaves it out runs offline. The result is also kept in `hub`, which Icons()
    // dereferences, so this has to come first.
    GameUiManager& Hub(bool withChatHub = false) {
        GameUiManager& h = Build();
        if (withChatHub) {
            SceneObject& o = h.sceneObject().CreateChild("ChatHubWindow");
            Platform::UI::EnsureRectTransform(o).Stretch();
            auto& window = o.AddComponent<ChatHubWindow>();
            o.SetActive(false);
            // Added before Init, so that the chat window is already in the list when the hub sets
            // itself up. It was made inactive above and so starts closed.
            h.modalWindows.emplace_back(&window);
        }
        h.Init();
        profile = MakeProfile();
        // The hub gets a raw pointer; the `profile` member keeps the object alive.
        h.SetProfile(profile.get());
        hub = &h;
        return h;
    }
    SceneUiController& Icons() { return *hub->SceneUiController; }

    GameUiManager* hub = nullptr;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
};

TEST_F(OnlineRoutingTest, OfflineTheServerOpenersDoNothing) {
    // No Connect follows, so the player is offline. The chat window is included so that its opener
    // has something it could open.
    Hub(true);
    const std::size_t stack = hub->openWindowCount();
    Icons().LeaderBoardBtnPressed.Raise();
    Icons().ProfileBtnPressed.Raise();
    Icons().ChatBtnPressed.Raise();
    // A public profile has a row's player as its subject, so the router is asked directly here
    // with an empty entry.
    hub->Router<OnlineRouter>().OpenPublicProfile("someone", Server::LeaderboardEntry());
    Settle();
    EXPECT_FALSE(Showing(hub->LeaderBoardMenu.Get()));
    EXPECT_FALSE(Showing(hub->MyProfileMenu.Get()));
    EXPECT_FALSE(Showing(hub->PublicProfileMenu.Get()));
    EXPECT_FALSE(Showing(hub->Router<ChatRouter>().ChatHubWindow.Get()));
    // An unchanged count also rules out a window that was pushed on the stack without showing.
    EXPECT_EQ(hub->openWindowCount(), stack);
    // The settings still work.
    Icons().SettingBtnPressed.Raise();
    EXPECT_TRUE(Showing(hub->SettingMenu.Get()));
}

TEST_F(OnlineRoutingTest, OwnRowOpensMyProfileOverTheBlockedLeaderboard) {
    Hub();
    const std::string me = Connect();
    SeedBoard("global_leaderboard", 3);
    // The seeded scores are 99000, 98000 and 97000, so 98000 + 500 puts the player second. The
    // first row stays with seeded player 1, which the public-profile part below relies on.
    Record("global_leaderboard", me, "me_user", ScoreOfRank(2) + 500);
    Icons().LeaderBoardBtnPressed.Raise();
    Settle();
    LeaderBoardMenu& board = *hub->LeaderBoardMenu;
    ASSERT_TRUE(Showing(&board));
    // Three seeded players and oneself; stopping here also protects the row access further down.
    ASSERT_EQ(board.Rows().size(), 4u);
    Server::LeaderboardEntry own;
    for (auto& row : board.Rows())
        if (row->playerName->text() == "me_user") row->GetComponent<Platform::UI::Button>()->onClick.Raise();
    EXPECT_TRUE(Showing(hub->MyProfileMenu.Get()));
    EXPECT_TRUE(board.IsOverlayBlocked());
    EXPECT_FALSE(Showing(hub->PublicProfileMenu.Get()));
    const std::size_t stack = hub->openWindowCount();
    // While the profile lies over it, the board ignores its own close button and the stack keeps
    // its size.
    board.OnCloseBtnClicked();
    EXPECT_TRUE(Showing(&board));
    EXPECT_EQ(hub->openWindowCount(), stack);

    hub->MyProfileMenu->OnCloseBtnClicked();
    // Closing the overlay hands control back to the board, not to the home screen, so the icon
    // layer has to stay hidden.
    EXPECT_FALSE(board.IsOverlayBlocked());
    EXPECT_TRUE(Showing(&board));
    EXPECT_FALSE(Showing(hub->SceneUiController.Get()));

    // Another player's row opens the public profile, blocking the board the same way.
    board.Rows()[0]->GetComponent<Platform::UI::Button>()->onClick.Raise();
    Settle();
    EXPECT_TRUE(Showing(hub->PublicProfileMenu.Get()));
    // The window has to ask for the owner of the clicked row, not for the player who is logged in.
    EXPECT_EQ(hub->PublicProfileMenu->PendingUserId(), Uuid("p", 1));
    EXPECT_TRUE(board.IsOverlayBlocked());
    hub->PublicProfileMenu->OnCloseBtnClicked();
    EXPECT_FALSE(board.IsOverlayBlocked());
    // Closing the board gives the home screen back.
    board.OnCloseBtnClicked();
    EXPECT_FALSE(Showing(&board));
    EXPECT_TRUE(Showing(hub->SceneUiController.Get()));
    EXPECT_TRUE(Showing(hub->HomeEditorCanvas.Get()));
}

TEST_F(OnlineRoutingTest, ClosedDuringALevelTheServerWindowsReopenThePauseWindow) {
    Hub();
    Connect();
    // With this flag set, closing one of the windows below leads back to the pause window instead
    // of the icon layer.
    hub->SetMatch3Open(true);
    struct Row {
        const char* name;
        // Each row pairs the icon event that opens a window with the close button of that same
        // window.
        std::function<void()> open, close;
    };
    const std::vector<Row> rows{
        {"settings", [&] { Icons().SettingBtnPressed.Raise(); },
         [&] { hub->SettingMenu->OnCloseBtnClicked(); }},
        {"profile", [&] { Icons().ProfileBtnPressed.Raise(); },
         [&] { hub->MyProfileMenu->OnCloseBtnClicked(); }},
        {"leaderboard", [&] { Icons().LeaderBoardBtnPressed.Raise(); },
         [&] { hub->LeaderBoardMenu->OnCloseBtnClicked(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Closed before every row, so that finding it open afterwards is the result of the row's
        // close and not left over.
        hub->PauseMenu->Close();
        row.open();
        Settle();
        row.close();
        EXPECT_TRUE(Showing(hub->PauseMenu.Get()));
        EXPECT_EQ(hub->TopMostWindow(), hub->PauseMenu.Get());
        EXPECT_FALSE(Showing(hub->SceneUiController.Get()));
        // Takes the pause window off the stack again, so the next row does not start on top of it.
        hub->PopTopMostWindow();
    }
}

TEST_F(OnlineRoutingTest, AFailedOnlineEntryGivesTheHomeScreenBack) {
    Hub();
    // The layer is closed by hand first; otherwise its showing at the end would prove nothing
    // about the failed entry. Without a Connect the entry cannot succeed.
    Icons().Close();
    Icons().OnlineMultiplayerBtnPressed.Raise();
    Settle();
    EXPECT_TRUE(Showing(hub->SceneUiController.Get()));
    EXPECT_TRUE(Showing(hub->HomeEditorCanvas.Get()));
    // The failure has to leave through the presentation exit exactly once, and the online flag
    // must not stay set.
    EXPECT_EQ(OnlineMatch3PresentationExit::ExitCount(), 1);
    EXPECT_FALSE(hub->isOnlineMatch3UiActive());
}

TEST_F(OnlineRoutingTest, TheOnlineShellOpensForAControllerAndLogsAMissingOne) {
    Hub();
    // A null controller is refused before a shell opens.
    EXPECT_FALSE(hub->Router<OnlineRouter>().TryOpenOnlineMatch3Ui(nullptr));
    SceneObject& match = MakeObject("OnlineMatch3Root");
    // A plain component is enough as the controller: the test checks only that the shell holds
    // this very pointer.
    auto& controller = match.AddComponent<Platform::Component>();
    ASSERT_TRUE(hub->Router<OnlineRouter>().TryOpenOnlineMatch3Ui(&controller));
    auto* shell = hub->OnlineMatch3Menu.Get();
    EXPECT_TRUE(Showing(shell));
    EXPECT_EQ(hub->TopMostWindow(), shell);
    EXPECT_TRUE(hub->isOnlineMatch3UiActive());
    EXPECT_FALSE(Showing(hub->SceneUiController.Get()));
    auto* onlineIcon = Icons()._onlineMultiplayerBtn.Get();
    // Both a layer without the icon and one with the icon switched off are accepted.
    EXPECT_TRUE(!onlineIcon || !onlineIcon->sceneObject().activeSelf());
    ASSERT_NE(shell->Ui(), nullptr);
    EXPECT_EQ(shell->Ui()->matchController(), &controller);
    // The icon layer cannot come back while it is up.
    hub->OpenSceneUiController();
    EXPECT_FALSE(Showing(hub->SceneUiController.Get()));
    // The overlay's closed event, raised here by hand, takes the shell down and brings the icon
    // layer back.
    OnlineMatch3OverlayHost::OverlayClosed().Raise();
    EXPECT_FALSE(Showing(shell));
    EXPECT_TRUE(Showing(hub->SceneUiController.Get()));

    // A shell without its controller still opens, with the error logged.
    Platform::DestroyImmediate(shell->Ui()->sceneObject());
    // Cleared so that the exact comparison below holds the messages of this second opening alone.
    errors.clear();
    ASSERT_TRUE(hub->Router<OnlineRouter>().TryOpenOnlineMatch3Ui(&controller));
    EXPECT_TRUE(Showing(shell));
    EXPECT_EQ(
        errors,
        (std::vector<std::string>{"[OnlineMatch3] OnlineMatch3Menu has no OnlineMatch3UiController child."}));
}

TEST_F(OnlineRoutingTest, TheOnlineShellPlaysItsClipHalfASecondAfterOpening) {
    // The recording backend is chosen before the audio module loads and before the hub is built,
    // so that cues from both end up in it.
    Platform::AudioSystem::ResetForTests();
    ASSERT_TRUE(Platform::AudioSystem::Instance().Use("recording"));
    auto* rec = Platform::AudioSystem::Instance().BackendAs<Platform::RecordingAudioBackend>();
    Core::DI::Context audio(std::make_shared<Core::DI::ImplicitModuleFactory>(nullptr, true));
    audio.Register<Core::Modules::Audio::AudioModule>()->Load({});
    Hub();
    SceneObject& match = MakeObject("OnlineMatch3Root");
    auto& controller = match.AddComponent<Platform::Component>();
    // Forgets cues from building the hub; a clip found below was played after the shell was asked
    // to open.
    rec->ClearCues();
    auto played = [&] {
        for (const auto& cue : rec->cues())
            if (cue.clip == "Match3StartMenu") return true;
        return false;
    };
    ASSERT_TRUE(hub->Router<OnlineRouter>().TryOpenOnlineMatch3Ui(&controller));
    // At 0.1 s a frame, four frames stop short of the half second and two more reach 0.6 s, just
    // past it.
    RunFrames(4);  // 0.4 s
    EXPECT_FALSE(played());
    RunFrames(2);
    EXPECT_TRUE(played());
}

TEST_F(OnlineRoutingTest, ClosingTheChatHubWhileTheOnlineWindowIsUpChangesNothing) {
    Hub(true);
    Connect();
    ChatHubWindow& chat = *hub->Router<ChatRouter>().ChatHubWindow;
    Icons().ChatBtnPressed.Raise();
    EXPECT_TRUE(Showing(&chat));
    EXPECT_EQ(chat.chatService(), &hub->Router<ChatRouter>().chatService());
    EXPECT_EQ(hub->TopMostWindow(), &chat);
    // The dark background must not catch pointer input while the chat is open.
    EXPECT_FALSE(hub->_darkBackground[0]->raycastTarget);

    // Only the flag is set, no shell is opened, so the test isolates what the flag does to the
    // chat's close.
    hub->SetOnlineMatch3UiActive(true);
    Icons().Close();
    // Taken while the chat is still open and the icon layer already closed.
    const std::size_t stack = hub->openWindowCount();
    chat.Close();
    EXPECT_EQ(hub->openWindowCount(), stack);
    EXPECT_FALSE(Showing(hub->SceneUiController.Get()));

    hub->SetOnlineMatch3UiActive(false);
    // The same close with the flag off restores the home screen, which shows that the flag made
    // the difference above.
    chat.Open();
    chat.Close();
    EXPECT_TRUE(Showing(hub->SceneUiController.Get()));
    EXPECT_TRUE(Showing(hub->HomeEditorCanvas.Get()));
}

TEST_F(OnlineRoutingTest, ASavedEditGoesThroughThePaidEditIntoTheProfileAndTheAccount) {
    Hub();
    const std::string me = Connect();
    Icons().ProfileBtnPressed.Raise();
    Settle();
    MyProfileMenu& mine = *hub->MyProfileMenu;
    ASSERT_TRUE(Showing(&mine));
    // The surrounding spaces are there to be trimmed: profile, account and reopened field must all
    // read "New Name".
    mine.displayNameInput->SetTextWithoutNotify("  New Name ");
    mine.ageInput->SetTextWithoutNotify("27");
    // The fields were filled without notification, so the save has to read their present text.
    mine.saveBtn->onClick.Raise();
    Settle();
    // "Saved", then the window reads the saved profile again.
    EXPECT_FALSE(mine.IsSaving());
    EXPECT_FALSE(mine.retryBtn->sceneObject().activeSelf());
    EXPECT_EQ(*(*profile->StringVariables)["PlayerDisplayName"], "New Name");
    EXPECT_EQ((*profile->IntVariables)["PlayerAge"], 27);
    // The account is read from the server's own data, which shows that the edit got there and did
    // not merely change the local profile.
    const auto account = server.Core().Data().FindAccount(me);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->displayName, "New Name");
    EXPECT_EQ(mine.displayNameInput->text(), "New Name");

    // A refused edit shows the server's message and changes nothing.
    server.SetRpc("profile_apply_edit", [](const GlimmarkServer::RpcContext&, const std::string&) {
        return std::string(
            R"({"success":false,"errorCode":"PROFILE_CHANGE_FAILED","error":"The profile could not be written."})");
    });
    // The replaced server call now refuses, so this name may remain in the input but must not
    // reach the profile.
    mine.displayNameInput->SetTextWithoutNotify("Other");
    mine.saveBtn->onClick.Raise();
    Settle();
    // The wording is left open: the text has to be there and must not claim success.
    EXPECT_FALSE(mine.statusText->text().empty());
    EXPECT_NE(mine.statusText->text(), "Saved");
    EXPECT_EQ(*(*profile->StringVariables)["PlayerDisplayName"], "New Name");
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
