/*
 * Works on a mesh's vertex streams on the CPU: it moves them by a transform, measures bounds,
 * builds tangents, blends morph deltas and prepares skinning. Streams are looked up by usage and
 * type, checked for enough floats per element, and given a private block before being written in
 * place, because other meshes may share the block. Morphing and skinning fill an empty destination
 * from the source and on later calls rewrite its streams, using source stream numbers on both
 * meshes, so the two must keep the same stream order. The last two functions turn a 3x4 matrix
 * into the engine's other forms.
 */
#include "graphics/mesh/MeshGeometry.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/mesh/MeshPacking.h"
#include "graphics/mesh/RefCountedVector.h"
#include "graphics/world/CpuSkinning.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Does no checking: the array must have passed HoldsFloats and i must be below mCount.
float* FloatsAt(const RefCountedArray& a, size_t i) { return reinterpret_cast<float*>(a.At(i)); }

// Item size and stride must both cover n floats, so n = 3 needs at least 12 bytes of each. Null
// data fails too, which lets callers skip a separate test.
bool HoldsFloats(const RefCountedArray& a, int n) { return a.mData && a.mItemSize >= 4 * n && a.mStride >= 4 * n; }

// The small term under the root keeps a zero vector at zero instead of dividing by zero. Very
// short vectors come out below unit length: 0.0001 becomes about 0.71.
void Normalise(float* v)
{
    const float s = 1.0f / std::sqrt(Vector3Dot(v, v) + 1e-8f);
    v[0] *= s;
    v[1] *= s;
    v[2] *= s;
}

// The box holds its minimum in 0 to 2 and its maximum in 3 to 5. A minimum x above the maximum x
// marks it as empty, and the first point then replaces both corners.
void Include(float box[6], const float p[3])
{
    if (box[0] > box[3]) {
        for (int k = 0; k < 3; ++k)
            box[k] = box[3 + k] = p[k];
        return;
    }
    for (int k = 0; k < 3; ++k) {
        box[k] = std::min(box[k], p[k]);
        box[3 + k] = std::max(box[3 + k], p[k]);
    }
}

bool IsUsage(const RefSlot32& s, int32_t usage, int32_t type) { return s.mUsage == usage && s.mType == type; }

} // namespace

// An identity transform returns before any block is copied. In the conditions below MakePrivate
// stands last, so streams that don't qualify are not copied, and a failed copy leaves the stream
// as it was.
void TransformMesh(const Transform& transform, cMeshData& mesh)
{
    const bool rotation = (transform.mFlags & Transform::kFlagRotation) != 0;
    const bool offset = (transform.mFlags & Transform::kFlagPosition) != 0;
    const bool scaled = transform.mScale != 1.0f;
    if (!scaled && !rotation && !offset)
        return;
    for (RefSlot32& s : mesh.mStreams)
        if (s.mUsage == kUsagePosition && (s.mType == kTypeVector3 || s.mType == kTypeVector4) &&
            HoldsFloats(s.mData, 3) && s.mData.MakePrivate())
            Transform::TransformPoints(transform, s.mData.mCount, s.mData.mData, s.mData.mStride);
    // Normals and tangents are directions: an offset doesn't affect them and a uniform scale
    // wouldn't turn them, so they are touched for rotation alone. Packed ones are unpacked first
    // because the rotating loop accepts float vectors only.
    if (rotation) {
        for (RefSlot32& s : mesh.mStreams)
            if ((s.mUsage == kUsageNormal || s.mUsage == kUsageTangent) && s.mType == kTypeUbyte4)
                UnpackStream(s);
        for (RefSlot32& s : mesh.mStreams)
            if ((IsUsage(s, kUsageNormal, kTypeVector3) || IsUsage(s, kUsageTangent, kTypeVector3)) &&
                HoldsFloats(s.mData, 3) && s.mData.MakePrivate())
                Transform::RotateVectors(transform, s.mData.mCount, s.mData.mData, s.mData.mStride);
    }
    // A position delta is the difference of two points, so the offset cancels out, (p + d + o) -
    // (p + o) = d, while rotation and scale still apply.
    if (rotation || scaled) {
        for (RefSlot32& s : mesh.mStreams)
            if (s.mUsage == kUsageNormalDelta && s.mType == kTypeUbyte4)
                UnpackStream(s);
        for (RefSlot32& s : mesh.mStreams)
            if ((IsUsage(s, kUsagePositionDelta, kTypeVector3) || IsUsage(s, kUsageNormalDelta, kTypeVector3)) &&
                HoldsFloats(s.mData, 3) && s.mData.MakePrivate())
                Transform::TransformVectors(transform, s.mData.mCount, s.mData.mData, s.mData.mStride);
    }
}

