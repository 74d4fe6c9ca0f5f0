/*
 * Drives FrameTransport against a scripted FakeFrameStream and checks the packets and errors it
 * hands out and the bytes it sends. The fixture wires the transport's three callbacks to methods
 * that append to vectors, so a test sets a field on the fake or queues bytes, calls pump() or
 * send(), then looks at those vectors and the stream's log. Nothing arrives between calls:
 * connecting, receiving and the rest of a partial send move on only inside pump(). The two
 * PacketHeader tests pin down the header layout that the byte arrays in the later tests are built
 * on.
 */
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/FrameTransport.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/PacketHeader.h"
#include "TestTdfs.h"
#include "support/FakeFrameStream.h"
#include "support/ScanningAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Varda;
using namespace VardaTest;

namespace {

using Bytes = std::vector<uint8_t>;

// The tag takes the upper three bytes, so this member appears on the wire as D2 99 00 followed by
// a type byte.
#define VARDA_FRAME_TEXT(M) M(0xD2990000, TdfString, mText, 0, 0)
VARDA_TDF_CLASS(FrameText, "FrameText", 0, VARDA_FRAME_TEXT);
VARDA_TDF_DEFINE(FrameText, VARDA_FRAME_TEXT)

// A received packet: 12-byte header with the given length field, then the payload bytes.
Bytes Packet(uint16_t component, uint16_t command, uint8_t type, uint32_t id, const Bytes& payload)
{
    // Starts at the largest header size because write() decides how many bytes it needs; its
    // return value then trims the vector so the payload follows the header directly.
    Bytes out(PacketHeader::kMaxSize);
    const size_t length = PacketHeader::write(out.data(), uint32_t(payload.size()), component, command, 0, type, 0, 0,
                                              id, 0);
    out.resize(length);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes Join(const Bytes& a, const Bytes& b)
{
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

class FrameTransportTest : public ::testing::Test
{
protected:
    struct Received
    {
        Bytes header;
        Bytes payload;
    };

    // Builds a transport that is not yet connected. Settings left out are value-initialised, so
    // they take whatever defaults the struct has.
    void make(FrameTransport::Settings settings = {})
    {
        auto stream = std::make_unique<FakeFrameStream>(log);
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty. The
        // transport owns the stream from then on, so fake is valid only as long as the transport
        // lives.
        fake = stream.get();
        transport = std::make_unique<FrameTransport>(
            settings, std::move(stream), FrameTransport::ResultCallback::make(this, &FrameTransportTest::onConnected),
            FrameTransport::ResultCallback::make(this, &FrameTransportTest::onDisconnected),
            FrameTransport::PacketCallback::make(this, &FrameTransportTest::onPacket), std::make_unique<Heat2Encoder>(),
            std::make_unique<Heat2Decoder>());
    }
    // An ASSERT that fails in here leaves only this helper, not the test that called it.
    void makeConnected(FrameTransport::Settings settings = {})
    {
        make(settings);
        ASSERT_TRUE(transport->connect(true, "varda.example", 10041));
        transport->pump();
        ASSERT_EQ(transport->getState(), FrameTransport::STATE_CONNECTED);
        // Drops the result of the connect itself, so a test sees only what happens after it.
        connected.clear();
    }

    void onConnected(uint32_t error) { connected.push_back(error); }
    void onDisconnected(uint32_t error) { disconnected.push_back(error); }
    void onPacket(const uint8_t* header, const uint8_t* payload, size_t length)
    {
        // The header has no length argument: it is taken as the bytes from header up to payload,
        // which works only while both pointers lie in one contiguous block. Both parts are copied
        // because the transport's memory does not keep a packet once it has been handed on.
        packets.push_back({Bytes(header, payload), Bytes(payload, payload + length)});
    }

    // Declared before the transport so that it is destroyed after it; the stream inside the
    // transport was given this log.
    FakeFrameStream::Log log;
    FakeFrameStream* fake = nullptr;
    std::unique_ptr<FrameTransport> transport;
    std::vector<uint32_t> connected;
    std::vector<uint32_t> disconnected;
    std::vector<Received> packets;
};

TEST(PacketHeaderTest, WritesAndReadsTheFields)
{
    uint8_t h[PacketHeader::kMaxSize] = {};
    // Byte 8 holds the message type in its high half and the user index in its low half. Byte 9
    // holds the flags and the top four bits of the id, so id 0x12345 is split into 1 in byte 9 and
    // 0x2345 in bytes 10..11.
    EXPECT_EQ(PacketHeader::write(h, 9, 0x0009, 0x0016, 0, MESSAGE_REQUEST, 2, 0, 0x12345, 0), 12u);
    EXPECT_EQ(Bytes(h, h + 12), (Bytes{0x00, 0x09, 0x00, 0x09, 0x00, 0x16, 0x00, 0x00, 0x02, 0x01, 0x23, 0x45}));
    EXPECT_EQ(PacketHeader::messageId(h), 0x12345u);
    EXPECT_EQ(PacketHeader::userIndex(h), 2u);

    // A length above 0xFFFF adds flag 1 and bytes 12..13; an extra value flag 2 behind them.
    EXPECT_EQ(PacketHeader::write(h, 0x12345678, 1, 2, 0, MESSAGE_REPLY, 0, 0, 7, 0xA1B2C3D4), 18u);
    // The low half of the length, 0x5678, stays in bytes 0..1 and the high half, 0x1234, goes to
    // 12..13. Flags 1 and 2 together give the 3 in byte 9, and the size is 12 + 2 + 4 = 18.
    EXPECT_EQ(Bytes(h, h + 18), (Bytes{0x56, 0x78, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x10, 0x30, 0x00, 0x07, 0x12,
                                       0x34, 0xA1, 0xB2, 0xC3, 0xD4}));
    EXPECT_EQ(PacketHeader::headerLength(h), 18u);
    EXPECT_EQ(PacketHeader::payloadLength(h), 0x12345678u);

    uint8_t p[PacketHeader::kMaxSize] = {};
    PacketHeader::write(p, 0, 1, 2, 0, MESSAGE_REQUEST, 0, 0, 1, 0);
    // The header was written with 12 bytes, but a length of 0x10000 makes the patch set flag 1 and
    // fill bytes 12..13 as well. A caller must therefore have room for those two bytes behind the
    // short header.
    PacketHeader::patchLength(p, 0x10000);
    EXPECT_EQ(Bytes(p, p + 14), (Bytes{0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x01}));
}

TEST(PacketHeaderTest, ErrorCodes)
{
    // Bytes 6..7 hold the error code. A plain code is joined with the component, so code 3 from
    // component 4 gives 0x00030004; a code with bit 0x4000 set drops the component, so 0x4001
    // gives 0x40010000 even for component 9. Code 0 stays 0 whatever the component.
    struct Case
    {
        uint8_t b6, b7;
        uint16_t component;
        uint32_t error;
    } cases[] = {
        {0x00, 0x00, 4, 0},
        {0x40, 0x05, 4, 0x40050000u},
        {0x40, 0x01, 9, 0x40010000u},
        {0x00, 0x03, 4, 0x00030004u},
        {0x00, 0x05, 6, 0x00050006u},
    };
    for (const Case& c : cases) {
        const uint8_t h[12] = {0, 0, uint8_t(c.component >> 8), uint8_t(c.component), 0, 1, c.b6, c.b7, 0x30, 0, 0, 1};
        EXPECT_EQ(PacketHeader::error(h), c.error) << int(c.b6) << " " << int(c.b7);
    }
}

TEST_F(FrameTransportTest, ConnectingEndsInSuccessOrFailure)
{
    make();
    // The fake's status steers the outcome: 0 keeps the connect pending, 1 completes it and a
    // negative value fails it. While it is pending, pump() must not call back.
    fake->statusValue = 0;
    ASSERT_TRUE(transport->connect(false, "host", 1));
    transport->pump();
    EXPECT_TRUE(connected.empty());
    EXPECT_EQ(transport->getState(), FrameTransport::STATE_CONNECTING);
    fake->statusValue = 1;
    transport->pump();
    EXPECT_EQ(connected, (std::vector<uint32_t>{0}));
    EXPECT_EQ(transport->getState(), FrameTransport::STATE_CONNECTED);

    // This is the transport's own reset(), which makes it ready for another connect; it does not
    // destroy the object as transport.reset() would.
    transport->reset();
    connected.clear();
    ASSERT_TRUE(transport->connect(false, "host", 1));
    fake->statusValue = -1;
    transport->pump();
    EXPECT_EQ(connected, (std::vector<uint32_t>{0x800D0000u}));
    EXPECT_EQ(transport->getState(), FrameTransport::STATE_CLOSED);

    // A connect refused at once is told by the return value, and the state stays closed.
    fake->connectResult = -9;
    EXPECT_FALSE(transport->connect(false, "host", 1));
    EXPECT_EQ(transport->getState(), FrameTransport::STATE_CLOSED);
}

TEST_F(FrameTransportTest, EmptyPayloadIsACompletePacket)
{
    makeConnected();
    // With length 0 there are no payload bytes to wait for, so the packet must be delivered in the
    // pump that completes its header.
    fake->arrive(Packet(9, 1, MESSAGE_REPLY, 5, {}));
    EXPECT_EQ(transport->pump(), 0u);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].header.size(), 12u);
    EXPECT_TRUE(packets[0].payload.empty());
}

TEST_F(FrameTransportTest, TwoPacketsOfOneReadAreDispatchedInOrder)
{
    makeConnected();
    fake->arrive(Join(Packet(9, 1, MESSAGE_REPLY, 1, {0xAA, 0xBB}), Packet(9, 2, MESSAGE_NOTIFICATION, 0, {0xCC})));
    transport->pump();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(PacketHeader::command(packets[0].header.data()), 1u);
    EXPECT_EQ(packets[0].payload, (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(PacketHeader::command(packets[1].header.data()), 2u);
    EXPECT_EQ(packets[1].payload, (Bytes{0xCC}));
    // Never asked for more than the packet still needed.
    EXPECT_LE(log.largestRead, 12);
}

TEST_F(FrameTransportTest, BytesTricklingInMakeOnePacket)
{
    makeConnected();
    const Bytes packet = Packet(4, 3, MESSAGE_REPLY, 9, {1, 2, 3, 4, 5});
    // The packet is 12 + 5 = 17 bytes, one per pump. The check at the top of each round proves
    // that nothing is handed out after 16 bytes or fewer, so progress must survive between pumps
    // in both header and payload.
    for (size_t i = 0; i < packet.size(); ++i) {
        EXPECT_TRUE(packets.empty());
        fake->arrive({packet[i]});
        transport->pump();
    }
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].payload, (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(FrameTransportTest, HeaderExtensionsAreReadPast)
{
    makeConnected();
    // Flag 2 (extra value) and flag 4 (ignored): a 16-byte header.
    Bytes extra = {0x00, 0x02, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00, 0x10, 0x60, 0x00, 0x03, 0xDE, 0xAD, 0xBE, 0xEF,
                   0x77, 0x88};
    // Flag 1 with a short length: a 14-byte header.
    Bytes extended = {0x00, 0x01, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00, 0x10, 0x10, 0x00, 0x04, 0x00, 0x00, 0x99};
    fake->arrive(Join(extra, extended));
    transport->pump();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].header.size(), 16u);
    EXPECT_EQ(packets[0].payload, (Bytes{0x77, 0x88}));
    EXPECT_EQ(packets[1].header.size(), 14u);
    EXPECT_EQ(packets[1].payload, (Bytes{0x99}));
}

TEST_F(FrameTransportTest, LargePacketGoesThroughATemporaryBlock)
{
    makeConnected();
    // The multiplier 7 is odd, so any 256 consecutive bytes are all different and a shifted or
    // repeated chunk would show up in the comparison.
    Bytes payload(40000);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 7);
    fake->arrive(Join(Packet(9, 1, MESSAGE_REPLY, 2, payload), Packet(9, 2, MESSAGE_REPLY, 3, {0x42})));
    transport->pump();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].payload, payload);
    EXPECT_EQ(packets[1].payload, Bytes{0x42});
    // After the large packet the transport must be back on its normal buffer; the small packet
    // behind it shows that the stream position was kept too.
    EXPECT_FALSE(transport->isReceivingIntoBlock());
    EXPECT_TRUE(disconnected.empty());
}

