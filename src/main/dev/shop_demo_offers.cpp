/*
 * Puts two purchase routes beside the shop window: an offers window, and a button that raises a
 * move-pack event on an out-of-moves object with no window behind it. Build creates the widgets,
 * and Begin then joins them to one OnlineShop, which both routes buy through. For an unattended
 * run, Sells tells whether a SKU belongs here, Buy starts it, PurchaseEnded is polled, and
 * Describe writes the outcome as JSON. These calls share State, where the SKU and any failure
 * message wait for Describe.
 */
#include "main/dev/shop_demo_offers.h"

#include <sstream>

#include "core/di/context.h"
#include "core/di/module_factory.h"
#include "core/startup/startup_art.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_offers_screen.h"
#include "home_design/modules/online_shop.h"
#include "match3/puzzle/i_level_windows.h"
#include "platform/analytics/analytics_backend.h"
#include "platform/analytics/standin_analytics_backend.h"
#include "platform/files/file_io.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "profile/profile_module.h"
#include "profile/shop_offers_profile_access.h"

namespace Quillmoor::Main {

using namespace Platform;
using namespace Platform::UI;
using HomeDesign::Controllers::StartupArt;
using HomeDesign::Modules::OnlineShop;
using HomeDesign::Ui_Menus::ShopOffersScreen;

namespace {
// The out-of-moves window as far as its pack button goes.
class MovePackButtonWindow : public Match3::View::IMatch3OutOfMoves {};

Button& RowButton(SceneObject& parent, const char* name, const char* label, Vector2 pos) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
    rt.SetSizeDelta({260, 70});
    rt.SetAnchoredPosition(pos);
    rt.sceneObject().AddComponent<UI::Image>().SetSprite(StartupArt::Sprite("art/ui/button.svg", 260, 70));
    auto& button = rt.sceneObject().AddComponent<Button>();
    StartupArt::Label(rt.sceneObject(), "Label", label, 28, Color::White());
    return button;
}

// Searches the normal products before the packages and returns the first one with the move-pack
// button image, or null when there is none or no catalogue. The pointer looks into the catalogue,
// so it is good only while that catalogue is alive.
const Payment::Product* CatalogueMovePack(const Payment::ShopData* catalogue) {
    if (!catalogue) return nullptr;
    for (const auto* list : {&catalogue->NormalProducts, &catalogue->PackageProducts})
        for (const auto& p : *list)
            if (p.ShopBtnImage == Payment::ShopBtnImageName::MovePack) return &p;
    return nullptr;
}
}  // namespace

struct ShopDemoOffers::State {
    Ref<ShopOffersScreen> screen;
    Ref<Button> offersButton, movePackButton;
    std::shared_ptr<Profile::ProfileModule> profiles;
    std::shared_ptr<Core::DI::Context> context;
    std::shared_ptr<OnlineShop> shop;
    std::shared_ptr<const Payment::ShopData> catalogue;
    // Begin hands the shop module this object's address, and BuyMovePack raises the purchase event
    // on it, so it must stay in place inside State.
    MovePackButtonWindow outOfMoves;
    // Set by Buy only. Describe compares it with the move pack and the offers to decide what to
    // report.
    std::string boughtSku;
    std::string failure;
    bool failed = false;
    ConnectionBag connections;
};

ShopDemoOffers::ShopDemoOffers() : _state(std::make_unique<State>()) {}
ShopDemoOffers::~ShopDemoOffers() {
    // The handlers capture `this`, so they are cut off before State is freed.
    _state->connections.DisconnectAll();
}

ShopDemoOffers& ShopDemoOffers::Build(SceneObject& root) {
    RectTransform& row = EnsureRectTransform(root.CreateChild("OfferButtons"));
    row.SetAnchors({0.5f, 1}, {0.5f, 1});
    row.SetSizeDelta({700, 80});
    row.SetAnchoredPosition({0, -150});
    // The centres are 300 apart and each button is 260 wide, which leaves a gap of 40 between
    // them.
    Button& offers = RowButton(row.sceneObject(), "OpenOffers", "پیشنهادها", {-150, 0});
    Button& movePack = RowButton(row.sceneObject(), "BuyMovePack", "بسته حرکت", {150, 0});
    ShopOffersScreen& screen = ShopOffersScreen::Build(root);
    auto& self = row.sceneObject().AddComponent<ShopDemoOffers>();
    self._state->screen = &screen;
    self._state->offersButton = &offers;
    self._state->movePackButton = &movePack;
    return self;
}

void ShopDemoOffers::Begin(std::shared_ptr<Profile::ProfileModule> profiles,
                           Payment::ITolmeBillingClient* billing,
                           Ref<HomeDesign::Ui_Menus::PurchaseSuccessScreen> successScreen) {
    State& s = *_state;
    s.profiles = std::move(profiles);
    s.catalogue = Payment::ShopCatalog::LoadDefault();
    // An empty catalogue stands in when loading fails, so the code below can dereference it; there
    // are then no offers and no move pack.
    if (!s.catalogue) s.catalogue = std::make_shared<Payment::ShopData>();
    s.context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
    s.context->AddInstance(s.profiles);
    s.shop = s.context->Register<OnlineShop>();
    // Subscribed before Initialize, so a failure raised from there on is recorded. PurchaseEnded
    // relies on this flag when no purchase was ever started.
    s.connections += s.shop->PurchaseFailed.Subscribe([this](const std::string& message) {
        _state->failed = true;
        _state->failure = message;
    });
    if (ShopOffersScreen* screen = s.screen.Get())
        screen->Init(s.catalogue->ShopOfferDatas,
                     Profile::ShopOffersProfileOf(s.profiles->GetLatestActiveProfile(), s.profiles), nullptr);
    s.shop->Initialize(billing, s.catalogue, successScreen, s.screen.Get(), &s.outOfMoves);
    if (Button* b = s.offersButton.Get()) s.connections += b->onClick.Subscribe([this] { OpenOffers(); });
    if (Button* b = s.movePackButton.Get()) s.connections += b->onClick.Subscribe([this] { BuyMovePack(); });
}

