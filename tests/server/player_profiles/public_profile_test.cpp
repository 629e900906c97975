// Profile edit rules, last-seen texts on a fake clock, and public profiles with their
// leaderboard fallback on the in-memory game server.
#include <nlohmann/json.hpp>

#include "server/hub_fixture.h"
#include "platform/time/clock.h"
#include "server/player_profiles/last_seen_formatter.h"
#include "server/player_profiles/nakama_player_profile_service.h"
#include "server/player_profiles/player_avatars.h"
#include "server/player_profiles/player_profile_validation.h"
#include "support/reset_statics.h"

namespace {

using namespace HubTest;
using namespace Quillmoor::Server;
using Json = nlohmann::json;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::TimeSpan;

// ---- edit rules, one table ----

TEST(ProfileEditRules, Table) {
    // The rule text picks the validator in the loop below; anything but "instagram" or "age" goes
    // to the display name check.
    struct Row {
        const char* rule;
        std::string input;
        bool valid;
        std::string normalized;  // or the error text when not valid
    };
    // Forty allowed characters, ten over the Instagram limit. Too long a name is cut to 30 and
    // accepted, not refused.
    const std::string forty = "abcdefghij.klmnopqrs_tuvwxyz0123456789ab";
    const std::string eightyOne(81, 'n');
    // Input is trimmed and a single leading @ dropped, so "@ @x" fails on its second @. A blank
    // Instagram name or age is valid and means not given, yet a typed "0" is out of range.
    // "99999999999" doesn't fit 32 bits and is reported as not a number rather than as out of
    // range. Only the display name may not be blank.
    const std::vector<Row> rows{
        {"instagram", "  @my.page_1  ", true, "my.page_1"},
        {"instagram", "@", true, ""},
        {"instagram", "   ", true, ""},
        {"instagram", "@ @x", false, "Instagram username contains invalid characters."},
        {"instagram", "ali-reza", false, "Instagram username contains invalid characters."},
        {"instagram", "علی_۱۲", true, "علی_۱۲"},
        {"instagram", forty, true, forty.substr(0, 30)},
        {"age", "", true, "0"},
        {"age", "   ", true, "0"},
        {"age", " 30 ", true, "30"},
        {"age", "+7", true, "7"},
        {"age", "0", false, "Age must be between 1 and 120."},
        {"age", "121", false, "Age must be between 1 and 120."},
        {"age", "-5", false, "Age must be between 1 and 120."},
        {"age", "abc", false, "Age must be a number."},
        {"age", "3 0", false, "Age must be a number."},
        {"age", "99999999999", false, "Age must be a number."},
        {"display name", eightyOne, true, eightyOne.substr(0, 80)},
        {"display name", "  Shirin  ", true, "Shirin"},
        {"display name", " \t ", false, "Display name cannot be empty."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.rule) + " '" + r.input + "'");
        std::string normalized, error;
        bool valid = false;
        if (std::string(r.rule) == "instagram") {
            valid = PlayerProfileValidation::TryValidateInstagramUsername(r.input, normalized, error);
        } else if (std::string(r.rule) == "age") {
            // Starts at -1 so that a validator which accepts blank input without writing the age
            // would not match the expected "0".
            std::int32_t age = -1;
            valid = PlayerProfileValidation::TryValidateAge(r.input, age, error);
            normalized = std::to_string(age);
        } else {
            valid = PlayerProfileValidation::TryValidateDisplayName(r.input, normalized, error);
        }
        EXPECT_EQ(valid, r.valid);
        // The last column is compared with the cleaned value on valid rows and with the error text
        // on the others.
        EXPECT_EQ(valid ? normalized : error, r.normalized);
    }
}

TEST(ProfileEditRules, CutsNeverSplitASurrogatePair) {
    // 79 units and then a character of two units: the cut keeps 79.
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600
    std::string normalized, error;
    // The text is 82 UTF-16 units long and the limit of 80 falls between the two halves of the
    // emoji, so the whole character goes.
    ASSERT_TRUE(PlayerProfileValidation::TryValidateDisplayName(std::string(79, 'a') + emoji + "b", normalized, error));
    EXPECT_EQ(normalized, std::string(79, 'a'));
    // Here 78 letters and the emoji make exactly 80 units, so the emoji stays and only the "b" is
    // cut.
    ASSERT_TRUE(PlayerProfileValidation::TryValidateDisplayName(std::string(78, 'a') + emoji + "b", normalized, error));
    EXPECT_EQ(normalized, std::string(78, 'a') + emoji);
    // The same rule at the Instagram limit: 29 letters and the emoji would be 31 units, so 29
    // remain.
    EXPECT_EQ(PlayerProfileValidation::NormalizeInstagramUsername(std::string(29, 'a') + emoji), std::string(29, 'a'));
    // The limit counts UTF-16 units, not bytes: each of these letters is one unit but two bytes,
    // so four of the six bytes stay.
    EXPECT_EQ(PlayerProfileValidation::CutUtf16("\xD8\xB9\xD9\x84\xDB\x8C", 2), "\xD8\xB9\xD9\x84");  // two Persian letters
}

