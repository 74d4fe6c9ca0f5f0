/*
 * Gathers a saved editor model into a cBakeWorkRecord as a main-class job that works in small
 * turns. Start loads the model, fills the record and submits the job; RunStep then moves mStep
 * from filtering the parts, through instancing one kept part a run, to writing the results and
 * sending kMsgBakeGeometryReady. The steps share the record through a plain pointer and the job
 * carries a plain pointer to the bake, so both must outlive the job's last run. The model, the
 * meshes, the material lookups and the textures come through mSources, whose functions can be
 * replaced by the caller.
 */
#include "bake/stages/geometry/job/GeometryBake.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyListLookup.h"
#include "app/kernel/render/MeshData.h"
#include "bake/BakePlaceholders.h"
#include "bake/blockdata/BakeCompletion.h"
#include "bake/blockdata/BakeInputs.h"
#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/ModelGeometryInfo.h"
#include "bake/model/PartRenderMeshes.h"
#include "bake/stages/animations/PartAnimations.h"
#include "bake/stages/animations/PartAnimationsResource.h"
#include "editor/model/EditorModel.h"
#include "editor/model/LoadEditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "graphics/core/textures/MITextureSet.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/upload/MeshStreaming.h"
#include "graphics/world/IEditorModelWorld.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/ModelWorld.h"

#include <algorithm>
#include <cstring>

