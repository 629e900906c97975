// The REST handlers: the device-id rules, auth, storage permissions and paging, RPC replies.
#include "options.h"
#include "server_fixture.h"

namespace GlimmarkServerTest {
namespace {

// Sends REST requests to a server core and checks the status and JSON that come back. Each test
// builds its own ServerFixture, so accounts, clock and stored objects do not carry over between
// tests. Requests go out through Call with an explicit credential, through As with a session
// token, or straight to core.Handle where raw bytes or headers matter. Tests also reach into the
// core to move its clock, register functions, apply seed files or count what was stored. A user
// must be made before its token is used, and the order of calls inside a test often carries the
// meaning.
TEST(HttpApi, DeviceIdsOutside10To128BytesAreRefused) {
    ServerFixture s;
    struct Row {
        size_t length;
        int status;
    } rows[] = {{9, 400}, {10, 200}, {128, 200}, {129, 400}};
    for (const Row& row : rows) {
        // Every 'd' is one byte, so the length is the byte count: 9 and 129 fall just outside the
        // limits, 10 and 128 just inside. The request leaves create out, and the unknown ids of 10
        // and 128 bytes still get 200, so a login makes the account by default.
        Reply r = s.Call("POST", "/v2/account/authenticate/device", Json{{"id", std::string(row.length, 'd')}}.dump(),
                         BasicKey(s.core.Options().serverKey));
        EXPECT_EQ(r.status, row.status) << row.length;
        if (row.status == 400) {
            EXPECT_EQ(r.body["code"], 3);
            EXPECT_EQ(r.body["message"], "Device ID invalid, must be 10-128 bytes.");
        }
    }
}

// The name rules of the device login and the account update, as a real server answers them: the
// username must be 1-128 bytes of UTF-8 without control characters (spaces pass there too), and the
// other fields fit the widths of the real server's columns (in characters), holding no NUL.
TEST(HttpApi, NameRulesOfLoginAndAccountUpdate) {
    ServerFixture s;
    auto [token, userId] = s.NewUser("names-device-0001");
    const std::string invalid = "Username invalid, no spaces or control characters allowed.";
    const std::string length = "Username invalid, must be 1-128 bytes.";
    const std::string tooWide = "Error while trying to update account.";
    // Repeats a whole string, not a char, because the width rows need a character that takes two
    // bytes in UTF-8.
    auto repeat = [](const std::string& piece, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i) out += piece;
        return out;
    };
    struct Row {
        std::string field;  // "device" is the login's username
        std::string value;
        int status;
        std::string message;  // "" when the body itself is refused (not UTF-8)
    };
    std::vector<Row> rows;
    for (const char* field : {"device", "username"}) {
        // The NUL row gives its length explicitly, since a plain literal would stop at the NUL and
        // become the accepted "a b". The literal after \x7f is split so that the b is not read as
        // another hex digit. The last four values are not UTF-8: bytes that cannot start a
        // character, an overlong form, an encoded surrogate, and a lead byte with nothing after
        // it.
        for (const auto& [value, status, message] : std::vector<std::tuple<std::string, int, std::string>>{
                 {"a b", 200, ""}, {"نازنین\xe2\x80\x8c\xd8\xac\xd8\xa7\xd9\x86", 200, ""}, {repeat("x", 128), 200, ""},
                 {repeat("x", 129), 400, length}, {std::string("a b\0c", 5), 400, invalid}, {"a\tb", 400, invalid},
                 {"a\x7f" "b", 400, invalid}, {"\xff\xfe\xfd", 400, invalid}, {"a\xc0\xaf", 400, invalid},
                 {"\xed\xa0\x80z", 400, invalid}, {"\xd9", 400, invalid}}) {
            std::string v = value;
            // Accepted names are made unique (a taken one answers 409) without changing their length class.
            if (status == 200) {
                // The row index serves as the tag. The 128-byte name at index 2 is cut to 127
                // bytes and gets "2"; the same name at index 13 is cut to 126 and gets "13". Both
                // stay at exactly 128. The cut counts bytes, which is fine here because the one
                // long value is ASCII.
                std::string tag = std::to_string(rows.size());
                if (v.size() + tag.size() > 128) v.resize(128 - tag.size());
                v += tag;
            }
            rows.push_back({field, v, status, message});
        }
    }
    // Zero bytes break the same 1-128 rule as 129 bytes do, so the message is the same.
    rows.push_back({"username", "", 400, length});
    for (const auto& [field, width] : std::vector<std::pair<std::string, size_t>>{
             {"display_name", 255}, {"avatar_url", 512}, {"lang_tag", 18}, {"location", 255}, {"timezone", 255}}) {
        // The letter takes two bytes, so 255 of them are 510 bytes and must still fit a width of
        // 255. This tells a limit in characters from one in bytes. One letter more is refused, and
        // so is a short value holding a NUL.
        rows.push_back({field, repeat("ش", width), 200, ""});
        rows.push_back({field, repeat("ش", width + 1), 500, tooWide});
        rows.push_back({field, std::string("a\0b", 3), 500, tooWide});
    }

