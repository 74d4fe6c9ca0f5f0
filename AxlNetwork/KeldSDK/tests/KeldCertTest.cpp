/*
 * Checks certificate parsing, trust decisions and host-name matching, using certificates from the
 * shared test PKI and hand-built DER. The fixture holds one KeldCert that each Parse call refills;
 * tests then read its fields or pass it to KeldCertVerify, whose answer also depends on a
 * process-wide authority list. A test therefore parses first, sets up the list it needs and
 * verifies last, and the fixture resets the list on both sides of every test. Failures are
 * compared by exact code, so reordering or renumbering checks in the parser or the verifier shows
 * up here.
 */
#include "AxlNetwork/KeldSDK/KeldCert.h"
#include "AxlNetwork/KeldSDK/KeldCertAuthority.h"
#include "AxlNetwork/KeldSDK/KeldSha1.h"

#include "AxlNetwork/tests/support/KeldTestPki.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <cstring>
#include <algorithm>
#include <memory>
#include <string>

namespace {

using KeldTest::Bytes;
using KeldTest::Pki;

using KeldTest::Cat;
using KeldTest::Tlv;

// Modulus and signature go in as given, which lets the size tests use lengths that no real key
// has, such as a 3-byte modulus or an empty signature.
Bytes Crafted(const Bytes& modulus, const Bytes& signature) { return KeldTest::CraftedCertificate(modulus, signature); }

// A test may parse several certificates in turn into the same record, or patch a parsed field such
// as the signature and verify again without parsing.
class KeldCertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with mCert
        // still null.
        if (!Pki().mReady)
            GTEST_FAIL() << Pki().mError;
        // The list outlives the fixture: an authority left behind by another test could turn an
        // expected -28 into 0.
        KeldCertAuthorityReset();
        mCert = std::make_unique<KeldCert>();
    }
    void TearDown() override { KeldCertAuthorityReset(); }

    // Returns the parser's code, 0 on success and negative on refusal, and leaves the result in
    // mCert for the caller to inspect.
    int Parse(const Bytes& der) { return KeldCertParse(mCert.get(), der.data(), int(der.size())); }

    std::unique_ptr<KeldCert> mCert;
};

TEST_F(KeldCertTest, ParsesNamesKeyAndDigestOfARealCertificate)
{
    ASSERT_EQ(Parse(Pki().mLocal), 0);
    EXPECT_STREQ(mCert->mSubject.mCommonName, "127.0.0.1");
    EXPECT_STREQ(mCert->mSubject.mOrganisation, "Keld Test");
    EXPECT_STREQ(mCert->mIssuer.mCountry, "US");
    EXPECT_STREQ(mCert->mIssuer.mState, "Test State");
    EXPECT_STREQ(mCert->mIssuer.mLocality, "Test Town");
    EXPECT_STREQ(mCert->mIssuer.mUnit, "Unit A, Unit B"); // several units joined
    EXPECT_STREQ(mCert->mIssuer.mCommonName, "Keld Test CA 1");
    EXPECT_EQ(mCert->mSerialLength, 1);
    EXPECT_EQ(mCert->mSerial[0], 11);
    EXPECT_EQ(mCert->mSignatureAlgorithm, kKeldOidSha1WithRsa);
    EXPECT_EQ(mCert->mKeyAlgorithm, kKeldOidRsaEncryption);
    // The signature is as long as the issuer's modulus, not the leaf's: 128 bytes is a 1024-bit
    // authority key. The MD5 certificate further down comes from a 2048-bit key and so has 256.
    EXPECT_EQ(mCert->mSignatureLength, 128);
    // Asserted rather than expected, because the comparison that follows reads the modulus bytes.
    ASSERT_EQ(mCert->mModulusLength, int(Pki().mLeaf.mModulus.size()));
    EXPECT_EQ(std::memcmp(mCert->mModulus, Pki().mLeaf.mModulus.data(), 128), 0);
    ASSERT_EQ(mCert->mExponentLength, 3);
    // The usual public exponent 65537 is 0x010001, stored with the highest byte first.
    EXPECT_EQ(Bytes(mCert->mExponent, mCert->mExponent + 3), Bytes({1, 0, 1}));
    EXPECT_EQ(std::strlen(mCert->mNotBefore), 13u); // UTCTime text as it stands

    // The digest covers the to-be-signed part as libcrypto encodes it.
    const uint8_t* p = Pki().mLocal.data();
    // d2i_X509 moves the pointer it is given past the parsed data, so it works on the local p.
    X509* x509 = d2i_X509(nullptr, &p, long(Pki().mLocal.size()));
    ASSERT_NE(x509, nullptr);
    uint8_t* tbs = nullptr;
    // With tbs null, libcrypto allocates the output itself, which is why OPENSSL_free releases it
    // below.
    const int tbsLength = i2d_re_X509_tbs(x509, &tbs);
    uint8_t digest[20];
    SHA1(tbs, size_t(tbsLength), digest);
    OPENSSL_free(tbs);
    X509_free(x509);
    ASSERT_EQ(mCert->mDigestLength, 20);
    EXPECT_EQ(std::memcmp(mCert->mDigest, digest, 20), 0);

    // Parsed into the same record, so the digest length has to change from 20 to 16 and nothing of
    // the SHA-1 result may linger.
    ASSERT_EQ(Parse(Pki().mLocalMd5), 0);
    EXPECT_EQ(mCert->mSignatureAlgorithm, kKeldOidMd5WithRsa);
    EXPECT_EQ(mCert->mDigestLength, 16);
    EXPECT_EQ(mCert->mSignatureLength, 256);
}

