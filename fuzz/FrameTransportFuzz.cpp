// Fuzz target of the frame transport's receive path: any byte stream, cut into reads of a
// size the input picks, is framed without reading outside its buffers; every packet handed
// out carries a header of 12 to 18 bytes and exactly the payload its length field names.
// Byte 0 picks the read size, byte 1 the receive buffer and the incoming limit.
#include "Core/VardaSDK/include/VardaSDK/FrameTransport.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/PacketHeader.h"
#include "Core/VardaSDK/tests/support/FakeFrameStream.h"

#include <cstdlib>

namespace {

void OnResult(uint32_t) {}

void OnPacket(const uint8_t* header, const uint8_t* payload, size_t length)
{
    const size_t headerLength = size_t(payload - header);
    if (headerLength < 12 || headerLength > 18 || headerLength != Varda::PacketHeader::headerLength(header) ||
        length != Varda::PacketHeader::payloadLength(header))
        std::abort();
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum = uint8_t(sum + payload[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Varda;
    if (size < 2)
        return 0;
    const size_t readSize = size_t(data[0]) + 1;
    static const size_t kBuffers[] = {20, 256, 32768};
    FrameTransport::Settings settings;
    settings.incomingBufferSize = kBuffers[data[1] % 3];
    settings.maxIncomingPacketSize = (data[1] & 0x80) ? 70000 : 1000;
    VardaTest::FakeFrameStream::Log log;
    auto stream = std::make_unique<VardaTest::FakeFrameStream>(log);
    VardaTest::FakeFrameStream* fake = stream.get();
    for (size_t at = 2; at < size; at += readSize)
        fake->arrive(std::vector<uint8_t>(data + at, data + (size - at < readSize ? size : at + readSize)));
    FrameTransport transport(settings, std::move(stream), &OnResult, &OnResult, &OnPacket,
                             std::make_unique<Heat2Encoder>(), std::make_unique<Heat2Decoder>());
    if (!transport.connect(true, "fuzz", 1))
        std::abort();
    while (transport.getState() != FrameTransport::STATE_CLOSED && !fake->chunks.empty())
        transport.pump();
    fake->closed = true;
    transport.pump();
    if (transport.getState() != FrameTransport::STATE_CLOSED)
        std::abort();
    return 0;
}
