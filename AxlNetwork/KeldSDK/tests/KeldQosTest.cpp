/*
 * Tests quality-of-service probing at three levels: the datagram and answer readers fed by hand, a
 * client with real sockets, and whole runs against a local HTTP server and UDP responder. A
 * request goes from latency replies to bandwidth echoes to the firewall type, and each stage takes
 * its ids, ports and counts from an HTTP answer. A latency-only request ends after the first
 * stage. Progress is kept as flags and a phase in the request record; the flow tests poll the
 * flags through Query and also receive them in a callback.
 */
#include "AxlNetwork/KeldSDK/KeldQos.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Highest byte first, whatever the host's own order: 0x0A000001 becomes 0A 00 00 01.
void Put(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// A reply to a latency probe: the probe, the address and port seen, the stated echo length
// and the echo bytes actually carried.
std::vector<uint8_t> LatencyReply(uint32_t id, uint32_t user, uint32_t sendTick, uint32_t statedEcho,
                                  const std::string& echo)
{
    // Five words, the address, the port and the stated length make 30 bytes before the echo. The
    // stated length is separate from the echo given, so a test can make the two disagree.
    std::vector<uint8_t> out;
    for (uint32_t w : {id, 0u, 0u, user, sendTick})
        Put(out, w);
    Put(out, 0x0A000001u);
    out.push_back(0x12);
    out.push_back(0x34);
    Put(out, statedEcho);
    out.insert(out.end(), echo.begin(), echo.end());
    return out;
}

std::vector<uint8_t> BandwidthEcho(uint32_t id, uint32_t serverId, uint32_t secret, uint32_t index, uint32_t echo,
                                   size_t size)
{
    std::vector<uint8_t> out;
    for (uint32_t w : {id, serverId, secret, index, 3u, echo})
        Put(out, w);
    // Pads the six words with zeros up to the probe size; a size of 24 adds nothing.
    out.resize(size, 0);
    return out;
}

class KeldQosTest : public ::testing::Test
{
protected:
    // Links a hand-made request into a zeroed client, so the reader runs without sockets or HTTP.
    void SetUp() override
    {
        mRequest.mResult.mRequestId = 5;
        mRequest.mProbesWanted = 2;
        mRequest.mPhase = kKeldQosLatency;
        mQos.mRequests = &mRequest;
    }
    // Acts as the receive path for a datagram from 0x7F000001, port 4000, at tick now. The result
    // is the number of reply bytes written to mReply, or 0 when there is nothing to send back.
    int Feed(const std::vector<uint8_t>& datagram, uint32_t now)
    {
        return KeldQosReadDatagram(&mQos, datagram.data(), int(datagram.size()), 0x7F000001u, 4000, now, mReply,
                                   sizeof mReply);
    }
    KeldQos mQos{};
    KeldQosRequestRecord mRequest{};
    // Room for the 30 fixed bytes and the longest echo, 256.
    uint8_t mReply[30 + 256]{};
};

TEST_F(KeldQosTest, LatencyRepliesKeepMinimumMedianEchoAndMoveOn)
{
    // Latency is the arrival tick minus the send tick carried in the reply: 1040 - 1000 = 40.
    EXPECT_EQ(Feed(LatencyReply(5, 0, 1000, 3, "abc"), 1040), 0);
    // A reference, so the checks after the second Feed see the updated result.
    const QosResult& r = mRequest.mResult;
    EXPECT_EQ(r.mReplies, 1);
    EXPECT_EQ(r.mFlags, kKeldQosFirstReply | kKeldQosEchoData);
    EXPECT_EQ(r.mMinLatency, 40);
    EXPECT_EQ(r.mMedianLatency, 40);
    EXPECT_EQ(r.mEchoLength, 3);
    EXPECT_EQ(std::memcmp(r.mEchoData, "abc", 3), 0);
    EXPECT_EQ(r.mAddress, 0x7F000001u);
    // Compared byte by byte because the socket address holds network order, which makes the check
    // the same on any host.
    const uint8_t* ext = reinterpret_cast<const uint8_t*>(&r.mExternal.sin_addr);
    EXPECT_EQ(ext[0], 0x0A);
    EXPECT_EQ(ext[3], 0x01);
    const uint8_t* port = reinterpret_cast<const uint8_t*>(&r.mExternal.sin_port);
    EXPECT_EQ(port[0], 0x12);
    EXPECT_EQ(port[1], 0x34);

    Feed(LatencyReply(5, 0, 1000, 2, "zz"), 1010);
    EXPECT_EQ(r.mReplies, 2);
    EXPECT_EQ(r.mMinLatency, 10);
    // With an even number of samples the upper of the two middle ones is taken.
    EXPECT_EQ(r.mMedianLatency, 40); // the middle of {10, 40}
    EXPECT_EQ(std::memcmp(r.mEchoData, "abc", 3), 0); // the first echo is kept
    // Two replies were wanted and two came, so the request also leaves the latency phase.
    EXPECT_EQ(r.mFlags, kKeldQosFirstReply | kKeldQosEchoData | kKeldQosAllAnswered);
    EXPECT_EQ(mRequest.mPhase, kKeldQosAskBandwidth);
}

TEST_F(KeldQosTest, EchoDataIsBoundedByBufferAndDatagram)
{
    struct Case
    {
        uint32_t stated;
        size_t carried;
        int kept;
    };
    // What is kept is the smallest of the stated length, the bytes carried and the 256-byte
    // buffer. Stating 0xFFFFFFFF with 5 bytes carried keeps 5, so the length must not turn
    // negative on the way.
    for (const Case c : {Case{0xFFFFFFFFu, 5, 5}, Case{1000, 300, 256}, Case{40, 10, 10}, Case{2, 10, 2},
                         Case{0, 10, 0}}) {
        KeldQosRequestRecord request{};
        request.mResult.mRequestId = 5;
        // Two are wanted but one is fed, so the request is still in its latency stage when it is
        // checked.
        request.mProbesWanted = 2;
        mQos.mRequests = &request;
        Feed(LatencyReply(5, 0, 1, c.stated, std::string(c.carried, 'e')), 2);
        EXPECT_EQ(request.mResult.mEchoLength, c.kept) << c.stated << " " << c.carried;
        EXPECT_EQ((request.mResult.mFlags & kKeldQosEchoData) != 0, c.kept > 0);
        EXPECT_EQ(request.mResult.mReplies, 1);
    }
}

TEST_F(KeldQosTest, ShortZeroAndUnknownDatagramsAreDropped)
{
    std::vector<uint8_t> shortReply = LatencyReply(5, 0, 1, 0, "");
    // One byte less than the fixed part of a latency reply.
    shortReply.resize(29);
    Feed(shortReply, 2);
    Feed(BandwidthEcho(5, 7, 8, 1, 0, 24), 2); // six words of a bandwidth echo
    Feed(std::vector<uint8_t>(4, 0x01), 2);
    EXPECT_EQ(mQos.mCounters[kKeldQosShortDropped], 3u);
    // An id of zero has a counter of its own and is not counted as unknown.
    Feed(LatencyReply(0, 0, 1, 0, ""), 2);
    EXPECT_EQ(mQos.mCounters[kKeldQosZeroDropped], 1u);
    // The only request in the list has id 5.
    Feed(LatencyReply(6, 0, 1, 0, ""), 2);
    EXPECT_EQ(mQos.mCounters[kKeldQosUnknownDropped], 1u);
    EXPECT_EQ(mRequest.mResult.mReplies, 0);
    EXPECT_EQ(mRequest.mResult.mFlags, 0u);

    // A request that has ended ignores late replies, even with a matching id.
    mRequest.mResult.mFlags = kKeldQosTimedOut;
    Feed(LatencyReply(5, 0, 1, 0, ""), 2);
    EXPECT_EQ(mRequest.mResult.mReplies, 0);
}

TEST_F(KeldQosTest, ProbesAreAnsweredOnlyInListenMode)
{
    std::vector<uint8_t> probe;
    // A probe is the first five words of a reply, 20 bytes, without the address, port and echo.
    for (uint32_t w : {9u, 0u, 0u, 1u, 77u})
        Put(probe, w);
    EXPECT_EQ(Feed(probe, 1), 0);
    EXPECT_EQ(mQos.mCounters[kKeldQosProbesReceived], 1u);
    EXPECT_EQ(mQos.mCounters[kKeldQosProbesAnswered], 0u);

    mQos.mListen = true;
    std::memcpy(mQos.mEchoData, "hi", 2);
    mQos.mEchoLength = 2;
    // 30 fixed bytes plus the 2 bytes of "hi".
    ASSERT_EQ(Feed(probe, 1), 32);
    EXPECT_EQ(std::memcmp(mReply, probe.data(), 20), 0);
    // What follows the copied probe: the sender's address, its port 4000 as 0F A0, the echo length
    // 2 and the echo.
    const uint8_t tail[] = {0x7F, 0, 0, 1, 0x0F, 0xA0, 0, 0, 0, 2, 'h', 'i'};
    EXPECT_EQ(std::memcmp(mReply + 20, tail, sizeof tail), 0);
    EXPECT_EQ(mQos.mCounters[kKeldQosProbesAnswered], 1u);
}

TEST_F(KeldQosTest, LatencyOnlyCompletesAfterAllWantedReplies)
{
    mRequest.mProbesWanted = 4;
    // These replies carry 1 in their fourth word, where the tests above use 0.
    Feed(LatencyReply(5, 1, 1, 0, ""), 2);
    // One reply of four already sets the all-answered flag here, so completion has to be judged by
    // the complete flag.
    EXPECT_EQ(mRequest.mResult.mFlags, kKeldQosFirstReply | kKeldQosAllAnswered);
    for (int i = 0; i < 3; ++i)
        Feed(LatencyReply(5, 1, 1, 0, ""), 2);
    EXPECT_TRUE(mRequest.mResult.mFlags & kKeldQosComplete);
    // The phase does not move on to bandwidth.
    EXPECT_EQ(mRequest.mPhase, kKeldQosLatency);
}

TEST_F(KeldQosTest, BandwidthEchoesMeasureAndEndThePhase)
{
    mRequest.mPhase = kKeldQosWaitBandwidth;
    mRequest.mServerId = 77;
    mRequest.mServerSecret = 88;
    mRequest.mProbeSize = 1000;
    mRequest.mNumProbes = 3;
    // The first echo starts the interval, and its bytes count towards the total.
    Feed(BandwidthEcho(5, 77, 88, 1, 0xABCD, 1000), 100);
    EXPECT_EQ(mRequest.mResult.mBandwidthEcho, 0xABCDu);
    // Must leave the measurement alone: counted as a third echo over the same 10 ms, it would
    // raise the next figure to 2400000.
    Feed(BandwidthEcho(5, 77, 99, 2, 0, 1000), 105); // wrong secret
    Feed(BandwidthEcho(5, 77, 88, 2, 0, 1000), 110);
    // The factor 8000 turns bytes per millisecond into bits per second. The interval runs from the
    // first echo: 110 - 100 = 10.
    EXPECT_EQ(mRequest.mResult.mBandwidth, 1600000u); // 2 x 1000 x 8000 / 10
    Feed(BandwidthEcho(5, 77, 88, 3, 0, 1000), 120);
    EXPECT_EQ(mRequest.mResult.mBandwidth, 1200000u); // 3 x 1000 x 8000 / 20
    // The third of three probes ends the phase, but the firewall type is still unknown, so the
    // request is not complete.
    EXPECT_EQ(mRequest.mPhase, kKeldQosAskFirewall);
    EXPECT_FALSE(mRequest.mResult.mFlags & kKeldQosComplete);

    // With the type known there is nothing left to ask, and feeding the last echo again completes
    // the request.
    mQos.mFirewallKnown = true;
    Feed(BandwidthEcho(5, 77, 88, 3, 0, 1000), 120);
    EXPECT_TRUE(mRequest.mResult.mFlags & kKeldQosComplete);
}

TEST(KeldQosAnswerTest, QosAnswerIsReadAndBounded)
{
    struct Case
    {
        const char* text;
        int phase;
        int result;
        int probes;
        int size;
    };
    const std::string tail = "<qosport>7674</qosport><requestid>9</requestid><reqsecret>11</reqsecret></qos>";
    const std::string good = "<?xml version=\"1.0\"?><qos><numprobes>10</numprobes><probesize>500</probesize>" + tail;
    const std::string big = "<qos><numprobes>1000</numprobes><probesize>5000</probesize>" + tail;
    const std::string one = "<qos><numprobes>1</numprobes><probesize>500</probesize>" + tail;
    const std::string noPort = "<qos><numprobes>10</numprobes><probesize>500</probesize><requestid>9</requestid></qos>";
    const std::string noId = "<qos><numprobes>10</numprobes><qosport>7674</qosport><requestid>0</requestid></qos>";
    // Counts and sizes are cut to 64 and 1264. A single probe is refused in phase 2 and accepted
    // in phase 0. A missing port or a zero request id fails in phase 0 too, yet the numbers read
    // by then remain in the record.
    for (const Case c : {Case{good.c_str(), 2, 0, 10, 500}, Case{big.c_str(), 2, 0, 64, 1264},
                         Case{one.c_str(), 2, -1, 1, 500}, Case{one.c_str(), 0, 0, 1, 500},
                         Case{noPort.c_str(), 0, -1, 10, 500}, Case{noId.c_str(), 0, -1, 10, 0}, Case{"", 0, -1, 0, 0}}) {
        KeldQosRequestRecord request{};
        request.mPhase = c.phase;
        EXPECT_EQ(KeldQosReadAnswer(&request, c.text), c.result) << c.text;
        EXPECT_EQ(request.mNumProbes, c.probes) << c.text;
        EXPECT_EQ(request.mProbeSize, c.size) << c.text;
        EXPECT_EQ((request.mResult.mFlags & kKeldQosFailed) != 0, c.result != 0);
    }
    KeldQosRequestRecord request{};
    ASSERT_EQ(KeldQosReadAnswer(&request, good.c_str()), 0);
    EXPECT_EQ(request.mTargetPort, 7674);
    EXPECT_EQ(request.mServerId, 9u);
    EXPECT_EQ(request.mServerSecret, 11u);
}

TEST(KeldQosAnswerTest, FirewallInterfacesAreBoundedByTheLists)
{
    // Claims five interfaces and lists three. The record keeps two, so neither the claim nor the
    // list length alone decides the count.
    const char* text = "<firewall><numinterfaces>5</numinterfaces><ips><ips>1.2.3.4</ips><ips>5.6.7.8</ips>"
                       "<ips>9.9.9.9</ips></ips><ports><ports>100</ports><ports>200</ports><ports>300</ports></ports>"
                       "<requestid>3</requestid><reqsecret>4</reqsecret></firewall>";
    KeldQosRequestRecord request{};
    ASSERT_EQ(KeldQosReadFirewallAnswer(&request, text), 0);
    EXPECT_EQ(request.mNumInterfaces, 2);
    EXPECT_EQ(request.mInterfaceAddress[0], 0x01020304u);
    EXPECT_EQ(request.mInterfaceAddress[1], 0x05060708u);
    EXPECT_EQ(request.mInterfacePort[1], 200);
    EXPECT_EQ(request.mFirewallId, 3u);

    const char* oneListed = "<firewall><numinterfaces>2</numinterfaces><ips><ips>1.2.3.4</ips></ips>"
                            "<ports><ports>100</ports></ports><requestid>3</requestid></firewall>";
    KeldQosRequestRecord one{};
    ASSERT_EQ(KeldQosReadFirewallAnswer(&one, oneListed), 0);
    // The claim of two is cut down to the single pair listed.
    EXPECT_EQ(one.mNumInterfaces, 1);

    const char* noLists = "<firewall><numinterfaces>2</numinterfaces><requestid>3</requestid></firewall>";
    KeldQosRequestRecord none{};
    // Without any address and port pair the answer is useless, so the request is marked as failed.
    EXPECT_EQ(KeldQosReadFirewallAnswer(&none, noLists), -1);
    EXPECT_TRUE(none.mResult.mFlags & kKeldQosFailed);
}

} // namespace

