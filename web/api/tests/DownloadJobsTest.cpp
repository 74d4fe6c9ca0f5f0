// Resumable downloads: the probe and range jobs driven directly (answers built by hand), then
// through the content-sharing client against real peers on the loopback: python3's
// http.server, which ignores Range and answers 200 with the whole file, and the document test
// server, which answers 206 with the part asked for, plain and over TLS.

#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/IHTTPResponseHeadHook.h"
#include "AxlNetwork/Axlssl/source/AppSSLServices.h"
#include "AxlNetwork/tests/support/AxlDocTestServer.h"
#include "AxlNetwork/tests/support/AxlTestPeerProcess.h"
#include "AxlNetwork/tests/support/AxlTlsTestPki.h"
#include "Core/AxlKernel/io/NullStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppServiceTables.h"
#include "sharing/client/SeedvaultClient.h"
#include "web/api/DownloadJobs.h"
#include "web/api/WebApiCatalogue.h"
#include "web/api/WebServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdlib.h>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

struct cResult
{
    bool mSuccess = false;
    uint32_t mCode = 0;
    IPatchDownloadRequest* mJob = nullptr; // counted
    bool mHasStream = false;
    std::u16string mPath;
    PatchRecord* mRecord = nullptr;
};

// Copies each result out of its message while it is handled, so that a test can look at it later.
// The copy holds its own reference to the job, which lets a test compare or resubmit it until
// Clear gives that reference back.
class cResultCatcher final : public Zo::Messaging::IHandler
{
public:
    ~cResultCatcher() override { Clear(); }
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        auto* result = dynamic_cast<cPatchDownloadResult*>(message);
        if (result == nullptr) {
            return false;
        }
        cResult copy;
        copy.mSuccess = result->mSuccess;
        copy.mCode = result->mResultCode;
        copy.mJob = result->mRequest;
        if (copy.mJob != nullptr) {
            copy.mJob->AddRef();
        }
        // Only the presence of a stream is noted; the pointer is not kept, so no reference to it
        // is needed.
        copy.mHasStream = result->mStream != nullptr;
        copy.mPath = result->mLocalPath;
        copy.mRecord = result->mRecord;
        mResults.push_back(copy);
        return true;
    }
    void Clear()
    {
        for (cResult& result : mResults) {
            if (result.mJob != nullptr) {
                result.mJob->Release();
            }
        }
        // Emptying the list here lets Clear run again, from TearDown and then from the destructor,
        // without releasing a job twice.
        mResults.clear();
    }
    std::vector<cResult> mResults;
};

