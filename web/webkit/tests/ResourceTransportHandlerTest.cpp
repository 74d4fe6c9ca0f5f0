/*
 * Tests serving web pages from the game's resource databases instead of the network. A fake
 * database hands out records over bytes in memory, the fixture registers it with a resource
 * manager and makes that manager the current one, and the handler finds the records through it.
 * Run takes a job from Init to Shutdown, and the Blocks sink notes how large the delivered pieces
 * were.
 */
#include "web/webkit/ResourceTransportHandler.h"

#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <gtest/gtest.h>

#include <map>

using namespace ZoWebKit;

namespace {

// A record whose stream holds the bytes its database keeps for the key.
class BytesRecord final : public FakeRecord
{
public:
    BytesRecord(FakeDatabase* database, const Zo::ResourceKey& key, std::vector<uint8_t> bytes)
        : FakeRecord(database, key), mBytes(std::move(bytes))
    {
        // The stream is built over this record's own copy of the bytes, so mBytes must not be
        // resized while the stream exists.
        mStream = new Zo::IO::MemoryStream(mBytes.data(), uint32_t(mBytes.size()), true, false);
        mStream->AddRef();
    }
    // The destructor's body runs before the members are destroyed, so the stream is released while
    // its bytes still exist.
    ~BytesRecord() override { mStream->Release(); }
    Zo::IO::IStream* GetStream() override { return mStream; }

private:
    std::vector<uint8_t> mBytes;
    Zo::IO::MemoryStream* mStream;
};

class BytesDatabase final : public FakeDatabase
{
public:
    BytesDatabase() : FakeDatabase(1) {}
    // Only the size matters to these tests; the fill byte is arbitrary. ASSERT_TRUE returns from
    // the function on failure, which requires a void return type.
    void Put(const char16_t* name, size_t size)
    {
        Zo::ResourceKey key;
        ASSERT_TRUE(ResourceKeyFromString(key, name, 0, 0));
        Add(key);
        mBytes[key] = std::vector<uint8_t>(size, 0x5A);
    }
    // With a null record pointer this only tells whether the key exists. Otherwise the caller
    // receives a new record holding its own copy of the bytes.
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t, int32_t, bool, RecordInfo*) override
    {
        auto it = mBytes.find(key);
        if (it == mBytes.end())
            return false;
        if (record)
            *record = new BytesRecord(this, key, it->second);
        return true;
    }
    std::map<Zo::ResourceKey, std::vector<uint8_t>, ResourceKeyLess> mBytes;
};

struct Blocks : IWebTransportJobSink
{
    void HeadersReady(WebTransportJob&) override {}
    void Data(WebTransportJob&, const void*, size_t length) override { mSizes.push_back(length); }
    void Error(WebTransportJob&, const std::string&, int32_t) override {}
    std::vector<size_t> mSizes;
};

class ResourceTransportHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mResources.Initialize());
        mPrevious = ResourceManager::Set(&mResources);
        mResources.RegisterDatabase(true, &mDatabase, 0);
        mDatabase.Put(u"Patcher.html", 100000);
        mDatabase.Put(u"Empty.html", 0);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the database is unregistered while the manager still runs, then
        // the manager is shut down and the former one becomes current again.
        mResources.RegisterDatabase(false, &mDatabase, 0);
        mResources.Shutdown();
        ResourceManager::Set(mPrevious);
    }
    // Runs a job to its end; the final state.
    WebTransferState Run(const std::u16string& uri, WebMethod method, WebTransportJob& job, bool& connected)
    {
        job.uri.text = uri;
        job.method = method;
        job.sink = &mBlocks;
        EXPECT_TRUE(mHandler.Init(job));
        connected = mHandler.Connect(job);
        WebTransferState state = WebTransferState::kContinue;
        // The limit of ten calls makes a handler that never finishes fail the test instead of
        // hanging it; the largest resource here needs two blocks. When Connect refuses, the loop
        // is skipped and the state stays kContinue.
        for (int i = 0; connected && state == WebTransferState::kContinue && i < 10; ++i)
            state = mHandler.Transfer(job);
        mHandler.Shutdown(job);
        return state;
    }

    ResourceManager mResources;
    ResourceManager* mPrevious = nullptr;
    BytesDatabase mDatabase;
    cResourceTransportHandler mHandler;
    Blocks mBlocks;
};

// The 100000 bytes arrive as one full block of 65536 and the remaining 34464. The resource was
// stored as plain "Patcher.html", so the folders in the URI play no part in finding it.
TEST_F(ResourceTransportHandlerTest, ServesTheLastPathElementInBlocks)
{
    WebTransportJob job;
    bool connected = false;
    EXPECT_EQ(Run(u"game:///UI/XHTML/Patcher.html", WebMethod::kGet, job, connected), WebTransferState::kDone);
    EXPECT_TRUE(connected);
    EXPECT_EQ(job.status, 200);
    EXPECT_EQ(mBlocks.mSizes, (std::vector<size_t>{65536, 34464}));
    EXPECT_EQ(mHandler.JobCount(), 0);
}

// Separates a missing resource from an empty one: the missing one is refused at Connect and leaves
// the status at 0, while the empty one connects and then fails with 404.
TEST_F(ResourceTransportHandlerTest, RefusedAndEmptyResources)
{
    struct Case
    {
        const char16_t* uri;
        WebMethod method;
        bool connects;
        int32_t status;
    } cases[] = {
        {u"Patcher.html", WebMethod::kGet, false, 0},              // no '/'
        {u"game:///UI/Patcher.html", WebMethod::kPost, false, 0},  // not a reading job
        {u"game:///UI/Missing.html", WebMethod::kGet, false, 0},
        {u"game:///UI/Empty.html", WebMethod::kGet, true, 404},
    };
    for (const Case& c : cases)
    {
        WebTransportJob job;
        bool connected = true;
        const WebTransferState state = Run(c.uri, c.method, job, connected);
        EXPECT_EQ(connected, c.connects);
        EXPECT_EQ(job.status, c.status);
        // A refused job never reached Transfer, so its state says nothing and is not checked.
        if (connected) {
            EXPECT_EQ(state, WebTransferState::kFailed);
        }
    }
    EXPECT_TRUE(mBlocks.mSizes.empty()) << "nothing read";
}

} // namespace
