#pragma once
// The game world of a simulator: its spatial index of objects and the markers of the loaded
// level. The gameplay rules implement it; tests use a double.

#include <cstdint>

class cGameObject;
class cGameSimulator;
namespace OV {
class cAsset;
}

namespace Gameplay {

class IGameWorld
{
public:
    virtual ~IGameWorld() = default;

    // The simulator the world belongs to (before Init).
    virtual void SetSimulator(cGameSimulator* simulator) { (void)simulator; }
    virtual void Init(bool client) = 0;
    // Takes the level and its seed, and creates the level's objects from its markers.
    virtual void LoadLevel(OV::cAsset* level, uint32_t seedLow, uint32_t seedHigh) = 0;
    virtual void Clear() = 0;
    virtual void Destroy() = 0;
    // The world's object list (opaque to the simulator).
    virtual void* GetObjectList() = 0;
    // Fills out with the handles of at most maxCount objects within radius of centre; returns
    // the count.
    virtual uint32_t GetObjectsInRadius(const float centre[3], float radius, uint32_t* out, uint32_t maxCount,
                                        uint32_t flags, uint32_t kindMask) = 0;
    // The level's marker record of that id, or null.
    virtual const void* FindMarker(uint32_t markerId) = 0;
    // True when the object's activation stamp plus frames equals the activation counter (0
    // frames: this frame's activation pass saw it); a world without activation sees nothing.
    virtual bool WasActivated(const cGameObject& object, uint32_t frames) const
    {
        (void)object, (void)frames;
        return false;
    }
    // Indexes a new object (after its created hook) and drops it (after its destroyed hook).
    virtual void AddObject(cGameObject& object) { (void)object; }
    virtual void RemoveObject(cGameObject& object) { (void)object; }
};

} // namespace Gameplay
