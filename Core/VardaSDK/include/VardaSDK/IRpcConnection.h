#pragma once
// IRpcConnection: what a component manager needs of the connection that owns it: sending a
// request for one of its users, and the scheduler its jobs live in.

#include "Core/VardaSDK/include/VardaSDK/Job.h"

#include <cstdint>

namespace Varda {

class JobScheduler;
class RpcJobBase;
class Tdf;

class IRpcConnection
{
public:
    virtual ~IRpcConnection() = default;
    // Sends request (or none) carried by job; the job is scheduled with timeoutMs (or at once
    // with its send error). Returns the job's id.
    virtual JobId sendRequest(uint32_t userIndex, uint16_t component, uint16_t command, const Tdf* request,
                              RpcJobBase* job, JobId id, uint32_t timeoutMs) = 0;
    virtual JobScheduler& getScheduler() = 0;
};

} // namespace Varda
