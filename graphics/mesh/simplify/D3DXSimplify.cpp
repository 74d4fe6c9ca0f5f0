/*
 * Reduces the face count of a single-part mesh with the D3DX simplifier. SimplifyWithD3DX works on
 * a copy: MeshToD3DXMesh flattens it into one interleaved vertex buffer, D3DX cleans and
 * simplifies that, and MeshFromD3DXMesh splits the result back into streams. The copy list ties
 * the two conversions together by recording which stream reference sits at which byte offset, and
 * the attribute number of a face carries its primitive group across. The caller's mesh is replaced
 * only after every step has succeeded.
 */
#include "graphics/mesh/simplify/D3DXSimplify.h"

#include "app/kernel/render/MeshData.h"
#include "compat/d3dx9/d3dx9.h"
#include "compat/d3dx9/d3dx9mesh.h"
#include "graphics/mesh/MeshTopology.h"
#include "graphics/mesh/MeshWelding.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstring>

namespace {

// The 32-bit option is what the uint32_t access to the index buffer relies on, both when filling
// it and when copying it back.
constexpr uint32_t kMeshOptions = D3DXMESH_32BIT | D3DXMESH_SYSTEMMEM; // 0x111
// Distance in mesh units below which GenerateAdjacency treats vertices as the same point, so that
// faces split by differing attributes still count as neighbours.
constexpr float kAdjacencyEpsilon = 0.01f;

// Releases a D3DX mesh at the end of a scope unless it was let go.
struct MeshRef
{
    ID3DXMesh* mMesh = nullptr;
    MeshRef() = default;
    // Copying is forbidden because two holders of one pointer would release it twice.
    MeshRef(const MeshRef&) = delete;
    MeshRef& operator=(const MeshRef&) = delete;
    ~MeshRef() { Reset(); }
    void Reset()
    {
        if (mMesh)
            mMesh->Release();
        // Cleared so that the destructor does nothing after an explicit Reset.
        mMesh = nullptr;
    }
};

// The Direct3D declaration usage of a mesh usage, -1 for a usage that is not carried.
int32_t MeshUsageToD3DUsage(int32_t usage)
{
    switch (usage) {
    case kUsagePosition: return D3DDECLUSAGE_POSITION;
    case kUsageNormal: return D3DDECLUSAGE_NORMAL;
    case kUsageTangent: return D3DDECLUSAGE_TANGENT;
    case kUsageBinormal: return D3DDECLUSAGE_BINORMAL;
    case kUsageColor: return D3DDECLUSAGE_COLOR;
    case kUsageTexCoord: return D3DDECLUSAGE_TEXCOORD;
    case kUsageBlendIndex: return D3DDECLUSAGE_BLENDINDICES;
    case kUsageBlendWeight: return D3DDECLUSAGE_BLENDWEIGHT;
    default: return -1;
    }
}

} // namespace

