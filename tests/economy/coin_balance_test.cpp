// The server-owned coin balance: the sync's merge rule, the chunked publish with its request ids,
// the stored last-known pair per user, the needs-cloud-sync flag, the applying flag and the gate.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "economy/wallet_transaction.h"
#include "economy_fixture.h"

namespace Quillmoor::Economy::Testing {
namespace {

using Platform::PlayerPrefs;

// Fixture for the coin tests. A test sets the wallet, the fake server's balance and sequence, and
// the stored last-known pair, then runs a sync or a publish and checks all three together with the
// calls the server received. The stored values have one key per user, built from the current user
// id.
class CoinBalance : public EconomyFixture {
protected:
    std::string SeqKey() const { return "economy.lastKnownCoinSeq." + user; }
    std::string BalanceKey() const { return "economy.lastKnownCoinBalance." + user; }
    std::string RequestKey() const { return "economy.publishRequestId." + user; }
    std::string FlagKey() const { return "economy.needsCloudSync." + user; }
    // Parses the publish requests in the order they arrived, so back() is the latest. It covers
    // the calls since the last ClearCalls.
    std::vector<nlohmann::json> Publishes() const {
        std::vector<nlohmann::json> out;
        for (const auto& p : economy.Calls("economy_publish_wallet")) out.push_back(nlohmann::json::parse(p));
        return out;
    }
};

// The last-known balance decides whether local coins count. If the server still holds that
// balance, local gains are published; if it moved, its own balance replaces the wallet.
TEST_F(CoinBalance, SyncMergesLocalGainsOnlyWhileTheServerStoodStill) {
    struct Row {
        const char* name;
        // Sequence first, then balance; no value means nothing was stored for the user.
        std::optional<std::pair<std::int64_t, std::uint32_t>> baseline;
        std::uint32_t server, local;
        bool authorityWins;
        std::uint32_t wallet;
        bool published, flagged;
    };
    // In the second row the server's 1000 equals the last-known 1000, so the local 1200 wins
    // although the sequence went from 5 to 7: the balance is compared, not the sequence. In the
    // third row 900 differs from 1000, so the server's 900 stands and the local 1200 is dropped.
    const std::vector<Row> rows = {
        {"no baseline: local wins", std::nullopt, 1000, 300, false, 300, true, true},
        {"server unchanged: local gains win", std::pair{5, 1000u}, 1000, 1200, false, 1200, true, true},
        {"server moved: the server wins", std::pair{5, 1000u}, 900, 1200, false, 900, false, false},
        {"authority wins", std::nullopt, 1000, 300, true, 1000, false, false},
        {"equal", std::pair{5, 1000u}, 1000, 1000, false, 1000, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh user state, as a sync stores a new last-known pair that would
        // steer the next row.
        TearDown();
        SetUp();
        // Drops the calls made while setting up, so that the publish count belongs to this row.
        economy.ClearCalls();
        if (row.baseline) StoreBaseline(row.baseline->first, row.baseline->second);
        economy.SetWallet(user, row.server, 7);
        wallet->SetValue(CurrencyName::Coin, row.local);
        EXPECT_TRUE(Await(EconomyService::SyncWalletFromServerAsync(std::nullopt, {}, row.authorityWins)));
        EXPECT_EQ(Coins(), row.wallet);
        EXPECT_EQ(economy.Wallet(user).first, row.published ? row.local : row.server);
        const auto publishes = Publishes();
        EXPECT_EQ(publishes.size(), row.published ? 1u : 0u);
        if (row.published) {
            // Published with last known = (reply sequence, server balance).
            EXPECT_EQ(publishes[0]["lastKnownCoinSeq"], 7);
            EXPECT_EQ(publishes[0]["lastKnownCoinBalance"], row.server);
            EXPECT_EQ(publishes[0]["clientCoinBalance"], row.local);
            EXPECT_EQ(EconomyService::LastKnownCoinBalance(), row.local);
            // The reply carried sequence 7, and the accepted publish raised it to 8.
            EXPECT_EQ(EconomyService::LastKnownCoinSeq(), 8);
        } else {
            EXPECT_EQ(EconomyService::LastKnownCoinBalance(), row.server);
            EXPECT_EQ(EconomyService::LastKnownCoinSeq(), 7);
        }
        // The flag is up after a sync that published, even though the publish succeeded, and stays
        // down when the server's balance was taken.
        EXPECT_EQ(EconomyService::GetNeedsCloudSync(), row.flagged);
    }
}

TEST_F(CoinBalance, TheLoginBaselineStandsInForTheWallet) {
    economy.SetWallet(user, 1000, 2);
    wallet->SetValue(CurrencyName::Coin, 50);  // the cloud copy's amount
    // The 300 passed in takes the place of the wallet's 50 in the merge. With no last-known pair
    // the local side wins, so 300 ends up in the wallet and on the server.
    EXPECT_TRUE(Await(EconomyService::SyncWalletFromServerAsync(300u)));
    EXPECT_EQ(Coins(), 300u);
    EXPECT_EQ(economy.Wallet(user).first, 300u);
}

TEST_F(CoinBalance, AJoinedSyncAsksTheServerOnceWhileItRuns) {
    economy.SetWallet(user, 700, 3);
    economy.ClearCalls();
    auto first = EconomyService::JoinWalletSyncAsync();
    auto second = EconomyService::JoinWalletSyncAsync();
    EXPECT_TRUE(Await(first));
    // The second caller shares the running sync, so it is finished as soon as the first one is.
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_EQ(economy.Calls("economy_get_wallet").size(), 1u);
    // Once it has ended, the next call asks again.
    EXPECT_TRUE(Await(EconomyService::JoinWalletSyncAsync()));
    EXPECT_EQ(economy.Calls("economy_get_wallet").size(), 2u);
}

TEST_F(CoinBalance, RepliesWithoutABalanceNeverSetTheCoins) {
    wallet->SetValue(CurrencyName::Coin, 400);
    // A balance is accepted only from a successful reply that has both the balance and its
    // sequence. A 0 without a sequence must not be read as an empty wallet, which would wipe the
    // player's 400 coins.
    for (const char* reply : {R"({"success":true})", R"({"success":true,"coinBalance":0})", R"({"success":false,"coinBalance":0,"coinSeq":3})",
                              "garbage"}) {
        SCOPED_TRACE(reply);
        economy.NextReply("economy_get_wallet", reply);
        EXPECT_FALSE(Await(EconomyService::SyncWalletFromServerAsync()));
        EXPECT_EQ(Coins(), 400u);
        EXPECT_EQ(EconomyService::LastKnownCoinSeq(), 0);
    }
    // The same rule holds for publishing: the reply reports success but has no balance, so the
    // publish counts as failed and the flag asks for another try.
    economy.NextReply("economy_publish_wallet", R"({"success":true,"coinSeq":4})");
    EXPECT_FALSE(Await(EconomyService::PublishChunksAsync(wallet)));
    EXPECT_EQ(Coins(), 400u);
    EXPECT_TRUE(EconomyService::GetNeedsCloudSync());
}

TEST_F(CoinBalance, PartialPublishesStopAfterThirtyTwoCallsWithFreshRequestIds) {
    economy.SetWallet(user, 0, 0);
    // The fake server now moves by one coin per call, so 100 coins cannot be reached within the
    // limit on calls.
    economy.publishStep = 1;
    wallet->SetValue(CurrencyName::Coin, 100);
    EXPECT_FALSE(Await(EconomyService::PublishChunksAsync(wallet)));
    const auto publishes = Publishes();
    ASSERT_EQ(publishes.size(), 32u);
    std::set<std::string> ids;
    const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    // Each accepted step is a new request, so the ids must differ; one used twice would shrink the
    // set below 32.
    for (const auto& p : publishes) {
        ids.insert(p["requestId"].get<std::string>());
        EXPECT_TRUE(std::regex_match(p["requestId"].get<std::string>(), guid));
    }
    EXPECT_EQ(ids.size(), 32u);
    // The last call starts from the 31 coins accepted before it and brings the server to 32.
    EXPECT_EQ(publishes[31]["lastKnownCoinBalance"], 31);
    EXPECT_EQ(economy.Wallet(user).first, 32u);
    // Stopping early does not cost the player coins: the wallet keeps 100, and the flag marks the
    // 68 still to be published.
    EXPECT_EQ(Coins(), 100u);
    EXPECT_TRUE(EconomyService::GetNeedsCloudSync());
    // The next publish goes on from the stored pair with the stored (fresh) id.
    economy.publishStep.reset();
    EXPECT_TRUE(Await(EconomyService::PublishChunksAsync(wallet)));
    // The id prepared after the last partial step had not been sent yet, so it is not among the 32
    // collected ones.
    EXPECT_EQ(ids.count(Publishes().back()["requestId"].get<std::string>()), 0u);
    EXPECT_EQ(economy.Wallet(user).first, 100u);
    // Once the whole amount is accepted, the id is gone from memory and from storage, so the next
    // publish starts with a new one.
    EXPECT_TRUE(EconomyService::PublishRequestId().empty());
    EXPECT_FALSE(PlayerPrefs::HasKey(RequestKey()));
}

TEST_F(CoinBalance, AFailedPublishKeepsItsRequestIdForTheNextOne) {
    wallet->SetValue(CurrencyName::Coin, 40);
    // One failure is enough: the first publish fails and the second goes through.
    economy.failPublishes = 1;
    EXPECT_FALSE(Await(EconomyService::PublishChunksAsync(wallet)));
    const std::string id = EconomyService::PublishRequestId();
    EXPECT_FALSE(id.empty());
    // The id is stored as well as kept in memory, so a retry after a restart can still go out as
    // the same request.
    EXPECT_EQ(PlayerPrefs::GetString(RequestKey()), id);
    EXPECT_TRUE(EconomyService::GetNeedsCloudSync());
    EXPECT_TRUE(Await(EconomyService::PublishChunksAsync(wallet)));
    EXPECT_EQ(Publishes().back()["requestId"], id);
    EXPECT_EQ(EconomyService::LastKnownCoinSeq(), 1);
}

TEST_F(CoinBalance, PublishSkipsOnlyAKnownSequence) {
    // Equal to the last-known balance with sequence 0: still asks once.
    EXPECT_TRUE(Await(EconomyService::PublishChunksAsync(wallet)));
    // The wallet and the last-known balance are both 0, but a sequence of 0 means the server has
    // not confirmed that, so one call is made.
    EXPECT_EQ(Publishes().size(), 1u);
    // The payload is compared as text, which fixes the order of its fields as well as their
    // values.
    EXPECT_EQ(EconomyService::PublishPayload("0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f", 5, 1000, 1200),
              R"({"requestId":"0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f","lastKnownCoinSeq":5,"lastKnownCoinBalance":1000,"clientCoinBalance":1200})");
    // With sequence 3 known and both balances 0, there is nothing to publish and the call count
    // stays at one.
    StoreBaseline(3, 0);
    EXPECT_TRUE(Await(EconomyService::PublishChunksAsync(wallet)));
    EXPECT_EQ(Publishes().size(), 1u);
    // A null wallet has nothing to publish and counts as success.
    EXPECT_TRUE(Await(EconomyService::PublishChunksAsync(nullptr)));

    // Without a usable session: flagged, false, no call.
    hub->connected = false;
    wallet->SetValue(CurrencyName::Coin, 9);
    EXPECT_FALSE(Await(EconomyService::PublishChunksAsync(wallet)));
    EXPECT_EQ(Publishes().size(), 1u);
    EXPECT_TRUE(EconomyService::GetNeedsCloudSync());
}

TEST_F(CoinBalance, TheCloudSavePublishesOnlyWhenTheCloudIsOpen) {
    wallet->SetValue(CurrencyName::Coin, 5);
    // A closed cloud or a missing session is no reason to stop the save, so the result is true
    // without a publish.
    hub->cloudAllowed = false;
    EXPECT_TRUE(Await(EconomyService::PublishWalletBeforeCloudSaveAsync(wallet)));
    hub->cloudAllowed = true;
    hub->DropSession();
    EXPECT_TRUE(Await(EconomyService::PublishWalletBeforeCloudSaveAsync(wallet)));
    EXPECT_TRUE(Publishes().empty());
    // Signing in returns the user id, and the check below has to look up that user's balance.
    user = hub->SignIn();
    EXPECT_TRUE(Await(EconomyService::PublishWalletBeforeCloudSaveAsync(wallet)));
    EXPECT_EQ(economy.Wallet(user).first, 5u);
    economy.failPublishes = 1;
    wallet->SetValue(CurrencyName::Coin, 6);
    // A failed publish is reported as false, which lets the caller hold back a cloud save with
    // coins the server has not accepted.
    EXPECT_FALSE(Await(EconomyService::PublishWalletBeforeCloudSaveAsync(wallet)));
}

TEST_F(CoinBalance, StoredStateFollowsItsUser) {
    EconomyService::EnsureUserScope(user);
    // The wallet holds the full amount, while the stored copy is an int and is capped at
    // 2147483647. The sequence is stored as text, which has room for 64 bits.
    EconomyService::ApplyServerBalance(3000000000u, 12, nullptr);
    EXPECT_EQ(PlayerPrefs::GetString(SeqKey()), "12");
    EXPECT_EQ(PlayerPrefs::GetInt(BalanceKey()), 2147483647);
    EXPECT_EQ(PlayerPrefs::GetString("economy.prefsBoundUserId"), user);
    EXPECT_EQ(Coins(), 3000000000u);
    EXPECT_EQ(wallet->AuthoritativeCoinSeq, 12);

    // A new process reads them back; corrupt values read as 0.
    struct Row {
        std::string seqText;
        std::int32_t balance;
        std::int64_t seq;
        std::uint32_t expected;
    };
    // The two values are read independently: "twelve" makes the sequence 0 and leaves the balance
    // at 500, while -5 makes the balance 0 and leaves the sequence at 7.
    for (const Row& row : std::vector<Row>{{"12", 500, 12, 500}, {"twelve", 500, 0, 500}, {"7", -5, 7, 0}, {"", 1, 0, 1}}) {
        SCOPED_TRACE(row.seqText);
        // Drops the values held in memory, so the reads below have to go back to storage.
        EconomyService::ResetForTests();
        PlayerPrefs::SetString(SeqKey(), row.seqText);
        PlayerPrefs::SetInt(BalanceKey(), row.balance);
        EXPECT_EQ(EconomyService::LastKnownCoinSeq(), row.seq);
        EXPECT_EQ(EconomyService::LastKnownCoinBalance(), row.expected);
        // Reading a value was enough to bind the scope; this test did not call EnsureUserScope
        // again after the reset.
        EXPECT_EQ(EconomyService::CurrentScopeUserId(), user);
    }
    // Text where the balance belongs reads as 0.
    EconomyService::ResetForTests();
    PlayerPrefs::SetString(BalanceKey(), "lots");
    EXPECT_EQ(EconomyService::LastKnownCoinBalance(), 0u);
}

TEST_F(CoinBalance, LegacyValuesMoveOnceAndANewUserStartsClean) {
    EconomyService::ResetForTests();
    PlayerPrefs::DeleteAll();
    // Older keys without a user id, as left on a device with no bound user.
    PlayerPrefs::SetString("economy.lastKnownCoinSeq", "9");
    PlayerPrefs::SetInt("economy.lastKnownCoinBalance", 250);
    // No bound user: the session's is taken.
    EXPECT_EQ(EconomyService::LastKnownCoinBalance(), 250u);
    // The read above has already moved the values to this user, so binding the same user again
    // must neither reset them nor move them a second time.
    EconomyService::EnsureUserScope(user);
    EXPECT_EQ(EconomyService::LastKnownCoinSeq(), 9);
    EXPECT_EQ(EconomyService::LastKnownCoinBalance(), 250u);
    EXPECT_FALSE(PlayerPrefs::HasKey("economy.lastKnownCoinSeq"));
    EXPECT_FALSE(PlayerPrefs::HasKey("economy.lastKnownCoinBalance"));
    EXPECT_EQ(PlayerPrefs::GetString(SeqKey()), "9");

    // Binding B while A is scoped resets B's stored values.
    const std::string other = "b0000000-0000-4000-8000-000000000002";
    // These leftovers would look like a valid last-known state for the other user; binding that
    // user has to overwrite or delete each of them.
    PlayerPrefs::SetString("economy.lastKnownCoinSeq." + other, "44");
    PlayerPrefs::SetInt("economy.lastKnownCoinBalance." + other, 440);
    PlayerPrefs::SetString("economy.publishRequestId." + other, "old");
    PlayerPrefs::SetInt("economy.needsCloudSync." + other, 1);
    // Changing from one bound user to another starts at sequence 0 and balance 0, so no coin state
    // is carried between accounts.
    EconomyService::EnsureUserScope(other);
    EXPECT_EQ(EconomyService::CurrentScopeUserId(), other);
    EXPECT_EQ(EconomyService::LastKnownCoinSeq(), 0);
    EXPECT_EQ(PlayerPrefs::GetString("economy.lastKnownCoinSeq." + other), "0");
    EXPECT_EQ(PlayerPrefs::GetInt("economy.lastKnownCoinBalance." + other), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("economy.publishRequestId." + other));
    EXPECT_FALSE(EconomyService::GetNeedsCloudSync());
    EXPECT_EQ(PlayerPrefs::GetString("economy.prefsBoundUserId"), other);

    // An empty id unbinds the device instead of creating keys with an empty user part.
    EconomyService::ResetScopeForNewUser("");
    EXPECT_FALSE(PlayerPrefs::HasKey("economy.prefsBoundUserId"));
    EXPECT_TRUE(EconomyService::CurrentScopeUserId().empty());
}

TEST_F(CoinBalance, TheFlagIsUnscopedUntilAUserIsBound) {
    EconomyService::ResetForTests();
    hub->DropSession();
    // With neither a bound user nor a session there is no id for the key, so the flag is stored
    // without one.
    EconomyService::MarkNeedsCloudSync();
    EXPECT_EQ(PlayerPrefs::GetInt("economy.needsCloudSync"), 1);
    EXPECT_TRUE(EconomyService::GetNeedsCloudSync());
    // Binding moves the flag to the user's own key and removes the one without a user, so it
    // cannot be picked up again by another account.
    EconomyService::EnsureUserScope(user);
    EXPECT_FALSE(PlayerPrefs::HasKey("economy.needsCloudSync"));
    EXPECT_EQ(PlayerPrefs::GetInt(FlagKey()), 1);
    EconomyService::ClearNeedsCloudSync();
    // Clearing writes 0 and keeps the key.
    EXPECT_EQ(PlayerPrefs::GetInt(FlagKey()), 0);
    EXPECT_FALSE(EconomyService::GetNeedsCloudSync());
}

TEST_F(CoinBalance, TheServersBalanceIsACommitOfItsOwnAndAThrowLeavesNoTransactionOpen) {
    std::vector<std::string> commits;
    // The commit hook records the reason of each commit. It captures a local vector by reference,
    // so it has to be replaced before the test ends.
    wallet->Init({}, [&](const Wallet::Commit& commit) {
        commits.push_back(commit.reason);
        return true;
    });
    EconomyService::ApplyServerBalance(10, 1, nullptr);
    EconomyService::ApplySocialRpcBalance(20, 2, nullptr);  // an ordinary change, by the wallet's rule
    // The two ways to apply a balance commit under different reasons, which lets a listener tell
    // the server's balance from an ordinary change.
    EXPECT_EQ(commits, (std::vector<std::string>{std::string(Economy::AuthoritativeBalanceReason), "SetValue"}));

    {
        // The scoped connection ends with this block, so the change made after it is not met by
        // the throwing handler.
        Platform::ScopedConnection thrower =
            wallet->CurrencyChanged.Subscribe([](CurrencyName, std::uint32_t) { throw std::runtime_error("handler"); });
        EXPECT_THROW(EconomyService::ApplyServerBalance(30, 3, nullptr), std::runtime_error);
        economy.SetWallet(user, 40, 4);
        auto sync = EconomyService::SyncWalletFromServerAsync(std::nullopt, {}, true);
        // The task is pumped and then inspected, because it is expected to end in an exception
        // rather than a value.
        ASSERT_TRUE(Pump(sync));
        EXPECT_TRUE(sync.IsFaulted());
    }
    // The writes that threw told no one; the next change commits at once.
    EXPECT_EQ(commits.size(), 2u);
    // If a throw had left a transaction open, this change would wait inside it and its reason
    // would not appear.
    wallet->Earn(CurrencyName::Coin, 1, "Test");
    EXPECT_EQ(commits.back(), "Test");
    wallet->Init({});
}

TEST_F(CoinBalance, TheGateRunsOneAtATimeAndHonoursCancellation) {
    // Holding the wallet reply keeps the sync running inside the gate, so the calls started after
    // it have to queue.
    server.HoldRequests("POST", "/v2/rpc/economy_get_wallet");
    economy.SetWallet(user, 1000, 1);
    wallet->SetValue(CurrencyName::Coin, 300);
    auto sync = EconomyService::SyncWalletFromServerAsync();  // no baseline: goes on to publish
    DrainQueue();
    // The wallet changes while the reply is held. The sync reads it after the reply arrives, and
    // so publishes 310 and not 300.
    wallet->SetValue(CurrencyName::Coin, 310);
    auto publish = EconomyService::PublishChunksAsync(wallet);
    Platform::CancellationTokenSource cancel;
    auto cancelled = EconomyService::PublishChunksAsync(wallet, cancel.Token());
    DrainQueue();
    EXPECT_FALSE(publish.IsCompleted());
    cancel.Cancel();
    DrainQueue();
    // The waiting call ends on cancellation while the sync still holds the gate, and without
    // having sent anything.
    EXPECT_TRUE(cancelled.IsCanceled());
    EXPECT_TRUE(economy.Calls("economy_publish_wallet").empty());

    server.ReleaseHeld();
    ASSERT_TRUE(Pump(sync));
    EXPECT_TRUE(sync.Result());
    ASSERT_TRUE(Pump(publish));
    EXPECT_TRUE(publish.Result());
    // The sync published 310 (the wallet as it stood) while holding the gate; the publish then
    // found nothing to do.
    EXPECT_EQ(economy.Calls("economy_publish_wallet").size(), 1u);
    EXPECT_EQ(economy.Wallet(user).first, 310u);

    Platform::CancellationTokenSource early;
    early.Cancel();
    // A token cancelled beforehand gives a cancelled task at once, with no need to pump the queue.
    EXPECT_TRUE(EconomyService::SyncWalletFromServerAsync(std::nullopt, early.Token()).IsCanceled());
}

TEST_F(CoinBalance, PaidCallBalancesKeepUnpublishedGains) {
    StoreBaseline(4, 500);
    wallet->SetValue(CurrencyName::Coin, 520);
    // The wallet's 520 is 20 above the last-known 500, and those 20 are not published yet. They
    // are added to the server's 480, which gives 500. The last-known balance becomes the plain
    // 480, so the 20 still count as unpublished.
    EconomyService::ApplySocialRpcBalance(480, 5, nullptr);
    EXPECT_EQ(Coins(), 500u);
    EXPECT_EQ(EconomyService::LastKnownCoinBalance(), 480u);
    // The 20 unpublished coins would overflow the 32-bit amount here, so the sum stops at the
    // largest value instead of wrapping round to a small one.
    EconomyService::ApplySocialRpcBalance(4294967295u, 6, nullptr);
    EXPECT_EQ(Coins(), 4294967295u);
    // The last-known balance is now 4294967295. An authority with that same balance has not moved,
    // so the local 7 stays; 8 differs from it, so the authority's 8 is taken.
    EXPECT_EQ(EconomyService::MergeGameplayWithAuthority(7, 4294967295u), 7u);
    EXPECT_EQ(EconomyService::MergeGameplayWithAuthority(7, 8), 8u);
}

}  // namespace
}  // namespace Quillmoor::Economy::Testing
