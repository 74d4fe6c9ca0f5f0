#include "ui/flash/collection/GameObjectHandle.h"

#include "simulator/core/tests/SimFixture.h"

namespace {

using GameObjectHandleTest = SimFixture;

TEST_F(GameObjectHandleTest, ADestroyedObjectsHandleStaysDeadAfterItsSlotIsReused)
{
    cGameObject* first = mOwner->Create(1.0f, 2.0f, 3.0f);
    ASSERT_NE(first, nullptr);
    const uint32_t oldHandle = first->mHandle;
    EXPECT_EQ(ResolveGameObjectHandle(oldHandle), first);

    mOwner->DestroyObject(oldHandle);
    cGameObject* second = mOwner->Create(4.0f, 5.0f, 6.0f);
    ASSERT_NE(second, nullptr);
    // The new object sits in the freed slot under another serial.
    ASSERT_EQ(second->mHandle & 0xFFFFu, oldHandle & 0xFFFFu);
    ASSERT_NE(second->mHandle, oldHandle);

    EXPECT_EQ(ResolveGameObjectHandle(oldHandle), nullptr);
    EXPECT_EQ(ResolveGameObjectHandle(second->mHandle), second);
}

TEST_F(GameObjectHandleTest, HandleZeroIsNoObject)
{
    // Slot 0's element is unused, so a lookup that compared its first word with the handle
    // would answer it.
    EXPECT_EQ(ResolveGameObjectHandle(0), nullptr);
    ASSERT_NE(mOwner->Create(), nullptr);
    EXPECT_EQ(ResolveGameObjectHandle(0), nullptr);
    cGameSimulator::SetCurrent(nullptr);
    EXPECT_EQ(ResolveGameObjectHandle(0), nullptr);
}

TEST_F(GameObjectHandleTest, NoCurrentSimulatorResolvesNothing)
{
    cGameObject* object = mOwner->Create();
    ASSERT_NE(object, nullptr);
    cGameSimulator::SetCurrent(nullptr);
    EXPECT_EQ(ResolveGameObjectHandle(object->mHandle), nullptr);
}

} // namespace