TEST_F(FrameTransportTest, ReceivedPacketsLeaveNothingBehindOnceHandedOn)
{
    static const char kSecret[] = "session-key-0123456789";
    // The terminator is left out, so the secret is 22 bytes long.
    const Bytes secret(kSecret, kSecret + sizeof kSecret - 1);
    Bytes large(40000, 0x20);
    std::copy(secret.begin(), secret.end(), large.begin() + 30000);
    ScanningAllocator allocator;
    {
        // The transport is created and destroyed inside this scope, so its SDK allocations and
        // their release both go through the scanning allocator.
        ScopedGroupAllocator scoped(kMemoryGroupSdk, allocator);
        makeConnected();
        // A packet that fits the receive buffer, then one that goes through a temporary block.
        fake->arrive(Join(Packet(9, 1, MESSAGE_REPLY, 2, secret), Packet(9, 2, MESSAGE_REPLY, 3, large)));
        transport->pump();
        ASSERT_EQ(packets.size(), 2u);
        EXPECT_EQ(packets[0].payload, secret);
        // Has to be read while the transport still exists, since it points into the transport's
        // own buffer.
        const uint8_t* memory = transport->getReceiveMemory();
        EXPECT_EQ(memmem(memory, transport->getReceiveMemorySize(), kSecret, 8), nullptr);
        // Destroys the transport so that its buffers are freed and scanned before the checks
        // below.
        transport.reset();
    }
    EXPECT_FALSE(allocator.freedContains("session-key"));
    EXPECT_TRUE(allocator.mSizes.empty());
}

