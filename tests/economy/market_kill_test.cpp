// A purchase paid at the stand-in market survives a kill of the game at every point around the
// client's record and callback: a child process buys and is killed with SIGKILL before the client
// records the purchase, between the record and the purchase flow's callback, and after the
// callback; a fresh start over the same folder then lists the market's purchases and records the
// paid one as Purchased exactly once.

#include "economy/payment/iap_manager.h"
#include "economy/payment/purchase_record_store.h"
#include "platform/market/market_backend.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/scene_object.h"
#include "support/economy/market_fixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Quillmoor::Payment {
namespace {

namespace Bz = Platform::Bazaar;

// The stand-in with one change: the game dies as the purchase's answer reaches it.
class KillOnPurchaseAnswer : public Platform::MarketBackend {
public:
    explicit KillOnPurchaseAnswer(std::unique_ptr<Platform::MarketBackend> inner) : inner_(std::move(inner)) {}
    std::string_view Name() const override { return "kill-on-answer"; }
    std::shared_ptr<Platform::Myket::Billing> MyketBilling() override { return inner_->MyketBilling(); }
    std::unique_ptr<Bz::Payment> CreateBazaarPayment(const Bz::PaymentConfiguration& c, std::string* why) override {
        auto inner = inner_->CreateBazaarPayment(c, why);
        return inner ? std::make_unique<Payment>(std::move(inner)) : nullptr;
    }

private:
    struct Payment : Bz::Payment {
        explicit Payment(std::unique_ptr<Bz::Payment> to) : to(std::move(to)) {}
        Platform::Task<Bz::Result<bool>> Connect(Callback<bool> cb) override { return to->Connect(std::move(cb)); }
        Platform::Task<Bz::Result<Bz::PurchaseInfo>> Purchase(const std::string& id, Bz::ProductType type, Callback<Bz::PurchaseInfo>,
                                                              const std::string& payload) override {
            return to->Purchase(id, type, [](const Bz::Result<Bz::PurchaseInfo>&) { ::raise(SIGKILL); }, payload);
        }
        Platform::Task<Bz::Result<std::vector<Bz::PurchaseInfo>>> GetPurchases(Bz::ProductType type) override {
            return to->GetPurchases(type);
        }
        Platform::Task<Bz::Result<std::vector<Bz::SkuDetails>>> GetSkuDetails(const std::vector<std::string>& skus,
                                                                              Bz::ProductType type) override {
            return to->GetSkuDetails(skus, type);
        }
        Platform::Task<Bz::Result<bool>> Consume(const std::string& token) override { return to->Consume(token); }
        void Disconnect() override { to->Disconnect(); }
        std::unique_ptr<Bz::Payment> to;
    };
    std::unique_ptr<Platform::MarketBackend> inner_;
};

enum class KillPoint { BeforeRecord, BetweenRecordAndCallback, AfterCallback };

class MarketKillTest : public Testing::MarketFixture {
protected:
    void UseFilePreferences() {
        Platform::PlayerPrefs::Use(std::make_shared<Platform::Preferences>(DataPath() / "prefs.sqlite"));
    }
    [[noreturn]] void Child(KillPoint point) {
        UseFilePreferences();
        StartMarket();
        if (point == KillPoint::BeforeRecord) {
            // The same market, its purchase answers reaching a game that dies at once.
            Platform::StandInOptions options;
            options.dataDir = DataPath();
            options.privateKeyPem = keys.privateKeyPem;
            Platform::MarketLibrary::Use(
                std::make_unique<KillOnPurchaseAnswer>(std::make_unique<Platform::StandInMarketBackend>(std::move(options))));
        }
        auto& client = MakeObject("IapManager").AddComponent<IapManager>();
        auto task = client.PurchaseWithCallBack(
            "gem_500",
            [point](const std::string&) {
                if (point == KillPoint::BetweenRecordAndCallback) ::raise(SIGKILL);
                return Platform::CompletedTask();
            },
            [](bool) { _exit(5); });
        host().RunUntil([&] { return task.IsCompleted(); }, 2000);
        if (point == KillPoint::AfterCallback) ::raise(SIGKILL);
        _exit(6);  // a kill point was missed
    }
};

TEST_F(MarketKillTest, APaidPurchaseIsRecordedExactlyOnceAfterAKillAtEveryPoint) {
    int kills = 0;
    for (KillPoint point : {KillPoint::BeforeRecord, KillPoint::BetweenRecordAndCallback, KillPoint::AfterCallback}) {
        SCOPED_TRACE(static_cast<int>(point));
        TearDown();
        SetUp();
        std::fflush(nullptr);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) Child(point);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with " << status;
        ++kills;

        // A fresh start over the same folder.
        UseFilePreferences();
        StartMarket();
        ASSERT_EQ(market->Market().Owned().size(), 1u);  // paid before the kill
        const std::string token = market->Market().Owned()[0].token;
        auto& client = MakeObject("IapManager").AddComponent<IapManager>();
        RunFrames(3);
        for (int listing = 0; listing < 2; ++listing) {
            Finish(client.GetPurchases());
            auto records = PurchaseRecordStore::GetAll();
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].Sku, "gem_500");
            EXPECT_EQ(records[0].Token, token);
            EXPECT_EQ(records[0].State, PurchaseRecordState::Purchased);
        }
    }
    EXPECT_EQ(kills, 3);
}

}  // namespace
}  // namespace Quillmoor::Payment
