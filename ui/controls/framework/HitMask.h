#pragma once
// Hit masks: which pixels of a picture are solid, kept as the sorted list of pixel indices
// (row by row, index = y * width + x) where solidity changes, starting from not solid. A
// pixel is solid when an odd number of list entries are at or below its index. Indices are
// 32-bit, so a mask may cover any picture the image library reads. Solid: 8-bit pictures a
// value other than 0, 32-bit pictures alpha >= 128.
//
// Masks are resources: the hit-mask factory decodes an image file of the resource database.

#include <cstdint>
#include <vector>

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/system/IClassFactory.h"
#include "app/resources/IResourceFactory.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

struct TypeRecord;

inline constexpr uint32_t kIID_HitMask = 0xF074E1C8u;
inline constexpr uint32_t kHitMaskResourceType = 0x019AEF76u;

class HitMaskResource final : public IClassObject, public IResourceObject
{
public:
    HitMaskResource() = default;
    ~HitMaskResource() override = default;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    // 0xF074E1C8 and 0xEE3F516E the mask.
    void* AsInterface(uint32_t id) override;
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }

    // (width, height).
    const int32_t* GetSize() const { return mSize; }
    // False outside the mask.
    bool TestPixel(const int32_t point[2]) const;
    bool TestPixel(int32_t x, int32_t y) const
    {
        const int32_t p[2] = {x, y};
        return TestPixel(p);
    }
    // pitch in bytes.
    void SetFrom8Bit(const int32_t size[2], int32_t pitch, const uint8_t* pixels);
    // pitch in pixels; solidity from each pixel's fourth byte.
    void SetFrom32Bit(const int32_t size[2], int32_t pitch, const uint8_t* pixels);
    // Takes over a ready list; the old one goes back to the caller in exchange.
    void SetData(const int32_t size[2], std::vector<uint32_t>& list);
    const std::vector<uint32_t>& Transitions() const { return mTransitions; }
    int32_t RefCount() const { return mCount.Get(); }

private:
    template <typename Solid>
    void Build(const int32_t size[2], size_t rowBytes, const uint8_t* pixels, Solid solid);

    int32_t mSize[2] = {0, 0};
    std::vector<uint32_t> mTransitions;
    tRefCount<true> mCount;
    Zo::ResourceKey mKey;
};

HitMaskResource* AsHitMask(IClassObject* object);

// The type record of hit-mask properties: a class record of the hit-mask view whose elements
// are object slots. A property located through it is one the hit-mask key resolver fills.
const TypeRecord& HitMaskTypeRecord();

class HitMaskFactory final : public IResourceFactory
{
public:
    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    int32_t GetRefCount() override { return mCount.Get(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetInterfaceId() const { return kHitMaskResourceType; }
    bool ProducesType(uint32_t type) const { return type == kHitMaskResourceType; }

    // With a null record the mask is empty.
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    // Decodes the record's picture into the mask; false when it cannot be read.
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool Read(IDatabaseRecord* record, IResourceObject* object) { return ReadResource(record, object, nullptr, 0); }
    bool WriteResource(IResourceObject*, IDatabaseRecord*, void*, uint32_t) override { return false; }
    // Writes at most capacity of the six image file types; returns 6.
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;
    // A picture of one of those types into a hit mask (0x019AEF76).
    bool CanConvert(uint32_t storedType, uint32_t requestedType) override;

private:
    tRefCount<true> mCount;
};

} // namespace Zo::AxlWin
