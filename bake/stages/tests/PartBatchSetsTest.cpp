#include "bake/stages/batches/PartBatchSets.h"

#include "bake/stages/tests/MeshStreams.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/core/maths/Transform.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace BakeBatches;
using BakeShaderData::ProjectionRecord;

namespace {

using UV = std::array<float, 2>;
using XYZ = std::array<float, 3>;

constexpr uint32_t kMaterialKey = 0x5100u;
const std::vector<UV> kSet0 = {{0.125f, 0.25f}, {0.375f, 0.5f}, {0.625f, 0.75f}};
const std::vector<UV> kSet1 = {{0.5f, 0.0625f}, {0.75f, 0.1875f}};

// One triangle of positions P0 (0, 0, 0), P1 (1, 0, 0), P2 (0, 1, 0), one material group with
// its subset id, and texture-coordinate sets 0 (three entries, corner c takes entry c) and,
// when asked, 1 (two entries, corners 0 and 1 take 0 and corner 2 takes 1). The part is
// multi-indexed: one index array a stream.
cMeshData* TriangleMesh(bool withSet1)
{
    cMeshData* mesh = cMeshData::Create();
    mesh->mStreams.push_back(MakeStream(kUsagePosition, kTypeVector3, kDomainPosition,
                                        std::vector<XYZ>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    RefSlot32 set0 = MakeStream(kUsageTexCoord, kTypeVector2, kDomainSurface, kSet0);
    mesh->mStreams.push_back(set0);
    if (withSet1)
    {
        RefSlot32 set1 = MakeStream(kUsageTexCoord, kTypeVector2, kDomainSurface, kSet1);
        set1.mUsageIndex = 1;
        mesh->mStreams.push_back(set1);
    }
    mesh->mStreams.push_back(MakeStream(kUsageSubsetId, kTypeInt32, kDomainSubset,
                                        std::vector<std::array<int32_t, 1>>{{7}}));
    mesh->mStreams.push_back(MakeStream(kUsageMaterialId, kTypeInt32, kDomainSubset,
                                        std::vector<std::array<uint32_t, 1>>{{kMaterialKey}}));
    MeshPart part;
    part.mVertexCount = 3;
    const std::vector<std::vector<uint16_t>> numbering = {{0, 1, 2}, {0, 1, 2}, {0, 0, 1}};
    for (size_t s = 0; s < (withSet1 ? 3u : 2u); ++s)
    {
        RefCountedArray indices;
        EXPECT_TRUE(indices.Allocate(3, 2));
        for (uint32_t v = 0; v < 3; ++v)
            WriteMeshIndex(indices, v, numbering[s][v]);
        part.mIndexArrays.push_back(indices);
        part.mStreamRefs.push_back({uint16_t(s), uint16_t(s)});
    }
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 3, 0});
    EXPECT_TRUE(mesh->IsWellFormed());
    return mesh;
}

// Places by the transform's position only (the tests' transforms are moves).
void Move(const Transform& transform, cMeshData& mesh)
{
    ASSERT_TRUE(mesh.MakePrivate());
    RefCountedArray& positions = mesh.mStreams[size_t(mesh.FindStream(kUsagePosition, 0))].mData;
    for (uint32_t i = 0; i < positions.mCount; ++i)
    {
        float p[3];
        std::memcpy(p, positions.At(i), sizeof p);
        for (int k = 0; k < 3; ++k)
            p[k] += transform.mPosition[k];
        std::memcpy(positions.At(i), p, sizeof p);
    }
}

// The planar (x, y) projection with scale 1 and no offset: u = x, v = 1 - y.
bool PlanarXY(uint32_t key, ProjectionRecord& out)
{
    if (key != kMaterialKey)
        return false;
    out = {0, {1, 1, 0, 0}};
    return true;
}

template <class T, size_t N>
std::vector<std::array<T, N>> Values(const cMeshData& mesh, int32_t usage, int32_t usageIndex)
{
    const RefCountedArray& array = mesh.FindStreamArray(usage, usageIndex);
    std::vector<std::array<T, N>> out(array.mCount);
    for (uint32_t i = 0; i < array.mCount; ++i)
        std::memcpy(out[i].data(), array.At(i), sizeof(out[i]));
    return out;
}

// The entries of the set's stream that the part's three corners take.
std::vector<uint32_t> CornerIndices(const cMeshData& mesh, int32_t usage, int32_t usageIndex)
{
    const int32_t stream = mesh.FindStream(usage, usageIndex);
    const int32_t ref = mesh.FindStreamRef(0, stream);
    EXPECT_GE(ref, 0);
    std::vector<uint32_t> out;
    if (ref < 0)
        return out;
    const MeshPart& part = mesh.mParts[0];
    const RefCountedArray& indices = part.mIndexArrays[part.mStreamRefs[size_t(ref)].mSlot];
    for (uint32_t v = 0; v < 3; ++v)
        out.push_back(ReadMeshIndex(indices, v));
    return out;
}

int32_t CountStreams(const cMeshData& mesh, int32_t usage, int32_t usageIndex)
{
    int32_t count = 0;
    for (const RefSlot32& stream : mesh.mStreams)
        count += stream.mUsage == usage && stream.mUsageIndex == usageIndex;
    return count;
}

} // namespace

