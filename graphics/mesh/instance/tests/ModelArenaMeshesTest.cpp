// The material ids of an arena's meshes: each mesh link's material word becomes the
// material manager's id for that word of the arena; a word naming no compiled state of the
// arena gives none; the ids keep the containers of their materials alive. An instance
// read from an arena takes the same materials, and meshes read from an arena's vertex data
// keep the arena's resource alive.
#include "InstanceTestSupport.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/core/materials/ArenaContainerSource.h"
#include "graphics/core/materials/IMaterialContainer.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/tests/CompiledBlock.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/system/VertexDataRecord.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"

namespace {

using namespace instance_test;
using MaterialTest::cBlock;
namespace g = tz::graphics;

class ModelArenaMeshesTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        ASSERT_TRUE(Materials::EnsureArenaCore());
        mManager = new Materials::cMaterialManager();
        SetMaterialManager(mManager);
        mModel = new cGameModel;
        mModel->AddRef();
        // Two one-triangle meshes: two geometries with buffers of their own.
        for (int i = 0; i < 2; ++i) {
            cMeshData* mesh = TriangleMesh({0, 0, 0, 1, 0, 0, 0, 1, float(i)}, {0, 1, 2}, {{0, 3}});
            OV::AddMeshToCompiledModel(mesh, *mModel, -1, nullptr, [](uint32_t) { return nullptr; });
            mesh->Release();
        }
        ASSERT_EQ(mModel->mGeometries.size(), 2u);
    }
    void TearDown() override
    {
        SetMaterialManager(nullptr);
        if (mManager)
            mManager->Release();
        mModel->Release();
        for (uint32_t slot : mSlots)
            g::ReleaseSlot(slot);
        GraphicsWorldFixture::TearDown();
    }
    uint32_t Word(const void* object)
    {
        mSlots.push_back(g::AcquireSlot(object));
        return mSlots.back();
    }
    static std::vector<uint32_t> Ids(const cMeshData* mesh)
    {
        const RefCountedArray& ids = mesh->FindStreamArray(kUsageMaterialId);
        std::vector<uint32_t> out(ids.mCount);
        for (uint32_t i = 0; i < ids.mCount; ++i)
            std::memcpy(&out[i], ids.At(i), 4);
        return out;
    }
    static int32_t References(cObjectArenaResource* resource)
    {
        resource->AddRef();
        return resource->Release();
    }

    Materials::cMaterialManager* mManager = nullptr;
    cGameModel* mModel = nullptr;
    std::vector<uint32_t> mSlots;
};

} // namespace

TEST_F(ModelArenaMeshesTest, LinkWordsBecomeTheArenasMaterialIds)
{
    cBlock own(D3DRS_CULLMODE, 1), foreign(D3DRS_CULLMODE, 3);
    ASSERT_TRUE(own.mBlock && foreign.mBlock);
    const uint32_t ownWord = Word(own.mBlock), foreignWord = Word(foreign.mBlock);
    uint32_t linkOwn[3] = {Word(mModel->mGeometries[0]), 1, ownWord};
    uint32_t linkForeign[3] = {Word(mModel->mGeometries[1]), 1, foreignWord};
    cObjectArenaResource* a = MakeArena({{0x2001A, linkOwn, sizeof linkOwn},
                                         {0x2001A, linkForeign, sizeof linkForeign},
                                         {Materials::kCompiledStateType, own.mBlock, own.mBlock->size}});
    uint32_t linkB[3] = {linkOwn[0], 1, foreignWord};
    cObjectArenaResource* b = MakeArena({{0x2001A, linkB, sizeof linkB},
                                         {Materials::kCompiledStateType, foreign.mBlock, foreign.mBlock->size}});

    std::vector<cMeshData*> meshes;
    OV::ReadArenaMeshes(a, meshes);
    ASSERT_EQ(meshes.size(), 2u);
    // The first dynamic id of a fresh manager is 512; the other arena's state is not this
    // arena's material.
    EXPECT_EQ(Ids(meshes[0]), std::vector<uint32_t>{512});
    EXPECT_EQ(Ids(meshes[1]), std::vector<uint32_t>{Materials::kNoMaterial});
    const Materials::cMaterial* material = mManager->GetMaterial(512);
    EXPECT_EQ(material->mStates[0], own.mBlock);

    std::vector<cMeshData*> fromB;
    OV::ReadArenaMeshes(b, fromB);
    ASSERT_EQ(fromB.size(), 1u);
    EXPECT_EQ(Ids(fromB[0]), std::vector<uint32_t>{513}) << "numbered only in its own arena";
    for (cMeshData* m : fromB)
        m->Release();

    // The mesh's ids keep the material's container (and so the arena) after the manager
    // lets it go.
    a->Release();
    Materials::IMaterialContainer* container = mManager->GetMaterialContainer(512);
    ASSERT_NE(container, nullptr);
    container->Release();
    mManager->ReleaseContainer(container);
    EXPECT_EQ(material->mLoaded, 0);
    EXPECT_EQ(References(a), 1) << "held by the mesh's ids alone";
    for (cMeshData* m : meshes)
        m->Release();
    // The manager holds the other arena's container until it goes, before the states do.
    SetMaterialManager(nullptr);
    mManager->Release();
    mManager = nullptr;
    EXPECT_EQ(References(b), 1);
    b->Release();
}

