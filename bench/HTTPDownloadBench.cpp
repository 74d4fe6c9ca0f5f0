// 100 MiB over loopback from the document test server, plain and TLS: the framework HTTP
// client, curl -o /dev/null of the same URL (when curl is installed) and, plain, a bare
// socket read loop. Bytes per second are reported per benchmark (MiB/s = bytes_per_second
// / 1048576).

#include "AxlNetwork/AxlInternet/HTTPClient.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/Axlssl/source/ISSLFileSystem.h"
#include "AxlNetwork/Axlssl/source/SSLManager.h"
#include "AxlNetwork/tests/support/AxlDocTestServer.h"
#include "AxlNetwork/tests/support/AxlTlsTestPki.h"

#include "Core/AxlKernel/io/IStream.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Times repeated downloads of one 104,857,600-byte body from two in-process servers that all the
// benchmarks share. ClientDownload submits a request whose body goes to a counting sink, sleeps on
// a tWaiter until the listener reports the end, then waits for the worker before it reads the
// sink. Curl starts a new process per download, and the socket loop opens a new connection per
// download. Server start and URL building come before the timed loops.
constexpr uint64_t kSize = 100ull << 20;

// Counts and drops what is written.
class tSinkStream final : public Zo::IO::IStream
{
public:
    uint64_t mBytes = 0;
    // The reference count is constant and nothing is ever deleted, because the sink is a local of
    // the download loop. It must therefore outlive each use by the client.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    uint32_t GetType() override { return 2; }
    int32_t GetAccessFlags() override { return Zo::IO::kAccessFlagWrite; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return 0; }
    bool SetSize(uint32_t) override { return true; }
    int32_t GetPosition(int32_t) override { return 0; }
    bool SetPosition(int32_t, int32_t) override { return true; }
    uint32_t GetAvailable() override { return 0; }
    uint32_t Read(void*, uint32_t) override { return 0; }
    bool Flush() override { return true; }
    bool Write(const void*, uint32_t size) override
    {
        mBytes += size;
        return true;
    }
};

struct tServers
{
    AxlTest::cDocTestServer mPlain, mTls;
    tServers()
    {
        const auto& pki = AxlTest::TlsPki();
        mPlain.Start();
        mTls.Start(pki.Pem("good"), pki.Key());
        AxlTest::tDocRoute big;
        big.mBodySize = kSize;
        mPlain.Route("/big", big);
        mTls.Route("/big", big);
    }
};

tServers& Servers()
{
    // Built on the first call and kept until exit. Both servers start then, even if only the plain
    // one is wanted, so callers reach this before their timed loop.
    static tServers servers;
    return servers;
}

// Carries the end of a request from the listener to the benchmark thread. mEnded and mResult are
// set together under mGuard, so a waiter that sees mEnded also sees the matching result.
struct tWaiter
{
    std::mutex mGuard;
    std::condition_variable mDone;
    bool mEnded = false;
    int32_t mResult = -1;
    static void Listener(void* context, HTTPClient*, uint32_t event, HTTPJob* job, HTTPProgress*)
    {
        if (event != kHTTPEventRequestDone)
            return;
        auto& self = *static_cast<tWaiter*>(context);
        std::lock_guard<std::mutex> lock(self.mGuard);
        self.mEnded = true;
        self.mResult = job->mResult;
        self.mDone.notify_all();
    }
};

void ClientDownload(benchmark::State& state, bool tls)
{
    SSLManager manager;
    DiskSSLFileSystem disk;
    manager.SetFileSystem(&disk, true);
    manager.Init();
    manager.LoadVerifyLocations(AxlTest::TlsPki().Pem("ca").c_str());
    SSLManager* before = SetSSLManager(&manager);
    const std::string url = (tls ? Servers().mTls.Base() : Servers().mPlain.Base()) + "/big";
    HTTPClient* client = new HTTPClient();
    client->AddRef();
    client->SetBufferSize(static_cast<int32_t>(state.range(0)));
    client->Init();
    tWaiter waiter;
    client->SetListener(&tWaiter::Listener, &waiter);
    for (auto _ : state)
    {
        tSinkStream sink;
        // Has to be cleared before Submit: the request may finish before the wait below begins,
        // and a later reset would lose that signal and block for good.
        waiter.mEnded = false;
        HTTPRequest* request = nullptr;
        CreateHTTPRequest(url.c_str(), &sink, &request);
        client->Submit(request, nullptr, false, 0);
        request->Release();
        std::unique_lock<std::mutex> lock(waiter.mGuard);
        // The predicate covers both a spurious wake-up and an end that was signalled before this
        // line.
        waiter.mDone.wait(lock, [&] { return waiter.mEnded; });
        // mGuard is freed before waiting for the worker, since a listener call still to come could
        // need it. The worker wait then precedes the read of sink.mBytes and the end of sink's
        // life.
        lock.unlock();
        client->WaitForWorker(0);
        if (waiter.mResult != kHTTPResultOK || sink.mBytes != kSize)
            state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
    client->Shutdown();
    client->Release();
    // manager is a local, so the previous global manager goes back before it is destroyed, and
    // only after the client has shut down.
    SetSSLManager(before);
}

void BM_ClientPlain(benchmark::State& state) { ClientDownload(state, false); }
void BM_ClientTLS(benchmark::State& state) { ClientDownload(state, true); }
// The argument is the client's buffer size in bytes. Wall-clock time is used because the main
// thread mostly sleeps while other threads do the transfer.
BENCHMARK(BM_ClientPlain)->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClientTLS)->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

void Curl(benchmark::State& state, bool tls)
{
    if (std::system("command -v curl > /dev/null 2>&1") != 0)
    {
        state.SkipWithError("curl is not installed");
        return;
    }
    const std::string url = (tls ? Servers().mTls.Base() : Servers().mPlain.Base()) + "/big";
    const std::string command = "curl -s -o /dev/null " +
                                (tls ? "--cacert " + AxlTest::TlsPki().Pem("ca") + " " : std::string()) + url;
    for (auto _ : state)
    {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_CurlPlain(benchmark::State& state) { Curl(state, false); }
void BM_CurlTLS(benchmark::State& state) { Curl(state, true); }
BENCHMARK(BM_CurlPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlTLS)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SocketReadLoop(benchmark::State& state)
{
    // The scheme with its slashes (7), the loopback address (9) and a colon (1) make 17
    // characters, so the rest of the base URL is the port.
    const uint16_t port = static_cast<uint16_t>(std::stoi(Servers().mPlain.Base().substr(17)));
    // Comes to 17 + 27 + 2 = 46 bytes, so the loop below stops at 104,857,646. The text must match
    // the server's head and kSize: with a shorter real head, recv would wait for bytes that do not
    // come.
    static const size_t kHeadSize = strlen("HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n");
    std::vector<char> buffer(65536);
    for (auto _ : state)
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        const char request[] = "GET /big HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        send(fd, request, sizeof(request) - 1, MSG_NOSIGNAL);
        uint64_t total = 0;
        ssize_t got;
        while ((got = recv(fd, buffer.data(), buffer.size(), 0)) > 0)
        {
            total += static_cast<uint64_t>(got);
            if (total >= kSize + kHeadSize) // the server keeps the connection open
                break;
        }
        close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_SocketReadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
