#pragma once
// cCreatureModelInstance: the bridge between an animated body and the renderable models the
// animation world's model factory makes for it: the creature's main model and one model per
// body part. Every frame it turns the body's joint records into the model's bone palette,
// places the part models, writes the models' deform channels from the rig's deform lists
// (only when a model was rebuilt, by its change counter), hands tint and transparency to the
// models and turns the eye bones toward the creature's look target.

#include "animation/runtime/bodies/CreatureModelParts.h"
#include "graphics/world/ICreatureModelFactory.h"

#include <cstdint>
#include <utility>
#include <vector>

class cCreatureInstance;
struct RigBlock;

struct PartModelEntry
{
    float offset[3] = {0, 0, 0};
    IFactoryModel* model = nullptr; // held
    int32_t stamp = 0;
};

// An animation control of a creature: a deform channel of its main model (the sub-mesh it
// belongs to and its id) with the value range the model gives it, (0, 1) when it gives none.
struct CreatureAnimationControl
{
    int32_t submesh = 0;
    uint32_t id = 0;
    float range[2] = {0, 1};
};

// The body's look target as a world position and orientation.
struct LookTargetPlacement
{
    float position[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
};

class cCreatureModelInstance
{
public:
    // The group-word byte that marks keys of built part models, and the creature model type.
    static constexpr uint32_t kCreatureModelType = 0x3D72D7DBu;
    static constexpr uint32_t kEyeBoneHash = 0x36932030u; // "eye"

    cCreatureModelInstance() = default;
    ~cCreatureModelInstance();
    cCreatureModelInstance(const cCreatureModelInstance&) = delete;
    cCreatureModelInstance& operator=(const cCreatureModelInstance&) = delete;

    // Releases the models and the factory and empties both arrays.
    void Reset();
    // The main model made by key through the factory (the block data manager prepares the
    // key's part data first); false when none was made.
    bool InitFromKey(cCreatureInstance* body, ICreatureModelFactory* factory, uint32_t instance, uint32_t type,
                     uint32_t group, bool eyeTracking);
    // The main model and one model per body part from their descriptions: a rig block whose
    // file index names a part with a description gets that part's model, placed at the block's
    // exporter origin plus its origin offset. False when no main model was made.
    bool InitFromDescription(cCreatureInstance* body, ICreatureModelFactory* factory, const CreatureModelParts& parts,
                             bool eyeTracking);
    // A model of the part through the factory (mode 2) with the part's placement, low 12 flag
    // bits, tint and alpha (visible unless the alpha is 0), scale, material and materials,
    // shown; stamp = its change counter - 1, so that the next update writes its deforms. Null
    // without a part or a factory, or when the factory makes none.
    static IFactoryModel* CreateModelFromDescription(const CreatureModelPart* part, ICreatureModelFactory* factory,
                                                     int32_t& stamp);
    void SetModelsHidden(bool hidden);
    // The creature's animation controls are the deform channels of its main model, sub-mesh by
    // sub-mesh in order, each sub-mesh's ids in the model's order. False when there is no
    // such control (no model, no factory, or fewer channels).
    bool GetAnimationControl(int32_t index, CreatureAnimationControl& out) const;
    // Sets the control's channel to the value at full weight (mode 3); false without it. The
    // value is kept and written again after each rewrite of the model's deforms (a model that
    // loads or changes), so a control set once stays set.
    bool SetAnimationControl(int32_t index, float value);
    // The per-frame step: bones (the palette scratch, at least 255 entries) for the palette,
    // tint and alpha, full (level 2: parts, deforms, eyes), force (palette only), mode flag.
    void Update(ModelBoneTransform* bones, float r, float g, float b, float alpha, bool full, bool force, bool mode);
    // The look target of the body in world space (the origin and the identity when none).
    static LookTargetPlacement GetLookTarget(const cCreatureInstance& body);
    // For a look target on a block of another body: the world point joins that block's look
    // contacts (in the other body's frame). Any other look target: nothing.
    static void AddLookContact(const cCreatureInstance& body, const float world[3]);

    cCreatureInstance* body = nullptr;
    ICreatureModelFactory* factory = nullptr; // held
    IFactoryModel* model = nullptr;           // held
    int32_t modelStamp = 0;
    std::vector<ModelBoneTransform> boneTransforms;
    uint8_t displayFlag = 0;
    uint8_t eyeTracking = 0;
    std::vector<PartModelEntry> parts;
    std::vector<std::pair<int32_t, float>> controlValues; // (control, value) as last set

private:
    void WriteDeforms(IFactoryModel* target, const RigBlock& block, int32_t submesh, bool ownIds);
    void DriveBlendDeforms(IFactoryModel* target, int32_t blockIndex, int32_t submesh);
    void SetModelState(IFactoryModel* target, float r, float g, float b, float alpha, bool mode);
    static void EyeCallback(void* context, float rows[3][3]);
};
