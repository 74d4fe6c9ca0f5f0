#pragma once
// cEditorModelWorld: the creature editor's view of a model world (IEditorModelWorld). Each
// editor instance is one model of the world: the editor writes the instance's transform,
// colour and flags, and Sync (run by every query and refresh) hands what changed to the model
// record; the stored box is the record's own box. An anchored instance takes its anchor's
// transform at every sync. An instance's paint regions are its model's material keys; a
// region's paint material goes to the materials of that key. The world is held counted; so is
// each instance (plain use count), whose model is destroyed with its last use. Main thread only.

#include "graphics/world/IEditorModelWorld.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "graphics/world/models/ModelRecord.h"

#include <cstdint>
#include <vector>

class cModelWorld;
class cModelAnimationState;

class cEditorModelWorld final : public Zo::tCounted<IEditorModelWorld, int32_t>
{
public:
    // The creation flags of the models of editor instances.
    static constexpr uint32_t kEditorModelFlags = 0;
    // The region a part is painted under while its model lists none: the whole model.
    static constexpr int32_t kWholeModelRegion = -1;

    explicit cEditorModelWorld(cModelWorld* world);
    cEditorModelWorld(const cEditorModelWorld&) = delete;
    cEditorModelWorld& operator=(const cEditorModelWorld&) = delete;

    EditorInstance* CreateInstance(uint32_t instanceId, uint32_t groupId, int32_t mode) override;
    void RemoveInstance(EditorInstance* instance, int32_t mode) override;
    void FreeInstance(EditorInstance* instance) override;
    void RefreshInstance(EditorInstance* instance) override;
    void SetInstanceAnchor(EditorInstance* instance, const Transform* transform, int32_t mode) override;
    void Unregister(uint32_t* registration) override;
    void GetStoredBounds(EditorInstance* instance, float box[6]) override;
    void ComputeBounds(EditorInstance* instance, float box[6]) override;
    void UpdateInstanceBounds(EditorInstance* instance) override;
    bool RayQuery(const float start[3], const float end[3], const EditorRayQuery& query, EditorRayHit& hit) override;
    bool CreateTriangleTracker(EditorInstance* instance, int32_t triangle, int32_t flag,
                               IEditorTriangleTracker*& out) override;
    // The running model world manager's bit of the tag; -1 without a manager.
    int32_t GetTagBit(uint32_t tagId) override;
    // The material keys of the model's first mesh (the first word of each keyed material's
    // key item), each once, in material order; the model's load is finished first.
    void GetPaintRegions(EditorInstance* instance, std::vector<int32_t>& out) override;
    // The material goes to the meshes' materials of that key (a key word with the high bit set
    // arrives negative and stays a key), or, for the whole-model region, becomes the model-wide
    // override; the model's load is finished first so the paint is not lost.
    void SetMaterialInfo(EditorInstance* instance, cMaterialInfo* material, int32_t kind) override;
    // The meshes of the model's first mesh instance (its load finished first), each an
    // IEditorInstanceMesh; false when the model has none.
    bool GetInstanceObjects(EditorInstance* instance, std::vector<Zo::COM::IRefCount*>& out) override;
    // The resource the model's first mesh instance was made from (its compiled model or object
    // arena, shared with every other model of it, not a copy) with one reference, and the key
    // of the model's description (else that resource's own key); the model's load is finished
    // first. 1 (out untouched) for an instance of another world or a model with no such mesh.
    int32_t GetInstanceResource(EditorInstance* instance, IResourceObject*& record, Zo::ResourceKey& key) override;

    // Morph channels: the model's deform channels (cModelWorld::GetMorphChannels) by index. A
    // value's second number is not a weight of the model's morph targets and is not kept; the
    // blend weight is set on its own. A deform channel record takes the channel's handle segment
    // and the default weight 0, the channel's rest.
    int32_t GetChannelCount(EditorInstance* instance) override;
    uint32_t GetChannelId(EditorInstance* instance, int32_t index) override;
    bool GetChannelRange(EditorInstance* instance, int32_t index, float& low, float& high) override;
    void SetChannelValue(EditorInstance* instance, int32_t index, float value, float second) override;
    void ResetChannel(EditorInstance* instance, int32_t index) override;
    void SetChannelMode(EditorInstance* instance, int32_t index, int32_t mode, float value) override;
    void SetChannelBlend(EditorInstance* instance, int32_t index, float weight) override;
    int32_t GetDeformChannels(EditorInstance* instance, EditorDeformChannel* out, int32_t capacity) override;
    bool SetDeformChannel(EditorInstance* instance, uint32_t channelId, float value) override;

    // Bones: the bones of the skeleton of the model's first animation state (its first piece),
    // by index. A bone's bind pose is its offset, the stored transform that takes the model at
    // rest into the bone's space; its pose is its frame in the model now (its rest frame carried
    // by its skinning matrix), so that the offset followed by the pose is the skinning matrix,
    // the identity at rest. A pose animation is played from the time on the model's states.
    int32_t GetBoneNameIds(EditorInstance* instance, uint32_t* out, int32_t capacity) override;
    bool GetBindPose(EditorInstance* instance, int32_t bone, Transform& out) override;
    bool GetPose(EditorInstance* instance, int32_t bone, Transform& out) override;
    int32_t FindBone(EditorInstance* instance, uint32_t boneId, Transform* offset, Transform* current) override;
    bool SetPose(EditorInstance* instance, uint32_t animationId, float time) override;
    // The posed box of the model's secondary mesh, the one attached to it.
    void UpdateAttachmentBounds(EditorInstance* instance) override;

    cModelWorld* GetWorld() const { return mpWorld; }
    // The model of an instance of this world (kNoModel for another's).
    ModelHandle GetModelOf(const EditorInstance* instance) const;
    // Hands every instance's changed transform, colour and visibility to its model record.
    void Sync();

protected:
    ~cEditorModelWorld() override;

private:
    struct Entry;
    Entry* Find(const EditorInstance* instance) const;
    // The first state of the instance's model (its handle into handle) when bone is one of
    // the bones of its first piece; null otherwise.
    const cModelAnimationState* BoneState(EditorInstance* instance, int32_t bone, ModelHandle& handle) const;
    // The bone's stored offset (raw) or its inverse, the bone's rest frame.
    static bool ReadBoneOffset(const cModelAnimationState& state, int32_t bone, bool raw, Transform& out);
    // The bone's rest frame carried by its current skinning matrix.
    bool ReadBonePose(ModelHandle handle, const cModelAnimationState& state, int32_t bone, Transform& out);
    void SyncEntry(Entry& entry);

    cModelWorld* mpWorld; // counted
    std::vector<Entry*> mEntries;
};

// The maker published for the editor while the model world manager runs: the editor's view of
// the manager's world of the id (made when missing), one reference for the caller; null without
// a manager.
IEditorModelWorld* MakeEditorModelWorld(uint32_t worldId);
