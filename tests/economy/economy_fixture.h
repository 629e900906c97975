#pragma once
// The economy against the in-memory fake game server: a signed-in test hub, the scriptable economy
// server functions, fresh in-memory preferences, and a wallet the service resolves as the profile's.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/networking/economy_hub.h"
#include "economy/economy_service.h"
#include "economy/wallet.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "support/economy/economy_test_hub.h"
#include "support/economy/fake_economy_server.h"
#include "support/fake_nakama_server.h"
#include "support/reset_statics.h"

namespace Quillmoor::Economy::Testing {

class EconomyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
        Quillmoor::Testing::ResetAllStatics();
        hub = EconomyTestHub::Install(server);
        user = hub->SignIn();
        wallet = std::make_shared<Wallet>();
        wallet->RepairAfterJsonLoad();
        EconomyService::SetProfileWalletSource([this] { return wallet; });
    }
    void TearDown() override {
        DrainQueue();
        Quillmoor::Testing::ResetAllStatics();
    }

    template <typename T>
    T Await(const Platform::Task<T>& task) {
        EXPECT_TRUE(Pump(task));
        return task.Result();
    }
    std::uint32_t Coins() const { return wallet->GetAmount(CurrencyName::Coin); }
    // A baseline as an earlier run left it.
    void StoreBaseline(std::int64_t seq, std::uint32_t balance) {
        EconomyService::EnsureUserScope(user);
        EconomyService::ApplyServerBalance(balance, seq, std::make_shared<Wallet>());
    }

    Quillmoor::Testing::FakeNakamaServer server;
    FakeEconomyServer economy{server};
    std::shared_ptr<EconomyTestHub> hub;
    std::string user;
    std::shared_ptr<Wallet> wallet;
};

}  // namespace Quillmoor::Economy::Testing
