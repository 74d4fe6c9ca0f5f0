#pragma once
// A raster resource (type 0x2F4E681C): the resource object that owns a raster, or, as an
// alias, shows the raster of another raster resource (or of an arena resource) that it holds
// a reference to.

#include "app/resources/IResourceFactory.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

namespace tz::graphics {
struct Raster;
}

inline constexpr uint32_t kRasterResourceType = 0x2F4E681C;

class cRasterResource final : public Zo::tCounted<IResourceObject>
{
public:
    // Takes ownership of raster (destroyed with the resource).
    explicit cRasterResource(tz::graphics::Raster* raster);
    // Shows source's raster and holds a reference to source.
    explicit cRasterResource(cRasterResource* source);
    // Shows a raster that owner (an arena resource, say) keeps; holds a reference to owner.
    cRasterResource(tz::graphics::Raster* raster, IResourceObject* owner);

    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }

    tz::graphics::Raster* GetRaster() const { return mRaster; }
    // Takes ownership of raster (or, with an owner, shows it and holds a reference to the
    // owner) in place of what the resource showed or owned.
    void Replace(tz::graphics::Raster* raster, IResourceObject* owner = nullptr);
    // The raster resource behind a resource object, or null.
    static cRasterResource* From(IResourceObject* object);

protected:
    ~cRasterResource() override;

private:
    Zo::ResourceKey mKey{};
    tz::graphics::Raster* mRaster;
    cRasterResource* mSource = nullptr;
    IResourceObject* mOwner = nullptr;
};