    std::string key = BasicKey(s.core.Options().serverKey);
    int device = 0;
    // The update rows change one shared account, so the state to compare with is read again for
    // each row.
    for (const Row& row : rows) {
        // The replace handler is needed because dump() throws by default on a string that is not
        // UTF-8, and several rows hold one.
        SCOPED_TRACE(row.field + " = " + Json(row.value).dump(-1, ' ', false, Json::error_handler_t::replace));
        Reply before = s.As(token, "GET", "/v2/account");
        size_t accounts = s.core.Data().AccountCount();
        Reply r;
        // The counter rises on each row, giving ids from names-device-1001 on. They are 17 bytes
        // long, inside the device-id limits, so a refusal comes from the username.
        std::string deviceId = "names-device-" + std::to_string(1000 + ++device);
        if (row.field == "device") {
            // The username travels in the query and must be encoded, or its spaces, control bytes
            // and NUL would not arrive as one value.
            r = s.Call("POST", "/v2/account/authenticate/device?create=true&username=" + UrlEncode(row.value),
                       Json{{"id", deviceId}}.dump(), key);
        } else {
            // The body is put together as text because a Json object holding bytes that are not
            // UTF-8 could not be dumped without throwing.
            r = s.As(token, "PUT", "/v2/account", "{\"" + row.field + "\":" + JsonBytes(row.value) + "}");
        }
        bool valid = IsValidUtf8(row.value);
        // A login's username arrives through the query and meets the name rule even when it is not
        // UTF-8. In an update the same bytes make the JSON body itself unreadable, which gives 400
        // whatever the field, and the message is then left unchecked.
        EXPECT_EQ(r.status, row.field == "device" || valid ? row.status : 400) << r.body;
        if (row.status == 200) {
            if (row.field == "device") {
                // A login row makes a new account, so the name is read back with the token from
                // that reply, not with the shared one.
                Reply account = s.As(r.body.value("token", ""), "GET", "/v2/account");
                EXPECT_EQ(account.body["user"]["username"], row.value);
            } else {
                std::string shown = s.As(token, "GET", "/v2/account").body["user"].value(row.field, "");
                EXPECT_EQ(shown, row.value);
            }
            continue;
        }
        if (row.field == "device" || valid) {
            // The whole body is compared, so an extra member would fail too. Status 400 goes with
            // code 3, and the 500 of a value that does not fit goes with code 13.
            EXPECT_EQ(r.body, Json({{"code", row.status == 400 ? 3 : 13}, {"message", row.message}}));
        }
        // Nothing of a refused login or update is kept.
        EXPECT_EQ(s.core.Data().AccountCount(), accounts);
        // Comparing the full account shows a change to any field it returns, not just the one the
        // row tried to set.
        EXPECT_EQ(s.As(token, "GET", "/v2/account").body, before.body);
        if (row.field == "device") {
            // With create=false the login answers 404 for an unknown device, so this shows that
            // the refused login left no account tied to the id.
            EXPECT_EQ(s.Call("POST", "/v2/account/authenticate/device?create=false", Json{{"id", deviceId}}.dump(), key).status, 404);
        }
    }
}

TEST(HttpApi, AuthenticationRepliesAsARealServer) {
    ServerFixture s;
    std::string body = Json{{"id", "fixture-device-01"}}.dump();
    // This login makes the account and takes the name "fixture", on which the second login and the
    // name conflict below depend.
    Reply first = s.Call("POST", "/v2/account/authenticate/device?create=true&username=fixture", body,
                         BasicKey(s.core.Options().serverKey));
    Reply second = s.Call("POST", "/v2/account/authenticate/device", body, BasicKey(s.core.Options().serverKey));
    EXPECT_EQ(first.body["created"], true);
    EXPECT_FALSE(second.body.contains("created"));  // false members are left out
    // A new device asks for a name the first account holds. The device is unknown, so the login
    // tries to create an account and fails with 409 and code 6.
    Reply taken = s.Call("POST", "/v2/account/authenticate/device?username=fixture",
                         Json{{"id", "fixture-device-02"}}.dump(), BasicKey(s.core.Options().serverKey));
    EXPECT_EQ(taken.status, 409);
    EXPECT_EQ(taken.body["code"], 6);
    Reply missing = s.Call("POST", "/v2/account/authenticate/device?create=false",
                           Json{{"id", "fixture-device-03"}}.dump(), BasicKey(s.core.Options().serverKey));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, Json({{"code", 5}, {"message", "User account not found."}}));
    Reply wrongKey = s.Call("POST", "/v2/account/authenticate/device", body, BasicKey("wrong"));
    EXPECT_EQ(wrongKey.body, Json({{"code", 16}, {"message", "Server key invalid"}}));