namespace BakeStagesPath {
namespace {

constexpr uint16_t kOverrideParams = 528;   // the bake parameters of a batch
constexpr uint16_t kOverrideColours = 575;  // two float4 colours
constexpr uint16_t kMaterialColours = 530;  // two float4 of the material object
constexpr uint16_t kMaterialColours3 = 531; // three float4 of the material object
constexpr uint16_t kTextureSetData = 525;
constexpr uint32_t kPartTextureData = 535; // the material samples the part's own texture
constexpr uint32_t kOwnTexturesData = 580; // the material brings its own textures
// The registered size of a texture-set item: the slots a material's texture-set entry hands on.
constexpr size_t kTextureSetBytes = 132;
// BuildOverrides copies the first kTextureSetBytes bytes of a cMITextureSet raw; a smaller type
// would make that copy read past the object.
static_assert(sizeof(cMITextureSet) >= kTextureSetBytes);
// The settings of the part texture's slot: wrapped, filtered linearly.
constexpr uint8_t kPartTextureAddress = 1, kPartTextureFilter = 2;

// The material manager's material of the key: its values 535 and 580 when its state carries
// shader data.
sBakeBatchMaterial ProgramBatchMaterial(uint32_t materialKey)
{
    // Only the presence of the two items counts; their values are not read.
    tz::graphics::RenderStateBlock* state = OV::MaterialStateOrBase(OV::LookupMaterial(materialKey), 0);
    sBakeBatchMaterial facts;
    facts.mPartTexture = OV::StateShaderItem(state, kPartTextureData) != nullptr;
    facts.mOwnTextures = OV::StateShaderItem(state, kOwnTexturesData) != nullptr;
    return facts;
}

// The texture manager's texture of the key, when it is loaded.
cTexture* ProgramLoadedTexture(const Zo::ResourceKey& key)
{
    auto* textures = static_cast<cTextureManager*>(GetTextureManager());
    cTexture* texture = textures ? textures->GetTexture(key, 0) : nullptr;
    // A texture that exists but is not loaded yet counts as missing, which is what sends
    // BuildOverrides to the black texture.
    return texture && (texture->GetState() & cTexture::kStateLoaded) != 0 ? texture : nullptr;
}

// The program's world: the block data manager's geometry world, seen as the editor sees it.
IEditorModelWorld* ProgramWorld()
{
    const EditorModelWorldMaker maker = EditorModelWorldMakerSlot();
    return maker ? maker(BlockData::kGeometryWorldId) : nullptr;
}

// The saved model with its parts built into the world.
cEditorModel* ProgramModel(const Zo::ResourceKey& key, IEditorModelWorld* world)
{
    cEditorModel* model = nullptr;
    ValidationResult validation;
    if (!LoadEditorModel(key, model, validation) || !model)
        return nullptr;
    model->SetupRigblocks(world, nullptr, true, true);
    return model;
}

// The part's table: the material objects its model instance keeps, one for each mesh of its
// model (by the mesh's index), where there is one.
void ProgramMaterialTable(cEditorRigblock& part, cMeshData*, tBakeMaterialTable& out)
{
    // A part without a world, or in a world of another type, leaves the table empty;
    // BuildOverrides then finds no material object for its batches.
    auto* world = dynamic_cast<cEditorModelWorld*>(part.mpModelWorld);
    if (!world || !world->GetWorld() || !part.mpModelInstance)
        return;
    const ModelRecord* record = world->GetWorld()->GetModel(world->GetModelOf(part.mpModelInstance));
    const cModelInstance* instance = record ? record->meshes[0] : nullptr;
    if (!instance)
        return;
    // Null entries are skipped but the index still counts them: objects at 0 and 2 give entries
    // with the indices 0 and 2.
    for (size_t i = 0; i < instance->materialInfos.size(); ++i)
        if (cMaterialInfo* object = instance->materialInfos[i])
        {
            object->AddRef();
            out.push_back({int32_t(i), object});
        }
}

} // namespace

// Appends the part's meshes to out, either loaded under the part's block key (simple) or taken
// from its instance in the world (full). InstancePart keeps the first mesh and releases the
// others, and takes false from the full list as the sign to ask for the simple one. out should
// come in empty, since the full list's result is judged by whether out holds anything.
bool ProgramPartMeshes(cEditorRigblock& part, bool simple, std::vector<cMeshData*>& out)
{
    if (simple)
    {
        // Posed with the handle values the part saves (the bake reads the saved model).
        std::vector<Skinner::cPartRenderMeshes::sHandleValue> values;
        // Channels and weights pair up by index and the shorter list ends the loop: three channels
        // with two weights give two values.
        for (size_t i = 0; i < part.mSavedHandleChannels.size() && i < part.mSavedHandleWeights.size(); ++i)
            values.push_back({part.mSavedHandleChannels[i], part.mSavedHandleWeights[i], 1.0f});
        return Skinner::cPartRenderMeshes::LoadPartMeshes({part.mBlockInstanceId, 0, part.mBlockGroupId},
                                                          part.mpPropList, values, nullptr, out);
    }
    if (!part.mpModelWorld || !part.mpModelInstance)
        return false;
    std::vector<Zo::COM::IRefCount*> objects;
    if (!part.mpModelWorld->GetInstanceObjects(part.mpModelInstance, objects))
        return false;
    for (Zo::COM::IRefCount* object : objects)
    {
        if (auto* mesh = dynamic_cast<IEditorInstanceMesh*>(object); mesh && mesh->GetMesh())
        {
            // The mesh gets its own reference before its object is released below, because that
            // object may be the last one holding it.
            mesh->GetMesh()->AddRef();
            out.push_back(mesh->GetMesh());
        }
        object->Release();
    }
    return !out.empty();
}

namespace {

// Releases the meshes from index from onwards and cuts the list there. The min keeps resize from
// growing a shorter list with nulls: an empty list with from 1 stays empty.
void ReleaseMeshes(std::vector<cMeshData*>& meshes, size_t from)
{
    for (size_t i = from; i < meshes.size(); ++i)
        if (meshes[i])
            meshes[i]->Release();
    meshes.resize(std::min(from, meshes.size()));
}

// A missing mesh or a negative count reads as 0, so the running bone total cannot go down.
int32_t BonesOf(const cMeshData* mesh)
{
    return mesh ? std::max(0, mesh->CountOfDomain(kDomainBone)) : 0;
}

// Every transform's scale and position times the factor, marked changed.
template <class tEntry>
void ScaleTransforms(std::vector<tEntry>& entries, float factor)
{
    for (tEntry& entry : entries)
    {
        // With factor 2, the position (1, 0, 3) becomes (2, 0, 6) and the scale 0.5 becomes 1; the
        // rotation is left alone.
        Transform& t = entry.mTransform;
        for (float& p : t.mPosition)
            p *= factor;
        t.mScale *= factor;
        t.mFlags |= Transform::kFlagScale | Transform::kFlagPosition;
        ++t.mChangeCount;
    }
}

// The 32-bit entry i of a per-batch stream (0 past its end).
uint32_t& BatchEntry(RefCountedArray& array, uint32_t i)
{
    // The reference points into the array itself, so the caller can write through it; the items
    // must be at least 4 bytes wide, which BuildOverrides checks first.
    return *reinterpret_cast<uint32_t*>(array.At(i));
}

void AppendFloats(std::vector<uint8_t>& out, std::initializer_list<float> values)
{
    for (float v : values)
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &v, 4);
        out.insert(out.end(), bytes, bytes + 4);
    }
}

// The kept parts let go, then the model's own parts.
void ReleaseParts(cBakeWorkRecord& record)
{
    for (cEditorRigblock* part : record.mKeptParts)
        part->Release();
    // This function runs at the end of WriteOutput and again through mReleaseModel; the emptied
    // list keeps the second call from releasing the same parts twice.
    record.mKeptParts.clear();
    if (record.mpModel)
        record.mpModel->ReleaseRigblocks();
}

} // namespace

