/*
 * Drives asynchronous file requests through a device's worker and checks their order, status, byte
 * counts and callbacks. A request is prepared with Init, issued with Open, Read, Write or Close
 * and then waited for, after which the same object can be issued again. The ordering and shutdown
 * tests hold the worker inside a driver read, so requests pile up behind it without any timed
 * sleeps. Callbacks append to global vectors under one mutex, and the tests compare those vectors
 * once the requests are over.
 */
#include "VfsFixture.h"

#include "platform/src/core/FileDevice.h"
#include "platform/src/core/FileDriver.h"
#include "platform/src/core/FileHandle.h"
#include "platform/src/core/FileRequest.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tz::core;

namespace {

// A driver whose reads wait at a gate while it is closed; it serves bytes 0, 1, 2, ...
class GatedDriver final : public FileDriver
{
public:
    GatedDriver() : FileDriver("gate:") {}
    void* Open(const char*, uint32_t, FileHandle**) override { return this; }
    void Close(void*) override {}
    // The call is counted and announced before it waits, so WaitEntered can return while this read
    // is still blocked. Waiting gives up the mutex, which lets Open() take it. The bytes restart
    // at 0 on every call whatever the file offset, so the data shows where each transfer began.
    uint32_t Read(void*, void* buffer, uint32_t count) override
    {
        std::unique_lock lock(mutex);
        ++entered;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        for (uint32_t i = 0; i < count; ++i)
            static_cast<uint8_t*>(buffer)[i] = uint8_t(i);
        return count;
    }
    uint64_t Seek(void*, int64_t offset, int) override { return uint64_t(offset); }
    uint64_t GetSize(void*) override { return 1000; }

    // Counts driver reads since construction, not requests: a request split into chunks adds one
    // for each chunk.
    void WaitEntered(int n)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered >= n; });
    }
    // Opens the gate, not a file. It never closes again, so TearDown may call this after a test
    // already has.
    void Open()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    bool open = false;
};

std::mutex gOrderMutex;
std::vector<int> gOrder;
// The user data is a small number stored in the pointer itself; there is no memory behind it to
// read.
void Record(FileRequest* r)
{
    std::lock_guard lock(gOrderMutex);
    gOrder.push_back(int(reinterpret_cast<intptr_t>(r->userData)));
}

class FileRequestTest : public VfsFixture
{
protected:
    void SetUp() override
    {
        VfsFixture::SetUp();
        gOrder.clear();
        mDevice = mFs->AddDevice(&mDriver, 0);
        ASSERT_TRUE(FileHandle::Open(&mHandle, "gate:file", 0, mDevice));
    }
    void TearDown() override
    {
        // A test that stopped at a failed assertion may have left the worker at the gate, and it
        // could not finish until the gate opens.
        mDriver.Open();
        // The shutdown test has already destroyed the file system by this point, so a second call
        // has to be harmless.
        FileSystem::Destroy(); // before the driver goes
        VfsFixture::TearDown();
    }
    GatedDriver mDriver;
    FileDevice* mDevice = nullptr;
    FileHandle mHandle;
    uint8_t mBuffer[4][64] = {};
};

} // namespace

