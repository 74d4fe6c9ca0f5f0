/*
 * Exercises the application HTTP server without sending it a request: each test creates its own
 * server, feeds it configuration text or calls its setters, and checks what the getters report.
 * Reading a configuration changes the server's state in place, so successive reads add to each
 * other and the order of directives matters. Most tests leave the server stopped; one starts it to
 * check that configuration is refused while it runs. The path and log tests use a scratch
 * directory, because their results depend on real files and links.
 */
#include "AxlNetwork/HTTPServer/AppHTTPServer.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Owns one reference for the length of a scope. A failed ASSERT returns from the test at once, and
// the destructor still gives the reference back then.
struct ServerPtr
{
    ServerPtr() : server(new AppHTTPServer()) { server->AddRef(); }
    ~ServerPtr() { server->Release(); }
    AppHTTPServer* operator->() const { return server; }
    AppHTTPServer* server;
};

} // namespace

TEST(AppHTTPServerTest, BuiltInConfiguration)
{
    ServerPtr server;
    ASSERT_TRUE(server->ReadConfigText(AppHTTPServer::kBuiltInConfig));
    // The port is kept in network byte order, so it needs ntohs before it is compared with a plain
    // number.
    EXPECT_EQ(ntohs(server->GetPort()), 8088);
    EXPECT_EQ(server->GetTimeout(), 300u);
    EXPECT_EQ(server->GetDirectoryIndex(), u"index.html");
    EXPECT_EQ(server->GetLogEnabled(), uint32_t(HTTPServer::kLogError));
    EXPECT_EQ(server->GetLogFile(HTTPServer::kLogError), u"ErrorLog.txt");
    EXPECT_EQ(server->GetLogLevel(), 3);
    EXPECT_EQ(server->GetServerVersionName(), "Lumox HTTP Server / 1.01.00");
    EXPECT_EQ(server->GetDefaultType(), "text/plain");
    EXPECT_FALSE(server->GetServerAdmin().empty());
}

TEST(AppHTTPServerTest, DefaultsBeforeAnyConfiguration)
{
    ServerPtr server;
    EXPECT_EQ(server->GetServerVersionName(), "Zo HTTP Server/1.0");
    EXPECT_EQ(server->GetServerName(), "");
    EXPECT_EQ(server->GetLogFile(HTTPServer::kLogAccess), u"AccessLog.txt");
    EXPECT_EQ(server->GetLogFile(HTTPServer::kLogReferer), u"RefererLog.txt");
    EXPECT_EQ(server->GetLogFile(HTTPServer::kLogAgent), u"AgentLog.txt");
    EXPECT_EQ(server->GetLogFile(3), u""); // not one kind
    EXPECT_EQ(server->GetLogEnabled(), 0u);
    EXPECT_EQ(ntohs(server->GetPort()), 80);
    EXPECT_EQ(server->GetTimeout(), 30u);
    EXPECT_EQ(server->GetKeepAliveTimeout(), 15u);
    EXPECT_EQ(server->GetMaxKeepAliveRequests(), 100u);
    EXPECT_EQ(server->GetThreadsPerChild(), 0xFFFFFFFFu); // no limit
    uint32_t body = 0, fields = 0;
    server->GetRequestLimits(body, fields);
    EXPECT_EQ(body, 16384u);
    EXPECT_EQ(fields, 64u);
    EXPECT_EQ(server->GetRequestHeadTimeout(), 5u);
    // A single directive changes its own setting; the head timeout goes from its default 5 to 2.
    ASSERT_TRUE(server->ReadConfigText("RequestHeadTimeout 2\n"));
    EXPECT_EQ(server->GetRequestHeadTimeout(), 2u);
}

TEST(AppHTTPServerTest, LogLevels)
{
    // Words match in any case. An unknown or empty word gives 3, the same level as "warn", so a
    // result of 3 does not prove that the word was recognised.
    const std::pair<const char*, int32_t> cases[] = {
        {"debug", 0}, {"info", 1}, {"notice", 2}, {"warn", 3}, {"ERROR", 4},
        {"crit", 5},  {"alert", 6}, {"Emerg", 7}, {"loud", 3}, {"", 3},
    };
    for (const auto& [word, level] : cases)
        EXPECT_EQ(AppHTTPServer::ParseLogLevel(word), level) << word;

    ServerPtr server;
    ASSERT_TRUE(server->ReadConfigText("LogLevel crit\n"));
    EXPECT_EQ(server->GetLogLevel(), 5);
    // An unknown word does not keep the earlier level: 5 from "crit" falls back to 3, and the read
    // still succeeds.
    ASSERT_TRUE(server->ReadConfigText("LogLevel whatever\n"));
    EXPECT_EQ(server->GetLogLevel(), 3);
}

