/*
 * Keeps resource records as byte vectors in maps and runs tests against them through real
 * managers. Opening a key copies its bytes into the record's own stream, and a record opened for
 * writing copies that stream back into the map, so changes show in the database only after Close.
 * Faults are stored by key beside the bytes and handed to the stream at open. ServicesFixture
 * installs its managers as the globals before a test and puts the previous ones back afterwards,
 * in reverse order.
 */
#pragma once
// Resources for the manager tests: an in-memory database whose records write back when they
// close (of any kind id and folder path), a record whose stream cannot tell its size or reads
// nothing, and the fixture that publishes a resource manager over it, a message server, a
// property manager and a job manager with one thread for the length of a test.

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/resources/ResourceKeyOrder.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace AnimTest {

using Bytes = std::vector<uint8_t>;

// How a record's stream misbehaves.
enum class StreamFault
{
    None,
    UnknownSize, // GetSize reports -1
    ReadsNothing, // a size, but every read returns 0 bytes
};

// A memory stream that can be told to misbehave.
class FaultyStream final : public Zo::IO::IStream
{
public:
    explicit FaultyStream(StreamFault fault) : mFault(fault)
    {
        // The stream is given no buffer of its own, so it has to be able to grow as the record's
        // bytes, or a writer's, arrive.
        mMemory.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; } // lives in its record
    uint32_t GetType() override { return mMemory.GetType(); }
    int32_t GetAccessFlags() override { return mMemory.GetAccessFlags(); }
    int32_t GetState() override { return mMemory.GetState(); }
    bool Close() override { return true; }
    uint32_t GetSize() override
    {
        // Only the reported size is wrong here: Read still delivers the data, so a reader that
        // does not depend on the size can get all of it.
        return mFault == StreamFault::UnknownSize ? Zo::IO::kSizeTypeError : mMemory.GetSize();
    }
    bool SetSize(uint32_t size) override { return mMemory.SetSize(size); }
    int32_t GetPosition(int32_t type = Zo::IO::kPositionTypeBegin) override { return mMemory.GetPosition(type); }
    bool SetPosition(int32_t offset, int32_t type = Zo::IO::kPositionTypeBegin) override { return mMemory.SetPosition(offset, type); }
    uint32_t GetAvailable() override { return mMemory.GetAvailable(); }
    uint32_t Read(void* data, uint32_t size) override
    {
        // The faulty read leaves the caller's buffer and the stream position untouched, while
        // GetSize still gives the real size.
        return mFault == StreamFault::ReadsNothing ? 0 : mMemory.Read(data, size);
    }
    bool Flush() override { return true; }
    bool Write(const void* data, uint32_t size) override { return mMemory.Write(data, size); }

    Bytes Contents()
    {
        // Takes the whole stream from its start, whatever the current position is. A null buffer
        // becomes an empty record.
        const auto* data = static_cast<const uint8_t*>(mMemory.GetData());
        return data ? Bytes(data, data + mMemory.GetSize()) : Bytes();
    }

private:
    StreamFault mFault;
    Zo::IO::MemoryStream mMemory;
};

class AnimTestDatabase;

class AnimTestRecord final : public FakeRecord
{
public:
    AnimTestRecord(AnimTestDatabase* database, const Zo::ResourceKey& key, const Bytes& bytes, bool write,
                   StreamFault fault);
    Zo::IO::IStream* GetStream() override { return &mStream; }
    bool Close() override;

private:
    AnimTestDatabase* mOwner;
    FaultyStream mStream;
    bool mWrite;
};

class AnimTestDatabase final : public FakeDatabase
{
public:
    explicit AnimTestDatabase(uint32_t type = 0x0BADF00Du, std::u16string path = u"") :
        FakeDatabase(0), mType(type), mPath(std::move(path))
    {
    }
    void Put(const Zo::ResourceKey& key, Bytes bytes, StreamFault fault = StreamFault::None)
    {
        // Replaces both the bytes and the fault, so a plain Put on a key that had a fault clears
        // it. Records already open keep the copy they were made with.
        mRecords[key] = std::move(bytes);
        mFaults[key] = fault;
    }
    void PutText(const Zo::ResourceKey& key, const std::string& text) { Put(key, Bytes(text.begin(), text.end())); }

    uint32_t GetType() override { return mType; }
    const char16_t* GetPath() override { return mPath.c_str(); }
    uint32_t GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter) override
    {
        uint32_t count = 0;
        for (const auto& [key, bytes] : mRecords)
        {
            // The filter is given a default RecordInfo, so it can choose by key only.
            if (filter && !filter->Accept(key, RecordInfo{}))
                continue;
            // Keys are appended to whatever the caller's vector already holds. With a null vector
            // the call just counts the matches.
            if (keys)
                keys->push_back(key);
            ++count;
        }
        return count;
    }
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t access, int32_t, bool,
                    RecordInfo*) override
    {
        // Bit 2 asks for writing: access 3 gives 3 & 2 = 2, a write, while access 1 gives 0, a
        // read.
        const bool write = (access & 2) != 0;
        // A missing key fails only for reading. A write open of a new key succeeds with an empty
        // stream, and the key enters the map when the record closes.
        if (!write && !mRecords.count(key))
            return false;
        if (write && mReadOnly)
            return false;
        if (record)
            ++mOpened[key]; // opens with a record out; probes without one are not counted
        // The count checks come first because operator[] inserts: without them, opening a new key
        // for writing would already make it exist, and a read open before Close would succeed.
        if (record)
            *record = new AnimTestRecord(this, key, mRecords.count(key) ? mRecords[key] : Bytes(), write,
                                         mFaults.count(key) ? mFaults[key] : StreamFault::None);
        return true;
    }
    // The key's fault and open count stay, so a record written again under this key through
    // OpenRecord still opens with the old fault. Put is what resets it.
    bool DeleteRecord(const Zo::ResourceKey& key) override { return mRecords.erase(key) != 0; }

    uint32_t mType;
    std::u16string mPath;
    bool mReadOnly = false;
    std::map<Zo::ResourceKey, Bytes, ResourceKeyLess> mRecords;
    std::map<Zo::ResourceKey, StreamFault, ResourceKeyLess> mFaults;
    std::map<Zo::ResourceKey, int, ResourceKeyLess> mOpened;
};

