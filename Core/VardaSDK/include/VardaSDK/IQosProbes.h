#pragma once
// IQosProbes: what the quality-of-service monitor uses of the network library's QoS client.
// The shipped one drives KeldQos; tests put a scripted one in its place. Results come back
// through the sink given to open, from inside the network library's pump.

#include <cstdint>

struct QosResult;

namespace Varda {

class IQosProbeSink
{
public:
    virtual ~IQosProbeSink() = default;
    // The firewall type the server learned (1 to 4).
    virtual void onFirewallType(int type) = 0;
    // A copy of a request's result with its new flags.
    virtual void onProbeResult(const QosResult& result, uint32_t newFlags) = 0;
};

class IQosProbes
{
public:
    virtual ~IQosProbes() = default;
    // Makes the client; false without one.
    virtual bool open(IQosProbeSink& sink, int servicePort) = 0;
    // Frees the client; nothing when none is open.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void setLocalPort(int port) = 0;
    virtual void setServicePort(int port) = 0;
    // kind 1: latency probe; 0: NAT and bandwidth probe. The request id, or 0.
    virtual uint32_t request(const char* host, int probePort, int probes, uint32_t kind) = 0;
    // The bound local port ('clpt'); 0 or less when unknown.
    virtual int clientPort() = 0;
    // The request's external address as the server saw it, network order; false when unknown.
    virtual bool externalAddress(uint32_t requestId, uint32_t& address, uint16_t& port) = 0;
};

// The network library's client.
IQosProbes* MakeKeldQosProbes();

} // namespace Varda
