/*
 * Drives a message connection against a local telemetry server, and in the last test against a
 * fake link that cuts a message short. The connection reads a held clock that moves only when a
 * test advances it, while the waiting loops here run on real time. Connects and losses arrive in
 * the message stream as empty notices, which Next reads like any message and ExpectNotice checks
 * by code. A frame is a 12-byte header (kind, code, length) and then the payload, and the length
 * counts the header too.
 */
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldMsgConn.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/KeldSslTestHooks.h"

#include "AxlNetwork/tests/support/KeldHeldTick.h"
#include "AxlNetwork/tests/support/KeldTelemetryTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using KeldTest::TelemetryFrame;

// The IPv4 loopback address as a number, with the first octet in the highest byte.
constexpr uint32_t kLoopback = 0x7F000001u;
constexpr uint32_t kStat = KeldFourCC("stat");

struct tSeen
{
    // Stays negative when nothing arrived. Zero is a real length, used by notices and by empty
    // messages.
    int mLength = -1;
    uint32_t mKind = 0;
    uint32_t mCode = 0;
    std::string mPayload;
};

class KeldMsgConnTest : public ::testing::Test
{
protected:
    // The connection is not made here, because each test picks its own buffer size and may first
    // change how the server behaves.
    void SetUp() override
    {
        ASSERT_EQ(KeldSockStartup(0), 0);
        ASSERT_NE(mServer.Start(), 0);
    }
    void TearDown() override
    {
        KeldMsgConnFree(mConn);
        mServer.Stop();
        KeldSockShutdown(0);
    }
    // The size bounds input and output alike; the tests below fill 64 bytes in both directions.
    void Make(int size)
    {
        mConn = KeldMsgConnNew(size);
        ASSERT_NE(mConn, nullptr);
    }
    // Pumps (real time, up to ms) until a message waits; it is read and consumed.
    tSeen Next(int ms = 20000)
    {
        tSeen seen;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The loop calls Peek and never Pump, so it relies on Peek to move the connection along.
        while (std::chrono::steady_clock::now() < end) {
            const char* payload = nullptr;
            seen.mLength = KeldMsgConnPeek(mConn, &seen.mKind, &seen.mCode, &payload);
            if (seen.mLength >= 0) {
                // Copied before Recv, which consumes the message the pointer refers to.
                seen.mPayload.assign(payload, size_t(seen.mLength));
                EXPECT_EQ(payload[seen.mLength], 0); // terminated in place
                KeldMsgConnRecv(mConn, nullptr, nullptr, nullptr, 0);
                return seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Timed out: the length is the negative result of the last Peek, so a caller's length
        // check fails.
        return seen;
    }
    void PumpFor(int ms)
    {
        // At least one pump, however late the thread runs.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            KeldMsgConnPump(mConn);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < end);
    }
    void ExpectNotice(uint32_t code)
    {
        const tSeen seen = Next();
        EXPECT_EQ(seen.mLength, 0);
        EXPECT_EQ(seen.mKind, 0xFFFFFFFFu);
        EXPECT_EQ(seen.mCode, code);
    }

    // Must be declared before mScope. Members are built in order and destroyed in reverse, so the
    // clock exists for the whole life of the scope that refers to it.
    KeldTest::cHeldTick mClock;
    Zo::Time::cScopedClock mScope{mClock};
    KeldTest::cTelemetryTestServer mServer;
    KeldMsgConn* mConn = nullptr;
};

TEST_F(KeldMsgConnTest, MessageQueuedWhileDisconnectedReconnectsAfterTheConnectedNotice)
{
    Make(256);
    ASSERT_EQ(KeldMsgConnConnect(mConn, nullptr, kLoopback, mServer.Port()), 0);
    // The states seen in this test are 2 while connecting, 3 when connected and 4 after a
    // disconnect.
    EXPECT_EQ(KeldMsgConnQuery(mConn, kStat, nullptr, 0), 2);
    // Length -1 means a text, sent with its terminating zero: "hello" becomes 6 bytes.
    ASSERT_EQ(KeldMsgConnSend(mConn, KeldFourCC("test"), 7, "hello", -1), 0);
    ExpectNotice(0xFFFFFFFFu);
    EXPECT_EQ(KeldMsgConnQuery(mConn, kStat, nullptr, 0), 3);
    EXPECT_EQ(KeldMsgConnQuery(mConn, KeldFourCC("port"), nullptr, 0), mServer.Port());
    EXPECT_EQ(uint32_t(KeldMsgConnQuery(mConn, KeldFourCC("ladr"), nullptr, 0)), kLoopback);
    EXPECT_NE(KeldMsgConnQuery(mConn, KeldFourCC("lprt"), nullptr, 0), 0);
    PumpFor(20);
    ASSERT_TRUE(mServer.WaitForMessages(1, 20000));

    EXPECT_EQ(KeldMsgConnDisconnect(mConn), 0);
    EXPECT_EQ(KeldMsgConnQuery(mConn, kStat, nullptr, 0), 4);
    // Sending is enough to reconnect; there is no second Connect. An explicit length of 0 gives an
    // empty payload, where -1 would have carried the zero.
    ASSERT_EQ(KeldMsgConnSend(mConn, KeldFourCC("more"), 8, "", 0), 0);
    ExpectNotice(0xFFFFFFFFu);
    PumpFor(20);
    ASSERT_TRUE(mServer.WaitForMessages(2, 20000));
    const auto messages = mServer.Messages();
    EXPECT_EQ(messages[0].mKind, KeldFourCC("test"));
    EXPECT_EQ(messages[0].mCode, 7u);
    EXPECT_EQ(messages[0].mPayload, std::string("hello", 6)); // the text goes with its zero
    EXPECT_EQ(messages[0].mConnection, 1);
    EXPECT_EQ(messages[1].mKind, KeldFourCC("more"));
    EXPECT_EQ(messages[1].mPayload, "");
    EXPECT_EQ(messages[1].mConnection, 2);
}

TEST_F(KeldMsgConnTest, RefusedServerIsRetriedEvery7500Ms)
{
    mServer.Refuse(true);
    Make(256);
    KeldMsgConnConnect(mConn, nullptr, kLoopback, mServer.Port());
    ASSERT_EQ(KeldMsgConnSend(mConn, KeldFourCC("test"), 1, "x", -1), 0);
    PumpFor(100); // the first attempt fails
    EXPECT_EQ(KeldMsgConnQuery(mConn, kStat, nullptr, 0), 2);
    // 12 header bytes plus "x" and its zero; the failed attempt did not drop the message.
    EXPECT_EQ(KeldMsgConnQuery(mConn, KeldFourCC("obuf"), nullptr, 0), 14);
    mServer.Refuse(false);
    // One millisecond short of the retry time. Pumping for 100 real milliseconds adds nothing to
    // the held clock, so no attempt may be made yet.
    mClock.AdvanceMilliseconds(7499);
    PumpFor(100);
    EXPECT_EQ(mServer.Connections(), 0);
    mClock.AdvanceMilliseconds(1);
    ExpectNotice(0xFFFFFFFFu);
    PumpFor(20);
    EXPECT_TRUE(mServer.WaitForMessages(1, 20000));
    EXPECT_EQ(mServer.Connections(), 1);
}

TEST_F(KeldMsgConnTest, BadLengthInAHeaderLosesTheConnection)
{
    struct tCase
    {
        uint32_t mLength;
    };
    // The two values just outside the range: 11 is less than the header itself, and 257 is one
    // more than the 256-byte buffer.
    for (const tCase c : {tCase{11}, tCase{257}}) {
        SCOPED_TRACE(c.mLength);
        KeldMsgConnFree(mConn);
        Make(256);
        KeldMsgConnConnect(mConn, nullptr, kLoopback, mServer.Port());
        ExpectNotice(0xFFFFFFFFu);
        std::string header = TelemetryFrame(KeldFourCC("answ"), 0, "");
        // Overwrites the length in a valid frame, highest byte first: 257 becomes 0, 0, 1, 1.
        header[8] = char(c.mLength >> 24);
        header[9] = char(c.mLength >> 16);
        header[10] = char(c.mLength >> 8);
        header[11] = char(c.mLength);
        // Only 76 bytes are sent, so with a length of 257 the loss must come from the header and
        // not from a complete message.
        mServer.SendRaw(header + std::string(64, 'z'));
        ExpectNotice(0xFEFEFEFEu);
        EXPECT_EQ(KeldMsgConnQuery(mConn, kStat, nullptr, 0), 4);
    }
}

TEST_F(KeldMsgConnTest, MessageThatFillsTheInputReadsBackIntact)
{
    Make(64);
    KeldMsgConnConnect(mConn, nullptr, kLoopback, mServer.Port());
    ExpectNotice(0xFFFFFFFFu);
    // 12 + 52 = 64, the whole input buffer. Next also checks for a zero at payload[52], one byte
    // past the frame. The marked first and last bytes would show a shift or a cut at either end.
    std::string payload(52, 'p');
    payload[0] = 'A';
    payload[51] = 'Z';
    mServer.SendRaw(TelemetryFrame(KeldFourCC("full"), 3, payload) + TelemetryFrame(KeldFourCC("next"), 4, "ok"));
    const tSeen full = Next();
    EXPECT_EQ(full.mLength, 52);
    EXPECT_EQ(full.mKind, KeldFourCC("full"));
    EXPECT_EQ(full.mCode, 3u);
    EXPECT_EQ(full.mPayload, payload);
    const tSeen next = Next();
    EXPECT_EQ(next.mKind, KeldFourCC("next"));
    EXPECT_EQ(next.mPayload, "ok");
}

TEST_F(KeldMsgConnTest, RecvCopiesAtMostTheBufferAndConsumes)
{
    Make(64);
    KeldMsgConnConnect(mConn, nullptr, kLoopback, mServer.Port());
    ExpectNotice(0xFFFFFFFFu);
    mServer.SendRaw(TelemetryFrame(KeldFourCC("long"), 9, "abcdefgh"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Waits without consuming, unlike Next, so that the message is still there for the Recv under
    // test.
    while (KeldMsgConnPeek(mConn, nullptr, nullptr, nullptr) < 0 && std::chrono::steady_clock::now() < end)
        KeldMsgConnPump(mConn);
    char buffer[4] = {};
    uint32_t kind = 0;
    uint32_t code = 0;
    EXPECT_EQ(KeldMsgConnRecv(mConn, &kind, &code, buffer, sizeof buffer), 4);
    // The buffer is full and has no terminating zero, so the string is built with an explicit
    // length.
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(code, 9u);
    // The four bytes that did not fit are gone with the message.
    EXPECT_EQ(KeldMsgConnPeek(mConn, nullptr, nullptr, nullptr), -1);
}

TEST_F(KeldMsgConnTest, MessageLargerThanTheFreeOutputIsRefusedAndChangesNothing)
{
    Make(64); // not connected: nothing leaves the output
    const std::string forty(40, 'f');
    ASSERT_EQ(KeldMsgConnSend(mConn, KeldFourCC("abcd"), 0, forty.data(), 40), 0);
    EXPECT_EQ(KeldMsgConnQuery(mConn, KeldFourCC("obuf"), nullptr, 0), 52);
    // 52 of 64 bytes are used, and this message would need 13 of the 12 left.
    EXPECT_EQ(KeldMsgConnSend(mConn, KeldFourCC("abcd"), 0, "x", 1), -1);
    EXPECT_EQ(KeldMsgConnQuery(mConn, KeldFourCC("obuf"), nullptr, 0), 52);
    EXPECT_EQ(KeldMsgConnSend(mConn, KeldFourCC("abcd"), 0, nullptr, 0), 0); // exactly the 12 left
    EXPECT_EQ(KeldMsgConnQuery(mConn, KeldFourCC("obuf"), nullptr, 0), 64);
    EXPECT_EQ(KeldMsgConnConnect(mConn, nullptr, kLoopback, mServer.Port()), 0);
    PumpFor(50);
    ASSERT_TRUE(mServer.WaitForMessages(2, 20000));
    EXPECT_EQ(mServer.Messages()[0].mPayload, forty);
    EXPECT_EQ(KeldMsgConnConnect(mConn, nullptr, kLoopback, mServer.Port()), -1); // a record exists
}

// A fake link: the first connection takes 5 bytes and then fails; later ones take everything.
struct tCutLink
{
    // Also the index into mWire, so it must stay below 3.
    int mConnection = 0; // bumped by the test before each new connection takes bytes
    std::string mWire[3];
    static int Send(void* context, const void* data, int length)
    {
        auto* link = static_cast<tCutLink*>(context);
        std::string& wire = link->mWire[link->mConnection];
        if (link->mConnection == 0) {
            if (wire.size() >= 5)
                return -1;
            // A partial send: it accepts up to 5 bytes, and once 5 are stored the next call fails.
            const int take = length < 5 ? length : 5;
            wire.append(static_cast<const char*>(data), size_t(take));
            return take;
        }
        wire.append(static_cast<const char*>(data), size_t(length));
        return length;
    }
    static int Recv(void*, void*, int) { return 0; }
};

TEST(KeldMsgConnLink, MessageCutByALostConnectionGoesOutWholeOnTheNext)
{
    KeldTest::cHeldTick clock;
    Zo::Time::cScopedClock scope(clock);
    tCutLink link;
    const KeldSslTransport transport{&tCutLink::Send, &tCutLink::Recv, &link};
    KeldMsgConn* conn = KeldMsgConnNew(128);
    // Set before Connect, so that the connection uses the fake link from its first byte.
    KeldMsgConnSetTransportForTest(conn, &transport);
    KeldMsgConnConnect(conn, "peer", kLoopback, 1);
    ASSERT_EQ(KeldMsgConnSend(conn, KeldFourCC("abcd"), 2, "payload", -1), 0);
    for (int i = 0; i < 4; ++i)
        KeldMsgConnPump(conn);
    EXPECT_EQ(link.mWire[0].size(), 5u);
    uint32_t kind = 0;
    uint32_t code = 0;
    // The connected notice, then the lost one.
    EXPECT_EQ(KeldMsgConnRecv(conn, &kind, &code, nullptr, 0), 0);
    EXPECT_EQ(code, 0xFFFFFFFFu);
    // Moved on before the lost notice is consumed, so that bytes of the next connection land in
    // mWire[1] and do not meet the failing branch.
    link.mConnection = 1;
    EXPECT_EQ(KeldMsgConnRecv(conn, &kind, &code, nullptr, 0), 0);
    EXPECT_EQ(code, 0xFEFEFEFEu);
    for (int i = 0; i < 4; ++i)
        KeldMsgConnPump(conn); // output waits: connected again at once
    // The full 20 bytes (12 + 8) from the header on, not the 15 that were left over from the cut.
    EXPECT_EQ(link.mWire[1], TelemetryFrame(KeldFourCC("abcd"), 2, std::string("payload", 8)));
    KeldMsgConnFree(conn);
}

} // namespace
