#include "simulator/core/TarnAStarSystem.h"

void ClearCallbackTable(cAStarCallbackTable& table)
{
    table.mCollisionAdded = nullptr;
    table.mObjectMoved = nullptr;
    table.mCollisionRemoved = nullptr;
    table.mWorkQueue = nullptr;
}

cTarnAStarSystem::cTarnAStarSystem(float tuning) : mTuning(tuning)
{
    ClearCallbackTable(mCallbacks);
}

cTarnAStarSystem* cTarnAStarSystem::Create(float tuning)
{
    return new cTarnAStarSystem(tuning);
}

void cTarnAStarSystem::Free(cTarnAStarSystem* system)
{
    if (!system)
        return;
    system->DestroyWorkQueue();
    delete system;
}

void cTarnAStarSystem::NotifyCollisionAdded(cGameObject& object)
{
    if (mCallbacks.mCollisionAdded)
        mCallbacks.mCollisionAdded(object);
}

void cTarnAStarSystem::NotifyObjectMoved(cGameObject& object, const float oldPosition[3], const float oldOrientation[4])
{
    if (mCallbacks.mObjectMoved)
        mCallbacks.mObjectMoved(object, oldPosition, oldOrientation);
}

int32_t cTarnAStarSystem::NotifyCollisionRemoved(cGameObject& object)
{
    return mCallbacks.mCollisionRemoved ? mCallbacks.mCollisionRemoved(object) : 0;
}

void cTarnAStarSystem::DestroyWorkQueue()
{
    cAStarWorkQueue* queue = mCallbacks.mWorkQueue;
    if (!queue)
        return;
    queue->mPool.Clear();
    queue->mPool.Release();
    queue->mQueue.clear();
    delete queue;
    mCallbacks.mWorkQueue = nullptr;
}
