/*
 * Checks both directions of the conversion between cMeshData and the graphics library's buffers,
 * and the building of meshes from raw vertex-data records. Small helpers fill streams with
 * predictable byte patterns, the conversion runs against a device created per test, and the
 * results are locked and compared byte by byte or index by index. Uploaded collects what a
 * conversion returns and destroys it at the end of the test body, while the fixture's device still
 * exists. The read-back tests upload first and then feed the resulting geometries to the reverse
 * conversion. Two further tests check only the code tables and need no device.
 */
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/mesh/upload/MeshReadBack.h"
#include "graphics/core/system/VertexDataRecord.h"

#include "app/kernel/render/MeshData.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using tz::graphics::Geometry;
using tz::graphics::IndexBuffer;
using tz::graphics::VertexBuffer;
using tz::graphics::VertexDeclaration;

// A stream of count elements of size bytes, element i byte k = seed + i * size + k.
int32_t AddStream(cMeshData& mesh, int32_t usage, int32_t index, int32_t type, int32_t domain, uint32_t count,
                  uint16_t size, uint8_t seed)
{
    // The pattern wraps at 256 because each value is cast to a byte, so large streams repeat it:
    // with seed 0 and 12-byte elements, element 22 starts at 264, stored as 8. The returned stream
    // number is what AddPart and hand-made stream references take.
    RefCountedArray a;
    EXPECT_TRUE(a.Allocate(count, size));
    for (uint32_t i = 0; i < count * size; ++i)
        a.mData[i] = uint8_t(seed + i);
    return mesh.AddOrReplaceStream(usage, index, type, domain, a);
}

// Adds one 4-byte element per value in the subset domain, which a primitive group picks through
// its subset number. The function returns void because a fatal ASSERT needs that; AddStream
// returns a value and so uses EXPECT.
void AddWords(cMeshData& mesh, int32_t usage, const std::vector<int32_t>& values)
{
    RefCountedArray a;
    ASSERT_TRUE(a.Allocate(int64_t(values.size()), 4));
    std::memcpy(a.mData, values.data(), 4 * values.size());
    mesh.AddOrReplaceStream(usage, 0, kTypeInt32, kDomainSubset, a);
}

// Each reference carries kNoSlot, so vertex v takes element v of the stream directly. A part that
// reads through index arrays is started with an empty stream list and given its references by
// hand.
void AddPart(cMeshData& mesh, int32_t vertices, const std::vector<int32_t>& streams)
{
    MeshPart part;
    part.mVertexCount = vertices;
    for (int32_t s : streams)
        part.mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
    mesh.mParts.push_back(part);
}

// Holds the output lists of one conversion and cleans them up. Declare it inside the test body so
// that its destructor runs before TearDown shuts the graphics library down.
struct Uploaded
{
    std::vector<Geometry*> geometries;
    std::vector<Materials::cMaterial*> materials;
    std::vector<cMaterialInfo*> infos;
    std::vector<VertexBuffer*> vertexBuffers;
    std::vector<VertexDeclaration*> declarations;
    std::vector<IndexBuffer*> indexBuffers;
    std::vector<uint32_t> materialIds;

    // The returned struct points at this object's vectors and its callback captures this, so the
    // object must stay in place for as long as the lists are used.
    OV::MeshUploadLists Lists()
    {
        OV::MeshUploadLists l;
        l.geometries = &geometries;
        l.materials = &materials;
        l.materialInfos = &infos;
        l.vertexBuffers = &vertexBuffers;
        l.declarations = &declarations;
        l.indexBuffers = &indexBuffers;
        // Records each requested id in call order and hands out a distinct made-up pointer, 0x1001
        // for the first call, 0x1002 for the second. These addresses are no real objects and must
        // not be dereferenced or released; the destructor below leaves the materials list alone
        // for that reason.
        l.material = [this](uint32_t id) {
            materialIds.push_back(id);
            return reinterpret_cast<Materials::cMaterial*>(uintptr_t(0x1000 + materialIds.size()));
        };
        return l;
    }
    // Each non-null info in the list carries a reference of its own, given back here. A null entry
    // stands for a group without an info and is skipped.
    ~Uploaded()
    {
        for (cMaterialInfo* info : infos)
            if (info)
                info->Release();
        // Parts without groups have no geometry to take their buffers along.
        std::vector<size_t> undrawn;
        // This search has to finish before DestroyGeometries, because it asks the living
        // geometries for their stream 0. It keeps positions rather than pointers, as entry i of
        // the vertex buffers and entry i of the declarations belong to the same part.
        for (size_t i = 0; i < vertexBuffers.size(); ++i) {
            bool drawn = false;
            for (Geometry* g : geometries)
                drawn = drawn || g->Stream(0) == vertexBuffers[i];
            if (!drawn)
                undrawn.push_back(i);
        }
        // Destroying the geometries also takes the buffers they use, so only the parts found above
        // are left to destroy by hand. Destroying every vertex buffer in the list as well would
        // free the drawn ones twice.
        DestroyGeometries(uint32_t(geometries.size()), geometries.data());
        for (size_t i : undrawn) {
            DestroyVertexBuffer(vertexBuffers[i]);
            DestroyVertexDeclaration(declarations[i]);
        }
    }
};

// Copies count * stride raw bytes, so the comparison covers the interleaving as well as the
// values. If the lock fails, a test failure is recorded and the result is all zeros at the full
// size.
std::vector<uint8_t> ReadVertices(VertexBuffer* buffer)
{
    const uint32_t size = buffer->count * buffer->stride;
    std::vector<uint8_t> out(size);
    const void* data = buffer->Lock(tz::graphics::kLockRead, 0, size);
    EXPECT_NE(data, nullptr);
    if (data) {
        std::memcpy(out.data(), data, size);
        buffer->Unlock();
    }
    return out;
}

