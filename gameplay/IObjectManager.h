#pragma once
// The object manager: creates and destroys the game objects of one simulator in the
// simulator's object pool, finds them by handle and walks them in slot order. The simulator
// hands it its pool with the two pool callbacks and owns it from then on (it deletes it when
// it is destroyed). The gameplay rules implement it; tests use a double.

#include <cstdint>

class cObjectPoolT;
class cGameObject;
class cGameSimulator;

namespace OV {
class cAsset;
struct cTarnMarker;
} // namespace OV

namespace Gameplay {

// The pool callbacks: make a record (exactly the wanted handle when it is not 0) and return
// its handle, or 0; release a live record (a stale or zero handle does nothing).
using GameObjectAllocFn = uint32_t (*)(cObjectPoolT& pool, uint32_t wantedHandle);
using GameObjectFreeFn = void (*)(cObjectPoolT& pool, uint32_t handle);

// What a new object is made from.
struct cObjectCreateRequest
{
    OV::cAsset* mNoun = nullptr;
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    float mOrientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float mScale = 1.0f;
    uint64_t mAssetId = 0;
    uint8_t mTeam = 0; // 0: the noun's spawn team
    bool mHasCollision = true;
    bool mPlayerControlled = false;
    bool mVisible = true;
    uint32_t mMarkerId = 0;
    // The markerset and marker index of a level marker; null and -1 for code spawns.
    const void* mMarkerset = nullptr;
    int32_t mMarkerIndex = -1;
    uint32_t mWantedHandle = 0;
    // Passed to the component hooks (the marker or create record the object comes from).
    const void* mCreateData = nullptr;
};

class IObjectManager
{
public:
    virtual ~IObjectManager() = default;

    virtual void SetSimulator(cGameSimulator* simulator) = 0;
    virtual void RegisterPool(cObjectPoolT* pool, GameObjectAllocFn create, GameObjectFreeFn release) = 0;
    // Creates, sets up, runs the object-created hooks and sets the expiry from the noun's
    // lifetime; null when the pool is full.
    virtual cGameObject* CreateObject(const cObjectCreateRequest& request) = 0;
    // Creates the object of a marker record (a level's marker with its markerset and index, or
    // one that code filled with null and -1): its angles in degrees turn into the orientation
    // about x, then y, then z in the fixed frame. Null when the pool is full.
    virtual cGameObject* CreateObject(const OV::cTarnMarker& marker, const void* markerset, int32_t markerIndex) = 0;
    // Pending destroy, destroy event, object-destroyed hooks, removal from physics,
    // navigation and the world, then the free callback. A stale handle does nothing.
    virtual void DestroyObject(uint32_t handle) = 0;
    virtual void DestroyAllObjects() = 0;
    // Destroys all, clears the pool and releases its block.
    virtual void ReleasePool() = 0;
    // Null for 0 or a stale handle.
    virtual cGameObject* FindObject(uint32_t handle) = 0;
    // Slot-order walk: start with FirstIndex, then NextObject until it gives null.
    virtual int32_t FirstIndex() = 0;
    virtual cGameObject* NextObject(int32_t& index) = 0;
    // The level marker the object came from, or null.
    virtual const void* GetSourceMarker(const cGameObject& object) = 0;
    // The object's footprint radius from its asset data.
    virtual float GetFootprintRadius(const cGameObject& object) = 0;
    // Starts a lobbed flight of an object that has locomotion data toward target: apex height a
    // above the start, flight time b seconds.
    virtual void LobObject(cGameObject& object, const float target[3], float a, float b) = 0;
};

} // namespace Gameplay