#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"

namespace {

class KeldQosClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(KeldSockStartup(0), 0);
        // No test server runs for this fixture; its tests check only calls that give their result
        // at once, without pumping.
        mQos = KeldQosNew(nullptr, nullptr, 8080);
        ASSERT_NE(mQos, nullptr);
    }
    void TearDown() override
    {
        KeldQosFree(mQos);
        KeldSockShutdown(0);
    }
    KeldQos* mQos = nullptr;
};

TEST_F(KeldQosClientTest, TakenLocalPortFallsBackToAnother)
{
    // Stays open until the end of the test, so the port is still taken when the request opens its
    // own socket.
    KeldSocket* holder = KeldSockOpen(AF_INET, kKeldSockDatagram, 0);
    ASSERT_NE(holder, nullptr);
    sockaddr address;
    KeldSockAddrSet(&address, 0, 7673);
    KeldSockBind(holder, &address, sizeof address); // taken by us or by someone else
    EXPECT_EQ(KeldQosSet(mQos, KeldFourCC("lena"), 0, nullptr), -2); // no socket yet
    const uint32_t id = KeldQosRequest(mQos, "127.0.0.1", 7674, 0, 0, 0, 0);
    EXPECT_EQ(id, 2u);
    // Gives the port really bound, which is how the fallback shows.
    const int port = KeldQosQuery(mQos, KeldFourCC("clpt"), 0, nullptr, 0);
    EXPECT_GT(port, 0);
    EXPECT_NE(port, 7673);
    EXPECT_EQ(KeldQosSet(mQos, KeldFourCC("lena"), 0, nullptr), 0);
    KeldSockClose(holder);
}

