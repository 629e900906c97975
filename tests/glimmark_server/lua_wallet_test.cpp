// The nk wallet and account functions: wallet_update adds a changeset at once (a negative result
// refuses all of it), account_get_id shows wallet and metadata as tables, account_update_id
// replaces what it is given.
#include "server_fixture.h"

namespace GlimmarkServerTest {
namespace {

// The "wallet" function tries its second changeset under pcall so that the refusal becomes a value
// it can report. Coins stand at 20 after the first call and at 40 after the second, so -50 falls
// below zero both times, while seq = 1 alone would be accepted.
const char* kWalletModule = R"(
local nk = require("nakama")
nk.register_rpc(function(context, payload)
  local updated, previous = nk.wallet_update(context.user_id, {coins = 20, seq = 1}, {reason = "test"}, true)
  local refused = not pcall(nk.wallet_update, context.user_id, {coins = -50, seq = 1}, {}, true)
  local account = nk.account_get_id(context.user_id)
  return nk.json_encode({updated = updated, previous = previous, refused = refused, wallet = account.wallet,
                         name = account.user.username})
end, "wallet")
nk.register_rpc(function(context, payload)
  nk.account_update_id(context.user_id, {age = 30}, nil, "Shown Name")
  local account = nk.account_get_id(context.user_id)
  return nk.json_encode({display = account.user.display_name, age = account.user.metadata.age})
end, "account")
)";

class WalletFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        // The temporary stream closes at the end of this statement, so the module is complete on
        // disk before LoadRuntime reads the directory.
        std::ofstream(dir / "wallet.lua") << kWalletModule;
        core.LoadRuntime(dir.Path());
        core.SeedAccount("wallet-device-01", user, "walleter");
    }
    Json Call(const std::string& id) {
        RpcContext ctx;
        ctx.userId = user;
        auto out = core.CallRpc(id, ctx, "");
        EXPECT_FALSE(out.failure) << (out.failure ? out.failure->message : "");
        return Json::parse(out.payload);
    }
    // Declared before core, so the directory is removed only after the core is destroyed.
    TestSupport::TempDir dir{"glimmark-wallet-test"};
    Core core;
    const std::string user = "21111111-2222-3333-4444-555555555555";
};

TEST_F(WalletFunctions, ChangesetsAddAtOnceAndNeverGoNegative) {
    Json first = Call("wallet");
    EXPECT_EQ(first["previous"], Json::object());
    EXPECT_EQ(first["updated"], Json({{"coins", 20}, {"seq", 1}}));
    EXPECT_TRUE(first["refused"].get<bool>());
    // A changeset applied in part would leave seq at 2 here, since the refused one also carried
    // seq = 1.
    EXPECT_EQ(first["wallet"], Json({{"coins", 20}, {"seq", 1}}));
    EXPECT_EQ(first["name"], "walleter");
    Json second = Call("wallet");
    EXPECT_EQ(second["previous"], Json({{"coins", 20}, {"seq", 1}}));
    // Changesets add to what is stored: 20 + 20 coins and 1 + 1 for seq. The refused changeset of
    // the first call adds nothing to either.
    EXPECT_EQ(second["updated"], Json({{"coins", 40}, {"seq", 2}}));
    // The account's wallet over the API is the JSON text of that table.
    EXPECT_EQ(Json::parse(core.Data().FindAccount(user)->wallet), Json({{"coins", 40}, {"seq", 2}}));
}

TEST_F(WalletFunctions, AccountUpdatesReplaceWhatTheyAreGiven) {
    Json out = Call("account");
    EXPECT_EQ(out["display"], "Shown Name");
    EXPECT_EQ(out["age"], 30);
    // The module passes nil as the username, which leaves the seeded name in place.
    EXPECT_EQ(core.Data().FindAccount(user)->username, "walleter");
}

}  // namespace
}  // namespace GlimmarkServerTest
