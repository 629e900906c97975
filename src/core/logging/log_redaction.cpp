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

// Appends text[from, to) unless it is already the redaction mark, then returns `to`.
void AppendRedacted(std::string& out) { out += RedactedText; }

}  // namespace

std::string RedactSecrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const bool wordStart = i == 0 || !IsAlnum(text[i - 1]);

        // Authorization header or member: the whole value to the end of the line (or quote).
        if (wordStart && MatchesAt(text, i, "authorization")) {
            const std::size_t keyEnd = i + 13;
            const std::size_t v = ValueStart(text, keyEnd, true);
            if (v != std::string_view::npos) {
                std::size_t end = v;
                const bool quoted = end < text.size() && text[end] == '"';
                if (quoted) ++end;
                const std::size_t valueBegin = end;
                while (end < text.size() && text[end] != '\n' && text[end] != '\r' && !(quoted && text[end] == '"')) ++end;
                out.append(text.substr(i, valueBegin - i));
                if (end > valueBegin) AppendRedacted(out);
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
                    AppendRedacted(out);
                    i = end;
                    continue;
                }
            }
        }

        // token=…, session_token=…, "token": "…", "refresh_token":"…"
        if (MatchesAt(text, i, "token")) {
            const std::size_t keyEnd = i + 5;
            const std::size_t v = ValueStart(text, keyEnd, true);
            if (v != std::string_view::npos) {
                std::size_t end = v;
                const bool quoted = end < text.size() && text[end] == '"';
                if (quoted) ++end;
                const std::size_t valueBegin = end;
                while (end < text.size()) {
                    const char c = text[end];
                    if (quoted ? c == '"' : (c == '&' || c == '"' || c == '\'' || c == '<' || c == '>' || c == ';' ||
                                             c == ',' || c == '#' || c == ')' || c == '}' || c == ']' ||
                                             IsBlank(c) || c == '\n' || c == '\r'))
                        break;
                    ++end;
                }
                out.append(text.substr(i, valueBegin - i));
                if (end > valueBegin) AppendRedacted(out);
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
