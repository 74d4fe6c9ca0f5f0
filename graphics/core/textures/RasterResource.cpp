/*
 * Tracks who keeps the shown raster alive: a source resource, another owner, or, with neither set,
 * this resource itself. Replace is the one place where that hold is given up, and the destructor
 * uses it too.
 */
#include "graphics/core/textures/RasterResource.h"

#include "graphics/core/system/GraphicsObjects.h"

cRasterResource::cRasterResource(tz::graphics::Raster* raster) : mRaster(raster) {}

cRasterResource::cRasterResource(cRasterResource* source)
    : mRaster(source ? source->GetRaster() : nullptr), mSource(source)
{
    if (mSource)
        mSource->AddRef();
}

cRasterResource::cRasterResource(tz::graphics::Raster* raster, IResourceObject* owner) : mRaster(raster), mOwner(owner)
{
    if (mOwner)
        mOwner->AddRef();
}

cRasterResource::~cRasterResource()
{
    Replace(nullptr);
}

void cRasterResource::Replace(tz::graphics::Raster* raster, IResourceObject* owner)
{
    // The new owner is referenced before the old hold is dropped, so passing the current owner
    // again cannot destroy it in between.
    if (owner)
        owner->AddRef();
    if (mSource)
        mSource->Release();
    else if (mOwner)
        mOwner->Release();
    else if (mRaster != raster)
        DestroyRaster(mRaster);
    mSource = nullptr;
    mOwner = owner;
    mRaster = raster;
}

cRasterResource* cRasterResource::From(IResourceObject* object)
{
    return dynamic_cast<cRasterResource*>(object);
}
