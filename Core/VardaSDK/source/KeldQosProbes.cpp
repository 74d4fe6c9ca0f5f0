#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldQos.h"
#include "Core/VardaSDK/include/VardaSDK/IQosProbes.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstring>

namespace Varda {

namespace {

class KeldQosProbes final : public IQosProbes
{
public:
    ~KeldQosProbes() override { close(); }
    bool open(IQosProbeSink& sink, int servicePort) override
    {
        if (mQos)
            return true;
        mSink = &sink;
        KeldMemGroupPush(kMemoryGroupSdk, nullptr);
        mQos = KeldQosNew(&KeldQosProbes::onEvent, this, servicePort);
        KeldMemGroupPop();
        return mQos != nullptr;
    }
    void close() override
    {
        if (mQos)
            KeldQosFree(mQos);
        mQos = nullptr;
    }
    bool isOpen() const override { return mQos != nullptr; }
    void setLocalPort(int port) override { KeldQosSet(mQos, KeldFourCC("lprt"), port, nullptr); }
    void setServicePort(int port) override { KeldQosSet(mQos, KeldFourCC("sprt"), port, nullptr); }
    uint32_t request(const char* host, int probePort, int probes, uint32_t kind) override
    {
        return KeldQosRequest(mQos, host, probePort, 0, probes, 0, kind);
    }
    int clientPort() override { return KeldQosQuery(mQos, KeldFourCC("clpt"), 0, nullptr, 0); }
    bool externalAddress(uint32_t requestId, uint32_t& address, uint16_t& port) override
    {
        sockaddr_in external{};
        if (KeldQosQuery(mQos, KeldFourCC("extn"), requestId, &external, int(sizeof external)) < 0)
            return false;
        address = external.sin_addr.s_addr;
        port = external.sin_port;
        return true;
    }

private:
    static void onEvent(KeldQos*, void* event, int kind, void* data)
    {
        auto* self = static_cast<KeldQosProbes*>(data);
        if (!self || !self->mSink || !event)
            return;
        if (kind == 0)
            self->mSink->onFirewallType(*static_cast<int*>(event));
        else if (kind == 1) {
            const auto* qosEvent = static_cast<const KeldQosEvent*>(event);
            if (qosEvent->mResult)
                self->mSink->onProbeResult(*qosEvent->mResult, qosEvent->mNewFlags);
        }
    }

    KeldQos* mQos = nullptr;
    IQosProbeSink* mSink = nullptr;
};

} // namespace

IQosProbes* MakeKeldQosProbes() { return new KeldQosProbes(); }

} // namespace Varda