TEST(AppHTTPServerTest, CustomLogCombinedEnablesAccessAndError)
{
    ServerPtr server;
    // Only the first line takes effect. An unknown format or a missing one is skipped without
    // failing the read, so y.txt and z.txt appear nowhere below.
    ASSERT_TRUE(server->ReadConfigText("CustomLog x.txt combined\nCustomLog y.txt nonsense\nCustomLog z.txt\n"));
    EXPECT_EQ(server->GetLogEnabled(), uint32_t(HTTPServer::kLogAccess | HTTPServer::kLogError));
    EXPECT_EQ(server->GetLogFile(HTTPServer::kLogAccess), u"x.txt");
    EXPECT_EQ(server->GetLogFile(HTTPServer::kLogError), u"x.txt");
    EXPECT_EQ(server->GetLogFile(HTTPServer::kLogReferer), u"RefererLog.txt");
}

TEST(AppHTTPServerTest, ErrorDocuments)
{
    ServerPtr server;
    // Only the 404 line yields a local file. A URL, a quoted message, code 0, a missing document
    // and a code that is not a number leave nothing for GetErrorDocument to return, yet the read
    // as a whole succeeds.
    ASSERT_TRUE(server->ReadConfigText("ErrorDocument 404 missing.html\n"
                                       "ErrorDocument 500 http://elsewhere/e.html\n"
                                       "ErrorDocument 403 \"denied\n"
                                       "ErrorDocument 0 zero.html\n"
                                       "ErrorDocument 401\n"
                                       "ErrorDocument x bad.html\n"));
    std::u16string path;
    EXPECT_TRUE(server->GetErrorDocument(404, path));
    EXPECT_EQ(path, u"missing.html");
    EXPECT_FALSE(server->GetErrorDocument(500, path));
    EXPECT_FALSE(server->GetErrorDocument(403, path));
    EXPECT_FALSE(server->GetErrorDocument(0, path));
    EXPECT_FALSE(server->GetErrorDocument(401, path));
    // The setter refuses code 0 itself, so the rule does not depend on the configuration parser.
    EXPECT_FALSE(server->SetErrorDocument(0, u"a.html"));
}

TEST(AppHTTPServerTest, NumbersAddressesAndSwitches)
{
    ServerPtr server;
    // Comments, blank lines, unknown names and unusable values are passed over, and reading goes
    // on to the next line. Blanks around a directive and a carriage return before the line feed
    // are not part of the value.
    ASSERT_TRUE(server->ReadConfigText("# a comment line\n"
                                       "   \n"
                                       "  KeepAliveTimeout 7  \r\n"
                                       "MaxKeepAliveRequests 9\n"
                                       "ThreadsPerChild 1\n"
                                       "LimitRequestBody 60000\n"
                                       "LimitRequestFields 12\n"
                                       "Listen 10.1.2.3\n"
                                       "Listen 9000\n"
                                       "DefaultFileSource off\n"
                                       "AddType image/x-test .TST\n"
                                       "ServerName \"my host\"\n"
                                       "Timeout\n"
                                       "Timeout 12x\n"
                                       "Port 70000\n"
                                       "Unknown 1\n"));
    EXPECT_EQ(server->GetKeepAliveTimeout(), 7u);
    EXPECT_EQ(server->GetMaxKeepAliveRequests(), 9u);
    EXPECT_EQ(server->GetThreadsPerChild(), 1u);
    uint32_t body = 0, fields = 0;
    server->GetRequestLimits(body, fields);
    EXPECT_EQ(body, 60000u);
    EXPECT_EQ(fields, 12u);
    // Cut to 16 bits, 70000 would become 4464; the value is dropped instead, and the 9000 from the
    // earlier Listen line remains.
    EXPECT_EQ(ntohs(server->GetPort()), 9000); // "Port 70000" does not fit and is ignored
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(server->GetAddress(address, port));
    // "Listen 9000" set only the port, so the address from the Listen line before it is still
    // there, in network byte order.
    EXPECT_EQ(address, htonl(0x0A010203u));
    EXPECT_FALSE(server->GetDefaultFileSource());
    std::string type;
    // The type was added for ".TST" and is found as "tst": neither the case nor the leading dot
    // counts.
    EXPECT_TRUE(server->GetContentType(u"tst", type, false));
    EXPECT_EQ(type, "image/x-test");
    // Without an added type the MIME table answers, then the default type.
    EXPECT_TRUE(server->GetContentType(u".PNG", type, false));
    EXPECT_EQ(type, "image/png");
    // The last argument decides whether the default type may answer for an unknown extension. With
    // false the caller learns that there is no match.
    EXPECT_FALSE(server->GetContentType(u"qqq", type, false));
    EXPECT_TRUE(server->GetContentType(u"qqq", type, true));
    EXPECT_EQ(type, "text/plain");
    EXPECT_EQ(server->GetServerName(), "my host");
    // Neither "Timeout" without a value nor "12x" changes the setting; a number with trailing
    // letters is not read as 12.
    EXPECT_EQ(server->GetTimeout(), 30u); // the application server's default stays
}

