#pragma once
// The records behind model handles: models and model groups of a model world, taken from two
// process-wide growable pools (main thread only, no lock).
//
// A handle is a 64-bit word: the record's pool index plus one in bits 0-30, bit 31 set for a
// group record, and the record's generation in bits 32-63. DestroyModel advances the
// generation when the record goes back to its pool, so a handle kept past its model's end
// finds a record of another generation and is refused; 0 is no model.

#include "graphics/core/maths/Transform.h"

#include <cfloat>
#include <cstdint>
#include <vector>

class cModelWorld;
class cModelInstance;
class cModelAnimationState;
class cPropertyList;
class cMaterialInfo;
class IEffectInstance;
namespace Zo::COM {
class IRefCount;
}

using ModelHandle = uint64_t;
inline constexpr ModelHandle kNoModel = 0;

// State flags of a model record.
enum : uint32_t
{
    kModelVisible = 0x1,
    kModelColour = 0x2,
    kModelTint = 0x4,
    kModelColourByKind = 0x8,
    kModelNoHorizon = 0x10,
    kModelHorizonAxis = 0x20,
    kModelDebugSelected = 0x40,
    kModelQueryNoScale = 0x80,
    kModelOwnPickLevel = 0x100,
    kModelKeepBounds = 0x200,
    kModelAlwaysBlended = 0x400,
    kModelAlternativeMesh = 0x800,
    kModelLoaded = 0x1000,
    kModelInScene = 0x2000,
    kModelExplicitBounds = 0x4000,
    kModelExplicitRadius = 0x8000,
    kModelHiddenByDescription = 0x10000,
    kModelEffectsInRange = 0x20000,
    kModelIndexOverride = 0x10000000,
    kModelSpeedOverride = 0x20000000,
    kModelIsGroup = 0x80000000u,
};

// Creation flags given to CreateModel.
enum : uint32_t
{
    kCreateStaticAnimation = 0x1,
    kCreateAnimationFlag2 = 0x2,
    kCreateNoDescriptionEffects = 0x4,
    kCreateNoExtras = 0x8,
    kCreatePlacementOnly = 0x10,
    kCreateAlternativeMesh = 0x20,
    kCreateEffectsStopAtOnce = 0x4000000,
    kCreateResourcesReleased = 0x8000000,
    kCreateFixedLOD = 0x10000000,
    kCreateOwnEffectRange = 0x20000000,
    kCreateAnimated = 0x40000000,
    kCreateDetached = 0x80000000u,
};

inline constexpr int32_t kModelMeshSlots = 6;
inline constexpr uint8_t kNoAnimationIndex = 255;

// An effect attached to a model by its description.
struct ModelEffect
{
    IEffectInstance* effect = nullptr; // one reference, or null (a free record)
    Transform relative;
    uint32_t id = 0xFFFFFFFFu;  // the effect key's instance
    uint32_t tag = 0xFFFFFFFFu; // 0 once created
    bool enabled = true;
};

// A component a model carries (an effect, a sound, a behaviour): switched on and off with
// the model's components and asked the model's component queries.
class IModelComponent
{
public:
    virtual void Activate(bool immediate) = 0;
    virtual void Deactivate(bool immediate) = 0;
    // The three component queries; false by default.
    virtual bool QueryA(intptr_t, intptr_t, intptr_t) { return false; }
    virtual bool QueryB(intptr_t, intptr_t, intptr_t) { return false; }
    virtual bool QueryC(intptr_t, intptr_t) { return false; }

protected:
    ~IModelComponent() = default;
};

struct ModelComponentRecord
{
    uint32_t id = 0;
    uint32_t flag = 0;
    IModelComponent* component = nullptr; // not owned
    bool active = false;
};

// The lights of a model (registered with the lighting environment by the world's update).
struct ModelLights
{
    std::vector<int32_t> ids; // -1: not registered
    std::vector<float> intensities;
    std::vector<float> colours; // three floats each
    std::vector<float> radii;
    std::vector<float> offsets; // three floats each
};

// A deform (morph) channel of a model as its description names it, with what was set on it.
struct ModelMorphChannel
{
    uint32_t id = 0;
    float low = 0.0f; // the values the channel takes
    float high = 1.0f;
    float start[3] = {0, 0, 0}; // the segment a handle of the channel slides along (model space)
    float end[3] = {0, 0, 0};
    int32_t mode = 0;
    float value = 0.0f;
    float weight = 1.0f;
    bool set = false; // a channel nobody set leaves its morph target out
};

