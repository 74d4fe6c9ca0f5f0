/*
 * Implements ID3DXMesh in system memory, with creation, adjacency, cleaning and simplification
 * built on it. D3DXCreateMesh makes a zero-filled mesh that callers fill through the lock calls;
 * GenerateAdjacency then yields the face links that D3DXCleanMesh uses to split vertices. Cleaning
 * and simplifying leave their input as it was and return a new mesh of the same layout and device.
 * The calls that can be scripted to fail pass through Fails, which logs them in a state shared by
 * all meshes under one lock.
 */
#include "compat/d3dx9/d3dx9mesh.h"

#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/D3DX9Control.h"
#include "compat/d3dx9/D3DX9MeshControl.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace compat::d3dx9 {
namespace {

// Marks an edge without a neighbour in adjacency arrays, and also serves as "not found yet" in
// searches for a lowest index.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Meshes may be made and used on several threads at once: the controls are locked.
struct MeshState
{
    std::mutex lock;
    std::vector<MeshCall> calls;
    bool failArmed = false;
    MeshCall failCall = MeshCall::CreateMesh;
    uint32_t failSkip = 0;
    // Atomic because mesh constructors and destructors change it without taking the lock.
    std::atomic<uint32_t> liveMeshes{0};
};

MeshState& M()
{
    // Built on first use, and the language makes that first use thread-safe.
    static MeshState state;
    return state;
}

// Logs the call; true when it is the one scripted to fail.
bool Fails(MeshCall call)
{
    MeshState& m = M();
    std::lock_guard<std::mutex> hold(m.lock);
    // Logged before the failure test, so a call scripted to fail appears in the log too.
    m.calls.push_back(call);
    if (!m.failArmed || m.failCall != call)
        return false;
    // Only calls of the armed kind use up the skip count: with a skip of 2, two of them pass and
    // the third fails. Failing disarms the script, so the fourth passes again.
    if (m.failSkip > 0) {
        --m.failSkip;
        return false;
    }
    m.failArmed = false;
    return true;
}

// Bytes of a declaration type, 0 for UNUSED and past it.
uint32_t TypeSize(uint8_t type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4: return 8;
    // The types below UNUSED that are not listed above take 4 bytes each.
    default: return type < D3DDECLTYPE_UNUSED ? 4 : 0;
    }
}

