/*
 * Checks the text handling of HTTP headers without a network: dropping default ports, building the
 * request block, resolving a Location and reading a response. Jobs are filled by hand and the
 * inputs are literal strings, so the expected output can be compared exactly. Where results arrive
 * through callbacks, the Seen sink holds them.
 */
#include "web/webkit/HttpTransportHeaders.h"

#include <gtest/gtest.h>

using namespace ZoWebKit;

namespace {

// A port is dropped only when it is the default of the given scheme, so 80 goes for http but stays
// for ftp. The scheme is compared without regard to case, as the "HTTP" row shows.
TEST(HttpTransportHeadersTest, DefaultPortsLeaveTheHostBare)
{
    struct Case
    {
        const char* host;
        const char* scheme;
        const char* expected;
    } cases[] = {
        {"h:80", "http", "h"},       {"h:443", "https", "h"},   {"h:443", "HTTP", "h"},
        {"h:8080", "http", "h:8080"}, {"h:80", "ftp", "h:80"}, {"h", "https", "h"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostWithoutDefaultPort(c.host, c.scheme), c.expected) << c.host << " " << c.scheme;
}

// The block comes from the HTTP client and the headers from the job. Accept is dropped, the Host
// loses its :80, and the job's Content-Length and Content-Type are left out because a GET has no
// body. The two agents, E from the job and L from the block, become the single line "E L".
TEST(HttpTransportHeadersTest, GetKeepsOnlyTheLayersNeededLinesAndJoinsTheAgentsOnce)
{
    WebTransportJob job;
    job.uri.text = u"http://h/a";
    job.method = WebMethod::kGet;
    job.requestHeaders.Set("User-Agent", "E");
    job.requestHeaders.Set("Content-Length", "12");
    job.requestHeaders.Set("Content-Type", "text/plain");
    const std::string block =
        "GET /a HTTP/1.1\r\nHost: h:80\r\nUser-Agent: L\r\nAccept: */*\r\nConnection: keep-alive\r\n";
    std::string out;
    ASSERT_TRUE(BuildRequestHeaders(block, job, 1, 1024, out));
    EXPECT_EQ(out, "GET /a HTTP/1.1\r\nHost: h\r\nConnection: keep-alive\r\nUser-Agent: E L\r\n");
    // A redirect builds again: the agent stays as it is.
    ASSERT_TRUE(BuildRequestHeaders(block, job, 2, 1024, out));
    // The joined agent is written back into the job, so the second build starts from "E L" and
    // must not make it "E L L".
    EXPECT_EQ(*job.requestHeaders.Get("User-Agent"), "E L");
    EXPECT_FALSE(BuildRequestHeaders(block, job, 3, 10, out)) << "does not fit";
}

// The job supplies neither a body nor headers, so both added lines are defaults for a POST. Port
// 8443 is not the https default and stays in the Host line.
TEST(HttpTransportHeadersTest, AnEmptyPostSendsLengthZeroAndTheFormType)
{
    WebTransportJob job;
    job.uri.text = u"https://h:8443/form";
    job.method = WebMethod::kPost;
    std::string out;
    ASSERT_TRUE(BuildRequestHeaders("POST /form HTTP/1.1\r\nHost: h:8443\r\n", job, 1, 1024, out));
    EXPECT_EQ(out, "POST /form HTTP/1.1\r\nHost: h:8443\r\nContent-Length: 0\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\n");
}

// The length starts at -1, so a length that was never reported differs from a reported zero.
struct Seen : IWebTransportJobSink
{
    void HeadersReady(WebTransportJob&) override {}
    void Data(WebTransportJob&, const void*, size_t) override {}
    void Error(WebTransportJob&, const std::string&, int32_t) override {}
    void Length(WebTransportJob&, int64_t n) override { mLength = n; }
    void Location(WebTransportJob&, const std::string& to) override { mLocation = to; }
    void Redirect(WebTransportJob&, const std::string& to) override { mRedirect = to; }
    int64_t mLength = -1;
    std::string mLocation, mRedirect;
};

// A relative target replaces the last path element, so "next" against /a/b gives /a/next, while
// "/next" replaces the whole path. Going from https to http is refused, and the output is then not
// looked at.
TEST(HttpTransportHeadersTest, LocationsResolveAgainstTheRequest)
{
    struct Case
    {
        const char* request;
        const char* location;
        const char* expected; // null: refused
    } cases[] = {
        {"http://host/a/b", "/next", "http://host/next"},
        {"https://host/a/b", "next", "https://host/a/next"},
        {"http://host/a/b", "https://other/x", "https://other/x"},
        {"https://host/a/b", "http://host/x", nullptr},
    };
    for (const Case& c : cases)
    {
        std::string out;
        ASSERT_EQ(ResolveLocation(c.request, c.location, out), c.expected != nullptr) << c.location;
        if (c.expected) {
            EXPECT_EQ(out, c.expected);
        }
    }
}

// Both rounds read the same bytes, whose status line says 200. The 302 exists only as the
// argument, so it is the argument that decides whether a redirect is reported.
TEST(HttpTransportHeadersTest, OnlyRedirectStatusesRedirect)
{
    for (int32_t status : {200, 302})
    {
        Seen sink;
        WebTransportJob job;
        job.uri.text = u"http://host/a/b";
        job.sink = &sink;
        const char text[] = "HTTP/1.1 200 OK\r\nContent-Length: 42\r\nLocation: /next\r\n\r\n";
        // The size leaves out the literal's terminating zero, which is not part of the response.
        ReadResponseHeaders(text, sizeof text - 1, status, job);
        EXPECT_EQ(job.status, status);
        EXPECT_EQ(sink.mLength, 42);
        EXPECT_EQ(sink.mLocation, "http://host/next");
        EXPECT_EQ(sink.mRedirect, status == 302 ? "http://host/next" : "");
        // The header arrived as "Location" and is asked for in lower case, so the lookup must
        // ignore case.
        EXPECT_NE(job.responseHeaders.Get("location"), nullptr);
    }
}

} // namespace
