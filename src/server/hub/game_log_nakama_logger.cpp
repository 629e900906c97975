/*
 * Turns the client library's log calls into game log entries: the format is filled, the finished
 * text is sorted by its content, and tokens are taken out just before writing. InfoFormat and
 * ErrorFormat fill the message once to judge it, then hand the raw format and arguments to Write,
 * which fills it again. The sorting rests on plain text signs, so a changed wording in the client
 * can change the level of a line.
 */
#include "server/hub/game_log_nakama_logger.h"

#include <stdexcept>

#include "core/logging/game_log.h"
#include "core/util/text.h"

namespace Quillmoor::Nakama {

namespace {

using Tolme::Logging::LogLevel;

// A type of its own lets FormatMessage catch bad formats alone; other exceptions, such as a failed
// allocation, pass through.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Composite formatting: "{0}", "{1,8}", "{2:x}" take an argument (alignment and format are
// ignored), "{{" and "}}" are braces; anything else is a format error.
std::string Fill(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            throw FormatError("unmatched }");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // The hole ends at the next closing brace. For "{1,8}" it is "1,8", the cut at the comma
        // leaves "1", and args[1] is put in.
        const auto close = format.find('}', i);
        if (close == std::string_view::npos) throw FormatError("unmatched {");
        std::string_view hole = format.substr(i + 1, close - i - 1);
        const auto end = hole.find_first_of(",:");
        std::string_view digits = hole.substr(0, end);
        // Six digits at most keep the index at 999999 or below, so the sum cannot overflow.
        if (digits.empty() || digits.size() > 6) throw FormatError("bad index");
        std::size_t index = 0;
        for (char d : digits) {
            if (d < '0' || d > '9') throw FormatError("bad index");
            index = index * 10 + static_cast<std::size_t>(d - '0');
        }
        if (index >= args.size()) throw FormatError("too few arguments");
        // The argument is copied as it is and not scanned, so braces inside a logged JSON body are
        // not taken for holes.
        out += args[index];
        // Leaves i on the closing brace; the loop's ++i then steps past it.
        i = close;
    }
    return out;
}

}  // namespace

const std::regex GameLogNakamaLogger::TokenFieldRegex(R"rx(("(?:token|refresh_token)")\s*:\s*"[^"]*")rx",
                                                      std::regex::icase | std::regex::ECMAScript);

std::string GameLogNakamaLogger::FormatMessage(std::string_view format,
                                               const std::vector<std::string>& args) {
    // Without arguments the format is taken as finished text, so raw JSON passes unchanged and
    // "{{" stays doubled.
    if (args.empty()) return std::string(format);
    try {
        return Fill(format, args);
    } catch (const FormatError&) {
        return std::string(format);
    }
}

std::string GameLogNakamaLogger::RedactSensitive(const std::string& message) {
    if (message.empty()) return message;
    // Group 1 is the member name with its quotes, which is put back in its own letter case while
    // spaces around the colon go: "Token" : "abc" becomes "Token":"[REDACTED]".
    return std::regex_replace(message, TokenFieldRegex, "$1:\"[REDACTED]\"");
}

// Tests the start of the text with exact case, so a line that merely mentions "Send:" further on
// is not a trace.
bool GameLogNakamaLogger::IsHttpTrace(std::string_view message) {
    return message.starts_with("Send:") || message.starts_with("Received:");
}

bool GameLogNakamaLogger::IsTimeoutOrNetworkMessage(std::string_view message) {
    if (message.empty()) return false;
    static constexpr std::string_view kSigns[] = {"timed out",
                                                  "Request timed out",
                                                  "version check failed",
                                                  "close handshake",
                                                  "forcibly closed",
                                                  "Unable to read data from the transport connection",
                                                  "ConnectFailure",
                                                  "unreachable network",
                                                  "An error occurred while sending the request",
                                                  "No such host is known",
                                                  "Network is unreachable"};
    for (auto sign : kSigns)
        if (Core::Util::ContainsIgnoreCase(message, sign)) return true;
    return false;
}

bool GameLogNakamaLogger::IsBenignClientHttpMessage(std::string_view message) {
    if (message.empty()) return false;
    if (Core::Util::ContainsIgnoreCase(message, "Invalid user ID")) return true;
    // Both signs must be present; the BadRequest status by itself is not enough.
    return Core::Util::ContainsIgnoreCase(message, "status=BadRequest") && Core::Util::ContainsIgnoreCase(message, "code\":3");
}

// Redaction comes after filling, because the member name may stand in the format while its value
// arrives as an argument.
void GameLogNakamaLogger::Write(LogLevel level, std::string_view format,
                                const std::vector<std::string>& args) {
    // The game log also takes out headers, bearer values and bare session tokens.
    Tolme::Logging::GameLog::Write(level, Tolme::Logging::LogCategory::Nakama, "GameLogNakamaLogger",
                                   RedactSensitive(FormatMessage(format, args)), {}, level >= LogLevel::Error,
                                   nullptr);
}

void GameLogNakamaLogger::DebugFormat(std::string_view format, const std::vector<std::string>& args) {
    Write(LogLevel::Debug, format, args);
}

void GameLogNakamaLogger::WarnFormat(std::string_view format, const std::vector<std::string>& args) {
    Write(LogLevel::Warning, format, args);
}

void GameLogNakamaLogger::InfoFormat(std::string_view format, const std::vector<std::string>& args) {
    const std::string message = FormatMessage(format, args);
    if (IsHttpTrace(message)) return;  // one line per request would drown the log
    Write(LogLevel::Info, format, args);
}

void GameLogNakamaLogger::ErrorFormat(std::string_view format, const std::vector<std::string>& args) {
    const std::string message = FormatMessage(format, args);
    // The network test goes first, so a text with both "timed out" and "Invalid user ID" is
    // written as a Warning, not as Info.
    if (IsTimeoutOrNetworkMessage(message)) {
        Write(LogLevel::Warning, format, args);  // expected on a phone's network
    } else if (IsBenignClientHttpMessage(message)) {
        Write(LogLevel::Info, format, args);
    } else {
        Write(LogLevel::Error, format, args);
    }
}

}  // namespace Quillmoor::Nakama
