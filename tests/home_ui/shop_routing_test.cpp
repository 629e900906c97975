// The hub's shop, offers, rewarded videos and reward screens, on the hub's own windows. A small
// stand-in of the playing stage answers the catalogue request and runs each video through the ads
// manager over the scripted ad library, as the stage does while it is played.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/game_time.h"
#include "economy/ads/reward_transaction_guard.h"
#include "economy/shop/shop_catalog.h"
#include "home_ui/hub_fixture.h"
#include "home_ui/routers/shop_router.h"
#include "platform/ads/ad_backend.h"
#include "platform/ads/scripted_ad_backend.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_tree.h"
#include "platform/time/clock.h"
#include "profile/game_data.h"
#include "support/reset_statics.h"

namespace Quillmoor::HomeUiTests {
namespace {

using Ads::EAdZone;
using Ads::RewardTransactionGuard;
using Controllers::AlertType;
using Economy::CurrencyName;
using Payment::ShopCatalog;
using Platform::AdScript;
using Platform::ScriptedAdBackend;
using CatalogueCallback = std::function<void(std::shared_ptr<const ShopData>)>;

// The playing stage's side of the hub's money events: the catalogue answer (at once, or held to
// answer later) and the video flow (play on request, hand a granted view to the hub once).
class PlayingStageStandIn {
public:
    PlayingStageStandIn(GameUiManager& hub, Ads::AdsManager* ads) {
        _c += hub.CheckForShopData.Subscribe([this](CatalogueCallback callback) {
            ++asked;
            if (hold)
                held.push_back(std::move(callback));
            else
                callback(catalogue);
        });
        // Without an ads manager only the catalogue request is served; a video press then has no
        // listener here.
        if (!ads) return;
        _c += hub.SeeRewardedAd.Subscribe([ads](EAdZone zone) { ads->PlayVideoAd(zone); });
        // A view that was not granted just makes the hub forget the waiting window. A granted one
        // must first pass the guard with its zone and session, so when the library reports the
        // same view twice, the second report stops here and the hub is told once.
        _c += ads->AdRewardStatus.Subscribe([&hub](EAdZone zone, bool granted, std::int32_t session) {
            if (!granted) {
                hub.ClearActiveAdReceiver();
                return;
            }
            if (!RewardTransactionGuard::TryBeginMetaProcessing(zone, session)) return;
            hub.AdRewardReceived(session);
        });
        // The message goes out before the receiver is cleared; a failed video ends with no window
        // waiting for a reward.
        _c += ads->VideoPlayFailed.Subscribe([&hub](EAdZone, const std::string& message) {
            hub.ShowVideoAdUnavailable(message);
            hub.ClearActiveAdReceiver();
        });
    }

