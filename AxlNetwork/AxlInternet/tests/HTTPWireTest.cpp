#include "AxlNetwork/AxlInternet/HTTPWire.h"

#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/tests/support/AxlMemorySocket.h"

#include <gtest/gtest.h>

namespace {

using AxlTest::cMemorySocket;
using AxlTest::cStringStream;

// One job on an in-memory connection whose peer sends input.
struct tWireRun
{
    cMemorySocket mSocket;
    cStringStream mBody;
    HTTPWire mWire;
    HTTPJob mJob;

    explicit tWireRun(const std::string& input, int32_t method = kHTTPMethodGet, bool withStream = true,
                      size_t bufferSize = 1024)
        : mSocket(input), mWire(bufferSize)
    {
        HTTPRequest* request = nullptr;
        CreateHTTPRequest("http://example.test/a?b=1", withStream ? &mBody : nullptr, &request);
        request->SetMethod(method);
        mJob.mRequest = request;
        mJob.mResponse = new HTTPResponse();
        mJob.mResponse->AddRef();
        mJob.mResponse->SetBodyStream(request->GetResponseStream());
        mWire.mSocket = &mSocket;
        mWire.BeginJob(mJob);
    }
    ~tWireRun()
    {
        mJob.mResponse->Release();
        mJob.mRequest->Release();
    }
    HTTPResponse& Response() { return *mJob.mResponse; }
    std::string Header(const char* name)
    {
        std::string value;
        Response().GetHeaders().Find(name, value);
        return value;
    }
};

TEST(HTTPWire, StatusLines)
{
    struct Case
    {
        const char* mLine;
        bool mOk;
        int32_t mStatus;
        const char* mReason;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK", true, 200, "OK"},
        {"HTTP/1.0 404 Not Found", true, 404, "Not Found"},
        {"HTTP/1.1 200", true, 200, ""},  // no reason phrase
        {"HTTP/1.1 200 ", true, 200, ""}, // only the space before it
        {"HTTP/1.1 599 x", true, 599, "x"},
        {"HTTP/1.1 099 Low", false, 0, ""},
        {"HTTP/1.1 600 High", false, 0, ""},
        {"HTTP/1.1 20 OK", false, 0, ""},
        {"HTTP/1.1 2x0 OK", false, 0, ""},
        {"HTTX/1.1 200 OK", false, 0, ""},
        {"HTTP/11 200 OK", false, 0, ""},
        {"HTTP/1.1  200 OK", false, 0, ""},
        {"HTTP/1.1 200OK", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases)
    {
        tWireRun run(std::string(c.mLine) + "\r\n\r\n");
        EXPECT_EQ(run.mWire.ReadResponseHead(), c.mOk) << c.mLine;
        EXPECT_EQ(run.Response().GetStatus(), c.mStatus) << c.mLine;
        if (c.mOk)
        {
            EXPECT_EQ(run.Response().GetReason(), c.mReason) << c.mLine;
        }
        else
            EXPECT_EQ(run.mJob.mResult, kHTTPResultBadResponse) << c.mLine;
    }
}

TEST(HTTPWire, HeaderBlock)
{
    tWireRun run("HTTP/1.1 200 OK\r\nX-A: one\r\n two\r\nX-B:\t  spaced  \r\nNoColon\r\nX-C: 3\r\n\r\nBODY");
    ASSERT_TRUE(run.mWire.ReadResponseHead());
    EXPECT_EQ(run.Header("X-A"), "onetwo");
    EXPECT_EQ(run.Header("X-B"), "spaced  ");
    std::string empty = "unset";
    EXPECT_TRUE(run.Response().GetHeaders().Find("NoColon", empty));
    EXPECT_EQ(empty, "");
    EXPECT_EQ(run.Header("X-C"), "3");
    EXPECT_EQ(run.Response().GetHeaders().Size(), 4u);
    EXPECT_EQ(run.mSocket.mOffset, run.mSocket.mInput.size() - 4) << "nothing beyond the head is consumed";
}

TEST(HTTPWire, HeaderLongerThanTheBufferIsJoined)
{
    const std::string longValue(3000, 'v');
    tWireRun run("HTTP/1.1 200 OK\r\nX-Long: " + longValue + "\r\n\r\n", kHTTPMethodGet, true, 64);
    ASSERT_TRUE(run.mWire.ReadResponseHead());
    EXPECT_EQ(run.Header("X-Long"), longValue);
}

TEST(HTTPWire, HeadBounds)
{
    struct Case
    {
        const char* mName;
        std::string mHead;
        bool mOk;
    };
    std::string lines255, lines256;
    for (int i = 0; i < 254; ++i)
        lines255 += "X-" + std::to_string(i) + ": v\r\n";
    lines256 = lines255 + "X-last: v\r\n";
    const Case cases[] = {
        {"256 lines with the status line", "HTTP/1.1 200 OK\r\n" + lines255 + "X-255: v\r\n\r\n", true},
        {"257 lines", "HTTP/1.1 200 OK\r\n" + lines256 + "X-256: v\r\n\r\n", false},
        {"64 KiB head", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(64 * 1024 - 30, 'b') + "\r\n\r\n", true},
        {"over 64 KiB", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(64 * 1024, 'b') + "\r\n\r\n", false},
        {"endless status line", std::string(70 * 1024, 'H'), false},
    };
    for (const Case& c : cases)
    {
        tWireRun run(c.mHead);
        EXPECT_EQ(run.mWire.ReadResponseHead(), c.mOk) << c.mName;
        if (!c.mOk)
        {
            EXPECT_EQ(run.mJob.mResult, kHTTPResultBadResponse) << c.mName;
        }
    }
}

TEST(HTTPWire, Bodies)
{
    struct Case
    {
        const char* mName;
        int32_t mMethod;
        std::string mInput;
        bool mOk;
        std::string mBody;
        int32_t mResult; // when not ok
        bool mMustClose;
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const Case cases[] = {
        {"length 0", kHTTPMethodGet, ok + "Content-Length: 0\r\n\r\n", true, "", 0, false},
        {"length 5", kHTTPMethodGet, ok + "Content-Length: 5\r\n\r\nhelloEXTRA", true, "hello", 0, false},
        {"same length twice", kHTTPMethodGet, ok + "Content-Length: 5\r\nContent-Length: 5, 5\r\n\r\nhello", true,
         "hello", 0, false},
        {"conflicting lengths", kHTTPMethodGet, ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", false,
         "", kHTTPResultBadResponse, true},
        {"non-numeric length", kHTTPMethodGet, ok + "Content-Length: abc\r\n\r\nhello", false, "",
         kHTTPResultBadResponse, true},
        {"negative length", kHTTPMethodGet, ok + "Content-Length: -5\r\n\r\nhello", false, "",
         kHTTPResultBadResponse, true},
        {"length with a sign", kHTTPMethodGet, ok + "Content-Length: +5\r\n\r\nhello", false, "",
         kHTTPResultBadResponse, true},
        {"100 announced, 60 sent", kHTTPMethodGet, ok + "Content-Length: 100\r\n\r\n" + std::string(60, 'x'), false,
         std::string(60, 'x'), kHTTPResultNoConnection, true},
        {"chunked", kHTTPMethodGet, ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", true, "hello",
         0, false},
        {"chunked in other letter case", kHTTPMethodGet,
         ok + "Transfer-Encoding: Chunked\r\n\r\n5;x=y\r\nhello\r\n3\nabc\n0\r\nTrailer: t\r\n\r\n", true,
         "helloabc", 0, false},
        {"chunked and a length", kHTTPMethodGet,
         ok + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", true, "hello", 0,
         true},
        {"chunk followed by two letters", kHTTPMethodGet,
         ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhelloab\r\n0\r\n\r\n", false, "hello", kHTTPResultBadResponse,
         true},
        {"15 hexadecimal digits", kHTTPMethodGet,
         ok + "Transfer-Encoding: chunked\r\n\r\n000000000000005\r\nhello\r\n0\r\n\r\n", true, "hello", 0, false},
        {"16 hexadecimal digits", kHTTPMethodGet,
         ok + "Transfer-Encoding: chunked\r\n\r\n0000000000000005\r\nhello\r\n0\r\n\r\n", false, "",
         kHTTPResultBadResponse, true},
        {"chunk size not hexadecimal", kHTTPMethodGet, ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", false, "",
         kHTTPResultBadResponse, true},
        {"until close for GET 200", kHTTPMethodGet, ok + "\r\nall of it", true, "all of it", 0, true},
        {"until close for POST 200", kHTTPMethodPost, ok + "\r\nposted", true, "posted", 0, true},
        {"PUT 200 without length", kHTTPMethodPut, ok + "\r\nnot read", true, "", 0, false},
        {"GET 404 without length", kHTTPMethodGet, "HTTP/1.1 404 Not Found\r\n\r\nnot read", true, "", 0, false},
        {"keep-alive without length", kHTTPMethodGet, ok + "Connection: keep-alive\r\n\r\nnot read", true, "", 0,
         false},
        {"HEAD with a length", kHTTPMethodHead, ok + "Content-Length: 5\r\n\r\n", true, "", 0, false},
    };
    for (const Case& c : cases)
    {
        tWireRun run(c.mInput, c.mMethod);
        ASSERT_TRUE(run.mWire.ReadResponseHead()) << c.mName;
        EXPECT_EQ(run.mWire.ReadResponseBody(), c.mOk) << c.mName;
        EXPECT_EQ(run.mBody.mData, c.mBody) << c.mName;
        if (!c.mOk)
        {
            EXPECT_EQ(run.mJob.mResult, c.mResult) << c.mName;
        }
        EXPECT_EQ(run.mWire.mMustClose, c.mMustClose) << c.mName;
    }
}

TEST(HTTPWire, BodyStreamMissingOrFailing)
{
    {
        tWireRun run("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", kHTTPMethodGet, false);
        ASSERT_TRUE(run.mWire.ReadResponseHead());
        EXPECT_FALSE(run.mWire.ReadResponseBody());
        EXPECT_EQ(run.mJob.mResult, kHTTPResultBodyStreamError);
    }
    {
        tWireRun run("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", kHTTPMethodHead, false);
        ASSERT_TRUE(run.mWire.ReadResponseHead());
        EXPECT_TRUE(run.mWire.ReadResponseBody());
    }
    {
        tWireRun run("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
        run.mBody.mFailWrites = true;
        ASSERT_TRUE(run.mWire.ReadResponseHead());
        EXPECT_FALSE(run.mWire.ReadResponseBody());
        EXPECT_EQ(run.mJob.mResult, kHTTPResultBodyStreamError);
    }
}

TEST(HTTPWire, BodyArrivingInSmallPieces)
{
    tWireRun run("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n");
    run.mSocket.mPiece = 3;
    ASSERT_TRUE(run.mWire.ReadResponseHead());
    EXPECT_TRUE(run.mWire.ReadResponseBody());
    EXPECT_EQ(run.mBody.mData, "abcdefghijklmnopqrstuvwxyz");
}

TEST(HTTPWire, RequestHead)
{
    tWireRun run("");
    run.mJob.mRequest->GetHeaders().Add("X-Test", "1");
    run.mWire.mUserAgent = "Agent/1";
    ASSERT_TRUE(run.mWire.WriteRequestHead());
    EXPECT_EQ(run.mSocket.mSent,
              "GET /a?b=1 HTTP/1.1\r\nHost: example.test\r\nX-Test: 1\r\nUser-Agent: Agent/1\r\n\r\n");
}

TEST(HTTPWire, SecretsNeverReachTheTrace)
{
    tWireRun run("HTTP/1.1 200 OK\r\nSet-Cookie: session=s3cr3t\r\nX-Plain: shown\r\nContent-Length: 0\r\n\r\n");
    cStringStream both, read, write;
    run.mWire.mTraceBoth = &both;
    run.mWire.mTraceRead = &read;
    run.mWire.mTraceWrite = &write;
    HTTPHeaderList& headers = run.mJob.mRequest->GetHeaders();
    headers.Add("Cookie", "id=c00k1e");
    headers.Add("authorization", "Basic dXNlcjpwYXNz");
    headers.Add("Proxy-Authorization", "Basic cHJveHk=");
    run.mJob.mRequest->SetURL("http://example.test/a?access_token=t0k3n&b=1");
    ASSERT_TRUE(run.mWire.WriteRequestHead());
    ASSERT_TRUE(run.mWire.ReadResponseHead());
    // The peer gets the values; the traces do not.
    EXPECT_NE(run.mSocket.mSent.find("Cookie: id=c00k1e\r\n"), std::string::npos);
    EXPECT_EQ(run.Header("Set-Cookie"), "session=s3cr3t");
    for (const std::string* trace : {&both.mData, &read.mData, &write.mData})
    {
        for (const char* secret : {"c00k1e", "dXNlcjpwYXNz", "cHJveHk=", "s3cr3t", "t0k3n"})
            EXPECT_EQ(trace->find(secret), std::string::npos) << secret;
    }
    EXPECT_NE(run.mSocket.mSent.find("GET /a?access_token=t0k3n&b=1 HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(write.mData.find("GET /a?access_token=<redacted>&b=1 HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(write.mData.find("Cookie: <redacted>\r\n"), std::string::npos);
    EXPECT_NE(write.mData.find("authorization: <redacted>\r\n"), std::string::npos);
    EXPECT_NE(read.mData.find("Set-Cookie: <redacted>\r\n"), std::string::npos);
    EXPECT_NE(read.mData.find("X-Plain: shown\r\n"), std::string::npos);
}

TEST(HTTPWire, TracedURLsHideUserInformationAndSecretParameters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://alice:PASS@host/", "http://<redacted>@host/"},
        {"https://alice@host:8080/a?b=1", "https://<redacted>@host:8080/a?b=1"},
        {"http://host/p?token=T1&x=2&API_Key=K2;password=P3&authcode=A4#f",
         "http://host/p?token=<redacted>&x=2&API_Key=<redacted>;password=<redacted>&authcode=<redacted>#f"},
        {"http://host/a@b?user=bob", "http://host/a@b?user=bob"},
        {"http://host/?secret=", "http://host/?secret=<redacted>"},
        {"GET /x?sessionToken=abc&n=1 HTTP/1.1\r\n", "GET /x?sessionToken=<redacted>&n=1 HTTP/1.1\r\n"},
        {"/plain/path", "/plain/path"},
        // Percent-encoded names ("%74oken" is "token").
        {"/a?%74oken=T&%54%4F%4B%45%4E=U&x%=1", "/a?%74oken=<redacted>&%54%4F%4B%45%4E=<redacted>&x%=1"},
        {"/a?pass%77ord=P", "/a?pass%77ord=<redacted>"},
        // Sessions, tickets, signatures and short names as words of their own.
        {"/a?session=S&sid=I&ticket=T&sig=G&pwd=P&n=1",
         "/a?session=<redacted>&sid=<redacted>&ticket=<redacted>&sig=<redacted>&pwd=<redacted>&n=1"},
        {"/a?PHPSESSID=S&X-Amz-Signature=G&user_pwd=P&oldPwd=Q&sigV4=R&s.sid=I",
         "/a?PHPSESSID=<redacted>&X-Amz-Signature=<redacted>&user_pwd=<redacted>&oldPwd=<redacted>&sigV4=<redacted>"
         "&s.sid=<redacted>"},
        {"/a?inside=1&design=2&consider=3&pwdx=4", "/a?inside=1&design=2&consider=3&pwdx=4"},
        // Fragments carry parameters too.
        {"https://host/cb#token=T&state=s", "https://host/cb#token=<redacted>&state=s"},
        {"/cb?a=1#id_token=X;sid=Y", "/cb?a=1#id_token=<redacted>;sid=<redacted>"},
        {"/doc#section-2", "/doc#section-2"},
        // A '?' inside a query value is part of it; path parameters end at the next '/'.
        {"/a?token=ab?cd&x=1", "/a?token=<redacted>&x=1"},
        {"/a;jsessionid=XYZ/b;v=1?x=1", "/a;jsessionid=<redacted>/b;v=1?x=1"},
        {"GET /a;jsessionid=XYZ?ticket=T HTTP/1.1\r\n", "GET /a;jsessionid=<redacted>?ticket=<redacted> HTTP/1.1\r\n"},
    };
    for (const auto& [url, shown] : cases)
        EXPECT_EQ(HTTPWire::RedactURLForTrace(url), shown) << url;
}

TEST(HTTPWire, ContentLengthAndChunkedHelpers)
{
    struct Case
    {
        std::vector<std::string> mValues;
        int mState;
        uint64_t mLength;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{"0"}, 1, 0},
        {{" 42 "}, 1, 42},
        {{"7, 7", "7"}, 1, 7},
        {{"7, 8"}, -1, 0},
        {{""}, -1, 0},
        {{"1e3"}, -1, 0},
        {{"9999999999999999999"}, -1, 0},
        {{"999999999999999999"}, 1, 999999999999999999ull},
    };
    for (const Case& c : cases)
    {
        HTTPHeaderList headers;
        for (const std::string& v : c.mValues)
            headers.Add("content-length", v);
        uint64_t length = 0;
        EXPECT_EQ(HTTPWire::ContentLength(headers, length), c.mState);
        if (c.mState == 1)
        {
            EXPECT_EQ(length, c.mLength);
        }
    }
    struct Coding
    {
        const char* mValue;
        bool mChunked;
    };
    for (const Coding& c : {Coding{"chunked", true}, Coding{"CHUNKED", true}, Coding{"gzip, chunked", true},
                            Coding{"chunked, gzip", false}, Coding{"gzip", false}, Coding{"xchunked", false}})
    {
        HTTPHeaderList headers;
        headers.Add("Transfer-Encoding", c.mValue);
        EXPECT_EQ(HTTPWire::IsChunked(headers), c.mChunked) << c.mValue;
    }
}

} // namespace

TEST(HTTPWire, AccountHeadersAreSecrets)
{
    for (const char* name : {"X-Pellwin-AccountEmail", "x-pellwin-password", " X-Pellwin-Password "})
        EXPECT_TRUE(HTTPWire::IsSecretHeader(name)) << name;
    EXPECT_FALSE(HTTPWire::IsSecretHeader("X-Pellwin-Account"));
}
