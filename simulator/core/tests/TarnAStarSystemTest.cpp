/*
 * Checks that the system forwards object notifications to a table of optional callbacks, and that
 * its work queue is destroyed once. The callbacks are plain functions, so they report through
 * file-level variables that a test resets first.
 */
#include "simulator/core/GameObject.h"
#include "simulator/core/TarnAStarSystem.h"

#include <gtest/gtest.h>

namespace {

int gMoves = 0;
float gOldX = 0.0f;

void Moved(cGameObject&, const float oldPosition[3], const float*)
{
    ++gMoves;
    gOldX = oldPosition[0];
}

// Nonzero, to differ from the 0 that a missing callback gives.
int32_t Removed(cGameObject&)
{
    return 7;
}

} // namespace

TEST(TarnAStarSystem, NullCallbacksAreSkipped)
{
    cTarnAStarSystem* system = cTarnAStarSystem::Create(256.0f);
    cGameObject object{};
    const float position[3] = {1, 2, 3};
    const float orientation[4] = {0, 0, 0, 1};
    system->NotifyCollisionAdded(object);
    system->NotifyObjectMoved(object, position, orientation);
    EXPECT_EQ(system->NotifyCollisionRemoved(object), 0);

    gMoves = 0;
    system->Callbacks().mObjectMoved = &Moved;
    system->Callbacks().mCollisionRemoved = &Removed;
    // `mCollisionAdded` is still null: each callback is optional by itself.
    system->NotifyObjectMoved(object, position, orientation);
    EXPECT_EQ(gMoves, 1);
    EXPECT_EQ(gOldX, 1.0f);
    EXPECT_EQ(system->NotifyCollisionRemoved(object), 7);
    cTarnAStarSystem::Free(system);
    cTarnAStarSystem::Free(nullptr);
}

TEST(TarnAStarSystem, TheWorkQueueIsReleasedOnce)
{
    cTarnAStarSystem* system = cTarnAStarSystem::Create(1.0f);
    // Allocated with new because `DestroyWorkQueue` deletes it. The queue further down can be a
    // local, since clearing a table only drops the pointer.
    auto* queue = new cAStarWorkQueue();
    ASSERT_TRUE(queue->mPool.Init(16, 4, "test/astar"));
    queue->mQueue.push_back(1);
    system->Callbacks().mWorkQueue = queue;
    system->DestroyWorkQueue();
    EXPECT_EQ(system->Callbacks().mWorkQueue, nullptr);
    system->DestroyWorkQueue(); // nothing left
    cTarnAStarSystem::Free(system);

    cAStarWorkQueue other;
    cAStarCallbackTable table{[](cGameObject&) {}, &Moved, &Removed, &other};
    ClearCallbackTable(table);
    EXPECT_EQ(table.mCollisionAdded, nullptr);
    EXPECT_EQ(table.mObjectMoved, nullptr);
    EXPECT_EQ(table.mCollisionRemoved, nullptr);
    EXPECT_EQ(table.mWorkQueue, nullptr);
}
