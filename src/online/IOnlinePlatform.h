#pragma once
// The online platform as the front end uses it: leaving the current online game with the
// state to land in, reached with a reference held for the call.

#include <cstdint>

namespace nOrvelNet {

class ILoginUI;

class IOnlinePlatform
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Asks the game manager to leave the current game; the destination state is requested
    // when the online service confirms.
    virtual void LeaveGame(int32_t destinationState) = 0;

    // Sign-in: the online-service hub and its connection, joining a game by id, and the login
    // dialogue that the platform's login service holds with the sign-in screen.
    // Creates the network adapter and the hub; true when they already exist.
    virtual bool Init() = 0;
    virtual bool HasHub() = 0;
    // Starts connecting unless a connection is under way or made.
    virtual void Connect() = 0;
    virtual bool IsConnected() const = 0;
    // Connected and the login completed.
    virtual bool IsLoggedIn() = 0;
    // False when the join could not be started.
    virtual bool JoinGame(uint32_t gameId) = 0;
    // Starts the login with the screen as its user interface (borrowed until EndLogin).
    virtual void StartLogin(ILoginUI* screen) = 0;
    virtual void CancelLogin() = 0;
    // Drops the screen.
    virtual void EndLogin() = 0;
    virtual bool IsLoginInProgress() = 0;

protected:
    ~IOnlinePlatform() = default;
};

} // namespace nOrvelNet
