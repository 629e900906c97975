// Random and mutated requests, bodies, tokens and frames into the core: no crash, no hang,
// bounded memory, and the server still answers a valid request afterwards.
#include <chrono>
#include <random>

#include "server_fixture.h"

namespace GlimmarkServerTest {
namespace {

class Mutator {
public:
    explicit Mutator(uint32_t seed) : rng_(seed) {}
    size_t Below(size_t n) { return n ? rng_() % n : 0; }
    template <class T>
    const T& Pick(const std::vector<T>& v) { return v[Below(v.size())]; }
    std::string Bytes(size_t max) {
        std::string s(Below(max + 1), '\0');
        for (char& c : s) c = static_cast<char>(rng_());
        return s;
    }
    // Flips, cuts, inserts or repeats pieces of a valid text.
    std::string Mutate(std::string s) {
        int edits = 1 + static_cast<int>(Below(4));
        for (int i = 0; i < edits; ++i) {
            switch (Below(6)) {
                case 0: if (!s.empty()) s[Below(s.size())] = static_cast<char>(rng_()); break;
                case 1: s.resize(Below(s.size() + 1)); break;
                case 2: s.insert(Below(s.size() + 1), Bytes(8)); break;
                case 3: s.insert(Below(s.size() + 1), Pick<std::string>({"{", "}", "[", "]", "\"", ",", ":", "\\u0000", "null", "-1e999", "%", "%zz"})); break;
                case 4: if (s.size() > 2) { size_t a = Below(s.size()); s.erase(a, Below(s.size() - a + 1)); } break;
                case 5: if (!s.empty() && s.size() < 2048) s += s.substr(Below(s.size())); break;
            }
        }
        return s;
    }

private:
    std::mt19937 rng_;
};

// A socket of the token's session, opened on the core directly, with what it is sent recorded.
std::pair<std::shared_ptr<RecordingSink>, std::unique_ptr<RealtimeConnection>> OpenSocket(GlimmarkServer::Core& core,
                                                                                          const std::string& token) {
    auto sink = std::make_shared<RecordingSink>();
    auto opened = core.OpenRealtime({"GET", "/ws?status=true&token=" + token, {}, ""}, sink);
    auto conn = std::move(std::get<std::unique_ptr<RealtimeConnection>>(opened));
    conn->OnOpened();
    return {sink, std::move(conn)};
}

TEST(BadInput, RandomRequestsTokensAndFramesLeaveTheServerWorking) {
    ServerFixture s(std::vector<std::pair<std::string, std::string>>{{"echo.lua", "local nk = require('nakama')\n"
                                  "nk.register_rpc(function(c, p) return p end, 'echo')\n"
                                  "nk.register_rpc(function(c, p) return nk.json_encode(nk.json_decode(p)) end, 'rejson')\n"
                                  "nk.leaderboard_create('open', false)\n"}});
    auto [token, userId] = s.NewUser("fuzz-device-01");
    std::string key = BasicKey(s.core.Options().serverKey);
    Mutator m(20260101);

    const std::vector<std::string> methods = {"GET", "POST", "PUT", "DELETE", "PATCH", "", "G\x01T"};
    const std::vector<std::string> targets = {
        "/healthcheck", "/v2/account", "/v2/account/authenticate/device?create=true&username=x",
        "/v2/account/session/refresh", "/v2/session/logout", "/v2/user?ids=" + userId, "/v2/storage",
        "/v2/storage/delete", "/v2/storage/c?limit=5&cursor=WyJhIiwiYiJd", "/v2/storage/c/" + userId,
        "/v2/rpc/echo", "/v2/rpc/rejson?unwrap=1", "/v2/rpc/echo?http_key=defaulthttpkey&payload=x",
        "/v2/leaderboard/open", "/v2/leaderboard/open?limit=3&cursor=MQ", "/v2/leaderboard/open/owner/" + userId,
        "/v2/leaderboard/missing", "/", "/../../etc/passwd", "/v2/%00/x"};
    const std::vector<std::string> bodies = {
        R"({"id":"fuzz-device-02-abc","vars":{"a":"b"}})",
        R"({"objects":[{"collection":"c","key":"k","value":"{\"a\":[1,2,{\"b\":null}]}","permission_read":2,"version":"*"}]})",
        R"({"object_ids":[{"collection":"c","key":"k","user_id":")" + userId + R"("}]})",
        R"({"object_ids":[{"collection":"c","key":"k","version":"abc"}]})",
        R"("{\"x\":1}")", R"({"score":"100","subscore":7,"metadata":"{\"m\":1}","operator":"INCREMENT"})",
        R"({"username":"fuzzer","display_name":"F","lang_tag":"fa"})", R"({"token":")" + token + R"("})",
        std::string(80, '[') + std::string(80, ']'), "\"\\ud800\"", ""};
    const std::vector<std::string> auths = {"", key, "Bearer " + token, "Basic", "Bearer ", "Basic !!!!"};

    size_t httpCount = 0, tokenCount = 0, frameCount = 0;
    std::set<int> statuses;
    for (int i = 0; i < 20000; ++i, ++httpCount) {
        HttpRequest req;
        req.method = m.Below(8) ? m.Pick(methods).substr(0, 6) : m.Bytes(5);
        req.target = m.Below(3) ? m.Pick(targets) : m.Mutate(m.Pick(targets));
        req.body = m.Below(3) ? m.Pick(bodies) : (m.Below(4) ? m.Mutate(m.Pick(bodies)) : m.Bytes(64));
        std::string auth = m.Below(4) ? m.Pick(auths) : m.Mutate(m.Pick(auths));
        if (!auth.empty()) req.headers.emplace_back("Authorization", auth);
        HttpResponse res = s.core.Handle(req);
        statuses.insert(res.status);
        ASSERT_FALSE(Json::parse(res.body, nullptr, false).is_discarded() && res.status != 200) << req.target;
    }
    // Tokens: mutated, re-signed with other keys, and with their parts swapped.
    for (int i = 0; i < 5000; ++i, ++tokenCount) {
        std::string t = token;
        switch (m.Below(3)) {
            case 0: t = m.Mutate(t); break;
            case 1: t = Base64Encode(R"({"alg":"none"})", true, false) + "." + t.substr(t.find('.') + 1); break;
            case 2: t = t.substr(t.rfind('.') + 1) + "." + t.substr(0, t.find('.')) + "." + m.Bytes(10); break;
        }
        HttpResponse res = s.core.Handle({"GET", "/v2/account", {{"Authorization", "Bearer " + t}}, ""});
        EXPECT_TRUE(res.status == 401 || t == token) << t;
    }
    // Frames: mutated envelopes; a socket the server closed is replaced.
    const std::vector<std::string> frames = {
        R"({"cid":"1","ping":{}})", R"({"cid":"2","rpc":{"id":"echo","payload":"{\"a\":1}"}})",
        R"({"cid":"3","rpc":{"id":"rejson","payload":"[[[[1]]]]"}})", R"({"cid":"4","status_update":{"status":"x"}})",
        R"({"cid":"5","status_update":{}})", R"({"cid":"6","channel_join":{"target":"r","type":1}})"};
    auto connect = [&] { return OpenSocket(s.core, token); };
    auto [sink, conn] = connect();
    size_t closes = 0;
    for (int i = 0; i < 20000; ++i, ++frameCount) {
        std::string frame = m.Below(3) ? m.Pick(frames) : (m.Below(5) ? m.Mutate(m.Pick(frames)) : m.Bytes(64));
        conn->OnText(frame);
        if (!sink->closes.empty()) {
            ++closes;
            conn->OnClosed();
            std::tie(sink, conn) = connect();
        }
        sink->sent.clear();
    }
    conn->OnClosed();

    EXPECT_EQ(s.core.RealtimeSessionCount(), 0u);
    EXPECT_LE(s.core.RecordedRequests().size(), 1000u);
    EXPECT_LE(s.core.Data().AccountCount(), 3u);
    EXPECT_GT(closes, 0u);
    EXPECT_TRUE(statuses.count(200) && statuses.count(400) && statuses.count(401) && statuses.count(404));
    EXPECT_EQ(s.As(token, "POST", "/v2/rpc/echo", "\"still here\"").body, Json({{"payload", "still here"}}));
    RecordProperty("http_requests", static_cast<int>(httpCount));
    RecordProperty("tokens", static_cast<int>(tokenCount));
    RecordProperty("frames", static_cast<int>(frameCount));
    RecordProperty("socket_closes", static_cast<int>(closes));
    std::printf("bad input: %zu HTTP requests, %zu tokens, %zu frames (%zu closed their socket)\n", httpCount,
                tokenCount, frameCount, closes);
}

