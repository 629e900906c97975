// The online economy on the client: wallet change receipts per account, the entry fee (refusal
// texts, the request, the wallet mirror, repeats), the result settlement, the rewards table and
// the price confirmation, against the server's own modules on the local server.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "economy/economy_service.h"
#include "economy/wallet.h"
#include "home_ui/icons/online_wallet_feedback.h"
#include "online/economy/online_entry_confirmation_view.h"
#include "online/economy/online_match3_entry_fee.h"
#include "online/economy/online_match3_reward_settler.h"
#include "online/economy/online_match3_rewards_config.h"
#include "online/online_match3_state.h"
#include "online/online_statics.h"
#include "platform/nakama/client.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "support/fake_nakama_server.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Online {
namespace {

using Economy::CurrencyName;
using Feedback = HomeDesign::Ui_Menus::OnlineWalletFeedback;
using Platform::PlayerPrefs;
namespace G = GlimmarkServer;

// Runs the client's online economy against in-memory preferences, captured log lines and a
// replaceable account id, first alone and then against a local server. A payment or settlement
// reads the account and connection through the hub, calls the server, copies the returned balances
// into the wallet and queues a receipt for the header. Markers in the preferences keep a repeat
// from being applied twice. The statics are reset before and after a test, because this client
// state would otherwise leak from one test into the next.
class EconomyFixture : public Quillmoor::Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // The statics are cleared first, so that the preferences, log sink and receipt store
        // installed below are the ones that stay.
        Quillmoor::Testing::ResetAllStatics();
        PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
        Platform::Diag::SetSink([this](Platform::Diag::Level, std::string_view, std::string_view m) { logLines.emplace_back(m); });
        // The store asks for the account through the lambda, so a test changes accounts by
        // assigning `account`, without a new store.
        Feedback::UseStore(std::make_shared<Feedback::AccountStore>([this] { return account; }));
    }
    void TearDown() override {
        // The sink captures this fixture and is removed before the rest of the tear-down.
        Platform::Diag::SetSink(nullptr);
        Quillmoor::Testing::ResetAllStatics();
        HeadlessFixture::TearDown();
    }
    // Counts matching lines, not matches: a line that holds the text twice adds one.
    std::size_t Logged(std::string_view text) const {
        std::size_t n = 0;
        for (const auto& line : logLines) n += line.find(text) != std::string::npos;
        return n;
    }
    std::string account = "u1";
    std::vector<std::string> logLines;
};

// ---- receipts ----

using EconomyReceipts = EconomyFixture;

TEST_F(EconomyReceipts, ReceiptsAreStoredPerAccountAndOncePerSettlement) {
    // The gem change is zero, so one receipt is stored, under the settlement id plus ":coin". The
    // bare settlement id goes into the seen list, which is why the repeat is dropped whole, even
    // with its new gem amount of -5.
    Feedback::Enqueue("m1:u1:entry", -50, 0);
    Feedback::Enqueue("m1:u1:entry", -50, -5);  // the same settlement again
    EXPECT_EQ(PlayerPrefs::GetString("OnlineMatch3.WalletFeedback.u1"),
              R"({"pending":[{"Id":"m1:u1:entry:coin","Currency":0,"Delta":-50}],"seen":["m1:u1:entry"]})");
    // A draw changes nothing and leaves no receipt, yet its id is remembered as the last entry of
    // the seen list.
    Feedback::Enqueue("m1:u1:draw", 0, 0);
    EXPECT_EQ(Feedback::Outstanding(CurrencyName::Coin), -50);
    EXPECT_NE(PlayerPrefs::GetString("OnlineMatch3.WalletFeedback.u1").find("m1:u1:draw\"]"), std::string::npos);
    Feedback::Enqueue("m2:u1:win", 20, 3);
    EXPECT_EQ(Feedback::Outstanding(CurrencyName::Gem), 3);

    // The second account has its own queue, and switching back finds the first one as it was:
    // oldest receipt first, with -50 + 20 = -30 coins outstanding.
    account = "u2";
    EXPECT_FALSE(Feedback::Peek());
    Feedback::Enqueue("m3:u2:win", 7, 0);
    EXPECT_EQ(Feedback::Peek()->Id, "m3:u2:win:coin");
    account = "u1";
    EXPECT_EQ(Feedback::Peek()->Id, "m1:u1:entry:coin");
    EXPECT_EQ(Feedback::Outstanding(CurrencyName::Coin), -30);
    // With no account nothing can be queued or read, and the displayed amount is the plain
    // balance: 5 stays 5.
    account = "";
    EXPECT_FALSE(Feedback::Peek());
    Feedback::Enqueue("m9:x:win", 5, 0);
    EXPECT_EQ(Feedback::DisplayAmount(5, CurrencyName::Coin), 5);
}

