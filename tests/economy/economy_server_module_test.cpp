// The economy against the game server's own module (server/economy.lua) on a local server
// started on 127.0.0.1: the coin balance, the paid calls, idempotent request ids and bad input.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/networking/economy_hub.h"
#include "economy/economy_service.h"
#include "economy/economy_statics.h"
#include "economy/wallet.h"
#include "platform/nakama/socket.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "support/economy/economy_test_hub.h"
#include "support/fake_nakama_server.h"
#include "support/reset_statics.h"
#include "support/temp_dir.h"

namespace Quillmoor::Economy::Testing {
namespace {

using Platform::PlayerPrefs;

// Runs the client's wallet code against the server's real rules, so balances are compared on both
// sides: Coins reads the local wallet, ServerWallet asks the server. Setting a coin amount changes
// the local wallet alone; a sync or PublishChunksAsync has to carry it over before the server will
// accept a purchase against it. Preferences live in a file inside a temporary folder, which lets a
// test drop the in-memory state and open the same data again. The wallet object and the hub stay
// the same across such a reopening.
class EconomyModule : public ::testing::Test {
protected:
    void SetUp() override {
        // The server's runtime scripts are loaded before it starts taking requests.
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        server.Start();
        OpenPrefs();
        Networking::EconomyHubAccess::ResetForTests();
        hub = EconomyTestHub::Install(server, true);
        user = hub->SignIn();
        EconomyService::SetProfileWalletSource([this] { return wallet; });
        wallet->RepairAfterJsonLoad();
    }
    void TearDown() override {
        // Queued work is run off first, while the hub, the wallet and the static state it may use
        // are still there.
        DrainQueue();
        Quillmoor::Testing::ResetAllStatics();
    }
    // The preferences of the data folder, as a new process opens them.
    void OpenPrefs() {
        // Dropping the open preferences and the economy's statics forces the next use to read from
        // the file. The wallet source is registered after this call in both places that use it.
        PlayerPrefs::ResetForTests();
        PlayerPrefs::Use(std::make_shared<Platform::Preferences>(data / "prefs.sqlite"));
        ResetEconomyStatics();
    }
    template <typename T>
    T Await(const Platform::Task<T>& task) {
        EXPECT_TRUE(Pump(task));
        return task.Result();
    }
    EconomyRpcResult Call(const std::string& rpc, const std::string& payload) {
        return Await(EconomyService::CallRpcAsync(rpc, payload));
    }
    // Returns the server's balance with its sequence number, so one comparison shows both whether
    // the amount changed and whether a write was counted.
    std::pair<std::uint32_t, std::int64_t> ServerWallet() {
        const auto r = Call("economy_get_wallet", "{}");
        EXPECT_TRUE(r.Success);
        return {r.CoinBalance, r.CoinSeq};
    }
    std::size_t Publishes() const {
        std::size_t n = 0;
        // Each comparison adds 0 or 1. The request log covers the whole test, so the result is a
        // running total and not the count since the last look.
        for (auto& r : server.Requests("http", "POST")) n += r.path == "/v2/rpc/economy_publish_wallet";
        return n;
    }
    std::uint32_t Coins() const { return wallet->GetAmount(CurrencyName::Coin); }