// Grows the box by the mesh's positions and by the points (-r, 0, 0) and (r, 0, 0), where r is the
// largest distance from the z axis. A vertex at (3, 4, z) gives r = 5, so x spans at least -5 to
// 5. The box is left alone when no usable position stream exists.
void ExtendBoundsByMesh(const cMeshData& mesh, float box[6])
{
    const int32_t at = mesh.FindStream(kUsagePosition, 0, kTypeVector3);
    if (at < 0)
        return;
    const RefCountedArray positions = mesh.mStreams[size_t(at)].mData; // holds the block
    if (!HoldsFloats(positions, 3))
        return;
    float r2 = 0;
    for (uint32_t i = 0; i < positions.mCount; ++i) {
        const float* p = FloatsAt(positions, i);
        Include(box, p);
        r2 = std::max(r2, p[0] * p[0] + p[1] * p[1]);
    }
    const float r = std::sqrt(r2);
    const float plus[3] = {r, 0, 0}, minus[3] = {-r, 0, 0};
    Include(box, plus);
    Include(box, minus);
}

// Writes the tangent to out[0..2] and the unnormalised face normal to out[6..8]; out[3..5] keep
// the caller's values. With edges (2,0,0) and (0,2,0) and UV steps (1,0) and (0,1), det is 1, the
// tangent is (2,0,0) and the normal is (0,0,4).
void TriangleTangentBasis(const float p0[3], const float p1[3], const float p2[3], const float uv0[2],
                          const float uv1[2], const float uv2[2], float out[9])
{
    const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const float du1 = uv1[0] - uv0[0], dv1 = uv1[1] - uv0[1];
    const float du2 = uv2[0] - uv0[0], dv2 = uv2[1] - uv0[1];
    const float det = du1 * dv2 - du2 * dv1;
    // Solves the two edge equations for the direction in which u grows. A determinant at or below
    // the limit, which includes zero-area and mirrored UVs, takes the x axis instead, so the
    // division never sees a value near zero.
    if (det > 1e-6f) {
        for (int k = 0; k < 3; ++k)
            out[k] = (dv2 * e1[k] - dv1 * e2[k]) / det;
    } else {
        out[0] = 1;
        out[1] = 0;
        out[2] = 0;
    }
    out[6] = e1[1] * e2[2] - e1[2] * e2[1];
    out[7] = e1[2] * e2[0] - e1[0] * e2[2];
    out[8] = e1[0] * e2[1] - e1[1] * e2[0];
}

