/*
 * Poses a second model resource like a model instance. A key, given by the caller or derived from
 * the instance's model, loads an object arena; its meshes and the instance's are collected, both
 * skeletons are read and given bind poses, and TransferPoseToMeshes does the vertex and palette
 * work. The results go back as references the caller must release, or BuildPosedModel turns them
 * into one model and drops them itself. The two sides only point into local skeletons, bind poses
 * and palette, so these must live until that call returns.
 */
#include "graphics/world/transfer/PoseTransferModel.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/render/MeshData.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/instance/SkinHierarchy.h"
#include "graphics/world/AnimationBlender.h"
#include "graphics/world/ArenaAnimationRecords.h"
#include "graphics/world/BoneOffsetHolder.h"
#include "graphics/world/PoseTransfer.h"
#include "graphics/world/transfer/PoseTransferMeshes.h"
#include "platform/src/animation/PoseBlend.h"
#include "platform/src/core/Arena.h"

#include <new>

namespace {

// A skeleton's bind pose (rotation, translation and scale per bone) held by an animation
// blender without channels, reset to the skeleton's inverse bind matrices.
class cBindPose
{
public:
    // Asks for the blender's size first, then builds it in memory owned here. A skeleton of no
    // bones, or a failed creation, leaves mBlender null, and Pose() then gives null.
    explicit cBindPose(const ArenaSkinHierarchy& hierarchy)
    {
        const uint32_t layout = tz::anim::MakeLayout(1, 6);
        const uint32_t count = hierarchy.skeleton.count;
        const tz::core::MemoryRequirement size = GetAnimationBlenderSize(count, layout, 0, true, false);
        mSize = size.kinds[tz::core::kMemoryMain].size;
        // Kept as a member because the aligned operator delete must get the same alignment as the
        // allocation.
        mAlignment = std::align_val_t(size.kinds[tz::core::kMemoryMain].alignment);
        if (count == 0 || mSize == 0)
            return;
        mMemory = ::operator new(mSize, mAlignment, std::nothrow);
        mBlender = CreateAnimationBlender(mMemory, count, layout, 0, hierarchy.inverseBind, &hierarchy.skeleton, false);
        if (!mBlender)
            return;
        mBlender->SetKeyLayout(layout);
        mBlender->Update();
    }
    // The blender sits inside mMemory, so it is destroyed by hand, channels first, and the raw
    // storage is freed last. The two tests are separate because creation can fail after the memory
    // was obtained.
    ~cBindPose()
    {
        if (mBlender) {
            mBlender->DestroyChannels();
            mBlender->~AnimationBlender();
        }
        if (mMemory)
            ::operator delete(mMemory, mAlignment);
    }
    // A copy would destroy the same blender and free the same memory twice.
    cBindPose(const cBindPose&) = delete;
    cBindPose& operator=(const cBindPose&) = delete;

    // Points into the blender, so it is valid only while this object lives.
    const PoseBuffer* Pose() const { return mBlender ? &mBlender->Pose() : nullptr; }

private:
    size_t mSize = 0;
    std::align_val_t mAlignment{16};
    void* mMemory = nullptr;
    AnimationBlender* mBlender = nullptr;
};

// Has the signature PoseTransferSide::evaluate wants; user is the cModelInstance stored in
// evaluateUser.
bool EvaluateInstance(void* user)
{
    return static_cast<cModelInstance*>(user)->EvaluateFirstPart(&PoseTransferCallback);
}

// Gives up one reference per mesh; clearing the list keeps a second call from releasing them
// again.
void ReleaseAll(std::vector<cMeshData*>& meshes)
{
    for (cMeshData* mesh : meshes)
        mesh->Release();
    meshes.clear();
}

} // namespace

bool PosedModelKey(const cModelInstance* instance, Zo::ResourceKey& out)
{
    const cGraphicsResource* model = instance ? instance->GetModel() : nullptr;
    if (!model)
        return false;
    out = model->GetResourceKey();
    // For example group 0x40000010 keeps its high half 0x40000000 and becomes 0x40006100; the
    // key's instance and type stay those of the model.
    out.mGroup = (out.mGroup & 0xFFFF0000u) | kPosedModelGroupBits;
    return true;
}