TEST(ProfileEditRules, EditData) {
    std::string error;
    // Missing data comes back as an ordinary error, so a caller may pass null.
    EXPECT_FALSE(PlayerProfileValidation::TryValidateEditData(nullptr, error));
    EXPECT_EQ(error, "Profile data is missing.");

    PlayerProfileEditData old{"Shirin", "@shirin", 150, 3};
    EXPECT_FALSE(PlayerProfileValidation::TryValidateEditData(&old, error));
    EXPECT_EQ(error, "Age must be between 1 and 120.");

    // Age 0 passes here, though the text "0" is refused by TryValidateAge: as a number it stands
    // for no age given. The unknown avatar is no error either; 99 is rewritten to 1 in the
    // caller's data.
    PlayerProfileEditData unknownAvatar{"Shirin", "", 0, 99};
    EXPECT_TRUE(PlayerProfileValidation::TryValidateEditData(&unknownAvatar, error));
    EXPECT_EQ(unknownAvatar.AvatarId, 1);
    // The string still held the age error from the check before, so success has to clear it.
    EXPECT_EQ(error, "");

    // Both the display name and the Instagram name are wrong; the display name is checked first
    // and its error is the one reported.
    PlayerProfileEditData firstFailure{" ", "bad-name", 0, 2};
    EXPECT_FALSE(PlayerProfileValidation::TryValidateEditData(&firstFailure, error));
    EXPECT_EQ(error, "Display name cannot be empty.");
    PlayerProfileEditData badInstagram{"Ali", "bad-name", 0, 2};
    EXPECT_FALSE(PlayerProfileValidation::TryValidateEditData(&badInstagram, error));
    EXPECT_EQ(error, "Instagram username contains invalid characters.");
    PlayerProfileEditData good{"Ali", "@ali.r", 33, 4};
    EXPECT_TRUE(PlayerProfileValidation::TryValidateEditData(&good, error));
    EXPECT_EQ(good.AvatarId, 4);
    EXPECT_EQ(good.InstagramUsername, "@ali.r");  // names are normalised again by whoever stores them
    // This test has no fixture to clean up after it, so the avatar service is reset by hand.
    PlayerAvatarService::ResetForTests();
}

// ---- last seen, one table on a fake clock ----

TEST(LastSeen, Table) {
    const DateTime now(2025, 5, 10, 12, 0, 0, DateTimeKind::Utc);
    // The formatter measures against the installed clock, so a fixed time makes every row
    // repeatable.
    auto clock = Platform::Clock::InstallFake(now);
    // The rows sit close to the limits: under two minutes is active, 59.9 minutes counts as 59, 47
    // hours is still yesterday, and from seven days on the date is shown. A time in the future
    // reads as active.
    const std::vector<std::pair<TimeSpan, std::string>> rows{
        {TimeSpan::FromSeconds(119), "Active now"},
        {TimeSpan::FromMinutes(2), "2 minutes ago"},
        {TimeSpan::FromMinutes(59.9), "59 minutes ago"},
        {TimeSpan::FromMinutes(60), "1 hours ago"},
        {TimeSpan::FromHours(23.99), "23 hours ago"},
        {TimeSpan::FromHours(47), "Yesterday"},
        {TimeSpan::FromDays(6) + TimeSpan::FromHours(23), "6 days ago"},
        {TimeSpan::FromDays(7), "2025-05-03"},
        {TimeSpan::FromDays(400), "2024-04-05"},
        {TimeSpan::FromHours(-5), "Active now"},
    };
    for (const auto& [ago, text] : rows) {
        EXPECT_EQ(LastSeenFormatter::FormatDateTime(now - ago), text) << text;
        // Every offset is a whole number of seconds (59.9 minutes is 3594), so going through Unix
        // time loses nothing and both calls must agree.
        EXPECT_EQ(LastSeenFormatter::FormatUnixSeconds((now - ago).ToUnixTimeSeconds()), text) << text;
    }
    // Zero and negative Unix times mean no time was recorded, not a date around 1970.
    EXPECT_EQ(LastSeenFormatter::FormatUnixSeconds(0), "Unknown");
    EXPECT_EQ(LastSeenFormatter::FormatUnixSeconds(-10), "Unknown");
    // A real date as early as 1999 is also treated as unknown, like a default DateTime.
    EXPECT_EQ(LastSeenFormatter::FormatDateTime(DateTime(1999, 12, 31, 23, 0, 0, DateTimeKind::Utc)), "Unknown");
    EXPECT_EQ(LastSeenFormatter::FormatDateTime(DateTime()), "Unknown");
    // The fake clock is global and would otherwise stay in place for later tests.
    Platform::Clock::ResetForTests();
}

