#pragma once
// Shared by the game-server client tests: draining the main-thread queue until a task ends, the
// error a failed task holds, and session tokens made for a test.

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/nakama/errors.h"
#include "platform/nakama/socket.h"
#include "platform/tasks/main_thread_queue.h"
#include "platform/tasks/task.h"

namespace NakamaTest {

using namespace Quillmoor::Platform;

// Drains the queue (sleeping a little between drains when `realTime`) until `done` holds.
inline bool PumpUntil(const std::function<bool()>& done, bool realTime = true,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        MainThreadQueue::Instance().Drain();
        if (done()) break;
        if (!realTime && MainThreadQueue::Instance().Pending() == 0) return false;
        if (std::chrono::steady_clock::now() > end) return false;
        if (realTime) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

template <typename T>
bool Finish(const Task<T>& task, bool realTime = true) {
    const bool ok = PumpUntil([&] { return task.IsCompleted(); }, realTime);
    EXPECT_TRUE(ok) << "the task did not end";
    return ok;
}

// The failure of an ended task, as E; nullptr (and a test failure) when it holds another.
template <typename E, typename T>
std::shared_ptr<E> ErrorOf(const Task<T>& task) {
    if (!task.IsFaulted()) {
        ADD_FAILURE() << "the task did not fail";
        return nullptr;
    }
    try {
        std::rethrow_exception(task.Exception());
    } catch (const E& e) {
        return std::make_shared<E>(e);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "another error: " << e.what();
    }
    return nullptr;
}

inline std::string Base64Url(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char c : bytes) {
        bits = (bits << 8) | c;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += alphabet[(bits >> count) & 63];
        }
    }
    if (count > 0) out += alphabet[(bits << (6 - count)) & 63];
    return out;
}

inline std::string Base64(const std::string& bytes) {
    std::string out = Base64Url(bytes);
    for (char& c : out) c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (out.size() % 4) out += '=';
    return out;
}

// A token of the server's shape with the given claims (the signature is not checked by clients).
inline std::string MakeToken(const nlohmann::json& claims) {
    return Base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + Base64Url(claims.dump()) + ".c2lnbmF0dXJl";
}

inline void DrainAll() {
    PumpUntil([] { return false; }, false);
}

// A transport the test drives by hand: it keeps what the socket sent and posts what the test
// makes the "server" say, as the real one does.
class ScriptedTransport final : public Nakama::IWebSocketTransport {
public:
    void Connect(const std::string& u, Net::WebSocketHandlers h) override {
        url = u;
        handlers = std::make_shared<Net::WebSocketHandlers>(std::move(h));
        live = std::make_shared<bool>(true);
        if (openOnConnect) Open();
    }
    void Send(std::string text) override { sent.push_back(nlohmann::json::parse(text)); }
    void Close() override {
        ++closes;
        if (live) *live = false;
    }

    void Open() {
        Post([h = handlers] { h->onOpen(); });
    }
    void Say(nlohmann::json envelope) {
        Post([h = handlers, text = envelope.dump()] { h->onText(text); });
    }
    void SayRaw(std::string text) {
        Post([h = handlers, text] { h->onText(text); });
    }
    void Drop(std::string error) {
        Post([h = handlers, error] { h->onClosed(Net::WebSocketCloseInfo{false, 0, "", error}); });
    }
    std::string CidOf(std::size_t i) const { return sent.at(i).value("cid", ""); }
    // Answers the latest request with this message member (text after `"cid":"N",`).
    void Answer(const std::string& member) { SayRaw(R"({"cid":")" + sent.back().value("cid", "") + "\"," + member + "}"); }

    bool openOnConnect = false;
    std::string url;
    std::shared_ptr<Net::WebSocketHandlers> handlers;
    std::shared_ptr<bool> live;
    std::vector<nlohmann::json> sent;
    int closes = 0;

private:
    void Post(std::function<void()> fn) {
        MainThread::Post([live = live, fn] {
            if (*live) fn();
        });
    }
};

}  // namespace NakamaTest
