/*
 * Checks a buffering layer by wrapping it around cProbeStream, which forwards to a memory stream
 * and counts the calls that reach it. The counters show whether bytes came from the buffer or are
 * still waiting in it, and the fail flags make the inner stream refuse a read, write or close. A
 * probe must outlive a StreamBuffer attached to it, which holds a reference until it is detached
 * or destroyed, so the tests declare the probe first.
 */
#include "Core/AxlKernel/io/StreamBuffer.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zo::IO;

namespace {

// A memory stream that counts the calls reaching it and fails on demand.
class cProbeStream final : public IStream
{
public:
    explicit cProbeStream(const std::string& contents = {})
        : mInner(const_cast<char*>(contents.data()), uint32_t(contents.size()), false)
    {
        // Lets writes past the end enlarge the stream, as when "abc" grows to 22 bytes in
        // WritesGatherAndReportTheSize.
        mInner.SetOption(MemoryStream::kOptionResizable, 1.0f);
        mInner.AddRef(); // never deleted through Release
    }
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; } // lives on the test's stack
    uint32_t GetType() override { return 0x1234; }
    // No access flags is how a closed stream shows itself to SetStream. Close does not set
    // mClosed; tests set it by hand.
    int32_t GetAccessFlags() override { return mClosed ? 0 : kAccessFlagReadWrite; }
    int32_t GetState() override { return 0; }
    bool Close() override { ++mCloses; return !mFailClose; }
    uint32_t GetSize() override { return mInner.GetSize(); }
    bool SetSize(uint32_t size) override { return mInner.SetSize(size); }
    int32_t GetPosition(int32_t type) override { return mInner.GetPosition(type); }
    bool SetPosition(int32_t offset, int32_t type) override { ++mSeeks; return mInner.SetPosition(offset, type); }
    uint32_t GetAvailable() override { return mInner.GetAvailable(); }
    uint32_t Read(void* data, uint32_t size) override
    {
        ++mReads;
        // A failing read never reaches mInner, so the position stays and a retry starts at the
        // same byte.
        return mFailRead ? kSizeTypeError : mInner.Read(data, size);
    }
    bool Flush() override { return true; }
    bool Write(const void* data, uint32_t size) override
    {
        ++mWrites;
        // The short circuit keeps a refused write from changing the contents or the position.
        return !mFailWrite && mInner.Write(data, size);
    }
    // Looks at the inner memory directly, so bytes still pending in a StreamBuffer do not show.
    std::string Contents() { return std::string(static_cast<const char*>(mInner.GetData()), mInner.GetSize()); }

    MemoryStream mInner;
    // Starts at 0, so it equals the number of references the StreamBuffers under test hold.
    int32_t mRefCount = 0;
    int mReads = 0, mWrites = 0, mSeeks = 0, mCloses = 0;
    bool mFailRead = false, mFailWrite = false, mFailClose = false, mClosed = false;
};

const std::string kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";

} // namespace

TEST(StreamBufferTest, BufferSizeRequests)
{
    struct Case { uint32_t request; uint32_t capacity; };
    // Requests of 0 and 1 give no buffer, 2 and 3 rise to 4, 101 drops to 100, and huge ones stop
    // at 16000000.
    const Case cases[] = {
        {StreamBuffer::kBufferSizeDefault, 2000}, {3, 4}, {2, 4}, {1, 0}, {0, 0}, {101, 100},
        {20000001, 16000000},
    };
    for (const Case& c : cases) {
        StreamBuffer b(c.request, 0);
        EXPECT_EQ(b.GetReadBufferCapacity(), c.capacity) << c.request;
        EXPECT_EQ(b.GetWriteBufferCapacity(), 0u);
    }
    StreamBuffer b(64, 64);
    EXPECT_TRUE(b.SetBufferSizes(0, StreamBuffer::kBufferSizeUnchanged)); // an existing buffer stays
    EXPECT_EQ(b.GetReadBufferCapacity(), 64u);
    EXPECT_TRUE(b.SetBufferSizes(StreamBuffer::kBufferSizeUnchanged, 10));
    EXPECT_EQ(b.GetReadBufferCapacity(), 64u);
    EXPECT_EQ(b.GetWriteBufferCapacity(), 10u);
}

