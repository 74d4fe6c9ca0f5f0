/*
 * Exercises mesh creation, adjacency, cleaning, simplification and injected failures through the
 * public D3DX mesh interface. The fixture brings up a small windowed device, builds meshes from
 * plain position, index and attribute lists, and keeps a list of them that teardown releases
 * before it checks that no D3DX object is left alive. Tests therefore hand the meshes they receive
 * to that list, then read buffers back as vectors and compare them with hand-worked values, or
 * with a direct meshoptimizer run for simplification. The library's call record and armed failures
 * are state outside the fixture, so they are reset around every test.
 */
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/D3DX9Control.h"
#include "compat/d3dx9/d3dx9mesh.h"

#include <gtest/gtest.h>

#include <meshoptimizer.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace {

using compat::d3dx9::MeshCall;

// The adjacency word for an edge with no face on its other side; the short name keeps the expected
// tables below readable.
constexpr uint32_t N = 0xFFFFFFFFu;
// One float3 at offset 0 gives 12 bytes a vertex with no padding. Make, Positions and the
// meshoptimizer call all rely on that tight layout, so an added element would break their copies
// and strides.
const D3DVERTEXELEMENT9 kPositionOnly[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                           {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};

// Owns the device and the meshes of one test. Ownership of a mesh passes to the fixture through
// Keep; a test must not release such a mesh itself, or teardown would release it a second time.
class D3DX9MeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both resets come before the first create call, so a setting or an armed failure left by
        // an earlier test can't reach this one.
        compat::d3d9::ResetConfig();
        compat::d3dx9::Reset();
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(mD3D, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 16;
        pp.BackBufferHeight = 16;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.Windowed = 1;
        // When a fatal assertion fails here, gtest skips the test body but still runs TearDown,
        // which is why TearDown tests mDevice for null.
        ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &mDevice),
                  D3D_OK);
    }
    void TearDown() override
    {
        // Meshes go first: each holds a reference to the device until its last release, and the
        // count below can only reach zero once they are gone.
        for (ID3DXMesh* mesh : mMeshes)
            mesh->Release();
        // Fails the test when a mesh was created but not given to Keep, or when a call under test
        // kept an object of its own. It has to run before the final Reset.
        EXPECT_EQ(compat::d3dx9::LiveObjectCount(), 0u);
        if (mDevice)
            mDevice->Release();
        mD3D->Release();
        compat::d3dx9::Reset();
    }

    // A mesh released by the fixture, with the given positions, faces and attributes.
    ID3DXMesh* Make(const std::vector<float>& positions, const std::vector<uint32_t>& indices,
                    const std::vector<uint32_t>& attributes = {})
    {
        // The counts come from the array lengths: 12 indices make 4 faces and 21 floats make 7
        // vertices. Lengths that aren't multiples of 3 would make the copies below longer than the
        // buffers.
        ID3DXMesh* mesh = nullptr;
        EXPECT_EQ(D3DXCreateMesh(uint32_t(indices.size() / 3), uint32_t(positions.size() / 3), D3DXMESH_32BIT |
                                 D3DXMESH_SYSTEMMEM, kPositionOnly, mDevice, &mesh),
                  D3D_OK);
        if (!mesh)
            return nullptr;
        void* data = nullptr;
        mesh->LockVertexBuffer(D3DLOCK_DISCARD, &data);
        std::memcpy(data, positions.data(), positions.size() * 4);
        mesh->UnlockVertexBuffer();
        mesh->LockIndexBuffer(D3DLOCK_DISCARD, &data);
        std::memcpy(data, indices.data(), indices.size() * 4);
        mesh->UnlockIndexBuffer();
        uint32_t* attr = nullptr;
        mesh->LockAttributeBuffer(D3DLOCK_DISCARD, &attr);
        // With the default empty list the loop writes nothing and the faces keep the attributes
        // the mesh was created with. A longer list than there are faces would write past the
        // buffer.
        for (size_t f = 0; f < attributes.size(); ++f)
            attr[f] = attributes[f];
        mesh->UnlockAttributeBuffer();
        return Keep(mesh);
    }
    // Null is passed through without being stored, so the result of a failed or non-creating call
    // can be handed over unconditionally. Returning the mesh lets a creation be wrapped in place.
    ID3DXMesh* Keep(ID3DXMesh* mesh)
    {
        if (mesh)
            mMeshes.push_back(mesh);
        return mesh;
    }

    // Returns a copy taken while the buffer is locked, so the result stays valid after the unlock
    // and after the mesh is released.
    static std::vector<uint32_t> Indices(ID3DXMesh* mesh)
    {
        void* data = nullptr;
        EXPECT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
        const uint32_t* at = static_cast<const uint32_t*>(data);
        std::vector<uint32_t> out(at, at + mesh->GetNumFaces() * 3);
        mesh->UnlockIndexBuffer();
        return out;
    }
    // Reads three floats a vertex, so it suits only meshes laid out by kPositionOnly; with a wider
    // vertex the floats would no longer line up with positions.
    static std::vector<float> Positions(ID3DXMesh* mesh)
    {
        void* data = nullptr;
        EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
        const float* at = static_cast<const float*>(data);
        std::vector<float> out(at, at + mesh->GetNumVertices() * 3);
        mesh->UnlockVertexBuffer();
        return out;
    }

    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    std::vector<ID3DXMesh*> mMeshes;
};

