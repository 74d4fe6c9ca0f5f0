/*
 * Carries out a model build as a graph of jobs that work on one shared, reference-counted build
 * object. StartModelBuild copies the request into that object, reads the settings, creates the
 * jobs with their dependencies and starts the merge last or hands it to the holder. A step takes
 * its input from the object and leaves its result there, so the dependencies alone put writers
 * before readers. A step that finds its input missing leaves its result empty, and the steps after
 * it check for null. MakeModelFromMeshes uses no graph: it compiles and registers one model on the
 * calling thread.
 */
#include "graphics/mesh/build/ModelBuild.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/MeshPruning.h"
#include "graphics/mesh/MeshTopology.h"
#include "graphics/mesh/build/ModelBuildMeshes.h"
#include "graphics/mesh/build/ModelBuildSettings.h"
#include "graphics/mesh/build/ModelSave.h"
#include "graphics/mesh/instance/ModelKDTree.h"
#include "graphics/mesh/loading/ModelInstanceLoading.h"
#include "graphics/mesh/simplify/D3DXSimplify.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/core/textures/MaterialInfo.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <atomic>
#include <new>

namespace {

constexpr uint32_t kResourceChangedMessage = 0x00F62DEF;

// Null when there is no property manager or it is of another class; FindDescription then works
// without registration.
cPropertyManager* ListOwner() { return dynamic_cast<cPropertyManager*>(GetPropertyManager()); }

// The caller owns the copy's reference and gives it back through Drop or by storing it in a slot
// the build's destructor drops.
cMeshData* CopyMesh(const cMeshData& source)
{
    cMeshData* copy = cMeshData::Create();
    *copy = source; // shares the arrays; every operation replaces what it rewrites
    return copy;
}

// Clears the caller's pointer as well, so a slot dropped in a step can be refilled or dropped
// again by the destructor without a second Release.
void Drop(cMeshData*& mesh)
{
    if (mesh)
        mesh->Release();
    mesh = nullptr;
}

class cModelBuildJob;

// The argument of one level's step.
struct LevelStep
{
    // Not counted: the steps are members of the build they point to, and a reference from here
    // would keep the build alive forever.
    cModelBuildJob* build;
    uint32_t level;
};

// The count starts at zero, so the creator must AddRef before anything else can Release. The
// destructor is private because the build ends only through Release, on whichever thread lets go
// last.
class cModelBuildJob final : public Zo::COM::IRefCount
{
public:
    cModelBuildJob(uint32_t instance, uint32_t group) : mInstance(instance), mGroup(group)
    {
        for (uint32_t i = 0; i < kModelLevelCount; ++i) {
            // The low byte of the group is replaced by the level: group 0x000012A7 gives
            // 0x00001200, 0x00001201, 0x00001202 and so on. Groups that differ only in their low
            // byte therefore share their level keys.
            mLevelGroup[i] = (group & ~0xFFu) + i;
            mSteps[i] = {this, i};
        }
    }
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        // The count is kept in a local because the member no longer exists after the delete.
        const int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }

    Zo::ResourceKey LevelKey(uint32_t i) const { return {mInstance, kGameModelResourceType, mLevelGroup[i]}; }
    // The mesh of level i as the level model or the KD-tree wants it when no level-mesh step
    // made one: the merged mesh with the level's flags (itself when there are none).
    cMeshData* LevelMeshOrFlagged(uint32_t i)
    {
        // A mesh made by LevelMeshStep, or by an earlier call, is returned as it is. For level 2
        // the KD-tree step may fill the slot first and the level model step then reuses it; the
        // two are chained, so they never fill it at once. The returned pointer is borrowed from
        // the slot.
        if (mLevelMeshes[i] || !mMerged)
            return mLevelMeshes[i];
        // Without flags nothing will change the mesh, so the level can share the merged one. The
        // slot needs its own reference because the destructor drops mMerged and the slots
        // separately. With flags a copy is needed, as other levels still read the merged mesh.
        if (mSettings.mLevelFlags[i] == 0) {
            mMerged->AddRef();
            return mLevelMeshes[i] = mMerged;
        }
        mLevelMeshes[i] = CopyMesh(*mMerged);
        ApplyMeshLoadFlags(*mLevelMeshes[i], mSettings.mLevelFlags[i]);
        return mLevelMeshes[i];
    }

