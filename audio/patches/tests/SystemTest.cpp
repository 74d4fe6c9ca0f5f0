/*
 * Drives the one global system through its public interface, with a recording allocator and a fake
 * voice host whose clock the tests set by hand. Tests create the system through the fixture, move
 * host.time, call Update or UpdateAt, then read what tasks, clocks and statistics recorded.
 * Logical time is the argument of UpdateAt or, for a plain Update, the host's clock. Creation is
 * refused while a system exists, so one must be destroyed before the next is made.
 */
#include "PatchTestSupport.h"
#include "support/FakeVoiceHost.h"

#include "audio/patches/Clock.h"
#include "audio/patches/System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

struct RecordingTask : ISystemTask
{
    std::vector<double> times;
    void Update(double time) override { times.push_back(time); }
};

class SystemTest : public ::testing::Test
{
protected:
    // gtest runs this before the fixture's members are destroyed, so the system goes while its
    // allocator and host still exist. The result is ignored because a test may have destroyed the
    // system already, which makes this call return false.
    void TearDown() override
    {
        DestroySingleton();
        EXPECT_EQ(allocator.LiveBlocks(), 0u);
    }
    System* Create(SystemConfiguration c)
    {
        return CreateSingleton(c) ? GetSingleton() : nullptr;
    }

    PdTest::cRecordingAllocator allocator;
    PdTest::cFakeVoiceHost host;
};

TEST_F(SystemTest, OneSystemAtATime)
{
    EXPECT_FALSE(DestroySingleton());
    EXPECT_FALSE(CreateSingleton(GameConfiguration(nullptr, &host)));
    EXPECT_FALSE(CreateSingleton(GameConfiguration(&allocator, nullptr)));
    EXPECT_EQ(GetSingleton(), nullptr);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);

    System* first = Create(GameConfiguration(&allocator, &host));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetVoiceHost(), &host);
    // A second allocator shows that the refused call takes nothing: its live count stays 0 and the
    // first system remains in place.
    PdTest::cRecordingAllocator other;
    EXPECT_FALSE(CreateSingleton(GameConfiguration(&other, &host)));
    EXPECT_EQ(GetSingleton(), first);
    EXPECT_EQ(other.LiveBlocks(), 0u);
    EXPECT_GT(allocator.Blocks("ZoPd/System"), 0u);
    EXPECT_TRUE(DestroySingleton());
    EXPECT_EQ(GetSingleton(), nullptr);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TEST_F(SystemTest, UseOverflowWithoutAnOverflowAllocatorOverflowsToTheMainOne)
{
    int32_t (*keep)(CallbackEntry*) = [](CallbackEntry*) { return kCallbackKeep; };
    for (uint8_t useOverflow : {1, 0})
    {
        SCOPED_TRACE(int(useOverflow));
        SystemConfiguration c = GameConfiguration(&allocator, &host);
        // With one place in the pool, the first callback fills it and the second needs an overflow
        // block. With useOverflow 1 it gets one and the block count rises by 1; with 0 AddCallback
        // returns null and the count stays.
        c.callbackCapacity = 1;
        c.useOverflow = useOverflow;
        ASSERT_NE(Create(c), nullptr);
        int owner = 0;
        EXPECT_NE(AddCallback(&owner, keep), nullptr);
        const size_t blocks = allocator.Blocks("ZoPd/CallbackPool");
        EXPECT_EQ(AddCallback(&owner, keep) != nullptr, useOverflow == 1);
        EXPECT_EQ(allocator.Blocks("ZoPd/CallbackPool"), blocks + useOverflow);
        RemoveCallbacksOf(&owner);
        EXPECT_TRUE(DestroySingleton());
    }
}

TEST_F(SystemTest, TasksRunInOrderAndRemovalTakesEveryReference)
{
    System* system = Create(GameConfiguration(&allocator, &host));
    ASSERT_NE(system, nullptr);
    RecordingTask a, b;
    system->AddTask(&a);
    system->AddTask(&b);
    // The second reference makes a run twice in one update, and the single RemoveTask below drops
    // both.
    system->AddTask(&a);
    host.time = 2.5;
    system->Update();
    EXPECT_EQ(a.times, (std::vector<double>{2.5, 2.5}));
    EXPECT_EQ(b.times, (std::vector<double>{2.5}));
    system->RemoveTask(&a);
    system->RemoveTask(nullptr);
    system->UpdateAt(3.0);
    EXPECT_EQ(a.times.size(), 2u);
    EXPECT_EQ(b.times, (std::vector<double>{2.5, 3.0}));
}

