#pragma once
// INetworkModule: what the hub and the connection manager use of the network library's
// network-connection module. The shipped one is KeldNetworkModule; tests may put a scripted
// one in its place before the hub is made.

#include <cstdint>

namespace Varda {

class INetworkModule
{
public:
    virtual ~INetworkModule() = default;
    // 'vers': the library version, or -1.
    virtual int32_t version() = 0;
    // 'open': non-zero once the module is started.
    virtual bool isOpen() = 0;
    // 'scbs': the socket control value.
    virtual void setSocketControl(int32_t value) = 0;
    // 'conn': a four-character status; '+onl' online, a top byte of '-' an error.
    virtual uint32_t status() = 0;
    virtual void connect(const char* options) = 0;
    virtual void disconnect() = 0;
    // Runs the library's idle callbacks.
    virtual void pump() = 0;
    // "$" and twelve lower-case hexadecimal digits.
    virtual const char* machineId() = 0;
    // 'addr': the local IPv4 address (host order), 0 when unknown.
    virtual uint32_t localAddress() { return 0; }
    // 'upnp': the router-mapped external port, -1 while none is mapped.
    virtual int32_t upnpPort() { return -1; }
};

// The module the SDK uses: the one set here, else the network library's.
INetworkModule& GetNetworkModule();
// Null restores the network library's; returns the previous override.
INetworkModule* SetNetworkModule(INetworkModule* module);

} // namespace Varda