TEST_F(FrameTransportTest, PacketAboveTheIncomingLimitIsRefused)
{
    makeConnected();
    // 600,000 bytes: flag 1, length bytes 0x0009 and 0x27C0.
    fake->arrive({0x27, 0xC0, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00, 0x10, 0x10, 0x00, 0x01, 0x00, 0x09});
    // Only the 14 header bytes have arrived, so the refusal rests on the announced length, before
    // any payload is read. The same error is returned and passed to the disconnect callback.
    EXPECT_EQ(transport->pump(), 0x800F0000u);
    EXPECT_EQ(disconnected, (std::vector<uint32_t>{0x800F0000u}));
    EXPECT_TRUE(packets.empty());
    EXPECT_EQ(transport->getState(), FrameTransport::STATE_CLOSED);
}

TEST_F(FrameTransportTest, ClosedStreamReportsServerDisconnect)
{
    makeConnected();
    fake->arrive({0x00, 0x05, 0x00, 0x09});
    fake->closed = true;
    // The four bytes that came before the close are taken first; the close is reported by the next
    // pump, although the header is still incomplete.
    transport->pump();
    EXPECT_TRUE(disconnected.empty());
    transport->pump();
    EXPECT_EQ(disconnected, (std::vector<uint32_t>{0x800E0000u}));
    EXPECT_EQ(transport->getState(), FrameTransport::STATE_CLOSED);
    EXPECT_EQ(transport->getStage(), FrameTransport::STAGE_HEADER);
}

