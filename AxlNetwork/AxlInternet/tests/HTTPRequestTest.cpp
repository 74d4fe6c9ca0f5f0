#include "AxlNetwork/AxlInternet/HTTPFormBody.h"
#include "AxlNetwork/AxlInternet/HTTPHeaderList.h"
#include "AxlNetwork/AxlInternet/HTTPMultipartBody.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/AxlInternet/URIParser.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

namespace {

// The reference count of a stream, read without changing it.
int32_t References(Zo::IO::IStream* stream)
{
    const int32_t count = stream->AddRef() - 1;
    stream->Release();
    return count;
}

// A body that finishes but cannot tell its size.
class UnsizedBody final : public HTTPRequestBody
{
public:
    int32_t GetBodyKind() const override { return 0; }
    bool GetContentType(std::string& out) override
    {
        out = "x/y";
        return true;
    }
    bool Finish() override { return mFinished = true; }
    uint32_t GetType() override { return 1; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return Zo::IO::kSizeTypeError; }
    int32_t GetPosition(int32_t) override { return -1; }
    bool SetPosition(int32_t, int32_t) override { return false; }
    uint32_t GetAvailable() override { return Zo::IO::kSizeTypeError; }
    uint32_t Read(void*, uint32_t) override { return Zo::IO::kSizeTypeError; }
};

} // namespace

