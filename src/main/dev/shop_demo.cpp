/*
 * Runs the shop on its own with a wallet header, ads and, if asked, a server, and can script a
 * purchase or an ad view. The scene builder creates the widgets, the ads manager and the ShopDemo
 * component and hands it everything it uses. The component loads the profile, wires the economy,
 * opens the shop and is then driven by Update. Headless runs go on to buy or watch, and end in
 * Finish, which writes one JSON line and quits. With a server, Finish is entered again each frame
 * until the wallet has settled.
 */
#include "main/dev/shop_demo.h"
#include "main/economy_wiring.h"
#include "main/dev/shop_demo_server.h"
#include "main/dev/shop_demo_offers.h"

#include "core/di/context.h"
#include "core/di/module_factory.h"
#include "core/startup/startup_art.h"
#include "core/ui/ui_prototypes.h"
#include "economy/ads/ads_manager.h"
#include "economy/ads/ads_profile.h"
#include "economy/ads/reward_transaction_guard.h"
#include "economy/earning_ui.h"
#include "economy/energy/energy_module.h"
#include "economy/payment/billing_client_provider.h"
#include "economy/payment/iap_services.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_menu.h"
#include "economy/wallet.h"
#include "economy/wallet_transaction.h"
#include "platform/ads/scripted_ad_backend.h"
#include "platform/input/input.h"
#include "platform/market/market_backend.h"
#include "platform/market/standin_market.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "profile/game_data.h"
#include "profile/player_profile.h"
#include "profile/profile_ads_access.h"
#include "profile/profile_module.h"
#include "profile/purchase_profile_access.h"
#include "profile/shop_profile_access.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>

namespace Quillmoor::Main {

using namespace Platform;
using namespace Platform::UI;
using Ads::AdsManager;
using Ads::EAdZone;
using Economy::CurrencyName;
using HomeDesign::Ui_Menus::ShopMenu;

namespace {

constexpr const char* AdRewardTitle = "جایزه";

// Any doubt about the data gives the fallback: no file, no object, a missing key, or a value that
// is negative, fractional or text.
std::uint32_t GameDataGems(const char* key, std::uint32_t fallback) {
    auto json = Resources::TryLoadJson("GameSetting/GameData_Default");
    if (!json || !json->is_object() || !json->contains(key) || !(*json)[key].is_number_unsigned()) return fallback;
    return (*json)[key].get<std::uint32_t>();
}

const char* StateText(Payment::PurchaseRecordState state) {
    switch (state) {
        case Payment::PurchaseRecordState::Pending: return "Pending";
        case Payment::PurchaseRecordState::Purchased: return "Purchased";
        case Payment::PurchaseRecordState::Applied: return "Applied";
        case Payment::PurchaseRecordState::Consumed: return "Consumed";
    }
    // Reached only by a value outside the named states, which keeps the printout readable instead
    // of failing.
    return "Unknown";
}

// Much of its state is flags that go from false to true once, since Update passes the same places
// every frame and a step must not be repeated. Windowed runs use the setup and the back key; the
// scripted part is for headless runs.
class ShopDemo : public Component {
public:
    static constexpr double ProfileWaitSeconds = 1.0;
    std::ostream* out = nullptr;
    bool headless = false;
    std::string autoBuy;
    bool watchMainPage = false;  // the ad script's "watch" list names MainPage
    std::shared_ptr<Profile::ProfileModule> profiles;
    Ref<AdsManager> ads;
    Ref<ShopMenu> menu;
    Ref<ShopDemoOffers> offers;
    Ref<Button> openButton;
    // Plain pointers to labels in the same scene's canvas. ShowWallet checks them only for null.
    TextLabel* coins = nullptr;
    TextLabel* gems = nullptr;
    std::unique_ptr<ShopDemoServer> server;  // with --server

protected:
    // Loading reports through a shared flag instead of this, so an answer that comes after the
    // component is gone still writes to live memory. TrySetUp is called directly because a load
    // that ends at once then needs no extra frame.
    void Start() override {
        // Online, the profile arrives after the login's cloud pull; the shop opens on the built-in
        // catalogue and takes the server's when it arrives.
        auto loaded = _loaded;
        if (server) server->UseWalletOf(profiles);
        profiles->Load([loaded](Core::DI::IModule&) { *loaded = true; });
        if (server) server->BeginCatalogueLoad();
        TrySetUp();
    }

