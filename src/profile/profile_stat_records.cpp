#include "profile/profile_stat_records.h"

#include "profile/player_profile.h"

namespace Quillmoor::Profile {

ProfilePurchaseData::ProfilePurchaseData(Platform::DateTime purchaseTime, std::string productId,
                                         std::uint32_t pricePayed, PlayerProfileV3& profile, std::string purchaseId,
                                         bool isEventActive, std::int32_t purchaseNumber,
                                         std::string_view appVersion) {
    SetTime(purchaseTime);
    Market = std::string("CafeBazaar");
    if (profile.StringVariables) {
        auto it = profile.StringVariables->find("Market");
        if (it != profile.StringVariables->end()) Market = it->second;
    }
    PurchaseID = std::move(purchaseId);
    ProductID = std::move(productId);
    PricePayed = pricePayed;
    IsEventActive = isEventActive;
    ABGroup = profile.AbGroup;
    Match3Level = profile.State ? profile.State->LastMatch3LevelWon : 0;
    if (purchaseNumber == -1) {
        std::size_t count = profile.ProfilePurchaseDatas ? profile.ProfilePurchaseDatas->size() : 0;
        PurchaseNumber = static_cast<std::int32_t>(count) + 1;
    } else {
        PurchaseNumber = purchaseNumber;
    }
    CurrentPlayerSessionCount = profile.EnsureIntVariable("TotalSessionCount");
    CurrentPlayerSessionLength = profile.EnsureIntVariable("TotalSessionsLengthMinute");
    CurrentMatch3Retries = profile.EnsureIntVariable("CurrentMatch3Retries");
    if (!profile.StringVariables) profile.StringVariables.emplace();
    auto [it, added] = profile.StringVariables->try_emplace("InstallSource", std::string());
    InstallSource = it->second;
    CurrentAppVersion = std::string(appVersion);
}

void ProfilePurchaseData::SetTime(Platform::DateTime time) {
    PurchaseDate = time;
    PurchaseDay = time.Day();
    PurchaseHour = time.Hour();
    PurchaseMonth = time.Month();
    PurchaseYear = time.Year();
}

}  // namespace Quillmoor::Profile