TEST_F(KeldQosClientTest, RequestsAreQueriedAndCancelled)
{
    const uint32_t first = KeldQosRequest(mQos, "127.0.0.1", 7674, 0, 0, 0, 0);
    // Asks for 100 probes; the check at the end of the test finds 64 in the record.
    const uint32_t second = KeldQosRequest(mQos, "127.0.0.1", 7674, 0, 100, 0, 0);
    EXPECT_EQ(second, first + 1);
    QosResult result{};
    EXPECT_EQ(KeldQosQuery(mQos, KeldFourCC("requ"), second, &result, sizeof result), 0);
    EXPECT_EQ(result.mRequestId, second);
    // A buffer one byte too small gives -1, while an unknown id gives -2.
    EXPECT_EQ(KeldQosQuery(mQos, KeldFourCC("requ"), second, &result, sizeof result - 1), -1);
    EXPECT_EQ(KeldQosQuery(mQos, KeldFourCC("requ"), 99, &result, sizeof result), -2);
    EXPECT_EQ(KeldQosCancel(mQos, first), 0);
    EXPECT_EQ(KeldQosCancel(mQos, first), -1);
    EXPECT_EQ(KeldQosQuery(mQos, KeldFourCC("requ"), first, &result, sizeof result), -2);
    EXPECT_EQ(KeldQosSet(mQos, KeldFourCC("time"), 100, nullptr), 0);
    // The 100 set above was raised to the minimum of 5000.
    EXPECT_EQ(KeldQosQuery(mQos, KeldFourCC("time"), 0, nullptr, 0), 5000);
    EXPECT_EQ(KeldQosSet(mQos, KeldFourCC("zzzz"), 0, nullptr), -1);
    const std::string echo(300, 'q');
    EXPECT_EQ(KeldQosSet(mQos, KeldFourCC("sdat"), int(echo.size()), echo.data()), 0);
    // 300 bytes were offered and 256 kept.
    EXPECT_EQ(mQos->mEchoLength, 256);
    // Null data clears the echo, whatever length is passed with it.
    EXPECT_EQ(KeldQosSet(mQos, KeldFourCC("sdat"), 5, nullptr), 0);
    EXPECT_EQ(mQos->mEchoLength, 0);
    // Six counters of four bytes: 23 bytes of room are refused and 24 accepted.
    uint32_t counters[6];
    EXPECT_EQ(KeldQosQuery(mQos, KeldFourCC("list"), 0, counters, sizeof counters - 1), -1);
    EXPECT_EQ(KeldQosQuery(mQos, KeldFourCC("list"), 0, counters, sizeof counters), 0);
    EXPECT_EQ(mQos->mRequests->mProbesWanted, 64);
    // The cancelled request is unlinked, so the second one is both head and tail of the list.
    EXPECT_EQ(mQos->mRequests->mNext, nullptr);
}

} // namespace

