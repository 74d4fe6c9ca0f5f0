#pragma once
// Keys and certificates for the network library's tests, made once per test process with
// the openssl command in a private temporary folder (removed when the process ends):
//   ca1       RSA 1024, exponent 3, self-signed with SHA-1, two organisational units
//   ca2       RSA 2048, exponent 65537, self-signed with MD5
//   inter     an intermediate authority signed by ca1
// and leaves (RSA 1024, exponent 65537):
//   local     CN=127.0.0.1 by ca1 (SHA-1)     localMd5  CN=127.0.0.1 by ca2 (MD5)
//   wildcard  CN=*.keld.test by ca1           other     CN=other.keld.test by ca1
//   expired   CN=127.0.0.1 by ca1, expired    san       CN=nomatch.keld.test with DNS names
//                                                       alpha.keld.test and 127.0.0.1
//   underInter CN=127.0.0.1 by inter          self      CN=127.0.0.1 self-signed

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct KeldCertAuthority;

namespace KeldTest {

using Bytes = std::vector<uint8_t>;

struct tRsaKey
{
    Bytes mModulus;  // big-endian, no leading zero
    Bytes mExponent; // public
    Bytes mPrivate;  // private exponent
};

struct tPki
{
    bool mReady = false;
    std::string mError;
    std::string mFolder;
    tRsaKey mCa1, mCa2, mInter, mLeaf;
    Bytes mCa1Der, mCa2Der, mInterDer;
    Bytes mLocal, mLocalMd5, mWildcard, mOther, mExpired, mSan, mUnderInter, mSelf;
};

// The process's PKI, made on first use; mReady false (with mError) when openssl failed.
const tPki& Pki();

// An authority record with the subject and key of a DER certificate.
bool AuthorityFromCertificate(const Bytes& der, KeldCertAuthority& authority);

// Runs openssl with the arguments in folder; true when it exits with 0.
bool RunOpenssl(const std::string& folder, const std::vector<std::string>& arguments);

// Removes folder and everything in it when the process that called this ends (a forked
// child's exit leaves it alone).
void RemoveFolderAtExit(const std::string& folder);

// DER building for hand-made certificates: one element, and parts joined.
Bytes Tlv(uint8_t tag, const Bytes& content);
Bytes Cat(std::initializer_list<Bytes> parts);
// A certificate signed "with SHA-1 and RSA" by "issuer" for "subject", with the RSA key
// (modulus as given, exponent 65537) and the signature bytes as given.
Bytes CraftedCertificate(const Bytes& modulus, const Bytes& signature);

// The raw RSA operation with the private exponent.
Bytes RsaPrivate(const tRsaKey& key, const Bytes& block);

} // namespace KeldTest
