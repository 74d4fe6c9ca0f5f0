/*
 * Renders one bake direction in two draws, depth first and visibility second, because the second
 * samples the raster the first one wrote. SetUp has to come before Render, which otherwise returns
 * at once, and Reset ends the job so that it can be set up for another bake. Depending on
 * mUseMeshes, both draws go through DrawAOMeshes or through the model world. The texture and
 * samplers of the depth stage are borrowed for the second draw and put back, and the manager's
 * accumulation passes run last.
 */
#include "graphics/lighting/bake/AmbientOcclusionJob.h"

#include "app/kernel/render/MeshData.h"
#include "compat/d3d9/d3d9types.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/lighting/bake/BakeManager.h"
#include "graphics/mesh/upload/MeshStreaming.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"
#include "app/kernel/AppServiceTables.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>

namespace Bake {

namespace {

constexpr uint32_t kCompareLessEqual = 4, kCompareAlways = 8;
constexpr uint32_t kFilterPoint = 1, kAddressClamp = 3;

void Bind(cViewer* viewer, const RenderTargetHandle& key)
{
    BindTarget(viewer, key, true);
}

void DrawWorld(cModelWorld* world, uint32_t flags, cViewer* viewer, FrameStatistics* context)
{
    if (!world)
        return;
    // The bake's world is drawn whether it is enabled or not.
    IViewer* viewers[4] = {viewer, nullptr, nullptr, nullptr};
    world->RenderWhetherEnabled(flags, viewers, context);
}

} // namespace

cAmbOccJob::~cAmbOccJob()
{
    Reset();
}

void cAmbOccJob::SetUp(cModelWorld* world, const std::vector<cMeshData*>& meshes, cViewer* depthViewer,
                       cViewer* bakeViewer, const RenderTargetHandle& depthTarget,
                       const RenderTargetHandle& visibilityTarget, uint32_t index, bool useMeshes)
{
    // A second call without a Reset in between is ignored, so the references are not taken twice
    // and the job keeps the set-up it has.
    if (mSetUp)
        return;
    if (world)
        world->AddRef();
    mWorld = world;
    for (cMeshData* mesh : meshes)
        if (mesh) {
            mesh->AddRef();
            mMeshes.push_back(mesh);
        }
    mDepthViewer = depthViewer;
    mBakeViewer = bakeViewer;
    mDepthTarget = depthTarget;
    mVisibilityTarget = visibilityTarget;
    mIndex = index;
    mUseMeshes = useMeshes;
    mDepthStage = int32_t(kDepthStage);
    mSetUp = true;
}

// Can run repeatedly, as the destructor needs: the world pointer is nulled and the mesh list
// emptied once released. SetUp took no reference to the viewers, so those pointers are just
// dropped.
void cAmbOccJob::Reset()
{
    if (mWorld)
        mWorld->Release();
    mWorld = nullptr;
    for (cMeshData* mesh : mMeshes)
        mesh->Release();
    mMeshes.clear();
    mDepthViewer = mBakeViewer = nullptr;
    mSetUp = false;
}

void cAmbOccJob::DrawAOMeshes(cViewer* viewer, const RenderTargetHandle& target, FrameStatistics*)
{
    if (mMeshes.empty() || !viewer)
        return;
    auto& requested = tz::graphics::Driver().requested.renderStates;
    const uint32_t blend = requested[D3DRS_ALPHABLENDENABLE];
    const bool lessEqual = requested[D3DRS_ZFUNC] == kCompareLessEqual;
    const uint32_t write = requested[D3DRS_ZWRITEENABLE];
    SetIdentityWorld();
    // The meshes bring no shaders of their own: none an earlier draw bound may draw them.
    tz::graphics::UnbindShaders();
    // With blending and depth testing out of the way, triangles land in the order they are
    // streamed, and a later one replaces an earlier one at the same pixel.
    tz::graphics::SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    tz::graphics::SetRenderState(D3DRS_ZFUNC, kCompareAlways);
    tz::graphics::SetRenderState(D3DRS_ZWRITEENABLE, 0);
    PushShaderDataScope("cAmbOccJob::DrawAOMeshes");
    Bind(viewer, target);
    if (viewer->BeginUpdate()) {
        // The clear and the meshes need an update that began; EndUpdate and the scope's pop run
        // either way, which keeps push and pop paired.
        viewer->ClearTargets(IViewer::kClearAll);
        for (cMeshData* mesh : mMeshes)
            OV::StreamMeshToTz(mesh, nullptr, nullptr, nullptr);
    }
    viewer->EndUpdate();
    PopShaderDataScope("cAmbOccJob::DrawAOMeshes");
    tz::graphics::SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
    tz::graphics::SetRenderState(D3DRS_ZFUNC, lessEqual ? kCompareLessEqual : kCompareAlways);
    tz::graphics::SetRenderState(D3DRS_ZWRITEENABLE, write);
    tz::graphics::FlushAllStates();
}

void cAmbOccJob::Render(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context)
{
    if (!mSetUp || !mDepthViewer || !mBakeViewer)
        return;
    // The depth view's matrices, for the visibility pass's shadow test.
    Bind(mDepthViewer, mDepthTarget);
    // The matrices are copied into the job's own arrays and published under the two ids before
    // anything is drawn. They stay published through the visibility draw, which uses a different
    // viewer.
    if (mDepthViewer->BeginUpdate()) {
        std::memcpy(mMatrices[0], mDepthViewer->GetView().m, sizeof mMatrices[0]);
        std::memcpy(mMatrices[1], mDepthViewer->GetProjection().m, sizeof mMatrices[1]);
        SetShaderData(kMatrixIdA, mMatrices[0], true);
        SetShaderData(kMatrixIdB, mMatrices[1], true);
    }
    mDepthViewer->EndUpdate();

    if (mUseMeshes) {
        DrawAOMeshes(mDepthViewer, mDepthTarget, context);
    } else {
        // This update only clears the target; the world is drawn after it has ended. With a null
        // world the target just stays cleared.
        if (mDepthViewer->BeginUpdate())
            mDepthViewer->ClearTargets(IViewer::kClearAll);
        mDepthViewer->EndUpdate();
        DrawWorld(mWorld, 1, mDepthViewer, context);
    }

    // Visibility: the depth target's raster at its stage, point-sampled and clamped.
    cGraphicsSystem* system = GetGraphicsSystem();
    cRenderTargetManager* targets = system ? system->GetRenderTargetManager() : nullptr;
    tz::graphics::Raster* depth = targets && mDepthTarget.IsSet() ? targets->GetTargetRaster(mDepthTarget.mPage, mDepthTarget.mSlot) : nullptr;
    auto& requested = tz::graphics::Driver().requested;
    // Saved before the stage is touched. The restore further down hangs on the same depth test, so
    // without a depth raster the stage is neither altered nor written back.
    tz::graphics::Raster* savedTexture = tz::graphics::Driver().shadow.textures[kDepthStage];
    const uint32_t saved[4] = {requested.samplerStates[kDepthStage][D3DSAMP_MINFILTER],
                               requested.samplerStates[kDepthStage][D3DSAMP_MAGFILTER],
                               requested.samplerStates[kDepthStage][D3DSAMP_ADDRESSU],
                               requested.samplerStates[kDepthStage][D3DSAMP_ADDRESSV]};
    if (depth) {
        tz::graphics::SetTexture(kDepthStage, depth);
        tz::graphics::SetSamplerState(kDepthStage, D3DSAMP_MINFILTER, kFilterPoint);
        tz::graphics::SetSamplerState(kDepthStage, D3DSAMP_MAGFILTER, kFilterPoint);
        tz::graphics::SetSamplerState(kDepthStage, D3DSAMP_ADDRESSU, kAddressClamp);
        tz::graphics::SetSamplerState(kDepthStage, D3DSAMP_ADDRESSV, kAddressClamp);
    }
    if (mUseMeshes) {
        DrawAOMeshes(mBakeViewer, mVisibilityTarget, context);
    } else {
        Bind(mBakeViewer, mVisibilityTarget);
        if (mBakeViewer->BeginUpdate())
            mBakeViewer->ClearTargets(IViewer::kClearAll);
        mBakeViewer->EndUpdate();
        // The depth draw passes a fixed layer argument of 1, while this one passes on the flags
        // Render was given.
        DrawWorld(mWorld, flags, mBakeViewer, context);
    }
    if (depth) {
        tz::graphics::SetTexture(kDepthStage, savedTexture);
        tz::graphics::SetSamplerState(kDepthStage, D3DSAMP_MINFILTER, saved[0]);
        tz::graphics::SetSamplerState(kDepthStage, D3DSAMP_MAGFILTER, saved[1]);
        tz::graphics::SetSamplerState(kDepthStage, D3DSAMP_ADDRESSU, saved[2]);
        tz::graphics::SetSamplerState(kDepthStage, D3DSAMP_ADDRESSV, saved[3]);
    }
    // Both ids are cleared before the accumulation passes, so neither those nor later draws pick
    // up this direction's matrices.
    SetShaderData(kMatrixIdA, nullptr, true);
    SetShaderData(kMatrixIdB, nullptr, true);
    if (mManager)
        mManager->RunAccumulationPasses(mIndex, flags, reserved, viewers, context);
}

} // namespace Bake