class cMesh final : public ID3DXMesh
{
public:
    // Sizes are fixed here: vertices times vertexSize bytes, three indices and one attribute per
    // face, all zero. The declaration must include its end marker, and vertexSize must cover all
    // its elements. The mesh keeps a reference on the device until its destructor runs, so device
    // may not be null.
    cMesh(uint32_t faces, uint32_t vertices, uint32_t options, std::vector<D3DVERTEXELEMENT9> declaration,
          uint32_t vertexSize, IDirect3DDevice9* device)
        : mOptions(options), mDeclaration(std::move(declaration)), mVertexSize(vertexSize), mDevice(device),
          mVertices(size_t(vertices) * vertexSize), mIndices(size_t(faces) * 3), mAttributes(faces)
    {
        mDevice->AddRef();
        ++M().liveMeshes;
    }

    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        const uint32_t r = --mRefs;
        if (r == 0)
            delete this;
        return r;
    }
    // The attribute array has one entry per face, so its length is the face count.
    uint32_t GetNumFaces() override { return uint32_t(mAttributes.size()); }
    uint32_t GetNumVertices() override { return mVertexSize ? uint32_t(mVertices.size() / mVertexSize) : 0; }
    uint32_t GetNumBytesPerVertex() override { return mVertexSize; }
    uint32_t GetOptions() override { return mOptions; }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* declaration) override
    {
        if (!declaration)
            return D3DERR_INVALIDCALL;
        // Copies the end marker as well; the caller's array needs room for the whole declaration.
        std::copy(mDeclaration.begin(), mDeclaration.end(), declaration);
        return D3D_OK;
    }
    HRESULT LockVertexBuffer(uint32_t /*flags*/, void** data) override
    {
        return Lock(MeshCall::LockVertexBuffer, mVertices.data(), data);
    }
    // Locks hand out the mesh's own storage, so writes take effect at once and unlocking has
    // nothing to copy back.
    HRESULT UnlockVertexBuffer() override { return D3D_OK; }
    HRESULT LockIndexBuffer(uint32_t /*flags*/, void** data) override
    {
        return Lock(MeshCall::LockIndexBuffer, mIndices.data(), data);
    }
    HRESULT UnlockIndexBuffer() override { return D3D_OK; }
    HRESULT LockAttributeBuffer(uint32_t /*flags*/, uint32_t** data) override
    {
        // Lock works on void pointers, so the result goes through a local one. It stays null when
        // the lock fails, and the caller then receives null.
        void* at = nullptr;
        const HRESULT hr = Lock(MeshCall::LockAttributeBuffer, mAttributes.data(), &at);
        if (data)
            *data = static_cast<uint32_t*>(at);
        return hr;
    }
    HRESULT UnlockAttributeBuffer() override { return D3D_OK; }
    // Pass a null table to learn the range count, then call again with that many entries. Only
    // D3DXSimplifyMesh fills the table, so a created or cleaned mesh reports 0 ranges. A null size
    // is refused before Fails and is not logged.
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, uint32_t* size) override
    {
        if (!size || Fails(MeshCall::GetAttributeTable))
            return size ? E_FAIL : D3DERR_INVALIDCALL;
        if (!table) {
            *size = uint32_t(mTable.size());
            return D3D_OK;
        }
        *size = std::min(*size, uint32_t(mTable.size()));
        std::copy_n(mTable.begin(), *size, table);
        return D3D_OK;
    }
    HRESULT GenerateAdjacency(float epsilon, uint32_t* adjacency) override;

    // Direct access for the layer's own operations.
    const std::vector<D3DVERTEXELEMENT9>& Declaration() const { return mDeclaration; }
    IDirect3DDevice9* Device() const { return mDevice; }
    // These references bypass the lock log. Resizing through them would break the match between
    // faces, indices and attributes that the counts rely on.
    std::vector<uint8_t>& Vertices() { return mVertices; }
    std::vector<uint32_t>& Indices() { return mIndices; }
    std::vector<uint32_t>& Attributes() { return mAttributes; }
    std::vector<D3DXATTRIBUTERANGE>& Table() { return mTable; }
    const float* Position(uint32_t v, uint32_t offset) const
    {
        return reinterpret_cast<const float*>(mVertices.data() + size_t(v) * mVertexSize + offset);
    }
    // The point each vertex stands for: the first vertex within epsilon on every axis.
    std::vector<uint32_t> PointReps(float epsilon) const;
    // The offset of the float3 POSITION element, or -1.
    int32_t PositionOffset() const
    {
        for (const D3DVERTEXELEMENT9& e : mDeclaration)
            if (e.Stream == 0 && e.Usage == D3DDECLUSAGE_POSITION && e.UsageIndex == 0 &&
                e.Type == D3DDECLTYPE_FLOAT3)
                return e.Offset;
        return -1;
    }
    // Operations check this before they use an index to address vertex data, because callers can
    // write any value through the index lock. The const_cast is needed only because the
    // interface's getter is not const.
    bool IndicesInRange() const
    {
        const uint32_t vertices = const_cast<cMesh*>(this)->GetNumVertices();
        return std::all_of(mIndices.begin(), mIndices.end(), [&](uint32_t i) { return i < vertices; });
    }

private:
    ~cMesh() override
    {
        mDevice->Release();
        --M().liveMeshes;
    }

    // A null data pointer is refused before Fails, so it is neither logged nor counted against a
    // scripted failure. On a scripted failure the caller's pointer is left null.
    HRESULT Lock(MeshCall call, void* buffer, void** data)
    {
        if (!data)
            return D3DERR_INVALIDCALL;
        *data = nullptr;
        if (Fails(call))
            return E_FAIL;
        *data = buffer;
        return D3D_OK;
    }

    uint32_t mRefs = 1;
    uint32_t mOptions;
    std::vector<D3DVERTEXELEMENT9> mDeclaration; // with the end marker
    uint32_t mVertexSize;
    IDirect3DDevice9* mDevice;
    std::vector<uint8_t> mVertices;
    std::vector<uint32_t> mIndices;
    std::vector<uint32_t> mAttributes;
    std::vector<D3DXATTRIBUTERANGE> mTable;
};

struct CellKey
{
    int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
};