// Widens the indices to 32 bits so that tests can compare both formats with the same kind of list.
// Format 101 is read as 16-bit and any other value as 32-bit. A failed lock records a failure and
// returns an empty list.
std::vector<uint32_t> ReadIndices(IndexBuffer* buffer)
{
    std::vector<uint32_t> out;
    tz::graphics::IndexBufferLock lock{};
    if (!buffer->Lock(tz::graphics::kLockRead, &lock) || !lock.data) {
        ADD_FAILURE() << "index buffer not readable";
        return out;
    }
    // The format decides the element width of the same locked memory: reading a 101 buffer as
    // 32-bit would merge pairs of indices and run past its end.
    for (uint32_t i = 0; i < buffer->count; ++i)
        out.push_back(buffer->format == 101 ? static_cast<const uint16_t*>(lock.data)[i]
                                            : static_cast<const uint32_t*>(lock.data)[i]);
    buffer->Unlock(&lock);
    return out;
}

class MeshUploadTest : public ::testing::Test
{
protected:
    // The library is initialised before the device is created, and a failed step stops the set-up
    // there. Each test then gets an empty mesh with one reference, which TearDown gives back.
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
        mMesh = cMeshData::Create();
    }
    void TearDown() override
    {
        // The mesh goes before the library shuts down. Objects local to the test body, such as
        // Uploaded, have already been destroyed by now.
        mMesh->Release();
        tz::graphics::Shutdown();
    }
    cMeshData* mMesh = nullptr;
};

TEST(MeshUploadCodes, UsagesAndTypesMapAsTheirTables)
{
    struct UsageCase
    {
        int32_t usage, index, expect;
    };
    // Each row is a mesh usage, its usage index and the expected code, with -1 where there is
    // none. Texture coordinates count up from 6, so index 7 gives 13 and index 8 falls outside.
    // Colours have two separate codes, 3 and 5, and colour 1 shares code 5 with irradiance 1.
    const UsageCase usages[] = {{kUsagePosition, 0, 0},  {kUsagePosition, 1, -1}, {kUsageNormal, 0, 2},
                                {kUsageTangent, 0, 19},  {kUsageBinormal, 0, -1}, {kUsageColor, 0, 3},
                                {kUsageColor, 1, 5},     {kUsageColor, 2, -1},    {kUsageRadiosity, 0, 4},
                                {kUsageIrradiance, 1, 5}, {kUsageTexCoord, 7, 13}, {kUsageTexCoord, 8, -1},
                                {kUsageBlendIndex, 0, 14}, {kUsageBlendWeight, 0, 15}, {kUsageIndex, 5, 22},
                                {kUsagePositionDelta, 0, 17}, {kUsageNormalDelta, 0, 18}, {kUsageSubsetId, 0, -1}};
    for (const UsageCase& c : usages)
        EXPECT_EQ(OV::MeshUsageToTzUsage(c.usage, c.index), c.expect) << c.usage << "/" << c.index;
    // The position in the list is the mesh type. Types 0, 6 and 13 have no declaration type and
    // give -1.
    const int32_t decl[] = {-1, 0, 1, 2, 3, 4, -1, 5, 6, 7, 8, 9, 10, -1};
    for (int32_t type = 0; type < 14; ++type)
        EXPECT_EQ(OV::MeshTypeToDeclType(type), decl[type]) << type;
    // The reverse table, indexed by declaration type. It undoes the one above for 0 to 10, for
    // example 5 to 7 and 7 back to 5; 11 has no counterpart and gives 0.
    const int32_t mesh[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 0};
    for (int32_t d = 0; d < 12; ++d)
        EXPECT_EQ(OV::DeclTypeToMeshType(d), mesh[d]) << d;
}

