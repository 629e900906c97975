/*
 * Runs the shop screen from waking to destruction. Awake builds the widgets and hands the
 * configuration to StoreManager, OnEnable listens to Myket's own events, and Start listens to
 * StoreEvents, validates the configuration and either enables the shop at once or starts the
 * delayed connection routine. Results come back through the handlers, which share _shopReady and
 * write to the status line, the message line and the buy buttons. Update clears a message when its
 * time is up. Myket listeners last while the screen is enabled, store listeners until it is
 * destroyed.
 */
#include "economy/store/ui/store_shop_ui.h"

#include "core/util/text.h"
#include "economy/store/store_events.h"
#include "economy/store/store_log.h"
#include "economy/store/store_manager.h"
#include "economy/store/ui/store_debug_log_overlay.h"
#include "economy/store/ui/store_product_item_ui.h"
#include "economy/store/ui/store_shop_layout_factory.h"
#include "platform/market/market_backend.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/time/time.h"
#include "platform/ui/event_system.h"

#include <locale>
#include <sstream>

namespace Quillmoor::Store {

namespace P = Quillmoor::Platform;

namespace {
constexpr std::string_view Source = "StoreShopUI";

void Info(const std::string& text) { StoreLog::Info(Source, text); }
void Warning(const std::string& text) { StoreLog::Warning(Source, text); }
void Error(const std::string& text) { StoreLog::Error(Source, text); }

P::Myket::Billing& MyketLibrary() { return *P::MarketLibrary::Require().MyketBilling(); }

void EnsureMyketReceiver() {
    MyketLibrary().EnsureEventReceiver();
    Info("[StoreShopUI] Myket event receiver ensured.");
}

// Lowers both sides, so "Billing NOT SUPPORTED" matches "not supported". Only ASCII letters are
// folded.
bool ContainsIgnoringCase(const std::string& text, std::string_view part) {
    return Core::Util::ToLowerAscii(text).find(Core::Util::ToLowerAscii(part)) != std::string::npos;
}

// Seconds as the log line shows them: "1", "0.5".
std::string Seconds(float value) {
    std::ostringstream out;
    // A new stream takes the global locale, which could print 0.5 as "0,5"; the classic locale
    // fixes the decimal point.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Which store event a subscription id belongs to.
enum Subscription { Initialized, InitializationFailed, PurchaseCompleted, PurchaseFailed };
}  // namespace

std::string StoreShopUI::EditorOnlyMessage() {
    return std::string("Myket billing cannot run in the") + " " + StoreManager::EngineName +
           " Editor. Build the Android APK, install it from Myket on your phone, then test there.";
}

// A blank error gets a general sentence, so the player never sees an empty message. The install
// tip is added only to errors containing one of two phrases, in any letter case; other errors pass
// through unchanged.
std::string StoreShopUI::FormatInitError(const std::string& error) {
    if (Core::Util::IsBlank(error)) return "Store initialization failed.";
    if (ContainsIgnoringCase(error, "did not respond") || ContainsIgnoringCase(error, "not supported"))
        return error +
               "\n\nTip: Install the app from the store (Myket/Cafe Bazaar), not sideloaded APK, and confirm package "
               "name matches your store console.";
    return error;
}

// The overlay comes first so that it exists before the first line is logged to it. The
// configuration is prepared here, ahead of Start, which validates it and reads the active market.
void StoreShopUI::Awake() {
    StoreDebugLogOverlay::EnsureExists();
    StoreDebugLogOverlay::Log("[StoreShopUI] Sample scene shop starting.");
    EnsureLayout(false);
    // Created only when the search finds none, so an event system already in the scene is kept.
    // The new one is marked to survive scene loads.
    if (!P::SceneObject::FindObjectOfType<P::UI::EventSystem>(true)) {
        auto& events = P::SceneObject::Create("EventSystem");
        P::DontDestroyOnLoad(events);
        events.AddComponent<P::UI::EventSystem>();  // its pointer input is the standalone module
    }
    EnsureMyketReceiver();
    PrepareConfiguration();
}

void StoreShopUI::EnsureLayoutForEditor() { EnsureLayout(true); }

// Without always, a complete layout is left alone; one empty row reference or label is enough to
// rebuild everything. After a build all references are replaced together, so rows and labels come
// from the same layout.
void StoreShopUI::EnsureLayout(bool always) {
    bool missing = _productItems.empty() || !_statusText || !_messageText;
    for (const auto& item : _productItems) missing = missing || !item;
    if (!always && !missing) return;
    StoreShopLayoutFactory::EnsureCanvasComponents(sceneObject());
    auto built = StoreShopLayoutFactory::Build(sceneObject());
    _productItems.assign(built.ProductItems.begin(), built.ProductItems.end());
    _statusText = built.StatusText;
    _messageText = built.MessageText;
}

// Tries three sources in order: the configuration already held, the loaded asset, then the one
// StoreManager has. The first hit is kept in _configuration, so later calls return at once.
// Returns false only when all three give nothing.
bool StoreShopUI::LoadConfiguration() {
    if (_configuration) return true;
    if (auto loaded = StoreConfiguration::LoadAsset()) {
        _configuration = std::make_shared<StoreConfiguration>(std::move(*loaded));
        return true;
    }
    if (auto& managed = StoreManager::Instance().Configuration()) _configuration = managed;
    return _configuration != nullptr;
}

// A missing configuration is passed over silently here; ValidateConfiguration meets the same case
// in Start and reports it on screen.
void StoreShopUI::PrepareConfiguration() {
    if (!LoadConfiguration()) return;
    _configuration->EnsureDefaultMarkets();
    // The switch to Myket needs a Myket entry in the configuration. Without one the active market
    // stays as it was, and InitializeWhenSceneReady then takes its other branch.
    if (_configuration->ActiveMarket != StoreMarketType::Myket && _configuration->GetMarketConfiguration(StoreMarketType::Myket))
        _configuration->ActiveMarket = StoreMarketType::Myket;
    StoreManager::Instance().SetConfiguration(_configuration);
}

// The flag stops a repeated enable from subscribing twice, which would run each handler twice per
// event. OnDisable clears it, so the next enable subscribes again.
void StoreShopUI::OnEnable() {
    if (_myketEventsRegistered) return;
    _myketEventsRegistered = true;
    // The callbacks hold a Ref rather than this, and each one asks it for the screen before
    // calling, so an event that finds no screen does nothing.
    P::Ref<StoreShopUI> self(this);
    auto& events = MyketLibrary().events();
    _myketEvents += events.billingSupported.Subscribe([self] {
        if (auto* screen = self.Get()) screen->HandleMyketBillingSupported();
    });
    _myketEvents += events.billingNotSupported.Subscribe([self](const std::string& error) {
        if (auto* screen = self.Get()) screen->HandleMyketBillingNotSupported(error);
    });
}

// Drops only the Myket connections. The StoreEvents subscriptions stay, so store results still
// reach a disabled screen.
void StoreShopUI::OnDisable() {
    _myketEvents.DisconnectAll();
    _myketEventsRegistered = false;
}

// Subscribes before anything can start a connection, so a quick result is not missed. Each id is
// stored with its event, since Unsubscribe has to return it to that same event.
void StoreShopUI::Start() {
    P::Ref<StoreShopUI> self(this);
    _storeSubscriptions.emplace_back(Initialized, StoreEvents::OnStoreInitialized.Subscribe([self] {
        if (auto* screen = self.Get()) screen->HandleStoreInitialized();
    }));
    _storeSubscriptions.emplace_back(InitializationFailed,
                                     StoreEvents::OnStoreInitializationFailed.Subscribe([self](const std::string& error) {
                                         if (auto* screen = self.Get()) screen->HandleStoreInitializationFailed(error);
                                     }));
    _storeSubscriptions.emplace_back(PurchaseCompleted, StoreEvents::OnPurchaseCompleted.Subscribe([self](const PurchaseResult& r) {
        if (auto* screen = self.Get()) screen->HandlePurchaseCompleted(r);
    }));
    _storeSubscriptions.emplace_back(PurchaseFailed, StoreEvents::OnPurchaseFailed.Subscribe([self](const PurchaseResult& r) {
        if (auto* screen = self.Get()) screen->HandlePurchaseFailed(r);
    }));

    std::string error;
    // A failed check ends Start here: the buttons are off, the reason is shown, and no connection
    // is attempted.
    if (!ValidateConfiguration(error)) {
        Error("[StoreShopUI] Config validation failed: " + error);
        SetBuyButtons(false);
        SetStatus("Config Error");
        ShowMessage(error, _messageDuration);
        return;
    }
    Info("[StoreShopUI] Configuration valid for market '" + ToString(_configuration->ActiveMarket) + "'.");
    RefreshProducts();
    SetBuyButtons(false);
    if (auto* message = _messageText.Get()) message->SetText("");
    // A negative time means no message is waiting to be cleared, so Update skips its check.
    _messageHideTime = -1;

    if (MyketLibrary().IsRunningOnDevice()) {
        StoreManager& manager = StoreManager::Instance();
        // Both conditions are required. An initialized manager without billing support goes on to
        // the delayed connection below.
        if (manager.IsInitialized() && manager.IsBillingSupported()) {
            Info("[StoreShopUI] StoreManager already initialized — enabling shop.");
            HandleStoreInitialized();
            return;
        }
        Info("[StoreShopUI] Waiting " + Seconds(_initDelaySeconds) + "s then initializing store...");
        SetStatus(MarketLabel() + " — initializing...");
        // The handle is kept so that OnDestroy can stop the routine and IsConnecting can ask about
        // it.
        _initRoutine = StartRoutine(InitializeWhenSceneReady());
        return;
    }
    SetStatus(MarketLabel() + " — Editor Only");
    ShowMessage(EditorOnlyMessage(), _errorMessageDuration);
}

// Loads again because Awake may have found nothing. Defaults are filled in before the active
// market is looked up, so a market they supply counts as present. On failure error holds the text
// to show; on success it is left untouched.
bool StoreShopUI::ValidateConfiguration(std::string& error) {
    if (!LoadConfiguration()) {
        error = "Missing StoreConfiguration. Assign it on StoreShopUI or place it at Resources/StoreConfiguration.";
        return false;
    }
    _configuration->EnsureDefaultMarkets();
    if (!_configuration->GetActiveMarketConfiguration()) {
        error = "No market configuration found for '" + ToString(_configuration->ActiveMarket) + "'.";
        return false;
    }
    StoreManager::Instance().SetConfiguration(_configuration);
    return true;
}

// Waits three frames, then the delay in real seconds; a delay of zero or less skips the second
// wait. Everything checked before the wait may have changed by its end, so the enabled state and
// the manager's readiness are tested again before connecting.
P::Routine StoreShopUI::InitializeWhenSceneReady() {
    Info("[StoreShopUI] InitializeWhenSceneReady — waiting for scene frames...");
    co_await P::WaitFrames(3);
    if (_initDelaySeconds > 0) co_await P::WaitRealSeconds(_initDelaySeconds);
    EnsureMyketReceiver();
    if (!isActiveAndEnabled()) {
        Warning("[StoreShopUI] Init aborted — StoreShopUI disabled.");
        co_return;
    }
    StoreManager& manager = StoreManager::Instance();
    // Another caller may have finished the connection during the wait; going on would connect a
    // second time.
    if (manager.IsInitialized() && manager.IsBillingSupported()) {
        Info("[StoreShopUI] Store became ready during delay.");
        HandleStoreInitialized();
        co_return;
    }
    manager.SetConfiguration(_configuration);
    // A null configuration also falls to the direct Myket connection, because only a non-null one
    // with another market takes the first branch.
    if (_configuration && _configuration->ActiveMarket != StoreMarketType::Myket) {
        Info("[StoreShopUI] Calling StoreManager.Initialize() for Cafe Bazaar.");
        manager.Initialize();
    } else {
        Info("[StoreShopUI] Calling StoreManager.ConnectMyketDirect() (IABTestScene path).");
        manager.ConnectMyketDirect();
    }
}

// Several paths lead here: the store event, Myket's billingSupported, Start and the delayed
// routine. The flag lets the first one through and turns the rest into no-ops until a failure
// clears it.
void StoreShopUI::HandleStoreInitialized() {
    if (_shopReady) return;
    _shopReady = true;
    Info("[StoreShopUI] Shop READY — buy buttons enabled.");
    SetBuyButtons(true);
    RefreshProducts();
    SetStatus(MarketLabel() + " — ready");
}

// Clearing _shopReady first lets a later success run HandleStoreInitialized in full and turn the
// buttons back on.
void StoreShopUI::HandleStoreInitializationFailed(const std::string& error) {
    _shopReady = false;
    Error("[StoreShopUI] Init FAILED: " + error);
    SetStatus(MarketLabel() + " — error");
    SetBuyButtons(false);
    ShowMessage(FormatInitError(error), _errorMessageDuration);
}

// Passes Myket's event on to the manager if it does not yet report billing support. The flag is
// tested after that call, since the call may already have led to HandleStoreInitialized through
// the store event.
void StoreShopUI::HandleMyketBillingSupported() {
    Info("[StoreShopUI] Myket billingSupported.");
    StoreManager& manager = StoreManager::Instance();
    if (!manager.IsBillingSupported()) manager.NotifyMyketBillingSupported();
    if (!_shopReady) HandleStoreInitialized();
}

void StoreShopUI::HandleMyketBillingNotSupported(const std::string& error) {
    Warning("[StoreShopUI] Myket billingNotSupported: " + error);
    StoreManager& manager = StoreManager::Instance();
    // With an initialized manager, a shop that is already ready ignores the event and one that is
    // not shows the failure. Otherwise the error goes to the manager, and nothing is shown from
    // here.
    if (manager.IsInitialized()) {
        if (!_shopReady) HandleStoreInitializationFailed(error);
        return;
    }
    manager.NotifyMyketBillingNotSupported(error);
}

void StoreShopUI::HandlePurchaseCompleted(const PurchaseResult& result) {
    // Falls back to the id derived from ProductId when the result carries no internal id, so the
    // message always names a product by one of the two.
    const std::string id = Core::Util::IsBlank(result.InternalProductId) ? ProductIdExtensions::ToInternalId(result.ProductId)
                                                                        : result.InternalProductId;
    ShowMessage("Purchase of " + id + " completed successfully.", _messageDuration);
}

void StoreShopUI::HandlePurchaseFailed(const PurchaseResult& result) {
    ShowMessage(Core::Util::IsBlank(result.ErrorMessage) ? "Purchase failed." : result.ErrorMessage, _messageDuration);
}

// A new message replaces the old text and its deadline. Shown at time 10 for 3 seconds, it is
// cleared by the first Update at 13 or later. A duration of zero or less uses _messageDuration.
// Unscaled time keeps messages expiring while game time is paused.
void StoreShopUI::ShowMessage(const std::string& text, float duration) {
    if (auto* message = _messageText.Get()) message->SetText(text);
    _messageHideTime = P::Time::unscaledTime() + (duration > 0 ? duration : _messageDuration);
}

void StoreShopUI::SetStatus(const std::string& text) {
    if (auto* status = _statusText.Get()) status->SetText(text);
}

// Every case other than Cafe Bazaar reads as Myket, including a missing configuration.
std::string StoreShopUI::MarketLabel() const {
    return _configuration && _configuration->ActiveMarket == StoreMarketType::CafeBazaar ? "Current Store: Cafe Bazaar"
                                                                                         : "Current Store: Myket";
}

void StoreShopUI::SetBuyButtons(bool enabled) {
    for (const auto& item : _productItems)
        if (auto* row = item.Get()) row->SetPurchaseEnabled(enabled);
}

void StoreShopUI::RefreshProducts() {
    if (!_configuration) return;
    for (const auto& item : _productItems)
        if (auto* row = item.Get()) row->Refresh(_configuration.get());
}

void StoreShopUI::Update() {
    if (_messageHideTime >= 0 && P::Time::unscaledTime() >= _messageHideTime) {
        _messageHideTime = -1;
        if (auto* message = _messageText.Get()) message->SetText("");
    }
}

// Ids are meaningful only to the event that issued them, hence the switch. Clearing the list makes
// a second call harmless.
void StoreShopUI::Unsubscribe() {
    for (auto [event, id] : _storeSubscriptions) {
        switch (event) {
            case Initialized: StoreEvents::OnStoreInitialized.Unsubscribe(id); break;
            case InitializationFailed: StoreEvents::OnStoreInitializationFailed.Unsubscribe(id); break;
            case PurchaseCompleted: StoreEvents::OnPurchaseCompleted.Unsubscribe(id); break;
            case PurchaseFailed: StoreEvents::OnPurchaseFailed.Unsubscribe(id); break;
        }
    }
    _storeSubscriptions.clear();
}

void StoreShopUI::OnDestroy() {
    // The exchange empties the member before the stop runs, so the handle is not stopped twice.
    if (_initRoutine) StopRoutine(std::exchange(_initRoutine, {}));
    Unsubscribe();
}

}  // namespace Quillmoor::Store