// A grid of n x n unit quads in the z = 0 plane, two triangles each, wound alike.
struct Grid
{
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    explicit Grid(uint32_t n)
    {
        for (uint32_t y = 0; y <= n; ++y)
            for (uint32_t x = 0; x <= n; ++x)
                positions.insert(positions.end(), {float(x), float(y), 0.0f});
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x) {
                // A row holds n + 1 vertices, so c lies one row above a. With n = 2, the quad at x
                // = 0, y = 1 has a = 3, b = 4, c = 6, d = 7 and gives the faces 3 4 6 and 4 7 6.
                // Their shared edge runs 4 to 6 in one and 6 to 4 in the other, as like winding
                // requires.
                const uint32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                indices.insert(indices.end(), {a, b, c, b, d, c});
            }
    }
};

TEST_F(D3DX9MeshTest, CreateRefusesWhatTheLayerDoesNotServe)
{
    const D3DVERTEXELEMENT9 secondStream[] = {{1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                              {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
    struct Case
    {
        const char* name;
        uint32_t faces, vertices, options;
        const D3DVERTEXELEMENT9* declaration;
        bool device;
    };
    // Each row departs from a valid request in one respect only, so a refusal can be pinned on
    // that argument. The options 0x111 are system memory plus 32-bit indices; 0x110 drops the
    // index bit.
    const Case cases[] = {
        {"no device", 1, 3, 0x111, kPositionOnly, false},     {"16-bit indices", 1, 3, 0x110, kPositionOnly, true},
        {"no faces", 0, 3, 0x111, kPositionOnly, true},        {"no vertices", 1, 0, 0x111, kPositionOnly, true},
        {"second stream", 1, 3, 0x111, secondStream, true},
    };
    for (const Case& c : cases) {
        // Starts as a non-null dummy so that the null check afterwards proves the refused call
        // cleared the output. It is never dereferenced.
        ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(1);
        EXPECT_EQ(D3DXCreateMesh(c.faces, c.vertices, c.options, c.declaration, c.device ? mDevice : nullptr, &mesh),
                  D3DERR_INVALIDCALL)
            << c.name;
        EXPECT_EQ(mesh, nullptr) << c.name;
    }
    ID3DXMesh* mesh = Keep([&] {
        ID3DXMesh* m = nullptr;
        const D3DVERTEXELEMENT9 two[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                         {0, 12, D3DDECLTYPE_SHORT4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
                                         {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
        EXPECT_EQ(D3DXCreateMesh(2, 4, 0x111, two, mDevice, &m), D3D_OK);
        return m;
    }());
    ASSERT_NE(mesh, nullptr);
    // The stride follows from the declaration: 12 bytes of FLOAT3 plus 8 of SHORT4 make 20.
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 20u);
    EXPECT_EQ(mesh->GetNumFaces(), 2u);
    EXPECT_EQ(mesh->GetNumVertices(), 4u);
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(mesh->GetDeclaration(declaration), D3D_OK);
    EXPECT_EQ(declaration[1].Offset, 12);
    // The end marker must be copied too, since a reader of the declaration finds its length by it.
    EXPECT_EQ(declaration[2].Stream, 0xFF);
}

TEST_F(D3DX9MeshTest, AdjacencyJoinsPointsWithinEpsilon)
{
    // Two quads side by side: A (0 1 3), B (1 4 3), C (v 2 4), D (2 5 4), where C's first
    // corner is vertex 6, a copy of vertex 1 moved along x by the case's offset.
    const std::vector<uint32_t> indices = {0, 1, 3, 1, 4, 3, 6, 2, 4, 2, 5, 4};
    struct Case
    {
        float offset;
        std::vector<uint32_t> adjacency;
    };
    // Offsets 0 and 0.005 lie within the epsilon of 0.01, so vertex 6 counts as vertex 1 and edge
    // 1-4 joins B and C: B's first word is 2 and C's third is 1. At 0.02 the points are distinct
    // and exactly those two words become N, while the joins A-B and C-D stay.
    const Case cases[] = {
        {0.0f, {N, 1, N, 2, N, 0, N, 3, 1, N, N, 2}},
        {0.005f, {N, 1, N, 2, N, 0, N, 3, 1, N, N, 2}},
        {0.02f, {N, 1, N, N, N, 0, N, 3, N, N, N, 2}},
    };
    for (const Case& c : cases) {
        ID3DXMesh* mesh = Make({0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 1 + c.offset, 0, 0}, indices);
        ASSERT_NE(mesh, nullptr);
        std::vector<uint32_t> adjacency(12);
        ASSERT_EQ(mesh->GenerateAdjacency(0.01f, adjacency.data()), D3D_OK);
        EXPECT_EQ(adjacency, c.adjacency) << c.offset;
    }
}

TEST_F(D3DX9MeshTest, CleanSplitsBowtiesAndSeparatesBackFacingPairs)
{
    // A bowtie: two triangles that meet only at vertex 0.
    ID3DXMesh* bowtie = Make({0, 0, 0, 1, 0, 0, 1, 1, 0, -1, 0, 0, -1, -1, 0}, {0, 1, 2, 0, 3, 4}, {4, 9});
    std::vector<uint32_t> adjacency(6);
    ASSERT_EQ(bowtie->GenerateAdjacency(0.01f, adjacency.data()), D3D_OK);
    ID3DXMesh* cleaned = nullptr;
    // Filled with 7, which is neither a face of this mesh nor the no-neighbour word, so the later
    // comparison shows that every entry was written.
    std::vector<uint32_t> cleanedAdjacency(6, 7);
    ASSERT_EQ(D3DXCleanMesh(D3DXCLEAN_SIMPLIFICATION, bowtie, adjacency.data(), &cleaned, cleanedAdjacency.data(),
                            nullptr),
              D3D_OK);
    Keep(cleaned);
    EXPECT_EQ(cleaned->GetNumVertices(), 6u);
    // The first fan keeps vertex 0 and the second gets the copy, appended as vertex 5 after the
    // original 0 to 4. Untouched corners keep their numbers.
    EXPECT_EQ(Indices(cleaned), (std::vector<uint32_t>{0, 1, 2, 5, 3, 4}));
    const std::vector<float> positions = Positions(cleaned);
    // Vertex 5 starts at float 5 x 3 = 15; its position must equal that of vertex 0.
    EXPECT_EQ(std::vector<float>(positions.begin() + 15, positions.end()), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(cleanedAdjacency, std::vector<uint32_t>(6, N));
    uint32_t* attributes = nullptr;
    ASSERT_EQ(cleaned->LockAttributeBuffer(D3DLOCK_READONLY, &attributes), D3D_OK);
    EXPECT_EQ(attributes[0], 4u);
    EXPECT_EQ(attributes[1], 9u);
    cleaned->UnlockAttributeBuffer();

    // One triangle twice, in both windings: the second gets vertices of its own.
    ID3DXMesh* pair = Make({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 1});
    ASSERT_EQ(pair->GenerateAdjacency(0.01f, adjacency.data()), D3D_OK);
    // Both faces span the same three points, so each borders the other across all its edges. These
    // are the links cleaning has to cut.
    EXPECT_EQ(adjacency, (std::vector<uint32_t>{1, 1, 1, 0, 0, 0}));
    ASSERT_EQ(D3DXCleanMesh(D3DXCLEAN_SIMPLIFICATION, pair, adjacency.data(), &cleaned, cleanedAdjacency.data(),
                            nullptr),
              D3D_OK);
    Keep(cleaned);
    EXPECT_EQ(Indices(cleaned), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    // The copies follow the corner order of the second face, 0 2 1, so vertex 4 repeats vertex 2
    // and vertex 5 repeats vertex 1.
    EXPECT_EQ(Positions(cleaned),
              (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(cleanedAdjacency, std::vector<uint32_t>(6, N));
}

TEST_F(D3DX9MeshTest, SimplifyKeepsEachAttributeRangeAndItsBorder)
{
    // A 16 x 16 grid whose right half (attribute 0) comes after its left half (attribute 1)
    // in face order; the halves share the column x = 8.
    const Grid grid(16);
    std::vector<uint32_t> attributes;
    std::vector<uint32_t> halves[2]; // the faces of attribute 0 and 1
    for (uint32_t f = 0; f < grid.indices.size() / 3; ++f) {
        // Two faces make a quad and 16 quads a row, so (f / 2) % 16 is the quad's column. Face 15
        // is in column 7 and gets attribute 1, face 16 is in column 8 and gets 0, and face 32
        // starts the next row with 1 again.
        const uint32_t a = (f / 2) % 16 < 8 ? 1 : 0;
        attributes.push_back(a);
        halves[a].insert(halves[a].end(), grid.indices.begin() + 3 * f, grid.indices.begin() + 3 * f + 3);
    }
    ID3DXMesh* mesh = Make(grid.positions, grid.indices, attributes);
    std::vector<uint32_t> adjacency(grid.indices.size());
    ASSERT_EQ(mesh->GenerateAdjacency(0.01f, adjacency.data()), D3D_OK);

    // The target shared by face counts, each half simplified by meshoptimizer on its own
    // with its border fixed: the outside reference of the face counts.
    for (const uint32_t target : {0u, 128u, 512u}) {
        ID3DXMesh* simplified = nullptr;
        ASSERT_EQ(D3DXSimplifyMesh(mesh, adjacency.data(), nullptr, nullptr, target, D3DXMESHSIMP_FACE, &simplified),
                  D3D_OK);
        Keep(simplified);
        uint32_t expected[2];
        for (int a = 0; a < 2; ++a) {
            std::vector<uint32_t> out(halves[a].size());
            // The halves have 256 faces each, so each gets half the target, in indices: 128
            // becomes 64 x 3 = 192. The indices still refer to the whole grid, hence the full
            // position array with its 12-byte stride. The huge error limit leaves the target and
            // the locked border as what stops the collapse.
            expected[a] = uint32_t(meshopt_simplify(out.data(), halves[a].data(), halves[a].size(),
                                                    grid.positions.data(), grid.positions.size() / 3, 12,
                                                    target / 2 * 3, 1e30f, meshopt_SimplifyLockBorder, nullptr) /
                                   3);
        }
        // The first call, with a null table, asks for the count; the second passes that count back
        // as the capacity. Checking it is 2 first keeps the copy within the array.
        uint32_t size = 0;
        ASSERT_EQ(simplified->GetAttributeTable(nullptr, &size), D3D_OK);
        ASSERT_EQ(size, 2u) << target;
        D3DXATTRIBUTERANGE table[2];
        ASSERT_EQ(simplified->GetAttributeTable(table, &size), D3D_OK);
        // Groups come out in ascending attribute order, so attribute 0 leads although face 0 of
        // the input has attribute 1. The second range starts where the first ends.
        EXPECT_EQ(table[0].AttribId, 0u);
        EXPECT_EQ(table[0].FaceStart, 0u);
        EXPECT_EQ(table[0].FaceCount, expected[0]) << target;
        EXPECT_EQ(table[1].AttribId, 1u);
        EXPECT_EQ(table[1].FaceStart, expected[0]);
        EXPECT_EQ(table[1].FaceCount, expected[1]) << target;
        EXPECT_EQ(simplified->GetNumFaces(), expected[0] + expected[1]);
        if (target == 512) {
            // 512 is the face count of the input, so each half's target equals what it already has
            // and nothing may be removed.
            EXPECT_EQ(simplified->GetNumFaces(), 512u);
        } else {
            EXPECT_LT(simplified->GetNumFaces(), 512u); // the interior did collapse
        }

        // Every vertex is used, and the shared column and the outer border are all there.
        const std::vector<uint32_t> indices = Indices(simplified);
        // As many distinct indices as vertices means that no unused vertex was kept.
        EXPECT_EQ(std::set<uint32_t>(indices.begin(), indices.end()).size(), simplified->GetNumVertices());
        const std::vector<float> positions = Positions(simplified);
        std::set<std::pair<float, float>> points;
        for (size_t v = 0; v < positions.size(); v += 3)
            points.insert({positions[v], positions[v + 1]});
        // Checks 17 points on each of the columns x = 0, 8 and 16. Exact float comparison works
        // because the coordinates are small whole numbers and simplification picks among existing
        // vertices instead of moving them.
        for (float y = 0; y <= 16; ++y)
            for (float x : {0.0f, 8.0f, 16.0f})
                EXPECT_TRUE(points.count({x, y})) << x << " " << y << " at " << target;
    }
}

TEST_F(D3DX9MeshTest, EveryMeshCallCanBeMadeToFail)
{
    const Grid grid(2);
    ID3DXMesh* mesh = Make(grid.positions, grid.indices);
    std::vector<uint32_t> adjacency(grid.indices.size());
    ASSERT_EQ(mesh->GenerateAdjacency(0.01f, adjacency.data()), D3D_OK);
    void* data = reinterpret_cast<void*>(1);
    uint32_t* attributes = reinterpret_cast<uint32_t*>(1);
    uint32_t size = 0;
    // Must be null before each run: calls that create no mesh leave it alone, and Keep then
    // ignores it.
    ID3DXMesh* out = nullptr;

    struct Case
    {
        MeshCall call;
        std::function<HRESULT()> run;
    };
    const Case cases[] = {
        {MeshCall::CreateMesh, [&] { return D3DXCreateMesh(1, 3, 0x111, kPositionOnly, mDevice, &out); }},
        {MeshCall::LockVertexBuffer, [&] { return mesh->LockVertexBuffer(0, &data); }},
        {MeshCall::LockIndexBuffer, [&] { return mesh->LockIndexBuffer(0, &data); }},
        {MeshCall::LockAttributeBuffer, [&] { return mesh->LockAttributeBuffer(0, &attributes); }},
        {MeshCall::GetAttributeTable, [&] { return mesh->GetAttributeTable(nullptr, &size); }},
        {MeshCall::GenerateAdjacency, [&] { return mesh->GenerateAdjacency(0.01f, adjacency.data()); }},
        {MeshCall::CleanMesh,
         [&] { return D3DXCleanMesh(D3DXCLEAN_SIMPLIFICATION, mesh, adjacency.data(), &out, nullptr, nullptr); }},
        {MeshCall::SimplifyMesh,
         [&] { return D3DXSimplifyMesh(mesh, adjacency.data(), nullptr, nullptr, 2, D3DXMESHSIMP_FACE, &out); }},
    };
    for (const Case& c : cases) {
        // Building the mesh and the previous case also made mesh calls, so the record is cleared
        // here for the count of three below to hold.
        compat::d3dx9::Reset();
        // The 1 is the number of matching calls let through before the failure, so the second run
        // fails and the third succeeds again.
        compat::d3dx9::FailMeshCall(c.call, 1);
        ASSERT_EQ(c.run(), D3D_OK) << int(c.call); // the skipped one succeeds
        Keep(out);
        // Cleared after the fixture has taken the mesh; otherwise the null check after the failing
        // run would see the old pointer, and a later Keep could store it twice.
        out = nullptr;
        EXPECT_EQ(c.run(), E_FAIL) << int(c.call);
        EXPECT_EQ(out, nullptr);
        ASSERT_EQ(c.run(), D3D_OK) << int(c.call); // only once
        Keep(out);
        out = nullptr;
        // The failed run is recorded like the others. The list must hold nothing but the tested
        // call, so cleaning and simplifying may not show up as extra create, lock or adjacency
        // entries.
        EXPECT_EQ(compat::d3dx9::MeshCalls(), std::vector<MeshCall>(3, c.call));
    }
}

} // namespace