TEST_F(EconomyReceipts, TheSeenListKeepsTheLast256Ids) {
    Feedback::Enqueue("id-0", 1, 0);
    // 257 different ids are one more than the list keeps, so id-0 drops out and can be recorded
    // again. Its first receipt is still pending, so the sum is 1 + 1 = 2. The ids in the loop
    // carry no change and add nothing to it.
    for (int i = 1; i <= 256; ++i) Feedback::Enqueue("id-" + std::to_string(i), 0, 0);
    Feedback::Enqueue("id-0", 1, 0);  // forgotten: recorded again
    EXPECT_EQ(Feedback::Outstanding(CurrencyName::Coin), 2);
    Feedback::Enqueue("id-256", 1, 0);  // still known
    EXPECT_EQ(Feedback::Outstanding(CurrencyName::Coin), 2);
}

TEST_F(EconomyReceipts, TheHeaderShowsBalancesLessWhatIsPending) {
    Feedback::Enqueue("a", 150, 0);
    // 100 less the pending 150 would be -50, and the header stops at 0.
    EXPECT_EQ(Feedback::DisplayAmount(100, CurrencyName::Coin), 0);
    auto oldest = *Feedback::Peek();
    // Equal values are not enough: a change built from the same three fields is not the current
    // one, while a copy of the peeked change is. Completing the lookalike therefore leaves the
    // queue alone.
    Feedback::Change lookalike{oldest.Id, oldest.Currency, oldest.Delta};
    EXPECT_FALSE(Feedback::IsCurrent(lookalike));
    Feedback::Complete(lookalike);
    EXPECT_TRUE(Feedback::Peek());
    EXPECT_TRUE(Feedback::IsCurrent(oldest));
    Feedback::Complete(oldest);
    Feedback::Enqueue("b", -30, 0);
    // A pending charge is added back: 100 - (-30) = 130, the balance before the charge, until the
    // receipt has been shown.
    EXPECT_EQ(Feedback::DisplayAmount(100, CurrencyName::Coin), 130);
    // Completion is saved: a new process reads one receipt.
    Feedback::UseStore(std::make_shared<Feedback::AccountStore>([this] { return account; }));
    EXPECT_EQ(Feedback::Peek()->Id, "b:coin");
}

TEST_F(EconomyReceipts, ADamagedEntryStartsEmpty) {
    // Text that does not parse, an id of the wrong type and a currency number out of range are
    // handled alike: the queue starts empty and one line is logged.
    for (const char* damaged : {"not json", R"({"pending":[{"Id":5}]})", R"({"pending":[{"Id":"x","Currency":9,"Delta":1}]})"}) {
        PlayerPrefs::SetString("OnlineMatch3.WalletFeedback.u1", damaged);
        // A new store per entry makes sure the text is read from the preferences, not from what an
        // earlier store had loaded.
        Feedback::UseStore(std::make_shared<Feedback::AccountStore>([this] { return account; }));
        EXPECT_FALSE(Feedback::Peek()) << damaged;
    }
    EXPECT_EQ(Logged("[OnlineMatch3] Visual receipt reset: "), 3u);
    // The reset leaves a working queue behind, not one that refuses further receipts.
    Feedback::Enqueue("c", 4, 0);
    EXPECT_EQ(Feedback::Outstanding(CurrencyName::Coin), 4);
}

// ---- refusal texts ----

