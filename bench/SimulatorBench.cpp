// The simulator's object passes: one client tick over 8,192 live objects (activation and
// expiry, nothing changing) beside a plain loop over the same records (without and with the
// noun the tick reads for each object), and creating then destroying 8,192 objects in the
// object pool beside a std::vector free list. A server tick over 1,024 objects in which 8
// players each send one action command through a loopback session (read, queued and
// drained) beside the client tick of the same world.

#include "Core/AxlKernel/time/ClockSource.h"
#include "gameplay/SimClock.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/tests/support/TestObjectManager.h"
#include "src/tests/support/LoopbackSession.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kObjects = 8192;

struct LiveSimulator
{
    explicit LiveSimulator(bool client = true)
    {
        Gameplay::ResetWallTime();
        Gameplay::AdvanceWallTime();
        owner = new SimTest::cTestObjectManager();
        sim = cGameSimulator::Create(owner, 0, client, cSimulatorNeighbours{});
        cGameSimulator::SetCurrent(sim);
        sim->BeginPlay(nullptr, 0, 0);
    }
    ~LiveSimulator()
    {
        cGameSimulator::Destroy(sim);
        cGameSimulator::SetCurrent(nullptr);
    }
    void Tick()
    {
        clock.AdvanceMilliseconds(16);
        Gameplay::AdvanceWallTime();
        sim->Tick(false, 0);
    }

    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope{clock};
    SimTest::cTestObjectManager* owner = nullptr;
    cGameSimulator* sim = nullptr;
};

void BM_ClientTick8192Objects(benchmark::State& state)
{
    LiveSimulator live;
    for (uint32_t i = 0; i < kObjects; ++i)
        live.owner->Create(float(i), 0.0f, 0.0f);
    live.Tick(); // every object becomes active once
    for (auto _ : state)
        live.Tick();
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_ClientTick8192Objects);

// The same two decisions per record over a plain array; with kReadNoun it also reads what the
// tick must read for each object: its noun (no record here has one; a noun would stand for a
// door here).
template <bool kReadNoun>
void PlainLoop8192Records(benchmark::State& state)
{
    std::vector<cGameObject> objects(kObjects);
    std::memset(static_cast<void*>(objects.data()), 0, objects.size() * sizeof(cGameObject));
    for (cGameObject& object : objects) {
        object.mbHasCollision = true;
        object.mActivationState = 1;
    }
    uint64_t now = 0;
    for (auto _ : state) {
        now += 16;
        uint32_t changed = 0;
        for (cGameObject& object : objects) {
            const bool door = kReadNoun && object.mNoun != nullptr;
            const uint32_t wanted = (door ? object.mInteractableState > 1 : object.mbHasCollision) ? 1 : 0;
            if (wanted != object.mActivationState) {
                object.mActivationState = wanted;
                ++changed;
            }
        }
        for (cGameObject& object : objects)
            if ((object.mExpiryTimeMs != 0 && object.mExpiryTimeMs <= now) || object.mPendingDestroy)
                ++changed;
        benchmark::DoNotOptimize(changed);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
void BM_PlainLoop8192Records(benchmark::State& state) { PlainLoop8192Records<false>(state); }
BENCHMARK(BM_PlainLoop8192Records);
void BM_PlainLoopWithNoun8192Records(benchmark::State& state) { PlainLoop8192Records<true>(state); }
BENCHMARK(BM_PlainLoopWithNoun8192Records);

void BM_CreateDestroy8192Objects(benchmark::State& state)
{
    LiveSimulator live;
    cObjectPoolT& pool = live.sim->GetObjectPool();
    std::vector<uint32_t> handles(kObjects);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kObjects; ++i)
            handles[i] = cGameSimulator::AllocGameObject(pool, 0);
        for (uint32_t handle : handles)
            cGameSimulator::FreeGameObject(pool, handle);
        benchmark::DoNotOptimize(handles.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_CreateDestroy8192Objects);

// A free list of slot indices over a vector of zero-filled records.
void BM_VectorFreeList8192Records(benchmark::State& state)
{
    std::vector<cGameObject> records(kObjects);
    std::vector<uint32_t> freeSlots;
    freeSlots.reserve(kObjects);
    for (uint32_t i = kObjects; i-- > 0;)
        freeSlots.push_back(i);
    std::vector<uint32_t> taken(kObjects);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kObjects; ++i) {
            const uint32_t slot = freeSlots.back();
            freeSlots.pop_back();
            std::memset(static_cast<void*>(&records[slot]), 0, sizeof(cGameObject));
            records[slot].mHandle = slot + 1;
            taken[i] = slot;
        }
        for (uint32_t slot : taken)
            freeSlots.push_back(slot);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_VectorFreeList8192Records);

constexpr uint32_t kWorldObjects = 1024;
constexpr uint8_t kPlayers = 8;

void BM_ServerTick8PlayerCommands1024Objects(benchmark::State& state)
{
    cLoopbackSession session; // outlives the simulator, which detaches at its end
    LiveSimulator live(false);
    live.sim->AttachSession(&session);
    for (uint8_t p = 0; p < kPlayers; ++p) {
        session.Connect(100u + p, p);
        live.sim->AddPlayer(p, 0);
    }
    for (uint32_t i = 0; i < kWorldObjects; ++i)
        live.owner->Create(float(i), 0.0f, 0.0f);
    // A move command (kind 1): the header, then its 12 bytes.
    std::vector<uint8_t> command(kActionCommandHeaderSize + GetActionCommandPayloadSize(1), 0x11);
    command[0] = 1;
    live.Tick();
    for (auto _ : state) {
        for (uint8_t p = 0; p < kPlayers; ++p)
            session.Deliver(kGmsActionCommandMsgs, command, 100u + p);
        live.Tick();
        benchmark::DoNotOptimize(live.sim->TakeActionCommands());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWorldObjects);
}
BENCHMARK(BM_ServerTick8PlayerCommands1024Objects);

void BM_ClientTick1024Objects(benchmark::State& state)
{
    LiveSimulator live;
    for (uint32_t i = 0; i < kWorldObjects; ++i)
        live.owner->Create(float(i), 0.0f, 0.0f);
    live.Tick();
    for (auto _ : state)
        live.Tick();
    state.SetItemsProcessed(int64_t(state.iterations()) * kWorldObjects);
}
BENCHMARK(BM_ClientTick1024Objects);

} // namespace

BENCHMARK_MAIN();