TEST_F(MeshUploadTest, PartsBecomeInterleavedBuffersAndGroupsGeometries)
{
    // Of these five streams only two reach the vertex buffer. Texture coordinate 8 and the
    // binormal have no graphics usage, and the colour, though its usage has a code, lies in the
    // subset domain and so is not per-vertex data. Distinct seeds would make a wrongly included
    // stream show up in the bytes.
    const int32_t pos = AddStream(*mMesh, kUsagePosition, 0, kTypeVector3, kDomainPosition, 4, 12, 0);
    const int32_t uv8 = AddStream(*mMesh, kUsageTexCoord, 8, kTypeVector2, kDomainSurface, 4, 8, 100);
    const int32_t bin = AddStream(*mMesh, kUsageBinormal, 0, kTypeVector3, kDomainSurface, 4, 12, 50);
    const int32_t sub = AddStream(*mMesh, kUsageColor, 0, kTypeColorU32, kDomainSubset, 4, 4, 70);
    const int32_t uv0 = AddStream(*mMesh, kUsageTexCoord, 0, kTypeVector2, kDomainSurface, 4, 8, 200);
    // Element 1 says 5, but the info list passed below has a single entry, so the second group
    // must end up with a null info instead of a read past the list.
    AddWords(*mMesh, kUsageSubsetId, {0, 5});
    AddPart(*mMesh, 4, {pos, uv8, bin, sub, uv0});
    RefCountedArray indices;
    ASSERT_TRUE(indices.Allocate(6, 1));
    const uint8_t list[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(indices.mData, list, 6);
    mMesh->mParts[0].mIndices = indices;
    // A group gives its primitive type, part, first index, end index and subset. The end is
    // exclusive: the strip with 2 and 6 covers list positions 2 to 5, which hold 2, 2, 1, 3.
    mMesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}, {kMeshTriangleStrip, 0, 2, 6, 1}};

    // The test takes its own reference so that the info outlives the conversion. The last line
    // gives it back, and the remaining count of 1 shows that the output list added a reference for
    // Uploaded to release.
    cMaterialInfo* info = new cMaterialInfo;
    info->AddRef();
    const std::vector<cMaterialInfo*> inputs = {info};
    Uploaded up;
    OV::ConvertMeshToTz(mMesh, &inputs, up.Lists());

    ASSERT_EQ(up.declarations.size(), 1u);
    ASSERT_EQ(up.vertexBuffers.size(), 1u);
    const VertexDeclaration* d = up.declarations[0];
    ASSERT_EQ(d->count, 2u); // position and texture coordinates 0 only
    // The kinds are the codes of the usage table: 0 for positions and 6 for texture coordinates 0.
    // The second element starts right after the 12 bytes of position, and 12 + 8 gives the stride
    // of 20.
    EXPECT_EQ(d->Elements()[0].kind, 0);
    EXPECT_EQ(d->Elements()[1].kind, 6);
    EXPECT_EQ(d->Elements()[1].offset, 12u);
    EXPECT_EQ(d->stride, 20u);
    // Builds the interleaved layout by hand, position then texture coordinates for each vertex.
    // Vertex 1, for example, is bytes 12 to 23 followed by 208 to 215.
    std::vector<uint8_t> expect;
    for (uint32_t v = 0; v < 4; ++v) {
        for (uint32_t k = 0; k < 12; ++k)
            expect.push_back(uint8_t(v * 12 + k));
        for (uint32_t k = 0; k < 8; ++k)
            expect.push_back(uint8_t(200 + v * 8 + k));
    }
    EXPECT_EQ(ReadVertices(up.vertexBuffers[0]), expect);

    ASSERT_EQ(up.geometries.size(), 2u);
    ASSERT_EQ(up.indexBuffers.size(), 2u);
    ASSERT_EQ(up.materials.size(), 2u);
    ASSERT_EQ(up.infos.size(), 2u);
    EXPECT_EQ(up.indexBuffers[0]->format, 101u);
    EXPECT_EQ(up.indexBuffers[0]->primitiveType, 4u);
    EXPECT_EQ(up.indexBuffers[1]->primitiveType, 5u);
    // Each group gets an index buffer of its own that holds only its range, while both geometries
    // share the part's single vertex buffer.
    EXPECT_EQ(ReadIndices(up.indexBuffers[0]), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(ReadIndices(up.indexBuffers[1]), (std::vector<uint32_t>{2, 2, 1, 3}));
    EXPECT_EQ(up.geometries[1]->Indices(), up.indexBuffers[1]);
    EXPECT_EQ(up.geometries[1]->Stream(0), up.vertexBuffers[0]);
    // No "materialID": the default material for both groups; subset 1 names info 5 of 1.
    EXPECT_EQ(up.materialIds, (std::vector<uint32_t>{OV::kDefaultMaterialId, OV::kDefaultMaterialId}));
    EXPECT_EQ(up.infos[0], info);
    EXPECT_EQ(up.infos[1], nullptr);
    EXPECT_EQ(info->Release(), 1); // the output list's reference remains
}

TEST_F(MeshUploadTest, MaterialIdsComeFromTheSubsetsStream)
{
    const int32_t pos = AddStream(*mMesh, kUsagePosition, 0, kTypeVector3, kDomainPosition, 3, 12, 0);
    AddWords(*mMesh, kUsageMaterialId, {0x11, 0x22});
    AddPart(*mMesh, 3, {pos});
    // The groups name the ids in reverse order, so the expected 0x22, 0x11 can only come from
    // looking up the subset number, not from counting groups.
    mMesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 1}, {kMeshQuadList, 0, 0, 3, 0}};
    Uploaded up;
    OV::ConvertMeshToTz(mMesh, nullptr, up.Lists());
    EXPECT_EQ(up.materialIds, (std::vector<uint32_t>{0x22, 0x11}));
    ASSERT_EQ(up.indexBuffers.size(), 2u);
    // A part without an index list numbers its vertices itself; quads have no graphics type.
    EXPECT_EQ(ReadIndices(up.indexBuffers[0]), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(up.indexBuffers[1]->primitiveType, 0xFFFFFFFFu);
    // With no info list passed, the output still gets one null entry per group, which keeps it
    // parallel to the geometries.
    EXPECT_EQ(up.infos, (std::vector<cMaterialInfo*>{nullptr, nullptr}));
}

TEST_F(MeshUploadTest, MaterialIdsWithTheTopBitSetAreTakenAsTheyAre)
{
    // Hashed names often have the top bit set (the creature paint "TarnCreature" is 0xD480ECFF):
    // such an id names its material; only a subset without an element takes the default.
    const int32_t pos = AddStream(*mMesh, kUsagePosition, 0, kTypeVector3, kDomainPosition, 3, 12, 0);
    // The last value, -1, is 0xFFFFFFFF as an unsigned id and must also pass through unchanged, so
    // no id value can double as a mark for a missing one.
    AddWords(*mMesh, kUsageMaterialId, {int32_t(0xD480ECFFu), int32_t(0x80000000u), -1});
    AddPart(*mMesh, 3, {pos});
    // The stream has three elements, numbered 0 to 2. The fourth group asks for number 3 and is
    // the one that gets the default id.
    mMesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0},
                               {kMeshTriangleList, 0, 0, 3, 1},
                               {kMeshTriangleList, 0, 0, 3, 2},
                               {kMeshTriangleList, 0, 0, 3, 3}};
    Uploaded up;
    OV::ConvertMeshToTz(mMesh, nullptr, up.Lists());
    EXPECT_EQ(up.materialIds,
              (std::vector<uint32_t>{0xD480ECFFu, 0x80000000u, 0xFFFFFFFFu, OV::kDefaultMaterialId}));
}