    std::shared_ptr<const ShopData> catalogue;
    // While set, requests pile up in held and the test answers them by calling the stored
    // callbacks itself.
    bool hold = false;
    std::vector<CatalogueCallback> held;
    int asked = 0;

private:
    Platform::ConnectionBag _c;
};

// An offer of the catalogue's kind that runs from yesterday to tomorrow.
Profile::ShopOfferData OfferRunningNow(const std::string& name) {
    Profile::ShopOfferData offer;
    offer.UniqueName = name;
    offer.OfferType = Profile::ShopOfferType::TimeBased;
    // Only the date is copied, not the hour. On the 15th the offer starts on the 14th, and its 48
    // hours reach the 16th, so it is running whatever the time of day at which the test runs.
    const Platform::DateTime start = Timers::GameTime::Now().AddDays(-1);
    offer.StartYear = start.Year();
    offer.StartMonth = start.Month();
    offer.StartDay = start.Day();
    offer.ActiveHours = 48;
    offer.MultiplePurchase = true;
    return offer;
}

class ShopRoutingTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        Quillmoor::Testing::ResetAllStatics();
        profile = MakeProfile();
        hub = &MakeHub();
        // The hub gets the address of gameData, which lets a test still change its texts after
        // SetUp. The profile is left out here, because setting it sends the first catalogue
        // request and nobody would answer yet.
        hub->SetData(&gameData, {}, nullptr, nullptr);
        // This entry is why the tests expect a window count of 1, not 0, once everything else has
        // closed.
        hub->PushTopMostWindow(*hub);  // the screen's own window, never popped
        wallet = profile->Wallet.get();
        rewardOpens = 0;
    }
    // The order matters: listeners go before the windows they listen to, and the ad library goes
    // after the base teardown, because the ads manager holds only a raw pointer to it. Statics,
    // the catalogue cache and the asset root are reset last, so a test that changed them leaves
    // nothing for the next one.
    void TearDown() override {
        connections.DisconnectAll();
        stage.reset();
        hub = nullptr;
        HubFixture::TearDown();
        library.reset();
        Quillmoor::Testing::ResetAllStatics();
        ShopCatalog::ClearCache();
        Platform::Resources::ResetForTests();
    }
    // The stand-in joins before the profile, so the hub's first catalogue request reaches it.
    PlayingStageStandIn& Play(std::shared_ptr<const ShopData> catalogue, Ads::AdsManager* ads = nullptr) {
        stage = std::make_unique<PlayingStageStandIn>(*hub, ads);
        stage->catalogue = std::move(catalogue);
        hub->SetProfile(profile.get());
        return *stage;
    }
    // The ads manager over the scripted library, every zone loaded.
    Ads::AdsManager& MakeAds(const std::string& script) {
        library = std::make_unique<ScriptedAdBackend>(AdScript::Parse(script));
        Ads::AdsManager::RegisterPrototype(scenes());
        auto& object = scenes().InstantiatePrototype(Ads::AdsManager::PrototypeName);
        auto* ads = object.GetComponent<Ads::AdsManager>();
        // The library is put in before Init and before any zone is requested, so the loads below
        // already go to the script.
        ads->library = library.get();
        ads->_adsSettings = Ads::AdsSettings{1, true};
        ads->Init();
        for (EAdZone zone : Ads::AdsManager::ZonesInMemberOrder) ads->TapsellRequestAddForAddZone(zone);
        // The loads complete over later frames, so the manager is stepped until the script has
        // answered them.
        for (int i = 0; i < 60; ++i) Step();
        return *ads;
    }
    static std::shared_ptr<const ShopData> CatalogueWith(std::vector<Profile::ShopOfferData> offers) {
        // Works on a copy, so the loaded default catalogue keeps its own offers and other tests do
        // not see the change.
        auto data = std::make_shared<ShopData>(*ShopCatalog::LoadDefault());
        data->ShopOfferDatas = std::move(offers);
        return data;
    }
    // Checks the header sprite as well as the text and sender, because the same box also shows
    // plain information with a different header.
    bool Warned(std::string_view text, std::string_view tag) const {
        const Controllers::AlertBox& box = *hub->AlertBox;
        return Showing(&box) && box.shownText() == text && box.senderName() == tag &&
               box.shownHeader() == "توجه" && box._infoHeaderImage->sprite() == box._warningHeaderBack;
    }
    // The shop fades out before it reports closed.
    void CloseShop() {
        hub->ShopMenu->Close();
        for (int i = 0; i < 5; ++i) Step();
    }
    bool LoadingShown() const { return hub->_loadingIcon->activeSelf(); }
    int RewardScreenOpens() const { return rewardOpens; }
    // Counts openings instead of looking at whether the screen shows, so a reward screen opened
    // twice for one view would be noticed.
    void CountRewardScreens() {
        connections += hub->PurchaseSuccessScreen->Opened.Subscribe([this](auto&) { ++rewardOpens; });
    }

    Profile::GameData gameData;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
    Economy::Wallet* wallet = nullptr;
    GameUiManager* hub = nullptr;
    std::unique_ptr<ScriptedAdBackend> library;
    std::unique_ptr<PlayingStageStandIn> stage;
    Platform::ConnectionBag connections;
    int rewardOpens = 0;
};

// ---- shop ----

