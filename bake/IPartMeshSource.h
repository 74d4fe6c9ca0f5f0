#pragma once
// The bake pipeline's copy of a part's render mesh into a skin mesh, as the skin paint
// system's gather reaches it.

#include <cstdint>

namespace Skinner {
class cCreatureSkin;
class cSkinMesh;

class IPartMeshSource
{
public:
    // Copies the positions, normals, texture coordinates and triangles of the render mesh the
    // skin holds for the record into out; false when there is none or it has no usable vertex
    // elements.
    virtual bool AppendPartRenderMesh(const cCreatureSkin& skin, int32_t record, cSkinMesh& out) = 0;

protected:
    ~IPartMeshSource() = default;
};

} // namespace Skinner