TEST_F(MeshUploadTest, IndexWidthFollowsTheVertexCount)
{
    // The two counts sit on either side of the limit. With 65,536 vertices the highest index is
    // 65,535, which still fits 16 bits; one vertex more needs 32.
    for (const auto& [vertices, format] : {std::pair{65536, 101u}, std::pair{65537, 102u}}) {
        cMeshData* mesh = cMeshData::Create();
        const int32_t pos =
            AddStream(*mesh, kUsagePosition, 0, kTypeVector3, kDomainPosition, uint32_t(vertices), 12, 0);
        AddPart(*mesh, vertices, {pos});
        // Drawing just the last two vertices as points keeps the index list short while still
        // using the highest index of the part.
        mesh->mPrimitiveGroups = {{kMeshPointList, 0, vertices - 2, vertices, 0}};
        Uploaded up;
        OV::ConvertMeshToTz(mesh, nullptr, up.Lists());
        ASSERT_EQ(up.indexBuffers.size(), 1u);
        EXPECT_EQ(up.indexBuffers[0]->format, format) << vertices;
        // 65,535 written as 16 bits stays whole; 65,536 needs the 32-bit buffer.
        EXPECT_EQ(ReadIndices(up.indexBuffers[0]),
                  (std::vector<uint32_t>{uint32_t(vertices - 2), uint32_t(vertices - 1)}));
        mesh->Release();
    }
}

TEST_F(MeshUploadTest, OneSetOfStreamsLandsInSlotZero)
{
    const int32_t pos = AddStream(*mMesh, kUsagePosition, 0, kTypeVector3, kDomainPosition, 2, 12, 0);
    const int32_t uv0 = AddStream(*mMesh, kUsageTexCoord, 0, kTypeVector2, kDomainSurface, 2, 8, 100);
    const int32_t uv1 = AddStream(*mMesh, kUsageTexCoord, 1, kTypeVector2, kDomainSurface, 2, 8, 150);
    AddPart(*mMesh, 2, {pos, uv0, uv1});
    Uploaded up;
    // The last argument picks the streams with usage index 1, so the position and the first
    // texture coordinates, both with index 0, are left out.
    OV::ConvertMeshToTz(mMesh, nullptr, up.Lists(), 1);
    ASSERT_EQ(up.declarations.size(), 1u);
    ASSERT_EQ(up.declarations[0]->count, 1u);
    // Texture coordinates 1 are declared with the code of texture coordinates 0: 6, not 7. The
    // bytes start at 150, the seed of the second set, which shows that the right stream was taken.
    EXPECT_EQ(up.declarations[0]->Elements()[0].kind, 6);
    std::vector<uint8_t> expect;
    for (uint32_t i = 0; i < 16; ++i)
        expect.push_back(uint8_t(150 + i));
    EXPECT_EQ(ReadVertices(up.vertexBuffers[0]), expect);
    EXPECT_TRUE(up.geometries.empty()); // no groups
}

TEST_F(MeshUploadTest, MultiIndexedPartsTakeElementsThroughTheirIndexArrays)
{
    const int32_t pos = AddStream(*mMesh, kUsagePosition, 0, kTypeVector3, kDomainPosition, 2, 12, 0);
    const int32_t nrm = AddStream(*mMesh, kUsageNormal, 0, kTypeVector3, kDomainSurface, 3, 12, 100);
    // The part begins without stream references because AddPart can only make direct ones. The
    // reference taken next stays valid as long as no further part is added to the mesh.
    AddPart(*mMesh, 3, {});
    MeshPart& part = mMesh->mParts[0];
    RefCountedArray posIndex, nrmIndex;
    ASSERT_TRUE(posIndex.Allocate(3, 2));
    ASSERT_TRUE(nrmIndex.Allocate(3, 1));
    // Vertex v combines position p[v] with normal n[v]. Vertex 0 takes position 1, bytes 12 to 23,
    // and normal 2, bytes 124 to 135. The two arrays use different index widths, and the streams
    // have 2 and 3 elements for 3 vertices, so neither can be read directly by vertex number.
    const uint16_t p[3] = {1, 0, 1};
    const uint8_t n[3] = {2, 2, 0};
    std::memcpy(posIndex.mData, p, 6);
    std::memcpy(nrmIndex.mData, n, 3);
    part.mIndexArrays.push_back(posIndex);
    part.mIndexArrays.push_back(nrmIndex);
    // The second value of a reference is the number of the index array to go through, in the order
    // the arrays were pushed above.
    part.mStreamRefs.push_back({uint16_t(pos), 0});
    part.mStreamRefs.push_back({uint16_t(nrm), 1});
    Uploaded up;
    OV::ConvertMeshToTz(mMesh, nullptr, up.Lists());
    ASSERT_EQ(up.vertexBuffers.size(), 1u);
    std::vector<uint8_t> expect;
    for (uint32_t v = 0; v < 3; ++v) {
        for (uint32_t k = 0; k < 12; ++k)
            expect.push_back(uint8_t(p[v] * 12 + k));
        for (uint32_t k = 0; k < 12; ++k)
            expect.push_back(uint8_t(100 + n[v] * 12 + k));
    }
    EXPECT_EQ(ReadVertices(up.vertexBuffers[0]), expect);
}

TEST_F(MeshUploadTest, AVertexBufferThatCannotBeLockedBuildsNothingForItsPart)
{
    const int32_t pos = AddStream(*mMesh, kUsagePosition, 0, kTypeVector3, kDomainPosition, 3, 12, 0);
    AddPart(*mMesh, 3, {pos});
    mMesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}};
    // Makes the first vertex buffer lock fail. The part's group must then leave no trace either,
    // since a geometry without its vertex buffer could not be drawn and the output lists would no
    // longer match.
    compat::d3d9::FailNth("VB.Lock", 1);
    Uploaded up;
    OV::ConvertMeshToTz(mMesh, nullptr, up.Lists());
    EXPECT_TRUE(up.vertexBuffers.empty());
    EXPECT_TRUE(up.geometries.empty());
    EXPECT_TRUE(up.materials.empty());
}

