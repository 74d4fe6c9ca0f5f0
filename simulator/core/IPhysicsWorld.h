#pragma once
// The physics world of a simulator, as the simulator drives it (the AI, navigation and physics
// subsystem implements it; tests use a recording double). Slot order as the world's own.

#include <cstdint>

class cGameObject;
namespace OV {
class cAsset;
}
namespace Zo {
struct ResourceKey;
}

class IPhysicsWorld
{
public:
    virtual ~IPhysicsWorld() = default;

    virtual void Shutdown() = 0;
    virtual void Update() = 0;
    virtual void SetGravity(float gravity) = 0;
    virtual void SetMode(int32_t mode) = 0;
    // Unloads first, then builds the level's physics.
    virtual void LoadLevel(OV::cAsset* level, int32_t flags) = 0;
    virtual void UnloadLevel() = 0;
    virtual void AddObject(cGameObject& object, int32_t physicsType, const Zo::ResourceKey& physicsKey,
                           float density) = 0;
    virtual void RemoveObject(cGameObject& object) = 0;
    virtual void ActivateObject(cGameObject& object) = 0;
    virtual void Init(bool client) = 0;
    // The world's second interface: the simulator's physics interface (opaque here).
    virtual void* GetPhysicsInterface() = 0;
};