// Takes over the caller's reference on mesh and hands back a mesh with one reference: the same
// mesh, or a copy that has gained a subset stream. The caller must go on with the returned pointer
// only, and can tell a copy by comparing the two.
cMeshData* WithBatchMaterialIndices(cMeshData* mesh)
{
    const int32_t keys = mesh->FindStream(kUsageMaterialId, 0);
    // Without material keys there are no batches to number, and a subset stream that is already
    // there is kept as it is.
    if (keys < 0 || mesh->FindStream(kUsageSubsetId, 0) >= 0)
        return mesh;
    cMeshData* copy = cMeshData::Create();
    *copy = *mesh;
    // Each batch gets its own number as its material index, so three batches read 0, 1, 2;
    // BuildOverrides looks these numbers up in the part's material table.
    if (!BlockData::AddMaterialIndexStream(*copy, mesh->mStreams[size_t(keys)].mType,
                                           [](uint32_t batch, uint32_t) { return int32_t(batch); }))
    {
        copy->Release();
        return mesh;
    }
    // The original is let go only once the copy is complete; on the failing path above it goes
    // back with its reference untouched.
    mesh->Release();
    return copy;
}

// Each function tested here falls back to the program's own when the caller left it empty. The job
// manager is settled in Start instead, and the edited model's name and the zpr folder stay
// optional and are tested where they are used.
cGeometryBake::cGeometryBake(sGeometryBakeSources sources) : mSources(std::move(sources))
{
    if (!mSources.mWorld)
        mSources.mWorld = &ProgramWorld;
    if (!mSources.mLoadModel)
        mSources.mLoadModel = &ProgramModel;
    // The list is looked up by instance and group; the key's type plays no part.
    if (!mSources.mModelList)
        mSources.mModelList = [](const Zo::ResourceKey& key) { return FindPropertyList(key.mInstance, key.mGroup); };
    if (!mSources.mPartMeshes)
        mSources.mPartMeshes = &ProgramPartMeshes;
    if (!mSources.mMaterialTable)
        mSources.mMaterialTable = &ProgramMaterialTable;
    if (!mSources.mBatchMaterial)
        mSources.mBatchMaterial = &ProgramBatchMaterial;
    if (!mSources.mLoadedTexture)
        mSources.mLoadedTexture = &ProgramLoadedTexture;
}

// Expects a record that has been reset, since it overwrites the held pointers without releasing
// them. False means that no job was submitted. If the job could not be created, the record already
// holds the model and the world, and its Reset is what lets them go.
bool cGeometryBake::Start(const Zo::ResourceKey& key, const Bake::BakeParams& params, cBakeWorkRecord& record)
{
    IJobManager* jobs = mSources.mpJobs ? mSources.mpJobs : GetJobManager();
    if (!jobs)
        return false;
    IEditorModelWorld* world = mSources.mWorld();
    cEditorModel* model = mSources.mLoadModel(key, world);
    if (!model || model->GetRigblockCount() == 0)
    {
        AppLog("bake stages: the geometry bake of 0x%08x!0x%08x cannot start: %s", key.mGroup, key.mInstance,
               model ? "the model has no parts" : "the model cannot be loaded");
        // The record has not been given the model or the world yet, so they are released here, in
        // the same order as in mReleaseModel: parts, model, world.
        if (model)
        {
            model->ReleaseRigblocks();
            model->Release();
        }
        if (world)
            world->Release();
        return false;
    }
    record.mKey = key;
    record.mpModel = model;
    record.mpWorld = world;
    // Captures nothing, so it stays callable after the bake object is gone. The world goes last
    // because the parts were built into it, and the cleared pointers make a second call harmless.
    record.mReleaseModel = [](cBakeWorkRecord& r) {
        ReleaseParts(r);
        if (r.mpModel)
            r.mpModel->Release();
        r.mpModel = nullptr;
        if (r.mpWorld)
            r.mpWorld->Release();
        r.mpWorld = nullptr;
    };
    record.mEntryFlags = params.mFlags;
    record.mpOutput = mSources.mModelList(key);
    cPropertyList::GetFloat(record.mpOutput, kMinPartSize, record.mMinPartSize);

    cJob* job = nullptr;
    if (!jobs->CreateJob(&job) || !job)
        return false;
    job->mFunction = &cGeometryBake::RunStep;
    job->mUserData = this;
    job->mClassMask = kJobClassMain;
    job->mName = "geometry bake";
    // The record is the one that holds the job; mpJob is a plain copy that Cancel compares with
    // it.
    record.mpJob = job;
    mpJob = job;
    mpRecord = &record;
    // The step and the record must be in place before Submit, because the job may run from then on
    // and RunStep reads both.
    mStep = eStep::kFilter;
    job->Submit();
    return true;
}

