/*
 * Turns decoded pictures into run lists of solid pixels and answers point queries on them. The
 * factory creates a mask, has the image reader decode the record's stream into a temporary buffer,
 * and passes that buffer to the 8-bit or 32-bit setter. Both setters go through Build, which scans
 * the pixels once and stores only the indices where solidity flips. TestPixel then needs a binary
 * search and no pixel data, so the buffer is freed as soon as the list is built.
 */
#include "ui/controls/framework/HitMask.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/trace/TraceHelper.h"
#include "app/resources/IDatabase.h"
#include "graphics/core/pixor/ImageReader.h"
#include "graphics/core/pixor/PixorTypes.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/TextureResource.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {
const uint32_t kMaskFileTypes[] = {0x2F7D0001u, 0x2F7D0002u, 0x2F7D0004u, 0x2F7D0005u, 0x2F7D0006u, 0x2F7D0007u};
}

int32_t HitMaskResource::Release()
{
    // DestroyAllocated is the counterpart of the NewAllocated call in CreateResource.
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* HitMaskResource::AsInterface(uint32_t id)
{
    if (id == kIID_HitMask || id == kIID_RefCounted)
        return static_cast<IClassObject*>(this);
    return nullptr;
}

HitMaskResource* AsHitMask(IClassObject* object)
{
    // AsInterface returns a void pointer made from the IClassObject base, so it must go back
    // through that same base before the downcast. The mask's AsInterface adds no reference, so the
    // result is borrowed.
    return object ? static_cast<HitMaskResource*>(static_cast<IClassObject*>(object->AsInterface(kIID_HitMask)))
                  : nullptr;
}

const TypeRecord& HitMaskTypeRecord()
{
    // The kind and class id here are what HitMaskKeyResolver::ResolveKey compares, and the element
    // size is that of the one pointer it stores.
    static const TypeRecord record{kRecordClass, kIID_HitMask, sizeof(IClassObject*), nullptr, 0, nullptr, nullptr,
                                   nullptr};
    return record;
}

bool HitMaskResource::TestPixel(const int32_t point[2]) const
{
    const int32_t x = point[0], y = point[1];
    // Needed before the search: a solid run reaching the last pixel has no closing entry, so
    // indices past the end would count as solid.
    if (x < 0 || x >= mSize[0] || y < 0 || y >= mSize[1])
        return false;
    // Widened before multiplying, as 50000 * 50000 already passes the int32_t range.
    const uint64_t i = uint64_t(x) + uint64_t(mSize[0]) * uint64_t(y);
    // Counts the entries at or below i. A 4 x 2 mask with rows 0110 and 1000 has the list 1, 3, 4,
    // 5: pixel (2, 0) is index 2 with one entry, so solid; pixel (3, 0) is index 3 with two, so
    // not solid.
    const auto above = std::upper_bound(mTransitions.begin(), mTransitions.end(), i,
                                        [](uint64_t v, uint32_t e) { return v < uint64_t(e); });
    return ((above - mTransitions.begin()) & 1) != 0;
}

template <typename Solid>
void HitMaskResource::Build(const int32_t size[2], size_t rowBytes, const uint8_t* pixels, Solid solid)
{
    mTransitions.clear();
    const int32_t w = std::max(size[0], 0), h = std::max(size[1], 0);
    // Carried across row ends, so a run that continues from the end of one row into the next adds
    // no entry there. Scanning in index order keeps the list ascending, as TestPixel's search
    // requires.
    bool state = false;
    for (int32_t y = 0; pixels && y < h; ++y)
    {
        const uint8_t* row = pixels + size_t(y) * rowBytes;
        for (int32_t x = 0; x < w; ++x)
        {
            const bool s = solid(row, x);
            if (s != state)
            {
                mTransitions.push_back(uint32_t(uint64_t(w) * uint64_t(y) + uint64_t(x)));
                state = s;
            }
        }
    }
    // Set even when pixels is null; the list is then empty and every point tests as not solid.
    mSize[0] = size[0];
    mSize[1] = size[1];
}

void HitMaskResource::SetFrom8Bit(const int32_t size[2], int32_t pitch, const uint8_t* pixels)
{
    Build(size, size_t(std::max(pitch, 0)), pixels, [](const uint8_t* row, int32_t x) { return row[x] != 0; });
}

void HitMaskResource::SetFrom32Bit(const int32_t size[2], int32_t pitch, const uint8_t* pixels)
{
    // The pitch counts pixels, so 10 becomes 40 bytes a row. Testing the top bit of the fourth
    // byte makes 128 solid and 127 not.
    Build(size, size_t(std::max(pitch, 0)) * 4, pixels,
          [](const uint8_t* row, int32_t x) { return (row[size_t(x) * 4 + 3] & 0x80) != 0; });
}

void HitMaskResource::SetData(const int32_t size[2], std::vector<uint32_t>& list)
{
    // The list must be ascending and indexed with the width given here; neither is checked.
    mTransitions.swap(list);
    mSize[0] = size[0];
    mSize[1] = size[1];
}

// ---- factory ----------------------------------------------------------------------------

int32_t HitMaskFactory::Release()
{
    return ReleaseReference(mCount, [this] { delete this; });
}

bool HitMaskFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                    uint32_t requestedType)
{
    if (!object)
        return false;
    *object = nullptr;
    auto* mask = NewAllocated<HitMaskResource>("AxlWin/HitMaskResource", nullptr);
    if (!mask)
        return false;
    // This reference passes to the caller on success. A failed read gives it back, and *object
    // stays null.
    mask->AddRef();
    if (record && !ReadResource(record, mask, parameters, requestedType))
    {
        mask->Release();
        return false;
    }
    *object = mask;
    return true;
}

