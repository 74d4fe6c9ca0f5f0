/*
 * Turns vertex tuples into texture coordinates through template kernels found in a constant table.
 * A caller maps the material's code and the element value types to a variant and a weight kind
 * with the two Choose functions, then fetches either the kernel for a known index encoding or a
 * dispatcher that reads the encoding from the data set when called. A kernel reads bones and
 * weights, poses the vertex with a SkinVertex function and passes the result to Project. The enum
 * values double as table subscripts, so enums and tables must change together.
 */
#include "editor/parts/bake/ProjectionKernels.h"

#include "app/kernel/render/MeshData.h"

#include <cmath>
#include <cstring>

namespace {

// The number of bones blended per vertex. The byte and four-float kinds both take the final 4, and
// so would a new kind without a case of its own.
template <int W>
constexpr int kBones = W == kWeightsSingle ? 1 : W == kWeightsFloat2 ? 2 : W == kWeightsFloat3 ? 3 : 4;

// Shorts are copied out with memcpy, so the element need not be aligned. Stored values 6 and 9
// give bones 2 and 3.
template <int I>
void ReadBones(uint32_t bones[4], const uint8_t* at)
{
    if constexpr (I == kTypeUbyte4) {
        for (int i = 0; i < 4; ++i)
            bones[i] = at[i] / 3u;
    } else if constexpr (I == kTypeShort2) {
        uint16_t stored[2];
        std::memcpy(stored, at, sizeof stored);
        bones[0] = stored[0] / 3u;
        bones[1] = stored[1] / 3u;
        // Only two numbers are stored, yet a four-weight kernel hands all four slots to
        // SkinVertex4, so the rest must be set.
        bones[2] = 0;
        bones[3] = 0;
    } else {
        uint16_t stored[4];
        std::memcpy(stored, at, sizeof stored);
        for (int i = 0; i < 4; ++i)
            bones[i] = stored[i] / 3u;
    }
}

template <int W>
void ReadWeights(float weights[4], const uint8_t* at)
{
    if constexpr (W == kWeightsSingle) {
        (void)at;
        // The single bone gets full weight without touching the element, which is why the kernel
        // may pass null here.
        weights[0] = 1;
        weights[1] = weights[2] = weights[3] = 0;
    } else if constexpr (W == kWeightsUByte4N) {
        // A byte of 51 becomes about 0.2 and 255 about 1. The four results are not adjusted to sum
        // to 1.
        for (int i = 0; i < 4; ++i)
            weights[i] = static_cast<float>(at[i]) * kUByteWeightScale;
    } else {
        constexpr int kCount = kBones<W>;
        // Clearing comes before the copy, which then overwrites the first kCount entries: two
        // stored floats 0.7 and 0.3 give 0.7, 0.3, 0, 0. The other order would wipe stored
        // weights.
        weights[1] = weights[2] = weights[3] = 0;
        std::memcpy(weights, at, kCount * sizeof(float));
    }
}

// u of the cylindrical and radial projections, with r returned for the radial one.
float AngleU(float first, float a, float second, float b, float scaleU, float k, long double& r)
{
    // Here the offsets a and b are the position of the axis in the projection plane, not a shift
    // of the finished coordinates.
    const long double d1 = static_cast<long double>(first) - a;
    const long double d2 = static_cast<long double>(second) - b;
    r = std::sqrt(d1 * d1 + d2 * d2);
    // The test on r avoids 0 / 0, and the clamp keeps a ratio rounded just past 1 from making acos
    // return NaN. The angle runs from 0 to pi, so the sign of d2 has no effect on u.
    const long double theta = r > 0 ? std::acos(std::fmax(-1.0L, std::fmin(1.0L, d1 / r))) : 0.0L;
    // A quarter turn (d1 = 0) with scaleU 1 gives 1.5708 x 1.2732406, about 2, and a half turn
    // about 4. The product is rounded to float before k is applied, so regrouping the factors can
    // change the last bits.
    const float product = static_cast<float>(theta * static_cast<long double>(scaleU) *
                                             static_cast<long double>(kCylinderAngleScale));
    return product * k;
}

template <int P>
void Project(float uv[2], const float p[3], const float n[3], const UVProjectionParams& params,
             const BakeSettings& settings)
{
    const float k = settings.mCoordinateScale;
    const float su = params.mScaleU;
    const float sv = params.mScaleV;
    const float a = params.mOffsetA;
    const float b = params.mOffsetB;
    // Receives the distance from the axis out of AngleU; only the radial branch reads it
    // afterwards.
    long double r = 0;
    if constexpr (P == kUVPlanarXY) {
        uv[0] = (su * p[0] + a) * k;
        uv[1] = (1 - (b + sv * p[1])) * k;
    } else if constexpr (P == kUVPlanarXZ) {
        uv[0] = (su * p[0] + a) * k;
        uv[1] = (1 - (b + sv * p[2])) * k;
    } else if constexpr (P == kUVPlanarYZ) {
        uv[0] = (su * p[1] + a) * k;
        uv[1] = (1 - (b + sv * p[2])) * k;
    } else if constexpr (P == kUVBox || P == kUVBoxPacked) {
        // The one branch that reads the normal; both encodings meet here because the kernel has
        // already decoded it to three floats.
        ProjectBoxUV(uv, p, n, params, settings);
    } else if constexpr (P == kUVCylinderZ) {
        uv[0] = AngleU(p[0], a, p[1], b, su, k, r);
        // b was used up as an axis position in AngleU, so the height along the axis gets no
        // offset.
        uv[1] = (1 - sv * p[2]) * k;
    } else if constexpr (P == kUVRadialXY) {
        uv[0] = AngleU(p[0], a, p[1], b, su, k, r);
        // The distance from the axis takes the place of the height, so this must follow the AngleU
        // call that sets r.
        uv[1] = (1 - sv * static_cast<float>(r)) * k;
    } else if constexpr (P == kUVCylinderX) {
        uv[0] = AngleU(p[1], a, p[2], b, su, k, r);
        uv[1] = (1 - sv * p[0]) * k;
    } else {
        // The remaining variant is kUVCylinderY: a is the axis position on z and b on x, with v
        // running along y.
        uv[0] = AngleU(p[2], a, p[0], b, su, k, r);
        uv[1] = (1 - sv * p[1]) * k;
    }
}

template <int P, int W, int I>
bool SkinProjectUVs(float* out, uint32_t n, const cMeshData& set, const VertexTuple* tuples,
                    const RefCountedArray& positions, const RefCountedArray& normals, const UVProjectionParams& params,
                    const BakeSettings& settings, int32_t blendIndexElement, int32_t blendWeightElement,
                    const RefCountedArray& palette)
{
    // The local views hold a reference on the elements' data for the call.
    const RefCountedArray indexView = set.mStreams[size_t(blendIndexElement)].mData;
    // Stays empty when there is no weight element. Only the single-bone kernels may run that way,
    // since the others read it for each tuple.
    RefCountedArray weightView;
    if (blendWeightElement >= 0)
        weightView = set.mStreams[size_t(blendWeightElement)].mData;

    for (uint32_t t = 0; t < n; ++t) {
        const VertexTuple& tuple = tuples[t];
        uint32_t bones[4];
        ReadBones<I>(bones, indexView.At(tuple.mBlendIndices));
        float weights[4];
        if constexpr (W == kWeightsSingle)
            ReadWeights<W>(weights, nullptr);
        else
            ReadWeights<W>(weights, weightView.At(tuple.mWeights));
        float position[3];
        std::memcpy(position, positions.At(tuple.mPosition), sizeof position);
        // The skinning functions take a normal in every variant, so the variants that don't
        // project by it pass this constant and never touch the normal view.
        float normal[3] = {0, 0, 1};
        if constexpr (P == kUVBox)
            std::memcpy(normal, normals.At(tuple.mNormal), sizeof normal);
        else if constexpr (P == kUVBoxPacked)
            ReadPackedNormal(normal, normals, tuple.mNormal);
        else
            (void)normals;
        float posed[3];
        float posedNormal[3];
        constexpr int kCount = kBones<W>;
        if constexpr (kCount == 1)
            SkinVertex1(posed, posedNormal, position, normal, weights, bones, palette);
        else if constexpr (kCount == 2)
            SkinVertex2(posed, posedNormal, position, normal, weights, bones, palette);
        else if constexpr (kCount == 3)
            SkinVertex3(posed, posedNormal, position, normal, weights, bones, palette);
        else
            SkinVertex4(posed, posedNormal, position, normal, weights, bones, palette);
        // Tuple t owns floats 2t and 2t + 1 of out; widening to size_t before doubling keeps a
        // large t from wrapping in 32 bits.
        Project<P>(out + 2 * size_t(t), posed, posedNormal, params, settings);
    }
    return true;
}

template <int P, int W>
bool SkinProjectUVsByIndexType(float* out, uint32_t n, const cMeshData& set, const VertexTuple* tuples,
                               const RefCountedArray& positions, const RefCountedArray& normals,
                               const UVProjectionParams& params, const BakeSettings& settings,
                               int32_t blendIndexElement, int32_t blendWeightElement, const RefCountedArray& palette)
{
    // The encoding is tested once per batch, and an unsupported type returns before anything is
    // written to out.
    switch (set.mStreams[size_t(blendIndexElement)].mType) {
    case kTypeUbyte4:
        return SkinProjectUVs<P, W, kTypeUbyte4>(out, n, set, tuples, positions, normals, params, settings,
                                                 blendIndexElement, blendWeightElement, palette);
    case kTypeShort2:
        return SkinProjectUVs<P, W, kTypeShort2>(out, n, set, tuples, positions, normals, params, settings,
                                                 blendIndexElement, blendWeightElement, palette);
    case kTypeShort4:
        return SkinProjectUVs<P, W, kTypeShort4>(out, n, set, tuples, positions, normals, params, settings,
                                                 blendIndexElement, blendWeightElement, palette);
    default: return false;
    }
}

// In the order of the index value types, because the lookup subscripts this with indexType -
// kTypeUbyte4.
template <int P, int W>
constexpr SkinProjectUVsFunction kKernels[3] = {&SkinProjectUVs<P, W, kTypeUbyte4>, &SkinProjectUVs<P, W, kTypeShort2>,
                                                &SkinProjectUVs<P, W, kTypeShort4>};

// One table cell: the dispatcher for an encoding found at call time, and the three kernels for an
// encoding known beforehand.
struct KernelRow
{
    SkinProjectUVsFunction mDispatcher;
    const SkinProjectUVsFunction* mKernels;
};

template <int P, int W>
constexpr KernelRow Row()
{
    return {&SkinProjectUVsByIndexType<P, W>, kKernels<P, W>};
}

template <int P>
struct VariantRows
{
    // Must stay in UVWeightKind order: the byte kind (3) sits before the four-float kind (4).
    static constexpr KernelRow kRows[kUVWeightKindCount] = {Row<P, kWeightsSingle>(), Row<P, kWeightsFloat2>(),
                                                            Row<P, kWeightsFloat3>(), Row<P, kWeightsUByte4N>(),
                                                            Row<P, kWeightsFloat4>()};
};

// Subscripted by UVProjectionVariant, so the packed box comes last, at 8, away from the plain box
// at 3.
constexpr const KernelRow* kTable[kUVProjectionVariantCount] = {
    VariantRows<kUVPlanarXY>::kRows,  VariantRows<kUVPlanarXZ>::kRows,  VariantRows<kUVPlanarYZ>::kRows,
    VariantRows<kUVBox>::kRows,       VariantRows<kUVCylinderZ>::kRows, VariantRows<kUVRadialXY>::kRows,
    VariantRows<kUVCylinderX>::kRows, VariantRows<kUVCylinderY>::kRows, VariantRows<kUVBoxPacked>::kRows};

const KernelRow* FindRow(int32_t variant, int32_t weightKind)
{
    // Both subscripts are checked here, so a -1 from ChooseProjectionVariant ends as a null
    // function pointer rather than a read outside the table.
    if (variant < 0 || variant >= kUVProjectionVariantCount || weightKind < 0 || weightKind >= kUVWeightKindCount)
        return nullptr;
    return &kTable[variant][weightKind];
}

} // namespace

