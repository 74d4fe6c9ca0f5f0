// A 100 MiB file on the document test server (plain, loopback) of which the first 50 MiB are
// on disk. Jobs: the patcher's resumable download (HEAD probe, then the ranged GET through the
// content-sharing client, with its completion handed over on the main thread). Reference: the
// HTTP client's own GET of the same URL with the same Range into the same file. Both write the
// same 50 MiB; bytes per second are reported (MiB/s = bytes_per_second / 1048576).

#include "AxlNetwork/AxlInternet/HTTPClient.h"
#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/tests/support/AxlDocTestServer.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppServiceTables.h"
#include "app/shell/patch/IPatchServices.h"
#include "sharing/client/SeedvaultClient.h"
#include "web/api/DownloadJobs.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Resumes a half-finished download in two ways against one shared server and file. Fixture builds
// both on first use, and Resumable resets the file before each pass. Jobs submits a probe and
// keeps calling Update until the result message reaches its waiter, while HTTPClientRanged blocks
// on a condition variable that the listener signals. In both, resetting and releasing the stream
// happens with the timer paused.
constexpr uint64_t kSize = 100ull << 20;
constexpr uint64_t kOnDisk = 50ull << 20;

struct tFixture
{
    AxlTest::cDocTestServer mServer;
    std::string mUrl;
    std::filesystem::path mFolder;
    std::string mPath;

    tFixture()
    {
        mServer.Start();
        AxlTest::tDocRoute big;
        big.mBodySize = kSize;
        mServer.Route("/patch.bin", big);
        mUrl = mServer.Base() + "/patch.bin";
        mFolder = Zo::Test::ProcessScratchDirectory() / "qm_download_bench";
        std::filesystem::create_directories(mFolder);
        mPath = (mFolder / "patch.bin").string();
        // The server's first 50 MiB.
        std::string block(65536, 0);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>('a' + i % 26);
        FILE* file = std::fopen(mPath.c_str(), "wb");
        // 50 MiB is exactly 800 blocks of 65,536 bytes, so the file ends on kOnDisk. A size that
        // is no multiple of the block would overshoot.
        for (uint64_t at = 0; at < kOnDisk; at += block.size())
            std::fwrite(block.data(), 1, block.size(), file);
        std::fclose(file);
    }
    ~tFixture() { std::filesystem::remove_all(mFolder); }

    // The file cut back to its first 50 MiB, open at its end.
    LargeFileStream* Resumable() const
    {
        auto* stream = new LargeFileStream(ConvertToString16FromString8(mPath).c_str());
        // The caller receives this reference and has to release the stream.
        stream->AddRef();
        stream->Open();
        // The previous pass appended the second half, so the file is cut back before it is used
        // again. The 32-bit cast holds 52,428,800 without loss.
        stream->SetSize(static_cast<uint32_t>(kOnDisk));
        stream->SetPosition64(0, 2);
        return stream;
    }
};

// A function-local static, so server and file are made once, before the first timed loop, and
// removed at exit.
tFixture& Fixture()
{
    static tFixture fixture;
    return fixture;
}

struct tResultWaiter final : Zo::Messaging::IHandler
{
    bool mDone = false;
    bool mOk = false;
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        auto* result = dynamic_cast<cPatchDownloadResult*>(message);
        // Set for a message of an unexpected type too: the cast then yields null, which counts as
        // a failure but still ends the wait.
        mDone = true;
        mOk = result != nullptr && result->mSuccess;
        return true;
    }
};

