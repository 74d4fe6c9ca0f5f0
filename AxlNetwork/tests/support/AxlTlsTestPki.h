#pragma once
// Certificates for the TLS tests, made once per test process with the openssl command in a
// private temporary folder, removed when the process ends. One test authority (EC P-256,
// SHA-256) signs:
//   good      CN=localhost, DNS:localhost and IP:127.0.0.1
//   other     CN=other.test, DNS:other.test (another host's certificate)
//   second    CN=second.test, DNS:second.test (chosen by SNI)
//   wildcard  CN=wild, DNS:*.wild.test          cnOnly   CN=cnonly.test, no DNS names
//   sanOnly   CN=cn.test, DNS:san.test         noNames  O=Quillmoor Test, no CN, no DNS names
//   expired   like good, expired a day ago
// and self is a self-signed CN=localhost with DNS:localhost. Every leaf uses the same key.

#include <string>

namespace AxlTest {

struct tTlsPki
{
    bool mReady = false;
    std::string mError;
    std::string mFolder;
    // Path of <name>.pem in the folder (ca, key, good, other, ...).
    std::string Pem(const std::string& name) const { return mFolder + "/" + name + ".pem"; }
    std::string Key() const { return mFolder + "/leaf.key"; }
    std::string Text(const std::string& name) const; // the PEM text
};

const tTlsPki& TlsPki();

} // namespace AxlTest
