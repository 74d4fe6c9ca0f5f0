// The web API client against real TLS peers on the loopback: the document test server and
// openssl s_server, both with a certificate of the test authority, which is the only
// authority the client trusts here.
#include "AxlNetwork/Axlssl/source/AppSSLServices.h"
#include "AxlNetwork/tests/support/AxlDocTestServer.h"
#include "AxlNetwork/tests/support/AxlTestPeerProcess.h"
#include "AxlNetwork/tests/support/AxlTlsTestPki.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/shell/patch/IPatchServices.h"
#include "sharing/client/SeedvaultClient.h"
#include "src/tests/support/NamedOnlinePlatform.h"
#include "web/AccountReply.h"
#include "web/IWebServices.h"
#include "web/api/BootstrapConfig.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiCatalogue.h"
#include "web/api/WebServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct cCatcher final : Zo::Messaging::IHandler
{
    std::vector<uint32_t> mIds;
    std::string mToken;
    uint64_t mAccountId = 0;
    bool mBootstrapValid = false;
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        mIds.push_back(id);
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        if (id == kMsgLauncherInfo) {
            if (auto* info = dynamic_cast<cLauncherInfoMessage*>(message)) {
                mBootstrapValid = info->mSuccess && info->mReply && info->mReply->mValid;
            }
        } else if (id == kMessageAccountDataReceived && basic != nullptr) {
            mToken = static_cast<const cAccountReply*>(basic->GetPointer(0))->mToken;
        } else if (id == kMessagePlayerAccountReceived && basic != nullptr) {
            mAccountId = static_cast<const cAccountRecord*>(basic->GetPointer(1))->mId;
        }
        return true;
    }
};

std::string Respond(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

class WebApiTlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const AxlTest::tTlsPki& pki = AxlTest::TlsPki();
        ASSERT_TRUE(pki.mReady) << pki.mError;
        bool loaded = false;
        InitAppSSLManager(nullptr, pki.Pem("ca").c_str(), &loaded);
        ASSERT_TRUE(loaded);
        ClearWebAddresses();
        ClearWebApiSessionToken();
        SetAppPropertyList(mApp.get());
        ASSERT_TRUE(mServer.Init());
        mOldServer = Zo::Messaging::SetMessageServer(&mServer);
        for (uint32_t id : {kMsgLauncherInfo, kMessageAccountDataReceived, kMessagePlayerAccountReceived}) {
            mServer.AddHandler(&mCatcher, id);
        }
        nOrvelNet::RegisterOnlinePlatform(&mPlatform);
        ASSERT_TRUE(mClient.Init());
        SetSeedvaultClient(static_cast<ISeedvaultClient*>(&mClient));
    }
    void TearDown() override
    {
        mServices.Stop();
        SetSeedvaultClient(nullptr);
        mClient.Shutdown();
        nOrvelNet::RegisterOnlinePlatform(nullptr);
        Zo::Messaging::SetMessageServer(mOldServer);
        mServer.Shutdown();
        SetAppPropertyList(nullptr);
        ClearWebAddresses();
        ClearWebApiSessionToken();
        ShutdownAppSSLManager();
    }

    // The web API host is the loopback peer.
    void UseHost(uint16_t port)
    {
        const std::string host = "localhost:" + std::to_string(port);
        mApp->SetProperty(kWebApiHost, ZoVariant().SetString8(&host));
        ASSERT_TRUE(mServices.Start());
    }

    // Ticks the client (as the App's frame does) until the message arrived; a guard against a
    // hang, not a measured time.
    bool TickUntil(uint32_t id)
    {
        for (int i = 0; i < 3000; ++i) {
            for (uint32_t seen : mCatcher.mIds) {
                if (seen == id) {
                    return true;
                }
            }
            mClient.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    KernelTest::Held<cDirectPropertyList> mApp{8u};
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mOldServer = nullptr;
    cCatcher mCatcher;
    nOrvelNet::cNamedPlatform mPlatform;
    cSeedvaultClient mClient;
    cWebServices mServices;
};

TEST_F(WebApiTlsTest, StartUpBootstrapThenSignInAndAnAccountCallAgainstTheDocumentServer)
{
    const AxlTest::tTlsPki& pki = AxlTest::TlsPki();
    AxlTest::cDocTestServer server;
    const uint16_t port = server.Start(pki.Pem("good"), pki.Key());
    ASSERT_NE(port, 0);
    AxlTest::tDocRoute bootstrap;
    bootstrap.mResponse = Respond(kDeclaration + "<response><stat>ok</stat><configs><config><varda_env>tls-test</varda_env>"
                                                 "</config></configs><settings/></response>");
    server.Route("/bootstrap/api?version=1&method=api.config.getConfigs&build=5.2.0.44&include_patches=true"
                 "&include_settings=true",
                 bootstrap);
    AxlTest::tDocRoute auth;
    auth.mResponse = Respond(kDeclaration + "<response><stat>ok</stat><token>tok-1</token>"
                                            "<account><id>77</id></account></response>");
    server.Route("/game/api?version=1", auth);
    AxlTest::tDocRoute account;
    account.mResponse = Respond(kDeclaration + "<response><stat>ok</stat><account><id>12</id></account></response>");
    server.Route("/game/api?version=1&token=tok-1&method=api.account.getAccount&id=12", account);
    UseHost(port);

    ASSERT_TRUE(mServices.QueueBootstrap());
    ASSERT_TRUE(TickUntil(kMsgLauncherInfo));
    EXPECT_TRUE(mCatcher.mBootstrapValid);
    std::string env;
    EXPECT_TRUE(cPropertyList::GetString8(mApp.get(), BootstrapPropertyId("VardaEnvironment"), env));
    EXPECT_EQ(env, "tls-test");

    // Each sign-in goes out on a fresh TLS connection, whose session tickets must not be
    // taken for an early answer while the form is being sent.
    for (int i = 0; i < 3; ++i) {
        mCatcher.mIds.clear();
        mCatcher.mToken.clear();
        ASSERT_TRUE(WebApi::SignIn("alpha", "beta", 77));
        ASSERT_TRUE(TickUntil(kMessageAccountDataReceived)) << i;
        EXPECT_EQ(mCatcher.mToken, "tok-1");
    }
    ASSERT_TRUE(WebApi::GetAccount(12));
    ASSERT_TRUE(TickUntil(kMessagePlayerAccountReceived));
    EXPECT_EQ(mCatcher.mAccountId, 12u);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[1].mMethod, "POST");
    // The form starts with the method; the sign-in key travels in the form only, over TLS.
    EXPECT_NE(requests[1].mBody.find("name=\"method\"\r\n\r\napi.account.auth\r\n"), std::string::npos);
    EXPECT_LT(requests[1].mBody.find("name=\"method\""), requests[1].mBody.find("name=\"id\""));
    EXPECT_NE(requests[1].mBody.find("beta::alpha"), std::string::npos);
    EXPECT_EQ(requests[1].mBody.find("token"), std::string::npos);
    EXPECT_EQ(requests[4].mPath, "/game/api?version=1&token=tok-1&method=api.account.getAccount&id=12");
}

