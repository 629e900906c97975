/*
 * Builds the texts and fields of the client's exceptions, along with the names they use for HTTP
 * statuses and socket errors. An HTTP failure goes through FromReply, which digs a code and
 * message out of the body and then constructs the ApiError. The text of what() carries a shortened
 * raw body, while the accessors return the parsed values. A socket failure is worded from its kind
 * and, for server errors, its code.
 */
#include "platform/nakama/errors.h"

#include <nlohmann/json.hpp>

#include "platform/nakama/logger.h"

namespace Quillmoor::Platform::Nakama {

namespace {
constexpr std::size_t kBodyInText = 2048;  // an error page can be long; the start says enough
}

std::string LogExcerpt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t cut = limit;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to where that
    // character starts. With limit 4, "abcéd" has its fifth byte inside the é, and the result is
    // "abc" plus the ellipsis. The limit counts only the text kept. Reading text[cut] is in range
    // because the text is longer than the limit here.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;  // not inside a character
    return std::string(text.substr(0, cut)) + "…";
}

std::string HttpStatusName(long status) {
    switch (status) {
        case 400:
            return "BadRequest";
        case 401:
            return "Unauthorized";
        case 402:
            return "PaymentRequired";
        case 403:
            return "Forbidden";
        case 404:
            return "NotFound";
        case 405:
            return "MethodNotAllowed";
        case 408:
            return "RequestTimeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 412:
            return "PreconditionFailed";
        case 413:
            return "RequestEntityTooLarge";
        case 415:
            return "UnsupportedMediaType";
        case 429:
            return "TooManyRequests";
        case 500:
            return "InternalServerError";
        case 501:
            return "NotImplemented";
        case 502:
            return "BadGateway";
        case 503:
            return "ServiceUnavailable";
        case 504:
            return "GatewayTimeout";
        default:
            return std::to_string(status);
    }
}

ApiError::ApiError(long status, int grpcCode, std::string message, std::string_view rawBody)
    : NakamaError("HTTP " + std::to_string(status) + " status=" + HttpStatusName(status) + " " +
                  LogExcerpt(rawBody, kBodyInText)),
      status_(status),
      grpcCode_(grpcCode),
      message_(std::move(message)) {}

// Does not throw on a body that isn't JSON: parsing yields a discarded value, which is not an
// object, and the defaults stand. A 502 with an HTML page gives code -1 and the message
// "BadGateway", with the start of the page in what().
ApiError ApiError::FromReply(long status, std::string_view body) {
    int code = -1;
    std::string message;
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_object()) {
        if (auto it = json.find("code"); it != json.end() && it->is_number_integer()) code = it->get<int>();
        if (auto it = json.find("message"); it != json.end() && it->is_string())
            message = it->get<std::string>();
    }
    if (message.empty()) message = HttpStatusName(status);
    return ApiError(status, code, std::move(message), body);
}

const char* ToString(SocketErrorKind kind) {
    switch (kind) {
        case SocketErrorKind::Connect:
            return "connect";
        case SocketErrorKind::Transport:
            return "transport";
        case SocketErrorKind::Heartbeat:
            return "heartbeat";
        case SocketErrorKind::Disconnected:
            return "disconnected";
        case SocketErrorKind::Server:
            return "server";
    }
    // Reached only by a value outside the enum. Having no default case lets compilers warn when a
    // new kind is not handled above.
    return "socket";
}

// Takes an int rather than SocketErrorCode, so a number outside 0 to 7 still gets a name. The
// cases must stay in step with that enum.
const char* SocketErrorCodeName(int code) {
    switch (code) {
        case 0:
            return "RUNTIME_EXCEPTION";
        case 1:
            return "UNRECOGNIZED_PAYLOAD";
        case 2:
            return "MISSING_PAYLOAD";
        case 3:
            return "BAD_INPUT";
        case 4:
            return "MATCH_NOT_FOUND";
        case 5:
            return "MATCH_JOIN_REJECTED";
        case 6:
            return "RUNTIME_FUNCTION_NOT_FOUND";
        case 7:
            return "RUNTIME_FUNCTION_EXCEPTION";
        default:
            return "UNKNOWN";
    }
}

// The code appears in the text for Server errors alone: kind Server, code 4 and message "gone"
// give "socket server error 4 MATCH_NOT_FOUND: gone", while Connect with "refused" gives "socket
// connect error: refused". Message() returns the bare message.
SocketError::SocketError(SocketErrorKind kind, const std::string& message, int code)
    : NakamaError(std::string("socket ") + ToString(kind) + " error" +
                  (kind == SocketErrorKind::Server
                       ? " " + std::to_string(code) + " " + SocketErrorCodeName(code)
                       : "") +
                  ": " + message),
      kind_(kind),
      code_(code),
      message_(message) {}

}  // namespace Quillmoor::Platform::Nakama
