#include "graphics/mesh/instance/ModelKDTree.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/ResourceKeyGenerator.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/KDTreeBuild.h"
#include "graphics/mesh/upload/MeshReadBack.h"
#include "platform/src/core/Arena.h"

#include <unordered_map>

namespace {

constexpr uint32_t kKDTreeLeafSize = 16;
constexpr uint32_t kKDTreeCacheClass = 2;

// The tree a build job makes from its own copies of a model's meshes.
class KDTreeJobData final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    explicit KDTreeJobData(std::vector<cMeshData*> meshes) : mMeshes(std::move(meshes)) {}

    std::vector<cMeshData*> mMeshes;
    tz::collision::KDTreeMeshEntry mEntry;
    tz::collision::KDTreeMesh* mTree = nullptr;

private:
    ~KDTreeJobData() override
    {
        for (cMeshData* mesh : mMeshes)
            mesh->Release();
        if (mTree)
            tz::collision::DestroyKDTreeMesh(&mEntry); // never taken into a resource
    }
};

bool KDTreeJobBody(cJob*, void* user)
{
    auto* data = static_cast<KDTreeJobData*>(user);
    data->mTree = OV::BuildKDTree(std::vector<const cMeshData*>(data->mMeshes.begin(), data->mMeshes.end()),
                                  nullptr, nullptr, kKDTreeLeafSize, &data->mEntry);
    return true;
}

struct PendingBuild
{
    cJob* job = nullptr;           // one reference
    KDTreeJobData* data = nullptr; // one reference
};

// Builds under way, by model (each model held by one reference); used by the thread that
// starts and finishes them.
std::unordered_map<const cGameModel*, PendingBuild>& PendingBuilds()
{
    static auto* builds = new std::unordered_map<const cGameModel*, PendingBuild>;
    return *builds;
}

// Wraps a built tree (its block then owned by the resource's holder) in a new KD-tree
// resource; false, leaving the block to the caller, when the resource cannot be made.
bool WrapKDTree(cObjectArenaResource*& out, const tz::collision::KDTreeMeshEntry& entry)
{
    auto* resource = new cObjectArenaResource;
    resource->AddRef();
    const uint32_t type = tz::collision::kKDTreeMeshTypeId;
    if (!resource->CreateArena(1, &type, 1) || !tz::collision::KDTreeMesh::RegisterTypes() ||
        resource->GetArena()->AddObject(entry.memory, entry.descriptor, type) == tz::core::kNoReference) {
        resource->Release();
        return false;
    }
    // The resource holds the holder, which owns the block its one entry names.
    auto* holder = new cModelKDTree(entry, nullptr);
    holder->AddRef();
    resource->Hold(holder);
    holder->Release();
    resource->SetCacheClass(kKDTreeCacheClass);
    out = resource;
    return true;
}

// Keys and registers the resource and gives it to the model (the caller's reference
// becomes the model's).
void GiveModelKDTree(cGameModel& model, cObjectArenaResource* resource)
{
    Zo::ResourceKey key;
    if (!OV::DeriveKDTreeResourceKey(model.GetResourceKey(), key)) {
        key = {0, kObjectArenaType, 0};
        if (auto* keys = static_cast<ResourceKeyGenerator*>(GetResourceKeyGenerator()))
            keys->MakeKeyInGroup(key, kObjectArenaType, 1, 0, 0, 0);
    }
    resource->SetResourceKey(key);
    if (RegisterWithKey(key, resource))
        SetCachePolicy(int32_t(kKDTreeCacheClass), resource);
    model.mKDTree = resource;
}

} // namespace

cModelKDTree::cModelKDTree(const tz::collision::KDTreeMeshEntry& entry, IResourceObject* owner)
    : mEntry(entry), mOwner(owner)
{
    if (mOwner)
        mOwner->AddRef();
}

cModelKDTree::~cModelKDTree()
{
    if (mOwner)
        mOwner->Release();
    else
        tz::collision::DestroyKDTreeMesh(&mEntry);
}

