#pragma once
// The economy's account binding: the game-server hub tells it which user is logged in, so stored
// economy state follows its user. A recording stand-in until the economy reaches the server.

#include <string>

#include "platform/util/event.h"

namespace Quillmoor::Economy {

class EconomyService {
public:
    static void EnsureUserScope(const std::string& userId);
    static const std::string& CurrentUserScope();
    static Platform::Event<const std::string&>& UserScopeEnsured();
    static void ResetForTests();
};

}  // namespace Quillmoor::Economy
