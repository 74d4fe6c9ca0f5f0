#pragma once
// VardaConnection: one client connection to an online-services server. It owns a frame
// transport, connects it from a scheduled job, numbers and sends the requests of RPC jobs,
// matches replies to their jobs by message id and routes notifications to the component
// manager of the addressed user. Every job in flight ends exactly once: by its reply, its
// time-out, or the teardown's cancel with SDK_ERR_SERVER_DISCONNECT, which comes before the
// user's disconnect callback. A failed send or a send while not connected ends the job on
// the scheduler's next run, never inside the send.

#include "Core/VardaSDK/include/VardaSDK/Functor.h"
#include "Core/VardaSDK/include/VardaSDK/IRpcConnection.h"
#include "Core/VardaSDK/include/VardaSDK/Idler.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Varda {

class ComponentManager;
class FrameTransport;
class Heat2Decoder;
class Heat2Encoder;
class IConnectionHub;
class IFrameStream;

class VardaConnection final : public Idler, public IRpcConnection
{
public:
    using Callback = Functor<uint32_t>;
    enum State : uint8_t { STATE_DISCONNECTED = 0, STATE_CONNECTING = 1, STATE_CONNECTED = 2 };

    struct Sizes
    {
        size_t incomingBufferSize = 0;    // 0: 32768
        size_t maxIncomingPacketSize = 0; // 0: 65536; never below the incoming buffer
        size_t outgoingBufferSize = 0;    // 0: 65536
        size_t maxOutgoingPacketSize = 0; // below the outgoing buffer: no large send buffer
    };

    // Null encoder or decoder: a heat2 encoder, a decoder with reference strings. Null stream:
    // the network library's stream connection.
    VardaConnection(IConnectionHub& hub, const Sizes& sizes, std::unique_ptr<Heat2Encoder> encoder = nullptr,
                    std::unique_ptr<Heat2Decoder> decoder = nullptr, std::unique_ptr<IFrameStream> stream = nullptr);
    ~VardaConnection() override;
    VardaConnection(const VardaConnection&) = delete;
    VardaConnection& operator=(const VardaConnection&) = delete;

    // The id of the scheduled connect job; 0 when a connection is already under way.
    JobId connect(const char* host, uint16_t port, bool secure, Callback connected, Callback disconnected);
    JobId sendRequest(uint32_t userIndex, uint16_t component, uint16_t command, const Tdf* request, RpcJobBase* job,
                      JobId id, uint32_t timeoutMs) override;
    JobScheduler& getScheduler() override;
    // Null for an index at or above the user count.
    ComponentManager* getComponentManager(uint32_t userIndex) const;
    // Tears down without callbacks.
    void disconnect();
    void idle(uint32_t now, uint32_t elapsed) override;

    State getState() const { return mState; }
    const char* getHost() const { return mHost; }
    uint16_t getPort() const { return mPort; }
    bool isSecure() const { return mSecure; }
    uint32_t getLastSendTime() const { return mLastSendTime; }
    const FrameTransport& getTransport() const { return *mTransport; }

private:
    void connectJob();
    void onTransportConnected(uint32_t error);
    void onTransportDisconnected(uint32_t error);
    void disconnectJob(uint32_t error);
    void onPacket(const uint8_t* header, const uint8_t* payload, size_t length);
    void teardown();

    IConnectionHub& mHub;
    std::unique_ptr<FrameTransport> mTransport;
    std::vector<std::unique_ptr<ComponentManager>> mManagers;
    Callback mConnected;
    Callback mDisconnected;
    State mState = STATE_DISCONNECTED;
    char mHost[256] = {};
    uint16_t mPort = 0;
    bool mSecure = false;
    uint32_t mMessageCounter = 0;
    uint32_t mLastSendTime = 0;
};

} // namespace Varda