    Reply noToken = s.Call("GET", "/v2/account");
    EXPECT_EQ(noToken.status, 401);
    EXPECT_EQ(noToken.body, Json({{"code", 16}, {"message", "Auth token required"}}));
    std::string token = first.body["token"];
    Reply account = s.As(token, "GET", "/v2/account");
    EXPECT_EQ(account.body["user"]["username"], "fixture");
    EXPECT_EQ(account.body["devices"], Json::array({{{"id", "fixture-device-01"}}}));
}

TEST(HttpApi, TokensExpireOnTheServerClockAndLogoutRevokesThem) {
    ServerFixture s;
    // The core is given its time by the test, so expiry is reached without waiting and does not
    // depend on how fast the test runs.
    auto now = std::chrono::system_clock::now();
    s.core.SetNow(now);
    auto [token, userId] = s.NewUser("expiring-device");
    EXPECT_EQ(s.As(token, "GET", "/v2/account").status, 200);
    // One second past the token's lifetime; the exact moment of expiry is left untested.
    s.core.SetNow(now + std::chrono::seconds(s.core.Options().tokenExpirySec + 1));
    EXPECT_EQ(s.As(token, "GET", "/v2/account").status, 401);
    // Going back in time makes the token valid again. Without this step logout would be refused,
    // and the last 401 could come from expiry instead of revocation.
    s.core.SetNow(now);
    EXPECT_EQ(s.As(token, "POST", "/v2/session/logout", Json{{"token", token}}.dump()).status, 200);
    EXPECT_EQ(s.As(token, "GET", "/v2/account").status, 401);
}

