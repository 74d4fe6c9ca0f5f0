#include "bake/stages/textures/BakedModelWrites.h"

#include "bake/stages/sprites/SpriteViews.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/render/MeshData.h"

namespace BakeTextures {
namespace {

// The high-detail results of (instance, group), as a job of the chain.
struct sHiresCopy final : Zo::tCounted<Zo::COM::IRefCount>
{
    sHiresCopy(IBakedModelWriter& writer, uint32_t instance, uint32_t group)
        : mWriter(writer), mInstance(instance), mGroup(group)
    {
    }
    IBakedModelWriter& mWriter;
    uint32_t mInstance;
    uint32_t mGroup;

private:
    ~sHiresCopy() override = default;
};

bool CopyHiresResultsJob(cJob*, void* user)
{
    const auto* copy = static_cast<const sHiresCopy*>(user);
    copy->mWriter.CopyHiresResults(copy->mInstance, copy->mGroup);
    return true;
}

// A job of the manager (one reference), not submitted; null when none can be had.
cJob* MakeJob(IJobManager& jobs, JobFunction function, void* user, Zo::COM::IRefCount* owner, uint32_t classMask,
              const char* name)
{
    cJob* job = nullptr;
    if (!jobs.CreateJob(&job) || !job)
        return nullptr;
    job->mFunction = function;
    job->mUserData = user;
    job->mAttachment = owner;
    job->mClassMask = classMask;
    job->mName = name;
    return job;
}

void Submit(cJob*& job)
{
    if (!job)
        return;
    job->Submit();
    job->Release();
    job = nullptr;
}

void MarkAll(IBakedModelWriter& writer, const std::vector<cMeshData*>& meshes, uint32_t id)
{
    for (cMeshData* mesh : meshes)
        if (mesh && !writer.MarkMesh(*mesh, id))
            AppLog("bake writes: a mesh cannot be marked with 0x%08x", id);
}

// Copies of the meshes (sharing their arrays) for the level-of-detail model: one reference each.
std::vector<cMeshData*> LodMeshes(IBakedModelWriter& writer, const std::vector<cMeshData*>& meshes)
{
    std::vector<cMeshData*> out;
    for (const cMeshData* mesh : meshes)
    {
        if (!mesh)
            continue;
        cMeshData* copy = new cMeshData(*mesh);
        copy->AddRef();
        MarkAll(writer, {copy}, kMeshIdLodLevel);
        out.push_back(copy);
    }
    return out;
}

size_t CountMeshes(const std::vector<cMeshData*>& meshes)
{
    size_t count = 0;
    for (const cMeshData* mesh : meshes)
        count += mesh != nullptr;
    return count;
}

} // namespace

cBakeWriteNotifier::cBakeWriteNotifier(uint32_t instance, uint32_t group) : mInstance(instance), mGroup(group) {}

cBakeWriteNotifier::~cBakeWriteNotifier()
{
    if (!HasRun())
        Notify();
}

bool cBakeWriteNotifier::Run(cJob*, void* user)
{
    auto* notifier = static_cast<cBakeWriteNotifier*>(user);
    notifier->mRun.store(1, std::memory_order_release);
    notifier->Notify();
    return true;
}

void cBakeWriteNotifier::Notify()
{
    // Once, whichever comes first: the run or the release of a notifier that never ran.
    if (mNotified.exchange(1) != 0)
        return;
    // Posted: a notifier let go on a job thread must not call the handlers there.
    PostBakeWriteDone(mInstance, mGroup);
}

void PostBakeWriteDone(uint32_t instance, uint32_t group)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(kMsgBakeWriteDone, 2);
    message->AddRef();
    message->SetUInt32(0, instance);
    message->SetUInt32(1, group);
    server->Post(kMsgBakeWriteDone, message, 0);
    message->Release();
}

float LodDistanceOf(const cPropertyList* modelList)
{
    float distance = BakeSprites::kDefaultLodDistance;
    if (!cPropertyList::GetFloat(modelList, BakeSprites::kPropLodDistance, distance))
        distance = BakeSprites::kDefaultLodDistance;
    return distance;
}

