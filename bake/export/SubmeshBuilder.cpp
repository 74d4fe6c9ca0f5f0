/*
 * Collects positions, normals, texture coordinates and triangle indices in flat arrays and hands
 * them to the exporter as one rigid submesh. A part is built from its meshes, with texture
 * coordinates mapped into its rectangle, or from its box when it has no mesh list; a plain list of
 * meshes goes through its triangle groups instead. Both builds share the same arrays, so each
 * clears them first and writes them last.
 */
#include "bake/export/SubmeshBuilder.h"

#include "app/kernel/render/MeshData.h"
#include "bake/export/Cal3DExporter.h"

#include <cmath>
#include <cstring>

namespace BakeExport {

namespace {

void ReadFloats(const RefCountedArray& array, size_t i, float* out, int count)
{
    // Copies bytes, so the element need not be aligned for floats. The index must be below the
    // array's count; the callers test that first.
    std::memcpy(out, array.At(i), sizeof(float) * size_t(count));
}

// The element of a stream that vertex v of the part addresses.
bool StreamElement(const cMeshData& mesh, const MeshPart& part, int32_t stream, uint32_t v, uint32_t& element)
{
    element = v;
    // The part's number comes from pointer arithmetic, so part must be a reference into
    // mesh.mParts and not a copy. Without an index array for the stream the vertex number is the
    // element; with the array {5, 5, 7}, vertex 2 reads element 7.
    const int32_t ref = mesh.FindStreamRef(&part - mesh.mParts.data(), stream);
    if (ref >= 0)
    {
        const uint16_t slot = part.mStreamRefs[size_t(ref)].mSlot;
        if (slot != MeshStreamRef::kNoSlot)
        {
            if (slot >= part.mIndexArrays.size() || v >= part.mIndexArrays[slot].mCount)
                return false;
            element = ReadMeshIndex(part.mIndexArrays[slot], v);
        }
    }
    return element < mesh.mStreams[size_t(stream)].mData.mCount;
}

} // namespace

void cSubmeshBuilder::Clear()
{
    mIndices.clear();
    mPositions.clear();
    mNormals.clear();
    mTexCoords.clear();
}

void cSubmeshBuilder::Write(cCal3DExporter& exporter, int32_t node)
{
    // The strides are those of tightly packed floats: 12 bytes for three, 8 for two. Bone -1
    // leaves the choice of joint to the node.
    exporter.WriteRigidSubmesh(node, -1, mPositions.data(), mNormals.data(), mTexCoords.data(), mIndices.data(),
                               int32_t(mPositions.size() / 3), int32_t(mIndices.size() / 3), 12, 12, 8);
}

void cSubmeshBuilder::BuildFromPart(cCal3DExporter& exporter, const ExportPartGeometry& part, const float rect[4],
                                    int32_t node)
{
    Clear();
    // Only a null list brings the box, whose texture coordinates stay at 0 and skip the rectangle.
    // A list without usable meshes writes an empty submesh.
    if (!part.mMeshes)
    {
        AddPartBox(part);
        Write(exporter, node);
        return;
    }
    for (const cMeshData* mesh : *part.mMeshes)
    {
        if (!mesh)
            continue;
        const int32_t position = mesh->FindStream(kUsagePosition, -1, kTypeVector3);
        const int32_t normal = mesh->FindStream(kUsageNormal, -1, kTypeVector3);
        const int32_t texCoord = mesh->FindStream(kUsageTexCoord, -1, kTypeVector2);
        if (position < 0 || normal < 0)
            continue;
        const RefCountedArray& positions = mesh->mStreams[size_t(position)].mData;
        const RefCountedArray& normals = mesh->mStreams[size_t(normal)].mData;
        // Indices count from the mesh's own first vertex and are shifted by this: after a mesh of
        // 100 vertices, index 3 becomes 103.
        const uint32_t base = uint32_t(mPositions.size() / 3);
        const uint32_t count = positions.mCount;
        for (uint32_t v = 0; v < count; ++v)
        {
            float p[3], n[3] = {0, 0, 0}, uv[2];
            ReadFloats(positions, v, p, 3);
            if (v < normals.mCount)
                ReadFloats(normals, v, n, 3);
            if (texCoord >= 0 && v < mesh->mStreams[size_t(texCoord)].mData.mCount)
                ReadFloats(mesh->mStreams[size_t(texCoord)].mData, v, uv, 2);
            else
                uv[0] = p[0], uv[1] = p[1];
            mPositions.insert(mPositions.end(), p, p + 3);
            mNormals.insert(mNormals.end(), n, n + 3);
            mTexCoords.insert(mTexCoords.end(), uv, uv + 2);
        }
        if (mesh->mParts.empty())
            continue;
        // The first part's list, read at the width it is stored in.
        const MeshPart& first = mesh->mParts[0];
        const bool listed = first.mIndices.mCount != 0;
        const uint32_t indexCount = listed ? first.mIndices.mCount : uint32_t(first.mVertexCount);
        // An incomplete triple at the end is dropped, so 8 indices give 2 triangles.
        for (uint32_t i = 0; i + 2 < indexCount; i += 3)
        {
            uint32_t corner[3];
            bool inside = true;
            for (int k = 0; k < 3; ++k)
            {
                corner[k] = listed ? ReadMeshIndex(first.mIndices, i + uint32_t(k)) : i + uint32_t(k);
                inside = inside && corner[k] < count;
            }
            // One corner outside the vertices drops the whole triangle, as the exporter would
            // otherwise get an index without a vertex.
            if (!inside)
                continue;
            for (uint32_t c : corner)
                mIndices.push_back(c + base);
        }
    }
    // Runs once after all meshes, so no coordinate is mapped twice. A negative v moves up by 1
    // before the mapping: with the rectangle (0.5, 0, 1, 0.5), the pair (0.5, -0.25) becomes (0.5,
    // 0.75) and then (0.75, 0.375).
    for (size_t i = 0; i < mTexCoords.size(); i += 2)
    {
        float& u = mTexCoords[i];
        float& v = mTexCoords[i + 1];
        if (v < 0.0f)
            v += 1.0f;
        u = rect[0] + u * (rect[2] - rect[0]);
        v = rect[1] + v * (rect[3] - rect[1]);
    }
    Write(exporter, node);
}

void cSubmeshBuilder::BuildFromMeshes(cCal3DExporter& exporter, const std::vector<cMeshData*>& meshes)
{
    Clear();
    for (const cMeshData* mesh : meshes)
    {
        if (!mesh)
            continue;
        const int32_t position = mesh->FindStream(kUsagePosition, -1, kTypeVector3);
        const int32_t normal = mesh->FindStream(kUsageNormal, -1, kTypeVector3);
        std::vector<int32_t> texCoords;
        mesh->CollectStreams(texCoords, kUsageTexCoord, kTypeVector2, kDomainAny);
        // Texture coordinates come from the second matching stream, so a mesh with fewer than two
        // is passed over.
        if (position < 0 || normal < 0 || texCoords.size() < 2)
            continue;
        const int32_t texCoord = texCoords[1];
        for (const MeshPrimitiveGroup& group : mesh->mPrimitiveGroups)
        {
            if (group.mPrimitiveType != kMeshTriangleList || group.mPart < 0 ||
                size_t(group.mPart) >= mesh->mParts.size() || group.mEnd <= group.mFirst || group.mFirst < 0)
                continue;
            const MeshPart& part = mesh->mParts[size_t(group.mPart)];
            const bool listed = part.mIndices.mCount != 0;
            const uint32_t available = listed ? part.mIndices.mCount : uint32_t(part.mVertexCount);
            const uint32_t triangles = uint32_t(group.mEnd - group.mFirst) / 3;
            for (uint32_t t = 0; t < triangles; ++t)
            {
                float p[3][3], n[3][3], uv[3][2];
                bool inside = true;
                for (int k = 0; k < 3 && inside; ++k)
                {
                    const uint32_t at = uint32_t(group.mFirst) + 3 * t + uint32_t(k);
                    if (at >= available)
                    {
                        inside = false;
                        break;
                    }
                    const uint32_t v = listed ? ReadMeshIndex(part.mIndices, at) : at;
                    uint32_t ep, en, et;
                    // Each stream may have its own index array, so one vertex can address three
                    // different elements, and all three must exist.
                    inside = StreamElement(*mesh, part, position, v, ep) && StreamElement(*mesh, part, normal, v, en) &&
                             StreamElement(*mesh, part, texCoord, v, et);
                    if (!inside)
                        break;
                    ReadFloats(mesh->mStreams[size_t(position)].mData, ep, p[k], 3);
                    ReadFloats(mesh->mStreams[size_t(normal)].mData, en, n[k], 3);
                    ReadFloats(mesh->mStreams[size_t(texCoord)].mData, et, uv[k], 2);
                }
                if (!inside)
                    continue;
                // Corners are not shared between triangles: each adds three vertices and three
                // consecutive indices. All corners were read beforehand, so a dropped triangle
                // leaves nothing in the arrays.
                const uint32_t first = uint32_t(mPositions.size() / 3);
                for (int k = 0; k < 3; ++k)
                {
                    mPositions.insert(mPositions.end(), p[k], p[k] + 3);
                    mNormals.insert(mNormals.end(), n[k], n[k] + 3);
                    mTexCoords.insert(mTexCoords.end(), uv[k], uv[k] + 2);
                }
                mIndices.insert(mIndices.end(), {first, first + 1, first + 2});
            }
        }
    }
    // Here 0 moves as well as negative values: 0 becomes 1 and -0.25 becomes 0.75.
    for (size_t i = 1; i < mTexCoords.size(); i += 2)
        if (mTexCoords[i] <= 0.0f)
            mTexCoords[i] += 1.0f;
    Write(exporter, 0);
}

void cSubmeshBuilder::AddPartBox(const ExportPartGeometry& part)
{
    const float* lo = part.mBoxMin;
    const float* hi = part.mBoxMax;
    // Corner c: bit 0 picks x, bit 1 y, bit 2 z from the maximum.
    float corners[8][3];
    for (int c = 0; c < 8; ++c)
    {
        // The orientation's rows are the box's axes, applied before the position. Corner 5 (binary
        // 101) takes the maximum x and z and the minimum y: for a box from 0 to 1, unrotated at
        // (10, 0, 0), it lies at (11, 0, 1).
        const float local[3] = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]};
        for (int k = 0; k < 3; ++k)
            corners[c][k] = local[0] * part.mOrientation.m[k] + local[1] * part.mOrientation.m[3 + k] +
                            local[2] * part.mOrientation.m[6 + k] + part.mPosition[k];
    }
    // Each face's corners run so that (c0 - c1) x (c3 - c1) points out of the box.
    static const int kFaces[6][4] = {
        {0, 1, 3, 2}, // -z
        {4, 6, 7, 5}, // +z
        {0, 4, 5, 1}, // -y
        {2, 3, 7, 6}, // +y
        {0, 2, 6, 4}, // -x
        {1, 5, 7, 3}, // +x
    };
    for (int f = 0; f < 6; ++f)
    {
        // Faces do not share vertices, since a corner needs a different normal on each of its
        // three faces; the box has 24 vertices.
        const uint32_t base = uint32_t(mPositions.size() / 3);
        const float* c0 = corners[kFaces[f][0]];
        const float* c1 = corners[kFaces[f][1]];
        const float* c3 = corners[kFaces[f][3]];
        const float a[3] = {c0[0] - c1[0], c0[1] - c1[1], c0[2] - c1[2]};
        const float b[3] = {c3[0] - c1[0], c3[1] - c1[1], c3[2] - c1[2]};
        float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A box without extent along an axis has faces of no area; their normal stays zero instead
        // of being divided by zero.
        if (length > 0.0f)
            for (float& c : n)
                c /= length;
        for (int k = 0; k < 4; ++k)
        {
            const float* c = corners[kFaces[f][k]];
            mPositions.insert(mPositions.end(), c, c + 3);
            mNormals.insert(mNormals.end(), n, n + 3);
            mTexCoords.insert(mTexCoords.end(), {0.0f, 0.0f});
        }
        mIndices.insert(mIndices.end(), {base + 2, base + 1, base, base + 1, base + 2, base + 3});
    }
}

} // namespace BakeExport
