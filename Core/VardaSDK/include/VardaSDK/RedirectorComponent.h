#pragma once
// RedirectorComponent (id 5): the descriptor of the redirector's one command,
// getServerInstance, with its error names, and the sending of that request. The answer
// arrives with the server's record, or on an error reply with its error record.

#include "Core/VardaSDK/include/VardaSDK/Component.h"
#include "Core/VardaSDK/include/VardaSDK/Functor.h"
#include "Core/VardaSDK/include/VardaSDK/Job.h"

namespace Varda {

class ComponentManager;

namespace Redirector {
class ServerInstanceRequest;
class ServerInstanceInfo;
class ServerInstanceError;
} // namespace Redirector

class RedirectorComponent final : public Component
{
public:
    static constexpr uint16_t kComponentId = 5;
    enum Command : uint16_t { CMD_GET_SERVER_INSTANCE = 1 };

    // error, job id, the answer (none on failure), the error record (only with an error reply).
    using GetServerInstanceCallback =
        Functor<uint32_t, JobId, const Redirector::ServerInstanceInfo*, const Redirector::ServerInstanceError*>;

    explicit RedirectorComponent(ComponentManager& manager) : Component(manager, kComponentId) {}

    const char* getComponentName() const override { return "RedirectorComponent"; }
    const char* getCommandName(uint16_t command) const override;
    const char* getErrorName(uint32_t code) const override;

    // Sends getServerInstance (under id when it is not 0); returns the job id.
    JobId getServerInstance(const Redirector::ServerInstanceRequest& request, GetServerInstanceCallback callback,
                            uint32_t timeoutMs, JobId id = 0);
};

} // namespace Varda
