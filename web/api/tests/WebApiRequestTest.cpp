#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "Core/AxlKernel/io/IStream.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiRequest.h"
#include "web/api/WebApiXmlNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A call that records which handler ran and what it saw.
class cRecordingCall final : public cWebApiRequest
{
public:
    cRecordingCall(std::string method) : cWebApiRequest(0x0ABCDEF0, std::move(method)) {}

    std::vector<std::string> mLog;
    std::string mBody;
    std::u16string mStat;

protected:
    void OnRawBody(Zo::IO::IStream& body) override
    {
        mLog.push_back("raw");
        char buffer[64];
        uint32_t got = 0;
        while ((got = body.Read(buffer, sizeof buffer)) > 0 && got != Zo::IO::kSizeTypeError) {
            mBody.append(buffer, got);
        }
    }
    void OnNoBody() override { mLog.push_back("none"); }
    void OnReplyOk(cWebApiXmlNode& root) override
    {
        mLog.push_back("ok");
        mStat = root.GetChild("response").GetChild("stat").Text();
    }
    void OnReplyError(cWebApiXmlNode& root) override
    {
        mLog.push_back("error");
        mStat = root.GetChild("response").GetChild("stat").Text();
    }
};

struct Call
{
    cRecordingCall* call;
    explicit Call(const char* method) : call(new cRecordingCall(method)) { call->AddRef(); }
    ~Call() { call->Release(); }
    cRecordingCall* operator->() { return call; }
};

struct Request
{
    HTTPRequest* request = nullptr;
    ~Request()
    {
        if (request != nullptr) {
            request->Release();
        }
    }
};

std::string ReadAll(Zo::IO::IStream* stream)
{
    std::string out;
    if (stream == nullptr) {
        return out;
    }
    stream->SetPosition(0);
    char buffer[256];
    uint32_t got = 0;
    while ((got = stream->Read(buffer, sizeof buffer)) > 0 && got != Zo::IO::kSizeTypeError) {
        out.append(buffer, got);
    }
    return out;
}

class WebApiRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearWebAddresses();
        SetAppPropertyList(nullptr);
        ClearWebApiSessionToken();
        ASSERT_TRUE(SetWebHost(kWebApiHost, "host"));
        ASSERT_TRUE(AddWebPageURL(kWebApiGamePath, kWebApiHost, "/game/api?version=1"));
    }
    void TearDown() override
    {
        ClearWebApiSessionToken();
        ClearWebAddresses();
    }
};

TEST_F(WebApiRequestTest, GetWithoutTokenBuildsTheExactUrl)
{
    Call call("api.account.getAccount");
    call->Parameter("id") = "12";
    Request made;
    ASSERT_TRUE(call->CreateRequest(&made.request));
    EXPECT_EQ(made.request->GetURLText(), "https://host/game/api?version=1&method=api.account.getAccount&id=12");
}

TEST_F(WebApiRequestTest, ParametersComeSortedAndEncoded)
{
    SetWebApiSessionToken("t0k+n");
    Call call("api.inventory.getPartList");
    call->Parameter("filter") = "market_status_full-owned;";
    call->Parameter("count") = "5";
    call->Parameter("Zed") = "a&b=c d";
    call->Parameter("count") = "7";
    Request made;
    ASSERT_TRUE(call->CreateRequest(&made.request));
    // "Z" sorts before the lower-case letters byte-wise; ";", "&", "=", " " and "+" are encoded.
    EXPECT_EQ(made.request->GetURLText(),
              "https://host/game/api?version=1&token=t0k%2Bn&method=api.inventory.getPartList"
              "&Zed=a%26b%3Dc%20d&count=7&filter=market_status_full-owned%3B");
    EXPECT_EQ(RedactWebApiUrl(made.request->GetURLText()),
              "https://host/game/api?version=1&token=<redacted>&method=api.inventory.getPartList"
              "&Zed=a%26b%3Dc%20d&count=7&filter=market_status_full-owned%3B");
}

TEST_F(WebApiRequestTest, PostSendsMethodFirstAndTheTokenOnlyInTheUrl)
{
    SetWebApiSessionToken("secret");
    Call call("api.deck.updateDecks");
    call->SetPost(true);
    call->Parameter("b") = "2";
    call->Parameter("a") = "1&x";
    Request made;
    ASSERT_TRUE(call->CreateRequest(&made.request));
    EXPECT_EQ(made.request->GetURLText(), "https://host/game/api?version=1&token=secret");
    const std::string body = ReadAll(made.request->GetBodyStream());
    const std::string expected = "\r\n--ZO_HTTP_REQUEST_SIMPLE_BOUNDARY\r\n"
                                 "Content-Disposition: form-data; name=\"method\"\r\n\r\napi.deck.updateDecks"
                                 "\r\n--ZO_HTTP_REQUEST_SIMPLE_BOUNDARY\r\n"
                                 "Content-Disposition: form-data; name=\"a\"\r\n\r\n1&x"
                                 "\r\n--ZO_HTTP_REQUEST_SIMPLE_BOUNDARY\r\n"
                                 "Content-Disposition: form-data; name=\"b\"\r\n\r\n2";
    EXPECT_EQ(body.substr(0, expected.size()), expected);
    EXPECT_EQ(body.find("secret"), std::string::npos);
}

