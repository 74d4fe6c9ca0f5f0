/*
 * Drives one paint run from its textures to its captured outputs. Start ends an earlier run,
 * stores the options and collects the textures to wait for; repeated calls of Step then carry the
 * stage number forward until it becomes -1. Step returns when it meets something unfinished and
 * takes up the same stage at the next call. The scheduler owns one reference to the current job
 * and one use of each texture in the wait list, and Start, Reset and the destructor give both
 * back.
 */
#include "skinner/paint/PaintScheduler.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/trace/TraceHelper.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "skinner/SkinPartData.h"
#include "skinner/paint/IPaintContext.h"
#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/FinishingJobs.h"
#include "skinner/paint/StampPassJob.h"
#include "skinner/paint/TargetCaptureJob.h"

#include <algorithm>

namespace Skinner {

namespace {

constexpr uint32_t kWaitLoadFlags = 4;
constexpr int32_t kBleedPasses = 8;

cTextureManager* TextureManager()
{
    cGraphicsSystem* system = GetGraphicsSystem();
    return system ? system->GetTextureManager() : nullptr;
}

struct LayerName
{
    uint32_t mId;
    const char* mName;
};
// The name is used when a part has the base key, the id when it has not.
constexpr LayerName kWaitLayers[5] = {{kLayerDiffuse, "__diffuse"},
                                      {kLayerTintMask, "__tintmask"},
                                      {kLayerSpecBump, "__specbump"},
                                      {kLayerShinyMask, "__shinymask"},
                                      {kLayerEffectsMask, "__effectsmask"}};

} // namespace

// The context is borrowed: it is never released here and must outlive the scheduler.
cPaintScheduler::cPaintScheduler(IPaintContext* context) : mContext(context) {}

cPaintScheduler::~cPaintScheduler()
{
    Reset();
}

int32_t cPaintScheduler::Release()
{
    // The count starts at 0, so an owner has to call AddRef first. A Release without it goes to -1
    // and deletes nothing.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

void cPaintScheduler::DropWaitList()
{
    // A texture that was collected twice is in the list twice, with one use for each entry.
    for (cTexture* t : mWaitList)
        if (t)
            t->DropUse();
    mWaitList.clear();
}

void cPaintScheduler::Start(cPaintStampMesh* mesh, bool doPartLayers, bool drawTintMask, int32_t outputInstance,
                            int32_t diffuseGroup, int32_t specularGroup, int32_t maskGroup, int32_t captureCode,
                            int32_t dropFlag, bool saveOutputs)
{
    if (mJob)
    {
        // The job may still be queued, so it is marked done before the scheduler lets go of it.
        mJob->SetDone();
        mJob->Release();
        mJob = nullptr;
    }
    mStage = 0;
    DropWaitList();
    mReported.clear();
    mWaitCount = 0;
    mStepCount = 0;
    // Kept as a plain pointer without a reference, so the caller must keep the mesh alive while
    // the run can use it.
    mMesh = mesh;
    mDoPartLayers = doPartLayers;
    mDrawTintMask = drawTintMask;
    mOutputInstance = outputInstance;
    mDiffuseGroup = diffuseGroup;
    mSpecularGroup = specularGroup;
    mMaskGroup = maskGroup;
    mSaveOutputs = saveOutputs;
    // Read once here, so a change during the run does not alter whether stages 5 and 6 take part.
    mAOEnabled = mContext && mContext->IsAOEnabled();
    const int32_t drop = dropFlag != 0 ? 1 : 0;
    mCapture[0] = {captureCode, 0, 0, 0};
    mCapture[1] = {-1, drop, 0, 0};
    mCapture[2] = {-1, drop, 0, 0};
    // An odd code or -1 applies to the diffuse output alone, and the drop flag to the other two.
    // An even code also goes to the masks, and to the specular output if bit 1 is set; the drop
    // flag is then unused. So 501 reaches only the diffuse, 500 the diffuse and masks, and 502 all
    // three, with the specular compress option at 1.
    if (captureCode != -1 && !(captureCode & 1))
    {
        const bool specular = (captureCode & 2) != 0;
        mCapture[0] = {captureCode, 0, 0, 0};
        mCapture[1] = {specular ? captureCode : -1, 0, 0, uint8_t(specular ? 1 : 0)};
        mCapture[2] = {captureCode, 0, 0, 0};
    }
    CollectWaitTextures(doPartLayers);
}

void cPaintScheduler::CollectWaitTextures(bool doPartLayers)
{
    cSkinPainter* painter = mContext ? mContext->GetPainter() : nullptr;
    int32_t parts = 0;
    const SkinPartRecord* records = mContext ? mContext->GetPartRecords(parts) : nullptr;
    // Without a painter or part records the list stays empty, and stage 2 passes at once.
    if (!painter || !records)
        return;
    for (cTexture* t : painter->CollectBrushTextures())
    {
        t->AddUse();
        mWaitList.push_back(t);
    }
    if (cTextureManager* textures = TextureManager())
        if (cTexture* white = textures->GetTexture(cTextureManager::kWhiteTexture, cTextureManager::kPlaceholderGroup, 0))
        {
            white->AddUse();
            mWaitList.push_back(white);
        }
    if (!doPartLayers)
        return;
    for (int32_t i = 0; i < parts; ++i)
    {
        if (records[i].mFlags & kPartHidden)
            continue;
        const cPropertyList* list = mContext->GetPartProperties(i);
        for (const LayerName& layer : kWaitLayers)
        {
            cTexture* t = GetPartLayerTexture(list, layer.mId, layer.mName, kWaitLoadFlags);
            if (t)
                t->AddUse();
            // Null is stored too, for a layer the part does not have, so each visible part fills
            // five entries in the order of kWaitLayers. Readers of the list must allow for null.
            mWaitList.push_back(t);
        }
    }
}

cTexture* cPaintScheduler::GetPartLayerTexture(const cPropertyList* list, uint32_t propertyId, const char* layerName,
                                               uint32_t loadFlags)
{
    Zo::ResourceKey key{};
    // The base key wins over the layer's own property. Hashing from the base instance gives one
    // part's layers different keys and keeps equal layer names of different parts apart, while the
    // group stays that of the base key.
    if (cPropertyList::GetKey(list, kPropLayerBaseKey, key))
        key.mInstance = Zo::StdC::FNV1HashString8(layerName, key.mInstance, Zo::StdC::kFNV1CaseLower);
    else if (!cPropertyList::GetKey(list, propertyId, key))
        return nullptr;
    cTextureManager* textures = TextureManager();
    if (!textures)
        return nullptr;
    // The type is replaced whatever the property held, so only rasters are looked up.
    const Zo::ResourceKey raster{key.mInstance, kRasterType, key.mGroup};
    if (!textures->TextureExists(raster))
        return nullptr;
    return textures->GetTexture(raster, loadFlags);
}

bool cPaintScheduler::StillLoading()
{
    bool loading = false;
    // The whole list is walked even after a pending texture is found, so a failure is logged at
    // once and not only when the others have loaded.
    for (cTexture* t : mWaitList)
    {
        if (!t || (t->GetState() & cTexture::kStateLoaded))
            continue;
        if (t->GetState() & cTexture::kStateFailed)
        {
            // A failed load never finishes: it must not hold the run.
            if (std::find(mReported.begin(), mReported.end(), t) == mReported.end())
            {
                mReported.push_back(t);
                ZO_TRACE("SkinPaint", Zo::Trace::kLevelInfo, "paint run: a wait-list texture failed to load; not waiting for it");
            }
            continue;
        }
        loading = true;
    }
    return loading;
}

bool cPaintScheduler::StageRuns(int32_t stage) const
{
    // A run without part layers and with only a diffuse group comes down to stages 3 and 15.
    // Stages 12 and 13 depend on their groups alone, not on the part layers.
    switch (stage)
    {
    case 3: return true;
    case 4: return mDoPartLayers;
    case 5:
    case 6: return mDoPartLayers && mAOEnabled;
    case 7:
    case 8: return mDoPartLayers;
    case 9: return mDoPartLayers && mMaskGroup != 0;
    case 10: return mDoPartLayers && mDrawTintMask;
    case 11: return mDoPartLayers;
    case 12: return mSpecularGroup != 0;
    case 13: return mMaskGroup != 0;
    case 15: return mDiffuseGroup != 0;
    case 16: return mSpecularGroup != 0;
    case 17: return mMaskGroup != 0;
    default: return false;
    }
}

void cPaintScheduler::Step()
{
    ++mStepCount;
    // In this loop, continue tries the next stage in the same call, while return leaves the rest
    // for a later Step.
    while (mStage >= 0)
    {
        if (mStage <= 1)
        {
            mStage = 2;
            continue;
        }
        if (mStage == 2)
        {
            if (StillLoading())
            {
                ++mWaitCount;
                return;
            }
            mStage = 3;
            continue;
        }
        if (mStage > 17)
        {
            // The wait list keeps its texture uses after the run has ended, until the next Start
            // or Reset.
            mStage = -1;
            return;
        }
        if (mStage == 14 || !StageRuns(mStage))
        {
            ++mStage;
            continue;
        }
        // This stage has no job; it only polls the context at each Step.
        if (mStage == 5)
        {
            if (!mContext || !mContext->IsAOReady())
                return;
            ++mStage;
            continue;
        }
        // The job is made and queued on the first visit to a stage; later Steps find it here and
        // only ask whether it is done.
        if (!mJob)
        {
            mJob = CreateJob(mStage);
            if (!mJob)
            {
                // A null job skips the stage, which lets an override of CreateJob leave one out.
                ++mStage;
                continue;
            }
            mJob->Queue();
        }
        // Asked right after queueing as well, so a job that finishes at once does not cost a Step.
        if (!mJob->IsDone())
            return;
        mJob->Release();
        mJob = nullptr;
        ++mStage;
    }
}

void cPaintScheduler::Reset()
{
    if (mJob)
    {
        mJob->SetDone();
        mJob->Release();
        mJob = nullptr;
    }
    DropWaitList();
    // At -1 Step does nothing but count. The options of the last run stay readable.
    mStage = -1;
}

cPaintJob* cPaintScheduler::CreateJob(int32_t stage)
{
    cPaintJob* job = nullptr;
    switch (stage)
    {
    case 3: job = new cStampPassJob(mContext, mMesh, !mDrawTintMask); break;
    case 4: job = new cPartLayerJob(mContext); break;
    case 6: job = new cAOApplyJob(mContext); break;
    case 7: job = new cChartBleedJob(mContext, kTargetDiffuse, kBleedPasses); break;
    case 8: job = new cChartBleedJob(mContext, kTargetSpecBump, kBleedPasses); break;
    case 9: job = new cChartBleedJob(mContext, kTargetMasks, kBleedPasses); break;
    case 10: job = new cTintMaskCopyJob(mContext); break;
    case 11: job = new cTintMaskJob(mContext); break;
    case 12: job = new cSpecCombineJob(mContext, mMaskGroup != 0); break;
    case 13: job = new cMaskSwapJob(mContext); break;
    case 15:
        job = new cTargetCaptureJob(mContext, kTargetDiffuse, mOutputInstance, mDiffuseGroup, mSaveOutputs, mCapture[0]);
        break;
    case 16:
        // The specular output is read from the scratch target, not from the specular-bump one.
        // Stage 12 runs under the same group condition as this stage.
        job = new cTargetCaptureJob(mContext, kTargetScratch, mOutputInstance, mSpecularGroup, mSaveOutputs,
                                    mCapture[1]);
        break;
    case 17:
        job = new cTargetCaptureJob(mContext, kTargetMasks, mOutputInstance, mMaskGroup, mSaveOutputs, mCapture[2]);
        break;
    default: break;
    }
    // This is the scheduler's own reference, given back when the stage ends or the run is broken
    // off.
    if (job)
        job->AddRef();
    return job;
}

} // namespace Skinner
