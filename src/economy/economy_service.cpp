#include "economy/economy_service.h"

namespace Quillmoor::Economy {

namespace {
std::string& Scope() {
    static std::string s;
    return s;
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
void EconomyService::ResetForTests() { Scope().clear(); }

}  // namespace Quillmoor::Economy
