// The own-profile and public-profile windows: local values and the three bounded server reads,
// the edit's validation and the owner's answers, the overlay, the friendship button for each
// state, the texts of a profile and its fallback entry, and superseded loads.
#include <map>

#include "home_ui/routers/chat_router.h"
#include "online_fixture.h"
#include "profile/game_state.h"

namespace Quillmoor::HomeUiTests {
namespace {

using Server::LeaderboardEntry;
using Server::PlayerProfileEditData;

// A chat service whose tasks are already complete when returned, so a test drives the public
// profile window by changing the public fields between presses and reading back the recorded
// calls. The lookup can fail by exception, while sending and accepting both return the shared
// answer.
class ScriptedChat : public IChatApplicationService {
public:
    bool available = true;
    // A user without an entry is reported as nullopt, which means no relationship and is distinct
    // from each ChatFriendState value.
    std::map<std::string, ChatFriendState> states;
    bool failLookup = false;
    ChatServiceResult answer = ChatServiceResult::Ok();
    std::vector<std::string> sent, accepted;

    bool IsAvailable() const override { return available; }
    int HubBadgeCount() const override { return 0; }
    void Dispose() override {}
    Platform::Task<std::optional<ChatFriendState>> GetFriendRelationshipAsync(std::string userId) override {
        // The failure travels inside the returned task instead of being thrown by the call, so the
        // window meets it where it takes the task's result.
        if (failLookup)
            return Platform::Task<std::optional<ChatFriendState>>::FromException(
                std::make_exception_ptr(std::runtime_error("socket closed")));
        auto it = states.find(userId);
        return Platform::Task<std::optional<ChatFriendState>>::FromResult(
            it == states.end() ? std::nullopt : std::optional<ChatFriendState>(it->second));
    }
    Platform::Task<ChatServiceResult> SendFriendRequestAsync(std::string userId) override {
        // The call is recorded whatever the answer is, so a refused request can still be checked
        // in the list.
        sent.push_back(userId);
        return Platform::Task<ChatServiceResult>::FromResult(answer);
    }
    Platform::Task<ChatServiceResult> AcceptFriendRequestAsync(std::string userId) override {
        accepted.push_back(userId);
        return Platform::Task<ChatServiceResult>::FromResult(answer);
    }
};

// Builds one hub with a filled local profile and scripted chat for each test. The window pointers
// come from the hub; `mine` may be pointed at another window, and the helpers then follow it.
class ProfileWindowsTest : public OnlineHubFixture {
protected:
    void SetUp() override {
        OnlineHubFixture::SetUp();
        hub = &MakeHub();
        // The texts are stored with spaces around them on purpose: the window is expected to show
        // them trimmed, for example "  Local Name " as "Local Name".
        profile = MakeProfile();
        (*profile->StringVariables)["PlayerDisplayName"] = std::string("  Local Name ");
        (*profile->StringVariables)["InstagramPageName"] = std::string(" insta.me ");
        (*profile->IntVariables)["PlayerAge"] = 33;
        profile->State->LastMatch3LevelWon = 12;
        hub->SetProfile(profile.get());
        mine = hub->MyProfileMenu.Get();
        other = hub->PublicProfileMenu.Get();
        auto owned = std::make_unique<ScriptedChat>();
        // The raw pointer has to be taken before the move, because the router owns the service
        // afterwards. It is valid only as long as the router keeps that service.
        chat = owned.get();
        hub->Router<ChatRouter>().UseChatService(std::move(owned));
    }
    // Fills the window before opening it and runs no frames, so each test decides how far the
    // server reads get before it looks.
    void OpenMine() {
        mine->Init();
        mine->RefreshFromProfile(profile.get());
        mine->Open();
    }
    bool Loading() const { return mine->loadingPanel->activeSelf(); }
    std::string Label() const { return other->addFriendBtnLabel->text(); }
    bool FriendButtonOn() const { return other->addFriendBtn->interactable(); }
    // Runs the load to its end, so expectations after this call see the final profile and
    // friendship state and not a loading one. Tests about overlapping loads make the calls
    // themselves.
    void ShowOther(const std::string& id, std::optional<LeaderboardEntry> entry = std::nullopt) {
        other->Init();
        other->ShowPlayer(id, std::move(entry));
        other->Open();
        Settle();
    }

