#pragma once
// cLevelState: the common part of the three level states (in a level, observing, cinematic):
// the pending level exit. RequestLevelExit stores a target there and starts a fade-out; the
// PostUpdate carries the exit out once the fade has finished: leaving the online game once,
// or asking for the target every frame until the machine changes state.

#include "app/shell/states/State.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"

#include <iterator>
#include <vector>

class cLevelState : public cState
{
public:
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void PostUpdate() override;

    void SetPendingExit(int32_t stateId, bool leaveGame);
    int32_t GetPendingExitTarget() const { return mExitTarget; }
    bool GetPendingExitLeavesGame() const { return mExitLeavesGame; }
    bool IsExitDone() const { return mExitDone; }

protected:
    // True when it acted this frame.
    bool CarryOutPendingExit();

private:
    int32_t mExitTarget = -1;
    bool mExitLeavesGame = false;
    bool mExitDone = false;

    // What the three level states share beyond the exit: the families of game-server messages
    // they listen to, the input trigger set, the follow camera and the level's audio.
public:
    void Shutdown() override;
    // The in-level branch of a level exit: the target stored, a one-second fade-out started.
    void ExitAfterFade(int32_t stateId);
    bool IsListening() const { return !mRegistered.empty(); }
    // Hands a message of the family to the state's callback for it; false when it has none.
    bool HandleFamilyMessage(uint32_t family, nOrvelNet::cMessage* message);

protected:
    using FamilyHandler = void (*)(cState* target, nOrvelNet::cMessage* message);
    // Made in Init, deleted in Shutdown.
    void AddFamily(uint32_t family, FamilyHandler handler);
    // The six families the observer and the cinematic state handle alike; the observer also
    // returns to play on the server's word (chain game 3, arena game 8).
    void AddWatchingFamilies(bool returnsToPlay);
    // Registers every family while the game-server session is connected; unregisters what was
    // registered.
    void ListenToFamilies();
    void StopListening();
    // The trigger set of the level (named by the App's trigger-set property), and its release.
    void MakeTriggerSet();
    void ReleaseTriggerSet();
    uint32_t GetTriggerSet() const { return mTriggerSet; }
    // Follows the object (none: free camera) unless a scripted camera mode runs, then applies
    // the level's camera values that are not negative.
    void FollowCamera(uint32_t handle);
    // Entering from outside the level states: the in-game listener, the level mix and a fresh
    // per-level feedback.
    void EnterLevelAudio();
    // Leaving the level states: the level mix off, the game audio and the game camera reset.
    void LeaveLevelAudio();
    static bool IsLevelStateId(int32_t id) { return id >= 6 && id <= 8; }
    void SetMixMode(const char* name, bool active);

private:
    struct cFamily
    {
        uint32_t mFamily;
        cStateMessageCallback* mCallback;
    };
    std::vector<cFamily> mFamilies;
    std::vector<uint32_t> mRegistered;
    uint32_t mTriggerSet = 0;
};

// The table of a family's sub-messages as a callback handler.
template <const auto& Table>
void DispatchFamily(cState* target, nOrvelNet::cMessage* message)
{
    if (message)
        DispatchSubMessage(target, *message, Table, uint32_t(std::size(Table)));
}

// Sub-message handlers shared by the level states.
template <int32_t StateId>
void ExitAfterFadeTo(cState* target, nOrvelNet::cMessage&, nOrvelNet::cMessageReadContext&)
{
    static_cast<cLevelState*>(target)->ExitAfterFade(StateId);
}
template <int32_t StateId>
void SetNextStateTo(cState* target, nOrvelNet::cMessage&, nOrvelNet::cMessageReadContext&);
// Arena round over: a flag byte, results (15) when set, else the lobby (14).
void ArenaRoundOver(cState* target, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context);
// The 7-byte score record to the gameplay screen's scoreboard.
void UpdateScoreboard(cState* target, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context);

template <int32_t StateId>
void SetNextStateTo(cState* target, nOrvelNet::cMessage&, nOrvelNet::cMessageReadContext&)
{
    if (cStateMachine* machine = target->GetMachine())
        machine->SetNextState(StateId);
}
