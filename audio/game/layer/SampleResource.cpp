/*
 * Loads sample data and seek tables into reference-counted objects. CreateResource makes an empty
 * object, ReadResource fills it through Read, and only a successful read gives it a key and hands
 * it out. The data pointer lies inside a block on which the object holds a count, so the two are
 * set and cleared together.
 */
#include "audio/game/layer/SampleResource.h"

#include "app/resources/IDatabase.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/io/SharedPointer.h"

namespace Audio
{

int32_t SampleKindOf(const void* data, uint32_t size)
{
    if (!data || size == 0)
        return -1;
    return *static_cast<const uint8_t*>(data) & 0x0F;
}

SampleResource::SampleResource(uint32_t type) : mType(type) {}

SampleResource::~SampleResource() { Clear(); }

void SampleResource::Clear()
{
    if (mStorage)
        mStorage->Release();
    mStorage = nullptr;
    mData = nullptr;
    mSize = 0;
}

bool SampleResource::Read(Zo::IO::IStream* stream)
{
    Clear();
    if (!stream)
        return false;
    if (stream->GetType() == Zo::IO::MemoryStream::kType)
    {
        auto* memory = static_cast<Zo::IO::MemoryStream*>(stream);
        Zo::IO::SharedPointer* block = memory->GetSharedPointer();
        const int32_t position = memory->GetPosition();
        const uint32_t size = memory->GetSize();
        if (!block || position < 0 || uint32_t(position) > size)
            return size == 0; // an empty record is an empty sample
        block->AddRef();
        mStorage = block;
        // With 100 bytes and position 20, the data starts at byte 20 and the size is 80.
        mData = static_cast<const uint8_t*>(memory->GetData()) + position;
        mSize = size - uint32_t(position);
        return true;
    }
    const uint32_t size = stream->GetSize();
    // An empty stream still asks for one byte, so a block of size 0 is never requested.
    Zo::IO::SharedPointer* block = Zo::IO::SharedPointer::Create(size ? size : 1, nullptr, "Audio", "Audio");
    if (!block)
        return false;
    block->AddRef();
    mStorage = block;
    mData = static_cast<const uint8_t*>(block->GetPointer());
    mSize = size;
    if (size != 0 && stream->Read(block->GetPointer(), size) != size)
    {
        Clear();
        return false;
    }
    return true;
}

SampleResource* SampleDataFactory::Create(uint32_t type)
{
    if (type != kSampleDataType && type != kSeekTableType)
        return nullptr;
    auto* object = new SampleResource(type);
    object->AddRef();
    return object;
}

// On success the reference taken in Create passes to the caller; on failure it is released and
// *object stays as it was.
bool SampleDataFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                       uint32_t requestedType)
{
    if (!object || !record)
        return false;
    SampleResource* created = Create(requestedType);
    if (!created)
        return false;
    if (!ReadResource(record, created, parameters, requestedType))
    {
        created->Release();
        return false;
    }
    created->SetResourceKey(record->GetKey());
    *object = created;
    return true;
}

// The object must be a SampleResource, as Create makes, since the cast is not checked.
bool SampleDataFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t)
{
    if (!record || !object)
        return false;
    return static_cast<SampleResource*>(object)->Read(record->GetStream());
}

// Returns 2 whatever the capacity, so a null array asks for the count; a capacity of 1 gets the
// first type only.
uint32_t SampleDataFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    static constexpr uint32_t kTypes[] = {kSampleDataType, kSeekTableType};
    for (uint32_t i = 0; types && i < capacity && i < 2; ++i)
        types[i] = kTypes[i];
    return 2;
}

} // namespace Audio