    // Runs each frame until the setup is done. Started at 0.2 without a loaded profile, it still
    // waits at 1.1 and opens from 1.2 on. Unscaled time is used, so a paused or slowed game does
    // not stretch the wait.
    void TrySetUp() {
        if (_setUp) return;
        // The login's cloud pull may hang on the server: past the wait the shop opens on the local
        // profile, and takes the cloud's when the pull ends (AdoptLoadedProfile).
        if (_startedAt < 0) _startedAt = Time::unscaledTime();
        if (!*_loaded && Time::unscaledTime() - _startedAt < ProfileWaitSeconds) return;
        _setUp = true;
        SetUp();
        // Noted after SetUp, because SetUp may have created the profile. AdoptLoadedProfile
        // compares with it to see whether the load brought another one.
        _profileInUse = profiles->GetLatestActiveProfile();
    }

    // The pull ended after the shop opened with another profile: the windows take the new one.
    void AdoptLoadedProfile() {
        if (!*_loaded || _profileAdopted) return;
        _profileAdopted = true;
        auto profile = profiles->GetLatestActiveProfile();
        if (!profile || profile == _profileInUse) return;
        _profileInUse = profile;
        if (auto energy = _context ? _context->Get<Economy::EnergyModule>() : nullptr) energy->Init(Profile::GameData::Load());
        if (profile->Wallet)
            _connections += profile->Wallet->CurrencyChanged.Subscribe([this](CurrencyName, std::uint32_t) { ShowWallet(); });
        ShowWallet();
        // Opening again passes the new profile to the menu, which otherwise would keep the one it
        // was given first.
        OpenShop();
    }

    // The order matters: a profile must exist before its wallet is bound and the ads reach it, and
    // the economy is wired before the billing client is fetched and the shop opened.
    void SetUp() {
        if (!profiles->GetLatestActiveProfile()) profiles->Create();
        profiles->BindWallet();
        Profile::ProfileModuleAdsProfile::InstallFor(profiles);
        // The energy module takes a bundle's infinite-energy minutes, as at boot.
        _context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
        _context->AddInstance(profiles);
        SetUpEconomy(*_context);
        _billing = Payment::BillingClientProvider::EnsureClient();
        if (auto profile = profiles->GetLatestActiveProfile(); profile && profile->Wallet)
            _connections += profile->Wallet->CurrencyChanged.Subscribe([this](CurrencyName, std::uint32_t) { ShowWallet(); });
        if (AdsManager* manager = ads.Get()) {
            _connections += manager->VideoReadyToPlay.Subscribe([this](EAdZone zone, bool ready) {
                // The answer is also remembered, because it may arrive before the menu is opened,
                // and OpenShop passes it on after each Init.
                if (zone == EAdZone::MainPage) _videoReady = ready;
                if (zone == EAdZone::MainPage && menu) menu->VideoAvailable(ready, LastWon());
            });
            _connections += manager->AdRewardStatus.Subscribe(
                [this](EAdZone zone, bool granted, std::int32_t id) { OnRewardStatus(zone, granted, id); });
            // Asked for after subscribing, so an availability that was reached earlier is not
            // missed.
            manager->NotifyCurrentAvailability();
            manager->RequestForVideoAd();
        }
        if (ShopMenu* m = menu.Get()) {
            _connections += m->SeeAdsBtnClicked.Subscribe([this](Economy::AdReceiverWindow&) {
                if (AdsManager* manager = ads.Get()) manager->PlayVideoAd(EAdZone::MainPage);
            });
            // Kept for the "message" field that Finish prints.
            _connections += m->PurchaseFailed.Subscribe([this](const std::string& message) { _failure = message; });
        }
        if (Button* b = openButton.Get()) _connections += b->onClick.Subscribe([this] { OpenShop(); });
        // The offers show their result in the shop's success window. Without a menu they get an
        // empty reference.
        if (ShopDemoOffers* o = offers.Get())
            o->Begin(profiles, _billing, menu ? menu->successScreen : Ref<HomeDesign::Ui_Menus::PurchaseSuccessScreen>());
        ShowWallet();
        OpenShop();
    }