TEST_F(ShopRoutingTest, TheGemIconOpensTheShopOverTheEditorAndTheShopIconClosesIt) {
    Play(ShopCatalog::LoadDefault());
    struct Row {
        const char* name;
        Platform::Event<>& press;
        bool editorStays;
    };
    // Each row keeps a reference to the hub's event, so the copied row still raises the real
    // button press. The gem icon leaves the editor open under the shop, while the shop icon closes
    // it; after the shop has closed, both end with the editor showing.
    for (Row row : {Row{"gem", hub->SceneUiController->GemBtnPressed, true},
                    Row{"shop", hub->SceneUiController->ShopBtnPressed, false}}) {
        SCOPED_TRACE(row.name);
        hub->HomeEditorCanvas->Open();
        std::vector<bool> rays;
        Platform::ScopedConnection r = hub->RayCastChanged.Subscribe([&](bool on) { rays.push_back(on); });
        row.press.Raise();
        EXPECT_TRUE(Showing(hub->ShopMenu.Get()));
        EXPECT_EQ(hub->TopMostWindow(), hub->ShopMenu.Get());
        EXPECT_EQ(Showing(hub->HomeEditorCanvas.Get()), row.editorStays);
        // Comparing the whole list proves a single ray cast report; a second one, or a false
        // before the true, would fail here.
        EXPECT_EQ(rays, std::vector<bool>{true});
        EXPECT_FALSE(LoadingShown());
        CloseShop();
        EXPECT_FALSE(Showing(hub->ShopMenu.Get()));
        EXPECT_EQ(hub->openWindowCount(), 1u);
        EXPECT_TRUE(Showing(hub->SceneUiController.Get()));
        EXPECT_TRUE(Showing(hub->HomeEditorCanvas.Get()));
    }
}

TEST_F(ShopRoutingTest, ClosingTheShopDuringALevelLeavesTheHomeScreenClosed) {
    Play(ShopCatalog::LoadDefault());
    hub->CloseHomeLayers();
    // The level flag decides what closing the shop gives back: with it set, the icon layer and the
    // editor must stay closed, as the player returns to the level and not to the home screen.
    hub->SetMatch3Open(true);
    hub->OpenShopMenu("PowerUp");
    ASSERT_TRUE(Showing(hub->ShopMenu.Get()));
    CloseShop();
    EXPECT_EQ(hub->openWindowCount(), 1u);
    EXPECT_FALSE(Showing(hub->SceneUiController.Get()));
    EXPECT_FALSE(Showing(hub->HomeEditorCanvas.Get()));
}

// The loading icon shows until the catalogue comes; none falls back to the built-in catalogue,
// and without that too the shop stays shut. An answer after the hub is gone touches nothing.
TEST_F(ShopRoutingTest, ALateOrMissingCatalogueFallsBackToTheBuiltInOne) {
    PlayingStageStandIn& answer = Play(nullptr);
    // Holding starts only after Play, whose own first request was already answered with no
    // catalogue. The gem press is therefore the single request in held.
    answer.hold = true;
    hub->SceneUiController->GemBtnPressed.Raise();
    EXPECT_TRUE(LoadingShown());
    EXPECT_FALSE(Showing(hub->ShopMenu.Get()));
    ASSERT_EQ(answer.held.size(), 1u);
    answer.held[0](nullptr);
    EXPECT_FALSE(LoadingShown());
    EXPECT_TRUE(Showing(hub->ShopMenu.Get())) << "ShopData/ShopDataDefault stands in";
    CloseShop();

    const auto empty = std::filesystem::path(::testing::TempDir()) / "no-assets";
    std::filesystem::create_directories(empty);
    Platform::Resources::SetAssetRoot(empty);
    // Without clearing the cache, the default catalogue loaded earlier would still be found and
    // the empty asset folder would change nothing.
    ShopCatalog::ClearCache();
    // Answered callbacks stay in the list, so it is emptied to make index 0 the request of the
    // next press.
    answer.held.clear();
    hub->SceneUiController->GemBtnPressed.Raise();
    answer.held[0](nullptr);
    EXPECT_FALSE(LoadingShown());
    EXPECT_FALSE(Showing(hub->ShopMenu.Get()));
    EXPECT_EQ(hub->openWindowCount(), 1u);
    Platform::Resources::ResetForTests();

    answer.held.clear();
    hub->SceneUiController->GemBtnPressed.Raise();
    // The hub is destroyed while its request is still open. The callback called afterwards has to
    // notice this by itself; if it used the dead hub, the test would crash instead of failing a
    // check.
    Platform::DestroyImmediate(hub->sceneObject());
    hub = nullptr;
    answer.held[0](ShopCatalog::LoadDefault());  // nothing to open any more
}