// Sums triangle tangents per normal element, makes each sum perpendicular to its normal and stores
// one tangent per normal, so a tangent can be reached with the normal's own index. Returns false
// when a needed stream is missing or too narrow, or when memory for the result can't be had.
bool GenerateTangents(cMeshData& mesh)
{
    const int32_t streams[3] = {mesh.FindStream(kUsagePosition, -1, kTypeVector3),
                                mesh.FindStream(kUsageNormal, -1, kTypeVector3),
                                mesh.FindStream(kUsageTexCoord, -1, kTypeVector2)};
    if (streams[0] < 0 || streams[1] < 0 || streams[2] < 0)
        return false;
    const RefCountedArray positions = mesh.mStreams[size_t(streams[0])].mData;
    const RefCountedArray normals = mesh.mStreams[size_t(streams[1])].mData;
    const RefCountedArray uvs = mesh.mStreams[size_t(streams[2])].mData;
    if (!HoldsFloats(positions, 3) || !HoldsFloats(normals, 3) || !HoldsFloats(uvs, 2))
        return false;
    const uint32_t count = normals.mCount;
    // Nine floats per normal element, laid out like the output of TriangleTangentBasis.
    std::vector<float> acc(size_t(count) * 9, 0.0f);
    for (size_t partIndex = 0; partIndex < mesh.mParts.size(); ++partIndex) {
        const MeshPart& part = mesh.mParts[partIndex];
        int32_t refs[3];
        // Skips parts that don't use all three streams. On a match, refs holds the place of each
        // stream in the part's own reference list.
        if (!cMeshData::MatchStreamRefs(part.mStreamRefs, 3, streams, refs))
            continue;
        // The index array of each stream, when the part has one with data.
        const RefCountedArray* arrays[3] = {};
        for (int s = 0; s < 3; ++s) {
            const uint16_t slot = part.mStreamRefs[size_t(refs[s])].mSlot;
            if (part.IsMultiIndexed() && slot != MeshStreamRef::kNoSlot && slot < part.mIndexArrays.size() &&
                part.mIndexArrays[slot].mData)
                arrays[s] = &part.mIndexArrays[slot];
        }
        // Turns a vertex number into an element number of stream s, through that stream's index
        // array if it has one, and reports false when either step runs out of range.
        auto element = [&](int s, uint32_t v, uint32_t limit, uint32_t& out) {
            if (arrays[s]) {
                if (v >= arrays[s]->mCount)
                    return false;
                v = ReadMeshIndex(*arrays[s], v);
            }
            out = v;
            return v < limit;
        };
        for (const MeshPrimitiveGroup& group : mesh.mPrimitiveGroups) {
            if (group.mPart != int32_t(partIndex) || group.mPrimitiveType != kMeshTriangleList)
                continue;
            // mEnd is exclusive and a trailing partial triangle is dropped: a range of 0 to 8
            // yields triangles at 0 and 3.
            for (int64_t k = group.mFirst; k + 3 <= group.mEnd; k += 3) {
                uint32_t p[3], n[3], t[3];
                bool ok = true;
                for (int c = 0; c < 3 && ok; ++c) {
                    uint32_t v = uint32_t(k + c);
                    // Up to two lookups happen per corner: the part's index list gives the vertex,
                    // then element() may map it again for each stream.
                    if (part.mIndices.mData) {
                        if (v >= part.mIndices.mCount) {
                            ok = false;
                            break;
                        }
                        v = ReadMeshIndex(part.mIndices, v);
                    }
                    ok = element(0, v, positions.mCount, p[c]) && element(1, v, count, n[c]) &&
                         element(2, v, uvs.mCount, t[c]);
                }
                // One bad index discards the whole triangle, before anything has been added to the
                // sums.
                if (!ok)
                    continue;
                float basis[9] = {};
                TriangleTangentBasis(FloatsAt(positions, p[0]), FloatsAt(positions, p[1]), FloatsAt(positions, p[2]),
                                     FloatsAt(uvs, t[0]), FloatsAt(uvs, t[1]), FloatsAt(uvs, t[2]), basis);
                // Triangles sharing a normal element blend their tangents, while corners with
                // separate normals, as at a hard edge, stay separate.
                for (int c = 0; c < 3; ++c)
                    for (int j = 0; j < 9; ++j)
                        acc[size_t(n[c]) * 9 + size_t(j)] += basis[j];
            }
        }
    }
    // An existing tangent stream is reused only if it has one element per normal; otherwise a new
    // array takes its place.
    const int32_t existing = mesh.FindStream(kUsageTangent, -1, kTypeVector3);
    RefCountedArray tangents;
    if (existing >= 0 && mesh.mStreams[size_t(existing)].mData.mCount == count &&
        HoldsFloats(mesh.mStreams[size_t(existing)].mData, 3)) {
        // Written in place, after a copy when other meshes share the block.
        RefCountedArray& own = mesh.mStreams[size_t(existing)].mData;
        if (!own.MakePrivate())
            return false;
        // Taken after MakePrivate, so that the writes below go to the stream's own block and not
        // to one shared with another mesh.
        tangents = own;
    } else {
        tangents = NewVectorArray(count, 12);
        // Null data counts as a failure only when there are elements to store.
        if (count && !tangents.mData)
            return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        float n[3];
        std::memcpy(n, FloatsAt(normals, i), 12);
        Normalise(n);
        // Removes the part of the sum that lies along the normal. For n = (0,0,1) and a sum of
        // (2,0,3), d is 3, leaving (2,0,0), which normalises to (1,0,0). A zero sum stays zero.
        const float* a = &acc[size_t(i) * 9];
        const float d = n[0] * a[0] + n[1] * a[1] + n[2] * a[2];
        float t[3] = {a[0] - n[0] * d, a[1] - n[1] * d, a[2] - n[2] * d};
        Normalise(t);
        std::memcpy(FloatsAt(tangents, i), t, 12);
    }
    // The stream number doesn't change here, so references held by the parts stay valid.
    if (existing >= 0) {
        mesh.mStreams[size_t(existing)].mData = tangents;
        return true;
    }
    RefSlot32 slot;
    slot.mUsage = kUsageTangent;
    slot.mUsageIndex = 0;
    slot.mType = kTypeVector3;
    slot.mDomain = kDomainMaterial;
    slot.mData = tangents;
    // Appending keeps the existing stream numbers valid. The parts that use the three input
    // streams must then be given a reference to the new one, along with the binormal stream if the
    // mesh has it.
    mesh.mStreams.push_back(slot);
    int32_t added[2] = {int32_t(mesh.mStreams.size() - 1), mesh.FindStream(kUsageBinormal, -1, kTypeVector3)};
    const int32_t addCount = added[1] >= 0 ? 2 : 1;
    for (MeshPart& part : mesh.mParts)
        if (cMeshData::MatchStreamRefs(part.mStreamRefs, 3, streams, nullptr))
            cMeshData::InsertStreamRefs(part.mStreamRefs, addCount, added);
    return true;
}