    void OnDestroy() override {
        // The energy module goes with this run.
        Payment::IapServiceRegistry::SetEnergyRewards(nullptr);
    }

    void Update() override {
        if (!_setUp) return TrySetUp();
        AdoptLoadedProfile();
        ShopMenu* m = menu.Get();
        // The server's catalogue is taken once. The flag is set even when the answer is empty, so
        // the built-in catalogue then stays and a scripted run is not held up.
        if (server && !_catalogueTaken && server->CatalogueReady()) {
            _catalogueTaken = true;
            if (auto remote = server->Catalogue(); remote && m) m->ReplaceCatalogue(remote);
        }
        if (Input::backKeyDown()) {
            // Modal back-key handling is not built: Escape goes to the shop's own handler.
            if (m && m->sceneObject().activeSelf()) {
                // The topmost window is closed first: the success window, then the shop. With both
                // closed, Escape ends a windowed run.
                if (m->successScreen && m->successScreen->sceneObject().activeSelf())
                    m->successScreen->CloseBTNPressed();
                else
                    m->OnBackBtnPressed();
            } else if (!headless) {
                Engine::Require().Quit();
            }
        }
        // A Finish that is waiting for the server is repeated from here, with the same kind of
        // argument as the first time, so the purchase is still reported.
        if (_settling && !_finished) return Finish(_settleWithMenu ? m : nullptr);
        // From here on only headless runs continue, and only until their result is printed.
        if (!headless || _finished || !m) return;
        // A scripted run buys from and reports on the catalogue and profile the server gave.
        if (server && (!_catalogueTaken || !_profileAdopted)) return;
        // The script waits for the menu's restore to end, so that restored purchases and the
        // scripted one do not overlap.
        if (!m->LastRestore().IsValid() || !m->LastRestore().IsCompleted()) return;
        // The window faded in first, so a screenshot shows it whole.
        if (autoBuy.empty() && m->fadeGroup && m->fadeGroup->alpha() < 1) return;
        // Null tells Finish that there is no menu purchase to report.
        if (autoBuy.empty()) return WatchThenFinish(nullptr);
        if (!_bought) {
            // Set before the press, so later frames wait for the outcome instead of buying again.
            _bought = true;
            // Offers are asked first because they have their own buying path and their own end
            // signal; other SKUs are looked for among the shop's buttons.
            if (ShopDemoOffers* o = offers.Get(); o && o->Sells(autoBuy)) return o->Buy(autoBuy);
            for (const auto& ref : m->ShopBtns()) {
                auto* button = ref.Get();
                if (button && button->Product() && button->Product()->Sku == autoBuy && button->buyButton) {
                    // Pressing the real button takes the scripted purchase along the same path as
                    // a click.
                    button->buyButton->Press();
                    return;
                }
            }
            // The run still ends with a printout, with "success" false and this text as its
            // message, instead of waiting for a purchase that never started.
            _failure = "no button sells '" + autoBuy + "'";
            return Finish(nullptr);
        }
        if (ShopDemoOffers* o = offers.Get(); o && o->Sells(autoBuy)) {
            if (o->PurchaseEnded()) Finish(m);
            return;
        }
        // Completed covers success, failure and cancelling. Finish tells them apart.
        if (m->LastPurchase().IsValid() && m->LastPurchase().IsCompleted()) WatchThenFinish(m);
    }

private:
    std::int32_t LastWon() const {
        auto profile = profiles->GetLatestActiveProfile();
        return profile && profile->State ? profile->State->LastMatch3LevelWon : 0;
    }

