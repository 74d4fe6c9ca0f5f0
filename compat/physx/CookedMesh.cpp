/*
 * Converts collision meshes between memory and a little-endian byte record, and makes scaled
 * copies. ReadCookedMesh checks the header and both counts before allocating, then decodes into a
 * local mesh that is moved to the caller only once every value has passed. WriteCookedMesh emits
 * the same layout byte by byte, so neither direction depends on the host's byte order.
 */
#include "compat/physx/CookedMesh.h"

#include "Core/AxlKernel/io/ByteOrder.h"

#include <cmath>
#include <cstring>

namespace compat::physx {
namespace {

void StoreU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

bool Fail(std::string* error, const char* reason)
{
    if (error != nullptr)
        *error = reason;
    return false;
}

} // namespace

bool ReadCookedMesh(const uint8_t* data, size_t size, CookedMesh& mesh, std::string* error)
{
    if (data == nullptr || size < kCookedMeshHeaderSize)
        return Fail(error, "cooked mesh: shorter than its header");
    if (Zo::IO::LoadLittle32(data) != kCookedMeshMagic)
        return Fail(error, "cooked mesh: bad magic");
    if (Zo::IO::LoadLittle32(data + 4) != kCookedMeshVersion)
        return Fail(error, "cooked mesh: unknown version");
    const uint32_t kind = Zo::IO::LoadLittle32(data + 8);
    if (kind != uint32_t(CookedMeshKind::ConvexHull) && kind != uint32_t(CookedMeshKind::TriangleMesh))
        return Fail(error, "cooked mesh: unknown kind");
    const uint64_t vertexCount = Zo::IO::LoadLittle32(data + 12);
    const uint64_t indexCount = Zo::IO::LoadLittle32(data + 16);
    // The counts are widened to 64 bits, so the largest 32-bit values cannot wrap this sum. Three
    // vertices and three indices need 20 + 36 + 12 = 68 bytes; 67 or 69 is refused. Passing here
    // also bounds the reads below.
    if (kCookedMeshHeaderSize + vertexCount * 12 + indexCount * 4 != size)
        return Fail(error, "cooked mesh: counts disagree with the record's size");
    if (vertexCount == 0)
        return Fail(error, "cooked mesh: no vertices");
    if (kind == uint32_t(CookedMeshKind::ConvexHull) && indexCount != 0)
        return Fail(error, "cooked mesh: a convex hull has no indices");
    if (kind == uint32_t(CookedMeshKind::TriangleMesh) && (indexCount == 0 || indexCount % 3 != 0))
        return Fail(error, "cooked mesh: index count is not whole triangles");

    CookedMesh read;
    read.kind = CookedMeshKind(kind);
    read.vertices.resize(size_t(vertexCount) * 3);
    const uint8_t* p = data + kCookedMeshHeaderSize;
    for (float& value : read.vertices)
    {
        // The bits go through an integer and memcpy, because p need not be aligned for a float.
        const uint32_t bits = Zo::IO::LoadLittle32(p);
        std::memcpy(&value, &bits, 4);
        if (!std::isfinite(value))
            return Fail(error, "cooked mesh: non-finite vertex");
        p += 4;
    }
    read.indices.resize(size_t(indexCount));
    for (uint32_t& index : read.indices)
    {
        index = Zo::IO::LoadLittle32(p);
        if (index >= vertexCount)
            return Fail(error, "cooked mesh: index out of range");
        p += 4;
    }
    mesh = std::move(read);
    return true;
}

std::vector<uint8_t> WriteCookedMesh(const CookedMesh& mesh)
{
    std::vector<uint8_t> out;
    out.reserve(kCookedMeshHeaderSize + mesh.vertices.size() * 4 + mesh.indices.size() * 4);
    StoreU32(out, kCookedMeshMagic);
    StoreU32(out, kCookedMeshVersion);
    StoreU32(out, uint32_t(mesh.kind));
    StoreU32(out, uint32_t(mesh.VertexCount()));
    StoreU32(out, uint32_t(mesh.indices.size()));
    // Counting whole vertices keeps the data in step with the count in the header: seven floats
    // give a count of 2, and six are written.
    for (size_t i = 0; i < mesh.VertexCount() * 3; ++i)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &mesh.vertices[i], 4);
        StoreU32(out, bits);
    }
    for (uint32_t index : mesh.indices)
        StoreU32(out, index);
    return out;
}

CookedMesh ScaleCookedMesh(const CookedMesh& mesh, float scale)
{
    // Works on a copy, so a mesh shared by several instances keeps its own size.
    CookedMesh scaled = mesh;
    for (float& value : scaled.vertices)
        value *= scale;
    return scaled;
}

} // namespace compat::physx