TEST(HttpApi, StoragePermissionsByOwnerAndReader) {
    ServerFixture s;
    auto [owner, ownerId] = s.NewUser("owner-device-1");
    auto [other, otherId] = s.NewUser("other-device-1");
    struct Row {
        int read;
        bool ownerSees, otherSees, otherLists;
    } rows[] = {{0, false, false, false}, {1, true, false, false}, {2, true, true, true}};
    // The rows write perm0, perm1 and perm2, and these three objects stay in place for the list
    // checks after the loop.
    for (const Row& row : rows) {
        std::string key = "perm" + std::to_string(row.read);
        Json write{{"objects", {{{"collection", "perms"}, {"key", key}, {"value", "{\"x\":1}"},
                                 {"permission_read", row.read}, {"permission_write", 1}}}}};
        ASSERT_EQ(s.As(owner, "PUT", "/v2/storage", write.dump()).status, 200);
        Json ids{{"object_ids", {{{"collection", "perms"}, {"key", key}, {"user_id", ownerId}}}}};
        // When nothing readable is found the reply has no "objects" member at all, so its presence
        // is what gets tested. With read permission 0 even the owner gets nothing.
        EXPECT_EQ(s.As(owner, "POST", "/v2/storage", ids.dump()).body.contains("objects"), row.ownerSees) << row.read;
        EXPECT_EQ(s.As(other, "POST", "/v2/storage", ids.dump()).body.contains("objects"), row.otherSees) << row.read;
    }
    // A list without a user id shows public objects only; another's list shows only their public ones.
    Reply publicList = s.As(other, "GET", "/v2/storage/perms");
    // An ASSERT, because the next line indexes the first element.
    ASSERT_EQ(publicList.body["objects"].size(), 1u);
    EXPECT_EQ(publicList.body["objects"][0]["key"], "perm2");
    EXPECT_EQ(s.As(other, "GET", "/v2/storage/perms/" + ownerId).body["objects"].size(), 1u);
    // The owner sees perm1 and perm2; perm0 stays hidden from its owner in lists as it does in
    // reads.
    EXPECT_EQ(s.As(owner, "GET", "/v2/storage/perms/" + ownerId).body["objects"].size(), 2u);

    // Objects that forbid client writes stay as they are; the system user owns public records.
    ASSERT_EQ(s.As(owner, "PUT", "/v2/storage",
                   Json{{"objects", {{{"collection", "locked"}, {"key", "k"}, {"value", "{}"}, {"permission_write", 0}}}}}.dump())
                  .status, 200);
    // This write names no permission and is still refused, so it is the permission stored with the
    // object that decides, not the one in the request.
    EXPECT_EQ(s.As(owner, "PUT", "/v2/storage", Json{{"objects", {{{"collection", "locked"}, {"key", "k"}, {"value", "{}"}}}}}.dump()).status, 400);
    // Written straight into the store with no user id, and the read below names none either. Both
    // resolve to the system user, and read permission 2 lets an ordinary user see the object.
    s.core.Data().WriteObjects(std::nullopt, {{"config", "motd", "", Json{{"m", "hi"}}, std::nullopt, 2, 0}});
    Reply system = s.As(other, "POST", "/v2/storage", Json{{"object_ids", {{{"collection", "config"}, {"key", "motd"}}}}}.dump());
    ASSERT_TRUE(system.body.contains("objects"));
    EXPECT_EQ(system.body["objects"][0]["user_id"], kSystemUserId);
    // The value comes back as text with a space after the colon, unlike the compact form that
    // Json::dump() writes.
    EXPECT_EQ(system.body["objects"][0]["value"], "{\"m\": \"hi\"}");
}

TEST(HttpApi, OneHundredAndOneObjectsPageAtOneHundred) {
    ServerFixture s;
    auto [token, userId] = s.NewUser("paging-device");
    Json objects = Json::array();
    for (int i = 0; i < 101; ++i) {
        char key[16];
        // The zero padding makes text order equal number order. Unpadded, "k100" would sort before
        // "k11" and could not be expected alone on the second page.
        std::snprintf(key, sizeof key, "k%03d", i);
        objects.push_back({{"collection", "many"}, {"key", key}, {"value", "{}"}});
    }
    ASSERT_EQ(s.As(token, "PUT", "/v2/storage", Json{{"objects", objects}}.dump()).status, 200);
    Reply first = s.As(token, "GET", "/v2/storage/many?user_id=" + userId);
    ASSERT_EQ(first.body["objects"].size(), 100u);
    std::string cursor = first.body["cursor"];
    // The cursor is passed back as received, but encoded, since its characters may mean something
    // else in a query.
    Reply second = s.As(token, "GET", "/v2/storage/many?user_id=" + userId + "&cursor=" + UrlEncode(cursor));
    ASSERT_EQ(second.body["objects"].size(), 1u);
    EXPECT_EQ(second.body["objects"][0]["key"], "k100");
    // A missing cursor is how the last page is told from the others.
    EXPECT_FALSE(second.body.contains("cursor"));
    // A limit above 100 is refused, not lowered to 100. The next request sends "!!", which is not
    // a cursor the server accepts.
    EXPECT_EQ(s.As(token, "GET", "/v2/storage/many?limit=101").status, 400);
    EXPECT_EQ(s.As(token, "GET", "/v2/storage/many?cursor=%21%21").status, 400);
}