// Takes three floats per position, so the list length must be a multiple of 3: nine floats become
// three elements of 12 bytes, 36 bytes copied in all.
float Positions(cMeshData& mesh, const std::vector<float>& xyz)
{
    RefCountedArray a;
    EXPECT_TRUE(a.Allocate(int64_t(xyz.size() / 3), 12));
    std::memcpy(a.mData, xyz.data(), 4 * xyz.size());
    mesh.AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, a);
    return 0;
}

TEST_F(MeshUploadTest, BoundsStartFromAnEmptyBoxAndTheRadiusNeverShrinks)
{
    Positions(*mMesh, {0, 0, 1, 3, -4, 0, -1, 2, 2});
    // The box holds the minimum x, y, z and then the maximum. A minimum x of 1 above a maximum of
    // -1 marks it as empty.
    float box[6] = {1, 0, 0, -1, 0, 0};
    float radius = 10;
    OV::ExtendMeshBounds(mMesh, box, &radius);
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{-1, -4, 0, 3, 2, 2}));
    // The farthest point is (3, -4, 0) at a distance of 5, less than the 10 already there, so the
    // radius stays. Starting again from 1 it grows to 5, and the null box shows that the radius
    // can be extended alone.
    EXPECT_EQ(radius, 10.0f);
    radius = 1;
    OV::ExtendMeshBounds(mMesh, nullptr, &radius);
    EXPECT_EQ(radius, 5.0f); // (3, -4, 0)
}

TEST_F(MeshUploadTest, CompiledModelsGainTheListsAndGrowTheirBounds)
{
    Positions(*mMesh, {0, 0, 1, 0, 0, 2, 0, 1, 0});
    // Stream 0 is the position stream, the first one added to this mesh.
    AddPart(*mMesh, 3, {0});
    mMesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}};
    cGameModel* model = new cGameModel;
    model->AddRef();
    // Minimum x above maximum x makes the model's box empty before the meshes are added.
    model->mBoundsMin[0] = 1;
    model->mBoundsMax[0] = -1;
    model->mScale = 0;
    std::vector<uint32_t> ids;
    // The same mesh is passed twice, so each list gains two entries. The callback returns null,
    // which must not keep a geometry from being added.
    OV::AddMeshesToCompiledModel({mMesh, mMesh}, *model, -1, nullptr, [&ids](uint32_t id) {
        ids.push_back(id);
        return static_cast<Materials::cMaterial*>(nullptr);
    });
    EXPECT_EQ(model->mGeometries.size(), 2u);
    EXPECT_EQ(model->mVertexBuffers.size(), 2u);
    EXPECT_EQ(model->mMaterialInfo.size(), 2u);
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(model->mBoundsMin[2], 0.0f);
    EXPECT_EQ(model->mBoundsMax[1], 1.0f);
    EXPECT_EQ(model->mBoundsMax[2], 2.0f);
    // The model's scale takes the part of the radius: from 0 it grows to 2, the distance of (0, 0,
    // 2).
    EXPECT_EQ(model->mScale, 2.0f);
    model->Release();
}


// Element i of a read-back array as bytes.
std::vector<uint8_t> Bytes(const RefCountedArray& a, uint32_t i)
{
    // At steps by the array's stride but only the item size is copied. That lets an element of an
    // interleaved array be compared with the same element of a tightly packed one.
    return std::vector<uint8_t>(a.At(i), a.At(i) + a.mItemSize);
}

TEST_F(MeshUploadTest, ReadBackGivesAMeshPerVertexBufferAndAPartPerIndexBuffer)
{
    const int32_t pos = AddStream(*mMesh, kUsagePosition, 0, kTypeVector3, kDomainPosition, 4, 12, 0);
    const int32_t nrm = AddStream(*mMesh, kUsageNormal, 0, kTypeVector3, kDomainSurface, 4, 12, 60);
    const int32_t uv = AddStream(*mMesh, kUsageTexCoord, 1, kTypeVector2, kDomainSurface, 4, 8, 120);
    AddPart(*mMesh, 4, {pos, nrm, uv});
    mMesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}, {kMeshTriangleStrip, 0, 0, 4, 0}};
    Uploaded up;
    OV::ConvertMeshToTz(mMesh, nullptr, up.Lists());
    ASSERT_EQ(up.geometries.size(), 2u);

    std::vector<cMeshData*> meshes;
    // Ids run parallel to the geometries. They come back as a material id stream in which element
    // i belongs to the group with subset i.
    const uint32_t ids[2] = {5, 6};
    OV::MeshesFromGeometries(2, up.geometries.data(), ids, meshes);
    ASSERT_EQ(meshes.size(), 1u);
    const cMeshData& m = *meshes[0];
    // Both geometries draw from the same vertex buffer, hence one mesh, but each has its own index
    // buffer, hence two parts.
    ASSERT_EQ(m.mParts.size(), 2u); // two index buffers
    ASSERT_EQ(m.mPrimitiveGroups.size(), 2u);
    EXPECT_EQ(m.mPrimitiveGroups[0].mPrimitiveType, kMeshTriangleList);
    EXPECT_EQ(m.mPrimitiveGroups[1].mPrimitiveType, kMeshTriangleStrip);
    EXPECT_EQ(m.mPrimitiveGroups[1].mPart, 1);
    EXPECT_EQ(m.mPrimitiveGroups[1].mEnd, 4);
    EXPECT_EQ(m.mPrimitiveGroups[1].mSubset, 1);
    struct Expect
    {
        int32_t usage, index, type, domain;
        uint16_t size;
    };
    // The texture coordinates went in with the surface domain and come back with the material
    // domain, because the domain is derived from the usage and is not kept in the vertex buffer.
    const Expect streams[] = {{kUsagePosition, 0, kTypeVector3, kDomainPosition, 12},
                              {kUsageNormal, 0, kTypeVector3, kDomainSurface, 12},
                              {kUsageTexCoord, 1, kTypeVector2, kDomainMaterial, 8}};
    for (size_t k = 0; k < 3; ++k) {
        const RefSlot32& s = m.mStreams[k];
        EXPECT_EQ(s.mUsage, streams[k].usage) << k;
        EXPECT_EQ(s.mUsageIndex, streams[k].index) << k;
        EXPECT_EQ(s.mType, streams[k].type) << k;
        EXPECT_EQ(s.mDomain, streams[k].domain) << k;
        EXPECT_EQ(s.mData.mItemSize, streams[k].size) << k;
        // The streams are read in place of the interleaved layout: 12 + 12 + 8 bytes per vertex,
        // so each has a stride of 32 whatever its own item size.
        EXPECT_EQ(s.mData.mStride, 32u) << k;
        for (uint32_t v = 0; v < 4; ++v)
            EXPECT_EQ(Bytes(s.mData, v), Bytes(mMesh->mStreams[k].mData, v)) << k << " vertex " << v;
    }
    const RefCountedArray& idStream = m.FindStreamArray(kUsageMaterialId, 0, kTypeInt32, kDomainSubset);
    ASSERT_EQ(idStream.mCount, 2u);
    EXPECT_EQ(ReadMeshIndex(idStream, 0), 5u);
    EXPECT_EQ(ReadMeshIndex(idStream, 1), 6u);
    EXPECT_EQ(ReadMeshIndex(m.mParts[1].mIndices, 3), 3u);
    EXPECT_TRUE(m.IsWellFormed());
    meshes[0]->Release();
}

