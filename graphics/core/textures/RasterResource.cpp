#include "graphics/core/textures/RasterResource.h"

#include "graphics/world/GraphicsObjects.h"

cRasterResource::cRasterResource(tz::graphics::Raster* raster) : mRaster(raster) {}

cRasterResource::cRasterResource(cRasterResource* source)
    : mRaster(source ? source->GetRaster() : nullptr), mSource(source)
{
    if (mSource)
        mSource->AddRef();
}

cRasterResource::~cRasterResource()
{
    if (mSource)
        mSource->Release();
    else
        DestroyRaster(mRaster);
}

int32_t cRasterResource::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

cRasterResource* cRasterResource::From(IResourceObject* object)
{
    return dynamic_cast<cRasterResource*>(object);
}
