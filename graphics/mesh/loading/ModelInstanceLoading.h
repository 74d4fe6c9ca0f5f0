#pragma once
// Model instances by resource key. A key names a compiled model (type 0x00E6BCE5) or an
// object arena (type 0x2F4E681B); the compiled form is tried first. An arena that carries
// vertex-data records (morph data) becomes a morphable compiled model, registered in the
// resource cache under the compiled type so that later loads find it directly; creation
// flag 1 keeps the arena as it is. Every function here may run on a job thread: it touches
// only the resource manager (thread-safe) and the new instance.

#include "graphics/mesh/instance/CustomDrawable.h"

#include <cstdint>

class cGameModel;
class cJob;
class cModelInstance;
class IResourceObject;
namespace Zo {
struct ResourceKey;
}

inline constexpr uint32_t kModelLoadKeepArena = 0x1;

// A new instance (one reference) made from the resource under the key's type, or null
// when the type is neither form or the arena holds no mesh.
cModelInstance* MakeInstanceFromResource(IResourceObject* resource, const Zo::ResourceKey& key, uint32_t flags);
// Synchronous: the resource of the key from the resource manager, then the instance.
bool LoadModelInstance(const Zo::ResourceKey& key, cModelInstance*& out, uint32_t flags);
// The compiled form of (instance, group), else its object arena.
bool LoadModelInstanceByKey(uint32_t instance, uint32_t group, cModelInstance*& out, uint32_t flags);
// Starts the same load as a job on the general job threads; out holds one reference to the
// job, whose result (GetResult) is the instance once it has ended, or null when neither form
// exists. False when no job manager or no job could be had.
bool RequestModelInstance(cJob*& out, uint32_t instance, uint32_t group, uint32_t flags);

// A drawable factory a model can be built around: counted, and it knows the bounds of what
// its drawables draw.
class IModelDrawableFactory : public ICustomDrawableFactory, public Zo::COM::IRefCount
{
public:
    // Writes the box (three floats each) and the radius of the model's drawing.
    virtual void ComputeBounds(float* boundsMin, float* boundsMax, float* radius) = 0;
};

// The description group of the models ("Models") and the default description's instance
// ("gameModel"), which registered descriptions take as their parent when it exists.
inline constexpr uint32_t kModelsGroup = 0x44A7F6AF;
inline constexpr uint32_t kDefaultModelDescription = 0xF5895EAE;

// Puts model into the resource cache under (instance, compiled type, group) and registers a
// description (instance, group) whose level-0 mesh key is that key. False when the cache
// refuses the model; the description is skipped when there is no property manager.
bool RegisterModelResource(cGameModel* model, uint32_t instance, uint32_t group);
// A new compiled model around factory (held with one reference), its bounds and radius from
// the factory, registered as above.
bool MakeModelFromDrawable(IModelDrawableFactory* factory, uint32_t instance, uint32_t group);
// Removes the description (instance, group) and the resources of its level keys 0 to 3 (not
// those it only takes from its parent), or
// when there is no such description the compiled model (instance, group) alone; then the
// result of that removal.
bool UnregisterModelResource(uint32_t instance, uint32_t group);