TEST_F(MeshUploadTest, GeometriesSharingBothBuffersBecomeGroupsOfOnePart)
{
    const int32_t pos = AddStream(*mMesh, kUsagePosition, 0, kTypeVector3, kDomainPosition, 6, 12, 0);
    AddPart(*mMesh, 6, {pos});
    mMesh->mPrimitiveGroups = {{kMeshQuadList, 0, 0, 6, 0}};
    Uploaded up;
    OV::ConvertMeshToTz(mMesh, nullptr, up.Lists());
    ASSERT_EQ(up.geometries.size(), 1u);
    // A second geometry over the same buffers draws indices 2..5; one without indices is skipped.
    Geometry* second = CreateTzSlotBlock(1);
    Geometry* bare = CreateTzSlotBlock(1);
    ASSERT_TRUE(second && bare);
    second->SetVertexBuffer(0, up.vertexBuffers[0]);
    second->SetIndexBuffer(up.indexBuffers[0]);
    second->startIndex = 2;
    second->SetIndexCount(3);
    bare->SetVertexBuffer(0, up.vertexBuffers[0]);
    Geometry* all[3] = {up.geometries[0], bare, second};
    std::vector<cMeshData*> meshes;
    OV::MeshesFromGeometries(3, all, nullptr, meshes);
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_EQ(meshes[0]->mParts.size(), 1u);
    ASSERT_EQ(meshes[0]->mPrimitiveGroups.size(), 2u);
    // A quad list has no graphics type and was uploaded as 0xFFFFFFFF. That value cannot be turned
    // back, so the group falls back to a triangle list.
    EXPECT_EQ(meshes[0]->mPrimitiveGroups[0].mPrimitiveType, kMeshTriangleList); // a quad list
    EXPECT_EQ(meshes[0]->mPrimitiveGroups[1].mFirst, 2);
    // The end is the start index plus the index count, 2 + 3 = 5, and is exclusive.
    EXPECT_EQ(meshes[0]->mPrimitiveGroups[1].mEnd, 5);
    meshes[0]->Release();
    // Clear detaches the shared buffers before the blocks themselves are freed. The buffers are
    // then destroyed once, by the destructor of Uploaded.
    second->Clear();
    bare->Clear();
    DestroyPlainBlock(second);
    DestroyPlainBlock(bare);
}

TEST_F(MeshUploadTest, ThirtyTwoBitIndicesReadBackWhole)
{
    const int32_t vertices = 65537;
    const int32_t pos = AddStream(*mMesh, kUsagePosition, 0, kTypeVector3, kDomainPosition, vertices, 12, 0);
    AddPart(*mMesh, vertices, {pos});
    RefCountedArray indices;
    ASSERT_TRUE(indices.Allocate(3, 4));
    // Cut to 16 bits, 65536 would come back as 0, so this value shows that the full width survives
    // both directions.
    const uint32_t list[3] = {65536, 1, 65535};
    std::memcpy(indices.mData, list, 12);
    mMesh->mParts[0].mIndices = indices;
    mMesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}};
    Uploaded up;
    OV::ConvertMeshToTz(mMesh, nullptr, up.Lists());
    ASSERT_EQ(up.geometries.size(), 1u);
    std::vector<cMeshData*> meshes;
    OV::MeshesFromGeometries(1, up.geometries.data(), nullptr, meshes);
    ASSERT_EQ(meshes.size(), 1u);
    const RefCountedArray& back = meshes[0]->mParts[0].mIndices;
    ASSERT_EQ(back.mCount, 3u);
    EXPECT_EQ(back.mItemSize, 4u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(ReadMeshIndex(back, i), list[i]);
    meshes[0]->Release();
}

