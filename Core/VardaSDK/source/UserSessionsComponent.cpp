#include "Core/VardaSDK/include/VardaSDK/UserSessionsComponent.h"

#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/NameTable.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/SdkText.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsTypes.h"

namespace Varda {

namespace {

const NumberName kCommands[] = {
    {3, "fetchExtendedData"},
    {5, "updateExtendedDataAttribute"},
    {8, "updateHardwareFlags"},
    {12, "lookupUser"},
    {13, "lookupUsers"},
    {14, "lookupUsersByPrefix"},
    {20, "updateNetworkInfo"},
    {23, "lookupUserGeoIPData"},
    {24, "overrideUserGeoIPData"},
    {25, "updateUserSessionClientData"},
    {26, "setUserInfoAttribute"},
    {27, "resetUserGeoIPData"},
};

const NumberName kNotifications[] = {
    {1, "UserSessionExtendedDataUpdate"}, {2, "UserAdded"}, {3, "UserRemoved"},
    {4, "UserSessionDisconnected"},       {5, "UserUpdated"},
};

const NumberName kErrors[] = {
    {1, "USER_ERR_USER_NOT_FOUND"},
    {2, "USER_ERR_SESSION_NOT_FOUND"},
    {3, "USER_ERR_DUPLICATE_SESSION"},
    {4, "USER_ERR_NO_EXTENDED_DATA"},
    {5, "USER_ERR_MAX_DATA_REACHED"},
    {6, "USER_ERR_KEY_NOT_FOUND"},
    {7, "USER_ERR_INVALID_SESSION_INSTANCE"},
    {8, "USER_ERR_INVALID_PARAM"},
    {9, "USER_ERR_MINIMUM_CHARACTERS"},
    {10, "ACCESS_GROUP_ERR_INVALID_GROUP"},
    {11, "ACCESS_GROUP_ERR_DEFAULT_GROUP"},
    {12, "ACCESS_GROUP_ERR_NOT_CURRENT_GROUP"},
    {13, "ACCESS_GROUP_ERR_CURRENT_GROUP"},
    {14, "ACCESS_GROUP_ERR_NO_GROUP_FOUND"},
    {15, "GEOIP_INCOMPLETE_PARAMETERS"},
    {16, "GEOIP_UNABLE_TO_RESOLVE"},
    {17, "ERR_ENTITY_TYPE_NOT_FOUND"},
    {18, "ERR_ENTITY_NOT_FOUND"},
    {19, "ERR_NOT_SUPPORTED"},
    {20, "USER_ERR_EXISTS"},
};

} // namespace

const char* UserSessionsComponent::getCommandName(uint16_t command) const { return FindName(kCommands, command); }

const char* UserSessionsComponent::getNotificationName(uint16_t notification) const
{
    return FindName(kNotifications, notification);
}

const char* UserSessionsComponent::getErrorName(uint32_t code) const
{
    return (code & 0xFFFFu) == kComponentId ? FindName(kErrors, code >> 16) : "";
}

template <class T>
void UserSessionsComponent::deliver(uint16_t notification, const uint8_t* payload, size_t length,
                                    const Functor<const T&>& listener)
{
    T data(kMemoryGroupReply);
    Heat2Decoder decoder(true);
    if (length > 0 && decoder.decode(payload, length, data) != 0) {
        if (mLogHook) {
            char line[160];
            SdkFormat(line, sizeof line, "UserSessions: notification %s (%u bytes) does not decode; dropped",
                      getNotificationName(notification), unsigned(length));
            mLogHook(line, mLogUser);
        }
        return;
    }
    listener(data);
}

void UserSessionsComponent::onNotification(uint16_t notification, const uint8_t* payload, size_t length)
{
    switch (notification) {
    case NOTIFY_EXTENDED_DATA_UPDATE:
        deliver(notification, payload, length, mExtendedDataUpdate);
        break;
    case NOTIFY_USER_ADDED:
        deliver(notification, payload, length, mUserAdded);
        break;
    case NOTIFY_USER_REMOVED:
        deliver(notification, payload, length, mUserRemoved);
        break;
    case NOTIFY_SESSION_DISCONNECTED:
        deliver(notification, payload, length, mSessionDisconnected);
        break;
    case NOTIFY_USER_UPDATED:
        deliver(notification, payload, length, mUserUpdated);
        break;
    default:
        break;
    }
}

template <class R>
JobId UserSessionsComponent::send(uint16_t command, const Tdf* request, typename RpcJob<R>::Callback callback,
                                  JobId id, uint32_t timeoutMs)
{
    ComponentManager& manager = getComponentManager();
    auto* job = NewJob<RpcJob<R>>(kComponentId, command, callback, nullptr, &manager);
    return manager.sendRequest(kComponentId, command, request, job, id, timeoutMs);
}

JobId UserSessionsComponent::lookupUser(const UserIdentification& request, RpcJob<UserData>::Callback callback,
                                        JobId id, uint32_t timeoutMs)
{
    return send<UserData>(CMD_LOOKUP_USER, &request, callback, id, timeoutMs);
}

JobId UserSessionsComponent::updateNetworkInfo(const NetworkInfo& request, RpcJob<void>::Callback callback,
                                               uint32_t timeoutMs)
{
    return send<void>(CMD_UPDATE_NETWORK_INFO, &request, callback, 0, timeoutMs);
}

JobId UserSessionsComponent::updateUserSessionClientData(const UpdateUserSessionClientDataRequest& request,
                                                         RpcJob<void>::Callback callback, uint32_t timeoutMs)
{
    return send<void>(CMD_UPDATE_USER_SESSION_CLIENT_DATA, &request, callback, 0, timeoutMs);
}

JobId UserSessionsComponent::setUserInfoAttribute(const SetUserInfoAttributeRequest& request,
                                                  RpcJob<void>::Callback callback, uint32_t timeoutMs)
{
    return send<void>(CMD_SET_USER_INFO_ATTRIBUTE, &request, callback, 0, timeoutMs);
}

} // namespace Varda
