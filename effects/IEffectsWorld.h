#pragma once
// The effects system as a model world reaches it: an effects world creates effect instances
// by effect key, and an effect instance is started, stopped, placed, hidden and given an owner.
// The effects library's own instance answers this interface itself; its start and stop carry
// names of their own here because as a component it also starts and stops, with the opposite
// meaning of the mode.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>

class Transform;

class IEffectInstance : public Zo::COM::IRefCount
{
public:
    // mode 0: at once; 1: let it finish (stop only). Start answers whether the effect runs.
    virtual bool StartEffect(int32_t mode) = 0;
    virtual bool StopEffect(int32_t mode) = 0;
    virtual void SetTransform(const Transform& transform) = 0;
    virtual void SetHidden(bool hidden) = 0;
    // The owner of kind 6 is a model world.
    virtual void SetOwner(int32_t kind, void* owner) = 0;
    // The colour the effect is drawn with (r, g, b, a).
    virtual void SetColour(const float rgba[4]) { (void)rgba; }
    // The transform the effect is placed with (out is left alone by an effect without one).
    virtual void GetTransform(Transform& out) { (void)out; }
    // Parameters by kind: a pointer to values the effect reads (such as a point it follows)
    // and one float; flag 1 replaces what the kind held. False when the effect does nothing
    // with the kind.
    virtual bool SetPointerParameter(int32_t kind, const void* pointer, int32_t flag)
    {
        (void)kind, (void)pointer, (void)flag;
        return false;
    }
    virtual bool SetFloatParameter(int32_t kind, const float* value, int32_t flag)
    {
        (void)kind, (void)value, (void)flag;
        return false;
    }
    // The three two-argument calls a model world forwards for its users (which: 0 to 2),
    // whatever the arguments mean to the effect; false when the effect does nothing with it.
    virtual bool ForwardedCall(int32_t which, intptr_t a, intptr_t b)
    {
        (void)which;
        (void)a;
        (void)b;
        return false;
    }
};

class IEffectsWorld : public Zo::COM::IRefCount
{
public:
    // A new effect of the key (one reference in out); false when there is none.
    virtual bool CreateEffect(uint32_t keyInstance, IEffectInstance*& out) = 0;
    // An instance of this world was moved (its transform set again): the world updates it.
    virtual void UpdateEffect(IEffectInstance* instance) { (void)instance; }
    // Takes a running instance out of the world (the caller keeps its own reference).
    virtual void RemoveEffect(IEffectInstance* instance) { (void)instance; }
};

namespace Plexa
{
struct FrameStatistics;
}

// A played effect as the skin paint system runs it: started, asked whether it still runs,
// stopped.
class IPlayedEffect : public Zo::COM::IRefCount
{
public:
    virtual bool Start(int32_t mode) = 0;
    // False once the effect has finished.
    virtual bool IsRunning() = 0;
    virtual bool Stop(int32_t mode) = 0;
};

// An effects world that its owner advances itself.
class IOwnedEffectsWorld : public Zo::COM::IRefCount
{
public:
    virtual void SetRunState(int32_t state) = 0;
    // One step of every effect of the world; the caller zeroes the statistics.
    virtual void AdvanceWorld(float a, float b, Plexa::FrameStatistics& statistics) = 0;
    // The effect of the id (one reference in out); false when there is none.
    virtual bool CreateEffect(uint32_t effectId, int32_t flags, IPlayedEffect*& out) = 0;
};

// The effects manager's worlds by id.
class IEffectsWorldFactory
{
public:
    // A new, initialised world stored under the id (the caller takes its own reference), or
    // null.
    virtual IOwnedEffectsWorld* CreateWorld(uint32_t worldId, int32_t flags) = 0;
    virtual void RemoveWorld(uint32_t worldId) = 0;

protected:
    ~IEffectsWorldFactory() = default;
};