    TestSupport::TempDir data{"economy-data"};
    Quillmoor::Testing::FakeNakamaServer server;
    std::shared_ptr<EconomyTestHub> hub;
    std::string user;
    std::shared_ptr<Wallet> wallet = std::make_shared<Wallet>();
};

TEST_F(EconomyModule, LocalGainsReachTheServerAndARestartAgrees) {
    EXPECT_EQ(ServerWallet(), (std::pair<std::uint32_t, std::int64_t>{0, 0}));
    wallet->SetValue(CurrencyName::Coin, 1250);
    EXPECT_TRUE(Await(EconomyService::SyncWalletFromServerAsync()));
    // The first accepted publish moves the pair from {0, 0} to {1250, 1}: the full gain and one
    // step of the sequence.
    EXPECT_EQ(ServerWallet(), (std::pair<std::uint32_t, std::int64_t>{1250, 1}));
    EXPECT_EQ(EconomyService::LastKnownCoinBalance(), 1250u);
    EXPECT_EQ(Publishes(), 1u);

    // A new process on the same data folder: the same pair, nothing published.
    OpenPrefs();
    EconomyService::SetProfileWalletSource([this] { return wallet; });
    EXPECT_TRUE(Await(EconomyService::SyncWalletFromServerAsync()));
    // These values survive the reset because they are read back from the reopened preferences. As
    // the wallet still holds 1250 too, there is no difference to publish and the total stays at
    // one.
    EXPECT_EQ(EconomyService::LastKnownCoinSeq(), 1);
    EXPECT_EQ(EconomyService::LastKnownCoinBalance(), 1250u);
    EXPECT_EQ(Coins(), 1250u);
    EXPECT_EQ(Publishes(), 1u);

    // Spent on another device meanwhile: the server's balance wins.
    ASSERT_TRUE(Call("economy_publish_wallet", EconomyService::PublishPayload(EconomyService::NewRequestId(), 1, 1250, 900)).Success);
    wallet->SetValue(CurrencyName::Coin, 1300);
    EXPECT_TRUE(Await(EconomyService::SyncWalletFromServerAsync()));
    // The local gain of 50 over the old 1250 is not carried across: the result is 900, not 950.
    EXPECT_EQ(Coins(), 900u);
}

TEST_F(EconomyModule, PaidCallsAreChargedOnceAndRefusedWithoutCoins) {
    // Three coins are fewer than the price of five for a direct message, so the first send is
    // refused and neither side changes.
    wallet->SetValue(CurrencyName::Coin, 3);
    ASSERT_TRUE(Await(EconomyService::PublishChunksAsync(wallet)));
    // A direct send needs a peer and the sender in the channel.
    const std::string peer = "0b000000-0000-4000-8000-00000000000b";
    server.Core().SeedAccount("economy-peer-device", peer, "peer");
    Platform::Nakama::Socket socket(server.NetOptions());
    Await(socket.ConnectAsync(*hub->Session()));
    const std::string c = Await(socket.JoinChatAsync(peer, Platform::Nakama::ChannelType::DirectMessage, true)).id;
    auto r = Await(EconomyService::SendChatMessageAsync(EconomyService::NewRequestId(), c, "direct", peer, std::nullopt, "hi"));
    EXPECT_TRUE(r.InsufficientCoins());
    EXPECT_EQ(r.CoinBalance, 3u);
    EXPECT_EQ(Coins(), 3u);

    wallet->SetValue(CurrencyName::Coin, 600);
    ASSERT_TRUE(Await(EconomyService::PublishChunksAsync(wallet)));
    // The id is kept in a variable because the repeat below must send the same one; a fresh id
    // would count as a new purchase.
    const std::string id = EconomyService::NewRequestId();
    r = Await(EconomyService::SendChatMessageAsync(id, c, "direct", peer, std::nullopt, "hi"));
    ASSERT_TRUE(r.Success) << r.ErrorMessage;
    EXPECT_FALSE(r.MessageId.empty());
    EXPECT_EQ(Coins(), 595u);
    auto again = Await(EconomyService::SendChatMessageAsync(id, c, "direct", peer, std::nullopt, "hi"));
    // The repeat returns the first message's id, and the balance stays at 600 - 5 = 595 on the
    // server as well as locally.
    EXPECT_EQ(again.MessageId, r.MessageId);
    EXPECT_EQ(ServerWallet().first, 595u);
    EXPECT_EQ(Coins(), 595u);

    auto group = Await(EconomyService::CreateGroupAsync(EconomyService::NewRequestId(), "Team", std::nullopt));
    ASSERT_TRUE(group.Success) << group.ErrorMessage;
    EXPECT_FALSE(group.GroupId.empty());
    // Creating a group costs 500, which leaves 595 - 500 = 95.
    EXPECT_EQ(Coins(), 95u);
}

TEST_F(EconomyModule, ProfileEditsAreCheckedChargedAndStored) {
    wallet->SetValue(CurrencyName::Coin, 1000);
    // The server has to know about the coins before it can charge for the second avatar change.
    ASSERT_TRUE(Await(EconomyService::PublishChunksAsync(wallet)));
    // The age is 0 here as well, yet the answer is about the blank name. The next edit has a
    // proper name and an age of 121, one above the upper limit.
    auto bad = Await(EconomyService::ApplyProfileEditAsync(EconomyService::NewRequestId(), PlayerProfileEditData{"  ", std::nullopt, 0, 1}));
    EXPECT_EQ(bad.ErrorCode, "PROFILE_CHANGE_FAILED");
    EXPECT_EQ(bad.ErrorMessage, "Display name cannot be empty.");
    bad = Await(EconomyService::ApplyProfileEditAsync(EconomyService::NewRequestId(), PlayerProfileEditData{"Ali", std::nullopt, 121, 1}));
    EXPECT_EQ(bad.ErrorMessage, "Age must be between 1 and 120.");

    // The first avatar change is free, the second costs 300.
    auto ok = Await(EconomyService::ApplyProfileEditAsync(EconomyService::NewRequestId(), PlayerProfileEditData{" Ali ", "@ali", 30, 2}));
    ASSERT_TRUE(ok.Success) << ok.ErrorMessage;
    // The count is 1, so the two rejected edits did not use up the free change.
    EXPECT_EQ(ok.AvatarChangeCount, 1);
    EXPECT_EQ(Coins(), 1000u);
    ok = Await(EconomyService::ApplyProfileEditAsync(EconomyService::NewRequestId(), PlayerProfileEditData{"Ali", "ali", 30, 3}));
    EXPECT_EQ(ok.AvatarChangeCount, 2);
    EXPECT_EQ(Coins(), 700u);
    // The account is read directly from the server's data, after the second edit, so it shows
    // avatar 3 and not 2.
    const auto account = server.Core().Data().FindAccount(user);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->displayName, "Ali");
    const auto metadata = nlohmann::json::parse(account->metadata);
    EXPECT_EQ(metadata["instagram"], "ali");
    EXPECT_EQ(metadata["age"], 30);
    EXPECT_EQ(metadata["avatar_id"], 3);
}

TEST_F(EconomyModule, BadInputChangesNothing) {
    wallet->SetValue(CurrencyName::Coin, 50);
    ASSERT_TRUE(Await(EconomyService::PublishChunksAsync(wallet)));
    // The object payloads name the true starting point, sequence 1 and balance 50, so each is
    // refused for its one bad field: a request id that is missing or a number, a client balance
    // below zero or one past the 32-bit range, or a sequence sent as text.
    for (const char* payload : {"[1,2]", "\"text\"", "nonsense", R"({"lastKnownCoinSeq":1,"lastKnownCoinBalance":50,"clientCoinBalance":60})",
                                R"({"requestId":"a1","lastKnownCoinSeq":1,"lastKnownCoinBalance":50,"clientCoinBalance":-1})",
                                R"({"requestId":"a2","lastKnownCoinSeq":1,"lastKnownCoinBalance":50,"clientCoinBalance":4294967296})",
                                R"({"requestId":"a3","lastKnownCoinSeq":"1","lastKnownCoinBalance":50,"clientCoinBalance":60})",
                                R"({"requestId":7,"lastKnownCoinSeq":1,"lastKnownCoinBalance":50,"clientCoinBalance":60})"}) {
        SCOPED_TRACE(payload);
        const auto r = Call("economy_publish_wallet", payload);
        EXPECT_FALSE(r.Success);
        EXPECT_EQ(r.ErrorCode, "TRANSACTION_FAILED");
        // Checked after each payload, so a partial write shows up under the payload that caused
        // it; an unchanged sequence means no write was counted.
        EXPECT_EQ(ServerWallet(), (std::pair<std::uint32_t, std::int64_t>{50, 1}));
    }
    // The envelope is filled in, but the message text is a number, and the whole call is refused
    // with nothing charged.
    const auto chat = Call("chat_send_message", R"({"requestId":"b1","channelKind":"direct","channelId":"c","content":{"v":1,"text":5}})");
    EXPECT_FALSE(chat.Success);
    EXPECT_EQ(chat.ErrorMessage, "invalid payload");
    const auto config = Call("economy_get_config", "{}");
    // A plain request still succeeds after all the bad ones, so the server module keeps answering.
    EXPECT_TRUE(config.Success);
    EXPECT_EQ(ServerWallet().first, 50u);
}

}  // namespace
}  // namespace Quillmoor::Economy::Testing
