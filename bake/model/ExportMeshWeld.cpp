#include "bake/model/ExportMeshWeld.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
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
static_assert(sizeof(sVertexBytes) == 68, "the vertex block has no padding");

sVertexBytes VertexBytes(const cExportMesh& mesh, size_t v, bool influences)
{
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

struct sBytesHash
{
    const std::vector<sVertexBytes>* mVertices;
    uint32_t operator()(uint32_t v) const
    {
        return Zo::StdC::FNV1Hash(&(*mVertices)[v], sizeof(sVertexBytes));
    }
};

struct sBytesEqual
{
    const std::vector<sVertexBytes>* mVertices;
    bool operator()(uint32_t a, uint32_t b) const
    {
        return std::memcmp(&(*mVertices)[a], &(*mVertices)[b], sizeof(sVertexBytes)) == 0;
    }
};

} // namespace

bool WeldExportMesh(const cExportMesh& mesh, const std::vector<uint32_t>& indexBounds, cExportMesh& out,
                    std::vector<uint32_t>& vertexBounds)
{
    const size_t n = mesh.mPositions.size();
    const bool lists = mesh.mNormals.size() == n && mesh.mTangents.size() == n && mesh.mUvs.size() == n;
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

    out.mIndices.assign(mesh.mIndices.size(), 0);
    out.mPositions.clear();
    out.mNormals.clear();
    out.mTangents.clear();
    out.mUvs.clear();
    out.mBoneSlots.clear();
    out.mWeights.clear();
    out.mPartClasses = mesh.mPartClasses;
    out.mValue = mesh.mValue;

    std::vector<uint32_t> bounds = {0};
    // The welded number of each source vertex in the segment at hand.
    std::vector<uint32_t> welded(n, 0);
    std::vector<uint32_t> seenIn(n, UINT32_MAX);
    for (size_t s = 0; s + 1 < indexBounds.size(); ++s)
    {
        tWeldMap<uint32_t, sBytesHash, sBytesEqual> map(sBytesHash{&vertices}, sBytesEqual{&vertices});
        for (uint32_t i = indexBounds[s]; i < indexBounds[s + 1]; ++i)
        {
            const uint32_t v = mesh.mIndices[i];
            if (seenIn[v] != uint32_t(s))
            {
                seenIn[v] = uint32_t(s);
                const uint32_t next = uint32_t(out.mPositions.size());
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
        bounds.push_back(uint32_t(out.mPositions.size()));
    }
    vertexBounds = std::move(bounds);
    return true;
}
