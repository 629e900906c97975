// EconomyService: the call path and the reply reader. The coin balance lives in
// coins/coin_balance.cpp, the paid calls in coins/paid_calls.cpp.
#include "economy/economy_service.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/networking/economy_hub.h"
#include "core/util/text.h"
#include "platform/util/json_depth.h"

namespace Quillmoor::Economy {

namespace {

using Core::Util::IsBlank;
using Json = nlohmann::json;

// ParseResponse checks this limit before parsing, so a reply nested deeper than 64 levels becomes
// a failure result and no JSON tree is built from it.
constexpr int kMaxReplyDepth = 64;

// Success and both balance flags keep their false defaults, so CarriesBalance() is false and a
// failure made on the client cannot set the coins.
EconomyRpcResult Failure(std::string_view code, std::string message) {
    EconomyRpcResult r;
    r.ErrorCode = std::string(code);
    r.ErrorMessage = std::move(message);
    return r;
}

EconomyRpcResult NotConnected() { return Failure(EconomyConstants::ErrorInvalidAction, "Not connected."); }

// The first of the keys that is present and not null.
const Json* Member(const Json& j, const char* first, const char* second = nullptr) {
    // A key holding null counts as missing, so {"coinBalance": null, "coin_balance": 5} yields the
    // 5. When both spellings hold values the first wins. The returned pointer refers into j and is
    // valid only as long as j is.
    for (const char* name : {first, second}) {
        if (!name) continue;
        auto it = j.find(name);
        if (it != j.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}

// Thrown for ParseResponse to catch, which turns it into a failed result. The readers pass their
// first spelling, so the message names that one even if the value stood under the second.
[[noreturn]] void WrongType(const char* field, const char* wanted) {
    throw std::runtime_error(std::string("Error converting value to ") + wanted + " for '" + field + "'.");
}

// A missing or null flag reads as false, so a reply without "success" counts as not succeeded. The
// number 1 or the text "true" is refused, not converted.
bool ReadBool(const Json& j, const char* key) {
    const Json* v = Member(j, key);
    if (!v) return false;
    if (!v->is_boolean()) WrongType(key, "Boolean");
    return v->get<bool>();
}

std::string ReadText(const Json& j, const char* first, const char* second) {
    const Json* v = Member(j, first, second);
    if (!v) return {};
    if (!v->is_string()) WrongType(first, "String");
    return v->get<std::string>();
}

// An integral JSON number within [lo, hi]; nothing when absent.
std::optional<std::int64_t> ReadInteger(const Json& j, const char* first, const char* second, std::int64_t lo, std::int64_t hi) {
    const Json* v = Member(j, first, second);
    if (!v) return std::nullopt;
    std::int64_t out = 0;
    // This test has to come before is_number_integer, which is also true for unsigned values.
    // Without the check against the signed maximum, a number above it would turn negative in the
    // cast.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) WrongType(first, "Int64");
        out = static_cast<std::int64_t>(u);
    } else if (v->is_number_integer()) {
        out = v->get<std::int64_t>();
    } else if (v->is_number_float()) {
        // Whole numbers written as decimals are accepted: 250.0 reads as 250, while 2.5 is
        // refused. The 9.2e18 bound lies just inside the 64-bit range, because casting a double
        // outside that range is undefined.
        const double d = v->get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < -9.2e18 || d > 9.2e18) WrongType(first, "Int64");
        out = static_cast<std::int64_t>(d);
    } else {
        WrongType(first, "Int64");
    }
    // The range is checked before the caller narrows the value. A coinBalance of 4294967296 fails
    // here, where a plain cast to 32 bits would make it 0.
    if (out < lo || out > hi) throw std::runtime_error(std::string("Value was either too large or too small for '") + first + "'.");
    return out;
}

// Connects at most once and sends the call at most once, with no retry. The strings are taken by
// value so that the coroutine owns them across its suspensions.
Platform::Task<EconomyRpcResult> CallFrame(std::string rpcId, std::string payload) {
    auto* hub = Networking::EconomyHubAccess::Find();
    if (!EconomyService::HasUsableSession(hub)) {
        if (!hub) co_return NotConnected();
        bool connected = false;
        try {
            auto connect = hub->ConnectLocalAsync();
            connected = co_await connect;
        } catch (...) {
            connected = false;
        }
        // Other code can run while the connection is awaited, so the hub is looked up again and
        // the earlier pointer is not reused. A null hub also ends as not connected, since
        // HasUsableSession returns false for it.
        hub = Networking::EconomyHubAccess::Find();
        if (!connected || !EconomyService::HasUsableSession(hub)) co_return NotConnected();
    }
    std::string failure;
    try {
        auto call = hub->RpcAsync(std::move(rpcId), std::move(payload));
        std::string reply = co_await call;
        co_return EconomyService::ParseResponse(reply);
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "The server call failed.";
    }
    // The server's refusals (too few coins among them) can travel as the call's error text.
    EconomyRpcResult parsed;
    // An error text such as {"error_code":"INSUFFICIENT_COINS"} comes back as a parsed reply with
    // its own code. Plain text does not start with a brace, so it falls through and becomes the
    // message of a failed transaction.
    if (EconomyService::TryParseResponse(failure, parsed)) co_return parsed;
    co_return Failure(EconomyConstants::ErrorTransactionFailed, failure);
}

}  // namespace

bool EconomyRpcResult::InsufficientCoins() const { return EconomyService::IsInsufficientErrorCode(ErrorCode); }

Platform::Task<EconomyRpcResult> EconomyService::CallRpcAsync(std::string rpcId, std::string payload,
                                                              Platform::CancellationToken) {
    return CallFrame(std::move(rpcId), std::move(payload));
}

bool EconomyService::HasUsableSession(const Networking::IEconomyHub* hub) { return hub && hub->HasUsableSession(); }

EconomyRpcResult EconomyService::ParseResponse(std::string_view payload) {
    if (IsBlank(payload)) return Failure(EconomyConstants::ErrorTransactionFailed, "Empty RPC response.");
    try {
        if (!Platform::JsonNestsWithin(payload, kMaxReplyDepth)) throw std::runtime_error("The reply nests too deeply.");
        const Json j = Json::parse(payload.begin(), payload.end());
        if (!j.is_object()) {
            throw std::runtime_error(std::string("Cannot read a JSON ") + j.type_name() + " as an economy reply; an object is expected.");
        }
        // One field of the wrong type or out of range rejects the whole reply: the exception
        // discards r, including a balance already read into it.
        EconomyRpcResult r;
        r.Success = ReadBool(j, "success");
        r.ErrorCode = ReadText(j, "error_code", "errorCode");
        r.ErrorMessage = ReadText(j, "error", "message");
        // The condition tests whether a value was present, not whether it is nonzero, so a real
        // balance of 0 still sets the flag.
        if (auto v = ReadInteger(j, "coinBalance", "coin_balance", 0, std::numeric_limits<std::uint32_t>::max())) {
            r.CoinBalance = static_cast<std::uint32_t>(*v);
            r.HasCoinBalance = true;
        }
        if (auto v = ReadInteger(j, "coinSeq", "coin_seq", std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max())) {
            r.CoinSeq = *v;
            r.HasCoinSeq = true;
        }
        r.MessageId = ReadText(j, "messageId", "message_id");
        r.GroupId = ReadText(j, "groupId", "group_id");
        r.AvatarChangeCount = static_cast<std::int32_t>(ReadInteger(j, "avatarChangeCount", "avatar_change_count",
                                                                    std::numeric_limits<std::int32_t>::min(),
                                                                    std::numeric_limits<std::int32_t>::max())
                                                            .value_or(0));
        r.Applied = ReadInteger(j, "applied", nullptr, std::numeric_limits<std::int64_t>::min(),
                                std::numeric_limits<std::int64_t>::max())
                        .value_or(0);
        r.Stale = ReadBool(j, "stale");
        return r;
    } catch (const std::exception& e) {
        return Failure(EconomyConstants::ErrorTransactionFailed, e.what());
    }
}

bool EconomyService::TryParseResponse(std::string_view payload, EconomyRpcResult& result) {
    const std::string_view trimmed = Core::Util::Trim(payload);
    if (trimmed.empty() || trimmed.front() != '{') return false;
    result = ParseResponse(payload);
    // An object with no success, code or positive sequence, such as {}, is not taken as a reply.
    // By then result has already been overwritten, so callers must not rely on its old contents
    // when this returns false.
    return result.Success || !IsBlank(result.ErrorCode) || result.CoinSeq > 0;
}

bool EconomyService::TryParseInsufficient(const std::exception& error, EconomyRpcResult& result) {
    // Parsing goes into a local so that the caller's result changes only when the refusal really
    // is about too few coins.
    EconomyRpcResult parsed;
    if (!TryParseResponse(error.what(), parsed) || !parsed.InsufficientCoins()) return false;
    result = std::move(parsed);
    return true;
}

bool EconomyService::IsInsufficientErrorCode(std::string_view code) {
    return Core::Util::EqualsIgnoreCase(code, EconomyConstants::ErrorInsufficientCoins);
}

}  // namespace Quillmoor::Economy