// Takes the same few certificates through a changing authority list, so each expectation depends
// on the loads and parses before it.
TEST_F(KeldCertTest, TrustFollowsTheAuthorityList)
{
    EXPECT_EQ(KeldCertAuthorityCount(), 4);
    EXPECT_STREQ(KeldCertAuthorityAt(0)->mSubject.mCommonName, "SNG3 Certificate Authority");
    EXPECT_EQ(KeldCertAuthorityAt(0)->mModulusLength, 0); // no key until the deployment supplies one
    EXPECT_STREQ(KeldCertAuthorityAt(3)->mSubject.mCommonName, "VeriSign Class 3 Secure Server CA");
    ASSERT_EQ(Parse(Pki().mLocal), 0);
    // The certificate is intact, but its issuer is not in the list yet; after the load below, the
    // same record verifies.
    EXPECT_EQ(KeldCertVerify(mCert.get(), false), -28);

    // Authority 1 from the deployment certificate.
    const std::string path = Pki().mFolder + "/ca1.der";
    ASSERT_EQ(KeldCertAuthorityLoadFile(path.c_str()), 0);
    // A file that cannot be loaded reports -41 and must leave the entry loaded just before in
    // place, as the next check shows.
    EXPECT_EQ(KeldCertAuthorityLoadFile((Pki().mFolder + "/missing.der").c_str()), -41);
    EXPECT_STREQ(KeldCertAuthorityAt(0)->mSubject.mCommonName, "Keld Test CA 1");
    EXPECT_EQ(KeldCertVerify(mCert.get(), false), 0);
    ASSERT_EQ(Parse(Pki().mExpired), 0);
    EXPECT_EQ(KeldCertVerify(mCert.get(), false), 0); // validity plays no part
    ASSERT_EQ(Parse(Pki().mUnderInter), 0);
    EXPECT_EQ(KeldCertVerify(mCert.get(), false), -28); // intermediates are not followed
    // This certificate stays in mCert: it fails here because its issuer is unlisted and passes
    // below, without another parse, once that authority is added.
    ASSERT_EQ(Parse(Pki().mLocalMd5), 0);
    EXPECT_EQ(KeldCertVerify(mCert.get(), false), -28);

    // A test authority with the 2048-bit key verifies MD5 signatures.
    KeldCertAuthority ca2;
    ASSERT_TRUE(KeldTest::AuthorityFromCertificate(Pki().mCa2Der, ca2));
    // Entries 0 to 3 are taken after a reset, so the added one gets index 4.
    EXPECT_EQ(KeldCertAuthorityAddForTest(&ca2), 4);
    EXPECT_EQ(KeldCertVerify(mCert.get(), false), 0);

    // The organisational units are compared in their joined form.
    KeldCertAuthorityReset();
    KeldCertAuthority oneUnit;
    ASSERT_TRUE(KeldTest::AuthorityFromCertificate(Pki().mCa1Der, oneUnit));
    // Key and remaining names still fit the certificate, whose issuer units read "Unit A, Unit B".
    // Only this shortened text differs, so the -28 below comes from the name comparison.
    std::strcpy(oneUnit.mSubject.mUnit, "Unit A");
    KeldCertAuthorityAddForTest(&oneUnit);
    ASSERT_EQ(Parse(Pki().mLocal), 0);
    EXPECT_EQ(KeldCertVerify(mCert.get(), false), -28);
}