// A function's body is one JSON string: read by hand when plain, by the parser otherwise; either
// way the payload and the answer's bytes are what the parser and the JSON writer make of them.
TEST(HttpApi, FunctionBodiesReadAndAnswerAsTheParserAndWriterDo) {
    ServerFixture s;
    auto [token, userId] = s.NewUser("rpc-device-02");
    // Returning the payload unchanged makes the reply show exactly how the body was decoded.
    s.core.RegisterRpc("echo", [](const RpcContext&, const std::string& payload) { return payload; });
    // The first six are valid JSON strings; one holds a surrogate pair that must become a single
    // character. The other six each break a rule: a raw control byte, a cut UTF-8 sequence, text
    // after the string, an unknown escape, a missing end quote, and a backslash at the end.
    const std::string bodies[] = {
        "\"plain\"",
        "  \"spaced\"\n",
        "\"\\u00e9\\ud83d\\ude00\"",
        "\"\xC3\xA9 \\n\\t\\\" \\\\ \\/ \\b\\f\\r\"",
        "\"{\\\"a\\\":1}\"",
        "\"\"",
        "\"ctl\x01\"",
        "\"\xC3\"",
        "\"a\" x",
        "\"\\q\"",
        "\"open",
        "\"\\",
    };
    for (const std::string& body : bodies) {
        HttpRequest req{"POST", "/v2/rpc/echo", {{"Authorization", "Bearer " + token}}, body};
        const HttpResponse res = s.core.Handle(req);
        // With exceptions off, bad text gives a discarded value, for which is_string() is false.
        // The parser thus sets the expected outcome, and a new body needs no expected status
        // beside it.
        const Json parsed = Json::parse(body, nullptr, false);
        if (parsed.is_string()) {
            EXPECT_EQ(res.status, 200) << body;
            // The raw text is compared, not parsed JSON, so a difference in escaping or spacing
            // fails.
            EXPECT_EQ(res.body, Json({{"payload", parsed.get<std::string>()}}).dump()) << body;
        } else {
            EXPECT_EQ(res.status, 400) << body;
        }
    }
}

TEST(HttpApi, CppFunctionsAnswerThroughRestWithTheirErrors) {
    ServerFixture s;
    auto [token, userId] = s.NewUser("rpc-device-01");
    s.core.RegisterRpc("whoami", [](const RpcContext& ctx, const std::string& payload) { return ctx.userId + "|" + payload; });
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a function returning a string.
    s.core.RegisterRpc("refuse", [](const RpcContext&, const std::string&) -> std::string {
        throw ApiError(kPermissionDenied, "not you");
    });
    // Registered as "whoami" and called as "WhoAmI", so the lookup ignores case. The user id in
    // the answer comes from the token, as the payload is just "p".
    Reply ok = s.As(token, "POST", "/v2/rpc/WhoAmI", Json("p").dump());
    EXPECT_EQ(ok.body, Json({{"payload", userId + "|p"}}));
    Reply refused = s.As(token, "POST", "/v2/rpc/refuse", Json("").dump());
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["message"], "not you");
    EXPECT_EQ(s.As(token, "POST", "/v2/rpc/whoami", "{\"not\":\"a string\"}").status, 400);
    Reply unknown = s.As(token, "POST", "/v2/rpc/nothing", "\"\"");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body["code"], 5);
    ASSERT_FALSE(s.core.RecordedRequests().empty());
    // The request is recorded even though no function by that name exists.
    EXPECT_EQ(s.core.RecordedRequests().back().path, "/v2/rpc/nothing");
}

