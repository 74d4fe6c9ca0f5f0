/*
 * Checks where an effects model gets its meshes, bounds and radius: from element records, a
 * compiled game model, an arena container or the built-in cube. Two draw tests then look at the
 * alpha test of single models and at the shared colour constant. Models are reference counted by
 * hand, and several tests end by expecting Release to return 0, which catches a leaked reference.
 * The messenger slot is static and holds a lambda over a local vector, so the tests that set it
 * also empty it.
 */
#include "graphics/objects/effects_renderer/tests/EffectsRendererFixture.h"

namespace {

using namespace Plexa;
using namespace EffectsTest;

TEST(EffectsModelTest, BoundsComeFromBoxesElseVerticesElseTheUnitCube)
{
    std::vector<uint32_t> messages;
    cEffectsModel::MessengerSlot() = [&messages](uint32_t id, cEffectsModel*) { messages.push_back(id); };
    auto* model = new cEffectsModel;
    model->AddRef();
    cEffectsModel::ContainerElements elements;
    // The vertex data carries two corner points, (1, 2, 3) and (-4, 5, 0.5); the expected box is
    // their minimum and maximum per axis.
    elements.mVertexData.push_back({7, {1, 2, 3, -4, 5, 0.5f}, true, false, true});
    elements.mMeshes.push_back({7, 0x10, false, {}});
    model->BuildFromElements(elements);
    EXPECT_EQ(std::vector<float>(model->GetBounds(), model->GetBounds() + 6), (std::vector<float>{-4, 2, 0.5f, 1, 5, 3}));
    // The radius is the largest absolute coordinate of the box, here the 5 of y, and not the
    // distance to a corner.
    EXPECT_EQ(model->GetRadius(), 5.0f);
    ASSERT_EQ(model->GetMeshes().size(), 1u);
    EXPECT_STREQ(model->GetMeshes()[0].mFormat, "V3FN4BT2F");
    // Building again replaces the earlier result: with neither boxes nor vertices the bounds fall
    // back to the unit cube. This build announces itself too, hence two messages.
    model->BuildFromElements({});
    EXPECT_EQ(std::vector<float>(model->GetBounds(), model->GetBounds() + 6), (std::vector<float>{-1, -1, -1, 1, 1, 1}));
    EXPECT_EQ(model->GetRadius(), 1.0f);
    EXPECT_EQ(messages, (std::vector<uint32_t>{0x1F62DA38, 0x1F62DA38}));
    EXPECT_EQ(Zo::StdC::FNV1HashString8NoCase("MessageEffectsModelLoaded"), 0x1F62DA38u);
    // The lambda refers to the local vector, so it must be gone before this test returns.
    cEffectsModel::MessengerSlot() = nullptr;
    model->Release();
}

TEST(EffectsModelTest, TheDefaultCubeHas24VerticesAnd36Indices)
{
    float vertices[24][6];
    uint16_t indices[36];
    cEffectsModel::CubeGeometry(vertices, indices);
    // A face has four vertices of its own and two triangles, 0 1 2 and 2 1 3. The next face
    // repeats the pattern 4 higher, so six faces make 24 vertices and 36 indices.
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 12), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    for (const auto& vertex : vertices) {
        // Every vertex is a corner of the cube whose normal is the axis of its face.
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(std::fabs(vertex[a]), 1.0f);
        const float normalLength = std::fabs(vertex[3]) + std::fabs(vertex[4]) + std::fabs(vertex[5]);
        EXPECT_EQ(normalLength, 1.0f);
        for (int a = 0; a < 3; ++a)
            if (vertex[3 + a] != 0.0f) {
                // The sum of 1 alone would also accept a normal such as (0.5, 0.5, 0). Since the
                // coordinates are 1 or -1, this equality leaves room for a single non-zero
                // component.
                EXPECT_EQ(vertex[a], vertex[3 + a]);
            }
    }
    cEffectsModel* cube = cEffectsModel::MakeDefaultCube(nullptr);
    EXPECT_EQ(cube->GetMeshes()[0].mVertexCount, 24u);
    EXPECT_EQ(cube->GetMeshes()[0].mMaterialId, 0x9473A597u);
    EXPECT_EQ(cube->GetRadius(), 1.0f);
    // The caller owns the one reference of a new cube, so this release destroys it.
    EXPECT_EQ(cube->Release(), 0);
}

