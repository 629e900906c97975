#pragma once
// ChatErrorTranslator: the player's Persian text for a failed chat request. Known failures are
// recognised by English keywords in the error text; anything else is shown as the server wrote
// it. The texts are read from ChatUiStrings at the moment of translation. It stands below the
// chat because the home game's paid profile edit translates its refusals too.

#include <exception>
#include <string>
#include <string_view>

#include "economy/economy_rpc_result.h"

namespace Quillmoor::Chat::Infrastructure {

class ChatErrorTranslator {
public:
    // The keyword table; an absent (null) or blank text gives the generic text.
    static std::string TranslateMessage(const std::string* errorText);
    static std::string TranslateMessage(std::string_view errorText);
    // A refused paid call; an absent reply gives the generic text.
    static std::string TranslateEconomy(const Economy::EconomyRpcResult* result);
    static std::string TranslateEconomy(const Economy::EconomyRpcResult& result) { return TranslateEconomy(&result); }
    // A failed socket or server request. Our client's typed errors are read by the server's own
    // text, not by what(): every socket refusal's what() begins "socket server error", which would
    // read as a lost connection.
    static std::string Translate(const std::exception* error);
    static std::string Translate(const std::exception& error) { return Translate(&error); }
    static std::string Translate(const std::exception_ptr& error);
    // Ordinal substring test that folds ASCII letters only: every keyword is ASCII, and Persian
    // has no letter case.
    static bool Contains(std::string_view text, std::string_view keyword);
};

}  // namespace Quillmoor::Chat::Infrastructure
