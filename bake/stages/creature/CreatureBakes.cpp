/*
 * Turns a request for a saved creature into a queued bake job: the source model is loaded and
 * centred, a job is made around it, and the queue callback receives that job. One reference to the
 * job's context stays in mLive, which lets Cancel stop it later and lets the next successful job
 * creation drop it once ended. The jobs share one skin builder, so it has to outlast them.
 */
#include "bake/stages/creature/CreatureBakes.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/IJobManager.h"
#include "app/resources/ResourceManager.h"
#include "bake/skin/SkinBuild.h"
#include "editor/model/EditorModel.h"
#include "editor/model/ModelDataConversion.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/parts/ModelCentring.h"

namespace BakeStagesPath {

cEditorModel* LoadSourceModel(const Zo::ResourceKey& key)
{
    ResourceManager* resources = ResourceManager::Get();
    IResourceObject* object = nullptr;
    if (!resources || !resources->GetResource(key, &object) || !object)
        return nullptr;
    cEditorModel* model = nullptr;
    // An object of another kind leaves model null, but still reaches the release below.
    if (cEditorModelData::From(object))
    {
        model = new cEditorModel;
        model->AddRef();
        if (LoadModelFromData(model, object) && model->SetupRigblocks(nullptr, nullptr, true, false))
        {
            float offset[3];
            ComputeModelCentringOffset(model, offset);
            OffsetParts(model, offset, false);
        }
        else
        {
            model->ReleaseRigblocks();
            model->Release();
            model = nullptr;
        }
    }
    object->Release();
    return model;
}

cCreatureBakes::cCreatureBakes(tQueueJobEntry queueEntry, sCreatureJobQueue jobQueue, tLoadSourceModel load)
    : mQueueEntry(std::move(queueEntry)), mJobQueue(std::move(jobQueue)), mLoad(load),
      mpBuilder(std::make_unique<Skinner::cSkinBuilder>(1.0f))
{
}

cCreatureBakes::~cCreatureBakes()
{
    Cancel();
    // The builder goes right after this body, and a skin job already running may still be using
    // it.
    mpBuilder->WaitForSkinJob();
}

void cCreatureBakes::Cancel()
{
    std::vector<cCreatureBakeJob*> live;
    // Emptying mLive first means a second Cancel finds nothing to release twice.
    live.swap(mLive);
    for (cCreatureBakeJob* bake : live)
    {
        bake->Stop();
        bake->Release();
    }
}

void cCreatureBakes::DropEnded()
{
    std::erase_if(mLive, [](cCreatureBakeJob* bake) {
        if (!bake->IsStopped() && bake->GetStep() != cCreatureBakeJob::eStep::kDone)
            return false;
        bake->Release();
        return true;
    });
}

bool cCreatureBakes::Start(const Zo::ResourceKey& key, const Bake::BakeParams& params)
{
    IJobManager* jobs = GetJobManager();
    cEditorModel* model = jobs && mLoad ? mLoad(key) : nullptr;
    if (!model)
    {
        AppLog("bake stages: the saved model of 0x%08x!0x%08x cannot be loaded", key.mGroup, key.mInstance);
        return false;
    }
    const Zo::ResourceKey resolved{key.mInstance, Bake::ResolveModelType(key), key.mGroup};
    cJob* job = cCreatureBakeJob::Create(*jobs, model, resolved, params, *mpBuilder, mJobQueue);
    // The job holds its own reference, so the loader's goes even when Create failed.
    model->Release();
    if (!job)
        return false;
    DropEnded();
    if (cCreatureBakeJob* bake = cCreatureBakeJob::Of(job))
    {
        bake->AddRef();
        mLive.push_back(bake);
    }
    const bool queued = mQueueEntry && mQueueEntry(key, params, job);
    // If the queue refused the job and this is its last reference, letting it go stops the bake,
    // and the next DropEnded clears its mLive entry.
    job->Release();
    return queued;
}

} // namespace BakeStagesPath
