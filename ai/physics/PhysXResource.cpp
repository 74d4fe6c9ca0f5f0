/*
 * Loads and stores a cooked convex mesh as plain bytes: nothing here parses the data. The factory
 * makes an empty holder, fills it from a database record's stream, and can write the same bytes
 * back. Other requested types are turned away before the stream is touched.
 */
#include "ai/physics/PhysXResource.h"

#include "Core/AxlKernel/io/IStream.h"
#include "ai/physics/PhysXSDKHolder.h"
#include "app/resources/IDatabase.h"

namespace OV {

void* cPhysXResource::Cast(uint32_t interfaceId)
{
    return interfaceId == kInterfaceId || interfaceId == kRefCountInterfaceId ? this : nullptr;
}

bool cPhysXResourceFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                           uint32_t requestedType)
{
    if (object == nullptr)
        return false;
    // The first reference taken here passes to the caller on success. When the read fails it is
    // dropped again and the caller's pointer stays as it was.
    auto* resource = new cPhysXResource();
    resource->AddRef();
    if (!ReadResource(record, resource, parameters, requestedType))
    {
        resource->Release();
        return false;
    }
    *object = resource;
    return true;
}

bool cPhysXResourceFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*,
                                         uint32_t requestedType)
{
    if (requestedType != kPhysXConvexType || record == nullptr || object == nullptr)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    if (stream == nullptr)
        return false;
    // The cast is unchecked, so the object must be one this factory made.
    std::vector<uint8_t>& bytes = static_cast<cPhysXResource*>(object)->Bytes();
    bytes.resize(stream->GetSize());
    // The stream may stand anywhere when it arrives, so it is rewound first. An empty record
    // succeeds with no bytes and no read.
    stream->SetPosition(0);
    if (bytes.empty())
        return true;
    return stream->Read(bytes.data(), uint32_t(bytes.size())) != uint32_t(-1);
}

bool cPhysXResourceFactory::WriteResource(IResourceObject* object, IDatabaseRecord* record, void*, uint32_t type)
{
    if (type != kPhysXConvexType || record == nullptr || object == nullptr || record->GetStream() == nullptr)
        return false;
    const std::vector<uint8_t>& bytes = static_cast<cPhysXResource*>(object)->Bytes();
    return record->GetStream()->Write(bytes.data(), uint32_t(bytes.size()));
}

uint32_t cPhysXResourceFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    if (types != nullptr && capacity > 1)
    {
        types[0] = kPhysXConvexType;
        types[1] = kPhysXAnnouncedType;
    }
    return 2;
}

bool cPhysXResourceFactory::CanConvert(uint32_t storedType, uint32_t requestedType)
{
    return storedType == requestedType &&
           (storedType == kPhysXConvexType || storedType == kPhysXAnnouncedType);
}

} // namespace OV