    // Also serves the header's button and a change of profile, so it builds everything anew from
    // the current state. The catalogue is the server's if it has one, else the built-in one, else
    // an empty one, so Init gets a catalogue in each case.
    void OpenShop() {
        ShopMenu* m = menu.Get();
        if (!m) return;
        auto profile = profiles->GetLatestActiveProfile();
        std::shared_ptr<const Payment::ShopData> catalogue = server ? server->Catalogue() : nullptr;
        if (!catalogue) catalogue = Payment::ShopCatalog::LoadDefault();
        if (!catalogue) catalogue = std::make_shared<Payment::ShopData>();
        m->Init(catalogue, Profile::ShopProfileOf(profile), _billing);
        // Follows Init so that the remembered answer is applied to the freshly filled menu.
        m->VideoAvailable(_videoReady, LastWon());
        m->Open();
        // Reported for the first opening only, so a later change of profile adds no second line.
        if (headless && out && !_openReported) {
            // For scripts and tests: when the window opened and on which catalogue.
            _openReported = true;
            nlohmann::ordered_json line;
            line["shopOpened"] = {{"seconds", Time::unscaledTime()}, {"catalogue", server && server->Catalogue() ? "remote" : "built-in"}};
            *out << line.dump() << std::endl;
        }
    }

    std::uint32_t Coins() const {
        auto profile = profiles->GetLatestActiveProfile();
        return profile && profile->Wallet ? profile->Wallet->GetAmount(CurrencyName::Coin) : 0;
    }

    // Without a profile or wallet both labels show 0. Called on currency changes and when the
    // profile is replaced.
    void ShowWallet() {
        auto profile = profiles->GetLatestActiveProfile();
        Economy::Wallet* wallet = profile ? profile->Wallet.get() : nullptr;
        if (coins) coins->SetText(std::to_string(wallet ? wallet->GetAmount(CurrencyName::Coin) : 0));
        if (gems) gems->SetText(std::to_string(wallet ? wallet->GetAmount(CurrencyName::Gem) : 0));
    }

    // The home UI's part of a MainPage view: once per session, its gems, "AdsWatched" and one save.
    void OnRewardStatus(EAdZone zone, bool granted, std::int32_t id) {
        Ads::IAdsProfile* profile = Ads::AdsProfileReach::Find();
        if (zone == EAdZone::MainPage) {
            // A refusal decides the view as well, so WatchThenFinish stops waiting. A grant is
            // kept even if a later status says otherwise.
            _adDecided = true;
            _adGranted = _adGranted || granted;
        }
        if (!granted || !profile || zone != EAdZone::MainPage) return;
        // Each view has an id, and a second report of the same one ends here before anything is
        // counted or paid.
        if (!Ads::RewardTransactionGuard::TryBeginMetaProcessing(zone, id)) return;
        profile->EnsureIntVariable("AdsWatched");
        profile->AddToIntVariable("AdsWatched", 1);
        std::uint32_t paid = 0;
        // Without a wallet there is no transaction to carry the save, so the count is saved by
        // itself and no gems are paid.
        if (!profile->Wallet()) {
            profile->SaveAdReward();
        } else {
            // The view's count and its gems are one commit, and so one save.
            Economy::WalletTransaction tx(*profile->Wallet(), Economy::AdRewardReason);
            // The second claim is tried only if the first succeeded. If either was already taken,
            // paid stays 0: the view is counted but brings no gems and no success window.
            if (Ads::RewardTransactionGuard::TryBeginUiProcessing(zone, id) &&
                Ads::RewardTransactionGuard::TryBeginWalletReward(id)) {
                paid = GameDataGems("FreeGemsToGetByTimeBasedVideoAds", 20);
                tx.Earn(CurrencyName::Gem, paid, "AddMain");
                _adGems += paid;
            }
        }
        ShopMenu* m = menu.Get();
        if (paid > 0 && m && m->successScreen) {
            m->successScreen->Init(Payment::ProductEarning{CurrencyName::Gem, paid}, AdRewardTitle);
            m->successScreen->Open();
        }
    }

