#pragma once
// cCreatureModelFactory: the model factory of an animation world over one model world. Its
// models are records of that world, held by their generation-checked handles: the record's
// state word is the model's flags (0x1000 loaded is "ready"), its tags the 64-bit mask, its
// transform the placement with its change counter, its colour the tint and alpha, its bounds
// and radius the creature's bounds; the display switch puts the model in or out of the scene
// and the bone palette goes to the world as the model's external palette. A model goes when its
// last reference does. Its deform ids and ranges are the channels its model's description names
// (cModelWorld::GetMorphChannels), all under sub-mesh 0. Main thread only.

#include "graphics/world/ICreatureModelFactory.h"

class cModelWorld;

class cCreatureModelFactory final : public ICreatureModelFactory
{
public:
    // The world is not held: its owner keeps it alive while the factory and its models live.
    explicit cCreatureModelFactory(cModelWorld& world) : mWorld(world) {}

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    IFactoryModel* CreateModel(uint32_t instanceId, uint32_t groupId, int32_t mode) override;
    IFactoryModel* CreateModelByKey(uint32_t instance, uint32_t type, uint32_t group, uint32_t flags) override;
    void AttachMaterial(IFactoryModel* model, void* material, int32_t part) override;
    int32_t GetSubmeshCount(IFactoryModel* model) override;
    int32_t GetDeformIds(IFactoryModel* model, int32_t submesh, std::vector<uint32_t>& out) override;
    bool GetDeformRange(IFactoryModel* model, uint32_t id, float range[2]) override;

private:
    IFactoryModel* Make(uint32_t instance, uint32_t group, uint32_t creationFlags);

    cModelWorld& mWorld;
    int32_t mRefCount = 0;
};