    uint32_t mInstance;
    uint32_t mGroup;
    std::array<uint32_t, kModelLevelCount> mLevelGroup{};
    ModelBuildSettings mSettings;
    std::array<LevelStep, kModelLevelCount> mSteps{};
    std::vector<cMeshData*> mMeshes; // one reference each
    cMeshData* mMerged = nullptr;
    std::array<cMeshData*, kModelLevelCount> mLevelMeshes{};
    std::array<cGameModel*, kModelLevelCount> mLevelModels{};
    cMaterialInfo* mMeshSet = nullptr;
    std::vector<cMaterialInfo*> mRangeRefs;
    std::vector<cGameModel::Attachment> mPartRecords; // resources held by the request's owner
    std::vector<std::array<uint32_t, 2>> mPairRecords;
    bool mHasKDKey = false;
    Zo::ResourceKey mKDKey;
    cObjectArenaResource* mKDResource = nullptr;
    cPropertyList* mDescription = nullptr;
    IDatabase* mSaveTarget = nullptr;

private:
    ~cModelBuildJob() override
    {
        for (cMeshData*& mesh : mMeshes)
            Drop(mesh);
        Drop(mMerged);
        for (cMeshData*& mesh : mLevelMeshes)
            Drop(mesh);
        for (cGameModel* model : mLevelModels)
            if (model)
                model->Release();
        if (mKDResource)
            mKDResource->Release();
        if (mDescription)
            mDescription->Release();
        if (mMeshSet)
            mMeshSet->Release();
        for (cMaterialInfo* info : mRangeRefs)
            if (info)
                info->Release();
        for (cGameModel::Attachment& record : mPartRecords)
            if (record.mResource)
                record.mResource->Release();
    }

    std::atomic<int32_t> mRefCount{0};
};

// The user data of every step is a LevelStep. Steps that belong to no level, such as the merge and
// the description, are given the first one and use only its build.
cModelBuildJob& Build(void* user) { return *static_cast<LevelStep*>(user)->build; }
uint32_t Level(void* user) { return static_cast<LevelStep*>(user)->level; }

bool MergeStep(cJob*, void* user)
{
    cModelBuildJob& b = Build(user);
    std::vector<cMeshData*> packed;
    PackMeshesForUpload(b.mMeshes, packed);
    // The sources are let go as soon as the packed meshes exist; the build then owns the packed
    // ones in their place, and its destructor drops them.
    for (cMeshData*& mesh : b.mMeshes)
        Drop(mesh);
    b.mMeshes = packed;
    std::vector<const cMeshData*> sources;
    for (cMeshData* mesh : b.mMeshes)
        if (mesh)
            sources.push_back(mesh);
    // A single mesh is copied without going through MergeMeshes. With no usable mesh at all,
    // mMerged is a new empty mesh, so it is not null for the calls below.
    if (sources.size() == 1) {
        b.mMerged = CopyMesh(*sources[0]);
    } else {
        b.mMerged = cMeshData::Create();
        if (!sources.empty() && !MergeMeshes(sources, *b.mMerged)) {
            Drop(b.mMerged);
            b.mMerged = cMeshData::Create(); // too large to merge: the levels come out empty
        }
    }
    // Done before the levels branch off, so each level copies the already combined subsets. The
    // group order is left alone when the request brought pair records.
    MergeSubsetsByMaterial(*b.mMerged);
    if (b.mPairRecords.empty())
        SortPrimitiveGroups(*b.mMerged);
    return true;
}

