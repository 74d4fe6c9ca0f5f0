/*
 * Merges a model's meshes inside a job and leaves the merged mesh as the job's result. Create
 * takes references on the inputs and ties the merge object to the job record; Run uses the inputs
 * up and passes the result to the job, where ResultOf reads it once the job has run.
 */
#include "bake/stages/render/MeshMergeJob.h"

#include "app/kernel/IJobManager.h"
#include "app/kernel/render/MeshData.h"

namespace BakeRender {
namespace {

void ReleaseMesh(void* mesh)
{
    static_cast<cMeshData*>(mesh)->Release();
}

} // namespace

cMeshMergeJob::cMeshMergeJob(const sBakeMeshOps& ops, const std::vector<cMeshData*>& meshes, float scale,
                             const Zo::ResourceKey& model)
    : mOps(ops), mScale(scale), mModel(model)
{
    for (cMeshData* mesh : meshes)
        if (mesh)
        {
            mesh->AddRef();
            mMeshes.push_back(mesh);
        }
}

cMeshMergeJob::~cMeshMergeJob()
{
    for (cMeshData* mesh : mMeshes)
        mesh->Release();
}

cJob* cMeshMergeJob::Create(IJobManager& jobs, const sBakeMeshOps& ops, const std::vector<cMeshData*>& meshes,
                            float scale, const Zo::ResourceKey& model)
{
    cJob* job = nullptr;
    if (!jobs.CreateJob(&job) || !job)
        return nullptr;
    auto* self = new cMeshMergeJob(ops, meshes, scale, model);
    job->mAttachment = self; // the job holds the merge until its record is let go
    job->mFunction = &cMeshMergeJob::Run;
    job->mUserData = self;
    job->mClassMask = kJobClassAny;
    job->mName = "bake mesh merge";
    return job;
}

bool cMeshMergeJob::Run(cJob* job, void* user)
{
    auto* self = static_cast<cMeshMergeJob*>(user);
    cMeshData* merged = self->mOps.mMerge ? self->mOps.mMerge(self->mMeshes, self->mScale) : nullptr;
    // The inputs go as soon as they are merged, as the job record may live on for its result.
    // Clearing the list keeps the destructor from releasing them again.
    for (cMeshData* mesh : self->mMeshes)
        mesh->Release();
    self->mMeshes.clear();
    // The merged mesh's one reference passes to the job, with ReleaseMesh to give it back. Without
    // a mesh no result is set, and Run still returns true.
    if (merged)
        job->SetResultWith(merged, &ReleaseMesh);
    return true;
}

cMeshData* cMeshMergeJob::ResultOf(cJob* job)
{
    return job ? static_cast<cMeshData*>(job->GetResult()) : nullptr;
}

} // namespace BakeRender