// Deterministic bytes that are not a short repeat.
std::string SourceBytes(size_t size)
{
    std::string bytes(size, 0);
    uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        // The top byte is taken because the low bits of a generator of this kind repeat after very
        // few steps. The unsigned state wraps by definition, so the bytes are the same on every
        // run.
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

// The document server's generated body.
std::string GeneratedBytes(size_t size)
{
    std::string bytes(size, 0);
    for (size_t i = 0; i < size; ++i) {
        // The alphabet restarts at each 65536 bytes: index 65535 gives 'p' (65535 % 26 is 15) and
        // index 65536 gives 'a' again. It has to match the server byte for byte, since the tests
        // compare whole files with it.
        bytes[i] = static_cast<char>('a' + (i % 65536) % 26);
    }
    return bytes;
}

// Gives each test a folder, a message server with the catcher on it, and a client that is
// registered but not started. The usual path is OpenLocal, Download, TickUntilResult, then a look
// at the caught results and at LocalBytes.
class DownloadJobsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder of the test's own, made afresh: two runs of these tests at once (two build
        // trees on one machine) never share one. A parameterised test's name ends in "/<index>":
        // flattened.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        std::string pattern = (std::filesystem::temp_directory_path() / ("qm_download_" + name + "_XXXXXX")).string();
        // mkdtemp replaces the XXXXXX in place, so it needs writable characters, and afterwards
        // pattern holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        mFolder = pattern;
        std::filesystem::create_directories(mFolder / "remote");
        std::filesystem::create_directories(mFolder / "local");
        ASSERT_TRUE(mServer.Init());
        // The previous server is kept so that TearDown can put it back; the setting outlives this
        // test.
        mOldServer = Zo::Messaging::SetMessageServer(&mServer);
        mServer.AddHandler(&mCatcher, kMessagePatchDownloadResult);
        SetSeedvaultClient(static_cast<ISeedvaultClient*>(&mClient));
    }
    void TearDown() override
    {
        // The order matters: the caught jobs are let go first, then the client is unregistered and
        // shut down while the stream its jobs were given and the message server still exist. The
        // folder goes last, after the fixture has released its file stream.
        mCatcher.Clear();
        SetSeedvaultClient(nullptr);
        mClient.Shutdown();
        if (mStream != nullptr) {
            mStream->Release();
        }
        Zo::Messaging::SetMessageServer(mOldServer);
        mServer.Shutdown();
        std::filesystem::remove_all(mFolder);
    }

    // The trailing slash is needed because the file name taken from the address is joined to this
    // text, giving the same path as LocalPath.
    std::u16string LocalFolder() const { return ConvertToString16FromString8((mFolder / "local").string() + "/"); }
    std::string LocalPath() const { return (mFolder / "local" / "patch.bin").string(); }

    // The patcher's part: the local file holds bytes and is opened at its end.
    void OpenLocal(const std::string& bytes)
    {
        // The temporary file object closes at the end of this statement, so the bytes are on disk
        // before the stream opens the file. Opening it also truncates, so a loop can call
        // OpenLocal again for its next case.
        std::ofstream(LocalPath(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        mStream = new LargeFileStream(ConvertToString16FromString8(LocalPath()).c_str());
        mStream->AddRef();
        ASSERT_TRUE(mStream->Open());
        ASSERT_TRUE(mStream->SetPosition64(0, 2));
    }
    std::string LocalBytes() const
    {
        // Reads through a second handle, so bytes still buffered in mStream are not seen; the
        // transfer tests flush mStream first.
        std::ifstream file(LocalPath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    // Starts a download of url the way the patcher does.
    void Download(const std::string& url)
    {
        // The caller owns one reference to the new job and drops it after submitting; from then on
        // the client keeps the job alive. A failed ASSERT in this helper leaves only the helper,
        // not the test that called it.
        IPatchDownloadRequest* job = mServices.CreatePatchDownloadRequest(LocalFolder(), url, mStream, &mRecord);
        ASSERT_NE(job, nullptr);
        ASSERT_TRUE(mClient.SubmitJob(job));
        job->Release();
    }
    // Ticks the client until a result arrived; a guard against a hang, not a measured time.
    bool TickUntilResult(size_t count = 1)
    {
        // At least 15 seconds of sleeping (3000 times 5 ms) before giving up. The count covers all
        // results since the last Clear, so a test waiting for a retry asks for 2. The client moves
        // only while Update is called.
        for (int i = 0; i < 3000 && mCatcher.mResults.size() < count; ++i) {
            mClient.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return mCatcher.mResults.size() >= count;
    }

    // Builds an answer by hand, with one reference that the caller must release.
    static HTTPResponse* Answer(int32_t status, std::initializer_list<std::pair<const char*, const char*>> headers)
    {
        auto* response = new HTTPResponse();
        response->AddRef();
        response->SetStatus(status);
        for (const auto& [name, value] : headers) {
            response->GetHeaders().Add(name, value);
        }
        return response;
    }

    std::filesystem::path mFolder;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mOldServer = nullptr;
    cResultCatcher mCatcher;
    cSeedvaultClient mClient; // started by the tests that transfer; else jobs wait
    cWebServices mServices;
    LargeFileStream* mStream = nullptr;
    PatchRecord mRecord;
};

// Drives the probe without a network by handing its completion a made-up answer. The client is not
// started, so a queued range job stays in the waiting list where it can be counted.
TEST_F(DownloadJobsTest, AProbeFindsACompleteFileOrQueuesTheRangeOrFails)
{
    struct Case
    {
        size_t mLocal;
        const char* mLength; // null: no Content-Length
        int32_t mResultCode;
        int mOutcome; // 1 complete, 2 range queued, 0 failure
    };
    // A file at least as long as the remote one is complete, so 6000 against 5000 passes, and so
    // does empty against "0". The last row has a good length but a non-zero result code, and the
    // code wins.
    const Case cases[] = {
        {5000, "5000", 0, 1}, {6000, "5000", 0, 1}, {0, "0", 0, 1},    {1000, "5000", 0, 2},
        {0, "5000", 0, 2},    {1000, "-5", 0, 0},   {1000, "abc", 0, 0}, {1000, "12abc", 0, 0},
        {1000, nullptr, 0, 0}, {1000, "5000", 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mLocal) + " " + (c.mLength ? c.mLength : "none") + " " +
                     std::to_string(c.mResultCode));
        OpenLocal(std::string(c.mLocal, 'x'));
        cDownloadProbeJob* probe = CreateDownloadJob(LocalFolder(), "http://h/files/patch.bin", mStream, &mRecord);
        ASSERT_NE(probe, nullptr);
        HTTPResponse* response =
            c.mLength != nullptr ? Answer(200, {{"Content-Length", c.mLength}}) : Answer(200, {});
        // The client never runs, so range jobs from earlier rows are still waiting; the count is
        // therefore compared with the one just before this row.
        const size_t waiting = mClient.WaitingCount();
        // True means only that the probe did its part: it is also returned when the range was
        // queued and the download is still to come.
        EXPECT_EQ(probe->OnComplete(c.mResultCode, nullptr, response), c.mOutcome != 0);
        response->Release();
        probe->Release();
        EXPECT_EQ(mClient.WaitingCount(), waiting + (c.mOutcome == 2 ? 1 : 0));
        if (c.mOutcome == 2) {
            // A probe that queues the range reports nothing itself, so the download yields one
            // result, from the range job.
            EXPECT_TRUE(mCatcher.mResults.empty());
        } else {
            ASSERT_EQ(mCatcher.mResults.size(), 1u);
            const cResult& result = mCatcher.mResults[0];
            EXPECT_EQ(result.mSuccess, c.mOutcome == 1);
            // A probe offers no job to retry with, even when it failed; a failed range job does.
            EXPECT_EQ(result.mJob, nullptr);
            EXPECT_EQ(result.mHasStream, c.mOutcome == 1);
            EXPECT_EQ(result.mRecord, c.mOutcome == 1 ? &mRecord : nullptr);
            EXPECT_EQ(ConvertToString8FromString16(result.mPath), c.mOutcome == 1 ? LocalPath() : "");
            // A failed probe closes the file.
            EXPECT_EQ(mStream->IsOpen(), c.mOutcome == 1);
        }
        mCatcher.Clear();
        mStream->Release();
        mStream = nullptr;
    }
}

TEST_F(DownloadJobsTest, TheRangeAsksForWhatIsMissing)
{
    struct Case
    {
        size_t mLocal;
        const char* mRange; // null: no Range header
    };
    // Range ends are inclusive: with 1000 of 5000 bytes on disk, "1000-4999" asks for the other
    // 4000, and "4999-4999" for a single byte. An empty file asks for everything without the
    // header. At 5000 nothing is missing, and a range from 5000 to 4999 would not be valid.
    const Case cases[] = {{0, nullptr}, {1000, "bytes=1000-4999"}, {4999, "bytes=4999-4999"}, {5000, nullptr}};
    for (const Case& c : cases) {
        OpenLocal(std::string(c.mLocal, 'x'));
        auto* range = new cDownloadRangeJob(LocalFolder(), "http://h/patch.bin", mStream, &mRecord, 5000);
        range->AddRef();
        HTTPRequest* request = nullptr;
        ASSERT_TRUE(range->CreateRequest(&request));
        std::string value;
        EXPECT_EQ(request->GetHeaders().Find("Range", value), c.mRange != nullptr) << c.mLocal;
        if (c.mRange != nullptr) {
            EXPECT_EQ(value, c.mRange);
        }
        EXPECT_EQ(request->GetURLText(), "http://h/patch.bin");
        // The body goes straight into the local file, which is why the answer's head must be
        // judged before any body byte is written.
        EXPECT_EQ(request->GetResponseStream(), mStream);
        request->Release();
        range->Release();
        mStream->Release();
        mStream = nullptr;
    }
}

// Calls the head hook directly with 1000 of 5000 bytes on disk. The hook can refuse the answer,
// let the body be appended, empty the file for a whole body, or send the body elsewhere.
TEST_F(DownloadJobsTest, TheAnswerHeadDecidesWhatReachesTheFile)
{
    struct Case
    {
        int32_t mStatus;
        const char* mContentRange; // null: none
        bool mAccepted;
        size_t mLocalAfter;
        bool mDiscarded;
    };
    // A 206 must begin at the local length and end at the last remote byte; its total may be * but
    // not a different number. A 200 carries the whole file, so the local part is cut to 0 first. A
    // 404 or 301 is accepted, but its body is thrown away so that an error page never lands in the
    // file.
    const Case cases[] = {
        {206, "bytes 1000-4999/5000", true, 1000, false}, {206, "bytes 1000-4999/*", true, 1000, false},
        {206, "bytes 0-4999/5000", false, 1000, false},   {206, "bytes 1000-3999/5000", false, 1000, false},
        {206, "bytes 1000-4999/6000", false, 1000, false}, {206, nullptr, false, 1000, false},
        {204, nullptr, false, 1000, false},               {200, nullptr, true, 0, false},
        {404, nullptr, true, 1000, true},                 {301, nullptr, true, 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mStatus) + " " + (c.mContentRange ? c.mContentRange : ""));
        OpenLocal(std::string(1000, 'x'));
        auto* range = new cDownloadRangeJob(LocalFolder(), "http://h/patch.bin", mStream, &mRecord, 5000);
        range->AddRef();
        HTTPRequest* request = nullptr;
        ASSERT_TRUE(range->CreateRequest(&request));
        ASSERT_NE(request->mResponseHeadHook, nullptr);
        HTTPResponse* response = c.mContentRange != nullptr ? Answer(c.mStatus, {{"Content-Range", c.mContentRange}})
                                                            : Answer(c.mStatus, {});
        // The answer starts with the file as its body stream, as in a transfer, so the check below
        // can tell whether the hook swapped it for a null stream.
        response->SetBodyStream(mStream);
        EXPECT_EQ(request->mResponseHeadHook->OnResponseHead(*response), c.mAccepted);
        EXPECT_EQ(LocalBytes().size(), c.mLocalAfter);
        EXPECT_EQ(response->GetBodyStream()->GetType(), c.mDiscarded ? Zo::IO::NullStream::kType : LargeFileStream::kType);
        response->Release();
        request->Release();
        range->Release();
        mStream->Release();
        mStream = nullptr;
    }
}

// Completes one job several times with the same code and checks the sum. Each row gets a new job,
// so its score starts from zero.
TEST_F(DownloadJobsTest, FailedTransfersRaiseTheWeightByTheirCode)
{
    struct Case
    {
        int32_t mCode;
        int mTimes;
        float mWeight;
    };
    // Per failure this comes to 0.25 for no connection (4 make 1.0), 0.5 for a timeout (6 make
    // 3.0), 0.25 for a socket error, and 1.0 for an HTTP error or a cancel.
    const Case cases[] = {{kHTTPResultNoConnection, 4, 1.0f},
                          {kHTTPResultTimeout, 6, 3.0f},
                          {kHTTPResultHTTPError, 3, 3.0f},
                          {kHTTPResultSocketError, 2, 0.5f},
                          {kHTTPResultCancelled, 1, 1.0f}};
    OpenLocal(std::string(1000, 'x'));
    for (const Case& c : cases) {
        auto* range = new cDownloadRangeJob(LocalFolder(), "http://h/patch.bin", mStream, &mRecord, 5000);
        range->AddRef();
        for (int i = 0; i < c.mTimes; ++i) {
            EXPECT_FALSE(range->OnComplete(c.mCode, nullptr, nullptr));
        }
        EXPECT_FLOAT_EQ(range->GetFailureScore(), c.mWeight) << c.mCode;
        ASSERT_EQ(mCatcher.mResults.size(), static_cast<size_t>(c.mTimes));
        // Each failure carries the job to retry with.
        EXPECT_EQ(mCatcher.mResults.back().mJob, range);
        EXPECT_FALSE(mCatcher.mResults.back().mSuccess);
        EXPECT_EQ(mCatcher.mResults.back().mCode, static_cast<uint32_t>(c.mCode));
        mCatcher.Clear();
        range->Release();
    }
    // A transfer that "succeeded" without leaving the remote length on disk failed.
    auto* range = new cDownloadRangeJob(LocalFolder(), "http://h/patch.bin", mStream, &mRecord, 5000);
    range->AddRef();
    // The file still holds 1000 of the 5000 bytes, so the good code is overruled and the failure
    // weighs as much as an HTTP error.
    EXPECT_FALSE(range->OnComplete(kHTTPResultOK, nullptr, nullptr));
    EXPECT_FLOAT_EQ(range->GetFailureScore(), 1.0f);
    range->Release();
}

// The name comes from the end of the address and becomes a local file name, so an empty name, the
// dot names and a name with a backslash give no job at all.
TEST_F(DownloadJobsTest, OnlyPlainFileNamesAreDownloaded)
{
    OpenLocal("");
    for (const char* url : {"http://h/", "http://h/..", "http://h/.", "http://h/a\\b"}) {
        EXPECT_EQ(mServices.CreatePatchDownloadRequest(LocalFolder(), url, mStream, &mRecord), nullptr) << url;
    }
}

TEST_F(DownloadJobsTest, ASignInEndsAWaitingProbeAsAFailure)
{
    OpenLocal(std::string(10, 'x'));
    Download("http://127.0.0.1:9/patch.bin"); // the client is not started: the probe waits
    ASSERT_EQ(mClient.WaitingCount(), 1u);
    // Signing in ends the jobs that wait in the client. The result is there when the call returns,
    // so no tick is needed before the checks.
    ASSERT_TRUE(WebApi::SignIn("a", "b", 1));
    ASSERT_EQ(mCatcher.mResults.size(), 1u);
    EXPECT_FALSE(mCatcher.mResults[0].mSuccess);
    EXPECT_EQ(mCatcher.mResults[0].mJob, nullptr);
    EXPECT_FALSE(mCatcher.mResults[0].mHasStream);
    EXPECT_EQ(std::string(10, 'x'), LocalBytes());
}

// The probe learns the length 300000 and the range asks from 100000, but the answer is a 200 with
// the whole file. Appending that body would leave 400000 bytes; the file has to be emptied first
// to end up equal to the source.
TEST_F(DownloadJobsTest, AServerThatIgnoresRangeRewritesTheFileWhole)
{
    const std::string source = SourceBytes(300000);
    std::ofstream(mFolder / "remote" / "patch.bin", std::ios::binary)
        .write(source.data(), static_cast<std::streamsize>(source.size()));
    AxlTest::cPeerProcess python;
    ASSERT_TRUE(python.StartHttpServer((mFolder / "remote").string()));
    ASSERT_TRUE(mClient.Init());
    OpenLocal(source.substr(0, 100000));
    Download("http://127.0.0.1:" + std::to_string(python.Port()) + "/patch.bin");
    ASSERT_TRUE(TickUntilResult());
    ASSERT_EQ(mCatcher.mResults.size(), 1u);
    EXPECT_TRUE(mCatcher.mResults[0].mSuccess);
    EXPECT_EQ(mCatcher.mResults[0].mCode, 0u);
    EXPECT_EQ(ConvertToString8FromString16(mCatcher.mResults[0].mPath), LocalPath());
    mStream->Flush();
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 300000-byte strings.
    EXPECT_TRUE(LocalBytes() == source);
}

// The parameter chooses the transport: false for plain HTTP, true for TLS.
class DownloadJobsDocServerTest : public DownloadJobsTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(DownloadJobsDocServerTest, AResumedFileGetsItsTailAppended)
{
    const bool tls = GetParam();
    const AxlTest::tTlsPki& pki = AxlTest::TlsPki();
    if (tls) {
        ASSERT_TRUE(pki.mReady) << pki.mError;
        bool loaded = false;
        // The test authority is loaded before the client starts, so that the server's certificate
        // can be verified against it.
        InitAppSSLManager(nullptr, pki.Pem("ca").c_str(), &loaded);
        ASSERT_TRUE(loaded);
    }
    AxlTest::cDocTestServer server;
    ASSERT_NE(tls ? server.Start(pki.Pem("good"), pki.Key()) : server.Start(), 0);
    AxlTest::tDocRoute route;
    route.mBodySize = 200000;
    server.Route("/files/patch.bin", route);
    const std::string whole = GeneratedBytes(200000);
    ASSERT_TRUE(mClient.Init());
    // The local part is a true prefix of what the server generates, so only a tail fetched from
    // offset 50000 can make the file equal the whole.
    OpenLocal(whole.substr(0, 50000));
    Download(server.Base() + "/files/patch.bin");
    ASSERT_TRUE(TickUntilResult());
    EXPECT_TRUE(mCatcher.mResults[0].mSuccess);
    mStream->Flush();
    EXPECT_TRUE(LocalBytes() == whole);
    const std::vector<AxlTest::tDocRequest> requests = server.Requests();
    // Exactly two requests: the probe's HEAD for the length, then one GET for the missing 150000
    // bytes.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].mMethod, "HEAD");
    EXPECT_EQ(requests[1].mMethod, "GET");
    // The line breaks on both sides make the search match a complete header line, not a longer one
    // that contains it.
    EXPECT_NE(requests[1].mHead.find("\r\nRange: bytes=50000-199999\r\n"), std::string::npos) << requests[1].mHead;
    if (tls) {
        // The client goes down before the TLS manager its connections rely on. TearDown calls
        // Shutdown on it again, so a second call has to be harmless.
        mClient.Shutdown();
        ShutdownAppSSLManager();
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, DownloadJobsDocServerTest, ::testing::Values(false, true));

// Submits a range job directly, without a probe, and keeps a reference to it so that the same
// object can be submitted again after the failure.
TEST_F(DownloadJobsTest, AnErrorAnswerLeavesTheFileAsItWasAndTheJobCanRetry)
{
    AxlTest::cDocTestServer server;
    ASSERT_NE(server.Start(), 0);
    AxlTest::tDocRoute missing;
    missing.mResponse = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
    server.Route("/patch.bin", missing);
    ASSERT_TRUE(mClient.Init());
    const std::string part = SourceBytes(1000);
    OpenLocal(part);
    // The remote length is given by hand as 5000, which matches the body the route serves later.
    auto* range = new cDownloadRangeJob(LocalFolder(), server.Base() + "/patch.bin", mStream, &mRecord, 5000);
    range->AddRef();
    ASSERT_TRUE(mClient.SubmitJob(range));
    ASSERT_TRUE(TickUntilResult());
    EXPECT_FALSE(mCatcher.mResults[0].mSuccess);
    EXPECT_EQ(mCatcher.mResults[0].mCode, static_cast<uint32_t>(kHTTPResultHTTPError));
    EXPECT_EQ(mCatcher.mResults[0].mJob, range);
    EXPECT_FLOAT_EQ(range->GetFailureScore(), 1.0f);
    mStream->Flush();
    EXPECT_TRUE(LocalBytes() == part);

    // The retry after the server mended asks again from the same place.
    AxlTest::tDocRoute fixed;
    fixed.mBodySize = 5000;
    server.Route("/patch.bin", fixed);
    ASSERT_TRUE(mClient.SubmitJob(range));
    // The first failure is still in the catcher, so the retry's result is the second one.
    ASSERT_TRUE(TickUntilResult(2));
    // The generated body does not continue the local part: the job checks only offsets and
    // lengths, so the file is the local part followed by the generated tail.
    EXPECT_TRUE(mCatcher.mResults[1].mSuccess) << mCatcher.mResults[1].mCode;
    mStream->Flush();
    // The tail is 4000 bytes, from offset 1000 to 4999, so the file ends at exactly the 5000 bytes
    // the job was told to expect.
    EXPECT_TRUE(LocalBytes() == part + GeneratedBytes(5000).substr(1000));
    range->Release();
}

} // namespace