TEST_F(KeldCertTest, SelfSignedOnlyWhenAllowedAndValid)
{
    ASSERT_EQ(Parse(Pki().mSelf), 0);
    EXPECT_EQ(KeldCertVerify(mCert.get(), true), 0);
    EXPECT_EQ(KeldCertVerify(mCert.get(), false), -28);
    // One flipped bit leaves the names alone, so the certificate still counts as self-signed and
    // fails on its signature with -30, not with the -28 of an unaccepted issuer.
    mCert->mSignature[40] ^= 1;
    EXPECT_EQ(KeldCertVerify(mCert.get(), true), -30);
}

// Blocks signed with the exponent-3 authority's private key: only the exact PKCS #1
// type-1 form is a signature.
TEST_F(KeldCertTest, MalformedSignatureBlocksAreRefused)
{
    // Parsed once for the whole test. The loop replaces only the signature, so names and digest
    // stay valid and the block's form alone decides each result.
    ASSERT_EQ(Parse(Pki().mLocal), 0);
    ASSERT_EQ(KeldCertAuthorityLoad(Pki().mCa1Der.data(), int(Pki().mCa1Der.size())), 0);
    // The bytes placed before the hash in a block: 15 for SHA-1 and 18 for MD5. The padding
    // lengths below are computed from these sizes.
    const Bytes sha1Info = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E, 0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14};
    const Bytes md5Info = {0x30, 0x20, 0x30, 0x0C, 0x06, 0x08, 0x2A, 0x86, 0x48,
                           0x86, 0xF7, 0x0D, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10};
    const Bytes digest(mCert->mDigest, mCert->mDigest + 20);
    // Lays out 00, type, ffs fill bytes, 00, info, hash and tail. The 3 in the reserve counts the
    // two leading bytes and the separator.
    auto block = [](uint8_t type, size_t ffs, uint8_t fill, const Bytes& info, const Bytes& hash, const Bytes& tail) {
        Bytes b;
        b.reserve(ffs + info.size() + hash.size() + tail.size() + 3);
        b.push_back(0x00);
        b.push_back(type);
        b.insert(b.end(), ffs, fill);
        b.push_back(0x00);
        b.insert(b.end(), info.begin(), info.end());
        b.insert(b.end(), hash.begin(), hash.end());
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // Padding that makes a SHA-1 block exactly 128 bytes: 128 - 3 - 15 - 20 = 90.
    const size_t full = 128 - 3 - sha1Info.size() - 20;
    struct tCase
    {
        const char* mName;
        Bytes mBlock;
        int mExpected;
    };
    Bytes badPadding = block(1, full, 0xFF, sha1Info, digest, {});
    // Padding occupies indices 2 to 91, so index 20 lies well inside it and everything else stays
    // well formed.
    badPadding[20] = 0xFE;
    Bytes wrongDigest = block(1, full, 0xFF, sha1Info, digest, {});
    wrongDigest.back() ^= 0x01;
    // Each bad block has one defect but keeps the full length. Short padding is 7 bytes plus a
    // tail of 83, the garbage case is 78 plus 12, and the MD5 case needs 91 because 3 + 91 + 18 +
    // 16 is 128 again.
    const tCase cases[] = {
        {"well formed", block(1, full, 0xFF, sha1Info, digest, {}), 0},
        {"short padding", block(1, 7, 0xFF, sha1Info, digest, Bytes(full - 7, 0x00)), -28},
        {"garbage after the digest", block(1, full - 12, 0xFF, sha1Info, digest, Bytes(12, 0x5A)), -28},
        {"a non-FF padding byte", badPadding, -28},
        {"another algorithm's DigestInfo", block(1, full + 1, 0xFF, md5Info, Bytes(digest.begin(), digest.begin() + 16), {}), -28},
        {"block type 2", block(2, full, 0xFF, sha1Info, digest, {}), -28},
        {"another digest", wrongDigest, -28},
    };
    for (const auto& c : cases) {
        // The block must be as long as the modulus; a miscounted case would otherwise be refused
        // for its size instead of the defect it is named after.
        ASSERT_EQ(c.mBlock.size(), 128u) << c.mName;
        // The raw private-key operation adds no padding, so the verifier's public-key operation
        // gets back exactly the bytes built above.
        const Bytes signature = KeldTest::RsaPrivate(Pki().mCa1, c.mBlock);
        std::memcpy(mCert->mSignature, signature.data(), 128);
        mCert->mSignatureLength = 128;
        EXPECT_EQ(KeldCertVerify(mCert.get(), false), c.mExpected) << c.mName;
    }
    // The signature restored below is the well-formed one that passed in the loop, which leaves
    // the missing digest as the only reason for refusal.
    mCert->mDigestLength = 0; // no digest never validates
    const Bytes good = KeldTest::RsaPrivate(Pki().mCa1, cases[0].mBlock);
    std::memcpy(mCert->mSignature, good.data(), 128);
    EXPECT_EQ(KeldCertVerify(mCert.get(), false), -28);
}

