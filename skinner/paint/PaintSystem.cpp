/*
 * Carries one paint request at a time from StartRequest to its done message. Update is the regular
 * pump: through UpdateStep it plays the queued effects one by one, runs the particle job that
 * turns their spawns into stamps, and passes the stamps to the scheduler for drawing. Stamps move
 * through two meshes, a building one and a drawing one, which are swapped while the particle job
 * is idle and the scheduler has finished. Init has to run before a request is accepted, and
 * Shutdown undoes it. Reset drops the work in progress but keeps the request and its model, so a
 * restart can repaint from the same state.
 */
#include "skinner/paint/PaintSystem.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/time/Random.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "effects/IComponent.h"
#include "effects/IEffectsWorld.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/lighting/IThumbnailRenderer.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/paint/MeshAORender.h"
#include "graphics/mesh/InputState.h"
#include "skinner/SkinPartDataResources.h"
#include "skinner/paint/PaintScheduler.h"
#include "skinner/paint/SkinPainter.h"

#include <algorithm>

namespace Skinner {

namespace {

PaintSystem* gPaintSystem = nullptr;

struct PaintColourEntry
{
    float mRgb[3] = {1, 1, 1};
    // White again in HSV (no saturation, value 1), so both forms agree before the first
    // SetPaintColor.
    float mHsv[3] = {0, 0, 1};
};
// Shared by the whole program rather than held per system, which is what lets the colour getters
// be static. The values stay after a request ends.
PaintColourEntry gPaintColours[3];

void HoldTexture(cTexture*& slot, cTexture* texture)
{
    // The new use is taken before the old one is dropped, so storing the texture that is already
    // in the slot cannot let its last use go in between.
    if (texture)
        texture->AddUse();
    if (slot)
        slot->ReleaseUse();
    slot = texture;
}

// The range test relies on the job states from kJobWaiting to kJobRunAgain being consecutive. A
// finished job that is still referenced counts as not running.
bool JobRunning(cJob* job)
{
    if (!job)
        return false;
    const int32_t state = job->GetState();
    return state >= kJobWaiting && state <= kJobRunAgain;
}

// Replaces the low 8 bits of a group: 0x12345678 with value 1 gives 0x12345601. The value is not
// masked, so it must stay below 0x100.
uint32_t LowByte(uint32_t group, uint32_t value)
{
    return (group & ~0xFFu) | value;
}

} // namespace

PaintSystem* GetPaintSystem()
{
    return gPaintSystem;
}

void SetPaintSystem(PaintSystem* system)
{
    // No reference is taken, so the pointer has to be replaced or cleared before the published
    // system goes away.
    gPaintSystem = system;
}

// PaintRequest --------------------------------------------------------------------------------

PaintRequest::PaintRequest() = default;

PaintRequest::~PaintRequest()
{
    // Storing null gives back the use the request holds.
    HoldTexture(mSpecular, nullptr);
    HoldTexture(mDiffuse, nullptr);
    SetSkin(nullptr);
}

void PaintRequest::SetSkin(cCreatureSkin* skin)
{
    if (skin)
        skin->AddRef();
    // The atomic exchange hands each old pointer to exactly one caller, so it is released once.
    // The new skin was referenced first, which makes setting the same skin again harmless.
    if (cCreatureSkin* old = mSkin.exchange(skin))
        old->Release();
}

// An output other than 0 or 1 is ignored, and no use of the texture is taken.
void PaintRequest::SetTexture(int32_t output, cTexture* texture)
{
    if (output == 0)
        HoldTexture(mDiffuse, texture);
    else if (output == 1)
        HoldTexture(mSpecular, texture);
}

// PaintSystem ---------------------------------------------------------------------------------

PaintSystem::PaintSystem() : mParticleStep(&PaintSystem::ParticleStep) {}

PaintSystem::~PaintSystem()
{
    // The jobs go first because they work on this object's members, the particle job through the
    // raw pointer in its user data.
    StopJob(mGatherJob);
    StopJob(mParticleJob);
    mParticles.clear(); // their inherit nodes go back to the pool before it goes
    DropPendingSpawns();
    if (mWorkMesh)
        mWorkMesh->Release();
    if (cTexture* ao = mAOTexture.exchange(nullptr))
        ao->ReleaseUse();
    DropCurrentEffect();
    if (mWorld)
        mWorld->Release();
    if (mRequest)
        mRequest->Release();
    if (mScheduler)
        mScheduler->Release();
    if (mAOHook)
        mAOHook->Release();
    if (mPaintMesh)
        mPaintMesh->Release();
    if (mPainter)
        mPainter->Release();
}

// Frees every node at once, so no particle may still hold an inherit node. Reset empties the
// particles and the waiting spawns before it calls this.
void PaintSystem::ResetNodePool()
{
    mNodePool.FreeAllMemory();
    mNodePool.Init(sizeof(PaintInheritNode), 0, 200);
}

bool PaintSystem::Init(const PaintSystemServices& services)
{
    mServices = services;
    ResetNodePool();
    if (mPaintMesh)
        mPaintMesh->Release(), mPaintMesh = nullptr;
    mPainter = new cSkinPainter(this);
    mPainter->AddRef();
    mScheduler = new cPaintScheduler(this);
    mScheduler->AddRef();

    mSchedulerRunning = mStampsPending = mEffectRunning = mPartialRefresh = 0;
    mAOReady = mAORequested = mAOEnabled = 0;
    mNotFlora = 1;
    mRun = PaintRunArguments{};
    mElapsed = mParticleCursor = mParticleCounter = 0;
    // Both generators start from a fixed seed instead of a clock, so each Init begins the same
    // random sequence.
    mParticleState = mSavedSeed = 1234;
    mQueue.clear();
    mQueueCursor = 0;

    if (Zo::Messaging::MessageServer* server = GetMessageManager()) {
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgRestartPainting);
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgAmbientOcclusionDone);
    }
    // Without a factory or a world mWorld stays null. Requests are still accepted, and UpdateStep
    // skips their effects.
    if (mServices.mEffects) {
        mWorld = mServices.mEffects->CreateWorld(kPaintEffectWorldId, 0);
        if (mWorld) {
            mWorld->AddRef();
            mWorld->SetRunState(4);
        }
    }
    mAOHook = new MeshAORender(this);
    // Two references are taken here, and Shutdown gives back two; keep the counts in step.
    mAOHook->AddRef();
    mAOHook->AddRef();
    mAOHook->Register(kAOHookInstance, kAOHookGroup);

    mWorkMesh = new cSkinMesh();
    mWorkMesh->AddRef();
    mInitialised = true;
    return true;
}

