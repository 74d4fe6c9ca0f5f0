#pragma once
// UserState: one local user's place on the state scale, kept by the hub. It knows the user's
// index, the connection manager and the user's login manager (none until sign-in exists),
// and holds a fourth list for further listeners.

#include "Core/VardaSDK/include/VardaSDK/StateObject.h"

namespace Varda {

class ConnectionManager;
class ILoginIdentity;

class UserState final : public StateObject
{
public:
    UserState() = default;

    void setUserIndex(uint32_t userIndex) { mUserIndex = userIndex; }
    void setConnectionManager(ConnectionManager* manager) { mConnectionManager = manager; }
    void setLoginManager(ILoginIdentity* loginManager) { mLoginManager = loginManager; }

    uint32_t getUserIndex() const { return mUserIndex; }
    ConnectionManager* getConnectionManager() const { return mConnectionManager; }
    ILoginIdentity* getLoginManager() const { return mLoginManager; }
    Dispatcher<VardaStateEventHandler>& getFurtherListeners() { return mFurther; }

private:
    uint32_t mUserIndex = 0;
    ConnectionManager* mConnectionManager = nullptr;
    ILoginIdentity* mLoginManager = nullptr;
    Dispatcher<VardaStateEventHandler> mFurther;
};

} // namespace Varda
