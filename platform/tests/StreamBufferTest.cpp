/*
 * Checks a reader that streams memory and file sources through a ring buffer and hands them out as
 * chunks. A test creates the reader over a ring it owns, queues sources, then takes chunks and
 * releases them; each release gives ring space back and lets a waiting request go on. Memory
 * sources are cut within the calls themselves, while file sources arrive from a worker, so the
 * file tests poll with a bounded wait. Chunk functions decide where a chunk ends, which reader
 * gets it and when a request is over.
 */
#include "VfsFixture.h"

#include "platform/src/core/FileDriver.h"
#include "platform/src/core/StreamBuffer.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace tz::core;

namespace {

std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 31 + i / 251);
    return v;
}

// Records of {type, length, payload}: a rule takes the records of its type.
int RecordChunk(uint8_t* data, uint32_t available, uint32_t, void*, void*, uint32_t ruleValue, uint32_t* size)
{
    // The two header bytes must be there before data[1] is read. A record of length 5 needs 7
    // bytes; with fewer, or with another type, the result is 0 and no chunk is cut.
    if (available < 2 || available < 2u + data[1] || data[0] != ruleValue)
        return 0;
    *size = 2u + data[1];
    return 1;
}

// Records of {length, flags, payload}: flag 1 marks the last record; it is cleared in place.
int LastRecordChunk(uint8_t* data, uint32_t available, uint32_t, void*, void*, uint32_t, uint32_t* size)
{
    if (available < 2 || available < 2u + data[0])
        return 0;
    *size = 2u + data[0];
    // Read before the next line clears it. The change is made in the ring, not in the source, so
    // the delivered bytes show flag 0.
    const bool last = data[1] & 1;
    data[1] &= ~1;
    // 1 hands out a chunk and keeps the request going, 2 hands out the chunk and ends the request.
    return last ? 2 : 1;
}

// Refuses to open anything and only counts the attempts. The counter is atomic because files may
// be opened on a worker thread.
class CountingDriver final : public FileDriver
{
public:
    CountingDriver() : FileDriver("count:") {}
    void* Open(const char*, uint32_t, FileHandle**) override
    {
        ++opens;
        return nullptr;
    }
    void Close(void*) override {}
    uint32_t Read(void*, void*, uint32_t) override { return 0; }
    uint64_t Seek(void*, int64_t, int) override { return 0; }
    uint64_t GetSize(void*) override { return 0; }
    std::atomic<int> opens{0};
};

class StreamBufferTest : public VfsFixture
{
protected:
    void TearDown() override
    {
        // The reader goes before the file system it may be reading from. A test that has destroyed
        // its reader itself must set mReader to null, or it would be destroyed twice.
        if (mReader)
            mReader->Destroy();
        VfsFixture::TearDown();
    }
    // The reader works inside mRing, so the vector must not be resized while the reader lives.
    // Without a chunk function the default cutting into 2048 bytes applies.
    void Make(uint32_t ringSize, uint32_t requests = 8, StreamChunkFn fn = nullptr)
    {
        mRing.assign(ringSize, 0);
        mReader = StreamReader::Create(requests, mRing.data(), ringSize, 0, fn, nullptr);
        ASSERT_NE(mReader, nullptr);
    }
    // Takes every chunk the reader has, releasing each; appends the bytes.
    size_t Drain(StreamReader* reader, std::vector<uint8_t>& out, std::vector<uint32_t>* sizes = nullptr)
    {
        size_t n = 0;
        while (StreamChunk* c = reader->GetChunk()) {
            // The bytes are copied before the release, because the released space may be filled
            // again at once.
            out.insert(out.end(), c->data, c->data + c->size);
            if (sizes)
                sizes->push_back(c->size);
            reader->ReleaseChunk(c);
            ++n;
        }
        return n;
    }
    std::vector<uint8_t> mRing;
    StreamReader* mReader = nullptr;
};

} // namespace

