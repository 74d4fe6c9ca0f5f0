#pragma once
// The Juggernaut (state 17) and Kill Race (state 19) results, shown after a match over the
// spaceship's map room. While connected they tell the game server that the player reached the
// results (the mode's player message) and consume the mode's results family; every frame they
// ask to leave the online game towards the spaceship, which reaches the platform once per
// game. The base PostUpdate (the connection check) does not run here.

#include "app/shell/states/State.h"

#include <cstdint>

class cPvpFamilyCallback;
namespace nOrvelNet {
class cMessage;
}

class cPvpResultsState : public cState
{
public:
    void Init(cStateMachine* machine) override;
    void Shutdown() override;
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void PostUpdate() override;

protected:
    // The mode's own steps: on entry after the scene is shown, on exit first.
    virtual void EnterMode() {}
    virtual void ExitMode() {}

    // The results family, the player family with the sub-message sent on entry, and the one
    // results sub-message the mode knows.
    cPvpResultsState(uint32_t resultsFamily, uint32_t playerFamily, uint8_t playerSubMessage, uint8_t resultsSubMessage)
        : mResultsFamily(resultsFamily), mPlayerFamily(playerFamily), mPlayerSubMessage(playerSubMessage),
          mResultsSubMessage(resultsSubMessage)
    {
    }

private:
    static void OnResultsFamily(cState* target, nOrvelNet::cMessage* message);

    uint32_t mResultsFamily;
    uint32_t mPlayerFamily;
    uint8_t mPlayerSubMessage;
    uint8_t mResultsSubMessage;
    cPvpFamilyCallback* mpResultsHandler = nullptr;
};

// Binds Enter and R to the chat triggers in a key-trigger set of its own while shown, and
// polls the chat key triggers every frame.
class cJuggernautResultsState final : public cPvpResultsState
{
public:
    static constexpr uint32_t kEnterKey = 13;
    static constexpr uint32_t kRKey = 82;
    static constexpr uint32_t kChatTrigger = 0x10000008;
    static constexpr uint32_t kReplyTrigger = 0x10000009;

    cJuggernautResultsState();
    void Update() override;

    uint32_t GetTriggerSet() const { return mTriggerSet; }

private:
    void EnterMode() override;
    void ExitMode() override;

    uint32_t mTriggerSet = 0;
};

class cKillRaceResultsState final : public cPvpResultsState
{
public:
    cKillRaceResultsState();
};
