// The records the feeds bring are kept in the record cache under the shared records' class
// and saved on a job thread: a record of the cache's own kind takes class 10 unless it has a
// class already; others are cached and saved as they are.

#include "sharing/jobs/SharingJobSupport.h"

#include "sharing/assets/tests/support/ServerContentStore.h"

#include "app/kernel/CachedObject.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/IResourceFactory.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kTestType = 0x0ABC0001u;

class cTestRecord final : public cCachedObject
{
};

// Writes a test record as the bytes "rec".
class cTestFactory final : public IResourceFactory
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    bool CreateResource(IDatabaseRecord*, IResourceObject**, void*, uint32_t) override { return false; }
    bool ReadResource(IDatabaseRecord*, IResourceObject*, void*, uint32_t) override { return false; }
    bool WriteResource(IResourceObject*, IDatabaseRecord* record, void*, uint32_t) override
    {
        return record->GetStream()->Write("rec", 3);
    }
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override
    {
        if (types && capacity)
            types[0] = kTestType;
        return 1;
    }
};

TEST(SharedRecordSaves, ARecordTakesTheSharedClassUnlessItHasOneAndIsSavedAndCached)
{
    cServerContentStore store;
    cResourceCache* cache = CreateResourceCache(&store.Resources());
    ASSERT_NE(cache, nullptr);
    cTestFactory factory;
    ASSERT_TRUE(store.Resources().RegisterFactory(true, &factory, 0));
    IDatabase* server = GetServerContentDatabase();
    ASSERT_NE(server, nullptr);

    auto* fresh = new cTestRecord;
    fresh->SetResourceKey({0x11, kTestType, 0x40626200});
    auto* classed = new cTestRecord;
    classed->SetResourceKey({0x12, kTestType, 0x40626200});
    ASSERT_TRUE(SetCachePolicy(3, classed));
    EXPECT_TRUE(QueueRecordSave(fresh, server));
    EXPECT_TRUE(QueueRecordSave(classed, server));
    ASSERT_TRUE(Resource::WaitForSaves());
    EXPECT_EQ(GetCachePolicy(fresh), kSharedRecordCacheClass);
    EXPECT_EQ(GetCachePolicy(classed), 3);
    IResourceObject* found = nullptr;
    ASSERT_TRUE(cache->FindResource({0x11, kTestType, 0x40626200}, &found));
    EXPECT_EQ(found, fresh);
    found->Release();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(store.Read({0x12, kTestType, 0x40626200}, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "rec");

    cache->Flush(nullptr);
    fresh->Release();
    classed->Release();
    store.Resources().RegisterFactory(false, &factory, 0);
    ShutdownResourceCache(&store.Resources());
}

} // namespace