TEST_F(EffectsRendererTest, ASingleModelWithAlphaZeroIsNotDrawn)
{
    mRenderer->SetUseDefaults(true);
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateSingleModel(kNoResource, handle, 2.0f));
    mRenderer->SetSingleModelVisible(handle, true);
    Transform transform;
    // Places the model ahead of the camera, so that culling cannot be what keeps the draw count at
    // 0.
    transform.mPosition[1] = 20.0f;
    transform.mFlags = Transform::kFlagPosition;
    mRenderer->SetSingleModelTransform(handle, transform);
    // The scale given at creation survives a transform whose flags carry just a position.
    EXPECT_EQ(mRenderer->GetSingleModels()[0].mTransform.mScale, 2.0f);
    const float colour[3] = {1, 1, 1};
    mRenderer->SetSingleModelColor(handle, colour, 0.0f);
    mRenderer->Draw(kPassSingleModels, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mSingleDraws, 0u);
    mRenderer->SetSingleModelColor(handle, colour, 0.5f);
    mRenderer->Draw(kPassSingleModels, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mSingleDraws, 1u);
}

TEST_F(EffectsDeviceTest, TheCubeIsOnTheDeviceAndOneColourIsSetOnce)
{
    cEffectsModel* cube = cEffectsModel::MakeDefaultCube(nullptr);
    const cEffectsModel::Mesh& mesh = cube->GetMeshes()[0];
    ASSERT_NE(mesh.mGeometry, nullptr);
    ASSERT_NE(mesh.mGeometry->Indices(), nullptr);
    EXPECT_EQ(mesh.mGeometry->Indices()->count, 36u);
    EXPECT_EQ(mesh.mGeometry->Stream(0)->count, 24u);
    EXPECT_EQ(mesh.mGeometry->Stream(0)->stride, 24u); // V3FN3F
    // The constant and the mesh counter outlive a single test, so the checks compare with the
    // values read here rather than with 0.
    const uint32_t changes = ColorConstant().mChanges;
    const float red[4] = {1, 0, 0, 0.5f};
    const uint32_t drawn = cEffectsModel::DrawnMeshes();
    cube->Draw(red, nullptr, 0, nullptr);
    cube->Draw(red, nullptr, 0, nullptr);
    // The second draw finds its colour already set and skips the write, but its mesh still counts
    // as drawn.
    EXPECT_EQ(ColorConstant().mChanges, changes + 1);
    EXPECT_EQ(cEffectsModel::DrawnMeshes(), drawn + 2);
    EXPECT_EQ(std::vector<float>(ColorConstant().mValue, ColorConstant().mValue + 4), (std::vector<float>{1, 0, 0, 0.5f}));
    EXPECT_EQ(cube->Release(), 0);
}

TEST_F(EffectsDeviceTest, ABuiltModelLendsItsGeometriesMaterialsAndBounds)
{
    auto* game = new cGameModel;
    game->AddRef();
    tz::graphics::VertexDeclaration* declaration = ParseVertexFormat("V3FN3F");
    tz::graphics::VertexBuffer* vertices = CreateVertexBuffer(declaration, 5, 0);
    tz::graphics::Geometry* geometry = CreateTzSlotBlock(1);
    ASSERT_NE(geometry, nullptr);
    geometry->SetVertexBuffer(0, vertices);
    game->mGeometries.push_back(geometry);
    game->mVertexBuffers.push_back(vertices);
    game->mDeclarations.push_back(declaration);
    // The game model stores the address of this local, so the material has to outlive both models.
    Materials::cMaterial material;
    game->mMaterials.push_back(&material);
    const float low[3] = {-2, -1, -3}, high[3] = {1, 4, 2};
    std::copy(low, low + 3, game->mBoundsMin);
    std::copy(high, high + 3, game->mBoundsMax);
    std::vector<uint32_t> messages;
    cEffectsModel::MessengerSlot() = [&messages](uint32_t id, cEffectsModel*) { messages.push_back(id); };
    auto* model = new cEffectsModel;
    model->AddRef();
    ASSERT_TRUE(model->InitFromCompiledModel(game));
    ASSERT_EQ(model->GetMeshes().size(), 1u);
    EXPECT_EQ(model->GetMeshes()[0].mGeometry, geometry);
    EXPECT_EQ(model->GetMeshes()[0].mMaterial, &material);
    EXPECT_EQ(model->GetMeshes()[0].mVertexCount, 5u);
    EXPECT_EQ(std::vector<float>(model->GetBounds(), model->GetBounds() + 6), (std::vector<float>{-2, -1, -3, 1, 4, 2}));
    // The largest absolute coordinate again: 4 from the upper y, ahead of the 3 from the lower z.
    EXPECT_EQ(model->GetRadius(), 4.0f);
    EXPECT_TRUE(messages.empty()); // only models built from containers announce themselves
    // Its format is the tenth plain format: a model set of it may be instanced.
    EffectsTest::FakeResources resources;
    // This second reference stands for the map's entry. It is the last one dropped below, which is
    // why the final Release must return 0.
    model->AddRef();
    resources.mModels[0x99] = model;
    // The system is created before the renderer that uses it and destroyed after that renderer is
    // released.
    cEffectsRendererSystem system;
    system.Create();
    auto* renderer = new cEffectsRenderer(&resources, &system);
    renderer->Initialize(0);
    DrawSettings settings;
    settings.mFirstKey = 0x99;
    int32_t handle = -1;
    ASSERT_TRUE(renderer->CreateModelParticleSet(nullptr, settings, handle));
    // The format index counts from 0, so the tenth format is 9.
    EXPECT_EQ(renderer->GetModelSets()[size_t(handle)].mInstancing, 9);
    renderer->Release();
    system.Destroy();
    cEffectsModel::MessengerSlot() = nullptr;
    model->Release();
    // The test's own reference goes first; the geometry stays usable through the reference the
    // effects model took in InitFromCompiledModel.
    game->Release(); // the effects model still holds it
    resources.mModels.clear();
    EXPECT_EQ(model->Release(), 0);
    ClearVertexDeclarationCache();
}

