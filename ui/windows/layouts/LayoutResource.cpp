/*
 * Loads layout records into resources that hold a binary layout in memory. The factory's
 * Initialize registers the stored forms; CreateResource makes an empty resource, gives it its key
 * and lets ReadResource fill it. There a binary record is taken as it is, while other forms pass
 * through the token reader and the compiler first, so SetBytes receives binary data in either
 * case. WriteResource sends the held bytes back to a record.
 */
#include "ui/windows/layouts/LayoutResource.h"

#include <vector>

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/kernel/AppLog.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/script/xml/TokenIOContext.h"
#include "app/script/xml/TokenStream.h"
#include "ui/windows/layouts/LayoutXmlCompiler.h"

namespace Zo::AxlWin {

namespace {

bool IsStoredForm(uint32_t type)
{
    return type == kLayoutBinaryType || type == kLayoutTokenType || type == kLayoutXmlType;
}

} // namespace

cOVUILayoutResource::~cOVUILayoutResource()
{
    Clear();
}

int32_t cOVUILayoutResource::Release()
{
    return ReleaseReference(mCount, [this] { delete this; });
}

// The stream is shared and rewound on each call, so two readers disturb each other. No reference
// is added for the caller; SetBytes and Clear drop the resource's own.
IO::IStream* cOVUILayoutResource::GetStream()
{
    if (mpStream)
        mpStream->SetPosition(0);
    return mpStream;
}

bool cOVUILayoutResource::SetBytes(const void* data, uint32_t size, uint32_t storedType)
{
    // ReadResource passes the bytes of a local vector, so the stream has to own a copy.
    auto* stream = new (std::nothrow)
        IO::MemoryStream(const_cast<void*>(data), size, false, true, nullptr, "UI/UILayoutBinary/MemoryStream");
    if (!stream)
        return false;
    stream->AddRef();
    // A stream of the wrong size means the bytes did not get in. Clear comes after this check, so
    // a failure leaves the former content intact.
    if (size != 0 && stream->GetSize() != size)
    {
        stream->Release();
        return false;
    }
    Clear();
    mpStream = stream;
    mStoredType = storedType;
    return true;
}

void cOVUILayoutResource::Clear()
{
    if (mpStream)
        mpStream->Release();
    mpStream = nullptr;
    mStoredType = 0;
}

int32_t OVUILayoutResourceFactory::Release()
{
    return ReleaseReference(mCount, [this] { delete this; });
}

bool OVUILayoutResourceFactory::Initialize()
{
    static constexpr uint32_t kSources[] = {kLayoutBinaryType, kLayoutTokenType, kLayoutXmlType};
    if (ResourceManager* resources = ResourceManager::Get())
        resources->SetTypeAliases(kLayoutResourceType, kSources, 3);
    return true;
}

// On success the caller receives the one reference taken here; on failure the resource is released
// and *object is left untouched.
bool OVUILayoutResourceFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                               uint32_t requestedType)
{
    if (!object || requestedType != kLayoutResourceType || !record)
        return false;
    auto* resource = new (std::nothrow) cOVUILayoutResource;
    if (!resource)
        return false;
    resource->AddRef();
    ResourceKey key = record->GetKey();
    // Instance and group stay those of the record; only the type changes from the stored form to
    // the layout type.
    key.mType = kLayoutResourceType;
    resource->SetResourceKey(key);
    if (!ReadResource(record, resource, parameters, kLayoutResourceType))
    {
        resource->Release();
        return false;
    }
    *object = resource;
    return true;
}

bool OVUILayoutResourceFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*,
                                             uint32_t requestedType)
{
    auto* resource = dynamic_cast<cOVUILayoutResource*>(object);
    if (!resource || !record || requestedType != kLayoutResourceType)
        return false;
    IO::IStream* stream = record->GetStream();
    if (!stream)
        return false;
    const uint32_t storedType = record->GetKey().mType;
    const uint32_t size = stream->GetSize();
    if (size == IO::kSizeTypeError)
        return false;
    std::vector<uint8_t> bytes(size);
    stream->SetPosition(0);
    const uint32_t got = size ? stream->Read(bytes.data(), size) : 0;
    // A record that delivers fewer bytes than its size makes no resource.
    if (got != size)
        return false;
    if (storedType == kLayoutBinaryType)
        return resource->SetBytes(bytes.data(), size, kLayoutBinaryType);
    // XML, as text or in the token form: read into tokens (blank text dropped) and compiled.
    IO::MemoryStream source(bytes.data(), size, true, false);
    // The stream lives on the stack; this extra reference keeps a paired AddRef and Release in the
    // reader from taking its count to zero.
    source.AddRef();
    Xml::cTokenIOContext context;
    Xml::cXmlToken* tokens = nullptr;
    if (!Xml::ReadTokenStream(&source, tokens, Xml::kTokenReadSkipBlankText, context))
        return false;
    std::vector<uint8_t> compiled;
    std::string error;
    if (!CompileLayoutXml(tokens, compiled, &error))
    {
        AppLog("UI layouts: layout 0x%08X does not compile: %s", record->GetKey().mInstance, error.c_str());
        return false;
    }
    // The compiled bytes count as binary from here on, which is what lets WriteResource accept a
    // layout loaded from XML.
    return resource->SetBytes(compiled.data(), uint32_t(compiled.size()), kLayoutBinaryType);
}

bool OVUILayoutResourceFactory::WriteResource(IResourceObject* object, IDatabaseRecord* record, void*, uint32_t type)
{
    // Every form is held compiled: only the binary form can be written back.
    auto* resource = dynamic_cast<cOVUILayoutResource*>(object);
    if (!resource || !record || type != kLayoutBinaryType || resource->GetStoredType() != type)
        return false;
    IO::IStream* out = record->GetStream();
    // The cast holds because SetBytes stores nothing but a MemoryStream.
    auto* in = static_cast<IO::MemoryStream*>(resource->GetStream());
    if (!out || !in)
        return false;
    const uint32_t size = in->GetSize();
    return size == 0 || out->Write(in->GetData(), size);
}

// The same three types stand in IsStoredForm and in Initialize; a new form has to go into all of
// them.
uint32_t OVUILayoutResourceFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    if (!types)
        return 3;
    if (capacity < 3)
        return 0;
    types[0] = kLayoutXmlType;
    types[1] = kLayoutTokenType;
    types[2] = kLayoutBinaryType;
    return 3;
}

bool OVUILayoutResourceFactory::CanConvert(uint32_t storedType, uint32_t requestedType)
{
    return IsStoredForm(storedType) && requestedType == kLayoutResourceType;
}

} // namespace Zo::AxlWin