// ---- offers ----

TEST_F(ShopRoutingTest, TheOfferIconShowsExactlyWhenAnOfferRuns) {
    Play(CatalogueWith({OfferRunningNow("Spring")}));
    EXPECT_TRUE(hub->ShopOffersScreen->IsInitialized());
    hub->OpenSceneUiController();
    EXPECT_TRUE(hub->SceneUiController->_specialOfferButton->sceneObject().activeSelf());
    // The icon follows the offers screen's event as well as the catalogue, so it can disappear
    // while the home screen is open.
    hub->ShopOffersScreen->HideSpecialOfferButton.Raise();
    EXPECT_FALSE(hub->SceneUiController->_specialOfferButton->sceneObject().activeSelf());
}

TEST_F(ShopRoutingTest, TheOfferButtonAnswersByWhatTheCatalogueHolds) {
    struct Row {
        const char* name;
        bool data;
        std::vector<Profile::ShopOfferData> offers;
        std::string_view text;  // empty: the offers open
    };
    const std::vector<Row> rows = {
        {"no catalogue", false, {}, ShopRouter::NoShopDataText},
        {"no running offer", true, {}, ShopRouter::NoActiveOfferText},
        {"a running offer", true, {OfferRunningNow("Spring")}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rebuilding the hub for each row keeps the last catalogue, an open box or a hidden icon
        // from deciding the next result. The calls stay paired, since the test framework runs the
        // first SetUp and the last TearDown.
        TearDown();
        SetUp();
        auto catalogue = CatalogueWith(row.offers);
        Play(row.data ? catalogue : nullptr);
        hub->OpenSceneUiController();
        std::vector<bool> rays;
        Platform::ScopedConnection r = hub->RayCastChanged.Subscribe([&](bool on) { rays.push_back(on); });
        hub->SceneUiController->ShopOfferBtnPressed.Raise();
        if (row.text.empty()) {
            EXPECT_TRUE(Showing(hub->ShopOffersScreen.Get()));
            EXPECT_EQ(rays, std::vector<bool>{true});
            EXPECT_FALSE(Showing(hub->AlertBox.Get()));
            continue;
        }
        EXPECT_TRUE(Warned(row.text, "NoShopData"));
        EXPECT_FALSE(Showing(hub->ShopOffersScreen.Get()));
        // A press that finds nothing to offer also takes the icon away, so the player does not
        // meet the same warning again.
        EXPECT_FALSE(hub->SceneUiController->_specialOfferButton->sceneObject().activeSelf());
        hub->AlertBox->OnCloseBtnClicked();
        EXPECT_TRUE(Showing(hub->HomeEditorCanvas.Get())) << "the box gives the home screen back";
    }
}

// ---- rewarded videos ----

// One view, reported granted twice, from each window with a watch button: the hub pays MainPage
// and Match3Finish views once, shows the reward screen itself only for the shop, and leaves the
// other zones to their windows.
TEST_F(ShopRoutingTest, EachViewPaysItsZoneOnceAndShowsOneRewardScreen) {
    // Expected result of one view: gems added by the hub, and openings of the reward screen caused
    // by it. The shop and the icon layer share a zone and so pay the same 20 gems; a finished
    // level pays 30 with no reward screen.
    struct Row {
        const char* name;
        EAdZone zone;
        std::uint32_t gems;
        int rewardScreens;
    };
    const std::vector<Row> rows = {
        {"shop", EAdZone::MainPage, 20, 1},
        {"icon layer", EAdZone::MainPage, 20, 1},
        {"level won", EAdZone::Match3Finish, 30, 0},
        {"level start", EAdZone::Match3Start, 0, 0},
    };
    // The four windows share the AdReceiverWindow base, through which the router treats them
    // alike. The last return catches every other name, here the level start.
    auto windowOf = [this](const std::string& name) -> Economy::AdReceiverWindow& {
        if (name == "shop") return *hub->ShopMenu;
        if (name == "icon layer") return *hub->SceneUiController;
        if (name == "level won") return *hub->Match3Win;
        return *hub->Match3StartMenu;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        // The script reports one show as rewarded twice and closed twice, so every repeat has to
        // be dropped between the library and the wallet. Paying MainPage twice would give 40 gems
        // instead of 20.
        Ads::AdsManager& ads =
            MakeAds(R"({"shows": [{"steps": ["rewarded", "rewarded", "closed", "closed"]}]})");
        Play(ShopCatalog::LoadDefault(), &ads);
        CountRewardScreens();
        Economy::AdReceiverWindow& window = windowOf(row.name);
        window.AdZone = row.zone;  // as the window sets it when shown
        const std::uint32_t before = wallet->GetAmount(CurrencyName::Gem);

        hub->Router<ShopRouter>().AddReceiverWindow_SeeAdsBtnClicked(window);
        // The window is remembered from the press until the video's outcome, and must be forgotten
        // again by the time the steps below have run.
        EXPECT_EQ(hub->Router<ShopRouter>().activeReceiver(), &window);
        for (int i = 0; i < 20; ++i) Step();

        EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), before + row.gems);
        EXPECT_EQ(RewardScreenOpens(), row.rewardScreens);
        if (row.rewardScreens) {
            EXPECT_EQ(hub->PurchaseSuccessScreen->title->text(), "جایزه");
            EXPECT_EQ(hub->PurchaseSuccessScreen->earningUI->Earnings(),
                      (std::vector<ProductEarning>{{CurrencyName::Gem, 20}}));
        }
        EXPECT_EQ(hub->Router<ShopRouter>().activeReceiver(), nullptr);
        hub->AdRewardReceived(RewardTransactionGuard::ActiveSessionId());  // a late repeat
        EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), before + row.gems);
        EXPECT_EQ(RewardScreenOpens(), row.rewardScreens);
    }
}

