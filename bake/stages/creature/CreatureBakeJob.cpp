/*
 * Bakes a creature as a chain of job steps: it builds the skin, goes through the parts in time
 * slices, hands the gathered meshes to the model builder and at last queues the bake of the saved
 * model with a paint request. RunStep keeps its place in mStep and sets itself as the job's
 * continuation while work is left. Between its first two steps, side jobs finish the rig and
 * instance the parts, and the main job waits for them. The jobs share one reference-counted
 * context, whose mbStopped flag tells them to leave the model and skin alone.
 */
#include "bake/stages/creature/CreatureBakeJob.h"

#include "app/kernel/PropertyListLookup.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/time/Stopwatch.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "bake/RequestPaints.h"
#include "bake/blockdata/BakeCompletion.h"
#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/CreatureSizeProperties.h"
#include "bake/model/CreatureModelVariants.h"
#include "bake/model/PartRenderMeshes.h"
#include "bake/stages/animations/PartAnimations.h"
#include "bake/stages/animations/PartAnimationsResource.h"
#include "bake/skin/RigRecordTransform.h"
#include "bake/skin/SkinBoneNode.h"
#include "bake/skin/SkinBuild.h"
#include "editor/model/EditorCallbackTable.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSkinBuild.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/model/PaintMaterials.h"
#include "editor/parts/BakedTextureSet.h"
#include "editor/parts/EditorRigblock.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/MeshGeometry.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"
#include "skinner/SkinnerInterface.h"

#include <algorithm>
#include <unordered_map>