bool StartBakedModelWrites(IJobManager& jobs, IBakedModelWriter& writer, const sBakedModelWrites& writes)
{
    const uint32_t instance = writes.mModel.mInstance;
    const uint32_t group = writes.mModel.mGroup;
    const uint32_t partSetGroup = PartSetGroup(group);
    // Without high-detail meshes nothing of the high-detail path is written or copied.
    const bool hires = (writes.mFlags & Bake::kBakeHighRes) != 0 && CountMeshes(writes.mHiresMeshes) > 0;
    if ((writes.mFlags & Bake::kBakeHighRes) && !hires)
        AppLog("bake writes: 0x%08x!0x%08x has no high-detail meshes; the high-detail write is left out", group,
               instance);

    MarkAll(writer, writes.mMeshes, kMeshIdBaked);
    if (hires)
        MarkAll(writer, writes.mHiresMeshes, kMeshIdBaked);

    jobs.Lock();
    auto* notifier = new cBakeWriteNotifier(instance, group);
    notifier->AddRef();
    // The job that must run after the next write started (created, not submitted).
    cJob* next = MakeJob(jobs, &cBakeWriteNotifier::Run, notifier, notifier, kJobClassMain, "bake writes: notifier");
    notifier->Release(); // the job holds it; without a job, this posts the notice
    if (!next)
    {
        jobs.Unlock();
        AppLog("bake writes: no job for the writes of 0x%08x!0x%08x", group, instance);
        return false;
    }
    // Starts one write after which next runs; next becomes the write's first job.
    auto write = [&](const sBakedMeshWrite& w, bool last) {
        cJob* first = nullptr;
        if (!writer.StartMeshWrite(w, next, last ? nullptr : &first))
        {
            AppLog("bake writes: the %s of 0x%08x!0x%08x cannot be written", w.mWhat, w.mGroup, w.mInstance);
            return false;
        }
        AppLog("bake writes: %s of 0x%08x!0x%08x, %zu mesh(es), written as 0x%08x!0x%08x", w.mWhat, group, instance,
               CountMeshes(w.mMeshes), w.mGroup, w.mInstance);
        next->Release();
        next = first;
        return true;
    };

    if (writes.mWriteMeshes)
    {
        std::vector<cMeshData*> lod = LodMeshes(writer, writes.mMeshes);
        // The model's one level, from its distance as a bake works it out. The model record
        // has no slot for it, so it is logged here and not written: the build makes the levels
        // the model's description asks for.
        const BakeSprites::BakedLodLevel level = BakeSprites::MakeBakedLodLevel(writes.mLodDistance);
        AppLog("bake writes: the level-of-detail model of 0x%08x!0x%08x has one level, %.2f to %.2f (%.2f squared), "
               "kind %d",
               group, instance, level.mNear, level.mFar, level.mNearSquared, level.mKind);
        AppLog("bake writes: that level is not written with the level-of-detail model of 0x%08x!0x%08x: the model "
               "record has no slot for it",
               group, instance);
        sBakedMeshWrite w;
        w.mWhat = "level-of-detail model";
        w.mMeshes = lod;
        w.mInstance = instance;
        w.mGroup = LodModelGroup(group);
        w.mTextureSet = writes.mTextureSet;
        write(w, false);
        for (cMeshData* mesh : lod)
            mesh->Release();
    }

    if (hires)
    {
        // The template list of the part-set group, copied under the model's instance there.
        IPropertyManager* properties = GetPropertyManager();
        cPropertyList* source = nullptr;
        if (properties && properties->GetPropertyList(kTemplateListInstance, partSetGroup, source) && source)
        {
            auto* copy = new cPropertyList;
            copy->AddRef();
            copy->CopyFrom(*source);
            properties->AddPropertyList(copy, instance, partSetGroup);
            if (!writer.SaveList(copy, instance, partSetGroup))
                AppLog("bake writes: the part-set list 0x%08x!0x%08x cannot be saved", partSetGroup, instance);
            copy->Release();
            source->Release();
        }
        auto* results = new sHiresCopy(writer, instance, group);
        results->AddRef();
        cJob* copyJob = MakeJob(jobs, &CopyHiresResultsJob, results, results, kJobClassMain, "bake writes: high-detail results");
        results->Release();
        if (copyJob)
        {
            next->AddDependency(copyJob);
            next->Submit();
            next->Release();
            next = copyJob;
        }
        sBakedMeshWrite w;
        w.mWhat = "high-detail meshes";
        w.mMeshes = writes.mHiresMeshes;
        w.mInstance = instance;
        w.mGroup = partSetGroup;
        if (!write(w, false))
        {
            // What was started still ends, and the notifier with it; nothing more is written,
            // and the model is not marked with results that were never written.
            if (copyJob && next == copyJob)
                next->mFunction = nullptr;
            Submit(next);
            jobs.Unlock();
            return false;
        }
    }

    sBakedMeshWrite w;
    w.mWhat = "baked meshes";
    w.mMeshes = writes.mMeshes;
    w.mInstance = instance;
    w.mGroup = group;
    w.mTextureSet = writes.mTextureSet;
    w.mHasSecondKey = true;
    w.mSecondKey = {instance, 0, partSetGroup};
    const bool started = write(w, true);
    if (!started)
        Submit(next);
    jobs.Unlock();
    return started;
}

} // namespace BakeTextures
