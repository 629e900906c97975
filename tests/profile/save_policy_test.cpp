// The save rule: the wallet's commits (local write, cloud push, needs-sync mark) by connectivity,
// the reasons that must be on disk at once, saves merged in one frame or one batch, and the stamps
// that make the local and the cloud copy the same bytes.

#include "profile_test_support.h"

#include "economy/economy_service.h"
#include "economy/economy_statics.h"
#include "economy/wallet_transaction.h"
#include "platform/app/engine.h"
#include "profile/profile_files.h"
#include "platform/files/durable_writes.h"
#include "platform/tasks/main_thread_queue.h"

#include <gtest/gtest.h>

namespace Quillmoor::Profile::Testing {
namespace {

Platform::EngineOptions HeadlessEngine() {
    Platform::EngineOptions options;
    options.display = "headless";
    return options;
}

using Economy::CurrencyName;
using Economy::WalletTransaction;

// A cloud side whose connectivity the test sets; it counts pushes and sync requests and keeps the
// bytes each push would send.
class CountingBridge : public NoCloudProfileBridge {
public:
    void SaveProfile(ProfileModule& m) override {
        ++pushes;
        pushed = m.GetBytes();
    }
    WalletSaveContext WalletContext() override { return context; }
    void StampBeforeSave(PlayerProfileV3& p) override {
        if (installSource) (*p.StringVariables)["InstallSource"] = *installSource;
    }
    void RequestSync(const std::string&) override { ++syncRequests; }

    WalletSaveContext context;
    std::optional<std::string> installSource;
    int pushes = 0, syncRequests = 0;
    Bytes pushed;
};

class SavePolicyTest : public ProfileTestBase {
protected:
    void SetUp() override {
        ProfileTestBase::SetUp();
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
        Economy::ResetStatics();
        Platform::DurableWrites::SetObserver([this](std::string_view what) {
            if (what == "replace") ++replaces;
        });
        auto env = Env();
        env.cloudBridge = bridge;
        module = std::make_unique<ProfileModule>(env);
        profile = module->Create();
        module->BindWallet();
    }
    void TearDown() override {
        module.reset();
        Platform::DurableWrites::SetObserver(nullptr);
        Economy::ResetStatics();
        ProfileTestBase::TearDown();
    }
    Economy::Wallet& Wallet() { return *profile->Wallet; }

