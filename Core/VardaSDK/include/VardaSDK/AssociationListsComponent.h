#pragma once
// AssociationListsComponent (id 25): the server's named per-user lists of other users. The
// client reads lists, adds and removes members, and hears of every membership change of a
// list it holds through notification 1, which is decoded and handed to the one callback.

#include "Core/VardaSDK/include/VardaSDK/Component.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"
#include "Core/VardaSDK/include/VardaSDK/VardaObjectId.h"

namespace Varda {
namespace Association {
class GetListsRequest;
class Lists;
class UpdateListMembersRequest;
class UpdateListMembersResponse;
class UpdateListWithMembersRequest;

// Lists are objects of component 25, type 1.
constexpr VardaObjectType kAssociationListObjectType{25, 1};

class AssociationListsComponent final : public Component
{
public:
    static constexpr uint16_t kComponentId = 25;
    enum Command : uint16_t {
        CMD_ADD_USERS_TO_LIST = 1,
        CMD_REMOVE_USERS_FROM_LIST = 2,
        CMD_CLEAR_LISTS = 3,
        CMD_SET_USERS_TO_LIST = 4,
        CMD_GET_LIST_FOR_USER = 5,
        CMD_GET_LISTS = 6,
        CMD_SUBSCRIBE_TO_LISTS = 7,
        CMD_UNSUBSCRIBE_FROM_LISTS = 8,
    };
    enum Notification : uint16_t { NOTIFY_UPDATE_LIST_MEMBERSHIP = 1 };
    using NotificationCallback = Functor<const UpdateListWithMembersRequest&>;

    explicit AssociationListsComponent(ComponentManager& manager) : Component(manager, kComponentId) {}

    const char* getComponentName() const override { return "AssociationListsComponent"; }
    const char* getCommandName(uint16_t command) const override;
    const char* getNotificationName(uint16_t notification) const override;
    const char* getErrorName(uint32_t code) const override;
    // Notification 1 is decoded into a fresh record for the callback; other ids, and payloads
    // that do not decode, are dropped.
    void onNotification(uint16_t notification, const uint8_t* payload, size_t length) override;

    // Each returns the job id (id, when not 0, is the one reserved for it); the reply record is
    // made before decoding.
    JobId addUsersToList(const UpdateListMembersRequest& request, RpcJob<UpdateListMembersResponse>::Callback callback,
                         JobId id, uint32_t timeoutMs);
    JobId removeUsersFromList(const UpdateListMembersRequest& request,
                              RpcJob<UpdateListMembersResponse>::Callback callback, JobId id, uint32_t timeoutMs);
    JobId getLists(const GetListsRequest& request, RpcJob<Lists>::Callback callback, JobId id, uint32_t timeoutMs);

    void setNotificationCallback(NotificationCallback callback) { mNotification = callback; }
    void clearNotificationCallback() { mNotification = NotificationCallback(); }

private:
    NotificationCallback mNotification;
};

} // namespace Association
} // namespace Varda
