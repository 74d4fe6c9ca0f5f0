/*
 * Builds a set of RSA keys and certificates by running the openssl command, and offers helpers
 * that write DER by hand and apply a raw private key. Pki() triggers Build once; Build makes the
 * key files, signs certificates with them, then loads the DER forms and private keys into memory.
 * All steps share one temporary folder and find each other's results by file name, so a key must
 * exist before its certificate and an issuer before what it signs.
 */
#include "AxlNetwork/tests/support/KeldTestPki.h"

#include "AxlNetwork/KeldSDK/KeldCert.h"
#include "AxlNetwork/KeldSDK/KeldCertAuthority.h"
#include "AxlNetwork/KeldSDK/KeldDer.h"
#include "AxlNetwork/KeldSDK/KeldRsa.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

extern char** environ;

namespace KeldTest {

namespace {

// A file that cannot be opened gives an empty vector, the same result as an empty file.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

// A DER INTEGER is signed, so a positive number with its top bit set carries a leading zero byte.
// 00 C1 22 becomes C1 22; one byte is kept, so zero stays 00.
Bytes Strip(const KeldDerElement& integer)
{
    const uint8_t* p = integer.mContent;
    uint32_t n = integer.mLength;
    while (n > 1 && *p == 0) {
        ++p;
        --n;
    }
    return Bytes(p, p + n);
}

// Rewrites the key in the traditional RSA form, a SEQUENCE of version, modulus, public exponent
// and private exponent; the values after these are not read. Without -traditional, newer openssl
// commands may write a wrapper with another element in second place, and the INTEGER expected
// there would be missing.
bool ReadPrivateKey(const std::string& folder, const std::string& name, tRsaKey& key)
{
    if (!RunOpenssl(folder, {"rsa", "-in", name + ".key", "-outform", "DER", "-traditional", "-out", name + ".rsa"}))
        return false;
    const Bytes der = ReadFile(folder + "/" + name + ".rsa");
    cKeldDerReader top(der.data(), der.data() + der.size());
    KeldDerElement sequence, version, n, e, d;
    if (!top.Expect(0x30, sequence))
        return false;
    cKeldDerReader inner(sequence);
    if (!inner.Expect(0x02, version) || !inner.Expect(0x02, n) || !inner.Expect(0x02, e) || !inner.Expect(0x02, d))
        return false;
    key.mModulus = Strip(n);
    key.mExponent = Strip(e);
    key.mPrivate = Strip(d);
    return true;
}

bool MakeKey(const std::string& folder, const std::string& name, int bits, int exponent)
{
    return RunOpenssl(folder, {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:" + std::to_string(bits),
                               "-pkeyopt", "rsa_keygen_pubexp:" + std::to_string(exponent), "-out", name + ".key"});
}

// Needs name.key from MakeKey. The digest becomes an option of its own: "sha1" is passed as
// "-sha1".
bool MakeRoot(const std::string& folder, const std::string& name, const std::string& digest, const std::string& subject)
{
    return RunOpenssl(folder, {"req", "-x509", "-new", "-key", name + ".key", "-" + digest, "-days", "3650", "-subj",
                               subject, "-out", name + ".pem"});
}

// A certificate for the leaf key (or the named key), signed by issuer.
bool MakeSigned(const std::string& folder, const std::string& name, const std::string& key, const std::string& issuer,
                const std::string& digest, const std::string& subject, const std::string& days, int serial,
                const std::string& extensions = "")
{
    // The request carries the subject and public key; the x509 command below replaces its
    // signature with the issuer's.
    if (!RunOpenssl(folder, {"req", "-new", "-key", key + ".key", "-subj", subject, "-out", name + ".csr"}))
        return false;
    std::vector<std::string> arguments = {"x509", "-req", "-in", name + ".csr", "-CA", issuer + ".pem", "-CAkey",
                                          issuer + ".key", "-set_serial", std::to_string(serial), "-days", days,
                                          "-" + digest, "-out", name + ".pem"};
    // The x509 command takes extensions from a file, so the text is written beside the certificate
    // first.
    if (!extensions.empty()) {
        if (!WriteFile(folder + "/" + name + ".ext", extensions))
            return false;
        arguments.push_back("-extfile");
        arguments.push_back(name + ".ext");
    }
    return RunOpenssl(folder, arguments);
}

// Also fails when the converted file reads back empty, so a true result means der holds bytes.
bool ToDer(const std::string& folder, const std::string& name, Bytes& der)
{
    if (!RunOpenssl(folder, {"x509", "-in", name + ".pem", "-outform", "DER", "-out", name + ".der"}))
        return false;
    der = ReadFile(folder + "/" + name + ".der");
    return !der.empty();
}

void Build(tPki& pki)
{
    pki.mFolder = Zo::Test::MakeTemporaryFolder("keldpki.");
    if (pki.mFolder.empty()) {
        pki.mError = "cannot make a temporary folder";
        return;
    }
    // Registered before the first key is made, so a build that stops halfway is removed as well.
    RemoveFolderAtExit(pki.mFolder);
    const std::string& f = pki.mFolder;
    const std::string ca1Subject = "/C=US/ST=Test State/L=Test Town/O=Keld Test/OU=Unit A/OU=Unit B/CN=Keld Test CA 1";
    // The && chain stops at the first failure and runs strictly left to right, which keeps issuers
    // ahead of the certificates they sign. The leaves share the one key "leaf", so mLeaf fits each
    // of them, while "inter" is signed over its own key. "expired" gets -1 days, which puts its
    // end before the moment of signing.
    const bool ok =
        MakeKey(f, "ca1", 1024, 3) && MakeRoot(f, "ca1", "sha1", ca1Subject) && MakeKey(f, "ca2", 2048, 65537) &&
        MakeRoot(f, "ca2", "md5", "/C=US/O=Keld Test/CN=Keld Test CA 2") && MakeKey(f, "inter", 1024, 65537) &&
        MakeSigned(f, "inter", "inter", "ca1", "sha1", "/C=US/O=Keld Test/CN=Keld Test Intermediate", "3650", 10,
                   "basicConstraints=critical,CA:TRUE\n") &&
        MakeKey(f, "leaf", 1024, 65537) &&
        MakeSigned(f, "local", "leaf", "ca1", "sha1", "/O=Keld Test/CN=127.0.0.1", "3650", 11) &&
        MakeSigned(f, "localMd5", "leaf", "ca2", "md5", "/O=Keld Test/CN=127.0.0.1", "3650", 12) &&
        MakeSigned(f, "wildcard", "leaf", "ca1", "sha1", "/CN=*.keld.test", "3650", 13) &&
        MakeSigned(f, "other", "leaf", "ca1", "sha1", "/CN=other.keld.test", "3650", 14) &&
        MakeSigned(f, "expired", "leaf", "ca1", "sha1", "/CN=127.0.0.1", "-1", 15) &&
        MakeSigned(f, "san", "leaf", "ca1", "sha1", "/CN=nomatch.keld.test", "3650", 16,
                   "subjectAltName=DNS:alpha.keld.test,DNS:127.0.0.1\n") &&
        MakeSigned(f, "underInter", "leaf", "inter", "sha1", "/CN=127.0.0.1", "3650", 17) &&
        RunOpenssl(f, {"req", "-x509", "-new", "-key", "leaf.key", "-sha1", "-days", "3650", "-subj", "/CN=127.0.0.1",
                       "-out", "self.pem"}) &&
        ToDer(f, "ca1", pki.mCa1Der) && ToDer(f, "ca2", pki.mCa2Der) && ToDer(f, "inter", pki.mInterDer) &&
        ToDer(f, "local", pki.mLocal) && ToDer(f, "localMd5", pki.mLocalMd5) && ToDer(f, "wildcard", pki.mWildcard) &&
        ToDer(f, "other", pki.mOther) && ToDer(f, "expired", pki.mExpired) && ToDer(f, "san", pki.mSan) &&
        ToDer(f, "underInter", pki.mUnderInter) && ToDer(f, "self", pki.mSelf) &&
        ReadPrivateKey(f, "ca1", pki.mCa1) && ReadPrivateKey(f, "ca2", pki.mCa2) &&
        ReadPrivateKey(f, "inter", pki.mInter) && ReadPrivateKey(f, "leaf", pki.mLeaf);
    if (!ok) {
        pki.mError = "the openssl command failed in " + f;
        return;
    }
    pki.mReady = true;
}

} // namespace

bool RunOpenssl(const std::string& folder, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {"openssl"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of all, which must not change until the spawn is done.
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the directory of the child alone; the relative file names resolve in folder while
    // the test process stays where it is.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // With empty input a prompt from openssl meets end of file instead of waiting for someone to
    // type.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // Returns an error number directly and searches PATH for the command.
    const int spawned = posix_spawnp(&child, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    // A child ended by a signal counts as failed, like one with a non-zero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RemoveFolderAtExit(const std::string& folder)
{
    struct tFolders
    {
        std::mutex mLock;
        std::vector<std::pair<std::string, pid_t>> mList;
        ~tFolders()
        {
            // A forked child inherits this list and destroys its own copy on a normal exit;
            // comparing process ids keeps it from deleting folders the parent still uses.
            for (const auto& [path, owner] : mList)
                if (owner == getpid()) {
                    // The error code overload reports failures without throwing, since an
                    // exception leaving a destructor would end the process.
                    std::error_code error;
                    std::filesystem::remove_all(path, error);
                }
        }
    };
    static tFolders folders;
    std::lock_guard<std::mutex> lock(folders.mLock);
    folders.mList.emplace_back(folder, getpid());
}

// The static is initialised once even when several threads call at the same time. A failed build
// is kept too and not tried again, so callers check mReady.
const tPki& Pki()
{
    static const std::unique_ptr<tPki> pki = [] {
        auto made = std::make_unique<tPki>();
        Build(*made);
        return made;
    }();
    return *pki;
}

// On failure authority is left untouched. A certificate that parses but yields no modulus is
// refused, as the record would have no key to check signatures with.
bool AuthorityFromCertificate(const Bytes& der, KeldCertAuthority& authority)
{
    auto certificate = std::make_unique<KeldCert>();
    if (KeldCertParse(certificate.get(), der.data(), int(der.size())) != 0 || certificate->mModulusLength == 0)
        return false;
    std::memset(&authority, 0, sizeof authority);
    authority.mSubject = certificate->mSubject;
    std::memcpy(authority.mModulus, certificate->mModulus, sizeof authority.mModulus);
    authority.mModulusLength = certificate->mModulusLength;
    std::memcpy(authority.mExponent, certificate->mExponent, sizeof authority.mExponent);
    authority.mExponentLength = certificate->mExponentLength;
    return true;
}

// Picks the shortest DER length form: one byte below 128, 81 and one byte up to 255, otherwise 82
// and two bytes. A content of 300 bytes (0x012C) gets 82 01 2C. The content must stay below 65536
// bytes.
Bytes Tlv(uint8_t tag, const Bytes& content)
{
    const size_t n = content.size();
    Bytes out;
    out.reserve(n + 4);
    out.push_back(tag);
    if (n < 0x80) {
        out.push_back(uint8_t(n));
    } else if (n < 0x100) {
        out.insert(out.end(), {0x81, uint8_t(n)});
    } else {
        out.insert(out.end(), {0x82, uint8_t(n >> 8), uint8_t(n)});
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

namespace {

// A name of one attribute, wrapped as SEQUENCE, SET and SEQUENCE the way X.509 nests it.
Bytes Name(const std::string& commonName)
{
    return Tlv(0x30, Tlv(0x31, Tlv(0x30, Cat({Tlv(0x06, {0x55, 0x04, 0x03}),
                                               Tlv(0x13, Bytes(commonName.begin(), commonName.end()))}))));
}

} // namespace

// Nothing is computed or checked here, so a test can pass any signature. The modulus goes in
// unchanged: one with its top bit set needs a leading zero byte from the caller to read as
// positive.
Bytes CraftedCertificate(const Bytes& modulus, const Bytes& signature)
{
    const Bytes sha1Rsa = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x05};
    const Bytes rsa = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};
    const Bytes algorithm = Tlv(0x30, Cat({Tlv(0x06, sha1Rsa), Tlv(0x05, {})}));
    const Bytes key = Tlv(0x30, Cat({Tlv(0x02, modulus), Tlv(0x02, {0x01, 0x00, 0x01})}));
    // The zero byte in front of the key is the BIT STRING's count of unused bits; the signature
    // below has one too.
    const Bytes keyInfo =
        Tlv(0x30, Cat({Tlv(0x30, Cat({Tlv(0x06, rsa), Tlv(0x05, {})})), Tlv(0x03, Cat({{0x00}, key}))}));
    const std::string time = "250101000000Z";
    const Bytes when(time.begin(), time.end());
    // Start and end are the same instant, so the validity period has no length.
    const Bytes validity = Tlv(0x30, Cat({Tlv(0x17, when), Tlv(0x17, when)}));
    // The order of the fields is fixed by X.509. The tagged first element holds 2, which stands
    // for version 3, and the algorithm is repeated outside the signed part.
    const Bytes tbs = Tlv(0x30, Cat({Tlv(0xA0, Tlv(0x02, {0x02})), Tlv(0x02, {0x05}), algorithm, Name("issuer"),
                                     validity, Name("subject"), keyInfo}));
    return Tlv(0x30, Cat({tbs, algorithm, Tlv(0x03, Cat({{0x00}, signature}))}));
}

// Applies no padding; block must already be formatted. The result is as long as the modulus, 128
// bytes for a 1024-bit key.
Bytes RsaPrivate(const tRsaKey& key, const Bytes& block)
{
    auto work = std::make_unique<KeldRsa>();
    KeldRsaInit(work.get(), key.mModulus.data(), int(key.mModulus.size()), key.mPrivate.data(),
                int(key.mPrivate.size()));
    KeldRsaSetInput(work.get(), block.data(), int(block.size()));
    KeldRsaCompute(work.get());
    return Bytes(work->mBlock, work->mBlock + key.mModulus.size());
}

} // namespace KeldTest
