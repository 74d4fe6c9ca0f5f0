#pragma once
// A small rigid part mesh for the tests of the rigid-part appends.

#include "app/kernel/render/MeshData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Skinner {

inline int32_t AddFloats(cMeshData& mesh, int32_t usage, int32_t type, int32_t width, const std::vector<float>& values)
{
    RefCountedArray a;
    EXPECT_TRUE(a.Allocate(int64_t(values.size() / size_t(width)), uint16_t(4 * width)));
    std::memcpy(a.mData, values.data(), 4 * values.size());
    return mesh.AddOrReplaceStream(usage, 0, type, kDomainPosition, a);
}

// One quad in the z = 0 plane as two triangles; normals of length 2 along +z; u along x.
inline cMeshData* QuadMesh(bool withUvs)
{
    cMeshData* mesh = cMeshData::Create();
    std::vector<int32_t> streams;
    streams.push_back(AddFloats(*mesh, kUsagePosition, kTypeVector3, 3, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
    streams.push_back(AddFloats(*mesh, kUsageNormal, kTypeVector3, 3, {0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2}));
    if (withUvs)
        streams.push_back(AddFloats(*mesh, kUsageTexCoord, kTypeVector2, 2, {0, 0, 1, 0, 1, 1, 0, 1}));
    MeshPart part;
    part.mVertexCount = 4;
    for (int32_t s : streams)
        part.mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_TRUE(part.mIndices.Allocate(6, 4));
    std::memcpy(part.mIndices.mData, indices, sizeof indices);
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 6, 0});
    return mesh;
}

} // namespace Skinner