    // A scripted view of the MainPage video, asked for as the watch button does, then the printout.
    void WatchThenFinish(ShopMenu* m) {
        AdsManager* manager = ads.Get();
        if (!watchMainPage || !manager || _adDecided || ++_adFrames > 60 * 30) return Finish(m);
        if (_adAsked) return;
        if (!manager->IsAvailable(EAdZone::MainPage) && _adFrames < 60 * 20) return;
        _adAsked = true;
        // Goes through the menu's own button handler, whose event leads to PlayVideoAd, so the
        // script tests the same path as a player's click.
        if (ShopMenu* shop = menu.Get()) shop->OnSeeAdsButton();
    }

    // Prints everything in one JSON line and quits. The menu is passed only when a purchase made
    // through it should be reported; null leaves the attempt empty.
    void Finish(ShopMenu* m) {
        // Online, the printout waits until the server reports the wallet's coins (or a limit).
        if (server && !_settled) {
            _settling = true;
            // Only whether there was a menu is kept, not the pointer, since Update looks the menu
            // up again each frame.
            _settleWithMenu = m != nullptr;
            // The coins are passed as a function, so each check reads the current wallet and sees
            // coins that arrive while it waits.
            if (!server->Settled([this] { return Coins(); })) return;
            _settled = true;
        }
        _finished = true;
        nlohmann::ordered_json result;
        if (!autoBuy.empty()) {
            result["sku"] = autoBuy;
            std::optional<Payment::ShopPurchaseAttemptResult> attempt;
            // A task that failed has no result to read, so attempt stays empty, and success,
            // cancelled and ignored are then all false.
            if (m && m->LastPurchase().IsValid() && m->LastPurchase().IsCompletedSuccessfully()) attempt = m->LastPurchase().Result();
            result["success"] = attempt && attempt->Success;
            result["cancelled"] = attempt && attempt->WasCancelled;
            result["ignored"] = attempt && attempt->WasIgnored;
            if (!_failure.empty()) result["message"] = _failure;
            if (attempt && attempt->Success) result["orderId"] = attempt->OrderId;
            const bool shown = m && m->successScreen && m->successScreen->sceneObject().activeSelf() && m->successScreen->title;
            // Prints the success window's title while it is showing, else null, so a script can
            // tell a paid purchase from one that was also shown.
            result["successWindow"] = shown ? nlohmann::ordered_json(m->successScreen->title->text()) : nlohmann::ordered_json(nullptr);
            if (ShopDemoOffers* o = offers.Get(); o && o->Sells(autoBuy)) o->Describe(result);
        }
        nlohmann::ordered_json line;
        // Without --auto-buy nothing was added to the result, and "purchase" is null instead of an
        // empty object.
        line["purchase"] = result.empty() ? nlohmann::ordered_json(nullptr) : result;
        if (watchMainPage) {
            Ads::IAdsProfile* adsProfile = Ads::AdsProfileReach::Find();
            line["ad"] = {{"asked", _adAsked}, {"granted", _adGranted}, {"gems", _adGems},
                          {"AdsWatched", adsProfile ? adsProfile->GetIntVariable("AdsWatched") : 0},
                          {"MainPage", adsProfile ? adsProfile->GetIntVariable("MainPage") : 0}};
        }
        auto profile = profiles->GetLatestActiveProfile();
        nlohmann::ordered_json wallet = nlohmann::ordered_json::object();
        // Goes through all currencies, so each name appears in the output, with 0 when there is no
        // wallet.
        for (int i = 0; i < Economy::CurrencyCount; ++i) {
            const CurrencyName c = Economy::CurrencyAt(i);
            wallet[Economy::CurrencyNameText(c)] = profile && profile->Wallet ? profile->Wallet->GetAmount(c) : 0;
        }
        line["wallet"] = wallet;
        nlohmann::ordered_json records = nlohmann::ordered_json::array();
        for (const auto& r : Payment::PurchaseRecordStore::GetAll()) records.push_back({{"Sku", r.Sku}, {"State", StateText(r.State)}});
        line["purchaseRecords"] = records;
        nlohmann::ordered_json owned = nlohmann::ordered_json::array();
        if (auto* standIn = dynamic_cast<StandInMarketBackend*>(MarketLibrary::Current()))
            for (const auto& p : standIn->Market().Owned())
                owned.push_back({{"sku", p.sku}, {"state", p.state == OwnedPurchase::State::Refunded ? "refunded" : "purchased"}});
        line["marketOwned"] = owned;
        if (server) line["server"] = server->Describe();
        *out << line.dump() << std::endl;
        Engine::Require().Quit();
    }