// Valid UTF-8 with pieces broken: cut sequences, stray continuation bytes, overlong forms,
// surrogates, bytes no UTF-8 text holds, and valid but awkward text (NUL, direction marks).
std::string MutatedUtf8(Mutator& m) {
    static const std::vector<std::string> texts = {"player_1", "نازنین\xe2\x80\x8c\xd8\xac\xd8\xa7\xd9\x86", "\xf0\x9f\x98\x80ok",
                                                   "Z\xc3\xbcrich", "\xe2\x80\x8f\xe2\x80\x8f", "k"};
    static const std::vector<std::string> breaks = {"\xff", "\xfe\xfd", "\x80", "\xbf\xbf", "\xc0\xaf", "\xe0\x80\xaf",
                                                    "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80", "\xd9",
                                                    "\xe2\x80", std::string(1, '\0'), "\x7f", "\xc2\x85"};
    std::string s = m.Pick(texts);
    int edits = 1 + static_cast<int>(m.Below(3));
    for (int i = 0; i < edits; ++i) {
        switch (m.Below(3)) {
            case 0: s.insert(m.Below(s.size() + 1), m.Pick(breaks)); break;
            case 1: s.resize(m.Below(s.size() + 1)); break;  // may cut a sequence in two
            case 2: if (!s.empty()) s[m.Below(s.size())] = static_cast<char>(0x80 | m.Below(0x80)); break;
        }
    }
    return s;
}