#include "AxlNetwork/KeldSDK/KeldConn.h"
#include "AxlNetwork/KeldSDK/KeldIdle.h"
#include "AxlNetwork/tests/support/KeldHttpTestServer.h"
#include "AxlNetwork/tests/support/KeldQosTestResponder.h"

#include <chrono>
#include <thread>

namespace {

using namespace KeldTest;

struct tSeenEvents
{
    // -1 means that no type was reported yet.
    int mFirewallType = -1;
    int mReports = 0;
    uint32_t mLastFlags = 0;
};

// The kind decides what event points to: an int with the firewall type for 0, a KeldQosEvent
// otherwise. The data pointer is the fixture's mSeen.
void Record(KeldQos*, void* event, int kind, void* data)
{
    auto* seen = static_cast<tSeenEvents*>(data);
    if (kind == 0) {
        seen->mFirewallType = *static_cast<int*>(event);
    } else {
        ++seen->mReports;
        seen->mLastFlags = static_cast<KeldQosEvent*>(event)->mNewFlags;
    }
}

std::string Xml(const std::string& body)
{
    return HttpResponse(200, "OK", "<?xml version=\"1.0\"?>" + body, "Content-Type: text/xml\r\n");
}

class KeldQosFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(KeldSockStartup(0), 0);
        // Both servers start before the client is made: the HTTP port goes into its constructor
        // call, and the UDP port into the routes and answers.
        mUdpPort = mResponder.Start("hello");
        ASSERT_GT(mUdpPort, 0);
        mHttpPort = mServer.Start();
        ASSERT_GT(mHttpPort, 0);
        mQos = KeldQosNew(Record, &mSeen, mHttpPort);
        ASSERT_NE(mQos, nullptr);
        // Set before the first request, because that is what opens the socket.
        KeldQosSet(mQos, KeldFourCC("lprt"), 0, nullptr); // any free port
    }
    void TearDown() override
    {
        KeldQosFree(mQos);
        mServer.Stop();
        mResponder.Stop();
        KeldSockShutdown(0);
    }
    // The route has to equal the path the client asks for. Type 1 is the latency query and type 2
    // the bandwidth query.
    std::string Query(int type) const
    {
        return "/qos/qos?vers=1&qtyp=" + std::to_string(type) + "&prpt=" + std::to_string(mUdpPort);
    }
    std::string QosAnswer(const std::string& extra) const
    {
        return Xml("<qos>" + extra + "<qosport>" + std::to_string(mUdpPort) +
                   "</qosport><requestid>9</requestid><reqsecret>11</reqsecret></qos>");
    }
    // Pumps until the request ends; its result.
    QosResult Run(uint32_t id, int milliseconds = 4000)
    {
        QosResult result{};
        // Each pass sleeps 2 ms, so the default of 4000 gives 2000 passes and at least 4 seconds
        // before giving up.
        for (int i = 0; i < milliseconds / 2; ++i) {
            KeldQosPump(mQos);
            KeldQosQuery(mQos, KeldFourCC("requ"), id, &result, sizeof result);
            if (result.mFlags & (kKeldQosComplete | kKeldQosFailed | kKeldQosTimedOut))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more round after the end flag is seen, so the result returned is read after a last
        // pump.
        KeldQosPump(mQos);
        KeldQosQuery(mQos, KeldFourCC("requ"), id, &result, sizeof result);
        return result;
    }

    cQosTestResponder mResponder;
    cHttpTestServer mServer;
    uint16_t mUdpPort = 0;
    uint16_t mHttpPort = 0;
    tSeenEvents mSeen;
    KeldQos* mQos = nullptr;
};

