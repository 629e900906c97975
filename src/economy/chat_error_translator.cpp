/*
 * Turns error texts, exceptions and economy results into text for the player. Each entry point
 * first picks the most telling text it can get, then hands it to TranslateMessage, which walks the
 * rule table from top to bottom; text that matches no rule comes back unchanged. Rules hold
 * functions instead of strings, so the wording is fetched at the moment of the match.
 */
#include "economy/chat_error_translator.h"

#include <array>

#include "core/util/text.h"
#include "economy/chat_ui_strings.h"
#include "platform/nakama/errors.h"

namespace Quillmoor::Chat::Infrastructure {

namespace {

using Application::ChatUiStrings;
using Core::Util::IsBlank;
using Core::Util::ToLowerAscii;
using Text = std::string (*)();

// Keywords in lower case: the text is folded once and searched for each.
struct Rule {
    std::array<std::string_view, 3> any;  // one of these (empty entries unused)
    std::string_view also;                // and, when set, this one too
    Text text;
};

// Order decides when several rules fit, because the first match wins: "connection denied" gives
// PermissionDenied, not NotConnected, whose rule stands further down. New keywords must be in
// lower case, since only the searched text is folded.
const std::array<Rule, 13>& Rules() {
    static const std::array<Rule, 13> rules{{
        {{"profanity", "moderation"}, {}, &ChatUiStrings::ProfanityRejected},
        {{"rate", "too fast", "cooldown"}, {}, &ChatUiStrings::RateLimited},
        {{"blocked"}, {}, &ChatUiStrings::UserBlocked},
        {{"permission", "forbidden", "denied"}, {}, &ChatUiStrings::PermissionDenied},
        {{"malformed", "invalid", "empty message"}, {}, &ChatUiStrings::ValidationError},
        {{"too long"}, {}, &ChatUiStrings::MessageTooLong},
        {{"not found", "message not found"}, {}, &ChatUiStrings::MessageNotFound},
        {{"session"}, "expired", &ChatUiStrings::SessionExpired},
        {{"must join"}, "channel", &ChatUiStrings::ChannelNotJoined},
        {{"not group member", "groupid required"}, {}, &ChatUiStrings::NotGroupMember},
        {{"socket", "disconnect", "connection"}, {}, &ChatUiStrings::NotConnected},
        {{"network", "unreachable"}, {}, &ChatUiStrings::Offline},
        {{"insufficient_coins", "not enough coins"}, {}, &ChatUiStrings::InsufficientCoins},
    }};
    return rules;
}

// Empty keywords must be refused here: searching for an empty string succeeds at position 0, so
// one unused entry would make its rule match every text.
bool Has(std::string_view folded, std::string_view keyword) {
    return !keyword.empty() && folded.find(keyword) != std::string_view::npos;
}

}  // namespace

bool ChatErrorTranslator::Contains(std::string_view text, std::string_view keyword) {
    return ToLowerAscii(text).find(ToLowerAscii(keyword)) != std::string::npos;
}

std::string ChatErrorTranslator::TranslateMessage(std::string_view errorText) {
    if (IsBlank(errorText)) return ChatUiStrings::ErrorGeneric();
    const std::string folded = ToLowerAscii(errorText);
    for (const Rule& rule : Rules()) {
        const bool any = Has(folded, rule.any[0]) || Has(folded, rule.any[1]) || Has(folded, rule.any[2]);
        // "Session expired" meets both parts of its rule and gives SessionExpired; "Session
        // closed" meets only the first part, fits no other rule and is returned as written.
        if (any && (rule.also.empty() || Has(folded, rule.also))) return rule.text();
    }
    return std::string(errorText);
}

std::string ChatErrorTranslator::TranslateMessage(const std::string* errorText) {
    return errorText ? TranslateMessage(std::string_view(*errorText)) : ChatUiStrings::ErrorGeneric();
}

std::string ChatErrorTranslator::TranslateEconomy(const Economy::EconomyRpcResult* result) {
    if (!result) return ChatUiStrings::ErrorGeneric();
    // The checks run from specific to general. A result with the send-failed code and the message
    // "network unreachable" gives SendFailed, not the Offline text its message would lead to.
    if (result->InsufficientCoins()) return ChatUiStrings::InsufficientCoins();
    if (Core::Util::EqualsIgnoreCase(result->ErrorCode, Economy::EconomyConstants::ErrorMessageSendFailed))
        return ChatUiStrings::SendFailed();
    if (IsBlank(result->ErrorMessage)) return ChatUiStrings::ErrorGeneric();
    return TranslateMessage(std::string_view(result->ErrorMessage));
}

std::string ChatErrorTranslator::Translate(const std::exception* error) {
    namespace N = Platform::Nakama;
    // The generic text passes through the table too; its default wording holds no English keyword,
    // so it comes back unchanged.
    if (!error) return TranslateMessage(ChatUiStrings::ErrorGeneric());
    if (const auto* api = dynamic_cast<const N::ApiError*>(error)) return TranslateMessage(std::string_view(api->Message()));
    // Only server refusals are read through Message(); socket errors of other kinds fall through
    // to what() below.
    if (const auto* socket = dynamic_cast<const N::SocketError*>(error);
        socket && socket->Kind() == N::SocketErrorKind::Server)
        return TranslateMessage(std::string_view(socket->Message()));
    // Transport failures, time-outs and dropped sockets: their what() says "network" or "socket"
    // truthfully.
    return TranslateMessage(std::string_view(error->what()));
}

std::string ChatErrorTranslator::Translate(const std::exception_ptr& error) {
    if (!error) return Translate(static_cast<const std::exception*>(nullptr));
    try {
        // Rethrowing is how the object behind the pointer is reached. The result is returned by
        // value, so it outlives the caught exception.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return Translate(&e);
    } catch (...) {
        // A thrown value that is not a std::exception offers no text to read, so it is handled
        // like a missing error.
        return Translate(static_cast<const std::exception*>(nullptr));
    }
}

}  // namespace Quillmoor::Chat::Infrastructure
