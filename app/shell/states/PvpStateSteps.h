#pragma once
// Steps the lobby and results states of the player-versus-player modes share: the scene
// behind them, their audio mix, the connection watch, and a family callback that remembers
// whether it is registered so that leaving always takes it back.

#include "app/shell/states/StateServices.h"

#include <cstdint>

class IPvpScreens;

// The game UI's player-versus-player screens; null without them.
IPvpScreens* PvpScreens();
// Shows the spaceship scene, skippable, in the room with the tuning's camera.
void ShowPvpScene(int32_t room);
// Hides the scene unless the next state keeps it.
void HidePvpSceneFor(int32_t nextId);
// Activates or deactivates the named mix mode; nothing without the game client.
void SetPvpMixMode(const char* name, bool on);
void SetPvpConnectionWatch(int32_t mode);
// Polls the game client's chat key triggers.
void PollPvpChatTriggers();

// A state's callback for one incoming family. Register and Unregister pair up: Unregister
// takes back only what Register put in, whatever the connection did in between, so the
// transport never keeps a callback that its state deletes.
class cPvpFamilyCallback
{
public:
    cPvpFamilyCallback(uint32_t family, cStateMessageCallback::Handler handler, cState* target)
        : mFamily(family), mCallback(handler, target)
    {
    }
    ~cPvpFamilyCallback() { Unregister(); }
    cPvpFamilyCallback(const cPvpFamilyCallback&) = delete;
    cPvpFamilyCallback& operator=(const cPvpFamilyCallback&) = delete;

    bool Register();
    void Unregister();
    bool IsRegistered() const { return mRegistered; }

private:
    uint32_t mFamily;
    cStateMessageCallback mCallback;
    bool mRegistered = false;
};
