/*
 * Checks how a model instance draws through a cut drawable: which pieces appear, at which
 * position, and when the cut is made. The fixture builds a model of two triangle meshes and an
 * instance at x = 5, and puts a recording hook into a pipeline. A test hands a drawable to Show
 * and then calls Draw, which dispatches the instance and returns the world x of each prepared
 * geometry. Hook and tests share gDrawnAtX, which Draw empties first, so a result covers one
 * dispatch.
 */
#include "graphics/mesh/cut/CutModelDrawable.h"

#include "app/kernel/render/MeshData.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/cut/PlacementPool.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/tests/MeshFixtures.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstdlib>

namespace {

namespace g = tz::graphics;
using namespace MeshTest;

// The world position each draw was asked for.
std::vector<float> gDrawnAtX;

// Installed as the pipeline's prepare hook, it notes one x per geometry. The translation sits in
// the fourth row of the world matrix, so m[3][0] is its x.
int RecordingPrepare(g::Geometry*)
{
    gDrawnAtX.push_back(g::Driver().requested.ff.world.m[3][0]);
    return 1;
}

class CutModelDrawableTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        gDrawnAtX.clear();
        RegisterEngineShaderData();
        mPipeline.prepare = RecordingPrepare;
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        // A pass-0 state that sets the depth test and leaves the cull mode alone.
        const uint32_t size = g::RenderStateDescription::GetSizeRequirements(4).kinds[0].size;
        // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding: 20
        // bytes would become (20 + 15) & ~15 = 32.
        mDescription = std::aligned_alloc(16, (size + 15) & ~15u);
        // The capacity of 4 must match the one the size was computed for.
        g::RenderStateDescription* description = g::RenderStateDescription::Init(mDescription, 0, 4);
        description->SetRenderState(D3DRS_ZFUNC, 4, false);
        mBlock = CreateRenderStateBlock(description);
        mMaterial.mPasses[0] = {0, 1};
        mMaterial.mStates[0] = mBlock;

        // Two one-triangle meshes.
        mModel = new cGameModel;
        mModel->AddRef();
        // The triangles lie at z = 0 and z = 1 and both span x = 0 to 1, so a plane across x
        // treats them alike.
        for (int i = 0; i < 2; ++i) {
            cMeshData* mesh = cMeshData::Create();
            mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition,
                                     Floats({0, 0, float(i), 1, 0, float(i), 0, 1, float(i)}, 3));
            mesh->mParts.push_back(Part({0}, 3, Indices({0, 1, 2}, 2)));
            mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 3, 0});
            Materials::cMaterial* material = &mMaterial;
            OV::AddMeshToCompiledModel(mesh, *mModel, -1, nullptr, [material](uint32_t) { return material; });
            mesh->Release();
        }
        mInstance = new cModelInstance;
        mInstance->AddRef();
        mInstance->InitFromModel(mModel);
        const float at[3] = {5, 0, 0};
        mInstance->transform.SetPosition(at);
    }
    void TearDown() override
    {
        mInstance->Release();
        mModel->Release();
        mDevice->EndScene();
        // The current pipeline is a member of this fixture, so the link must let go of it before
        // the fixture is destroyed.
        g::link::SetCurrentPipeline(nullptr);
        DestroyRenderStateBlock(mBlock);
        // Init built the description in raw storage, so it is cleared by hand before the memory is
        // freed.
        static_cast<g::RenderStateDescription*>(mDescription)->Clear();
        std::free(mDescription);
        GraphicsWorldFixture::TearDown();
    }

    // Draws the instance with the drawable as its only content.
    void Show(OV::CutModelDrawable* drawable)
    {
        // Show uses up the caller's reference. A test may go on reading the drawable only while
        // the instance holds it.
        mInstance->SetCustomDrawable(drawable, true);
        drawable->Release(); // the instance holds it
    }
    std::vector<float> Draw()
    {
        g::link::SetCurrentPipeline(&mPipeline);
        gDrawnAtX.clear();
        mInstance->Dispatch(nullptr, nullptr, nullptr);
        return gDrawnAtX;
    }
    uint32_t DeviceCull() const { return compat::d3d9::Mirror(mDevice).renderStates[D3DRS_CULLMODE]; }

    // Keeps everything whole (everything lies outside z > -100).
    OV::MeshCutter* KeepAll()
    {
        const float plane[4] = {0, 0, 1, -100};
        return OV::CreateMeshCutter(OV::kClipKeepOutside, OV::kCutPlane, plane, 0);
    }

    g::Pipeline mPipeline{};
    void* mDescription = nullptr;
    g::RenderStateBlock* mBlock = nullptr;
    Materials::cMaterial mMaterial;
    cGameModel* mModel = nullptr;
    cModelInstance* mInstance = nullptr;
};

