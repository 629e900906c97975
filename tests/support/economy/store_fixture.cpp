/*
 * Gives store tests a provider that answers only when told to, and turns store events and log
 * entries into plain text lines a test can compare. The fake provider notes each request and holds
 * its callback until the test calls it. ReadyManager joins the parts: it installs the fake, hands
 * over the configuration, starts the manager and answers the initialization.
 */
#include "support/economy/store_fixture.h"

#include "core/logging/log_buffer.h"
#include "economy/store/store_events.h"
#include "economy/store/store_provider_factory.h"
#include "platform/market/market_backend.h"
#include "support/reset_statics.h"

#include <algorithm>

namespace Quillmoor::Testing {

using namespace Store;

void FakeStoreProvider::Initialize(const MarketConfiguration*, StatusCallback callback) {
    // Noted before the throw, so a refused initialization still shows in calls; the held callback
    // is then left as it was.
    calls.push_back("init");
    if (initIsNotImplemented) throw NotImplementedError("Initialization is not implemented for this market.");
    init = std::move(callback);
}
void FakeStoreProvider::QueryInventory(const std::vector<std::string>* skus, StatusCallback callback) {
    // A null list and an empty one both read "inventory:0"; three SKUs read "inventory:3".
    calls.push_back("inventory:" + std::to_string(skus ? skus->size() : 0));
    // One callback is held per kind of request, so a second query before an answer replaces the
    // first one's callback.
    inventory = std::move(callback);
}
void FakeStoreProvider::QueryProducts(const std::vector<std::string>* skus, StatusCallback callback) {
    calls.push_back("products:" + std::to_string(skus ? skus->size() : 0));
    products = std::move(callback);
}
void FakeStoreProvider::Purchase(const std::string& sku, const std::string* payload, PurchaseCallback callback) {
    // A null payload is written as "-", as in "purchase:gem100:-", while an empty one leaves
    // nothing after the last colon.
    calls.push_back("purchase:" + sku + ":" + (payload ? *payload : "-"));
    purchase = std::move(callback);
}
void FakeStoreProvider::Consume(const std::string& sku, PurchaseCallback callback) {
    calls.push_back("consume:" + sku);
    consume = std::move(callback);
}
void FakeStoreProvider::RestorePurchases(RestoreCallback callback) {
    calls.push_back("restore");
    restore = std::move(callback);
}
// The flags change before the callback runs, so code it calls already sees the new state. A failed
// answer also sets initialized and only leaves supported false. The callback is taken out first,
// so a second answer calls nothing and a new Initialize made from inside it keeps its own
// callback.
void FakeStoreProvider::AnswerInit(bool success, const std::string& error) {
    initialized = true;
    supported = success;
    auto callback = std::exchange(init, nullptr);
    if (callback) callback(success, error);
}

void StoreFixture::SetUp() {
    HeadlessFixture::SetUp();
    Quillmoor::Testing::ResetAllStatics();
    auto backend = std::make_unique<Platform::RecordingMarketBackend>();
    recording = backend.get();
    Platform::MarketLibrary::Use(std::move(backend));
    logSubscription_ = Tolme::Logging::LogBuffer::OnEntryAdded.Subscribe(
        [this](const Tolme::Logging::LogEntry& e) { logs.push_back(e.Message); });

    // Captured by value below, because the handlers run after SetUp has returned.
    auto name = [](const PurchaseResult& r) { return r.InternalProductId; };
    StoreEvents::OnStoreInitialized.Subscribe([this] { events.push_back("initialized"); });
    StoreEvents::OnStoreInitializationFailed.Subscribe([this](const std::string& e) { events.push_back("initFailed:" + e); });
    StoreEvents::OnPurchaseCompleted.Subscribe([this, name](const PurchaseResult& r) { events.push_back("completed:" + name(r)); });
    StoreEvents::OnPurchaseFailed.Subscribe(
        [this, name](const PurchaseResult& r) { events.push_back("failed:" + name(r) + ":" + r.ErrorMessage); });
    StoreEvents::OnInventoryUpdated.Subscribe([this] { events.push_back("inventory"); });
    StoreEvents::OnProductsUpdated.Subscribe(
        [this](const StoreProductList& list) { events.push_back("products:" + std::to_string(list.size())); });
    StoreEvents::OnPurchaseConsumed.Subscribe([this, name](const PurchaseResult& r) { events.push_back("consumed:" + name(r)); });
    StoreEvents::OnPurchaseConsumeFailed.Subscribe([this](const std::string& e) { events.push_back("consumeFailed:" + e); });
    StoreEvents::OnPurchasesRestored.Subscribe([this](const std::vector<PurchaseResult>& list) {
        std::string ids;
        // Ids are joined in list order, as in "restored:Gem100,Premium"; an empty list gives
        // "restored:".
        for (const auto& r : list) ids += (ids.empty() ? "" : ",") + r.InternalProductId;
        events.push_back("restored:" + ids);
    });
}

void StoreFixture::TearDown() {
    // The handler writes into this fixture's logs, so it is removed before the rest of the
    // tear-down can log.
    Tolme::Logging::LogBuffer::OnEntryAdded.Unsubscribe(logSubscription_);
    HeadlessFixture::TearDown();
    Quillmoor::Testing::ResetAllStatics();
}

void StoreFixture::UseFakeProviders() {
    StoreProviderFactory::SetCreatorForTests([this](StoreMarketType market) {
        auto provider = std::make_unique<FakeStoreProvider>(market);
        // The caller receives ownership, so the plain pointer and the alive flag are both copied
        // out before the provider is returned.
        providers.push_back(provider.get());
        providersAlive.push_back(provider->alive);
        return provider;
    });
}

// Looks at the newest provider only, and reads its alive flag before giving out the pointer. An
// older provider is not returned even if it still exists.
FakeStoreProvider* StoreFixture::LastProvider() const {
    if (providers.empty() || !*providersAlive.back()) return nullptr;
    return providers.back();
}

StoreManager& StoreFixture::ReadyManager(bool autoQueryInventory) {
    UseFakeProviders();
    // Fills in Markets, which the next line dereferences. The inventory setting is in place before
    // the manager starts, so it already holds when initialization is answered.
    config->EnsureDefaultMarkets();
    for (auto& m : *config->Markets) m->AutoQueryInventory = autoQueryInventory;
    StoreManager& manager = StoreManager::Instance();
    manager.SetConfiguration(config);
    manager.Initialize();
    LastProvider()->AnswerInit(true);
    // Drops the events of the start-up, so a test sees only what follows. The provider's calls are
    // kept and still begin with "init".
    events.clear();
    return manager;
}

std::shared_ptr<StoreConfiguration> StoreFixture::MakeConfiguration(StoreMarketType market) {
    auto c = std::make_shared<StoreConfiguration>();
    c->ActiveMarket = market;
    // Each product is mapped for both markets, so either can be the active one. The gem ids differ
    // by market, "gem100" against "gem_100", which shows whose mapping was used; "premium" is the
    // same in both.
    auto product = [](const char* id, StoreProductType type, const char* myket, const char* bazaar) {
        StoreProduct p;
        p.InternalProductId = id;
        p.ProductType = type;
        p.Mappings = std::vector<std::optional<StoreProductMapping>>{
            StoreProductMapping{StoreMarketType::Myket, std::string(myket), "10000", "IRR", std::nullopt, std::nullopt},
            StoreProductMapping{StoreMarketType::CafeBazaar, std::string(bazaar), "10000", "IRR", std::nullopt, std::nullopt}};
        return p;
    };
    c->Products = std::vector<std::optional<StoreProduct>>{
        product("Gem100", StoreProductType::Consumable, "gem100", "gem_100"),
        product("Gem550", StoreProductType::Consumable, "gem550", "gem_550"),
        product("Premium", StoreProductType::NonConsumable, "premium", "premium")};
    c->EnsureDefaultMarkets();
    return c;
}

void StoreFixture::RunRealSeconds(double seconds) {
    // Rounds to the nearest whole frame at 60 a second: 1.5 seconds makes 90 steps, and 0.005
    // seconds makes none.
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) Step(1.0 / 60);
}

bool StoreFixture::Logged(const std::string& part) const {
    return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Matches at the start of the line only and keeps the order of arrival. A short prefix can take in
// several kinds: "init" finds both "initialized" and "initFailed:".
std::vector<std::string> StoreFixture::Events(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

}  // namespace Quillmoor::Testing