TEST(MeshReadBackCodes, UsagesDomainsSizesAndPrimitiveTypes)
{
    // The position in the list is the graphics usage. The mapping is not an exact inverse of the
    // upload's: codes 6 to 13 all become usage 8, the texture coordinates, and the delta codes 17
    // and 18 give the same usages as 0 and 2.
    const int32_t usages[22] = {1, 1, 2, 5, 6, 5, 8, 8, 8, 8, 8, 8, 8, 8, 9, 10, 1, 1, 2, 3, 4, 1};
    for (int32_t u = 0; u < 22; ++u)
        EXPECT_EQ(OV::TzUsageToMeshUsage(u), usages[u]) << u;
    EXPECT_EQ(OV::ReadBackDomain(kUsageBlendWeight), kDomainPosition);
    EXPECT_EQ(OV::ReadBackDomain(kUsageNormalDelta), kDomainSurface);
    EXPECT_EQ(OV::ReadBackDomain(kUsageTexCoordDelta), kDomainMaterial);
    EXPECT_EQ(OV::ReadBackDomain(kUsagePose), kDomainAny);
    // Sizes in bytes by declaration type. The last entry, 17, is the type of an unused element and
    // takes no space.
    const uint32_t sizes[18] = {4, 8, 12, 16, 4, 4, 8, 4, 4, 4, 8, 4, 8, 4, 4, 4, 8, 0};
    for (uint32_t t = 0; t < 18; ++t)
        EXPECT_EQ(OV::DeclTypeElementSize(t), sizes[t]) << t;
    // Types 1 to 6 keep their number; 0 and anything above 6 become 4, a triangle list.
    const int32_t prims[9] = {4, 1, 2, 3, 4, 5, 6, 4, 4};
    for (uint32_t p = 0; p < 9; ++p)
        EXPECT_EQ(OV::MeshPrimitiveTypeOf(p), prims[p]) << p;
}

// A skinned vertex-data record of n vertices and w weights per vertex, no normals.
std::vector<uint32_t> SkinnedRecord(uint32_t n, uint32_t w)
{
    // Blend indices take 2 bytes each and their number per vertex is rounded up to even, which
    // keeps the weights after them on a 4-byte boundary. For 6 vertices with 5 weights that is 6 *
    // 2 * 6 = 72 bytes of indices and 6 * 4 * 5 = 120 bytes of weights.
    const uint32_t indexBytes = n * 2 * ((w + 1) & ~1u), weightBytes = n * 4 * w;
    std::vector<uint32_t> words((64 + 16 * n + indexBytes + weightBytes) / 4, 0);
    // The header is 16 words long, so the positions start at byte 64 with 16 bytes per vertex.
    // Words 10 and 11 are the byte offsets of the blend indices and weights, 13 is the vertex
    // count and 15 the weights per vertex. With 6 vertices and 5 weights the offsets are 160 and
    // 232.
    words[0] = 1;
    words[1] = 64;
    words[10] = 64 + 16 * n;
    words[11] = words[10] + indexBytes;
    words[13] = n;
    words[15] = w;
    for (uint32_t i = 16; i < words.size(); ++i)
        words[i] = i;
    return words;
}

TEST_F(MeshUploadTest, VertexDataRecordsGiveStreamsByWeightCount)
{
    struct Case
    {
        uint32_t weights;
        int32_t indexType;
        uint16_t indexSize, indexStride;
        int32_t weightType;
        uint16_t weightSize, weightStride;
    };
    // A stream element shows at most four components, but the stride steps over all that are
    // stored. Five weights give 4-component types with strides of 2 * 6 = 12 and 4 * 5 = 20. Three
    // weights give 4 indices, because of the even rounding, but 3 weight values.
    const Case cases[] = {{4, kTypeShort4, 8, 8, kTypeVector4, 16, 16},
                          {5, kTypeShort4, 8, 12, kTypeVector4, 16, 20},
                          {2, kTypeShort2, 4, 4, kTypeVector2, 8, 8},
                          {3, kTypeShort4, 8, 8, kTypeVector3, 12, 12}};
    const uint32_t format = 101;
    IndexBuffer* strip = CreateIndexBuffer(&format, 0, 6, 8, 5);
    IndexBuffer* other = CreateIndexBuffer(&format, 0, 3, 8, 4);
    ASSERT_TRUE(strip && other);
    tz::graphics::IndexBufferLock lock{};
    ASSERT_TRUE(strip->Lock(tz::graphics::kLockWrite, &lock) && lock.data);
    // The indices run down from 5 to 0, so the first one read back, 5, cannot be mistaken for a
    // plain vertex numbering.
    for (uint16_t i = 0; i < 6; ++i)
        static_cast<uint16_t*>(lock.data)[i] = uint16_t(5 - i);
    strip->Unlock(&lock);
    Geometry* a = CreateTzSlotBlock(1);
    Geometry* b = CreateTzSlotBlock(1);
    Geometry* c = CreateTzSlotBlock(1);
    a->SetIndexBuffer(strip);
    a->SetIndexCount(4);
    b->SetIndexBuffer(other);
    c->SetIndexBuffer(strip);
    c->startIndex = 2;
    c->SetIndexCount(4);
    // Links a and c use the strip's index buffer and b uses another one. Only the links that share
    // the buffer passed to the conversion may become groups, so id 0x20 has to be missing from the
    // result.
    const std::vector<OV::VertexDataLink> links = {{a, 0x10}, {b, 0x20}, {c, 0x30}};
    for (const Case& k : cases) {
        // The mesh's arrays point straight into these words, as the data pointer checks below
        // show. The words must therefore outlive the mesh, which is released at the end of each
        // round.
        std::vector<uint32_t> words = SkinnedRecord(6, k.weights);
        auto* record = reinterpret_cast<VertexDataRecord*>(words.data());
        // The record has to be resolved, with its size in bytes, before a mesh can be made from
        // it.
        ASSERT_EQ(ResolveVertexData(record, 4 * words.size()), 1) << k.weights;
        cMeshData* mesh = OV::MeshFromVertexData(record, 2, strip, links, nullptr);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->mStreams.size(), 4u); // positions, indices, weights, material ids
        const RefSlot32& pos = mesh->mStreams[0];
        // The second argument of the conversion, 2 here, becomes the usage index of the streams.
        EXPECT_EQ(pos.mUsageIndex, 2);
        EXPECT_EQ(pos.mData.mStride, 16u);
        EXPECT_EQ(pos.mData.mData, reinterpret_cast<uint8_t*>(words.data()) + 64);
        const RefSlot32& bi = mesh->mStreams[1];
        EXPECT_EQ(bi.mUsage, kUsageBlendIndex);
        EXPECT_EQ(bi.mType, k.indexType) << k.weights;
        EXPECT_EQ(bi.mData.mItemSize, k.indexSize) << k.weights;
        EXPECT_EQ(bi.mData.mStride, k.indexStride) << k.weights;
        const RefSlot32& bw = mesh->mStreams[2];
        EXPECT_EQ(bw.mType, k.weightType) << k.weights;
        EXPECT_EQ(bw.mData.mItemSize, k.weightSize) << k.weights;
        EXPECT_EQ(bw.mData.mStride, k.weightStride) << k.weights;
        EXPECT_EQ(bw.mData.mData, reinterpret_cast<uint8_t*>(words.data()) + words[11]);
        // The strip's two links become groups of part 0 with their ids.
        ASSERT_EQ(mesh->mParts.size(), 1u);
        EXPECT_EQ(ReadMeshIndex(mesh->mParts[0].mIndices, 0), 5u);
        ASSERT_EQ(mesh->mPrimitiveGroups.size(), 2u);
        EXPECT_EQ(mesh->mPrimitiveGroups[0].mPrimitiveType, kMeshTriangleStrip);
        EXPECT_EQ(mesh->mPrimitiveGroups[1].mFirst, 2);
        // Link c starts at index 2 and counts 4, so its group ends at 6.
        EXPECT_EQ(mesh->mPrimitiveGroups[1].mEnd, 6);
        const RefCountedArray& ids = mesh->FindStreamArray(kUsageMaterialId, 0, kTypeInt32, kDomainSubset);
        ASSERT_EQ(ids.mCount, 2u);
        EXPECT_EQ(ReadMeshIndex(ids, 1), 0x30u);
        mesh->Release();
    }
    // The only link here draws from the other index buffer, so no group remains and no mesh is
    // made.
    std::vector<uint32_t> words = SkinnedRecord(6, 4);
    ASSERT_EQ(ResolveVertexData(reinterpret_cast<VertexDataRecord*>(words.data()), 4 * words.size()), 1);
    EXPECT_EQ(OV::MeshFromVertexData(reinterpret_cast<VertexDataRecord*>(words.data()), 0, strip, {{b, 1}}, nullptr),
              nullptr);
    // The geometries let go of their index buffers before these are destroyed below.
    for (Geometry* g : {a, b, c}) {
        g->Clear();
        DestroyPlainBlock(g);
    }
    DestroyIndexBuffer(strip);
    DestroyIndexBuffer(other);
}

