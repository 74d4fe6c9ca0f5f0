/*
 * Runs one server connection for all local users over a FrameTransport. A connect call only
 * schedules a job; the transport then works whenever the hub idles this object, and reports its
 * results, packets and loss through callbacks. Requests become jobs in the hub's scheduler, and
 * replies find their job again by message id, while notifications go to the ComponentManager of
 * the user they name. All endings pass through teardown, which returns the object to the
 * disconnected state.
 */
#include "Core/VardaSDK/include/VardaSDK/VardaConnection.h"

#include "AxlNetwork/KeldSDK/KeldTick.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/FrameTransport.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/IConnectionHub.h"
#include "Core/VardaSDK/include/VardaSDK/JobScheduler.h"
#include "Core/VardaSDK/include/VardaSDK/KeldFrameStream.h"
#include "Core/VardaSDK/include/VardaSDK/PacketHeader.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"
#include "Core/VardaSDK/include/VardaSDK/SdkAssert.h"

#include <cstdio>
#include <cstring>

namespace Varda {

namespace {

// What a failed connect of the network library means, for the log line.
const char* ConnectFailureText(int failure)
{
    switch (failure) {
    case -1:
        return "the host name was not found";
    case -2:
        return "no connection could be made";
    case -3:
        return "the server's certificate could not be read";
    case -4:
        return "the server's certificate names another host";
    case -5:
        return "the server's certificate is not signed by a trusted authority (is the deployment authority "
               "KeldAuthority.der installed?)";
    case -6:
        return "the secure exchange broke the protocol";
    case -7:
        return "a record was too large";
    default:
        return "the connection failed";
    }
}

// Zero asks for a default size. The incoming packet limit is raised to at least the buffer size
// when it is given: a buffer of 0 and a limit of 1000 yield 32768 for both.
FrameTransport::Settings TransportSettings(const VardaConnection::Sizes& sizes)
{
    FrameTransport::Settings settings;
    settings.incomingBufferSize = sizes.incomingBufferSize ? sizes.incomingBufferSize : 32768;
    if (sizes.maxIncomingPacketSize == 0)
        settings.maxIncomingPacketSize = 65536;
    else
        settings.maxIncomingPacketSize = sizes.maxIncomingPacketSize >= settings.incomingBufferSize
                                             ? sizes.maxIncomingPacketSize
                                             : settings.incomingBufferSize;
    settings.outgoingBufferSize = sizes.outgoingBufferSize ? sizes.outgoingBufferSize : 65536;
    // With an explicit buffer size, a smaller packet limit is passed on as 0 rather than raised:
    // 8192 and 1000 give 8192 and 0. With the default buffer the limit goes through unchanged.
    if (sizes.outgoingBufferSize == 0)
        settings.maxOutgoingPacketSize = sizes.maxOutgoingPacketSize;
    else
        settings.maxOutgoingPacketSize =
            sizes.maxOutgoingPacketSize >= settings.outgoingBufferSize ? sizes.maxOutgoingPacketSize : 0;
    return settings;
}

} // namespace

// Encoder, decoder and stream may be null, in which case the standard ones are created; ownership
// of all three moves to the transport. The user count is read once, so the set of managers stays
// fixed for the connection's life.
VardaConnection::VardaConnection(IConnectionHub& hub, const Sizes& sizes, std::unique_ptr<Heat2Encoder> encoder,
                                 std::unique_ptr<Heat2Decoder> decoder, std::unique_ptr<IFrameStream> stream)
    : mHub(hub)
{
    if (!encoder)
        encoder = std::make_unique<Heat2Encoder>();
    if (!decoder)
        decoder = std::make_unique<Heat2Decoder>(true);
    if (!stream)
        stream = std::make_unique<KeldFrameStream>();
    mTransport = std::make_unique<FrameTransport>(
        TransportSettings(sizes), std::move(stream),
        FrameTransport::ResultCallback::make(this, &VardaConnection::onTransportConnected),
        FrameTransport::ResultCallback::make(this, &VardaConnection::onTransportDisconnected),
        FrameTransport::PacketCallback::make(this, &VardaConnection::onPacket), std::move(encoder), std::move(decoder));
    const uint32_t users = hub.getUserCount();
    for (uint32_t i = 0; i < users; ++i) {
        mManagers.push_back(std::make_unique<ComponentManager>());
        mManagers.back()->bind(this, i);
    }
}

VardaConnection::~VardaConnection()
{
    if (mState != STATE_DISCONNECTED)
        teardown();
    // Needed here as well because teardown, which also does this, is skipped when already
    // disconnected.
    mHub.removeIdler(this);
    // Connect and disconnect jobs still waiting would call into this object.
    mHub.getScheduler().removeByAssociation(this);
    mManagers.clear();
    mTransport.reset();
}

JobScheduler& VardaConnection::getScheduler() { return mHub.getScheduler(); }

ComponentManager* VardaConnection::getComponentManager(uint32_t userIndex) const
{
    return userIndex < mManagers.size() ? mManagers[userIndex].get() : nullptr;
}

// The network is not touched here: success or failure is told through the connected callback once
// connectJob has run. A null host becomes an empty name, and an overlong one is cut to fit.
JobId VardaConnection::connect(const char* host, uint16_t port, bool secure, Callback connected, Callback disconnected)
{
    mHub.addIdler(this);
    mConnected = connected;
    mDisconnected = disconnected;
    if (mState != STATE_DISCONNECTED) {
        SdkAssertFailed("false && \"Cannot connect while already connecting.\"", "source\\vardaconnection", 172);
        return kInvalidJobId;
    }
    std::strncpy(mHost, host ? host : "", sizeof mHost - 1);
    // strncpy writes no terminator when the source fills the space.
    mHost[sizeof mHost - 1] = '\0';
    mSecure = secure;
    mPort = port;
    mState = STATE_CONNECTING;
    return mHub.getScheduler().scheduleMethod(this, &VardaConnection::connectJob, this, 0);
}

void VardaConnection::connectJob()
{
    // A disconnect between connect and this job has already reset the state; the attempt then ends
    // here without a callback.
    if (mState != STATE_CONNECTING)
        return;
    if (!mTransport->connect(mSecure, mHost, mPort)) {
        // Teardown comes before the callback, so the callback finds the connection disconnected
        // and may call connect again. The other result handlers keep the same order.
        teardown();
        mConnected(SDK_ERR_CONN_FAILED);
    }
}

void VardaConnection::onTransportConnected(uint32_t error)
{
    if (error != ERR_OK) {
        // Never a silent failure: the log says which connection failed and why.
        char line[512];
        // The line must be built before teardown, which clears the host, port and secure flag it
        // prints.
        std::snprintf(line, sizeof line, "VardaSDK: the %s connection to %s:%u failed: %s",
                      mSecure ? "secure" : "plain", mHost, unsigned(mPort),
                      ConnectFailureText(mTransport->getConnectFailure()));
        mHub.log(line);
        teardown();
        mConnected(error);
        return;
    }
    mState = STATE_CONNECTED;
    mLastSendTime = KeldTick();
    mConnected(ERR_OK);
}

void VardaConnection::onTransportDisconnected(uint32_t error)
{
    // Reported from the scheduler's run, never from inside the transport's pump.
    mHub.getScheduler().scheduleMethod(this, &VardaConnection::disconnectJob, error, this, 0);
}

void VardaConnection::disconnectJob(uint32_t error)
{
    teardown();
    mDisconnected(error);
}

// Failures also travel through the job: when the connection is down or the send fails, the job
// gets an error code and is scheduled with 0 in place of the timeout, so its owner hears of it in
// the usual way. Only a null job yields kInvalidJobId.
JobId VardaConnection::sendRequest(uint32_t userIndex, uint16_t component, uint16_t command, const Tdf* request,
                                   RpcJobBase* job, JobId id, uint32_t timeoutMs)
{
    if (!job)
        return kInvalidJobId;
    JobScheduler& scheduler = mHub.getScheduler();
    if (mState == STATE_CONNECTED) {
        // The id is cut to the width of the header field, and the same cut value is stored in the
        // job, so that it equals the id read from the reply. The counter itself simply runs on and
        // the ids wrap.
        const uint32_t messageId = mMessageCounter & PacketHeader::kMessageIdMask;
        ++mMessageCounter;
        // Only four bits of the user index are sent, which keeps users 0 to 15 apart.
        const int sent = mTransport->send(uint8_t(userIndex & 0xF), component, command, MESSAGE_REQUEST, messageId,
                                          const_cast<Tdf*>(request));
        if (sent >= 0) {
            // The job must know its connection and message id before a reply can be matched to it
            // in onPacket.
            job->setSent(this, messageId);
            const JobId scheduled = scheduler.scheduleJob(job, nullptr, timeoutMs, id);
            mLastSendTime = KeldTick();
            return scheduled;
        }
        job->setErrorCode(SDK_ERR_RPC_SEND_FAILED);
    } else {
        job->setErrorCode(SDK_ERR_NOT_CONNECTED);
    }
    return scheduler.scheduleJob(job, nullptr, 0, id);
}

void VardaConnection::onPacket(const uint8_t* header, const uint8_t* payload, size_t length)
{
    const uint8_t type = PacketHeader::messageType(header);
    if (type == MESSAGE_REPLY || type == MESSAGE_ERROR_REPLY) {
        JobScheduler& scheduler = mHub.getScheduler();
        RpcJobBase* job = scheduler.findRpcJob(this, PacketHeader::messageId(header));
        if (!job)
            return; // timed out or cancelled already
        // The result is put into the job first, then the job is run at once instead of waiting for
        // the scheduler's next turn.
        job->complete(PacketHeader::error(header), mTransport->getDecoder(), payload, length);
        scheduler.runJobNow(job);
    } else if (type == MESSAGE_NOTIFICATION) {
        // A user index beyond the managers gives null, and the notification is dropped.
        if (ComponentManager* manager = getComponentManager(PacketHeader::userIndex(header)))
            manager->routeNotification(PacketHeader::component(header), PacketHeader::command(header), payload, length);
    }
}

// Cancels the waiting requests even when already disconnected, then resets the transport and the
// connection data only if there is something to reset. It calls neither the connected nor the
// disconnected callback; callers that owe one do so afterwards.
void VardaConnection::teardown()
{
    mHub.getScheduler().cancelJobsOfConnection(this, SDK_ERR_SERVER_DISCONNECT);
    if (mState != STATE_DISCONNECTED) {
        if (mTransport->getState() != FrameTransport::STATE_CLOSED)
            mTransport->reset();
        mState = STATE_DISCONNECTED;
        mHost[0] = '\0';
        mPort = 0;
        mSecure = false;
    }
    mHub.removeIdler(this);
}

void VardaConnection::disconnect() { teardown(); }

// Runs only while registered with the hub, from connect until teardown. Incoming packets reach
// onPacket from here.
void VardaConnection::idle(uint32_t, uint32_t) { mTransport->pump(); }

} // namespace Varda