void Jobs(benchmark::State& state)
{
    tFixture& fixture = Fixture();
    Zo::Messaging::MessageServer server;
    server.Init();
    // The global server is swapped for a local one and put back at the end, so other code does not
    // keep a pointer to this stack object.
    Zo::Messaging::MessageServer* old = Zo::Messaging::SetMessageServer(&server);
    tResultWaiter waiter;
    server.AddHandler(&waiter, kMessagePatchDownloadResult);
    cSeedvaultClient client;
    client.Init();
    SetSeedvaultClient(static_cast<ISeedvaultClient*>(&client));
    PatchRecord record;
    const std::u16string folder = ConvertToString16FromString8(fixture.mFolder.string() + "/");
    for (auto _ : state)
    {
        state.PauseTiming();
        LargeFileStream* stream = fixture.Resumable();
        // Cleared before the job is submitted; otherwise the wait would end at once on the last
        // pass's result.
        waiter.mDone = false;
        state.ResumeTiming();
        cDownloadProbeJob* probe = CreateDownloadJob(folder, fixture.mUrl, stream, &record);
        client.SubmitJob(probe);
        probe->Release();
        while (!waiter.mDone)
        {
            // Update has to be called for the job to make progress towards its result message. The
            // sleep avoids spinning, at the price of up to roughly 200 microseconds or more per
            // pass.
            client.Update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.PauseTiming();
        if (!waiter.mOk)
            state.SkipWithError("the download failed");
        stream->Release();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize - kOnDisk));
    // The global pointer is cleared before the client shuts down, so it cannot lead to a client
    // that is gone.
    SetSeedvaultClient(nullptr);
    client.Shutdown();
    Zo::Messaging::SetMessageServer(old);
    server.Shutdown();
}

struct tDoneWaiter
{
    std::mutex mGuard;
    std::condition_variable mDone;
    bool mEnded = false;
    int32_t mResult = -1;
    static void Listener(void* context, HTTPClient*, uint32_t event, HTTPJob* job, HTTPProgress*)
    {
        // The listener hears of other events as well; only the end of the request may wake the
        // waiter.
        if (event != kHTTPEventRequestDone)
            return;
        auto& self = *static_cast<tDoneWaiter*>(context);
        std::lock_guard<std::mutex> lock(self.mGuard);
        self.mEnded = true;
        // Copied under the lock, so the waiting thread reads the result without touching the job.
        self.mResult = job->mResult;
        self.mDone.notify_all();
    }
};

void HTTPClientRanged(benchmark::State& state)
{
    tFixture& fixture = Fixture();
    HTTPClient* client = new HTTPClient();
    client->AddRef();
    client->Init();
    tDoneWaiter waiter;
    client->SetListener(&tDoneWaiter::Listener, &waiter);
    // Both ends of an HTTP range are inclusive, hence the - 1: bytes=52428800-104857599 asks for
    // exactly 52,428,800 bytes.
    const std::string range = "bytes=" + std::to_string(kOnDisk) + "-" + std::to_string(kSize - 1);
    for (auto _ : state)
    {
        state.PauseTiming();
        LargeFileStream* stream = fixture.Resumable();
        waiter.mEnded = false;
        state.ResumeTiming();
        HTTPRequest* request = nullptr;
        CreateHTTPRequest(fixture.mUrl.c_str(), stream, &request);
        request->GetHeaders().Add("Range", range);
        client->Submit(request, nullptr, false, 0);
        request->Release();
        std::unique_lock<std::mutex> lock(waiter.mGuard);
        // The predicate covers a request that finished before the wait began, as well as spurious
        // wake-ups.
        waiter.mDone.wait(lock, [&] { return waiter.mEnded; });
        lock.unlock();
        state.PauseTiming();
        if (waiter.mResult != kHTTPResultOK)
            state.SkipWithError("the download failed");
        stream->Release();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize - kOnDisk));
    // Shuts down while the waiter is still in scope, since the listener holds its address.
    client->Shutdown();
    client->Release();
}

} // namespace

// Wall time is used because this thread mostly sleeps or waits, so its CPU time would say little
// about the transfer.
BENCHMARK(Jobs)->Name("ResumeFrom50MiB/DownloadJobs")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HTTPClientRanged)->Name("ResumeFrom50MiB/HTTPClientRangedGet")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