TEST_F(FileRequestTest, HigherPriorityRunsFirstAndEqualOnesInOrder)
{
    FileRequest blocker, a, b, c;
    for (FileRequest* r : {&blocker, &a, &b, &c})
        r->Init();
    EXPECT_EQ(a.status, FileRequest::kNeverIssued);
    ASSERT_TRUE(blocker.Read(&mHandle, mBuffer[0], 0, 8, Record, reinterpret_cast<void*>(0), 0));
    // Without this wait the blocker could still be queued when c arrives with priority 9, and c
    // would run first.
    mDriver.WaitEntered(1); // the worker holds the blocker
    ASSERT_TRUE(a.Read(&mHandle, mBuffer[1], 0, 8, Record, reinterpret_cast<void*>(1), 5));
    ASSERT_TRUE(b.Read(&mHandle, mBuffer[2], 0, 8, Record, reinterpret_cast<void*>(2), 5));
    ASSERT_TRUE(c.Read(&mHandle, mBuffer[3], 0, 8, Record, reinterpret_cast<void*>(3), 9));
    // The gate is still closed, so a cannot have finished and the answer does not depend on
    // timing.
    EXPECT_EQ(a.Wait(0), FileRequest::kPending); // no wait
    // Raising a queued request moves it; the taken one is not affected.
    b.SetPriority(7);
    blocker.SetPriority(100);
    mDriver.Open();
    for (FileRequest* r : {&blocker, &a, &b, &c})
        EXPECT_EQ(r->Wait(0xFFFFFFFFu), FileRequest::kDone);
    // Behind the blocker the queue holds c at 9, b raised from 5 to 7, and a at 5, which gives 0,
    // 3, 2, 1. The vector is read without the mutex, so a request's callback must be over before
    // Wait returns for it.
    EXPECT_EQ(gOrder, (std::vector<int>{0, 3, 2, 1}));
    EXPECT_EQ(c.transferred, 8u);
    EXPECT_EQ(mBuffer[3][7], 7);
}

// With a limit of 16, 100 bytes take six full chunks and one of 4. Unsplit, buffer[16] would hold
// 16 instead of 0.
TEST_F(FileRequestTest, ReadsAreSplitByTheLargestTransfer)
{
    mDriver.Open();
    mFs->SetLargestTransfer(16);
    FileRequest r;
    r.Init();
    uint8_t buffer[100] = {};
    ASSERT_TRUE(r.Read(&mHandle, buffer, 0, 100, nullptr, nullptr, 0));
    EXPECT_EQ(r.WaitForBytes(), 100u);
    EXPECT_EQ(buffer[16], 0); // every chunk starts its own count
    EXPECT_EQ(buffer[17], 1);
    EXPECT_EQ(r.remaining, 0u);
}

using FileRequestFileTest = VfsFixture;

TEST_F(FileRequestFileTest, OpenReadShortWriteAndClose)
{
    const std::string path = MakeFile("data.bin", std::string(200, 'd'));
    FileRequest r;
    r.Init();
    ASSERT_TRUE(r.Open(path.c_str(), 0, nullptr, nullptr, 0));
    FileHandle* f = r.WaitForFile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(r.status, FileRequest::kDone);
    EXPECT_EQ(f->size, 200u);

    char buffer[100];
    ASSERT_TRUE(r.Read(f, buffer, 160, 100, nullptr, nullptr, 0));
    EXPECT_EQ(r.WaitForBytes(), 40u);
    EXPECT_EQ(r.status, FileRequest::kDone);
    // The recorded position is where the read began, 160, not the end of the file at 200.
    EXPECT_EQ(f->owner->position, 160u);

    ASSERT_TRUE(r.Close(f, nullptr, nullptr, 0));
    EXPECT_EQ(r.Wait(0xFFFFFFFFu), FileRequest::kDone);
    EXPECT_EQ(r.file, nullptr);

    // Write through a file opened for writing; the size is read again.
    ASSERT_TRUE(r.Open(path.c_str(), kFileOpenReadWrite, nullptr, nullptr, 0));
    f = r.WaitForFile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(r.Write(f, "tail", 200, 4, nullptr, nullptr, 0));
    EXPECT_EQ(r.Wait(0xFFFFFFFFu), FileRequest::kDone);
    // After a finished write this still holds the requested 4, whereas a complete read brings it
    // down to 0.
    EXPECT_EQ(r.remaining, 4u);
    EXPECT_EQ(f->size, 204u);
    ASSERT_TRUE(r.Close(f, nullptr, nullptr, 0));
    r.Wait(0xFFFFFFFFu);
    EXPECT_EQ(ReadFile(path).substr(200), "tail");
}

