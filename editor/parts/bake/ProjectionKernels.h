#pragma once
// The skinned texture-coordinate projection kernels: for a batch of vertex tuples, each corner
// is posed by linear blend skinning with the bone palette of its vertex data and its posed
// position (and, for the box projection, its posed normal) is projected to a (u, v) pair.
//
// One kernel exists per projection variant (9), blend-weight kind (5) and blend-index encoding
// (value type 7, 8 or 9), so that no per-vertex loop tests a format; one dispatcher per
// variant and weight kind picks the encoding from the blend-index element.
//
// Stored blend indices are three times the bone number (integer division); with encoding 8
// (two indices) the third and fourth bones are palette entry 0. Weights are used as stored.
// The cylindrical and radial angles are worked out in extended precision, with u =
// acos(d1 / r) x su x kCylinderAngleScale x k; a corner on the axis itself (r = 0) gets u = 0.

#include "editor/parts/bake/BakeMaths.h"

#include <cstdint>

class cMeshData;

// The projection codes a material names; the box projection has two variants by normal
// encoding (three floats, or four packed bytes).
enum UVProjectionVariant : int32_t
{
    kUVPlanarXY = 0,
    kUVPlanarXZ = 1,
    kUVPlanarYZ = 2,
    kUVBox = 3,
    kUVCylinderZ = 4,
    kUVRadialXY = 5,
    kUVCylinderX = 6,
    kUVCylinderY = 7,
    kUVBoxPacked = 8,
    kUVProjectionVariantCount = 9,
};

enum UVWeightKind : int32_t
{
    kWeightsSingle = 0,
    kWeightsFloat2 = 1,
    kWeightsFloat3 = 2,
    kWeightsUByte4N = 3,
    kWeightsFloat4 = 4,
    kUVWeightKindCount = 5,
};

// 4 / 3.14159 as a float (not the float nearest 4 / pi).
inline constexpr float kCylinderAngleScale = 1.2732406f;
// The float nearest 1 / 255.
inline constexpr float kUByteWeightScale = 0.003921569f;

// Arguments, in order: out (2 x n floats, one pair per tuple), n, the vertex data set, the n
// tuples, the position view (three floats), the normal view (read by the box kernels only),
// the projection parameters, the bake settings, the element number of the blend indices, the
// element number of the blend weights (-1: none) and the bone palette view. A kernel takes a
// reference on the blend-index and weight elements' data for the call and returns true; a
// dispatcher returns false, writing nothing, when the blend-index element's value type is not
// 7, 8 or 9. Element numbers, tuple indices and bone numbers are the caller's to keep in range.
using SkinProjectUVsFunction = bool (*)(float* out, uint32_t n, const cMeshData& set, const VertexTuple* tuples,
                                        const RefCountedArray& positions, const RefCountedArray& normals,
                                        const UVProjectionParams& params, const BakeSettings& settings,
                                        int32_t blendIndexElement, int32_t blendWeightElement,
                                        const RefCountedArray& palette);

// The kernel of a variant, weight kind and blend-index value type; null for any other.
SkinProjectUVsFunction GetSkinProjectUVs(int32_t variant, int32_t weightKind, int32_t indexType);
// The dispatcher of a variant and weight kind; null for any other.
SkinProjectUVsFunction GetSkinProjectUVsByIndexType(int32_t variant, int32_t weightKind);

// The weight kind of a blend-weight element's value type (1 to 4: that many bones, 10: four
// bytes; anything else, -1 for no element included, a single bone).
UVWeightKind ChooseWeightKind(int32_t weightValueType);
// The variant of a material's projection code; the box code takes its variant from the
// normals' value type (3 or 7). -1 for an unknown code or a box without usable normals.
int32_t ChooseProjectionVariant(int32_t code, int32_t normalValueType);