// Restarts from the source's base values on every call, so deltas don't pile up over repeated
// calls. Without an index stream, the k-th delta stream in a row belongs to weights[k]; with one,
// every delta element names its own weight. weights must hold weightCount floats.
void ApplyMorphDeltas(const cMeshData& source, cMeshData& dest, int32_t baseStream, int32_t indexStream,
                      int32_t deltaStream, int32_t deltaUsage, const float* weights, int32_t weightCount)
{
    if (baseStream < 0 || deltaStream < 0 || size_t(baseStream) >= source.mStreams.size() ||
        size_t(baseStream) >= dest.mStreams.size())
        return;
    RefCountedArray& out = dest.mStreams[size_t(baseStream)].mData;
    const RefCountedArray& base = source.mStreams[size_t(baseStream)].mData;
    // If the destination still shares the source's block, writing would change the source and
    // spoil the base for the next call.
    if (out.GetBlock() && out.GetBlock() == base.GetBlock() && !out.MakePrivate())
        return;
    if (!CopyStreamElements(base, out, 0) || !HoldsFloats(out, 3))
        return;
    // Delta streams of one usage are expected side by side; the first stream of another usage ends
    // the run.
    auto isDelta = [&](int64_t s) {
        return s < int64_t(source.mStreams.size()) && source.mStreams[size_t(s)].mUsage == deltaUsage;
    };
    auto add = [&](const RefCountedArray& delta, uint32_t i, float w) {
        float* d = FloatsAt(out, i);
        const float* v = FloatsAt(delta, i);
        d[0] += w * v[0];
        d[1] += w * v[1];
        d[2] += w * v[2];
    };
    if (indexStream < 0) {
        for (int32_t k = 0; k < weightCount && isDelta(int64_t(deltaStream) + k); ++k) {
            const RefCountedArray& delta = source.mStreams[size_t(deltaStream) + size_t(k)].mData;
            if (weights[k] == 0 || !HoldsFloats(delta, 3))
                continue;
            // Arrays of unequal length are blended over their common part.
            const uint32_t n = std::min(out.mCount, delta.mCount);
            for (uint32_t i = 0; i < n; ++i)
                add(delta, i, weights[k]);
        }
        return;
    }
    // Delta stream m is paired with the index stream m places after the first one.
    for (int64_t m = 0; isDelta(deltaStream + m); ++m) {
        const int64_t indexAt = indexStream + m;
        if (indexAt >= int64_t(source.mStreams.size()))
            break;
        const RefCountedArray& delta = source.mStreams[size_t(deltaStream + m)].mData;
        const RefCountedArray& index = source.mStreams[size_t(indexAt)].mData;
        if (!HoldsFloats(delta, 3) || !index.mData || index.mItemSize < 4)
            continue;
        const uint32_t n = std::min({out.mCount, delta.mCount, index.mCount});
        for (uint32_t j = 0; j < n; ++j) {
            int32_t t;
            std::memcpy(&t, index.At(j), 4);
            // An index outside the weights, negative ones included, adds nothing. With weights
            // {0.2, 0.7}, index 1 and delta (1,0,0), the element moves by (0.7,0,0).
            if (t >= 0 && t < weightCount)
                add(delta, j, weights[t]);
        }
    }
}