bool HitMaskFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t)
{
    auto* mask = dynamic_cast<HitMaskResource*>(object);
    if (!record || !mask)
        return false;
    const Zo::ResourceKey key = record->GetKey();
    // Set before decoding, so the mask carries the record's key even if the read fails.
    mask->SetResourceKey(key);
    Zo::IO::IStream* stream = record->GetStream();
    if (!stream)
        return false;
    stream->SetPosition(0);
    Pixor::ImageReader reader;
    int32_t count = 0;
    // The reader takes the picture format as the offset of the key's type from the image type
    // base.
    if (!reader.AttachStream(stream) || !reader.Open(key.mType - kImageFileTypeBase, &count))
    {
        ZO_TRACE("AxlWin", Zo::Trace::kLevelWarn, "Hit mask %08x-%08x-%08x: no picture of type %08x could be read",
                 key.mInstance, key.mType, key.mGroup, key.mType);
        return false;
    }
    Pixor::ImageInfo* info = reader.ReadInfo(0);
    if (!info)
        return false;
    bool ok = false;
    const int32_t w = info->mWidth, h = info->mHeight, bits = info->mBitsPerPixel;
    if (w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide && bits >= 8 && bits % 8 == 0)
    {
        const size_t rowBytes = size_t(w) * size_t(bits / 8);
        uint8_t* pixels = new (std::nothrow) uint8_t[rowBytes * size_t(h)];
        if (pixels && reader.ReadImage(info, pixels, int32_t(rowBytes)))
        {
            const int32_t size[2] = {w, h};
            // The pitch units differ: a 32-bit picture 10 wide has 40 bytes a row but passes 10.
            if (bits == 32)
                mask->SetFrom32Bit(size, w, pixels);
            else if (bits == 8)
                mask->SetFrom8Bit(size, int32_t(rowBytes), pixels);
            ok = true;
        }
        delete[] pixels;
    }
    else
        ZO_TRACE("AxlWin", Zo::Trace::kLevelWarn, "Hit mask %08x-%08x-%08x: a picture of %d x %d at %d bits is refused",
                 key.mInstance, key.mType, key.mGroup, w, h, bits);
    reader.FreeInfo(info);
    reader.Close();
    return ok;
}

uint32_t HitMaskFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    // The full count is returned whatever the capacity, so a call with null types can size the
    // array first.
    const uint32_t count = uint32_t(std::size(kMaskFileTypes));
    for (uint32_t i = 0; types && i < count && i < capacity; ++i)
        types[i] = kMaskFileTypes[i];
    return count;
}

bool HitMaskFactory::CanConvert(uint32_t storedType, uint32_t requestedType)
{
    return requestedType == kHitMaskResourceType &&
           std::find(std::begin(kMaskFileTypes), std::end(kMaskFileTypes), storedType) != std::end(kMaskFileTypes);
}

} // namespace Zo::AxlWin
