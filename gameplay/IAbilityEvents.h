#pragma once
// The ability rules' entry points that the simulation players call: ability events raised for
// a creature and ending the running instances of an ability. Server-mode work; a client has
// none to do. The gameplay rules implement it; tests use a recording double.

#include <cstdint>

class cGameObject;

namespace Gameplay {

class IAbilityEvents
{
public:
    virtual ~IAbilityEvents() = default;
    // Creates an ability event of that kind for the object and hands it to its abilities.
    virtual void SendAbilityEventToObject(uint32_t kind, uint32_t objectHandle) = 0;
    // Ends every running instance of the ability that the object's ability container lists.
    virtual void EndAbilityInstances(cGameObject& object, uint32_t abilityId) = 0;
    // Starts an instance of the ability or modifier on target with source as its source asset
    // reference; its handle, 0 when the rules refuse it.
    virtual uint32_t StartAbilityInstance(uint32_t abilityId, cGameObject& target, cGameObject& caster,
                                          const void* source)
    {
        (void)abilityId, (void)target, (void)caster, (void)source;
        return 0;
    }
    // Starts an instance of the ability or modifier at a level on target, cast by caster; its
    // handle, 0 when the rules refuse it.
    virtual uint32_t StartAbilityInstanceAtLevel(uint32_t abilityId, cGameObject& target, cGameObject& caster,
                                                 uint32_t level)
    {
        (void)abilityId, (void)target, (void)caster, (void)level;
        return 0;
    }
    // Sets the first count parameter floats of a running ability instance (as far as it has
    // them), which its scripts read.
    virtual void SetAbilityInstanceParameters(uint32_t instanceHandle, const float* values, uint32_t count)
    {
        (void)instanceHandle, (void)values, (void)count;
    }
    // Ends one running ability instance by its handle (marked for removal while it is busy).
    virtual void EndAbilityInstance(uint32_t instanceHandle) { (void)instanceHandle; }
    // Raises an ability event of that kind on the object with its first two arguments; false
    // when no event could be made (a client has none).
    virtual bool RaiseAbilityEvent(uint32_t kind, uint32_t objectHandle, uint32_t argument1, float argument2)
    {
        (void)kind, (void)objectHandle, (void)argument1, (void)argument2;
        return false;
    }
    // True when one of the running instances the object's ability container lists has source as
    // its source asset reference.
    virtual bool HasInstanceFromSource(cGameObject& object, const void* source)
    {
        (void)object, (void)source;
        return false;
    }
};

} // namespace Gameplay
