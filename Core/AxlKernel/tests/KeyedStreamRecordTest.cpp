#include "Core/AxlKernel/io/KeyedStreamRecord.h"

#include "Core/AxlKernel/io/IStream.h"

#include <gtest/gtest.h>

using namespace Zo::IO;

namespace {

class cWatchedStream final : public IStream
{
public:
    int32_t AddRef() override { ++mCalls; return ++mRefCount; }
    int32_t Release() override
    {
        ++mCalls;
        if (mRefCount > 1)
            return --mRefCount;
        mDeleted = true;
        mRefCount = 0;
        return 0;
    }
    uint32_t GetType() override { ++mCalls; return 0; }
    int32_t GetAccessFlags() override { ++mCalls; return 3; }
    int32_t GetState() override { ++mCalls; return 0; }
    bool Close() override { ++mCalls; ++mCloses; return true; }
    uint32_t GetSize() override { ++mCalls; return 0; }
    bool SetSize(uint32_t) override { ++mCalls; return true; }
    int32_t GetPosition(int32_t) override { ++mCalls; return 0; }
    bool SetPosition(int32_t, int32_t) override { ++mCalls; return true; }
    uint32_t GetAvailable() override { ++mCalls; return 0; }
    uint32_t Read(void*, uint32_t) override { ++mCalls; return 0; }
    bool Flush() override { ++mCalls; return true; }
    bool Write(const void*, uint32_t) override { ++mCalls; return true; }

    int mCalls = 0, mCloses = 0;
    int32_t mRefCount = 0;
    bool mDeleted = false;
};

KeyedStreamRecord* Make(IStream* stream, bool closeAtEnd, bool deleteAtEnd)
{
    KeyedStreamRecord* r = KeyedStreamRecord::Create(nullptr, "Test/KeyedStreamRecord", &stream, stream,
                                                     {1, 2, 3}, closeAtEnd, deleteAtEnd);
    r->AddRef();
    return r;
}

} // namespace

TEST(KeyedStreamRecordTest, BothFlagsFalseNeverTouchTheStream)
{
    cWatchedStream s;
    KeyedStreamRecord* r = Make(&s, false, false);
    EXPECT_EQ(r->GetStream(), &s);
    EXPECT_EQ(r->GetKey()->type, 2u);
    r->SetKey({7, 8, 9});
    EXPECT_EQ(r->GetKey()->group, 9u);
    EXPECT_TRUE(r->ReleaseOpen());
    EXPECT_FALSE(r->AddOpen()); // finished
    EXPECT_FALSE(r->ReleaseOpen());
    EXPECT_EQ(r->Release(), 0);
    EXPECT_EQ(s.mCalls, 0);
}

TEST(KeyedStreamRecordTest, DestroyingAnOpenRecordClosesOnce)
{
    cWatchedStream s;
    KeyedStreamRecord* r = Make(&s, true, false);
    EXPECT_TRUE(r->AddOpen());
    EXPECT_TRUE(r->AddOpen()); // open count 3
    EXPECT_EQ(r->AddRef(), 2);
    EXPECT_EQ(r->Release(), 1);
    EXPECT_EQ(r->GetRefCount(), 1);
    EXPECT_EQ(r->Release(), 0);
    EXPECT_EQ(s.mCloses, 1);
    EXPECT_FALSE(s.mDeleted);
}

TEST(KeyedStreamRecordTest, DeleteAtEndGivesUpTheStream)
{
    cWatchedStream alone;
    KeyedStreamRecord* r = Make(&alone, true, true);
    EXPECT_TRUE(r->AddOpen());
    EXPECT_TRUE(r->ReleaseOpen());
    EXPECT_FALSE(alone.mDeleted);
    EXPECT_TRUE(r->ReleaseOpen());
    EXPECT_EQ(alone.mCloses, 1);
    EXPECT_TRUE(alone.mDeleted);
    EXPECT_EQ(r->GetStream(), nullptr);
    r->Release();

    // A stream someone else still holds survives the record.
    cWatchedStream shared;
    shared.AddRef();
    KeyedStreamRecord* r2 = Make(&shared, true, true);
    r2->Release();
    EXPECT_EQ(shared.mCloses, 1);
    EXPECT_FALSE(shared.mDeleted);
    EXPECT_EQ(shared.mRefCount, 1);
}
