/*
 * Turns database records into cSwfResource objects and writes them back. CreateResource makes the
 * object and lets ReadResource fill it from the record's stream; the caller gets either a complete
 * resource or null.
 */
#include "ui/flash/host/SwfFactory.h"

#include "ui/flash/host/SwfResource.h"

#include "app/resources/IDatabase.h"

#include "Core/AxlKernel/io/IStream.h"

bool cSwfFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                 uint32_t requestedType)
{
    if (!object)
        return false;
    *object = nullptr;
    // The reference taken here passes to the caller with *object. Without a record the resource is
    // returned empty and the call succeeds.
    auto* resource = new cSwfResource;
    resource->AddRef();
    if (record && !ReadResource(record, resource, parameters, requestedType))
    {
        resource->Release();
        return false;
    }
    *object = resource;
    return true;
}

bool cSwfFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t)
{
    auto* resource = dynamic_cast<cSwfResource*>(object);
    Zo::IO::IStream* stream = record ? record->GetStream() : nullptr;
    if (!resource || !stream)
        return false;
    resource->SetResourceKey(record->GetKey());
    std::vector<uint8_t>& data = resource->Data();
    const uint32_t size = stream->GetSize();
    data.assign(size, 0);
    const uint32_t read = size ? stream->Read(data.data(), size) : 0;
    // A short read drops the partial bytes and their memory, so no half-loaded movie is left; the
    // key set above stays.
    if (read != size)
    {
        data.clear();
        data.shrink_to_fit();
        return false;
    }
    return true;
}

bool cSwfFactory::WriteResource(IResourceObject* object, IDatabaseRecord* record, void*, uint32_t)
{
    auto* resource = dynamic_cast<cSwfResource*>(object);
    Zo::IO::IStream* stream = record ? record->GetStream() : nullptr;
    if (!resource || !stream)
        return false;
    // An empty movie counts as written without touching the stream.
    return resource->GetSize() == 0 || stream->Write(resource->GetData(), resource->GetSize());
}

uint32_t cSwfFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    constexpr uint32_t kTypes[2] = {kFlashTypeGfx, kFlashTypeSwf};
    // A null array asks for the number of types, so a caller can size its buffer first.
    if (!types)
        return 2;
    const uint32_t count = capacity < 2 ? capacity : 2;
    for (uint32_t i = 0; i < count; ++i)
        types[i] = kTypes[i];
    return count;
}
