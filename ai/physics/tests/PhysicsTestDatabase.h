/*
 * Keeps records in memory as byte vectors in a map and hands out BytesRecord objects whose streams
 * work directly on those vectors, so what is written through a record is in the database at once.
 * The records handed out stay in mRecords until the database goes, which lets tests look at their
 * close counts afterwards. Since they point into the map, replacing or deleting an entry ends the
 * use of the streams opened on it. Calls that the tests have no need of return fixed values.
 */
#pragma once
// Test databases of the physics tests: records over byte vectors the database keeps, opens
// counted, records created for writing with a fixed capacity.

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/resources/IDatabase.h"
#include "app/resources/package/RecordInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace PhysicsTest {

// A record over bytes the test keeps.
class BytesRecord final : public IDatabaseRecord
{
public:
    // The vector must outlive the record and keep its size, because the stream holds its data
    // pointer and length from this moment.
    BytesRecord(IDatabase* database, const Zo::ResourceKey& key, std::vector<uint8_t>& bytes)
        : mDatabase(database), mKey(key),
          mStream(bytes.data(), uint32_t(bytes.size()), true, false)
    {
    }
    int32_t AddRef() override { return ++mRefs; }
    // Reaching 0 deletes nothing: the database owns the record through a unique_ptr, and the count
    // is only bookkeeping.
    int32_t Release() override { return --mRefs; }
    int32_t GetRefCount() override { return mRefs; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return &mStream; }
    IDatabase* GetDatabase() override { return mDatabase; }
    bool Reopen() override { return true; }
    // Only counts. The stream stays usable, so a test can tell a record closed twice (2) from one
    // never closed (0).
    bool Close() override
    {
        ++closes;
        return true;
    }
    void Detach() override {}
    int closes = 0;

private:
    IDatabase* mDatabase;
    Zo::ResourceKey mKey;
    Zo::IO::MemoryStream mStream;
    int32_t mRefs = 1;
};

// Records by key; counts the opens and checks the access values.
class MeshDatabase final : public IDatabase
{
public:
    // Replaces what the key held before.
    void Put(const Zo::ResourceKey& key, std::vector<uint8_t> bytes) { mBytes[Order(key)] = std::move(bytes); }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void* QueryInterface(uint32_t) override { return nullptr; }
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetType() override { return 0; }
    int32_t GetRefCount() override { return 1; }
    bool Lock(bool) override { return true; }
    bool Open(int32_t, int32_t, bool) override { return true; }
    bool Close() override { return true; }
    int32_t GetAccessFlags() override { return 1; }
    bool Flush() override { return true; }
    const char16_t* GetPath() override { return u""; }
    bool SetPath(const char16_t*) override { return true; }
    // The keys the filter accepts, in key order.
    uint32_t GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter) override
    {
        uint32_t count = 0;
        for (const auto& [order, bytes] : mBytes)
        {
            // Undoes Order: the tuple's fields are instance, type and group, and the two must
            // change together.
            const Zo::ResourceKey key{std::get<0>(order), std::get<1>(order), std::get<2>(order)};
            // The filter is given zeroed info, so it can choose by key but not by size. A null
            // filter accepts all, and a null list just counts.
            RecordInfo info{};
            if (filter != nullptr && !filter->Accept(key, info))
                continue;
            if (keys != nullptr)
                keys->push_back(key);
            ++count;
        }
        return count;
    }
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t access, int32_t disposition,
                    bool, RecordInfo*) override
    {
        // Counts every call, including probes and opens that find nothing.
        ++opens;
        // Old contents are dropped for writeCapacity zero bytes. The record keeps that length
        // whatever is written: 30 bytes written leave a record of 256, so a reader must find the
        // end by itself. A small capacity makes a write run out of room.
        if (access == 3 && disposition == 2) // create always, for writing
            mBytes[Order(key)] = std::vector<uint8_t>(writeCapacity, 0);
        else
        {
            // These mark the test as failed but do not stop the call; the lookup below still runs.
            EXPECT_EQ(access, 1);
            EXPECT_EQ(disposition, 6);
        }
        // Uses find and not the index operator, which would create an empty record for a missing
        // key.
        auto it = mBytes.find(Order(key));
        if (it == mBytes.end())
            return false;
        if (record == nullptr) // a probe: whether the record is here
            return true;
        mRecords.push_back(std::make_unique<BytesRecord>(this, key, it->second));
        *record = mRecords.back().get();
        return true;
    }
    int32_t CountOpenRecords(const Zo::ResourceKey&) override { return 0; }
    bool CloseRecord(IDatabaseRecord*) override { return true; }
    bool DeleteRecord(const Zo::ResourceKey& key) override
    {
        ++deletes;
        return mBytes.erase(Order(key)) > 0;
    }
    bool SetObserver(bool, IDatabaseObserver*, bool) override { return true; }
    Zo::ICoreAllocator* GetAllocator() override { return nullptr; }

    bool Has(const Zo::ResourceKey& key) const { return mBytes.count(Order(key)) > 0; }
    // Creates an empty record when the key is unknown; ask Has first if that matters.
    std::vector<uint8_t>& BytesOf(const Zo::ResourceKey& key) { return mBytes[Order(key)]; }

    int opens = 0;
    int deletes = 0;
    uint32_t writeCapacity = 256; // bytes of a record opened for writing
    std::vector<std::unique_ptr<BytesRecord>> mRecords;

private:
    // Gives keys an order for the map: by instance, then type, then group.
    static std::tuple<uint32_t, uint32_t, uint32_t> Order(const Zo::ResourceKey& k)
    {
        return {k.mInstance, k.mType, k.mGroup};
    }
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::vector<uint8_t>> mBytes;
};

} // namespace PhysicsTest