void PaintSystem::Shutdown()
{
    if (!mInitialised)
        return;
    // The jobs are stopped before the model, the meshes and the painter they may be using are
    // released.
    StopJob(mParticleJob);
    StopJob(mGatherJob);
    SetModel(nullptr, false);
    if (mRequest)
        mRequest->Release(), mRequest = nullptr;
    DropCurrentEffect();
    if (mWorkMesh)
        mWorkMesh->Release(), mWorkMesh = nullptr;
    if (mAOHook) {
        mAOHook->Unregister();
        mAOHook->Release();
        mAOHook->Release();
        mAOHook = nullptr;
    }
    ReleaseAOTexture();
    if (mScheduler)
        mScheduler->Release(), mScheduler = nullptr;
    if (mPainter)
        mPainter->Release(), mPainter = nullptr;
    if (mWorld) {
        mWorld->Release();
        mWorld = nullptr;
        if (mServices.mEffects)
            mServices.mEffects->RemoveWorld(kPaintEffectWorldId);
    }
    // Each particle gives its inherit node back when it is destroyed, so the particles must go
    // before the pool's memory does.
    mParticles.clear();
    DropPendingSpawns();
    mNodePool.FreeAllMemory();
    // Swapping with a temporary frees the table's storage, which clear() would keep.
    std::vector<PaintRegionJoint>().swap(PaintRegionTable());
    if (Zo::Messaging::MessageServer* server = GetMessageManager()) {
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgRestartPainting, 0);
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgAmbientOcclusionDone, 0);
    }
    mInitialised = false;
}