// Neighbouring cells should land in different buckets. A collision costs time but cannot merge
// cells, since the map still compares all three coordinates.
struct CellHash
{
    size_t operator()(const CellKey& k) const
    {
        uint64_t h = uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= uint64_t(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return size_t(h);
    }
};

int64_t Cell(float value, float epsilon)
{
    const double cell = std::floor(double(value) / double(epsilon));
    // True only for NaN, which has no integer value to convert to.
    if (!(cell == cell))
        return 0;
    // The bounds lie inside the int64_t range, so the conversion is defined and PointReps can
    // still add or subtract 1.
    return int64_t(std::clamp(cell, -4.0e18, 4.0e18));
}

// Walks the vertices in index order and looks for an earlier representative nearby. Only
// representatives enter the grid, so closeness does not chain: with epsilon 1 and x at 0, 0.9 and
// 1.8, vertex 1 maps to 0, but vertex 2 keeps itself, as it is too far from vertex 0. Without a
// position element every vertex stands for itself.
std::vector<uint32_t> cMesh::PointReps(float epsilon) const
{
    const uint32_t count = const_cast<cMesh*>(this)->GetNumVertices();
    std::vector<uint32_t> reps(count);
    std::iota(reps.begin(), reps.end(), 0u);
    const int32_t offset = PositionOffset();
    if (offset < 0)
        return reps;
    const float cellSize = epsilon > 0 ? epsilon : 0;
    // Points that stand for others, by grid cell (one cell per exact position when epsilon is 0).
    std::unordered_map<CellKey, std::vector<uint32_t>, CellHash> cells;
    cells.reserve(count);
    auto cellOf = [&](const float* p) {
        if (cellSize == 0) {
            uint32_t bits[3];
            for (int a = 0; a < 3; ++a) {
                const float v = p[a] == 0 ? 0.0f : p[a]; // -0 and +0 are one point
                std::memcpy(&bits[a], &v, 4);
            }
            return CellKey{bits[0], bits[1], bits[2]};
        }
        return CellKey{Cell(p[0], cellSize), Cell(p[1], cellSize), Cell(p[2], cellSize)};
    };
    // Written as a negated <= so that a NaN difference counts as far apart.
    auto near = [&](const float* a, const float* b) {
        for (int k = 0; k < 3; ++k)
            if (!(std::fabs(a[k] - b[k]) <= cellSize))
                return false;
        return true;
    };
    for (uint32_t v = 0; v < count; ++v) {
        const float* p = Position(v, uint32_t(offset));
        const CellKey home = cellOf(p);
        uint32_t found = kNone;
        // Cells are epsilon wide, so a point within epsilon can sit in the next cell on any axis,
        // and 27 cells are searched. Exact matching needs just the home cell.
        const int64_t reach = cellSize == 0 ? 0 : 1;
        for (int64_t dx = -reach; dx <= reach; ++dx)
            for (int64_t dy = -reach; dy <= reach; ++dy)
                for (int64_t dz = -reach; dz <= reach; ++dz) {
                    const auto at = cells.find(CellKey{home.x + dx, home.y + dy, home.z + dz});
                    if (at == cells.end())
                        continue;
                    // Keeps the lowest index over all searched cells, so the result does not
                    // depend on the order in which they are visited.
                    for (uint32_t r : at->second)
                        if (r < found && near(p, Position(r, uint32_t(offset))))
                            found = r;
                }
        if (found == kNone)
            cells[home].push_back(v);
        else
            reps[v] = found;
    }
    return reps;
}

// Writes three entries per face, where entry k belongs to the edge from corner k to corner k + 1.
// Two faces are linked when they run along the same edge in opposite directions, as neighbours
// with matching winding do. Vertices at one point count as one, so seams of split vertices are
// bridged.
HRESULT cMesh::GenerateAdjacency(float epsilon, uint32_t* adjacency)
{
    if (!adjacency || epsilon < 0)
        return D3DERR_INVALIDCALL;
    if (Fails(MeshCall::GenerateAdjacency) || !IndicesInRange())
        return E_FAIL;
    const uint32_t faces = GetNumFaces();
    const std::vector<uint32_t> reps = PointReps(epsilon);
    // Directed edges grouped by their first point (a counting sort): edge (a, b) of face f
    // is the entry {b, f} in a's group, in face order, so the first face of an edge wins.
    auto point = [&](uint32_t f, uint32_t k) { return reps[mIndices[3 * size_t(f) + k % 3]]; };
    const uint32_t points = GetNumVertices();
    // Counting into slot point + 1 lets the running sum below turn start[p] into the first entry
    // of group p and start[p + 1] into its end. Faces 0 1 2 and 2 1 3 give 0, 1, 3, 5, 6.
    std::vector<uint32_t> start(size_t(points) + 1, 0);
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t k = 0; k < 3; ++k)
            ++start[point(f, k) + 1];
    for (uint32_t v = 0; v < points; ++v)
        start[v + 1] += start[v];
    std::vector<std::pair<uint32_t, uint32_t>> edges(size_t(faces) * 3);
    // A separate write cursor per group, because start is still needed for the lookups.
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t k = 0; k < 3; ++k)
            edges[fill[point(f, k)]++] = {point(f, k + 1), f};
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t a = point(f, k), b = point(f, k + 1);
            uint32_t neighbour = kNone;
            // Looks for the opposite edge (b, a) in b's group. For faces 0 1 2 and 2 1 3, edge (1,
            // 2) of face 0 finds the entry {1, 1} in group 2, so its neighbour is face 1. A
            // collapsed edge with a equal to b gets no neighbour, nor does one whose first match
            // is its own face.
            for (uint32_t e = start[b]; a != b && e < start[b + 1]; ++e)
                if (edges[e].first == a) {
                    neighbour = edges[e].second != f ? edges[e].second : kNone;
                    break;
                }
            adjacency[3 * size_t(f) + k] = neighbour;
        }
    return D3D_OK;
}