void ShopDemoOffers::OpenOffers() {
    if (ShopOffersScreen* screen = _state->screen.Get()) screen->Open();
}

void ShopDemoOffers::BuyMovePack() {
    // Without a move pack in the catalogue nothing is raised.
    if (const Payment::Product* pack = CatalogueMovePack(_state->catalogue.get()))
        _state->outOfMoves.PurchaseMovePack.Raise(*pack);
}

bool ShopDemoOffers::Sells(const std::string& sku) const {
    // Before Begin the State holds no catalogue, so one is loaded just for this call; the local
    // shared pointer keeps it alive while `pack` points into it.
    auto catalogue = _state->catalogue ? _state->catalogue : Payment::ShopCatalog::LoadDefault();
    if (!catalogue || sku.empty()) return false;
    if (const auto* pack = CatalogueMovePack(catalogue.get()); pack && pack->Sku == sku) return true;
    for (const auto& offer : catalogue->ShopOfferDatas)
        if (offer.ShopOfferProduct && offer.ShopOfferProduct->Sku == sku) return true;
    return false;
}

void ShopDemoOffers::Buy(const std::string& sku) {
    _state->boughtSku = sku;
    // The move pack is tried first, so a SKU that is also an offer's is bought through the
    // move-pack event.
    if (const auto* pack = CatalogueMovePack(_state->catalogue.get()); pack && pack->Sku == sku)
        return BuyMovePack();
    ShopOffersScreen* screen = _state->screen.Get();
    if (!screen) return;
    // The window is opened before the pages are looked at, because activeInHierarchy below also
    // depends on the page's parents being active.
    screen->Open();
    for (const auto& ref : screen->Pages()) {
        auto* page = ref.Get();
        if (!page || !page->Offer() || !page->Offer()->ShopOfferProduct ||
            page->Offer()->ShopOfferProduct->Sku != sku)
            continue;
        if (!page->sceneObject().activeInHierarchy()) {
            // No purchase starts on this path, so the failure is recorded here; if there was no
            // earlier purchase, PurchaseEnded then returns true instead of waiting.
            _state->failed = true;
            _state->failure = "the offer selling '" + sku + "' is not available now";
            return;
        }
        page->Buy();
        return;
    }
}

// Before Begin there is no shop and nothing to wait for, so the answer is true. With a shop but no
// purchase started, only a recorded failure ends the wait; once a purchase exists, its own
// completion decides and the failure flag is not consulted.
bool ShopDemoOffers::PurchaseEnded() const {
    if (!_state->shop) return true;
    if (!_state->shop->LastPurchase().IsValid()) return _state->failed;
    return _state->shop->LastPurchase().IsCompleted();
}

void ShopDemoOffers::Describe(nlohmann::ordered_json& result) {
    State& s = *_state;
    std::optional<Payment::ShopPurchaseAttemptResult> attempt;
    // Result is read only after successful completion. A purchase that is missing, pending or
    // faulted leaves `attempt` empty, and the three flags below all come out false.
    if (s.shop && s.shop->LastPurchase().IsValid() && s.shop->LastPurchase().IsCompletedSuccessfully())
        attempt = s.shop->LastPurchase().Result();
    result["success"] = attempt && attempt->Success;
    result["cancelled"] = attempt && attempt->WasCancelled;
    result["ignored"] = attempt && attempt->WasIgnored;
    if (s.failed) result["message"] = s.failure;
    if (attempt && attempt->Success) result["orderId"] = attempt->OrderId;
    // The offers window's next open, as the player would see it.
    const Payment::Product* pack = CatalogueMovePack(s.catalogue.get());
    const bool boughtPack = pack && pack->Sku == s.boughtSku;
    // Opening the window again refreshes what is read below and leaves it open. The move pack
    // skips this, and its result has no "offerShownAtNextOpen" key.
    if (ShopOffersScreen* screen = s.screen.Get(); screen && !boughtPack) {
        screen->Open();
        for (const auto& ref : screen->Pages())
            if (auto* page = ref.Get(); page && page->Offer() && page->Offer()->ShopOfferProduct &&
                                        page->Offer()->ShopOfferProduct->Sku == s.boughtSku)
                result["offerShownAtNextOpen"] = page->sceneObject().activeSelf();
    }
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    if (auto* standIn = dynamic_cast<StandInAnalyticsBackend*>(&AnalyticsLibrary::Require())) {
        std::istringstream in(Files::ReadText(standIn->FilePath()).value_or(""));
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(nlohmann::ordered_json::parse(line, nullptr, false));
    }
    result["revenueEvents"] = lines;
}

}  // namespace Quillmoor::Main