TEST_F(StreamBufferTest, MemorySourceIsCutIntoDefaultChunks)
{
    Make(64 * 1024);
    EXPECT_EQ(mReader->Number(), 1u);
    EXPECT_EQ(mReader->GetRingSize(), 64u * 1024);
    const std::vector<uint8_t> source = Pattern(5000);
    const uint32_t id = mReader->AddMemory(source.data(), source.size(), nullptr, nullptr);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(mReader->GetState(), 0); // idle again: everything was cut
    EXPECT_EQ(mReader->GetRequestState(id), StreamRequest::kReadToEnd);
    std::vector<uint8_t> got;
    std::vector<uint32_t> sizes;
    Drain(mReader, got, &sizes);
    // 5000 = 2048 + 2048 + 904: the end of the source closes the last, shorter chunk.
    EXPECT_EQ(sizes, (std::vector<uint32_t>{2048, 2048, 904}));
    EXPECT_EQ(got, source);
    EXPECT_EQ(mReader->GetRequestCounter(id), -3);
    EXPECT_EQ(mReader->GetRequestState(id + 256), 0); // another generation
}

TEST_F(StreamBufferTest, RulesHandChunksToTheirReaders)
{
    Make(16 * 1024, 8, RecordChunk);
    StreamReader* second = mReader->AddReader();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Number(), 2u);
    ASSERT_TRUE(mReader->AddRule(1, reinterpret_cast<void*>(&RecordChunk), 1)); // takes the first rule's place
    ASSERT_TRUE(mReader->AddRule(2, reinterpret_cast<void*>(&RecordChunk), 2));
    std::vector<uint8_t> source;
    std::vector<uint8_t> want1, want2;
    for (int i = 0; i < 40; ++i) {
        // Every third record, starting with the first, is of type 2: 14 of the 40, mixed in among
        // 26 of type 1. The lengths run from 5 to 44, so chunk borders fall at uneven places.
        const uint8_t type = uint8_t(1 + (i % 3 == 0));
        const uint8_t length = uint8_t(5 + i);
        std::vector<uint8_t> record{type, length};
        for (int k = 0; k < length; ++k)
            record.push_back(uint8_t(i));
        source.insert(source.end(), record.begin(), record.end());
        (type == 1 ? want1 : want2).insert((type == 1 ? want1 : want2).end(), record.begin(), record.end());
    }
    ASSERT_NE(mReader->AddMemory(source.data(), source.size(), nullptr, nullptr), 0u);
    std::vector<uint8_t> got1, got2;
    // All records together take 1060 bytes and fit in the ring, so the first reader can be emptied
    // before the second without either blocking the other.
    Drain(mReader, got1);
    Drain(second, got2);
    EXPECT_EQ(got1, want1);
    EXPECT_EQ(got2, want2);
}

TEST_F(StreamBufferTest, SmallRingWaitsForSpaceUntilChunksAreReleased)
{
    Make(8 * 1024);
    const std::vector<uint8_t> source = Pattern(40000);
    ASSERT_NE(mReader->AddMemory(source.data(), source.size(), nullptr, nullptr), 0u);
    // 40000 bytes cannot fit in 8192, so the request stops partway and goes on only when chunks
    // are released.
    EXPECT_EQ(mReader->GetState(), 2); // waiting for space
    std::vector<uint8_t> got;
    // The round limit turns a stalled reader into a failed comparison instead of an endless loop.
    for (int round = 0; round < 100 && got.size() < source.size(); ++round)
        Drain(mReader, got);
    EXPECT_EQ(got, source);
    EXPECT_EQ(mReader->GetState(), 0);
}

TEST_F(StreamBufferTest, FileSourcesStreamThroughTheDeviceWorker)
{
    const std::vector<uint8_t> source = Pattern(30000);
    const std::string path = MakeFile("movie.bin", std::string(source.begin(), source.end()));
    Make(16 * 1024);
    mReader->SetLowWater(4096);
    // Starts 1000 bytes into the file, so 29000 of the 30000 bytes are expected.
    const uint32_t id = mReader->AddFile(path.c_str(), 1000, nullptr, nullptr);
    ASSERT_NE(id, 0u);
    std::vector<uint8_t> got;
    // An empty drain only means that the worker has not delivered yet, so it sleeps and tries
    // again. The limit is 20000 tries of at least 1 ms when nothing arrives.
    for (int i = 0; i < 20000 && got.size() < source.size() - 1000; ++i) {
        if (!Drain(mReader, got))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got, std::vector<uint8_t>(source.begin() + 1000, source.end()));
}

