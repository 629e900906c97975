// The online economy's server modules in the local server's core: entry status and window, the
// entry fee charged once per settlement id, settlements paid from the match's own result record,
// gems kept in the cloud profile, and refused bad input.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/fake_nakama_server.h"

namespace {

using Json = nlohmann::json;
namespace G = GlimmarkServer;

// Owner of the shared price record that Prices writes; the player's own records are written under
// kUser instead.
const char* const kSystem = "00000000-0000-0000-0000-000000000000";
const char* const kUser = "a1b2c3d4-0000-4000-8000-000000000001";
const char* const kMatch = "5f0c3a2e-1111-4222-8333-444455556666.glimmark";

// SetUp builds a new server for each test, so wallets, profiles, results and used entries do not
// carry over. A test first stores its prices, balances and results, then makes the calls and reads
// the replies.
class EconomyServer : public ::testing::Test {
protected:
    // The window limit has to be in the options before the server is constructed from them. The
    // value 20 is also the loop count in TheTwentyFirstEntryOfAWindowIsRefused, so the two must
    // change together.
    void SetUp() override {
        G::ServerOptions options;
        options.runtimeEnv["online_match3_entries_per_window"] = "20";
        server = std::make_unique<Quillmoor::Testing::FakeNakamaServer>(
            std::vector<std::pair<std::string, std::string>>{}, options);
        Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        Core().SeedAccount("device-economy-1", kUser);
    }
    G::Core& Core() { return server->Core(); }

    // Takes the payload as raw text so that a test can send something that is not JSON. A refusal
    // counts as a normal reply here: it comes back with success false and an error_code, while
    // out.failure would mean the call itself broke.
    Json Call(const std::string& rpc, const std::string& payload, const std::string& user = kUser) {
        G::RpcContext context;
        context.userId = user;
        const auto out = Core().CallRpc(rpc, context, payload);
        EXPECT_FALSE(out.failure) << rpc;
        return Json::parse(out.payload);
    }
    // The settlement id is match, user and purpose joined by colons, so the same match gives the
    // same id and a second Pay is a repeat. maxGemCost is the highest gem price the caller
    // accepts; the default of 100 lies above the prices set in these tests.
    Json Pay(const std::string& match = kMatch, int maxGemCost = 100) {
        return Call("online_match3_pay_entry",
                    Json{{"settlementId", match + ":" + kUser + ":entry"}, {"matchId", match}, {"maxGemCost", maxGemCost}}.dump());
    }
    // The outcome goes both into the id and into its own field, so claiming "win" and then "loss"
    // for one match uses two different settlement ids.
    Json Settle(const std::string& outcome, const std::string& match = kMatch) {
        return Call("online_match3_settle",
                    Json{{"settlementId", match + ":" + kUser + ":" + outcome}, {"matchId", match}, {"outcome", outcome}}.dump());
    }
    // Stores as the server itself, with no calling user (nullopt). Write permission 0 closes the
    // record to client writes; read 1 lets its owner read it, and Prices passes 2 to make the
    // price table public.
    void Write(const std::string& user, const std::string& key, const Json& value, const std::string& collection = "online_match3",
               int read = 1) {
        G::StorageWrite w;
        w.collection = collection;
        w.key = key;
        w.userId = user;
        w.value = value;
        w.permissionRead = read;
        w.permissionWrite = 0;
        Core().Data().WriteObjects(std::nullopt, {w});
    }
    // Penalties are given as positive numbers and come back as negative deltas. The defaults make
    // a loss free, so a test that needs a penalty must pass it.
    void Prices(int coins, int gems, int winCoins = 50, int winGems = 1, int lossCoins = 0, int lossGems = 0) {
        Write(kSystem, "rewards",
              Json{{"entryCoinCost", coins}, {"entryGemCost", gems}, {"winCoinReward", winCoins}, {"winGemReward", winGems},
                   {"lossCoinPenalty", lossCoins}, {"lossGemPenalty", lossGems}},
              "online_match3", 2);
    }
    // Adds to the wallet rather than setting it: 20 followed by 100 leaves 120.
    // RefusalsChargeNothingAndReleaseTheSettlement counts on that sum.
    void GiveCoins(int coins) { Core().Data().UpdateWallet(kUser, Json{{"coins", coins}, {"coin_seq", 1}}); }
    // Replaces the whole profile document, unlike GiveCoins, so the last call decides the gem
    // balance and puts the revision back to 3. The amount is stored in two places, which a charge
    // has to keep equal.
    void GiveGems(int gems) {
        Write(kUser, "json_profile_v3",
              Json{{"Wallet", {{"_currencies", {{"Gem", {{"Amount", gems}}}, {"Coin", {{"Amount", 0}}}}},
                               {"_currencyObjects", Json::array({Json{{"_currencyName", "Gem"}, {"_amount", gems}}})}}},
                   {"onlineEntryRevision", 3}},
              "PlayerData");
    }
    // Gives a null Json when no profile is stored. The stored value is text, so it is parsed again
    // here.
    Json Profile() {
        auto objects = Core().Data().ReadObjects(std::nullopt, {G::StorageId{"PlayerData", "json_profile_v3", kUser, ""}});
        return objects.empty() ? Json() : Json::parse(objects[0].value);
    }
    // Writes the record under the key that a settlement looks up. It must come before Settle for
    // the same match, or the reply is MATCH_NOT_FINISHED.
    void Result(const std::string& outcome, const std::string& match = kMatch) {
        Write(kUser, "result:" + match,
              Json{{"outcome", outcome}, {"scores", Json::object()}, {"winner", outcome == "win" ? kUser : "other"},
                   {"draw", outcome == "draw"}, {"levelId", "12"}, {"arenaId", "1"}, {"endedAt", 1}});
    }