// ---- the service ----

LeaderboardEntry EntryFor(const std::string& id) {
    // The values differ from those in the replies below, so an assertion shows which source a
    // field came from. The spaces around the user name and the Instagram name show where trimming
    // takes place.
    LeaderboardEntry e(id, " board_user ", 4200, 3, DateTime(2025, 1, 2, 0, 0, 0, DateTimeKind::Utc));
    e.DisplayName = "Board Name";
    e.InstagramPageName = " insta ";
    e.Age = 22;
    e.Match3Level = 40;
    e.AvatarId = 5;
    return e;
}

// Runs the profile service against the in-memory server. Answer plants the reply, Get waits for
// the request to finish, and sent keeps the last payload received.
class PublicProfileTest : public HubFixture {
protected:
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        HubFixture::TearDown();
    }
    PublicPlayerProfile Get(const std::string& id, std::optional<LeaderboardEntry> entry) {
        // A new service for each call, so one lookup can't pass anything on to the next through
        // the service object.
        auto task = NakamaPlayerProfileService().GetPublicProfileAsync(id, std::move(entry));
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    void Answer(std::string reply) {
        // The handler keeps its own copy of the reply, so repeated lookups in one test get the
        // same text.
        server.SetRpc("player_public_profile_get", [reply = std::move(reply), this](const GlimmarkServer::RpcContext&,
                                                                                  const std::string& payload) {
            sent = payload;
            return reply;
        });
    }
    std::string sent;
    const std::string other = "2b7e4f1c-8d3a-4c5b-9e6f-1a2b3c4d5e6f";
};

TEST_F(PublicProfileTest, ABlankIdIsRefusedWithoutAsking) {
    MakeHub();
    for (const std::string& id : {std::string(), std::string("  ")}) {
        // The entry carries the same blank id, so a refusal shows that the id is checked before
        // any fallback.
        auto p = Get(id, EntryFor(id));
        EXPECT_FALSE(p.Found);
        EXPECT_EQ(p.Error, "Invalid player id.");
    }
    // No device login means the refusal came before the service even tried to connect.
    EXPECT_EQ(DeviceLogins(), 0u);
}

TEST_F(PublicProfileTest, TheServersProfileCompletedFromTheEntry) {
    MakeHub();
    // The empty strings and zeros are gaps to be filled from the entry; the other values must win
    // over it. Level 12 stays although the entry says 40, while score 0 becomes 4200.
    Answer(Json{{"success", true}, {"user_id", other}, {"username", "srv_user"}, {"display_name", ""},
                {"instagram", ""}, {"age", 0}, {"match3_level", 12}, {"score", 0}, {"rank", 9},
                {"groups", {"g1", "g2"}}, {"avatar_id", 6}}
               .dump());
    auto p = Get(other, EntryFor(other));
    EXPECT_EQ(sent, (Json{{"user_id", other}}.dump()));
    ASSERT_TRUE(p.Found);
    EXPECT_EQ(p.Username.value_or(""), "srv_user");
    EXPECT_EQ(p.DisplayName.value_or(""), "Board Name");
    // Filling a gap trims the name: the entry holds " insta ".
    EXPECT_EQ(p.InstagramUsername.value_or(""), "insta");
    EXPECT_EQ(p.Age, 22);
    EXPECT_EQ(p.Match3Level, 12);
    EXPECT_EQ(p.Score, 4200);
    EXPECT_EQ(p.Rank, 9);
    EXPECT_EQ(p.Groups, (std::vector<std::string>{"g1", "g2"}));
    // The reply has no last-seen time, so the entry's time is used.
    EXPECT_EQ(p.LastSeenUnix, DateTime(2025, 1, 2, 0, 0, 0, DateTimeKind::Utc).ToUnixTimeSeconds());
    EXPECT_EQ(p.AvatarId, 6);

    // The entry of someone else fills nothing.
    auto q = Get(other, EntryFor("someone-else"));
    EXPECT_TRUE(q.Found);
    // The name may be absent or empty; both count as not filled.
    EXPECT_FALSE(q.DisplayName && !q.DisplayName->empty());
    EXPECT_EQ(q.Age, 0);
}

