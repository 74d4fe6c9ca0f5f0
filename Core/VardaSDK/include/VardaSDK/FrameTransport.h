#pragma once
// FrameTransport: owns the byte stream of one connection. It cuts received bytes into
// packets (header, optional extension, payload; see PacketHeader.h), hands each complete
// packet to its owner, builds outgoing packets in place in the send buffer and flushes them.
// Buffers never grow: a packet larger than the receive buffer but within the incoming limit
// is received into a block of its own; one above the limit is refused with
// SDK_ERR_DISCONNECT_OVERFLOW. Stream failures reset the transport and reach the owner
// through the disconnect callback. Sent bytes are wiped from the send buffers.

#include "Core/VardaSDK/include/VardaSDK/Functor.h"
#include "Core/VardaSDK/include/VardaSDK/RawBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Varda {

class Heat2Decoder;
class Heat2Encoder;
class IFrameStream;
class Tdf;

class FrameTransport
{
public:
    using ResultCallback = Functor<uint32_t>;
    // header, payload, payload length; the bytes stay valid until the callback returns.
    using PacketCallback = Functor<const uint8_t*, const uint8_t*, size_t>;

    enum State : uint8_t { STATE_CLOSED = 0, STATE_CONNECTING = 1, STATE_CONNECTED = 2 };
    enum Stage : uint8_t { STAGE_HEADER = 0, STAGE_EXTENSION = 1, STAGE_PAYLOAD = 2 };

    struct Settings
    {
        size_t incomingBufferSize = 32768;
        size_t maxIncomingPacketSize = 524288;
        size_t outgoingBufferSize = 65536;
        size_t maxOutgoingPacketSize = 65536;
    };

    // Takes ownership of the stream, the encoder and the decoder.
    FrameTransport(const Settings& settings, std::unique_ptr<IFrameStream> stream, ResultCallback connected,
                   ResultCallback disconnected, PacketCallback packet, std::unique_ptr<Heat2Encoder> encoder,
                   std::unique_ptr<Heat2Decoder> decoder);
    ~FrameTransport();
    FrameTransport(const FrameTransport&) = delete;
    FrameTransport& operator=(const FrameTransport&) = delete;

    // Starts connecting (state 1); false when the stream refuses at once.
    bool connect(bool secure, const char* host, uint16_t port);
    // Advances connecting, receives and dispatches every complete packet, flushes; 0, or
    // SDK_ERR_DISCONNECT_OVERFLOW when a packet above the incoming limit was refused
    // (SDK_ERR_NO_MEM when its block could not be had).
    uint32_t pump();
    // Builds one packet and flushes; the bytes flushed (0 or more), -1 when it did not fit.
    int send(uint8_t userIndex, uint16_t component, uint16_t command, uint8_t messageType, uint32_t messageId,
             Tdf* payload);
    // Disconnects the stream, empties every buffer and returns to state 0.
    void reset();

    State getState() const { return mState; }
    Stage getStage() const { return mStage; }
    Heat2Decoder& getDecoder() { return *mDecoder; }
    bool hasLargeSendBuffer() const { return mLargeSend != nullptr; }
    bool isReceivingIntoBlock() const { return mLargeReceive != nullptr; }
    // The send buffer's whole block (for checking what stays behind after a flush).
    const uint8_t* getSendMemory() const { return mSendMemory; }
    // The stream's failure code when the last connect failed (IFrameStream::failure), else 0.
    int getConnectFailure() const { return mConnectFailure; }
    size_t getSendMemorySize() const { return mSettings.outgoingBufferSize; }
    // The receive buffer's whole block (for checking what stays behind after a packet).
    const uint8_t* getReceiveMemory() const { return mReceiveMemory; }
    size_t getReceiveMemorySize() const { return mSettings.incomingBufferSize; }

private:
    RawBuffer& activeSendBuffer() { return mLargeSend ? *mLargeSend : mSend; }
    int buildPacket(RawBuffer& buffer, uint8_t userIndex, uint16_t component, uint16_t command, uint8_t messageType,
                    uint32_t messageId, Tdf* payload);
    int flush();
    // Receives up to the count missing for want bytes of the current stage; true when complete.
    bool receive(size_t want, bool& failed);
    // 0, or the error with which the payload was refused (the transport is then reset).
    uint32_t checkPayloadSize(uint32_t length);
    void restoreReceiveBuffer();
    void freeLargeSend();
    void fail(uint32_t error);

    Settings mSettings;
    std::unique_ptr<IFrameStream> mStream;
    ResultCallback mConnected;
    ResultCallback mDisconnected;
    PacketCallback mPacket;
    std::unique_ptr<Heat2Encoder> mEncoder;
    std::unique_ptr<Heat2Decoder> mDecoder;
    uint8_t* mReceiveMemory = nullptr;
    uint8_t* mSendMemory = nullptr;
    uint8_t* mLargeReceive = nullptr;
    uint8_t* mLargeSendMemory = nullptr;
    int mConnectFailure = 0;
    RawBuffer mReceive;
    RawBuffer mSend;
    std::unique_ptr<RawBuffer> mLargeSend;
    State mState = STATE_CLOSED;
    Stage mStage = STAGE_HEADER;
};

} // namespace Varda
