#pragma once
// The states between the levels of a dungeon chain.
//
// cChainVotingState (state 10): the game server starts the vote with the 338-byte vote
// payload; the spaceship camera flies to the planet room and, once it has arrived, the planet
// screen shows the next planet while the party votes to continue or to cash out. The server
// may reset the vote time, and ends the vote by asking for the cash-out state (or by starting
// the next level through the online layer).
//
// cChainCashOutState (state 11): shows the chain's rewards on the cash-out screen with the
// server's 708-byte cash-out record, and leaves the online game (once, however often the
// record comes).
//
// Family messages shorter than their fields are ignored.

#include "src/online/ChainVoteRecord.h"
#include "app/shell/states/State.h"

#include <cstdint>
#include <memory>

class cStateMessageCallback;
class cPlanetScreen;

class cChainVotingState : public cState
{
public:
    enum Phase : int32_t
    {
        kPhaseWaiting = 0,
        kPhaseFlying = 1,
        kPhaseScreen = 2,
    };
    enum : uint8_t
    {
        kSubVoteStart = 0,
        kSubVoteTime = 1,
        kSubVoteEnd = 2,
    };
    // The player message announcing the player on entry.
    static constexpr uint8_t kSubPlayerEntered = 0;
    static constexpr int32_t kLevelsPerPlanet = 4;

    cChainVotingState();
    ~cChainVotingState() override;
    void Init(cStateMachine* machine) override;
    void Shutdown() override;
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void PostUpdate() override;

    int32_t GetPhase() const { return mPhase; }
    const cChainVotePayload& GetPayload() const { return mPayload; }
    cPlanetScreen* GetPlanetScreen() const { return mPlanetScreen; }

    // The vote start: the payload taken, the level results and preloads, the camera flight.
    void StartVote(const uint8_t* bytes, size_t size);
    void SetVoteTime(float seconds);
    void EndVote(uint8_t stayInParty);

private:
    std::unique_ptr<cStateMessageCallback> mCallback;
    int32_t mPhase = kPhaseWaiting;
    cChainVotePayload mPayload;
    cPlanetScreen* mPlanetScreen = nullptr;
};

class cChainCashOutState : public cState
{
public:
    enum : uint8_t
    {
        kSubCashOutRecord = 0,
    };
    static constexpr uint8_t kSubPlayerEntered = 4;

    cChainCashOutState();
    ~cChainCashOutState() override;
    void Init(cStateMachine* machine) override;
    void Shutdown() override;
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void Update() override;
    void PostUpdate() override;

    void* GetCashOutScreen() const { return mCashOutScreen; }
    // The record for the cash-out screen, then leaving the online game.
    void TakeCashOutRecord(const uint8_t* bytes, size_t size);

private:
    std::unique_ptr<cStateMessageCallback> mCallback;
    void* mCashOutScreen = nullptr;
    cCashOutRecord mRecord;
};

// The instances while they exist, else null.
cChainVotingState* GetChainVotingState();
cChainCashOutState* GetChainCashOutState();