TEST(AppHTTPServerTest, ConfigFile)
{
    Zo::Test::ScratchDirectory dir;
    {
        // The inner block closes the stream, so the text is on disk before the server opens the
        // file.
        std::ofstream out(dir.Path() + "/server.conf");
        // The 600 character line tests that an overlong line does no harm to its neighbours: the
        // directive after it must still be read as a line of its own.
        out << "Port 8123\n" << std::string(600, 'x') << "\nDirectoryIndex start.html\n";
    }
    ServerPtr server;
    EXPECT_TRUE(server->ReadConfigFile(dir.Wide("server.conf").c_str()));
    EXPECT_EQ(ntohs(server->GetPort()), 8123);
    EXPECT_EQ(server->GetDirectoryIndex(), u"start.html");
    EXPECT_FALSE(server->ReadConfigFile(dir.Wide("missing.conf").c_str()));
    EXPECT_FALSE(server->ReadConfigText(nullptr));
}

TEST(AppHTTPServerTest, ConfigurationIsRefusedWhileRunning)
{
    ServerPtr server;
    ASSERT_TRUE(server->Init());
    ASSERT_TRUE(server->SetPort(0)); // any free port
    ASSERT_TRUE(server->Start());
    // Port 0 leaves the choice to the system, so the value is taken after Start and serves as the
    // reference for the refused changes below.
    const uint16_t port = server->GetPort();
    EXPECT_FALSE(server->ReadConfigText("Port 8088\nDirectoryIndex other.html\n"));
    EXPECT_FALSE(server->SetPort(htons(8088)));
    EXPECT_EQ(server->GetPort(), port);
    // The whole text is refused, not just its Port line; the directory index is still the empty
    // one of an unconfigured server.
    EXPECT_EQ(server->GetDirectoryIndex(), u"");
    EXPECT_TRUE(server->Stop());
    EXPECT_TRUE(server->Shutdown());
}

