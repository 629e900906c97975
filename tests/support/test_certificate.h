#pragma once
// Throwaway certificates for TLS tests: self-signed ones, or a certificate authority and
// certificates it issues for a host name; and a PEM file that is removed at the end.

#include <filesystem>
#include <string>

namespace Quillmoor::Testing {

struct TestCertificate {
    std::string certPem;
    std::string keyPem;
};

// A self-signed P-256 certificate for `dnsName` (it may act as its own authority).
TestCertificate MakeCertificate(const std::string& dnsName);
// A certificate authority that can sign certificates.
TestCertificate MakeCertificateAuthority(const std::string& commonName = "Glimmark test authority");
// A certificate for `dnsName` signed by `authority`.
TestCertificate IssueCertificate(const TestCertificate& authority, const std::string& dnsName);

class TempPemFile {
public:
    explicit TempPemFile(const std::string& text);
    ~TempPemFile();
    TempPemFile(const TempPemFile&) = delete;
    TempPemFile& operator=(const TempPemFile&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string String() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace Quillmoor::Testing