TEST(EconomyEntryTexts, RefusalsMapToThePlayersTexts) {
    struct Case {
        const char* code;
        const char* text;
        const char* expected;
    };
    // The code is looked at before the text. Codes for missing gems or coins match in either case,
    // but the changed price matches in capitals alone, so the lower-case row falls to the general
    // text. Known phrases are found anywhere in the text whatever their case, and an unknown code
    // passes the server's own text through.
    const Case cases[] = {
        {"insufficient_gems", "", "جم کافی نیست."},
        {"entry_price_changed", "", "پرداخت ورودی ناموفق بود."},
        {"", "Sorry: NOT ENOUGH COINS here", "سکه کافی نیست."},
        {"", "not enough gems", "جم کافی نیست."},
        {"INSUFFICIENT_COINS", "whatever", "سکه کافی نیست."},
        {"ENTRY_PRICE_CHANGED", "", "هزینهٔ ورود تغییر کرده است؛ دوباره دکمهٔ بازی را بزنید."},
        {"ENTRY_LIMIT_REACHED", "No more entries in this window.", "No more entries in this window."},
    };
    for (const auto& c : cases) EXPECT_EQ(OnlineMatch3EntryFee::MapPayEntryError(c.code, c.text), c.expected) << c.code << c.text;
}

// ---- against the local server ----

class EconomyClient : public EconomyFixture {
protected:
    // The order matters: the runtime is loaded before the server starts, the client takes its
    // options from the running server, and the login supplies the user id. That id becomes
    // `account`, so receipts, preference keys and requests all name the same user.
    void SetUp() override {
        EconomyFixture::SetUp();
        server = std::make_unique<Quillmoor::Testing::FakeNakamaServer>();
        server->Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        server->Start();
        api = std::make_shared<Platform::Nakama::Client>(server->NetOptions());
        auto login = api->AuthenticateDeviceAsync("economy-device-0001");
        Await(login);
        session = login.Result();
        account = session->UserId();
        wallet->RepairAfterJsonLoad();
        Economy::EconomyService::SetProfileWalletSource([this] { return wallet; });
    }
    void TearDown() override {
        // The server is stopped first, while the fixture's shared state is still in place.
        server.reset();
        EconomyFixture::TearDown();
    }
    // Steps the game loop while it waits, because replies are handled there, and sleeps a
    // millisecond to let the server work. Returns false after ten seconds of real time. A failed
    // task counts as completed, so true does not mean success.
    template <typename T>
    bool Await(const Platform::Task<T>& task) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!task.IsCompleted()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The lambdas read the fixture's members when they are called. A test can therefore cut the
    // connection or change the account even in the middle of a request.
    OnlineMatch3Hub Hub() {
        OnlineMatch3Hub hub;
        hub.isConnected = [this] { return connected; };
        hub.localUserId = [this] { return account; };
        hub.client = [this] { return api; };
        hub.session = [this] { return session; };
        return hub;
    }
    OnlineMatch3EntryFee::PayResult Pay(const std::string& match) {
        auto task = OnlineMatch3EntryFee::TryPayEntryAsync(match, Hub());
        EXPECT_TRUE(Await(task));
        return task.Result();
    }
    // A body is a JSON string that itself contains JSON. One parse removes the outer layer, and
    // the inner text is compared as it was sent, key order included.
    std::vector<std::string> Bodies(const std::string& rpc) const {
        std::vector<std::string> out;
        for (const auto& r : server->Requests("http", "POST"))
            if (r.path == "/v2/rpc/" + rpc) out.push_back(nlohmann::json::parse(r.body).get<std::string>());  // sent as a JSON string
        return out;
    }
    // Every call of that server function is answered with this payload (nullopt: a failure).
    void Answer(const std::string& rpc, std::optional<std::string> payload) {
        server->Core().SetHttpInterceptor([rpc, payload](const G::HttpRequest& r) -> std::optional<G::HttpResponse> {
            // Null passes the request on to the real server, so calls to other functions keep
            // working while this one is answered here. The match is on the start of the target.
            if (r.target.find("/v2/rpc/" + rpc) != 0) return std::nullopt;
            G::HttpResponse out;
            if (!payload) {
                out.status = 500;
                out.body = R"({"code":13,"message":"boom"})";
            } else {
                // The payload travels as a string inside the reply, so even text that is not JSON
                // can be delivered to the client intact.
                out.body = nlohmann::json{{"payload", *payload}}.dump();
            }
            return out;
        });
    }
    // In Nakama's storage, read permission 1 means the owner and 2 means everyone; write
    // permission 0 leaves changes to the server.
    void Write(const std::string& user, const std::string& collection, const std::string& key, const nlohmann::json& value,
               int read = 1) {
        G::StorageWrite w;
        w.collection = collection;
        w.key = key;
        w.userId = user;
        w.value = value;
        w.permissionRead = read;
        w.permissionWrite = 0;
        server->Core().Data().WriteObjects(std::nullopt, {w});
    }
    // Just the entry prices vary. The settlement tests rely on the fixed part: a win gives 50
    // coins and 1 gem, a loss takes 50 coins.
    void Prices(int coins, int gems) {
        Write("00000000-0000-0000-0000-000000000000", "online_match3", "rewards",
              {{"entryCoinCost", coins}, {"entryGemCost", gems}, {"winCoinReward", 50}, {"winGemReward", 1},
               {"lossCoinPenalty", 50}, {"lossGemPenalty", 0}},
              2);
    }
    // Gems are kept in the stored profile and coins in the server's wallet, so a test that needs
    // both has to set both.
    void ServerGems(int gems) {
        Write(account, "PlayerData", "json_profile_v3", {{"Wallet", {{"_currencies", {{"Gem", {{"Amount", gems}}}}}}}});
    }
    std::uint32_t Coins() const { return wallet->GetAmount(CurrencyName::Coin); }
    std::uint32_t Gems() const { return wallet->GetAmount(CurrencyName::Gem); }
    OnlineMatch3State Finished(const std::string& match, const std::string& winner) {
        OnlineMatch3State s;
        s.MatchId = match;
        s.GamePhase = "finished";
        s.LocalPlayerId = account;
        s.WinnerId = winner;
        return s;
    }
    // The state is handed over by address and the call is awaited here, so it stays alive for as
    // long as the task uses it.
    std::optional<OnlineMatch3RewardSettler::Settlement> Settle(const OnlineMatch3State& state) {
        auto task = OnlineMatch3RewardSettler::TrySettleAsync(&state, Hub());
        EXPECT_TRUE(Await(task));
        return task.Result();
    }