TEST(HTTPHeaderListTest, FindAddRemove)
{
    HTTPHeaderList list;
    EXPECT_TRUE(list.Add("Content-Type", "text/html"));
    EXPECT_TRUE(list.Add("Set-Cookie", "a=1"));
    EXPECT_TRUE(list.Add("X-Other", nullptr));
    EXPECT_TRUE(list.Add("set-cookie", std::string("b=2")));
    EXPECT_FALSE(list.Add("", "v"));
    EXPECT_FALSE(list.Add(static_cast<const char*>(nullptr), "v"));
    EXPECT_FALSE(list.Add(55, "v"));
    EXPECT_TRUE(list.Add(kHTTPHeaderHost, "h"));

    std::string value;
    EXPECT_TRUE(list.Find("content-type", value));
    EXPECT_EQ(value, "text/html");
    EXPECT_TRUE(list.Find(kHTTPHeaderContentType, value));
    EXPECT_EQ(value, "text/html");
    EXPECT_TRUE(list.Find("Set-Cookie", value, 1));
    EXPECT_EQ(value, "b=2");
    EXPECT_FALSE(list.Find("Set-Cookie", value, 2));
    EXPECT_TRUE(list.Find("x-other", value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(list.Find("Content", value));

    EXPECT_TRUE(list.Remove("SET-COOKIE", 0));
    ASSERT_EQ(list.Size(), 4u);
    EXPECT_EQ(list[0].mName, "Content-Type");
    EXPECT_EQ(list[1].mName, "X-Other");
    EXPECT_EQ(list[2].mName, "set-cookie");
    EXPECT_EQ(list[2].mValue, "b=2");
    EXPECT_EQ(list[3].mName, "Host");
    EXPECT_FALSE(list.Remove("Set-Cookie", 1));
    EXPECT_FALSE(list.Remove("", 0));
    EXPECT_TRUE(list.Remove(kHTTPHeaderHost, 0));
    EXPECT_EQ(list.Size(), 3u);
}

TEST(HTTPRequestTest, MethodCodes)
{
    HTTPRequest* request = nullptr;
    ASSERT_TRUE(CreateHTTPRequest("http://h/", nullptr, &request));
    EXPECT_EQ(request->GetMethod(), kHTTPMethodGet);
    EXPECT_EQ(request->GetMethodText(), "GET");
    const std::pair<int32_t, const char*> cases[] = {{0, "OPTIONS"}, {1, "OPTIONS"}, {3, "HEAD"},
                                                     {10, "UNLINK"}, {11, "OPTIONS"}};
    for (const auto& [code, text] : cases) {
        request->SetMethod(code);
        EXPECT_EQ(request->GetMethod(), code);
        EXPECT_EQ(request->GetMethodText(), text);
    }
    EXPECT_EQ(request->Release(), 0);
    EXPECT_FALSE(CreateHTTPRequest("http://h/", nullptr, nullptr));
}

TEST(HTTPRequestTest, AddQueryParameter)
{
    struct Case
    {
        const char* url;
        const char* name;
        const char* value;
        bool ok;
        const char* expected;
    };
    const Case cases[] = {
        {"http://h/path", "page", "a b", true, "http://h/path?page=a%20b"},
        {"http://h/p?x=1", "page", "2", true, "http://h/p?x=1&page=2"},
        {"http://h/p#frag", "page", "a b", true, "http://h/p?page=a%20b#frag"},
        {"http://h/p?x#f", "n", "/", true, "http://h/p?x&n=%2F#f"},
        // A "?" inside the fragment does not start a query.
        {"http://h/p#a?b", "n", "v", true, "http://h/p?n=v#a?b"},
        {"http://h/p", "n", "", true, "http://h/p?n="},
        {"http://h/p", "n", nullptr, true, "http://h/p?n="},
        {"http://h/p", "", "v", false, "http://h/p"},
        {"http://h/p", nullptr, "v", false, "http://h/p"},
        {"", "n", "v", false, ""},
    };
    for (const Case& c : cases) {
        HTTPRequest* request = nullptr;
        ASSERT_TRUE(CreateHTTPRequest(c.url, nullptr, &request));
        EXPECT_EQ(request->AddQueryParameter(c.name, c.value), c.ok) << c.url;
        EXPECT_EQ(request->GetURLText(), c.expected);
        EXPECT_EQ(request->GetURL().GetText(), c.expected);
        request->Release();
    }
    HTTPRequest* request = nullptr;
    ASSERT_TRUE(CreateHTTPRequest("http://h/path", nullptr, &request));
    ASSERT_TRUE(request->AddQueryParameter("page", std::string("a b")));
    EXPECT_EQ(URIParser::GetComponent(request->GetURL(), URIParser::kQuery), "?page=a%20b");
    request->Release();
}

TEST(HTTPRequestTest, StreamsAreCounted)
{
    auto* response = new Zo::IO::MemoryStream();
    response->AddRef();
    HTTPRequest* request = nullptr;
    ASSERT_TRUE(CreateHTTPRequest("http://h/", response, &request));
    EXPECT_EQ(References(response), 2);
    request->SetResponseStream(response); // the same stream again changes nothing
    EXPECT_EQ(References(response), 2);
    request->SetResponseStream(nullptr);
    EXPECT_EQ(References(response), 1);
    request->SetBodyStream(response);
    EXPECT_EQ(References(response), 2);
    request->Release();
    EXPECT_EQ(References(response), 1);
    response->Release();
}

TEST(HTTPRequestTest, CreatePostRequest)
{
    auto* body = new HTTPFormBody();
    body->AddRef();
    ASSERT_TRUE(body->AddField("a", "x y"));
    ASSERT_TRUE(body->AddField("b", nullptr));
    HTTPRequest* request = nullptr;
    ASSERT_TRUE(CreatePostRequest("http://h/post", body, nullptr, &request));
    EXPECT_EQ(request->GetMethodText(), "POST");
    EXPECT_EQ(request->GetBodyStream(), body);
    std::string value;
    EXPECT_TRUE(request->GetHeaders().Find("Content-Length", value));
    EXPECT_EQ(value, "8"); // a=x+y&b=
    EXPECT_TRUE(request->GetHeaders().Find("Content-Type", value));
    EXPECT_EQ(value, "application/x-www-form-urlencoded");
    request->Release();
    body->Release();

    HTTPRequest* const untouched = reinterpret_cast<HTTPRequest*>(uintptr_t(0x10));
    request = untouched;
    auto* unsized = new UnsizedBody();
    unsized->AddRef();
    EXPECT_FALSE(CreatePostRequest("http://h/post", unsized, nullptr, &request));
    EXPECT_EQ(request, untouched);
    EXPECT_EQ(References(unsized), 1); // the failed request let go of it
    unsized->Release();

    auto* failed = new HTTPMultipartBody();
    failed->AddRef();
    EXPECT_FALSE(failed->SetBoundary(""));
    EXPECT_FALSE(CreatePostRequest("http://h/post", failed, nullptr, &request));
    EXPECT_EQ(request, untouched);
    EXPECT_FALSE(CreatePostRequest("http://h/post", nullptr, nullptr, &request));
    EXPECT_FALSE(CreatePostRequest("http://h/post", failed, nullptr, nullptr));
    failed->Release();
}

TEST(HTTPResponseTest, InitialValuesAndReset)
{
    auto* response = new HTTPResponse();
    response->AddRef();
    EXPECT_EQ(response->GetMajorVersion(), -1);
    EXPECT_EQ(response->GetMinorVersion(), -1);
    EXPECT_EQ(response->GetStatus(), 0);
    EXPECT_EQ(response->GetBodyStream(), nullptr);

    auto* stream = new Zo::IO::MemoryStream();
    stream->AddRef();
    response->SetURL("http://h/");
    response->SetRequestedURL("http://h/old");
    response->SetRedirects(2);
    response->SetVersion(1, 1);
    response->SetStatus(301);
    response->SetReason("Moved");
    response->GetHeaders().Add("Location", "/");
    response->SetBodyStream(stream);
    EXPECT_EQ(References(stream), 2);

    response->Reset();
    EXPECT_EQ(response->GetURL(), "");
    EXPECT_EQ(response->GetRequestedURL(), "");
    EXPECT_EQ(response->GetRedirects(), 0);
    EXPECT_EQ(response->GetMajorVersion(), -1);
    EXPECT_EQ(response->GetMinorVersion(), -1);
    EXPECT_EQ(response->GetStatus(), 0);
    EXPECT_EQ(response->GetReason(), "");
    EXPECT_EQ(response->GetHeaders().Size(), 0u);
    EXPECT_EQ(response->GetBodyStream(), nullptr);
    EXPECT_EQ(References(stream), 1);

    response->SetBodyStream(stream);
    EXPECT_EQ(response->Release(), 0);
    EXPECT_EQ(References(stream), 1);
    stream->Release();
}
