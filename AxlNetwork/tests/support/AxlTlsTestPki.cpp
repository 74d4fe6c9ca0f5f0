/*
 * Makes a set of test certificates by running the openssl command in a temporary folder, and hands
 * out one shared, read-only description of them. The first TlsPki call runs Build, which makes the
 * keys, then the authority's certificate, then the leaves through Sign. A failing step leaves
 * mReady false and mError set, so a test checks mReady before it uses the paths.
 */
#include "AxlNetwork/tests/support/AxlTlsTestPki.h"

#include "AxlNetwork/tests/support/KeldTestPki.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <fstream>
#include <sstream>
#include <stdlib.h>

namespace AxlTest {

namespace {

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

// Works in two steps: a signing request made with leaf.key carries the subject, then x509 signs
// that request as the authority. leaf.key, ca.key and ca.pem must already be in the folder.
bool Sign(const std::string& folder, const std::string& name, const std::string& subject, const std::string& days,
          int serial, const std::string& extensions)
{
    using KeldTest::RunOpenssl;
    if (!RunOpenssl(folder, {"req", "-new", "-key", "leaf.key", "-subj", subject, "-out", name + ".csr"}))
        return false;
    std::vector<std::string> arguments = {"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey",
                                          "ca.key", "-set_serial", std::to_string(serial), "-days", days,
                                          "-sha256", "-out", name + ".pem"};
    // The alternative names go to x509 in an extension file, as the request does not carry them.
    // Empty text skips the file and gives a certificate without subjectAltName, as cnOnly and
    // noNames need.
    if (!extensions.empty())
    {
        if (!WriteText(folder + "/" + name + ".ext", extensions))
            return false;
        arguments.push_back("-extfile");
        arguments.push_back(name + ".ext");
    }
    return RunOpenssl(folder, arguments);
}

void Build(tTlsPki& pki)
{
    using KeldTest::RunOpenssl;
    pki.mFolder = Zo::Test::MakeTemporaryFolder("axltlspki.");
    if (pki.mFolder.empty())
    {
        pki.mError = "cannot make a temporary folder";
        return;
    }
    // Registered before openssl first runs, so the folder of a failed build is removed too.
    KeldTest::RemoveFolderAtExit(pki.mFolder);
    const std::string& f = pki.mFolder;
    const std::vector<std::string> ecKey = {"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"};
    auto key = [&](const std::string& name) {
        std::vector<std::string> arguments = ecKey;
        arguments.push_back("-out");
        arguments.push_back(name + ".key");
        return RunOpenssl(f, arguments);
    };
    // The order matters: both keys come first, then ca.pem, then the leaves that need all three.
    // The first failure skips the rest. For expired, -1 days puts the end of validity one day
    // before now. The self certificate is signed with leaf.key, so Key() fits it as well.
    const bool ok =
        key("ca") && key("leaf") &&
        RunOpenssl(f, {"req", "-x509", "-new", "-key", "ca.key", "-sha256", "-days", "3650", "-subj",
                       "/O=Quillmoor Test/CN=Quillmoor Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                       "-addext", "keyUsage=critical,keyCertSign,cRLSign", "-out", "ca.pem"}) &&
        Sign(f, "good", "/CN=localhost", "3650", 2, "subjectAltName=DNS:localhost,IP:127.0.0.1\n") &&
        Sign(f, "other", "/CN=other.test", "3650", 3, "subjectAltName=DNS:other.test\n") &&
        Sign(f, "second", "/CN=second.test", "3650", 4, "subjectAltName=DNS:second.test\n") &&
        Sign(f, "wildcard", "/CN=wild", "3650", 5, "subjectAltName=DNS:*.wild.test\n") &&
        Sign(f, "cnOnly", "/CN=cnonly.test", "3650", 6, "") &&
        Sign(f, "sanOnly", "/CN=cn.test", "3650", 7, "subjectAltName=DNS:san.test\n") &&
        Sign(f, "noNames", "/O=Quillmoor Test", "3650", 8, "") &&
        Sign(f, "expired", "/CN=localhost", "-1", 9, "subjectAltName=DNS:localhost,IP:127.0.0.1\n") &&
        RunOpenssl(f, {"req", "-x509", "-new", "-key", "leaf.key", "-sha256", "-days", "3650", "-subj",
                       "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-out", "self.pem"});
    if (!ok)
    {
        pki.mError = "the openssl command failed in " + f;
        return;
    }
    pki.mReady = true;
}

} // namespace

// A file that cannot be opened gives an empty string, not an error.
std::string tTlsPki::Text(const std::string& name) const
{
    std::ifstream in(Pem(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const tTlsPki& TlsPki()
{
    // The static is initialised once, and threads that call at the same time wait for it. A failed
    // build is kept as well: later calls return the same error without trying again.
    static const tTlsPki pki = [] {
        tTlsPki made;
        Build(made);
        return made;
    }();
    return pki;
}

} // namespace AxlTest
