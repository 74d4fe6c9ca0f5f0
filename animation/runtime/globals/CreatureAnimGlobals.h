#pragma once
// The creature animation runtime's globals: the cache of loaded animations under a memory
// budget with least-recently-used eviction, the cache of bindings by (rig, animation id), the
// instances released at shutdown and the gait cache. The creature animation manager brings
// them up when it starts and takes them down when it shuts down, and with them the pool of free
// attachment entries and the binding threshold; everything here runs on the main thread.

#include "animation/runtime/bodies/ChannelApplication.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class cAnimation;
class cAnimBinding;
class cAnimInstance;
class cCreatureRig;
namespace Zo::IO {
class MemoryStream;
}

namespace ProceduralAnim::Gait {
class GaitSet;
}

// The default animation budget in bytes.
constexpr uint32_t kDefaultAnimationBudget = 0xF00000u;
// The manager's tuning property of the binding threshold.
constexpr uint32_t kBindingThresholdProperty = 0xE024A648u;

struct BindingCacheKey
{
    const cCreatureRig* rig = nullptr;
    uint32_t animationId = 0;

    bool operator<(const BindingCacheKey& other) const
    {
        if (rig != other.rig)
            return reinterpret_cast<uintptr_t>(rig) < reinterpret_cast<uintptr_t>(other.rig);
        return animationId < other.animationId;
    }
};

struct BindingCacheEntry
{
    cCreatureRig* rig = nullptr; // held
    uint32_t animationId = 0;
    cAnimBinding* binding = nullptr; // held
};

struct CreatureAnimGlobals
{
    CreatureAnimGlobals() = default;
    CreatureAnimGlobals(const CreatureAnimGlobals&) = delete;
    CreatureAnimGlobals& operator=(const CreatureAnimGlobals&) = delete;

    // Loaded animations by id (held; a failed load leaves a null entry).
    std::map<uint32_t, cAnimation*> animationCache;
    std::map<BindingCacheKey, BindingCacheEntry> bindingCache;
    uint32_t cachedBytes = 0;
    // Instances released when the globals shut down (held).
    std::vector<cAnimInstance*> animInstances;
    // Animations held for procedural animation by id (held); emptied with the animation cache.
    std::map<uint32_t, cAnimation*> heldAnimations;
    // Loaded gaits by id; emptied when a gait resource is reloaded.
    std::map<uint32_t, std::shared_ptr<const ProceduralAnim::Gait::GaitSet>> gaitCache;
};

// Brings the globals up (true when they already are). Reads the binding threshold and asks
// procedural animation to load its definitions; false (the globals down again) when that
// fails. Without procedural animation the globals run without its tables.
bool InitAnimGlobals();
void ShutdownAnimGlobals();
// The globals, or null while they are down.
CreatureAnimGlobals* GetAnimGlobals();
// Empties both caches, releasing what they hold.
void FreeAnimCaches();
// Empties the loaded animations (the animation cache and the held animations); the bindings
// stay.
void FlushLoadedAnimations();

uint32_t GetAnimationBudget();
void SetAnimationBudget(uint32_t bytes);

// The animation of the id (0: the FNV-1 hash of the full path, lower-cased), loaded from the
// path or, without one, from the resources; name (may be null) replaces its name. Stamps it
// and evicts down to 60 % of the budget when over it, never evicting the animation itself.
// Null when it cannot be loaded. No reference is handed out.
cAnimation* LoadAnimationCached(const char* path, uint32_t id, const char* name);
// The cached animation of the id or null (no reference taken, nothing loaded).
cAnimation* FindCachedAnimation(uint32_t id);
void EvictAnimations(const cAnimation* keep);
// Drops the cached uses of the animation (procedural ones and bindings up to maxCount, -1 for
// all), then its cache entries; returns how many entries went.
int32_t ReleaseAnimation(cAnimation* animation, int32_t maxCount);
// True, with a new reference in out (when given), for a cached binding; false and null else.
bool FindBinding(const cCreatureRig* rig, uint32_t animationId, cAnimBinding** out);
// The cached binding of the pair, built and cached when absent; null when it cannot be built.
// The caller gets a reference.
cAnimBinding* GetBinding(cCreatureRig* rig, cAnimation* animation);
int32_t CountBindingsOfRig(const cCreatureRig* rig);
int32_t ReleaseBindingsOfRig(const cCreatureRig* rig, int32_t maxCount);

// The synchronous load of a gait resource as procedural animation's gait set; null when it
// cannot be read or procedural animation is absent.
std::shared_ptr<const ProceduralAnim::Gait::GaitSet> LoadGaitById(uint32_t id);

// The animation read from a finished load's bytes, or null (no stream, or bytes it cannot read).
cAnimation* ReadAnimationFromMemory(Zo::IO::MemoryStream* stream, uint32_t id);

// The synchronous load of an animation resource by its instance id (the manager's pending
// load when there is one, else the resource itself); null when it cannot be read.
cAnimation* LoadAnimationById(uint32_t id);
