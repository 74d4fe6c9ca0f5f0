/*
 * Merges vertices that fall into the same cell of a scaled integer grid. ClusterVertices builds a
 * key from each rounded position, with bone, region, range and normal codes in its high bits, and
 * a weld map numbers the distinct keys in order of first appearance. Sums and counts per cluster
 * then give the mean positions, and each part's position indices are rewritten from old vertex
 * numbers to cluster numbers. SimplifyByClustering runs this first, because the triangles it then
 * drops only become degenerate once their corners share a cluster.
 */
#include "graphics/mesh/simplify/ClusterSimplify.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/MeshTopology.h"
#include "graphics/mesh/MeshWelding.h"
#include "graphics/mesh/MeshYield.h"
#include "graphics/mesh/RefCountedVector.h"
#include "graphics/mesh/WeldMap.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kUsageRegion = 24; // "user1"
constexpr int32_t kUsageRanges = 25; // "user2"
constexpr uint32_t kYieldEvery = 4096;

struct CellKey
{
    uint32_t x, y, z;
};

struct CellHash
{
    // Different cells may hash alike: (1, 2, 3) and (2, 1, 3) both give 0. CellEqual therefore
    // decides whether two keys are the same cell.
    uint32_t operator()(const CellKey& k) const { return k.x ^ k.y ^ k.z; }
};

