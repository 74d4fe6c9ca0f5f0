/*
 * Builds small multi-indexed meshes, runs GenerateBakeTexCoords on them and compares the added
 * texture coordinate set, and the indices each part uses into it, with values worked out by hand.
 * Project stores a projection record under a group's material key and Generate looks records up by
 * that key, so Project has to come before Generate; Coords and Indices then read the changed mesh.
 * Entry 0 of the new set is the origin, and vertices that no laid-out batch covers point to it.
 * Tests that need a damaged or unusual mesh alter its streams or parts between construction and
 * Generate.
 */
#include "bake/stages/uv/BakeTexCoords.h"

#include "bake/stages/tests/MeshStreams.h"

#include "app/kernel/render/MeshData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <vector>

using namespace BakeUV;
using BakeShaderData::ProjectionRecord;

namespace {

using UV = std::array<float, 2>;

// Indices of one vertex into the positions, normals and existing coordinates.
struct Vertex
{
    uint16_t mPosition;
    uint16_t mNormal;
    uint16_t mTexCoord;
};

// A triangle-list range of a part's vertices. mEnd is exclusive: {0, 3, 6, 1} covers vertices 3, 4
// and 5 of part 0 and takes the material key of group 1.
struct Batch
{
    int32_t mPart;
    int32_t mFirst;
    int32_t mEnd;
    int32_t mGroup;
};

// Positions in mStreams, fixed by the order in which the constructor adds the streams; index 2 is
// the existing coordinates. Reordering the additions would make the tests alter the wrong stream.
constexpr int32_t kPositions = 0;
constexpr int32_t kNormals = 1;
constexpr int32_t kMaterials = 3;
constexpr uint32_t kKey0 = 0x1000;

// Positions P0 (0, 0, 0), P1 (1, 0, 0), P2 (0, 1, 0); normals +z, +x, -z; existing coordinates
// T0, T1, T2; one material key per group (kKey0 + group). Each part is multi-indexed alike.
struct Mesh
{
    cMeshData mesh;
    std::map<uint32_t, ProjectionRecord> records;