TEST_F(FrameTransportTest, SendBuildsThePacketAndWipesWhatWasSent)
{
    makeConnected({32768, 524288, 256, 0});
    FrameText request(kMemoryGroupSdk);
    request.mText.set("abc");
    // The packet has 12 + 9 = 21 bytes and goes out as 10 in send(), then 10 and 1 in the two
    // pumps.
    fake->sendLimit = 10;
    EXPECT_EQ(transport->send(3, 0x0009, 0x0016, MESSAGE_REQUEST, 0x12345, &request), 10);
    transport->pump();
    transport->pump();
    const Bytes expected = {0x00, 0x09, 0x00, 0x09, 0x00, 0x16, 0x00, 0x00, 0x03, 0x01, 0x23, 0x45,
                            0xD2, 0x99, 0x00, 0x01, 0x04, 'a', 'b', 'c', 0x00};
    EXPECT_EQ(log.sent, expected);
    const uint8_t* memory = transport->getSendMemory();
    // The bytes already sent must be zeroed in the buffer, so message text does not linger there.
    EXPECT_EQ(Bytes(memory, memory + transport->getSendMemorySize()), Bytes(transport->getSendMemorySize(), 0));
}

TEST_F(FrameTransportTest, PacketTooLargeForTheSendBufferUsesTheLargeOne)
{
    makeConnected({32768, 524288, 64, 4096});
    fake->sendLimit = 0; // nothing leaves yet: the first packet waits in the send buffer
    EXPECT_EQ(transport->send(0, 1, 1, MESSAGE_REQUEST, 1, nullptr), 0);
    FrameText request(kMemoryGroupSdk);
    const std::string text(99, 'x');
    request.mText.set(text.c_str());
    // The packet needs 12 + 106 = 118 bytes and does not fit the 64-byte buffer, so it goes to the
    // 4096-byte one. It must still leave after the 12-byte packet already waiting, which the
    // commands checked below prove.
    EXPECT_EQ(transport->send(0, 1, 2, MESSAGE_REQUEST, 2, &request), 0);
    EXPECT_TRUE(transport->hasLargeSendBuffer());
    fake->sendLimit = 1 << 30;
    transport->pump();
    EXPECT_FALSE(transport->hasLargeSendBuffer());
    // 12 + 12 + 4 (field header) + 2 (length 100 as a varint: 0x80|36, 1) + 100.
    ASSERT_EQ(log.sent.size(), 130u);
    EXPECT_EQ(PacketHeader::command(log.sent.data()), 1u);
    EXPECT_EQ(PacketHeader::command(log.sent.data() + 12), 2u);
    EXPECT_EQ(PacketHeader::payloadLength(log.sent.data() + 12), 106u);

    // Too large even for the large buffer: nothing of it stays.
    const std::string huge(5000, 'y');
    request.mText.set(huge.c_str());
    EXPECT_EQ(transport->send(0, 1, 3, MESSAGE_REQUEST, 3, &request), -1);
    EXPECT_FALSE(transport->hasLargeSendBuffer());
    EXPECT_EQ(log.sent.size(), 130u);
}