TEST_F(KeldCertTest, HostNamesFromTheCommonNameAndTheDnsList)
{
    ASSERT_EQ(Parse(Pki().mSan), 0);
    EXPECT_STREQ(mCert->mDnsNames, "alpha.keld.test,127.0.0.1");
    // 0 means found and 1 not found. Case is ignored, but an entry must match as a whole: below,
    // neither the front nor the back part of a name is enough.
    EXPECT_EQ(KeldCertNameInList(mCert->mDnsNames, "ALPHA.keld.test"), 0);
    EXPECT_EQ(KeldCertNameInList(mCert->mDnsNames, "127.0.0.1"), 0);
    EXPECT_EQ(KeldCertNameInList(mCert->mDnsNames, "alpha.keld"), 1); // only the beginning of a name
    EXPECT_EQ(KeldCertNameInList(mCert->mDnsNames, "keld.test"), 1);

    struct tCase
    {
        const char* mHost;
        const char* mPattern;
        int mExpected;
    };
    // The star stands for one or more characters within a single label: "web7" fits "web*" but
    // "web" does not, and "a.b" would cross a dot. The two address pairs check that a common
    // beginning is no match, whichever side is longer.
    const tCase cases[] = {
        {"a.keld.test", "*.keld.test", 0},    {"Game-1.KELD.test", "*.keld.test", 0},
        {"a.b.keld.test", "*.keld.test", 1},  {"keld.test", "*.keld.test", 1},
        {".keld.test", "*.keld.test", 1},     {"127.0.0.1", "127.0.0.1", 0},
        {"127.0.0.10", "127.0.0.1", 1},       {"127.0.0.1", "127.0.0.10", 1},
        {"web7.keld.test", "web*.keld.test", 0}, {"web.keld.test", "web*.keld.test", 1},
    };
    // Any nonzero result is folded to 1, since the test fixes only match or no match.
    for (const auto& c : cases)
        EXPECT_EQ(KeldCertHostMatch(c.mHost, c.mPattern) == 0 ? 0 : 1, c.mExpected) << c.mHost << " " << c.mPattern;
}

