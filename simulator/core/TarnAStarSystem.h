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

class cTarnAStarSystem
{
public:
    // A system with an empty head and the tuning value.
    static cTarnAStarSystem* Create(float tuning);
    // Releases the work queue, then the system; null does nothing.
    static void Free(cTarnAStarSystem* system);

    void LoadLevel(OV::cAsset* level) { mLevel = level; }
    void ClearLevel() { mLevel = nullptr; }
    OV::cAsset* GetLevel() const { return mLevel; }
    float GetTuning() const { return mTuning; }

    cAStarCallbackTable& Callbacks() { return mCallbacks; }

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
};
