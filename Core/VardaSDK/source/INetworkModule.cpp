#include "Core/VardaSDK/include/VardaSDK/INetworkModule.h"

#include "AxlNetwork/KeldSDK/KeldConn.h"
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldIdle.h"

namespace Varda {

namespace {

class KeldNetworkModule final : public INetworkModule
{
public:
    int32_t version() override { return KeldConnQuery(KeldFourCC("vers"), 0, nullptr, 0); }
    bool isOpen() override { return KeldConnQuery(KeldFourCC("open"), 0, nullptr, 0) != 0; }
    void setSocketControl(int32_t value) override { KeldConnSet(KeldFourCC("scbs"), value, nullptr, nullptr, nullptr); }
    uint32_t status() override { return uint32_t(KeldConnQuery(KeldFourCC("conn"), 0, nullptr, 0)); }
    void connect(const char* options) override { KeldConnConnect(nullptr, options, 0); }
    void disconnect() override { KeldConnDisconnect(); }
    void pump() override { KeldIdlePump(); }
    const char* machineId() override { return KeldConnMachineId(); }
    uint32_t localAddress() override { return uint32_t(KeldConnQuery(KeldFourCC("addr"), 0, nullptr, 0)); }
    int32_t upnpPort() override { return KeldConnQuery(KeldFourCC("upnp"), 0, nullptr, 0); }
};

KeldNetworkModule gKeldModule;
INetworkModule* gOverride = nullptr;

} // namespace

INetworkModule& GetNetworkModule() { return gOverride ? *gOverride : gKeldModule; }

INetworkModule* SetNetworkModule(INetworkModule* module)
{
    INetworkModule* previous = gOverride;
    gOverride = module;
    return previous;
}

} // namespace Varda