// The cast is unchecked: the mesh must be one made by this implementation.
cMesh* AsMesh(ID3DXMesh* mesh) { return static_cast<cMesh*>(mesh); }

// Copies the layout, options and device but no contents; indices and attributes start at zero and
// the attribute table empty, for the caller to fill.
cMesh* NewLike(cMesh& source, uint32_t faces, uint32_t vertices)
{
    return new cMesh(faces, vertices, source.GetOptions(), source.Declaration(), source.GetNumBytesPerVertex(),
                     source.Device());
}

} // namespace

const std::vector<MeshCall>& MeshCalls() { return M().calls; }

void FailMeshCall(MeshCall call, uint32_t skip)
{
    std::lock_guard<std::mutex> hold(M().lock);
    M().failArmed = true;
    M().failCall = call;
    M().failSkip = skip;
}

uint32_t LiveMeshCount() { return M().liveMeshes; }

// The live count stays, because it follows objects that still exist.
void ResetMeshControls()
{
    std::lock_guard<std::mutex> hold(M().lock);
    M().calls.clear();
    M().failArmed = false;
    M().failSkip = 0;
}

} // namespace compat::d3dx9

using namespace compat::d3dx9;

HRESULT D3DXCreateMesh(uint32_t faces, uint32_t vertices, uint32_t options, const D3DVERTEXELEMENT9* declaration,
                       IDirect3DDevice9* device, ID3DXMesh** mesh)
{
    if (!mesh)
        return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    // Comes before the argument checks, so a call with bad arguments is logged too and a scripted
    // failure wins over them.
    if (Fails(MeshCall::CreateMesh))
        return E_FAIL;
    // Indices are stored as 32-bit values, so a mesh without the 32-bit option is refused.
    if (!declaration || !device || faces == 0 || vertices == 0 || !(options & D3DXMESH_32BIT))
        return D3DERR_INVALIDCALL;
    std::vector<D3DVERTEXELEMENT9> layout;
    uint32_t vertexSize = 0;
    for (uint32_t e = 0;; ++e) {
        // Stops a declaration without an end marker from being read past MAX_FVF_DECL_SIZE
        // entries.
        if (e + 1 >= MAX_FVF_DECL_SIZE && declaration[e].Stream != 0xFF)
            return D3DERR_INVALIDCALL;
        layout.push_back(declaration[e]);
        if (declaration[e].Stream == 0xFF)
            break;
        const uint32_t size = TypeSize(declaration[e].Type);
        if (declaration[e].Stream != 0 || size == 0)
            return D3DERR_INVALIDCALL;
        // The size is the furthest end of any element, so order and gaps don't matter: a FLOAT3 at
        // 0 and a FLOAT2 at 24 give 32 bytes.
        vertexSize = std::max(vertexSize, uint32_t(declaration[e].Offset) + size);
    }
    // Products are taken in 64 bits so they cannot wrap before the comparison. The limit also
    // keeps three times the face count within uint32_t for the code that numbers corners.
    if (vertexSize == 0 || uint64_t(vertices) * vertexSize > 0x7FFFFFFFu || uint64_t(faces) * 3 > 0x7FFFFFFFu)
        return D3DERR_INVALIDCALL;
    *mesh = new cMesh(faces, vertices, options, std::move(layout), vertexSize, device);
    return D3D_OK;
}

