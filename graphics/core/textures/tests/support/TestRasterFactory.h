#pragma once
// Raster records for the texture tests. A record's stream holds its key's instance (four
// bytes, little-endian); the factory makes of every record of type 0x2F4E681C a 16 x 16
// A8R8G8B8 raster with a full mip chain, filled with 0xFF000000 | that instance; instances
// listed as broken make no raster. The factory counts what it made and wrote.

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/resources/IDatabase.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "app/resources/IResourceFactory.h"
#include "graphics/core/textures/RasterResource.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <atomic>
#include <set>

class cTestRasterFactory final : public IResourceFactory
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    int32_t GetRefCount() override { return mRefCount; }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void*, uint32_t) override
    {
        ++mCreated;
        Zo::IO::IStream* stream = record->GetStream();
        uint32_t instance = 0;
        if (!stream || !Zo::IO::ReadUint32(stream, instance, Zo::IO::kEndianLittle))
            return false;
        if (mBroken.count(instance))
            return false;
        tz::graphics::Raster* raster = CreateRaster(16, 16, 0, 8, 21);
        if (!raster)
            return false;
        FillRaster(raster, 0xFF000000u | instance);
        auto* resource = new cRasterResource(raster);
        resource->AddRef();
        *object = resource;
        return true;
    }
    bool ReadResource(IDatabaseRecord*, IResourceObject*, void*, uint32_t) override { return false; }
    bool WriteResource(IResourceObject*, IDatabaseRecord*, void*, uint32_t) override
    {
        ++mWritten;
        return true;
    }
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override
    {
        if (types && capacity)
            types[0] = kRasterResourceType;
        return 1;
    }

    std::set<uint32_t> mBroken;
    std::atomic<int32_t> mRefCount{1};
    std::atomic<int32_t> mCreated{0};
    std::atomic<int32_t> mWritten{0};
};

// A record whose stream holds its instance.
class cStreamRecord final : public FakeRecord
{
public:
    cStreamRecord(FakeDatabase* database, const Zo::ResourceKey& key) : FakeRecord(database, key)
    {
        uint8_t bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = uint8_t(key.mInstance >> (8 * i));
        mStream = new Zo::IO::MemoryStream(bytes, 4, false);
        mStream->AddRef();
    }
    ~cStreamRecord() override { mStream->Release(); }
    Zo::IO::IStream* GetStream() override { return mStream; }

private:
    Zo::IO::MemoryStream* mStream;
};

class cStreamDatabase final : public FakeDatabase
{
public:
    cStreamDatabase() : FakeDatabase(1) {}
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t, int32_t, bool,
                    RecordInfo*) override
    {
        if (!mKeys.count(key))
            return false;
        if (record)
        {
            ++mOpens;
            *record = new cStreamRecord(this, key);
        }
        return true;
    }
};
