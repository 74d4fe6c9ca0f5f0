#pragma once
// Property-list records for tests: a record over bytes in memory, a database of such records
// that counts how often each key is opened, and the stored form of int32 lists.

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceKeyOrder.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/RecordInfo.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace KernelTest {

using Bytes = std::vector<uint8_t>;

// A record over a copy of the stored bytes.
class MemoryRecord : public FakeRecord
{
public:
    MemoryRecord(FakeDatabase* database, const Zo::ResourceKey& key, const Bytes& bytes) : FakeRecord(database, key)
    {
        mStream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        if (!bytes.empty())
            mStream.Write(bytes.data(), uint32_t(bytes.size()));
        mStream.SetPosition(0);
    }
    Zo::IO::IStream* GetStream() override { return &mStream; }

private:
    Zo::IO::MemoryStream mStream;
};

// A database of records held in memory (packed unless given the type of a loose folder);
// counts how often each key is opened.
class MemoryDatabase : public FakeDatabase
{
public:
    MemoryDatabase(uint32_t type = 0x0BADF00Du) : FakeDatabase(0), mType(type) {}
    void Put(const Zo::ResourceKey& key, Bytes bytes) { mRecords[key] = std::move(bytes); }

    uint32_t GetType() override { return mType; }
    uint32_t GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter) override
    {
        uint32_t count = 0;
        for (const auto& [key, bytes] : mRecords)
        {
            if (filter && !filter->Accept(key, RecordInfo{}))
                continue;
            if (keys)
                keys->push_back(key);
            ++count;
        }
        return count;
    }
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t, int32_t, bool,
                    RecordInfo*) override
    {
        ++mLookups[key]; // probes without a record out included
        auto found = mRecords.find(key);
        if (found == mRecords.end())
            return false;
        if (record)
            *record = new MemoryRecord(this, key, found->second);
        return true;
    }
    bool DeleteRecord(const Zo::ResourceKey&) override { return false; }

    uint32_t mType;
    std::map<Zo::ResourceKey, Bytes, ResourceKeyLess> mRecords;
    std::map<Zo::ResourceKey, int, ResourceKeyLess> mLookups;
};

inline constexpr uint32_t kType = kPropertyListTypeId;

inline Zo::ResourceKey Key(uint32_t instance, uint32_t group)
{
    return {instance, kType, group};
}

// The stored bytes of a list: a big-endian header (bit 31 clear, the entry count), then each
// entry as a big-endian id and the value's binary form.
inline Bytes Int32List(std::vector<std::pair<uint32_t, int32_t>> entries)
{
    auto be32 = [](Bytes& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(v >> shift));
    };
    Bytes out;
    be32(out, uint32_t(entries.size()));
    for (const auto& [id, value] : entries)
    {
        be32(out, id);
        // type 9 (int32), flags 0, then the four value bytes, big-endian
        out.insert(out.end(), {0x00, 0x09, 0x00, 0x00});
        be32(out, uint32_t(value));
    }
    return out;
}

inline Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A property manager over a resource manager that holds one in-memory database, published
// (with the resource manager and a message server) for the length of a test.
class ManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mResources.Initialize());
        ASSERT_TRUE(mResources.RegisterDatabase(true, &mDatabase, 0));
        ASSERT_TRUE(mServer.Init());
        mServer.SetOption(Zo::Messaging::MessageServer::kOptionReferenceCounting, true);
        mPreviousResources = ResourceManager::Set(&mResources);
        mPreviousServer = GetMessageManager();
        SetMessageManager(&mServer);
        mPreviousManager = GetPropertyManager();
        SetPropertyManager(mManager);
    }
    void TearDown() override
    {
        SetPropertyManager(mPreviousManager);
        mManager->Dispose();
        mManager->Release();
        SetMessageManager(mPreviousServer);
        mServer.Shutdown();
        ResourceManager::Set(mPreviousResources);
        mResources.RegisterDatabase(false, &mDatabase, 0);
        mResources.Shutdown();
    }
    bool Init() { return mManager->Initialize(); }

    ResourceManager mResources;
    MemoryDatabase mDatabase;
    Zo::Messaging::MessageServer mServer;
    cPropertyManager* mManager = new cPropertyManager(&mResources);

private:
    ResourceManager* mPreviousResources = nullptr;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    IPropertyManager* mPreviousManager = nullptr;
};

} // namespace KernelTest