    ConnectionBag _connections;
    std::shared_ptr<Core::DI::Context> _context;
    Payment::ITolmeBillingClient* _billing = nullptr;
    bool _videoReady = false;
    bool _bought = false;
    bool _finished = false;
    bool _adAsked = false, _adDecided = false, _adGranted = false;
    int _adFrames = 0;
    std::uint32_t _adGems = 0;
    std::string _failure;
    // Shared with the load's callback, which may outlive this object.
    std::shared_ptr<bool> _loaded = std::make_shared<bool>(false);
    bool _setUp = false;
    bool _catalogueTaken = false;
    bool _profileAdopted = false;
    bool _openReported = false;
    double _startedAt = -1;
    // The profile the windows were last built on, which is not always the latest active one.
    std::shared_ptr<Profile::PlayerProfileV3> _profileInUse;
    // _settling means Finish has begun and waits for the server, _settled that the wait is over,
    // and _settleWithMenu which argument to repeat.
    bool _settling = false, _settled = false, _settleWithMenu = false;
};

// Numbers are laid out left to right although the demo's other texts are Persian. The label takes
// no clicks, so it can't cover a button.
TextLabel& HeaderText(SceneObject& parent, const char* name, Vector2 pos) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
    rt.SetSizeDelta({160, 60});
    rt.SetAnchoredPosition(pos);
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetFontSize(34);
    label.SetBold(true);
    label.SetColor(Color::White());
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label.SetDirection(TextDirection::LeftToRight);
    label.raycastTarget = false;
    return label;
}

// Widgets come first, then the ads manager, then the component, which is given pointers to both.
// Everything lives in the scene or under the scene tree, so the pointers stay good for the scene's
// life.
void BuildShopDemo(Scene& scene, const CommandLineOptions& options, std::ostream* out) {
    using HomeDesign::Controllers::StartupArt;
    auto& root = scene.CreateObject("ShopDemoCanvas");
    Core::Modules::GUI::UiPrototypes::BuildCanvasRoot(root);

    // The wallet header and the button that opens the shop again.
    RectTransform& header = EnsureRectTransform(root.CreateChild("WalletHeader"));
    header.SetAnchors({0.5f, 1}, {0.5f, 1});
    header.SetSizeDelta({700, 90});
    header.SetAnchoredPosition({0, -55});
    auto& headerBack = header.sceneObject().AddComponent<UI::Image>();
    headerBack.SetColor({0.1f, 0.12f, 0.25f, 0.85f});
    headerBack.raycastTarget = false;
    auto icon = [&](const char* name, const char* art, Vector2 pos) {
        RectTransform& rt = EnsureRectTransform(header.sceneObject().CreateChild(name));
        rt.SetSizeDelta({56, 56});
        rt.SetAnchoredPosition(pos);
        auto& img = rt.sceneObject().AddComponent<UI::Image>();
        img.SetSprite(StartupArt::Sprite(art, 56, 56));
        img.raycastTarget = false;
    };
    icon("CoinIcon", "art/ui/icon_coin.svg", {-280, 0});
    icon("GemIcon", "art/ui/icon_gem.svg", {-60, 0});
    TextLabel& coins = HeaderText(header.sceneObject(), "Coins", {-170, 0});
    TextLabel& gems = HeaderText(header.sceneObject(), "Gems", {50, 0});
    RectTransform& openRt = EnsureRectTransform(header.sceneObject().CreateChild("OpenShop"));
    openRt.SetSizeDelta({200, 70});
    openRt.SetAnchoredPosition({235, 0});
    auto& openImage = openRt.sceneObject().AddComponent<UI::Image>();
    openImage.SetSprite(StartupArt::Sprite("art/ui/button.svg", 200, 70));
    auto& open = openRt.sceneObject().AddComponent<Button>();
    StartupArt::Label(openRt.sceneObject(), "Label", "فروشگاه", 30, Color::White());

    ShopMenu& menu = ShopMenu::Build(root);
    ShopDemoOffers& offers = ShopDemoOffers::Build(root);

    // The prototype must be registered before it can be instantiated by name, and the settings are
    // put in place before Init.
    AdsManager::RegisterPrototype(SceneTree::Require());
    auto& managerObject = SceneTree::Require().InstantiatePrototype(AdsManager::PrototypeName);
    auto* manager = managerObject.GetComponent<AdsManager>();
    manager->_adsSettings = Ads::AdsSettings::Load();
    manager->Init();

    auto& demo = scene.CreateObject("ShopDemo").AddComponent<ShopDemo>();
    demo.out = out;
    demo.headless = options.headless;
    if (auto it = options.developer.find("--auto-buy"); it != options.developer.end()) demo.autoBuy = it->second;
    // Only the scripted ad backend has a watch list. With any other backend the cast gives null
    // and no ad view is made.
    if (auto* scripted = dynamic_cast<ScriptedAdBackend*>(AdLibrary::Current()))
        for (const std::string& zone : scripted->script().watch)
            if (zone == "MainPage") demo.watchMainPage = true;
    demo.ads = manager;
    demo.menu = &menu;
    demo.offers = &offers;
    demo.openButton = &open;
    demo.coins = &coins;
    demo.gems = &gems;
    Profile::ProfileEnvironment env;
    if (!options.dataDir.empty()) env.dataDir = options.dataDir;
    // The server is wired while env is still whole, as the next line moves it into the profile
    // module.
    if (ShopDemoServer::Wanted(options)) demo.server = ShopDemoServer::Wire(options, env);
    demo.profiles = std::make_shared<Profile::ProfileModule>(std::move(env));
}

}  // namespace

