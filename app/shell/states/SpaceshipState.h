#pragma once
// cSpaceshipState (state 2): the player's hub between matches. While it is current the
// spaceship scene is shown, and three screens live on top of it: the collection room screen,
// the map room screen and the navigation bar. On entry the camera flies to the room the
// new-player step (or the arena results' request for the editor room) chooses; the screens
// appear once the level's graphics have loaded and the game client has released its loading
// hold, half a second later after sign-in. On exit the screens go, and the scene too unless
// the next state keeps it.

#include "app/shell/states/State.h"

#include <cstdint>

class cMapRoomUI;
class cSpaceshipNavigation;

class cSpaceshipState : public cState
{
public:
    enum Phase : int32_t
    {
        kPhaseWaitForScene = 0,
        kPhaseDelay = 1,
        kPhaseScreensUp = 2,
    };
    // Posted once the player's part list has been stored.
    static constexpr uint32_t kMsgPartListStored = 0x0A85114A;
    // The arena results ask for a room (first parameter word) on the next entry.
    static constexpr uint32_t kMsgRequestRoom = 0x0B7D23CA;
    // A switch for the fixed first camera of a new player.
    static constexpr uint32_t kPropertyFixedFirstCamera = 0x946270F8;
    static constexpr uint32_t kFirstCamera = 0x4AEE9EEE;
    static constexpr float kSignInDelaySeconds = 0.5f;
    static constexpr uint32_t kCursorDefault = 0x1002;
    static constexpr uint32_t kCursorWait = 0x1003;
    static constexpr int32_t kScreenClearStage = 3;

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    void Shutdown() override;
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void PostUpdate() override;

    int32_t GetPhase() const { return mPhase; }
    int32_t GetRequestedRoom() const { return mRequestedRoom; }
    cMapRoomUI* GetMapRoomUI() const { return mMapRoomUI; }
    cSpaceshipNavigation* GetNavigationUI() const { return mNavigationUI; }

private:
    void DestroyScreens();

    float mDelay = 0.0f;
    int32_t mPhase = kPhaseWaitForScene;
    int32_t mPreviousState = 0;
    int32_t mRequestedRoom = 0;
    void* mCollectionRoomUI = nullptr;
    cMapRoomUI* mMapRoomUI = nullptr;
    cSpaceshipNavigation* mNavigationUI = nullptr;
    // The room request stays registered from the first entry to Shutdown, once.
    bool mRoomRequestRegistered = false;
};
