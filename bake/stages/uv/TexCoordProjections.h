#pragma once
// The eight texture-coordinate projections a material can name for its corners, by kind:
// 0 planar (x, y), 1 planar (x, z), 2 planar (y, z), 3 box by the corner's normal, 4 to 6
// cylinders about the x, y and z axes, 7 polar about the z axis (angle, radial distance).
//
// Each takes (out, count, mesh, corners, position view, parameters, settings): out receives
// one (u, v) pair per corner in corner order; the parameters are (p0, p1, p2, p3) = (scale u,
// scale v, offset / axis a, offset / axis b); every coordinate is multiplied by the settings'
// coordinate scale. A corner reads word 0 (position), word 1 (normal, box only) and word 3
// (skinning data) of its tuple.
//
// A mesh with blend indices (usage 9, index 0) and a bone palette (usage 19, index 0, type 14,
// bone domain) is skinned: its corners go to the creature bake's skinned kernels, chosen first
// by the blend-weight element's type and then by the blend-index type. Otherwise the stored
// positions (and normals) are projected directly.
//
// Result: true when every corner received coordinates; false, with nothing written, when the
// mesh cannot be projected (no usable normal for the box, blend indices of a type other than
// 7, 8 or 9, or a corner index past its element's data).
//
// A corner on a cylinder's or the polar projection's axis has no angle: its u is 0.

#include "editor/parts/bake/BakeMaths.h"

#include <cstdint>

class cMeshData;

namespace BakeUV {

enum ProjectionKind : int32_t
{
    kPlanarXY = 0,
    kPlanarXZ = 1,
    kPlanarYZ = 2,
    kBox = 3,
    kCylinderX = 4,
    kCylinderY = 5,
    kCylinderZ = 6,
    kPolarZ = 7,
    kProjectionKindCount = 8,
};

using ProjectCornersFunction = bool (*)(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                                        const RefCountedArray& positions, const UVProjectionParams& params,
                                        const BakeSettings& settings);

bool ProjectPlanarXY(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                     const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings);
bool ProjectPlanarXZ(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                     const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings);
bool ProjectPlanarYZ(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                     const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings);
bool ProjectBox(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings);
bool ProjectCylinderX(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                      const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings);
bool ProjectCylinderY(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                      const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings);
bool ProjectCylinderZ(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                      const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings);
bool ProjectPolarZ(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                   const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings);

// The function of a kind code; null for any other code.
ProjectCornersFunction GetProjection(int32_t kind);

} // namespace BakeUV