// Works on copies of the indices and adjacency, splits vertices by adding duplicates at the end,
// and builds the new mesh last. Faces keep their number and order. adjacencyIn must hold three
// entries per face; it is copied first, so adjacencyOut may be the same array.
HRESULT D3DXCleanMesh(D3DXCLEANTYPE cleanType, ID3DXMesh* in, const uint32_t* adjacencyIn, ID3DXMesh** out,
                      uint32_t* adjacencyOut, ID3DXBuffer** errors)
{
    if (errors)
        *errors = nullptr;
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (Fails(MeshCall::CleanMesh))
        return E_FAIL;
    if (!in || !adjacencyIn)
        return D3DERR_INVALIDCALL;
    cMesh& source = *AsMesh(in);
    if (!source.IndicesInRange())
        return D3DERR_INVALIDCALL;
    const uint32_t faces = source.GetNumFaces();
    const uint32_t vertexSize = source.GetNumBytesPerVertex();
    std::vector<uint32_t> indices = source.Indices();
    std::vector<uint32_t> adjacency(adjacencyIn, adjacencyIn + size_t(faces) * 3);
    std::vector<uint32_t> copyOf; // the source vertex of each vertex added
    const uint32_t sourceVertices = source.GetNumVertices();
    auto addCopy = [&](uint32_t v) {
        // A copy of a copy is traced back to its source vertex. With 4 source vertices, copying 2
        // gives vertex 4, and copying 4 then records 2 again and gives vertex 5.
        copyOf.push_back(v < sourceVertices ? v : copyOf[v - sourceVertices]);
        return sourceVertices + uint32_t(copyOf.size() - 1);
    };

    if (cleanType & D3DXCLEAN_BACKFACING) {
        // Faces by their vertex set; a later face over the same set in the other winding
        // gets vertices of its own and loses its links to the earlier one.
        std::unordered_map<uint64_t, std::vector<uint32_t>> bySet;
        // Sorting makes the key independent of winding and starting corner. Different sets may
        // share a key, which the exact corner comparison below sorts out.
        auto setKey = [](uint32_t a, uint32_t b, uint32_t c) {
            uint32_t v[3] = {a, b, c};
            std::sort(v, v + 3);
            return (uint64_t(v[0]) * 0x9E3779B1u) ^ (uint64_t(v[1]) << 21) ^ (uint64_t(v[2]) << 42) ^ v[2];
        };
        std::vector<bool> paired(faces, false);
        for (uint32_t f = 0; f < faces; ++f) {
            const uint32_t* t = &indices[3 * size_t(f)];
            // A face with a repeated corner has no winding to compare.
            if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
                continue;
            std::vector<uint32_t>& same = bySet[setKey(t[0], t[1], t[2])];
            for (uint32_t g : same) {
                const uint32_t* u = &source.Indices()[3 * size_t(g)];
                bool reversed = false;
                // Tries the three rotations of the earlier face: 0 1 2 and 0 2 1 match at r = 0,
                // as corner 0 agrees and the other two are swapped.
                for (int r = 0; r < 3; ++r)
                    reversed |= u[r] == t[0] && u[(r + 1) % 3] == t[2] && u[(r + 2) % 3] == t[1];
                if (!reversed || paired[g])
                    continue;
                // Each face is paired at most once, so a third face over the same set waits for a
                // partner of its own.
                paired[g] = paired[f] = true;
                for (int k = 0; k < 3; ++k)
                    indices[3 * size_t(f) + k] = addCopy(t[k]);
                for (int k = 0; k < 3; ++k) {
                    if (adjacency[3 * size_t(f) + k] == g)
                        adjacency[3 * size_t(f) + k] = kNone;
                    if (adjacency[3 * size_t(g) + k] == f)
                        adjacency[3 * size_t(g) + k] = kNone;
                }
                break;
            }
            // Only unpaired faces are offered to later ones.
            if (!paired[f])
                same.push_back(f);
        }
    }

    if (cleanType & D3DXCLEAN_BOWTIES) {
        // Corners of one vertex are joined when their faces are linked across one of the two
        // edges that meet at the corner; every group of corners after a vertex's first gets
        // a vertex of its own.
        const uint32_t corners = faces * 3;
        std::vector<uint32_t> parent(corners);
        std::iota(parent.begin(), parent.end(), 0u);
        // Finds the group's representative corner and shortens the chain on the way, which keeps
        // repeated lookups cheap.
        auto root = [&](uint32_t c) {
            while (parent[c] != c) {
                parent[c] = parent[parent[c]];
                c = parent[c];
            }
            return c;
        };
        for (uint32_t c = 0; c < corners; ++c) {
            const uint32_t f = c / 3, k = c % 3, v = indices[c];
            // Edge k leaves corner k and edge k + 2 (mod 3) arrives at it; these are the two that
            // meet there.
            for (uint32_t edge : {k, (k + 2) % 3}) {
                const uint32_t g = adjacency[3 * size_t(f) + edge];
                if (g == kNone || g >= faces || g == f)
                    continue;
                // Corners are joined only when they hold the same vertex index, so a group never
                // spans two vertices and one replacement per group is enough.
                for (uint32_t j = 0; j < 3; ++j)
                    if (indices[3 * size_t(g) + j] == v)
                        parent[root(c)] = root(3 * g + j);
            }
        }
        const uint32_t total = sourceVertices + uint32_t(copyOf.size());
        std::vector<uint32_t> firstGroup(total, kNone); // the group that keeps each vertex
        std::vector<uint32_t> vertexOfGroup(corners, kNone);
        std::vector<uint32_t> original = indices;
        // Faces 0 1 2 and 0 3 4 without a link show the split: corner 0 claims vertex 0 for its
        // group, then corner 3, in another group, gets a copy, which is vertex 5 if the source has
        // 5. Later corners of that group reuse it.
        for (uint32_t c = 0; c < corners; ++c) {
            const uint32_t v = original[c], group = root(c);
            if (firstGroup[v] == kNone || firstGroup[v] == group) {
                firstGroup[v] = group;
                continue;
            }
            if (vertexOfGroup[group] == kNone)
                vertexOfGroup[group] = addCopy(v);
            indices[c] = vertexOfGroup[group];
        }
    }

    // Source vertices keep their numbers and the copies follow in the order they were added,
    // matching what addCopy returned.
    cMesh* cleaned = NewLike(source, faces, sourceVertices + uint32_t(copyOf.size()));
    std::copy(source.Vertices().begin(), source.Vertices().end(), cleaned->Vertices().begin());
    for (size_t k = 0; k < copyOf.size(); ++k)
        std::memcpy(cleaned->Vertices().data() + (sourceVertices + k) * vertexSize,
                    source.Vertices().data() + size_t(copyOf[k]) * vertexSize, vertexSize);
    cleaned->Indices() = std::move(indices);
    cleaned->Attributes() = source.Attributes();
    if (adjacencyOut)
        std::copy(adjacency.begin(), adjacency.end(), adjacencyOut);
    *out = cleaned;
    return D3D_OK;
}