TEST_F(SystemTest, UpdateAtResynchronisesOnlyBeyondTheTolerance)
{
    System* system = Create(GameConfiguration(&allocator, &host));
    ASSERT_NE(system, nullptr);
    host.time = 100.0;
    system->UpdateAt(9.0); // far from (0, 0): the pair becomes (9, 100)
    EXPECT_EQ(system->GetSyncLogicalTime(), 9.0);
    EXPECT_EQ(system->GetSyncHostTime(), 100.0);
    host.time = 101.2; // drift 0.2, squared 0.04 is within the default 0.05
    system->UpdateAt(10.0);
    EXPECT_EQ(system->GetSyncLogicalTime(), 9.0);
    EXPECT_EQ(system->GetSyncHostTime(), 100.0);
    system->SetLatency(0.05f);
    // (10 + 0.25) - 9 + 0.05 + 100, the latency a float
    EXPECT_NEAR(system->HostTimeOf(250.0), 101.3, 1e-6);
    // The argument is milliseconds from the current logical time: 10 - 200 - 9 + 0.05 + 100 is
    // -98.95, which is raised to 0.
    EXPECT_EQ(system->HostTimeOf(-200000.0), 0.0); // never before 0

    system->SetResyncTolerance(0.1f); // squared 0.01: a drift of 0.2 now resynchronises
    system->UpdateAt(11.0);
    EXPECT_EQ(system->GetSyncLogicalTime(), 11.0);
    EXPECT_EQ(system->GetSyncHostTime(), 101.2);
}

std::vector<double> gFiredAt;
// Logs the logical time seen inside the callback, which is the clock's due time and not that of
// the update.
void RecordFiring(void*) { gFiredAt.push_back(LogicalTime()); }

TEST_F(SystemTest, WithoutASchedulerStepClocksLookAtMostHalfASecondAhead)
{
    System* system = Create(GameConfiguration(&allocator, &host));
    ASSERT_NE(system, nullptr);
    gFiredAt.clear();
    host.time = 1.0;
    system->Update();
    t_clock* soon = NewClock(nullptr, RecordFiring);
    t_clock* later = NewClock(nullptr, RecordFiring);
    host.time = 1.7; // 0.7 s since the previous advance
    SetClock(soon, 2.1);  // 0.4 s after the next update's time
    SetClock(later, 2.3); // 0.6 s after it
    // The look-ahead is the time since the previous advance, capped at 0.5 s: 0.7 becomes 0.5, so
    // this update reaches 2.2, fires the clock at 2.1 and leaves the one at 2.3 pending.
    system->Update();
    EXPECT_EQ(gFiredAt, std::vector<double>{2.1}); // fired at its own due time
    host.time = 2.1; // a window of 0.4 s now reaches 2.3
    system->Update();
    EXPECT_EQ(gFiredAt, (std::vector<double>{2.1, 2.3}));
    FreeClock(soon);
    FreeClock(later);
}

TEST_F(SystemTest, InstancesAndEventsThroughTheInterface)
{
    System* system = Create(GameConfiguration(&allocator, &host));
    ASSERT_NE(system, nullptr);
    auto bundle = PdTest::Form2Bundle({{"voice", "#N canvas 0 0 100 100 10;\n#X obj 0 0 f;\n"}});
    uint32_t hash = 0;
    ASSERT_TRUE(system->LoadBundle(bundle.data(), bundle.size(), &hash));
    EXPECT_EQ(hash, system->HashName("voice"));
    EXPECT_TRUE(system->IsBundleLoaded(hash));
    EXPECT_FALSE(system->IsBundleLoaded(system->HashName("never interned")));

    int32_t id = -2;
    ASSERT_TRUE(system->CreateInstance(hash, &id));
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(system->IsInstanceBusy(id));
    EXPECT_FALSE(system->IsInstanceBusy(7));
    EXPECT_TRUE(system->PauseInstance(id, 1));
    EXPECT_FALSE(system->PauseInstance(7, 1));
    EXPECT_FALSE(system->PostInstanceFloat(id, 3, 1.0f)); // nobody waits for event 3
    EXPECT_FALSE(system->PostInstanceBang(7, 3));
    EXPECT_FALSE(system->CreateInstance(system->HashName("unknown patch"), &id));
    EXPECT_EQ(id, -1);

    SystemStatistics now{};
    system->GetStatistics(&now);
    EXPECT_EQ(now.instances, 1u);
    EXPECT_EQ(now.callbacks, 2u); // the canvas's loadbang and the pause
    // The update consumes both callbacks, so the current count drops to 0 while the peak keeps 2.
    system->Update();
    system->GetStatistics(&now);
    EXPECT_EQ(now.callbacks, 0u);
    SystemStatistics peak{};
    system->GetPeakStatistics(&peak);
    EXPECT_EQ(peak.callbacks, 2u);

    // The buffer's address identifies the bundle. Unloading also removes the instance made from
    // it, and a second unload of the same address returns false.
    EXPECT_TRUE(system->UnloadBundle(bundle.data()));
    EXPECT_TRUE(system->IsBufferReleased(bundle.data()));
    system->GetStatistics(&now);
    EXPECT_EQ(now.instances, 0u);
    EXPECT_FALSE(system->UnloadBundle(bundle.data()));
}

} // namespace
} // namespace ZoPd