// Bytes that are not UTF-8 in every string of every route and envelope, with the state file on:
// nothing stored may stop the state from being written, and the server answers throughout.
TEST(BadInput, MutatedUtf8InEveryStringFieldLeavesTheServerAndItsStateFileWorking) {
    TestSupport::TempDir stateDir{"glimmark-utf8-state"};
    ServerOptions options;
    options.statePath = stateDir.Path() / "state.json";
    options.stateWriteInterval = std::chrono::milliseconds(5);
    ServerFixture s({{"keep.lua", R"(local nk = require("nakama")
nk.leaderboard_create("open", false)
nk.register_rpc(function(context, payload)
  local me = context.user_id or "00000000-0000-0000-0000-000000000000"
  pcall(nk.storage_write, {{collection = "kept", key = "text", user_id = me, value = {text = payload}}})
  pcall(nk.storage_write, {{collection = payload, key = payload, user_id = me, value = {}}})
  pcall(nk.account_update_id, me, nil, payload, payload, payload, payload, nil, payload)
  pcall(nk.leaderboard_record_write, "open", me, payload, 1)
  return payload
end, "keep")
)"}},
                    options);
    auto [token, userId] = s.NewUser("utf8-device-0001");
    std::string key = BasicKey(s.core.Options().serverKey);
    Mutator m(20261229);
    // "@" marks a string field: in a path or query it is sent URL-encoded, in a body as raw bytes;
    // "#" is a new device id, so logins create accounts throughout.
    struct Route {
        std::string method, target, body, auth;
    };
    const std::string bearer = "Bearer " + token;
    const std::vector<Route> routes = {
        {"POST", "/v2/account/authenticate/device?create=true&username=@", R"({"id":#,"vars":{@:@}})", key},
        {"POST", "/v2/account/authenticate/device?create=false&username=@", R"({"account":{"id":@}})", key},
        {"POST", "/v2/account/session/refresh", R"({"token":@,"vars":{"k":@}})", key},
        {"POST", "/v2/session/logout", R"({"token":@,"refresh_token":@})", bearer},
        {"PUT", "/v2/account",
         R"({"username":@,"display_name":@,"avatar_url":@,"lang_tag":@,"location":@,"timezone":@})", bearer},
        {"PUT", "/v2/account", R"({"display_name":@})", bearer},
        {"GET", "/v2/account", "", "Bearer @"},
        {"GET", "/v2/user?ids=@&usernames=@", "", bearer},
        {"PUT", "/v2/storage", R"({"objects":[{"collection":@,"key":@,"value":"{\"v\":1}","version":@}]})", bearer},
        {"PUT", "/v2/storage", R"({"objects":[{"collection":"c","key":"k","value":@}]})", bearer},
        {"POST", "/v2/storage", R"({"object_ids":[{"collection":@,"key":@,"user_id":@}]})", bearer},
        {"PUT", "/v2/storage/delete", R"({"object_ids":[{"collection":@,"key":@,"version":@}]})", bearer},
        {"GET", "/v2/storage/@?user_id=@&cursor=@&limit=@", "", bearer},
        {"GET", "/v2/storage/@/@", "", bearer},
        {"POST", "/v2/rpc/@", "@", bearer},
        {"POST", "/v2/rpc/keep", "@", bearer},
        {"POST", "/v2/rpc/keep?unwrap=1", "@", bearer},
        {"GET", "/v2/rpc/keep?http_key=@&payload=@", "", ""},
        {"GET", "/v2/rpc/keep?http_key=defaulthttpkey&payload=@", "", ""},
        {"GET", "/v2/leaderboard/@?owner_ids=@&cursor=@&limit=@", "", bearer},
        {"POST", "/v2/leaderboard/open", R"({"score":@,"subscore":@,"metadata":@,"operator":@})", bearer},
        {"GET", "/v2/leaderboard/open/owner/@", "", bearer},
        {"GET", "/@", "", ""}};
    // Valid text stays valid half the time, so the handlers behind the parser get it too.
    int devices = 0;
    auto fill = [&](const std::string& form, bool url, bool inJson) {
        std::string out;
        for (char c : form) {
            if (c == '#') {
                out += "\"utf8-device-" + std::to_string(1000 + ++devices) + "\"";
                continue;
            }
            if (c != '@') {
                out += c;
                continue;
            }
            std::string text = m.Below(2) ? MutatedUtf8(m) : m.Pick<std::string>({"plain", "ش", "a b"});
            out += url ? UrlEncode(text) : inJson ? JsonBytes(text) : text;
        }
        return out;
    };
    int requests = 0;
    for (int i = 0; i < 3000; ++i, ++requests) {
        const Route& r = m.Pick(routes);
        HttpRequest req;
        req.method = r.method;
        req.target = fill(r.target, true, false);
        // A JSON body gets JSON strings; the RPC bodies are a JSON string, or the raw payload (unwrap).
        if (r.body == "@") req.body = r.target.find("unwrap") == std::string::npos ? JsonBytes(MutatedUtf8(m)) : MutatedUtf8(m);
        else req.body = fill(r.body, false, true);
        if (!r.auth.empty()) req.headers.emplace_back("Authorization", r.auth == "Bearer @" ? "Bearer " + MutatedUtf8(m) : r.auth);
        HttpResponse res = s.core.Handle(req);
        ASSERT_GE(res.status, 200) << req.target;
    }
    // Socket envelopes, each string member mutated; a closed socket is replaced.
    const std::vector<std::string> frames = {R"({"cid":@,"rpc":{"id":"keep","payload":@}})", R"({"cid":@,"rpc":{"id":@,"payload":@}})",
                                             R"({"cid":@,"status_update":{"status":@}})", R"({"cid":@,"ping":{}})",
                                             R"({@:{}})"};
    auto connect = [&] { return OpenSocket(s.core, token); };
    auto [sink, conn] = connect();
    int envelopes = 0;
    for (int i = 0; i < 2000; ++i, ++envelopes) {
        conn->OnText(fill(m.Pick(frames), false, true));
        if (!sink->closes.empty()) {
            conn->OnClosed();
            std::tie(sink, conn) = connect();
        }
        sink->sent.clear();
    }
    conn->OnClosed();
    // The login of the report: refused, nothing kept.
    size_t accounts = s.core.Data().AccountCount();
    Reply bad = s.Call("POST", "/v2/account/authenticate/device?create=true&username=%ff%fe%fd",
                       Json{{"id", "utf8-device-0002"}}.dump(), key);
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(s.core.Data().AccountCount(), accounts);

    EXPECT_EQ(s.Call("GET", "/healthcheck").status, 200);
    ASSERT_EQ(s.As(token, "PUT", "/v2/storage", R"({"objects":[{"collection":"after","key":"k","value":"{\"n\":1}"}]})").status, 200);
    ASSERT_TRUE(s.core.FlushState());
    Core again(options);
    ASSERT_NO_THROW(again.LoadState());
    EXPECT_EQ(again.Data().ReadObjects(std::nullopt, {{"after", "k", userId, ""}}).size(), 1u);
    EXPECT_GT(s.core.Data().AccountCount(), 10u);  // logins with the valid names went through
    std::printf("mutated UTF-8: %d requests, %d envelopes, %zu accounts\n", requests, envelopes,
                s.core.Data().AccountCount());
}

