#pragma once
// The physics world of a simulator, as the simulator drives it and the rest of the simulation
// asks it (owned by the physics subsystem; simulator tests use a recording double). The
// object switches and the queries have default bodies that do nothing and find nothing, which
// the physics world overrides.

#include <cstdint>

class cGameObject;
namespace OV {
class cAsset;
}
namespace Zo {
struct ResourceKey;
}

// A sweep hit as callers get it: the object's handle (0: no object), the point and normal.
struct cSweepHit
{
    uint32_t mHandle;
    float mPoint[3];
    float mNormal[3];
};

// A filter of object queries: true keeps the object.
using PhysicsObjectFilter = bool (*)(cGameObject* object, uintptr_t value);

// The entries a trigger shape reports its contacts to, by the user value it was made with.
using TriggerContactFn = void (*)(uint32_t userValue, cGameObject* object);
struct cTriggerContactEntries
{
    TriggerContactFn mEnter;
    TriggerContactFn mExit;
    TriggerContactFn mStay;
};

// A trigger shape: a sphere (extents[0] the radius), a box (the half extents) or a capsule
// (extents[0] the radius, extents[1] the height), which always stands along +z whatever the
// orientation. Contact flags: 1 enter, 2 exit, 4 stay.
struct cTriggerShapeDesc
{
    enum : int32_t
    {
        kSphere = 0,
        kBox = 1,
        kCapsule = 2,
    };
    float mCentre[3];
    float mOrientation[4]; // x, y, z, w
    int32_t mShape;
    float mExtents[3];
    uint32_t mContactFlags;
    uint32_t mUserValue;
    bool mKinematic;
    uint32_t mIgnoredObject; // the handle of an object never reported (the volume's owner), or 0
    const cTriggerContactEntries* mEntries;
};

class IPhysicsWorld
{
public:
    virtual ~IPhysicsWorld() = default;

    virtual void Shutdown() = 0;
    virtual void Update() = 0;
    virtual void SetGravity(float gravity) = 0;
    // The gravity along up (negative: down).
    virtual float GetGravity() const { return -9.8f; }
    virtual void SetMode(int32_t mode) = 0;
    // Unloads first, then builds the level's physics.
    virtual void LoadLevel(OV::cAsset* level, int32_t flags) = 0;
    virtual void UnloadLevel() = 0;
    virtual void AddObject(cGameObject& object, int32_t physicsType, const Zo::ResourceKey& physicsKey,
                           float density) = 0;
    virtual void RemoveObject(cGameObject& object) = 0;
    virtual void ActivateObject(cGameObject& object) = 0;
    virtual void Init(bool client) = 0;
    // Trigger shapes. Right after making a sphere or box the world runs the enter entry once for
    // every combatant (object with combat data) already inside it; capsules get no such pass.
    // Handles are never 0.
    virtual uint32_t CreateTriggerShape(const cTriggerShapeDesc& desc) = 0;
    virtual void RemoveTriggerShape(uint32_t shape) = 0;
    virtual void MoveTriggerShape(uint32_t shape, const float centre[3], const float orientation[4]) = 0;
    // Runs the enter entry for every combatant inside the shape described (sphere and box only).
    virtual void RunTriggerOverlap(const cTriggerShapeDesc& desc) = 0;
    // The world's second interface: the simulator's physics interface (opaque here).
    virtual void* GetPhysicsInterface() = 0;

    // Object switches (nothing for an object without physics).
    virtual bool IsObjectDynamic(const cGameObject&) const { return false; }
    virtual bool IsCollisionEnabled(const cGameObject&) const { return false; }
    virtual bool IsKinematic(const cGameObject&) const { return false; }
    virtual void SetCollisionEnabled(cGameObject&, bool) {}
    virtual void DisableActorCollision(cGameObject&) {}
    virtual void EnableActorCollision(cGameObject&) {}
    virtual void SetKinematic(cGameObject&, bool) {}
    virtual void SetDensity(cGameObject&, float) {}
    virtual void ApplyObjectImpulse(cGameObject&, const float[3]) {}
    virtual void SyncActorsToObject(cGameObject&) {}
    virtual bool MoveObjectActors(cGameObject&, const float[3], const float[4]) { return false; }

    // Queries. Group masks: bit n lets collision group n through (2 level and objects, 4
    // trigger volumes, 8 combatants). Rotations are quaternions (x, y, z, w).
    virtual bool RaycastClosest(const float[3], const float[3], float[3]) const { return false; }
    virtual bool RaycastStatic(const float[3], const float[3], float, float[3], float[3], float*) const
    {
        return false;
    }
    virtual bool RaycastObject(const cGameObject&, const float[3], const float[3], float&) const { return false; }
    virtual uint32_t RaycastAllObjects(const float[3], const float[3], uint32_t*, uint32_t) const { return 0; }
    virtual bool RaycastNearestObject(const float[3], const float[3], PhysicsObjectFilter, float[3], uintptr_t) const
    {
        return false;
    }
    virtual bool CheckBoxOverlap(const float[3], const float[3], const float[4]) const { return false; }
    virtual bool BoxOverlapsOtherObject(const float[3], const float[3], const float[4], uint32_t) const
    {
        return false;
    }
    virtual bool BoxOverlapsFiltered(const float[3], const float[3], const float[4], PhysicsObjectFilter,
                                     uintptr_t) const
    {
        return false;
    }
    virtual uint32_t OverlapBox(const float[3], const float[3], const float[4], uint32_t, uint32_t*, uint32_t,
                                uint32_t* total) const
    {
        if (total != nullptr)
            *total = 0;
        return 0;
    }
    virtual uint32_t OverlapSphere(const float[3], float, uint32_t, uint32_t*, uint32_t, uint32_t* total) const
    {
        if (total != nullptr)
            *total = 0;
        return 0;
    }
    virtual uint32_t OverlapTriggerShapes(const float[3], const float[3], const float[4], uint32_t*, uint32_t,
                                          uint32_t* total) const
    {
        if (total != nullptr)
            *total = 0;
        return 0;
    }
    virtual uint32_t SweepBox(const float[3], const float[3], const float[4], const float[3], uint32_t, cSweepHit*,
                              uint32_t) const
    {
        return 0;
    }
    virtual uint32_t SweepSphere(const float[3], float, const float[3], uint32_t, cSweepHit*, uint32_t) const
    {
        return 0;
    }
};