namespace BakeStagesPath {

// The part animations are saved into the database the block data manager opens for parts.
static_assert(kPartInfoDatabaseGroup == BlockData::kRigblockInfoGroup);

namespace {

// A paint request of the bake: it holds the skin it paints, which outlives the creature job.
struct cHeldSkinPaintRequest final : cPaintBakeJob
{
    explicit cHeldSkinPaintRequest(cOVEditorSkinPart* skin)
    {
        mpMainSkin = skin;
        skin->AddRef();
    }
    ~cHeldSkinPaintRequest() override { mpMainSkin->Release(); }
    // A copied request would release the skin a second time without having added a reference for
    // it.
    cHeldSkinPaintRequest(const cHeldSkinPaintRequest&) = delete;
    cHeldSkinPaintRequest& operator=(const cHeldSkinPaintRequest&) = delete;
};

} // namespace

// Copies the key, placement and handle weights out of the part, so that the instancing slices work
// from values taken once, at the start.
BlockData::sInstancePart InstancePartOf(const cEditorRigblock& part)
{
    BlockData::sInstancePart out;
    out.mKey = {part.mBlockInstanceId, BlockData::kGraphicsModelType, part.mBlockGroupId};
    out.mbHidden = part.HasFlag(cEditorRigblock::kFlagHidden);
    const Transform placement = part.GetPartTransform();
    out.mScale = placement.mScale;
    for (int i = 0; i < 9; ++i)
        out.mRotation[i] = placement.mRotation.m[i];
    for (int i = 0; i < 3; ++i)
        out.mPosition[i] = placement.mPosition[i];
    const int32_t handles = part.GetDeformHandleCount();
    for (int32_t h = 0; h < handles; ++h)
        out.mHandles.push_back(part.GetDeformWeight(h));
    return out;
}

Zo::ResourceKey PaintedTextureKey(const Zo::ResourceKey& key)
{
    // The low byte is cleared last, so whatever the two helpers leave in it is dropped: a group of
    // 0x12345678 at that point becomes 0x12345600.
    return {key.mInstance, kPaintedTextureType, Bake::WithVariant(Bake::WithLevel(key.mGroup, 0), 0x29) & ~0xFFu};
}

cCreatureBakeJob::cCreatureBakeJob(IJobManager& jobs, cEditorModel* model, const Zo::ResourceKey& key,
                                   const Bake::BakeParams& params, Skinner::cSkinBuilder& builder,
                                   sCreatureJobQueue queue)
    : mJobs(jobs), mpModel(model), mKey(key), mParams(params), mBuilder(builder), mQueue(std::move(queue))
{
    if (mpModel)
        mpModel->AddRef();
}

cCreatureBakeJob::~cCreatureBakeJob()
{
    ReleaseSideJobs(false);
    ReleaseMergeSource();
    zostl::IntrusivePtrAssign(mpSkinRequest, static_cast<Skinner::cSkinBuildRequest*>(nullptr));
    // Null when the bake was stopped before StartSkin made the skin.
    if (mpSkin)
        mpSkin->Release();
    if (mpModel)
    {
        // Comes before the model's own Release, after which the model may no longer exist.
        mpModel->ReleaseRigblocks();
        mpModel->Release();
    }
}

// Returns the main job unsubmitted, or null without a model or when no job can be made. The
// reference taken here is dropped at the end: from then on the job alone keeps the context, and if
// MakeJob failed that Release is the last one.
cJob* cCreatureBakeJob::Create(IJobManager& jobs, cEditorModel* model, const Zo::ResourceKey& key,
                               const Bake::BakeParams& params, Skinner::cSkinBuilder& builder,
                               sCreatureJobQueue queue)
{
    if (!model)
        return nullptr;
    auto* context = new cCreatureBakeJob(jobs, model, key, params, builder, std::move(queue));
    context->AddRef();
    // The main job gets the stopping release, so letting go of its record also cancels side jobs
    // that are still held.
    cJob* job = context->MakeJob(kJobClassMain, &cCreatureBakeJob::RunStep, "creature bake",
                                 &cCreatureBakeJob::ReleaseStoppingContext);
    context->Release();
    return job;
}

// The step function serves as the type tag: mUserData is cast only when mFunction is RunStep, so a
// side job, which has the same context but another function, gives null.
cCreatureBakeJob* cCreatureBakeJob::Of(cJob* job)
{
    return job && job->mFunction == &cCreatureBakeJob::RunStep ? static_cast<cCreatureBakeJob*>(job->mUserData)
                                                               : nullptr;
}

// Returns the job unsubmitted, so that the caller can still add dependencies; null when the
// manager makes none. Without a function the job gets no user data, takes no reference on the
// context and has no release registered.
cJob* cCreatureBakeJob::MakeJob(uint32_t classMask, bool (*function)(cJob*, void*), const char* name,
                                void (*release)(void*))
{
    cJob* job = nullptr;
    if (!mJobs.CreateJob(&job) || !job)
        return nullptr;
    job->mFunction = function;
    job->mUserData = function ? this : nullptr;
    job->mClassMask = classMask;
    job->mName = name;
    if (function)
    {
        // The job holds the context until its record is let go.
        AddRef();
        job->SetResultWith(this, release);
    }
    return job;
}

void cCreatureBakeJob::ReleaseContext(void* context)
{
    static_cast<cCreatureBakeJob*>(context)->Release();
}

void cCreatureBakeJob::ReleaseStoppingContext(void* context)
{
    auto* self = static_cast<cCreatureBakeJob*>(context);
    self->Stop();
    self->Release();
}

void cCreatureBakeJob::Stop()
{
    // The side jobs hold the context: it stays while they are let go.
    AddRef();
    // Set before the jobs are cancelled, so that a side job which still gets to run finds the flag
    // at its start and returns at once.
    mbStopped.store(true, std::memory_order_release);
    ReleaseSideJobs(true);
    Release();
}

// The pointers are taken out under the lock, but Cancel and Release run outside it, since letting
// a job go can run its release callback. A slot is null once taken, so of two callers only one
// releases a given job, and a repeated call finds nothing to do.
void cCreatureBakeJob::ReleaseSideJobs(bool cancel)
{
    cJob* side[2];
    {
        std::lock_guard<std::mutex> lock(mSideLock);
        for (int i = 0; i < 2; ++i)
        {
            side[i] = mpSideJobs[i];
            mpSideJobs[i] = nullptr;
        }
    }
    for (cJob* job : side)
        if (job)
        {
            if (cancel)
                job->Cancel(false);
            job->Release();
        }
}

uint32_t cCreatureBakeJob::BakedGroup() const
{
    return Bake::BakedGroupAtLevel(mKey.mGroup, mParams.mLevel);
}

// Returns true on every path. What tells "more to come" from "finished" is whether a continuation
// was set before returning; a path that breaks out of the switch ends the bake with kDone.
bool cCreatureBakeJob::RunStep(cJob* job, void* user)
{
    auto* self = static_cast<cCreatureBakeJob*>(user);
    if (self->IsStopped())
    {
        self->mStep = eStep::kDone;
        return true;
    }
    switch (self->mStep)
    {
    case eStep::kStart:
        // On failure the bake ends here, without part pass or hand-over. On success the next step
        // waits for the side jobs, which StartSkin has added as dependencies.
        if (!self->StartSkin(job))
            break;
        self->mStep = eStep::kSizeParts;
        job->SetContinuation(&cCreatureBakeJob::RunStep, self);
        return true;
    case eStep::kSizeParts:
    {
        // The skin, rig and part jobs have ended: the builder lets its skin job go.
        self->ReleaseSideJobs(false);
        self->mBuilder.WaitForSkinJob();
        zostl::IntrusivePtrAssign(self->mpSkinRequest, static_cast<Skinner::cSkinBuildRequest*>(nullptr));
        const Skinner::cCreatureSkin& creature = self->mpSkin->CreatureSkin();
        const Skinner::cSkinMesh* mesh = creature.mSkinMesh;
        AppLog("bake stages: creature 0x%08x!0x%08x skin %zu vertices, %d triangles, cell size %g",
               self->BakedGroup(), self->mKey.mInstance, mesh ? mesh->mPositions.size() : size_t(0),
               mesh ? mesh->TriangleCount() : 0, double(self->mCellSize));
        self->StartPartPass();
        self->mStep = eStep::kPartPass;
        [[fallthrough]];
    }
    case eStep::kPartPass:
        // False means the time slice is used up: mStep stays at kPartPass, so the continuation
        // comes back to this case until the parts are done.
        if (!self->PartPass(job))
        {
            job->SetContinuation(&cCreatureBakeJob::RunStep, self);
            return true;
        }
        AppLog("bake stages: creature 0x%08x!0x%08x parts: %d of %zu give the models their meshes, %d bones",
               self->BakedGroup(), self->mKey.mInstance, self->mPartMeshes, self->mPartTransforms.size(),
               self->mPartBones);
        AppLog("bake stages: creature 0x%08x!0x%08x part animations: %d found, %d built", self->BakedGroup(),
               self->mKey.mInstance, self->mPartAnimationsFound, self->mPartAnimationsBuilt);
        self->mStep = eStep::kHandOver;
        [[fallthrough]];
    case eStep::kHandOver:
        if (!self->HandOver(job))
            break;
        self->mStep = eStep::kSavedModel;
        job->SetContinuation(&cCreatureBakeJob::RunStep, self);
        return true;
    case eStep::kSavedModel:
        // The result is not looked at: the bake ends here whether or not a request was queued.
        self->PrepareSavedModelBake();
        break;
    case eStep::kDone:
        break;
    }
    self->mStep = eStep::kDone;
    return true;
}

// Does the work that reads the model's parts right here and leaves polygonizing, rig and
// instancing to jobs. False when one of the two side jobs cannot be made; the other is then
// released without being submitted.
bool cCreatureBakeJob::StartSkin(cJob* job)
{
    mpSkin = new cOVEditorSkinPart;
    mpSkin->AddRef();
    Skinner::cOVEditorSkinPart& creature = mpSkin->CreatureSkin();
    creature.SetModelKind(mKey.mType);
    // The parts the editor's main skin is made of.
    tEditorVector<cEditorRigblock*> parts;
    for (cEditorRigblock* part : mpModel->GetRigblocks())
        if (part && part->SelfOrAncestorHasFlags())
            parts.push_back(part);
    mpSkin->SetParts(parts);
    {
        cSkinRigblockViews views;
        cEditorSkinBuildServices services;
        // The skin is given the address of a local, so the pointer has to be set back to null
        // before this block ends.
        creature.SetBuildServices(&services);
        const std::vector<Skinner::ISkinRigblock*> viewed = views.ViewsOf(parts);
        std::vector<Skinner::ISkinRigblock*> ordered;
        creature.BuildPartRecords(viewed.data(), int32_t(viewed.size()), &ordered);
        mpSkin->SetOrderedParts(ordered);
        creature.SetBuildServices(nullptr);
    }
    if (ModelHeader header; mpModel->GetHeader(header))
        mpSkin->SetModelHeader(header);
    // The size values of the rig go into the model's list (and with it its level-1 list).
    if (cPropertyList* list = creature.mPartData ? FindPropertyList(mKey.mInstance, BakedGroup()) : nullptr)
    {
        // Comes before the callback and the level-1 merge, so that both see a list which already
        // holds the size values.
        BlockData::ComputeSizePropertiesFromRig(*creature.mPartData, list, GetPropertyManager());
        // The editor's look at the list now that it is ready.
        if (const auto ready = GetEditorCallbackTable()->mTranslucency)
            ready(list, mpModel);
        // Only a group of kind 'b' passes its values on to level 1, and only with the app property
        // set. A level-1 list that is not found is skipped.
        if (Bake::KindLetter(BakedGroup()) == 'b' && AppPropertyList().GetBool(Bake::kAppBakeLevelOne))
            if (cPropertyList* level = FindPropertyList(mKey.mInstance, Bake::WithLevel(BakedGroup(), 1)))
            {
                level->MergeFrom(*list);
                level->Release();
            }
        list->Release();
    }
    // When the model type maps to no list (-1), or the list is not found, mCellSize keeps the
    // value it had. It is what the skin job is started with further down.
    const int32_t typeList = MapModelTypeId(mpModel->mModelType);
    if (cPropertyList* list = typeList != -1 ? FindPropertyList(uint32_t(typeList), kModelTypeListGroup) : nullptr)
    {
        cPropertyList::GetFloat(list, kCellSizeProperty, mCellSize);
        list->Release();
    }
    // A surface or mesh the skin already has is kept. Both must be set before the request is made,
    // since it is built from them.
    if (!creature.mSkinSurface)
        creature.SetSkinSurface(new Skinner::cSkinSurface(Skinner::kSkinFieldIso));
    if (!creature.mSkinMesh)
        creature.SetSkinMesh(new Skinner::cSkinMesh());
    auto* request = new Skinner::cSkinBuildRequest(creature.mSkinSurface, creature.mSkinMesh);
    zostl::IntrusivePtrAssign(mpSkinRequest, request);
    // The bones go in before StartSkinJob is given the request, as job threads may be reading it
    // from then on. mpSkinRequest holds the request until the kSizeParts step lets it go.
    request->mBones = Skinner::BuildBoneNodes(creature);

    // The skeleton now, the polygonizer on the job threads; the rig job after it on the job
    // threads and a main-thread job beside it. Each is submitted only once what it waits for is
    // set, and this job waits for both.
    cJob* skinJob = mBuilder.StartSkinJob(mJobs, request, mCellSize);
    cJob* rig = MakeJob(kJobClassGeneral, &cCreatureBakeJob::RunRigStart, "creature rig");
    cJob* beside = MakeJob(kJobClassMain, &cCreatureBakeJob::RunInstanceParts, "creature parts");
    if (!rig || !beside)
    {
        for (cJob* made : {rig, beside})
            if (made)
                made->Release();
        return false;
    }
    // Without a skin job the rig job has nothing to wait for and can run as soon as it is
    // submitted.
    if (skinJob)
        rig->AddDependency(skinJob);
    job->AddDependency(rig);
    job->AddDependency(beside);
    {
        // Kept (with the references made here) until both have ended or the bake stops.
        std::lock_guard<std::mutex> lock(mSideLock);
        mpSideJobs[0] = rig;
        mpSideJobs[1] = beside;
    }
    // Submitted only now that mpSideJobs is filled, so a Stop from here on finds both jobs to
    // cancel.
    rig->Submit();
    beside->Submit();
    return true;
}

// The rig work is cut in two: joints and weights here, the texture charts in RunRigFinish as a
// continuation of the same job. The stop flag is looked at again between the two, and the main
// job, which depends on this one, goes on only after the second half.
bool cCreatureBakeJob::RunRigStart(cJob* job, void* user)
{
    auto* self = static_cast<cCreatureBakeJob*>(user);
    if (self->IsStopped())
        return true;
    Skinner::cOVEditorSkinPart& creature = self->mpSkin->CreatureSkin();
    creature.BuildJointGraph();
    creature.BuildSkinWeights();
    job->SetContinuation(&cCreatureBakeJob::RunRigFinish, self);
    return true;
}

bool cCreatureBakeJob::RunRigFinish(cJob*, void* user)
{
    auto* self = static_cast<cCreatureBakeJob*>(user);
    if (!self->IsStopped())
        self->mpSkin->CreatureSkin().BuildTextureCharts();
    return true;
}

// Instances the parts over as many calls as the instancer needs. The first call also fetches the
// part world and copies the parts; each call then does one slice and sets itself as the
// continuation until Step reports the end.
bool cCreatureBakeJob::RunInstanceParts(cJob* job, void* user)
{
    auto* self = static_cast<cCreatureBakeJob*>(user);
    // Stopped: the part world and the queue may be gone.
    if (self->IsStopped())
        return true;
    if (!self->mbInstancingStarted)
    {
        // Without this flag a continuation would fetch the world again and append the same parts a
        // second time.
        self->mbInstancingStarted = true;
        self->mpPartWorld = self->mQueue.mPartWorld ? self->mQueue.mPartWorld() : nullptr;
        for (const cEditorRigblock* part : self->mpModel->GetRigblocks())
            if (part)
                self->mInstanceParts.push_back(InstancePartOf(*part));
    }
    // Without a part world nothing is instanced, but the job still ends normally, so the main job
    // waiting for it goes on.
    if (!self->mpPartWorld)
        return true;
    ++self->mInstanceSlices;
    if (!self->mInstancer.Step(self->mInstanceParts, *self->mpPartWorld))
    {
        job->SetContinuation(&cCreatureBakeJob::RunInstanceParts, self);
        return true;
    }
    // A null slot stands for a part without an instance, so the log counts only the others.
    const std::vector<void*>& models = self->mInstancer.GetSlots();
    AppLog("bake stages: creature 0x%08x!0x%08x parts: %d of %zu instanced into the part world in %u slices",
           self->BakedGroup(), self->mKey.mInstance,
           int32_t(std::count_if(models.begin(), models.end(), [](const void* model) { return model != nullptr; })),
           models.size(), self->mInstanceSlices);
    return true;
}

// Gives back the one reference the source holds for each mesh in either list. The lists are
// emptied as well, because both StartPartPass and the destructor call this and must not release a
// mesh twice.
void cCreatureBakeJob::ReleaseMergeSource()
{
    for (std::vector<cMeshData*>* meshes : {&mSource.mMeshes, &mSource.mSkinnedMeshes})
    {
        for (cMeshData* mesh : *meshes)
            if (mesh)
                mesh->Release();
        meshes->clear();
    }
}

// Resets the counters and sizes the merge source for the part pass. Its lists follow two
// numberings: meshes and transforms go by record number, the texture rectangles by the record's
// mIndex.
void cCreatureBakeJob::StartPartPass()
{
    const tEditorVector<cEditorRigblock*>& parts = mpModel->GetRigblocks();
    mPartTransforms.clear();
    mPartTransforms.reserve(parts.size());
    mProgress = 0;
    mPartMeshes = mPartBones = 0;
    mPartAnimationsFound = mPartAnimationsBuilt = 0;
    // Has to come before mSource is replaced: the lists hold plain pointers, and assigning over
    // them would lose the references.
    ReleaseMergeSource();
    const Skinner::cSkinPartData* rig = mpSkin->CreatureSkin().mPartData;
    const size_t records = rig ? rig->mRecords.size() : 0;
    mSource = CreatureMergeSource{};
    mSource.mMeshes.assign(records, nullptr);
    mSource.mSkinnedMeshes.assign(records, nullptr);
    mSource.mTransforms.assign(records, Transform{});
    mSource.mSkinnedPlacements.assign(records, Transform{});
    // The charts by block index; a record without one keeps the whole texture.
    int32_t blocks = int32_t(records);
    // Three records with mIndex 0, 4 and 2 give max(3, 4 + 1) = 5 rectangles, so each mIndex has
    // its place even where the numbering has gaps.
    for (size_t r = 0; r < records; ++r)
        blocks = std::max(blocks, rig->mRecords[r].mIndex + 1);
    mSource.mRects.assign(size_t(blocks), {0.0f, 0.0f, 1.0f, 1.0f});
    // The skin's parts are the records in order.
    std::unordered_map<const cEditorRigblock*, int32_t> recordOf;
    const tEditorVector<cEditorRigblock*>& ordered = mpSkin->GetOrderedParts();
    // Stops at the shorter of the two lists. For a part that occurs twice, emplace keeps the first
    // record.
    for (size_t r = 0; r < ordered.size() && r < records; ++r)
        recordOf.emplace(ordered[r], int32_t(r));
    mPartRecords.clear();
    for (const cEditorRigblock* part : parts)
    {
        // Every part gets an entry, null ones too, so mPartRecords can be read with the same index
        // as the model's parts. With -1 PartPass gathers no mesh but still applies the part's
        // morphs.
        const auto found = recordOf.find(part);
        mPartRecords.push_back(found != recordOf.end() ? found->second : -1);
    }
}

// Goes on from mProgress until the parts are done (true) or the slice is used up (false). The time
// is checked only after a part, so each call gets at least one part further, however long that
// part takes.
bool cCreatureBakeJob::PartPass(cJob*)
{
    Zo::StdC::Stopwatch watch(Zo::StdC::Stopwatch::kUnitsMicroseconds, true);
    ++mPartSlices;
    const tEditorVector<cEditorRigblock*>& parts = mpModel->GetRigblocks();
    while (mProgress < parts.size())
    {
        const size_t index = mProgress++;
        const cEditorRigblock* part = parts[index];
        if (part && !part->HasFlag(cEditorRigblock::kFlagHidden))
        {
            // Hidden and null parts add no transform, so a position in mPartTransforms is not a
            // part number.
            mPartTransforms.push_back(part->GetPartTransform());
            if (index < mPartRecords.size() && mPartRecords[index] >= 0)
                GatherPartMesh(*part, mPartRecords[index]);
            ApplyPartMorphs(*part);
        }
        // Not asked after the last part: the pass then reports its end at once and needs no
        // further, empty slice.
        if (mProgress < parts.size() && watch.GetElapsedTime() >= kPartSliceMicroseconds)
            return false;
    }
    return true;
}

// Loads the part's mesh and files it in the merge source under record r: a rigid copy already in
// place and, while the bone limit allows, the skinned form with its placement beside it. An early
// return leaves the record's meshes null and its rectangle the whole texture.
void cCreatureBakeJob::GatherPartMesh(const cEditorRigblock& part, int32_t r)
{
    const Skinner::cCreatureSkin& skin = mpSkin->CreatureSkin();
    const Skinner::SkinPartRecord& record = skin.mPartData->mRecords[size_t(r)];
    // Under the skin, or without a submesh or block data of its own: nothing to merge.
    if ((record.mFlags & (Skinner::kPartHidden | Skinner::kPartNoBlockData)) != 0 || record.mSequence == 0)
        return;
    // Posed with the handle values the part saves, as the skin's own copy of it is.
    std::vector<cMeshData*> meshes;
    Skinner::cPartRenderMeshes::LoadPartMeshes(skin, r, mQueue.mLoadPartMeshes, meshes);
    cMeshData* first = meshes.empty() ? nullptr : meshes.front();
    // Only the first mesh is used; the references to the others are given back here, before the
    // early return.
    for (size_t i = 1; i < meshes.size(); ++i)
        if (meshes[i])
            meshes[i]->Release();
    if (!first)
        return;
    // Each part mesh has its animation resource, saved or built now.
    cPartAnimationsResource* animations = nullptr;
    switch (GetPartAnimations(first, Skinner::cPartRenderMeshes::PartModelKey(skin, r), animations))
    {
    case PartAnimationsSource::kFound: ++mPartAnimationsFound; break;
    case PartAnimationsSource::kBuilt: ++mPartAnimationsBuilt; break;
    case PartAnimationsSource::kNone: break;
    }
    // Only the kind of source is counted here, so the reference to the resource is given back at
    // once.
    if (animations)
        animations->Release();
    // Skinned: blend indices and weights beside the positions.
    const int32_t position = first->FindStream(kUsagePosition);
    const int32_t indices = first->FindStream(kUsageBlendIndex);
    const int32_t weights = first->FindStream(kUsageBlendWeight);
    // The three streams must share a domain, so that the index which picks a position also picks
    // its blend indices and weights.
    const bool skinned = position >= 0 && indices >= 0 && weights >= 0 &&
                         first->mStreams[size_t(indices)].mDomain == first->mStreams[size_t(position)].mDomain &&
                         first->mStreams[size_t(weights)].mDomain == first->mStreams[size_t(position)].mDomain;
    // The part's bones are added before the limit is tested, and never taken back. If the limit
    // were 100, with 90 counted and 15 more here, the sum of 105 would keep this part and all
    // later ones out of the skinned list, while their rigid copies are still made.
    if (skinned)
        mPartBones += std::max(0, first->CountOfDomain(kDomainBone));
    const Transform placement = Skinner::RigRecordTransform(record);
    if (mPartBones < kPartBoneLimit)
    {
        mSource.mTransforms[size_t(r)].Copy(part.GetPartTransform());
        mSource.mSkinnedPlacements[size_t(r)].Copy(placement);
        if (skinned)
        {
            // A reference of its own for the list, since the one from loading is released further
            // down.
            first->AddRef();
            mSource.mSkinnedMeshes[size_t(r)] = first;
        }
    }
    // The rigid form stands where the record places the part, as the skin does.
    cMeshData* placed = cMeshData::Create();
    *placed = *first;
    // Works on the copy because first may also stand in mSkinnedMeshes, where the positions stay
    // unplaced and the placement is kept separately.
    TransformMesh(placement, *placed);
    mSource.mMeshes[size_t(r)] = placed;
    first->Release();
    // The chart is read by record number but stored by block index: record 2 with mIndex 4 writes
    // mRects[4], a place StartPartPass has made sure of.
    if (size_t(r) < skin.mPartRects.size() && record.mIndex >= 0)
    {
        const Skinner::SkinChartRect& chart = skin.mPartRects[size_t(r)];
        mSource.mRects[size_t(record.mIndex)] = {chart.mUMin, chart.mVMin, chart.mUMax, chart.mVMax};
    }
    ++mPartMeshes;
}

// Works on the part's own mpModelInstance, not on the instances RunInstanceParts makes, with
// clamping and the need for a range both switched on.
int32_t cCreatureBakeJob::ApplyPartMorphs(const cEditorRigblock& part)
{
    sChannelArrays arrays{kMorphKeys, kMorphValues, kMorphSecondValues};
    arrays.mbClamp = arrays.mbNeedRange = true;
    return ApplyChannelValues(part.mpModelInstance, part.mpModelWorld, part.mpPropList, arrays);
}

bool cCreatureBakeJob::HandOver(cJob* job)
{
    // With kBakeKindK the part-set group is 0; PrepareSavedModelBake skips the part-set list under
    // the same flag.
    const uint32_t partSet =
        (mParams.mFlags & Bake::kBakeKindK) != 0 ? 0u : Bake::WithVariant(mKey.mGroup, Bake::kVariantPartSet);
    const Zo::ResourceKey creature{mKey.mInstance, mKey.mType, BakedGroup()};
    // The models' material information is the skin's bake material: the painted results are
    // written into it when the painting ends.
    cMaterialInfo* material = nullptr;
    BuildCreatureModelVariants(mpSkin->CreatureSkin(), creature, &mSource, partSet, BakedGroup(), job, &material);
    if (material)
    {
        // Clearing first makes the new material the only bake material. When the builder returns
        // none, the skin keeps those it has.
        mpSkin->ClearBakeMaterials();
        mpSkin->AddBakeMaterial(material);
        material->Release();
    }
    return true;
}

// The one reference added here belongs to the caller. The skin must exist by now, as the request
// adds a reference to it on construction.
cPaintBakeJob* cCreatureBakeJob::MakePaintRequest() const
{
    auto* request = new cHeldSkinPaintRequest(mpSkin);
    request->AddRef();
    const Zo::ResourceKey texture = PaintedTextureKey(mKey);
    request->mTextureKey[0] = texture.mInstance;
    request->mTextureKey[1] = texture.mType;
    request->mTextureKey[2] = texture.mGroup;
    FillPaintBakeSettings(*request, *mpModel, Bake::KindLetter(mKey.mGroup), Bake::ePaintFill::kInOrder);
    return request;
}

bool cCreatureBakeJob::PrepareSavedModelBake()
{
    if ((mParams.mFlags & Bake::kBakeKindK) == 0)
    {
        cPropertyList* partSet = FindPropertyList(mKey.mInstance, Bake::WithVariant(mKey.mGroup, Bake::kVariantPartSet));
        cPropertyList* model = FindPropertyList(mKey.mInstance, BakedGroup());
        const uint32_t levelGroup = Bake::WithLevel(BakedGroup(), 1);
        cPropertyList* level = FindPropertyList(mKey.mInstance, levelGroup);
        BlockData::CopyRenderModelKeys(partSet, model, level);
        // The notices go out after the copy, so whoever reacts to one finds the lists already
        // updated. Each is sent only if the list it is about and the one paired with it were both
        // found.
        if (partSet && model)
            BlockData::SendModelPropertiesChanged(mKey.mInstance, BakedGroup());
        if (level && model)
            BlockData::SendModelPropertiesChanged(mKey.mInstance, levelGroup);
        for (cPropertyList* list : {partSet, model, level})
            if (list)
                list->Release();
    }
    // False without parts or without a queue function; the lists above have been updated by then
    // all the same.
    if (mpModel->GetRigblocks().empty() || !mQueue.mEnqueueModelBake)
        return false;
    cPaintBakeJob* request = MakePaintRequest();
    const Zo::ResourceKey key{mKey.mInstance, mKey.mType, Bake::WithVariant(mKey.mGroup, Bake::kVariantBaked)};
    const bool queued = mQueue.mEnqueueModelBake(key, mParams, request);
    // The caller's reference is given back whether or not the request was queued.
    request->Release();
    return queued;
}

} // namespace BakeStagesPath
