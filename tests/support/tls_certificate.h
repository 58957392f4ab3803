#pragma once
// A self-signed certificate for 127.0.0.1, made with openssl in a temporary folder for one test, removed
// with the object. A test trusts it by naming certFile() as the certificates to trust; a second one made
// the same way is a certificate that test does not trust.
#include <string>

namespace nimbrel::test {

class TlsCertificate {
public:
    TlsCertificate();
    ~TlsCertificate();
    TlsCertificate(const TlsCertificate&) = delete;
    TlsCertificate& operator=(const TlsCertificate&) = delete;

    const std::string& certFile() const { return cert_; }
    const std::string& keyFile() const { return key_; }

private:
    std::string dir_, cert_, key_;
};

}  // namespace nimbrel::test