    GameUiManager* hub = nullptr;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
    MyProfileMenu* mine = nullptr;
    PublicProfileMenu* other = nullptr;
    ScriptedChat* chat = nullptr;
};

TEST_F(ProfileWindowsTest, LocalValuesFirstThenTheServersNameAndScore) {
    const std::string me = Connect();
    GlimmarkServer::Store::AccountUpdate update;
    update.displayName = "Server Name";
    server.Core().Data().UpdateAccount(me, update);
    Record("global_leaderboard", me, "me", 4242);
    OpenMine();
    // A single step is enough for the local values but leaves the server's answers outstanding.
    // Settling here instead would hide whether the local values are shown first.
    Step();
    EXPECT_EQ(mine->displayNameInput->text(), "Local Name");
    EXPECT_EQ(mine->instagramInput->text(), "insta.me");
    EXPECT_EQ(mine->ageInput->text(), "33");
    EXPECT_EQ(mine->levelText->text(), "12");
    EXPECT_EQ(mine->groupsText->text(), "No groups");
    Settle();
    EXPECT_FALSE(Loading());
    EXPECT_EQ(mine->displayNameInput->text(), "Server Name");
    // The record of 4242 is shown with a thousands separator, which also tells it apart from a
    // plain copy of the number.
    EXPECT_EQ(mine->scoreText->text(), "4,242");
    EXPECT_EQ(mine->userIdText->text(), nakama->Session()->Username());
    EXPECT_FALSE(mine->retryBtn->sceneObject().activeSelf());

    // A blank server name leaves the input as it is.
    update.displayName = "";
    server.Core().Data().UpdateAccount(me, update);
    // The window is still open, so a refresh alone puts the local name back and repeats the reads.
    // Had the blank server name been applied, the input would end up empty.
    mine->RefreshFromProfile(profile.get());
    Settle();
    EXPECT_EQ(mine->displayNameInput->text(), "Local Name");
}

// Holds only the score read and uses the arrival of the name to see when the next read starts.
// With parallel reads the server's name would already be there at 7.5 seconds.
TEST_F(ProfileWindowsTest, EachServerReadIsGivenEightSecondsOneAfterAnother) {
    const std::string me = Connect();
    GlimmarkServer::Store::AccountUpdate update;
    update.displayName = "Server Name";
    server.Core().Data().UpdateAccount(me, update);
    Record("global_leaderboard", me, "me", 4242);
    server.HoldRequests("GET", "/v2/leaderboard/global_leaderboard/owner/" + me);
    OpenMine();
    Frames(75);  // 7.5 s: the score read still waits, the name read is not asked yet
    EXPECT_EQ(server.HeldCount(), 1u);
    EXPECT_EQ(mine->displayNameInput->text(), "Local Name");
    // A frame is a tenth of a second here, so 75 + 10 frames make 8.5 seconds, just past the limit
    // of eight. The score read is given up and the name read gets its turn.
    Frames(10);
    Settle();
    EXPECT_EQ(mine->displayNameInput->text(), "Server Name");
    // The local score's exact text does not matter here. It is remembered to show that the
    // released answer changes nothing.
    const std::string localScore = mine->scoreText->text();
    EXPECT_NE(localScore, "4,242");
    // The late answer is not used.
    server.ReleaseHeld();
    Settle();
    EXPECT_EQ(mine->scoreText->text(), localScore);
}

// Closes the window while the account read is held, then releases the answer. A load that outlived
// the close would write "Server Name" over the marker text.
TEST_F(ProfileWindowsTest, ClosingDuringTheReadsLeavesTheWindowUntouched) {
    const std::string me = Connect();
    GlimmarkServer::Store::AccountUpdate update;
    update.displayName = "Server Name";
    server.Core().Data().UpdateAccount(me, update);
    server.HoldRequests("GET", "/v2/account");
    OpenMine();
    Frames(3);
    mine->OnCloseBtnClicked();
    // The marker goes in after the close and before the release, so a later change to the input
    // could only come from the late answer.
    mine->displayNameInput->SetTextWithoutNotify("typed");
    server.ReleaseHeld();
    Settle();
    EXPECT_EQ(mine->displayNameInput->text(), "typed");
}

TEST_F(ProfileWindowsTest, WithoutAProfileTheRetryShowsAndOnlyClearsTheMessage) {
    mine->Init();
    mine->RefreshFromProfile(nullptr);
    mine->Open();
    Settle();
    EXPECT_EQ(mine->statusText->text(), MyProfileMenu::ProfileNotLoadedText);
    EXPECT_TRUE(mine->retryBtn->sceneObject().activeSelf());
    // The load version is the evidence that pressing retry starts no new load: it must be the same
    // after the press, while the message and the button disappear.
    const auto version = mine->LoadVersion();
    mine->retryBtn->onClick.Raise();
    EXPECT_EQ(mine->statusText->text(), "");
    EXPECT_FALSE(mine->retryBtn->sceneObject().activeSelf());
    EXPECT_EQ(mine->LoadVersion(), version);
    // Offline the local user name is unknown.
    EXPECT_EQ(mine->userIdText->text(), "");
}

TEST_F(ProfileWindowsTest, SavingValidatesAndRaisesOnce) {
    // A window of its own: the hub's would be answered by the paid edit at once.
    mine = &MyProfileMenu::Build(MakeObject("Root"));
    OpenMine();
    Settle();
    EXPECT_EQ(mine->userIdText->text(), "—");
    std::vector<PlayerProfileEditData> raised;
    // Records each save request without answering it, so the window stays in its saving state
    // until the test calls one of the Notify methods.
    auto c =
        mine->ProfileSaveRequested.Subscribe([&](const PlayerProfileEditData& d) { raised.push_back(d); });
    // One typed age with its expected outcome. `parsed` is compared only for valid rows, since a
    // rejected one raises no request to read it from.
    struct Row {
        std::string age;
        std::string message;  // empty: valid
        std::int32_t parsed;
    };
    // 150 and -5 are numbers outside 1 to 120 and are refused. "abc" and the empty text are
    // accepted and saved as 0, and " 40 " is trimmed and saved as 40.
    for (const Row& row :
         {Row{"150", "Age must be between 1 and 120.", 0}, Row{"-5", "Age must be between 1 and 120.", 0},
          Row{"abc", "", 0}, Row{"", "", 0}, Row{" 40 ", "", 40}}) {
        SCOPED_TRACE(row.age);
        raised.clear();
        // A valid row leaves the window saving, and presses are ignored in that state. Without
        // this reset the row after it would raise nothing.
        mine->ResetTransientUiState();
        mine->ageInput->SetTextWithoutNotify(row.age);
        // Two presses in a row stand for a double click. The first valid one starts saving and the
        // second must be swallowed, giving one request; a rejected age gives none either time.
        mine->OnSaveBtnClicked();
        mine->OnSaveBtnClicked();
        EXPECT_EQ(mine->statusText->text(), row.message);
        EXPECT_EQ(raised.size(), row.message.empty() ? 1u : 0u);
        if (!raised.empty()) {
            EXPECT_EQ(raised[0].Age, row.parsed);
        }
        EXPECT_EQ(mine->retryBtn->sceneObject().activeSelf(), !row.message.empty());
        if (row.message.empty()) {
            EXPECT_FALSE(mine->saveBtn->interactable());
            EXPECT_TRUE(mine->savingPanel->activeSelf());
        }
    }
    // The last row was valid and unanswered, so the window is still saving here. The owner's
    // success answer is what ends that state and enables the button again.
    mine->NotifySaveSucceeded();
    EXPECT_EQ(mine->statusText->text(), "Saved");
    EXPECT_TRUE(mine->saveBtn->interactable());
    EXPECT_FALSE(mine->IsSaving());
    // A new press puts the window back into saving, so the failure answers a real request.
    // Afterwards the window must accept another press, which the blank name below relies on.
    mine->OnSaveBtnClicked();
    mine->NotifySaveFailed("Could not save profile. Try again.");
    EXPECT_EQ(mine->statusText->text(), "Could not save profile. Try again.");
    EXPECT_TRUE(mine->retryBtn->sceneObject().activeSelf());
    mine->displayNameInput->SetTextWithoutNotify("   ");
    mine->OnSaveBtnClicked();
    EXPECT_EQ(mine->statusText->text(), "Display name cannot be empty.");
}

TEST_F(ProfileWindowsTest, TheOverlayRaisesTheWindowBehindANearlyClearBlocker) {
    mine->Init();
    SceneObject* blocker = mine->sceneObject().FindChild("InputBlocker");
    ASSERT_NE(blocker, nullptr);
    // Index 0 places the blocker before its siblings, so it is drawn behind the window's controls
    // and does not cover them. As a raycast target it still catches presses that miss them.
    EXPECT_EQ(blocker->GetSiblingIndex(), 0u);
    auto* image = blocker->GetComponent<Platform::UI::Image>();
    EXPECT_TRUE(image->raycastTarget);
    EXPECT_EQ(image->color().r, 0);
    EXPECT_FLOAT_EQ(image->color().a, 0.01f);
    EXPECT_EQ(mine->canvas()->sortingOrder(), 5);
    mine->Open();
    // A repeated Init must reuse the existing blocker. A second one would stack another layer on
    // top of the first.
    mine->Init();
    std::size_t blockers = 0;
    // Each comparison adds 0 or 1, so the sum is the number of children with that name. FindChild
    // alone could not reveal a duplicate.
    for (std::size_t i = 0; i < mine->sceneObject().childCount(); ++i)
        blockers += mine->sceneObject().GetChild(i).name() == "InputBlocker";
    EXPECT_EQ(blockers, 1u);
    mine->OnCloseBtnClicked();
    // The raised order of 5 lasts only until the close, which puts the canvas back to 3.
    EXPECT_EQ(mine->canvas()->sortingOrder(), 3);
    other->Init();
    EXPECT_EQ(other->canvas()->sortingOrder(), 5);
    EXPECT_NE(other->sceneObject().FindChild("InputBlocker"), nullptr);
}

TEST_F(ProfileWindowsTest, TheFriendButtonFollowsTheFriendship) {
    SeedBoard("global_leaderboard", 1);
    const std::string p1 = Uuid("p", 1);
    Connect();
    struct Row {
        std::optional<ChatFriendState> state;
        bool interactable;
        std::string label;
    };
    // Blocked shares its label with the no-relationship row, so only the disabled button tells
    // them apart. InviteReceived has to stay last: the press after the loop acts on the state that
    // row leaves in the window.
    for (const Row& row : {Row{std::nullopt, true, ChatUiStrings::AddFriend()},
                           Row{ChatFriendState::Mutual, false, ChatUiStrings::AlreadyFriends()},
                           Row{ChatFriendState::InviteSent, false, ChatUiStrings::FriendRequestSent()},
                           Row{ChatFriendState::Blocked, false, ChatUiStrings::AddFriend()},
                           Row{ChatFriendState::InviteReceived, true, ChatUiStrings::AcceptRequest()}}) {
        SCOPED_TRACE(row.label);
        chat->states.clear();
        if (row.state) chat->states[p1] = *row.state;
        ShowOther(p1);
        EXPECT_EQ(FriendButtonOn(), row.interactable);
        EXPECT_EQ(Label(), row.label);
    }
    // A pending request to us: the press accepts it.
    other->OnAddFriendBtnClicked();
    Settle();
    EXPECT_EQ(chat->accepted, (std::vector<std::string>{p1}));
    EXPECT_EQ(Label(), ChatUiStrings::RequestAccepted());
    EXPECT_EQ(other->statusText->text(), ChatUiStrings::RequestAccepted());
    EXPECT_FALSE(FriendButtonOn());

    chat->states.clear();
    ShowOther(p1);
    // The answer changes after the profile is shown, so the refusal comes from the press itself.
    // The service's own message is shown and the button becomes usable again for another try.
    chat->answer = ChatServiceResult::Fail("Too many requests.");
    other->OnAddFriendBtnClicked();
    Settle();
    // A single entry also shows that the earlier accepting press did not send a request as well.
    EXPECT_EQ(chat->sent, (std::vector<std::string>{p1}));
    EXPECT_EQ(other->statusText->text(), "Too many requests.");
    EXPECT_TRUE(FriendButtonOn());
    EXPECT_EQ(Label(), ChatUiStrings::AddFriend());
    // Only the lookup fails now, so the press must ask for the relationship again before acting.
    // The user sees the general search error and not the exception's text.
    chat->failLookup = true;
    other->OnAddFriendBtnClicked();
    Settle();
    EXPECT_EQ(other->statusText->text(), ChatUiStrings::SearchError());
    EXPECT_TRUE(FriendButtonOn());

    chat->failLookup = false;
    chat->available = false;
    ShowOther(p1);
    EXPECT_EQ(Label(), ChatUiStrings::NotConnected());
    EXPECT_FALSE(FriendButtonOn());
    // Calls the handler directly although the button is disabled. With chat unavailable the
    // message is set at once, which is why no settling is needed before the checks, and the button
    // returns to its usable Add Friend form.
    other->OnAddFriendBtnClicked();
    EXPECT_EQ(other->statusText->text(), ChatUiStrings::NotConnected());
    EXPECT_TRUE(FriendButtonOn());
    EXPECT_EQ(Label(), ChatUiStrings::AddFriend());
}

TEST_F(ProfileWindowsTest, AProfilesTextsWithDashesAndNoGroups) {
    const std::string nine = Uuid("n", 9);
    Player(nine, "user_p9", "<b>Nine</b>\u202B");
    Connect();
    ShowOther(nine);
    // The trailing U+202B, an invisible text direction mark, is removed, while the tags stay as
    // ordinary characters. Rich text must be off for them to be shown literally and not applied as
    // bold.
    EXPECT_EQ(other->displayNameText->text(), "<b>Nine</b>");
    EXPECT_FALSE(other->displayNameText->richText());
    EXPECT_EQ(other->userIdText->text(), "user_p9");
    EXPECT_EQ(other->rankText->text(), "—");
    EXPECT_EQ(other->ageText->text(), "—");
    EXPECT_EQ(other->instagramText->text(), "—");
    EXPECT_EQ(other->groupsText->text(), "No groups");
    EXPECT_TRUE(other->contentPanel->activeSelf());
    EXPECT_FALSE(other->retryBtn->sceneObject().activeSelf());

    // A player the server does not know, without an entry: the error and the retry button.
    ShowOther(Uuid("x", 1));
    // The friend button is hidden here, not just disabled, and the wording of the error is left
    // open: the test asks only that there is one.
    EXPECT_FALSE(other->contentPanel->activeSelf());
    EXPECT_FALSE(other->statusText->text().empty());
    EXPECT_TRUE(other->retryBtn->sceneObject().activeSelf());
    EXPECT_FALSE(other->addFriendBtn->sceneObject().activeSelf());
}

TEST_F(ProfileWindowsTest, OfflineTheFallbackEntryOfTheSameUserIsShown) {
    // No connection is made in this test, so the shown values can come only from this entry. Its
    // id equals the requested one; 123456 is the score and 7 the rank, as the expectations below
    // confirm.
    LeaderboardEntry entry("u-7", "seven", 123456, 7, Platform::DateTime());
    entry.DisplayName = "Seven";
    entry.InstagramPageName = "seven.ig";
    entry.Age = 20;
    entry.Match3Level = 31;
    ShowOther("u-7", entry);
    EXPECT_EQ(other->displayNameText->text(), "Seven");
    EXPECT_EQ(other->userIdText->text(), "seven");
    EXPECT_EQ(other->instagramText->text(), "seven.ig");
    EXPECT_EQ(other->ageText->text(), "20");
    EXPECT_EQ(other->levelText->text(), "31");
    EXPECT_EQ(other->scoreText->text(), "123,456");
    EXPECT_EQ(other->rankText->text(), "7");
    EXPECT_EQ(other->groupsText->text(), "No groups");
    // Without chat the button cannot be used.
    EXPECT_EQ(Label(), ChatUiStrings::AddFriend());
}

TEST_F(ProfileWindowsTest, TwoQuickOpensShowOnlyTheSecondPlayer) {
    const std::string first = Uuid("p", 1), second = Uuid("p", 2);
    Player(first, "user_p1", "First");
    Player(second, "user_p2", "Second");
    Connect();
    // Makes the two players differ in friendship as well as in name. A late result from the first
    // load would then show up as the Already Friends label with a disabled button.
    chat->states[first] = ChatFriendState::Mutual;
    other->Init();
    other->ShowPlayer(first, std::nullopt);
    // Follows without a frame in between, so the first load is superseded while still under way.
    // Name, loaded profile and friend button must all belong to the second player.
    other->ShowPlayer(second, std::nullopt);
    other->Open();
    Settle();
    EXPECT_EQ(other->displayNameText->text(), "Second");
    EXPECT_EQ(other->LoadedProfile()->UserId, second);
    EXPECT_EQ(Label(), ChatUiStrings::AddFriend());
    EXPECT_TRUE(FriendButtonOn());
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