TEST(HttpApi, ASeedFileGivesDevicesFixedUsersObjectsAndRecords) {
    ServerFixture s;
    const std::string id = "5eed0000-0000-4000-8000-000000000001";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ApplySeed reads it. Kept in a named variable, it could still hold unwritten
    // text.
    std::ofstream(s.dir / "seed.json") << Json{
        {"accounts", {{{"device_id", "seeded-device-01"}, {"user_id", id}, {"username", "seeded"}}}},
        {"storage", {{{"collection", "save"}, {"key", "profile"}, {"user_id", id}, {"value", {{"level", 7}}}}}},
        {"leaderboards", {{{"id", "weekly"}, {"authoritative", true}}}},
        {"records", {{{"leaderboard_id", "weekly"}, {"owner_id", id}, {"username", "seeded"}, {"score", "900"}}}}}.dump();
    s.core.ApplySeed(s.dir / "seed.json");
    // The device is already tied to the seeded account, so this login enters it and returns the
    // fixed id instead of making a new user.
    auto [token, userId] = s.NewUser("seeded-device-01");
    EXPECT_EQ(userId, id);
    Reply read = s.As(token, "POST", "/v2/storage", Json{{"object_ids", {{{"collection", "save"}, {"key", "profile"}, {"user_id", id}}}}}.dump());
    EXPECT_EQ(read.body["objects"][0]["value"], "{\"level\": 7}");
    Reply board = s.As(token, "GET", "/v2/leaderboard/weekly?limit=10");
    EXPECT_EQ(board.body["records"][0]["score"], "900");
    // An account entry with a one-byte device id and no other member makes ApplySeed throw.
    std::ofstream(s.dir / "bad.json") << R"({"accounts":[{"device_id":"x"}]})";
    EXPECT_THROW(s.core.ApplySeed(s.dir / "bad.json"), std::runtime_error);
}

TEST(HttpApi, ASeedCanGiveEveryNewAccountItsOwnObjects) {
    ServerFixture s;
    // Made before the seed is applied, to show further down that existing accounts get no objects
    // from it.
    auto [oldToken, oldUser] = s.NewUser("before-the-seed");
    std::ofstream(s.dir / "seed.json") << Json{
        {"new_account_storage", {{{"collection", "player_access"}, {"key", "restriction"}, {"permission_read", 0},
                                  {"permission_write", 0}, {"value", {{"blocked", true}}}}}}}.dump();
    s.core.ApplySeed(s.dir / "seed.json");
    auto [token, userId] = s.NewUser("after-the-seed");
    // A second login with the same device finds the account made a line earlier, so it must not
    // write the objects again.
    auto [again, sameUser] = s.NewUser("after-the-seed");
    EXPECT_EQ(sameUser, userId);
    const std::string ids = R"({"object_ids":[{"collection":"player_access","key":"restriction","user_id":")";
    // Written for the new account (and only once), owned by it, unreadable by it.
    EXPECT_EQ(s.core.Data().ObjectCount(), 1u);
    // Read permission 0 hides the object from its owner. A missing "objects" member reads as null
    // here, and null counts as empty.
    EXPECT_TRUE(s.As(token, "POST", "/v2/storage", ids + userId + "\"}]}").body["objects"].empty());
    // Passing std::nullopt as the reader skips the permission check, which is how the test can see
    // an object its owner cannot.
    EXPECT_EQ(s.core.Data().ReadObjects(std::nullopt, {{"player_access", "restriction", userId, ""}}).size(), 1u);
    EXPECT_TRUE(s.core.Data().ReadObjects(std::nullopt, {{"player_access", "restriction", oldUser, ""}}).empty());
    // The value is an array where the seed needs an object, so ApplySeed throws.
    std::ofstream(s.dir / "bad.json") << R"({"new_account_storage":[{"collection":"c","key":"k","value":[1]}]})";
    EXPECT_THROW(s.core.ApplySeed(s.dir / "bad.json"), std::runtime_error);
}

TEST(HttpApi, HealthcheckCarriesTheServerDate) {
    ServerFixture s;
    s.core.SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(1798399669)));
    HttpResponse r = s.core.Handle({"GET", "/healthcheck", {}, ""});
    EXPECT_EQ(r.status, 200);
    // The headers are a sequence of name and value pairs, so the name is searched for in this
    // exact spelling.
    auto date = std::find_if(r.headers.begin(), r.headers.end(), [](const auto& h) { return h.first == "Date"; });
    ASSERT_NE(date, r.headers.end());
    EXPECT_EQ(date->second, "Sun, 27 Dec 2026 19:27:49 GMT");
}

