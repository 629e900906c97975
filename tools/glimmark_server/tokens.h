#pragma once
// Session and refresh tokens: HS256 JWTs, because the official clients decode both.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace GlimmarkServer {

struct TokenClaims {
    std::string userId;    // "uid"
    std::string username;  // "usn"
    std::map<std::string, std::string> vars;  // "vrs", only written when not empty
    int64_t expiresAt = 0;  // "exp", seconds since the epoch
};

std::string SignToken(const TokenClaims& claims, std::string_view key);
// The token of a matchmaker match without a match id: claims "exp" and "mid".
std::string SignMatchToken(const std::string& matchId, int64_t expiresAt, std::string_view key);
// Nothing when the text is not a token signed with `key`, or it expired before `now`.
std::optional<TokenClaims> VerifyToken(std::string_view token, std::string_view key, int64_t now);

}  // namespace GlimmarkServer
