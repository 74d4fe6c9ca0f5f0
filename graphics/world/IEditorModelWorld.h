#pragma once
// What the creature editor uses of a model world: the instances of its parts (made from a block
// key and a mode, removed, freed, refreshed, anchored), their stored and computed bounds, morph
// and deform channels, bones and poses, the root transform, ray queries, triangle trackers and
// materials. The model world implements it; the editor holds it as a counted reference.
// Main thread only.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "graphics/core/maths/Transform.h"

#include <cfloat>
#include <cstdint>
#include <vector>

class IEditorModelWorld;
class IResourceObject;
class cMeshData;
class cMaterialInfo;
namespace Zo {
struct ResourceKey;
}

// An instance of a model in the world as the editor sees it. The use count is plain.
struct EditorInstance
{
    static constexpr uint32_t kFlagVisible = 0x1;
    static constexpr uint32_t kFlagHighlight = 0x8;

    uint32_t mFlags = kFlagVisible;
    Transform mTransform;
    float mColor[3] = {1, 1, 1};
    float mBrightness = 1;
    // Minimum corner then maximum corner; empty while the minimum is above the maximum.
    float mBox[6] = {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
    uint8_t mDisplayCode = 0;
    uint8_t mDrawMode = 0;
    uint64_t mLayerMask = 0;
    IEditorModelWorld* mpOwner = nullptr;
    int32_t mUseCount = 0;
};

// A tracked triangle of an instance: its three corners in instance space.
class IEditorTriangleTracker : public Zo::COM::IRefCount
{
public:
    virtual bool GetCorners(float corners[9]) = 0;
};

// An object GetInstanceObjects lists: one mesh of the instance's model, in the model's own
// space (the object holds one reference on it).
class IEditorInstanceMesh : public Zo::COM::IRefCount
{
public:
    virtual cMeshData* GetMesh() const = 0;
};

// The hit of RayQuery: the instance, its pick level and the object that owns it (or null).
struct EditorRayHit
{
    EditorInstance* mpInstance = nullptr;
    uint8_t mPickLevel = 0;
    Zo::COM::IRefCount* mpOwnerObject = nullptr;
    float mDistance = 0;
    float mPoint[3] = {0, 0, 0};
    float mNormal[3] = {0, 0, 0};
    int32_t mFirstIndex = -1;
    int32_t mSecondIndex = -1;
};

// The groups an instance must share (empty: any) and must not have, and the option bits
// (0x1: an instance's own pick level counts; 0x4: hidden instances are tested too).
struct EditorRayQuery
{
    uint64_t mHitGroups = 0;
    uint64_t mIgnoreGroups = 0;
    uint8_t mDefaultPickLevel = 0;
    uint32_t mOptions = 0;
};

// One deform channel of an instance: its morph channel id, the segment its handle slides along
// (part space) and its default weight.
struct EditorDeformChannel
{
    uint32_t mChannelId = 0;
    float mStart[3] = {0, 0, 0};
    float mEnd[3] = {0, 0, 0};
    float mDefaultWeight = 0;
};

class IEditorModelWorld : public Zo::COM::IRefCount
{
public:
    // A new instance of the block (instance, group) in mode 0 (skins), 2 or 6 (parts and hover
    // copies), with one use for the caller; null when the block is unknown.
    virtual EditorInstance* CreateInstance(uint32_t instanceId, uint32_t groupId, int32_t mode) = 0;
    // Takes the instance out of the world's drawing; it stays valid.
    virtual void RemoveInstance(EditorInstance* instance, int32_t mode) = 0;
    // Drops the caller's use; the world frees the instance once nobody else uses it.
    virtual void FreeInstance(EditorInstance* instance) = 0;
    // Brings the instance's pose and bounds up to date.
    virtual void RefreshInstance(EditorInstance* instance) = 0;
    // The instance follows the transform (null: it no longer follows one).
    virtual void SetInstanceAnchor(EditorInstance* instance, const Transform* transform, int32_t mode) = 0;
    // Frees the registration record and zeroes the handle; 0 is ignored.
    virtual void Unregister(uint32_t* registration) = 0;
    // The box the world keeps for the instance, and one computed from its current mesh and
    // local transform (the stored one when it has no mesh data).
    virtual void GetStoredBounds(EditorInstance* instance, float box[6]) = 0;
    virtual void ComputeBounds(EditorInstance* instance, float box[6]) = 0;
    // Recomputes the stored box.
    virtual void UpdateInstanceBounds(EditorInstance* instance) { (void)instance; }

