// Fuzz target of the certificate reader and verifier: any bytes are parsed without reading
// outside the input, and whatever parses can be matched and verified (self-signed allowed,
// so the certificate's own key runs through the signature check).
#include "AxlNetwork/KeldSDK/KeldCert.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto certificate = std::make_unique<KeldCert>();
    const int result = KeldCertParse(certificate.get(), data, int(size > 1 << 20 ? 1 << 20 : size));
    Check(result <= 0 && result >= -26);
    Check(Terminated(certificate->mSubject.mUnit, sizeof certificate->mSubject.mUnit));
    Check(Terminated(certificate->mDnsNames, sizeof certificate->mDnsNames));
    if (result != 0)
        return 0;
    Check(certificate->mModulusLength <= 512 && certificate->mExponentLength <= 16);
    Check(certificate->mSignatureLength <= 512);
    KeldCertHostMatch("127.0.0.1", certificate->mSubject.mCommonName);
    KeldCertHostMatch(certificate->mSubject.mCommonName, certificate->mIssuer.mCommonName);
    KeldCertNameInList(certificate->mDnsNames, "127.0.0.1");
    const int verdict = KeldCertVerify(certificate.get(), true);
    Check(verdict == 0 || verdict == -28 || verdict == -30);
    Check(KeldCertVerify(certificate.get(), false) == -28); // the built-in authorities have no keys here
    return 0;
}
