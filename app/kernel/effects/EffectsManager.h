#pragma once
// What the kernel uses of the effects system's manager (App service slot 24,
// GetEffectsManager): advancing the effects, its flag word, the dependency listing of an
// effect and the two particle motion callback slots. The effects system implements it; the
// kernel only calls it, and skips the work while the slot is empty.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>

struct PreloadItem;
struct EffectParticle;
struct EffectDescription;
struct EffectInstance;
class IEffectsWorld;
class IEffectInstance;

// (particle, elapsed seconds, effect description, effect instance) -> false when the
// particle is dead. Null: no callback.
using ParticleMotionCallback = bool (*)(EffectParticle& particle, float elapsed, const EffectDescription& description,
                                        const EffectInstance& instance);

class EffectsManager
{
public:
    static constexpr int32_t kMotionCallbackSlots = 2;

    virtual void Update(float gameStep, float realStep) = 0;
    // Sets or clears bit index of the flag word; indexes of 32 and more are ignored.
    virtual void SetEffectFlag(int32_t index, bool on) = 0;
    // The dependencies of the effect (instance, group): with a null array only their number,
    // otherwise at most capacity items written; returns the number.
    virtual int32_t ListDependencies(uint32_t instance, uint32_t group, PreloadItem* items, int32_t capacity) = 0;
    // One slot (0 or 1) at a time.
    virtual void SetParticleMotionCallback(int32_t slot, ParticleMotionCallback callback) = 0;
    // What the model worlds ask: whether an effect of the key exists, the effects world of a
    // world key (null: none) and the default effects world (no reference added).
    virtual bool HasEffect(uint32_t keyInstance)
    {
        (void)keyInstance;
        return false;
    }
    virtual IEffectsWorld* FindEffectsWorld(uint32_t keyInstance)
    {
        (void)keyInstance;
        return nullptr;
    }
    virtual IEffectsWorld* GetDefaultEffectsWorld() { return nullptr; }
    // A new instance of the effect id (one reference in out); false when none is made.
    virtual bool CreateEffect(uint32_t effectId, IEffectInstance*& out)
    {
        (void)effectId;
        out = nullptr;
        return false;
    }

    // The object the effects system keeps under an id (such as the ground object), with one
    // reference added for the caller; null when there is none.
    virtual Zo::COM::IRefCount* FindObject(uint32_t id)
    {
        (void)id;
        return nullptr;
    }

protected:
    ~EffectsManager() = default;
};
