#pragma once
// Ability events: short-lived messages to the ability and modifier instances that one creature's
// ability container lists. Each instance whose ability handles the event's type (handledEvents)
// and has a handler at key 4 gets the event there and ends itself by answering false. Events
// live in the simulator's pool of 64 (server mode only); every send releases its event.
// Simulation thread only.

#include "gameplay/IAbilityEvents.h"

#include <cstdint>

class cGameObject;
struct cAbilityDataContainer;
namespace OV {
struct ability;
}

inline constexpr uint32_t kAbilityEventTypeId = 0x5B44A12Bu;
inline constexpr uint32_t kAbilityEventCapacity = 64;
inline constexpr uint32_t kAbilityEventValueCount = 8;

// Event types the rules send.
enum : uint32_t
{
    kAbilityEventAIRequest = 4,
    kAbilityEventRefresh = 32,
    kAbilityEventAIRequested = 256,
    kAbilityEventModifierAdded = 512,
    kAbilityEventModifierRemoved = 1024,
    kAbilityEventFirstOfAbility = 2048,
    kAbilityEventLastOfAbility = 4096,
    kAbilityEventCrystal = 0x4000,
};

struct cAbilityEvent
{
    uint32_t mHandle; // the pool's
    uint32_t mType;
    uint32_t* mValues; // the record's own array
    uint32_t mValueCount;
    uint32_t mValueWords[kAbilityEventValueCount];
};

// What delivery needs of the running instances: the ability of a live instance (null when it
// is gone), whether its script thread exists, its handler 4 (the answer, true when the call
// fails) and ending it. The instance rules provide them; until then nothing is delivered.
struct cAbilityInstanceAccess
{
    const OV::ability* (*mAbility)(uint32_t instance) = nullptr;
    bool (*mHasThread)(uint32_t instance) = nullptr;
    bool (*mCallHandler)(uint32_t instance, const OV::ability& ability, uint32_t eventHandle) = nullptr;
    void (*mEnd)(uint32_t instance) = nullptr;
};
void SetAbilityInstanceAccess(const cAbilityInstanceAccess& access);

// A new event of the type; null in client mode or with the pool full.
cAbilityEvent* CreateAbilityEvent(uint32_t type);
cAbilityEvent* FindAbilityEvent(uint32_t handle);
// Nothing for a handle that is not live.
void ReleaseAbilityEvent(uint32_t handle);
// Delivers to the object's instances when it has a container (server mode), then releases the
// event whatever happened.
void SendAbilityEvent(cAbilityEvent* event, uint32_t objectHandle);
// Create, deliver, release; nothing when the object does not resolve.
void SendSimpleAbilityEvent(uint32_t type, uint32_t objectHandle);
// The same with values 1 to 3; nothing without the object or its container.
void SendAbilityEventWithValues(uint32_t type, uint32_t objectHandle, uint32_t value1, uint32_t value2,
                                uint32_t value3);
// Type 512 (added) or 1024 (removed) with value 1 the instance.
void SendModifierChangeEvent(uint32_t instance, uint32_t objectHandle, bool added);

// The program's ability-event entry points for the simulation players.
// Modifiers started here take the source's asset reference id as their caller asset.
class cAbilityEventRules final : public Gameplay::IAbilityEvents
{
public:
    void SendAbilityEventToObject(uint32_t kind, uint32_t objectHandle) override;
    void EndAbilityInstances(cGameObject& object, uint32_t abilityId) override;
    bool RaiseAbilityEvent(uint32_t kind, uint32_t objectHandle, uint32_t argument1, float argument2) override;
    uint32_t StartAbilityInstance(uint32_t abilityId, cGameObject& target, cGameObject& caster,
                                  const void* source) override;
    uint32_t StartAbilityInstanceAtLevel(uint32_t abilityId, cGameObject& target, cGameObject& caster,
                                         uint32_t level) override;
    // The values go, as float bits, into the instance's script slots (at most 8).
    void SetAbilityInstanceParameters(uint32_t instanceHandle, const float* values, uint32_t count) override;
    void EndAbilityInstance(uint32_t instanceHandle) override;
    bool HasInstanceFromSource(cGameObject& object, const void* source) override;
};
