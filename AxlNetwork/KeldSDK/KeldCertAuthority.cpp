#include "AxlNetwork/KeldSDK/KeldCertAuthority.h"

#include "AxlNetwork/KeldSDK/KeldText.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr int kBuiltIn = 4;
constexpr int kMaxTest = 4;

struct tSubject
{
    const char* mCountry;
    const char* mOrganisation;
    const char* mUnit;
    const char* mCommonName;
};

constexpr tSubject kSubjects[kBuiltIn] = {
    {"US", "Vantrel, Inc.", "Selvane", "SNG3 Certificate Authority"},
    {"US", "RSA Data Security, Inc.", "Secure Server Certification Authority", ""},
    {"US", "Equifax", "Equifax Secure Certificate Authority", ""},
    {"US", "VeriSign, Inc.", "VeriSign Trust Network, Terms of use at https://www.verisign.com/rpa (c)05",
     "VeriSign Class 3 Secure Server CA"},
};

std::mutex gGuard;
KeldCertAuthority gList[kBuiltIn + kMaxTest];
int gCount = 0;

void Fill(int index)
{
    KeldCertAuthority& a = gList[index];
    std::memset(&a, 0, sizeof a);
    KeldStrCopy(a.mSubject.mCountry, kSubjects[index].mCountry, sizeof a.mSubject.mCountry);
    KeldStrCopy(a.mSubject.mOrganisation, kSubjects[index].mOrganisation, sizeof a.mSubject.mOrganisation);
    KeldStrCopy(a.mSubject.mUnit, kSubjects[index].mUnit, sizeof a.mSubject.mUnit);
    KeldStrCopy(a.mSubject.mCommonName, kSubjects[index].mCommonName, sizeof a.mSubject.mCommonName);
}

void EnsureBuiltIn()
{
    if (gCount > 0)
        return;
    for (int i = 0; i < kBuiltIn; ++i)
        Fill(i);
    gCount = kBuiltIn;
}

} // namespace

int KeldCertAuthorityCount()
{
    std::lock_guard<std::mutex> guard(gGuard);
    EnsureBuiltIn();
    return gCount;
}

const KeldCertAuthority* KeldCertAuthorityAt(int index)
{
    std::lock_guard<std::mutex> guard(gGuard);
    EnsureBuiltIn();
    return index >= 0 && index < gCount ? &gList[index] : nullptr;
}

int KeldCertAuthorityLoad(const void* der, int length)
{
    static KeldCert certificate; // large; start-up runs once on one thread
    std::lock_guard<std::mutex> guard(gGuard);
    EnsureBuiltIn();
    const int result = KeldCertParse(&certificate, der, length);
    if (result != 0)
        return result;
    if (certificate.mKeyAlgorithm != kKeldOidRsaEncryption || certificate.mModulusLength == 0)
        return -40;
    KeldCertAuthority& a = gList[0];
    a.mSubject = certificate.mSubject;
    std::memcpy(a.mModulus, certificate.mModulus, sizeof a.mModulus);
    a.mModulusLength = certificate.mModulusLength;
    std::memcpy(a.mExponent, certificate.mExponent, sizeof a.mExponent);
    a.mExponentLength = certificate.mExponentLength;
    return 0;
}

int KeldCertAuthorityLoadFile(const char* path)
{
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return -41;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() < (1u << 20))
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || bytes.empty())
        return -41;
    return KeldCertAuthorityLoad(bytes.data(), int(bytes.size()));
}

void KeldCertAuthorityReset()
{
    std::lock_guard<std::mutex> guard(gGuard);
    gCount = 0;
    EnsureBuiltIn();
}

int KeldCertAuthorityAddForTest(const KeldCertAuthority* authority)
{
    std::lock_guard<std::mutex> guard(gGuard);
    EnsureBuiltIn();
    if (!authority || gCount >= kBuiltIn + kMaxTest)
        return -1;
    gList[gCount] = *authority;
    return gCount++;
}
