// Names of a found match's players from the local game server: accounts seeded with display
// names, public profiles from the game's own module, bots and the local player never looked up.
#include <nlohmann/json.hpp>

#include "online/names/online_match3_player_display_names.h"
#include "server/hub_fixture.h"
#include "support/reset_statics.h"

namespace {

using namespace HubTest;
using Quillmoor::Online::OnlineAvatarIdMap;
using Quillmoor::Online::OnlineMatch3PlayerDisplayNames;
using Quillmoor::Online::PlayerMap;

// Runs the name lookup through a connected hub against the local server and checks both its
// results and the requests it made. SetUp connects the local player, seeds three others and then
// empties the request log, so the counts in the tests cover the lookups alone. Enrich changes the
// given map in place and returns the avatar ids separately. Tests that need a failure replace a
// server route or call before enriching.
class NamesEnrichment : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        // Loaded before the hub connects; the server answers the public profile call from this
        // module.
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        auto& h = MakeHub();
        auto c = h.ConnectLocalAsync();
        ASSERT_TRUE(Finish(c));
        ASSERT_TRUE(c.Result());
        // The local id is known only once the connection has finished. Tests use it to show that
        // this player is left out of the lookups.
        me = h.Session()->UserId();
        Seed(dara, "dev-dara-000001", "  Dara ", 5);
        Seed(nima, "dev-nima-000001", "", 0);
        Seed(roya, "dev-roya-000001", "Roya", 3);
        server.ClearRequests();
    }
    void TearDown() override {
        // Comes before the base teardown, so the statics are cleared before the fixture beneath
        // them is taken down.
        Quillmoor::Testing::ResetAllStatics();
        HubFixture::TearDown();
    }
    void Seed(const std::string& id, const std::string& device, const std::string& name, int avatar) {
        auto& data = server.Core().Data();
        // The user name takes the id's last six characters: Dara's becomes user_000001. A shorter
        // id would make substr throw, and ids with the same ending would share a name.
        data.PutAccount(device, id, "user_" + id.substr(id.size() - 6));
        GlimmarkServer::Store::AccountUpdate update;
        update.displayName = name;
        data.UpdateAccount(id, update);
        // The avatar is kept in the metadata of a leaderboard record, not in the account. An
        // avatar of 0 writes no record, which is how Nima comes to have none.
        if (avatar > 0) {
            GlimmarkServer::Leaderboard board;
            board.id = "global_leaderboard";
            board.authoritative = true;
            data.CreateLeaderboard(board);
            GlimmarkServer::ScoreWrite write;
            write.score = 10;
            write.metadata = nlohmann::json{{"avatar_id", avatar}}.dump();
            data.WriteRecord("global_leaderboard", id, "user", write, false);
        }
    }
    OnlineAvatarIdMap Enrich(PlayerMap<std::string>& names) {
        // The task works on the caller's map through this pointer, so it has to finish before the
        // map goes away; Finish waits for that.
        auto task = OnlineMatch3PlayerDisplayNames::EnrichFromNakamaAsync(&names);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    std::size_t Count(const std::string& method, const std::string& path) const {
        // Compares the start of the path, so a request with a query string after it still counts.
        std::size_t n = 0;
        for (auto& r : server.Requests("http", method)) n += r.path.rfind(path, 0) == 0;
        return n;
    }

    std::string me;
    const std::string dara = "0b6f2c1e-4d3a-4e8f-9a61-000000000001";
    const std::string nima = "0b6f2c1e-4d3a-4e8f-9a61-000000000002";
    const std::string roya = "0b6f2c1e-4d3a-4e8f-9a61-000000000003";
};

