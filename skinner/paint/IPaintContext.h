#pragma once
// What the paint jobs read of the paint system that runs them: the painter, the current
// request's creature colours and output textures, the ambient-occlusion raster and flags, and
// the source skin (its mesh, part records, part property lists and part chart rectangles).
// The paint system implements it; every answer may be empty.

#include <cstdint>

class cPropertyList;
class cTexture;

namespace tz::graphics {
struct Raster;
}

namespace Skinner {

class cSkinMesh;
class cSkinPainter;
struct SkinPartRecord;

class IPaintContext
{
public:
    virtual cSkinPainter* GetPainter() = 0;
    virtual cSkinMesh* GetSkinMesh() = 0;
    // The creature's part records in part order; null with a count of 0 when there is no
    // part data.
    virtual const SkinPartRecord* GetPartRecords(int32_t& count) = 0;
    // The part's property list, or null.
    virtual cPropertyList* GetPartProperties(int32_t part) = 0;
    // The part's chart rectangle in skin texture space (u min, v min, u max, v max); false
    // when the part has none.
    virtual bool GetPartRectangle(int32_t part, float (&rectangle)[4]) = 0;
    // The three creature colours of the current request (red, green, blue each); false
    // without a request.
    virtual bool GetRequestColours(float (&colours)[3][3]) = 0;
    virtual bool HasRequest() = 0;
    // The request's diffuse and specular outputs; the request takes a use of the texture.
    virtual void SetRequestTexture(int32_t output, cTexture* texture) = 0;
    // The raster of the ambient-occlusion texture, or null.
    virtual tz::graphics::Raster* GetAORaster() = 0;
    virtual bool IsAOEnabled() = 0;
    virtual bool IsAOReady() = 0;
    // True when the creature's model kind is "flr".
    virtual bool IsFloraModel() = 0;

protected:
    ~IPaintContext() = default;
};

} // namespace Skinner
