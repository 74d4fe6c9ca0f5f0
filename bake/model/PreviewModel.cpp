/*
 * Builds the preview model of a creature and fills a holder with what is needed to show it.
 * BuildPreviewModel copies the rig, chooses a key, merges skin and rigid parts into one mesh and
 * runs the model build with a counting function in the creator slot. It then marks the key's
 * property list, fetches the registered model and stores the results. The slot and gCounting are
 * process-wide and are put back right after the build. The holder owns one reference to each
 * object it points to, while the function drops or hands out its own on the way out.
 */
#include "bake/model/PreviewModel.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/ResourceKeyGenerator.h"
#include "app/kernel/render/MeshData.h"
#include "app/resources/ResourceManager.h"
#include "bake/model/CreatureModelBuild.h"
#include "bake/model/CreatureModelVariants.h"
#include "bake/model/ExportMesh.h"
#include "bake/model/PartRenderMeshes.h"
#include "bake/skin/RigHelpers.h"
#include "editor/model/EditorModel.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/ModelCentring.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/mesh/loading/ModelInstanceLoading.h"
#include "skinner/CreatureSkin.h"

namespace {

constexpr int kFlagHidden = 10; // flag 0x400
constexpr int32_t kUsagePartClass = 24;

// The preview build runs at once on the caller's thread: the model creation reports what it
// made through this record while the build is under way.
struct BuildCounts
{
    CreatureModelCreator mCreator = nullptr;
    int32_t mJoints = 0;
    int32_t mSegments = 0;
};
// CountingCreator receives nothing but the output, so it finds its record through this pointer,
// which must be set before the function goes into the slot.
BuildCounts* gCounting = nullptr;

bool CountingCreator(const CreatureModelOutput& output)
{
    BuildCounts& counts = *gCounting;
    // The joint count is the number of entries in the mesh's part class stream; without a mesh it
    // is 0.
    counts.mJoints = output.mMesh ? int32_t(output.mMesh->FindStreamArray(kUsagePartClass).mCount) : 0;
    counts.mSegments = output.mPaletteSegments ? int32_t(output.mPaletteSegments->size()) : 0;
    // The counts are taken first, then the creator that was in the slot does the work. With none
    // there, the result is false.
    return counts.mCreator && counts.mCreator(output);
}

// The model registered under the key, one reference; null when there is none.
cGameModel* TakeModel(const Zo::ResourceKey& key)
{
    ResourceManager* resources = GetResourceManager();
    IResourceObject* object = nullptr;
    // The lookup replaces the key's type with the game model type, so a key of the preview type
    // can be passed in as it is.
    if (!resources || !resources->GetResource({key.mInstance, kGameModelResourceType, key.mGroup}, &object) ||
        !object)
        return nullptr;
    auto* model = dynamic_cast<cGameModel*>(object);
    // An object of another class is not handed out, so its reference has to be dropped here.
    if (!model)
        object->Release();
    return model;
}

} // namespace

cPreviewModelHolder::~cPreviewModelHolder()
{
    if (mRig)
        mRig->Release();
    SetModel(nullptr);
    SetMaterial(nullptr);
    for (cMaterialInfo* m : mPartMaterials)
        if (m)
            m->Release();
}

void cPreviewModelHolder::SetModel(cGameModel* model)
{
    // The new reference is taken before the old one is dropped, so setting the model already held
    // cannot destroy it. The caller keeps its own reference.
    if (model)
        model->AddRef();
    if (mModel)
        mModel->Release();
    mModel = model;
}

void cPreviewModelHolder::SetMaterial(cMaterialInfo* material)
{
    zostl::IntrusivePtrAssign(mMaterial, material);
}

