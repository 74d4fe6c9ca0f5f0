#include "Core/VardaSDK/include/VardaSDK/FrameTransport.h"

#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/IFrameStream.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"
#include "Core/VardaSDK/include/VardaSDK/PacketHeader.h"

#include <climits>
#include <cstring>

namespace Varda {

namespace {

// Send buffers of this size or more always carry the 14-byte header (room for a length
// above 0xFFFF).
constexpr size_t kExtendedHeaderBufferSize = 65537;

void Wipe(uint8_t* from, uint8_t* to)
{
    if (from && to > from)
        explicit_bzero(from, size_t(to - from));
}

} // namespace

FrameTransport::FrameTransport(const Settings& settings, std::unique_ptr<IFrameStream> stream,
                               ResultCallback connected, ResultCallback disconnected, PacketCallback packet,
                               std::unique_ptr<Heat2Encoder> encoder, std::unique_ptr<Heat2Decoder> decoder)
    : mSettings(settings), mStream(std::move(stream)), mConnected(connected), mDisconnected(disconnected),
      mPacket(packet), mEncoder(std::move(encoder)), mDecoder(std::move(decoder))
{
    mReceiveMemory = static_cast<uint8_t*>(GroupAlloc(kMemoryGroupSdk, mSettings.incomingBufferSize));
    mSendMemory = static_cast<uint8_t*>(GroupAlloc(kMemoryGroupSdk, mSettings.outgoingBufferSize));
    if (!mReceiveMemory)
        mSettings.incomingBufferSize = 0;
    if (!mSendMemory)
        mSettings.outgoingBufferSize = 0;
    else
        std::memset(mSendMemory, 0, mSettings.outgoingBufferSize);
    mReceive.setBlock(mReceiveMemory, mSettings.incomingBufferSize);
    mSend.setBlock(mSendMemory, mSettings.outgoingBufferSize);
}

FrameTransport::~FrameTransport()
{
    if (mState != STATE_CLOSED)
        reset();
    restoreReceiveBuffer();
    Wipe(mSend.head(), mSend.end());
    freeLargeSend();
    GroupFree(kMemoryGroupSdk, mReceiveMemory);
    GroupFree(kMemoryGroupSdk, mSendMemory);
}

bool FrameTransport::connect(bool secure, const char* host, uint16_t port)
{
    if (!mStream || mStream->connect(secure, host, 0, port) != 0)
        return false;
    mState = STATE_CONNECTING;
    mConnectFailure = 0;
    return true;
}

void FrameTransport::reset()
{
    if (mStream)
        mStream->disconnect();
    mState = STATE_CLOSED;
    mStage = STAGE_HEADER;
    restoreReceiveBuffer();
    Wipe(mSend.head(), mSend.tail());
    mSend.reset();
    freeLargeSend();
}

void FrameTransport::fail(uint32_t error)
{
    reset();
    mDisconnected(error);
}

void FrameTransport::restoreReceiveBuffer()
{
    // Received packets carry session keys and tokens in the clear: once a packet is handed
    // on (or dropped), its bytes do not stay in the buffer.
    Wipe(mReceive.head(), mReceive.tail());
    if (mLargeReceive) {
        GroupFree(kMemoryGroupSdk, mLargeReceive);
        mLargeReceive = nullptr;
        mReceive.setBlock(mReceiveMemory, mSettings.incomingBufferSize);
    }
    mReceive.reset();
}

void FrameTransport::freeLargeSend()
{
    if (!mLargeSend)
        return;
    Wipe(mLargeSend->head(), mLargeSend->tail());
    mLargeSend.reset();
    GroupFree(kMemoryGroupSdk, mLargeSendMemory);
    mLargeSendMemory = nullptr;
}

int FrameTransport::buildPacket(RawBuffer& buffer, uint8_t userIndex, uint16_t component, uint16_t command,
                                uint8_t messageType, uint32_t messageId, Tdf* payload)
{
    const size_t size = size_t(buffer.end() - buffer.head());
    const size_t headerLength = size < kExtendedHeaderBufferSize ? PacketHeader::kBaseSize : PacketHeader::kBaseSize + 2;
    if (!buffer.head() || buffer.tailroom() < headerLength)
        return -1;
    uint8_t* start = buffer.tail();
    PacketHeader::write(start, 0, component, command, 0, messageType, userIndex, 0, messageId, 0);
    buffer.put(headerLength);
    if (payload && !mEncoder->encode(buffer, *payload)) {
        Wipe(start, buffer.tail());
        buffer.trimTail(start);
        return -1;
    }
    if (headerLength > PacketHeader::kBaseSize)
        start[9] |= uint8_t(PacketHeader::FLAG_EXTENDED_LENGTH << 4);
    PacketHeader::patchLength(start, uint32_t(buffer.tail() - start - headerLength));
    return 0;
}

int FrameTransport::send(uint8_t userIndex, uint16_t component, uint16_t command, uint8_t messageType,
                         uint32_t messageId, Tdf* payload)
{
    int result = buildPacket(activeSendBuffer(), userIndex, component, command, messageType, messageId, payload);
    if (result < 0 && !mLargeSend && mState == STATE_CONNECTED && mSettings.maxOutgoingPacketSize > 0 &&
        mSend.datasize() <= mSettings.maxOutgoingPacketSize) {
        mLargeSendMemory = static_cast<uint8_t*>(GroupAlloc(kMemoryGroupSdk, mSettings.maxOutgoingPacketSize));
        if (!mLargeSendMemory)
            return -1;
        mLargeSend = std::make_unique<RawBuffer>(mLargeSendMemory, mSettings.maxOutgoingPacketSize);
        // Bytes still waiting in the send buffer go out first: they move to the front.
        const size_t waiting = mSend.datasize();
        std::memcpy(mLargeSend->tail(), mSend.data(), waiting);
        mLargeSend->put(waiting);
        Wipe(mSend.head(), mSend.tail());
        mSend.reset();
        result = buildPacket(*mLargeSend, userIndex, component, command, messageType, messageId, payload);
        if (result < 0 && mLargeSend->datasize() == 0)
            freeLargeSend();
    }
    if (result < 0)
        return -1;
    return mState == STATE_CONNECTED ? flush() : 0;
}

int FrameTransport::flush()
{
    RawBuffer& buffer = activeSendBuffer();
    if (buffer.datasize() == 0)
        return 0;
    const size_t waiting = buffer.datasize();
    const int sent = mStream->send(buffer.data(), waiting > size_t(INT_MAX) ? INT_MAX : int(waiting));
    if (sent < 0) {
        fail(SDK_ERR_SERVER_DISCONNECT);
        return 0;
    }
    // Sent bytes may hold sign-in secrets: nothing of them stays behind.
    Wipe(buffer.data(), buffer.data() + sent);
    buffer.pull(size_t(sent));
    if (buffer.datasize() == 0) {
        buffer.reset();
        freeLargeSend();
    }
    return sent;
}

bool FrameTransport::receive(size_t want, bool& failed)
{
    const size_t have = size_t(mReceive.tail() - mReceive.head());
    if (have >= want)
        return true;
    const size_t missing = want - have;
    if (missing > mReceive.tailroom()) {
        failed = true;
        fail(SDK_ERR_DISCONNECT_OVERFLOW);
        return false;
    }
    const int count = mStream->read(mReceive.tail(), missing > size_t(INT_MAX) ? INT_MAX : int(missing));
    if (count < 0) {
        failed = true;
        fail(SDK_ERR_SERVER_DISCONNECT);
        return false;
    }
    mReceive.put(size_t(count) > missing ? missing : size_t(count));
    return size_t(mReceive.tail() - mReceive.head()) == want;
}

uint32_t FrameTransport::checkPayloadSize(uint32_t length)
{
    if (length <= mReceive.tailroom())
        return ERR_OK;
    if (length > mSettings.maxIncomingPacketSize) {
        fail(SDK_ERR_DISCONNECT_OVERFLOW);
        return SDK_ERR_DISCONNECT_OVERFLOW;
    }
    const size_t headerLength = size_t(mReceive.tail() - mReceive.head());
    uint8_t* block = static_cast<uint8_t*>(GroupAlloc(kMemoryGroupSdk, headerLength + length));
    if (!block) {
        fail(SDK_ERR_NO_MEM);
        return SDK_ERR_NO_MEM;
    }
    std::memcpy(block, mReceive.head(), headerLength);
    mReceive.reset();
    mLargeReceive = block;
    mReceive.setBlock(block, headerLength + length);
    mReceive.put(headerLength);
    mReceive.pull(headerLength);
    return ERR_OK;
}

uint32_t FrameTransport::pump()
{
    if (mState == STATE_CONNECTING) {
        mStream->pump();
        const int status = mStream->status();
        if (status < 0) {
            mConnectFailure = mStream->failure();
            reset();
            mConnected(SDK_ERR_CONN_FAILED);
            return 0;
        }
        if (status == 0)
            return 0;
        mState = STATE_CONNECTED;
        mStage = STAGE_HEADER;
        mConnected(ERR_OK);
    }
    if (mState != STATE_CONNECTED)
        return 0;
    mStream->pump();
    bool failed = false;
    while (mState == STATE_CONNECTED && !failed) {
        const uint8_t* header = mReceive.head();
        if (mStage == STAGE_HEADER) {
            if (!receive(PacketHeader::kBaseSize, failed))
                break;
            mReceive.pull(PacketHeader::kBaseSize);
            if (PacketHeader::flags(header) & 3u) {
                mStage = STAGE_EXTENSION;
                continue;
            }
            if (const uint32_t refused = checkPayloadSize(PacketHeader::payloadLength(header)))
                return refused;
            mStage = STAGE_PAYLOAD;
        } else if (mStage == STAGE_EXTENSION) {
            const size_t headerLength = PacketHeader::headerLength(header);
            if (!receive(headerLength, failed))
                break;
            mReceive.pull(headerLength - PacketHeader::kBaseSize);
            if (const uint32_t refused = checkPayloadSize(PacketHeader::payloadLength(header)))
                return refused;
            mStage = STAGE_PAYLOAD;
        } else {
            header = mReceive.head();
            const size_t headerLength = PacketHeader::headerLength(header);
            const size_t length = PacketHeader::payloadLength(header);
            if (!receive(headerLength + length, failed))
                break;
            mPacket(header, header + headerLength, length);
            restoreReceiveBuffer();
            mStage = STAGE_HEADER;
        }
    }
    if (mState == STATE_CONNECTED && activeSendBuffer().datasize() > 0)
        flush();
    return 0;
}

} // namespace Varda
