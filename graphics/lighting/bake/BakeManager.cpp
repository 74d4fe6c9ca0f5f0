/*
 * Keeps the bake renderer's long-lived objects and closes the loop on its queued work. Initialize
 * makes the bake world, viewers, jobs and pass list and registers one handler for the bake message
 * ids; Shutdown withdraws outstanding work before it frees them. Completion messages enter through
 * HandleMessage, and the chain handlers match the reported list against the manager's records,
 * drop its reference and post the requester's id. The quad draws stand apart: they render at once,
 * with a pass made for the single call.
 */
#include "graphics/lighting/bake/BakeManager.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/lighting/bake/AmbientOcclusionJob.h"
#include "graphics/lighting/bake/BakeCameras.h"
#include "graphics/lighting/bake/BakeMessages.h"
#include "graphics/lighting/bake/SplatterJob.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <algorithm>
#include <new>

namespace Bake {

namespace {

std::unique_ptr<cViewer> MakeViewer(bool parallel = false)
{
    auto viewer = std::make_unique<cViewer>();
    viewer->Initialize(parallel);
    // A parallel viewer keeps the device's depth buffer: it draws models, which test depth.
    if (!parallel)
        viewer->SetDepthTarget(nullptr);
    return viewer;
}

cModelWorldManager* ModelManager()
{
    return static_cast<cModelWorldManager*>(GetModelManager());
}

// Null when the allocation fails. Otherwise the count goes from 0 to 1, and that one reference
// belongs to the caller.
IGraphicsManager* CreateBakeManager()
{
    auto* manager = new (std::nothrow) cBakeManager;
    if (manager)
        manager->AddRef();
    return manager;
}

} // namespace

// Both arrays get their 1024 empty slots here, and Shutdown empties slots without shrinking them,
// so GetJob and GetJobViewer can index them before Initialize and after Shutdown and return null.
cBakeManager::cBakeManager()
{
    mJobViewers.resize(kDirectionCount);
    mJobs.assign(kDirectionCount, nullptr);
}

cBakeManager::~cBakeManager()
{
    Shutdown();
}

int32_t cBakeManager::Release()
{
    // Copied to a local because mRefCount is gone with the object once the delete has run.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

bool cBakeManager::Initialize()
{
    if (mInitialised)
        return true;
    mInitialised = true;
    // Without a model manager or a created world, mBakeWorld stays null and the rest is still set
    // up. The AddRef is the manager's own reference, given back in Shutdown.
    if (cModelWorldManager* models = ModelManager())
        if ((mBakeWorld = models->CreateWorld(kBakeWorldId, "bake", false))) {
            mBakeWorld->AddRef();
            mBakeWorld->SetPassMode(1, 0, 0);
            mBakeWorld->SetWorldFlag(1);
        }
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
        for (uint32_t id : kBakeMessageIds)
            server->AddHandler(&mHandler, id);
    cGraphicsSystem* system = GetGraphicsSystem();
    mTargets = system ? system->GetRenderTargetManager() : nullptr;
    for (auto& viewer : mSplatterViewers)
        viewer = MakeViewer();
    for (auto& viewer : mFramedViewers)
        viewer = MakeViewer(true);
    mFurtherViewer = MakeViewer();
    mBakeViewer = MakeViewer();
    mAccumulationViewer = MakeViewer();
    for (uint32_t i = 0; i < kDirectionCount; ++i) {
        mJobViewers[i] = MakeViewer();
        mJobs[i] = new cAmbOccJob(this);
        mJobs[i]->AddRef();
    }
    for (auto& job : mSplatterJobs) {
        job = new cBESplatterJob;
        job->AddRef();
    }
    mAccumulation = new cQuadPassList;
    mAccumulation->AddRef();
    mCounters[0] = mCounters[1] = 0;
    mPending.clear();
    mPending.reserve(kDirectionCount);
    return true;
}

bool cBakeManager::Shutdown()
{
    if (!mInitialised)
        return true;
    mInitialised = false;
    DropQueuedRequest();
    // Chains still in flight are withdrawn and let go.
    CancelAmbientOcclusion();
    // The job is withdrawn before its list is reset and released, so nothing stays queued that
    // would draw from it.
    for (cQuadPassList* list : mFilterChains) {
        WithdrawJob(list->GetQueuedJob());
        list->Reset();
        list->Release();
    }
    mFilterChains.clear();
    // These are bare pointers without a reference; clearing forgets the layers, and ForgetLayer
    // then answers false for them.
    mLayersInFlight.clear();
    ReleaseBakeModel();
    // The world is destroyed by id, and only if Initialize got one; the manager's own reference is
    // released separately below.
    if (cModelWorldManager* models = ModelManager(); models && mBakeWorld)
        models->DestroyWorld(kBakeWorldId);
    if (mBakeWorld)
        mBakeWorld->Release();
    mBakeWorld = nullptr;
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
        for (uint32_t id : kBakeMessageIds)
            server->RemoveHandler(&mHandler, id, Zo::Messaging::kPriorityAny);
    if (cGraphicsSystem* system = GetGraphicsSystem())
        system->ReleaseBakeTargets();
    for (auto& viewer : mSplatterViewers)
        viewer.reset();
    for (auto& viewer : mFramedViewers)
        viewer.reset();
    mFurtherViewer.reset();
    mBakeViewer.reset();
    mAccumulationViewer.reset();
    // A page of -1 marks a key without a target. Emptying each key after its release keeps it from
    // being released twice.
    for (RenderTargetHandle& key : mKeys) {
        if (key.mPage != -1 && mTargets)
            mTargets->ReleaseTarget(key.mPage, key.mSlot);
        key = {};
    }
    for (uint32_t i = 0; i < kDirectionCount; ++i) {
        mJobViewers[i].reset();
        if (mJobs[i]) {
            mJobs[i]->Reset();
            mJobs[i]->Release();
            mJobs[i] = nullptr;
        }
    }
    if (mAccumulation) {
        mAccumulation->Reset();
        mAccumulation->Release();
        mAccumulation = nullptr;
    }
    for (auto& job : mSplatterJobs)
        if (job) {
            job->Reset();
            job->Release();
            job = nullptr;
        }
    mPending.clear();
    mBusy = false;
    mDirectionsInFlight = 0;
    return true;
}

IBakeCameras* cBakeManager::Cameras() const
{
    return mCameras ? mCameras : AppCameras();
}

// An id of 0 sends nothing, so a requester that passes 0 is not told; Post does the same.
void cBakeManager::Send(uint32_t id)
{
    if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && id)
        server->Send(id, nullptr);
}

void cBakeManager::Post(uint32_t id)
{
    if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && id)
        server->Post(id, nullptr, 0);
}

