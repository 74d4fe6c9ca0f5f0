#include "Core/VardaSDK/include/VardaSDK/RedirectorComponent.h"

#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/RedirectorTypes.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"

namespace Varda {

namespace {

const char* const kErrorNames[] = {
    "",
    "REDIRECTOR_SERVER_NOT_FOUND",
    "REDIRECTOR_NO_SERVER_CAPACITY",
    "REDIRECTOR_NO_MATCHING_INSTANCE",
    "REDIRECTOR_SERVER_NAME_ALREADY_IN_USE",
    "REDIRECTOR_CLIENT_NOT_COMPATIBLE",
    "REDIRECTOR_CLIENT_UNKNOWN",
    "REDIRECTOR_UNKNOWN_CONNECTION_PROFILE",
    "REDIRECTOR_SERVER_SUNSET",
    "REDIRECTOR_SERVER_DOWN",
    "REDIRECTOR_INVALID_PARAMETER",
};

class GetServerInstanceJob final : public RpcJobBase
{
public:
    GetServerInstanceJob(RedirectorComponent::GetServerInstanceCallback callback, ComponentManager* manager)
        : RpcJobBase(RedirectorComponent::kComponentId, RedirectorComponent::CMD_GET_SERVER_INSTANCE, nullptr, manager),
          mCallback(callback)
    {}

    void deliver(Tdf* response, Tdf* errorResponse, uint32_t error) override
    {
        mCallback(error, getId(), static_cast<const Redirector::ServerInstanceInfo*>(response),
                  static_cast<const Redirector::ServerInstanceError*>(errorResponse));
    }
    Tdf* makeReply(MemoryGroupId group) override { return NewTdf<Redirector::ServerInstanceInfo>(group); }
    Tdf* makeErrorReply(MemoryGroupId group) override { return NewTdf<Redirector::ServerInstanceError>(group); }
    const void* getCallbackObject() const override { return mCallback.getObject(); }

private:
    RedirectorComponent::GetServerInstanceCallback mCallback;
};

} // namespace

const char* RedirectorComponent::getCommandName(uint16_t command) const
{
    return command == CMD_GET_SERVER_INSTANCE ? "getServerInstance" : "";
}

const char* RedirectorComponent::getErrorName(uint32_t code) const
{
    const uint32_t number = code >> 16;
    if ((code & 0xFFFFu) != kComponentId || number == 0 || number >= sizeof kErrorNames / sizeof kErrorNames[0])
        return "";
    return kErrorNames[number];
}

JobId RedirectorComponent::getServerInstance(const Redirector::ServerInstanceRequest& request,
                                             GetServerInstanceCallback callback, uint32_t timeoutMs, JobId id)
{
    ComponentManager& manager = getComponentManager();
    auto* job = NewJob<GetServerInstanceJob>(callback, &manager);
    return manager.sendRequest(kComponentId, CMD_GET_SERVER_INSTANCE, &request, job, id, timeoutMs);
}

} // namespace Varda