struct CellEqual
{
    bool operator()(const CellKey& a, const CellKey& b) const { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

float ReadFloat(const uint8_t* at)
{
    float value;
    // The stream data is raw bytes, so the value is copied out rather than read through a cast
    // pointer, which would need alignment.
    std::memcpy(&value, at, 4);
    return value;
}

int32_t ReadInt(const uint8_t* at)
{
    int32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// Nearest integer, ties to even; values past the 32-bit range saturate and NaN gives 0.
uint32_t Round(float value)
{
    const float r = std::nearbyint(value);
    // Only NaN differs from itself. It has to be caught here because both comparisons below are
    // false for it and the cast would be undefined.
    if (!(r == r))
        return 0;
    // As a float this constant is 2^31, the first value the int32_t cast could not hold.
    if (r >= 2147483647.0f)
        return 0x7FFFFFFFu;
    if (r <= -2147483648.0f)
        return 0x80000000u;
    // Negative cells keep their two's complement bits: -1 becomes 0xFFFFFFFF, so a code XORed into
    // the top byte flips bits there and leaves the low 24 alone.
    return uint32_t(int32_t(r));
}

// The stream's array when it is present and holds count elements of at least size bytes.
const RefCountedArray* PerVertex(const cMeshData& mesh, int32_t stream, uint32_t count, uint16_t size)
{
    if (stream < 0)
        return nullptr;
    const RefCountedArray& data = mesh.mStreams[size_t(stream)].mData;
    return data.mData && data.mCount == count && data.mItemSize >= size ? &data : nullptr;
}

// A new index array of count entries, 2 bytes wide when every value fits, else 4.
RefCountedArray NewIndexArray(uint32_t count, uint32_t highest, uint16_t width)
{
    // A width of 4 is kept even for small values, and 2 grows to 4 once highest passes 65535. Only
    // another width is chosen from highest alone. Width 2 with highest 70000 gives 4.
    if (width != 2 && width != 4)
        width = highest <= 0xFFFFu ? 2 : 4;
    if (width == 2 && highest > 0xFFFFu)
        width = 4;
    RefCountedArray array;
    array.Allocate(count, width);
    return array;
}

} // namespace

void ClusterVertices(cMeshData& mesh, float scale, int32_t mode, std::span<const ClusterRegion> regions)
{
    ToMultiIndexed(mesh);
    const int32_t ps = mesh.FindStream(kUsagePosition, 0, kTypeVector3);
    if (ps < 0 || mesh.mStreams[size_t(ps)].mDomain != kDomainPosition)
        return;
    const RefCountedArray positions = mesh.mStreams[size_t(ps)].mData; // keeps the old block
    const uint32_t count = positions.mData && positions.mItemSize >= 12 ? positions.mCount : 0;
    if (count == 0)
        return;

    // Bones: the first component of a short4 stream, else the first byte of a ubyte4 one.
    const RefCountedArray* bonesShort = PerVertex(mesh, mesh.FindStream(kUsageBlendIndex, 0, kTypeShort4), count, 8);
    const RefCountedArray* bonesByte =
        bonesShort ? nullptr : PerVertex(mesh, mesh.FindStream(kUsageBlendIndex, 0, kTypeUbyte4), count, 4);
    const bool hasBones = bonesShort || bonesByte;
    const RefCountedArray* regionStream = nullptr;
    if (!regions.empty()) {
        const int32_t rs = mesh.FindStream(kUsageRegion, 0, kTypeInt32);
        if (rs >= 0 && mesh.mStreams[size_t(rs)].mData.mData && mesh.mStreams[size_t(rs)].mData.mItemSize >= 4)
            regionStream = &mesh.mStreams[size_t(rs)].mData;
    }
    // Entry 0 does double duty: it is an ordinary region and also the one for vertices whose bone
    // or region number can't be resolved.
    const ClusterRegion fallback = regions.empty() ? kDefaultClusterRegion : regions[0];
    const RefCountedArray* floatNormals = PerVertex(mesh, mesh.FindStream(kUsageNormal, 0, kTypeVector3), count, 12);
    const RefCountedArray* packedNormals = PerVertex(mesh, mesh.FindStream(kUsageNormal, 0, kTypeUbyte4), count, 4);

    // Range boundaries, clamped to the positions; one range over all of them without a list.
    std::vector<uint32_t> bounds;
    const int32_t rangeStream = mesh.FindStream(kUsageRanges, 0, kTypeInt32);
    if (rangeStream >= 0) {
        const RefCountedArray& data = mesh.mStreams[size_t(rangeStream)].mData;
        for (uint32_t b = 0; data.mData && data.mItemSize >= 4 && b < data.mCount; ++b) {
            const int32_t value = ReadInt(data.At(b));
            // Clamping keeps every i of the main loop inside the position array. With 200
            // positions, the list 0, 100, 250 gives the ranges [0, 100) and [100, 200).
            bounds.push_back(value < 0 ? 0u : std::min(uint32_t(value), count));
        }
    } else {
        bounds = {0, count};
    }

    // Starts at 0 so that a vertex outside every range already has a valid cluster number when the
    // indices are remapped.
    std::vector<uint32_t> clusterOf(count, 0);
    // sums holds three floats per cluster and counts one. Both grow together with clusters, so
    // cluster c owns sums[3c] to sums[3c + 2].
    std::vector<float> sums;
    std::vector<float> counts;
    std::vector<uint32_t> firstVertex;
    tWeldMap<CellKey, CellHash, CellEqual> cells{CellHash{}, CellEqual{}};
    uint32_t clusters = 0;

    // Written as j + 1 < size so that an empty boundary list gives no pass instead of wrapping
    // around. A boundary that is not above the one before it gives an empty range.
    for (size_t j = 0; j + 1 < bounds.size(); ++j) {
        for (uint32_t i = bounds[j]; i < bounds[j + 1]; ++i) {
            int32_t bone = 0;
            if (bonesShort) {
                int16_t first;
                std::memcpy(&first, bonesShort->At(i), 2);
                // Division truncates toward zero, so 7 gives bone 2, -2 gives bone 0 and -3 gives
                // bone -1. A negative bone fails the lookup test below and takes the fallback
                // region.
                bone = first / 3;
            } else if (bonesByte) {
                bone = bonesByte->At(i)[0] / 3;
            }
            const ClusterRegion* region = &fallback;
            if (regionStream && hasBones && bone >= 0 && uint32_t(bone) < regionStream->mCount) {
                const int32_t index = ReadInt(regionStream->At(uint32_t(bone)));
                if (index >= 0 && size_t(index) < regions.size())
                    region = &regions[size_t(index)];
            }
            // The product is the number of cells per unit. With s = 10, x = 0.26 and x = 0.34 both
            // round to 3 and can share a cell, while 0.25 is a tie and goes to 2.
            const float s = scale * region->scale;
            const uint8_t* at = positions.At(i);
            const float x = ReadFloat(at), y = ReadFloat(at + 4), z = ReadFloat(at + 8);
            CellKey key;
            // The codes are XORed above bit 23, where they leave a small coordinate readable: cell
            // 3 with bone 2 gives 0x02000003.
            key.x = Round(x * s) ^ (region->separateBones ? uint32_t(bone) << 24 : 0u);
            key.y = Round(y * s) ^ (uint32_t(region->regionCode) << 24);
            // key.z carries two codes side by side: the range number from bit 27 up and the normal
            // octant in bits 24 to 26.
            key.z = Round(z * s) ^ (uint32_t(j) << 27);
            // Moves the mask to the octant's place in the key. With normalMask 4 only the z sign
            // counts, so octants 5 and 4 give the same bits.
            const uint32_t mask = uint32_t(region->normalMask) << 24;
            if (floatNormals) {
                const uint8_t* n = floatNormals->At(i);
                // signbit looks at the sign bit itself, so -0.0 counts as negative, unlike with a
                // test for < 0.
                const uint32_t octant = (std::signbit(ReadFloat(n + 8)) ? 4u : 0u) |
                                        (std::signbit(ReadFloat(n + 4)) ? 2u : 0u) |
                                        (std::signbit(ReadFloat(n)) ? 1u : 0u);
                key.z ^= (octant << 24) & mask;
            }
            if (packedNormals) {
                const uint8_t* n = packedNormals->At(i);
                // Bytes 200, 10 and 130 have top bits 1, 0 and 1, which gives octant 5.
                const uint32_t octant = uint32_t(n[2] >> 7) << 2 | uint32_t(n[1] >> 7) << 1 | uint32_t(n[0] >> 7);
                key.z ^= (octant << 24) & mask;
            }
            // A null result means the key was new and is now stored with the number clusters. The
            // else branch must therefore open exactly that cluster and raise the counter, or later
            // hits would index the wrong sums.
            if (const uint32_t* found = cells.FindOrInsert(key, clusters)) {
                const uint32_t c = *found;
                clusterOf[i] = c;
                sums[3 * size_t(c)] += x;
                sums[3 * size_t(c) + 1] += y;
                sums[3 * size_t(c) + 2] += z;
                counts[c] += 1.0f;
            } else {
                clusterOf[i] = clusters;
                sums.insert(sums.end(), {x, y, z});
                counts.push_back(1.0f);
                // Pushed once per new cluster, so firstVertex[c] is the lowest-placed visit of
                // cluster c and the list stays as long as clusters.
                if (mode != 0)
                    firstVertex.push_back(i);
                ++clusters;
            }
            if (i % kYieldEvery == 0)
                MeshYield();
        }
    }
    MeshYield();
    if (clusters == 0)
        return; // no vertex lay in a range: nothing to point the parts at

    RefCountedVector* means = new RefCountedVector(clusters, 12);
    // No division by zero can occur here, since a cluster is opened with a count of 1.
    for (uint32_t c = 0; c < clusters; ++c) {
        const float mean[3] = {sums[3 * size_t(c)] / counts[c], sums[3 * size_t(c) + 1] / counts[c],
                               sums[3 * size_t(c) + 2] / counts[c]};
        std::memcpy(means->Data() + 12 * size_t(c), mean, 12);
    }
    // From here on the stream is indexed by cluster, while the parts still hold old position
    // numbers until the loop below has remapped them.
    means->AssignTo(mesh.mStreams[size_t(ps)].mData);

    for (size_t p = 0; p < mesh.mParts.size(); ++p) {
        const int32_t ref = mesh.FindStreamRef(int32_t(p), ps);
        if (ref < 0)
            continue;
        MeshPart& part = mesh.mParts[p];
        // Noted before AddStreamToPart, because the loop further down finds the references that
        // shared the old array by comparing with this slot.
        const uint16_t oldSlot = part.mStreamRefs[size_t(ref)].mSlot;
        if (oldSlot >= part.mIndexArrays.size())
            continue;
        const RefCountedArray source = part.mIndexArrays[oldSlot];
        RefCountedArray dst = NewIndexArray(source.mCount, clusters - 1, source.mItemSize);
        RefCountedArray rep;
        if (mode != 0)
            rep = NewIndexArray(source.mCount, count - 1, source.mItemSize);
        // With clusterOf = {0, 0, 1} and firstVertex = {0, 2}, source entries 2, 1 become 1, 0 in
        // dst and 2, 0 in rep.
        for (uint32_t k = 0; k < source.mCount; ++k) {
            const uint32_t v = ReadMeshIndex(source, k);
            // An index past the positions falls back to cluster 0, which exists because clusters
            // is not 0 here.
            const uint32_t c = v < count ? clusterOf[v] : 0;
            WriteMeshIndex(dst, k, c);
            if (mode != 0)
                WriteMeshIndex(rep, k, firstVertex[c]);
        }
        if (!mesh.AddStreamToPart(int32_t(p), ps, dst))
            continue;
        if (mode != 0) {
            part.mIndexArrays.push_back(rep);
            const uint16_t repSlot = uint16_t(part.mIndexArrays.size() - 1);
            for (size_t r = 0; r < part.mStreamRefs.size(); ++r) {
                MeshStreamRef& other = part.mStreamRefs[r];
                if (int32_t(r) == ref || other.mSlot != oldSlot || other.mStream >= mesh.mStreams.size())
                    continue;
                // These streams were not averaged and still have their old elements, so they need
                // old vertex numbers, not cluster numbers. Through rep, all corners of one cluster
                // read the element of the same vertex.
                if (mode == 2 || mesh.mStreams[other.mStream].mDomain == kDomainPosition)
                    other.mSlot = repSlot;
            }
        }
        MeshYield();
    }
}

void SimplifyByClustering(cMeshData& mesh, float scale, uint32_t /*flag*/, std::span<const ClusterRegion> regions)
{
    if (mesh.mParts.empty())
        return;
    // Mode 1 moves only position-domain references to the representative vertex, so other
    // attributes keep their own values per corner for the joining step.
    ClusterVertices(mesh, scale, 1, regions);
    MeshYield();
    DropDegenerateTrianglesJoinAttributes(mesh);
    MeshYield();
    WeldVertices(mesh);
    MeshYield();
    // Compaction comes last, after dropping and welding have settled which vertices are still in
    // use.
    CompactVertices(mesh);
    MeshYield();
}