bool PaintSystem::IsGatherRunning() const
{
    return JobRunning(mGatherJob);
}

bool PaintSystem::IsParticleJobRunning() const
{
    return JobRunning(mParticleJob);
}

// The particle job is not tested directly. mEffectRunning covers it: it is set when an effect
// leaves the queue and stays set until the final pass starts, which needs the particles to be
// gone.
bool PaintSystem::IsBusy() const
{
    return mEffectRunning || mQueueCursor < mQueue.size() || mCurrentEffect || mStampsPending || mSchedulerRunning ||
           IsGatherRunning();
}

// mEffectRunning really means that a final pass is still owed, not that an effect is playing at
// this moment.
void PaintSystem::ArmFinalPassWhenQueueEmpty()
{
    // A request without effects still owes its final pass (the part layers, the AO, the
    // finishing passes and the capture): it runs once the gather is done.
    if (mRequest && mQueue.empty())
        mEffectRunning = 1;
}

bool PaintSystem::StartRequest(PaintRequest* request)
{
    // A refused request gets no reference and no change.
    if (!request || !mInitialised || mRequest || IsBusy())
        return false;
    if (cGraphicsSystem* graphics = GetGraphicsSystem())
        graphics->ReleaseCachedTextures();
    // This reference lasts until Update finds the work finished, or until CancelRequest or
    // Shutdown.
    request->AddRef();
    mRequest = request;
    SetModel(request->GetSkin(), request->mKeepMesh != 0);

    // The outputs share one instance and differ in the low byte of the group: a key group of
    // 0x12345678 gives 0x12345600 for diffuse, 0x12345601 for specular and 0x12345602 for the
    // mask. The mask group is 0 when its property is off.
    const uint32_t group = request->mOutputKey.mGroup;
    mRun.mOutputInstance = int32_t(request->mOutputKey.mInstance);
    mRun.mDiffuseGroup = int32_t(LowByte(group, 0));
    mRun.mSpecularGroup = int32_t(LowByte(group, 1));
    mRun.mMaskGroup = AppPropertyList().GetBool(kPropMaskOutput) ? int32_t(LowByte(group, 2)) : 0;
    mRun.mCaptureCode = request->mCaptureCode;
    mRun.mDropFlag = request->mCaptureCode != -1;
    mPartialRefresh = request->mPartialRefresh;
    mAOEnabled = request->mAOEnabled;
    mNotFlora = request->mNotFlora;

    for (int32_t i = 0; i < 3; ++i)
        SetPaintColor(i, request->mColours[i]);
    // Empty slots are passed over without ending the list: ids {A, 0, B, 0} queue A and then B.
    for (int32_t i = 0; i < 4; ++i)
        if (request->mEffectIds[i] != 0)
            mQueue.push_back({request->mEffectIds[i], request->mEffectSeeds[i]});
    ArmFinalPassWhenQueueEmpty();
    return true;
}

void PaintSystem::Update(int32_t milliseconds)
{
    if (!mRequest)
        return;
    // The effects draw from the program-wide generator. Its state is exchanged for the paint
    // system's own during the step and put back at the end, so painting and the rest of the
    // program do not disturb each other's sequences.
    uint32_t& shared = ProgramRandomState();
    const uint32_t callerSeed = shared;
    shared = mSavedSeed;

    // The targets are made on the first update of a request, and again after a restart, because
    // Reset destroys them.
    if (!mPainter->GetTarget(kTargetDiffuse))
        mPainter->CreateTargets(mRequest->mSize);
    UpdateStep(milliseconds);

    // Tested again because code that runs during the done message may have cancelled the request.
    if (mRequest) {
        const PainterSettings& settings = mPainter->GetSettings();
        float phong = 1.0f, gloss = 1.0f;
        cPropertyList::GetFloat(&AppPropertyList(), kPropPhongFactor, phong);
        cPropertyList::GetFloat(&AppPropertyList(), kPropGlossFactor, gloss);
        mRequest->mSpecularExponentOut = settings.mSpecularExponent;
        mRequest->mPhongOut = settings.mPhong * phong;
        mRequest->mGlossOut = settings.mGloss * gloss;
        // UpdateStep has already sent the done message by now. Code running during that send still
        // sees mDone as 0, and StartRequest refuses a new request because mRequest is still held.
        if (!IsBusy()) {
            mRequest->mDone = 1;
            SetModel(nullptr, false);
            mRequest->Release();
            mRequest = nullptr;
        }
    }

    mSavedSeed = shared;
    shared = callerSeed;
}

