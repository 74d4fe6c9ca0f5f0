/*
 * Works on a private, unpacked and triangulated copy of the source mesh, then adds its data to the
 * end of the skin's arrays. The preparation can fail only before the skin is touched, which is why
 * a refused mesh leaves it unchanged. Stream indices found during preparation drive both the
 * vertex copies and the choice of parts whose triangles become corners.
 */
#include "bake/skin/RigidMeshAppend.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/MeshGeometry.h"
#include "graphics/mesh/MeshPacking.h"
#include "graphics/mesh/MeshTopology.h"
#include "skinner/SkinMesh.h"

#include <cmath>
#include <cstring>

namespace Skinner {

namespace {

// Copying bytes avoids any alignment demand on the element, which must hold at least count floats.
void ReadFloats(const RefCountedArray& array, size_t i, float* out, int count)
{
    std::memcpy(out, array.At(i), sizeof(float) * size_t(count));
}

} // namespace

// A stream of the right usage but another type counts as missing, so packed streams have to be
// unpacked before this search.
RigidMeshStreams FindRigidMeshStreams(const cMeshData& mesh)
{
    RigidMeshStreams s;
    s.mPosition = mesh.FindStream(kUsagePosition, cMeshData::kAnyUsageIndex, kTypeVector3);
    s.mNormal = mesh.FindStream(kUsageNormal, cMeshData::kAnyUsageIndex, kTypeVector3);
    s.mTangent = mesh.FindStream(kUsageTangent, cMeshData::kAnyUsageIndex, kTypeVector3);
    s.mTexCoord = mesh.FindStream(kUsageTexCoord, cMeshData::kAnyUsageIndex, kTypeVector2);
    return s;
}

bool PrepareRigidMesh(const cMeshData& source, cMeshData& mesh, RigidMeshStreams& streams)
{
    // Checked before the copy, since the corners later use one index for all four streams.
    for (const MeshPart& part : source.mParts)
        if (part.IsMultiIndexed())
            return false;
    mesh = source;
    UnpackStandardStreams(mesh);
    ConvertToTriangleLists(mesh, false);
    if (mesh.FindStream(kUsageTangent) < 0)
        GenerateTangents(mesh);
    // Searched last, because generating tangents can add a stream.
    streams = FindRigidMeshStreams(mesh);
    return streams.Complete();
}

void CollectRigidIndices(const cMeshData& mesh, const RigidMeshStreams& streams, std::vector<uint32_t>& out)
{
    const int32_t wanted[4] = {streams.mPosition, streams.mNormal, streams.mTangent, streams.mTexCoord};
    for (const MeshPart& part : mesh.mParts)
    {
        if (!cMeshData::MatchStreamRefs(part.mStreamRefs, 4, wanted, nullptr))
            continue;
        // A part without indices uses its vertices in sequence: 6 vertices give 0 to 5.
        const uint32_t count = part.mIndices.mCount ? part.mIndices.mCount : uint32_t(part.mVertexCount);
        for (uint32_t k = 0; k < count; ++k)
            out.push_back(part.mIndices.mCount ? ReadMeshIndex(part.mIndices, k) : k);
    }
}

bool AppendRigidMeshToSkin(const cMeshData& source, cSkinMesh& skin)
{
    cMeshData mesh;
    RigidMeshStreams streams;
    if (!PrepareRigidMesh(source, mesh, streams))
        return false;
    const RefCountedArray& positions = mesh.mStreams[size_t(streams.mPosition)].mData;
    const RefCountedArray& normals = mesh.mStreams[size_t(streams.mNormal)].mData;
    const RefCountedArray& tangents = mesh.mStreams[size_t(streams.mTangent)].mData;
    const RefCountedArray& uvs = mesh.mStreams[size_t(streams.mTexCoord)].mData;

    // Array sizes before the append, used as offsets. They can differ: with 100 positions, 90
    // normals and 120 texture coordinates, mesh index 5 becomes 105, 95 and 125.
    const uint32_t p0 = uint32_t(skin.mPositions.size());
    const uint32_t n0 = uint32_t(skin.mNormals.size());
    const uint32_t t0 = uint32_t(skin.mUvs.size());
    for (uint32_t i = 0; i < positions.mCount; ++i)
    {
        SkinVector3 p;
        ReadFloats(positions, i, &p.x, 3);
        skin.mPositions.push_back(p);
    }
    for (uint32_t i = 0; i < normals.mCount; ++i)
    {
        float n[3];
        ReadFloats(normals, i, n, 3);
        // The small term keeps the division finite for a zero normal, which stays zero.
        const float inverse = 1.0f / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] + 0.00000001f);
        skin.mNormals.push_back(SkinVector3{n[0] * inverse, n[1] * inverse, n[2] * inverse});
    }
    // One frame per texture coordinate, as the skin keeps them: the tangent and normal x tangent.
    skin.mTangentFrames.resize(t0);
    // The resize above makes frame t0 + i line up with texture coordinate t0 + i.
    for (uint32_t i = 0; i < uvs.mCount; ++i)
    {
        SkinTangentFrame frame{};
        // Texture coordinates beyond the tangents or normals keep an all-zero frame.
        if (i < tangents.mCount && i < normals.mCount)
        {
            float n[3];
            ReadFloats(tangents, i, frame.mTangent, 3);
            ReadFloats(normals, i, n, 3);
            const float* t = frame.mTangent;
            // Normal (0, 0, 1) and tangent (1, 0, 0) give (0, 1, 0).
            frame.mBitangent[0] = n[1] * t[2] - n[2] * t[1];
            frame.mBitangent[1] = n[2] * t[0] - n[0] * t[2];
            frame.mBitangent[2] = n[0] * t[1] - n[1] * t[0];
        }
        skin.mTangentFrames.push_back(frame);
        SkinVector2 uv;
        ReadFloats(uvs, i, &uv.x, 2);
        skin.mUvs.push_back(uv);
    }
    // An mCorner of -1 means that no corner uses the texture coordinate yet.
    skin.mUvOwners.resize(skin.mUvs.size(), SkinUvOwner{0, -1});

    std::vector<uint32_t> indices;
    CollectRigidIndices(mesh, streams, indices);
    for (const uint32_t i : indices)
    {
        // The three corner arrays grow together, so this number is the corner's index in each.
        const int32_t corner = int32_t(skin.mCornerPosition.size());
        skin.mCornerPosition.push_back(p0 + i);
        skin.mCornerNormal.push_back(n0 + i);
        skin.mCornerUv.push_back(int32_t(t0 + i));
        // The first corner to use a texture coordinate becomes its owner; later ones leave it
        // alone.
        if (t0 + i < skin.mUvOwners.size() && skin.mUvOwners[t0 + i].mCorner == -1)
            skin.mUvOwners[t0 + i].mCorner = corner;
    }
    return true;
}

} // namespace Skinner
