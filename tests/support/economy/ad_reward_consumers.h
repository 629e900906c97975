#pragma once
// The consumers of an ad reward, as the meta game and the home UI act on it, over a small
// in-memory profile:
//   FakeAdsProfile       - int variables, a wallet and a save counter (installed as the reachable
//                          profile); each wallet commit is a save with a cloud push, as the
//                          profile's rule saves a gem change
//   MetaAdRewardConsumer - on AdRewardStatus: refused -> the home UI forgets its waiting window;
//                          granted, once per session -> +1 "AdsWatched", tells the home UI
//                          AdRewardReceived inside one wallet transaction, whose commit is the
//                          reward's one save.
//   HomeUiAdRewardConsumer - AdRewardReceived, once per session: MainPage pays its gems with
//                          "AddMain", Match3Finish with "AddMatch3Win", through TryBeginWalletReward.

#include "economy/ads/ads_manager.h"
#include "economy/ads/ads_profile.h"
#include "economy/wallet.h"
#include "platform/util/event.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Quillmoor::Testing {

class FakeAdsProfile : public Ads::IAdsProfile {
public:
    FakeAdsProfile();
    bool HasIntVariable(const std::string& name) const override { return ints.count(name) > 0; }
    std::int32_t GetIntVariable(const std::string& name) const override;
    std::int32_t EnsureIntVariable(const std::string& name) override { return ints[name]; }
    void AddToIntVariable(const std::string& name, std::int32_t delta) override { ints[name] += delta; }
    Economy::Wallet* Wallet() override { return wallet.get(); }
    void SaveAdReward() override {
        ++saves;
        ++cloudSaves;
    }
    // Makes this the profile the ad flow reaches.
    void Install();

    std::map<std::string, std::int32_t> ints;
    std::unique_ptr<Economy::Wallet> wallet;
    int saves = 0;
    int cloudSaves = 0;
    // Commits of changes made outside an ad reward's transaction.
    int walletChangeSaves = 0;
};

class HomeUiAdRewardConsumer {
public:
    HomeUiAdRewardConsumer(FakeAdsProfile& profile, std::uint32_t freeGems = 20, std::uint32_t winGems = 30)
        : _profile(profile), _freeGems(freeGems), _winGems(winGems) {}

    void AdRewardReceived(std::int32_t sessionId);
    void ForgetWaitingWindow() { ++forgottenWindows; }

    int confirmedWindows = 0;
    int forgottenWindows = 0;
    int walletRewards = 0;

private:
    FakeAdsProfile& _profile;
    std::uint32_t _freeGems;
    std::uint32_t _winGems;
};

class MetaAdRewardConsumer {
public:
    MetaAdRewardConsumer(Ads::AdsManager& manager, FakeAdsProfile& profile, HomeUiAdRewardConsumer& homeUi);

    int processedRewards = 0;

private:
    void OnAdRewardStatus(Ads::EAdZone zone, bool granted, std::int32_t sessionId);

    FakeAdsProfile& _profile;
    HomeUiAdRewardConsumer& _homeUi;
    Platform::ConnectionBag _connections;
};

}  // namespace Quillmoor::Testing