void MorphMesh(int32_t weightCount, const float* weights, const cMeshData& source, cMeshData& dest)
{
    const int32_t position = source.FindStream(kUsagePosition, -1, kTypeVector3);
    const int32_t normal = source.FindStream(kUsageNormal, -1, kTypeVector3);
    const int32_t tangent = source.FindStream(kUsageTangent, -1, kTypeVector3);
    const int32_t positionDelta = source.FindStream(kUsagePositionDelta, -1, kTypeVector3);
    const int32_t normalDelta = source.FindStream(kUsageNormalDelta, -1, kTypeVector3);
    const int32_t tangentDelta = source.FindStream(kUsageTangentDelta, -1, kTypeVector3);
    const int32_t index = source.FindStream(kUsageIndex, -1, kTypeInt32);
    // The first call copies the source. Parts lose their references to delta and index streams,
    // but the streams themselves stay, so that source stream numbers remain right for the
    // destination.
    if (dest.mStreams.empty()) {
        dest = source;
        for (MeshPart& part : dest.mParts)
            for (size_t r = part.mStreamRefs.size(); r-- > 0;) {
                const uint16_t s = part.mStreamRefs[r].mStream;
                const int32_t usage = s < dest.mStreams.size() ? dest.mStreams[s].mUsage : 0;
                if (usage == kUsageIndex || usage == kUsagePositionDelta || usage == kUsageNormalDelta ||
                    usage == kUsageTangentDelta || usage == kUsageColorDelta || usage == kUsageTexCoordDelta)
                    part.mStreamRefs.erase(r);
            }
        const int32_t pairs[3][2] = {{position, positionDelta}, {normal, normalDelta}, {tangent, tangentDelta}};
        for (const auto& pair : pairs)
            if (pair[0] >= 0 && pair[1] >= 0)
                dest.mStreams[size_t(pair[0])].mData.MakePrivate();
    }
    ApplyMorphDeltas(source, dest, position, index, positionDelta, kUsagePositionDelta, weights, weightCount);
    ApplyMorphDeltas(source, dest, normal, index, normalDelta, kUsageNormalDelta, weights, weightCount);
    ApplyMorphDeltas(source, dest, tangent, index, tangentDelta, kUsageTangentDelta, weights, weightCount);
    // Adding weighted deltas changes the length of unit vectors, so normals and tangents are
    // brought back to unit length. This runs even without deltas, hence the second check for a
    // block shared with the source.
    for (const int32_t s : {normal, tangent}) {
        if (s < 0 || size_t(s) >= dest.mStreams.size())
            continue;
        RefCountedArray& a = dest.mStreams[size_t(s)].mData;
        if (!HoldsFloats(a, 3) || (a.GetBlock() == source.mStreams[size_t(s)].mData.GetBlock() && !a.MakePrivate()))
            continue;
        for (uint32_t i = 0; i < a.mCount; ++i)
            Normalise(FloatsAt(a, i));
    }
}

