#pragma once
// What the creature animation runtime asks of the skinner: the creature model a rig is built
// from, loaded by its resource key. The skinner publishes one loader; until it does, none is
// installed and no model loads. Tests stand a fake behind it.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

struct CreatureModelDescription;

// A loaded creature model: its resource key and the view the rig builder reads. Reference
// counted; the description stays valid while a reference is held.
class ICreatureModel
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual const Zo::ResourceKey& GetResourceKey() const = 0;
    virtual const CreatureModelDescription& GetDescription() const = 0;

protected:
    virtual ~ICreatureModel() = default;
};

// Loading flags.
constexpr uint32_t kCreatureModelLoadForRig = 1;

class ICreatureModelLoader
{
public:
    virtual ~ICreatureModelLoader() = default;
    // True with a new reference in *model; false (and null) when the key names no model.
    virtual bool LoadCreatureModelByKey(const Zo::ResourceKey& key, ICreatureModel** model, uint32_t flags) = 0;
};

namespace CreatureModelLoadingDetail {
inline ICreatureModelLoader*& LoaderSlot()
{
    static ICreatureModelLoader* loader = nullptr;
    return loader;
}
} // namespace CreatureModelLoadingDetail

// The installed loader, or null while the skinner publishes none.
inline ICreatureModelLoader* GetCreatureModelLoader()
{
    return CreatureModelLoadingDetail::LoaderSlot();
}
// Installs a loader (null removes it); the caller keeps ownership.
inline void SetCreatureModelLoader(ICreatureModelLoader* loader)
{
    CreatureModelLoadingDetail::LoaderSlot() = loader;
}
