/*
 * Turns corner tuples into u, v pairs, with one function for each projection kind, all of the same
 * signature so that GetProjection can hand them out from a table. Each function first offers the
 * mesh to ProjectSkinned, which runs a skinning kernel, fails, or answers that the mesh is not
 * skinned. Only in the last case does the function compute the coordinates from the stored
 * positions itself. Corner indices are checked against their streams before any coordinate is
 * computed, so a failed check leaves the output unwritten.
 */
#include "bake/stages/uv/TexCoordProjections.h"

#include "app/kernel/render/MeshData.h"
#include "editor/parts/bake/ProjectionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

namespace BakeUV {
namespace {

// The skinned kernel variant of each kind (the box picks its variant by normal encoding).
constexpr int32_t kKernelVariant[kProjectionKindCount] = {kUVPlanarXY,  kUVPlanarXZ,  kUVPlanarYZ,  kUVBox,
                                                          kUVCylinderX, kUVCylinderY, kUVCylinderZ, kUVRadialXY};

// The normal stream as the box projection reads it. mView and mPacked may be used only when mFound
// is set.
struct Normals
{
    RefCountedArray mView;
    bool mPacked = false;
    bool mFound = false;
};

Normals FindNormals(const cMeshData& mesh)
{
    Normals normals;
    int32_t element = mesh.FindStream(kUsageNormal, 0, kTypeVector3);
    if (element < 0) {
        element = mesh.FindStream(kUsageNormal, 0, kTypeUbyte4);
        // Set only when the four-byte form was found, so it stays false when the mesh has neither
        // form.
        normals.mPacked = element >= 0;
    }
    if (element >= 0) {
        normals.mView = mesh.mStreams[size_t(element)].mData;
        // The declared type is not enough: an item must also be large enough for the read, 4 bytes
        // packed or 12 for three floats.
        normals.mFound = normals.mView.mItemSize >= (normals.mPacked ? 4 : 12);
    }
    return normals;
}

// Makes no range check of its own, so callers run PositionsInRange over all corners first. The
// copy also works for data that is not aligned for floats.
void ReadPosition(float p[3], const RefCountedArray& positions, uint32_t index)
{
    std::memcpy(p, positions.At(index), 3 * sizeof(float));
}

// The largest index the corners hold in one field of their tuples (0 for no corners). It runs
// without an early exit and keeps four running maxima, so the pass stays branch-free.
template <uint32_t VertexTuple::*Field>
uint32_t LargestIndex(uint32_t count, const VertexTuple* corners)
{
    uint32_t largest[4] = {};
    const VertexTuple* corner = corners;
    // The count is rounded down to a multiple of four: of 10 corners, 8 go through the four maxima
    // and the last 2 into the first one.
    for (const VertexTuple* const fours = corners + (count & ~3u); corner != fours; corner += 4)
        for (uint32_t j = 0; j < 4; ++j)
            largest[j] = std::max(largest[j], corner[j].*Field);
    for (const VertexTuple* const end = corners + count; corner != end; ++corner)
        largest[0] = std::max(largest[0], (*corner).*Field);
    return std::max(std::max(largest[0], largest[1]), std::max(largest[2], largest[3]));
}

bool PositionsInRange(uint32_t count, const VertexTuple* corners, const RefCountedArray& positions)
{
    // Has to be answered here: LargestIndex gives 0 for no corners, which an empty position stream
    // would then fail.
    if (count == 0)
        return true;
    if (!positions.mData || positions.mItemSize < 12)
        return false;
    // One comparison of the largest index covers all corners. A corner without a position holds
    // 0xFFFFFFFF, which cannot be below any count, so it fails as well.
    return LargestIndex<&VertexTuple::mPosition>(count, corners) < positions.mCount;
}

// Bytes of one blend-index record of a type, 0 for a type the kernels do not read.
uint32_t BlendIndexBytes(int32_t type)
{
    switch (type) {
    case kTypeUbyte4: return 4;
    case kTypeShort2: return 4;
    case kTypeShort4: return 8;
    // 0 makes ProjectSkinned report a failure. It does not send the mesh on to the unskinned path,
    // which would ignore its bones.
    default: return 0;
    }
}

uint32_t WeightBytes(UVWeightKind kind)
{
    switch (kind) {
    case kWeightsFloat2: return 8;
    case kWeightsFloat3: return 12;
    case kWeightsFloat4: return 16;
    case kWeightsUByte4N: return 4;
    // 0 means that no weights are read: the weight checks are then skipped and the kernel is given
    // -1 as its weight element.
    default: return 0;
    }
}

// Every bone a corner names must lie in the palette.
bool BonesInPalette(const RefCountedArray& indices, int32_t type, uint32_t record, uint32_t paletteCount)
{
    // The caller must have checked that the record exists and that the stream's items are at least
    // BlendIndexBytes long, as the reads below rely on both.
    const uint8_t* at = indices.At(record);
    uint32_t stored[4] = {};
    int bones = 4;
    if (type == kTypeUbyte4) {
        for (int i = 0; i < 4; ++i)
            stored[i] = at[i];
    } else {
        uint16_t values[4] = {};
        // Two shorts fill only the first two values, so only those two are tested below.
        bones = type == kTypeShort2 ? 2 : 4;
        std::memcpy(values, at, size_t(bones) * sizeof(uint16_t));
        for (int i = 0; i < bones; ++i)
            stored[i] = values[i];
    }
    // With two indices the other two bones are palette entry 0.
    if (paletteCount == 0)
        return false;
    // A stored value is three times the number of a palette entry, or up to two more: 9, 10 and 11
    // all give entry 3. A palette of 4 entries thus takes values up to 11.
    for (int i = 0; i < bones; ++i)
        if (stored[i] / 3u >= paletteCount)
            return false;
    return true;
}

// The first dispatch level for a skinned mesh: the weight layout picks the kernel family, whose
// own dispatcher then picks the blend-index layout. -1: the mesh is not skinned.
int32_t ProjectSkinned(int32_t kind, float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                       const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings)
{
    const int32_t indexElement = mesh.FindStream(kUsageBlendIndex, 0);
    const int32_t paletteElement = mesh.FindStream(kUsageBoneMatrix, 0, kTypeBoneTransform, kDomainBone);
    // Both streams are needed. A mesh with blend indices but no palette, or the reverse, counts as
    // not skinned and is projected from its stored positions.
    if (indexElement < 0 || paletteElement < 0)
        return -1;
    // Held for the call.
    const RefCountedArray palette = mesh.mStreams[size_t(paletteElement)].mData;
    const RefSlot32& indexSlot = mesh.mStreams[size_t(indexElement)];
    const uint32_t indexBytes = BlendIndexBytes(indexSlot.mType);
    // From here on a problem gives 0 and not -1: the mesh is skinned, so the caller must fail and
    // not project the unskinned positions.
    if (indexBytes == 0)
        return 0;

    const int32_t weightElement = mesh.FindStream(kUsageBlendWeight, 0);
    const UVWeightKind weightKind = ChooseWeightKind(weightElement >= 0 ? mesh.mStreams[size_t(weightElement)].mType : -1);
    const uint32_t weightBytes = WeightBytes(weightKind);

    Normals normals;
    int32_t variant = kKernelVariant[kind];
    if (kind == kBox) {
        normals = FindNormals(mesh);
        if (!normals.mFound)
            return 0;
        // The box has two kernels, and the one chosen must match the encoding of the normals
        // passed to it.
        variant = normals.mPacked ? kUVBoxPacked : kUVBox;
    }

    if (palette.mItemSize < 48 || indexSlot.mData.mItemSize < indexBytes || !PositionsInRange(count, corners, positions))
        return 0;
    const RefCountedArray* weights = weightElement >= 0 ? &mesh.mStreams[size_t(weightElement)].mData : nullptr;
    if (weightBytes > 0 && weights->mItemSize < weightBytes)
        return 0;
    // Every corner is checked before the kernel starts, so one bad index cannot leave the output
    // half written.
    for (uint32_t i = 0; i < count; ++i) {
        const VertexTuple& corner = corners[i];
        // The order matters: BonesInPalette reads the record at once, so the index must be known
        // to be in range first.
        if (corner.mBlendIndices >= indexSlot.mData.mCount ||
            !BonesInPalette(indexSlot.mData, indexSlot.mType, corner.mBlendIndices, palette.mCount))
            return 0;
        if (weightBytes > 0 && corner.mWeights >= weights->mCount)
            return 0;
        if (kind == kBox && corner.mNormal >= normals.mView.mCount)
            return 0;
    }

    const SkinProjectUVsFunction dispatch = GetSkinProjectUVsByIndexType(variant, weightKind);
    // The kernel's answer becomes 1 or 0, since -1 is kept for a mesh that is not skinned.
    return dispatch(out, count, mesh, corners, positions, normals.mView, params, settings, indexElement,
                    weightBytes > 0 ? weightElement : -1, palette)
               ? 1
               : 0;
}

// A is the position axis that gives u, B the one that gives v. With scales 0.5, offsets 0.25 and a
// corner at 1 on both axes, u is (0.5 * 1 + 0.25) * k = 0.75k and v is (1 - (0.25 + 0.5 * 1)) * k
// = 0.25k.
template <int A, int B>
bool ProjectPlanar(int32_t kind, float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                   const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings)
{
    // 1 and 0 end the call as success and failure; only -1 goes on to the unskinned code below.
    if (const int32_t skinned = ProjectSkinned(kind, out, count, mesh, corners, positions, params, settings);
        skinned >= 0)
        return skinned == 1;
    // The coordinate reads below do no checking, so this must come first.
    if (!PositionsInRange(count, corners, positions))
        return false;
    const float k = settings.mCoordinateScale;
    const float su = params.mScaleU;
    const float sv = params.mScaleV;
    const float a = params.mOffsetA;
    const float b = params.mOffsetB;
    const uint8_t* data = positions.mData;
    const size_t stride = positions.mStride;
    // Only the two projected coordinates of a position are read, straight into registers.
    auto coordinate = [data, stride](const VertexTuple& corner, int axis) {
        float value;
        // Steps by the array's stride and not by 12 bytes, so positions may lie further apart than
        // their own size.
        std::memcpy(&value, data + corner.mPosition * stride + size_t(axis) * sizeof(float), sizeof value);
        return value;
    };
    uint32_t i = 0;
    // Four corners at a time: their coordinates go into one register per axis, the same
    // single-precision steps as the one-corner form below run on all four lanes at once, and
    // the interleaved pairs are stored in two writes. The rest go one by one; both give the
    // same results.
    const __m128 su4 = _mm_set1_ps(su);
    const __m128 sv4 = _mm_set1_ps(sv);
    const __m128 a4 = _mm_set1_ps(a);
    const __m128 b4 = _mm_set1_ps(b);
    const __m128 k4 = _mm_set1_ps(k);
    const __m128 one4 = _mm_set1_ps(1.0f);
    const VertexTuple* four = corners;
    float* pair = out;
    // Stops while four whole corners remain: for 10 corners it runs twice, leaves i at 8, and the
    // loop below does the last two.
    for (; i + 4 <= count; i += 4, four += 4, pair += 8) {
        // _mm_setr_ps puts its first argument in the lowest lane, so lane j holds corner j. The
        // interleaving below depends on that order.
        const __m128 x = _mm_setr_ps(coordinate(four[0], A), coordinate(four[1], A), coordinate(four[2], A),
                                     coordinate(four[3], A));
        const __m128 y = _mm_setr_ps(coordinate(four[0], B), coordinate(four[1], B), coordinate(four[2], B),
                                     coordinate(four[3], B));
        const __m128 u = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(su4, x), a4), k4);
        // Keeps the grouping of the one-corner form, 1 - (b + sv * y). Regrouping it could round
        // differently, and a corner's result would then depend on whether it fell in a group of
        // four.
        const __m128 v = _mm_mul_ps(_mm_sub_ps(one4, _mm_add_ps(b4, _mm_mul_ps(sv4, y))), k4);
        // The low halves give u0 v0 u1 v1, the high halves u2 v2 u3 v3. The stores are unaligned
        // because out can begin at any pair of the caller's list.
        _mm_storeu_ps(pair, _mm_unpacklo_ps(u, v));
        _mm_storeu_ps(pair + 4, _mm_unpackhi_ps(u, v));
    }
    for (; i < count; ++i) {
        out[2 * size_t(i)] = (su * coordinate(corners[i], A) + a) * k;
        out[2 * size_t(i) + 1] = (1 - (b + sv * coordinate(corners[i], B))) * k;
    }
    return true;
}