TEST_F(WebApiTlsTest, PeerWithAnotherHostsCertificateGetsNothing)
{
    const AxlTest::tTlsPki& pki = AxlTest::TlsPki();
    AxlTest::cDocTestServer server;
    const uint16_t port = server.Start(pki.Pem("other"), pki.Key());
    ASSERT_NE(port, 0);
    UseHost(port);
    ASSERT_TRUE(mServices.QueueBootstrap());
    // The call fails: the launcher information goes out still holding its defaults.
    ASSERT_TRUE(TickUntil(kMsgLauncherInfo));
    EXPECT_FALSE(mCatcher.mBootstrapValid);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WebApiTlsTest, OpensslServerServingAReplyFileAnswersACall)
{
    const AxlTest::tTlsPki& pki = AxlTest::TlsPki();
    // s_server -WWW serves the file named by the request target, query included.
    const std::filesystem::path folder = std::filesystem::path(pki.mFolder) / "www";
    std::filesystem::create_directories(folder / "game");
    {
        std::ofstream reply(folder / "game" / "api?version=1&method=api.account.getAccount&id=12", std::ios::binary);
        reply << kDeclaration << "<response><stat>ok</stat><account><id>12</id></account></response>";
    }
    const uint16_t port = AxlTest::FreeLoopbackPort();
    AxlTest::cPeerProcess peer;
    ASSERT_TRUE(peer.Start({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                            pki.Pem("good"), "-key", pki.Key(), "-WWW", "-quiet"},
                           folder.string(), port));
    UseHost(port);
    ASSERT_TRUE(WebApi::GetAccount(12));
    ASSERT_TRUE(TickUntil(kMessagePlayerAccountReceived));
    EXPECT_EQ(mCatcher.mAccountId, 12u);
}

} // namespace