TEST(StreamBufferTest, BufferedReadsCrossTheEnd)
{
    cProbeStream inner(kDigits);
    StreamBuffer b(8, 0, &inner);
    char out[64] = {};
    EXPECT_EQ(b.Read(out, 3), 3u);
    EXPECT_EQ(std::string(out, 3), "012");
    EXPECT_EQ(inner.mReads, 1);
    EXPECT_EQ(b.Read(out, 3), 3u); // from the buffer
    EXPECT_EQ(inner.mReads, 1);
    // Four before the end of 36 is position 32, so a request for 10 bytes gets the last 4.
    ASSERT_TRUE(b.SetPosition(-4, kPositionTypeEnd));
    EXPECT_EQ(b.Read(out, 10), 4u);
    EXPECT_EQ(std::string(out, 4), "wxyz");
    EXPECT_EQ(b.GetPosition(), 36);
    // At the end a read returns 0, which is distinct from kSizeTypeError.
    EXPECT_EQ(b.Read(out, 10), 0u);
    // A request above twice the buffer goes straight to the inner stream in one call.
    ASSERT_TRUE(b.SetPosition(0));
    const int before = inner.mReads;
    // 20 is above twice 8, so one inner read is enough where refilling the buffer would take
    // three.
    EXPECT_EQ(b.Read(out, 20), 20u);
    EXPECT_EQ(inner.mReads, before + 1);
    EXPECT_EQ(std::string(out, 20), kDigits.substr(0, 20));
}

TEST(StreamBufferTest, UnbufferedReadNearTheEnd)
{
    cProbeStream inner(kDigits.substr(0, 10));
    StreamBuffer b(0, 0, &inner);
    ASSERT_TRUE(b.SetPosition(6));
    char out[10];
    EXPECT_EQ(b.Read(out, 10), 4u);
    EXPECT_EQ(b.GetPosition(), 10);
    inner.mFailRead = true;
    // Even at the end, position 10, the inner stream is asked, so its failure comes back as an
    // error and not as 0.
    EXPECT_EQ(b.Read(out, 1), kSizeTypeError);
}

TEST(StreamBufferTest, ReadErrorsAreNotTheEnd)
{
    cProbeStream inner(kDigits);
    StreamBuffer b(8, 0, &inner);
    inner.mFailRead = true;
    char out[4];
    EXPECT_EQ(b.Read(out, 4), kSizeTypeError);
    inner.mFailRead = false;
    // The failed fill must leave neither stale bytes nor a moved position: the retry begins at the
    // first digit.
    EXPECT_EQ(b.Read(out, 4), 4u);
    EXPECT_EQ(std::string(out, 4), "0123");
}