// The scheduler is given the drawing mesh, so the swap with the building mesh must come first.
void PaintSystem::StartScheduler(bool doPartLayers, bool drawTintMask, const PaintRunArguments& run,
                                 bool saveOutputs)
{
    mScheduler->Start(&mPainter->GetDrawingMesh(), doPartLayers, drawTintMask, run.mOutputInstance,
                      run.mDiffuseGroup, run.mSpecularGroup, run.mMaskGroup, run.mCaptureCode, run.mDropFlag,
                      saveOutputs);
}

void PaintSystem::UpdateStep(int32_t milliseconds)
{
    // Kept to detect the change from busy to idle at the end of the step, so the done message goes
    // out once.
    const bool wasBusy = IsBusy();
    const bool gatherRunning = IsGatherRunning();
    mElapsed += milliseconds;
    if (mWorld) {
        Plexa::FrameStatistics statistics{};
        // The world advances by a fixed amount per call whatever the milliseconds, so the effects'
        // pace follows the number of updates. The elapsed time serves the partial refresh alone.
        mWorld->AdvanceWorld(0.25f, 0.25f, statistics);
    }

    // The ambient occlusion, once the mesh is whole.
    if (mAOEnabled && !mAOReady && !mAORequested && !gatherRunning) {
        // A texture left from an earlier bake is used again instead of asking for a new one.
        if (mRequest->mAOResultWanted && mAOTexture.load())
            mAOReady = 1;
        else if (mServices.mBakeJobs) {
            // The request names the hook by instance and group and carries no mesh, so the hook's
            // mesh is built before the request is made.
            mAOHook->BuildMesh();
            AmbientOcclusionRequest ao;
            ao.mHookInstance = kAOHookInstance;
            ao.mHookGroup = kAOHookGroup;
            if (mPaintMesh)
                for (int i = 0; i < 3; ++i)
                    ao.mBoundsMin[i] = mPaintMesh->mBoundsMin[i], ao.mBoundsMax[i] = mPaintMesh->mBoundsMax[i];
            ao.mDoneMessage = kMsgAmbientOcclusionDone;
            ao.mSettingsId = IsFloraModel() ? kAOSettingsFlora : kAOSettingsCreature;
            int32_t limit = 4096;
            cPropertyList::GetInt32(&AppPropertyList(), kPropAOSizeLimit, limit);
            // With a limit of 1024, a size of 2048 becomes 1024 and a size of 32 becomes 64. The
            // lower bound wins: a limit under 64 still gives 64.
            ao.mSize = std::max(64, std::min(limit, mRequest->mSize));
            // If the request is refused the flag stays 0, and the next update tries again.
            mAORequested = mServices.mBakeJobs->RequestAmbientOcclusion(ao);
        }
    }

    if (mCurrentEffect && !mCurrentEffect->IsRunning())
        DropCurrentEffect();

    if (mSchedulerRunning) {
        mScheduler->Step();
        // Stage -1 marks the end of a pass. The drawing mesh is emptied here so that the next swap
        // gives the particle job an empty building mesh.
        if (mScheduler->GetStage() == -1) {
            mScheduler->Reset();
            mPainter->GetDrawingMesh().Clear();
            mSchedulerRunning = 0;
        }
    }

    const bool particlesIdle = !IsParticleJobRunning();
    cPaintStampMesh& building = mPainter->GetBuildingMesh();
    if (!building.mBatches.empty())
        mStampsPending = 1;
    // The final pass waits until nothing can add to the picture: no particle, waiting spawn,
    // queued stamp, playing effect, queue entry or gather may be left.
    const bool finalPass = mEffectRunning && particlesIdle && mParticles.empty() && mPendingSpawns.empty() && building.mStamps.empty() &&
                           !mCurrentEffect && mQueueCursor >= mQueue.size() && !IsGatherRunning();
    // Forced even without batches; a request with no effects has none, yet its final pass must
    // run.
    if (finalPass)
        mStampsPending = 1;

    // The lists change hands only while the particle job is not writing the building one.
    if (mStampsPending && !mSchedulerRunning && particlesIdle) {
        mPainter->GetDrawingMesh().SwapContents(building);
        if (finalPass) {
            StartScheduler(true, mNotFlora != 0, mRun, mRequest->mSaveOutputs != 0);
            // The debt is paid, and mSchedulerRunning, set below, keeps the system busy until the
            // pass has ended.
            mEffectRunning = 0;
        } else if (mPartialRefresh && mElapsed > 500) {
            // A partial refresh names the diffuse and specular-free outputs of the request: the
            // mask and specular groups stay 0 and the capture code stays -1. Resetting mElapsed
            // spaces these passes more than 500 ms apart.
            PaintRunArguments partial;
            partial.mOutputInstance = mRun.mOutputInstance;
            partial.mDiffuseGroup = mRun.mDiffuseGroup;
            StartScheduler(false, false, partial, false);
            mElapsed = 0;
        } else {
            // An ordinary pass draws the stamps with default arguments, so it names no output of
            // the request.
            StartScheduler(false, true, PaintRunArguments{}, false);
        }
        mScheduler->Step();
        mSchedulerRunning = 1;
        mStampsPending = 0;
    }

    // No new particle job or effect starts while stamps wait for the scheduler, which holds back
    // the growth of the building mesh.
    if (!mStampsPending && !IsParticleJobRunning()) {
        JoinPendingSpawns();
        if (size_t(mParticleCursor) < mParticles.size() || !building.mStamps.empty()) {
            StartParticleJob();
        } else if (!mCurrentEffect && !IsGatherRunning()) {
            // Effects that cannot be created are skipped within the same update; the loop stops at
            // the first one that plays.
            while (mQueueCursor < mQueue.size()) {
                const QueueEntry entry = mQueue[mQueueCursor++];
                // Set before creation is tried, so a queue in which no effect can play still ends
                // with a final pass.
                mEffectRunning = 1;
                // Each effect starts from its own seed, so its random numbers do not depend on
                // what the effects before it drew.
                ProgramRandomState() = Zo::StdC::Random(entry.mSeed).GetState();
                IPlayedEffect* effect = nullptr;
                if (mWorld && mWorld->CreateEffect(entry.mEffectId, 0, effect) && effect) {
                    mCurrentEffect = effect;
                    effect->Start(0);
                    AppLog("paint: effect 0x%08X plays", entry.mEffectId);
                    break;
                }
                AppLog("paint: effect 0x%08X %s, skipped", entry.mEffectId,
                       mWorld ? "is in no loaded effect collection" : "has no effects world to play in");
            }
        }
    }

    if (wasBusy && !IsBusy()) {
        // Reset clears the queue and destroys the targets before the message is sent; mRequest
        // itself is released later, in Update.
        Reset();
        if (Zo::Messaging::MessageServer* server = GetMessageManager()) {
            auto* done = new OV::MessageBasicRC(kMsgPaintRequestDone, 2);
            // The local reference keeps the message alive across the send.
            done->AddRef();
            done->SetUInt32(0, 0);
            done->SetUInt32(1, 0);
            server->Send(kMsgPaintRequestDone, done);
            done->Release();
        }
    }
}