int32_t cModelKDTree::GetVertexCount()
{
    if (mVertexCount >= 0)
        return mVertexCount;
    uint32_t count = 0;
    if (const tz::collision::KDTreeMesh* tree = mEntry.mesh) {
        const tz::collision::KDTriangle* triangles = tree->Triangles();
        for (uint32_t i = 0; i < tree->NumTriangles(); ++i)
            for (uint32_t v : triangles[i].v)
                count = std::max(count, v + 1);
    }
    mVertexCount = int32_t(count);
    return mVertexCount;
}

namespace OV {

bool DeriveKDTreeResourceKey(const Zo::ResourceKey& model, Zo::ResourceKey& out)
{
    if ((model.mGroup & 0xC0000000u) != 0x40000000u || (model.mGroup & 0xFFu) >= 0x80)
        return false;
    out = {model.mInstance, kObjectArenaType, model.mGroup | 0x80u};
    return true;
}

bool BuildKDTreeResource(cObjectArenaResource*& out, const std::vector<const cMeshData*>& meshes)
{
    tz::collision::KDTreeMeshEntry entry;
    if (!BuildKDTree(meshes, nullptr, nullptr, kKDTreeLeafSize, &entry))
        return false;
    if (WrapKDTree(out, entry))
        return true;
    tz::collision::DestroyKDTreeMesh(&entry);
    return false;
}

bool BuildKDTreeResourceForMesh(cObjectArenaResource*& out, const cMeshData* mesh)
{
    return mesh && BuildKDTreeResource(out, std::vector<const cMeshData*>{mesh});
}

bool BuildModelKDTree(cGameModel& model)
{
    if (model.mKDTree)
        return true;
    std::vector<cMeshData*> meshes;
    MeshesFromCompiledModel(model, meshes);
    cObjectArenaResource* resource = nullptr;
    BuildKDTreeResource(resource, std::vector<const cMeshData*>(meshes.begin(), meshes.end()));
    for (cMeshData* mesh : meshes)
        mesh->Release();
    if (!resource)
        return false;
    GiveModelKDTree(model, resource);
    return true;
}

bool StartModelKDTreeBuild(cGameModel& model)
{
    IJobManager* jobs = GetJobManager();
    if (model.mKDTree || !jobs || IsModelKDTreeBuildPending(model))
        return false;
    // What the job needs of the core is started here, not on the job's thread.
    if (!EnsureArenaCoreStarted() || !tz::collision::KDTreeMesh::RegisterTypes())
        return false;
    jobs->Lock();
    cJob* job = nullptr;
    if (!jobs->CreateJob(&job) || !job) {
        jobs->Unlock();
        return false;
    }
    std::vector<cMeshData*> meshes;
    MeshesFromCompiledModel(model, meshes);
    auto* data = new KDTreeJobData(std::move(meshes));
    data->AddRef();
    job->mAttachment = data;
    job->mFunction = &KDTreeJobBody;
    job->mUserData = data;
    job->mName = "model KD-tree";
    job->mClassMask = kJobClassGeneral;
    jobs->Unlock();
    model.AddRef();
    PendingBuilds()[&model] = {job, data};
    job->Submit();
    return true;
}

bool IsModelKDTreeBuildPending(const cGameModel& model)
{
    return PendingBuilds().count(&model) != 0;
}

bool FinishModelKDTreeBuild(cGameModel& model, bool wait)
{
    auto found = PendingBuilds().find(&model);
    if (found == PendingBuilds().end())
        return model.mKDTree != nullptr;
    PendingBuild build = found->second;
    if (wait)
        build.job->Wait();
    const int32_t state = build.job->GetState();
    if (state != kJobDone && state != kJobCancelled)
        return false;
    PendingBuilds().erase(found);
    if (state == kJobDone && build.data->mTree && !model.mKDTree) {
        cObjectArenaResource* resource = nullptr;
        if (WrapKDTree(resource, build.data->mEntry)) {
            build.data->mTree = nullptr; // the resource owns the block now
            GiveModelKDTree(model, resource);
        }
    }
    // The job's data (and the meshes that keep the model's memory) go on this thread.
    build.job->mAttachment = nullptr;
    build.job->Release();
    build.data->Release();
    const bool has = model.mKDTree != nullptr;
    model.Release();
    return has;
}

} // namespace OV
