#include "Core/VardaSDK/include/VardaSDK/Dispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/ObjectPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Varda;

namespace {

struct Listener;
std::vector<std::string> gCalls;

struct Listener
{
    std::string mName;
    Dispatcher<Listener>* mDispatcher = nullptr;
    Listener* mToAdd = nullptr;
    Listener* mToRemove = nullptr;
    void OnEvent(int value)
    {
        gCalls.push_back(mName + std::to_string(value));
        if (mToAdd)
            mDispatcher->add(std::exchange(mToAdd, nullptr));
        if (mToRemove)
            mDispatcher->remove(std::exchange(mToRemove, nullptr));
    }
};

int gAsserts = 0;

TEST(Dispatcher, AddedDuringADispatchWaitsForTheNextRemovedLeavesASlot)
{
    gCalls.clear();
    Dispatcher<Listener> dispatcher;
    Listener a{"a", &dispatcher}, b{"b", &dispatcher}, c{"c", &dispatcher};
    a.mToAdd = &c;
    a.mToRemove = &b;
    dispatcher.add(&a);
    dispatcher.add(&b);
    dispatcher.dispatch(&Listener::OnEvent, 1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a1"}));
    // c took b's empty slot once the dispatch ended.
    EXPECT_EQ(dispatcher.slotCount(), 2u);
    dispatcher.dispatch(&Listener::OnEvent, 2);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a1", "a2", "c2"}));

    gAsserts = 0;
    const SdkAssertHook previous = SetSdkAssertHook([](const char*, const char*, uint32_t) { ++gAsserts; });
    dispatcher.add(&a);
    SetSdkAssertHook(previous);
    EXPECT_EQ(gAsserts, 1);
    EXPECT_EQ(dispatcher.slotCount(), 2u);
}

TEST(ObjectPool, BlockItemsReturnToTheFreeListOthersAreFreed)
{
    ObjectPool pool;
    ASSERT_TRUE(pool.carve(2, 24));
    void* first = pool.take(24);
    void* second = pool.take(24);
    void* third = pool.take(24);
    EXPECT_TRUE(pool.owns(first));
    EXPECT_TRUE(pool.owns(second));
    EXPECT_FALSE(pool.owns(third));
    pool.giveBack(third);
    pool.giveBack(first);
    EXPECT_EQ(pool.take(24), first);
}

} // namespace
