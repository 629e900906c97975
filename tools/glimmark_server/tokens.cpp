/*
 * Builds and checks HS256 JWTs: header, payload and signature, each in unpadded URL-safe Base64,
 * joined by dots. Both signers run HMAC-SHA256 over the first two parts exactly as they are sent,
 * and VerifyToken repeats that over the received text before it parses any JSON. All sides must
 * therefore use the same key. A token from SignMatchToken carries no "uid", so VerifyToken does
 * not accept it as a session.
 */
#include "tokens.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "wire.h"

namespace GlimmarkServer {

// Returns the raw digest, 32 bytes that may include zeros, hence the explicit length.
static std::string HmacSha256(std::string_view key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len);
    return std::string(reinterpret_cast<char*>(out), len);
}

std::string SignToken(const TokenClaims& claims, std::string_view key) {
    // Member order as a real server writes them; the clients read them by name.
    nlohmann::ordered_json payload;
    payload["uid"] = claims.userId;
    payload["usn"] = claims.username;
    if (!claims.vars.empty()) payload["vrs"] = claims.vars;
    payload["exp"] = claims.expiresAt;
    std::string head = Base64Encode(R"({"alg":"HS256","typ":"JWT"})", true, false) + "." +
                       Base64Encode(payload.dump(), true, false);
    return head + "." + Base64Encode(HmacSha256(key, head), true, false);
}

std::string SignMatchToken(const std::string& matchId, int64_t expiresAt, std::string_view key) {
    nlohmann::ordered_json payload;
    payload["exp"] = expiresAt;
    payload["mid"] = matchId;
    std::string head = Base64Encode(R"({"alg":"HS256","typ":"JWT"})", true, false) + "." +
                       Base64Encode(payload.dump(), true, false);
    return head + "." + Base64Encode(HmacSha256(key, head), true, false);
}

std::optional<TokenClaims> VerifyToken(std::string_view token, std::string_view key, int64_t now) {
    if (token.size() > 8192) return std::nullopt;
    size_t dot1 = token.find('.');
    if (dot1 == std::string_view::npos) return std::nullopt;
    size_t dot2 = token.find('.', dot1 + 1);
    // Exactly two dots are allowed; a third one is refused.
    if (dot2 == std::string_view::npos || token.find('.', dot2 + 1) != std::string_view::npos)
        return std::nullopt;
    auto header = Base64Decode(token.substr(0, dot1));
    auto payload = Base64Decode(token.substr(dot1 + 1, dot2 - dot1 - 1));
    auto signature = Base64Decode(token.substr(dot2 + 1));
    if (!header || !payload || !signature) return std::nullopt;
    // Hashes the text as received, not a re-encoded copy, since another spelling of the same JSON
    // would give another digest.
    std::string expected = HmacSha256(key, token.substr(0, dot2));
    // The sizes are compared first because CRYPTO_memcmp reads expected.size() bytes from both
    // sides. Its running time does not depend on where the bytes differ.
    if (signature->size() != expected.size() ||
        CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0)
        return std::nullopt;
    auto headerJson = ParseJson(*header);
    if (!headerJson || !headerJson->is_object() || headerJson->value("alg", "") != "HS256")
        return std::nullopt;
    auto claimsJson = ParseJson(*payload);
    if (!claimsJson || !claimsJson->is_object()) return std::nullopt;
    const Json& c = *claimsJson;
    TokenClaims claims;
    if (!c.contains("uid") || !c["uid"].is_string() || !c.contains("exp") || !c["exp"].is_number())
        return std::nullopt;
    claims.userId = c["uid"].get<std::string>();
    if (c.contains("usn") && c["usn"].is_string()) claims.username = c["usn"].get<std::string>();
    // Entries of "vrs" that are not strings are dropped without failing the token.
    if (c.contains("vrs") && c["vrs"].is_object())
        for (auto it = c["vrs"].begin(); it != c["vrs"].end(); ++it)
            if (it->is_string()) claims.vars[it.key()] = it->get<std::string>();
    claims.expiresAt = c["exp"].get<int64_t>();
    // The second of expiry itself is already too late: with an expiry of 100, the token passes at
    // 99 and fails at 100.
    if (claims.expiresAt <= now) return std::nullopt;
    return claims;
}

}  // namespace GlimmarkServer