TEST_F(ShopRoutingTest, AFailedOrRefusedVideoForgetsTheWindowAndPaysNothing) {
    // The script holds one show per round: the first fails with a message, the second closes as
    // skipped without any rewarded step before it.
    Ads::AdsManager& ads = MakeAds(R"({"shows": [{"steps": [{"event": "failed", "message": "broken"}]},
                                                 {"steps": [{"event": "closed", "state": "Skipped"}]}]})");
    Play(ShopCatalog::LoadDefault(), &ads);
    CountRewardScreens();
    for (const char* outcome : {"failed", "skipped"}) {
        SCOPED_TRACE(outcome);
        // Requests the zone again in each round, so that the second press has a loaded video to
        // show.
        ads.TapsellRequestAddForAddZone(EAdZone::MainPage);
        for (int i = 0; i < 10; ++i) Step();
        hub->Router<ShopRouter>().AddReceiverWindow_SeeAdsBtnClicked(*hub->ShopMenu);
        for (int i = 0; i < 20; ++i) Step();
        EXPECT_EQ(hub->Router<ShopRouter>().activeReceiver(), nullptr);
        EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), 0u);
        EXPECT_EQ(RewardScreenOpens(), 0);
    }
}

// ---- reward screens, prize codes, purchase failures ----

TEST_F(ShopRoutingTest, PrizeCodesShowTheirEarningsOrTheRefusal) {
    Play(ShopCatalog::LoadDefault());
    CountRewardScreens();
    const std::vector<ProductEarning> prize = {{CurrencyName::Coin, 100}, {CurrencyName::Gem, 5}};
    // Raised on the menu directly, which tests the hub's routing alone; no code is sent and no
    // reply parsed.
    hub->SettingMenu->GetPrizeEarnings.Raise(prize);
    EXPECT_EQ(RewardScreenOpens(), 1);
    EXPECT_EQ(hub->PurchaseSuccessScreen->title->text(), "خرید موفق");
    EXPECT_EQ(hub->PurchaseSuccessScreen->earningUI->Earnings(), prize);

    hub->SettingMenu->ErrorGetPrize.Raise("کد نامعتبر است");
    EXPECT_TRUE(Warned("کد نامعتبر است", "prizeSystem"));
}

