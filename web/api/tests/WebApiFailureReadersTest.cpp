/*
 * Covers two outcomes of account calls that must hold when the service refuses: a failed sign-in
 * sends its error code as a message, and a logout drops the session token whatever the reply says.
 * The first test parses documents by hand and passes the root to the failure function, while the
 * second completes whole logout requests.
 */
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiFailureReaders.h"
#include "web/api/WebApiXmlNode.h"
#include "web/api/WebApiXmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct cCodeCatcher final : Zo::Messaging::IHandler
{
    std::vector<int32_t> mCodes;
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        // Slot 0 is read only after both the id and the message kind fit. Other messages are
        // accepted and ignored.
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        if (id == kMsgWebSignInFailed && basic != nullptr) {
            mCodes.push_back(basic->GetInt32(0));
        }
        return true;
    }
};

TEST(WebApiFailureReaders, SignInFailureSendsTheCodeAtOnce)
{
    Zo::Messaging::MessageServer server;
    ASSERT_TRUE(server.Init());
    Zo::Messaging::MessageServer* old = Zo::Messaging::SetMessageServer(&server);
    cCodeCatcher catcher;
    server.AddHandler(&catcher, kMsgWebSignInFailed);
    for (const char* document : {"<response><stat>fail</stat><code>102</code></response>",
                                 "<response><stat>fail</stat></response>"}) {
        auto* reader = new cWebApiXmlReader();
        reader->AddRef();
        // The reader is filled like a stream. The document is complete only after Close, so Root
        // is taken after it.
        reader->Open();
        reader->Write(document, static_cast<uint32_t>(std::char_traits<char>::length(document)));
        reader->Close();
        // Nothing in this test pumps the server, so the catcher sees the code only if it is
        // delivered directly.
        SignInFailed(reader->Root());
        reader->Release();
    }
    // A reply without a code element still sends a message, with code 0.
    EXPECT_EQ(catcher.mCodes, (std::vector<int32_t>{102, 0}));
    Zo::Messaging::SetMessageServer(old);
    server.Shutdown();
}

TEST(WebApiFailureReaders, LogoutClearsTheTokenOnOkAndOnFailure)
{
    ClearWebAddresses();
    ASSERT_TRUE(SetWebHost(kWebApiHost, "host"));
    ASSERT_TRUE(AddWebPageURL(kWebApiGamePath, kWebApiHost, "/game/api?version=1"));
    for (const std::string body : {"<response><stat>ok</stat></response>", "<response><stat>no</stat></response>", ""}) {
        // Set again for each body, since the pass before has cleared it.
        SetWebApiSessionToken("tok");
        auto* call = new cApiLogoutRequest();
        call->AddRef();
        HTTPRequest* request = nullptr;
        ASSERT_TRUE(call->CreateRequest(&request));
        EXPECT_EQ(request->GetURLText(), "https://host/game/api?version=1&token=tok&method=api.account.logout");
        request->GetResponseStream()->Write(body.data(), static_cast<uint32_t>(body.size()));
        // There is no response object here, so the token has to go without any status to look at.
        // The empty body shows the same for a reply that cannot be parsed.
        call->OnComplete(0, request, nullptr);
        EXPECT_TRUE(GetWebApiSessionToken().empty()) << body;
        request->Release();
        call->Release();
    }
    ClearWebAddresses();
}

} // namespace
