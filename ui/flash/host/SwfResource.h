#pragma once
// A Flash movie held by the resource manager: the bytes of a record of type "gfx" or "swf",
// kept as read. The reference count is atomic: the manager may hold records on its loading
// threads.

#include "app/resources/IResourceFactory.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <vector>

// The movie types: the FNV-1 hashes of "gfx" and "swf".
inline constexpr uint32_t kFlashTypeGfx = 0x278CF8F2;
inline constexpr uint32_t kFlashTypeSwf = 0x2870786F;

class cSwfResource final : public Zo::tCounted<IResourceObject>
{
public:
    int32_t GetRefCount() const { return RefCount(); }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }

    const uint8_t* GetData() const { return mData.data(); }
    uint32_t GetSize() const { return uint32_t(mData.size()); }
    std::vector<uint8_t>& Data() { return mData; }

private:
    ~cSwfResource() override = default;

    Zo::ResourceKey mKey{};
    std::vector<uint8_t> mData;
};
