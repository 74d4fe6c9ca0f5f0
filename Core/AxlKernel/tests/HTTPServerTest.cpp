#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/net/BuildURL.h"
#include "Core/AxlKernel/net/HTTPServer.h"
#include "Core/AxlKernel/net/HTTPServerJob.h"
#include "Core/AxlKernel/net/InterfaceAddress.h"
#include "Core/AxlKernel/net/URI.h"

#include "Core/AxlKernel/tests/CollectingStream.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Zo::Test::CollectingStream;

struct ServerHolder
{
    HTTPServer* mServer = new HTTPServer();
    ServerHolder() { mServer->AddRef(); }
    ~ServerHolder() { mServer->Release(); }
};

int Connect(uint32_t address, uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    target.sin_port = port;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

// Starts the server on a port the system chooses and tells where it listens.
bool StartOnAnyPort(HTTPServer& server, uint32_t& address, uint16_t& port)
{
    return server.SetPort(0) && server.Start() && server.GetAddress(address, port);
}

TEST(HTTPServer, BindsLoopbackByDefaultAndRestarts)
{
    ServerHolder holder;
    HTTPServer& server = *holder.mServer;
    ASSERT_TRUE(server.Init());
    ASSERT_TRUE(server.SetPort(0)); // any free port
    ASSERT_TRUE(server.Start());
    EXPECT_FALSE(server.Start());

    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(server.GetAddress(address, port));
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
    EXPECT_NE(port, 0);

    EXPECT_FALSE(server.SetPort(htons(8080))); // refused while running
    EXPECT_TRUE(server.Restart());              // stop reports success, so it starts again
    EXPECT_TRUE(server.IsRunning());
    EXPECT_TRUE(server.Stop());
    EXPECT_FALSE(server.IsRunning());
    EXPECT_FALSE(server.Stop()); // nothing left to stop
    EXPECT_TRUE(server.SetPort(0));
    EXPECT_TRUE(server.Restart()); // not running: just starts
    EXPECT_TRUE(server.Shutdown());
    EXPECT_FALSE(server.IsRunning());
}

TEST(HTTPServer, EveryAddressAdvertisesTheFirstInterface)
{
    ServerHolder holder;
    HTTPServer& server = *holder.mServer;
    uint32_t address = 1;
    uint16_t port = 0;
    EXPECT_FALSE(server.GetAddress(address, port)); // no port yet
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK));

    sockaddr_in first{};
    ASSERT_TRUE(GetInterfaceAddress(first, 0)); // loopback at least
    ASSERT_TRUE(server.SetBindAddress(0, htons(1234))); // "BindAddress *"
    EXPECT_TRUE(server.GetAddress(address, port));
    EXPECT_EQ(address, first.sin_addr.s_addr);
    EXPECT_EQ(port, htons(1234));
}

TEST(HTTPServer, InterfaceAddressesPutLoopbackLast)
{
    std::vector<uint32_t> addresses;
    sockaddr_in entry{};
    for (uint32_t i = 0; i < 21 && GetInterfaceAddress(entry, i); ++i)
    {
        EXPECT_EQ(entry.sin_family, AF_INET);
        addresses.push_back(ntohl(entry.sin_addr.s_addr));
    }
    ASSERT_FALSE(addresses.empty());
    EXPECT_LE(addresses.size(), 20u);
    EXPECT_FALSE(GetInterfaceAddress(entry, uint32_t(addresses.size()))); // beyond the list
    // Once a loopback address (127/8) appears, only loopback addresses follow.
    bool loopbackSeen = false;
    for (uint32_t address : addresses)
    {
        const bool loopback = (address >> 24) == 127;
        EXPECT_TRUE(loopback || !loopbackSeen);
        loopbackSeen = loopbackSeen || loopback;
    }
    EXPECT_TRUE(loopbackSeen);
}