TEST(HttpApi, OversizedAndDeepBodiesGetAClearError) {
    ServerFixture s;
    auto [token, userId] = s.NewUser("limits-device");
    // One byte over the configured limit, taken from the options so that the test follows a change
    // of the default.
    Reply big = s.As(token, "PUT", "/v2/storage", std::string(s.core.Options().maxRequestBytes + 1, ' '));
    EXPECT_EQ(big.status, 400);
    EXPECT_EQ(big.body["code"], 3);
    // Sixty-five nested arrays, properly closed, so the depth is at fault and not the syntax.
    // Looking for "deeper" in the message tells this refusal from other 400 replies.
    Reply deep = s.As(token, "PUT", "/v2/storage", std::string(65, '[') + std::string(65, ']'));
    EXPECT_EQ(deep.status, 400);
    EXPECT_NE(deep.body.value("message", "").find("deeper"), std::string::npos);
    EXPECT_EQ(s.As(token, "GET", "/v2/account").status, 200);
}

}  // namespace
}  // namespace GlimmarkServerTest

namespace GlimmarkServerTest {
namespace {

// The tests' route that drops a user's sockets is there only when the flag turned it on, and only
// for the server key.
TEST(HttpApi, TheSocketDropRouteIsOffUnlessTurnedOnAndNeedsTheServerKey) {
    {
        // The block ends this server before the second one is built. The right key is sent, so the
        // 404 can only mean that the route is not there.
        ServerFixture off;
        auto [token, user] = off.NewUser("drop-route-device-1");
        EXPECT_EQ(off.Call("POST", "/test/close_sockets?user_id=" + user, "", BasicKey(off.core.Options().serverKey)).status, 404);
    }
    ServerOptions options;
    options.testRoutes = true;
    ServerFixture on({}, options);
    auto [token, user] = on.NewUser("drop-route-device-2");
    const std::string key = BasicKey(on.core.Options().serverKey);
    EXPECT_EQ(on.Call("POST", "/test/close_sockets?user_id=" + user).status, 401);
    EXPECT_EQ(on.Call("POST", "/test/close_sockets?user_id=" + user, "", BasicKey("not-the-key")).status, 401);
    // A valid session token of the very user concerned is not enough; the route takes the server
    // key alone.
    EXPECT_EQ(on.Call("POST", "/test/close_sockets?user_id=" + user, "", "Bearer " + token).status, 401);
    EXPECT_EQ(on.Call("POST", "/test/close_sockets?user_id=nobody", "", key).status, 404);
    EXPECT_EQ(on.Call("POST", "/test/close_sockets?user_id=" + user, "", key).status, 200);

    // Refusing upgrades for a while, and taking them again.
    EXPECT_EQ(on.Call("POST", "/test/refuse_upgrades?ms=60000").status, 401);
    // A missing number, a sign, an exponent, letters, and a number too large for 32 bits are each
    // refused. The check after the loop shows that none of them began a refusal period.
    for (const char* bad : {"", "-1", "1e3", "abc", "9999999999"})
        EXPECT_EQ(on.Call("POST", std::string("/test/refuse_upgrades?ms=") + bad, "", key).status, 400) << bad;
    EXPECT_FALSE(on.core.UpgradesRefused());
    EXPECT_EQ(on.Call("POST", "/test/refuse_upgrades?ms=60000", "", key).status, 200);
    EXPECT_TRUE(on.core.UpgradesRefused());
    // Zero milliseconds ends the period at once, long before the 60000 set above have passed.
    EXPECT_EQ(on.Call("POST", "/test/refuse_upgrades?ms=0", "", key).status, 200);
    EXPECT_FALSE(on.core.UpgradesRefused());

    EXPECT_FALSE(ParseCommandLine({}).server.testRoutes);
    EXPECT_TRUE(ParseCommandLine({"--test.routes", "on"}).server.testRoutes);
    // The flag takes "on" but not "yes", and a wrong value is reported through the error member.
    EXPECT_FALSE(ParseCommandLine({"--test.routes", "yes"}).error.empty());
}

}  // namespace
}  // namespace GlimmarkServerTest
