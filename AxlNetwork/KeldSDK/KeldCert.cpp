#include "AxlNetwork/KeldSDK/KeldCert.h"

#include "AxlNetwork/KeldSDK/KeldCertAuthority.h"
#include "AxlNetwork/KeldSDK/KeldDer.h"
#include "AxlNetwork/KeldSDK/KeldMd2.h"
#include "AxlNetwork/KeldSDK/KeldMd5.h"
#include "AxlNetwork/KeldSDK/KeldRsa.h"
#include "AxlNetwork/KeldSDK/KeldSha1.h"
#include "AxlNetwork/KeldSDK/KeldText.h"

#include <cstring>

namespace {

enum : uint8_t
{
    kTagInteger = 0x02,
    kTagBitString = 0x03,
    kTagOctetString = 0x04,
    kTagOid = 0x06,
    kTagUtf8String = 0x0C,
    kTagPrintableString = 0x13,
    kTagT61String = 0x14,
    kTagUtcTime = 0x17,
    kTagGeneralizedTime = 0x18,
    kTagSequence = 0x30,
    kTagSet = 0x31,
    kTagDnsName = 0x82,
    kTagExtensions = 0xA3,
};

struct tOid
{
    int32_t mNumber;
    uint8_t mLength;
    uint8_t mBytes[9];
};

// DER contents of the known object identifiers.
constexpr tOid kOids[] = {
    {kKeldOidCountry, 3, {0x55, 0x04, 0x06}},
    {kKeldOidState, 3, {0x55, 0x04, 0x08}},
    {kKeldOidLocality, 3, {0x55, 0x04, 0x07}},
    {kKeldOidOrganisation, 3, {0x55, 0x04, 0x0A}},
    {kKeldOidUnit, 3, {0x55, 0x04, 0x0B}},
    {kKeldOidCommonName, 3, {0x55, 0x04, 0x03}},
    {kKeldOidSubjectAltName, 3, {0x55, 0x1D, 0x11}},
    {kKeldOidRsaEncryption, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01}},
    {kKeldOidMd2WithRsa, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x02}},
    {kKeldOidMd5WithRsa, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x04}},
    {kKeldOidSha1WithRsa, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x05}},
};

int32_t OidNumber(const KeldDerElement& oid)
{
    for (const auto& known : kOids)
        if (oid.mLength == known.mLength && std::memcmp(oid.mContent, known.mBytes, known.mLength) == 0)
            return known.mNumber;
    return 0;
}

// Copies DER text into a terminated field, cut to its size.
void StoreText(char* field, int size, const KeldDerElement& value)
{
    const int length = value.mLength < uint32_t(size - 1) ? int(value.mLength) : size - 1;
    std::memcpy(field, value.mContent, size_t(length));
    field[length] = 0;
}

void AppendText(char* field, int size, const char* separator, const KeldDerElement& value)
{
    if (field[0])
        KeldStrCat(field, separator, size);
    const int used = int(std::strlen(field));
    if (used >= size - 1)
        return;
    const int length = value.mLength < uint32_t(size - 1 - used) ? int(value.mLength) : size - 1 - used;
    std::memcpy(field + used, value.mContent, size_t(length));
    field[used + length] = 0;
}

// Walks a name: SET and SEQUENCE elements are entered, an OBJECT IDENTIFIER selects the
// attribute and a text value is stored in it. False when an element is malformed.
bool ReadName(cKeldDerReader reader, KeldCertName& name, int32_t& selected, int depth)
{
    if (depth > 8)
        return false;
    KeldDerElement element;
    while (!reader.AtEnd()) {
        if (!reader.Next(element))
            return false;
        switch (element.mTag) {
        case kTagSet:
        case kTagSequence:
            if (!ReadName(cKeldDerReader(element), name, selected, depth + 1))
                return false;
            break;
        case kTagOid:
            selected = OidNumber(element);
            break;
        case kTagUtf8String:
        case kTagPrintableString:
        case kTagT61String:
            switch (selected) {
            case kKeldOidCountry: StoreText(name.mCountry, sizeof name.mCountry, element); break;
            case kKeldOidState: StoreText(name.mState, sizeof name.mState, element); break;
            case kKeldOidLocality: StoreText(name.mLocality, sizeof name.mLocality, element); break;
            case kKeldOidOrganisation: StoreText(name.mOrganisation, sizeof name.mOrganisation, element); break;
            case kKeldOidUnit: AppendText(name.mUnit, sizeof name.mUnit, ", ", element); break;
            case kKeldOidCommonName: StoreText(name.mCommonName, sizeof name.mCommonName, element); break;
            default: break;
            }
            selected = 0;
            break;
        default:
            break;
        }
    }
    return true;
}

