/*
 * Keeps one build profile per market, copying profiles on the way in, and recognises product
 * import sources without importing them.
 */
#include "economy/store/store_market_profiles.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Quillmoor::Store {

std::shared_ptr<StoreMarketProfile> StoreMarketProfile::Clone() const {
    auto copy = std::make_shared<StoreMarketProfile>(*this);
    // The copy constructor copied shared pointers, so the list is refilled with clones; otherwise
    // edits would reach both profiles.
    copy->Products.clear();
    for (const auto& p : Products)
        if (p) copy->Products.push_back(p->Clone());
    return copy;
}

StoreMarketProfiles::StoreMarketProfiles()
    : MyketProfile(std::make_shared<StoreMarketProfile>()), BazaarProfile(std::make_shared<StoreMarketProfile>()) {
    MyketProfile->MarketType = StoreMarketType::Myket;
    BazaarProfile->MarketType = StoreMarketType::CafeBazaar;
}

std::shared_ptr<StoreMarketProfile> StoreMarketProfiles::GetProfile(StoreMarketType market) const {
    // Any value but CafeBazaar gets the Myket profile. The stored object itself is returned, so
    // edits to it persist.
    return market == StoreMarketType::CafeBazaar ? BazaarProfile : MyketProfile;
}

void StoreMarketProfiles::SetProfile(StoreMarketType market, const std::shared_ptr<StoreMarketProfile>& profile) {
    if (!profile) return;
    auto copy = profile->Clone();
    // The slot decides the market, whatever the given profile says.
    copy->MarketType = market;
    (market == StoreMarketType::CafeBazaar ? BazaarProfile : MyketProfile) = std::move(copy);
}

bool JsonProductImporter::CanImport(const std::string& source) const {
    if (IsBlank(source)) return false;
    auto begin = source.find_first_not_of(" \t\r\n\f\v");
    auto end = source.find_last_not_of(" \t\r\n\f\v");
    std::string trimmed = source.substr(begin, end - begin + 1);
    if (trimmed.front() == '{') return true;
    // Keeps the subtraction below from wrapping. " Shop.JSON " trims to nine characters and its
    // lowered tail ".json" is accepted; "shop" stops here.
    if (trimmed.size() < 5) return false;
    std::string tail = trimmed.substr(trimmed.size() - 5);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".json";
}

ProductImportResult JsonProductImporter::Import(StoreConfiguration&, const std::string&) {
    throw std::logic_error(NotImplementedText);
}

}  // namespace Quillmoor::Store
