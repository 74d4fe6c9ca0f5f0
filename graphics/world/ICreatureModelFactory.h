#pragma once
// The model world as animated creatures use it: a factory that makes the renderable models of
// a creature (from two model ids and a mode, or from a model resource key), attaches materials
// to them and describes their deformable sub-meshes; and the model object itself with its
// flags, its 64-bit mask of named flags, its owner, its placement and bounds (each write counted
// by its change counter), tint and alpha, display switch, deform channels, bone palette and the
// eye-bone callback. The animation world holds one factory; tests stand a recording fake behind it.

#include <cstdint>
#include <vector>

// Model flag bits the creature runtime reads or writes.
constexpr uint32_t kModelFlagVisible = 0x1;          // drawn at all (alpha not 0)
constexpr uint32_t kModelFlagRotationChanged = 0x4;  // also: second placement mode
constexpr uint32_t kModelFlagPartDirty = 0x8;        // a named flag of the mask changed
constexpr uint32_t kModelFlagPositionChanged = 0x10;
constexpr uint32_t kModelFlagCreature = 0x200;        // made for an animated creature
constexpr uint32_t kModelFlagAlternate = 0x400;
constexpr uint32_t kModelFlagReady = 0x1000;          // loaded and drawable
constexpr uint32_t kModelFlagTranslucent = 0x4000;    // drawn in the translucent pass
constexpr uint32_t kModelFlagShowBlocks = 0x10000;    // read by the creature blocks display

// A bone of the palette: a 3 x 3 rotation (row by row) and a position.
struct ModelBoneTransform
{
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float position[3] = {0, 0, 0};
};

// The eye-bone hook: (context, the bone's three rows, in and out).
using ModelBoneCallback = void (*)(void* context, float rows[3][3]);

class IFactoryModel
{
public:
    virtual int32_t AddRef() = 0;
    // Destroys the model when the last use goes.
    virtual int32_t Release() = 0;

    virtual uint32_t GetFlags() const = 0;
    virtual void SetFlags(uint32_t flags) = 0;
    virtual uint64_t GetMask() const = 0;
    virtual void SetMask(uint64_t mask) = 0;
    virtual void SetOwner(void* owner) = 0;
    // 16 bits; every placement, bounds, deform or palette write moves it on.
    virtual uint16_t GetChangeCount() const = 0;
    virtual void BumpChangeCount() = 0;
    virtual void SetRotation(const float rows[9]) = 0;
    virtual void SetPosition(const float position[3]) = 0;
    virtual void SetScale(float scale) = 0;
    // box: minimum x, y, z then maximum x, y, z.
    virtual void SetBounds(const float box[6], float radius) = 0;
    virtual void SetTint(float r, float g, float b, float alpha) = 0;
    virtual void SetHidden(bool hidden) = 0;
    // The material the model draws with (null: its own); not counted by the model.
    virtual void* GetMaterial() const = 0;
    virtual void SetMaterial(void* material) = 0;
    // A deform channel of a sub-mesh: mode (3: value and weight as given), value and weight.
    virtual void SetDeform(int32_t submesh, uint32_t id, int32_t mode, float value, float weight) = 0;
    // The world transform of a sub-mesh that follows one block.
    virtual void SetSubmeshTransform(int32_t submesh, const float rotation[9], const float position[3]) = 0;
    // The bone palette (null: the count alone, the model keeps its last palette).
    virtual void SetBonePalette(const ModelBoneTransform* bones, int32_t count) = 0;
    // Registers the hook for every bone whose name hashes to nameHash.
    virtual void SetBoneCallback(uint32_t nameHash, ModelBoneCallback callback, void* context) = 0;

protected:
    virtual ~IFactoryModel() = default;
};

class ICreatureModelFactory
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // A new model (one reference for the caller), or null.
    virtual IFactoryModel* CreateModel(uint32_t instanceId, uint32_t groupId, int32_t mode) = 0;
    virtual IFactoryModel* CreateModelByKey(uint32_t instance, uint32_t type, uint32_t group, uint32_t flags) = 0;
    // part -1: every part.
    virtual void AttachMaterial(IFactoryModel* model, void* material, int32_t part) = 0;
    virtual int32_t GetSubmeshCount(IFactoryModel* model) = 0;
    // The deform ids of a sub-mesh, in order.
    virtual int32_t GetDeformIds(IFactoryModel* model, int32_t submesh, std::vector<uint32_t>& out) = 0;
    // The value range of a deform channel; false when the model has no such channel.
    virtual bool GetDeformRange(IFactoryModel* model, uint32_t id, float range[2]) = 0;

protected:
    virtual ~ICreatureModelFactory() = default;
};
