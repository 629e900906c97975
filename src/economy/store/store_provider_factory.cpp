/*
 * Picks the provider class for a market, or lets a creator set by tests make it instead.
 */
#include "economy/store/store_provider_factory.h"

#include "economy/store/bazaar_store_provider.h"
#include "economy/store/myket_store_provider.h"

namespace Quillmoor::Store {

namespace {
// An empty std::function tests false, which is how Create knows that no test creator is set.
StoreProviderFactory::Creator& TestCreator() {
    static StoreProviderFactory::Creator creator;
    return creator;
}
}  // namespace

std::unique_ptr<IStoreProvider> StoreProviderFactory::Create(StoreMarketType marketType) {
    // Checked before the test creator, so an unsupported market throws in tests as well.
    if (marketType != StoreMarketType::CafeBazaar && marketType != StoreMarketType::Myket)
        throw std::out_of_range(UnsupportedText);
    if (TestCreator()) return TestCreator()(marketType);
    if (marketType == StoreMarketType::CafeBazaar) return std::make_unique<BazaarStoreProvider>();
    return std::make_unique<MyketStoreProvider>();
}

void StoreProviderFactory::SetCreatorForTests(Creator creator) { TestCreator() = std::move(creator); }

}  // namespace Quillmoor::Store