// Issuing the request succeeds even for a hopeless path; the failure shows only in the status and
// the null file after the wait.
TEST_F(FileRequestFileTest, FailedOpensFinishWithMinusTwo)
{
    for (const char* path : {"Q:\\nothing", "/no/such/file", "relative-missing"}) {
        FileRequest r;
        r.Init();
        ASSERT_TRUE(r.Open(path, 0, nullptr, nullptr, 0)) << path;
        EXPECT_EQ(r.WaitForFile(), nullptr) << path;
        EXPECT_EQ(r.status, FileRequest::kOpenFailed) << path;
    }
}

TEST_F(FileRequestFileTest, ReadsAndWritesThatCannotReachTheirPositionFail)
{
    const std::string path = MakeFile("seek.bin", "0123456789");
    FileRequest r;
    r.Init();
    ASSERT_TRUE(r.Open(path.c_str(), kFileOpenReadWrite, nullptr, nullptr, 0));
    FileHandle* f = r.WaitForFile();
    ASSERT_NE(f, nullptr);
    // As signed 64-bit offsets these become the lowest negative value and -2, neither of which is
    // a position from the start of a file.
    for (uint64_t at : {uint64_t(1) << 63, UINT64_MAX - 1}) {
        char buffer[4] = {'x', 'x', 'x', 'x'};
        ASSERT_TRUE(r.Read(f, buffer, at, 4, nullptr, nullptr, 0));
        EXPECT_EQ(r.Wait(0xFFFFFFFFu), FileRequest::kFailed) << at;
        EXPECT_EQ(r.transferred, 0u) << at;
        EXPECT_EQ(std::string(buffer, 4), "xxxx") << at;
        ASSERT_TRUE(r.Write(f, "ABCD", at, 4, nullptr, nullptr, 0));
        EXPECT_EQ(r.Wait(0xFFFFFFFFu), FileRequest::kFailed) << at;
        EXPECT_EQ(r.transferred, 0u) << at;
    }
    ASSERT_TRUE(r.Close(f, nullptr, nullptr, 0));
    r.Wait(0xFFFFFFFFu);
    // Unchanged text shows that the failed writes did not land at some other position instead.
    EXPECT_EQ(ReadFile(path), "0123456789");
}

std::vector<int32_t> gCompletedWith;
void RecordStatus(FileRequest* r)
{
    std::lock_guard lock(gOrderMutex);
    gCompletedWith.push_back(r->status);
}

TEST_F(FileRequestTest, RequestsStillQueuedAtShutdownFinishAsCancelled)
{
    gCompletedWith.clear();
    FileRequest blocker, a, b;
    for (FileRequest* r : {&blocker, &a, &b})
        r->Init();
    ASSERT_TRUE(blocker.Read(&mHandle, mBuffer[0], 0, 8, RecordStatus, nullptr, 0));
    mDriver.WaitEntered(1); // the worker holds the blocker
    ASSERT_TRUE(a.Read(&mHandle, mBuffer[1], 0, 8, RecordStatus, nullptr, 0));
    ASSERT_TRUE(b.Read(&mHandle, mBuffer[2], 0, 8, RecordStatus, nullptr, 0));
    // The file system goes while a and b wait: the blocker finishes, a and b never run.
    std::thread destroyer([] { FileSystem::Destroy(); });
    // The gate may open only once the device is stopping; any earlier, the worker could take a and
    // b and finish them normally. Destroy runs on its own thread because it has to wait for the
    // worker held at the gate.
    while (!mDevice->IsStopping())
        std::this_thread::yield();
    mDriver.Open();
    destroyer.join();
    EXPECT_EQ(blocker.Wait(0), FileRequest::kDone);
    for (FileRequest* r : {&a, &b}) {
        EXPECT_EQ(r->Wait(0xFFFFFFFFu), FileRequest::kCancelled); // the device is gone: no wait
        EXPECT_EQ(r->transferred, 0u);
    }
    // Cancelled requests get their callback too, once each and after the blocker's, with the final
    // status already set.
    EXPECT_EQ(gCompletedWith, (std::vector<int32_t>{FileRequest::kDone, FileRequest::kCancelled, FileRequest::kCancelled}));
}