TEST_F(CutModelDrawableTest, WithoutPlacementsEachPieceDrawsOnceAtTheInstanceAndCutsOnce)
{
    OV::MeshCutter* cutter = KeepAll();
    OV::CutModelDrawable* drawable = OV::CreateCutModelDrawable(cutter, nullptr);
    // The cut is not made until the first draw, so from here on the drawable's own hold has to
    // keep the cutter alive.
    cutter->Release();
    ASSERT_NE(drawable, nullptr);
    Show(drawable);
    // Without this check the one after the draw could pass although the draw had left the cull
    // mode alone.
    ASSERT_NE(DeviceCull(), 1u);
    EXPECT_EQ(Draw(), (std::vector<float>{5, 5}));
    EXPECT_EQ(DeviceCull(), 1u) << "back faces show";
    ASSERT_EQ(drawable->GeometryLists().size(), 1u);
    // A copy, so that the second draw's list is compared with what the first draw left and not
    // with itself.
    const OV::GeometryList first = drawable->GeometryLists()[0];
    ASSERT_EQ(first.size(), 2u);
    // The tags number the source meshes: piece 0 comes from the mesh at z = 0, piece 1 from the
    // one at z = 1.
    EXPECT_EQ(first[0].second, 0u);
    EXPECT_EQ(first[1].second, 1u);
    EXPECT_EQ(Draw().size(), 2u);
    EXPECT_EQ(drawable->GeometryLists()[0], first) << "the cut is made on the first draw only";
    EXPECT_EQ(OV::CreateCutModelDrawable(nullptr, nullptr), nullptr);
}

TEST_F(CutModelDrawableTest, PlacementsDrawTheirListAtEachRecordInUse)
{
    // A splitter at x > 0.5: each triangle straddles and goes whole to side A in mode 0,
    // leaving list 1 empty.
    const float plane[4] = {1, 0, 0, 0.5f};
    OV::MeshCutter* cutter = OV::CreateMeshCutter(OV::kSplit, OV::kCutPlane, plane, 0);
    auto* set = new OV::PlacementSet;
    set->AddRef();
    // Pools pair with the cutter's lists by index. A splitter turns one list into two, so pool 2
    // has no partner.
    set->mPools.resize(3);
    OV::TransformPair pair;
    for (float x : {1.0f, 2.0f, 3.0f}) {
        const float at[3] = {x, 0, 0};
        pair.mWorld.SetPosition(at);
        set->mPools[0].Add(pair);
        set->mPools[2].Add(pair); // no list of its own: never drawn
    }
    // Frees the record at x = 2, leaving records 0 and 2 in use.
    set->mPools[0].Remove(1);
    Show(OV::CreateCutModelDrawable(cutter, set));
    cutter->Release();
    // List 0 holds two pieces, and a record draws both before the next record's turn. The
    // instance's x = 5 is not added: the record's mWorld is used as it stands.
    EXPECT_EQ(Draw(), (std::vector<float>{1, 1, 3, 3}));

    set->mPools[0].Remove(0);
    set->mPools[0].Remove(2);
    // An emptied pool does not fall back to drawing at the instance, as a drawable made without
    // placements does.
    EXPECT_TRUE(Draw().empty()) << "a pool whose records are all free draws nothing";
    set->Release();
}

} // namespace
