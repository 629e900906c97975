// The social menu, the Instagram loader, the rating window and the hub's routing of all three,
// on the hub's own windows: a recording device and intent launcher, the internet probe pointed at
// a loopback HTTP server, focus changes raised by hand.

#include <chrono>
#include <thread>

#include "core/app/app.h"
#include "economy/payment/iap_manager.h"
#include "economy/payment/myket_billing_client.h"
#include "economy/store/store_configuration.h"
#include "home_ui/hub_fixture.h"
#include "home_ui/routers/social_router.h"
#include "home_ui/social/outside_links.h"
#include "home_ui/social/social_action_records.h"
#include "platform/device/android_bridge.h"
#include "platform/device/device.h"
#include "platform/device/device_intents.h"
#include "platform/market/market_backend.h"
#include "platform/resources/resources.h"
#include "support/http_test_server.h"
#include "support/reset_statics.h"

namespace Quillmoor::HomeUiTests {
namespace {

using AppLifeCycle::App;
using Economy::CurrencyName;
using Store::StoreMarketType;

// Joins the hub to recorders for opened links and intents and to a local server that answers the
// internet probe. The path of a button press is probe, then the outside app or the rating window,
// then a focus change or the end of a wait, which decides between done and failed. RateUsTest
// builds on this fixture.
class SocialActionsTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        Platform::MarketLibrary::Use("recording");
        device = std::make_shared<Platform::RecordingDevice>("social-device");
        Platform::Device::Use(device);
        intents = std::make_shared<Platform::RecordingIntentLauncher>();
        Platform::Intents::Use(intents);
        // Gives the probe something to find, so the tests count as online unless one makes the
        // server fail.
        http.SetFile("probe", "ok");
        Social::InternetProbe::OverrideAddress(http.BaseUrl() + "/probe");
        // Fixes the market before the hub is built; the rate-us text and the review page both
        // depend on it.
        Store::StoreConfiguration::SetActiveMarketOverride(StoreMarketType::CafeBazaar);
        records = LoadSocialActionRecords();
        hub = &MakeHub();
        profile = MakeProfile();
        hub->SetProfile(profile.get());
        // The hub is handed the address of records, so the list has to stay in place as long as
        // the hub uses it.
        hub->SetState(profile.get(), nullptr, nullptr, nullptr, &records, false);
    }
    // The hub goes first, while the probe override still points at the local server; only then are
    // the override and the statics put back.
    void TearDown() override {
        hub = nullptr;
        HubFixture::TearDown();
        Social::InternetProbe::OverrideAddress(std::nullopt);
        Quillmoor::Testing::ResetAllStatics();
    }
    // Frames until the loopback probe has answered (bounded by the wall clock).
    void Settle() {
        // Works in two stages. The first ends when the server has counted a new request, or after
        // five seconds; the second runs 20 more frames with 2 ms pauses, at least 40 ms, for the
        // answer to travel back to the game. The steps have length zero, so settling uses up none
        // of the wait for the outside app.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        const int before = http.TotalRequests();
        while (std::chrono::steady_clock::now() < until) {
            Step(0);
            if (http.TotalRequests() > before) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 20; ++i) {
            Step(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Returns a reference to one of the menu's current buttons. Init builds new ones, so do not
    // keep it across such a call. A missing button throws, which fails the test at once.
    SocialBtnUi& Button(SocialActionName name) {
        for (auto& b : hub->SocialMenu->buttons())
            if (b->data()._actionName == name) return *b;
        throw std::runtime_error("no such button");
    }
    // The order is the point: a return counts only after a loss of focus.
    static void LeaveAndReturn() {
        App::UnFocus().Raise();
        App::Focus().Raise();
    }

    Tests::HttpTestServer http;
    std::shared_ptr<Platform::RecordingDevice> device;
    std::shared_ptr<Platform::RecordingIntentLauncher> intents;
    std::vector<SocialActionData> records;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
    GameUiManager* hub = nullptr;
};

// ---- records and links ----

TEST_F(SocialActionsTest, BuiltInRecordsAreInstagramAndRateUsWithTheirIcons) {
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]._actionName, SocialActionName::Instagram);
    EXPECT_GT(records[0].GemAmount, 0);
    EXPECT_TRUE(Social::IsOpenableLink(records[0].LinkAddress));
    EXPECT_EQ(records[1]._actionName, SocialActionName::RateUs);
    for (const auto& r : records) {
        EXPECT_TRUE(Platform::Resources::Locate(r.Sprite)) << r.Sprite;
        EXPECT_FALSE(r.Description.empty());
    }
    // The hub picks the record for the rating window out of the list by its action name.
    EXPECT_EQ(hub->RateUsMenu->_data._actionName, SocialActionName::RateUs);
}

TEST_F(SocialActionsTest, OnlySchemeLinksReachTheDevice) {
    const struct {
        const char* link;
        bool opens;
    } rows[] = {
        {"https://www.instagram.com/x/", true}, {"instagram://user?username=x", true},
        {"-https://x", false},                   {"--help", false},
        {"no scheme", false},                    {"x", false},
        {"https:", false},                       {"https://a b", false},
        {"ht tp://x", false},                    {"", false},
        {"1http://x", false},                    {"https://x\n", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.link);
        // The device keeps the links of earlier rows, so the difference is compared and not the
        // total.
        const std::size_t before = device->OpenedUrls().size();
        EXPECT_EQ(Social::OpenOutsideLink(r.link), r.opens);
        EXPECT_EQ(device->OpenedUrls().size() - before, r.opens ? 1u : 0u);
    }
}

TEST_F(SocialActionsTest, ProbeAddressIsAPlainHttpSettingOfEveryLaunchMode) {
    using HomeDesign::Controllers::AppSettings;
    for (const char* mode : {"Offline", "LocalHost", "RemoteHost", "Match3"}) {
        SCOPED_TRACE(mode);
        auto settings = AppSettings::FromJson(Platform::Resources::LoadJson(std::string("AppSettings/") + mode));
        EXPECT_EQ(settings.internetProbeAddress.rfind("http://", 0), 0u);
    }
    // A settings file without the key gets the default address, and one with the key keeps its
    // own.
    EXPECT_EQ(AppSettings::FromJson(nlohmann::ordered_json::parse(R"({"mode":"Offline"})")).internetProbeAddress,
              AppSettings::DefaultInternetProbeAddress);
    EXPECT_EQ(AppSettings::FromJson(nlohmann::ordered_json::parse(R"({"internetProbeAddress":"http://p/"})"))
                  .internetProbeAddress,
              "http://p/");
    // Removes the fixture's local address, since it would hide the default that is checked next.
    Social::InternetProbe::OverrideAddress(std::nullopt);
    EXPECT_EQ(Social::InternetProbe::Address(), AppSettings::DefaultInternetProbeAddress);
}

// ---- the social menu ----

TEST_F(SocialActionsTest, ButtonsShowTheRecordAndTheDoneMark) {
    // Set after the hub already has its state, so the menu must take the mark from the profile as
    // it is when the menu opens.
    profile->SetIntVariable("Instagram", 0);  // presence counts, not the value
    hub->Router<SocialRouter>().OpenSocialMenu();
    ASSERT_EQ(hub->SocialMenu->buttons().size(), 2u);
    SocialBtnUi& insta = Button(SocialActionName::Instagram);
    EXPECT_TRUE(insta.IsDone());
    EXPECT_TRUE(insta._checkMark->sceneObject().activeSelf());
    EXPECT_FALSE(insta._prize->sceneObject().activeSelf());
    EXPECT_FALSE(insta._actionBtn->interactable());
    SocialBtnUi& rate = Button(SocialActionName::RateUs);
    EXPECT_FALSE(rate.IsDone());
    EXPECT_TRUE(rate._actionBtn->interactable());
    EXPECT_EQ(rate._description->text(), "ثبت نظر در کافه‌بازار");
    // The prize label is filled in even for a finished action, where it is hidden behind the check
    // mark.
    EXPECT_EQ(insta._prize->text(), std::to_string(records[0].GemAmount));
}

TEST_F(SocialActionsTest, RateUsDescriptionFollowsTheMarket) {
    const SocialActionData& rate = records[1];
    Store::StoreConfiguration::SetActiveMarketOverride(StoreMarketType::Myket);
    EXPECT_EQ(SocialBtnUi::GetDescriptionForAction(rate), "ثبت نظر در مایکت");
    Store::StoreConfiguration::SetActiveMarketOverride(StoreMarketType::CafeBazaar);
    EXPECT_EQ(SocialBtnUi::GetDescriptionForAction(rate), "ثبت نظر در کافه‌بازار");
    // With both billing clients in the scene neither market is chosen, although the override is
    // still set, and the record's own description is shown. The Instagram text does not depend on
    // the market at all.
    MakeObject("Myket").AddComponent<Payment::MyketBillingClient>();
    MakeObject("Bazaar").AddComponent<Payment::IapManager>();
    EXPECT_EQ(SocialBtnUi::GetDescriptionForAction(rate), rate.Description);
    EXPECT_EQ(SocialBtnUi::GetDescriptionForAction(records[0]), records[0].Description);
}

TEST_F(SocialActionsTest, InitTwiceLeavesOneButtonPerRecordWithOneSetOfHandlers) {
    // SetUp has already filled the menu through SetState, so these calls replace buttons that
    // exist. Two buttons must remain, and a handler left over from an earlier round would raise
    // ActionStarted more than once.
    hub->SocialMenu->Init(records, profile.get());
    hub->SocialMenu->Init(records, profile.get());
    ASSERT_EQ(hub->SocialMenu->buttons().size(), 2u);
    int started = 0;
    auto sub = hub->SocialMenu->ActionStarted.Subscribe([&](const SocialActionData&) { ++started; });
    hub->Router<SocialRouter>().OpenSocialMenu();
    Button(SocialActionName::RateUs).OnActionClick();
    Settle();
    EXPECT_EQ(started, 1);
    // Replaced buttons are destroyed later, so a few frames pass and children still marked for
    // destruction are left out of the count.
    RunFrames(2);
    std::size_t live = 0;
    for (std::size_t i = 0; i < hub->SocialMenu->_buttonsParents->childCount(); ++i)
        live += !hub->SocialMenu->_buttonsParents->GetChild(i).IsPendingDestroy();
    EXPECT_EQ(live, 2u);
}

TEST_F(SocialActionsTest, PressOfflineRaisesTheNoInternetTextAndOpensNothing) {
    // The next probe request fails, which the game takes as being offline.
    http.FailNext("probe", 1, 0);
    std::vector<std::string> messages;
    auto sub = hub->SocialMenu->NoInternetConnection.Subscribe([&](const std::string& m) { messages.push_back(m); });
    hub->Router<SocialRouter>().OpenSocialMenu();
    // The press does not open the link itself; it starts the probe, and the failed probe leads to
    // the message instead.
    Button(SocialActionName::Instagram).OnActionClick();
    Settle();
    EXPECT_EQ(messages, std::vector<std::string>{"اتصال به اینترنت برقرار نیست!"});
    EXPECT_TRUE(device->OpenedUrls().empty());
    // The hub shows it as a warning.
    EXPECT_TRUE(Showing(hub->AlertBox.Get()));
    EXPECT_EQ(hub->AlertBox->senderName(), "NoInternetAccess");
    EXPECT_EQ(hub->AlertBox->shownText(), "اتصال به اینترنت برقرار نیست!");
}

TEST_F(SocialActionsTest, InstagramIsDoneOnceWhenTheGameLeftAndCameBack) {
    struct Case {
        const char* what;
        bool leave, returnBeforeWaitEnds;
    } cases[] = {{"back within the wait", true, true}, {"still away when the wait ends", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A finished Instagram action is kept in the profile and disables its button, so the
        // second case needs a new profile and hub.
        TearDown();
        SetUp();
        std::vector<std::string> done, failed;
        auto a = hub->SocialMenu->ActionDone.Subscribe([&](const SocialActionData& d) { done.push_back(d.ShowName); });
        auto f = hub->SocialMenu->FailedToOpenApp.Subscribe([&](const SocialActionData& d) { failed.push_back(d.ShowName); });
        hub->Router<SocialRouter>().OpenSocialMenu();
        Button(SocialActionName::Instagram).OnActionClick();
        Settle();
        // The link is opened only after the probe has answered, hence the settling before this
        // check.
        ASSERT_EQ(device->OpenedUrls(), std::vector<std::string>{records[0].LinkAddress});
        // The loss of focus has to fall inside the wait; it is the sign that another app really
        // came to the front.
        App::UnFocus().Raise();
        if (c.returnBeforeWaitEnds) App::Focus().Raise();
        // Frames last 0.1 s here, so 25 of them outlast the wait of about 2 s. In the second case
        // the player is still away then, and neither done nor failed may be reported until focus
        // comes back.
        RunFrames(25);  // 2.5 s of game time
        if (!c.returnBeforeWaitEnds) {
            EXPECT_TRUE(done.empty());
            App::Focus().Raise();
        }
        EXPECT_EQ(done.size(), 1u);
        EXPECT_TRUE(failed.empty());
        // The first report ends the action, so leaving and returning again must not report it a
        // second time.
        LeaveAndReturn();
        EXPECT_EQ(done.size(), 1u);
        // The menu closed for the report.
        EXPECT_FALSE(Showing(hub->SocialMenu.Get()));
    }
}

TEST_F(SocialActionsTest, NoFocusLossWithinTheWaitIsAFailureAndTheButtonStaysUsable) {
    int failed = 0, hubFailed = 0;
    auto f = hub->SocialMenu->FailedToOpenApp.Subscribe([&](const SocialActionData&) { ++failed; });
    auto h = hub->FailedToOpenApp.Subscribe([&](const SocialActionData&) { ++hubFailed; });
    hub->Router<SocialRouter>().OpenSocialMenu();
    SocialBtnUi& insta = Button(SocialActionName::Instagram);
    insta.OnActionClick();
    Settle();
    // After 19 frames, 1.9 s, the wait is still running; three more make 2.2 s and pass its end,
    // so the failure comes once, between the two checks.
    RunFrames(19);
    EXPECT_EQ(failed, 0);
    RunFrames(3);
    EXPECT_EQ(failed, 1);
    // The hub passes the menu's failure on as its own event.
    EXPECT_EQ(hubFailed, 1);
    EXPECT_TRUE(insta._actionBtn->interactable());
    EXPECT_FALSE(insta.isClicked());
    LeaveAndReturn();  // a late return reports nothing
    // The late return must not mark the action done, or a player could get the prize after the
    // failure was already reported.
    EXPECT_FALSE(insta.IsDone());
}

TEST_F(SocialActionsTest, RateUsButtonOpensNoOutsideAppButTheRatingOverTheMenu) {
    hub->OpenSceneUiController();
    hub->Router<SocialRouter>().OpenSocialMenu();
    Button(SocialActionName::RateUs).OnActionClick();
    Settle();
    // Rate-us needs the probe like any other button, but then it is the hub that opens the rating
    // window, over a menu that stays open.
    EXPECT_TRUE(device->OpenedUrls().empty());
    EXPECT_TRUE(Showing(hub->RateUsMenu.Get()));
    EXPECT_TRUE(Showing(hub->SocialMenu.Get()));
    EXPECT_TRUE(Showing(hub->SceneUiController.Get()));  // not closed under the menu
    EXPECT_EQ(hub->openWindowCount(), 2u);
}

// ---- the Instagram loader ----

TEST_F(SocialActionsTest, LoaderReportsDoneOnReturnAndFailsWithoutLeavingOrWithoutALink) {
    TempInstagramLoader& loader = *hub->SceneUiController->instagramLoader;
    int done = 0, failed = 0, started = 0;
    auto a = loader.InstaActionDone.Subscribe([&] { ++done; });
    auto b = loader.InstaFailedToOpenApp.Subscribe([&] { ++failed; });
    auto c = loader.InstaActionStarted.Subscribe([&] { ++started; });
    // The hub gives the loader its link from the Instagram record.
    EXPECT_EQ(loader.linkAddress(), records[0].LinkAddress);
    loader.OpenInstagram();
    EXPECT_EQ(device->OpenedUrls().size(), 1u);
    LeaveAndReturn();
    // The player is already back before the wait ends. Running past its end shows that the
    // finished attempt does not fail afterwards.
    RunFrames(25);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(failed, 0);

    loader.OpenInstagram();
    RunFrames(25);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(done, 1);

    // A new open drops the running wait: one outcome only.
    loader.OpenInstagram();
    RunFrames(10);
    loader.OpenInstagram();
    // The second open comes 1.0 s after the first. These 15 frames bring the first attempt to 2.5
    // s, past its end, but the second only to 1.5 s, so there is no new failure yet. Ten more
    // frames take the second to 2.5 s, and one failure follows.
    RunFrames(15);
    EXPECT_EQ(failed, 1);
    RunFrames(10);
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(started, 4);

    loader.Configure("  ");
    // A link of spaces fails at once: no wait runs and no start is reported, which is why started
    // stays at 4.
    loader.OpenInstagram();
    EXPECT_EQ(failed, 3);
    EXPECT_EQ(started, 4);
    // The hidden icon layer does not stop the wait.
    loader.Configure(records[0].LinkAddress);
    loader.OpenInstagram();
    // The wait must go on although the loader's icon layer is inactive; if it depended on that
    // object being active, the failure would not be reported.
    hub->SceneUiController->sceneObject().SetActive(false);
    RunFrames(25);
    EXPECT_EQ(failed, 4);
}

// ---- the rating window ----

class RateUsTest : public SocialActionsTest {
protected:
    void SetUp() override {
        // The base comes first, because it creates the device and the hub used below.
        SocialActionsTest::SetUp();
        // The bridge supplies the package name that appears in the market links.
        android = std::make_shared<Platform::RecordingAndroidBridge>("com.quillmoor.glimmark");
        device->SetAndroid(android);
        rate = hub->RateUsMenu.Get();
        // Set back here because the market test runs SetUp again for every row, and counts from
        // the row before would add up.
        done = failed = 0;
        doneSub = rate->RateDone.Subscribe([this](const SocialActionData&) { ++done; });
        failSub = rate->FailedToOpenApp.Subscribe([this](const SocialActionData&) { ++failed; });
        hub->OpenRateUsMenu();
    }
    void TearDown() override {
        // Disconnected before the base teardown, while the rating window that raises these events
        // still exists.
        doneSub.Disconnect();
        failSub.Disconnect();
        SocialActionsTest::TearDown();
    }
    std::vector<bool> Yellow() {
        std::vector<bool> out;
        for (auto& s : rate->_stars) out.push_back(s->IsYellow());
        return out;
    }
    std::shared_ptr<Platform::RecordingAndroidBridge> android;
    RateUsMenu* rate = nullptr;
    int done = 0, failed = 0;
    Platform::ScopedConnection doneSub, failSub;
};

TEST_F(RateUsTest, ThreeStarsAreDoneAtOnceAndCloseTheWindow) {
    EXPECT_FALSE(rate->_rateBtn->interactable());
    // Index 2 is the third star, so the rating is 3. Up to then the rate button is disabled, as
    // there is no rating to send.
    rate->_stars[2]->_button->Press();
    EXPECT_TRUE(rate->_rateBtn->interactable());
    rate->OnRateBtn();
    // Three stars end the matter inside the game: no intent is sent and no wait is needed. Ratings
    // of four and five go on to the market.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(intents->Started().empty());
    RunFrames(2);
    EXPECT_FALSE(Showing(rate));
}

TEST_F(RateUsTest, FiveStarsOpenTheMarketsReviewPageAndTheReturnIsDoneOnce) {
    const struct {
        StoreMarketType market;
        const char* data;
        const char* package;
        const char* action;
    } rows[] = {
        {StoreMarketType::CafeBazaar, "bazaar://details?id=com.quillmoor.glimmark", "com.farsitel.bazaar",
         "android.intent.action.EDIT"},
        {StoreMarketType::Myket, "myket://comment?id=com.quillmoor.glimmark", "ir.mservices.market",
         "android.intent.action.VIEW"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.data);
        TearDown();
        SetUp();
        // Comes after SetUp, which sets the market to CafeBazaar each time.
        Store::StoreConfiguration::SetActiveMarketOverride(r.market);
        rate->Star_Clicked(5);
        rate->OnRateBtn();
        ASSERT_EQ(intents->Started().size(), 1u);
        EXPECT_EQ(intents->Started()[0].data, r.data);
        EXPECT_EQ(intents->Started()[0].package, r.package);
        EXPECT_EQ(intents->Started()[0].action, r.action);
        // Opening the review page is not enough; done is reported only when the player comes back.
        EXPECT_EQ(done, 0);
        // The player leaves after 0.5 s, well inside the wait, and the 25 frames after the return
        // pass its end without a failure.
        RunFrames(5);
        LeaveAndReturn();
        RunFrames(25);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(failed, 0);
        LeaveAndReturn();
        EXPECT_EQ(done, 1);
    }
}

TEST_F(RateUsTest, NoLeaveWithinTheWaitFailsAndNoMarketClosesSilently) {
    rate->Star_Clicked(4);
    rate->OnRateBtn();
    // The market took the intent, but the game kept its focus for 2.5 s, so the attempt counts as
    // failed.
    RunFrames(25);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(done, 0);

    // A market that does not take the intent.
    intents->SetResult(false);
    hub->OpenRateUsMenu();
    rate->Star_Clicked(5);
    // A refused intent fails at once; no frames run before the check.
    rate->OnRateBtn();
    EXPECT_EQ(failed, 2);

    // No market at all.
    intents->SetResult(true);
    // Two billing clients leave the market undecided. The window then just closes: neither event
    // is raised, and even after the wait would have ended the counts stay as they were.
    MakeObject("Myket").AddComponent<Payment::MyketBillingClient>();
    MakeObject("Bazaar").AddComponent<Payment::IapManager>();
    hub->OpenRateUsMenu();
    rate->Star_Clicked(5);
    rate->OnRateBtn();
    RunFrames(25);
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(Showing(rate));
}

TEST_F(RateUsTest, StarsFollowTheLastChoiceAndEveryCloseResetsThem) {
    rate->Star_Clicked(5);
    rate->Star_Clicked(2);
    // The last click decides, also downwards: five and then two leaves the first two stars yellow.
    EXPECT_EQ(Yellow(), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(rate->rating(), 2);
    // Tries both ways out, the later button and the back button. The window is opened again with
    // three stars at the end of each round, so the second way also has something to clear.
    for (int way = 0; way < 2; ++way) {
        if (way == 0)
            rate->_later->Press();
        else
            rate->OnBackBtnPressed();
        RunFrames(2);
        EXPECT_FALSE(Showing(rate));
        EXPECT_EQ(Yellow(), std::vector<bool>(5, false));
        // With the stars cleared the rating is gone, and the button must wait for a new choice.
        EXPECT_FALSE(rate->_rateBtn->interactable());
        hub->OpenRateUsMenu();
        rate->Star_Clicked(3);
    }
    EXPECT_EQ(done, 0);
    EXPECT_EQ(failed, 0);
}

TEST_F(RateUsTest, OnTheDesktopTheMarketsWebPageStandsIn) {
    device->SetAndroid(nullptr);
    // The desktop launcher has no market app to start and opens a web page through the device,
    // where the recorder sees it.
    Platform::Intents::Use(std::make_shared<Platform::DesktopIntentLauncher>());
    rate->Star_Clicked(5);
    rate->OnRateBtn();
    EXPECT_EQ(device->OpenedUrls(), std::vector<std::string>{"https://cafebazaar.ir/app/com.quillmoor.glimmark"});
    // No frames run here: the return alone reports done, just as it does after a market app.
    LeaveAndReturn();
    EXPECT_EQ(done, 1);
}

// ---- the hub's routing ----

TEST_F(SocialActionsTest, InstagramOfferTextFromTheRecordOrTheDefault) {
    const std::string zwnj = "\u200c";
    // Builds the expected offer text from a page name and a gem amount, so the cases below differ
    // only in these two values.
    auto text = [](const std::string& name, const std::string& gems) {
        return "یه هدیه خوشگل برات داریم!\nفقط با فالو کردن اینستاگرام " + name + "، " + gems +
               " الماس رایگان بگیر و ادامه بازی رو جذاب\u200cتر کن.";
    };
    // With no records the text falls back to the game's name and 50 gems.
    hub->SetState(profile.get(), nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(hub->Router<SocialRouter>().GetInstagramAlertMessage(), text("Glimmark", "50"));
    SocialActionData insta;
    insta._actionName = SocialActionName::Instagram;
    // A description and a name of spaces count as missing: the standard text is used with the
    // game's name, while the 30 gems still come from the record.
    insta.Description = "   ";
    insta.ShowName = " ";
    insta.GemAmount = 30;
    std::vector<SocialActionData> list{insta};
    hub->SetState(profile.get(), nullptr, nullptr, nullptr, &list, false);
    EXPECT_EQ(hub->Router<SocialRouter>().GetInstagramAlertMessage(), text("Glimmark", "30"));
    list[0].ShowName = "page";
    // The state is set again after each change to the list, so the hub does not have to notice
    // edits made behind its back.
    hub->SetState(profile.get(), nullptr, nullptr, nullptr, &list, false);
    EXPECT_EQ(hub->Router<SocialRouter>().GetInstagramAlertMessage(), text("page", "30"));
    // A real description replaces the whole text; name and gems are not added to it.
    list[0].Description = "بیا!";
    hub->SetState(profile.get(), nullptr, nullptr, nullptr, &list, false);
    EXPECT_EQ(hub->Router<SocialRouter>().GetInstagramAlertMessage(), "بیا!");
    // Makes sure the expected text really contains the zero width non-joiner, which is invisible
    // in an editor and easily lost when the text is copied.
    EXPECT_NE(text("a", "b").find(zwnj), std::string::npos);
}

TEST_F(SocialActionsTest, SocialButtonOffersTheGiftAndOkOpensInstagramFromTheIconLayer) {
    hub->OpenSceneUiController();
    hub->HomeEditorCanvas->Open();
    // The editor closes for the offer, and the text shown is the record's description and not the
    // standard one.
    hub->Router<SocialRouter>().SceneUiController_SocialBtnPressed();
    EXPECT_FALSE(Showing(hub->HomeEditorCanvas.Get()));
    EXPECT_TRUE(Showing(hub->AlertBox.Get()));
    EXPECT_EQ(hub->AlertBox->senderName(), "SocialActionsBtn");
    EXPECT_EQ(hub->AlertBox->shownHeader(), "هدیه ویژه");
    EXPECT_EQ(hub->AlertBox->shownText(), records[0].Description);
    // This path goes through the loader, which opens the link without asking the probe first, so
    // no settling is needed. The icon layer has to be showing, while the editor stays closed.
    hub->AlertBox->OnOKBtnClicked();
    EXPECT_EQ(device->OpenedUrls(), std::vector<std::string>{records[0].LinkAddress});
    EXPECT_TRUE(Showing(hub->SceneUiController.Get()));
    EXPECT_FALSE(Showing(hub->HomeEditorCanvas.Get()));
}

TEST_F(SocialActionsTest, FollowingPaysOnceAtTheNextLevelAndASecondReportOnlyGivesHomeBack) {
    profile->State->LastMatch3LevelWon = 6;
    for (int report = 0; report < 2; ++report) {
        // Closed before each report, so that seeing the layer afterwards proves the report opened
        // it again.
        hub->SceneUiController->Close();
        hub->Router<SocialRouter>().SceneUiController_InstaActionDone();
        EXPECT_TRUE(Showing(hub->SceneUiController.Get()));
        EXPECT_TRUE(Showing(hub->HomeEditorCanvas.Get()));
    }
    // Two reports went in, so a second payment would show as twice the amount. The variable stored
    // in the profile is the mark the menu reads as done.
    EXPECT_EQ(profile->Wallet->GetAmount(CurrencyName::Gem), static_cast<std::uint32_t>(records[0].GemAmount));
    EXPECT_EQ(profile->IntVariables->at("Instagram"), 1);
}

TEST_F(SocialActionsTest, MessagesForAFailedAppAndNoInternet) {
    hub->Router<SocialRouter>().SceneUiController_InstaFailedToOpenApp();
    EXPECT_EQ(hub->AlertBox->senderName(), "TempInstaAppFailed");
    EXPECT_EQ(hub->AlertBox->shownText(), "خطا در هنگام باز کردن اینستاگرام ");
    EXPECT_EQ(hub->AlertBox->shownHeader(), "توجه");
    // Dismisses the first message so that the checks below read the second one.
    hub->AlertBox->OnCloseBtnClicked();
    // The text is passed through unchanged; the router adds only the sender.
    hub->Router<SocialRouter>().NoInternetConnectionAvailable("x");
    EXPECT_EQ(hub->AlertBox->senderName(), "NoInternetAccess");
    EXPECT_EQ(hub->AlertBox->shownText(), "x");
}

TEST_F(SocialActionsTest, RateUsFromTheMenuClosesBothAndReopensHomeOnceAndPaysNothing) {
    std::vector<SocialActionName> doneActions;
    auto sub = hub->SocialActionDone.Subscribe([&](const SocialActionData& d) { doneActions.push_back(d._actionName); });
    hub->Router<SocialRouter>().OpenSocialMenu();
    ASSERT_TRUE(hub->Router<SocialRouter>().isSocialMenuOpen());
    // Calls the hub's handler directly, which skips the button and its probe and opens the rating
    // over the menu.
    hub->Router<SocialRouter>().SocialMenu_ActionStarted(records[1]);
    ASSERT_TRUE(Showing(hub->RateUsMenu.Get()));
    int opened = 0;
    auto opens = hub->SceneUiController->Opened.Subscribe([&](Core::Modules::GUI::UiWidget&) { ++opened; });
    // Closed after the counter is connected, so the reopening at the end is what gets counted.
    hub->SceneUiController->Close();
    // Three stars finish without a market, so done comes without any focus change.
    hub->RateUsMenu->Star_Clicked(3);
    hub->RateUsMenu->OnRateBtn();
    RunFrames(3);
    EXPECT_EQ(doneActions, std::vector<SocialActionName>{SocialActionName::RateUs});
    EXPECT_FALSE(Showing(hub->RateUsMenu.Get()));
    EXPECT_FALSE(Showing(hub->SocialMenu.Get()));
    EXPECT_FALSE(hub->Router<SocialRouter>().isSocialMenuOpen());
    // Both the rating and the menu close, and each could give the home screen back; it must open
    // once, not twice.
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(Showing(hub->HomeEditorCanvas.Get()));
    EXPECT_EQ(hub->openWindowCount(), 1u);  // the stack keeps its first entry
    // Unlike following on Instagram, a rating is reported as done but adds no gems.
    EXPECT_EQ(profile->Wallet->GetAmount(CurrencyName::Gem), 0u);
}

TEST_F(SocialActionsTest, RateUsAloneClosesTheIconLayerAndGivesItBack) {
    hub->OpenSceneUiController();
    hub->OpenRateUsMenu();
    // Opened by itself the rating takes the place of the icon layer, whereas over the social menu
    // the layer stays open beneath it. Whoever closes the window must therefore give the layer
    // back only in the first case.
    EXPECT_FALSE(Showing(hub->SceneUiController.Get()));
    hub->RateUsMenu->OnLaterBtn();
    RunFrames(2);
    EXPECT_TRUE(Showing(hub->SceneUiController.Get()));
    EXPECT_EQ(hub->openWindowCount(), 1u);  // the stack keeps its first entry
}

TEST_F(SocialActionsTest, MenuDoneAndFailuresReachTheHubsEvents) {
    std::vector<std::string> done, failed;
    auto a = hub->SocialActionDone.Subscribe([&](const SocialActionData& d) { done.push_back(d.ShowName); });
    auto b = hub->FailedToOpenApp.Subscribe([&](const SocialActionData& d) { failed.push_back(d.ShowName); });
    hub->Router<SocialRouter>().OpenSocialMenu();
    // The events are raised by hand on the windows, so this checks only the hub's wiring. A
    // failure from the rating window arrives at the same hub event as one from the social menu.
    hub->SocialMenu->ActionDone.Raise(records[0]);
    hub->RateUsMenu->FailedToOpenApp.Raise(records[1]);
    EXPECT_EQ(done, std::vector<std::string>{records[0].ShowName});
    EXPECT_EQ(failed, std::vector<std::string>{records[1].ShowName});
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
