// Multipart: a form with one field and a 16 MiB file part (a file stream on a temporary file),
// read in 32,000-byte blocks (the client's I/O buffer), beside reading the same file directly
// in the same blocks. Queue: 10,000 GETs of a 2-byte answer from the loopback document server
// as jobs through the content-sharing client (results posted and completed on this thread),
// beside the same requests submitted straight to the HTTP client.

#include "sharing/client/SeedvaultClient.h"

#include "AxlNetwork/AxlInternet/HTTPClient.h"
#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPMultipartBody.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/tests/support/AxlDocTestServer.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/NullStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Times two pairs of work, and in each pair one benchmark is the yardstick for the other. The file
// pair drains the same generated file to its end, once wrapped in a form body and once bare, and
// both report the file's size as the bytes done. The request pair shares one lazily started server
// and one time limit: a run submits its whole batch, then waits until a counter reaches the batch
// size. Jobs in the queue bump a plain integer while the waiting thread pumps the client, whereas
// the direct route bumps an atomic from a listener. In both, the client is shut down before the
// counter it points to goes out of scope.
constexpr uint32_t kFileSize = 16u << 20;
// The file is not a whole number of blocks: 524 full blocks cover 16,768,000 bytes and leave 9,216
// for a last short read.
constexpr uint32_t kBlock = 32000;
constexpr int kJobs = 10000;
// A run whose answers stop coming ends with an error rather than waiting for ever.
constexpr auto kGiveUpAfter = std::chrono::seconds(10);

// Marks the benchmark as failed once the limit has passed and returns true; the caller must then
// leave its loop itself. With 9,998 answers in at the limit, the message reads "9998 of 10000
// requests answered in 10 s".
bool TimedOut(std::chrono::steady_clock::time_point start, int done, benchmark::State& state)
{
    if (std::chrono::steady_clock::now() - start < kGiveUpAfter)
        return false;
    const std::string why = std::to_string(done) + " of " + std::to_string(kJobs) + " requests answered in " +
                            std::to_string(kGiveUpAfter.count()) + " s";
    state.SkipWithError(why.c_str());
    return true;
}

std::string TempFile()
{
    // The static initialiser writes the file on the first call only, so later calls just return
    // the path and both file benchmarks read identical bytes.
    static const std::string path = [] {
        const std::string p = Zo::Test::ProcessScratchDirectory() / "qm_multipart_bench.bin";
        std::string block(65536, 0);
        // The cast keeps the low eight bits, so the pattern repeats every 256 bytes: index 37
        // gives 259, stored as 3.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 7);
        FILE* file = std::fopen(p.c_str(), "wb");
        // Writes whole 65,536-byte blocks, 256 of them for 16 MiB. The file has exactly kFileSize
        // bytes only while that size is a multiple of the block; any other size would be rounded
        // up.
        for (uint32_t at = 0; at < kFileSize; at += uint32_t(block.size()))
            std::fwrite(block.data(), 1, block.size(), file);
        std::fclose(file);
        return p;
    }();
    return path;
}

// Hands back an open stream with one reference that now belongs to the caller, who has to close
// and release it.
Zo::IO::FileStream* OpenFile()
{
    auto* file = new Zo::IO::FileStream(TempFile().c_str());
    file->AddRef();
    file->Open(Zo::IO::kAccessFlagRead);
    return file;
}

void BM_MultipartFilePart(benchmark::State& state)
{
    std::vector<char> buffer(kBlock);
    for (auto _ : state) {
        Zo::IO::FileStream* file = OpenFile();
        auto* body = new HTTPMultipartBody();
        body->AddRef();
        body->AddField("name", "creature");
        body->AddFilePart("file", file, "application/octet-stream", "creature.png", nullptr);
        body->Finish();
        uint64_t total = 0;
        // Zero means the end and kSizeTypeError a failed read; testing for both keeps the error
        // value from being added to the total as if it were a length.
        for (uint32_t got; (got = body->Read(buffer.data(), kBlock)) != 0 && got != Zo::IO::kSizeTypeError;)
            total += got;
        benchmark::DoNotOptimize(total);
        // The body was given the file stream as its part, so it is let go before the stream is
        // closed.
        body->Release();
        file->Close();
        file->Release();
    }
    // Counts the file's bytes only, leaving out the form's own text, so the rate compares directly
    // with the bare read.
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}
BENCHMARK(BM_MultipartFilePart)->Unit(benchmark::kMillisecond);