// Mutated chat, status and notification envelopes from one socket and mutated history and
// notification queries: only the sender's socket closes, the other member's stays, and valid
// chat still works afterwards.
TEST(BadInput, MutatedChatEnvelopesAndQueriesCloseOnlyTheirOwnSocket) {
    ServerFixture s;
    s.core.SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(1798000000)));
    auto [tokenA, userA] = s.NewUser("chat-fuzz-device-a");
    auto [tokenB, userB] = s.NewUser("chat-fuzz-device-b");
    Mutator m(20261230);
    auto [sinkB, connB] = OpenSocket(s.core, tokenB);
    connB->OnText(R"({"cid":"1","channel_join":{"target":"r","type":1,"persistence":true}})");
    connB->OnText(R"({"cid":"2","status_follow":{"user_ids":[")" + userA + R"("]}})");
    const std::string dm = "4." + std::min(userA, userB) + "." + std::max(userA, userB) + ".";
    const std::vector<std::string> frames = {
        R"({"cid":"1","channel_join":{"target":"r","type":1,"persistence":true,"hidden":false}})",
        R"({"cid":"2","channel_join":{"target":")" + userB + R"(","type":2,"persistence":true}})",
        R"({"cid":"3","channel_join":{"target":"0f000000-0000-4000-8000-00000000000f","type":3}})",
        R"({"cid":"4","channel_message_send":{"channel_id":"2...r","content":"{\"text\":\"سلام\"}"}})",
        R"({"cid":"5","channel_message_update":{"channel_id":"2...r","message_id":"0c000000-0000-4000-8000-000000000001","content":"{}"}})",
        R"({"cid":"6","channel_message_remove":{"channel_id":")" + dm + R"(","message_id":"0c000000-0000-4000-8000-000000000001"}})",
        R"({"cid":"7","channel_leave":{"channel_id":"2...r"}})",
        R"({"cid":"8","status_follow":{"user_ids":[")" + userB + R"("],"usernames":["x"]}})",
        R"({"cid":"9","status_unfollow":{"user_ids":[")" + userB + R"("]}})",
        R"({"cid":"10","status_update":{"status":"{\"s\":1}"}})",
        R"({"channel_message_send":{"channel_id":"2...r","content":"{}"}})"};
    const std::string bearerA = "Bearer " + tokenA;
    const std::vector<std::string> targets = {
        "/v2/channel/2...r?limit=5&forward=false&cursor=WyJhIiwiYiJd", "/v2/channel/" + dm + "?limit=100&forward=true",
        "/v2/channel/3.0f000000-0000-4000-8000-00000000000f..?limit=1", "/v2/channel/%32...r?limit=0",
        "/v2/notification?limit=3&cacheable_cursor=MTc5ODAwMDAwMA%3D%3D",
        "/v2/notification?ids=0d000000-0000-4000-8000-000000000001&ids=x", "/v2/user?usernames=" + userB};
    const std::vector<std::string> methods = {"GET", "GET", "DELETE"};
    size_t closes = 0;
    for (int i = 0; i < 3000; ++i) {
        HttpRequest req;
        req.method = m.Pick(methods);
        req.target = m.Below(3) ? m.Pick(targets) : m.Mutate(m.Pick(targets));
        req.headers.emplace_back("Authorization", bearerA);
        HttpResponse res = s.core.Handle(req);
        ASSERT_FALSE(Json::parse(res.body, nullptr, false).is_discarded()) << req.target;
    }
    auto [sinkA, connA] = OpenSocket(s.core, tokenA);
    for (int i = 0; i < 6000; ++i) {
        std::string frame = m.Below(3) ? m.Pick(frames) : (m.Below(6) ? m.Mutate(m.Pick(frames)) : m.Bytes(64));
        connA->OnText(frame);
        if (!sinkA->closes.empty()) {
            ++closes;
            connA->OnClosed();
            std::tie(sinkA, connA) = OpenSocket(s.core, tokenA);
        }
        ASSERT_TRUE(sinkB->closes.empty()) << frame;
        sinkA->sent.clear();
        sinkB->sent.clear();
    }
    EXPECT_GT(closes, 0u);
    // Valid chat afterwards: a join, a message the other member receives, history and the list.
    s.core.SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(1798000010)));
    connA->OnText(R"({"cid":"1","channel_join":{"target":"r","type":1,"persistence":true}})");
    connA->OnText(R"({"cid":"2","channel_message_send":{"channel_id":"2...r","content":"{\"after\":true}"}})");
    ASSERT_TRUE(sinkA->sent.back().contains("channel_message_ack")) << sinkA->sent.back().dump();
    bool received = false;
    for (const Json& e : sinkB->sent)
        received |= e.contains("channel_message") && e["channel_message"]["content"] == R"({"after":true})";
    EXPECT_TRUE(received);
    Reply page = s.As(tokenB, "GET", "/v2/channel/2...r?limit=1&forward=false");
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(Json::parse(page.body["messages"][0]["content"].get<std::string>()), Json({{"after", true}}));
    EXPECT_EQ(s.As(tokenB, "GET", "/v2/notification?limit=100").status, 200);
    connA->OnClosed();
    connB->OnClosed();
    EXPECT_EQ(s.core.RealtimeSessionCount(), 0u);
    EXPECT_LE(s.core.RecordedRequests().size(), 1000u);
    std::printf("chat bad input: 3000 queries, 6000 frames (%zu closed their socket)\n", closes);
}

}  // namespace
}  // namespace GlimmarkServerTest