    std::shared_ptr<CountingBridge> bridge = std::make_shared<CountingBridge>();
    std::unique_ptr<ProfileModule> module;
    std::shared_ptr<PlayerProfileV3> profile;
    int replaces = 0;
};

TEST_F(SavePolicyTest, WalletCommitsWriteLocallyPushAndMarkByConnectivity) {
    struct Row {
        const char* what;
        WalletSaveContext context;  // cloud gate, a connectivity service, online, reconnecting
        std::vector<CurrencyName> changed;
        std::string_view reason;  // empty: lone earns, each its own commit
        int writes, pushes;
        bool marked, syncRequested;
    };
    using C = CurrencyName;
    const WalletSaveContext offline{true, true, false, false}, reconnecting{true, true, false, true},
        online{true, true, true, false}, noService{true, false, false, false}, noCloud{false, true, true, false};
    const Row rows[] = {
        {"gem offline", offline, {C::Gem}, {}, 1, 1, false, false},
        {"coin offline", offline, {C::Coin}, {}, 1, 0, true, false},
        {"coin reconnecting", reconnecting, {C::Coin}, {}, 1, 0, true, true},
        {"coin online", online, {C::Coin}, {}, 1, 1, false, false},
        {"coin, no connectivity service", noService, {C::Coin}, {}, 1, 1, false, false},
        {"coin, no cloud", noCloud, {C::Coin}, {}, 1, 0, true, false},
        {"gem, no cloud", noCloud, {C::Gem}, {}, 1, 1, false, false},
        {"a won level's coins and coupons offline", offline, {C::Coin, C::Coupon}, Economy::LevelWinReason, 1, 1, true,
         false},
        {"a won level's coins and coupons online", online, {C::Coin, C::Coupon}, Economy::LevelWinReason, 1, 1, false,
         false},
        {"an ad reward offline", offline, {C::Gem}, Economy::AdRewardReason, 1, 1, false, false},
        {"a purchase grant offline", offline, {C::Gem, C::Coin}, Economy::PurchaseGrantReason, 1, 1, false, false},
        {"a new profile's starting grant offline", offline, {C::Coin, C::Energy}, StartingGrantReason, 1, 0, false, false},
        {"the server's balance, offline", offline, {C::Coin}, Economy::AuthoritativeBalanceReason, 0, 0, false, false},
        {"the server's balance, reconnecting", reconnecting, {C::Coin}, Economy::AuthoritativeBalanceReason, 0, 0,
         false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        bridge->context = row.context;
        Economy::EconomyService::ClearNeedsCloudSync();
        const int writes = module->WriteCount(), pushes = bridge->pushes, syncs = bridge->syncRequests;
        if (row.reason.empty()) {
            for (C c : row.changed) Wallet().Earn(c, 5, "Test");
        } else if (row.reason == Economy::AuthoritativeBalanceReason) {
            Wallet().ApplyAuthoritativeCoinBalance(Wallet().GetAmount(C::Coin) + 5, 7);
        } else {
            WalletTransaction tx(Wallet(), row.reason);
            for (C c : row.changed) tx.Earn(c, 5, "Test");
        }
        EXPECT_EQ(module->WriteCount() - writes, row.writes);
        EXPECT_EQ(bridge->pushes - pushes, row.pushes);
        EXPECT_EQ(Economy::EconomyService::GetNeedsCloudSync(), row.marked);
        EXPECT_EQ(bridge->syncRequests - syncs, row.syncRequested ? 1 : 0);
    }
}

TEST_F(SavePolicyTest, ReasonsThatMustBeOnDiskFirstAreImmediateAndTheOthersMerge) {
    // Immediate: the market record turns Applied after it; the next start must load the synced
    // coins; the app may be killed after a pause.
    for (SaveReason reason : {SaveReason::PurchaseGranted, SaveReason::LoginSynced, SaveReason::AppPausedOrQuitting})
        EXPECT_TRUE(SavePolicy::For(reason).immediate) << SavePolicy::Name(reason);
    for (SaveReason reason :
         {SaveReason::LevelWon, SaveReason::StageProgress, SaveReason::AdReward, SaveReason::CloudMerged})
        EXPECT_FALSE(SavePolicy::For(reason).immediate) << SavePolicy::Name(reason);
    EXPECT_TRUE(SavePolicy::For(SaveReason::PurchaseGranted).pushToCloud);
    EXPECT_FALSE(SavePolicy::For(SaveReason::LoginSynced).pushToCloud);
    EXPECT_FALSE(SavePolicy::For(SaveReason::CloudMerged).pushToCloud);

    // A batch merges what it holds into one write with the strongest rule; an immediate save inside
    // it writes at once and takes what was waiting along.
    {
        ProfileModule::SaveBatch batch(module.get());
        module->Save(SaveReason::CloudMerged);
        module->Save(SaveReason::StageProgress);
        EXPECT_EQ(module->WriteCount(), 0);
    }
    EXPECT_EQ(module->WriteCount(), 1);
    EXPECT_EQ(bridge->pushes, 1);
    {
        ProfileModule::SaveBatch batch(module.get());
        module->Save(SaveReason::StageProgress);
        module->Save(SaveReason::LoginSynced);
        EXPECT_EQ(module->WriteCount(), 2);
        EXPECT_EQ(bridge->pushes, 2);
    }
    EXPECT_EQ(module->WriteCount(), 2);

    // In a frame, saves wait for the frame's end and become one write.
    Platform::Engine engine(HeadlessEngine());
    Platform::MainThread::Post([this] {
        Wallet().Earn(CurrencyName::Gem, 3, "Test");
        module->Save(SaveReason::SoundSettings);
        module->Save(SaveReason::StageProgress);
        EXPECT_EQ(module->WriteCount(), 2);
    });
    engine.Step(1.0 / 60);
    EXPECT_EQ(module->WriteCount(), 3);
    EXPECT_EQ(bridge->pushes, 3);
    engine.Step(1.0 / 60);
    EXPECT_EQ(module->WriteCount(), 3);
}

TEST_F(SavePolicyTest, AFrameFlushLostWithItsEngineIsScheduledAgainByTheNext) {
    {
        Platform::Engine first(HeadlessEngine());
        // Asked at the frame's end, the write waits for the next frame's end, which never comes.
        first.scheduler().AtEndOfFrame([this] { module->Save(SaveReason::StageProgress); });
        first.Step(1.0 / 60);
        EXPECT_EQ(module->WriteCount(), 0);
    }
    Platform::Engine second(HeadlessEngine());
    Platform::MainThread::Post([this] { module->Save(SaveReason::SoundSettings); });
    second.Step(1.0 / 60);
    EXPECT_EQ(module->WriteCount(), 1);
}

TEST_F(SavePolicyTest, TheStampsComeBeforeTheWriteSoDiskAndCloudHoldTheSameBytes) {
    bridge->installSource = "campaign-7";
    realtimeSeconds = 125;
    module->Save(SaveReason::ProfileEdit);
    ASSERT_EQ(bridge->pushes, 1);
    auto onDisk = ProfileFiles::ReadAll(folder / "wexor.users.profile");
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(*onDisk, bridge->pushed);
    EXPECT_EQ((*profile->StringVariables)["InstallSource"], std::string("campaign-7"));
    EXPECT_EQ((*profile->IntVariables)["TotalSessionsLengthMinute"], 2);
}

TEST_F(SavePolicyTest, OneSaveIsTheSameFileWritesWhateverItMerged) {
    // The first two saves also make the backups; from the third on each save writes alike.
    module->Save(SaveReason::StageProgress);
    module->Save(SaveReason::StageProgress);
    int before = replaces;
    module->Save(SaveReason::StageProgress);
    const int perSave = replaces - before;
    ASSERT_GT(perSave, 0);
    before = replaces;
    {
        ProfileModule::SaveBatch batch(module.get());
        WalletTransaction tx(Wallet(), Economy::LevelWinReason);
        tx.Earn(CurrencyName::Coin, 40, "Match3Level");
        tx.Earn(CurrencyName::Coupon, 2, "Match3Level");
        tx.Commit();
        module->Save(SaveReason::LevelWon);
    }
    EXPECT_EQ(replaces - before, perSave);
}

}  // namespace
}  // namespace Quillmoor::Profile::Testing
