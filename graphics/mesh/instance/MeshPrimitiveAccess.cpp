/*
 * Finds a primitive by number across a list of meshes and reads the vertex attributes of its
 * corners. FindPrimitive fills the iterator with the mesh, part and first corner, which the corner
 * readers then rely on. The readers for single types differ only in how many bytes they copy and
 * share one lookup that turns a corner into a stream element or null. The skinning reader tries
 * several stream types in turn and converts what it finds to bone numbers and float weights.
 */
#include "graphics/mesh/instance/MeshPrimitiveAccess.h"

#include "app/kernel/render/MeshData.h"

#include <cstring>

namespace OV {

bool FindPrimitive(MeshPrimitiveIterator& iterator, const std::vector<cMeshData*>& meshes, int32_t n)
{
    if (n < 0)
        return false;
    int64_t left = n;
    for (cMeshData* mesh : meshes) {
        if (!mesh)
            continue;
        // Each mesh takes its own primitives off the number and returns a negative value once it
        // holds the one sought. With meshes of 10 and 5 primitives, number 12 leaves 2 after the
        // first and is found in the second.
        left = mesh->PositionPrimitiveIterator(iterator, uint32_t(left));
        if (left < 0)
            return true;
    }
    return false;
}

namespace {

// Element v of the stream the corner names, or null.
const uint8_t* CornerElement(const MeshPrimitiveIterator& it, int32_t type, int32_t corner, int32_t usage,
                             int32_t usageIndex, uint32_t bytes)
{
    const cMeshData* mesh = it.mMesh;
    if (!mesh || corner < 0 || corner >= it.mCornerCount || it.mFirstCorner < 0 || it.mPart < 0 ||
        size_t(it.mPart) >= mesh->mParts.size())
        return nullptr;
    const MeshPart& part = mesh->mParts[size_t(it.mPart)];
    const MeshStreamRef* ref = nullptr;
    for (const MeshStreamRef& r : part.mStreamRefs) {
        // A reference to a stream the mesh does not have is passed over, and the search goes on.
        if (r.mStream >= mesh->mStreams.size())
            continue;
        const RefSlot32& s = mesh->mStreams[r.mStream];
        if (s.mType == type && (usage == 0 || s.mUsage == usage) && (usageIndex == -1 || s.mUsageIndex == usageIndex)) {
            ref = &r;
            break;
        }
    }
    if (!ref)
        return nullptr;
    // The corner's position passes through up to two lookups. With first corner 30 and corner 2 it
    // is 32; the part's index list may turn 32 into 7, and the reference's index array 7 into 4,
    // so element 4 is read.
    uint64_t v = uint64_t(it.mFirstCorner) + uint64_t(corner);
    if (part.mIndices.mData) {
        if (v >= part.mIndices.mCount)
            return nullptr;
        v = ReadMeshIndex(part.mIndices, size_t(v));
    }
    // A reference without a slot or whose array has no data keeps the value from the part's index
    // list.
    if (part.IsMultiIndexed() && ref->mSlot != MeshStreamRef::kNoSlot && ref->mSlot < part.mIndexArrays.size()) {
        const RefCountedArray& slot = part.mIndexArrays[ref->mSlot];
        if (slot.mData) {
            if (v >= slot.mCount)
                return nullptr;
            v = ReadMeshIndex(slot, size_t(v));
        }
    }
    const RefCountedArray& data = mesh->mStreams[ref->mStream].mData;
    // Elements may be larger than the read, in which case their first bytes are taken, but never
    // smaller.
    if (!data.mData || v >= data.mCount || data.mItemSize < bytes)
        return nullptr;
    return data.At(size_t(v));
}

bool CopyCorner(const MeshPrimitiveIterator& it, void* out, uint32_t bytes, int32_t type, int32_t corner,
                int32_t usage, int32_t usageIndex)
{
    const uint8_t* element = CornerElement(it, type, corner, usage, usageIndex, bytes);
    // On failure the output is left untouched, which lets the skinning reader try one type after
    // another on the same buffer.
    if (!element)
        return false;
    std::memcpy(out, element, bytes);
    return true;
}

} // namespace

// The four bytes are copied as stored, without conversion.
bool GetCornerU32(const MeshPrimitiveIterator& it, uint32_t* out, int32_t type, int32_t corner, int32_t usage,
                  int32_t usageIndex)
{
    return CopyCorner(it, out, 4, type, corner, usage, usageIndex);
}

bool GetCornerFloat(const MeshPrimitiveIterator& it, float* out, int32_t type, int32_t corner, int32_t usage,
                    int32_t usageIndex)
{
    return CopyCorner(it, out, 4, type, corner, usage, usageIndex);
}

bool GetCornerVector2(const MeshPrimitiveIterator& it, float* out, int32_t type, int32_t corner, int32_t usage,
                      int32_t usageIndex)
{
    return CopyCorner(it, out, 8, type, corner, usage, usageIndex);
}

bool GetCornerVector3(const MeshPrimitiveIterator& it, float* out, int32_t type, int32_t corner, int32_t usage,
                      int32_t usageIndex)
{
    return CopyCorner(it, out, 12, type, corner, usage, usageIndex);
}

bool GetCornerVector4(const MeshPrimitiveIterator& it, float* out, int32_t type, int32_t corner, int32_t usage,
                      int32_t usageIndex)
{
    return CopyCorner(it, out, 16, type, corner, usage, usageIndex);
}

bool GetCornerSkinning(const MeshPrimitiveIterator& it, int32_t corner, int32_t bones[4], float weights[4])
{
    // Cleared first so that components a shorter stream lacks read as zero.
    for (int k = 0; k < 4; ++k) {
        bones[k] = 0;
        weights[k] = 0.0f;
    }
    uint8_t packed[4];
    // Bytes map 0 to 255 onto 0 to 1: 51 becomes 0.2.
    if (CopyCorner(it, packed, 4, kTypeUbyte4N, corner, kUsageBlendWeight, -1)) {
        for (int k = 0; k < 4; ++k)
            weights[k] = float(packed[k]) * (1.0f / 255.0f);
    } else {
        bool read = false;
        // The type number doubles as the number of floats: type 2 copies 8 bytes and leaves the
        // last two weights at 0.
        for (int32_t n = 1; n <= 4 && !read; ++n)
            read = CopyCorner(it, weights, uint32_t(4 * n), n /* float, vector2, vector3, vector4 */, corner,
                              kUsageBlendWeight, -1);
        if (!read)
            weights[0] = 1.0f;
    }
    uint16_t shorts[4] = {};
    uint8_t bytes[4] = {};
    // Two shorts fill only the first half, so the last two bones stay 0.
    if (CopyCorner(it, shorts, 4, kTypeShort2, corner, kUsageBlendIndex, -1) ||
        CopyCorner(it, shorts, 8, kTypeShort4, corner, kUsageBlendIndex, -1)) {
        // Integer division: a stored 12 is bone 4.
        for (int k = 0; k < 4; ++k)
            bones[k] = int32_t(shorts[k]) / 3;
    } else if (CopyCorner(it, bytes, 4, kTypeUbyte4, corner, kUsageBlendIndex, -1)) {
        for (int k = 0; k < 4; ++k)
            bones[k] = int32_t(bytes[k]) / 3;
    } else
        return false;
    return true;
}

} // namespace OV
