// The game client's frame step: one UpdateFrame with every client system it drives, on a
// client simulator of 8,192 live objects, beside the simulator's Tick alone on the same
// simulator, in one run.

#include "client/game/GameClient.h"

#include "app/kernel/AppLog.h"
#include "app/shell/states/ClientParts.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/SimClock.h"
#include "simulator/core/GameSimulator.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <benchmark/benchmark.h>

namespace {

// Both benchmarks build a LiveClient, whose constructor does the whole set-up and one full frame,
// and then step the clock before each measured call. The clock is a manual one, so every frame
// advances by the same 16 ms however long it really took. The step is inside both timed loops, so
// it weighs equally on the two results.
constexpr uint32_t kObjects = 8192;

// Installs shared state (log capture, message server, current client) and takes it back in the
// destructor, so just one should exist at a time.
struct LiveClient
{
    LiveClient()
    {
        AppLogCapture(true);
        server.Init();
        previous = Zo::Messaging::SetMessageServer(&server);
        Gameplay::ResetWallTime();
        Gameplay::AdvanceWallTime();
        InstallClientParts();
        client = cGameClient::Create();
        cGameClient::SetCurrent(client);
        Gameplay::IObjectManager* objects = client->GetSimulator()->GetOwner();
        for (uint32_t i = 0; i < kObjects; ++i)
        {
            Gameplay::cObjectCreateRequest request;
            request.mPosition[0] = float(i);
            objects->CreateObject(request);
        }
        client->LevelReady();
        // One frame runs here so that the first activation of the objects falls outside the
        // timing.
        Step();
        client->UpdateFrame(0); // every object becomes active once
    }
    ~LiveClient()
    {
        // The client is destroyed while its message server is still installed; the server is a
        // member and goes after this body.
        cGameClient::Destroy(client);
        cGameClient::SetCurrent(nullptr);
        Zo::Messaging::SetMessageServer(previous);
        AppLogCapture(false);
    }
    void Step()
    {
        clock.AdvanceMilliseconds(16);
        Gameplay::AdvanceWallTime();
    }

    Zo::Time::cManualClock clock;
    // Members are built in order of declaration, so clock has to stay above the scope that is
    // given it.
    Zo::Time::cScopedClock scope{clock};
    Zo::Messaging::MessageServer server;
    Zo::Messaging::MessageServer* previous = nullptr;
    cGameClient* client = nullptr;
};

void BM_GameClientUpdateFrame8192Objects(benchmark::State& state)
{
    LiveClient live;
    for (auto _ : state)
    {
        live.Step();
        live.client->UpdateFrame(0);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_GameClientUpdateFrame8192Objects);

// The reference: the same simulator's step alone.
void BM_SimulatorTickAlone8192Objects(benchmark::State& state)
{
    LiveClient live;
    cGameSimulator* simulator = live.client->GetSimulator();
    for (auto _ : state)
    {
        live.Step();
        simulator->Tick(false, 255);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_SimulatorTickAlone8192Objects);

} // namespace

BENCHMARK_MAIN();