    Mesh(const std::vector<Vertex>& vertices, const std::vector<Batch>& batches, int32_t groups, int32_t parts = 1)
    {
        // The mesh is a member, not an object from Create. This reference keeps a paired AddRef
        // and Release from bringing its count to zero.
        mesh.AddRef();
        mesh.mStreams.push_back(MakeStream(kUsagePosition, kTypeVector3, kDomainPosition,
                                       std::vector<std::array<float, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        mesh.mStreams.push_back(MakeStream(kUsageNormal, kTypeVector3, kDomainSurface,
                                       std::vector<std::array<float, 3>>{{0, 0, 1}, {1, 0, 0}, {0, 0, -1}}));
        mesh.mStreams.push_back(MakeStream(kUsageTexCoord, kTypeVector2, kDomainSurface,
                                       std::vector<UV>{{0.125f, 0.25f}, {0.375f, 0.5f}, {0.625f, 0.75f}}));
        std::vector<std::array<uint32_t, 1>> keys;
        for (int32_t g = 0; g < groups; ++g)
            keys.push_back({kKey0 + uint32_t(g)});
        mesh.mStreams.push_back(MakeStream(kUsageMaterialId, kTypeInt32, kDomainSubset, keys));
        for (int32_t p = 0; p < parts; ++p) {
            MeshPart part;
            part.mVertexCount = int32_t(vertices.size());
            // Corner c is vertex c.
            for (int32_t s = 0; s < 3; ++s) {
                RefCountedArray indices;
                EXPECT_TRUE(indices.Allocate(int64_t(vertices.size()), 2));
                for (size_t v = 0; v < vertices.size(); ++v) {
                    const uint16_t values[3] = {vertices[v].mPosition, vertices[v].mNormal, vertices[v].mTexCoord};
                    WriteMeshIndex(indices, v, values[s]);
                }
                part.mIndexArrays.push_back(indices);
                // Stream s is read through index slot s. The material stream gets no reference
                // from a part, as its keys belong to groups and not to vertices.
                part.mStreamRefs.push_back({uint16_t(s), uint16_t(s)});
            }
            mesh.mParts.push_back(part);
        }
        for (const Batch& b : batches)
            mesh.mPrimitiveGroups.push_back({kMeshTriangleList, b.mPart, b.mFirst, b.mEnd, b.mGroup});
        EXPECT_TRUE(mesh.IsWellFormed());
    }

    void Project(int32_t group, uint32_t kind, std::array<float, 4> params = {1, 1, 0, 0})
    {
        // A second call for the same group replaces its record; a group never given one makes the
        // lookup in Generate return false.
        records[kKey0 + uint32_t(group)] = {kind, {params[0], params[1], params[2], params[3]}};
    }

    bool Generate(float scale = 1)
    {
        BakeSettings settings;
        settings.mCoordinateScale = scale;
        // The 1 is the usage index of the set to add, the one NewSet and Indices look for; the
        // mesh's existing coordinates are set 0.
        return GenerateBakeTexCoords(mesh, settings, 1, [this](uint32_t key, ProjectionRecord& out) {
            const auto it = records.find(key);
            if (it == records.end())
                return false;
            out = it->second;
            return true;
        }, &projected);
    }
    // The groups laid out by their projection in the last Generate.
    uint32_t projected = 99;

    const RefCountedArray& NewSet() const { return mesh.FindStreamArray(kUsageTexCoord, 1, kTypeVector2); }
    std::vector<UV> Coords() const
    {
        const RefCountedArray& set = NewSet();
        std::vector<UV> out(set.mCount);
        for (uint32_t i = 0; i < set.mCount; ++i)
            std::memcpy(out[i].data(), set.At(i), sizeof(UV));
        return out;
    }
    // The new set's index of every vertex of a part.
    std::vector<uint32_t> Indices(int32_t part = 0) const
    {
        // The way from part to index array: find the new set's stream, then the part's reference
        // to it, then the array in that reference's slot. A part without a reference fails the
        // expectation and yields an empty list, so -1 is not used as an index.
        const int32_t element = mesh.FindStream(kUsageTexCoord, 1, kTypeVector2);
        const int32_t ref = mesh.FindStreamRef(part, element);
        EXPECT_GE(ref, 0);
        std::vector<uint32_t> out;
        if (ref < 0)
            return out;
        const MeshPart& p = mesh.mParts[size_t(part)];
        const RefCountedArray& indices = p.mIndexArrays[p.mStreamRefs[size_t(ref)].mSlot];
        for (int32_t v = 0; v < p.mVertexCount; ++v)
            out.push_back(ReadMeshIndex(indices, size_t(v)));
        return out;
    }
};

void ExpectCoords(const std::vector<UV>& actual, const std::vector<UV>& expected)
{
    // Entries are compared only when the sizes agree, so the loop stays within both lists. The
    // ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(actual[i][0], expected[i][0]) << "entry " << i;
        EXPECT_FLOAT_EQ(actual[i][1], expected[i][1]) << "entry " << i;
    }
}

// One triangle over P0, P1, P2 twice: with normal +z, then with normal -z.
const std::vector<Vertex> kTwoTriangles = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}};

