#pragma once
// UserSessionsComponent (id 0x7802): the server's registry of signed-in sessions. The client
// looks users up, reports its network information, client data and user-info attribute, and
// hears of other sessions through five notifications, each delivered to its listener slot.
// A notification whose payload does not decode is dropped with a log line; an empty payload
// decodes to the constructed defaults and is delivered.

#include "Core/VardaSDK/include/VardaSDK/Component.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"

namespace Varda {

class NetworkInfo;
class NotifyUserAdded;
class NotifyUserRemoved;
class SetUserInfoAttributeRequest;
class UpdateUserSessionClientDataRequest;
class UserData;
class UserIdentification;
class UserSessionDisconnectReason;
class UserSessionExtendedDataUpdate;
class UserStatus;

class UserSessionsComponent final : public Component
{
public:
    static constexpr uint16_t kComponentId = 0x7802;
    enum Command : uint16_t {
        CMD_FETCH_EXTENDED_DATA = 3,
        CMD_UPDATE_EXTENDED_DATA_ATTRIBUTE = 5,
        CMD_UPDATE_HARDWARE_FLAGS = 8,
        CMD_LOOKUP_USER = 12,
        CMD_LOOKUP_USERS = 13,
        CMD_LOOKUP_USERS_BY_PREFIX = 14,
        CMD_UPDATE_NETWORK_INFO = 20,
        CMD_LOOKUP_USER_GEO_IP_DATA = 23,
        CMD_OVERRIDE_USER_GEO_IP_DATA = 24,
        CMD_UPDATE_USER_SESSION_CLIENT_DATA = 25,
        CMD_SET_USER_INFO_ATTRIBUTE = 26,
        CMD_RESET_USER_GEO_IP_DATA = 27,
    };
    enum Notification : uint16_t {
        NOTIFY_EXTENDED_DATA_UPDATE = 1,
        NOTIFY_USER_ADDED = 2,
        NOTIFY_USER_REMOVED = 3,
        NOTIFY_SESSION_DISCONNECTED = 4,
        NOTIFY_USER_UPDATED = 5,
    };

    using ExtendedDataUpdateListener = Functor<const UserSessionExtendedDataUpdate&>;
    using UserAddedListener = Functor<const NotifyUserAdded&>;
    using UserRemovedListener = Functor<const NotifyUserRemoved&>;
    using SessionDisconnectedListener = Functor<const UserSessionDisconnectReason&>;
    using UserUpdatedListener = Functor<const UserStatus&>;
    using LogHook = void (*)(const char* text, void* user);

    explicit UserSessionsComponent(ComponentManager& manager) : Component(manager, kComponentId) {}

    const char* getComponentName() const override { return "UserSessions"; }
    const char* getCommandName(uint16_t command) const override;
    const char* getNotificationName(uint16_t notification) const override;
    const char* getErrorName(uint32_t code) const override;
    void onNotification(uint16_t notification, const uint8_t* payload, size_t length) override;

    // Each returns the job id; lookupUser's reply record is made before decoding.
    JobId lookupUser(const UserIdentification& request, RpcJob<UserData>::Callback callback, JobId id,
                     uint32_t timeoutMs);
    JobId updateNetworkInfo(const NetworkInfo& request, RpcJob<void>::Callback callback, uint32_t timeoutMs);
    JobId updateUserSessionClientData(const UpdateUserSessionClientDataRequest& request,
                                      RpcJob<void>::Callback callback, uint32_t timeoutMs);
    JobId setUserInfoAttribute(const SetUserInfoAttributeRequest& request, RpcJob<void>::Callback callback,
                               uint32_t timeoutMs);

    // Each replaces the slot's previous listener.
    void setExtendedDataUpdateListener(ExtendedDataUpdateListener listener) { mExtendedDataUpdate = listener; }
    void setUserAddedListener(UserAddedListener listener) { mUserAdded = listener; }
    void setUserRemovedListener(UserRemovedListener listener) { mUserRemoved = listener; }
    void setSessionDisconnectedListener(SessionDisconnectedListener listener) { mSessionDisconnected = listener; }
    void setUserUpdatedListener(UserUpdatedListener listener) { mUserUpdated = listener; }
    // Where the line of a dropped notification goes.
    void setLogHook(LogHook hook, void* user)
    {
        mLogHook = hook;
        mLogUser = user;
    }

private:
    template <class R>
    JobId send(uint16_t command, const Tdf* request, typename RpcJob<R>::Callback callback, JobId id,
               uint32_t timeoutMs);
    template <class T>
    void deliver(uint16_t notification, const uint8_t* payload, size_t length, const Functor<const T&>& listener);

    ExtendedDataUpdateListener mExtendedDataUpdate;
    UserAddedListener mUserAdded;
    UserRemovedListener mUserRemoved;
    SessionDisconnectedListener mSessionDisconnected;
    UserUpdatedListener mUserUpdated;
    LogHook mLogHook = nullptr;
    void* mLogUser = nullptr;
};

} // namespace Varda