// The angle coordinate of a cylinder or the polar projection; 0 on the axis.
float AngleU(double dx, double r, const UVProjectionParams& params, float k)
{
    // Written as a negated test so that a NaN distance also gives 0.
    if (!(r > 0))
        return 0;
    // Rounding could take the quotient just past 1, where acos gives NaN, hence the clamp. The
    // angle runs from 0 to pi and does not depend on the sign of the second offset: offsets (0, 1)
    // and (0, -1) both give pi / 2.
    const double angle = std::acos(std::clamp(dx / r, -1.0, 1.0));
    // The product is formed in double and narrowed before the multiplication by k; moving k inside
    // could change the last bits.
    return static_cast<float>(angle * params.mScaleU * static_cast<double>(kCylinderAngleScale)) * k;
}

// Axis D1 and D2 give the offsets from the axis, W the coordinate along it; the polar
// projection uses the radial distance instead of W.
template <int D1, int D2, int W, bool Polar>
bool ProjectAngular(int32_t kind, float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                    const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings)
{
    if (const int32_t skinned = ProjectSkinned(kind, out, count, mesh, corners, positions, params, settings);
        skinned >= 0)
        return skinned == 1;
    if (!PositionsInRange(count, corners, positions))
        return false;
    const float k = settings.mCoordinateScale;
    for (uint32_t i = 0; i < count; ++i) {
        float p[3];
        ReadPosition(p, positions, corners[i].mPosition);
        // Here the two offsets place the axis in space; they do not shift u and v as in the planar
        // projections.
        const double dx = double(p[D1]) - double(params.mOffsetA);
        const double dy = double(p[D2]) - double(params.mOffsetB);
        const double r = std::sqrt(dx * dx + dy * dy);
        out[2 * size_t(i)] = AngleU(dx, r, params, k);
        // Offsets of 3 and 4 from the axis give r = 5. With a V scale of 0.1 the polar v is (1 -
        // 0.5) * k = 0.5k, whatever the position along the axis.
        const float along = Polar ? static_cast<float>(r) : p[W];
        out[2 * size_t(i) + 1] = (1 - params.mScaleV * along) * k;
    }
    return true;
}

} // namespace