bool LevelMeshStep(cJob*, void* user)
{
    cModelBuildJob& b = Build(user);
    const uint32_t i = Level(user);
    if (!b.mMerged)
        return true;
    // Works on a copy because the other levels' steps may be reading the merged mesh at the same
    // time.
    cMeshData* mesh = CopyMesh(*b.mMerged);
    ApplyMeshLoadFlags(*mesh, b.mSettings.mLevelFlags[i]);
    const float percent = b.mSettings.mLevelPercent[i];
    bool simplified = false;
    // D3DX is tried only for a mesh of one part. It takes a fraction and clustering the percentage
    // itself: a level percent of 25 passes 0.75 to D3DX, or 25 to clustering when D3DX is not used
    // or fails.
    if (mesh->mParts.size() == 1 && percent > 0 && b.mSettings.mLevelD3DX[i] > 0)
        simplified = SimplifyWithD3DX(*mesh, 1.0f - percent * 0.01f);
    if (!simplified)
        SimplifyByClustering(*mesh, percent, b.mSettings.mLevelFlags[i] & kLevelClusterFlag, b.mSettings.mRegions);
    Drop(b.mLevelMeshes[i]);
    b.mLevelMeshes[i] = mesh;
    return true;
}

bool KDTreeStep(cJob*, void* user)
{
    cModelBuildJob& b = Build(user);
    // Always level 2, whose mesh is final by now because this step waits for that level's mesh
    // step when there is one. If no tree comes out, mKDResource stays null and the registration
    // step does nothing.
    cMeshData* mesh = b.LevelMeshOrFlagged(2);
    cObjectArenaResource* tree = nullptr;
    if (mesh && OV::BuildKDTreeResourceForMesh(tree, mesh) && tree) {
        tree->SetResourceKey(b.mKDKey);
        b.mKDResource = tree;
    }
    return true;
}

bool LevelModelStep(cJob*, void* user)
{
    cModelBuildJob& b = Build(user);
    const uint32_t i = Level(user);
    cMeshData* mesh = b.LevelMeshOrFlagged(i);
    auto* model = new (std::nothrow) cGameModel;
    if (!model)
        return true;
    // This reference passes to mLevelModels below and is released by the build's destructor; the
    // registration, description and save steps borrow the model from there.
    model->AddRef();
    model->SetCacheClass(cGameModel::kCacheClass);
    if (mesh)
        OV::AddMeshToCompiledModel(mesh, *model, -1, b.mRangeRefs.empty() ? nullptr : &b.mRangeRefs);
    if (b.mMeshSet)
        for (cMaterialInfo*& info : model->mMaterialInfo) {
            // The new reference is taken before the old one is dropped, so a slot that already
            // holds this info keeps a correct count.
            b.mMeshSet->AddRef();
            if (info)
                info->Release();
            info = b.mMeshSet;
        }
    // Each animated level shares the attachment resources, so every model takes its own reference
    // beside the one the build holds.
    if (!(b.mSettings.mLevelFlags[i] & kLevelNoAnimation)) {
        for (const cGameModel::Attachment& record : b.mPartRecords) {
            model->mAttachments.push_back(record);
            if (record.mResource)
                record.mResource->AddRef();
        }
        model->mPairs = b.mPairRecords;
    }
    const Zo::ResourceKey key = b.LevelKey(i);
    model->SetResourceKey(key);
    RegisterWithKey(key, model);
    b.mLevelModels[i] = model;
    return true;
}

bool KDTreeRegistrationStep(cJob*, void* user)
{
    cModelBuildJob& b = Build(user);
    cGameModel* model = b.mLevelModels[0];
    if (!b.mKDResource || !model)
        return true;
    RegisterWithKey(b.mKDKey, b.mKDResource);
    // The model gets its own reference; the build's is released separately in the destructor. A
    // tree the model already had is released first.
    b.mKDResource->AddRef();
    if (model->mKDTree)
        model->mKDTree->Release();
    model->mKDTree = b.mKDResource;
    return true;
}

