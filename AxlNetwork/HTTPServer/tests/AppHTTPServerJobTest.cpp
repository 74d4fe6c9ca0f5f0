/*
 * Starts servers on the loopback address, sends them hand-written requests and compares the bytes
 * that come back; a few tests call the listing, the response head builder or a connection's job
 * directly. The usual path is to write files below the server's root, add handlers, start, then
 * talk through one or more clients. Handlers get their answers from two small sources, one with a
 * fixed text and one that echoes the request body. Several tests depend on who closes the
 * connection first, so whether a client ends its sending side is part of what they check.
 */
#include "AxlNetwork/HTTPServer/AppHTTPServerJob.h"

#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/AxlInternet/StreamSocket.h"
#include "AxlNetwork/HTTPServer/HTTPDataSource.h"
#include "AxlNetwork/HTTPServer/HTTPDataSourceDirectory.h"
#include "AxlNetwork/HTTPServer/tests/LiveServer.h"
#include "AxlNetwork/tests/support/AxlMemorySocket.h"
#include "Core/AxlKernel/net/HTTPServerJob.h"
#include "Core/AxlKernel/net/URI.h"

#include <gtest/gtest.h>

#include "Core/AxlKernel/io/FileUtil.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

using HTTPServerTest::Body;
using HTTPServerTest::Client;
using HTTPServerTest::Head;
using HTTPServerTest::LiveServer;
using HTTPServerTest::StatusLine;

namespace {

// The head without its Date line, which may change between two answers.
std::string HeadWithoutDate(const std::string& response)
{
    std::string head = Head(response);
    const size_t at = head.find("Date: ");
    // The 2 removes the line's own CR LF as well, so that the lines around it join without an
    // empty line between them.
    if (at != std::string::npos)
        head.erase(at, head.find("\r\n", at) + 2 - at);
    return head;
}

// A handler's answer: a fixed text with fixed extra header lines and a chosen length.
class FixedSource : public HTTPTextDataSource
{
public:
    // The length is reported as given and not counted from the text, so a test can ask for a
    // chunked answer while the text stays "hello".
    FixedSource(std::string text, std::vector<std::string> headers, uint32_t length)
        : mHeaders(std::move(headers)), mLength(length)
    {
        mText = std::move(text);
    }
    // Leaves the text alone, since the constructor has already set it.
    int32_t Prepare(AppHTTPServer*, AppHTTPServerJob*, URI&, int32_t) override { return 200; }
    uint32_t GetContentLength(AppHTTPServer*, AppHTTPServerJob*, URI&) override { return mLength; }
    void WriteHeaders(AppHTTPServer*, AppHTTPServerJob*, URI&, std::vector<std::string>& lines) override
    {
        lines.insert(lines.end(), mHeaders.begin(), mHeaders.end());
    }

private:
    std::vector<std::string> mHeaders;
    uint32_t mLength;
};

// Shared between a test and the server's threads. The count is atomic because a handler raises it
// while the test runs; the headers and length are plain, so a test sets them before it starts the
// server.
struct HandlerCalls
{
    std::atomic<int> calls{0};
    std::vector<std::string> headers;
    // 0 stands for the true length of "hello", which is 5.
    uint32_t length = 0;
};

// Runs once for each request given to the handler, which is what the counter shows. The source is
// returned with one reference already taken for the receiver.
HTTPDataSource* MakeFixed(const char*, void* context)
{
    auto* calls = static_cast<HandlerCalls*>(context);
    ++calls->calls;
    auto* source = new FixedSource("hello", calls->headers, calls->length ? calls->length : 5);
    source->AddRef();
    return source;
}

// Answers with the request body it reads through the job (at most 8 bytes of it).
class EchoSource : public HTTPTextDataSource
{
public:
    int32_t Prepare(AppHTTPServer*, AppHTTPServerJob* job, URI&, int32_t) override
    {
        AxlTest::cStringStream body;
        // The limit of 8 is smaller than one of the bodies sent below, so that a part of that body
        // stays unread. The count goes in front of the text, which shows a wrong return value as
        // well as wrong bytes.
        const int64_t copied = job->ReadBody(&body, 8);
        mText = std::to_string(copied) + ":" + body.mData;
        return 200;
    }
};

HTTPDataSource* MakeEcho(const char*, void*)
{
    auto* source = new EchoSource();
    source->AddRef();
    return source;
}

// The page writes "Not found" where the status line has "Not Found"; the tests compare the two
// separately, so both spellings matter.
const std::string kNotFoundPage =
    "<HTML><HEAD><TITLE>404 Not found</TITLE></HEAD><BODY><h1>404 Not found</h1></BODY></HTML>";

} // namespace

