#pragma once
// cStateMachine: the game's twenty states, the one that is current, and the changes between
// them. Every request goes through SetNextState, is checked against the transition table and
// is carried out by the next ApplyPendingChange (once per frame), so requests made during a
// frame overwrite each other and the last allowed one wins. Each change runs the old state's
// OnExit(old, next), sends kMsgStateChanged (parameter 0 the new id, parameter 1 the old id)
// and then runs the new state's OnEnter(old, new).
//
// Transition table: a change to 1 (sign-in) is always allowed; a change to 2 (spaceship) from
// every state but 2; otherwise the state being left decides (see IsTransitionAllowed). A
// target outside 0-19 is refused whatever asked for it (ids come from the game server too).

#include "client/game/IClientStateMachine.h"

#include <cstdint>
#include <vector>

class cState;

inline constexpr uint32_t kMsgStateChanged = 0x0A04EADF;

enum : int32_t
{
    kStateNone = -1,
    kStateBoot = 0,
    kStateLogin = 1,
    kStateSpaceship = 2,
    kStateEditor = 3,
    kStatePlain4 = 4,
    kStatePreDungeon = 5,
    kStateInLevel = 6,
    kStateObserver = 7,
    kStateCinematic = 8,
    kStateReplay = 9,
    kStateChainVoting = 10,
    kStateChainCashOut = 11,
    kStateGameOver = 12,
    kStatePlain13 = 13,
    kStateArenaLobby = 14,
    kStateArenaRoundResults = 15,
    kStateJuggernautLobby = 16,
    kStateJuggernautResults = 17,
    kStateKillRaceLobby = 18,
    kStateKillRaceResults = 19,
    kStateCount = 20,
};

class cStateMachine : public IClientStateMachine
{
public:
    enum HistoryMode : int32_t
    {
        kHistoryNone = -1,
        kHistoryPush = 0,
        kHistoryPop = 1,
        kHistoryReplace = 2,
    };

    cStateMachine();
    ~cStateMachine() override;
    cStateMachine(const cStateMachine&) = delete;
    cStateMachine& operator=(const cStateMachine&) = delete;

    // Creates and initialises the states and enters state 0 from -1.
    void Start() override;
    // Leaves the current state towards 13, shuts the states down and deletes them; a second
    // call does nothing.
    void Shutdown() override;
    // Records id as pending when the table allows it from the current state.
    virtual bool RequestState(int32_t id);
    virtual bool IsTransitionAllowed(int32_t from, int32_t to) const;
    virtual void CreateStates();
    virtual void InitStates();
    virtual void ShutdownStates();
    virtual void DeleteStates();
    // -1 without a change (history mode none); else the new current id.
    virtual int32_t ChangeState(int32_t previousId, int32_t nextId);
    virtual void EnterCurrent(int32_t previousId);
    virtual void ExitCurrent(int32_t nextId);
    virtual void Update();
    virtual void UpdateCurrent();
    virtual void PostUpdate();
    virtual void PostUpdateCurrent();

    // The one way the program asks for a state: replace mode, then RequestState.
    bool SetNextState(int32_t id) override;
    void ApplyPendingChange();
    cState* GetEditorState() const { return GetState(kStateEditor); }
    void DrawCurrent(void* a, void* b, void* c, void* d) override;

    int32_t GetCurrentId() const override { return mCurrentId; }
    void SetEditorTarget(IEditingTarget* target) override;
    cStateMachine* AsStateMachine() override { return this; }
    int32_t GetPendingId() const { return mPendingId; }
    bool IsShutDown() const { return mShutDown; }
    // The state object of an id, null outside 0-19 or when it does not exist.
    cState* GetState(int32_t id) const;
    int32_t GetHistoryMode() const { return mHistoryMode; }
    const std::vector<int32_t>& GetHistory() const { return mHistory; }

protected:
    // The object of one state id (CreateStates fills the table through it).
    virtual cState* CreateState(int32_t id);

private:
    int32_t mCurrentId = kStateNone;
    int32_t mPendingId = kStateNone;
    std::vector<cState*> mStates;
    bool mShutDown = false;
    std::vector<int32_t> mHistory;
    int32_t mHistoryMode = kHistoryNone;
};