bool DescriptionStep(cJob*, void* user)
{
    cModelBuildJob& b = Build(user);
    cPropertyList* d = b.mDescription;
    for (uint32_t i = 0; i < kModelLevelCount; ++i) {
        // Levels with percent 0 were never built, so no key is written for them. The others use
        // consecutive property ids: level 2 goes to kLevelKeyProperty + 2.
        if (b.mSettings.mLevelPercent[i] == 0)
            continue;
        const Zo::ResourceKey key = b.LevelKey(i);
        ZoVariant value;
        value.SetKey(ZoVariant::Key{{key.mInstance, key.mType, key.mGroup}});
        d->SetProperty(kLevelKeyProperty + i, value);
    }
    // Bounds and radius come from level 0 alone; when that level is not built, both properties
    // stay as they were.
    if (const cGameModel* model = b.mLevelModels[0]) {
        float box[6] = {model->mBoundsMin[0], model->mBoundsMin[1], model->mBoundsMin[2],
                        model->mBoundsMax[0], model->mBoundsMax[1], model->mBoundsMax[2]};
        ZoVariant bounds;
        if (bounds.Assign(kVariantTypeBBox, kVariantFlagHeap | kVariantFlagCopy, box, sizeof box, 1))
            d->SetProperty(kModelBoundsProperty, bounds);
        d->SetProperty(kModelRadiusProperty, ZoVariant(model->mScale));
    }
    // One entry for every level, built or not: 0 for an animated level and -1 for one with
    // kLevelNoAnimation. If only level 3 has the flag, the array is 0, 0, 0, -1.
    int32_t animation[kModelLevelCount];
    for (uint32_t i = 0; i < kModelLevelCount; ++i)
        animation[i] = (b.mSettings.mLevelFlags[i] & kLevelNoAnimation) ? -1 : 0;
    ZoVariant indices;
    if (indices.Assign(kVariantTypeInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, animation, 4,
                       kModelLevelCount))
        d->SetProperty(kAnimationIndexProperty, indices);

    // Sent after the properties are written, so a receiver that reads the description finds the
    // new values. The type comes from the description's own key, the group and instance from the
    // build.
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer()) {
        const Zo::ResourceKey& key = d->GetResourceKey();
        auto* message = new OV::MessageBasicRC(kResourceChangedMessage);
        message->AddRef();
        message->SetUInt32(0, key.mType);
        message->SetUInt32(1, b.mGroup);
        message->SetUInt32(2, b.mInstance);
        server->Send(kResourceChangedMessage, message);
        message->Release();
    }
    return true;
}

bool LevelSaveStep(cJob*, void* user)
{
    cModelBuildJob& b = Build(user);
    cGameModel* model = b.mLevelModels[Level(user)];
    cJob* save = nullptr;
    if (model && RequestModelSave(model, b.mSaveTarget, save) && save) {
        // Waiting here keeps this step open until the save job has ended, so the description save,
        // which depends on this step, cannot run before it.
        save->Wait();
        save->Release();
    }
    return true;
}

bool DescriptionSaveStep(cJob*, void* user)
{
    cModelBuildJob& b = Build(user);
    SavePropertyList(b.mDescription, {b.mInstance, kPropertyListTypeId, b.mGroup}, b.mSaveTarget, true);
    return true;
}

// The description of (instance, group): the request's, the registered one, or a new list
// inheriting the built models' default, registered. One reference.
cPropertyList* FindDescription(uint32_t instance, uint32_t group, const ModelBuildRequest* request)
{
    if (request && request->mDescription) {
        request->mDescription->AddRef();
        return request->mDescription;
    }
    cPropertyManager* properties = ListOwner();
    cPropertyList* list = nullptr;
    if (properties && properties->GetPropertyList(instance, group, list) && list)
        return list;
    // The reference added here is the one returned. The parent is set before the list is
    // registered, so whoever finds it there already sees the inherited values. Without a property
    // manager the list stays unregistered and has no parent.
    list = new cPropertyList;
    list->AddRef();
    if (properties) {
        cPropertyList* parent = nullptr;
        if (properties->GetPropertyList(kBuiltModelDescription, kModelsGroup, parent) && parent) {
            list->SetParent(parent);
            parent->Release();
        }
        properties->SetPropertyList(list, instance, group);
    }
    return list;
}

} // namespace