TEST(StreamBufferTest, WriteAfterReadLandsAtTheLogicalPosition)
{
    cProbeStream inner(kDigits);
    StreamBuffer b(16, 16, &inner);
    char out[4];
    ASSERT_EQ(b.Read(out, 4), 4u); // the buffer fetched 16 bytes
    // The inner stream stands at 16 after the fetch, but the caller has read only 4 bytes, so the
    // write belongs at 4.
    EXPECT_TRUE(b.Write("XY", 2));
    EXPECT_TRUE(b.Flush());
    EXPECT_EQ(inner.Contents(), "0123XY6789abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(b.GetPosition(), 6);
    EXPECT_EQ(b.Read(out, 2), 2u); // pending writes are flushed before reading
    EXPECT_EQ(std::string(out, 2), "67");
}

TEST(StreamBufferTest, WritesGatherAndReportTheSize)
{
    cProbeStream inner("abc");
    StreamBuffer b(0, 8, &inner);
    ASSERT_TRUE(b.SetPosition(3));
    EXPECT_TRUE(b.Write("12345", 5));
    EXPECT_EQ(inner.mWrites, 0);
    // Size is the larger of the inner size, 3, and the logical position, 3 + 5 = 8.
    EXPECT_EQ(b.GetSize(), 8u); // the logical position, past the inner end
    EXPECT_EQ(inner.GetSize(), 3u);
    EXPECT_TRUE(b.Write("6789ABCDEFGHIJ", 14)); // fills, flushes, goes on
    // With 5 of 8 bytes in use, "678" fills the buffer for the first write; the next 8 bytes make
    // the second, and "HIJ" waits for Flush.
    EXPECT_EQ(inner.mWrites, 2);
    EXPECT_EQ(b.GetPosition(), 22);
    EXPECT_TRUE(b.Flush());
    EXPECT_EQ(inner.mWrites, 3);
    EXPECT_EQ(inner.Contents(), "abc123456789ABCDEFGHIJ");
    EXPECT_EQ(b.GetAvailable(), 0u);

    StreamBuffer direct(0, 0, &inner);
    EXPECT_TRUE(direct.Write("!", 1));
    // Without a write buffer each write goes down at once, with no Flush.
    EXPECT_EQ(inner.mWrites, 4);
}

TEST(StreamBufferTest, FailedFlushIsReported)
{
    cProbeStream inner("abc");
    {
        StreamBuffer b(0, 8, &inner);
        // Succeeds because the bytes are only buffered; the failure comes out when Close flushes.
        // Close still closes the inner stream, but returns false.
        EXPECT_TRUE(b.Write("xyz", 3));
        inner.mFailWrite = true;
        EXPECT_FALSE(b.Close()); // the pending bytes never arrived
        EXPECT_EQ(inner.mCloses, 1);
    }
    {
        StreamBuffer b(0, 4, &inner);
        // Nine bytes overflow the buffer of 4, so the flush happens, and fails, inside Write.
        EXPECT_FALSE(b.Write("123456789", 9));
        EXPECT_EQ(b.GetPosition(), inner.GetPosition(kPositionTypeBegin)); // resynchronised
        // Inner writes still fail here, so success means that nothing was left pending.
        EXPECT_TRUE(b.Flush()); // the lost bytes are not retried
    }
    inner.mFailWrite = false;
    inner.mFailClose = true;
    StreamBuffer b(0, 8, &inner);
    // Nothing is pending this time: the result is that of the inner Close alone.
    EXPECT_FALSE(b.Close());
    EXPECT_EQ(inner.Contents(), "abc");
}

TEST(StreamBufferTest, StreamsAndReferences)
{
    StreamBuffer empty;
    char out[4];
    EXPECT_EQ(empty.Read(out, 4), kSizeTypeError);
    EXPECT_FALSE(empty.Write("a", 1));
    EXPECT_EQ(empty.GetSize(), kSizeTypeError);
    EXPECT_EQ(empty.GetPosition(), -1);
    EXPECT_FALSE(empty.Close());

    cProbeStream first("first"), second("second");
    ASSERT_TRUE(second.mInner.SetPosition(2));
    {
        StreamBuffer b(8, 8, &first);
        EXPECT_EQ(first.mRefCount, 1);
        EXPECT_TRUE(b.Write("F", 1));
        EXPECT_TRUE(b.SetStream(&second)); // flushes into the old stream
        EXPECT_EQ(first.Contents(), "First");
        EXPECT_EQ(first.mRefCount, 0);
        // The position is taken over from the new stream, which was moved to 2 beforehand, and
        // does not restart at 0.
        EXPECT_EQ(b.GetPosition(), 2);
        second.mClosed = true;
        // Accepted although the stream now looks closed, because it is already attached. A
        // different closed stream is refused, and no reference to it may remain.
        EXPECT_TRUE(b.SetStream(&second)); // the same stream
        cProbeStream closed;
        closed.mClosed = true;
        EXPECT_FALSE(b.SetStream(&closed));
        EXPECT_TRUE(b.SetStream(nullptr));
        EXPECT_EQ(closed.mRefCount, 0);
    }
    EXPECT_EQ(second.mRefCount, 0);
}

TEST(StreamBufferTest, SizeCachingAndSetSize)
{
    cProbeStream inner(kDigits);
    StreamBuffer b(8, 8, &inner);
    b.SetSizeCaching(true);
    EXPECT_EQ(b.GetSize(), 36u);
    // Resizes behind the buffer's back, which a cached size cannot notice. SetSize on the buffer
    // itself does renew the cache.
    ASSERT_TRUE(inner.mInner.SetSize(10));
    EXPECT_EQ(b.GetSize(), 36u); // cached
    EXPECT_TRUE(b.SetSize(12));
    EXPECT_EQ(b.GetSize(), 12u);
    EXPECT_EQ(b.GetType(), 0x12EA45BCu);
}