int TransferPoseToModel(cModelInstance* instance, std::vector<cMeshData*>& outMeshes, IResourceObject*& outResource,
                        cBoneOffsetHolder*& outHolder, const Zo::ResourceKey& key, const Transform& root)
{
    outResource = nullptr;
    outHolder = nullptr;
    if (!instance)
        return 1;
    Zo::ResourceKey arenaKey = key;
    // The caller's type is overwritten, so a key of type 0 serves as well.
    arenaKey.mType = kObjectArenaType;
    ResourceManager* resources = GetResourceManager();
    IResourceObject* loaded = nullptr;
    if (!resources || !resources->GetResource(arenaKey, &loaded) || !loaded)
        return 1;
    // loaded now carries a reference that every failure return below must release; resource is
    // only another view of the same object and is not released itself.
    auto* graphics = dynamic_cast<cGraphicsResource*>(loaded);
    auto* resource =
        graphics ? static_cast<cObjectArenaResource*>(graphics->QueryInterface(kObjectArenaType)) : nullptr;
    if (!resource) {
        loaded->Release();
        return 1;
    }
    if (ArenaHasType200AF(resource->GetArena())) {
        loaded->Release();
        return 2;
    }

    std::vector<cMeshData*> resourceMeshes, instanceMeshes;
    OV::GetObjectMeshes(resource, resourceMeshes);
    if (!instance->CollectSourceMeshes(instanceMeshes)) {
        ReleaseAll(resourceMeshes);
        loaded->Release();
        return 3;
    }

    // Declared before the bind poses, hence destroyed after them, since each blender is created
    // from pointers into its hierarchy.
    ArenaSkinHierarchy instanceHierarchy, resourceHierarchy;
    const bool hasI = ReadSkinHierarchy(instance->GetObjectSource(), instanceHierarchy);
    const bool hasR = ReadSkinHierarchy(resource, resourceHierarchy);
    const cBindPose instanceBind(instanceHierarchy), resourceBind(resourceHierarchy);

    // The instance's current palette, for when the resource has no skeleton.
    std::vector<float> palette;
    if (cModelAnimationState* state = instance->GetAnimationState(); hasI && state) {
        // A negative size counts as 0, since the cast to size_t would make it huge. The resize
        // then cuts the buffer to the entries GetPalette reports.
        palette.assign(size_t(std::max(state->GetPaletteSize(), 0)) * cModelAnimationState::kEntryFloats, 0.0f);
        palette.resize(size_t(state->GetPalette(palette.data())) * cModelAnimationState::kEntryFloats);
    }
    // A palette shorter than the skeleton cannot skin it.
    const bool paletteFits = palette.size() >= size_t(instanceHierarchy.skeleton.count) * 12;

    PoseTransferSide I;
    I.meshes = instanceMeshes;
    if (hasI) {
        I.skeleton = &instanceHierarchy.skeleton;
        I.inverseBind = instanceHierarchy.inverseBind;
        // The bind pose, not the current one, because evaluate is set: the current pose comes from
        // running the instance with the transfer's kernel.
        I.pose = instanceBind.Pose();
        I.evaluate = &EvaluateInstance;
        I.evaluateUser = instance;
        I.palette = paletteFits ? palette.data() : nullptr;
    }
    // Gets neither palette nor evaluate: the resource's skeleton takes part in its bind pose
    // alone.
    PoseTransferSide R;
    R.meshes = resourceMeshes;
    if (hasR) {
        R.skeleton = &resourceHierarchy.skeleton;
        R.inverseBind = resourceHierarchy.inverseBind;
        R.pose = resourceBind.Pose();
    }
    const int code = TransferPoseToMeshes(I, R, root, outMeshes, outHolder);
    // Done whatever the code: on success outMeshes has references of its own, so the posed meshes
    // outlive these lists.
    ReleaseAll(resourceMeshes);
    ReleaseAll(instanceMeshes);
    if (code != 0) {
        loaded->Release();
        return code;
    }
    // Set only on success; loaded's reference passes to the caller instead of being released.
    outResource = loaded;
    return 0;
}

int TransferPoseForInstance(cModelInstance* instance, std::vector<cMeshData*>& outMeshes,
                            IResourceObject*& outResource, cBoneOffsetHolder*& outHolder, const Transform& root)
{
    // Cleared here too, since a failing PosedModelKey returns before TransferPoseToModel could do
    // it.
    outResource = nullptr;
    outHolder = nullptr;
    Zo::ResourceKey key;
    if (!PosedModelKey(instance, key))
        return 1;
    return TransferPoseToModel(instance, outMeshes, outResource, outHolder, key, root);
}

bool TransferPoseSucceeded(cModelInstance* instance, std::vector<cMeshData*>& outMeshes,
                           IResourceObject*& outResource, cBoneOffsetHolder*& outHolder, const Transform& root)
{
    return TransferPoseForInstance(instance, outMeshes, outResource, outHolder, root) == 0;
}

int BuildPosedModel(cModelInstance* instance, cGameModel*& out, uint32_t keyInstance, uint32_t keyType,
                    uint32_t keyGroup, const Transform& root)
{
    out = nullptr;
    Zo::ResourceKey key{keyInstance, keyType, keyGroup};
    // PosedModelKey overwrites the whole key, so keyGroup matters only for another keyInstance;
    // keyType is replaced by the arena's type in either case.
    if (keyInstance == kInstanceModelKey && !PosedModelKey(instance, key))
        return 1;
    std::vector<cMeshData*> meshes;
    IResourceObject* resource = nullptr;
    cBoneOffsetHolder* holder = nullptr;
    const int code = TransferPoseToModel(instance, meshes, resource, holder, key, root);
    if (code == 0)
        out = MakePosedModel(meshes, resource, holder);
    // The transfer's references are dropped only after the model is built, and on failure as well,
    // so the caller is left owning out alone.
    ReleaseAll(meshes);
    if (holder)
        holder->Release();
    if (resource)
        resource->Release();
    return code;
}