TEST_F(NamesEnrichment, NamesAndAvatarsComeFromAccountsAndProfiles) {
    PlayerMap<std::string> names;
    // The labels cover each case: a name already there, the player's own id, a bot, an empty label
    // and the placeholder itself.
    names[me] = "me as I was";
    names[dara] = dara;
    names["__bot_1"] = "حریف";
    names[nima] = "";
    names[roya] = "بازیکن";
    const auto avatars = Enrich(names);

    EXPECT_EQ(names.find(me)->second, "me as I was");
    EXPECT_EQ(names.find("__bot_1")->second, "حریف");
    EXPECT_EQ(names.find(dara)->second, "Dara");
    EXPECT_EQ(names.find(nima)->second, "بازیکن");  // no name anywhere: the placeholder stays
    EXPECT_EQ(names.find(roya)->second, "Roya");
    EXPECT_EQ(avatars.Find(dara).value_or(0), 5);
    EXPECT_EQ(avatars.Find(roya).value_or(0), 3);
    EXPECT_EQ(avatars.Find(nima).value_or(0), 1);  // a found profile without an avatar: normalised
    EXPECT_FALSE(avatars.Find(me));
    EXPECT_FALSE(avatars.Find("__bot_1"));

    EXPECT_EQ(Count("GET", "/v2/user"), 1u);  // one account request for all of them
    std::size_t lookups = 0;
    for (auto& r : server.Requests("http", "POST"))
        if (r.path.find("player_public_profile_get") != std::string::npos) {
            ++lookups;
            EXPECT_EQ(r.body.find(me), std::string::npos);
        }
    // One each for Dara, Nima and Roya.
    EXPECT_EQ(lookups, 3u);
}

TEST_F(NamesEnrichment, AFailedOrGarbledAccountRequestStillNamesFromProfiles) {
    // First an error status, then a success whose body does not parse. Both leave the profiles as
    // the one source of names.
    for (const auto& [status, body] : {std::pair<int, std::string>{500, R"({"code":13,"message":"down"})"},
                                       std::pair<int, std::string>{200, "not json"}}) {
        server.SetRoute("GET", "/v2/user", status, body);
        PlayerMap<std::string> names;
        names[dara] = "";
        names[roya] = "";
        Enrich(names);
        EXPECT_EQ(names.find(dara)->second, "Dara") << status;
        EXPECT_EQ(names.find(roya)->second, "Roya") << status;
        // Removes the override, so the next round starts from the server's own routes.
        server.ClearRoutes();
    }
}

TEST_F(NamesEnrichment, AFailingProfileKeepsOnlyThatPlayersPlaceholder) {
    // Takes the place of the module's profile call and fails for Dara alone. Roya's avatar is 2
    // here and 3 in the seeded record, so the 2 checked below must come from this handler.
    server.SetRpc("player_public_profile_get", [this](const GlimmarkServer::RpcContext&, const std::string& payload)
                  -> std::string {
        if (payload.find(dara) != std::string::npos) throw GlimmarkServer::ApiError(13, "profile store down");
        return nlohmann::json{{"success", true}, {"user_id", roya}, {"display_name", "Roya"}, {"avatar_id", 2}}.dump();
    });
    PlayerMap<std::string> names;
    names[dara] = "";
    names[roya] = "";
    const auto avatars = Enrich(names);
    EXPECT_EQ(names.find(roya)->second, "Roya");
    EXPECT_EQ(avatars.Find(roya).value_or(0), 2);
    // Dara's account still names Dara when the profile fails.
    EXPECT_EQ(names.find(dara)->second, "Dara");
}

TEST_F(NamesEnrichment, OnlyBotsAndTheLocalPlayerMakeNoRequest) {
    // The labels are empty, which would call for a lookup for another player; here the ids alone
    // rule it out.
    PlayerMap<std::string> names;
    names[me] = "";
    names["__bot_1"] = "";
    names["__bot_2"] = "";
    EXPECT_TRUE(Enrich(names).empty());
    EXPECT_TRUE(server.Requests("http", "GET").empty());
    EXPECT_TRUE(server.Requests("http", "POST").empty());
    PlayerMap<std::string> none;
    EXPECT_TRUE(Enrich(none).empty());
}

}  // namespace
