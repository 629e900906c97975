#pragma once
// StoreProviderFactory: the provider of a market. NotImplementedError is what a provider throws
// for an operation it does not have; the store manager turns it into a failed attempt.

#include "economy/store/store_provider.h"
#include "economy/store/store_types.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace Quillmoor::Store {

class NotImplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class StoreProviderFactory {
public:
    static constexpr const char* UnsupportedText = "Unsupported market type.";

    // CafeBazaar: a BazaarStoreProvider, Myket: a MyketStoreProvider; any other value throws
    // std::out_of_range with UnsupportedText.
    static std::unique_ptr<IStoreProvider> Create(StoreMarketType marketType);

    // Tests: providers made by `creator` instead (nullptr restores the markets' own).
    using Creator = std::function<std::unique_ptr<IStoreProvider>(StoreMarketType)>;
    static void SetCreatorForTests(Creator creator);
};

}  // namespace Quillmoor::Store