TEST_F(MeshUploadTest, VertexDataRecordsWithMoreStreamsThanAPartNumbersAreRefused)
{
    // Records of no vertices resolve whatever their counts; a mesh part numbers its streams
    // in 16 bits with 0xFFFF for none, so a mesh has at most 65,535 streams. Morph indices
    // without normals: positions, material ids and two a channel.
    const uint32_t format = 101;
    IndexBuffer* list = CreateIndexBuffer(&format, 0, 3, 8, 4);
    ASSERT_TRUE(list);
    Geometry* g = CreateTzSlotBlock(1);
    // The geometry uses the same index buffer that is passed to the conversion, so a missing link
    // cannot be the reason for a refusal.
    g->SetIndexBuffer(list);
    struct Case
    {
        // The first value names the header word that gets an offset, which selects the kind of
        // data the record has; the counts go to words 12, 14 and 15. With 32,766 channels there
        // are 2 * 32,766 + 2 = 65,534 streams, and one channel more makes 65,536. The 0xFFFFFFFF
        // rows guard the sum itself: 2 * 0xFFFFFFFF + 2 would wrap to 0 in 32 bits and look
        // acceptable.
        uint32_t word, targets, channels, weights;
        size_t streams; // 0: refused
    } cases[] = {
        {9, 0, 32766, 0, 65534},
        {9, 0, 32767, 0, 0},
        {9, 0, 0xFFFFFFFF, 0, 0},
        {1, 65533, 0, 0, 65535}, // positions and one a target
        {1, 65534, 0, 0, 0},
        {1, 0xFFFFFFFF, 0, 0, 0},
        {11, 0, 0, 16383, 4},
        {11, 0, 0, 16384, 0}, // a stride of 65,536 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << " " << c.targets << " " << c.channels << " " << c.weights);
        // The record is just its 64-byte header, so an offset of 64 points at its end. That is
        // enough for zero vertices and keeps the huge counts from needing any data.
        std::vector<uint32_t> words(16, 0);
        words[0] = 1;
        words[1] = 64;
        words[c.word] = 64;
        // Weights come together with blend indices, so this case needs both offsets.
        if (c.word == 11)
            words[10] = 64;
        words[12] = c.targets;
        words[14] = c.channels;
        words[15] = c.weights;
        auto* record = reinterpret_cast<VertexDataRecord*>(words.data());
        // Resolving must succeed for each case, which leaves the refusal to the conversion.
        ASSERT_EQ(ResolveVertexData(record, 64), 1);
        cMeshData* mesh = OV::MeshFromVertexData(record, 0, list, {{g, 1}}, nullptr);
        EXPECT_EQ(mesh ? mesh->mStreams.size() : 0, c.streams);
        if (mesh)
            mesh->Release();
    }
    g->Clear();
    DestroyPlainBlock(g);
    DestroyIndexBuffer(list);
}

} // namespace
