#pragma once
// HitMaskKeyResolver: the serialization provider that turns a resource key written for a
// hit-mask property ("hitmask" values of properties whose record is the hit-mask class) into
// the hit-mask resource made from that key's picture. It holds what it made until the load
// ends; a mask that no property took over goes then.

#include <cstdint>
#include <vector>

#include "ui/controls/framework/LayoutGraphInterfaces.h"
#include "ui/controls/framework/WinObjects.h"

class IResourceObject;

namespace Zo::AxlWin {

class HitMaskKeyResolver final : public ISerializationProvider
{
public:
    // Allocated with the framework allocator; null when memory is short.
    static HitMaskKeyResolver* Create();

    HitMaskKeyResolver() = default;
    ~HitMaskKeyResolver() override;
    HitMaskKeyResolver(const HitMaskKeyResolver&) = delete;
    HitMaskKeyResolver& operator=(const HitMaskKeyResolver&) = delete;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    // Declines unless written is 1023 and the value's record is the hit-mask class; then the
    // mask of the key's picture (type 0x019AEF76) from the resource manager goes into the
    // value's first element.
    bool ResolveKey(const ValueRef& value, uint32_t written, const ResourceKey& key) override;
    // Releases every held resource.
    void EndLoad() override;
    bool GetHandler(uint32_t, ValueRef&) override { return false; }

    size_t GetHeldCount() const { return mHeld.size(); }

private:
    tRefCount<false> mCount;
    std::vector<IResourceObject*> mHeld;
};

} // namespace Zo::AxlWin