    std::unique_ptr<Quillmoor::Testing::FakeNakamaServer> server;
    std::shared_ptr<Platform::Nakama::Client> api;
    std::optional<Platform::Nakama::Session> session;
    std::shared_ptr<Economy::Wallet> wallet = std::make_shared<Economy::Wallet>();
    bool connected = true;
};

using EconomyEntryFee = EconomyClient;

TEST_F(EconomyEntryFee, OneMatchIsChargedOnceAlthoughTheFlowsPayAgain) {
    Prices(30, 15);
    server->Core().Data().UpdateWallet(account, {{"coins", 100}, {"coin_seq", 1}});
    ServerGems(55);
    // The client's gems are set to the server's 55 by hand. No coins are set here, so the 70 below
    // can only have come from the server's reply.
    wallet->Earn(CurrencyName::Gem, 55, "test");
    // The price the player agreed to is sent as maxGemCost, as the request body below shows.
    OnlineMatch3EntryFee::ApprovedGemCost = 15;
    const auto paid = Pay("m1");
    ASSERT_TRUE(paid.paid) << paid.error;
    EXPECT_EQ(Bodies("online_match3_pay_entry").at(0),
              R"({"settlementId":"m1:)" + account + R"(:entry","matchId":"m1","maxGemCost":15})");
    // 100 - 30 coins and 55 - 15 gems. The same two amounts are queued as receipts, and the
    // settlement id is stored as applied.
    EXPECT_EQ(Coins(), 70u);
    EXPECT_EQ(Gems(), 40u);
    EXPECT_EQ(PlayerPrefs::GetString("OnlineMatch3.EntryApplied." + account), "m1:" + account + ":entry");
    EXPECT_EQ(Feedback::Outstanding(CurrencyName::Coin), -30);
    EXPECT_EQ(Feedback::Outstanding(CurrencyName::Gem), -15);
    // The join and a resume pay again: answered at once, no call.
    EXPECT_TRUE(Pay("m1").paid);
    EXPECT_TRUE(Pay("m1").paid);
    EXPECT_EQ(Bodies("online_match3_pay_entry").size(), 1u);
    // After a restart the server answers the repeat without charging; nothing is applied twice.
    OnlineMatch3EntryFee::ResetStatics();
    OnlineMatch3EntryFee::ApprovedGemCost = 15;
    EXPECT_TRUE(Pay("m1").paid);
    EXPECT_EQ(Bodies("online_match3_pay_entry").size(), 2u);
    EXPECT_EQ(Coins(), 70u);
    EXPECT_EQ(Gems(), 40u);
    EXPECT_EQ(Feedback::Outstanding(CurrencyName::Coin), -30);
    // An update with no changes serves as a read: it returns the current balances, and 70 shows a
    // single charge on the server.
    EXPECT_EQ(server->Core().Data().UpdateWallet(account, nlohmann::json::object()).first["coins"], 70);
}