TEST(BakeTexCoords, AMeshWithoutMaterialListOrPositionsIsUnchanged)
{
    const struct
    {
        const char* what;
        int32_t stream;
        int32_t usage;
        int32_t type;
    } cases[] = {
        {"no material list", kMaterials, kUsageColor, kTypeInt32},
        {"material list of floats", kMaterials, kUsageMaterialId, kTypeFloat},
        {"no positions", kPositions, kUsagePositionDelta, kTypeVector3},
        {"positions of four floats", kPositions, kUsagePosition, kTypeVector4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m(kTwoTriangles, {{0, 0, 6, 0}}, 1);
        m.Project(0, 0);
        // Each case changes just one of the two fields and writes the other back as it was, so a
        // usage or a type alone is enough for refusal.
        m.mesh.mStreams[size_t(c.stream)].mUsage = c.usage;
        m.mesh.mStreams[size_t(c.stream)].mType = c.type;
        EXPECT_FALSE(m.Generate());
        // A refused mesh is not left half changed: still four streams, and three index arrays and
        // three references in its part.
        EXPECT_EQ(m.mesh.mStreams.size(), 4u);
        EXPECT_EQ(m.mesh.mParts[0].mIndexArrays.size(), 3u);
        EXPECT_EQ(m.mesh.mParts[0].mStreamRefs.size(), 3u);
    }
}

TEST(BakeTexCoords, EntryZeroIsTheOriginAndBatchesOfOtherPartsKeepIt)
{
    Mesh m(kTwoTriangles, {{0, 0, 3, 0}, {1, 0, 6, 0}}, 1, 2);
    m.Project(0, 0);
    ASSERT_TRUE(m.Generate());
    // Planar (x, y) with scales 1: (x, 1 - y); the second triangle of part 0 is in no batch.
    ExpectCoords(m.Coords(), {{0, 0}, {0, 1}, {1, 1}, {0, 0}});
    // P0, P1 and P2 become entries 1, 2 and 3: (0, 0) gives (0, 1), (1, 0) gives (1, 1), (0, 1)
    // gives (0, 0).
    EXPECT_EQ(m.Indices(0), (std::vector<uint32_t>{1, 2, 3, 0, 0, 0}));
    // The batch of part 1 covers all six of its vertices, yet they stay at entry 0. The part still
    // gets an index array for the new set.
    EXPECT_EQ(m.Indices(1), (std::vector<uint32_t>(6, 0)));
}

TEST(BakeTexCoords, CornersDifferingOnlyInNormalShareACoordinateExceptUnderTheBox)
{
    // All six vertices use T0, so kept coordinates would give only two entries. The counts below
    // therefore also show that each of the kinds 0 to 7 was laid out by projection.
    for (uint32_t kind = 0; kind < 8; ++kind) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        Mesh m(kTwoTriangles, {{0, 0, 6, 0}}, 1);
        m.Project(0, kind);
        ASSERT_TRUE(m.Generate());
        const std::vector<uint32_t> indices = m.Indices();
        // The box depends on the normal, so position and normal together make an entry: 2 normals
        // times 3 positions plus the origin is 7. For the other kinds the position alone decides:
        // 3 plus 1 is 4.
        if (kind == 3) {
            EXPECT_EQ(m.Coords().size(), 7u);
            EXPECT_EQ(indices, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
        } else {
            EXPECT_EQ(m.Coords().size(), 4u);
            EXPECT_EQ(indices, (std::vector<uint32_t>{1, 2, 3, 1, 2, 3}));
        }
    }
}

TEST(BakeTexCoords, ProjectedEntriesFollowNormalThenPositionOrderAndTheScale)
{
    // Vertices in neither order: (P2, -z), (P1, -z), (P0, -z), (P0, +z), (P2, +z), (P1, +z).
    Mesh m({{2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, {{0, 0, 6, 0}}, 1);
    m.Project(0, 3);
    ASSERT_TRUE(m.Generate(2));
    // The box under a z normal: u = x, v = -sz y, times the scale 2. Normal 0 (+z) first, then
    // normal 2 (-z), each by position.
    ExpectCoords(m.Coords(), {{0, 0}, {0, 0}, {2, 0}, {0, -2}, {0, 0}, {2, 0}, {0, 2}});
    EXPECT_EQ(m.projected, 1u);
    // Entries 1 to 3 are P0, P1, P2 under +z and 4 to 6 the same under -z. The first vertex, (P2,
    // -z), therefore gets 6 and the fourth, (P0, +z), gets 1.
    EXPECT_EQ(m.Indices(), (std::vector<uint32_t>{6, 5, 4, 1, 3, 2}));
}

TEST(BakeTexCoords, GroupsWithoutAWorkingProjectionKeepTheirCoordinatesPerBatch)
{
    const struct
    {
        const char* what;
        int32_t kind; // -1: no record
        int32_t normalType;
    } cases[] = {
        {"no projection", -1, kTypeVector3},
        {"unknown kind", 9, kTypeVector3},
        {"box without a usable normal", 3, kTypeFloat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Batch 0 uses T1, T1, T2; batch 1 uses T1, T0, T1.
        Mesh m({{0, 0, 1}, {1, 0, 1}, {2, 0, 2}, {0, 0, 1}, {1, 0, 0}, {2, 0, 1}}, {{0, 0, 3, 0}, {0, 3, 6, 0}}, 1);
        // Kind -1 must not reach Project: it would be cast to a large unsigned kind and stored,
        // which tests an unknown kind instead of a missing record.
        if (c.kind >= 0)
            m.Project(0, uint32_t(c.kind));
        m.mesh.mStreams[kNormals].mType = c.normalType;
        ASSERT_TRUE(m.Generate());
        // Entries follow first use within a batch and are not shared between batches. Batch 0 adds
        // T1 and T2 as 1 and 2; batch 1 adds T1 again as 3, then T0 as 4.
        ExpectCoords(m.Coords(), {{0, 0}, {0.375f, 0.5f}, {0.625f, 0.75f}, {0.375f, 0.5f}, {0.125f, 0.25f}});
        EXPECT_EQ(m.Indices(), (std::vector<uint32_t>{1, 1, 2, 3, 4, 3}));
        // A record found but not laid out is no projected group.
        EXPECT_EQ(m.projected, 0u);
    }
}

TEST(BakeTexCoords, EachGroupUsesItsOwnMaterialAfterTheEntriesBeforeIt)
{
    // Group 0 keeps its coordinates; group 1 projects planar (x, z): (x, 1 - z).
    Mesh m({{0, 0, 2}, {1, 0, 2}, {2, 0, 1}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, {{0, 0, 3, 0}, {0, 3, 6, 1}}, 2);
    m.Project(1, 1);
    ASSERT_TRUE(m.Generate());
    // Group 0 fills entries 1 and 2, so group 1 begins at 3. P0 and P2 both project to (0, 1) but
    // keep entries 3 and 5: corners are shared by position index, not by equal coordinates.
    ExpectCoords(m.Coords(), {{0, 0}, {0.625f, 0.75f}, {0.375f, 0.5f}, {0, 1}, {1, 1}, {0, 1}});
    EXPECT_EQ(m.Indices(), (std::vector<uint32_t>{1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m.projected, 1u);
}

TEST(BakeTexCoords, MoreEntriesThanSixteenBitsHoldGetWiderIndices)
{
    // 70,000 corners at as many positions along x, one vertex each, projected planar (x, y).
    constexpr uint32_t kCount = 70000;
    // Built without vertices or batches; the single group still supplies the material key, and
    // positions, part and batch are replaced below.
    Mesh m({}, {}, 1);
    std::vector<std::array<float, 3>> positions(kCount);
    for (uint32_t i = 0; i < kCount; ++i)
        positions[i] = {float(i), 0, 0};
    m.mesh.mStreams[kPositions] = MakeStream(kUsagePosition, kTypeVector3, kDomainPosition, positions);
    MeshPart part;
    part.mVertexCount = int32_t(kCount);
    // With no slot, vertex i reads position i directly; 16-bit indices could not reach all 70,000
    // positions.
    part.mStreamRefs.push_back({uint16_t(kPositions), MeshStreamRef::kNoSlot});
    m.mesh.mParts = {part};
    // The end is one short, leaving the last vertex out of the batch: 69,999 projected corners
    // plus the origin make 70,000 entries.
    m.mesh.mPrimitiveGroups = {{kMeshTriangleList, 0, 0, int32_t(kCount) - 1, 0}};
    m.Project(0, 0);
    ASSERT_TRUE(m.Generate());
    const std::vector<UV> coords = m.Coords();
    ASSERT_EQ(coords.size(), size_t(kCount));
    const std::vector<uint32_t> indices = m.Indices();
    // Vertex v gets entry v + 1, so this is the first index that does not fit sixteen bits; cut to
    // sixteen it would read 0.
    EXPECT_EQ(indices[65535], 65536u);
    EXPECT_EQ(indices[kCount - 2], kCount - 1);
    EXPECT_EQ(indices[kCount - 1], 0u); // past the batch
    // The last entry, 69,999, belongs to vertex 69,998, whose x is 69,998.
    EXPECT_FLOAT_EQ(coords[kCount - 1][0], float(kCount - 2));
}

} // namespace
