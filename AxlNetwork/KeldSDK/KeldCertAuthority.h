#pragma once
// The certificate authorities the SSL client trusts, searched in list order. Authority 1
// is the online service's own: its subject and public key come from the deployment's DER
// certificate, read at start-up (KeldCertAuthorityLoadFile); until then it has its subject
// and no key. Authorities 2 to 4 carry their subjects and no key, so nothing verifies
// against them until their public keys are supplied.

#include "AxlNetwork/KeldSDK/KeldCert.h"

#include <cstdint>

struct KeldCertAuthority
{
    KeldCertName mSubject;
    uint8_t mModulus[512];
    int32_t mModulusLength; // 0: no key, nothing verifies
    uint8_t mExponent[16];
    int32_t mExponentLength;
};

// The deployment certificate of authority 1, in the data folder.
inline constexpr const char* kKeldAuthorityFileName = "KeldAuthority.der";

int KeldCertAuthorityCount();
// Authority index (0-based), or null.
const KeldCertAuthority* KeldCertAuthorityAt(int index);
// Authority 1 takes the subject and RSA key of the DER certificate: 0, or the parse code,
// or -40 when the certificate carries no RSA key.
int KeldCertAuthorityLoad(const void* der, int length);
// Reads the file at path and loads it as above; -41 when it cannot be read.
int KeldCertAuthorityLoadFile(const char* path);
// Restores the built-in list (authority 1 without key, no test authorities).
void KeldCertAuthorityReset();

// Test hook: appends an authority after the built-in ones (at most 4); its index or -1.
int KeldCertAuthorityAddForTest(const KeldCertAuthority* authority);