TEST_F(EconomyEntryFee, TwoPaymentsAtOnceChargeOnce) {
    Prices(30, 0);
    server->Core().Data().UpdateWallet(account, {{"coins", 100}, {"coin_seq", 1}});
    // Both tasks are started before either is awaited, so they overlap.
    auto a = OnlineMatch3EntryFee::TryPayEntryAsync("m2", Hub());
    auto b = OnlineMatch3EntryFee::TryPayEntryAsync("m2", Hub());
    ASSERT_TRUE(Await(a) && Await(b));
    // One of the two may be turned away; what counts is that at least one succeeds and 30 coins
    // leave the wallet once.
    EXPECT_TRUE(a.Result().paid || b.Result().paid);
    EXPECT_EQ(server->Core().Data().UpdateWallet(account, nlohmann::json::object()).first["coins"], 70);
    EXPECT_EQ(Coins(), 70u);
    EXPECT_EQ(Feedback::Outstanding(CurrencyName::Coin), -30);
}

TEST_F(EconomyEntryFee, FailuresComeBackAsTextsAndChangeNothing) {
    // An empty match id and a missing connection are caught before a request is made, as the empty
    // list of bodies confirms.
    EXPECT_EQ(Pay("").error, "matchId missing");
    connected = false;
    EXPECT_EQ(Pay("m1").error, "اتصال به سرور برقرار نیست.");
    connected = true;
    EXPECT_TRUE(Bodies("online_match3_pay_entry").empty());

    wallet->Earn(CurrencyName::Gem, 55, "test");
    struct Case {
        std::optional<std::string> payload;
        const char* error;
    };
    // A failed call or unreadable reply asks the player to try again, while a reply without a
    // clear success gets the general text. The string "true" is not accepted for the boolean. The
    // last row shows that error_code and error are read as well.
    const Case cases[] = {
        {std::nullopt, "پرداخت ورودی ناموفق بود.\nلطفاً دوباره تلاش کنید."},
        {"not json", "پرداخت ورودی ناموفق بود.\nلطفاً دوباره تلاش کنید."},
        {"", "پرداخت ورودی ناموفق بود."},
        {R"({"success":"true","gemBalance":1})", "پرداخت ورودی ناموفق بود."},
        {R"({"success":false,"errorCode":"insufficient_gems"})", "جم کافی نیست."},
        {R"({"success":false,"code":"entry_price_changed"})", "پرداخت ورودی ناموفق بود."},
        {R"({"success":false,"message":"NOT ENOUGH COINS"})", "سکه کافی نیست."},
        {R"({"success":false,"error_code":"ENTRY_PRICE_CHANGED","error":"changed"})",
         "هزینهٔ ورود تغییر کرده است؛ دوباره دکمهٔ بازی را بزنید."},
    };
    for (const auto& c : cases) {
        Answer("online_match3_pay_entry", c.payload);
        const auto r = Pay("m1");
        EXPECT_FALSE(r.paid);
        EXPECT_EQ(r.error, c.error) << c.payload.value_or("<failure>");
    }
    // After all the refusals the gems and the receipt queue are untouched, so the same match can
    // still be paid for.
    EXPECT_EQ(Gems(), 55u);
    EXPECT_FALSE(Feedback::Peek());
    EXPECT_GE(Logged("[OnlineMatch3] Entry fee RPC failed: "), 2u);
}

