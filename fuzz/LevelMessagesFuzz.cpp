// Fuzz target of the game server's level messages as the three level states take them: the
// first byte picks the state (play, observing, cinematic) and the family, the rest is the
// payload. Whatever arrives, a requested state stays a valid id and a pending cinematic has a
// deadline after the moment it was announced.
#include "app/shell/states/InLevelState.h"
#include "app/shell/states/StateMachine.h"
#include "src/Message.h"

#include <cstdlib>

namespace {

constexpr uint32_t kFamilies[] = {44, 46, 52, 60, 70, 72, 73};
constexpr int32_t kLevelStates[] = {kStateInLevel, kStateObserver, kStateCinematic};

cStateMachine& Machine()
{
    static cStateMachine* machine = [] {
        auto* made = new cStateMachine;
        made->Start();
        made->SetNextState(kStateLogin);
        made->ApplyPendingChange();
        made->SetNextState(kStateInLevel);
        made->ApplyPendingChange();
        return made;
    }();
    return *machine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const uint32_t family = kFamilies[(data[0] & 0x0F) % std::size(kFamilies)];
    const int32_t stateId = kLevelStates[(data[0] >> 4) % std::size(kLevelStates)];
    auto* state = static_cast<cLevelState*>(Machine().GetState(stateId));
    auto* message = new nOrvelNet::cMessage(family, data + 1, uint32_t(size - 1));
    message->AddRef();
    state->HandleFamilyMessage(family, message);
    message->Release();
    const int32_t pending = Machine().GetPendingId();
    if (pending < kStateNone || pending >= kStateCount)
        std::abort();
    const int32_t exit = state->GetPendingExitTarget();
    if (exit < kStateNone || exit >= kStateCount)
        std::abort();
    if (LevelCinematic().mPending && LevelCinematic().mDeadlineMs <= 0)
        std::abort();
    LevelCinematic() = cCinematicCue();
    return 0;
}