// The kind and the axes must agree in each of these wrappers: the kind picks the skinning kernel
// and the axes steer the unskinned path, so a mismatch would lay out skinned and unskinned meshes
// differently.
bool ProjectPlanarXY(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                     const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings)
{
    return ProjectPlanar<0, 1>(kPlanarXY, out, count, mesh, corners, positions, params, settings);
}

bool ProjectPlanarXZ(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                     const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings)
{
    return ProjectPlanar<0, 2>(kPlanarXZ, out, count, mesh, corners, positions, params, settings);
}

bool ProjectPlanarYZ(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                     const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings)
{
    return ProjectPlanar<1, 2>(kPlanarYZ, out, count, mesh, corners, positions, params, settings);
}

bool ProjectBox(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings)
{
    if (const int32_t skinned = ProjectSkinned(kBox, out, count, mesh, corners, positions, params, settings);
        skinned >= 0)
        return skinned == 1;
    const Normals normals = FindNormals(mesh);
    if (!normals.mFound || !PositionsInRange(count, corners, positions))
        return false;
    // Corners are tested for normals only when there are some, as the largest index of none is 0,
    // which an empty stream would fail.
    if (count > 0 && LargestIndex<&VertexTuple::mNormal>(count, corners) >= normals.mView.mCount)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        float p[3];
        float n[3];
        ReadPosition(p, positions, corners[i].mPosition);
        // Both encodings end as three floats in n, so ProjectBoxUV needs only one form.
        if (normals.mPacked)
            ReadPackedNormal(n, normals.mView, corners[i].mNormal);
        else
            std::memcpy(n, normals.mView.At(corners[i].mNormal), sizeof n);
        ProjectBoxUV(out + 2 * size_t(i), p, n, params, settings);
    }
    return true;
}