TEST_F(EconomyEntryFee, BadBalancesReadAsMissing) {
    wallet->Earn(CurrencyName::Gem, 55, "test");
    Economy::EconomyService::ApplyServerBalance(80, 3, wallet);
    // Missing, negative, fractional and text balances are all ignored, and so is the zero coin
    // balance in the first reply. The payment still counts as made; the wallet keeps its 80 coins
    // and 55 gems.
    const char* replies[] = {
        R"({"success":true,"coinBalance":0,"coinDelta":0})",
        R"({"success":true,"coinBalance":-5,"gemBalance":"3"})",
        R"({"success":true,"coinBalance":12.5,"gemBalance":-4})",
    };
    int n = 0;
    for (const char* reply : replies) {
        Answer("online_match3_pay_entry", std::string(reply));
        // A new match id per reply, since a match already paid is answered without a call and the
        // next reply would never be read.
        EXPECT_TRUE(Pay("bad-" + std::to_string(n++)).paid) << reply;
        EXPECT_EQ(Coins(), 80u) << reply;
        EXPECT_EQ(Gems(), 55u) << reply;
    }
}

TEST_F(EconomyEntryFee, AnAccountChangeDuringTheCallAppliesNothing) {
    wallet->Earn(CurrencyName::Gem, 55, "test");
    server->Core().SetHttpInterceptor([this](const G::HttpRequest& r) -> std::optional<G::HttpResponse> {
        if (r.target.find("/v2/rpc/online_match3_pay_entry") != 0) return std::nullopt;
        // The account changes after the request was sent and before the reply is handled. The
        // reply is a valid success that would take 15 gems, so 55 shows that the account is
        // compared again before anything is applied.
        account = "someone-else";
        G::HttpResponse out;
        out.body = nlohmann::json{{"payload", R"({"success":true,"gemDelta":-15,"gemBalance":40})"}}.dump();
        return out;
    });
    const auto r = Pay("m1");
    EXPECT_EQ(r.error, "حساب کاربری تغییر کرده است.");
    EXPECT_EQ(Gems(), 55u);
    EXPECT_FALSE(Feedback::Peek());
}

TEST_F(EconomyEntryFee, TheStatusComesFromTheServer) {
    auto status = OnlineMatch3EntryFee::GetEntryStatusAsync(Hub());
    ASSERT_TRUE(Await(status));
    EXPECT_EQ(status.Result()["canEnter"], true);
    Answer("online_match3_entry_status", std::string(R"({"success":false})"));
    auto refused = OnlineMatch3EntryFee::GetEntryStatusAsync(Hub());
    // The wait succeeds because a failed task is also completed; the refusal itself shows up as
    // the fault.
    ASSERT_TRUE(Await(refused));
    EXPECT_TRUE(refused.IsFaulted());
}

// ---- settlement ----

using EconomySettlement = EconomyClient;

TEST_F(EconomySettlement, ALossIsChargedFromTheServersBalanceOnce) {
    Prices(0, 0);
    server->Core().Data().UpdateWallet(account, {{"coins", 120}, {"coin_seq", 1}});
    // The server compares the claimed outcome with this stored result, so it has to exist before
    // the client settles.
    Write(account, "online_match3", "result:m5", {{"outcome", "loss"}, {"winner", "other"}, {"draw", false}});
    auto state = Finished("m5", "other");
    state.ArenaId = "2";
    state.LevelId = "17";
    const auto first = Settle(state);
    ASSERT_TRUE(first) << [&] { std::string s; for (auto& l : logLines) s += l + "\n"; return s; }();
    EXPECT_EQ(Bodies("online_match3_settle").at(0),
              R"({"settlementId":"m5:)" + account + R"(:loss","matchId":"m5","outcome":"loss","arenaId":"2","levelId":"17"})");
    EXPECT_EQ(first->Outcome, "loss");
    // The reported reward of a loss is 0. The penalty appears in the balance, 120 - 50 = 70, and
    // in the receipt of -50.
    EXPECT_EQ(first->Coins, 0);
    EXPECT_EQ(Coins(), 70u);
    EXPECT_EQ(Feedback::Peek()->Delta, -50);
    EXPECT_EQ(PlayerPrefs::GetString("OnlineMatch3.GemSettlement." + account), "m5:" + account + ":loss");
    const auto again = Settle(state);
    ASSERT_TRUE(again);
    // The repeat returns an equal settlement, so a caller can ask again without special handling,
    // and neither balance nor receipts change.
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(Coins(), 70u);
    EXPECT_EQ(Feedback::Outstanding(CurrencyName::Coin), -50);
}