// Stops the bake without emptying the record, which stays the owner's task. Calling it again, or
// after the bake has finished, does nothing.
void cGeometryBake::Cancel()
{
    if (mStep == eStep::kDone)
        return;
    // Set before the job is cancelled, so that a run which still comes returns at once.
    mStep = eStep::kDone;
    // The job is touched only while the record still names it; otherwise mpJob may point to a job
    // nobody holds any more.
    if (mpRecord && mpRecord->mpJob == mpJob && mpJob)
        mpJob->Cancel(false);
    mpJob = nullptr;
}

// Does one piece of work a run and queues itself again through SetContinuation until the output is
// written. Three kept parts take five runs: one to filter, three to instance and one for the
// output. With no part kept it takes two.
bool cGeometryBake::RunStep(cJob* job, void* context)
{
    auto* self = static_cast<cGeometryBake*>(context);
    // Tested before the record is touched, so a run that comes after Cancel leaves the record
    // alone.
    if (self->mStep == eStep::kDone)
        return true;
    cBakeWorkRecord& record = *self->mpRecord;
    switch (self->mStep)
    {
    case eStep::kFilter:
        self->FilterParts();
        self->mStep = eStep::kInstance;
        job->SetContinuation(&cGeometryBake::RunStep, self);
        return true;
    case eStep::kInstance:
        if (record.mProgress < record.mKeptParts.size())
        {
            self->InstancePart(*record.mKeptParts[record.mProgress++]);
            job->SetContinuation(&cGeometryBake::RunStep, self);
            return true;
        }
        // The run that finds no part left writes the output itself instead of queueing another
        // one.
        self->mStep = eStep::kOutput;
        [[fallthrough]];
    case eStep::kOutput:
        self->WriteOutput();
        self->WriteZprPath();
        AppLog("bake stages: geometry of 0x%08x!0x%08x: %zu parts, %zu attachments, %zu override sets",
               record.mKey.mGroup, record.mKey.mInstance, record.mMeshes.size(), record.mAttachments.size(),
               record.mOverrideSets.size());
        // Marked done before the message goes out, so a receiver that calls Cancel finds nothing
        // to stop. Neither the bake nor the record is used after Send, which leaves a receiver
        // free to reset the record.
        self->mStep = eStep::kDone;
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->Send(kMsgBakeGeometryReady, nullptr);
        break;
    case eStep::kDone:
        break;
    }
    return true;
}

// Fills mKeptParts in the model's own order, and that order fixes the index each part has in the
// per-part lists.
void cGeometryBake::FilterParts()
{
    cBakeWorkRecord& record = *mpRecord;
    record.mpModel->UpdateRigblocks(0);
    for (cEditorRigblock* part : record.mpModel->GetRigblocks())
    {
        // InstancePart uses the model instance without testing it, so parts that have none must be
        // dropped here.
        if (!part || !part->mpModelInstance)
            continue;
        const PartBox box = part->GetBoundingBox(0, false, false);
        const float diagonal = box.IsEmpty() ? 0.0f : box.DiagonalLength();
        // A part exactly at the minimum stays: with 0.5, a diagonal of 0.5 is kept and 0.4 is
        // dropped. An empty box counts as 0, so it is kept only when the minimum is not above 0.
        if (diagonal < record.mMinPartSize)
            continue;
        part->AddRef();
        record.mKeptParts.push_back(part);
    }
    record.mProgress = 0;
}

