#pragma once
// The markets' purchase signatures: an RSA signature (PKCS#1 v1.5 over SHA-1) of the purchase
// JSON text, sent as Base64, checked against the market's public key given as Base64 of its
// X.509 SubjectPublicKeyInfo (DER) - the form the markets' own security check takes.
// The stand-in market signs with a development key pair of its own.

#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Platform::MarketSigning {

struct KeyPair {
    std::string privateKeyPem;    // PKCS#8 PEM
    std::string publicKeyBase64;  // Base64 of the DER SubjectPublicKeyInfo
};

// A fresh RSA key pair (2048 bits unless asked otherwise). Throws std::runtime_error on failure.
KeyPair GenerateKeyPair(int bits = 2048);

// True when the text is a usable RSA public key in the form above; `why` says what is wrong.
bool IsValidPublicKey(std::string_view publicKeyBase64, std::string* why = nullptr);

// The Base64 signature of `data`, or none when the private key cannot be read.
std::optional<std::string> Sign(std::string_view privateKeyPem, std::string_view data, std::string* why = nullptr);

// True only when `signatureBase64` is a valid signature of `data` under the key. Malformed keys,
// signatures that are not Base64 and wrong signatures all give false, with `why` set.
bool Verify(std::string_view publicKeyBase64, std::string_view data, std::string_view signatureBase64,
            std::string* why = nullptr);

std::string Base64Encode(std::string_view bytes);
// None when the text is not Base64 (white space is skipped).
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace Quillmoor::Platform::MarketSigning