TEST_F(EconomySettlement, AWinPaysGemsOnceAndAClaimedWinForALossIsRefused) {
    Prices(0, 0);
    ServerGems(2);
    wallet->Earn(CurrencyName::Gem, 2, "test");
    Write(account, "online_match3", "result:m6", {{"outcome", "win"}});
    const auto won = Settle(Finished("m6", account));
    ASSERT_TRUE(won);
    // The server's wallet had no coins, so the reward of 50 is the whole balance; the gems go from
    // 2 to 3.
    EXPECT_EQ(won->Coins, 50);
    EXPECT_EQ(won->Gems, 1);
    EXPECT_EQ(Gems(), 3u);
    EXPECT_EQ(Coins(), 50u);

    Write(account, "online_match3", "result:m7", {{"outcome", "loss"}});
    // The client names itself the winner while the stored result says loss. The server refuses,
    // the caller gets no settlement, and the coins stay at 50.
    EXPECT_FALSE(Settle(Finished("m7", account)));
    EXPECT_EQ(Logged("[OnlineMatch3] Reward settle failed: The match ended otherwise."), 1u);
    EXPECT_EQ(Coins(), 50u);
}

// Nothing is sent unless the phase is "finished", which an empty state also fails. In the outcome
// a draw flag outweighs a named winner, and no winner at all counts as a draw as well.
TEST_F(EconomySettlement, OnlyFinishedMatchesAreSettledAndDrawsNameThemselves) {
    OnlineMatch3State playing = Finished("m8", account);
    playing.GamePhase = "playing";
    EXPECT_FALSE(Settle(playing));
    EXPECT_FALSE(Settle(OnlineMatch3State{}));
    EXPECT_TRUE(Bodies("online_match3_settle").empty());
    OnlineMatch3State noWinner = Finished("m8", "");
    EXPECT_EQ(OnlineMatch3RewardSettler::ResolveOutcome(noWinner), "draw");
    OnlineMatch3State draw = Finished("m8", account);
    draw.IsDraw = true;
    EXPECT_EQ(OnlineMatch3RewardSettler::ResolveOutcome(draw), "draw");
    EXPECT_EQ(OnlineMatch3RewardSettler::ResolveOutcome(Finished("m8", account)), "win");
    EXPECT_EQ(OnlineMatch3RewardSettler::ResolveOutcome(Finished("m8", "x")), "loss");
    // A gem balance equal to the wallet's only stores the id.
    wallet->Earn(CurrencyName::Gem, 4, "test");
    Answer("online_match3_settle", std::string(R"({"success":true,"gemBalance":4})"));
    // The balance in the reply equals the wallet's 4 gems, so there is nothing to apply. The id is
    // stored all the same, under the outcome "draw".
    EXPECT_TRUE(Settle(noWinner));
    EXPECT_EQ(Gems(), 4u);
    EXPECT_EQ(PlayerPrefs::GetString("OnlineMatch3.GemSettlement." + account), "m8:" + account + ":draw");
}

// ---- rewards table ----

using EconomyRewardsTable = EconomyClient;