// Walks the extensions; the OCTET STRING after the subject-alternative-name identifier is
// entered and its dNSName values are collected.
bool ReadExtensions(cKeldDerReader reader, KeldCert& certificate, bool& altName, int depth)
{
    if (depth > 8)
        return false;
    KeldDerElement element;
    while (!reader.AtEnd()) {
        if (!reader.Next(element))
            return false;
        if (element.mTag == kTagSequence || element.mTag == kTagSet) {
            if (!ReadExtensions(cKeldDerReader(element), certificate, altName, depth + 1))
                return false;
        } else if (element.mTag == kTagOid) {
            altName = OidNumber(element) == kKeldOidSubjectAltName;
        } else if (element.mTag == kTagOctetString && altName) {
            altName = false;
            cKeldDerReader inner(element);
            KeldDerElement names;
            if (!inner.Expect(kTagSequence, names))
                return false;
            cKeldDerReader list(names);
            KeldDerElement entry;
            while (!list.AtEnd()) {
                if (!list.Next(entry))
                    return false;
                if (entry.mTag == kTagDnsName)
                    AppendText(certificate.mDnsNames, sizeof certificate.mDnsNames, ",", entry);
            }
        }
    }
    return true;
}

// An INTEGER's value without one leading zero byte.
void StripLeadingZero(KeldDerElement& integer)
{
    if (integer.mLength > 0 && integer.mContent[0] == 0) {
        ++integer.mContent;
        --integer.mLength;
    }
}

int ReadAlgorithm(cKeldDerReader& reader, int sequenceCode, int oidCode, int32_t& number)
{
    KeldDerElement sequence, oid;
    if (!reader.Expect(kTagSequence, sequence))
        return sequenceCode;
    cKeldDerReader inner(sequence);
    if (!inner.Expect(kTagOid, oid))
        return oidCode;
    number = OidNumber(oid);
    return 0;
}

int ParseRsaKey(KeldCert& certificate, const uint8_t* bits, uint32_t length)
{
    cKeldDerReader reader(bits, bits + length);
    KeldDerElement key, modulus, exponent;
    if (!reader.Expect(kTagSequence, key))
        return -22;
    cKeldDerReader inner(key);
    if (!inner.Expect(kTagInteger, modulus) || modulus.mLength < 4)
        return -23;
    StripLeadingZero(modulus);
    if (modulus.mLength > sizeof certificate.mModulus)
        return -24;
    if (!inner.Expect(kTagInteger, exponent) || exponent.mLength == 0)
        return -25;
    StripLeadingZero(exponent);
    if (exponent.mLength > sizeof certificate.mExponent)
        return -26;
    std::memcpy(certificate.mModulus, modulus.mContent, modulus.mLength);
    certificate.mModulusLength = int32_t(modulus.mLength);
    std::memcpy(certificate.mExponent, exponent.mContent, exponent.mLength);
    certificate.mExponentLength = int32_t(exponent.mLength);
    return 0;
}

