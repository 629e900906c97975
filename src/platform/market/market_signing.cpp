/*
 * Creates RSA keys, signs text and checks signatures through OpenSSL, with keys and signatures
 * passed as PEM or Base64 text. GenerateKeyPair() makes the two halves: Sign() takes the private
 * one and Verify() the public one, and both must use the same digest and padding. ReadPublicKey()
 * is the shared gate for public keys, used by IsValidPublicKey() and Verify(). Sign() and the
 * checks report failure through the return value and an optional `why`, whereas key generation
 * throws.
 */
#include "platform/market/market_signing.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

#include "platform/util/base64.h"

namespace Quillmoor::Platform::MarketSigning {

namespace {

// Each OpenSSL type has its own free function; these deleters let unique_ptr release the handles
// on every early return and throw.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct MdFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

void Set(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

Pkey ReadPublicKey(std::string_view publicKeyBase64, std::string* why) {
    auto der = Base64Decode(publicKeyBase64);
    if (!der || der->empty()) {
        Set(why, "the public key is not Base64");
        return nullptr;
    }
    // d2i_PUBKEY advances the pointer it is given, so it gets a separate one and `der` keeps
    // owning the bytes.
    const auto* p = reinterpret_cast<const unsigned char*>(der->data());
    Pkey key(d2i_PUBKEY(nullptr, &p, static_cast<long>(der->size())));
    // d2i_PUBKEY also reads other key types, such as EC, so the type is checked separately.
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) {
        Set(why, "the public key is not an RSA public key");
        return nullptr;
    }
    return key;
}

}  // namespace

// The Platform:: qualifier matters: without it the name would resolve to this function and
// recurse.
std::string Base64Encode(std::string_view bytes) { return Platform::Base64Encode(bytes); }

std::optional<std::string> Base64Decode(std::string_view text) {
    // Keys are pasted from files and consoles: line breaks and spaces between groups are fine.
    std::string compact;
    // For example, "AB CD\n" becomes "ABCD" before decoding.
    compact.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') compact += c;
    return Platform::Base64Decode(compact);
}

KeyPair GenerateKeyPair(int bits) {
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) <= 0 ||
        EVP_PKEY_keygen(ctx.get(), &raw) <= 0)
        throw std::runtime_error("RSA key generation failed");
    // Ownership is taken at once, so the throws below do not leak the key.
    Pkey key(raw);
    KeyPair pair;
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // The null cipher and password mean that the PEM text is written unencrypted.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) <= 0)
        throw std::runtime_error("RSA key export failed");
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    // `data` points into the BIO's own buffer, so the text is copied while `bio` is alive.
    pair.privateKeyPem.assign(data, static_cast<std::size_t>(size));
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PUBKEY allocates the buffer itself, which is why it is released
    // with OPENSSL_free below.
    int derSize = i2d_PUBKEY(key.get(), &der);
    if (derSize <= 0) throw std::runtime_error("RSA public key export failed");
    pair.publicKeyBase64 = Base64Encode(std::string_view(reinterpret_cast<char*>(der), static_cast<std::size_t>(derSize)));
    OPENSSL_free(der);
    return pair;
}

bool IsValidPublicKey(std::string_view publicKeyBase64, std::string* why) {
    return ReadPublicKey(publicKeyBase64, why) != nullptr;
}

std::optional<std::string> Sign(std::string_view privateKeyPem, std::string_view data, std::string* why) {
    // The BIO reads the caller's memory without copying it, so privateKeyPem must stay valid until
    // the key is read.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())));
    Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) {
        Set(why, "the private key is not a PEM key");
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, MdFree> md(EVP_MD_CTX_new());
    std::size_t size = 0;
    // No padding is set, so OpenSSL's RSA default applies, as it does in Verify(). The call with a
    // null output only asks for the largest signature size, 256 bytes for a 2048-bit key.
    if (!md || EVP_DigestSignInit(md.get(), nullptr, EVP_sha1(), nullptr, key.get()) <= 0 ||
        EVP_DigestSign(md.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size()) <= 0) {
        Set(why, "signing failed");
        return std::nullopt;
    }
    std::string signature(size, '\0');
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) <= 0) {
        Set(why, "signing failed");
        return std::nullopt;
    }
    // The second call stores the real length in `size`, which may be below the maximum asked for
    // earlier.
    signature.resize(size);
    return Base64Encode(signature);
}

bool Verify(std::string_view publicKeyBase64, std::string_view data, std::string_view signatureBase64, std::string* why) {
    // Reading the key costs most of a check, and a client checks every purchase with the same key.
    thread_local std::string cachedText;
    // One cached key per thread needs no lock. A key that fails to parse is not cached, so it is
    // read again on the next call and `why` is set each time.
    thread_local Pkey cachedKey;
    if (!cachedKey || cachedText != publicKeyBase64) {
        cachedKey = ReadPublicKey(publicKeyBase64, why);
        cachedText = cachedKey ? std::string(publicKeyBase64) : std::string();
    }
    if (!cachedKey) return false;
    EVP_PKEY* key = cachedKey.get();
    auto signature = Base64Decode(signatureBase64);
    // An empty signature is refused here too, with the same message.
    if (!signature || signature->empty()) {
        Set(why, "the signature is not Base64");
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, MdFree> md(EVP_MD_CTX_new());
    if (!md || EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha1(), nullptr, key) <= 0) {
        Set(why, "verification could not start");
        return false;
    }
    int rc = EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                              reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // Only 1 means a match; 0 is a mismatch and a negative value an error, so testing for non-zero
    // would accept errors.
    if (rc != 1) {
        Set(why, "the signature does not match the purchase data");
        return false;
    }
    return true;
}

}  // namespace Quillmoor::Platform::MarketSigning