// A mesh element of a model container: its geometry's slot, a word, its material word.
struct MeshElementRecord
{
    uint32_t geometry, unused, material;
};

TEST_F(EffectsDeviceTest, AContainerWithoutBoxesTakesItsVerticesBounds)
{
    // Three vertices of "V3FN3F" (position, normal).
    tz::graphics::VertexDeclaration* declaration = ParseVertexFormat("V3FN3F");
    tz::graphics::VertexBuffer* vertices = CreateVertexBuffer(declaration, 3, 2);
    ASSERT_NE(vertices, nullptr);
    const float data[3][6] = {{1, 2, 3, 0, 0, 1}, {-4, 5, 0.5f, 0, 0, 1}, {0, -1, 2, 0, 0, 1}};
    void* locked = vertices->Lock(tz::graphics::kBufferWrite, 0, 0);
    ASSERT_NE(locked, nullptr);
    std::memcpy(locked, data, sizeof data);
    vertices->Unlock();
    tz::graphics::Geometry* geometry = CreateTzSlotBlock(1);
    geometry->SetVertexBuffer(0, vertices);
    // The record names its geometry by slot number instead of by pointer. The slot acquired here
    // is given back once the model and both containers are released.
    MeshElementRecord mesh{tz::graphics::AcquireSlot(geometry), 0, 0};
    cObjectArenaResource* container = instance_test::MakeArena({{0x2001A, &mesh, sizeof mesh}});

    std::vector<uint32_t> messages;
    cEffectsModel::MessengerSlot() = [&messages](uint32_t id, cEffectsModel*) { messages.push_back(id); };
    auto* model = new cEffectsModel;
    model->AddRef();
    ASSERT_TRUE(model->InitFromArena(container));
    ASSERT_EQ(model->GetMeshes().size(), 1u);
    EXPECT_EQ(model->GetMeshes()[0].mGeometry, geometry);
    // Minimum and maximum over the three positions: x from -4 to 1, y from -1 to 5, z from 0.5 to
    // 3.
    EXPECT_EQ(std::vector<float>(model->GetBounds(), model->GetBounds() + 6), (std::vector<float>{-4, -1, 0.5f, 1, 5, 3}));
    EXPECT_EQ(model->GetRadius(), 5.0f);
    EXPECT_EQ(messages, (std::vector<uint32_t>{0x1F62DA38}));

    // With a bounding-box element the box stands, whatever the vertices say.
    float box[8] = {-9, -9, -9, 0, 9, 9, 9, 0};
    cObjectArenaResource* boxed = instance_test::MakeArena({{0x2001A, &mesh, sizeof mesh}, {0x80005, box, sizeof box}});
    ASSERT_TRUE(model->InitFromArena(boxed));
    EXPECT_EQ(std::vector<float>(model->GetBounds(), model->GetBounds() + 6), (std::vector<float>{-9, -9, -9, 9, 9, 9}));
    // The model goes before the containers it was read from, and the slot and its geometry go
    // last.
    EXPECT_EQ(model->Release(), 0);
    cEffectsModel::MessengerSlot() = nullptr;
    boxed->Release();
    container->Release();
    tz::graphics::ReleaseSlot(mesh.geometry);
    DestroyGeometry(geometry);
    ClearVertexDeclarationCache();
}

} // namespace