TEST(PartBatchSetsTest, TheHighDetailCopyTakesTheBakeCoordinatesOfThePartsOwnPlaceAsItsFirstSet)
{
    // By hand: the corners sorted by position (normal ignored: no normals), P0, P1, P2 take
    // entries 1, 2, 3 after the (0, 0) entry; planar (x, y) of the unplaced positions gives
    // (0, 1), (1, 1), (0, 0). Without a projection the group keeps its set 0: entries 1 to 3
    // are T0, T1, T2 in corner order. The copy is moved by (5, 0, 0) after the coordinates are
    // made, so they do not change with it.
    struct Case
    {
        bool mProject;
        std::vector<UV> mExpected;
    };
    for (const Case& c : {Case{true, {{0, 0}, {0, 1}, {1, 1}, {0, 0}}},
                          Case{false, {{0, 0}, kSet0[0], kSet0[1], kSet0[2]}}})
    {
        SCOPED_TRACE(c.mProject);
        cMeshData* mesh = TriangleMesh(true);
        Transform move;
        const float at[3] = {5, 0, 0};
        move.SetPosition(at);
        const sPreparedPart prepared =
            PreparePartMeshes(*mesh, &move, &Move, true,
                              c.mProject ? BakeUV::ProjectionLookup(&PlanarXY) : BakeUV::ProjectionLookup());
        ASSERT_NE(prepared.mPlaced, nullptr);
        ASSERT_NE(prepared.mHighDetail, nullptr);
        // The one material group is laid out by the projection, or by none.
        EXPECT_EQ(prepared.mProjectedGroups, c.mProject ? 1u : 0u);
        const cMeshData& high = *prepared.mHighDetail;
        EXPECT_TRUE(high.IsWellFormed());
        EXPECT_EQ((Values<float, 3>(high, kUsagePosition, 0)), (std::vector<XYZ>{{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}));
        EXPECT_EQ((Values<float, 2>(high, kUsageTexCoord, 0)), c.mExpected);
        EXPECT_EQ(CornerIndices(high, kUsageTexCoord, 0), (std::vector<uint32_t>{1, 2, 3}));
        EXPECT_EQ(CountStreams(high, kUsageTexCoord, 0), 1);
        EXPECT_EQ(CountStreams(high, kUsageTexCoord, 2), 0);
        EXPECT_EQ(CountStreams(high, kUsageSubsetId, 0), 0);
        // Set 1 and the material list stay as they were.
        EXPECT_EQ((Values<float, 2>(high, kUsageTexCoord, 1)), kSet1);
        EXPECT_EQ(CornerIndices(high, kUsageTexCoord, 1), (std::vector<uint32_t>{0, 0, 1}));
        EXPECT_GE(high.FindStream(kUsageMaterialId, 0), 0);

        // The placed copy: set 1 is its set 0; it keeps the bake set 2 and the subset ids.
        const cMeshData& placed = *prepared.mPlaced;
        EXPECT_TRUE(placed.IsWellFormed());
        EXPECT_EQ((Values<float, 3>(placed, kUsagePosition, 0)), (std::vector<XYZ>{{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}));
        EXPECT_EQ((Values<float, 2>(placed, kUsageTexCoord, 0)), kSet1);
        EXPECT_EQ(CornerIndices(placed, kUsageTexCoord, 0), (std::vector<uint32_t>{0, 0, 1}));
        EXPECT_EQ(CountStreams(placed, kUsageTexCoord, 0), 1);
        EXPECT_EQ(CountStreams(placed, kUsageTexCoord, 1), 0);
        EXPECT_EQ((Values<float, 2>(placed, kUsageTexCoord, 2)), c.mExpected);
        EXPECT_EQ(CountStreams(placed, kUsageSubsetId, 0), 1);

        // The part's own mesh is as it was.
        EXPECT_EQ((Values<float, 3>(*mesh, kUsagePosition, 0)), (std::vector<XYZ>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        EXPECT_EQ((Values<float, 2>(*mesh, kUsageTexCoord, 0)), kSet0);
        EXPECT_EQ(CountStreams(*mesh, kUsageTexCoord, 2), 0);
        EXPECT_EQ(mesh->mStreams.size(), 5u);
        EXPECT_EQ(mesh->mParts[0].mIndexArrays.size(), 3u);
        prepared.mPlaced->Release();
        prepared.mHighDetail->Release();
        mesh->Release();
    }
}

TEST(PartBatchSetsTest, WithoutTheHighDetailBakeOnlyThePlacedCopyIsMadeWithSetOneAsItsFirstSet)
{
    // Without a set 1 the placed copy keeps its set 0.
    for (const bool withSet1 : {true, false})
    {
        SCOPED_TRACE(withSet1);
        cMeshData* mesh = TriangleMesh(withSet1);
        const sPreparedPart prepared = PreparePartMeshes(*mesh, nullptr, &Move, false, &PlanarXY);
        ASSERT_NE(prepared.mPlaced, nullptr);
        EXPECT_EQ(prepared.mHighDetail, nullptr);
        EXPECT_EQ(prepared.mProjectedGroups, 0u); // no bake coordinates made
        const cMeshData& placed = *prepared.mPlaced;
        EXPECT_TRUE(placed.IsWellFormed());
        EXPECT_EQ((Values<float, 2>(placed, kUsageTexCoord, 0)), withSet1 ? kSet1 : kSet0);
        EXPECT_EQ(CornerIndices(placed, kUsageTexCoord, 0),
                  (withSet1 ? std::vector<uint32_t>{0, 0, 1} : std::vector<uint32_t>{0, 1, 2}));
        EXPECT_EQ(CountStreams(placed, kUsageTexCoord, 1), 0);
        EXPECT_EQ(CountStreams(placed, kUsageTexCoord, 2), 0);
        EXPECT_EQ(CountStreams(placed, kUsageSubsetId, 0), 1);
        EXPECT_EQ(placed.mParts[0].mIndexArrays.size(), 2u);
        EXPECT_EQ((Values<float, 3>(placed, kUsagePosition, 0)), (std::vector<XYZ>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        prepared.mPlaced->Release();
        mesh->Release();
    }
}

TEST(PartBatchSetsTest, RemovingAnElementRenumbersTheOtherStreamsAndTheirIndexArrays)
{
    // Streams: positions 0, set 0 1, set 1 2, subset ids 3, materials 4. Removing set 0 leaves
    // positions 0 (slot 0) and set 1 1 (slot 1, the old slot 2), subset ids 2, materials 3.
    cMeshData* mesh = TriangleMesh(true);
    RemoveVertexElement(*mesh, kUsageTexCoord, 0);
    ASSERT_EQ(mesh->mStreams.size(), 4u);
    EXPECT_EQ(mesh->mStreams[1].mUsage, kUsageTexCoord);
    EXPECT_EQ(mesh->mStreams[1].mUsageIndex, 1);
    EXPECT_EQ(mesh->mStreams[2].mUsage, kUsageSubsetId);
    const MeshPart& part = mesh->mParts[0];
    ASSERT_EQ(part.mStreamRefs.size(), 2u);
    EXPECT_EQ(part.mStreamRefs[0].mStream, 0);
    EXPECT_EQ(part.mStreamRefs[0].mSlot, 0);
    EXPECT_EQ(part.mStreamRefs[1].mStream, 1);
    EXPECT_EQ(part.mStreamRefs[1].mSlot, 1);
    ASSERT_EQ(part.mIndexArrays.size(), 2u);
    EXPECT_EQ(CornerIndices(*mesh, kUsageTexCoord, 1), (std::vector<uint32_t>{0, 0, 1}));
    EXPECT_TRUE(mesh->IsWellFormed());
    // An element the mesh lacks changes nothing; a missing set replaces nothing.
    RemoveVertexElement(*mesh, kUsageTexCoord, 3);
    EXPECT_EQ(mesh->mStreams.size(), 4u);
    EXPECT_FALSE(ReplaceTexCoordSet(*mesh, 2, 0));
    EXPECT_EQ(mesh->mStreams.size(), 4u);
    EXPECT_EQ(mesh->mStreams[1].mUsageIndex, 1);
    mesh->Release();
}
