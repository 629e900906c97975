/*
 * Builds X.509 certificates with P-256 keys in memory through OpenSSL and hands them back as PEM
 * text. Each one takes the same path: NewCertificate fills in the basic fields, AddExtension adds
 * what the role needs, and Finish names the issuer, signs and converts. Extensions have to be in
 * place before Finish, because the signature covers them. An issued certificate first has its
 * authority parsed back from PEM by Load. TempPemFile puts such text on disk for code that wants a
 * path.
 */
#include "support/test_certificate.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace Quillmoor::Testing {

namespace {

// Takes over the BIO. The data pointer leads into the BIO's own memory, so the copy must be made
// before the free.
std::string ToPem(BIO* bio) {
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string s(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return s;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("could not make a certificate extension");
    // X509_add_ext appends (-1) a copy, so the extension made here is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Signs `cert` with `issuerKey`, the issuer's name taken from `issuer` (or the certificate itself).
TestCertificate Finish(X509* cert, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
    X509_set_issuer_name(cert, X509_get_subject_name(issuer ? issuer : cert));
    // Signing comes after the issuer name is set, since a later change to any signed field would
    // break the signature.
    X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
    BIO* c = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(c, cert);
    BIO* k = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    return TestCertificate{ToPem(c), ToPem(k)};
}

X509* NewCertificate(EVP_PKEY* key, const std::string& commonName, long serial) {
    X509* cert = X509_new();
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from a minute ago, so a slightly slow clock still accepts it, until an hour from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

// Frees both handles, also when Load throws after reading just one: the OpenSSL free functions
// accept null.
struct Loaded {
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
    ~Loaded() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

Loaded Load(const TestCertificate& pem) {
    Loaded out;
    BIO* c = BIO_new_mem_buf(pem.certPem.data(), static_cast<int>(pem.certPem.size()));
    out.cert = PEM_read_bio_X509(c, nullptr, nullptr, nullptr);
    BIO_free(c);
    BIO* k = BIO_new_mem_buf(pem.keyPem.data(), static_cast<int>(pem.keyPem.size()));
    out.key = PEM_read_bio_PrivateKey(k, nullptr, nullptr, nullptr);
    BIO_free(k);
    if (!out.cert || !out.key) throw std::runtime_error("could not read the authority's certificate");
    return out;
}

// Starts above the serial 1 of the self-signed certificates; issued ones get 100, 101 and so on,
// so one authority never repeats a serial within a run.
std::atomic<long> g_serial{100};

}  // namespace

TestCertificate MakeCertificate(const std::string& dnsName) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = NewCertificate(key, dnsName, 1);
    AddExtension(cert, cert, NID_subject_alt_name, ("DNS:" + dnsName).c_str());
    AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    TestCertificate out = Finish(cert, key, nullptr, nullptr);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

TestCertificate MakeCertificateAuthority(const std::string& commonName) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = NewCertificate(key, commonName, 1);
    AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    TestCertificate out = Finish(cert, key, nullptr, nullptr);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

TestCertificate IssueCertificate(const TestCertificate& authority, const std::string& dnsName) {
    Loaded ca = Load(authority);
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = NewCertificate(key, dnsName, g_serial++);
    AddExtension(cert, ca.cert, NID_subject_alt_name, ("DNS:" + dnsName).c_str());
    // A leaf: it cannot sign further certificates, and the next extension limits it to TLS
    // servers.
    AddExtension(cert, ca.cert, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, ca.cert, NID_ext_key_usage, "serverAuth");
    TestCertificate out = Finish(cert, key, ca.cert, ca.key);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

// The process id keeps parallel test programs apart and the counter keeps files within one program
// apart, as in quill_test_4321_0.pem.
TempPemFile::TempPemFile(const std::string& text) {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("quill_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".pem");
    std::ofstream(path_) << text;
}

TempPemFile::~TempPemFile() {
    std::error_code ec;
    // The error_code form does not throw for a file that is already gone, which matters in a
    // destructor.
    std::filesystem::remove(path_, ec);
}

}  // namespace Quillmoor::Testing
