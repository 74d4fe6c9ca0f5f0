#pragma once
// A one-triangle mesh for the model build tests: corners (0, 0, 0), (1, 0, 0) and (0, 1, 0)
// facing +z, tangents along +x, texture coordinates (0, -1), (1, -1) and (0, 0); with bones a
// skinned one (blend indices 3, 6, 9 with the whole weight on the first, and a bone-domain
// palette of that many entries).

#include "app/kernel/render/MeshData.h"

#include <cstring>
#include <vector>

inline cMeshData* MakeTriangleMesh(int32_t bones = 0)
{
    cMeshData* mesh = cMeshData::Create();
    auto add = [&](int32_t usage, int32_t type, int32_t domain, uint16_t size, const void* data, uint32_t count) {
        RefCountedArray a;
        a.Allocate(count, size);
        std::memcpy(a.mData, data, size_t(count) * size);
        return mesh->AddOrReplaceStream(usage, 0, type, domain, a);
    };
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, n[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float t[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0}, uv[6] = {0, -1, 1, -1, 0, 0};
    std::vector<int32_t> streams = {add(kUsagePosition, kTypeVector3, kDomainPosition, 12, p, 3),
                                    add(kUsageNormal, kTypeVector3, kDomainPosition, 12, n, 3),
                                    add(kUsageTangent, kTypeVector3, kDomainPosition, 12, t, 3),
                                    add(kUsageTexCoord, kTypeVector2, kDomainPosition, 8, uv, 3)};
    if (bones > 0)
    {
        const uint8_t indices[12] = {3, 0, 0, 0, 6, 0, 0, 0, 9, 0, 0, 0};
        const uint8_t weights[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
        add(kUsageBlendIndex, kTypeUbyte4, kDomainPosition, 4, indices, 3);
        add(kUsageBlendWeight, kTypeUbyte4N, kDomainPosition, 4, weights, 3);
        std::vector<float> palette(size_t(bones) * 12, 0.0f);
        add(kUsageBoneMatrix, kTypeFloat, kDomainBone, 48, palette.data(), uint32_t(bones));
    }
    MeshPart part;
    part.mVertexCount = 3;
    for (int32_t s : streams)
        part.mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
    const uint32_t ix[3] = {0, 1, 2};
    part.mIndices.Allocate(3, 4);
    std::memcpy(part.mIndices.mData, ix, sizeof ix);
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 3, 0});
    return mesh;
}
