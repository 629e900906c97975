#include "platform/nakama/session.h"

#include <nlohmann/json.hpp>

namespace Quillmoor::Platform::Nakama {

namespace {

int Base64UrlValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// The URL-safe alphabet, with or without padding.
std::optional<std::string> DecodeBase64Url(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = Base64UrlValue(c);
        if (v < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

bool SessionFail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

std::optional<TokenClaims> DecodeTokenClaims(std::string_view token, std::string* error) {
    const auto first = token.find('.');
    const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        SessionFail(error, "the session token does not have three parts");
        return std::nullopt;
    }
    auto payload = DecodeBase64Url(token.substr(first + 1, second - first - 1));
    if (!payload) {
        SessionFail(error, "the session token's payload is not base64url");
        return std::nullopt;
    }
    auto json = nlohmann::json::parse(*payload, nullptr, false);
    if (!json.is_object()) {
        SessionFail(error, "the session token's payload is not a JSON object");
        return std::nullopt;
    }
    TokenClaims claims;
    auto exp = json.find("exp");
    if (exp == json.end() || !exp->is_number()) {
        SessionFail(error, "the session token has no expiry");
        return std::nullopt;
    }
    if (exp->is_number_integer()) {
        claims.expireTime = exp->get<std::int64_t>();
    } else {
        const double seconds = exp->get<double>();
        if (!(seconds > -1e15 && seconds < 1e15)) {  // also NaN; a cast outside the range is undefined
            SessionFail(error, "the session token's expiry is out of range");
            return std::nullopt;
        }
        claims.expireTime = static_cast<std::int64_t>(seconds);
    }
    if (auto it = json.find("uid"); it != json.end() && it->is_string())
        claims.userId = it->get<std::string>();
    if (auto it = json.find("usn"); it != json.end() && it->is_string())
        claims.username = it->get<std::string>();
    if (auto it = json.find("vrs"); it != json.end() && it->is_object())
        for (auto v = it->begin(); v != it->end(); ++v)
            if (v->is_string()) claims.vars[v.key()] = v->get<std::string>();
    return claims;
}

std::optional<Session> Session::Restore(std::string token, std::string refreshToken, std::string* error) {
    auto claims = DecodeTokenClaims(token, error);
    if (!claims) return std::nullopt;
    Session s;
    s.claims_ = std::move(*claims);
    if (!refreshToken.empty())
        if (auto refresh = DecodeTokenClaims(refreshToken)) s.refreshExpireTime_ = refresh->expireTime;
    s.token_ = std::move(token);
    s.refreshToken_ = std::move(refreshToken);
    return s;
}

bool Session::IsExpired(std::chrono::system_clock::time_point now) const {
    return IsExpired(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

}  // namespace Quillmoor::Platform::Nakama
