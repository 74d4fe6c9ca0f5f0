#pragma once
// MessagingComponent (id 15): short typed messages between users and to groups. The client
// sends "sendMessage"; messages addressed to it arrive as "NotifyMessage" at its callback.

#include "Core/VardaSDK/include/VardaSDK/Component.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"

namespace Varda {
namespace Messaging {

class ClientMessage;
class SendMessageResponse;
class ServerMessage;

class MessagingComponent final : public Component
{
public:
    static constexpr uint16_t kComponentId = 15;
    enum Command : uint16_t { CMD_SEND_MESSAGE = 1 };
    enum Notification : uint16_t { NOTIFY_MESSAGE = 1 };

    using MessageCallback = Functor<const ServerMessage&>;

    explicit MessagingComponent(ComponentManager& manager) : Component(manager, kComponentId) {}

    const char* getComponentName() const override { return "MessagingComponent"; }
    const char* getCommandName(uint16_t command) const override;
    const char* getNotificationName(uint16_t notification) const override;
    const char* getErrorName(uint32_t code) const override;
    void onNotification(uint16_t notification, const uint8_t* payload, size_t length) override;

    JobId sendMessage(const ClientMessage& request, RpcJob<SendMessageResponse>::Callback callback,
                      uint32_t timeoutMs);
    void setMessageCallback(MessageCallback callback) { mMessage = callback; }

private:
    MessageCallback mMessage;
};

} // namespace Messaging
} // namespace Varda
