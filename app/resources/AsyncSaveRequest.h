#pragma once
// The request an asynchronous save writes into: it stands in for the destination record (the
// factory writes the resource's bytes into its memory stream), counts its opens, and when the
// last open is closed queues the jobs that put the bytes into the target database (packed
// files compressed first, every other database as they are).

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/resources/IDatabase.h"
#include "app/resources/IResourceFactory.h"

#include <atomic>
#include <cstdint>
#include <vector>

class cJob;
class DatabaseBigPackedFile;

class AsyncSaveRequest final : public Zo::COM::IRefCount, public IDatabaseRecord
{
public:
    static constexpr uint32_t kTypeId = 0x043DD21Eu;

    AsyncSaveRequest(IResourceObject* resource, const Zo::ResourceKey& key, IDatabase* database)
        : mResource(resource), mKey(key), mDatabase(database)
    {
        mResource->AddRef();
        mDatabase->AddRef();
        mStream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        mStream.SetOption(Zo::IO::MemoryStream::kOptionGrowthFactor, 2.0f);
        mStream.SetOption(Zo::IO::MemoryStream::kOptionGrowthIncrement, 15000.0f);
    }

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    int32_t GetRefCount() override { return mRefCount; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return &mStream; }
    IDatabase* GetDatabase() override { return mDatabase; }
    // The request itself for its type id, 0xAE9CB0FA and 0xEE3F516E; null for any other id.
    void* Cast(uint32_t id);
    // Raises the open count; false, count unchanged, once it is 0 (closed or a failed write).
    bool Open();
    bool Reopen() override { return Open(); }
    int32_t GetOpenCount() const { return mOpenCount; }
    bool Close() override
    {
        if (mOpenCount <= 0)
            return false;
        if (--mOpenCount > 0)
            return true;
        return ScheduleSave();
    }
    void Detach() override {}
    void Abandon() { mOpenCount = 0; }

private:
    ~AsyncSaveRequest() override
    {
        if (mResource)
            mResource->Release();
        if (mDatabase)
            mDatabase->Release();
    }

    // Packed files, big packed files, and LRU caches in front of either take the compressed path.
    bool IsPackageDestination();

    bool ScheduleSave();
    static bool CompressJob(cJob* job, void* data);
    static bool WriteCompressedJob(cJob* job, void* data);
    static bool WriteJob(cJob* job, void* data);
    bool Compress();
    bool WriteCompressed();
    bool Write();
    void Finish()
    {
        mStream.Close();
        if (mResource)
            mResource->Release();
        mResource = nullptr;
    }

    std::atomic<int32_t> mRefCount{0};
    IResourceObject* mResource;
    Zo::ResourceKey mKey;
    IDatabase* mDatabase;
    Zo::IO::MemoryStream mStream;
    int32_t mOpenCount = 1;
    // Prepared data for the write.
    std::vector<uint8_t> mCompressed;
    const uint8_t* mData = nullptr;
    uint32_t mStoredSize = 0;
    uint32_t mMemorySize = 0;
    uint16_t mCompression = 0;
};


namespace Resource {

// The big packed-file database behind the reference (itself, or the one an LRU record cache
// holds); null for an empty reference and every other database.
DatabaseBigPackedFile* CastToBigPackedFile(IDatabase* database);

} // namespace Resource
