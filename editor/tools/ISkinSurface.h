#pragma once
// The skin of the built body as the skin part tool reaches it (the live baked texture set's
// skin object): ray casts against the skin mesh, the part whose skin holds a point, and whether
// a skin mesh exists at all. Counted; the tool holds one reference while it lives.

#include <cstdint>
#include <vector>

struct Matrix3;
class cEditorRigblock;

// The skin's own vertices around one part, which the skin part tool pushes while the part is
// previewed on the skin: each vertex's rest position, the position it was made from (the
// direction its push is turned by) and the position the tool sets. The skin owns it.
struct SkinPartDeformation
{
    struct Vertex
    {
        float mBase[3] = {0, 0, 0};
        float mSource[3] = {0, 0, 0};
        float mPosition[3] = {0, 0, 0};
    };
    std::vector<Vertex> mVertices;
};

class ISkinSurface
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual bool HasSkinMesh() = 0;
    // The first hit of the ray on the skin mesh, the hit triangle's record and the orientation
    // of the skin's surface directions there; false on a miss or without a skin model.
    virtual bool RayCastSkinForPart(const float origin[3], const float direction[3], float hit[3],
                                    uint32_t triangle[3], Matrix3& orientation) = 0;
    // The first hit and the surface normal there; false on a miss.
    virtual bool RayCastSkin(const float origin[3], const float direction[3], float hit[3], float normal[3]) = 0;
    // The part whose skin holds the point, or null.
    virtual cEditorRigblock* PartAtSkinPoint(const float point[3]) = 0;
    // The deformation of the skin around the part, or null when the skin keeps none for it.
    virtual SkinPartDeformation* GetDeformation(const cEditorRigblock* part) = 0;

protected:
    ~ISkinSurface() = default;
};
