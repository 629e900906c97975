// The paid calls: their payloads byte for byte, and what their replies do to the wallet.
#include <gtest/gtest.h>

#include "economy_fixture.h"

namespace Quillmoor::Economy::Testing {
namespace {

// Compares the JSON that the paid calls send with exact text, then runs the calls against the test
// server and watches the wallet. The client remembers the server's last balance and sequence
// number as a baseline, and whatever the wallet holds beyond it is a local gain not yet published.
// A reply that is allowed to correct the wallet moves the baseline and carries that gain over.
const std::string kId = "0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f";

// Whole strings are compared, so a changed key order fails. An absent optional must appear as
// null, not be left out, and quotes inside the text must be escaped.
TEST(PaidCallPayloads, KeyOrderAndNulls) {
    EXPECT_EQ(EconomyService::SendMessagePayload(kId, "ch", "group", std::nullopt, "g1", "سلام \"x\""),
              R"({"requestId":")" + kId + R"(","channelId":"ch","channelKind":"group","targetUserId":null,"groupId":"g1","content":{"v":1,"text":"سلام \"x\""}})");
    EXPECT_EQ(EconomyService::SendMessagePayload(kId, "ch", "direct", "u2", std::nullopt, "hi"),
              R"({"requestId":")" + kId + R"(","channelId":"ch","channelKind":"direct","targetUserId":"u2","groupId":null,"content":{"v":1,"text":"hi"}})");
    EXPECT_EQ(EconomyService::CreateGroupPayload(kId, "Team", std::nullopt),
              R"({"requestId":")" + kId + R"(","name":"Team","description":null})");
    PlayerProfileEditData edit{"Ali", std::nullopt, 30, 3};
    EXPECT_EQ(EconomyService::ProfileEditPayload(kId, edit),
              R"({"requestId":")" + kId + R"(","displayName":"Ali","instagram":null,"age":30,"avatarId":3})");
}

using PaidCalls = EconomyFixture;

TEST_F(PaidCalls, RepliesCorrectTheWalletKeepingUnpublishedGains) {
    // The two helpers take their numbers in opposite order: sequence 4 and balance 100 here,
    // balance 100 and sequence 4 below.
    StoreBaseline(4, 100);
    economy.SetWallet(user, 100, 4);
    wallet->SetValue(CurrencyName::Coin, 130);  // 30 earned, not yet published
    auto r = Await(EconomyService::SendChatMessageAsync(kId, "ch", "direct", "peer", std::nullopt, "hi"));
    EXPECT_TRUE(r.Success);
    EXPECT_FALSE(r.MessageId.empty());
    // The message costs 5: the server goes from 100 to 95, and the 30 unpublished coins are added
    // back, 95 + 30 = 125.
    EXPECT_EQ(Coins(), 125u);
    EXPECT_EQ(EconomyService::LastKnownCoinBalance(), 95u);
    EXPECT_EQ(EconomyService::LastKnownCoinSeq(), 5);

    // Too few coins: the wallet takes the server's balance plus the local delta.
    economy.NextReply("chat_send_message", R"({"success":false,"error_code":"INSUFFICIENT_COINS","coinBalance":3,"coinSeq":9})");
    r = Await(EconomyService::SendChatMessageAsync(EconomyService::NewRequestId(), "ch", "group", std::nullopt, "g", "hi"));
    EXPECT_TRUE(r.InsufficientCoins());
    // The gain is still 125 - 95 = 30, so the reported balance of 3 gives 33.
    EXPECT_EQ(Coins(), 33u);
    EXPECT_EQ(EconomyService::LastKnownCoinSeq(), 9);
    EXPECT_EQ(EconomyService::LastKnownCoinBalance(), 3u);

    economy.SetWallet(user, 3, 9);
    auto g = Await(EconomyService::CreateGroupAsync(EconomyService::NewRequestId(), "Team", "d"));
    EXPECT_TRUE(g.InsufficientCoins());
    EXPECT_EQ(Coins(), 33u);
}

TEST_F(PaidCalls, FailuresLeaveWalletAndLastKnownAlone) {
    StoreBaseline(4, 500);
    wallet->SetValue(CurrencyName::Coin, 520);
    // The expected state after each failure: 500 from the server plus 20 unpublished coins.
    const auto untouched = [&] {
        EXPECT_EQ(Coins(), 520u);
        EXPECT_EQ(EconomyService::LastKnownCoinSeq(), 4);
        EXPECT_EQ(EconomyService::LastKnownCoinBalance(), 500u);
    };
    // The reply does carry a balance. Had it been applied, the wallet would show 1 + 20 = 21 and
    // the sequence 44.
    economy.NextReply("profile_apply_edit", R"({"success":false,"error_code":"PROFILE_CHANGE_FAILED","coinBalance":1,"coinSeq":44})");
    auto r = Await(EconomyService::ApplyProfileEditAsync(kId, PlayerProfileEditData{"A", std::nullopt, 0, 1}));
    EXPECT_EQ(r.ErrorCode, "PROFILE_CHANGE_FAILED");
    untouched();
    // A success that names no balance applies none.
    economy.NextReply("chat_create_group", R"({"success":true,"groupId":"g"})");
    EXPECT_EQ(Await(EconomyService::CreateGroupAsync(kId, "n", "d")).GroupId, "g");
    untouched();

    r = Await(EconomyService::ApplyProfileEditAsync(kId, std::nullopt));
    EXPECT_EQ(r.ErrorCode, "INVALID_ACTION");
    EXPECT_EQ(r.ErrorMessage, "Profile data is missing.");
    // Still the one call from above: an edit without data is refused before anything is sent.
    EXPECT_TRUE(economy.Calls("profile_apply_edit").size() == 1u);

    hub->connected = false;
    // Refuses the attempt to connect as well, so the call cannot recover by reconnecting.
    hub->connectAnswer = false;
    r = Await(EconomyService::SendChatMessageAsync(kId, "c", "direct", "p", std::nullopt, "x"));
    EXPECT_EQ(r.ErrorMessage, "Not connected.");
    untouched();
}

TEST_F(PaidCalls, ASuccessfulEditTakesTheBalance) {
    StoreBaseline(1, 1000);
    economy.SetWallet(user, 1000, 1);
    wallet->SetValue(CurrencyName::Coin, 1000);
    auto r = Await(EconomyService::ApplyProfileEditAsync(kId, PlayerProfileEditData{"Ali", "ali", 20, 2}));
    EXPECT_TRUE(r.Success);
    // The edit costs 300, and with no unpublished gain the wallet equals the server's balance.
    EXPECT_EQ(Coins(), 700u);
}

}  // namespace
}  // namespace Quillmoor::Economy::Testing