bool BuildPreviewModel(Skinner::cCreatureSkin& skin, const cEditorModel* model, cPreviewModelHolder& holder,
                       bool scaleCapabilities, cMaterialInfo** outMaterial, const Zo::ResourceKey* underKey,
                       cMaterialInfo* buildMaterial, uint32_t materialId, bool rigidParts)
{
    if (!skin.mPartData)
        return false;
    // The preview's own copy of the rig, keyless, enlarged when asked.
    auto* rig = new Skinner::cSkinPartData(*skin.mPartData);
    rig->AddRef();
    // The copy would otherwise carry the key of the skin's rig.
    rig->SetResourceKey({0, 0, 0});
    if (scaleCapabilities)
        Skinner::ScaleCapabilityParts(*rig);
    if (holder.mRig)
        holder.mRig->Release();
    holder.mRig = rig;
    // Reset before the first exit that can follow, so a failed build does not leave the counts of
    // the one before.
    holder.mJointCount = 0;
    holder.mSegmentCount = 0;
    holder.mPosedPartCount = 0;

    float offset[3] = {0, 0, 0};
    ComputeModelCentringOffset(model, offset);

    Zo::ResourceKey key{0, kPreviewModelKeyType, kPreviewModelGroup};
    // The caller's key is taken whole, type included, though the build and the lookup use its
    // instance and group.
    if (underKey)
        key = *underKey;
    else if (auto* keys = static_cast<ResourceKeyGenerator*>(GetResourceKeyGenerator()))
        keys->MakeKeyInGroup(key, kPreviewModelKeyType, 0x62, 0, 0x72, 0);
    else
    {
        // No App generator (tests, tools): a generator of the process's own.
        static ResourceKeyGenerator sKeys;
        // Being static, the generator keeps its state from one build to the next instead of
        // starting anew.
        sKeys.MakeKeyInGroup(key, kPreviewModelKeyType, 0x62, 0, 0x72, 0);
    }
    cMaterialInfo* material = nullptr;
    // From here the function holds one reference to the material, or none when the caller neither
    // gave one nor asks for one; each exit below has to settle it.
    if (buildMaterial)
    {
        material = buildMaterial;
        material->AddRef();
    }
    else if (outMaterial)
    {
        material = new cMaterialInfo();
        material->AddRef();
    }

    auto* merged = new cExportMesh();
    merged->AddRef();
    if (!BuildSkinnedExportMesh(skin, *merged))
    {
        merged->Release();
        if (material)
            material->Release();
        return false;
    }
    merged->mValue = materialId;
    // The rigid parts outside the skin show with their own models, each on its part's joint.
    Skinner::cPartRenderMeshes partMeshes;
    // Has to follow the skin, whose mesh these are appended to. partMeshes also counts the posed
    // parts, which is why it is read again after the build.
    if (rigidParts)
        AppendRigidPartMeshes(skin, partMeshes, *merged);

    cPropertyList* list = nullptr;
    // Whether the list is new decides the clean-up after a failed build: a list that was there
    // before stays.
    const bool madeList = GetOrCreatePartList(key.mInstance, key.mGroup, &list);

    BuildCounts counts;
    counts.mCreator = CreatureModelCreatorSlot();
    BuildCounts* outer = gCounting;
    gCounting = &counts;
    CreatureModelCreatorSlot() = &CountingCreator;
    // Built from the skin's rig, not the holder's copy, so enlarged parts do not reach the model;
    // the centring goes in as offset.
    const bool built = BuildCreatureModel(key.mInstance, key.mGroup, skin.mPartData, merged, nullptr, material, offset,
                                          false, nullptr, nullptr, nullptr);
    CreatureModelCreatorSlot() = counts.mCreator;
    gCounting = outer;
    merged->Release();

    // The model's registration may have replaced the list: mark the one the manager now holds.
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* current = nullptr;
    // This reference is separate from the one in list, so both are released, even when they are
    // the same object.
    if (properties && properties->GetPropertyList(key.mInstance, key.mGroup, current) && current)
    {
        current->SetProperty(kPreviewBuiltProperty, ZoVariant(true));
        current->Release();
    }
    else if (list)
        list->SetProperty(kPreviewBuiltProperty, ZoVariant(true));
    if (list)
        list->Release();

    if (!built)
    {
        // A build that made the key's list takes it back (with whatever the failed build
        // registered under the key): nothing of it stays in the property manager.
        if (madeList)
            UnregisterModelResource(key.mInstance, key.mGroup);
        if (material)
            material->Release();
        return false;
    }
    holder.mKey = {key.mInstance, kGameModelResourceType, key.mGroup};
    // SetModel takes a reference of its own, so the one from TakeModel is dropped. If nothing is
    // found under the key, the holder's model becomes null and the build still returns true.
    cGameModel* made = TakeModel(key);
    holder.SetModel(made);
    if (made)
        made->Release();
    holder.SetMaterial(material);
    holder.mJointCount = counts.mJoints;
    holder.mSegmentCount = counts.mSegments;
    holder.mPosedPartCount = partMeshes.GetPosedPartCount();
    holder.mbRigidParts = rigidParts;
    for (int a = 0; a < 3; ++a)
        holder.mOffset[a] = offset[a];
    // Moves the holder's rig by the offset the model was built with, so the two line up: with
    // offset (0, -1, 0) a record at (2, 3, 4) goes to (2, 2, 4). Done after the build, on the
    // copy, so the skin's rig stays where it was.
    for (Skinner::SkinPartRecord& record : rig->mRecords)
        for (int a = 0; a < 3; ++a)
            record.mPosition[a] += offset[a];
    if (outMaterial)
        *outMaterial = material; // the caller's reference
    else if (material)
        material->Release();

    // Released before assign overwrites the pointers. The new entries stay null here, one per
    // part.
    for (cMaterialInfo* m : holder.mPartMaterials)
        if (m)
            m->Release();
    const size_t partCount = model ? model->GetRigblocks().size() : 0;
    holder.mPartModels.assign(partCount, std::nullopt);
    holder.mPartMaterials.assign(partCount, nullptr);
    for (size_t i = 0; i < partCount; ++i)
    {
        const cEditorRigblock* part = model->GetRigblocks()[i];
        // Hidden and null parts keep an empty entry, so the index still matches the editor's part
        // list.
        if (part && !part->HasFlag(kFlagHidden))
            holder.mPartModels[i] = Zo::ResourceKey{part->mBlockInstanceId, kGameModelResourceType,
                                                    part->mBlockGroupId};
    }
    holder.mbCell = GetModelKindForModelType(skin.mPartData->mHeader[0]) == kCellModelKind;
    return true;
}