TEST(HTTPServer, BuildURLWritesEveryGivenPart)
{
    struct Case
    {
        const char* host;
        uint16_t port;
        const char* portText;
        const char* path;
        const char* parameters;
        const char* query;
        const char* fragment;
        const char* user;
        const char* password;
        const char* expected;
    };
    const Case cases[] = {
        {"h", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "http://h"},
        {"h", 8080, nullptr, "/p", nullptr, nullptr, nullptr, nullptr, nullptr, "http://h:8080/p"},
        {"h", 8080, "web", "/p", nullptr, nullptr, nullptr, nullptr, nullptr, "http://h:web/p"},
        {"h", 0, nullptr, "/p", "type=a", "q=1&r=2", "top", nullptr, nullptr, "http://h/p;type=a?q=1&r=2#top"},
        {"h", 81, nullptr, "/", nullptr, nullptr, nullptr, "ann", nullptr, "http://ann@h:81/"},
        {"h", 81, nullptr, "/", nullptr, nullptr, nullptr, "ann", "pw", "http://ann:pw@h:81/"},
        {"h", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "pw", "http://h"}, // no user, no password
        {"h", 0, "", "", "", "", "", "", "", "http://:@h:;?#"},                          // empty parts are given parts
    };
    for (const Case& c : cases)
    {
        std::string url = "old";
        EXPECT_TRUE(BuildURL(url, c.host, c.port, c.portText, c.path, c.parameters, c.query, c.fragment, c.user,
                             c.password));
        EXPECT_EQ(url, c.expected);
    }
    std::string url = "old";
    EXPECT_FALSE(BuildURL(url, nullptr, 80, nullptr, "/", nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(url, "");
}

TEST(HTTPServer, PathSettingsAcceptOnlyAbsolutePathsWithoutDotComponents)
{
    ServerHolder holder;
    HTTPServer& server = *holder.mServer;
    const std::u16string longest = u"/" + std::u16string(254, u'a');
    const std::pair<std::u16string, bool> cases[] = {
        {u"/srv/www", true},
        {u"/srv/www/", true},
        {u"/srv/my.site", true}, // a dot inside a name is fine
        {longest, true},
        {longest + u"a", false}, // 256 characters
        {u"", false},
        {u"srv/www", false},
        {u"C:\\www", false},
        {u"/srv/../etc", false},
        {u"/srv/..", false},
        {u"/srv/./www", false},
        {u"/srv/.hidden", false},
        {u"/srv\\..\\etc", false},
    };
    ASSERT_TRUE(server.SetDocumentRoot(u"/kept"));
    for (const auto& [path, accepted] : cases)
    {
        EXPECT_EQ(server.SetDocumentRoot(path.c_str()), accepted) << std::string(path.begin(), path.end());
        EXPECT_EQ(server.GetDocumentRoot(), accepted ? path : u"/kept");
        server.SetDocumentRoot(u"/kept");
    }
    EXPECT_FALSE(server.SetServerRoot(nullptr));
    EXPECT_TRUE(server.SetServerRoot(u"/srv"));
    EXPECT_EQ(server.GetServerRoot(), u"/srv");
    EXPECT_FALSE(server.SetLogDirectory(u"/srv/../../var/log"));
    EXPECT_FALSE(server.SetErrorPageDirectory(u"errors"));
}

struct JobProbe
{
    std::atomic<int> mServed{0};
    std::atomic<bool> mIgnoreStop{false};
    std::atomic<bool> mRelease{false};
};

// Reads until the peer or a stop ends the connection.
void BlockingHandler(HTTPServerJob& job, void* userData)
{
    auto* probe = static_cast<JobProbe*>(userData);
    ++probe->mServed;
    char buffer[64];
    while (job.IsActive() && recv(job.GetSocket(), buffer, sizeof buffer, 0) > 0)
    {
    }
}

TEST(HTTPServer, ConnectionsBecomeJobsAndStopCooperatively)
{
    ServerHolder holder;
    HTTPServer& server = *holder.mServer;
    JobProbe probe;
    server.SetJobHandler(&BlockingHandler, &probe);
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(StartOnAnyPort(server, address, port));

    const int client = Connect(address, port);
    ASSERT_GE(client, 0);
    for (int i = 0; i < 2000 && server.GetJobCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(server.GetJobCount(), 1u);

    // The job blocks in a read; stopping wakes it by shutting the socket, never by killing.
    EXPECT_TRUE(server.Stop());
    EXPECT_EQ(server.GetJobCount(), 0u);
    EXPECT_EQ(probe.mServed.load(), 1);
    char byte = 0;
    EXPECT_EQ(recv(client, &byte, 1, 0), 0); // the server's side is closed
    close(client);
}

struct LoggingProbe
{
    std::atomic<int> mRunning{0};
    std::atomic<int> mFinished{0};
};

// Logs through the server until asked to stop.
void LoggingHandler(HTTPServerJob& job, void* userData)
{
    auto* probe = static_cast<LoggingProbe*>(userData);
    ++probe->mRunning;
    while (job.IsActive())
    {
        job.GetServer()->LogF("job %d\n", job.GetSocket());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ++probe->mFinished;
}

// Stop waits for its jobs outside the lock that their logging takes: jobs that log in a loop
// see the stop and end before Stop returns.
TEST(HTTPServer, StopEndsJobsThatLogWhileTheyRun)
{
    ServerHolder holder;
    HTTPServer& server = *holder.mServer;
    CollectingStream log;
    server.SetLogStream(&log);
    LoggingProbe probe;
    server.SetJobHandler(&LoggingHandler, &probe);
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(StartOnAnyPort(server, address, port));
    int clients[3];
    for (int& client : clients)
    {
        client = Connect(address, port);
        ASSERT_GE(client, 0);
    }
    for (int i = 0; i < 5000 && probe.mRunning.load() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(probe.mRunning.load(), 3);

    EXPECT_TRUE(server.Stop()); // every thread ended
    EXPECT_EQ(probe.mFinished.load(), 3);
    EXPECT_EQ(server.GetJobCount(), 0u);
    EXPECT_FALSE(server.IsRunning());
    EXPECT_TRUE(server.Restart()); // and the server starts again afterwards
    EXPECT_TRUE(server.Stop());
    server.SetLogStream(nullptr);
    EXPECT_NE(log.mText.find("job "), std::string::npos);
    for (int client : clients)
        close(client);
}

TEST(HTTPServerJob, StopOnItsOwnThreadDoesNothing)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    auto* job = new HTTPServerJob(nullptr, pair[0]);
    job->AddRef();
    static std::atomic<int> ownStop;
    ownStop = -1; // fresh on every run of the test
    ASSERT_TRUE(job->Start([](HTTPServerJob& self, void*) { ownStop = self.Stop() ? 1 : 0; }, nullptr));
    EXPECT_TRUE(job->Stop());
    EXPECT_EQ(ownStop.load(), 1);
    EXPECT_FALSE(job->IsConnectionActive());
    job->Release();
    close(pair[1]);
}

TEST(HTTPServerJob, AJobThatWillNotStopIsLeftRunningNotKilled)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    auto* job = new HTTPServerJob(nullptr, pair[0]);
    job->AddRef();
    static std::atomic<bool> release;
    static std::atomic<bool> finished;
    release = false; // fresh on every run of the test
    finished = false;
    ASSERT_TRUE(job->Start(
        [](HTTPServerJob&, void*) {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            finished = true;
        },
        nullptr));
    EXPECT_FALSE(job->Stop()); // reported, after the active flag and the socket shutdown
    EXPECT_FALSE(job->IsActive());
    EXPECT_FALSE(finished.load());
    release = true; // the thread ends by itself
    for (int i = 0; i < 2000 && !job->HasThreadEnded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(finished.load());
    EXPECT_TRUE(job->Stop());
    job->Release();
    close(pair[1]);
}

TEST(HTTPServerJob, SendHeadersAndDrain)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    auto* job = new HTTPServerJob(nullptr, pair[0]);
    job->AddRef();
    HTTPHeaderRecord headers[2] = {};
    std::strcpy(headers[0].mText, "HTTP/1.1 200 OK\r\n");
    std::strcpy(headers[1].mText, "Content-Length: 0\r\n");
    EXPECT_TRUE(job->SendHeaders(headers, 2));
    char buffer[128] = {};
    const ssize_t got = recv(pair[1], buffer, sizeof buffer - 1, 0);
    EXPECT_EQ(std::string(buffer, size_t(got > 0 ? got : 0)), "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n");

    ASSERT_EQ(send(pair[1], "leftover", 8, 0), 8);
    job->DrainAndClose();
    EXPECT_FALSE(job->IsConnectionActive());
    EXPECT_FALSE(job->SendHeaders(headers, 2));
    EXPECT_EQ(recv(pair[1], buffer, sizeof buffer, 0), 0);
    job->Release();
    close(pair[1]);
}

TEST(HTTPServer, SettingsAndLogs)
{
    ServerHolder holder;
    HTTPServer& server = *holder.mServer;
    EXPECT_EQ(server.AsInterface(HTTPServer::kInterfaceId), &server);
    EXPECT_EQ(server.AsInterface(HTTPServer::kBaseInterfaceId), &server);
    EXPECT_EQ(server.AsInterface(1), nullptr);

    server.SetLogEnabled(15, true);
    server.SetLogEnabled(3, false);
    EXPECT_EQ(server.GetLogEnabled(), 12u);

    EXPECT_TRUE(server.SetDocumentRoot(u"/srv/www"));
    EXPECT_FALSE(server.SetDocumentRoot(std::u16string(256, u'a').c_str()));
    EXPECT_EQ(server.GetDocumentRoot(), u"/srv/www");

    CollectingStream log;
    server.SetLogStream(&log);
    EXPECT_EQ(log.mRefs, 1);
    server.LogF("GET %s %d\n", "/index.html", 200);
    server.LogF("%s", std::string(2048, 'x').c_str()); // too long: dropped whole
    server.WriteLog("tail", -1);
    EXPECT_EQ(log.mText, "GET /index.html 200\ntail");
    server.SetLogStream(nullptr);
    EXPECT_EQ(log.mRefs, 0);

    ASSERT_TRUE(server.SetBindAddress(htonl(INADDR_LOOPBACK), htons(8080)));
    ASSERT_TRUE(server.SetPort(0));
    ASSERT_TRUE(server.Start());
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(server.GetAddress(address, port));
    URI url;
    EXPECT_TRUE(server.GetURL("/status", url));
    // The port the system chose is named.
    EXPECT_EQ(url.GetText(), "http://127.0.0.1:" + std::to_string(ntohs(port)) + "/status");
    server.Stop();
}

TEST(HTTPServer, HeaderValues)
{
    HTTPHeaderRecord headers[3] = {};
    std::strcpy(headers[0].mText, "Content-Lengthy: 7");
    std::strcpy(headers[1].mText, "Content-Length:  42");
    std::strcpy(headers[2].mText, "content-length:9");
    const char* value = HTTPServer::GetHeaderValue(headers, 3, "content-length", 0);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "42");
    EXPECT_STREQ(HTTPServer::GetHeaderValue(headers, 3, "Content-Length", 1), "9");
    EXPECT_EQ(HTTPServer::GetHeaderValue(headers, 3, "Content-Length", 2), nullptr);
    EXPECT_EQ(HTTPServer::GetHeaderValue(headers, 3, "Host", 0), nullptr);
}

} // namespace
