#include "economy/chat_error_translator.h"

namespace Quillmoor::Chat::Infrastructure {

std::string ChatErrorTranslator::TranslateEconomy(const Economy::EconomyRpcResult*) {
    // The server's own texts are English; the player is shown the generic one instead.
    return ErrorGeneric;
}

}  // namespace Quillmoor::Chat::Infrastructure
