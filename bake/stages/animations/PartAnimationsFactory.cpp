/*
 * Converts between database records and part animation resources by passing a record's whole
 * stream through the resource's Parse and Serialise. Creating and reading share ReadInto, so both
 * refuse the same records. One factory object, made on first request and guarded by a mutex,
 * serves all callers.
 */
#include "bake/stages/animations/PartAnimationsFactory.h"

#include "bake/stages/animations/PartAnimationsResource.h"

#include "app/kernel/AppLog.h"
#include "app/resources/IDatabase.h"
#include "Core/AxlKernel/io/IStream.h"

#include <mutex>
#include <string>
#include <vector>

namespace BakeStagesPath {

namespace {

bool ReadInto(IDatabaseRecord* record, cPartAnimationsResource& resource)
{
    Zo::IO::IStream* stream = record ? record->GetStream() : nullptr;
    if (!stream || !stream->SetPosition(0))
        return false;
    const uint32_t size = stream->GetSize();
    if (size == Zo::IO::kSizeTypeError)
        return false;
    std::vector<uint8_t> bytes(size);
    // An empty stream skips the read and is then refused by Parse as shorter than a header.
    if (size != 0 && stream->Read(bytes.data(), size) != size)
        return false;
    std::string error;
    if (!resource.Parse(bytes, error))
    {
        const Zo::ResourceKey& key = record->GetKey();
        AppLog("part animations: the record 0x%08x!0x%08x.0x%08x is refused: %s", key.mGroup, key.mInstance,
               key.mType, error.c_str());
        return false;
    }
    // The key is set only after a successful parse, so a failed read leaves an existing resource
    // with its old key and streams.
    resource.SetResourceKey(record->GetKey());
    return true;
}

std::mutex gFactoryLock;
cPartAnimationsFactory* gpFactory = nullptr;

} // namespace

bool cPartAnimationsFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object, void*, uint32_t)
{
    if (!object)
        return false;
    *object = nullptr;
    auto* resource = new cPartAnimationsResource;
    // This reference passes to the caller on success; on failure the release below gives it up.
    resource->AddRef();
    if (!ReadInto(record, *resource))
    {
        resource->Release();
        return false;
    }
    *object = resource;
    return true;
}

bool cPartAnimationsFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t)
{
    auto* resource = dynamic_cast<cPartAnimationsResource*>(object);
    return resource && ReadInto(record, *resource);
}

bool cPartAnimationsFactory::WriteResource(IResourceObject* object, IDatabaseRecord* record, void*, uint32_t)
{
    const auto* resource = dynamic_cast<const cPartAnimationsResource*>(object);
    Zo::IO::IStream* stream = record ? record->GetStream() : nullptr;
    if (!resource || !stream || !stream->SetPosition(0))
        return false;
    const std::vector<uint8_t> bytes = resource->Serialise();
    // Cutting the stream to the new length matters when a record shrinks: 120 bytes written over
    // 200 would leave 80 old ones, which Parse refuses as left over.
    return stream->Write(bytes.data(), uint32_t(bytes.size())) && stream->SetSize(uint32_t(bytes.size()));
}

uint32_t cPartAnimationsFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    if (types && capacity >= 1)
        types[0] = kPartAnimationsType;
    // The count is returned even when no array is given.
    return 1;
}

IResourceFactory* GetPartAnimationsFactory()
{
    std::lock_guard lock(gFactoryLock);
    if (!gpFactory)
    {
        gpFactory = new cPartAnimationsFactory;
        gpFactory->AddRef();
    }
    return gpFactory;
}

void ReleasePartAnimationsFactory()
{
    std::lock_guard lock(gFactoryLock);
    // Drops only the factory's global reference, so a pointer obtained earlier without its own
    // AddRef must not be used afterwards.
    if (gpFactory)
        gpFactory->Release();
    gpFactory = nullptr;
}

} // namespace BakeStagesPath
