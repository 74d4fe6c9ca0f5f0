#pragma once
// The simulator's path-finding system, as far as the simulator reaches it: a head of three
// optional callbacks (collision added, object moved, collision removed), through which the
// navigation obstacles follow the objects, and the work queue behind them. The path-finding
// kit fills the callbacks; a null callback is skipped.

#include "app/kernel/ObjectPool.h"

#include <cstdint>
#include <deque>

class cGameObject;
namespace OV {
class cAsset;
}

using AStarCollisionAddedFn = void (*)(cGameObject& object);
using AStarObjectMovedFn = void (*)(cGameObject& object, const float oldPosition[3], const float oldOrientation[4]);
using AStarCollisionRemovedFn = int32_t (*)(cGameObject& object);

// Pending path-finding work: a handle pool and a queue of handles.
struct cAStarWorkQueue
{
    cObjectPoolT mPool;
    std::deque<uint32_t> mQueue;
};

struct cAStarCallbackTable
{
    AStarCollisionAddedFn mCollisionAdded;
    AStarObjectMovedFn mObjectMoved;
    AStarCollisionRemovedFn mCollisionRemoved;
    cAStarWorkQueue* mWorkQueue;
};

// Sets the three callbacks and the work queue pointer to null.
void ClearCallbackTable(cAStarCallbackTable& table);

class cTarnAStarSystem;

// What the path-finding glue does when a simulator's system is made, loads or clears a level,
// and is freed, and the movers step of every tick (with the local player's object, null when
// none, and the tick's replay flag); installed once by the navigation library (none: the system
// stays an empty head).
struct cAStarSystemHooks
{
    void (*mCreate)(cTarnAStarSystem& system);
    void (*mDestroy)(cTarnAStarSystem& system);
    void (*mLoadLevel)(cTarnAStarSystem& system, OV::cAsset* level);
    void (*mUnloadLevel)(cTarnAStarSystem& system);
    void (*mUpdateMovers)(cTarnAStarSystem& system, cGameObject* local, bool replay);
};

class cTarnAStarSystem
{
public:
    // A system with an empty head and the tuning value; the installed hooks' create step then
    // fills it.
    static cTarnAStarSystem* Create(float tuning);
    // The hooks' destroy step, then releases the work queue and the system; null does nothing.
    static void Free(cTarnAStarSystem* system);
    // The hooks every system made afterwards runs (null: none). Kept by the caller.
    static void SetHooks(const cAStarSystemHooks* hooks);

    // Keeps the level and runs the hooks' level step (the glue unloads the previous one first).
    void LoadLevel(OV::cAsset* level);
    void ClearLevel();
    // The hooks' movers step; nothing without one.
    void UpdateMovers(cGameObject* local, bool replay);
    OV::cAsset* GetLevel() const { return mLevel; }
    float GetTuning() const { return mTuning; }

    cAStarCallbackTable& Callbacks() { return mCallbacks; }
    // The glue's own state for this simulator (its navigation space), null when none.
    void* GetNavigationState() const { return mNavigationState; }
    void SetNavigationState(void* state) { mNavigationState = state; }

    void NotifyCollisionAdded(cGameObject& object);
    void NotifyObjectMoved(cGameObject& object, const float oldPosition[3], const float oldOrientation[4]);
    // The callback's result, 0 without one.
    int32_t NotifyCollisionRemoved(cGameObject& object);
    // Clears and frees the work queue when there is one.
    void DestroyWorkQueue();

private:
    explicit cTarnAStarSystem(float tuning);

    cAStarCallbackTable mCallbacks;
    float mTuning;
    OV::cAsset* mLevel = nullptr;
    const cAStarSystemHooks* mHooks = nullptr;
    void* mNavigationState = nullptr;
};
