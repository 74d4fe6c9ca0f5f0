#pragma once
// The client-only rendering controls placed in a level.
//
// cGraphicsControl holds a copy of a marker's cGraphicsData. The most recently created control
// whose record has `global` set is the level's global one; destroying it leaves none until
// another global one is created. A marker without graphicsData gives a zero-filled control:
// not global, radius 0, so it never blends. At most 16 per simulator.
//
// cGrassControl holds a copy of a marker's cGrassData, or the grass defaults when the marker
// has none. At most 256 per simulator.

#include "data/descriptors/tables/LevelGraphics.h"

#include <cstdint>

class cGameObject;
class cComponentPool;
class cComponentDataStorage;

namespace OV {

struct cGraphicsControl
{
    static constexpr uint32_t kTypeId = 0xe9a24895u;
    static constexpr uint32_t kCapacity = 16;

    uint32_t mHandle;
    cGameObject* mOwner;
    cGraphicsData mData;

    // (object, the marker it comes from or null): true when the object got the component.
    static bool OnObjectCreated(cGameObject& object, const void* marker);
    static void OnObjectDestroyed(cGameObject& object);
    static cComponentPool* GetPool();
    static cGraphicsControl* GetGlobal();
    // Pool hooks: the destroy hook also forgets the global control when it lies in the pool.
    static void CreatePool(cComponentDataStorage& storage);
    static void DestroyPool(cComponentDataStorage& storage);

    // The far clip plane for this frame. The point is the local player creature's position
    // when there is one (3D distance), else the caller's point with the vertical difference
    // left out. Starts from the global control's camera_far_clip, then every other control in
    // pool order (an earlier global one among them) that contains the point and has camera_blend set blends its own value over
    // the running one. Without a global control the caller's value comes back unchanged.
    static float GetFarClip(float callerValue, const cOVVector3& callerPoint, const cOVVector3* localPlayerPosition);
};

struct cGrassControl
{
    static constexpr uint32_t kTypeId = 0xfd3d2ed9u;
    static constexpr uint32_t kCapacity = 256;

    uint32_t mHandle;
    cGameObject* mOwner;
    cGrassData mData;

    static bool OnObjectCreated(cGameObject& object, const void* marker);
    static void OnObjectDestroyed(cGameObject& object);
    static cComponentPool* GetPool();
};

} // namespace OV
