#pragma once
// A Core driven through its handlers, with Lua modules written from strings.

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "server_core.h"
#include "support/temp_dir.h"

namespace GlimmarkServerTest {

using namespace GlimmarkServer;

inline std::string BasicKey(const std::string& key) { return "Basic " + Base64Encode(key + ":"); }

// The bytes as a JSON string: quotes, backslashes and controls escaped, everything else raw (so
// bytes that are not UTF-8 reach the server as they are).
inline std::string JsonBytes(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

struct Reply {
    int status = 0;
    Json body;
};

class ServerFixture {
public:
    explicit ServerFixture(std::vector<std::pair<std::string, std::string>> modules = {}, ServerOptions options = {})
        : core(std::move(options)) {
        for (const auto& [name, text] : modules) std::ofstream(dir / name) << text;
        core.LoadRuntime(dir.Path());
    }

    Reply Call(const std::string& method, const std::string& target, const std::string& body = "",
               const std::string& authorization = "") {
        HttpRequest req;
        req.method = method;
        req.target = target;
        req.body = body;
        if (!authorization.empty()) req.headers.emplace_back("Authorization", authorization);
        HttpResponse res = core.Handle(req);
        Reply r;
        r.status = res.status;
        r.body = Json::parse(res.body, nullptr, false);
        return r;
    }

    Reply As(const std::string& token, const std::string& method, const std::string& target, const std::string& body = "") {
        return Call(method, target, body, "Bearer " + token);
    }

    // A new device's session token and user id.
    std::pair<std::string, std::string> NewUser(const std::string& deviceId) {
        Reply r = Call("POST", "/v2/account/authenticate/device?create=true", Json{{"id", deviceId}}.dump(),
                       BasicKey(core.Options().serverKey));
        EXPECT_EQ(r.status, 200) << r.body.dump();
        std::string token = r.body.value("token", "");
        Reply account = As(token, "GET", "/v2/account");
        return {token, account.body["user"].value("id", "")};
    }

    TestSupport::TempDir dir{"glimmark-server-test"};
    Core core;
};

// Records what a realtime connection was sent.
class RecordingSink : public RealtimeSink {
public:
    void Send(std::string text) override { sent.push_back(Json::parse(text)); }
    void Close(int code) override { closes.push_back(code); }
    std::vector<Json> sent;
    std::vector<int> closes;
};

}  // namespace GlimmarkServerTest