// Two checks work together here. MapURLToPath judges the decoded URL text and builds a path, while
// IsPathUnderRoot looks at the file system and follows links. A path can pass the first and fail
// the second, as "/link/secret.txt" does, so a caller needs both.
TEST(AppHTTPServerTest, URLPathsStayUnderTheDocumentRoot)
{
    namespace fs = std::filesystem;
    Zo::Test::ScratchDirectory dir;
    const std::string root = dir.Path() + "/docs";
    fs::create_directories(root + "/sub");
    // The name begins with "docs" on purpose: a plain comparison of leading characters would take
    // this directory for part of the root.
    fs::create_directories(dir.Path() + "/docs-private");
    std::ofstream(root + "/a.txt") << "a";
    std::ofstream(root + "/sub/b.txt") << "b";
    std::ofstream(dir.Path() + "/docs-private/secret.txt") << "s";
    fs::create_directory_symlink(dir.Path() + "/docs-private", root + "/link");

    ServerPtr server;
    ASSERT_TRUE(server->SetDocumentRoot(dir.Wide("docs").c_str()));

    struct Case
    {
        const char* url;
        bool mapped;
        const char* relative; // when mapped: the path below the root
        bool under;           // when mapped
    };
    // Escapes are decoded before the check, so "%2e%2e" counts as "..". Dot segments are refused
    // even where they would stay inside the root, as in "/sub/../a.txt". A missing file still
    // maps, but is not reported as under the root.
    const Case cases[] = {
        {"/a.txt", true, "a.txt", true},
        {"/sub/b%2Etxt", true, "sub/b.txt", true},
        {"/sub", true, "sub", true},
        {"/", true, "", true},
        {"/link/secret.txt", true, "link/secret.txt", false}, // a link out of the root
        {"/link", true, "link", false},
        {"/missing.txt", true, "missing.txt", false},
        {"/%2e%2e/docs-private/secret.txt", false, "", false},
        {"/..%2fdocs-private/secret.txt", false, "", false},
        {"/%2Fetc/passwd", false, "", false},
        {"/../docs-private/secret.txt", false, "", false},
        {"/sub/../a.txt", false, "", false},
        {"/sub/./b.txt", false, "", false},
        {"/sub/..", false, "", false},
        {"/a%00b", false, "", false},
        {"/a%5cb", false, "", false},
        {"", false, "", false},
    };
    for (const Case& c : cases)
    {
        // Starting with text in the string shows that a refused URL clears it and leaves no stale
        // path behind.
        std::string path = "left over";
        EXPECT_EQ(server->MapURLToPath(c.url, path), c.mapped) << c.url;
        if (!c.mapped)
        {
            EXPECT_EQ(path, "") << c.url;
            continue;
        }
        // For "/" the relative part is empty, so the expected path is the root with a trailing
        // slash.
        EXPECT_EQ(path, root + "/" + c.relative) << c.url;
        EXPECT_EQ(server->IsPathUnderRoot(path), c.under) << c.url;
    }
    // A sibling whose name begins with the root's name is not inside it.
    EXPECT_FALSE(server->IsPathUnderRoot(dir.Path() + "/docs-private/secret.txt"));
    EXPECT_FALSE(server->IsPathUnderRoot(dir.Path()));
}

TEST(AppHTTPServerTest, LogsGoToTheFirstEnabledKindAndTheErrorLogHonoursTheLevel)
{
    Zo::Test::ScratchDirectory dir;
    ServerPtr server;
    ASSERT_TRUE(server->SetLogDirectory(dir.Wide("logs/new").c_str())); // made on first use
    // Naming a file also enables that log. The leading slash does not make the path absolute:
    // errors.txt is read back from the log directory below.
    ASSERT_TRUE(server->ReadConfigText("ErrorLog /errors.txt\nAgentLog agents.txt\n"));
    EXPECT_EQ(server->GetLogLevel(), 3);

    EXPECT_FALSE(server->WriteLog(HTTPServer::kLogAccess, 7, "no access log\n", -1));
    EXPECT_FALSE(server->WriteLog(HTTPServer::kLogError, 2, "below the level\n", -1));
    EXPECT_TRUE(server->WriteLog(HTTPServer::kLogError, 4, "an error\n", -1));
    // The last argument is a byte count, and -1 writes up to the terminator. Ten bytes cover "a
    // warning" and its line feed, so "rest" is left out.
    EXPECT_TRUE(server->WriteLog(HTTPServer::kLogError, 3, "a warning\nrest", 10));
    // The error log is first of the mask; below the level the agent log takes the line.
    EXPECT_TRUE(server->WriteLog(HTTPServer::kLogError | HTTPServer::kLogAgent, 1, "agent line\n", -1));
    // Closing comes before reading, so that the lines are in the files; the next WriteLog opens
    // its file again.
    server->CloseLogs();

    auto read = [&](const char* name) {
        std::ifstream in(dir.Path() + "/logs/new/" + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read("errors.txt"), "an error\na warning\n");
    EXPECT_EQ(read("agents.txt"), "agent line\n");

    // Appends after reopening.
    EXPECT_TRUE(server->WriteLog(HTTPServer::kLogError, 5, "again\n", -1));
    server->CloseLogs();
    EXPECT_EQ(read("errors.txt"), "an error\na warning\nagain\n");
}
