#pragma once
// A game object's physics component: what kind of collision the object has and, once made,
// its physics actor. Records live in a pool of the simulator's component storage (1,024 of
// them) and are reached through the object's physics slot.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class cGameObject;
namespace compat::physx {
class Actor;
}

namespace OV {

// Physics types of an object asset's physicsType.
inline constexpr uint32_t kPhysicsNone = 0;
inline constexpr uint32_t kPhysicsBox = 1;
inline constexpr uint32_t kPhysicsSphere = 2;
inline constexpr uint32_t kPhysicsCapsule = 3;
inline constexpr uint32_t kPhysicsHull = 4;
inline constexpr uint32_t kPhysicsMesh = 5;

inline constexpr uint32_t kPhysXObjectDataCapacity = 1024;

struct cPhysXObjectData
{
    static constexpr uint32_t kCollisionEnabled = 1;
    static constexpr uint32_t kKinematic = 2;

    uint32_t mHandle; // the pool's
    cGameObject* mObject;
    uint32_t mPhysicsType;
    Zo::ResourceKey mMeshKey; // the mesh type's triangle mesh
    float mDensity;
    uint32_t mFlags;
    compat::physx::Actor* mActor; // null until made
};

} // namespace OV