TEST_F(WebApiRequestTest, FormValueHoldingTheBoundaryLineIsRefused)
{
    Call call("api.account.auth");
    call->SetPost(true);
    call->Parameter("name") = "x\r\n--ZO_HTTP_REQUEST_SIMPLE_BOUNDARY\r\nContent-Disposition: form-data; name=\"admin\"";
    Request made;
    EXPECT_FALSE(call->CreateRequest(&made.request));
    EXPECT_EQ(made.request, nullptr);
}

TEST_F(WebApiRequestTest, UnregisteredUrlIdMakesNoRequest)
{
    Call call("api.test.null");
    call->SetUrlId(0x0BADBAD0);
    Request made;
    EXPECT_FALSE(call->CreateRequest(&made.request));
    EXPECT_EQ(made.request, nullptr);
}

// Writes body into the request's sink and completes the call with an answer of status.
void Finish(cRecordingCall* call, HTTPRequest* request, const std::string& body, int32_t status)
{
    if (request != nullptr && !body.empty()) {
        request->GetResponseStream()->Write(body.data(), static_cast<uint32_t>(body.size()));
    }
    HTTPResponse* response = new HTTPResponse();
    response->AddRef();
    response->SetStatus(status);
    EXPECT_TRUE(call->OnComplete(0, request, response));
    response->Release();
}

TEST_F(WebApiRequestTest, XmlRepliesGoToTheirReaders)
{
    const struct
    {
        const char* body;
        const char* handler;
    } cases[] = {
        {"<response><stat> ok \n</stat></response>", "ok"},
        {"<response><stat>OK</stat></response>", "error"},
        {"<reply><stat>ok</stat></reply>", "error"},
        {"<response><stat>ok</stat>", "error"}, // cut short
        {"", "error"},
    };
    for (const auto& c : cases) {
        Call call("api.test.null");
        Request made;
        ASSERT_TRUE(call->CreateRequest(&made.request));
        Finish(call.call, made.request, c.body, 200);
        EXPECT_EQ(call->mLog, std::vector<std::string>{c.handler}) << c.body;
    }
    // No transfer at all: the failure reader once, with an empty tree.
    Call call("api.test.null");
    Finish(call.call, nullptr, "", 0);
    EXPECT_EQ(call->mLog, std::vector<std::string>{"error"});
    EXPECT_TRUE(call->mStat.empty());
}

TEST_F(WebApiRequestTest, RawRepliesReachTheirSinkOnlyWhenTheyAre2xx)
{
    const struct
    {
        const char* body;
        int32_t status;
        const char* handler;
    } cases[] = {
        {"\x89PNG", 200, "raw"},
        {"", 200, "raw"},
        {"<html>Not Found</html>", 404, "none"},
        {"<html>oops</html>", 500, "none"},
        {"moved", 302, "none"},
    };
    for (const auto& c : cases) {
        Call call("");
        call->SetParseReply(false);
        Request made;
        ASSERT_TRUE(call->CreateRequest(&made.request));
        Finish(call.call, made.request, c.body, c.status);
        EXPECT_EQ(call->mLog, std::vector<std::string>{c.handler}) << c.status;
        if (std::string(c.handler) == "raw") {
            EXPECT_EQ(call->mBody, c.body);
        }
    }
    Call call("");
    call->SetParseReply(false);
    Finish(call.call, nullptr, "", 200);
    EXPECT_EQ(call->mLog, std::vector<std::string>{"none"});
}

TEST_F(WebApiRequestTest, ClearingTheTokenEmptiesIt)
{
    SetWebApiSessionToken("abc");
    EXPECT_EQ(GetWebApiSessionToken(), "abc");
    ClearWebApiSessionToken();
    EXPECT_TRUE(GetWebApiSessionToken().empty());
    Call call("api.test.null");
    Request made;
    ASSERT_TRUE(call->CreateRequest(&made.request));
    EXPECT_EQ(made.request->GetURLText(), "https://host/game/api?version=1&method=api.test.null");
}

} // namespace