// Adds exactly one entry to each of the per-part lists, even for a part without a mesh, which is
// what keeps them in step. The instance's transform is changed for the length of the call and put
// back on the last line, so an early return in between would leave the instance turned.
void cGeometryBake::InstancePart(cEditorRigblock& part)
{
    cBakeWorkRecord& record = *mpRecord;
    EditorInstance* instance = part.mpModelInstance;
    IEditorModelWorld* world = part.mpModelWorld;
    const cPropertyList* list = part.mpPropList;
    // The instance is turned for this turn only.
    const Transform saved = instance->mTransform;
    BlockData::TurnAboutZ(instance->mTransform);
    Transform placement = instance->mTransform;
    // The world is asked while the instance is turned, and the same holds for the bone lookup
    // further down.
    if (world)
        placement.ConcatChild(world->GetRootTransform(instance));
    // Each call starts from a fresh copy of the placement, so one attachment's transform does not
    // carry over into the next.
    auto combined = [&placement](const Transform& child) {
        Transform t = placement;
        t.ConcatChild(child);
        return t;
    };

    bool noShadow = false;
    cPropertyList::GetBool(list, kPartNoShadow, noShadow);

    // The full list while the bones stay within the limit, else the simple one.
    std::vector<cMeshData*> meshes;
    const bool full = mSources.mPartMeshes(part, false, meshes);
    const int32_t bones = full && !meshes.empty() ? BonesOf(meshes.front()) : 0;
    // With a limit of 100 and a total of 80, a part of 30 bones would reach 110 and goes simple,
    // and the total stays 80. A later part of 20 bones reaches exactly 100 and still gets its full
    // mesh. The outcome therefore depends on the order of the parts.
    const bool simple = !full || record.mMeshItemTotal + bones > kGeometryBoneLimit;
    if (simple)
    {
        ReleaseMeshes(meshes, 0);
        mSources.mPartMeshes(part, true, meshes);
    }
    else
        record.mMeshItemTotal += bones;
    cMeshData* mesh = meshes.empty() ? nullptr : meshes.front();
    // Only the first mesh is kept, and its reference passes from the list to mesh. When the first
    // entry is null the whole list is released.
    ReleaseMeshes(meshes, mesh ? 1 : 0);
    // The part mesh has its animation resource, saved or built now, under the key of the
    // block model both mesh lists come from.
    if (mesh)
    {
        BakeStagesPath::cPartAnimationsResource* animations = nullptr;
        BakeStagesPath::GetPartAnimations(mesh, {part.mBlockInstanceId, 0, part.mBlockGroupId}, animations);
        if (animations)
            animations->Release();
    }
    // An empty mesh stands in for a missing one, so the lists stay in step and the code below
    // needs no null test.
    if (!mesh)
        mesh = cMeshData::Create();
    // A mesh of the instance gets its batches' material indices, in a copy of its own.
    bool ownCopy = false;
    if (!simple)
    {
        cMeshData* indexed = WithBatchMaterialIndices(mesh);
        // A different pointer means that a private copy was made, which the override step below
        // can rewrite without copying again.
        ownCopy = indexed != mesh;
        mesh = indexed;
    }

    tBakeMaterialTable table;
    mSources.mMaterialTable(part, mesh, table);
    // Entries with the same index keep their order, and the search in BuildOverrides settles on
    // the last of them.
    std::stable_sort(table.begin(), table.end(),
                     [](const sBakeMaterialEntry& a, const sBakeMaterialEntry& b) { return a.mIndex < b.mIndex; });
    // BuildOverrides uses both streams without testing that they exist, so this condition is its
    // precondition.
    if ((record.mEntryFlags & kBakeHighResolution) != 0 && mesh->FindStream(kUsageSubsetId, 0) >= 0 &&
        mesh->FindStream(kUsageMaterialId, 0) >= 0)
    {
        // The batches' entries are rewritten: in a copy of the mesh, not in the model's own
        // (the one that took the indices when it was just made).
        if (!ownCopy)
        {
            cMeshData* own = cMeshData::Create();
            *own = *mesh;
            mesh->Release();
            mesh = own;
        }
        BuildOverrides(*mesh, table, list);
    }

    // The record's own use keeps the instance alive when WriteOutput lets the parts go.
    ++instance->mUseCount;
    record.mRenderObjects.push_back(instance);
    record.mMeshes.push_back(mesh);
    record.mPlacements.push_back(placement);
    record.mCastShadows.push_back(noShadow ? 0 : 1);
    // Both are needed, bones and a blend index stream; with just one of them the part is marked as
    // not skinned.
    record.mSkinned.push_back(BonesOf(mesh) > 0 && mesh->FindStream(kUsageBlendIndex) >= 0 ? 1 : 0);
    record.mMaterialTables.push_back(std::move(table));

    // Attachments.
    uint32_t keyCount = 0;
    const Zo::ResourceKey* keys = nullptr;
    if (cPropertyList::GetArrayKey(list, kPartAttachmentKeys, keyCount, keys))
    {
        uint32_t transformCount = 0;
        const void* transforms = nullptr;
        // With the count at 0, the keys of a part that is not anchored all take the plain
        // placement.
        if (!cPropertyList::GetArrayTransform(list, kAttachmentTransforms, transformCount, transforms))
            transformCount = 0;
        // An anchored part's attachments stand where its anchor transform puts it. That
        // transform already stands under the instance's root, which the placement brings
        // again: it is taken back out, so the root counts once.
        const bool useStored = part.HasFlag(cEditorRigblock::kFlagAnchored);
        Transform stored = *part.GetBoneTransformA();
        if (useStored && world)
        {
            Transform unrooted = world->GetRootTransform(instance);
            unrooted.Invert();
            // Taking only shifts along one axis: with the root at 2 and the anchor at 5, stored
            // becomes 3, and the root's 2 inside the placement brings it back to 5.
            stored.ConcatParent(unrooted);
        }
        // For a part that is not anchored, keys and transforms pair up by index, and keys beyond
        // the transforms stand at the part's placement: with four keys and two transforms, keys 2
        // and 3 do.
        for (uint32_t i = 0; i < keyCount; ++i)
        {
            sBakeAttachment attachment;
            attachment.mKey = keys[i];
            if (useStored)
                attachment.mTransform = combined(stored);
            else if (i < transformCount)
            {
                Transform entry;
                std::memcpy(static_cast<void*>(&entry), static_cast<const uint8_t*>(transforms) + i * sizeof(Transform),
                            sizeof(Transform));
                attachment.mTransform = combined(entry);
            }
            else
                attachment.mTransform = placement;
            record.mAttachments.push_back(attachment);
        }
    }

    // The second set, at the part's joint as its instance poses it.
    Zo::ResourceKey secondKey;
    if (cPropertyList::GetKey(list, kSecondSetKey, secondKey))
    {
        Transform joint;
        if (world)
            world->FindBone(instance, kSecondSetJoint, nullptr, &joint);
        sBakeSecondAttachment entry;
        entry.mKey = secondKey;
        entry.mTransform = combined(joint);
        // The part's mesh has just been added, so the last index is its own: with five meshes it
        // is 4. This block must stay below the pushes.
        entry.mRenderInstance = int32_t(record.mMeshes.size()) - 1;
        record.mSecondAttachments.push_back(entry);
        // A part without a twin enters the same entry twice, with the same render instance. A lone
        // part thus gives as many entries as a twinned pair when both twins are kept and name a
        // key.
        if (!part.GetTwin())
            record.mSecondAttachments.push_back(entry);
    }

    // The representative: a later part replaces an earlier one.
    uint32_t value = 0;
    float score = 0;
    // The score only decides whether a part qualifies and does not rank the parts: a later part
    // with a score of 0.1 replaces one with 5. What is stored is the part's scale, not the
    // product.
    if (cPropertyList::GetUInt32(list, kRepresentative, value) &&
        cPropertyList::GetFloat(list, kRepresentativeScore, score) && score * part.mScale > 0)
    {
        record.mbHasRepresentative = true;
        record.mRepresentative = value;
        record.mRepresentativeFactor = part.mScale;
    }

    instance->mTransform = saved;
}