TEST_F(KeldQosFlowTest, LatencyOnlySendsBetweenOneAndSixtyFourProbes)
{
    mServer.Route("GET", Query(1), Answer(QosAnswer("<numprobes>1</numprobes>")));
    struct Case
    {
        int asked;
        int sent;
    };
    for (const Case c : {Case{0, 1}, Case{100, 64}}) {
        // The responder counts across both cases, so each one compares the difference.
        const int before = mResponder.LatencyProbes();
        const uint32_t id = KeldQosRequest(mQos, "127.0.0.1", mUdpPort, 0, c.asked, 0, 1);
        ASSERT_NE(id, 0u);
        const QosResult result = Run(id);
        EXPECT_EQ(result.mFlags & (kKeldQosComplete | kKeldQosFailed | kKeldQosTimedOut), kKeldQosComplete);
        EXPECT_EQ(result.mProbesSent, c.sent);
        EXPECT_EQ(result.mReplies, c.sent);
        EXPECT_EQ(mResponder.LatencyProbes() - before, c.sent);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(result.mEchoData), size_t(result.mEchoLength)), "hello");
        EXPECT_EQ(result.mAddress, 0x7F000001u);
        // On loopback no address translation takes place, so the port the responder saw must be
        // the client's own.
        EXPECT_EQ(ntohs(result.mExternal.sin_port), KeldQosQuery(mQos, KeldFourCC("clpt"), 0, nullptr, 0));
        EXPECT_EQ(mSeen.mLastFlags, result.mFlags);
    }
}

