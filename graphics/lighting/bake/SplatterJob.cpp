/*
 * Bakes a stack of meshes into one target, a limited number of layers per frame, then draws a list
 * of post passes and posts a completion message. Prepare comes before SetUp: it sets the position
 * to 0, and SetUp then moves it to the start layer. Render draws the next slice and queues the job
 * again until the layers run out. A layer is an index shared by the meshes, transforms, vertex
 * colours and material pairs.
 */
#include "graphics/lighting/bake/SplatterJob.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessagePosting.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/render/MeshData.h"
#include "compat/d3d9/d3d9types.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/lighting/bake/BakeManager.h"
#include "graphics/lighting/bake/BakeMessages.h"
#include "graphics/mesh/upload/MeshStreaming.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>

namespace Bake {

namespace {

constexpr uint32_t kCompareLessEqual = 4, kCompareAlways = 8;
constexpr const char* kScope = "cBESplatterJob::DrawLayer";

// Builds a row-vector matrix: scaled rotation in the upper three rows, position in the fourth.
// With no rotation and a scale of 2 the diagonal is 2, 2, 2, 1; the position itself is not scaled.
void SetLayerWorld(const Transform& t)
{
    D3DMATRIX m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = t.mRotation.m[3 * r + c] * t.mScale;
    for (int c = 0; c < 3; ++c)
        m.m[3][c] = t.mPosition[c];
    m.m[3][3] = 1.0f;
    tz::graphics::SetWorldMatrix(m, 0);
}

} // namespace

cBESplatterJob::~cBESplatterJob()
{
    Reset();
    ReleaseLayers();
    // Reset returns early on a job that was not prepared, so the post list may still be held here;
    // otherwise it is already null.
    if (mPostList)
        mPostList->Release();
}

void cBESplatterJob::ReleaseLayers()
{
    for (cMeshData* mesh : mMeshes)
        mesh->Release();
    mMeshes.clear();
    for (cMaterialInfo* info : mMaterials)
        info->Release();
    mMaterials.clear();
}

void cBESplatterJob::Prepare()
{
    if (mPrepared)
        return;
    mPrepared = true;
    int32_t perFrame = int32_t(kDefaultLayersPerFrame);
    // The default is written again on failure, so the result does not depend on what the lookup
    // left in perFrame.
    if (!cPropertyList::GetInt32(&AppPropertyList(), kPropLayersPerFrame, perFrame))
        perFrame = int32_t(kDefaultLayersPerFrame);
    // A step that draws nothing would re-queue the job for ever.
    mLayersPerFrame = uint32_t(std::max(1, perFrame));
    mNext = 0;
}

void cBESplatterJob::SetUp(const std::vector<cMeshData*>& meshes, uint32_t startLayer,
                           const std::vector<cMaterialInfo*>& materials,
                           const std::vector<std::pair<int32_t, int32_t>>& layerMaterials,
                           const std::vector<SplatterVertexColours>& vertexColours, const RenderTargetHandle& target,
                           cViewer* viewer, const std::vector<Transform>& transforms, cQuadPassList* postList)
{
    // The references of an earlier setup are given back first, so the job can be set up
    // repeatedly.
    ReleaseLayers();
    for (cMeshData* mesh : meshes)
        if (mesh) {
            mesh->AddRef();
            mMeshes.push_back(mesh);
        }
    for (cMaterialInfo* info : materials)
        if (info) {
            info->AddRef();
            mMaterials.push_back(info);
        }
    mLayerMaterials = layerMaterials;
    // Render finds a layer's material by binary search, which needs this order.
    std::sort(mLayerMaterials.begin(), mLayerMaterials.end());
    mVertexColours = vertexColours;
    mTransforms = transforms;
    // No reference is taken, so the viewer must outlive the job's last Render.
    mViewer = viewer;
    zostl::IntrusivePtrAssign(mPostList, postList);
    mNext = startLayer;
    mTarget = target;
}

void cBESplatterJob::SetCompletion(OV::MessageBasicRC* message)
{
    zostl::IntrusivePtrAssign(mCompletion, message);
}

// Gives up the post list and the message and lets Prepare run again. The meshes and materials stay
// until the next SetUp or the destructor.
void cBESplatterJob::Reset()
{
    if (!mPrepared)
        return;
    if (mPostList) {
        mPostList->Reset();
        mPostList->Release();
        mPostList = nullptr;
    }
    SetCompletion(nullptr);
    mPrepared = false;
}

void cBESplatterJob::Render(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context)
{
    mLastDrawn = 0;
    mLastCleared = false;
    const uint32_t count = uint32_t(mMeshes.size());
    // A job with no layers left, or without a viewer, goes straight to the post passes and the
    // message, so whoever waits for it still gets an answer.
    if (count > 0 && mNext < count && mViewer) {
        auto& requested = tz::graphics::Driver().requested.renderStates;
        const uint32_t blend = requested[D3DRS_ALPHABLENDENABLE];
        const bool lessEqual = requested[D3DRS_ZFUNC] == kCompareLessEqual;
        const uint32_t write = requested[D3DRS_ZWRITEENABLE];
        SetIdentityWorld();
        tz::graphics::UnbindShaders();
        tz::graphics::SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        // Depth is neither tested nor written as far as the job's own states go, so the order of
        // the layers decides which one lands on top.
        tz::graphics::SetRenderState(D3DRS_ZFUNC, kCompareAlways);
        tz::graphics::SetRenderState(D3DRS_ZWRITEENABLE, 0);
        PushShaderDataScope(kScope);
        BindTarget(mViewer, mTarget, true);
        // Ten layers at four per frame are drawn as 0-3, 4-7 and 8-9.
        const uint32_t last = std::min(count, mNext + mLayersPerFrame);
        if (mViewer->BeginUpdate()) {
            // Only the slice that begins at layer 0 clears. Later slices must keep what earlier
            // ones drew, and a start layer above 0 adds to what the target already holds.
            if (mNext == 0) {
                mViewer->ClearTargets(IViewer::kClearAll);
                mLastCleared = true;
            }
            for (uint32_t i = mNext; i < last; ++i) {
                // When no transforms were given, the layers are drawn with the identity matrix set
                // above.
                if (i < mTransforms.size())
                    SetLayerWorld(mTransforms[i]);
                // The draw's flush sends only what a state overrides, so the layer's placement
                // (and the job's own states) go to the device before the mesh is streamed.
                tz::graphics::FlushAllStates();
                PushShaderDataScope(kScope);
                // INT32_MIN sorts before any material index, so the search lands on the layer's
                // first pair: with (2, 1) and (2, 5), layer 2 gets material 1.
                const auto found = std::lower_bound(mLayerMaterials.begin(), mLayerMaterials.end(),
                                                    std::make_pair(int32_t(i), INT32_MIN));
                // A layer without a pair, or whose index is negative or too large, is still drawn,
                // just without material data applied here.
                if (found != mLayerMaterials.end() && found->first == int32_t(i) && found->second >= 0 &&
                    size_t(found->second) < mMaterials.size())
                    mMaterials[size_t(found->second)]->ApplyShaderData();
                OV::StreamMeshToTz(mMeshes[i], nullptr, nullptr, nullptr,
                                   i < mVertexColours.size() ? &mVertexColours[i] : nullptr);
                PopShaderDataScope(kScope);
                ++mLastDrawn;
            }
        }
        mViewer->EndUpdate();
        // Closes the outer scope, also when the update could not begin, so pushes and pops stay in
        // balance.
        PopShaderDataScope(kScope);
        tz::graphics::SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
        SetIdentityWorld();
        tz::graphics::SetRenderState(D3DRS_ZFUNC, lessEqual ? kCompareLessEqual : kCompareAlways);
        tz::graphics::SetRenderState(D3DRS_ZWRITEENABLE, write);
        tz::graphics::FlushAllStates();
        // The position moves on even if the update did not begin; those layers are passed over and
        // the job still reaches its end.
        mNext = last;
        if (mNext < count) {
            JobParams params;
            params.post = true;
            QueueJob(this, params);
            // The post passes work on the finished stack, so they and the message wait for the
            // last slice.
            return;
        }
    }
    // DrawAll ignores the list's own step, so all post passes are drawn in this call, ahead of the
    // message.
    if (mPostList)
        mPostList->DrawAll(flags, reserved, viewers, context);
    if (mCompletion)
        OV::PostBasicMessage(GetMessageManager(), kMsgBakeSplatterStepDone, mCompletion);
}

} // namespace Bake