// On failure *out stays null, though copyList may already hold entries. On success the caller owns
// the returned mesh and must release it.
bool MeshToD3DXMesh(cMeshData& mesh, ID3DXMesh** out, D3DXCopyList& copyList)
{
    *out = nullptr;
    copyList.clear();
    if (mesh.mParts.size() != 1)
        return false;
    // The index list is read as a triangle list: strips, fans and quads are converted, and a
    // part that still holds points, lines or polygons is refused.
    ConvertToTriangleLists(mesh, true);
    for (const MeshPrimitiveGroup& group : mesh.mPrimitiveGroups)
        if (group.mPrimitiveType != kMeshTriangleList)
            return false;
    // Checked after the conversion and before any index is followed, since the copy loops below
    // use stream, slot and element numbers without testing them.
    if (!mesh.IsWellFormed())
        return false;
    const MeshPart& part = mesh.mParts[0];

    std::vector<D3DVERTEXELEMENT9> layout;
    uint32_t vertexSize = 0;
    for (size_t r = 0; r < part.mStreamRefs.size(); ++r) {
        const RefSlot32& stream = mesh.mStreams[part.mStreamRefs[r].mStream];
        const int32_t usage = MeshUsageToD3DUsage(stream.mUsage);
        const int32_t type = OV::MeshTypeToDeclType(stream.mType);
        // A stream that Direct3D can't describe, or whose elements are not exactly the declared
        // size, is left out. It gets no copy list entry either, so the part no longer refers to it
        // after the way back.
        if (usage < 0 || type < 0 || stream.mData.mItemSize != tz::graphics::DeclarationTypeSize(uint32_t(type)))
            continue;
        layout.push_back({0, uint16_t(vertexSize), uint8_t(type), D3DDECLMETHOD_DEFAULT, uint8_t(usage),
                          uint8_t(stream.mUsageIndex & 0xFF)});
        // The entry stores the position in mStreamRefs, not the stream number. A 12-byte position
        // followed by an 8-byte texture coordinate gets offsets 0 and 12 and a vertex size of 20.
        copyList.push_back({int32_t(r), vertexSize});
        vertexSize += stream.mData.mItemSize;
    }
    // Direct3D finds the end of the declaration by this terminating element.
    layout.push_back({0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0});

    const uint32_t listCount = part.mIndices.mData ? part.mIndices.mCount : 0;
    // Whole triangles only: a list of 11 indices gives 3 faces and its last two entries are not
    // copied.
    const uint32_t faces = listCount / 3;
    // Holds the mesh through the steps below, so that each early return also releases it.
    MeshRef d3dx;
    if (Failed(D3DXCreateMesh(faces, uint32_t(part.mVertexCount), kMeshOptions, layout.data(),
                              tz::graphics::D3DDevice(), &d3dx.mMesh)))
        return false;

    void* data = nullptr;
    if (Failed(d3dx.mMesh->LockIndexBuffer(D3DLOCK_DISCARD, &data)))
        return false;
    uint32_t* indices = static_cast<uint32_t*>(data);
    for (uint32_t k = 0; k < faces * 3; ++k)
        indices[k] = ReadMeshIndex(part.mIndices, k);
    d3dx.mMesh->UnlockIndexBuffer();

    if (Failed(d3dx.mMesh->LockVertexBuffer(D3DLOCK_DISCARD, &data)))
        return false;
    uint8_t* vertices = static_cast<uint8_t*>(data);
    for (const D3DXCopyEntry& entry : copyList) {
        const MeshStreamRef& ref = part.mStreamRefs[size_t(entry.mRef)];
        const RefCountedArray& source = mesh.mStreams[ref.mStream].mData;
        // Without a slot the stream has one element per vertex in order, so the vertex number
        // itself is the element number.
        const RefCountedArray* numbers = ref.mSlot != MeshStreamRef::kNoSlot ? &part.mIndexArrays[ref.mSlot] : nullptr;
        for (uint32_t j = 0; j < uint32_t(part.mVertexCount); ++j) {
            const uint32_t element = numbers ? ReadMeshIndex(*numbers, j) : j;
            std::memcpy(vertices + size_t(j) * vertexSize + entry.mOffset, source.At(element), source.mItemSize);
        }
    }
    d3dx.mMesh->UnlockVertexBuffer();

    uint32_t* attributes = nullptr;
    if (Failed(d3dx.mMesh->LockAttributeBuffer(D3DLOCK_DISCARD, &attributes)))
        return false;
    // Faces that no group covers keep attribute 0.
    std::memset(attributes, 0, size_t(faces) * 4);
    for (size_t g = 0; g < mesh.mPrimitiveGroups.size(); ++g) {
        const MeshPrimitiveGroup& group = mesh.mPrimitiveGroups[g];
        if (group.mPart != 0 || group.mPrimitiveType != kMeshTriangleList || group.mEnd <= group.mFirst)
            continue;
        // Group bounds count indices and attributes count faces: a group from 6 to 12 marks faces
        // 2 and 3. The end is capped at faces so that writing stays inside the buffer.
        const uint32_t first = uint32_t(group.mFirst) / 3;
        const uint32_t end = std::min(faces, first + uint32_t(group.mEnd - group.mFirst) / 3);
        for (uint32_t f = first; f < end; ++f)
            attributes[f] = uint32_t(g);
    }
    d3dx.mMesh->UnlockAttributeBuffer();
    *out = d3dx.mMesh;
    // Ownership has passed to the caller, so the holder must forget the pointer or its destructor
    // would release the mesh.
    d3dx.mMesh = nullptr;
    return true;
}