TEST_F(FrameTransportTest, SendBufferOfAtLeast65537BytesAlwaysWritesTheLongHeader)
{
    // With 70000 bytes a payload could exceed 0xFFFF, so flag 1 and bytes 12..13 are there even
    // for a length of 0. The 0x11 in byte 9 is flag 1 plus the top bits of the id.
    makeConnected({32768, 524288, 70000, 0});
    EXPECT_EQ(transport->send(1, 4, 5, MESSAGE_REQUEST, 0x12345, nullptr), 14);
    EXPECT_EQ(log.sent, (Bytes{0x00, 0x00, 0x00, 0x04, 0x00, 0x05, 0x00, 0x00, 0x01, 0x11, 0x23, 0x45, 0x00, 0x00}));
}

TEST_F(FrameTransportTest, FailedSendReportsServerDisconnect)
{
    makeConnected();
    fake->sendResult = -1;
    // The disconnect callback runs inside send() itself, without a pump, so callers must expect
    // the state to change during the call.
    transport->send(0, 1, 1, MESSAGE_REQUEST, 1, nullptr);
    EXPECT_EQ(disconnected, (std::vector<uint32_t>{0x800E0000u}));
    EXPECT_EQ(transport->getState(), FrameTransport::STATE_CLOSED);
}

} // namespace
