// The server's leaderboard and public-profile modules through our own client: the score after a
// profile upload on both boards, the boards refusing client writes, the public profile, and a
// stored profile of the wrong shape leaving the boards as they were.
#include <nlohmann/json.hpp>

#include "server/hub_fixture.h"
#include "platform/nakama/errors.h"
#include "profile/player_profile.h"
#include "server/leaderboards/leaderboard_constants.h"
#include "server/leaderboards/nakama_leaderboard_service.h"
#include "server/player_profiles/nakama_player_profile_service.h"
#include "server/player_profiles/player_avatars.h"
#include "support/reset_statics.h"

namespace {

using namespace HubTest;
using namespace Quillmoor::Server;
using Json = nlohmann::json;
namespace PN = Platform::Nakama;

// Runs the client's services against the server's own loaded runtime. No rpc is replaced here, so
// a failure may lie on either side of the connection.
class ServerModulesTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    }
    // Statics outlive the fixture, so whatever a test leaves in them would reach the next one.
    // They are cleared before the base class takes down its part.
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        HubFixture::TearDown();
    }
    // The checks are EXPECTs because the function must return a hub. The reference is needed by
    // callers for the session, the client and the cloud service.
    NakamaController& Connected() {
        auto& h = MakeHub();
        auto c = h.ConnectLocalAsync();
        EXPECT_TRUE(Finish(c));
        EXPECT_TRUE(c.Result());
        return h;
    }
    // Finish must bring the task to its end before Result is read. Result rethrows the error of a
    // faulted task, so a test that expects a failure handles its task by hand instead.
    template <class T>
    T Await(const Platform::Task<T>& task) {
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    // Scores 12 * 10000 + 3 * 10 = 120030, the number checked throughout. The name, page, age and
    // avatar do not add to the score but reappear in the record's metadata. CheckForNull comes
    // first because State and StringVariables are dereferenced right after it.
    std::shared_ptr<Profile::PlayerProfileV3> Profile12() {
        auto p = std::make_shared<Profile::PlayerProfileV3>();
        p->CheckForNull();
        p->State->LastMatch3LevelWon = 12;
        p->launchCount = 3;
        (*p->StringVariables)["PlayerDisplayName"] = std::string("Shirin");
        (*p->StringVariables)["InstagramPageName"] = std::string("shirin.page");
        p->SetIntVariable("PlayerAge", 27);
        p->SetIntVariable("PlayerAvatarId", 4);
        return p;
    }
    // Looks in the server's data rather than through the client, so a fault in the client's
    // reading cannot hide what was written. It gives nullopt when the owner has no record, which
    // the refusal test relies on.
    std::optional<GlimmarkServer::LeaderboardRecord> Record(const std::string& board, const std::string& owner) {
        auto page = server.Core().Data().ListRecords(board, {owner}, 1, "");
        if (page.ownerRecords.empty()) return std::nullopt;
        return page.ownerRecords.front();
    }
};

TEST_F(ServerModulesTest, AnUploadedProfileIsScoredOnBothBoards) {
    auto& h = Connected();
    const std::string me = h.Session()->UserId();
    // The upload has to come before the submit: the submit carries no score, and the server works
    // it out from the profile it has stored.
    ASSERT_TRUE(Await(h.Cloud().ProfileCloudSaveRpcAsync(Profile12())));
    ASSERT_TRUE(Await(NakamaLeaderboardService().SubmitScoreAfterProfileUploadAsync()));

    // The season's id comes from the game's calendar, while the record was written under the id
    // the server chose, so the two must agree on today's season.
    for (const std::string& board : {std::string("global_leaderboard"), LeaderboardConstants::GetCurrentSeasonLeaderboardId()}) {
        auto record = Record(board, me);
        ASSERT_TRUE(record) << board;
        EXPECT_EQ(record->score, 120030) << board;
        const Json metadata = Json::parse(record->metadata);
        // The whole object is compared, so an extra key in the metadata fails as well as a missing
        // or changed one.
        EXPECT_EQ(metadata, (Json{{"instagram", "shirin.page"}, {"age", 27}, {"match3_level", 12},
                                  {"display_name", "Shirin"}, {"avatar_id", 4}}))
            << board;
    }
    // A second upload with a lower score replaces it: the boards keep the latest profile.
    auto lower = Profile12();
    lower->State->LastMatch3LevelWon = 2;
    ASSERT_TRUE(Await(h.Cloud().ProfileCloudSaveRpcAsync(lower)));
    ASSERT_TRUE(Await(NakamaLeaderboardService().SubmitScoreAfterProfileUploadAsync()));
    // 2 * 10000 + 3 * 10 = 20030. A board that kept the best score would still show 120030.
    EXPECT_EQ(Record("global_leaderboard", me)->score, 20030);

    // The service reads it back with the names from the account and the record's metadata.
    auto rank = Await(NakamaLeaderboardService().GetPlayerRank(me));
    ASSERT_TRUE(rank);
    EXPECT_EQ(rank->Score, 20030);
    // Only one player has a record on this board, so even the lowered score ranks first.
    EXPECT_EQ(rank->Rank, 1);
    EXPECT_EQ(rank->AvatarId, 4);
    EXPECT_EQ(rank->Age, 27);
    EXPECT_EQ(rank->InstagramPageName.value_or(""), "shirin.page");
}

