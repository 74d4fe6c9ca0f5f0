#pragma once
// cMeshMergeJob: a model's combined mesh built in a job: the model's meshes (nulls skipped)
// merged into one mesh, then scaled about the origin by the merge scale (nothing for 1), by
// the merge operation given. The
// job runs wherever the job manager places it; its result is the combined mesh (null when
// nothing could be merged), held by the job until its record is let go.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "bake/stages/render/BakeMeshOps.h"

#include <vector>

class cJob;
class cMeshData;
class IJobManager;

namespace BakeRender {

class cMeshMergeJob final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    // Makes the job (not submitted: the caller links and submits it, and owns its reference);
    // null when the manager has no record. The meshes are held until the job has run.
    static cJob* Create(IJobManager& jobs, const sBakeMeshOps& ops, const std::vector<cMeshData*>& meshes,
                        float scale, const Zo::ResourceKey& model);
    // The combined mesh of a merge job that has run (no reference added); null otherwise.
    static cMeshData* ResultOf(cJob* job);

    const Zo::ResourceKey& GetModel() const { return mModel; }

private:
    cMeshMergeJob(const sBakeMeshOps& ops, const std::vector<cMeshData*>& meshes, float scale,
                  const Zo::ResourceKey& model);
    ~cMeshMergeJob() override;
    static bool Run(cJob* job, void* self);

    sBakeMeshOps mOps;
    std::vector<cMeshData*> mMeshes; // one reference each until the merge
    float mScale;
    Zo::ResourceKey mModel;
};

} // namespace BakeRender
