/*
 * Checks the bootstrap call from the request address it builds to the message and property its
 * reply produces. The fixture installs its own message server, property list and web addresses in
 * global slots and withdraws them after each test. Run plays the HTTP client: it writes a reply
 * into the request's response stream and completes the call, so no network is involved.
 */
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/shell/patch/IPatchServices.h"
#include "web/IWebServices.h"
#include "web/api/ApiGetConfigsRequest.h"
#include "web/api/WebAddresses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Records what the call announces. The count goes up on the message id alone and the reply is kept
// only when the type matches too, so the tests check both. The shared pointer keeps the record
// alive after the message is gone.
struct cLauncherInfoCatcher final : Zo::Messaging::IHandler
{
    int mCount = 0;
    std::shared_ptr<const cBootstrapReply> mReply;
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        if (id == kMsgLauncherInfo) {
            ++mCount;
            if (auto* info = dynamic_cast<cLauncherInfoMessage*>(message)) {
                mReply = info->mReply;
            }
        }
        return true;
    }
};

class ApiGetConfigsRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearWebAddresses();
        SetAppPropertyList(mApp.get());
        ASSERT_TRUE(mServer.Init());
        mOldServer = Zo::Messaging::SetMessageServer(&mServer);
        mServer.AddHandler(&mCatcher, kMsgLauncherInfo);
        ASSERT_TRUE(SetWebHost(kWebApiHost, "boot.example"));
        ASSERT_TRUE(AddWebPageURL(kWebApiBootstrapPath, kWebApiHost, "/bootstrap/api?version=1"));
    }
    void TearDown() override
    {
        // The previous server goes back first, so the global never refers to one that is shut
        // down. The property list is likewise withdrawn before its owner, mApp, is destroyed.
        Zo::Messaging::SetMessageServer(mOldServer);
        mServer.Shutdown();
        SetAppPropertyList(nullptr);
        ClearWebAddresses();
    }

    // Builds the call's request, answers it with body and completes it.
    void Run(cApiGetConfigsRequest* call, const std::string& body)
    {
        // Holds the call through OnComplete until the last line here. A failed assertion in this
        // helper leaves only Run, not the calling test.
        call->AddRef();
        HTTPRequest* request = nullptr;
        ASSERT_TRUE(call->CreateRequest(&request));
        request->GetResponseStream()->Write(body.data(), static_cast<uint32_t>(body.size()));
        HTTPResponse* response = new HTTPResponse();
        response->AddRef();
        response->SetStatus(200);
        call->OnComplete(0, request, response);
        response->Release();
        request->Release();
        call->Release();
    }

    KernelTest::Held<cDirectPropertyList> mApp{8u};
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mOldServer = nullptr;
    cLauncherInfoCatcher mCatcher;
};

TEST_F(ApiGetConfigsRequestTest, TestPatchCallRequestsTheInactivePatches)
{
    auto* call = new cApiGetConfigsRequest(true);
    call->AddRef();
    HTTPRequest* request = nullptr;
    ASSERT_TRUE(call->CreateRequest(&request));
    // The registered path already has a query, so the parameters follow with "&". Passing true to
    // the constructor shows up as active=false. The comparison is exact, parameter order included.
    EXPECT_EQ(request->GetURLText(), "https://boot.example/bootstrap/api?version=1&method=api.config.getConfigs"
                                     "&active=false&build=5.2.0.44&include_patches=true&include_settings=true");
    request->Release();
    call->Release();
}

TEST_F(ApiGetConfigsRequestTest, ReplyGoesOutAsLauncherInfo)
{
    Run(new cApiGetConfigsRequest(false),
        "<response><stat>ok</stat><configs><config><launcher_action>5</launcher_action>"
        "<launcher_url>https://news.example/</launcher_url><orvelnet_host>api.example</orvelnet_host>"
        "<orvelnet_port>443</orvelnet_port></config></configs><settings/><patches/></response>");
    // Nothing pumps messages after Run, so the announcement must have arrived by the time it
    // returned.
    ASSERT_EQ(mCatcher.mCount, 1);
    ASSERT_TRUE(mCatcher.mReply);
    EXPECT_TRUE(mCatcher.mReply->mValid);
    EXPECT_EQ(mCatcher.mReply->mFlags, 5u);
    EXPECT_EQ(mCatcher.mReply->mText, "https://news.example/");
    EXPECT_TRUE(mCatcher.mReply->mPatches.empty());
    std::string host;
    ASSERT_TRUE(cPropertyList::GetString8(mApp.get(), kWebApiHost, host));
    // Host and port are joined into one property value: "api.example" and "443" give
    // "api.example:443".
    EXPECT_EQ(host, "api.example:443");
}

TEST_F(ApiGetConfigsRequestTest, FailedCallStillAnnouncesAnInvalidRecordAndSetsNoProperty)
{
    // Run still reports HTTP status 200, so the failure comes from the stat element alone. The
    // host is included to show that it is not applied.
    Run(new cApiGetConfigsRequest(false),
        "<response><stat>fail</stat><configs><config><orvelnet_host>x</orvelnet_host></config></configs></response>");
    ASSERT_EQ(mCatcher.mCount, 1);
    ASSERT_TRUE(mCatcher.mReply);
    EXPECT_FALSE(mCatcher.mReply->mValid);
    EXPECT_FALSE(mApp->HasProperty(kWebApiHost));
}

} // namespace