TEST_F(ModelArenaMeshesTest, WithoutAManagerNoWordNamesAMaterial)
{
    cBlock own(D3DRS_CULLMODE, 1);
    ASSERT_NE(own.mBlock, nullptr);
    uint32_t link[3] = {Word(mModel->mGeometries[0]), 1, Word(own.mBlock)};
    cObjectArenaResource* a =
        MakeArena({{0x2001A, link, sizeof link}, {Materials::kCompiledStateType, own.mBlock, own.mBlock->size}});
    SetMaterialManager(nullptr);
    std::vector<cMeshData*> meshes;
    OV::ReadArenaMeshes(a, meshes);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(Ids(meshes[0]), std::vector<uint32_t>{Materials::kNoMaterial});
    meshes[0]->Release();
    a->Release();
}

TEST_F(ModelArenaMeshesTest, AnInstanceWithoutAResolverTakesTheArenasMaterialIds)
{
    cBlock own(D3DRS_CULLMODE, 1);
    ASSERT_NE(own.mBlock, nullptr);
    uint32_t linkOwn[3] = {Word(mModel->mGeometries[0]), 1, Word(own.mBlock)};
    uint32_t linkNone[3] = {Word(mModel->mGeometries[1]), 1, 0x7777};
    cObjectArenaResource* a = MakeArena({{0x2001A, linkOwn, sizeof linkOwn},
                                         {0x2001A, linkNone, sizeof linkNone},
                                         {Materials::kCompiledStateType, own.mBlock, own.mBlock->size}});
    auto* instance = new cModelInstance;
    instance->AddRef();
    ASSERT_TRUE(instance->InitFromObjectResource(a));
    ASSERT_EQ(instance->materials.size(), 2u);
    // The word is numbered as the arena's material (the first dynamic id, 512), never taken
    // as an id itself; a word naming no state of the arena gives no material.
    Materials::cMaterial* material = instance->materials[0];
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material, mManager->GetMaterial(512));
    EXPECT_EQ(material->mStates[0], own.mBlock);
    EXPECT_EQ(instance->materials[1], nullptr);
    instance->Release();
    SetMaterialManager(nullptr);
    mManager->Release();
    mManager = nullptr;
    a->Release();
}

TEST_F(ModelArenaMeshesTest, VertexDataMeshesOutliveTheReleasedArena)
{
    // A record of three vertices (positions, normals, texture coordinates) in memory the
    // arena resource owns: it is freed with the resource.
    constexpr uint32_t kBytes = 64 + 3 * 16 * 3;
    RefCountedArray memory;
    ASSERT_TRUE(memory.Allocate(kBytes / 4, 4));
    auto* words = reinterpret_cast<uint32_t*>(memory.mData);
    words[0] = 1;
    words[1] = 64;
    words[2] = 112;
    words[4] = 160;
    words[13] = 3;
    auto* floats = reinterpret_cast<float*>(memory.mData);
    for (uint32_t v = 0; v < 3; ++v)
        for (uint32_t c = 0; c < 3; ++c) {
            floats[16 + 4 * v + c] = float(10 * v + c);       // position
            floats[28 + 4 * v + c] = c == 2 ? 1.0f : 0.0f;    // normal
            floats[40 + 4 * v + c] = float(100 + 10 * v + c); // texture coordinate
        }
    auto* record = reinterpret_cast<VertexDataRecord*>(memory.mData);
    ASSERT_EQ(ResolveVertexData(record, kBytes), 1);
    g::Geometry* geometry = mModel->mGeometries[0];
    uint32_t link[3] = {Word(geometry), 1, 0x7777};
    cObjectArenaResource* a = MakeArena({{0x2001A, link, sizeof link},
                                         {kVertexDataTypeId, record, kBytes},
                                         {g::kIndexBufferType, geometry->Indices(), sizeof(g::IndexBuffer)}});
    a->Hold(memory.GetBlock());
    memory.Release();

    std::vector<cMeshData*> meshes;
    OV::ReadArenaMeshes(a, meshes);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_GT(References(a), 1) << "the meshes hold the arena";
    a->Release();
    // Every stream into the record still reads it.
    struct Case
    {
        int32_t usage;
        uint32_t element;
        std::vector<float> expected;
    };
    const Case cases[] = {{kUsagePosition, 2, {20, 21, 22}},
                          {kUsageNormal, 1, {0, 0, 1}},
                          {kUsageTexCoord, 2, {120, 121}}};
    for (const Case& c : cases) {
        const RefCountedArray& stream = meshes[0]->FindStreamArray(c.usage);
        ASSERT_EQ(stream.mCount, 3u) << c.usage;
        std::vector<float> got(c.expected.size());
        std::memcpy(got.data(), stream.At(c.element), 4 * got.size());
        EXPECT_EQ(got, c.expected) << c.usage;
    }
    meshes[0]->Release();
}