bool cBakeManager::HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message)
{
    // A missing payload or one of another type becomes null here. The handler is still called and
    // true still returned, so each handler has to test m itself.
    auto* m = dynamic_cast<OV::MessageBasicRC*>(message);
    switch (id) {
    case kMsgBakeThumbnailDone: OnThumbnailDone(m); return true;
    case kMsgBakeSplatterStepDone: OnSplatterStepDone(m); return true;
    case kMsgBakeAmbOccDirectionDone: OnDirectionDone(m); return true;
    case kMsgBakeAmbOccDirectionsDone: OnDirectionsDone(m); return true;
    case kMsgBakeChainDone: OnChainDone(m); return true;
    case kMsgBakeFilterSplatter: OnFilterSplatter(m); return true;
    case kMsgBakePassListDone: OnPassListDone(m); return true;
    case kMsgBakeLayerRenderDone: OnLayerRenderDone(m); return true;
    default: return false; // the App's shutdown message too: registered, not handled
    }
}

// Takes over the caller's reference, so the pass may be gone on return. Of the four viewer slots
// only the first is filled.
void cBakeManager::DrawImmediate(cQuadPass* pass, cViewer* viewer, FrameStatistics* context)
{
    IViewer* viewers[4] = {viewer, nullptr, nullptr, nullptr};
    pass->Render(0, 0, viewers, context);
    pass->TearDown();
    pass->Release();
}

void cBakeManager::DrawTextureToTarget(const RenderTargetHandle& source, const RenderTargetHandle& destination,
                                       FrameStatistics* context, float value)
{
    // The argument value becomes the third component of constant 0: 0.5 gives (1.2, 1, 0.5, 1).
    // The viewer can be a local, shut down right after, because DrawImmediate renders before it
    // returns.
    auto* pass = new cQuadPass;
    pass->AddRef();
    pass->SetUpCopy(0x88549F64, source, destination);
    pass->SetConstant(0, 1.2f, 1.0f, value, 1.0f);
    pass->SetConstant(1, 0, 1, 1, 0);
    pass->SetConstant(3, 0, 0, 0, 0);
    pass->SetClear(0, 0, 0, 0);
    cViewer viewer;
    viewer.Initialize(false);
    DrawImmediate(pass, &viewer, context);
    viewer.Shutdown();
}