TEST_F(StreamBufferTest, MissingFilesAreSkipped)
{
    Make(16 * 1024);
    const std::vector<uint8_t> source = Pattern(3000);
    // A missing file still gets a valid id, since the failure shows only when the request is
    // served. It must then not block the memory source queued behind it.
    ASSERT_NE(mReader->AddFile((mFolder + "/missing.bin").c_str(), 0, nullptr, nullptr), 0u);
    ASSERT_NE(mReader->AddMemory(source.data(), source.size(), nullptr, nullptr), 0u);
    std::vector<uint8_t> got;
    for (int i = 0; i < 20000 && got.size() < source.size(); ++i)
        if (!Drain(mReader, got))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(got, source);
}

TEST_F(StreamBufferTest, CancellingAQueuedRequestNeverOpensItsFile)
{
    CountingDriver counting;
    mFs->AddDevice(&counting, 0);
    Make(8 * 1024);
    const std::vector<uint8_t> source = Pattern(20000);
    // 20000 bytes overfill the 8 KB ring, so this request stays in service and the file behind it
    // stays queued, not yet opened.
    ASSERT_NE(mReader->AddMemory(source.data(), source.size(), nullptr, nullptr), 0u);
    const uint32_t file = mReader->AddFile("count:clip.bin", 0, nullptr, nullptr);
    ASSERT_NE(file, 0u);
    EXPECT_EQ(mReader->GetRequestState(file), StreamRequest::kQueued);
    mReader->Cancel(file);
    // The id is no longer known after the cancel, so its state reads 0.
    EXPECT_EQ(mReader->GetRequestState(file), 0);
    std::vector<uint8_t> got;
    for (int round = 0; round < 100 && got.size() < source.size(); ++round)
        Drain(mReader, got);
    EXPECT_EQ(got, source);
    EXPECT_EQ(counting.opens.load(), 0);
    // The order matters: first the reader, then the file system that still knows the local driver,
    // and last the driver itself at the end of the scope.
    mReader->Destroy();
    mReader = nullptr;
    FileSystem::Destroy(); // before the driver goes
}

TEST_F(StreamBufferTest, CancelAllKeepsHandedOutChunksAndNoFreeRecordRefuses)
{
    // A single request record, so one unfinished request is enough to make the next add return 0.
    Make(8 * 1024, 1);
    const std::vector<uint8_t> source = Pattern(20000);
    const uint32_t id = mReader->AddMemory(source.data(), source.size(), nullptr, nullptr);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(mReader->AddMemory(source.data(), 10, nullptr, nullptr), 0u); // no free record
    StreamChunk* held = mReader->GetChunk();
    ASSERT_NE(held, nullptr);
    mReader->CancelAll();
    // Chunks that were cut but not yet handed out are dropped by the cancel.
    EXPECT_EQ(mReader->GetChunk(), nullptr);
    EXPECT_EQ(mReader->GetState(), 0);
    EXPECT_EQ(std::vector<uint8_t>(held->data, held->data + held->size),
              std::vector<uint8_t>(source.begin(), source.begin() + held->size));
    // A chunk handed out before the cancel keeps its bytes and still has to be released by its
    // holder.
    mReader->ReleaseChunk(held);
}

TEST_F(StreamBufferTest, ALastChunkEndsItsRequestAndTheNextOneFollows)
{
    Make(16 * 1024, 8, LastRecordChunk);
    // Three records, the second flagged last; the third must never be delivered.
    const std::vector<uint8_t> first{3, 0, 'a', 'b', 'c', 2, 1, 'd', 'e', 4, 0, 'x', 'x', 'x', 'x'};
    const std::vector<uint8_t> second{1, 1, 'f'};
    const uint32_t id = mReader->AddMemory(first.data(), first.size(), nullptr, nullptr);
    ASSERT_NE(mReader->AddMemory(second.data(), second.size(), nullptr, nullptr), 0u);
    EXPECT_EQ(mReader->GetRequestState(id), StreamRequest::kReadToEnd);
    std::vector<uint8_t> got;
    std::vector<uint32_t> sizes;
    Drain(mReader, got, &sizes);
    EXPECT_EQ(sizes, (std::vector<uint32_t>{5, 4, 3}));
    // Both last flags, set to 1 in the sources, arrive as 0 because the chunk function cleared
    // them.
    EXPECT_EQ(got, (std::vector<uint8_t>{3, 0, 'a', 'b', 'c', 2, 0, 'd', 'e', 1, 0, 'f'}));
    EXPECT_TRUE(mReader->IsStopped());
}