TEST_F(KeldCertTest, SizeLimitsOfModulusAndSignature)
{
    Bytes modulus512(512, 0xC3);
    Bytes modulus513(513, 0xC3);
    // DER puts a zero byte before a number whose top bit is set. The field is then 513 bytes long
    // but the modulus still 512, so the limit must apply after the zero is removed.
    Bytes modulusPadded = Cat({{0x00}, modulus512}); // a leading zero byte is removed
    const Bytes signature(64, 0x11);
    EXPECT_EQ(Parse(Crafted(modulus512, signature)), 0);
    EXPECT_EQ(mCert->mModulusLength, 512);
    EXPECT_STREQ(mCert->mSubject.mCommonName, "subject");
    EXPECT_EQ(Parse(Crafted(modulusPadded, signature)), 0);
    EXPECT_EQ(mCert->mModulusLength, 512);
    EXPECT_EQ(Parse(Crafted(modulus513, signature)), -24);
    // Too short and too long have separate codes: -23 and -24 for the modulus, -20 and -21 for the
    // signature.
    EXPECT_EQ(Parse(Crafted(Bytes(3, 0xC3), signature)), -23);
    EXPECT_EQ(Parse(Crafted(modulus512, Bytes(512, 0x22))), 0);
    EXPECT_EQ(Parse(Crafted(modulus512, Bytes(513, 0x22))), -21);
    EXPECT_EQ(Parse(Crafted(modulus512, Bytes())), -20);
}

TEST_F(KeldCertTest, DerLengthsAreBoundedByParentAndBuffer)
{
    const Bytes good = Crafted(Bytes(128, 0xC3), Bytes(128, 0x11));
    ASSERT_EQ(Parse(good), 0);
    // Every cut of the certificate is refused.
    for (size_t n = 0; n < good.size(); ++n) {
        // Copied to a vector of exactly n bytes, so a read past the cut leaves the allocation
        // instead of finding the rest of the certificate.
        const Bytes cut(good.begin(), good.begin() + long(n));
        EXPECT_NE(KeldCertParse(mCert.get(), cut.data(), int(cut.size())), 0) << n;
    }
    struct tCase
    {
        const char* mName;
        Bytes mDer;
        int mExpected;
    };
    // The inner element claims 127 bytes where 10 follow, while the outer length is right. Parsing
    // therefore gets one level further and fails with -2, not -1.
    const Bytes tbsOverrun = Tlv(0x30, Cat({{0x30, 0x7F}, Bytes(10, 0)})); // inner length beyond its parent
    // The third case claims 0x7FFFFFFF bytes, the largest int, so a bounds check that adds the
    // length to an offset would overflow.
    const tCase cases[] = {
        {"indefinite length", {0x30, 0x80, 0x00, 0x00}, -1},
        {"five length bytes", {0x30, 0x85, 0x00, 0x00, 0x00, 0x00, 0x02, 0x30, 0x00}, -1},
        {"length beyond the buffer", {0x30, 0x84, 0x7F, 0xFF, 0xFF, 0xFF, 0x30}, -1},
        {"inner element beyond its parent", tbsOverrun, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.mDer), c.mExpected) << c.mName;
    // A name element that runs past the to-be-signed part.
    Bytes badName = good;
    const Bytes issuer = Tlv(0x30, Tlv(0x31, Tlv(0x30, Cat({Tlv(0x06, {0x55, 0x04, 0x03}),
                                                           Tlv(0x13, {'i', 's', 's', 'u', 'e', 'r'})}))));
    // The search needs a byte-for-byte copy of the issuer that the helper encodes; if that
    // changes, the assertion stops the test before it writes through the end iterator.
    auto at = std::search(badName.begin(), badName.end(), issuer.begin(), issuer.end());
    ASSERT_NE(at, badName.end());
    at[1] = 0x7E;
    EXPECT_EQ(Parse(badName), -8);
}

} // namespace