// Turns each batch's entry in the subset stream from a material index into an index in the
// record's override sets, or 0xFFFFFFFF for a batch with nothing to override. The old meaning is
// lost on the way, so it must run once per mesh, and on a mesh of the part's own.
void cGeometryBake::BuildOverrides(cMeshData& mesh, const tBakeMaterialTable& table, const cPropertyList* partList)
{
    cBakeWorkRecord& record = *mpRecord;
    RefCountedArray& indices = mesh.mStreams[size_t(mesh.FindStream(kUsageSubsetId, 0))].mData;
    const RefCountedArray& materialKeys = mesh.mStreams[size_t(mesh.FindStream(kUsageMaterialId, 0))].mData;
    // The entries are read and written as 32-bit values, so narrower items are refused. The array
    // is made private before the first write because a copied mesh may still share it with its
    // original. On failure the stream keeps its material indices.
    if (indices.mItemSize < 4 || materialKeys.mItemSize < 4 || !indices.MakePrivate())
        return;
    const uint32_t batches = std::min(indices.mCount, materialKeys.mCount);
    cTexture* partTexture = nullptr;
    // Kept apart from the pointer, so that a lookup which found neither texture is not repeated
    // for each batch.
    bool partTextureFound = false;
    for (uint32_t b = 0; b < batches; ++b)
    {
        uint32_t materialKey = 0;
        std::memcpy(&materialKey, materialKeys.At(b), 4);
        // Must be read before the end of the loop, which overwrites this same entry with the
        // override index.
        const int32_t materialIndex = int32_t(BatchEntry(indices, b));
        const cMaterialInfo* object = nullptr;
        for (const sBakeMaterialEntry& entry : table)
            if (entry.mIndex == materialIndex)
                object = entry.mpMaterial;
        // Gives null when there is no material object, when it lacks the item, or when the payload
        // is shorter than size, so the fixed float offsets below stay inside the data: 32 bytes
        // are eight floats, 48 are twelve.
        auto payload = [object](uint16_t id, uint16_t size) -> const float* {
            const int32_t at = object ? object->FindData(id) : -1;
            if (at < 0)
                return nullptr;
            const cMaterialInfoData* data = object->GetEntries()[size_t(at)];
            return data->mPayload && data->mPayloadSize >= size ? static_cast<const float*>(data->mPayload) : nullptr;
        };
        const float* colours = payload(kMaterialColours, 32);
        const float* colours3 = colours ? nullptr : payload(kMaterialColours3, 48);
        const int32_t textureSet = object ? object->FindData(kTextureSetData) : -1;

        auto* set = new cBakeOverrideSet;
        // The loop's own reference. AddOverrideSet takes another when it keeps the set, so the
        // Release at the end frees a set that was empty or equal to an earlier one.
        set->AddRef();
        if (colours || colours3)
        {
            const float* f1 = colours ? colours : colours3;
            const float* f2 = f1 + 4;
            sBakeOverrideItem params{kOverrideParams, {2, 0, 0, 0}};
            // The two-colour form hides two parameters in the fourth components. From (0.2, 0.4,
            // 0.6, 8) and (1, 1, 1, 16) come the parameters 16, 8, 1, 0.3, and both colours are
            // stored with 1 as their fourth component. The three-vector form has its parameters in
            // the third vector and keeps its colours whole.
            if (colours)
                AppendFloats(params.mData, {f2[3], f1[3], 1.0f, 0.3f});
            else
                AppendFloats(params.mData, {f1[8], f1[9], f1[10], f1[11]});
            sBakeOverrideItem tints{kOverrideColours, {}};
            if (colours)
                AppendFloats(tints.mData, {f1[0], f1[1], f1[2], 1.0f, f2[0], f2[1], f2[2], 1.0f});
            else
                AppendFloats(tints.mData, {f1[0], f1[1], f1[2], f1[3], f2[0], f2[1], f2[2], f2[3]});
            set->mItems.push_back(std::move(params));
            set->mItems.push_back(std::move(tints));
        }
        const sBakeBatchMaterial facts = mSources.mBatchMaterial(materialKey);
        // The order of the tests matters: a material with its own textures gets no texture set
        // even if it also samples the part's texture.
        if (facts.mOwnTextures)
        {
            // The material's own textures are drawn: no texture set.
        }
        else if (facts.mPartTexture)
        {
            // The part's own texture in slot 0, or the black one when it is missing or not
            // loaded: looked up once for all the part's batches.
            if (!partTextureFound)
            {
                Zo::ResourceKey meshKey;
                // Without a mesh key the lookup goes on with 0xFFFFFFFF, and if nothing is loaded
                // under that the black texture is tried.
                const uint32_t instance = cPropertyList::GetKey(partList, BlockData::kRenderModelKeys[0], meshKey)
                                              ? meshKey.mInstance
                                              : 0xFFFFFFFFu;
                partTexture = mSources.mLoadedTexture({instance, kBakePlaceholderTextureType, kPartTextureGroup});
                if (!partTexture)
                    partTexture =
                        mSources.mLoadedTexture({kBlackTextureInstance, kBakePlaceholderTextureType, kPartTextureGroup});
                partTextureFound = true;
            }
            cTexture* texture = partTexture;
            cMITextureSet slots;
            slots.mCount = 1;
            slots.mSlots[0].mTexture = texture;
            slots.SetSlotState0(0, kPartTextureAddress);
            slots.SetSlotState1(0, kPartTextureFilter);
            const auto* bytes = reinterpret_cast<const uint8_t*>(&slots);
            set->mItems.push_back({kTextureSetData, std::vector<uint8_t>(bytes, bytes + kTextureSetBytes)});
            // The item is added even when no texture was found, with a null slot. When there is
            // one, the item's bytes hold just the bare pointer, and the use taken here keeps the
            // texture alive as long as the set.
            if (texture)
            {
                set->mTextures.push_back(nullptr);
                TexturePtrAssign(set->mTextures.back(), texture);
            }
        }
        else if (textureSet >= 0)
        {
            // The material object's texture set.
            const cMaterialInfoData* data = object->GetEntries()[size_t(textureSet)];
            sBakeOverrideItem textures{kTextureSetData, {}};
            // Without a payload the item still goes in, with no bytes; the set is then not empty
            // and the batch gets an index.
            if (data->mPayload)
            {
                const auto* bytes = static_cast<const uint8_t*>(data->mPayload);
                textures.mData.assign(bytes, bytes + data->mPayloadSize);
            }
            set->mItems.push_back(std::move(textures));
        }
        // Equal sets share one index: in a record with no sets yet, three batches of which the
        // first and last match read 0, 1, 0.
        BatchEntry(indices, b) = set->mItems.empty() ? 0xFFFFFFFFu : uint32_t(record.AddOverrideSet(set));
        set->Release();
    }
}