TEST_F(ServerModulesTest, ClientsCannotWriteTheBoards) {
    auto& h = Connected();
    for (const std::string& board : {std::string("global_leaderboard"), LeaderboardConstants::GetCurrentSeasonLeaderboardId(),
                                     std::string("multiplayer_leaderboard")}) {
        // The request is built by hand with the session's valid token, so the refusal concerns the
        // board and not the login.
        PN::ApiRequest write{"POST", "/v2/leaderboard/" + board, "", R"({"score":"999999"})",
                             "Bearer " + h.Session()->AuthToken()};
        auto task = h.Client()->SendAsync(write);
        ASSERT_TRUE(Finish(task));
        // Asserted first, because without a fault Result would not throw and the code check in the
        // handler would be skipped in silence.
        ASSERT_TRUE(task.IsFaulted()) << board;
        try {
            task.Result();
        } catch (const PN::ApiError& e) {
            // 7 is gRPC's PERMISSION_DENIED.
            EXPECT_EQ(e.GrpcCode(), 7) << board;
        }
        EXPECT_FALSE(Record(board, h.Session()->UserId()));
    }
}

TEST_F(ServerModulesTest, TheSyncRefusesWithoutAProfileOrWithAProfileOfTheWrongShape) {
    auto& h = Connected();
    const std::string me = h.Session()->UserId();
    // Calls the rpc directly because the service reduces the reply to a bool. A refusal is a
    // normal reply with success false, not a faulted task.
    auto call = [&](const std::string& payload) {
        auto task = h.Client()->RpcAsync(*h.Session(), "leaderboard_sync", payload);
        EXPECT_TRUE(Finish(task));
        return Json::parse(task.Result().payload);
    };
    Json none = call(R"({"leaderboard_id":"global_leaderboard"})");
    // The default is the opposite of what is expected, so a reply without the field fails the
    // check. The success checks below use false for the same reason.
    EXPECT_EQ(none.value("success", true), false);
    EXPECT_TRUE(none.value("error", "").size() > 0);

    ASSERT_TRUE(Await(h.Cloud().ProfileCloudSaveRpcAsync(Profile12())));
    // Puts 120030 on the board as the score that every bad profile below must leave alone.
    EXPECT_TRUE(call(R"({"leaderboard_id":"global_leaderboard"})").value("success", false));
    EXPECT_FALSE(call(R"({"leaderboard_id":"multiplayer_leaderboard"})").value("success", true));
    // Each value parses as JSON but has one field of the wrong type or range: text for a map, a
    // number as text, a fractional level, a negative count, an object for a list and a list for an
    // object.
    for (const char* bad : {R"({"IntVariables":"many"})", R"({"IntVariables":{"AdsWatched":"3"}})",
                            R"({"State":{"LastMatch3LevelWon":1.5}})", R"({"launchCount":-1})",
                            R"({"ProfilePurchaseDatas":{"a":1}})", R"({"State":[1,2]})"}) {
        GlimmarkServer::StorageWrite w;
        w.collection = "PlayerData";
        w.key = "json_profile_v3";
        w.userId = me;
        w.value = Json::parse(bad);
        // Bypasses the client's upload so that these shapes can reach storage at all.
        server.Core().Data().WriteObjects(std::nullopt, {w});
        EXPECT_FALSE(call("{}").value("success", true)) << bad;
        // A malformed field must refuse the whole sync. Reading it as zero would overwrite the
        // good score.
        EXPECT_EQ(Record("global_leaderboard", me)->score, 120030) << bad;
    }
}

TEST_F(ServerModulesTest, PublicProfilesComeFromTheAccountAndTheBoard) {
    auto& h = Connected();
    const std::string me = h.Session()->UserId();
    // The account's name differs from the "Shirin" in the uploaded profile, so the check below
    // shows which of the two the public profile takes.
    ASSERT_TRUE(Await(h.Names().TryUpdateDisplayNameOnServerAsync("Shirin A")));
    ASSERT_TRUE(Await(h.Cloud().ProfileCloudSaveRpcAsync(Profile12())));
    ASSERT_TRUE(Await(NakamaLeaderboardService().SubmitScoreAfterProfileUploadAsync()));

    auto fetched = Await(NakamaPlayerProfileService().TryFetchPublicProfileRpcAsync(me));
    ASSERT_TRUE(fetched);
    EXPECT_TRUE(fetched->Found);
    EXPECT_EQ(fetched->UserId, me);
    EXPECT_EQ(fetched->Username.value_or(""), h.Session()->Username());
    EXPECT_EQ(fetched->DisplayName.value_or(""), "Shirin A");
    EXPECT_EQ(fetched->InstagramUsername.value_or(""), "shirin.page");
    EXPECT_EQ(fetched->Age, 27);
    EXPECT_EQ(fetched->Match3Level, 12);
    EXPECT_EQ(fetched->Score, 120030);
    EXPECT_EQ(fetched->Rank, 1);
    EXPECT_EQ(fetched->AvatarId, 4);
    EXPECT_TRUE(fetched->Groups.empty());
    EXPECT_GT(fetched->LastSeenUnix, 0);

    // Asks again for the raw reply, since an empty Lua table can be encoded as either an object or
    // a list and the parsed result would not show which one was sent.
    auto reply = h.Client()->RpcAsync(*h.Session(), "player_public_profile_get", Json{{"user_id", me}}.dump());
    ASSERT_TRUE(Finish(reply));
    EXPECT_TRUE(Json::parse(reply.Result().payload).at("groups").is_array());

    // An id with no account and text that is no id are both answered, not failed: the optional
    // holds a result whose Found is false.
    for (const std::string& unknown : {std::string("6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a0b"), std::string("not-a-uuid"), std::string()}) {
        auto missing = Await(NakamaPlayerProfileService().TryFetchPublicProfileRpcAsync(unknown));
        ASSERT_TRUE(missing) << unknown;
        EXPECT_FALSE(missing->Found) << unknown;
    }
}

}  // namespace