inline AnimTestRecord::AnimTestRecord(AnimTestDatabase* database, const Zo::ResourceKey& key, const Bytes& bytes,
                                      bool write, StreamFault fault) :
    FakeRecord(database, key), mOwner(database), mStream(fault), mWrite(write)
{
    if (!bytes.empty())
        mStream.Write(bytes.data(), uint32_t(bytes.size()));
    // Writing the initial bytes leaves the position behind them; without this rewind the first
    // read would start at the end.
    mStream.SetPosition(0);
}

inline bool AnimTestRecord::Close()
{
    // The stored bytes are replaced as a whole. Records opened for reading skip this, so anything
    // written to their stream is dropped.
    if (mWrite)
        mOwner->mRecords[mKey] = mStream.Contents();
    return true;
}

// The services a manager test runs on.
class ServicesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mResources.Initialize());
        ASSERT_TRUE(mResources.RegisterDatabase(true, &mDatabase, 0));
        ASSERT_TRUE(mServer.Init());
        mPreviousResources = ResourceManager::Set(&mResources);
        mPreviousServer = GetMessageManager();
        SetMessageManager(&mServer);
        mProperties = new cPropertyManager(&mResources);
        mPreviousProperties = GetPropertyManager();
        SetPropertyManager(mProperties);
        ASSERT_TRUE(mJobs.Init(1, nullptr));
        mPreviousJobs = SetJobManager(&mJobs);
    }
    void TearDown() override
    {
        // The global is switched back before the manager shuts down, so nobody can reach a stopped
        // manager through it. The other services below follow the same order.
        SetJobManager(mPreviousJobs);
        mJobs.Shutdown();
        SetPropertyManager(mPreviousProperties);
        mProperties->Dispose();
        mProperties->Release();
        SetMessageManager(mPreviousServer);
        mServer.Shutdown();
        ResourceManager::Set(mPreviousResources);
        mResources.RegisterDatabase(false, &mDatabase, 0);
        mResources.Shutdown();
    }
    // Sets a uint32 property of the runtime's tuning list.
    void SetTuning(uint32_t id, uint32_t value)
    {
        // The list is made on the first call and reused after that, so several tunings set in one
        // test add up in one list.
        if (!mTuning)
        {
            mTuning = new cPropertyList;
            mTuning->AddRef();
            mProperties->SetPropertyList(mTuning, 0x1347BA4Du, 0);
            // Our own reference covers the handover to the property manager. From here mTuning is
            // a plain pointer that relies on the manager keeping the list alive.
            mTuning->Release();
        }
        mTuning->SetProperty(id, ZoVariant(value));
    }

    ResourceManager mResources;
    AnimTestDatabase mDatabase;
    Zo::Messaging::MessageServer mServer;
    cPropertyManager* mProperties = nullptr;
    cPropertyList* mTuning = nullptr;
    cJobManager mJobs;

private:
    ResourceManager* mPreviousResources = nullptr;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    IPropertyManager* mPreviousProperties = nullptr;
    IJobManager* mPreviousJobs = nullptr;
};

} // namespace AnimTest