TEST_F(ShopRoutingTest, APurchaseFailureShowsItsMessageOrTheGameDataText) {
    // Set before Play but after SetData; it takes effect because the hub was given the address of
    // gameData.
    gameData.PurchaseFailureMessage = "خرید انجام نشد.";
    Play(ShopCatalog::LoadDefault());
    // A message from the shop wins. An empty one, or one of spaces and tabs only, counts as
    // missing and is replaced by the text from the game data.
    for (auto [message, shown] : {std::pair<std::string, std::string>{"پرداخت لغو شد", "پرداخت لغو شد"},
                                  {"", "خرید انجام نشد."},
                                  {" \t ", "خرید انجام نشد."}}) {
        SCOPED_TRACE(message);
        hub->ShowPurchaseFailed(message);
        EXPECT_TRUE(Warned(shown, "Shop"));
        hub->AlertBox->OnCloseBtnClicked();
        EXPECT_EQ(hub->openWindowCount(), 1u);
    }
}

TEST_F(ShopRoutingTest, AMissingDailyRewardRecordIsAnInformation) {
    Play(ShopCatalog::LoadDefault());
    const auto empty = std::filesystem::path(::testing::TempDir()) / "no-assets";
    std::filesystem::create_directories(empty);
    Platform::Resources::SetAssetRoot(empty);
    // The daily reward record is looked up on the press, so the asset root needs to be empty only
    // around this line.
    hub->SceneUiController->DailyRewardBtnPressed.Raise();
    Platform::Resources::ResetForTests();
    const Controllers::AlertBox& box = *hub->AlertBox;
    EXPECT_TRUE(Showing(&box));
    EXPECT_EQ(box.shownText(), "جایزه روزانه موجود نیست!");
    EXPECT_EQ(box.senderName(), "");
    // The header sprite and the empty sender set this notice apart from the warnings that Warned
    // checks.
    EXPECT_EQ(box._infoHeaderImage->sprite(), box._infoHeaderBack);
    EXPECT_FALSE(Showing(hub->DailyReward.Get()));
}

TEST_F(ShopRoutingTest, ClosingTheRewardScreenClosesTheMovePack) {
    Play(ShopCatalog::LoadDefault());
    hub->Match3OutOfMoves->Open();
    // Stops the test if the move pack is missing, since the next line would dereference it.
    ASSERT_TRUE(hub->Match3OutOfMoves->_movePackMenu);
    hub->Match3OutOfMoves->_movePackMenu->Open();
    // Opens the reward screen by the path of a paid video, without an ads manager; closing that
    // screen must then also close the pack lying open beneath it.
    hub->Router<ShopRouter>().SceneUiController_VideoAdSuccessful(20);
    ASSERT_TRUE(Showing(hub->PurchaseSuccessScreen.Get()));
    hub->PurchaseSuccessScreen->CloseBTNPressed();
    // Closing takes a few frames, so the result is read only after they have run.
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_FALSE(hub->Match3OutOfMoves->_movePackMenu->sceneObject().activeSelf());
}

// ---- the coins-low notice ----

TEST_F(ShopRoutingTest, TheCoinsLowNoticeIsACopyOfTheEditorsTextOnTheHub) {
    Play(ShopCatalog::LoadDefault());
    Platform::UI::TextLabel* overlay = hub->Router<ShopRouter>().globalInsufficientCoinsOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->sceneObject().name(), "Out of Source (Global)");
    EXPECT_EQ(overlay->sceneObject().parent(), &hub->sceneObject());
    // The hub shows its own copy, parented to the hub itself, so the notice does not depend on the
    // editor canvas being open.
    EXPECT_NE(overlay, hub->HomeEditorCanvas->InsufficientCoinsText());
    int started = 0;
    Platform::ScopedConnection s = InsufficientCoinsFeedback::Started().Subscribe([&] { ++started; });
    hub->ShowInsufficientCoins();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(overlay->text(), InsufficientCoinsFeedback::CoinText);
    Platform::SceneObject& root = hub->sceneObject();
    // Later siblings are drawn over earlier ones, so as the last child the notice lies above any
    // window of the hub.
    EXPECT_EQ(&root.GetChild(root.childCount() - 1), &overlay->sceneObject()) << "drawn last";
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