namespace {

// A stream number of -1 or one past the end gives a default view, which lets SkinMesh pass
// optional streams without testing them first.
StreamView ViewOf(const cMeshData& mesh, int32_t stream)
{
    StreamView v;
    if (stream < 0 || size_t(stream) >= mesh.mStreams.size())
        return v;
    const RefCountedArray& a = mesh.mStreams[size_t(stream)].mData;
    v.count = a.mCount;
    v.data = a.mData;
    v.elementSize = a.mItemSize;
    v.stride = a.mStride;
    v.owner = a.GetBlock();
    return v;
}

} // namespace

// Needs float positions and blend indices; normals, tangents and weights are optional. The result
// goes to the destination, and the source is only read.
bool SkinMesh(const SkinPaletteView& palette, const cMeshData& source, cMeshData& dest)
{
    const int32_t position = source.FindStream(kUsagePosition, -1, kTypeVector3);
    const int32_t normal = source.FindStream(kUsageNormal);
    const int32_t tangent = source.FindStream(kUsageTangent);
    const int32_t index = source.FindStream(kUsageBlendIndex);
    const int32_t weight = source.FindStream(kUsageBlendWeight);
    if (position < 0 || index < 0)
        return false;
    // The output streams must have their own blocks before the views below are made, since a view
    // stores a raw data pointer that a later private copy would leave behind.
    if (dest.mStreams.empty()) {
        dest = source;
        for (const int32_t s : {position, normal, tangent})
            if (s >= 0 && !dest.mStreams[size_t(s)].mData.MakePrivate())
                return false;
    }
    // Source stream numbers are used on the destination too, so a differing stream count is
    // refused.
    if (dest.mStreams.size() != source.mStreams.size())
        return false;
    // Without a weight stream a vertex follows one bone. For float types the type value itself
    // serves as the number of weights, so the order and values of those constants matter here; the
    // packed type carries four.
    uint32_t influences = 1;
    if (weight >= 0) {
        const int32_t type = source.mStreams[size_t(weight)].mType;
        if (type >= kTypeFloat && type <= kTypeVector4)
            influences = uint32_t(type);
        else if (type == kTypeUbyte4N)
            influences = 4;
    }
    SkinStreams s;
    s.indices = ViewOf(source, index);
    s.weights = ViewOf(source, weight);
    s.positionIn = ViewOf(source, position);
    s.positionOut = ViewOf(dest, position);
    s.normalIn = ViewOf(source, normal);
    s.normalOut = ViewOf(dest, normal);
    s.tangentIn = ViewOf(source, tangent);
    s.tangentOut = ViewOf(dest, tangent);
    SkinMeshOnCpu(influences, source.mStreams[size_t(index)].mType, s, palette);
    return true;
}

// Reads m as three rows of four, with the translation in the fourth column. The rotation is stored
// transposed: r[1] comes from m[4].
void TransformFromMatrix34(const float m[12], Transform& transform)
{
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = m[4 * j + i];
    Matrix3::Orthonormalize(r);
    transform.mRotation = r;
    // Scale is the length of the second column, so a uniform scale is assumed. It is read from m
    // because orthonormalising has already removed it from r: a column of (0, 2, 0) gives 2.
    transform.mScale = std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]);
    transform.mPosition[0] = m[3];
    transform.mPosition[1] = m[7];
    transform.mPosition[2] = m[11];
    transform.mFlags = uint16_t(transform.mFlags | Transform::kFlagRotation | Transform::kFlagPosition);
    // The counter is 16 bits wide and wraps: 65534 becomes 1.
    transform.mChangeCount = uint16_t(transform.mChangeCount + 3);
}

// Transposes into four rows of four, so the translation moves from m[3], m[7], m[11] to
// out[12..14]. The fourth column becomes 0, 0, 0, 1, as an affine matrix needs. Scale is kept,
// unlike in the rotation made by TransformFromMatrix34.
void Matrix34ToMatrix4(const float m[12], Matrix4& out)
{
    for (int i = 0; i < 3; ++i) {
        out[4 * i] = m[i];
        out[4 * i + 1] = m[4 + i];
        out[4 * i + 2] = m[8 + i];
        out[4 * i + 3] = 0;
    }
    out[12] = m[3];
    out[13] = m[7];
    out[14] = m[11];
    out[15] = 1;
}
