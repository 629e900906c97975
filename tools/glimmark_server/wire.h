#pragma once
// Small pieces of the wire format the local server shares between REST, the socket and Lua:
// RFC 3339 times, URL and base64 codings, query strings, the JSON text form stored values take,
// and the nesting check that runs before any body is parsed.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace GlimmarkServer {

using Json = nlohmann::json;

// Bodies, envelopes and stored values may nest no deeper than this.
inline constexpr int kMaxJsonDepth = 64;

// "2026-12-27T19:27:49Z" (UTC, whole seconds) from seconds since the epoch.
std::string Rfc3339(int64_t unixSeconds);
// The "Date" header form: "Sun, 27 Dec 2026 19:27:49 GMT".
std::string HttpDate(int64_t unixSeconds);

std::string UrlDecode(std::string_view text);
std::string UrlEncode(std::string_view text);

std::string Base64Encode(std::string_view bytes, bool urlSafe = false, bool pad = true);
// Accepts both alphabets, with or without padding; nothing on a malformed text.
std::optional<std::string> Base64Decode(std::string_view text);

// Query parameters in order; a name may repeat (`ids=a&ids=b`).
struct Query {
    std::vector<std::pair<std::string, std::string>> items;
    std::optional<std::string> Get(std::string_view name) const;
    std::vector<std::string> All(std::string_view name) const;
};
Query ParseQuery(std::string_view text);

// True when the text nests arrays and objects no deeper than `maxDepth` (strings are skipped).
bool WithinDepth(std::string_view jsonText, int maxDepth = kMaxJsonDepth);
// Parses a JSON text, refusing deep nesting; nothing and a reason on failure.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

// The text form stored JSON comes back in: a space after each colon and comma, object keys
// shorter-first then by bytes. Clients must not compare it as bytes, but it should look the same.
std::string NormalJson(const Json& value);

std::string Md5Hex(std::string_view bytes);
bool IsUuid(std::string_view text);
// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Appends the quoted string as Json(text).dump(-1, ' ', false, replace) writes it.
void AppendJsonQuoted(std::string& out, std::string_view text);

// int64 members travel as strings; accepts either a JSON number or a decimal string.
std::optional<int64_t> ReadInt64(const Json& value);

}  // namespace GlimmarkServer