TEST(AppHTTPServerJobTest, FilesAreServedWithTheTypeOfTheirExtension)
{
    LiveServer live;
    live.Write("pic.png", "PNGDATA");
    live.Write("notes.qqq", "plain words");
    ASSERT_TRUE(live.Start());

    const std::string png = Client(live.port).Exchange("GET /pic.png HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(StatusLine(png), "HTTP/1.1 200 OK");
    EXPECT_NE(png.find("\r\nContent-type: image/png\r\n"), std::string::npos) << png;
    // 7 is the size of "PNGDATA".
    EXPECT_NE(png.find("\r\nContent-length: 7\r\n"), std::string::npos) << png;
    EXPECT_NE(png.find("\r\nServer: Zo HTTP Server/1.0\r\n"), std::string::npos) << png;
    EXPECT_EQ(Body(png), "PNGDATA");

    // An extension without a type of its own is expected to be sent as plain text.
    const std::string other = Client(live.port).Exchange("GET /notes.qqq HTTP/1.1\r\n\r\n");
    EXPECT_NE(other.find("\r\nContent-type: text/plain\r\n"), std::string::npos) << other;
    EXPECT_EQ(Body(other), "plain words");

    // The method is upper-cased; HEAD gets the same head and no body.
    const std::string lower = Client(live.port).Exchange("get /pic.png HTTP/1.1\r\n\r\n");
    EXPECT_EQ(Body(lower), "PNGDATA");
    const std::string head = Client(live.port).Exchange("HEAD /pic.png HTTP/1.1\r\n\r\n");
    // The heads must agree in full, so the answer to HEAD still announces 7 bytes although none
    // follow. The date is cut out because the two answers may fall in different seconds.
    EXPECT_EQ(HeadWithoutDate(head), HeadWithoutDate(png));
    EXPECT_EQ(Body(head), "");
}

TEST(AppHTTPServerJobTest, RefusedMethodsMissingFilesAndOversizedBodies)
{
    LiveServer live;
    live.Write("pic.png", "PNGDATA");
    ASSERT_TRUE(live.Start());

    struct Case
    {
        const char* request;
        const char* statusLine;
    };
    // A made-up method gets the same 405 as a known one that files do not take. The PUT carries
    // its one body byte, so it is a complete request and is refused for its method alone.
    const Case cases[] = {
        {"PATCH /pic.png HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},  // not an allowed method
        {"POST /pic.png HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},   // allowed, but not for a file
        {"PUT /new.txt HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", "HTTP/1.1 405 Method Not Allowed"},
        {"DELETE /pic.png HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"GET /missing.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"BREW /pic.png HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
    };
    for (const Case& c : cases)
    {
        Client client(live.port);
        client.Send(c.request);
        // The connection ends after an error page without the client ending first.
        const std::string answer = client.ReadAll();
        EXPECT_EQ(StatusLine(answer), c.statusLine) << c.request;
        EXPECT_NE(answer.find("\r\nContent-type: text/html; charset=utf-8\r\n"), std::string::npos);
    }
    // The status alone would not show whether a refused DELETE or PUT had still touched the disk.
    EXPECT_TRUE(std::filesystem::exists(live.root + "/pic.png"));
    EXPECT_FALSE(std::filesystem::exists(live.root + "/new.txt"));

    const std::string missing = Client(live.port).Exchange("GET /missing.txt HTTP/1.1\r\n\r\n");
    EXPECT_EQ(Body(missing), kNotFoundPage);

    // Dropped without an answer.
    EXPECT_EQ(Client(live.port).Exchange("GET /pic.png HTTP/1.1\nHost: x\n\n"), "");
    // An empty line alone is a head without lines: ParseHead fails and leaves the refusal status
    // at 0, so there is nothing to answer with. In the request before it, bare LFs end no line, so
    // that head never completes.
    EXPECT_EQ(Client(live.port).Exchange("\r\n\r\n"), "");
}

TEST(AppHTTPServerJobTest, HeadsOverTheLimitsAreAnsweredBeforeTheConnectionCloses)
{
    // The buffer holds 16,384 bytes of head and 64 lines; the reader takes bodies up to
    // 50,000,000 bytes.
    LiveServer live;
    live.Write("pic.png", "PNGDATA");
    ASSERT_TRUE(live.Start());
    // With the request line this makes 101 lines in about 1.4 KB, so the limit of 64 lines is met
    // long before the limit on bytes.
    std::string manyLines = "GET /pic.png HTTP/1.1\r\n";
    for (int i = 0; i < 100; ++i)
        manyLines += "X-Line-" + std::to_string(i) + ": v\r\n";
    // Each case crosses one limit only. The long header line has 71,680 letters against a buffer
    // of 16,384 bytes, and the last case sends just 4,096 bytes of the body it declares, so the
    // refusal must come from the declared length.
    struct Case
    {
        const char* what;
        std::string request;
        const char* statusLine;
        const char* page;
    } cases[] = {
        {"a 70 KB header line", "GET /pic.png HTTP/1.1\r\nX-Big: " + std::string(70 * 1024, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large", "431 Request header fields too large"},
        {"100 header lines", manyLines + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large",
         "431 Request header fields too large"},
        {"a declared 100 MB body", "POST /pic.png HTTP/1.1\r\nContent-Length: 100000000\r\n\r\n" + std::string(4096, 'b'),
         "HTTP/1.1 413 Request Entity Too Large", "413 Request entity too large"},
    };
    for (const Case& c : cases)
    {
        // The client keeps its side open: the answer and the end of the connection come
        // from the server alone.
        Client client(live.port);
        // Sending has to succeed although the server refuses the request before it has used all of
        // these bytes.
        ASSERT_TRUE(client.Send(c.request)) << c.what;
        const std::string answer = client.ReadAll();
        EXPECT_EQ(StatusLine(answer), c.statusLine) << c.what;
        // The rest of a refused request cannot be told from a new one, so the answer has to
        // announce the close.
        EXPECT_NE(Head(answer).find("\r\nConnection: close\r\n"), std::string::npos) << c.what << "\n" << answer;
        EXPECT_EQ(Body(answer), std::string("<HTML><HEAD><TITLE>") + c.page + "</TITLE></HEAD><BODY><h1>" + c.page +
                                    "</h1></BODY></HTML>")
            << c.what;
    }
    // The server still answers.
    EXPECT_EQ(Body(Client(live.port).Exchange("GET /pic.png HTTP/1.1\r\n\r\n")), "PNGDATA");
}

TEST(AppHTTPServerJobTest, PathsOutsideTheDocumentRootAreNotFound)
{
    LiveServer live;
    live.Write("a.txt", "inside");
    live.Write("sub/b.txt", "below");
    // Written beside the document root and not in it, so a correct server has no path to this
    // file.
    live.dir.WriteFile("docs-private/secret.txt", "secret");
    // Both links lie inside the root and point out of it. Their paths look harmless as text; only
    // resolving them shows where they lead.
    std::filesystem::create_directory_symlink(live.dir.Path() + "/docs-private", live.root + "/link");
    std::filesystem::create_symlink(live.dir.Path() + "/docs-private/secret.txt", live.root + "/file-link");
    ASSERT_TRUE(live.Start());

    // The targets climb out with plain or encoded dots and slashes, or go through the links. The
    // last three would name a file inside the root if decoded, cut at the NUL or read with
    // backslashes as separators, and are still expected to be refused.
    const char* outside[] = {
        "/%2e%2e/docs-private/secret.txt", "/..%2fdocs-private/secret.txt", "/%2e%2e%2fdocs-private%2fsecret.txt",
        "/../docs-private/secret.txt",     "/sub/../../docs-private/secret.txt", "/link/secret.txt",
        "/link/",                          "/link",                             "/file-link",
        "/sub/%2e%2e/a.txt",               "/a.txt%00.png",                      "/sub%5c..%5ca.txt",
    };
    for (const char* target : outside)
    {
        const std::string answer = Client(live.port).Exchange(std::string("GET ") + target + " HTTP/1.1\r\n\r\n");
        EXPECT_EQ(StatusLine(answer), "HTTP/1.1 404 Not Found") << target;
        // A second check beside the status: the secret must not appear in the head or the page
        // either.
        EXPECT_EQ(answer.find("secret"), std::string::npos) << target;
    }
    // Encoding as such is allowed: %2E inside a name is just a dot, and the file is found.
    EXPECT_EQ(Body(Client(live.port).Exchange("GET /sub/b%2Etxt HTTP/1.1\r\n\r\n")), "below");
}

TEST(AppHTTPServerJobTest, FolderListingSortedIgnoringCase)
{
    LiveServer live;
    live.Write("list/b.txt", "abc");
    live.Write("list/C.dat", "0123456789");
    std::filesystem::create_directories(live.root + "/list/A");
    // Time 0 leaves the date cells empty.
    for (const char* entry : {"list/b.txt", "list/C.dat", "list/A", "list", ""})
    {
        // Sets access and modification time. It is done after all entries exist, because creating
        // an entry changes the time of the folder that holds it. The root is in the list too, so
        // that no row, "../" included, has a date to show.
        const timespec times[2] = {{0, 0}, {0, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (live.root + "/" + entry).c_str(), times, 0), 0) << entry;
    }
    ASSERT_TRUE(live.Start());

    const std::string answer = Client(live.port).Exchange("GET /list/ HTTP/1.1\r\n\r\n");
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_NE(answer.find("\r\nContent-Type: text/html; charset=utf-8\r\n"), std::string::npos);
    // The name, with its ending slash, is both link and text; the size cell of a folder stays
    // empty.
    auto folderRow = [](const std::string& name) {
        return "<tr>\r\n<td valign=\"top\"><img alt=\"[dir]\" src='/Images/Folder.png'></td>\r\n<td><a href=\"" + name +
               "\">" + name +
               "</a></td>\r\n<td align=\"right\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td>\r\n<td "
               "align=\"right\"></td>\r\n</tr>\r\n";
    };
    // Differs from a folder's row in the picture, its alt text and the filled size cell.
    auto fileRow = [](const std::string& name, const std::string& size) {
        return "<tr>\r\n<td valign=\"top\"><img alt=\"[file]\" src='/Images/File.png'></td>\r\n<td><a href=\"" + name +
               "\">" + name +
               "</a></td>\r\n<td align=\"right\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td>\r\n<td align=\"right\">" +
               size + "</td>\r\n</tr>\r\n";
    };
    // The order of the rows is the point here: by byte values "C.dat" would come before "b.txt",
    // since 'C' is 67 and 'b' is 98. The sizes 3 and 10 are those of the two texts written above.
    const std::string expected =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n<html>\r\n<head>\r\n<title>Index of "
        "/list/</title>\r\n<meta content=\"text/html;charset=utf-8\" http-equiv=\"Content-Type\">\r\n</head>\r\n"
        "<body>\r\n<h1>Index of /list/</h1>\r\n"
        "<table>\r\n<tr>\r\n    <th></th>\r\n    <th>Name</th>\r\n    <th>Modified</th>\r\n    <th>Size</th>\r\n"
        "</tr>\r\n<tr>\r\n    <th colspan=\"4\"><hr></th>\r\n</tr>\r\n" +
        folderRow("../") + folderRow("A/") + fileRow("b.txt", "3") + fileRow("C.dat", "10") +
        "<tr>\r\n    <th colspan=\"4\"><hr></th>\r\n</tr>\r\n</table>\r\n<address>Zo HTTP Server/1.0 at 127.0.0.1 "
        "port " +
        std::to_string(live.port) + "</address>\r\n</body>\r\n</html>\r\n";
    EXPECT_EQ(Body(answer), expected);
}

TEST(AppHTTPServerJobTest, ListingDatesAndTheLongServerAddress)
{
    // FormatTime gives local time, so the zone is fixed before the dates are compared. tzset makes
    // the C library take up the new value, which stays in force for the rest of the process.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(HTTPDataSourceDirectory::FormatTime(1000000000), "Sep 09, 2001, 01:46:40 AM");
    // This is 22:13:20, so the value checks the twelve-hour clock and PM, while the one before it
    // checks AM and the leading zeros.
    EXPECT_EQ(HTTPDataSourceDirectory::FormatTime(1700000000), "Nov 14, 2023, 10:13:20 PM");
    // 0 means that no time is known, so it must not appear as a date in 1970.
    EXPECT_EQ(HTTPDataSourceDirectory::FormatTime(0), "");

    // A configured name that differs from the address makes the footer show both, the address in
    // parentheses; the listing test above sees the short form with the address alone.
    LiveServer live("ServerName docs.example\nServerVersionName \"Test Server/2\"\n");
    ASSERT_TRUE(live.Start());
    // An empty list is enough, since only the footer is looked at. It has to be a variable because
    // BuildPage sorts the entries in place.
    std::vector<HTTPDataSourceDirectory::Entry> none;
    const std::string page = HTTPDataSourceDirectory::BuildPage(live.server, "/x/", none);
    EXPECT_NE(page.find("<address>Test Server/2 at docs.example (127.0.0.1) port " + std::to_string(live.port) +
                        "</address>"),
              std::string::npos);
}

// One name needs two different treatments: HTML escapes where it is shown, percent codes where it
// is a link. '&' becomes "&amp;" in the text but %26 in the href.
TEST(AppHTTPServerJobTest, ListingEscapesNamesInTextAndEncodesThemInLinks)
{
    std::vector<HTTPDataSourceDirectory::Entry> entries(3);
    entries[0].mName = "a&b<c>\"d'e.txt";
    entries[0].mSize = 7;
    // The space and '%' are encoded in the link, while '~', '_', '-', '.' and the folder's slash
    // stay as they are.
    entries[1].mName = "b c%~_-./";
    entries[1].mIsFolder = true;
    // The name contains __NAME__ to show that such text comes through unchanged. The two bytes C3
    // A9 of its last letter become %C3%A9 in the link and stay raw UTF-8 in the text.
    entries[2].mName = "c__NAME__\xC3\xA9";
    const std::string page = HTTPDataSourceDirectory::BuildPage(nullptr, "/<x>/", entries);
    EXPECT_NE(page.find("<title>Index of /&lt;x&gt;/</title>"), std::string::npos) << page;
    EXPECT_NE(page.find("<h1>Index of /&lt;x&gt;/</h1>"), std::string::npos) << page;
    // Searched as one string, so the rows must also follow each other in this order with nothing
    // between them. An empty file shows 0, where a folder shows nothing.
    const std::string rows =
        "<tr>\r\n<td valign=\"top\"><img alt=\"[file]\" src='/Images/File.png'></td>\r\n"
        "<td><a href=\"a%26b%3Cc%3E%22d%27e.txt\">a&amp;b&lt;c&gt;&quot;d&#39;e.txt</a></td>\r\n"
        "<td align=\"right\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td>\r\n<td align=\"right\">7</td>\r\n</tr>\r\n"
        "<tr>\r\n<td valign=\"top\"><img alt=\"[dir]\" src='/Images/Folder.png'></td>\r\n"
        "<td><a href=\"b%20c%25~_-./\">b c%~_-./</a></td>\r\n"
        "<td align=\"right\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td>\r\n<td align=\"right\"></td>\r\n</tr>\r\n"
        "<tr>\r\n<td valign=\"top\"><img alt=\"[file]\" src='/Images/File.png'></td>\r\n"
        "<td><a href=\"c__NAME__%C3%A9\">c__NAME__\xC3\xA9</a></td>\r\n"
        "<td align=\"right\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td>\r\n<td align=\"right\">0</td>\r\n</tr>\r\n";
    EXPECT_NE(page.find(rows), std::string::npos) << page;
}

TEST(AppHTTPServerJobTest, AFolderWithItsIndexFileIsServedAsThatFile)
{
    LiveServer live(AppHTTPServer::kBuiltInConfig);
    // Port 0 lets the system pick a free one, so the test does not depend on the port in the
    // configuration.
    live.server->SetPort(0);
    live.Write("site/index.html", "<p>start</p>");
    live.Write("plain/other.txt", "x");
    ASSERT_TRUE(live.Start());
    // The index file is served with and without the ending slash.
    for (const char* target : {"/site", "/site/"})
    {
        const std::string answer = Client(live.port).Exchange(std::string("GET ") + target + " HTTP/1.1\r\n\r\n");
        EXPECT_NE(answer.find("\r\nContent-type: text/html\r\n"), std::string::npos) << answer;
        EXPECT_EQ(Body(answer), "<p>start</p>") << target;
    }
    // A folder without an index file still gets its listing, under the same configuration.
    EXPECT_NE(Client(live.port).Exchange("GET /plain/ HTTP/1.1\r\n\r\n").find("Index of /plain/"), std::string::npos);
}

TEST(AppHTTPServerJobTest, HandlersAnswerTheirPatternAndMethods)
{
    LiveServer live;
    HandlerCalls calls;
    // The mask has one bit for each method number, so this handler takes GET and nothing else.
    ASSERT_TRUE(live.server->AddHandler(&MakeFixed, &calls, 0, "/api/*", 1u << kHTTPMethodGet, 0));
    EXPECT_EQ(live.server->CountHandlers(), 1u);
    ASSERT_TRUE(live.Start());

    // The query does not keep the path from matching the pattern.
    const std::string get = Client(live.port).Exchange("GET /api/items?x=1 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(StatusLine(get), "HTTP/1.1 200 OK");
    EXPECT_EQ(Body(get), "hello");
    EXPECT_EQ(calls.calls.load(), 1);

    // POST is not in the handler's mask: the folder and file checks decide.
    const std::string post = Client(live.port).Exchange("POST /api/items HTTP/1.1\r\n\r\n");
    EXPECT_EQ(StatusLine(post), "HTTP/1.1 405 Method Not Allowed");
    // "/apiary" begins with the letters of "/api" but lacks the slash of the pattern, so the
    // handler must not get it. The 12 characters compared are the version, a space and the status
    // number.
    EXPECT_EQ(Client(live.port).Exchange("GET /apiary HTTP/1.1\r\n\r\n").substr(0, 12), "HTTP/1.1 404");
    // Still 1, so neither the POST nor "/apiary" reached the handler.
    EXPECT_EQ(calls.calls.load(), 1);

    // The function and context are the right ones, yet a different pattern must leave the handler
    // in place.
    EXPECT_FALSE(live.server->RemoveHandler(&MakeFixed, &calls, "/other/*"));
    EXPECT_TRUE(live.server->RemoveHandler(&MakeFixed, &calls, "/API/*"));
    EXPECT_EQ(live.server->CountHandlers(), 0u);
}

TEST(AppHTTPServerJobTest, ExtraHeaderLinesReplaceTheServersOwn)
{
    LiveServer live;
    HandlerCalls calls;
    // Two lines match headers the server writes itself, one of them in another case; the third is
    // new.
    calls.headers = {"content-length: 5\r\n", "X-Extra: yes\r\n", "Server: Mine\r\n"};
    live.server->AddHandler(&MakeFixed, &calls, 0, "/*", 1u << kHTTPMethodGet, 0);
    ASSERT_TRUE(live.Start());
    const std::string answer = Client(live.port).Exchange("GET /x HTTP/1.1\r\n\r\n");
    const std::string head = HeadWithoutDate(answer);
    // A replacing line takes the place of the server's own, keeping the order and the handler's
    // spelling, and the new line comes last. Comparing the whole head also shows that no header
    // appears twice.
    EXPECT_EQ(head, "HTTP/1.1 200 OK\r\nServer: Mine\r\nContent-type: text/plain\r\ncontent-length: 5\r\n"
                    "X-Extra: yes\r\n\r\n");
    EXPECT_EQ(Body(answer), "hello");
}

TEST(AppHTTPServerJobTest, AnUnknownLengthIsSentInChunks)
{
    LiveServer live;
    HandlerCalls calls;
    calls.length = HTTPDataSource::kLengthChunked;
    live.server->AddHandler(&MakeFixed, &calls, 0, "/*", 1u << kHTTPMethodGet, 0);
    ASSERT_TRUE(live.Start());
    Client client(live.port);
    client.Send("GET /x HTTP/1.1\r\n\r\n");
    std::string answer;
    char buffer[256];
    // The connection stays open after a chunked answer, so waiting for its end would block. The
    // loop looks for the final chunk instead, which may arrive split over several reads.
    while (answer.find("0\r\n\r\n") == std::string::npos)
    {
        const ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0) << answer;
        answer.append(buffer, size_t(n));
    }
    EXPECT_NE(answer.find("\r\nTransfer-Encoding: chunked\r\n"), std::string::npos);
    // Chunks are only a way of sending; the content itself must not be marked as encoded.
    EXPECT_EQ(answer.find("Content-encoding"), std::string::npos);
    // One chunk of 5 bytes, then the chunk of length 0 and the empty line that end the body.
    EXPECT_EQ(Body(answer), "5\r\nhello\r\n0\r\n\r\n");
    // The framing keeps the connection usable.
    client.Send("GET /y HTTP/1.1\r\n\r\n");
    // With the sending side ended the server has no further request to wait for, so ReadAll comes
    // to an end.
    client.EndSending();
    EXPECT_EQ(Body(client.ReadAll()), "5\r\nhello\r\n0\r\n\r\n");
}

TEST(AppHTTPServerJobTest, ResponseHeadWithoutServer)
{
    // Without a server the explanation and the date are fixed texts, which makes the whole head
    // predictable. The empty extra line is left out, and a length that ends with the connection
    // gives "Connection: close" in place of a content length.
    const auto head = AppHTTPServerJob::BuildResponseHead(nullptr, 200, HTTPDataSource::kLengthUntilClose, {"", "X: 1\r\n"});
    EXPECT_EQ(head, (std::vector<std::string>{"HTTP/1.1 200 <unknown explanation\r\n", "Server: Zo HTTP Server/1.0\r\n",
                                              "Date: Sat, 1 Jan 2000 00:00:00 GMT\r\n", "Content-type: text/plain\r\n",
                                              "Connection: close\r\n", "X: 1\r\n", "\r\n"}));
    // An extra line that is itself a status line replaces the first one, and "DATE" replaces the
    // server's date in its place. A length of 0 is a known length and is still announced.
    const auto own = AppHTTPServerJob::BuildResponseHead(nullptr, 204, 0, {"HTTP/1.1 204 Done\r\n", "DATE: today\r\n"});
    EXPECT_EQ(own[0], "HTTP/1.1 204 Done\r\n");
    EXPECT_EQ(own[2], "DATE: today\r\n");
    EXPECT_EQ(own[4], "Content-length: 0\r\n");
}

TEST(AppHTTPServerJobTest, DataSourcesReadTheRequestBody)
{
    LiveServer live;
    live.Write("a.txt", "first");
    // The pattern has no wildcard, and the mask lets only POST through.
    live.server->AddHandler(&MakeEcho, nullptr, 0, "/echo", 1u << kHTTPMethodPost, 0);
    ASSERT_TRUE(live.Start());
    Client client(live.port);
    // Part of the body comes with the head, the rest later; what the source leaves of it
    // is skipped before the next request.
    ASSERT_TRUE(client.Send("POST /echo HTTP/1.1\r\nContent-Length: 12\r\n\r\nabcd"));
    // The body has 12 bytes and the source takes 8 of them. The remaining "ijkl" would run into
    // the next request line if the server did not skip it.
    ASSERT_TRUE(client.Send("efghijkl"));
    EXPECT_EQ(Body(client.ReadResponse()), "8:abcdefgh");
    // Shorter than the source's limit of 8: reading has to stop at the declared 3 bytes and not
    // wait for more.
    ASSERT_TRUE(client.Send("POST /echo HTTP/1.1\r\nContent-Length: 3\r\n\r\nxyz"));
    EXPECT_EQ(Body(client.ReadResponse()), "3:xyz");
    // A plain file request last shows that the connection is still in step after both bodies.
    ASSERT_TRUE(client.Send("GET /a.txt HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(Body(client.ReadResponse()), "first");
}

TEST(AppHTTPServerJobTest, ConnectionsAreKeptForFurtherRequests)
{
    LiveServer live;
    live.Write("a.txt", "first");
    live.Write("b.txt", "second");
    ASSERT_TRUE(live.Start());
    Client client(live.port);
    // A body sent with a request is skipped before the next one.
    ASSERT_TRUE(client.Send("GET /a.txt HTTP/1.1\r\nContent-Length: 3\r\n\r\nxyz"));
    EXPECT_EQ(Body(client.ReadResponse()), "first");
    ASSERT_TRUE(client.Send("GET /b.txt HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(Body(client.ReadResponse()), "second");
}

// An answer's head and body are separate writes: on a kept connection with the system's
// small-packet coalescing on, the body would wait about 40 ms for the client's delayed
// acknowledgement of the head. A connection's job turns the coalescing off.
TEST(AppHTTPServerJobTest, AConnectionSendsItsWritesWithoutCoalescing)
{
    // The test listens by itself, with no server, because it needs the accepted descriptor to ask
    // for its options.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    // The port was left at 0 for bind, so the one the system chose has to be read back before the
    // client can connect.
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    Client client(ntohs(address.sin_port));
    ASSERT_TRUE(client.connected);
    // The listen backlog completes the connection before this call, which is why one thread can
    // connect first and accept afterwards.
    const int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
    ASSERT_GE(accepted, 0);
    auto noDelay = [accepted] {
        // -1 stands for a failed query, so it cannot be taken for an option that is off or on.
        int value = -1;
        socklen_t size = sizeof value;
        return getsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &value, &size) == 0 ? value : -1;
    };
    // Without this check the later 1 would prove nothing, as the option might have been on from
    // the start.
    ASSERT_EQ(noDelay(), 0) << "a fresh connection coalesces";

    HTTPServerJob job(nullptr, accepted); // closes the connection at its end
    auto* stream = new StreamSocket();
    stream->AddRef();
    stream->InitAccepted(accepted, SocketAddress{}, kSocketStateConnected);
    stream->SetDetached(true);
    {
        // Constructing the job is enough to change the option; no request is run.
        AppHTTPServerJob connection(job, nullptr, stream);
        EXPECT_EQ(noDelay(), 1);
    }
    // Gives back the reference taken above, once the job that used the stream is gone.
    stream->Release();
}

// A connection keeps its thread between requests, so with one thread a second client finds none
// free.
TEST(AppHTTPServerJobTest, WithOneThreadASecondConnectionIsClosedUnanswered)
{
    LiveServer live("ThreadsPerChild 1\n");
    live.Write("a.txt", "first");
    ASSERT_TRUE(live.Start());
    Client held(live.port);
    ASSERT_TRUE(held.Send("GET /a.txt HTTP/1.1\r\n\r\n"));
    // Reading this answer first makes sure that the only thread is taken before the second client
    // arrives.
    ASSERT_EQ(Body(held.ReadResponse()), "first"); // the first connection is being served

    Client second(live.port);
    // Connecting succeeds even so; the refusal shows as a connection that closes without a byte.
    ASSERT_TRUE(second.connected);
    second.Send("GET /a.txt HTTP/1.1\r\n\r\n");
    EXPECT_EQ(second.ReadAll(), "");

    // Turning the second client away must leave the first connection usable.
    ASSERT_TRUE(held.Send("GET /a.txt HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(Body(held.ReadResponse()), "first");
}

// The three clients cover the places where a job can be waiting: before any byte, between two
// requests and in the middle of a head. None of them closes, so Stop has to end the waits by
// itself.
TEST(AppHTTPServerJobTest, StopEndsJobsWhoseClientsHoldTheirConnections)
{
    LiveServer live;
    live.Write("a.txt", "first");
    ASSERT_TRUE(live.Start());
    Client idle(live.port);
    Client served(live.port);
    Client partial(live.port);
    ASSERT_TRUE(served.Send("GET /a.txt HTTP/1.1\r\n\r\n"));
    ASSERT_EQ(Body(served.ReadResponse()), "first");
    ASSERT_TRUE(partial.Send("GET /a.txt HTTP/1.1\r\nHost: "));
    EXPECT_TRUE(live.server->Stop());
    // Looked at right after Stop returns: the jobs must be gone by then and not merely told to
    // end.
    EXPECT_EQ(live.server->GetJobCount(), 0u);
    EXPECT_EQ(idle.ReadAll(), "");
    EXPECT_EQ(served.ReadAll(), "");
    EXPECT_EQ(partial.ReadAll(), "");
    // And it starts again on the same port, and restarts.
    ASSERT_TRUE(live.server->SetPort(htons(live.port)));
    ASSERT_TRUE(live.Start());
    EXPECT_EQ(Body(Client(live.port).Exchange("GET /a.txt HTTP/1.1\r\n\r\n")), "first");
    // A connection held across Restart shows that it ends running jobs as Stop does.
    Client held(live.port);
    ASSERT_TRUE(held.connected);
    EXPECT_TRUE(live.server->Restart());
    EXPECT_EQ(held.ReadAll(), "");
    EXPECT_EQ(Body(Client(live.port).Exchange("GET /a.txt HTTP/1.1\r\n\r\n")), "first");
}

TEST(AppHTTPServerJobTest, OutcomesAreLogged)
{
    LiveServer live("ErrorLog errors.txt\nAccessLog access.txt\nLogLevel warn\n");
    live.Write("a.txt", "first");
    ASSERT_TRUE(live.Start());
    Client(live.port).Exchange("GET /a.txt HTTP/1.1\r\n\r\n");
    Client(live.port).Exchange("GET /nothing HTTP/1.1\r\n\r\n");
    // The logs are read after Stop, when no job is left that could still write to them.
    live.server->Stop();
    const std::string access = live.dir.ReadFile("access.txt");
    const std::string errors = live.dir.ReadFile("errors.txt");
    // Searching backwards from position 0 can match only there, so this checks how the log begins.
    ASSERT_EQ(access.rfind("127.0.0.1 [", 0), 0u) << access;
    // 200 is the status and 5 the size of "first".
    EXPECT_NE(access.find("] \"GET /a.txt HTTP/1.1\" 200 5\r\n"), std::string::npos) << access;
    EXPECT_EQ(access.find("nothing"), std::string::npos);
    // The failed request goes to the error log with the size of its page, and the check before
    // this one shows that it is absent from the access log.
    EXPECT_NE(errors.find("] \"GET /nothing HTTP/1.1\" 404 " + std::to_string(kNotFoundPage.size()) + "\r\n"),
              std::string::npos)
        << errors;
}

TEST(AppHTTPServerJobTest, StartFillsEmptyFoldersAndTheServerName)
{
    Zo::Test::ScratchDirectory dir;
    // Built by hand and not through LiveServer, since the test needs a server whose folders and
    // name are still empty.
    auto* server = new AppHTTPServer();
    server->AddRef();
    char16_t previous[1024];
    ASSERT_GT(Zo::IO::GetCurrentDirectory(previous, 1024), 0);
    // The empty folders are filled from the current directory, so it must be the scratch folder
    // while Init and Start run.
    ASSERT_TRUE(Zo::IO::SetCurrentDirectory(dir.Wide().c_str()));
    server->SetPort(0);
    ASSERT_TRUE(server->Init());
    ASSERT_TRUE(server->Start());
    // Put back as soon as the server runs; the values checked below must already be stored by
    // then.
    Zo::IO::SetCurrentDirectory(previous);
    EXPECT_EQ(server->GetServerRoot(), dir.Wide() + u"/");
    EXPECT_EQ(server->GetDocumentRoot(), dir.Wide() + u"/");
    EXPECT_EQ(server->GetLogDirectory(), dir.Wide() + u"/");
    EXPECT_EQ(server->GetErrorPageDirectory(), dir.Wide() + u"/");
    EXPECT_EQ(server->GetServerName(), "127.0.0.1");
    uint32_t address = 0;
    uint16_t port = 0;
    server->GetAddress(address, port);
    URI url;
    ASSERT_TRUE(server->BuildURL("/a/b?c=1", url));
    // The port chosen by the system appears in the URL, and the query is kept. GetAddress gives
    // the port in network byte order, hence ntohs.
    EXPECT_EQ(url.GetText(), "http://127.0.0.1:" + std::to_string(ntohs(port)) + "/a/b?c=1");
    EXPECT_FALSE(server->Start()); // already running
    server->Stop();
    server->Shutdown();
    server->Release();
}

namespace {

TEST(AppHTTPServerJobTest, ConnectionCloseEndsTheConnectionAfterTheAnswerAndSaysSo)
{
    LiveServer live("KeepAliveTimeout 60\n");
    live.Write("a.txt", "first");
    ASSERT_TRUE(live.Start());
    Client client(live.port);
    // The client keeps its sending side open: only the server's close ends the read.
    ASSERT_TRUE(client.Send("GET /a.txt HTTP/1.1\r\nConnection: keep-alive, Close\r\n\r\n"));
    const std::string answer = client.ReadAll();
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_NE(Head(answer).find("\r\nConnection: close\r\n"), std::string::npos) << answer;
    EXPECT_NE(Head(answer).find("\r\nContent-length: 5\r\n"), std::string::npos);
    EXPECT_EQ(Body(answer), "first");

    // Without it the connection stays for the next request, and no Connection line is sent.
    Client kept(live.port);
    ASSERT_TRUE(kept.Send("GET /a.txt HTTP/1.1\r\n\r\n"));
    // ReadResponse and not ReadAll, since this connection is meant to stay open after the answer.
    const std::string first = kept.ReadResponse();
    EXPECT_EQ(Head(first).find("Connection:"), std::string::npos);
    ASSERT_TRUE(kept.Send("GET /a.txt HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(Body(kept.ReadResponse()), "first");
}

// The client does not end its side, so ReadAll returns because the server closed, and the head
// must have said so beforehand.
TEST(AppHTTPServerJobTest, ErrorAnswersSayTheConnectionCloses)
{
    LiveServer live;
    ASSERT_TRUE(live.Start());
    Client client(live.port);
    ASSERT_TRUE(client.Send("GET /missing.txt HTTP/1.1\r\n\r\n"));
    const std::string answer = client.ReadAll();
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 404 Not Found");
    EXPECT_NE(Head(answer).find("\r\nConnection: close\r\n"), std::string::npos) << answer;
}

// True when the server closed the connection (end of stream) within ms.
bool ClosedWithin(const Client& client, int ms, std::string& received)
{
    pollfd p{client.fd, POLLIN, 0};
    // Nothing happened within ms, or poll failed: neither shows a close. With ms at 0 this only
    // looks at the present state.
    if (poll(&p, 1, ms) <= 0)
        return false;
    char buffer[512];
    const ssize_t n = recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0)
        received.append(buffer, size_t(n));
    return n <= 0;
}

TEST(AppHTTPServerJobTest, ARequestHeadSentByteByByteIsCutOffAtTheHeadTimeOut)
{
    LiveServer live("RequestHeadTimeout 1\nTimeout 300\n");
    live.Write("a.txt", "first");
    ASSERT_TRUE(live.Start());
    Client slow(live.port);
    ASSERT_TRUE(slow.connected);
    // A byte every 100 ms keeps every single read well inside the 300-second time-out; the
    // 45 bytes take 4.5 seconds, but the whole head has only one.
    const std::string head = "GET /a.txt HTTP/1.1\r\nHost: example.com\r\nX: yz";
    std::string received;
    bool closed = false;
    for (size_t i = 0; i < head.size() && !closed; ++i)
    {
        // The result is ignored on purpose: the server may have closed already, which the next
        // line finds out.
        slow.Send(head.substr(i, 1));
        // The wait for a close is also the pause of 100 ms between two bytes.
        closed = ClosedWithin(slow, 100, received);
    }
    EXPECT_TRUE(closed) << "the head was still being read after " << head.size() << " bytes";
    EXPECT_EQ(received, ""); // dropped without an answer
}

TEST(AppHTTPServerJobTest, AKeptConnectionWaitsItsIdleTimeForTheNextRequest)
{
    // The head time-out counts from the next request's first byte, not from the last answer.
    LiveServer live("RequestHeadTimeout 1\nKeepAliveTimeout 60\n");
    live.Write("a.txt", "first");
    ASSERT_TRUE(live.Start());
    Client client(live.port);
    ASSERT_TRUE(client.Send("GET /a.txt HTTP/1.1\r\n\r\n"));
    ASSERT_EQ(Body(client.ReadResponse()), "first");
    std::string received;
    // 1.5 seconds is longer than the head time-out of 1 second and far shorter than the idle time
    // of 60, so a close here would mean that the wrong limit was applied.
    EXPECT_FALSE(ClosedWithin(client, 1500, received));
    ASSERT_TRUE(client.Send("GET /a.txt HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(Body(client.ReadResponse()), "first");
}

TEST(AppHTTPServerJobTest, SlowClientsDoNotLockOthersOut)
{
    // The head time-out is long here, so the slow clients surely still hold their
    // connections when the normal request is answered.
    LiveServer live("RequestHeadTimeout 60\n");
    live.Write("a.txt", "first");
    ASSERT_TRUE(live.Start());
    // Holding the clients keeps their connections open until the end of the test.
    std::vector<std::unique_ptr<Client>> slow;
    int pacing = 4000; // at most 20 s of pacing in all, a guard against a hang
    for (int i = 0; i < 100; ++i)
    {
        slow.push_back(std::make_unique<Client>(live.port));
        ASSERT_TRUE(slow.back()->connected);
        // The head stops inside its second line, so each of the 100 jobs goes on waiting for
        // bytes.
        ASSERT_TRUE(slow.back()->Send("GET /a.txt HTTP/1.1\r\nHost: "));
        // Paced by the accepts, so no connection waits in a full listen backlog.
        for (; pacing > 0 && live.server->GetJobCount() < size_t(i + 1); --pacing)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The 101st connection at the same time, and the only one with a complete request.
    Client normal(live.port);
    const std::string answer = normal.Exchange("GET /a.txt HTTP/1.1\r\n\r\n");
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(Body(answer), "first");
    std::string received;
    // Checked last and without waiting: had the slow clients been dropped, the normal request
    // would have proved nothing.
    for (const auto& client : slow)
        EXPECT_FALSE(ClosedWithin(*client, 0, received));
}

TEST(AppHTTPServerJobTest, AThousandRequestsFromParallelClientsAreAllAnswered)
{
    // 1,000 requests from 8 threads that each keep a connection waiting for its answer: more
    // at a time than a small thread limit would serve. (More at once than the listen backlog
    // would make the excess wait for the clients' connection retries, which only slows the
    // test.)
    LiveServer live;
    live.Write("a.txt", "first");
    ASSERT_TRUE(live.Start());
    // Each thread sends 1000 / 8 = 125 requests. The count must stay a multiple of the threads, or
    // the division drops the rest and the total checked at the end is not reached.
    constexpr size_t kRequests = 1000;
    constexpr size_t kThreads = 8;
    // The number of unanswered connections each thread may hold, so at most 8 are open at a time
    // here.
    constexpr size_t kWindow = 1;
    std::atomic<size_t> answered{0};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            std::vector<std::unique_ptr<Client>> waiting;
            // Finishes the oldest connection first. Only a complete and correct body is counted,
            // so a refused or cut answer shows up as a missing one.
            auto collect = [&] {
                if (Body(waiting.front()->ReadAll()) == "first")
                    ++answered;
                waiting.erase(waiting.begin());
            };
            for (size_t i = 0; i < kRequests / kThreads; ++i)
            {
                // Makes room before the next connection is opened, so the window is never
                // exceeded.
                if (waiting.size() == kWindow)
                    collect();
                waiting.push_back(std::make_unique<Client>(live.port));
                // Asks for the close because collect reads to the end of the connection.
                waiting.back()->Send("GET /a.txt HTTP/1.1\r\nConnection: close\r\n\r\n");
            }
            // The last connections are still waiting when the loop ends and have to be counted
            // too.
            while (!waiting.empty())
                collect();
        });
    // The joins must come before the total is read, as the threads use variables of this function
    // by reference.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(answered.load(), kRequests);
}

} // namespace