TEST_F(KeldQosFlowTest, LatencyBandwidthAndFirewallTypeComplete)
{
    mServer.Route("GET", Query(1), Answer(QosAnswer("<numprobes>2</numprobes>")));
    mServer.Route("GET", Query(2), Answer(QosAnswer("<numprobes>4</numprobes><probesize>100</probesize>")));
    const std::string port = std::to_string(mUdpPort);
    mServer.Route("GET", "/qos/firewall?vers=1&nint=2",
                  Answer(Xml("<firewall><numinterfaces>2</numinterfaces><ips><ips>127.0.0.1</ips><ips>127.0.0.1</ips>"
                             "</ips><ports><ports>" + port + "</ports><ports>" + port +
                             "</ports></ports><requestid>5</requestid><reqsecret>6</reqsecret></firewall>")));
    // Made before the firewall type route is added, because that route needs the local port, which
    // is known only once the request has opened the socket. Nothing is pumped until Run, so the
    // route is in place in time.
    const uint32_t id = KeldQosRequest(mQos, "127.0.0.1", mUdpPort, 0, 2, 0, 0);
    ASSERT_NE(id, 0u);
    const std::string local = std::to_string(uint32_t(KeldConnQuery(KeldFourCC("addr"), 0, nullptr, 0)));
    const std::string bound = std::to_string(KeldQosQuery(mQos, KeldFourCC("clpt"), 0, nullptr, 0));
    tHttpRoute type = Answer(Xml("<firetype><firetype>3</firetype></firetype>"));
    type.mDelayMs = 100; // firewall probes go out while the answer is awaited
    mServer.Route("GET", "/qos/firetype?vers=1&rqid=5&rqsc=6&inip=" + local + "&inpt=" + bound, type);

    const QosResult result = Run(id);
    EXPECT_EQ(result.mFlags & (kKeldQosComplete | kKeldQosFailed | kKeldQosTimedOut | kKeldQosAllAnswered),
              kKeldQosComplete | kKeldQosAllAnswered);
    EXPECT_EQ(result.mReplies, 2);
    EXPECT_EQ(mResponder.BandwidthProbes(), 4);
    EXPECT_GT(result.mBandwidth, 0u);
    EXPECT_GT(mResponder.FirewallProbes(), 0);
    EXPECT_EQ(mSeen.mFirewallType, 3);
}

