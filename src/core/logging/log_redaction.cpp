#include "core/logging/log_redaction.h"

#include "core/util/text.h"

namespace Tolme::Logging {
namespace {

using Quillmoor::Core::Util::ToLowerAscii;

bool MatchesAt(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (ToLowerAscii(text[at + i]) != word[i]) return false;
    return true;
}

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Characters of a bearer credential (RFC 6750 b64token).
bool IsCredentialChar(char c) {
    return IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || c == '/' || c == '=';
}

// After a key such as "token" or "Authorization": an optional closing quote of a JSON key, blanks,
// then '=' or ':' and blanks. Returns the position of the value, or npos when no separator follows.
std::size_t ValueStart(std::string_view text, std::size_t pos, bool allowEquals) {
    if (pos < text.size() && text[pos] == '"') ++pos;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos >= text.size()) return std::string_view::npos;
    if (text[pos] != ':' && !(allowEquals && text[pos] == '=')) return std::string_view::npos;
    ++pos;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    return pos;
}

// For a key at text[at, keyEnd): copies the key and its separator to `out`, replaces the value
// (quoted, or up to the first character `endsValue` names) by the mark, and returns where the value
// ends. Returns npos, copying nothing, when no separator follows the key.
std::size_t RedactValueAfterKey(std::string_view text, std::size_t at, std::size_t keyEnd,
                                bool (*endsValue)(char c, bool quoted), std::string& out) {
    const std::size_t v = ValueStart(text, keyEnd, true);
    if (v == std::string_view::npos) return v;
    std::size_t end = v;
    const bool quoted = end < text.size() && text[end] == '"';
    if (quoted) ++end;
    const std::size_t valueBegin = end;
    while (end < text.size() && !endsValue(text[end], quoted)) ++end;
    out.append(text.substr(at, valueBegin - at));
    if (end > valueBegin) out += RedactedText;
    return end;
}

// An authorization value runs to the end of the line (or its closing quote).
bool EndsAuthorization(char c, bool quoted) { return c == '\n' || c == '\r' || (quoted && c == '"'); }

// A token value ends at its closing quote, or unquoted at the first character that cannot be in it.
bool EndsToken(char c, bool quoted) {
    if (quoted) return c == '"';
    return c == '&' || c == '"' || c == '\'' || c == '<' || c == '>' || c == ';' || c == ',' || c == '#' || c == ')' ||
           c == '}' || c == ']' || IsBlank(c) || c == '\n' || c == '\r';
}

bool IsBase64UrlChar(char c) { return IsAlnum(c) || c == '-' || c == '_'; }

// A bare session token: three non-empty base64url parts joined by dots, the first "eyJ…" (the
// encoded start of a JSON header). Returns where it ends, or npos.
std::size_t SessionTokenEnd(std::string_view text, std::size_t at) {
    if (text.substr(at, 3) != "eyJ") return std::string_view::npos;
    std::size_t i = at;
    for (int part = 0; part < 3; ++part) {
        const std::size_t begin = i;
        while (i < text.size() && IsBase64UrlChar(text[i])) ++i;
        if (i == begin) return std::string_view::npos;
        if (part < 2) {
            if (i >= text.size() || text[i] != '.') return std::string_view::npos;
            ++i;
        }
    }
    if (i < text.size() && (IsBase64UrlChar(text[i]) || text[i] == '.')) return std::string_view::npos;
    return i;
}

}  // namespace

std::string RedactSecrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const bool wordStart = i == 0 || !IsAlnum(text[i - 1]);

        // Authorization header or member: the whole value to the end of the line (or quote).
        if (wordStart && MatchesAt(text, i, "authorization")) {
            if (const std::size_t end = RedactValueAfterKey(text, i, i + 13, EndsAuthorization, out);
                end != std::string_view::npos) {
                i = end;
                continue;
            }
        }

        // "Bearer <credential>" anywhere (for instance inside an error text).
        if (wordStart && MatchesAt(text, i, "bearer")) {
            std::size_t v = i + 6;
            if (v < text.size() && IsBlank(text[v])) {
                while (v < text.size() && IsBlank(text[v])) ++v;
                std::size_t end = v;
                while (end < text.size() && IsCredentialChar(text[end])) ++end;
                if (end > v) {
                    out.append(text.substr(i, v - i));
                    out += RedactedText;
                    i = end;
                    continue;
                }
            }
        }

        // token=…, session_token=…, "token": "…", "refresh_token":"…"
        if (MatchesAt(text, i, "token")) {
            if (const std::size_t end = RedactValueAfterKey(text, i, i + 5, EndsToken, out);
                end != std::string_view::npos) {
                i = end;
                continue;
            }
        }

        // A session token on its own (an error text, a URL's query).
        if (wordStart && text[i] == 'e') {
            if (const std::size_t end = SessionTokenEnd(text, i); end != std::string_view::npos) {
                out += RedactedText;
                i = end;
                continue;
            }
        }

        out += text[i];
        ++i;
    }
    return out;
}

}  // namespace Tolme::Logging
