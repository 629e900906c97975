#include "economy/economy_service.h"

#include <nlohmann/json.hpp>

#include "economy/wallet.h"

namespace Quillmoor::Economy {

namespace {
std::string& Scope() {
    static std::string s;
    return s;
}
EconomyService::WalletPublisher& Publisher() {
    static EconomyService::WalletPublisher p;
    return p;
}

std::string TextMember(const nlohmann::json& j, const char* first, const char* second) {
    for (const char* name : {first, second}) {
        auto it = j.find(name);
        if (it == j.end() || it->is_null()) continue;
        return it->is_string() ? it->get<std::string>() : it->dump();
    }
    return {};
}
}  // namespace

void EconomyService::EnsureUserScope(const std::string& userId) {
    Scope() = userId;
    UserScopeEnsured().Raise(userId);
}
const std::string& EconomyService::CurrentUserScope() { return Scope(); }
Platform::Event<const std::string&>& EconomyService::UserScopeEnsured() {
    static Platform::Event<const std::string&> ev;
    return ev;
}

EconomyRpcResult EconomyService::ParseResponse(std::string_view reply) {
    EconomyRpcResult result;
    if (reply.empty()) {
        result.ErrorCode = "TRANSACTION_FAILED";
        result.ErrorMessage = "Empty RPC response.";
        return result;
    }
    try {
        // Replies are small; the depth bound keeps a hostile one from exhausting the stack.
        int depth = 0;
        auto bounded = [&depth](int, nlohmann::json::parse_event_t event, nlohmann::json&) {
            if (event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) {
                if (++depth > 64) throw std::runtime_error("the reply nests too deeply");
            } else if (event == nlohmann::json::parse_event_t::object_end || event == nlohmann::json::parse_event_t::array_end) {
                --depth;
            }
            return true;
        };
        const auto j = nlohmann::json::parse(reply.begin(), reply.end(), bounded);
        if (j.is_object()) {
            auto it = j.find("success");
            result.Success = it != j.end() && it->is_boolean() && it->get<bool>();
            result.ErrorCode = TextMember(j, "error_code", "errorCode");
            result.ErrorMessage = TextMember(j, "error", "message");
        }
    } catch (const std::exception& e) {
        result = EconomyRpcResult{false, "TRANSACTION_FAILED", e.what()};
    }
    return result;
}

Platform::Task<bool> EconomyService::PublishWalletBeforeCloudSaveAsync(std::shared_ptr<Wallet> wallet,
                                                                       Platform::CancellationToken cancel) {
    if (auto& p = Publisher()) return p(std::move(wallet), std::move(cancel));
    return Platform::Task<bool>::FromResult(true);
}

void EconomyService::UsePublisherForTests(WalletPublisher publisher) { Publisher() = std::move(publisher); }

void EconomyService::ResetForTests() {
    Scope().clear();
    Publisher() = nullptr;
}

}  // namespace Quillmoor::Economy