TEST_F(KeldQosFlowTest, AnswerWithoutProbePortFails)
{
    mServer.Route("GET", Query(1), Answer(Xml("<qos><numprobes>1</numprobes><requestid>9</requestid></qos>")));
    const uint32_t id = KeldQosRequest(mQos, "127.0.0.1", mUdpPort, 0, 1, 0, 1);
    const QosResult result = Run(id);
    // Compared as a whole: no other flag may be set when the first answer is refused.
    EXPECT_EQ(result.mFlags, kKeldQosFailed);
    EXPECT_EQ(mSeen.mReports, 1);
}

TEST_F(KeldQosFlowTest, LostRepliesAreResentUntilTheTimeOut)
{
    mServer.Route("GET", Query(1), Answer(QosAnswer("<numprobes>1</numprobes>")));
    mResponder.DropAll(true);
    KeldQosSet(mQos, KeldFourCC("rira"), 200, nullptr);
    const uint32_t id = KeldQosRequest(mQos, "127.0.0.1", mUdpPort, 0, 1, 0, 1);
    // The limit is raised to 8 seconds because the request itself takes about 5 to time out.
    const QosResult result = Run(id, 8000);
    EXPECT_EQ(result.mFlags, kKeldQosTimedOut);
    // 5000 / 200 allows about 25 probes; asking for more than 5 leaves room for a slow machine.
    EXPECT_GT(mResponder.LatencyProbes(), 5); // one every 200 ms for about 5 s
}

} // namespace