    // Morph channels: count, the id of one, its range, and setting its values.
    // The index of the instance's channel of the id; -1 without an instance or such a channel.
    int32_t FindChannelIndex(EditorInstance* instance, uint32_t id)
    {
        if (!instance)
            return -1;
        const int32_t count = GetChannelCount(instance);
        for (int32_t i = 0; i < count; ++i)
            if (GetChannelId(instance, i) == id)
                return i;
        return -1;
    }
    virtual int32_t GetChannelCount(EditorInstance* instance)
    {
        (void)instance;
        return 0;
    }
    virtual uint32_t GetChannelId(EditorInstance* instance, int32_t index)
    {
        (void)instance;
        (void)index;
        return 0;
    }
    virtual bool GetChannelRange(EditorInstance* instance, int32_t index, float& low, float& high)
    {
        (void)instance;
        (void)index;
        low = 0;
        high = 1;
        return false;
    }
    virtual void SetChannelValue(EditorInstance* instance, int32_t index, float value, float second)
    {
        (void)instance;
        (void)index;
        (void)value;
        (void)second;
    }
    virtual void ResetChannel(EditorInstance* instance, int32_t index)
    {
        (void)instance;
        (void)index;
    }
    // A morph channel's mode (with its value) and its blend weight.
    virtual void SetChannelMode(EditorInstance* instance, int32_t index, int32_t mode, float value)
    {
        (void)instance;
        (void)index;
        (void)mode;
        (void)value;
    }
    virtual void SetChannelBlend(EditorInstance* instance, int32_t index, float weight)
    {
        (void)instance;
        (void)index;
        (void)weight;
    }
    // The instance's deform channels (at most capacity of them written): the count.
    virtual int32_t GetDeformChannels(EditorInstance* instance, EditorDeformChannel* out, int32_t capacity)
    {
        (void)instance;
        (void)out;
        (void)capacity;
        return 0;
    }
    // The name hashes of the model's bones (at most capacity written): the bone count.
    virtual int32_t GetBoneNameIds(EditorInstance* instance, uint32_t* out, int32_t capacity)
    {
        (void)instance;
        (void)out;
        (void)capacity;
        return 0;
    }
    // A bone's bind-pose transform and its current pose; false for a bone the model lacks.
    virtual bool GetBindPose(EditorInstance* instance, int32_t bone, Transform& out)
    {
        (void)instance;
        (void)bone;
        (void)out;
        return false;
    }
    virtual bool GetPose(EditorInstance* instance, int32_t bone, Transform& out)
    {
        (void)instance;
        (void)bone;
        (void)out;
        return false;
    }
    // Recomputes the boxes of what is attached to the instance.
    virtual void UpdateAttachmentBounds(EditorInstance* instance) { (void)instance; }
    // A deform channel's value by channel id; false when the instance has no such channel.
    virtual bool SetDeformChannel(EditorInstance* instance, uint32_t channelId, float value)
    {
        (void)instance;
        (void)channelId;
        (void)value;
        return false;
    }
    // The index of a bone by its name hash, -1 when the model has none; its offset and its
    // current transform.
    virtual int32_t FindBone(EditorInstance* instance, uint32_t boneId, Transform* offset, Transform* current)
    {
        (void)instance;
        (void)boneId;
        (void)offset;
        (void)current;
        return -1;
    }
    // Plays a pose animation by name hash at a time; false when the model has none.
    virtual bool SetPose(EditorInstance* instance, uint32_t animationId, float time)
    {
        (void)instance;
        (void)animationId;
        (void)time;
        return false;
    }
    // The transform the world places the instance under (identity for none).
    virtual Transform GetRootTransform(EditorInstance* instance)
    {
        (void)instance;
        return Transform{};
    }
    // The nearest instance hit by the segment; false when none is.
    virtual bool RayQuery(const float start[3], const float end[3], const EditorRayQuery& query, EditorRayHit& hit)
    {
        (void)start;
        (void)end;
        (void)query;
        (void)hit;
        return false;
    }
    // A tracker of one triangle of the instance (one reference in out); false when none.
    virtual bool CreateTriangleTracker(EditorInstance* instance, int32_t triangle, int32_t flag,
                                       IEditorTriangleTracker*& out)
    {
        (void)instance;
        (void)triangle;
        (void)flag;
        out = nullptr;
        return false;
    }
    // The bit of a render layer or tag id in an instance's 64-bit layer mask (the model world
    // manager's tag bits); -1 when there is none.
    virtual int32_t GetTagBit(uint32_t tagId)
    {
        (void)tagId;
        return -1;
    }
    // Gives the instance a material of a kind (the material object stays the caller's).
    virtual void SetMaterial(EditorInstance* instance, Zo::COM::IRefCount* material, int32_t kind)
    {
        (void)instance;
        (void)material;
        (void)kind;
    }
    // The resource record the instance's model is made from (one reference for the caller) and
    // its key; 0 on success, any other value when the world names none (out untouched).
    virtual int32_t GetInstanceResource(EditorInstance* instance, IResourceObject*& record, Zo::ResourceKey& key)
    {
        (void)instance;
        (void)record;
        (void)key;
        return -1;
    }
    // The objects the instance holds (its meshes, each an IEditorInstanceMesh for the model
    // world's own instances), in order, each with one reference for the caller; false when the
    // world lists none.
    virtual bool GetInstanceObjects(EditorInstance* instance, std::vector<Zo::COM::IRefCount*>& out)
    {
        (void)instance;
        (void)out;
        return false;
    }
    // The paint regions of the instance (the kinds SetMaterialInfo takes), appended in order;
    // none when the world lists none.
    virtual void GetPaintRegions(EditorInstance* instance, std::vector<int32_t>& out)
    {
        (void)instance;
        (void)out;
    }
    // Gives a region of the instance the material of a paint kind (a reference taken while it
    // is used).
    virtual void SetMaterialInfo(EditorInstance* instance, cMaterialInfo* material, int32_t kind)
    {
        (void)instance;
        (void)material;
        (void)kind;
    }
};

// Makes the editor's view of the model world of an id (one reference for the caller), or null.
// Published while the model world manager runs; empty otherwise.
using EditorModelWorldMaker = IEditorModelWorld* (*)(uint32_t worldId);
inline EditorModelWorldMaker& EditorModelWorldMakerSlot()
{
    static EditorModelWorldMaker sMaker = nullptr;
    return sMaker;
}
