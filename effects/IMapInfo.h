#pragma once
// Effect maps as their users see them: a field over a rectangle of the ground plane (or over
// the directions of a cube) that components sample for values, directions, vectors and
// colours; and the resource source that finds a map's image and the maps registered by id.

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstddef>
#include <cstdint>

namespace Plexa
{

class IMapInfo : public Zo::RefCounted
{
public:
    // Makes the data ready (the first time: fetches the image); EndUse undoes one BeginUse.
    virtual void BeginUse() {}
    virtual void EndUse() {}
    // A count that users keep and compare to notice that the map changed.
    virtual uint32_t GetExtraMemory() const { return 0; }
    // minX, maxX, minY, maxY, 0, 0.
    virtual void GetBounds(float out[6]) const = 0;
    virtual bool Contains(float x, float y) const = 0;
    virtual bool GetFlag() const = 0;
    virtual float SampleValue(const float point[3]) const
    {
        (void)point;
        return 1.0f;
    }
    virtual void SampleDirection(const float point[3], float out[3]) const
    {
        (void)point;
        out[0] = out[1] = 0.0f;
        out[2] = 1.0f;
    }
    virtual void SampleVector(const float point[3], float out[3]) const
    {
        SampleDirection(point, out);
        const float v = SampleValue(point);
        for (int i = 0; i < 3; ++i)
            out[i] *= v;
    }
    virtual void SampleColor(const float point[3], float out[4]) const
    {
        out[0] = out[1] = out[2] = 1.0f;
        out[3] = SampleValue(point);
    }
};

// The pixels of an image the source holds: width x height cells, size bytes in all, and for
// 1-bit images and cubes the bytes of one row (0: the fewest that hold the row).
struct MapImage
{
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    const uint8_t* mPixels = nullptr;
    size_t mSize = 0;
    uint32_t mStride = 0;
};

class IMapSource
{
public:
    IMapSource() = default;
    IMapSource(const IMapSource&) = delete;
    IMapSource& operator=(const IMapSource&) = delete;

    // The image of the resource kind (9 image1, 10 image8, 11 image32, 12 cube1, 13 cube8)
    // under id: a handle, false when there is none.
    virtual bool FindImage(int32_t kind, uint64_t id, int32_t& handle) = 0;
    virtual bool GetImage(int32_t handle, MapImage& out) = 0;
    virtual void ReleaseImage(int32_t handle) = 0;
    // The map registered under id (no reference added); null when there is none.
    virtual IMapInfo* FindMap(uint64_t id) = 0;
    // Holds a reference to map under id (null: the id is withdrawn).
    virtual void RegisterMap(uint64_t id, IMapInfo* map) = 0;

protected:
    virtual ~IMapSource() = default;
};

} // namespace Plexa