    std::unique_ptr<Quillmoor::Testing::FakeNakamaServer> server;
};

// Prices is not called here, so the costs and the 50 coin reward come from the server's own table.
// The player has no profile document either, and the gem balance then reads as 0.
TEST_F(EconomyServer, TheBuiltInTableLetsANewPlayerEnterFreeAndPaysAWin) {
    const Json status = Call("online_match3_entry_status", "{}");
    EXPECT_EQ(status["success"], true);
    EXPECT_EQ(status["canEnter"], true);
    EXPECT_EQ(status["coinCost"], 0);
    EXPECT_EQ(status["gemCost"], 0);
    EXPECT_GT(status["windowEndsAt"].get<std::int64_t>(), status["serverTime"].get<std::int64_t>());

    // A ceiling of 0 gems still passes because the price is also 0: the price may equal the
    // ceiling but not exceed it.
    const Json paid = Pay(kMatch, 0);
    EXPECT_EQ(paid["success"], true) << paid.dump();
    EXPECT_EQ(paid["coinDelta"], 0);
    EXPECT_EQ(paid["gemBalance"], 0);

    Result("win");
    const Json won = Settle("win");
    EXPECT_EQ(won["success"], true) << won.dump();
    EXPECT_EQ(won["coinDelta"], 50);
    EXPECT_EQ(won["coinBalance"], 50);
    for (const char* member : {"coinSeq", "gemDelta", "gemBalance", "onlineEntryRevision"}) EXPECT_TRUE(won.contains(member)) << member;
}

// With a price of 30 coins and 5 gems, 100 coins become 70, 12 gems become 7, and the profile
// revision goes from 3 to 4.
TEST_F(EconomyServer, AnEntryIsChargedOncePerSettlementId) {
    Prices(30, 5);
    GiveCoins(100);
    GiveGems(12);
    const Json first = Pay();
    ASSERT_EQ(first["success"], true) << first.dump();
    EXPECT_EQ(first["coinDelta"], -30);
    EXPECT_EQ(first["gemDelta"], -5);
    EXPECT_EQ(first["coinBalance"], 70);
    EXPECT_EQ(first["gemBalance"], 7);
    EXPECT_EQ(first["onlineEntryRevision"], 4);
    // The flow pays again for the same match: the first payment's deltas, nothing charged.
    const Json again = Pay();
    // The repeat reports the first deltas beside balances that did not move. A client that added
    // these deltas to its own totals would count the fee twice; the balances are the figures to
    // take over.
    EXPECT_EQ(again["success"], true);
    EXPECT_EQ(again["coinDelta"], -30);
    EXPECT_EQ(again["gemDelta"], -5);
    EXPECT_EQ(again["coinBalance"], 70);
    EXPECT_EQ(again["gemBalance"], 7);
    EXPECT_EQ(again["onlineEntryRevision"], 4);
    // Reads the stored document as well, since a reply alone would not show that both copies of
    // the gem amount were updated.
    const Json doc = Profile();
    EXPECT_EQ(doc["Wallet"]["_currencies"]["Gem"]["Amount"], 7);
    EXPECT_EQ(doc["Wallet"]["_currencyObjects"][0]["_amount"], 7);
    EXPECT_EQ(doc["onlineEntryRevision"], 4);
    // Only one entry of the window was used.
    EXPECT_EQ(Call("online_match3_entry_status", "{}")["canEnter"], true);
}

// All four attempts use one settlement id. If a refusal were remembered under it, the last attempt
// would get that refusal back instead of paying.
TEST_F(EconomyServer, RefusalsChargeNothingAndReleaseTheSettlement) {
    Prices(30, 5);
    GiveCoins(20);
    GiveGems(12);
    EXPECT_EQ(Pay()["error_code"], "INSUFFICIENT_COINS");
    GiveCoins(100);
    // The wallet now holds 120 coins, so the coin check passes and the ceiling of 4 against a
    // price of 5 gems is what refuses.
    EXPECT_EQ(Pay(kMatch, 4)["error_code"], "ENTRY_PRICE_CHANGED");
    GiveGems(2);
    // Coins are sufficient and 2 gems are not, so this also covers a half-done charge: coins taken
    // before the gem refusal would show in the final balance.
    EXPECT_EQ(Pay()["error_code"], "INSUFFICIENT_GEMS");
    GiveGems(12);
    const Json paid = Pay();
    EXPECT_EQ(paid["success"], true) << paid.dump();
    // 20 + 100 - 30 = 90, so the three refusals took no coins.
    EXPECT_EQ(paid["coinBalance"], 90);
    EXPECT_EQ(paid["gemBalance"], 7);
}

TEST_F(EconomyServer, TheTwentyFirstEntryOfAWindowIsRefused) {
    // Each match id makes a new settlement and uses one entry of the window. Entry is free here,
    // so the limit is the sole thing that can refuse.
    for (int i = 0; i < 20; ++i) {
        const Json paid = Pay("m-" + std::to_string(i));
        ASSERT_EQ(paid["success"], true) << i << paid.dump();
    }
    const Json refused = Pay("m-20");
    EXPECT_EQ(refused["error_code"], "ENTRY_LIMIT_REACHED");
    const Json status = Call("online_match3_entry_status", "{}");
    EXPECT_EQ(status["canEnter"], false);
    EXPECT_GT(status["windowEndsAt"].get<std::int64_t>(), status["serverTime"].get<std::int64_t>());
    // A repeat of a paid match still answers.
    EXPECT_EQ(Pay("m-3")["success"], true);
}

// Starts from 30 coins and 2 gems with a loss penalty of 40 coins and 1 gem, so the coin penalty
// is larger than the balance and the gem penalty is not.
TEST_F(EconomyServer, SettlementsPayFromTheMatchRecordOnce) {
    Prices(0, 0, 50, 1, 40, 1);
    GiveCoins(30);
    GiveGems(2);
    EXPECT_EQ(Settle("loss")["error_code"], "MATCH_NOT_FINISHED");
    Result("loss");
    const Json claimed = Settle("win");
    EXPECT_EQ(claimed["error_code"], "OUTCOME_MISMATCH");
    // An empty change set alters nothing, so the call serves as a read of the wallet.
    EXPECT_EQ(Core().Data().UpdateWallet(kUser, Json::object()).first["coins"], 30);

    const Json lost = Settle("loss");
    EXPECT_EQ(lost["success"], true) << lost.dump();
    EXPECT_EQ(lost["coinDelta"], -30);  // never below 0
    EXPECT_EQ(lost["coinBalance"], 0);
    EXPECT_EQ(lost["gemDelta"], -1);
    EXPECT_EQ(lost["gemBalance"], 1);
    EXPECT_EQ(lost["onlineEntryRevision"], 4);
    const Json again = Settle("loss");
    // Working the loss out anew would give a coin delta of 0, because the balance is already 0,
    // and would take the last gem. Getting -30 and 1 gem shows that the first answer is repeated.
    EXPECT_EQ(again["coinDelta"], -30);
    EXPECT_EQ(again["gemBalance"], 1);
    EXPECT_EQ(again["onlineEntryRevision"], 4);

    Result("draw", "m-draw");
    const Json draw = Settle("draw", "m-draw");
    EXPECT_EQ(draw["success"], true);
    EXPECT_EQ(draw["coinDelta"], 0);
    EXPECT_EQ(draw["gemDelta"], 0);
}

TEST_F(EconomyServer, SettlementIdsMustNameTheCaller) {
    const std::string other = "ffffffff-0000-4000-8000-000000000002";
    // A valid win is on record for the caller, so the foreign user in the settlement id is the
    // reason for the refusal, not a missing result.
    Result("win");
    const Json settle = Call("online_match3_settle",
                             Json{{"settlementId", std::string(kMatch) + ":" + other + ":win"}, {"matchId", kMatch}, {"outcome", "win"}}.dump());
    EXPECT_EQ(settle["error_code"], "INVALID_SETTLEMENT");
    const Json pay = Call("online_match3_pay_entry",
                          Json{{"settlementId", std::string(kMatch) + ":" + other + ":entry"}, {"matchId", kMatch}, {"maxGemCost", 0}}.dump());
    EXPECT_EQ(pay["error_code"], "INVALID_SETTLEMENT");
    // The other user's own payment is not blocked.
    Core().SeedAccount("device-economy-2", other);
    // This is the id refused just above, now sent by the user it names. It would fail if the
    // refused call had claimed the id.
    const Json theirs = Call("online_match3_pay_entry",
                             Json{{"settlementId", std::string(kMatch) + ":" + other + ":entry"}, {"matchId", kMatch}, {"maxGemCost", 0}}.dump(),
                             other);
    EXPECT_EQ(theirs["success"], true) << theirs.dump();
}

TEST_F(EconomyServer, BadInputIsRefusedWithoutABalanceChange) {
    Prices(30, 5);
    GiveCoins(100);
    GiveGems(12);
    // The correct id for this caller, so that the payloads built with it are wrong in one other
    // member.
    const std::string sid = std::string(kMatch) + ":" + kUser + ":entry";
    const std::string huge(10000, 'x');
    const std::vector<std::string> payloads = {
        "not json",
        "[1,2]",
        "\"text\"",
        "{}",
        Json{{"settlementId", 5}, {"matchId", kMatch}, {"maxGemCost", 10}}.dump(),
        Json{{"settlementId", sid}, {"matchId", 7}, {"maxGemCost", 10}}.dump(),
        Json{{"settlementId", sid}, {"matchId", kMatch}, {"maxGemCost", -1}}.dump(),
        Json{{"settlementId", sid}, {"matchId", kMatch}, {"maxGemCost", 5.5}}.dump(),
        Json{{"settlementId", sid}, {"matchId", kMatch}, {"maxGemCost", 1e30}}.dump(),
        Json{{"settlementId", huge + ":" + kUser + ":entry"}, {"matchId", huge}, {"maxGemCost", 10}}.dump(),
    };
    // Every payload goes to both calls, and none of them carries an outcome for the settlement.
    // The text is cut to 80 characters to keep the 10000 character id out of the failure output.
    for (const auto& payload : payloads) {
        const Json reply = Call("online_match3_pay_entry", payload);
        EXPECT_EQ(reply["success"], false) << payload.substr(0, 80);
        EXPECT_TRUE(reply["error_code"].is_string());
        EXPECT_EQ(Call("online_match3_settle", payload)["success"], false) << payload.substr(0, 80);
    }
    // A damaged cloud document: refused, no coins taken.
    Write(kUser, "json_profile_v3", Json{{"Wallet", {{"_currencies", {{"Gem", {{"Amount", "lots"}}}}}}}}, "PlayerData");
    // The 100 coins cover the price, but the gem amount is text. The profile has to be checked
    // before coins are taken, or the player would pay for a refused entry.
    EXPECT_EQ(Pay()["success"], false);
    EXPECT_EQ(Core().Data().UpdateWallet(kUser, Json::object()).first["coins"], 100);
}

TEST_F(EconomyServer, ClientsCannotWriteTheServersRecords) {
    // Through the storage API a client could otherwise forge its own match result.
    const auto token = Core().IssueToken(kUser);
    // The request carries a valid token of the record's own user, so the refusal concerns the
    // write and not a missing login.
    G::HttpRequest put;
    put.method = "PUT";
    put.target = "/v2/storage";
    put.headers = {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}};
    put.body = Json{{"objects", Json::array({Json{{"collection", "online_match3"}, {"key", std::string("result:") + kMatch},
                                                  {"value", Json{{"outcome", "win"}}.dump()}}})}}.dump();
    EXPECT_NE(Core().Handle(put).status, 200);
    // A forged record that had been stored would let this settlement find a result; the error
    // shows that there is still none.
    EXPECT_EQ(Settle("win")["error_code"], "MATCH_NOT_FINISHED");
}

}  // namespace