TEST_F(PublicProfileTest, NotFoundAndOfflineFallBackToTheEntry) {
    MakeHub();
    Answer(R"({"success":false,"error":"Player not found."})");
    // The server's refusal is hidden when a matching entry exists: the result counts as found.
    auto p = Get(other, EntryFor(other));
    ASSERT_TRUE(p.Found);
    EXPECT_EQ(p.Username.value_or(""), "board_user");
    EXPECT_EQ(p.DisplayName.value_or(""), "Board Name");
    // The fallback copies the Instagram name with its spaces, unlike the merge above, although the
    // user name is trimmed.
    EXPECT_EQ(p.InstagramUsername.value_or(""), " insta ");
    EXPECT_EQ(p.Score, 4200);
    EXPECT_EQ(p.AvatarId, 1);  // the entry's avatar is not used
    EXPECT_TRUE(p.Groups.empty());

    auto none = Get(other, std::nullopt);
    EXPECT_FALSE(none.Found);
    // Without an entry the caller gets this general text, not the server's "Player not found."
    EXPECT_EQ(none.Error, "Profile unavailable offline.");
    EXPECT_EQ(none.UserId, other);

    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    Server::NakamaLaunchMode::NotifyLaunchModeChanged(GameMode::Offline);
    // Earlier lookups left a payload here; once cleared, an empty string proves that offline mode
    // sends no request.
    sent.clear();
    EXPECT_TRUE(Get(other, EntryFor(other)).Found);
    EXPECT_EQ(sent, "");
}

TEST_F(PublicProfileTest, BadRepliesReadAsNone) {
    // A bad avatar id is only replaced by 1, and groups of the wrong shape are ignored, but a
    // wrong type in age, username, success or score makes the whole reply unreadable.
    const std::vector<std::pair<std::string, std::optional<int>>> rows{
        // reply, avatar when read (none: not read)
        {R"({"success":true,"avatar_id":0})", 1},
        {R"({"success":true,"avatar_id":-4})", 1},
        {R"({"success":true,"avatar_id":99})", 1},
        {R"({"success":true,"avatar_id":3,"groups":{"a":"b"}})", 3},
        {R"({"success":true,"age":"thirty"})", std::nullopt},
        {R"({"success":true,"username":5})", std::nullopt},
        {R"({"success":"true"})", std::nullopt},
        {R"({"success":true,"score":1.5})", std::nullopt},
        {"[]", std::nullopt},
        {"", std::nullopt},
        {"{", std::nullopt},
    };
    for (const auto& [reply, avatar] : rows) {
        auto p = NakamaPlayerProfileService::ReadReply(other, reply);
        EXPECT_EQ(p.has_value(), avatar.has_value()) << reply;
        // The check above doesn't stop the test, so both optionals are tested before they are
        // dereferenced.
        if (p && avatar) {
            EXPECT_TRUE(p->Found);
            EXPECT_EQ(p->AvatarId, *avatar) << reply;
            EXPECT_EQ(p->UserId, other);
        }
    }
    // A well-formed reply without success is an answer, not an unreadable one: it gives a profile
    // marked not found, with the server's error or a default text.
    auto missing = NakamaPlayerProfileService::ReadReply(other, R"({"error":"nope"})");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->Found);
    EXPECT_EQ(missing->Error, "nope");
    EXPECT_EQ(NakamaPlayerProfileService::ReadReply(other, "{}")->Error, "Profile not found.");
    // Items that aren't strings are skipped, and a plain string is not split at its commas.
    EXPECT_EQ(NakamaPlayerProfileService::ParseGroupsToken(Json::parse(R"(["a",1,"b"])")), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(NakamaPlayerProfileService::ParseGroupsToken(Json("a,b")).empty());
}

TEST_F(PublicProfileTest, AWrongTypedReplyFallsBack) {
    MakeHub();
    // The server does answer, but the text in age spoils the whole reply, so age 22 comes from the
    // entry.
    Answer(R"({"success":true,"age":"old"})");
    auto p = Get(other, EntryFor(other));
    EXPECT_TRUE(p.Found);
    EXPECT_EQ(p.Age, 22);
    EXPECT_EQ(p.AvatarId, 1);
}

TEST_F(PublicProfileTest, TheLocalUserIdComesFromTheHubsSession) {
    EXPECT_FALSE(ChatProfileAvatarBridge::GetLocalUserId());
    auto& h = MakeHub();
    // A hub alone isn't enough: the id exists only once a connection has given it a session.
    EXPECT_FALSE(ChatProfileAvatarBridge::GetLocalUserId());
    auto c = h.ConnectLocalAsync();
    ASSERT_TRUE(Finish(c));
    ASSERT_TRUE(c.Result());
    EXPECT_EQ(ChatProfileAvatarBridge::GetLocalUserId().value_or(""), h.Session()->UserId());
}

}  // namespace
