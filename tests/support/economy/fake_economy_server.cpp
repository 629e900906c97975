/*
 * Answers the economy's RPCs from wallets held in memory. Each request is logged, then a reply
 * scripted for that RPC is used if there is one; otherwise the handler reads or changes the user's
 * wallet and reports the new balance and sequence number. Replies to requests that carry a
 * requestId are remembered per user, so a repeat does not charge twice. One mutex covers the
 * handler and the accessors tests use.
 */
#include "support/economy/fake_economy_server.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace Quillmoor::Economy::Testing {

using Json = nlohmann::ordered_json;

FakeEconomyServer::FakeEconomyServer(Quillmoor::Testing::FakeNakamaServer& server) {
    for (const char* rpc : {"economy_get_wallet", "economy_publish_wallet", "economy_get_config", "chat_send_message",
                            "chat_create_group", "profile_apply_edit"}) {
        std::string id = rpc;
        // The handler captures this object, so it must outlive the server's use of these RPCs.
        server.SetRpc(id, [this, id](const GlimmarkServer::RpcContext& context, const std::string& payload) {
            return Handle(id, context.userId, payload);
        });
    }
}

void FakeEconomyServer::SetWallet(const std::string& userId, std::uint32_t balance, std::int64_t seq) {
    std::lock_guard lock(mutex_);
    wallets_[userId] = {balance, seq};
}

std::pair<std::uint32_t, std::int64_t> FakeEconomyServer::Wallet(const std::string& userId) const {
    std::lock_guard lock(mutex_);
    auto it = wallets_.find(userId);
    return it == wallets_.end() ? std::pair<std::uint32_t, std::int64_t>{0, 0} : std::pair{it->second.balance, it->second.seq};
}

void FakeEconomyServer::NextReply(const std::string& rpc, std::string reply) {
    std::lock_guard lock(mutex_);
    // Holds one reply per RPC: a second call before the first is used replaces it.
    nextReplies_[rpc] = std::move(reply);
}

std::vector<std::string> FakeEconomyServer::Calls(const std::string& rpc) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [id, payload] : calls_)
        if (id == rpc) out.push_back(payload);
    return out;
}

void FakeEconomyServer::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

std::string FakeEconomyServer::Reply(bool success, const UserWallet& w, const std::string& extraKey, const std::string& extraValue,
                                     const std::string& errorCode) {
    Json j;
    j["success"] = success;
    if (!errorCode.empty()) j["error_code"] = errorCode;
    j["coinBalance"] = w.balance;
    j["coinSeq"] = w.seq;
    if (!extraKey.empty()) j[extraKey] = extraValue;
    return j.dump();
}

std::string FakeEconomyServer::Handle(const std::string& rpc, const std::string& userId, const std::string& payload) {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(rpc, payload);
    // A scripted reply is used once and leaves the wallet and the remembered answers untouched, so
    // a retry with the same requestId is then handled normally.
    if (auto it = nextReplies_.find(rpc); it != nextReplies_.end()) {
        std::string reply = std::move(it->second);
        nextReplies_.erase(it);
        return reply;
    }
    UserWallet& w = wallets_[userId];
    if (rpc == "economy_get_wallet") return Reply(true, w);
    // These prices repeat the literals charged for chat_send_message below; change both together.
    if (rpc == "economy_get_config") return R"({"success":true,"config":{"privateMessageCost":5,"groupMessageCost":2}})";
    // Parsing without exceptions gives a non-object for malformed text, which then counts as
    // having no requestId.
    const Json in = Json::parse(payload, nullptr, false);
    const std::string requestId = in.is_object() && in.contains("requestId") && in["requestId"].is_string()
                                      ? in["requestId"].get<std::string>()
                                      : std::string();
    const std::string answeredKey = userId + "/" + requestId;
    if (!requestId.empty()) {
        // Returns the first answer word for word, including its old balance and even a refusal: a
        // request refused for lack of coins stays refused under the same requestId after a top-up.
        if (auto it = answered_.find(answeredKey); it != answered_.end()) return it->second;
    }
    std::string reply;
    // Takes the price and advances the sequence together, or changes nothing. With 7 coins, a
    // group message at 2 leaves 5 and a private one at 5 leaves 0; the next is refused. A price of
    // 0 succeeds without advancing the sequence.
    auto charge = [&](std::uint32_t price, const std::string& key, const std::string& value) {
        if (w.balance < price) return Reply(false, w, {}, {}, "INSUFFICIENT_COINS");
        if (price > 0) {
            w.balance -= price;
            ++w.seq;
        }
        return Reply(true, w, key, value);
    };
    if (rpc == "economy_publish_wallet") {
        if (failPublishes > 0) {
            --failPublishes;
            // Returns before the answer is remembered, so retrying with the same requestId can
            // succeed once the scripted failures run out.
            return R"({"success":false,"error_code":"TRANSACTION_FAILED","error":"scripted failure"})";
        }
        const std::int64_t client = in.value("clientCoinBalance", std::int64_t{0});
        std::int64_t next = client;
        // Moves the balance toward the client's by at most the step. From 100 with a step of 10, a
        // client at 150 gives 110, and one at 95 gives 95.
        if (publishStep) {
            const std::int64_t step = *publishStep;
            next = client > w.balance ? std::min<std::int64_t>(client, w.balance + step)
                                      : std::max<std::int64_t>(client, static_cast<std::int64_t>(w.balance) - step);
        }
        if (next != w.balance) {
            w.balance = static_cast<std::uint32_t>(next);
            ++w.seq;
        }
        reply = Reply(true, w);
    } else if (rpc == "chat_send_message") {
        const bool group = in.value("channelKind", Json(nullptr)) == Json("group");
        // The id is taken before the charge is decided, so a refused message uses one up as well.
        reply = charge(group ? 2 : 5, "messageId", "message-" + std::to_string(nextId_++));
    } else if (rpc == "chat_create_group") {
        reply = charge(500, "groupId", "group-" + std::to_string(nextId_++));
    } else if (rpc == "profile_apply_edit") {
        // Indexed by avatar id, 1 to 5; entry 0 only fills the unused slot. Avatar 1, also the
        // default when the field is absent, is free, and avatar 3 costs 600.
        static const std::uint32_t tiers[] = {0, 0, 300, 600, 1200, 2000};
        const int avatar = in.value("avatarId", 1);
        reply = avatar >= 1 && avatar <= 5 ? charge(tiers[avatar], {}, {})
                                           : R"({"success":false,"error_code":"INVALID_AVATAR_CHANGE_TIER"})";
    }
    if (!requestId.empty()) answered_[answeredKey] = reply;
    return reply;
}

}  // namespace Quillmoor::Economy::Testing