SkinProjectUVsFunction GetSkinProjectUVs(int32_t variant, int32_t weightKind, int32_t indexType)
{
    const KernelRow* row = FindRow(variant, weightKind);
    if (!row || indexType < kTypeUbyte4 || indexType > kTypeShort4)
        return nullptr;
    // The range test above bounds the subscript to 0 to 2. Variant 3, weight kind 2 and index type
    // 8 lead to kTable[3][2].mKernels[1], the plain box kernel with three weights and two short
    // indices.
    return row->mKernels[indexType - kTypeUbyte4];
}

SkinProjectUVsFunction GetSkinProjectUVsByIndexType(int32_t variant, int32_t weightKind)
{
    const KernelRow* row = FindRow(variant, weightKind);
    return row ? row->mDispatcher : nullptr;
}

UVWeightKind ChooseWeightKind(int32_t weightValueType)
{
    switch (weightValueType) {
    case kTypeVector2: return kWeightsFloat2;
    case kTypeVector3: return kWeightsFloat3;
    case kTypeVector4: return kWeightsFloat4;
    case kTypeUbyte4N: return kWeightsUByte4N;
    default: return kWeightsSingle;
    }
}

int32_t ChooseProjectionVariant(int32_t code, int32_t normalValueType)
{
    // kUVBoxPacked is a variant but not a material code, so 8 is refused here; it can only come
    // out of the box case below.
    if (code < kUVPlanarXY || code > kUVCylinderY)
        return -1;
    if (code != kUVBox)
        return code;
    if (normalValueType == kTypeVector3)
        return kUVBox;
    if (normalValueType == kTypeUbyte4)
        return kUVBoxPacked;
    return -1;
}