// The pointer is passed by reference and nulled, so stopping the same job twice does nothing the
// second time.
void PaintSystem::StopJob(cJob*& job)
{
    if (!job)
        return;
    job->Cancel(true);
    job->Release();
    job = nullptr;
}

void PaintSystem::StartParticleJob()
{
    IJobManager* jobs = GetJobManager();
    cJob* job = nullptr;
    if (!mParticleStep || !jobs || !jobs->CreateJob(&job) || !job) {
        // Without a job the cursor moves to the end, which marks the particles as walked.
        mParticleCursor = int32_t(mParticles.size());
        return;
    }
    // A finished job stays referenced until its successor replaces it here or StopJob drops it, so
    // a non-null mParticleJob does not mean that one is running.
    if (mParticleJob)
        mParticleJob->Release();
    job->AddRef();
    job->mFunction = mParticleStep;
    job->mUserData = this;
    job->mClassMask = kJobClassGeneral;
    job->mName = "PaintParticles";
    mParticleJob = job;
    job->Submit();
}

// Waits without releasing, so both pointers stay set afterwards and the jobs simply count as
// ended.
void PaintSystem::WaitForJobs()
{
    for (cJob* job : {mGatherJob, mParticleJob})
        if (job && JobRunning(job))
            job->Wait();
}

