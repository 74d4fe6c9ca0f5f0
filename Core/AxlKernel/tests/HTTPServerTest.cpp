#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/net/URI.h"
#include "Core/AxlKernel/net/HTTPServer.h"
#include "Core/AxlKernel/net/HTTPServerJob.h"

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

TEST(HTTPServer, EveryAddressOnlyWhenAsked)
{
    ServerHolder holder;
    HTTPServer& server = *holder.mServer;
    uint32_t address = 1;
    uint16_t port = 0;
    EXPECT_FALSE(server.GetAddress(address, port)); // no port yet
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK));

    ASSERT_TRUE(server.SetBindAddress(0, htons(1234))); // "BindAddress *"
    EXPECT_TRUE(server.GetAddress(address, port));
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK)); // reported, never swapped for an interface
    EXPECT_EQ(port, htons(1234));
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
    ASSERT_TRUE(server.SetPort(0));
    ASSERT_TRUE(server.Start());
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(server.GetAddress(address, port));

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
    URI url;
    EXPECT_TRUE(server.GetURL("/status", url));
    EXPECT_EQ(url.GetText(), "http://127.0.0.1/status");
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
