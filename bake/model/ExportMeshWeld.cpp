/*
 * Merges vertices that are equal byte for byte, separately within each index segment, so that a
 * segment's vertices end up as one unbroken run. The source vertices are first packed into flat
 * blocks; a map then hashes and compares those blocks through vertex numbers. The output indices
 * keep their order and count, and only the vertices they name change.
 */
#include "bake/model/ExportMeshWeld.h"

#include "bake/model/ExportMesh.h"
#include "graphics/mesh/WeldMap.h"

#include <cstring>

namespace {

// A vertex's values as one block of bytes, the unit of comparison and hashing.
struct sVertexBytes
{
    float mPosition[3];
    float mNormal[3];
    float mTangent[3];
    float mUv[2];
    float mWeights[4];
    uint16_t mSlots[4];
};
// The hash and the comparison read the whole block, so padding bytes could make equal vertices
// differ. Fifteen floats and four 16-bit slots make 68 bytes, or seventeen words.
static_assert(sizeof(sVertexBytes) == 68, "the vertex block has no padding");

sVertexBytes VertexBytes(const cExportMesh& mesh, size_t v, bool influences)
{
    // Cleared first, so without influences the unused fields are equal in every block and do not
    // affect the match.
    sVertexBytes b{};
    std::memcpy(b.mPosition, mesh.mPositions[v].data(), sizeof b.mPosition);
    std::memcpy(b.mNormal, mesh.mNormals[v].data(), sizeof b.mNormal);
    std::memcpy(b.mTangent, mesh.mTangents[v].data(), sizeof b.mTangent);
    std::memcpy(b.mUv, mesh.mUvs[v].data(), sizeof b.mUv);
    if (influences)
    {
        std::memcpy(b.mWeights, mesh.mWeights[v].data(), sizeof b.mWeights);
        std::memcpy(b.mSlots, mesh.mBoneSlots[v].data(), sizeof b.mSlots);
    }
    return b;
}

// The vertex block's seventeen words folded one at a time (a multiply and a rotation each),
// then mixed so that the low bits the buckets take depend on every word.
struct sBytesHash
{
    // Borrowed: the vector must outlive the map and stay unchanged while the map is in use.
    const std::vector<sVertexBytes>* mVertices;
    uint32_t operator()(uint32_t v) const
    {
        uint32_t words[sizeof(sVertexBytes) / 4];
        std::memcpy(words, &(*mVertices)[v], sizeof words);
        uint32_t h = 0x811C9DC5u;
        for (const uint32_t w : words)
        {
            h = (h ^ w) * 0x9E3779B1u;
            h = (h << 15) | (h >> 17);
        }
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        return h;
    }
};

struct sBytesEqual
{
    const std::vector<sVertexBytes>* mVertices;
    bool operator()(uint32_t a, uint32_t b) const
    {
        // Bytes are compared, not float values, so 0.0 and -0.0 stay separate vertices.
        return std::memcmp(&(*mVertices)[a], &(*mVertices)[b], sizeof(sVertexBytes)) == 0;
    }
};

} // namespace

bool WeldExportMesh(const cExportMesh& mesh, const std::vector<uint32_t>& indexBounds, cExportMesh& out,
                    std::vector<uint32_t>& vertexBounds)
{
    const size_t n = mesh.mPositions.size();
    const bool lists = mesh.mNormals.size() == n && mesh.mTangents.size() == n && mesh.mUvs.size() == n;
    // The bounds must run from 0 to the index count without falling, and each index must name a
    // vertex. Otherwise the mesh is copied as it is and vertexBounds is left alone.
    bool covered = lists && indexBounds.size() >= 2 && indexBounds.front() == 0 &&
                   indexBounds.back() == mesh.mIndices.size();
    for (size_t s = 0; covered && s + 1 < indexBounds.size(); ++s)
        covered = indexBounds[s] <= indexBounds[s + 1];
    for (size_t i = 0; covered && i < mesh.mIndices.size(); ++i)
        covered = mesh.mIndices[i] < n;
    if (!covered)
    {
        out = mesh;
        return false;
    }

    const bool influences = mesh.mBoneSlots.size() == n && mesh.mWeights.size() == n;
    std::vector<sVertexBytes> vertices;
    vertices.reserve(n);
    for (size_t v = 0; v < n; ++v)
        vertices.push_back(VertexBytes(mesh, v, influences));

    // The output is overwritten while the source is still being read, so they must be two
    // different meshes.
    out.mIndices.assign(mesh.mIndices.size(), 0);
    out.mPositions.clear();
    out.mNormals.clear();
    out.mTangents.clear();
    out.mUvs.clear();
    out.mBoneSlots.clear();
    out.mWeights.clear();
    out.mPositions.reserve(n);
    out.mNormals.reserve(n);
    out.mTangents.reserve(n);
    out.mUvs.reserve(n);
    out.mPartClasses = mesh.mPartClasses;
    out.mValue = mesh.mValue;

    std::vector<uint32_t> bounds = {0};
    // The welded number of each source vertex in the segment at hand.
    std::vector<uint32_t> welded(n, 0);
    // Holds the last segment that met each vertex, so a repeated index skips the hashing and
    // nothing needs clearing between segments.
    std::vector<uint32_t> seenIn(n, UINT32_MAX);
    for (size_t s = 0; s + 1 < indexBounds.size(); ++s)
    {
        // A new map per segment keeps matches from crossing a bound: a vertex used by two segments
        // is written twice.
        tWeldMap<uint32_t, sBytesHash, sBytesEqual> map(sBytesHash{&vertices}, sBytesEqual{&vertices});
        map.ReserveNodes(indexBounds[s + 1] - indexBounds[s]);
        for (uint32_t i = indexBounds[s]; i < indexBounds[s + 1]; ++i)
        {
            const uint32_t v = mesh.mIndices[i];
            if (seenIn[v] != uint32_t(s))
            {
                seenIn[v] = uint32_t(s);
                const uint32_t next = uint32_t(out.mPositions.size());
                // The map gives the number of an equal vertex, or stores next for this one; next
                // must therefore be the place of the push below. If vertex 3 equals vertex 0,
                // indices 0 1 2 2 1 3 become 0 1 2 2 1 0.
                if (const uint32_t* known = map.FindOrInsert(v, next))
                    welded[v] = *known;
                else
                {
                    welded[v] = next;
                    out.mPositions.push_back(mesh.mPositions[v]);
                    out.mNormals.push_back(mesh.mNormals[v]);
                    out.mTangents.push_back(mesh.mTangents[v]);
                    out.mUvs.push_back(mesh.mUvs[v]);
                    if (influences)
                    {
                        out.mBoneSlots.push_back(mesh.mBoneSlots[v]);
                        out.mWeights.push_back(mesh.mWeights[v]);
                    }
                }
            }
            out.mIndices[i] = welded[v];
        }
        // Segments of three and five welded vertices give the bounds 0, 3, 8; an empty segment
        // repeats the bound before it.
        bounds.push_back(uint32_t(out.mPositions.size()));
    }
    vertexBounds = std::move(bounds);
    return true;
}