bool StartModelBuild(const std::vector<cMeshData*>& meshes, uint32_t instance, uint32_t group,
                     const ModelBuildRequest* request)
{
    IJobManager* jobs = GetJobManager();
    if (!jobs)
        return false;
    auto* build = new cModelBuildJob(instance, group);
    build->AddRef();
    for (cMeshData* mesh : meshes)
        if (mesh) {
            mesh->AddRef();
            build->mMeshes.push_back(mesh);
        }
    build->mDescription = FindDescription(instance, group, request);
    // Read before any job is made because the settings decide which jobs exist; the steps then use
    // this copy.
    ReadModelBuildSettings(build->mDescription, &AppPropertyList(), build->mSettings);
    if (request) {
        build->mMeshSet = request->mMeshSet;
        if (build->mMeshSet)
            build->mMeshSet->AddRef();
        build->mRangeRefs = request->mRangeRefs;
        for (cMaterialInfo* info : build->mRangeRefs)
            if (info)
                info->AddRef();
        // The request's records are copied, and each resource gains a reference that the build's
        // destructor gives back, so the request may go away once this function returns.
        build->mPartRecords = request->mPartRecords;
        for (const cGameModel::Attachment& record : build->mPartRecords)
            if (record.mResource)
                record.mResource->AddRef();
        build->mPairRecords = request->mPairRecords;
        build->mHasKDKey = request->mHasKDTreeKey;
        build->mKDKey = request->mKDTreeKey;
        build->mKDKey.mType = kKDTreeResourceType;
        // A plain pointer without a reference: the database must stay alive until the save steps
        // have run.
        build->mSaveTarget = request->mSaveTarget;
    }
    const ModelBuildSettings& s = build->mSettings;

    std::vector<cJob*> made; // one reference each, in order of creation
    bool failed = false;
    // After the first failure no more jobs are created and each call returns null. The after
    // helper ignores null, so the graph below is written without checks and failed is tested once
    // at the end.
    auto job = [&](JobFunction function, void* user, uint32_t classMask, const char* name) -> cJob* {
        cJob* j = nullptr;
        if (failed || !jobs->CreateJob(&j) || !j) {
            failed = true;
            return nullptr;
        }
        j->mFunction = function;
        j->mUserData = user;
        // The attachment keeps the build alive for the job, whose user data points into it, after
        // this function drops its own reference.
        j->mAttachment = build;
        j->mClassMask = classMask;
        j->mName = name;
        made.push_back(j);
        return j;
    };
    auto after = [](cJob* j, cJob* prerequisite) {
        if (j && prerequisite)
            j->AddDependency(prerequisite);
    };

    jobs->Lock();
    cJob* merge = job(&MergeStep, &build->mSteps[0], kJobClassGeneral, "model build: merge");
    cJob* description = job(&DescriptionStep, &build->mSteps[0], kJobClassMain, "model build: description");
    cJob* descriptionSave =
        build->mSaveTarget ? job(&DescriptionSaveStep, &build->mSteps[0], kJobClassMain, "model build: save") : nullptr;
    cJob* kdTree = nullptr;
    cJob* registration = nullptr;
    for (uint32_t i = 0; i < kModelLevelCount; ++i) {
        // The last job this level's model must wait for. With a KD-tree key, level 2 at percent 50
        // runs merge, level mesh, KD-tree, level model; at a negative percent it skips the level
        // mesh and uses the merged mesh with its flags; at 0 it gets no jobs.
        cJob* chain = merge;
        void* step = &build->mSteps[i];
        if (s.mLevelPercent[i] > 0) {
            // The job class goes by the D3DX setting alone, since the part count that
            // LevelMeshStep also tests is known only after the merge.
            cJob* mesh = job(&LevelMeshStep, step, s.mLevelD3DX[i] > 0 ? kJobClassMain : kJobClassGeneral,
                             "model build: level mesh");
            after(mesh, chain);
            chain = mesh;
        }
        if (s.mLevelPercent[i] == 0)
            continue;
        if (i == 2 && build->mHasKDKey) {
            kdTree = job(&KDTreeStep, step, kJobClassGeneral, "model build: KD-tree");
            after(kdTree, chain);
            chain = kdTree;
        }
        cJob* model = job(&LevelModelStep, step, kJobClassGeneral, "model build: level model");
        after(model, chain);
        cJob* last = model;
        if (i == 0 && build->mHasKDKey) {
            registration = job(&KDTreeRegistrationStep, step, kJobClassGeneral, "model build: KD-tree registration");
            after(registration, model);
            // The description then waits for the registration, and through it for the level 0
            // model.
            last = registration;
        }
        if (build->mSaveTarget) {
            cJob* save = job(&LevelSaveStep, step, kJobClassGeneral, "model build: level save");
            after(save, model);
            after(descriptionSave, save);
        }
        after(description, last);
    }
    // Linked after the loop because the registration is made at level 0 and the KD-tree job only
    // at level 2. If level 2 is not built, kdTree is null and this adds nothing.
    after(registration, kdTree);
    after(descriptionSave, description);

    if (failed) {
        jobs->Unlock();
        for (cJob* j : made)
            j->Release(); // never submitted: they end as cancelled
        build->Release();
        return false;
    }
    // Submitted below by this function, so the caller must not submit it. If the build cannot
    // start, it is left unsubmitted and the job holder is not written.
    if (request && request->mJobAfter) {
        after(request->mJobAfter, description);
        after(request->mJobAfter, descriptionSave);
    }
    // Everything waits for the merge, which is started last (or by the holder).
    for (cJob* j : made)
        if (j != merge)
            j->Submit();
    if (request && request->mJobAfter)
        request->mJobAfter->Submit();
    // The holder receives a reference of its own, and the steps that depend on the merge stay
    // waiting until the holder submits it.
    if (request && request->mJobHolder) {
        merge->AddRef();
        *request->mJobHolder = merge;
    } else {
        merge->Submit();
    }
    jobs->Unlock();
    for (cJob* j : made)
        j->Release();
    build->Release();
    return true;
}

