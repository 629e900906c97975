/*
 * Drives a server core in the test's own process, without a network. MatchFixture loads the probe
 * module beside the modules a test supplies, Connect seeds a user and opens a Socket for it, and
 * envelopes such as those from JoinFrame and DataFrame go in through Socket::Send. Replies and
 * broadcasts collect in the socket's sink until Take empties it. Ticks run when Advance moves the
 * clock, so a test decides the order of input, tick and output.
 */
#pragma once
// Authoritative matches on a core with a fixed clock: the probe handler of the conformance run,
// sockets opened on the core directly, and ticks run by the test.
#include <chrono>
#include <fstream>
#include <iterator>

#include "match_runtime.h"
#include "server_fixture.h"

namespace GlimmarkServerTest {

inline std::string ReadProbeModule() {
    std::ifstream in(std::string(GLIMMARK_SERVER_TEST_MODULES) + "/match_probe.lua");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Socket {
    // Shared with the connection, so a test can still read what was sent and closed after the
    // server ends the session.
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::unique_ptr<RealtimeConnection> connection;
    std::string userId;
    std::string SessionId() const { return connection->SessionId(); }
    void Send(const Json& envelope) { connection->OnText(envelope.dump()); }
    std::vector<Json> Take() {
        std::vector<Json> out;
        // Swapping with an empty vector clears the record, so the next Take returns only what
        // arrived in between.
        out.swap(sink->sent);
        return out;
    }
    Json Presence(const std::string& username) const {
        return Json{{"user_id", userId}, {"session_id", SessionId()}, {"username", username}};
    }
};

using ModuleFiles = std::vector<std::pair<std::string, std::string>>;

class MatchFixture {
public:
    explicit MatchFixture(ModuleFiles extra = {}, ServerOptions options = {})
        : server(WithProbe(std::move(extra)), std::move(options)) {
        server.core.SetNow(start);
    }

    Core& core() { return server.core; }

    // The nth test user (1-based), named "player<n>".
    std::string User(int n) {
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
        // Seeds the account on first use only, so calling Connect twice with one number gives two
        // sessions of the same user.
        if (!core().Data().HasAccount(id)) core().SeedAccount("match-device-" + std::to_string(n), id, "player" + std::to_string(n));
        return id;
    }

    Socket Connect(int n) {
        Socket s;
        s.userId = User(n);
        std::string token = core().IssueToken(s.userId);
        auto opened = core().OpenRealtime({"GET", "/ws?token=" + UrlEncode(token), {}, ""}, s.sink);
        s.connection = std::move(std::get<std::unique_ptr<RealtimeConnection>>(opened));
        s.connection->OnOpened();
        return s;
    }

    // A probe match that ends after `ticks` ticks.
    std::string Create(int ticks = 1200) {
        RpcOutcome out = core().CallRpc("probe_create_match", {}, Json{{"ticks", ticks}}.dump());
        EXPECT_FALSE(out.failure) << out.failure->message;
        return Json::parse(out.payload).value("match_id", "");
    }

    // Moves the fixed clock on and runs the ticks that came due.
    size_t Advance(std::chrono::milliseconds by) {
        // Steps add up: 1500 ms followed by 1000 ms puts the clock 2500 ms after start.
        now += by;
        core().SetNow(now);
        return core().RunDueTicks();
    }

    // Must stay declared before now, which is initialised from it.
    std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point(std::chrono::seconds(1798000000));
    std::chrono::system_clock::time_point now = start;
    ServerFixture server;

private:
    static std::vector<std::pair<std::string, std::string>> WithProbe(std::vector<std::pair<std::string, std::string>> extra) {
        extra.emplace_back("match_probe.lua", ReadProbeModule());
        return extra;
    }
};

inline Json JoinFrame(const std::string& cid, const std::string& matchId, Json metadata = nullptr) {
    Json body{{"match_id", matchId}};
    // A null metadata leaves the member out of the frame instead of sending a JSON null.
    if (!metadata.is_null()) body["metadata"] = metadata;
    return Json{{"cid", cid}, {"match_join", body}};
}

// The op code is Json so that a test can send it as a number or as a string. Empty bytes leave out
// the data member.
inline Json DataFrame(const std::string& matchId, Json opCode, const std::string& bytes) {
    Json body{{"match_id", matchId}, {"op_code", opCode}};
    if (!bytes.empty()) body["data"] = Base64Encode(bytes);
    return Json{{"match_data_send", body}};
}

}  // namespace GlimmarkServerTest