// Returns an empty text when the options are fine, else the message to show. Without --auto-buy
// there is nothing to check. The SKU is looked up in the built-in catalogue, so one sold only by
// the server's catalogue is refused, as are an empty SKU and a catalogue that did not load.
std::string CheckShopDemo(const CommandLineOptions& options) {
    auto it = options.developer.find("--auto-buy");
    if (it == options.developer.end()) return {};
    if (!options.developer.count("--demo-shop")) return "--auto-buy needs --demo-shop";
    auto catalogue = Payment::ShopCatalog::LoadDefault();
    const bool sold = catalogue && Payment::ShopCatalog::FindProductBySku(it->second, catalogue.get()) &&
                      !it->second.empty();
    if (!sold) return "--auto-buy: the shop sells no product with SKU '" + it->second + "'";
    return {};
}

void RegisterShopDemo(Engine& engine, const CommandLineOptions& options, std::ostream& out) {
    std::ostream* sink = &out;
    // The options are copied because the scene is built later. The stream is only pointed to and
    // must outlive the scene.
    engine.scenes().RegisterScene(kShopDemoScene, [options, sink](Scene& scene) { BuildShopDemo(scene, options, sink); });
}

namespace {
// Returns a reference to the pointer itself, so the setter can replace it. It starts at standard
// output, so reading it before any setting works.
std::ostream*& ShopOutputSlot() {
    static std::ostream* out = &std::cout;
    return out;
}
}  // namespace

// Null brings back standard output, which keeps the slot from ever being null for the reader
// below.
void SetShopDemoOutput(std::ostream* out) { ShopOutputSlot() = out ? out : &std::cout; }
std::ostream& ShopDemoOutput() { return *ShopOutputSlot(); }

}  // namespace Quillmoor::Main