// Writes what the parts gave into the model's list and notes each property in mOutputList. It must
// run once per bake, because the attachments are scaled in place and a second run would scale them
// again. The parts are released at the very end, even without an output list, since the capability
// values are still read from them.
void cGeometryBake::WriteOutput()
{
    cBakeWorkRecord& record = *mpRecord;
    cEditorModel& model = *record.mpModel;
    cPropertyList* out = record.mpOutput;
    auto wrote = [&record](uint32_t id, uint16_t type) { record.mOutputList.push_back({id, type}); };
    if (out)
    {
        float factor = 1.0f;
        const bool scaled = cPropertyList::GetFloat(out, kAttachmentScale, factor);
        if (!record.mAttachments.empty())
        {
            // The record's own transforms are scaled, so whoever reads the record afterwards sees
            // the same values as the list; the part placements are not scaled.
            if (scaled)
                ScaleTransforms(record.mAttachments, factor);
            std::vector<Zo::ResourceKey> keys;
            std::vector<Transform> transforms;
            for (const sBakeAttachment& a : record.mAttachments)
            {
                keys.push_back(a.mKey);
                transforms.push_back(a.mTransform);
            }
            cPropertyList::SetArrayKey(out, kAttachmentKeysOut, uint32_t(keys.size()), keys.data());
            cPropertyList::SetArrayTransform(out, kAttachmentTransforms, uint32_t(transforms.size()), transforms.data());
            wrote(kAttachmentKeysOut, kVariantTypeKey);
            wrote(kAttachmentTransforms, kVariantTypeTransform);
        }
        if (!record.mSecondAttachments.empty())
        {
            if (scaled)
                ScaleTransforms(record.mSecondAttachments, factor);
            std::vector<Zo::ResourceKey> keys;
            std::vector<Transform> transforms;
            std::vector<int32_t> instances;
            for (const sBakeSecondAttachment& a : record.mSecondAttachments)
            {
                keys.push_back(a.mKey);
                transforms.push_back(a.mTransform);
                instances.push_back(a.mRenderInstance);
            }
            // The id under which a single part names one key holds an array in the model's list.
            // The three arrays run in step, one element per entry.
            cPropertyList::SetArrayKey(out, kSecondSetKey, uint32_t(keys.size()), keys.data());
            cPropertyList::SetArrayTransform(out, kSecondSetTransforms, uint32_t(transforms.size()), transforms.data());
            cPropertyList::SetArrayInt32(out, kSecondSetInstances, uint32_t(instances.size()), instances.data());
            wrote(kSecondSetKey, kVariantTypeKey);
            wrote(kSecondSetTransforms, kVariantTypeTransform);
            wrote(kSecondSetInstances, kVariantTypeInt32);
        }
        // The model's capability values: its parts' (id, level) pairs.
        std::vector<std::pair<uint32_t, float>> values;
        // Goes through all the model's parts, not just the kept ones, so a part dropped for its
        // size still counts here.
        for (const cEditorRigblock* part : model.GetRigblocks())
            if (part)
                for (const auto& [id, level] : part->mCapabilities)
                    values.emplace_back(id, float(level));
        if (BlockData::WriteCapabilitySums(*out, values))
            for (uint32_t id : BlockData::kGeoSums)
                wrote(id, kVariantTypeFloat);
        // A model without a name gives an empty string, and no name property is written.
        record.mDisplayName = model.GetName() ? model.GetName() : u"";
        if (!record.mDisplayName.empty())
        {
            ZoVariant name;
            name.SetString16(&record.mDisplayName);
            out->SetProperty(kDisplayName, name);
            wrote(kDisplayName, kVariantTypeString16);
        }
        const bool representative = BlockData::WriteRepresentative(
            *out, record.mbHasRepresentative, record.mRepresentative, record.mRepresentativeFactor, model.mModelType);
        // The score is noted with or without a representative; only its type tag differs.
        wrote(kRepresentativeScore, record.mbHasRepresentative ? kVariantTypeFloat : kVariantTypeInt32);
        if (representative)
            wrote(kRepresentative, kVariantTypeUInt32);
        if (BlockData::WriteKindDefault(*out, model.mModelType))
            wrote(BlockData::kGeoKind, kVariantTypeUInt32);
    }
    // The parts are let go; their instances and meshes stay held by the record.
    ReleaseParts(record);
}

// Only works out the path and leaves it in the record; no file is written here. Without the flag
// the path is not touched.
void cGeometryBake::WriteZprPath()
{
    cBakeWorkRecord& record = *mpRecord;
    if ((record.mEntryFlags & kBakeWriteZpr) == 0)
        return;
    std::u16string name;
    // A missing source and one that reports failure are treated alike.
    if (!mSources.mEditedModelName || !mSources.mEditedModelName(name))
        name = u"unknown";
    std::u16string folder;
    // Stored folders end with their separator.
    if (mSources.mZprFolder && mSources.mZprFolder(folder))
        while (!folder.empty() && folder.back() == u'/')
            folder.pop_back();
    // The folder "out/zpr//" with the name "bird" gives "out/zpr/bird.zpr". A folder that is just
    // "/" is stripped to nothing and gives "bird.zpr", the same as no folder.
    if (!folder.empty())
        record.mZprPath = folder + u"/" + name + u".zpr";
    else
        record.mZprPath = name + u".zpr";
}

} // namespace BakeStagesPath