bool StartModelBuildArgs(const std::vector<cMeshData*>& meshes, uint32_t instance, uint32_t group,
                         cPropertyList* description, cMaterialInfo* meshSet,
                         const std::vector<cMaterialInfo*>& rangeRefs,
                         const std::vector<cGameModel::Attachment>& partRecords,
                         const std::vector<std::array<uint32_t, 2>>& pairRecords, const Zo::ResourceKey* kdTreeKey,
                         cJob** jobHolder, IDatabase* saveTarget, cJob* jobAfter)
{
    // The request can live on the stack because StartModelBuild copies what it needs before it
    // returns.
    ModelBuildRequest request;
    request.mDescription = description;
    request.mMeshSet = meshSet;
    request.mRangeRefs = rangeRefs;
    request.mPartRecords = partRecords;
    request.mPairRecords = pairRecords;
    request.mHasKDTreeKey = kdTreeKey != nullptr;
    if (kdTreeKey)
        request.mKDTreeKey = *kdTreeKey;
    request.mJobHolder = jobHolder;
    request.mSaveTarget = saveTarget;
    request.mJobAfter = jobAfter;
    return StartModelBuild(meshes, instance, group, &request);
}

bool MakeModelFromMeshes(const std::vector<cMeshData*>& meshes, uint32_t instance, uint32_t group,
                         cMaterialInfo* materialOverride, const std::vector<cGameModel::Attachment>* partRecords)
{
    auto* model = new (std::nothrow) cGameModel;
    if (!model)
        return false;
    model->AddRef();
    model->SetCacheClass(cGameModel::kCacheClass);
    // All meshes go into one model as they are, without packing, merging or levels, and the key
    // below uses the group unchanged, low byte included.
    OV::AddMeshesToCompiledModel(meshes, *model, -1, nullptr);
    if (materialOverride)
        for (cMaterialInfo*& info : model->mMaterialInfo) {
            materialOverride->AddRef();
            if (info)
                info->Release();
            info = materialOverride;
        }
    if (partRecords)
        for (const cGameModel::Attachment& record : *partRecords) {
            model->mAttachments.push_back(record);
            if (record.mResource)
                record.mResource->AddRef();
        }
    const bool registered = RegisterModelResource(model, instance, group);
    // Gives up only the local reference; the return value tells whether the model was registered.
    model->Release();
    return registered;
}