void PaintSystem::DropCurrentEffect()
{
    if (!mCurrentEffect)
        return;
    mCurrentEffect->Stop(1);
    mCurrentEffect->Release();
    mCurrentEffect = nullptr;
}

// Leaves mRequest, the model and the ambient occlusion flags alone. Callers that end a request
// must also drop the model and the reference, as CancelRequest does.
void PaintSystem::Reset()
{
    // The jobs must stop before the lists and meshes they write are cleared below.
    StopJob(mParticleJob);
    StopJob(mGatherJob);
    if (mSchedulerRunning) {
        mScheduler->Reset();
        mSchedulerRunning = 0;
    }
    DropCurrentEffect();
    mQueue.clear();
    mQueueCursor = 0;
    mParticles.clear();
    DropPendingSpawns();
    mParticleCursor = mParticleCounter = 0;
    ResetNodePool();
    if (mPainter) {
        mPainter->GetBuildingMesh().Clear();
        mPainter->GetDrawingMesh().Clear();
        mPainter->ClearBrushTextures();
        mPainter->DestroyTargets();
    }
    if (mServices.mBakeJobs)
        mServices.mBakeJobs->CancelPendingWork();
    if (cGraphicsSystem* graphics = GetGraphicsSystem())
        graphics->ReleaseCachedTextures();
    mStampsPending = mEffectRunning = 0;
    mElapsed = 0;
}

void PaintSystem::CancelRequest(PaintRequest* request)
{
    if (!request)
        return;
    // The mark is set even on a request that is not the current one, so its holder can see it. For
    // the current one the work is dropped as well, with mDone left at 0 and no done message sent.
    request->mCancelled = 1;
    if (request != mRequest)
        return;
    Reset();
    SetModel(nullptr, false);
    mRequest->Release();
    mRequest = nullptr;
}

void PaintSystem::ReleaseAOTexture()
{
    if (cTexture* ao = mAOTexture.exchange(nullptr))
        ao->ReleaseUse();
}

bool PaintSystem::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    (void)message;
    if (messageId == kMsgAmbientOcclusionDone) {
        // A result that arrives after a restart has cleared mAORequested is ignored.
        if (mAOEnabled && mAORequested) {
            mAOReady = 1;
            mAORequested = 0;
            if (mRequest && mRequest->mAOResultWanted && mAOHook) {
                ReleaseAOTexture();
                cTexture* holder = nullptr;
                // On success mAOTexture takes over the use held by the local pointer, so no
                // further use is added; on failure that use is given back.
                if (mAOHook->MakeAOTexture(holder))
                    mAOTexture = holder;
                else if (holder)
                    holder->ReleaseUse();
            }
        }
        return true;
    }
    if (messageId == kMsgRestartPainting) {
        if (IsBusy()) {
            // Starting over repaints the same mesh: a gather under way finishes first rather
            // than leaving the mesh without the parts it had not reached.
            if (IsGatherRunning())
                mGatherJob->Wait();
            // Reset empties the queue, so it is copied first. The cursor then returns to 0, and
            // effects that had already played are played again.
            std::vector<QueueEntry> queue = mQueue;
            Reset();
            mQueue = std::move(queue);
            mQueueCursor = 0;
            ArmFinalPassWhenQueueEmpty();
        }
        // Clearing both flags makes UpdateStep look for the ambient occlusion again, even when no
        // painting was under way.
        mAOReady = mAORequested = 0;
        // The device's other listeners (the App, web views, sound) hear it too.
        return false;
    }
    return false;
}