TEST_F(EconomyRewardsTable, StoredValuesOverTheDefaults) {
    int reads = 0;
    std::optional<std::string> stored = R"({"entryGemCost":-5})";
    bool fail = false;
    // Takes the place of the server read. It captures its inputs by reference, so a later change
    // to `stored` or `fail` affects the next read.
    auto reader = [&]() -> Platform::Task<std::optional<std::string>> {
        ++reads;
        if (fail) return Platform::Task<std::optional<std::string>>::FromException(std::make_exception_ptr(std::runtime_error("down")));
        return Platform::Task<std::optional<std::string>>::FromResult(stored);
    };
    auto loaded = OnlineMatch3RewardsConfigLoader::LoadAsync(false, Hub(), reader);
    ASSERT_TRUE(Await(loaded));
    // The negative price is rejected and replaced by its default, which leaves the whole table
    // equal to the defaults.
    EXPECT_EQ(loaded.Result(), OnlineMatch3RewardsConfig::CreateDefaults());
    stored = R"({"entryCoinCost":30,"winGemReward":"x"})";
    // Passing true asks for a new read, so the changed text shows up. A bad value costs just its
    // own field: winGemReward reads as 0 while entryCoinCost is taken as 30.
    auto priced = OnlineMatch3RewardsConfigLoader::LoadAsync(true, Hub(), reader);
    ASSERT_TRUE(Await(priced));
    EXPECT_EQ(priced.Result().EntryCoinCost, 30);
    EXPECT_EQ(priced.Result().WinGemReward, 0);
    fail = true;
    auto failed = OnlineMatch3RewardsConfigLoader::LoadAsync(true, Hub(), reader);
    ASSERT_TRUE(Await(failed));
    // A failed read gives the defaults, not the 30 loaded just before, and is logged once.
    EXPECT_EQ(failed.Result(), OnlineMatch3RewardsConfig::CreateDefaults());
    EXPECT_EQ(Logged("[OnlineMatch3] Failed to load rewards config: "), 1u);
}

TEST_F(EconomyRewardsTable, ConcurrentLoadsShareOneRead) {
    int reads = 0;
    // Keeps the read open until the test completes it, so the second load is sure to start while
    // the first is still waiting.
    Platform::TaskCompletionSource<std::optional<std::string>> pending;
    auto reader = [&]() -> Platform::Task<std::optional<std::string>> {
        ++reads;
        return pending.GetTask();
    };
    auto a = OnlineMatch3RewardsConfigLoader::LoadAsync(false, Hub(), reader);
    auto b = OnlineMatch3RewardsConfigLoader::LoadAsync(false, Hub(), reader);
    pending.TrySetResult(std::optional<std::string>(R"({"entryCoinCost":25})"));
    ASSERT_TRUE(Await(a) && Await(b));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(a.Result().EntryCoinCost, 25);
    EXPECT_EQ(b.Result(), a.Result());
    // The shared result also stays behind as the cached table.
    EXPECT_EQ(OnlineMatch3RewardsConfigLoader::Cached(), a.Result());
}

// ---- confirmation ----

using EconomyConfirmation = EconomyFixture;

TEST_F(EconomyConfirmation, EachShowIsAnsweredOnce) {
    // The placeholder is replaced wherever it occurs, not just the first time. Fill writes plain
    // digits; the texts on the view below show Persian ones.
    EXPECT_EQ(OnlineEntryConfirmationView::Fill("{GEMS} و {GEMS}", 25), "25 و 25");
    OnlineEntryConfirmationView::RegisterPrototype();
    auto& root = scenes().InstantiatePrototype(OnlineEntryConfirmationView::PrototypeName);
    auto* view = root.GetComponent<OnlineEntryConfirmationView>();
    ASSERT_NE(view, nullptr);
    std::vector<bool> answers;
    view->Show(25, [&](bool yes) { answers.push_back(yes); });
    EXPECT_NE(view->_message->text().find("۲۵"), std::string::npos);
    EXPECT_NE(view->_acceptLabel->text().find("۲۵"), std::string::npos);
    view->_acceptButton->Press();
    // The first press has already used up the callback, so the second finds nothing to answer.
    view->_acceptButton->Press();
    EXPECT_EQ(answers, std::vector<bool>{true});

    view->Show(5, [&](bool yes) { answers.push_back(yes); });
    view->Show(5, [&](bool yes) { answers.push_back(yes); });  // the first is dropped
    root.SetActive(false);
    // Hiding the view and then cancelling gives one refusal between them. The callback of the
    // replaced Show is not called, so the list grows by a single false.
    view->Cancel();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    // The view can be shown again after it was hidden, and the cancel button then answers false
    // for this new question.
    view->Show(5, [&](bool yes) { answers.push_back(yes); });
    view->_cancelButton->Press();
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
}

}  // namespace
}  // namespace Quillmoor::Online