// Reduces each attribute group separately toward a share of minValue faces and drops vertices no
// longer used. The weights are ignored and adjacency only has to be non-null; the work rests on
// positions and indices. The result can keep more faces than asked, since locked borders may stop
// the reduction early.
HRESULT D3DXSimplifyMesh(ID3DXMesh* in, const uint32_t* adjacency, const D3DXATTRIBUTEWEIGHTS* /*attributeWeights*/,
                         const float* /*vertexWeights*/, uint32_t minValue, uint32_t options, ID3DXMesh** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (Fails(MeshCall::SimplifyMesh))
        return E_FAIL;
    if (!in || !adjacency || options != D3DXMESHSIMP_FACE)
        return D3DERR_INVALIDCALL;
    cMesh& source = *AsMesh(in);
    const int32_t offset = source.PositionOffset();
    if (offset < 0 || !source.IndicesInRange())
        return D3DERR_INVALIDCALL;
    const uint32_t faces = source.GetNumFaces();
    const uint32_t vertices = source.GetNumVertices();
    const uint32_t vertexSize = source.GetNumBytesPerVertex();

    // Packed positions for the simplifier.
    std::vector<float> positions(size_t(vertices) * 3);
    for (uint32_t v = 0; v < vertices; ++v)
        std::memcpy(&positions[3 * size_t(v)], source.Position(v, uint32_t(offset)), 12);

    // Faces by attribute, ascending, in face order within each.
    std::vector<uint32_t> order(faces);
    std::iota(order.begin(), order.end(), 0u);
    const std::vector<uint32_t>& attributes = source.Attributes();
    // Stable, so faces with equal attributes keep their order and each attribute forms one
    // contiguous run.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return attributes[a] < attributes[b]; });
    struct Range
    {
        uint32_t id, first, count, target;
    };
    std::vector<Range> ranges;
    for (uint32_t i = 0; i < faces; ++i) {
        if (ranges.empty() || attributes[order[i]] != ranges.back().id)
            ranges.push_back({attributes[order[i]], i, 0, 0});
        ++ranges.back().count;
    }
    // The face target shared by face counts; what rounding left goes to the first ranges.
    const uint32_t target = std::min(minValue, faces);
    uint32_t given = 0;
    for (Range& r : ranges) {
        // Rounded down, with a 64-bit product to avoid overflow. For 5 of 10 faces and ranges of 7
        // and 3, the shares are 3 and 1; the missing face goes to the first range, making 4 and 1.
        r.target = uint32_t(uint64_t(target) * r.count / faces);
        given += r.target;
    }
    // The target never exceeds the face count, so the ranges always have room for what is left.
    for (Range& r : ranges)
        while (given < target && r.target < r.count) {
            ++r.target;
            ++given;
        }

    std::vector<uint32_t> kept;
    std::vector<D3DXATTRIBUTERANGE> table;
    std::vector<uint32_t> rangeIndices;
    for (const Range& r : ranges) {
        rangeIndices.clear();
        for (uint32_t i = r.first; i < r.first + r.count; ++i)
            for (int k = 0; k < 3; ++k)
                rangeIndices.push_back(source.Indices()[3 * size_t(order[i]) + k]);
        std::vector<uint32_t> simplified(rangeIndices.size());
        // A range already within its target is copied unchanged. Otherwise FLT_MAX lifts the error
        // limit so that only the face target steers the reduction, and the locked border keeps
        // edges shared with other ranges in place, so no cracks open between them.
        const size_t n = r.target >= r.count
                             ? (std::copy(rangeIndices.begin(), rangeIndices.end(), simplified.begin()),
                                rangeIndices.size())
                             : meshopt_simplify(simplified.data(), rangeIndices.data(), rangeIndices.size(),
                                                positions.data(), vertices, 12, size_t(r.target) * 3, FLT_MAX,
                                                meshopt_SimplifyLockBorder, nullptr);
        // A range reduced to nothing gets no table entry, so every entry has at least one face.
        if (n == 0)
            continue;
        // The start face must be taken before the indices are appended, while kept still ends
        // where this range begins.
        table.push_back({r.id, uint32_t(kept.size() / 3), uint32_t(n / 3), 0, 0});
        kept.insert(kept.end(), simplified.begin(), simplified.begin() + ptrdiff_t(n));
    }
    if (kept.empty())
        return E_FAIL; // no face left to make a mesh of

    // Only the vertices the kept faces use, in order of first use.
    std::vector<uint32_t> remap(vertices);
    // Returns the number of vertices in use, which sizes the new mesh; the remap calls below then
    // fill it to match.
    const size_t used = meshopt_optimizeVertexFetchRemap(remap.data(), kept.data(), kept.size(), vertices);
    cMesh* result = NewLike(source, uint32_t(kept.size() / 3), uint32_t(used));
    meshopt_remapVertexBuffer(result->Vertices().data(), source.Vertices().data(), vertices, vertexSize, remap.data());
    meshopt_remapIndexBuffer(result->Indices().data(), kept.data(), kept.size(), remap.data());
    for (D3DXATTRIBUTERANGE& range : table) {
        // The vertex span runs from the lowest to the highest index used, so indices 4 to 9 give a
        // start of 4 and a count of 6. Spans of different ranges can overlap where they share
        // vertices.
        uint32_t low = kNone, high = 0;
        for (uint32_t f = range.FaceStart; f < range.FaceStart + range.FaceCount; ++f) {
            result->Attributes()[f] = range.AttribId;
            for (int k = 0; k < 3; ++k) {
                low = std::min(low, result->Indices()[3 * size_t(f) + k]);
                high = std::max(high, result->Indices()[3 * size_t(f) + k]);
            }
        }
        range.VertexStart = low;
        range.VertexCount = high - low + 1;
    }
    result->Table() = std::move(table);
    *out = result;
    return D3D_OK;
}
