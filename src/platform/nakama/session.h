#pragma once
// Session: a value holding a login's token, refresh token and what the token says about the user
// (`uid`, `usn`, `vrs`, `exp`). Restore reads a token's payload (base64url JSON, the middle part)
// without checking its signature and without calling the server: the server checks it on use.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Platform::Nakama {

struct TokenClaims {
    std::string userId;                       // uid
    std::string username;                     // usn
    std::map<std::string, std::string> vars;  // vrs
    std::int64_t expireTime = 0;              // exp, seconds since the epoch
};

// The claims of a token; nothing (and the reason in `error`) when it is not a readable token:
// not three dot-separated parts, a payload that is not base64url, not a JSON object, or no `exp`.
std::optional<TokenClaims> DecodeTokenClaims(std::string_view token, std::string* error = nullptr);

class Session {
public:
    // Nothing, with the reason in `error`, when the token cannot be read. A refresh token that
    // cannot be read leaves its expiry at 0.
    static std::optional<Session> Restore(std::string token, std::string refreshToken,
                                          std::string* error = nullptr);

    const std::string& AuthToken() const { return token_; }
    const std::string& RefreshToken() const { return refreshToken_; }
    const std::string& UserId() const { return claims_.userId; }
    const std::string& Username() const { return claims_.username; }
    const std::map<std::string, std::string>& Vars() const { return claims_.vars; }
    std::int64_t ExpireTime() const { return claims_.expireTime; }
    std::int64_t RefreshExpireTime() const { return refreshExpireTime_; }
    bool Created() const { return created_; }
    void SetCreated(bool created) { created_ = created; }

    // Expired from `exp` on (a token is good until just before its expiry second).
    bool IsExpired(std::int64_t nowUnixSeconds) const { return nowUnixSeconds >= claims_.expireTime; }
    bool IsExpired(std::chrono::system_clock::time_point now) const;
    bool IsRefreshExpired(std::int64_t nowUnixSeconds) const { return nowUnixSeconds >= refreshExpireTime_; }

private:
    Session() = default;
    std::string token_, refreshToken_;
    TokenClaims claims_;
    std::int64_t refreshExpireTime_ = 0;
    bool created_ = false;
};

}  // namespace Quillmoor::Platform::Nakama
