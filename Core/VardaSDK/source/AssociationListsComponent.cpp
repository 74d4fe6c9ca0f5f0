#include "Core/VardaSDK/include/VardaSDK/AssociationListsComponent.h"

#include "Core/VardaSDK/include/VardaSDK/AssociationListTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentProxy.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/NameTable.h"

namespace Varda {
namespace Association {

namespace {

const NumberName kCommands[] = {
    {1, "addUsersToList"}, {2, "removeUsersFromList"}, {3, "clearLists"},       {4, "setUsersToList"},
    {5, "getListForUser"}, {6, "getLists"},            {7, "subscribeToLists"}, {8, "unsubscribeFromLists"},
};

const NumberName kNotifications[] = {{1, "NotifyUpdateListMembership"}};

const NumberName kErrors[] = {
    {1, "ASSOCIATIONLIST_ERR_USER_NOT_FOUND"},
    {2, "ASSOCIATIONLIST_ERR_DUPLICATE_USER_FOUND"},
    {3, "ASSOCIATIONLIST_ERR_CANNOT_INCLUDE_SELF"},
    {4, "ASSOCIATIONLIST_ERR_INVALID_USER"},
    {5, "ASSOCIATIONLIST_ERR_MEMBER_ALREADY_IN_THE_LIST"},
    {6, "ASSOCIATIONLIST_ERR_MEMBER_NOT_FOUND_IN_THE_LIST"},
    {7, "ASSOCIATIONLIST_ERR_LIST_ALREADY_SUBSCRIBED"},
    {8, "ASSOCIATIONLIST_ERR_LIST_NOT_SUBSCRIBED"},
    {9, "ASSOCIATIONLIST_ERR_INVALID_LIST_NAME"},
    {10, "ASSOCIATIONLIST_ERR_LIST_NOT_FOUND"},
    {11, "ASSOCIATIONLIST_ERR_LIST_IS_FULL_OR_TOO_MANY_USERS"},
    {12, "ASSOCIATIONLIST_ERR_LIST_IS_EMPTY"},
    {13, "ASSOCIATIONLIST_ERR_LIST_DB_ERROR"},
    {14, "ASSOCIATIONLIST_ERR_MUTUAL_ACTION_NOT_SUPPORTED"},
    {15, "ASSOCIATIONLIST_ERR_NON_MUTUAL_ACTION_NOT_SUPPORTED"},
    {16, "ASSOCIATIONLIST_ERR_PAIRED_LIST_MODIFICATION_NOT_SUPPORTED"},
    {17, "ASSOCIATIONLIST_ERR_PAIRED_LIST_IS_FULL_OR_TOO_MANY_USERS"},
};

} // namespace

const char* AssociationListsComponent::getCommandName(uint16_t command) const { return FindName(kCommands, command); }

const char* AssociationListsComponent::getNotificationName(uint16_t notification) const
{
    return FindName(kNotifications, notification);
}

const char* AssociationListsComponent::getErrorName(uint32_t code) const
{
    return (code & 0xFFFFu) == kComponentId ? FindName(kErrors, code >> 16) : "";
}

void AssociationListsComponent::onNotification(uint16_t notification, const uint8_t* payload, size_t length)
{
    if (notification != NOTIFY_UPDATE_LIST_MEMBERSHIP)
        return;
    UpdateListWithMembersRequest* update = NewTdf<UpdateListWithMembersRequest>(kMemoryGroupReply);
    if (!update)
        return;
    Heat2Decoder decoder(true);
    if (length == 0 || decoder.decode(payload, length, *update) == 0)
        mNotification(*update);
    DestroyTdf(update);
}

JobId AssociationListsComponent::addUsersToList(const UpdateListMembersRequest& request,
                                                RpcJob<UpdateListMembersResponse>::Callback callback, JobId id,
                                                uint32_t timeoutMs)
{
    ComponentProxy proxy(getComponentManager(), kComponentId);
    return proxy.sendRequest<UpdateListMembersResponse>(CMD_ADD_USERS_TO_LIST, &request, callback, nullptr, timeoutMs, id);
}

JobId AssociationListsComponent::removeUsersFromList(const UpdateListMembersRequest& request,
                                                     RpcJob<UpdateListMembersResponse>::Callback callback, JobId id,
                                                     uint32_t timeoutMs)
{
    ComponentProxy proxy(getComponentManager(), kComponentId);
    return proxy.sendRequest<UpdateListMembersResponse>(CMD_REMOVE_USERS_FROM_LIST, &request, callback, nullptr, timeoutMs, id);
}

JobId AssociationListsComponent::getLists(const GetListsRequest& request, RpcJob<Lists>::Callback callback, JobId id,
                                          uint32_t timeoutMs)
{
    ComponentProxy proxy(getComponentManager(), kComponentId);
    return proxy.sendRequest<Lists>(CMD_GET_LISTS, &request, callback, nullptr, timeoutMs, id);
}

} // namespace Association
} // namespace Varda
