#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/JobThread.h"

#include "app/resources/IDatabase.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/io/SharedPointer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const Zo::ResourceKey kKey{0x20, 0x30, 0x10};

class TextObject : public IResourceObject
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    std::string mText;
    const void* mData = nullptr;
    Zo::ResourceKey mKey;
    std::atomic<int32_t> mRefCount{1};
};

// Builds a TextObject from the bytes of the record's stream.
class TextFactory : public IResourceFactory
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    int32_t GetRefCount() override { return mRefCount; }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void*, uint32_t) override
    {
        auto* stream = static_cast<Zo::IO::MemoryStream*>(record->GetStream());
        TextObject* text = new TextObject;
        text->mText.assign(static_cast<const char*>(stream->GetData()), stream->GetSize());
        text->mData = stream->GetData();
        *object = text;
        return true;
    }
    bool ReadResource(IDatabaseRecord*, IResourceObject*, void*, uint32_t) override { return false; }
    bool WriteResource(IResourceObject*, IDatabaseRecord*, void*, uint32_t) override { return false; }
    uint32_t GetTypeIds(uint32_t*, uint32_t) override { return 0; }
    std::atomic<int32_t> mRefCount{1};
};

// A record over a memory stream (or none), counting its opens.
class MemoryRecord : public IDatabaseRecord
{
public:
    explicit MemoryRecord(const char* text)
    {
        if (!text)
            return;
        mStream = new Zo::IO::MemoryStream(const_cast<char*>(text), uint32_t(std::strlen(text)), false);
        mStream->AddRef();
    }
    ~MemoryRecord() override
    {
        if (mStream)
            mStream->Release();
    }
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    int32_t GetRefCount() override { return mRefCount; }
    const Zo::ResourceKey& GetKey() override { return kKey; }
    void SetKey(const Zo::ResourceKey&) override {}
    Zo::IO::IStream* GetStream() override { return mStream; }
    IDatabase* GetDatabase() override { return nullptr; }
    bool Reopen() override { return ++mOpens > 0; }
    bool Close() override { return --mOpens >= 0; }
    void Detach() override {}
    Zo::IO::MemoryStream* mStream = nullptr;
    std::atomic<int32_t> mRefCount{1};
    std::atomic<int32_t> mOpens{1};
};

class AsyncRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mJobs.Init(0, nullptr));
        mMain = mJobs.CreateThread(1 | 4, false, -1); // the main thread serves both steps here
        mPrevious = SetJobManager(&mJobs);
    }
    void TearDown() override
    {
        mRequests->CancelAll();
        mRequests->Release();
        SetJobManager(mPrevious);
        mJobs.Shutdown();
    }
    // Runs exactly one job.
    void Step()
    {
        const uint64_t past = 0;
        ASSERT_TRUE(mJobs.RunJobs(mMain, &past, true));
    }

    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    IJobManager* mPrevious = nullptr;
    cAsyncRequestManager* mRequests = new cAsyncRequestManager;
    TextFactory mFactory;
};

TEST_F(AsyncRequestTest, RequestCompletesWithTheObjectAndLeavesTheTable)
{
    MemoryRecord record("hello");
    cAsyncRequest* request = nullptr;
    ASSERT_TRUE(mRequests->StartRequest(&mFactory, &request, nullptr, &record, nullptr, &kKey, true));
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(record.mOpens, 2);
    EXPECT_TRUE(mRequests->FindRequest(kKey, nullptr));
    IResourceObject* object = nullptr;
    ASSERT_TRUE(request->GetResult(&object));
    EXPECT_TRUE(request->IsDone());
    TextObject* text = static_cast<TextObject*>(object);
    EXPECT_EQ(text->mText, "hello");
    EXPECT_EQ(text->GetResourceKey(), kKey);
    EXPECT_EQ(text->mData, record.mStream->GetData()) << "memory already loaded is shared, not copied";
    EXPECT_FALSE(mRequests->FindRequest(kKey, nullptr)) << "a finished request leaves the table";
    EXPECT_EQ(record.mOpens, 1);
    object->Release();
    request->Release();
}

TEST_F(AsyncRequestTest, ReplacedRequestDoesNotRemoveTheNewerEntry)
{
    MemoryRecord first("one");
    MemoryRecord second("two");
    cAsyncRequest* older = nullptr;
    cAsyncRequest* newer = nullptr;
    ASSERT_TRUE(mRequests->StartRequest(&mFactory, &older, nullptr, &first, nullptr, &kKey, true));
    ASSERT_TRUE(mRequests->StartRequest(&mFactory, &newer, nullptr, &second, nullptr, &kKey, true));
    cAsyncRequest* found = nullptr;
    ASSERT_TRUE(mRequests->FindRequest(kKey, &found));
    EXPECT_EQ(found, newer);
    found->Release();
    Step(); // the older request's copy
    Step(); // its finish step (main-thread work goes first on a tie)
    EXPECT_TRUE(older->IsDone());
    EXPECT_FALSE(newer->IsDone());
    ASSERT_TRUE(mRequests->FindRequest(kKey, &found)) << "the newer request is still in flight";
    EXPECT_EQ(found, newer);
    found->Release();
    IResourceObject* object = nullptr;
    ASSERT_TRUE(newer->GetResult(&object));
    EXPECT_EQ(static_cast<TextObject*>(object)->mText, "two");
    object->Release();
    ASSERT_TRUE(older->GetResult(&object));
    EXPECT_EQ(static_cast<TextObject*>(object)->mText, "one");
    object->Release();
    EXPECT_EQ(mRequests->GetRequestCount(), 0u);
    older->Release();
    newer->Release();
}

TEST_F(AsyncRequestTest, RecordWithoutDataEndsCancelled)
{
    MemoryRecord empty(nullptr);
    cAsyncRequest* request = nullptr;
    ASSERT_TRUE(mRequests->StartRequest(&mFactory, &request, nullptr, &empty, nullptr, &kKey, true));
    IResourceObject* object = nullptr;
    EXPECT_FALSE(request->GetResult(&object));
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(mRequests->GetRequestCount(), 0u);
    request->Release();
}

TEST_F(AsyncRequestTest, CancelAllLeavesNoResult)
{
    MemoryRecord record("data");
    cAsyncRequest* request = nullptr;
    ASSERT_TRUE(mRequests->StartRequest(&mFactory, &request, nullptr, &record, nullptr, &kKey, true));
    EXPECT_EQ(record.mOpens, 2);
    mRequests->CancelAll();
    EXPECT_EQ(mRequests->GetRequestCount(), 0u);
    IResourceObject* object = nullptr;
    EXPECT_FALSE(request->GetResult(&object));
    EXPECT_TRUE(request->IsDone());
    request->Release();
    EXPECT_EQ(record.mOpens, 1) << "the cancelled request gave its open count back";
}

} // namespace