int ParseInto(KeldCert& certificate, const uint8_t* der, int length)
{
    cKeldDerReader top(der, der + length);
    KeldDerElement whole, tbs, element;
    if (!top.Expect(kTagSequence, whole))
        return -1;
    cKeldDerReader outer(whole);
    if (!outer.Expect(kTagSequence, tbs))
        return -2;
    cKeldDerReader reader(tbs);
    if (reader.PeekTag() != kTagInteger && !reader.Next(element))
        return -3;
    if (!reader.Expect(kTagInteger, element) || element.mLength > sizeof certificate.mSerial)
        return -4;
    std::memcpy(certificate.mSerial, element.mContent, element.mLength);
    certificate.mSerialLength = int32_t(element.mLength);
    int32_t number = 0;
    if (const int result = ReadAlgorithm(reader, -5, -6, number))
        return result;
    if (number == 0)
        return -7;
    certificate.mSignatureAlgorithm = number;
    int32_t selected = 0;
    if (!reader.Expect(kTagSequence, element) || !ReadName(cKeldDerReader(element), certificate.mIssuer, selected, 0))
        return -8;
    if (!reader.Expect(kTagSequence, element))
        return -9;
    {
        cKeldDerReader validity(element);
        KeldDerElement time;
        const int tag = validity.PeekTag();
        if ((tag != kTagUtcTime && tag != kTagGeneralizedTime) || !validity.Next(time))
            return -10;
        StoreText(certificate.mNotBefore, sizeof certificate.mNotBefore, time);
        const int tag2 = validity.PeekTag();
        if ((tag2 != kTagUtcTime && tag2 != kTagGeneralizedTime) || !validity.Next(time))
            return -11;
        StoreText(certificate.mNotAfter, sizeof certificate.mNotAfter, time);
    }
    selected = 0;
    if (!reader.Expect(kTagSequence, element) || !ReadName(cKeldDerReader(element), certificate.mSubject, selected, 0))
        return -12;
    if (!reader.Expect(kTagSequence, element))
        return -13;
    KeldDerElement keyBits;
    {
        cKeldDerReader key(element);
        if (const int result = ReadAlgorithm(key, -14, -15, number))
            return result;
        certificate.mKeyAlgorithm = number;
        if (!key.Expect(kTagBitString, keyBits) || keyBits.mLength < 2)
            return -16;
    }
    // Optional unique identifiers may come before the extensions.
    while (!reader.AtEnd() && reader.PeekTag() != kTagExtensions)
        if (!reader.Next(element))
            return -17;
    if (reader.PeekTag() == kTagExtensions) {
        bool altName = false;
        if (!reader.Next(element) || !ReadExtensions(cKeldDerReader(element), certificate, altName, 0))
            return -17;
    }
    if (const int result = ReadAlgorithm(outer, -18, -19, number))
        return result;
    certificate.mSignatureAlgorithm = number;
    if (!outer.Expect(kTagBitString, element) || element.mLength < 2)
        return -20;
    if (element.mLength - 1 > sizeof certificate.mSignature)
        return -21;
    std::memcpy(certificate.mSignature, element.mContent + 1, element.mLength - 1);
    certificate.mSignatureLength = int32_t(element.mLength - 1);
    if (certificate.mKeyAlgorithm == kKeldOidRsaEncryption)
        if (const int result = ParseRsaKey(certificate, keyBits.mContent + 1, keyBits.mLength - 1))
            return result;
    const int tbsLength = int(tbs.End() - tbs.mStart);
    switch (certificate.mSignatureAlgorithm) {
    case kKeldOidMd2WithRsa: {
        KeldMd2 md2;
        KeldMd2Init(&md2);
        KeldMd2Update(&md2, tbs.mStart, tbsLength);
        KeldMd2Final(&md2, certificate.mDigest, 16);
        certificate.mDigestLength = 16;
        break;
    }
    case kKeldOidMd5WithRsa: {
        KeldMd5 md5;
        KeldMd5Init(&md5);
        KeldMd5Update(&md5, tbs.mStart, tbsLength);
        KeldMd5Final(&md5, certificate.mDigest, 16);
        certificate.mDigestLength = 16;
        break;
    }
    case kKeldOidSha1WithRsa: {
        KeldSha1 sha1;
        KeldSha1Init(&sha1);
        KeldSha1Update(&sha1, tbs.mStart, tbsLength);
        KeldSha1Final(&sha1, certificate.mDigest, 20);
        certificate.mDigestLength = 20;
        break;
    }
    default:
        certificate.mDigestLength = 0;
        break;
    }
    return 0;
}

// DigestInfo prefixes of PKCS #1: SEQUENCE { AlgorithmIdentifier, OCTET STRING digest }.
constexpr uint8_t kMd2Info[] = {0x30, 0x20, 0x30, 0x0C, 0x06, 0x08, 0x2A, 0x86, 0x48,
                                0x86, 0xF7, 0x0D, 0x02, 0x02, 0x05, 0x00, 0x04, 0x10};
constexpr uint8_t kMd5Info[] = {0x30, 0x20, 0x30, 0x0C, 0x06, 0x08, 0x2A, 0x86, 0x48,
                                0x86, 0xF7, 0x0D, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10};
constexpr uint8_t kSha1Info[] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E,
                                 0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14};

bool SameName(const KeldCertName& a, const KeldCertName& b)
{
    return std::strcmp(a.mCountry, b.mCountry) == 0 && std::strcmp(a.mState, b.mState) == 0 &&
           std::strcmp(a.mLocality, b.mLocality) == 0 && std::strcmp(a.mOrganisation, b.mOrganisation) == 0 &&
           std::strcmp(a.mUnit, b.mUnit) == 0 && std::strcmp(a.mCommonName, b.mCommonName) == 0;
}

int Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool Match(const char* host, const char* pattern)
{
    for (;;) {
        if (*pattern == '*') {
            ++pattern;
            // One or more host characters other than '.'.
            if (!*host || *host == '.')
                return false;
            for (const char* h = host + 1;; ++h) {
                if (Match(h, pattern))
                    return true;
                if (!*h || *h == '.')
                    return false;
            }
        }
        if (!*pattern || !*host)
            return !*pattern && !*host;
        if (Fold(static_cast<unsigned char>(*host)) != Fold(static_cast<unsigned char>(*pattern)))
            return false;
        ++host;
        ++pattern;
    }
}

} // namespace

int KeldCertParse(KeldCert* certificate, const void* der, int length)
{
    std::memset(certificate, 0, sizeof *certificate);
    if (!der || length <= 0)
        return -1;
    const int result = ParseInto(*certificate, static_cast<const uint8_t*>(der), length);
    if (result != 0)
        certificate->mDigestLength = 0;
    return result;
}

int KeldCertCheckSignature(const KeldCert* certificate, const uint8_t* modulus, int modulusLength,
                           const uint8_t* exponent, int exponentLength)
{
    const uint8_t* info;
    int infoLength;
    switch (certificate->mSignatureAlgorithm) {
    case kKeldOidMd2WithRsa: info = kMd2Info; infoLength = sizeof kMd2Info; break;
    case kKeldOidMd5WithRsa: info = kMd5Info; infoLength = sizeof kMd5Info; break;
    case kKeldOidSha1WithRsa: info = kSha1Info; infoLength = sizeof kSha1Info; break;
    default: return -1;
    }
    const int digestLength = certificate->mDigestLength;
    if (digestLength != (info == kSha1Info ? 20 : 16))
        return -1;
    if (!modulus || modulusLength <= 0 || modulusLength > kKeldRsaMaxBytes || exponentLength <= 0)
        return -1;
    const int padding = modulusLength - 3 - infoLength - digestLength;
    if (padding < 8 || certificate->mSignatureLength > modulusLength)
        return -1;
    // The whole expected block: 00 01 FF.. 00 DigestInfo digest.
    uint8_t expected[kKeldRsaMaxBytes];
    expected[0] = 0x00;
    expected[1] = 0x01;
    std::memset(expected + 2, 0xFF, size_t(padding));
    expected[2 + padding] = 0x00;
    std::memcpy(expected + 3 + padding, info, size_t(infoLength));
    std::memcpy(expected + 3 + padding + infoLength, certificate->mDigest, size_t(digestLength));

    static thread_local KeldRsa work;
    KeldRsaInit(&work, modulus, modulusLength, exponent, exponentLength);
    if (KeldRsaSetInput(&work, certificate->mSignature, certificate->mSignatureLength) != 0)
        return -1;
    KeldRsaCompute(&work);
    return std::memcmp(work.mBlock, expected, size_t(modulusLength)) == 0 ? 0 : -1;
}

int KeldCertVerify(const KeldCert* certificate, bool allowSelfSigned)
{
    if (allowSelfSigned && SameName(certificate->mIssuer, certificate->mSubject)) {
        if (certificate->mKeyAlgorithm != kKeldOidRsaEncryption || certificate->mModulusLength == 0)
            return -30;
        return KeldCertCheckSignature(certificate, certificate->mModulus, certificate->mModulusLength,
                                      certificate->mExponent, certificate->mExponentLength) == 0
                   ? 0
                   : -30;
    }
    const int count = KeldCertAuthorityCount();
    for (int i = 0; i < count; ++i) {
        const KeldCertAuthority* authority = KeldCertAuthorityAt(i);
        if (!authority || authority->mModulusLength == 0)
            continue;
        if (!SameName(authority->mSubject, certificate->mIssuer))
            continue;
        if (authority->mModulusLength != certificate->mSignatureLength)
            continue;
        if (KeldCertCheckSignature(certificate, authority->mModulus, authority->mModulusLength, authority->mExponent,
                                   authority->mExponentLength) == 0)
            return 0;
    }
    return -28;
}

int KeldCertHostMatch(const char* host, const char* pattern)
{
    if (!host || !pattern)
        return 1;
    return Match(host, pattern) ? 0 : 1;
}

int KeldCertNameInList(const char* list, const char* host)
{
    if (!list || !host)
        return 1;
    const size_t hostLength = std::strlen(host);
    for (const char* entry = list;;) {
        const char* comma = std::strchr(entry, ',');
        const size_t length = comma ? size_t(comma - entry) : std::strlen(entry);
        if (length == hostLength && KeldStrNCaseCmp(entry, host, int(length)) == 0)
            return 0;
        if (!comma)
            return 1;
        entry = comma + 1;
    }
}
