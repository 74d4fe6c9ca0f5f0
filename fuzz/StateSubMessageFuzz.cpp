// Fuzz target of the game states' message handlers: the real state machine over the recording
// neighbours enters the state the first byte picks, and the rest of the input reaches every
// family callback the state registered, as a game server's message would. A handler reads only
// the bytes the message holds and a state change it asks for is applied, whatever the bytes.
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace {

// The states that listen to game-server families.
constexpr int32_t kListeningStates[] = {
    kStateSpaceship,        kStatePreDungeon,     kStateInLevel,          kStateObserver,
    kStateCinematic,        kStateChainVoting,    kStateChainCashOut,     kStateGameOver,
    kStateArenaLobby,       kStateArenaRoundResults, kStateJuggernautLobby, kStateJuggernautResults,
    kStateKillRaceLobby,    kStateKillRaceResults,
};

struct cHarness
{
    cHarness()
    {
        mFakes.mClient.SetSquads({{1, 2, 3}});
        mFakes.mClient.mpMachine = &mMachine;
        mMachine.Start();
    }
    ~cHarness() { mMachine.Shutdown(); }

    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScopedClock{mClock};
    cFakeNeighbours mFakes;
    cStateMachine mMachine;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    static cHarness harness;
    cStateMachine& machine = harness.mMachine;
    const int32_t state = kListeningStates[data[0] % std::size(kListeningStates)];
    // Every input starts from sign-in, so no state left behind by the one before matters.
    if (!machine.SetNextState(kStateLogin))
        return 0;
    machine.ApplyPendingChange();
    if (!machine.SetNextState(state))
        return 0;
    machine.ApplyPendingChange();
    if (machine.GetCurrentId() != state)
        return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    std::vector<uint8_t> ids;
    for (const auto& entry : harness.mFakes.mTransport.mCallbacks)
        ids.push_back(entry.first);
    for (uint8_t id : ids)
    {
        harness.mFakes.mTransport.Deliver(uint32_t(id) - 100u, bytes);
        machine.ApplyPendingChange();
        machine.Update();
        machine.PostUpdate();
    }
    harness.mFakes.mLog.Clear();
    harness.mFakes.mTransport.mSent.clear();
    return 0;
}
