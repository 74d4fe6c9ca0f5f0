#pragma once
// X.509 certificates as the SSL client needs them: the DER reader that extracts names,
// validity texts, the subject-alternative DNS names, the RSA key, the signature and the
// digest of the to-be-signed part; signature checks against an RSA key; host-name matching
// and verification against the built-in authorities (KeldCertAuthority.h).

#include <cstdint>

struct KeldCertName
{
    char mCountry[32];
    char mState[32];
    char mLocality[32];
    char mOrganisation[32];
    char mUnit[256]; // several units joined with ", "
    char mCommonName[64];
};

// Numbers of the object identifiers the reader knows (0 for any other).
enum : int32_t
{
    kKeldOidCountry = 1,
    kKeldOidState = 2,
    kKeldOidLocality = 3,
    kKeldOidOrganisation = 4,
    kKeldOidUnit = 5,
    kKeldOidCommonName = 6,
    kKeldOidSubjectAltName = 7,
    kKeldOidRsaEncryption = 8,
    kKeldOidMd2WithRsa = 9,
    kKeldOidMd5WithRsa = 10,
    kKeldOidSha1WithRsa = 11,
};

struct KeldCert
{
    KeldCertName mIssuer;
    KeldCertName mSubject;
    char mNotBefore[32];
    char mNotAfter[32];
    uint8_t mSerial[32];
    int32_t mSerialLength;
    char mDnsNames[512]; // joined with ","
    int32_t mSignatureAlgorithm;
    int32_t mKeyAlgorithm;
    uint8_t mSignature[512];
    int32_t mSignatureLength;
    uint8_t mModulus[512];
    int32_t mModulusLength;
    uint8_t mExponent[16];
    int32_t mExponentLength;
    uint8_t mDigest[20];
    int32_t mDigestLength; // 0 when the signature algorithm has no digest here
};

// Fills the record from DER bytes: 0, or a negative code naming the element that failed:
// -1 certificate, -2 to-be-signed part, -3 version, -4 serial, -5 to -7 signature
// algorithm, -8 issuer, -9 to -11 validity, -12 subject, -13 to -16 public key, -17
// extensions, -18 and -19 outer signature algorithm, -20 and -21 signature, -22 to -26
// RSA key (-24 modulus above 512 bytes, -26 exponent above 16 bytes).
int KeldCertParse(KeldCert* certificate, const void* der, int length);
// 0 when the signature is a PKCS #1 type-1 block, exactly 00 01, at least 8 bytes FF, 00,
// the DigestInfo of the certificate's digest algorithm and its digest, under the key.
int KeldCertCheckSignature(const KeldCert* certificate, const uint8_t* modulus, int modulusLength,
                           const uint8_t* exponent, int exponentLength);
// 0 trusted; -30 self-signed (allowed) with a bad signature; -28 no authority fits.
int KeldCertVerify(const KeldCert* certificate, bool allowSelfSigned);
// 0 when host matches pattern: A to Z folded, a '*' matching one or more host characters
// other than '.', both ending together.
int KeldCertHostMatch(const char* host, const char* pattern);
// 0 when host equals (ignoring the case of A to Z) one entry of the comma-separated list,
// 1 otherwise.
int KeldCertNameInList(const char* list, const char* host);
