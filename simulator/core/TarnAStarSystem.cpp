/*
 * Forwards a simulator's path-finding steps to the installed hooks and its object changes to the
 * callback table, testing for null before each call. A system keeps the hooks that were installed
 * when Create ran, so SetHooks must come first and later changes leave existing systems alone.
 * Free runs the destroy hook before the work queue and the system go away.
 */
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
    // The table's pointers have no initial values of their own, and the notify methods test them
    // for null.
    ClearCallbackTable(mCallbacks);
}

namespace {
const cAStarSystemHooks* gHooks = nullptr;
}

void cTarnAStarSystem::SetHooks(const cAStarSystemHooks* hooks)
{
    gHooks = hooks;
}

cTarnAStarSystem* cTarnAStarSystem::Create(float tuning)
{
    auto* system = new cTarnAStarSystem(tuning);
    system->mHooks = gHooks;
    if (system->mHooks && system->mHooks->mCreate)
        system->mHooks->mCreate(*system);
    return system;
}

void cTarnAStarSystem::Free(cTarnAStarSystem* system)
{
    if (!system)
        return;
    if (system->mHooks && system->mHooks->mDestroy)
        system->mHooks->mDestroy(*system);
    system->DestroyWorkQueue();
    delete system;
}

void cTarnAStarSystem::LoadLevel(OV::cAsset* level)
{
    // Set before the hook runs, so GetLevel already returns the new level inside it; in ClearLevel
    // it already returns null.
    mLevel = level;
    if (mHooks && mHooks->mLoadLevel)
        mHooks->mLoadLevel(*this, level);
}

void cTarnAStarSystem::ClearLevel()
{
    mLevel = nullptr;
    if (mHooks && mHooks->mUnloadLevel)
        mHooks->mUnloadLevel(*this);
}

void cTarnAStarSystem::UpdateMovers(cGameObject* local, bool replay)
{
    if (mHooks && mHooks->mUpdateMovers)
        mHooks->mUpdateMovers(*this, local, replay);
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
    // Makes a second call harmless, since the queue is owned here.
    mCallbacks.mWorkQueue = nullptr;
}
