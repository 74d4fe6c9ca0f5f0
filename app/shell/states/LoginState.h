#pragma once
// cLoginState (state 1): the player signs in. While it is current it keeps the online
// platform connecting, shows the sign-in screen, waits until the platform reports the player
// signed in and the web service has delivered the account, offers to rejoin the game the
// account is still part of, then fades out and asks for the spaceship (state 2).
//
// Steps, advanced by PostUpdate only:
//   0 the platform connected       -> the login starts on the screen
//   1 the transport dispatcher     -> the reconnect callback is registered
//   2 online ready and the account -> a rejoin of the account's game (3), else 4
//   3 the game phase back to none  -> 4
//   4 the loading hold released    -> a one-second fade-out
//   5 the fade finished            -> state 2
// "Online ready" survives leaving the state; "account received" is cleared on every entry.
//
// The game server's reconnect message puts a rejoining player into the state it names, or
// (with -1) leaves the game towards the spaceship.

#include "app/shell/states/State.h"
#include "src/online/IOnlinePlatform.h"

#include <cstdint>

class cLoginUI;
class cStateMessageCallback;
namespace nOrvelNet {
class cMessage;
}

// The online platform's connection manager is ready (no payload).
using nOrvelNet::kMessageOnlineConnectionReady;

class cLoginState final : public cState
{
public:
    enum Step : int32_t
    {
        kStepWaitConnected = 0,
        kStepWaitDispatcher = 1,
        kStepWaitAccount = 2,
        kStepWaitRejoin = 3,
        kStepWaitLoading = 4,
        kStepWaitFade = 5,
    };
    static constexpr uint32_t kMixMode = 0xB6755DD6;
    // App bool property: a rejoin of the game the account is still part of is offered.
    static constexpr uint32_t kPropertyAllowRejoin = 0x326C3376;
    static constexpr float kFadeSeconds = 1.0f;

    cLoginState() = default;
    ~cLoginState() override;

    // kMessageAccountDataReceived and kMessageOnlineConnectionReady; always false.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    void Init(cStateMachine* machine) override;
    void Shutdown() override;
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void PostUpdate() override;

    int32_t GetStep() const { return mStep; }
    bool IsOnlineReady() const { return mOnlineReady; }
    bool IsAccountReceived() const { return mAccountReceived; }
    cLoginUI* GetScreen() const { return mpScreen; }

    // The reconnect message: a little-endian int32 state id at the start of the payload; a
    // shorter payload is ignored.
    static void OnReconnectPlayer(cState* target, nOrvelNet::cMessage* message);

private:
    void RegisterMessages(bool add);

    cStateMessageCallback* mpReconnectCallback = nullptr;
    bool mOnlineReady = false;
    bool mAccountReceived = false;
    cLoginUI* mpScreen = nullptr;
    int32_t mStep = kStepWaitConnected;
    bool mCallbackRegistered = false;
    bool mMessagesRegistered = false;
};
