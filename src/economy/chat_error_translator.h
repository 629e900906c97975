#pragma once
// ChatErrorTranslator: the player's text for a failed paid server call. The home game's paid
// profile edit reads it from here, below the chat, which is built above the home game; until the
// chat's own keyword rules reach this far, every failure reads as one generic text.

#include <string>

#include "economy/economy_rpc_result.h"

namespace Quillmoor::Chat::Infrastructure {

class ChatErrorTranslator {
public:
    static constexpr const char* ErrorGeneric = "بارگذاری نشد. دوباره تلاش کنید.";

    // Never empty; an absent reply is allowed.
    static std::string TranslateEconomy(const Economy::EconomyRpcResult* result);
    static std::string TranslateEconomy(const Economy::EconomyRpcResult& result) {
        return TranslateEconomy(&result);
    }
};

}  // namespace Quillmoor::Chat::Infrastructure