struct ModelRecord
{
    ModelRecord* next = nullptr; // links in one of the world's lists; null while unlinked
    ModelRecord* prev = nullptr;
    cModelWorld* world = nullptr; // null: a dead handle
    uint32_t state = 0x20000;
    Transform transform;
    int32_t extraRefs = 0;
    uint64_t tags = 0;
    float colour[4] = {1, 1, 1, 1};
    uint8_t colourKind = 0;
    uint8_t pickLevel = 0;
    Zo::COM::IRefCount* observer = nullptr;
    float radius = 1.0f;
    float boundsMin[3] = {-1, -1, -1};
    float boundsMax[3] = {1, 1, 1};
    float cameraDistance = FLT_MAX;
    float unseenFactor = FLT_MAX;
    cPropertyList* description = nullptr;
    cModelInstance* meshes[kModelMeshSlots] = {};
    cModelAnimationState* animStates[kModelMeshSlots] = {};
    uint8_t animIndex[kModelMeshSlots] = {255, 255, 255, 255, 255, 255};
    const float* lodDistances = nullptr;
    cMaterialInfo* materialOverride = nullptr; // one reference, or null
    int32_t drawParameter = 0;
    std::vector<ModelEffect>* effects = nullptr;
    ModelLights* lights = nullptr;
    Transform localOffset;
    float animationSpeed = 1.0f;
    int32_t gridHandle = -1;
    float effectRange = 0.0f;
    uint8_t lod = 0;
    uint8_t maxLod = 0;
    uint16_t seenChange = 0;
    uint32_t seenState = 0;
    uint32_t lastSeenFrame = 0;
    void* lighting = nullptr;
    uint32_t creationFlags = 0;
    // Settings of the world's accessors: a float and a word kept for the model's owner, the
    // index override (byte, or the description's float array), the speed override.
    float floatSetting = 0.0f;
    uint32_t wordSetting = 0;
    uint8_t indexOverride = 0;
    std::vector<float> overrideArray;
    bool overrideArrayHeld = false;
    float speedOverride = 0.0f;
    std::vector<ModelComponentRecord> components;
    // The description's deform channels, read when first asked for.
    std::vector<ModelMorphChannel> morphChannels;
    bool morphChannelsRead = false;
    bool morphWeightsDirty = false; // changed since its meshes last took the weights

    // Bookkeeping of the pool (not part of the model's state).
    uint32_t generation = 1;
    uint32_t poolIndex = 0;
    bool inUse = false;
};

struct ModelGroupMember
{
    ModelHandle handle = kNoModel;
    Transform transform;
};

struct ModelGroupRecord
{
    ModelGroupRecord* next = nullptr;
    ModelGroupRecord* prev = nullptr;
    cModelWorld* world = nullptr;
    uint32_t state = kModelIsGroup;
    Transform transform;
    int32_t extraRefs = 0;
    std::vector<ModelGroupMember> members;

    uint32_t generation = 1;
    uint32_t poolIndex = 0;
    bool inUse = false;
};

namespace ModelRecords {

// A cleared record of this world (the pool grows when it is empty).
ModelRecord* TakeModel(cModelWorld* world);
// Back to the pool; the record's generation moves on.
void GiveBackModel(ModelRecord* record);
ModelGroupRecord* TakeGroup(cModelWorld* world);
void GiveBackGroup(ModelGroupRecord* record);

ModelHandle HandleOf(const ModelRecord* record);
ModelHandle HandleOf(const ModelGroupRecord* record);
inline bool IsGroupHandle(ModelHandle handle) { return (handle & 0x80000000u) != 0; }
// The live record of the handle, or null when the handle is empty, of a group, stale, or
// belongs to another world (null world: any).
ModelRecord* FindModel(ModelHandle handle, const cModelWorld* world);
ModelGroupRecord* FindGroup(ModelHandle handle, const cModelWorld* world);
// The live model record at a pool index (the value a world keeps in its grid), or null.
ModelRecord* ModelAtIndex(uint32_t index);

// Records handed out and not given back (diagnostics and tests).
uint32_t ModelsInUse();
uint32_t GroupsInUse();

} // namespace ModelRecords