// The angle is measured in the YZ plane from the Y direction, and v follows X.
bool ProjectCylinderX(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                      const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings)
{
    return ProjectAngular<1, 2, 0, false>(kCylinderX, out, count, mesh, corners, positions, params, settings);
}

// The offsets are taken in the order Z, X, so u is 0 in the Z direction and mOffsetA applies to Z.
bool ProjectCylinderY(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                      const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings)
{
    return ProjectAngular<2, 0, 1, false>(kCylinderY, out, count, mesh, corners, positions, params, settings);
}

bool ProjectCylinderZ(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                      const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings)
{
    return ProjectAngular<0, 1, 2, false>(kCylinderZ, out, count, mesh, corners, positions, params, settings);
}

// The third axis is passed only to fill the template's parameter; with Polar set, p[W] is not
// used.
bool ProjectPolarZ(float* out, uint32_t count, const cMeshData& mesh, const VertexTuple* corners,
                   const RefCountedArray& positions, const UVProjectionParams& params, const BakeSettings& settings)
{
    return ProjectAngular<0, 1, 2, true>(kPolarZ, out, count, mesh, corners, positions, params, settings);
}

ProjectCornersFunction GetProjection(int32_t kind)
{
    // Indexed by kind, so the order must follow the kind constants, as in kKernelVariant.
    static constexpr ProjectCornersFunction kFunctions[kProjectionKindCount] = {
        &ProjectPlanarXY,  &ProjectPlanarXZ,  &ProjectPlanarYZ,  &ProjectBox,
        &ProjectCylinderX, &ProjectCylinderY, &ProjectCylinderZ, &ProjectPolarZ};
    // The kind comes from mesh material data and can be any byte. Null makes the caller treat the
    // projection as failed.
    if (kind < 0 || kind >= kProjectionKindCount)
        return nullptr;
    return kFunctions[kind];
}

} // namespace BakeUV