// The mesh must still have the stream references, item sizes and primitive groups it had when
// copyList was made. Every failure returns before the mesh is touched, with the locked buffers
// unlocked again.
bool MeshFromD3DXMesh(cMeshData& mesh, ID3DXMesh* d3dxMesh, const D3DXCopyList& copyList)
{
    if (mesh.mParts.empty())
        return false;
    void* indexData = nullptr;
    void* vertexData = nullptr;
    if (Failed(d3dxMesh->LockIndexBuffer(D3DLOCK_READONLY, &indexData)))
        return false;
    if (Failed(d3dxMesh->LockVertexBuffer(D3DLOCK_READONLY, &vertexData))) {
        d3dxMesh->UnlockIndexBuffer();
        return false;
    }
    uint32_t ranges = 0;
    std::vector<D3DXATTRIBUTERANGE> table;
    // The first call, without a table, only asks for the number of ranges; the second fills the
    // table sized from it.
    if (Failed(d3dxMesh->GetAttributeTable(nullptr, &ranges)) ||
        (table.resize(ranges), Failed(d3dxMesh->GetAttributeTable(table.data(), &ranges)))) {
        d3dxMesh->UnlockVertexBuffer();
        d3dxMesh->UnlockIndexBuffer();
        return false;
    }
    table.resize(ranges);

    const uint32_t faces = d3dxMesh->GetNumFaces();
    const uint32_t vertexCount = d3dxMesh->GetNumVertices();
    const uint32_t vertexSize = d3dxMesh->GetNumBytesPerVertex();
    MeshPart& part = mesh.mParts[0];
    // Vertices come back as complete records, so the per-stream index arrays no longer apply and
    // every new reference uses kNoSlot.
    part.mIndexArrays.clear();
    part.mIndices.Allocate(int64_t(faces) * 3, 4);
    if (faces)
        std::memcpy(part.mIndices.mData, indexData, size_t(faces) * 12);
    d3dxMesh->UnlockIndexBuffer();

    const uint8_t* vertices = static_cast<const uint8_t*>(vertexData);
    MeshStreamRefs refs;
    for (const D3DXCopyEntry& entry : copyList) {
        // entry.mRef counts in the old reference list, which is why the new one is gathered in
        // refs and assigned only after the loop.
        const uint16_t s = part.mStreamRefs[size_t(entry.mRef)].mStream;
        RefCountedArray& data = mesh.mStreams[s].mData;
        const uint16_t size = data.mItemSize;
        data.Allocate(vertexCount, size);
        for (uint32_t j = 0; j < vertexCount; ++j)
            std::memcpy(data.At(j), vertices + size_t(j) * vertexSize + entry.mOffset, size);
        refs.push_back({s, MeshStreamRef::kNoSlot});
    }
    part.mStreamRefs = refs;
    part.mVertexCount = int32_t(vertexCount);
    d3dxMesh->UnlockVertexBuffer();

    std::vector<MeshPrimitiveGroup> groups;
    for (const D3DXATTRIBUTERANGE& range : table) {
        // An attribute with no matching group has no subset to restore, so its range gets no
        // group.
        if (range.AttribId >= mesh.mPrimitiveGroups.size())
            continue;
        // Back from faces to index positions: FaceStart 4 with FaceCount 10 gives the group 12 to
        // 42.
        const int32_t first = int32_t(range.FaceStart * 3);
        groups.push_back({kMeshTriangleList, 0, first, first + int32_t(range.FaceCount * 3),
                          mesh.mPrimitiveGroups[range.AttribId].mSubset});
    }
    // Replaced only now because the loop reads mSubset from the old groups.
    mesh.mPrimitiveGroups = std::move(groups);
    return true;
}

// r is the share of faces to remove, not to keep: 0.25 on 1000 faces sets a target of 750.
bool SimplifyWithD3DX(cMeshData& mesh, float r)
{
    if (mesh.mParts.size() != 1)
        return false;
    // The work happens on a copy that shares the arrays: the mesh changes only at the end.
    cMeshData work(mesh);
    D3DXCopyList copyList;
    MeshRef first;
    if (!MeshToD3DXMesh(work, &first.mMesh, copyList))
        return false;
    const uint32_t faces = first.mMesh->GetNumFaces();
    // D3DX adjacency has three entries per face, one for each edge.
    std::vector<uint32_t> adjacency(size_t(faces) * 3);
    if (Failed(first.mMesh->GenerateAdjacency(kAdjacencyEpsilon, adjacency.data())))
        return false;
    MeshRef cleaned;
    // Cleaning yields a new mesh with its own adjacency, and D3DXSimplifyMesh has to be given that
    // one rather than the adjacency of the first mesh.
    std::vector<uint32_t> cleanedAdjacency(size_t(faces) * 3);
    if (Failed(D3DXCleanMesh(D3DXCLEAN_SIMPLIFICATION, first.mMesh, adjacency.data(), &cleaned.mMesh,
                             cleanedAdjacency.data(), nullptr)))
        return false;
    first.Reset();
    // Truncated toward zero; a share outside 0..1 asks for no face or for all of them.
    const double wanted = double(cleaned.mMesh->GetNumFaces()) * (1.0 - double(r));
    // If r is NaN the comparison is false and the target is 0, so the cast never sees a NaN.
    const uint32_t target = wanted > 0 ? uint32_t(std::min(wanted, double(cleaned.mMesh->GetNumFaces()))) : 0;
    MeshRef simplified;
    // The target counts faces because of D3DXMESHSIMP_FACE. The simplifier may stop above it when
    // no further edge can be collapsed.
    if (Failed(D3DXSimplifyMesh(cleaned.mMesh, cleanedAdjacency.data(), nullptr, nullptr, target, D3DXMESHSIMP_FACE,
                                &simplified.mMesh)))
        return false;
    cleaned.Reset();
    if (!MeshFromD3DXMesh(work, simplified.mMesh, copyList))
        return false;
    simplified.Reset();
    // The first write to the caller's mesh; every earlier return leaves it as it was.
    mesh = work;
    // Each stream now has one element per vertex, repeats included. Equal elements are joined
    // first, then equal vertices, and compaction follows once both are done.
    WeldStreams(mesh);
    WeldVertices(mesh);
    CompactVertices(mesh);
    return true;
}