tz::graphics::Raster* PaintSystem::GetAOTexture()
{
    cTexture* ao = mAOTexture.load();
    cGraphicsSystem* graphics = GetGraphicsSystem();
    if (mRequest && mRequest->mAOResultWanted && ao) {
        // The texture is loaded on demand. If it still has no raster, the default raster is
        // returned, or null without a graphics system.
        if (!(ao->GetState() & cTexture::kStateLoaded) && graphics && graphics->GetTextureManager())
            graphics->GetTextureManager()->LoadTexture(ao);
        if (ao->GetRaster())
            return ao->GetRaster();
    }
    return graphics ? graphics->GetDefaultRaster() : nullptr;
}

void PaintSystem::SetPaintColor(int32_t index, const float (&colour)[3])
{
    // An index out of range is ignored here, while the getters clamp it: reading index 5 gives
    // colour 2.
    if (index < 0 || index > 2)
        return;
    PaintColourEntry& entry = gPaintColours[index];
    for (int i = 0; i < 3; ++i)
        entry.mRgb[i] = colour[i];
    RgbToHsv(entry.mHsv, colour[0], colour[1], colour[2]);
}

const float (&PaintSystem::GetPaintColorHsv(int32_t index))[3]
{
    // The reference points into the shared table, so its values change with the next
    // SetPaintColor.
    return gPaintColours[std::clamp(index, 0, 2)].mHsv;
}

const float (&PaintSystem::GetPaintColorRgb(int32_t index))[3]
{
    return gPaintColours[std::clamp(index, 0, 2)].mRgb;
}

// IPaintContext ---------------------------------------------------------------------------------

const SkinPartRecord* PaintSystem::GetPartRecords(int32_t& count)
{
    // Zeroed first, so a null result always comes with a count of 0.
    count = 0;
    if (!mSourceSkin || !mSourceSkin->mPartData || mSourceSkin->mPartData->mRecords.empty())
        return nullptr;
    count = int32_t(mSourceSkin->mPartData->mRecords.size());
    // The pointer refers to the skin's own storage and holds good only while that skin and its
    // record list stay as they are.
    return mSourceSkin->mPartData->mRecords.data();
}

cPropertyList* PaintSystem::GetPartProperties(int32_t part)
{
    if (!mSourceSkin || part < 0 || size_t(part) >= mSourceSkin->mPartPropertyLists.size())
        return nullptr;
    return mSourceSkin->mPartPropertyLists[size_t(part)];
}

bool PaintSystem::GetPartRectangle(int32_t part, float (&rectangle)[4])
{
    // On failure the caller's rectangle is left untouched.
    if (!mSourceSkin || part < 0 || size_t(part) >= mSourceSkin->mPartRects.size())
        return false;
    const SkinChartRect& r = mSourceSkin->mPartRects[size_t(part)];
    rectangle[0] = r.mUMin, rectangle[1] = r.mVMin, rectangle[2] = r.mUMax, rectangle[3] = r.mVMax;
    return true;
}

// Reads the colours from the request rather than the shared table, so it fails when no request is
// held.
bool PaintSystem::GetRequestColours(float (&colours)[3][3])
{
    if (!mRequest)
        return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            colours[i][j] = mRequest->mColours[i][j];
    return true;
}

void PaintSystem::SetRequestTexture(int32_t output, cTexture* texture)
{
    if (mRequest)
        mRequest->SetTexture(output, texture);
}

// Unlike GetAOTexture this neither loads the texture nor falls back to a default, so callers must
// expect null.
tz::graphics::Raster* PaintSystem::GetAORaster()
{
    cTexture* ao = mAOTexture.load();
    return ao ? ao->GetRaster() : nullptr;
}

// Goes by the source skin's model kind, not by the request's mNotFlora flag, and is false without
// a skin.
bool PaintSystem::IsFloraModel()
{
    return mSourceSkin && mSourceSkin->GetModelKind() == kModelKindFlora;
}

} // namespace Skinner