void BM_FileDirect(benchmark::State& state)
{
    std::vector<char> buffer(kBlock);
    for (auto _ : state) {
        Zo::IO::FileStream* file = OpenFile();
        uint64_t total = 0;
        for (uint32_t got; (got = file->Read(buffer.data(), kBlock)) != 0 && got != Zo::IO::kSizeTypeError;)
            total += got;
        benchmark::DoNotOptimize(total);
        file->Close();
        file->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}
BENCHMARK(BM_FileDirect)->Unit(benchmark::kMillisecond);

struct tServer
{
    AxlTest::cDocTestServer mDocs;
    std::string mUrl;
    tServer()
    {
        mDocs.Start();
        AxlTest::tDocRoute route;
        // Content-Length has to match the two bytes of "ok", since that is how the HTTP client
        // knows where the answer ends.
        route.mResponse = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        mDocs.Route("/s", route);
        mUrl = mDocs.Base() + "/s";
    }
};

// Started on first use and shared by both request benchmarks, which call it once before their
// loops to keep the start-up out of the measured time.
tServer& Server()
{
    static tServer server;
    return server;
}

class cCountingJob final : public ISeedvaultJob
{
public:
    explicit cCountingJob(int* done) : mDone(done) {}
    int32_t AddRef() override { return ++mCount; }
    // The count starts at zero, so the first AddRef makes the first owner, and the Release that
    // brings it back to zero deletes the job.
    int32_t Release() override
    {
        const int32_t count = --mCount;
        if (count <= 0)
            delete this;
        return count;
    }
    // The answer's body goes to a stream that discards it. The local reference holds that stream
    // alive during the call and is dropped whether or not a request was made.
    bool BuildRequest(HTTPRequest** out) override
    {
        auto* sink = new Zo::IO::NullStream();
        sink->AddRef();
        const bool made = CreateHTTPRequest(Server().mUrl.c_str(), sink, out);
        sink->Release();
        return made;
    }
    using ISeedvaultJob::OnComplete;
    // Failed requests are counted too, so the waiting loop ends when all jobs are answered, not
    // when all have succeeded; only the return value tells the two apart.
    bool OnComplete(int32_t status, const HTTPJob*, ISeedvaultJobQueue&) override
    {
        ++*mDone;
        return status == 0;
    }

private:
    int32_t mCount = 0;
    int* mDone;
};

void BM_JobsThroughTheQueue(benchmark::State& state)
{
    Server();
    Zo::Messaging::MessageServer messages;
    messages.Init();
    // The message server is made current before the client starts and stays so until the client
    // has shut down; only then is the previous one put back.
    Zo::Messaging::MessageServer* old = Zo::Messaging::SetMessageServer(&messages);
    cSeedvaultClient client;
    client.Init();
    // A client takes jobs only while it is connected.
    client.SetMode(kSeedvaultModeConnected);
    // Outlives the loop: jobs still queued when a run gives up keep its address until the
    // shutdown releases them.
    int done = 0;
    for (auto _ : state) {
        done = 0;
        int refused = 0;
        for (int i = 0; i < kJobs; ++i) {
            auto* job = new cCountingJob(&done);
            if (!client.AddJob(job)) {
                delete job;
                ++refused;
            }
        }
        // Waiting would be pointless after a refusal: with 3 jobs refused the count could reach
        // 9,997 at most, and the loop would run into the time limit.
        if (refused != 0) {
            state.SkipWithError("the content-sharing client refused the jobs");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        bool late = false;
        // The count is tested first, so a run whose last answer has arrived is not failed for
        // lateness. The assignment inside the condition records which of the two ended the loop.
        while (done < kJobs && !(late = TimedOut(start, done, state))) {
            // Completions are delivered by pumping the client here; without this call the count
            // would never move.
            client.Update();
            std::this_thread::yield();
        }
        if (late)
            break;
    }
    client.Shutdown();
    Zo::Messaging::SetMessageServer(old);
    messages.Shutdown();
    state.SetItemsProcessed(int64_t(state.iterations()) * kJobs);
}
BENCHMARK(BM_JobsThroughTheQueue)->Unit(benchmark::kMillisecond)->Iterations(1);

// Other events for the same request are ignored, so a request adds one when it is done. The
// counter is atomic because the waiting loop only yields, which means the calls come from another
// thread.
void OnDone(void* context, HTTPClient*, uint32_t event, HTTPJob*, HTTPProgress*)
{
    if (event == kHTTPEventRequestDone)
        static_cast<std::atomic<int>*>(context)->fetch_add(1);
}

void BM_RequestsStraightToTheHttpClient(benchmark::State& state)
{
    Server();
    std::atomic<int> done{0};
    auto* http = new HTTPClient();
    http->AddRef();
    http->SetListener(&OnDone, &done);
    http->Init();
    for (auto _ : state) {
        done = 0;
        for (int i = 0; i < kJobs; ++i) {
            auto* sink = new Zo::IO::NullStream();
            sink->AddRef();
            HTTPRequest* request = nullptr;
            CreateHTTPRequest(Server().mUrl.c_str(), sink, &request);
            sink->Release();
            http->Submit(request, nullptr, false, 0);
            // Drops this function's own reference right after submitting, so that requests do not
            // pile up in memory beyond the client's use of them.
            request->Release();
        }
        const auto start = std::chrono::steady_clock::now();
        bool late = false;
        while (done.load() < kJobs && !(late = TimedOut(start, done.load(), state)))
            std::this_thread::yield();
        if (late)
            break;
    }
    // The listener holds the address of the local counter, so the client is stopped before this
    // function returns.
    http->Shutdown();
    http->Release();
    state.SetItemsProcessed(int64_t(state.iterations()) * kJobs);
}
BENCHMARK(BM_RequestsStraightToTheHttpClient)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
