/*
 * Turns numeric ids into names through static tables, hands message notifications to mMessage, and
 * sends client messages as RPC jobs through the component manager.
 */
#include "Core/VardaSDK/include/VardaSDK/MessagingComponent.h"

#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/MessagingTypes.h"
#include "Core/VardaSDK/include/VardaSDK/NameTable.h"
#include "Core/VardaSDK/include/VardaSDK/NotificationDelivery.h"

namespace Varda {
namespace Messaging {

namespace {

const NumberName kCommands[] = {
    {1, "sendMessage"}, {2, "fetchMessages"}, {3, "purgeMessages"}, {4, "touchMessages"}, {5, "getMessages"},
};

const NumberName kNotifications[] = {{1, "NotifyMessage"}};

const NumberName kErrors[] = {
    {1, "MESSAGING_ERR_UNKNOWN"},
    {2, "MESSAGING_ERR_MAX_ATTR_EXCEEDED"},
    {3, "MESSAGING_ERR_DATABASE"},
    {4, "MESSAGING_ERR_TARGET_NOT_FOUND"},
    {5, "MESSAGING_ERR_TARGET_TYPE_INVALID"},
    {6, "MESSAGING_ERR_TARGET_INBOX_FULL"},
    {7, "MESSAGING_ERR_MATCH_NOT_FOUND"},
    {8, "MESSAGING_ERR_FEATURE_DISABLED"},
    {9, "MESSAGING_ERR_INVALID_PARAM"},
};

} // namespace

const char* MessagingComponent::getCommandName(uint16_t command) const { return FindName(kCommands, command); }

const char* MessagingComponent::getNotificationName(uint16_t notification) const
{
    return FindName(kNotifications, notification);
}

// An error code keeps the component id in its low 16 bits and the error number in its high 16
// bits. High half 4 with this component's id looks up MESSAGING_ERR_TARGET_NOT_FOUND, while a code
// from another component gives an empty string.
const char* MessagingComponent::getErrorName(uint32_t code) const
{
    return (code & 0xFFFFu) == kComponentId ? FindName(kErrors, code >> 16) : "";
}

// Notifications with another id are ignored and their payload is not decoded.
void MessagingComponent::onNotification(uint16_t notification, const uint8_t* payload, size_t length)
{
    if (notification == NOTIFY_MESSAGE)
        DeliverNotification(payload, length, mMessage);
}

JobId MessagingComponent::sendMessage(const ClientMessage& request, RpcJob<SendMessageResponse>::Callback callback,
                                      uint32_t timeoutMs)
{
    ComponentManager& manager = getComponentManager();
    // The job carries the callback and goes to sendRequest along with the request; the JobId from
    // that call is what the caller receives.
    auto* job = NewJob<RpcJob<SendMessageResponse>>(kComponentId, CMD_SEND_MESSAGE, callback, nullptr, &manager);
    return manager.sendRequest(kComponentId, CMD_SEND_MESSAGE, &request, job, 0, timeoutMs);
}

} // namespace Messaging
} // namespace Varda
