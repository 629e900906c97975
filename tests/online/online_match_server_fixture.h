#pragma once
// The online match handler on the local server's core: server/ loaded as deployed, a fixed
// clock stepped by the test, and sockets opened on the core directly whose match events are
// decoded. No network.
//   Advance(ms)         - moves the clock on and runs the ticks that came due
//   Connect(n)          - a socket of test user n ("player<n>"); several per user are allowed
//   Create(params)      - an "online_match3" match made with nk.match_create's params
//   Events(envelopes)   - the op-2 events among a socket's envelopes, decoded

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "match_runtime.h"
#include "server_core.h"
#include "support/temp_dir.h"
#include "wire.h"

namespace Quillmoor::Online::MatchServerTest {

using Json = nlohmann::json;

class Sink : public GlimmarkServer::RealtimeSink {
public:
    void Send(std::string text) override { sent.push_back(Json::parse(text)); }
    void Close(int code) override { closes.push_back(code); }
    std::vector<Json> sent;
    std::vector<int> closes;
};

struct Socket {
    std::shared_ptr<Sink> sink = std::make_shared<Sink>();
    std::unique_ptr<GlimmarkServer::RealtimeConnection> connection;
    std::string userId;
    void Send(const Json& envelope) { connection->OnText(envelope.dump()); }
    // Every envelope since the last call.
    std::vector<Json> Take() {
        std::vector<Json> out;
        out.swap(sink->sent);
        return out;
    }
};

inline Json Command(const std::string& type, int fx = 0, int fy = 0, int tx = 0, int ty = 0, int version = 0,
                    int turn = 0, const std::string& id = "c") {
    return Json{{"commandId", id},   {"type", type}, {"fromX", fx}, {"fromY", fy},  {"toX", tx},
                {"toY", ty}, {"expectedStateVersion", version}, {"expectedTurnNumber", turn}};
}

class MatchServer {
public:
    explicit MatchServer(std::map<std::string, std::string> env = {}) {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(GLIMMARK_SERVER_RUNTIME_DIR))
            if (entry.path().extension() == ".lua" || entry.path().extension() == ".json")
                fs::copy_file(entry.path(), dir_.Path() / entry.path().filename(), fs::copy_options::overwrite_existing);
        GlimmarkServer::ServerOptions options;
        options.runtimeEnv = std::move(env);
        core_ = std::make_unique<GlimmarkServer::Core>(options);
        core_->SetNow(now);
        core_->LoadRuntime(dir_.Path());
    }

    GlimmarkServer::Core& core() { return *core_; }

    std::string User(int n) {
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
        if (!core().Data().HasAccount(id)) core().SeedAccount("match-device-" + std::to_string(n), id, "player" + std::to_string(n));
        return id;
    }

    Socket Connect(int n) {
        Socket s;
        s.userId = User(n);
        std::string token = core().IssueToken(s.userId);
        auto opened = core().OpenRealtime({"GET", "/ws?token=" + GlimmarkServer::UrlEncode(token), {}, ""}, s.sink);
        s.connection = std::move(std::get<std::unique_ptr<GlimmarkServer::RealtimeConnection>>(opened));
        s.connection->OnOpened();
        s.Take();
        return s;
    }

    std::string Create(const Json& params) { return core().Matches().CreateMatch("online_match3", params); }

    // The reply to a join: the "match" member, or {"error": …}.
    Json Join(Socket& s, const std::string& matchId) {
        s.Take();
        s.Send(Json{{"cid", "j"}, {"match_join", {{"match_id", matchId}}}});
        for (const Json& j : s.sink->sent)
            if (j.value("cid", "") == "j") return j.contains("match") ? j["match"] : Json{{"error", j["error"]}};
        return nullptr;
    }

    void Send(Socket& s, const std::string& matchId, const Json& command, int op = 1) {
        SendRaw(s, matchId, command.dump(), op);
    }
    void SendRaw(Socket& s, const std::string& matchId, const std::string& bytes, int op = 1) {
        s.Send(Json{{"match_data_send", {{"match_id", matchId}, {"op_code", op}, {"data", GlimmarkServer::Base64Encode(bytes)}}}});
    }

    size_t Advance(std::chrono::milliseconds by) {
        now += by;
        core().SetNow(now);
        return core().RunDueTicks();
    }
    // Steps in ticks of 100 ms.
    void Run(std::chrono::milliseconds total) {
        for (auto done = std::chrono::milliseconds(0); done < total; done += std::chrono::milliseconds(100))
            Advance(std::chrono::milliseconds(100));
    }

    int64_t NowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    }

    std::optional<Json> Stored(const std::string& userId, const std::string& key) {
        auto objects = core().Data().ReadObjects(std::nullopt, {{"online_match3", key, userId, ""}});
        if (objects.empty()) return std::nullopt;
        return Json::parse(objects[0].value);
    }

    std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point(std::chrono::seconds(1798000000));

private:
    TestSupport::TempDir dir_{"online-match-server"};
    std::unique_ptr<GlimmarkServer::Core> core_;
};

// The decoded op-2 events among the envelopes.
inline std::vector<Json> Events(const std::vector<Json>& envelopes) {
    std::vector<Json> out;
    for (const Json& j : envelopes) {
        if (!j.contains("match_data")) continue;
        const Json& d = j["match_data"];
        if (d.value("op_code", "") != "2") continue;
        out.push_back(Json::parse(*GlimmarkServer::Base64Decode(d.value("data", ""))));
    }
    return out;
}

inline std::vector<std::string> Types(const std::vector<Json>& events) {
    std::vector<std::string> out;
    for (const Json& e : events) out.push_back(e.value("type", ""));
    return out;
}

// The last event of that type (a copy: the list is often a temporary).
inline std::optional<Json> Last(const std::vector<Json>& events, const std::string& type) {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->value("type", "") == type) return *it;
    return std::nullopt;
}

}  // namespace Quillmoor::Online::MatchServerTest
