/*
 * Creates, reads and writes cImageData resources by looking the requested type up in one constant
 * table. The row found supplies the format and extra-word flag for a new image, the stored types
 * that convert to it and the writer number used for output. Creation runs through ReadResource,
 * which sets the key and passes the record's stream to the codec. The codec pointer is not owned
 * and must be set before a read or write can succeed.
 */
#include "graphics/core/textures/ImageDataFactory.h"

#include "app/resources/IDatabase.h"
#include "graphics/core/textures/ImageData.h"

namespace {

struct Kind
{
    uint32_t type;
    int32_t format;
    uint32_t sources[2]; // 0: none
    bool extraWord;
    uint32_t writer;
};

// Row order is also the order in which GetTypeIds reports the types. A new row needs kTypeCount
// raised with it.
constexpr Kind kKinds[cImageDataFactory::kTypeCount] = {
    {0x03E421EC, 1, {0x05E90984, 0x05E90989}, false, 3}, {0x03E421ED, 2, {0x05E90986, 0x05E90987}, false, 5},
    {0x03E421E9, 0, {0x05E90982, 0}, true, 1},           {0x03E421EA, -1, {0x05E90983, 0}, true, 2},
    {0x03E421EB, -1, {0x05E90985, 0x05E9098A}, false, 6}, {0x03E421F0, 7, {0x05E9098B, 0}, false, 4},
    {0x03E421EF, 3, {0x05E90988, 0}, false, 6},
};

const Kind* FindKind(uint32_t type)
{
    for (const Kind& kind : kKinds)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

} // namespace

uint32_t cImageDataFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    if (!types)
        return kTypeCount;
    if (capacity < kTypeCount)
        return 0;
    for (uint32_t i = 0; i < kTypeCount; ++i)
        types[i] = kKinds[i].type;
    return kTypeCount;
}

bool cImageDataFactory::CanConvert(uint32_t storedType, uint32_t requestedType)
{
    const Kind* kind = FindKind(requestedType);
    // Zero marks an unused source, so a stored type of 0 is refused first; otherwise it would
    // match the second source of 0x03E421E9.
    return kind && storedType != 0 && (kind->sources[0] == storedType || kind->sources[1] == storedType);
}

bool cImageDataFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                       uint32_t requestedType)
{
    const Kind* kind = FindKind(requestedType);
    if (!kind || !object)
        return false;
    auto* image = new cImageData(kind->format, kind->extraWord);
    // This reference passes to the caller on success. On a failed read it is released and the
    // caller's pointer stays unwritten.
    image->AddRef();
    if (!ReadResource(record, image, parameters, requestedType)) {
        image->Release();
        return false;
    }
    *object = image;
    return true;
}

bool cImageDataFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t requestedType)
{
    const Kind* kind = FindKind(requestedType);
    auto* image = dynamic_cast<cImageData*>(object);
    if (!kind || !image || !record)
        return false;
    // The key is set before the stream is read, so it stays changed when the read fails.
    // WriteResource later compares its type.
    image->SetResourceKey(record->GetKey());
    Zo::IO::IStream* stream = record->GetStream();
    return stream && mCodec && mCodec->ReadImageData(stream, *image);
}

bool cImageDataFactory::WriteResource(IResourceObject* object, IDatabaseRecord* record, void*, uint32_t type)
{
    const Kind* kind = FindKind(type);
    auto* image = dynamic_cast<cImageData*>(object);
    Zo::IO::IStream* stream = record ? record->GetStream() : nullptr;
    if (!kind || !image || !stream || !mCodec || image->GetResourceKey().mType != type)
        return false;
    return mCodec->WriteImageData(kind->writer, *image, stream);
}