TEST_F(StreamBufferTest, ByteCountsFollowDeliveryAndRelease)
{
    Make(64 * 1024);
    const std::vector<uint8_t> source = Pattern(5000);
    const uint32_t usable = mReader->GetFreeBytes();
    // Up to 15 bytes of the ring may be unusable, so later checks count from the measured value
    // and not from the ring size.
    EXPECT_GE(usable, 64u * 1024 - 15);
    const uint32_t id = mReader->AddMemory(source.data(), source.size(), nullptr, nullptr);
    EXPECT_EQ(mReader->GetRequestBytesRead(id), 5000u);
    EXPECT_EQ(mReader->GetCurrentRequestBytes(), 0u); // nothing in service any more
    EXPECT_EQ(mReader->GetBufferedBytes(), 5000u);
    EXPECT_EQ(mReader->GetFreeBytes(), usable - 5000);
    EXPECT_TRUE(mReader->IsStopped());
    EXPECT_FALSE(mReader->IsBusy());
    StreamChunk* c = mReader->GetChunk();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(mReader->GetBufferedBytes(), 5000u); // handed out is still held
    mReader->ReleaseChunk(c);
    // Only the release lowers the count: 5000 - 2048 = 2952.
    EXPECT_EQ(mReader->GetBufferedBytes(), 2952u);
    EXPECT_EQ(mReader->GetRequestBytesRead(id + 256), 0u); // a stale id
}

TEST_F(StreamBufferTest, ReadAheadPausesAFileUntilChunksAreReleased)
{
    const std::vector<uint8_t> source = Pattern(60000);
    const std::string path = MakeFile("music.bin", std::string(source.begin(), source.end()));
    Make(64 * 1024); // reads of 12288 bytes
    // One read of 12288 bytes already exceeds this limit, so the request pauses after it although
    // the ring has room for more.
    mReader->SetReadAhead(4096);
    const uint32_t id = mReader->AddFile(path.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(id, 0u);
    for (int i = 0; i < 20000 && mReader->GetState() != 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(mReader->GetState(), 2);
    EXPECT_EQ(mReader->GetRequestBytesRead(id), 12288u); // one read, then the pause
    EXPECT_EQ(mReader->GetCurrentRequestBytes(), 12288u);
    EXPECT_EQ(mReader->GetBufferedBytes(), 12288u);
    // A paused request is neither stopped nor busy: it still has data to fetch, but no read is
    // under way.
    EXPECT_FALSE(mReader->IsStopped());
    EXPECT_FALSE(mReader->IsBusy());
    std::vector<uint8_t> got;
    for (int i = 0; i < 20000 && got.size() < source.size(); ++i)
        if (!Drain(mReader, got))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(got, source);
    // The last bytes can be drained before the worker has closed the request, so the stop is
    // waited for and not checked at once.
    for (int i = 0; i < 20000 && !mReader->IsStopped(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(mReader->IsStopped());
}

TEST_F(StreamBufferTest, FinishedRequestsGiveTheirRecordsBackOnceTheirChunksAreReleased)
{
    Make(16 * 1024, 2);
    const std::vector<uint8_t> source = Pattern(3000);
    ASSERT_NE(mReader->AddMemory(source.data(), source.size(), nullptr, nullptr), 0u);
    ASSERT_NE(mReader->AddMemory(source.data(), source.size(), nullptr, nullptr), 0u);
    StreamChunk* held = mReader->GetChunk(); // the first request's chunk is still held
    ASSERT_NE(held, nullptr);
    // Kept because the chunk may not be read after its release.
    const size_t heldSize = held->size;
    // Both sources are fully cut, but their records stay taken while chunks of theirs are held or
    // waiting.
    EXPECT_EQ(mReader->AddMemory(source.data(), 10, nullptr, nullptr), 0u);
    mReader->ReleaseChunk(held);
    std::vector<uint8_t> got;
    Drain(mReader, got);
    ASSERT_NE(mReader->AddMemory(source.data(), 10, nullptr, nullptr), 0u); // idle, records come back
    Drain(mReader, got);
    // The held chunk was released without being copied, so 6000 - 2048 + 10 = 3962 bytes are
    // expected.
    EXPECT_EQ(got.size(), 2 * source.size() - heldSize + 10);
}
