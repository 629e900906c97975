// The hub's set-up and wiring, the data its owners hand it, the home return and the backdrop.

#include <algorithm>
#include <set>

#include "home_ui/hub_fixture.h"
#include "home_ui/routers/chat_router.h"
#include "home_ui/routers/dialogue_router.h"
#include "platform/ui/canvas.h"
#include "platform/util/diag.h"
#include "server/player_profiles/player_avatars.h"

namespace Quillmoor::HomeUiTests {
namespace {

// The test drops fetched names that are not listed here, so optional windows may be fetched in
// between. A listed name that is missing, fetched twice or out of order makes the comparison fail.
const std::vector<std::string> kRequiredInOrder = {"DlgUiController",
                                                   "SceneUiController",
                                                   "LevelSelection",
                                                   "HomeEditorCanvas",
                                                   "SettingMenu",
                                                   "ShopMenu",
                                                   "Match3StartMenu",
                                                   "PowerUpPurchase",
                                                   "Match3GameUi",
                                                   "Match3OutOfMoves",
                                                   "UiBackground",
                                                   "Match3Win",
                                                   "PauseMenu",
                                                   "BlueprintController",
                                                   "HomeLevelWinning",
                                                   "PreMatch3",
                                                   "AlertBox",
                                                   "EnergyReduction",
                                                   "NoEnergy",
                                                   "ExitConfirmAfterMove",
                                                   "CoinsAnimator",
                                                   "ExitGame",
                                                   "SocialMenu",
                                                   "RateUsMenu",
                                                   "EventPopUp",
                                                   "DailyReward",
                                                   "PurchaseSuccessScreen",
                                                   "ShopOffersScreen"};

// Writes to a flag owned by the test, because the hub's router owns the service and the object may
// be gone by the time the test looks. The flag must therefore outlive the service.
struct RecordingChat : IChatApplicationService {
    bool* disposed;
    explicit RecordingChat(bool* d) : disposed(d) {}
    bool IsAvailable() const override { return false; }
    int HubBadgeCount() const override { return 0; }
    void Dispose() override { *disposed = true; }
};

class HubSetupTest : public HubFixture {};

TEST_F(HubSetupTest, FetchesEveryWindowOnceInOrderAndInstallsItself) {
    GameUiManager& hub = MakeHub();
    std::vector<std::string> required;
    for (const std::string& name : hub.fetchOrder())
        if (std::find(kRequiredInOrder.begin(), kRequiredInOrder.end(), name) != kRequiredInOrder.end())
            required.push_back(name);
    // Comparing whole vectors checks order, completeness and single fetching at once.
    EXPECT_EQ(required, kRequiredInOrder);

    // Collects addresses, so two names that resolve to the same window would make the set smaller
    // than the map.
    std::set<const Core::Modules::GUI::Window*> distinct;
    for (auto& [name, window] : hub.Windows()) {
        ASSERT_NE(window, nullptr) << name;
        EXPECT_FALSE(window->sceneObject().activeSelf()) << name << " must not open at set-up";
        distinct.insert(window);
    }
    EXPECT_EQ(distinct.size(), hub.Windows().size());
    // Lookup by name and the typed field must lead to the same window, while a name the hub holds
    // no window for gives null.
    EXPECT_EQ(hub.FindWindow("ExitGame"), hub.ExitGame.Get());
    EXPECT_EQ(hub.FindWindow("ChatHubWindow"), nullptr);

    // The puzzle controller and the home game find it, and the level windows through it.
    EXPECT_EQ(Match3::View::IGameUiManager::Installed(), &hub);
    EXPECT_EQ(HomeUiHub::Installed(), &hub);
    EXPECT_EQ(hub.startMenu, hub.Match3StartMenu.Get());
    ASSERT_NE(hub.noEnergy, nullptr);
    // The icon layer must point at the very service the router owns. The default one is
    // unavailable and counts 0.
    EXPECT_EQ(hub.SceneUiController->chatService(), &hub.Router<ChatRouter>().chatService());
    EXPECT_FALSE(hub.Router<ChatRouter>().chatService().IsAvailable());
    EXPECT_EQ(hub.Router<ChatRouter>().chatService().HubBadgeCount(), 0);
}

// Leaves out one required window per pass. The names are taken from the start, middle and end of
// the required list, so a check that covers only part of it would be noticed.
TEST_F(HubSetupTest, MissingRequiredWindowFailsInitNamingIt) {
    for (const char* name : {"DlgUiController", "AlertBox", "NoEnergy", "ExitGame", "ShopOffersScreen"}) {
        // Build is used because MakeHub would run Init outside the try block.
        GameUiManager& hub = Build({name});
        try {
            hub.Init();
            // Reached only when Init returns normally; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << name << ": Init did not fail";
        } catch (const std::runtime_error& e) {
            // The message must contain the window's name, so that a broken prototype can be traced
            // from the error alone.
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
        // The half-initialised hub is removed before the next pass builds another one.
        Platform::DestroyImmediate(hub.sceneObject());
    }
}

// Compares each reduced hub with a complete one. Without LeaderBoardMenu, for example, the hub
// must hold exactly two subscriptions fewer, and Init must still succeed.
TEST_F(HubSetupTest, MissingOptionalWindowMakesNoSubscription) {
    std::size_t full = 0;
    {
        GameUiManager& hub = MakeHub();
        // Measured from a real hub, so adding a subscription elsewhere does not upset the rows
        // below; only the difference per window is fixed.
        full = hub.subscriptionCount();
        Platform::DestroyImmediate(hub.sceneObject());
    }
    struct Row {
        const char* window;
        std::size_t subscriptions;
    };
    // A row's number is how many subscriptions disappear with that window. OnlineMatch3Menu has 0,
    // so leaving it out must not change the count.
    for (Row row : {Row{"LeaderBoardMenu", 2}, Row{"MyProfileMenu", 2}, Row{"PublicProfileMenu", 1},
                    Row{"OnlineMatch3Menu", 0}}) {
        GameUiManager& hub = MakeHub({row.window});
        EXPECT_EQ(hub.FindWindow(row.window), nullptr) << row.window;
        EXPECT_EQ(hub.subscriptionCount(), full - row.subscriptions) << row.window;
        Platform::DestroyImmediate(hub.sceneObject());
    }
}

// These events are static and outlive any hub. A handler left behind would still point at a
// destroyed hub, so the counts are checked after Init, after a second Init and after destruction.
TEST_F(HubSetupTest, OverlayClosedOnceAndDestroyRemovesSubscriptionsAndDisposesChat) {
    // Taken before the hub exists, since this event may already have other subscribers; the later
    // checks are relative to it.
    const std::size_t staticBefore = InsufficientCoinsFeedback::Started().Count();
    GameUiManager& hub = MakeHub();
    bool disposed = false;
    // Ownership moves to the router, so only the flag tells the test what became of the service.
    hub.Router<ChatRouter>().UseChatService(std::make_unique<RecordingChat>(&disposed));
    EXPECT_EQ(OnlineMatch3OverlayHost::OverlayClosed().Count(), 1u);
    hub.Init();  // the framework may run it again: still one
    EXPECT_EQ(OnlineMatch3OverlayHost::OverlayClosed().Count(), 1u);
    // Also checked after the second Init: one above the starting count means the repeat added
    // nothing.
    EXPECT_EQ(InsufficientCoinsFeedback::Started().Count(), staticBefore + 1);

    // Destroying the object must undo all that Init installed: the chat service, the static
    // subscriptions and both Installed pointers.
    Platform::DestroyImmediate(hub.sceneObject());
    EXPECT_TRUE(disposed);
    EXPECT_EQ(OnlineMatch3OverlayHost::OverlayClosed().Count(), 0u);
    EXPECT_EQ(InsufficientCoinsFeedback::Started().Count(), staticBefore);
    EXPECT_EQ(FinalPhotoSequence::PhotoModeBlockingStarted().Count(), 0u);
    // Other code finds the hub through these two pointers, so they must be null once it is gone.
    EXPECT_EQ(Match3::View::IGameUiManager::Installed(), nullptr);
    EXPECT_EQ(HomeUiHub::Installed(), nullptr);
}

TEST_F(HubSetupTest, TheBootFactoryMakesTheHubsChatServiceAndTheHubDisposesIt) {
    bool disposed = false;
    RecordingChat* made = nullptr;
    // Set before MakeHub, because the service is already in place when that returns. The lambda
    // refers to this test's locals, so it must not stay installed after the test; the replacement
    // further down captures nothing.
    ChatRouter::ServiceFactory() = [&] {
        auto service = std::make_unique<RecordingChat>(&disposed);
        // The raw pointer is kept only to compare identity, as the unique_ptr is handed over on
        // return.
        made = service.get();
        return service;
    };
    GameUiManager& hub = MakeHub();
    ASSERT_NE(made, nullptr);
    // Router and icon layer must both hold the object the factory made, not one service each.
    EXPECT_EQ(&hub.Router<ChatRouter>().chatService(), made);
    EXPECT_EQ(hub.SceneUiController->chatService(), made);
    Platform::DestroyImmediate(hub.sceneObject());
    EXPECT_TRUE(disposed);
    // A factory that answers nothing leaves the never-available service.
    ChatRouter::ServiceFactory() = [] { return std::unique_ptr<IChatApplicationService>(); };
    GameUiManager& plain = MakeHub();
    EXPECT_FALSE(plain.Router<ChatRouter>().chatService().IsAvailable());
    Platform::DestroyImmediate(plain.sceneObject());
}

// ---- SetState ----

class HubStateTest : public HubFixture {
protected:
    // SetProfile and SetState take raw pointers, so the fixture keeps the profile, the stages and
    // the challenges as members that last through the test.
    void SetUp() override {
        HubFixture::SetUp();
        hub = &MakeHub();
        profile = MakeProfile();
        hub->SetProfile(profile.get());
        Profile::StageData stage;
        // The pop-up test gives its event this same name and expects to read it back as the
        // window's stage title.
        stage.Title = "Stage_9";
        stages = {stage};
        hub->SetData(nullptr, stages, nullptr, nullptr);
    }
    // Runs one SetState pass with the current statuses. Tests call it again after changing a
    // status or the wallet to see what a repeated pass does.
    void State(const std::vector<SocialActionData>* social = nullptr) {
        hub->SetState(profile.get(), &challenges, nullptr, nullptr, social, false);
    }
    std::uint32_t Coupons() const { return profile->Wallet->GetAmount(Economy::CurrencyName::Coupon); }

    GameUiManager* hub = nullptr;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
    std::vector<Profile::StageData> stages;
    ScriptedChallenges challenges;
};

// Both events match on the first pass, and event 2 wins because it comes later; being UpComing, it
// makes the challenge unavailable.
TEST_F(HubStateTest, LastMatchingEventWinsWithItsAvailability) {
    challenges.Add(1, "Stage_1", ChallengeState::InProgress);
    auto upcoming = challenges.Add(2, "Stage_2", ChallengeState::UpComing);
    State();
    EXPECT_EQ(hub->activeChallengeEvent(), upcoming.get());
    EXPECT_FALSE(hub->SceneUiController->challengeAvailable());

    // With event 2 expired, only event 1 still matches. It is InProgress, so the challenge becomes
    // available again and the layer shows event 1.
    challenges.statuses[2] = ChallengeState::Expired;  // other statuses change nothing
    State();
    EXPECT_TRUE(hub->SceneUiController->challengeAvailable());
    EXPECT_EQ(hub->SceneUiController->challengeInfo(), challenges.challengeEvents[0].get());
}

// Follows the coupon balance through three passes: 40 drops to 0 when the announcement starts, 7
// stays 7 while it runs, and the same 7 drops to 0 once it has ended. The whole balance goes each
// time.
TEST_F(HubStateTest, AvailableEventPaysCouponsAndAnnouncesOncePerAnnouncement) {
    challenges.Add(1, "Stage_1", ChallengeState::Available);
    profile->Wallet->Earn(Economy::CurrencyName::Coupon, 40, "Test");
    // Makes sure the coupons really arrived, since a balance of 0 would let the next check pass
    // for nothing.
    ASSERT_EQ(Coupons(), 40u);
    State();
    EXPECT_EQ(Coupons(), 0u);
    EXPECT_TRUE(hub->eventPopUpShown);
    EXPECT_TRUE(hub->Router<DialogueRouter>().eventAnnouncementRunning());

    // Seen again while its announcement still runs: nothing is paid, nothing stacks.
    profile->Wallet->Earn(Economy::CurrencyName::Coupon, 7, "Test");
    State();
    EXPECT_EQ(Coupons(), 7u);

    // Once "EventDlg" has ended a new sighting pays and announces again.
    hub->DlgUiController->DialogueBlockFinished.Raise("EventDlg");
    // Raising the block's end by name is what clears the running state, and that state decides
    // whether the next pass takes coupons.
    EXPECT_FALSE(hub->Router<DialogueRouter>().eventAnnouncementRunning());
    State();
    EXPECT_EQ(Coupons(), 0u);
    EXPECT_TRUE(hub->Router<DialogueRouter>().eventAnnouncementRunning());
}

// The event is InProgress and stays so, which means the second pass sees the same reason to open
// the pop-up as the first.
TEST_F(HubStateTest, EventPopUpOpensAndIsPushedAtMostOncePerScene) {
    challenges.Add(1, "Stage_9", ChallengeState::InProgress);
    State();
    EXPECT_TRUE(Showing(hub->EventPopUp.Get()));
    EXPECT_EQ(hub->EventPopUp->stageTitle(), "Stage_9");
    EXPECT_EQ(hub->TopMostWindow(), hub->EventPopUp.Get());
    EXPECT_EQ(hub->openWindowCount(), 1u);
    // Closing the window directly hides it but leaves its entry in the hub's count.
    hub->EventPopUp->Close();
    State();
    EXPECT_FALSE(Showing(hub->EventPopUp.Get()));
    // Still 1 from the first opening, so the second pass pushed nothing.
    EXPECT_EQ(hub->openWindowCount(), 1u);
}

TEST_F(HubStateTest, SocialDataSetsAndClearsTheInstagramRecord) {
    // Instagram is placed second, so the hub has to find it by action name and cannot simply take
    // the first record.
    SocialActionData telegram, instagram;
    telegram._actionName = SocialActionName::Telegram;
    instagram._actionName = SocialActionName::Instagram;
    instagram.LinkAddress = "https://example.org/page";
    std::vector<SocialActionData> social = {telegram, instagram};
    State(&social);
    ASSERT_NE(hub->instagramConfig(), nullptr);
    EXPECT_EQ(hub->SceneUiController->instagramLoader->linkAddress(), "https://example.org/page");
    EXPECT_EQ(hub->SocialMenu->actions().size(), 2u);
    // A null list clears the hub's record but does not touch the menu, so the two deliberately
    // differ afterwards.
    State(nullptr);
    EXPECT_EQ(hub->instagramConfig(), nullptr);
    EXPECT_EQ(hub->SocialMenu->actions().size(), 2u);  // left as it was
}

// A null segment in a later SetState means no change, not removal; otherwise the raise below would
// reach nobody.
TEST_F(HubStateTest, TutorialSegmentIsKeptAndRelayed) {
    TutorialSegment segment;
    std::vector<bool> relayed;
    // Declared after the vector it writes to, so it is destroyed first and cannot write to a
    // vector that is gone.
    Platform::ScopedConnection c =
        hub->TutorialStateChanged.Subscribe([&](bool on) { relayed.push_back(on); });
    hub->SetState(profile.get(), &challenges, nullptr, &segment, nullptr, false);
    hub->SetState(profile.get(), &challenges, nullptr, nullptr, nullptr, false);  // keeps the earlier one
    segment.TutorialStateChanged.Raise(true, 1);
    // One entry shows that the second SetState neither dropped the subscription nor doubled it. Of
    // the two raised values only the bool is relayed.
    EXPECT_EQ(relayed, std::vector<bool>{true});
}

// ---- SetProfile ----

TEST_F(HubSetupTest, SetProfileWithNoProfileOnlyLogsTheError) {
    GameUiManager& hub = MakeHub();
    std::vector<std::string> errors;
    // Keeps errors only, so logging at other levels does not disturb the exact comparison below.
    Platform::Diag::SetSink([&](Platform::Diag::Level level, std::string_view, std::string_view message) {
        if (level == Platform::Diag::Level::Error) errors.emplace_back(message);
    });
    // Counts requests for shop data, which a null profile must not trigger.
    int asked = 0;
    Platform::ScopedConnection c = hub.CheckForShopData.Subscribe([&](auto) { ++asked; });
    hub.SetProfile(nullptr);
    // Removed before the checks because the sink refers to a local vector and is installed
    // globally.
    Platform::Diag::SetSink(nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{std::string(GameUiManager::NullProfileError)});
    EXPECT_EQ(hub.profile(), nullptr);
    EXPECT_EQ(asked, 0);

    auto profile = MakeProfile();
    // The same hub must still accept a real profile after the failed call, and then asks for shop
    // data once.
    hub.SetProfile(profile.get());
    EXPECT_EQ(hub.profile(), profile.get());
    EXPECT_EQ(asked, 1);
}

TEST_F(HubSetupTest, SetProfileRefreshesTheChatAvatar) {
    std::vector<std::optional<Server::AvatarDefinition>> catalogue;
    // Ids 1 to 6 exist, so both ids used below, 5 and 2, can be found in the catalogue.
    for (int id = 1; id <= 6; ++id) catalogue.push_back(Server::AvatarDefinition{id, nullptr});
    Server::PlayerAvatarService::UseCatalog(std::make_shared<Server::PlayerAvatarCatalog>(catalogue));
    GameUiManager& hub = MakeHub();
    auto profile = MakeProfile();
    profile->SetIntVariable("PlayerAvatarId", 5);
    hub.SetProfile(profile.get());
    EXPECT_EQ(Server::ChatProfileAvatarBridge::GetLocalAvatarId(), 5);
    profile->SetIntVariable("PlayerAvatarId", 2);
    // Passes the same profile pointer again. The avatar must be read anew on each call, so an
    // early return for an unchanged pointer would leave it at 5.
    hub.SetProfile(profile.get());
    EXPECT_EQ(Server::ChatProfileAvatarBridge::GetLocalAvatarId(), 2);
}

// ---- the home return ----

class HomeReturnTest : public HubStateTest {};

// Listeners and icon layer share one event log, because the order matters: raycasts go off first,
// then the two ad zones preload, MainPage before Match3Start.
TEST_F(HomeReturnTest, OpenSceneUiControllerRaisesThenOpensTheIconLayer) {
    profile->State->LastMatch3LevelWon = 12;
    profile->SetIntVariable("Instagram", 1);
    std::vector<std::string> events;
    Platform::ScopedConnection a =
        hub->RayCastChanged.Subscribe([&](bool on) { events.push_back(on ? "ray on" : "ray off"); });
    Platform::ScopedConnection b = hub->PreloadVideoAdZone.Subscribe(
        [&](EAdZone zone) { events.push_back("preload " + std::string(Ads::ToString(zone))); });
    // Switched on beforehand so the test can see that opening the home screen clears it.
    hub->SuppressSceneUiIconReplay();
    hub->OpenSceneUiController();
    EXPECT_EQ(events, (std::vector<std::string>{"ray off", "preload MainPage", "preload Match3Start"}));
    EXPECT_FALSE(GameUiManager::IsSceneUiIconReplaySuppressed());
    EXPECT_TRUE(Showing(hub->SceneUiController.Get()));
    // Both values come from the profile filled in above, which shows that the layer is opened with
    // the profile's level and flag.
    EXPECT_EQ(hub->SceneUiController->lastLevelWon(), 12);
    EXPECT_EQ(hub->SceneUiController->instagramDone(), 1);
}

// The two guards stop at different points. The online window returns before anything changes, so
// the suppression survives; photo mode clears the suppression first and then returns. Neither
// opens the layer.
TEST_F(HomeReturnTest, OnlineWindowAndPhotoModeHoldTheHomeScreen) {
    int raised = 0;
    Platform::ScopedConnection a = hub->RayCastChanged.Subscribe([&](bool) { ++raised; });
    hub->SuppressSceneUiIconReplay();
    hub->SetOnlineMatch3UiActive(true);
    hub->OpenSceneUiController();
    EXPECT_TRUE(GameUiManager::IsSceneUiIconReplaySuppressed())
        << "nothing changes while the online window is up";
    EXPECT_FALSE(Showing(hub->SceneUiController.Get()));

    // Turned off first, otherwise the online guard would end the next call before photo mode is
    // considered.
    hub->SetOnlineMatch3UiActive(false);
    FinalPhotoSequence::SetPhotoModeActive(true);
    hub->OpenSceneUiController();
    EXPECT_FALSE(GameUiManager::IsSceneUiIconReplaySuppressed()) << "photo mode only clears the suppression";
    EXPECT_FALSE(Showing(hub->SceneUiController.Get()));
    // Covers both calls: a held home screen must not change raycasts either.
    EXPECT_EQ(raised, 0);
}

TEST_F(HubSetupTest, DarkBackdropFadesInCatchingTouchesAndAllFadeOut) {
    GameUiManager& hub = MakeHub();
    // The test fades two backdrops, so it stops here rather than index past the end.
    ASSERT_GE(hub._darkBackground.size(), 2u);
    auto* first = hub._darkBackground[0].Get();
    auto* second = hub._darkBackground[1].Get();
    hub.OpenDarkBg(0);
    hub.OpenDarkBg(1);
    // Checked before any frame has run: touches are caught from the moment of opening, not when
    // the fade is complete.
    EXPECT_TRUE(first->raycastTarget);
    Step();
    EXPECT_GT(first->alpha(), 0.0f);
    // After one step the backdrop is partly visible, which proves a fade rather than a jump. After
    // three steps it has reached its full 0.55.
    EXPECT_LT(first->alpha(), GameUiManager::DarkBgAlpha);
    Step();
    Step();
    EXPECT_FLOAT_EQ(first->alpha(), 0.55f);
    // Here -1 is no index but stands for all backdrops, so both must fade to 0 and let touches
    // through again.
    hub.CloseDarkBg(-1);
    RunFrames(3);
    EXPECT_FLOAT_EQ(first->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(second->alpha(), 0.0f);
    EXPECT_FALSE(first->raycastTarget);
    EXPECT_FALSE(second->raycastTarget);
    hub.OpenDarkBg(7);  // no such backdrop: nothing
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