void cBakeManager::CopyTarget(const RenderTargetHandle& source, const RenderTargetHandle& destination,
                              FrameStatistics* context, bool clear)
{
    auto* pass = new cQuadPass;
    pass->AddRef();
    pass->SetUpCopy(0xDD6D0D15, source, destination);
    if (clear)
        pass->SetClear(0, 0, 0, 0);
    cViewer viewer;
    viewer.Initialize(false);
    DrawImmediate(pass, &viewer, context);
    viewer.Shutdown();
}

void cBakeManager::DrawTextureToViewer(cViewer* viewer, const RenderTargetHandle& source,
                                       const RenderTargetHandle& destination, FrameStatistics* context, float value)
{
    auto* pass = new cQuadPass;
    pass->AddRef();
    pass->SetUpCopy(0x88549F64, source, destination);
    pass->SetConstant(0, 1.1f, 1.0f, value, 1.0f);
    pass->SetConstant(1, 0, 1, 1, 0);
    pass->SetConstant(3, 0, 0, 0, 0);
    pass->SetClear(0, 0, 0, 0);
    // The viewer is the caller's here, so the pass is told to keep its viewport, and no Shutdown
    // follows the draw.
    pass->SetKeepViewport(true);
    DrawImmediate(pass, viewer, context);
}

void cBakeManager::RunAccumulationPasses(uint32_t directionIndex, uint32_t flags, uint32_t reserved, IViewer* const*,
                                         FrameStatistics* context)
{
    if (mAccumulationViewer && mAccumulationTarget.mPage != -1) {
        BindTarget(mAccumulationViewer.get(), mAccumulationTarget, true);
        // Only direction 0 clears the target; later directions draw onto what the earlier ones
        // left. Direction 0 therefore has to run before the others.
        if (directionIndex == 0 && mAccumulationViewer->BeginUpdate()) {
            mAccumulationViewer->SetClearColor(0, 0, 0, 0);
            mAccumulationViewer->ClearTargets(IViewer::kClearAll);
            mAccumulationViewer->EndUpdate();
        }
        IViewer* viewers[4] = {mAccumulationViewer.get(), nullptr, nullptr, nullptr};
        if (mAccumulation)
            for (cQuadPass* pass : mAccumulation->GetPasses())
                pass->Render(flags, reserved, viewers, context);
    }
    // Done even when no target was bound, so the list shrinks by one per call. Taking the front
    // entry relies on the jobs running in the order their numbers were added.
    if (!mPending.empty())
        mPending.erase(mPending.begin());
}

void cBakeManager::OnChainDone(OV::MessageBasicRC* m)
{
    if (!m)
        return;
    // Until it is matched below, the pointer is only compared, not followed, since a late message
    // can name a chain that was already released.
    auto* list = static_cast<cQuadPassList*>(m->GetPointer(1));
    // Only the occlusion bake's own chain ends its busy state and its pending list.
    if (m->GetUInt32(2) != 0) {
        if (list != mChain)
            return; // a chain withdrawn by a cancel
        mChain = nullptr;
        // Busy ends before the id is posted below, so a requester that hears of this bake can
        // start another.
        mBusy = false;
        mPending.clear();
    }
    else if (!ForgetFilterChain(list))
        return;
    if (list) {
        list->Reset();
        list->Release(); // the reference the chain's creator handed over
    }
    Post(m->GetUInt32(0));
}

bool cBakeManager::ForgetLayer(const void* layer)
{
    const auto found = std::find(mLayersInFlight.begin(), mLayersInFlight.end(), layer);
    if (!layer || found == mLayersInFlight.end())
        return false;
    mLayersInFlight.erase(found);
    return true;
}

// Takes the pointer off the record but drops no reference. That passes to the caller, which has to
// Reset and Release the list.
bool cBakeManager::ForgetFilterChain(cQuadPassList* list)
{
    const auto found = std::find(mFilterChains.begin(), mFilterChains.end(), list);
    if (found == mFilterChains.end())
        return false;
    mFilterChains.erase(found);
    return true;
}

// Ends a filter chain as OnChainDone does, but leaves the busy state alone. A list not on record
// is ignored, and no id is posted for it.
void cBakeManager::OnPassListDone(OV::MessageBasicRC* m)
{
    if (!m)
        return;
    auto* list = static_cast<cQuadPassList*>(m->GetPointer(1));
    if (!ForgetFilterChain(list))
        return;
    list->Reset();
    list->Release();
    Post(m->GetUInt32(0));
}

void RegisterBakeManager()
{
    RegisterGraphicsManagerCreator(eGraphicsManager::kBake, &CreateBakeManager);
}

} // namespace Bake
