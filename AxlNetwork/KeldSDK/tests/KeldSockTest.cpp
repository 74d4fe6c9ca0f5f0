#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

// Waits (real time) until done() or two seconds have passed.
template <typename tDone>
bool WaitFor(tDone done)
{
    for (int i = 0; i < 400; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

class KeldSockTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(KeldSockStartup(0), 0); }
    void TearDown() override { EXPECT_EQ(KeldSockShutdown(0), 0); }

    // A datagram socket bound to an ephemeral loopback port.
    KeldSocket* Datagram(uint16_t* port)
    {
        KeldSocket* s = KeldSockOpen(AF_INET, kKeldSockDatagram, 0);
        EXPECT_NE(s, nullptr);
        sockaddr address;
        KeldSockAddrSet(&address, kLoopback, 0);
        EXPECT_EQ(KeldSockBind(s, &address, sizeof address), 0);
        sockaddr bound;
        EXPECT_EQ(KeldSockQuery(s, KeldFourCC("bind"), 0, &bound, sizeof bound), 0);
        *port = KeldSockAddrPort(&bound);
        return s;
    }
};

TEST_F(KeldSockTest, StartupTwiceAndShutdownWithoutStartup)
{
    EXPECT_EQ(KeldSockStartup(0), -1);
    EXPECT_EQ(KeldSockShutdown(0), 0);
    EXPECT_EQ(KeldSockShutdown(0), -1);
    EXPECT_EQ(KeldSockStartup(0), 0);
}

TEST_F(KeldSockTest, ErrnoMapsOntoResultCodes)
{
    struct tCase
    {
        int mError;
        int mResult;
    };
    const tCase cases[] = {{EAGAIN, 0},        {EWOULDBLOCK, 0},  {EINPROGRESS, 0}, {EINVAL, -11},
                           {ENETUNREACH, -5},  {EHOSTUNREACH, -5}, {ENOTCONN, -2},   {ECONNREFUSED, -6},
                           {ECONNRESET, -13},  {EPIPE, -7},       {EACCES, -7}};
    for (const auto& c : cases)
        EXPECT_EQ(KeldSockResult(-1, c.mError), c.mResult) << c.mError;
    EXPECT_EQ(KeldSockResult(12, EINVAL), 12);
}

TEST_F(KeldSockTest, DatagramsArriveInTheSlotAndAreCutToTheCallersBuffer)
{
    uint16_t portA = 0, portB = 0;
    KeldSocket* a = Datagram(&portA);
    KeldSocket* b = Datagram(&portB);
    ASSERT_NE(portB, 0);
    char buffer[2000];
    EXPECT_EQ(KeldSockRecvFrom(b, buffer, sizeof buffer, 0, nullptr, nullptr), -1); // nothing waiting
    EXPECT_EQ(KeldSockSet(b, KeldFourCC("ndly"), 1, nullptr, nullptr), -1); // stream sockets only
    EXPECT_EQ(KeldSockQuery(nullptr, KeldFourCC("maxp"), 0, nullptr, 0), kKeldSockSlotSize);
    EXPECT_EQ(KeldSockQuery(nullptr, KeldFourCC("what"), 0, nullptr, 0), -1);

    sockaddr to;
    KeldSockAddrSet(&to, kLoopback, portB);
    char payload[100];
    for (int i = 0; i < 100; ++i)
        payload[i] = char(i);
    ASSERT_EQ(KeldSockSendTo(a, payload, 100, 0, &to, sizeof to), 100);
    int got = -1;
    // The caller's address room is respected: 8 bytes asked, 8 written.
    uint8_t source[24];
    std::memset(source, 0xEE, sizeof source);
    int sourceLength = 8;
    ASSERT_TRUE(WaitFor([&] {
        got = KeldSockRecvFrom(b, buffer, 10, 0, reinterpret_cast<sockaddr*>(source), &sourceLength);
        return got != -1;
    }));
    EXPECT_EQ(got, 10);
    EXPECT_EQ(std::memcmp(buffer, payload, 10), 0);
    EXPECT_EQ(sourceLength, 16);
    EXPECT_EQ(KeldSockAddrPort(reinterpret_cast<sockaddr*>(source)), portA);
    EXPECT_EQ(source[8], 0xEE);
    // The rest of the datagram is lost.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(KeldSockRecvFrom(b, buffer, sizeof buffer, 0, nullptr, nullptr), -1);

    // A datagram above the slot size is cut to 1264 bytes.
    std::vector<char> big(1500, 'x');
    ASSERT_EQ(KeldSockSendTo(a, big.data(), int(big.size()), 0, &to, sizeof to), 1500);
    sockaddr from;
    int fromLength = sizeof from;
    ASSERT_TRUE(WaitFor([&] { return (got = KeldSockRecvFrom(b, buffer, sizeof buffer, 0, &from, &fromLength)) != -1; }));
    EXPECT_EQ(got, kKeldSockSlotSize);
    EXPECT_EQ(KeldSockClose(a), 0);
    EXPECT_EQ(KeldSockClose(a), -1);
    EXPECT_EQ(KeldSockClose(b), 0);
}

TEST_F(KeldSockTest, ReceiveCallbackRunsForEachPacket)
{
    uint16_t portA = 0, portB = 0;
    KeldSocket* a = Datagram(&portA);
    KeldSocket* b = Datagram(&portB);
    static std::atomic<int> calls;
    calls = 0;
    KeldSockSetCallback(b, kKeldSockCallOnReceive, 0, nullptr, [](KeldSocket*, int, void*) {
        calls.fetch_add(1);
        return 0;
    });
    sockaddr to;
    KeldSockAddrSet(&to, kLoopback, portB);
    ASSERT_EQ(KeldSockSendTo(a, "ping", 4, 0, &to, sizeof to), 4);
    EXPECT_TRUE(WaitFor([] { return calls.load() == 1; }));
    char buffer[16];
    EXPECT_EQ(KeldSockRecvFrom(b, buffer, sizeof buffer, 0, nullptr, nullptr), 4);
}

TEST_F(KeldSockTest, IdleCallbackRunsOnTheIdleThread)
{
    uint16_t port = 0;
    KeldSocket* s = Datagram(&port);
    static std::atomic<int> calls;
    calls = 0;
    KeldSockSetCallback(s, 0, 10, nullptr, [](KeldSocket*, int, void*) {
        calls.fetch_add(1);
        return 0;
    });
    EXPECT_TRUE(WaitFor([] { return calls.load() >= 2; }));
    KeldSockSetCallback(s, 0, 0, nullptr, nullptr);
    EXPECT_EQ(KeldSockClose(s), 0);
}

TEST_F(KeldSockTest, StreamConnectStatReceiveAndPeerClose)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr address;
    KeldSockAddrSet(&address, kLoopback, 0);
    ASSERT_EQ(::bind(listener, &address, sizeof address), 0);
    socklen_t n = sizeof address;
    getsockname(listener, &address, &n);
    ASSERT_EQ(::listen(listener, 4), 0);

    KeldSocket* s = KeldSockOpen(AF_INET, kKeldSockStream, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(KeldSockConnect(s, &address, sizeof address), 0);
    EXPECT_TRUE(WaitFor([&] { return KeldSockQuery(s, KeldFourCC("stat"), 0, nullptr, 0) == 1; }));
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    char buffer[32];
    EXPECT_EQ(KeldSockRecvFrom(s, buffer, sizeof buffer, 0, nullptr, nullptr), 0); // nothing waiting
    EXPECT_EQ(KeldSockSet(s, KeldFourCC("ndly"), 1, nullptr, nullptr), 0);
    KeldSocket* list[] = {s, nullptr};
    EXPECT_EQ(KeldSockSet(nullptr, KeldFourCC("poll"), 0, list, nullptr), 0);
    ASSERT_EQ(::send(peer, "hello", 5, 0), 5);
    EXPECT_EQ(KeldSockSet(nullptr, KeldFourCC("poll"), 2000, list, nullptr), 1);
    int got = 0;
    EXPECT_TRUE(WaitFor([&] { return (got = KeldSockRecvFrom(s, buffer, sizeof buffer, 0, nullptr, nullptr)) != 0; }));
    EXPECT_EQ(got, 5);
    EXPECT_EQ(KeldSockSendTo(s, "back", 4, 0, nullptr, 0), 4);
    ::close(peer);
    EXPECT_TRUE(WaitFor([&] { return KeldSockRecvFrom(s, buffer, sizeof buffer, 0, nullptr, nullptr) == -1; }));
    sockaddr remote;
    EXPECT_EQ(KeldSockQuery(s, KeldFourCC("peer"), 0, &remote, sizeof remote), 0);
    EXPECT_EQ(KeldSockAddrPort(&remote), KeldSockAddrPort(&address));
    ::close(listener);

    // A refused connection ends in 'stat' -1 (or is refused at once).
    KeldSocket* refused = KeldSockOpen(AF_INET, kKeldSockStream, 0);
    const int result = KeldSockConnect(refused, &address, sizeof address);
    if (result == 0)
        EXPECT_TRUE(WaitFor([&] { return KeldSockQuery(refused, KeldFourCC("stat"), 0, nullptr, 0) == -1; }));
    else
        EXPECT_EQ(result, -6);
}

TEST_F(KeldSockTest, AcceptGivesAConnectedSocket)
{
    KeldSocket* listener = KeldSockOpen(AF_INET, kKeldSockStream, 0);
    sockaddr address;
    KeldSockAddrSet(&address, kLoopback, 0);
    ASSERT_EQ(KeldSockBind(listener, &address, sizeof address), 0);
    ASSERT_EQ(KeldSockListen(listener, 4), 0);
    ASSERT_EQ(KeldSockQuery(listener, KeldFourCC("bind"), 0, &address, sizeof address), 0);
    EXPECT_EQ(KeldSockAccept(listener, nullptr, nullptr), nullptr);
    KeldSocket* client = KeldSockOpen(AF_INET, kKeldSockStream, 0);
    ASSERT_EQ(KeldSockConnect(client, &address, sizeof address), 0);
    KeldSocket* accepted = nullptr;
    uint8_t peer[8];
    int peerLength = sizeof peer; // a short room is respected
    ASSERT_TRUE(WaitFor([&] { return (accepted = KeldSockAccept(listener, reinterpret_cast<sockaddr*>(peer), &peerLength)) != nullptr; }));
    EXPECT_EQ(peerLength, 16);
    EXPECT_EQ(KeldSockQuery(accepted, KeldFourCC("stat"), 0, nullptr, 0), 1);
}

int gHookCalls = 0;
int SendHook(KeldSocket*, int type, const void*, int length, const sockaddr*, void* data)
{
    ++gHookCalls;
    EXPECT_EQ(type, kKeldSockDatagram);
    EXPECT_EQ(data, &gHookCalls);
    return length;
}

TEST_F(KeldSockTest, VirtualPortsGoThroughTheSendHookAndPush)
{
    ASSERT_EQ(KeldSockSet(nullptr, KeldFourCC("vadd"), 40001, nullptr, nullptr), 0);
    KeldSocket* s = KeldSockOpen(AF_INET, kKeldSockDatagram, 0);
    sockaddr address;
    KeldSockAddrSet(&address, 0, 40001);
    ASSERT_EQ(KeldSockBind(s, &address, sizeof address), 0);
    EXPECT_EQ(KeldSockQuery(s, KeldFourCC("virt"), 0, nullptr, 0), 1);
    sockaddr bound;
    ASSERT_EQ(KeldSockQuery(s, KeldFourCC("bind"), 0, &bound, sizeof bound), 0);
    EXPECT_EQ(KeldSockAddrPort(&bound), 40001);
    KeldSocket* found = nullptr;
    EXPECT_EQ(KeldSockQuery(nullptr, KeldFourCC("bndu"), 40001, &found, sizeof found), 0);
    EXPECT_EQ(found, s);

    gHookCalls = 0;
    ASSERT_EQ(KeldSockSet(nullptr, KeldFourCC("sdcb"), 0, reinterpret_cast<void*>(&SendHook), &gHookCalls), 0);
    sockaddr to;
    KeldSockAddrSet(&to, 0x0A000001u, 9);
    EXPECT_EQ(KeldSockSendTo(s, "abc", 3, 0, &to, sizeof to), 3);
    EXPECT_EQ(gHookCalls, 1);
    KeldSockSet(nullptr, KeldFourCC("sdcb"), 0, nullptr, nullptr);
    EXPECT_EQ(KeldSockSendTo(s, "abc", 3, 0, &to, sizeof to), -11); // no system socket

    static int pushed;
    pushed = 0;
    KeldSockSetCallback(s, kKeldSockCallOnReceive, 0, nullptr, [](KeldSocket*, int, void*) { return ++pushed; });
    std::vector<char> tooLong(kKeldSockSlotSize + 1);
    EXPECT_EQ(KeldSockSet(s, KeldFourCC("push"), int(tooLong.size()), tooLong.data(), &to), -1);
    EXPECT_EQ(KeldSockSet(s, KeldFourCC("push"), 5, (void*)"hello", &to), 0);
    EXPECT_EQ(pushed, 1);
    char buffer[16];
    sockaddr from;
    int fromLength = sizeof from;
    EXPECT_EQ(KeldSockRecvFrom(s, buffer, sizeof buffer, 0, &from, &fromLength), 5);
    EXPECT_EQ(KeldSockAddrHost(&from), 0x0A000001u);
    EXPECT_EQ(KeldSockSet(nullptr, KeldFourCC("vdel"), 40001, nullptr, nullptr), 0);
    EXPECT_EQ(KeldSockSet(nullptr, KeldFourCC("vdel"), 40001, nullptr, nullptr), -1);
}

TEST_F(KeldSockTest, RemappingThroughTheNameAndAddressMaps)
{
    sockaddr in, out;
    KeldSockAddrSet(&in, 0x0A010203u, 5000);
    ASSERT_EQ(KeldSockSet(nullptr, KeldFourCC("madr"), 0, &in, &out), 0);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0); // no entry: unchanged

    KeldSockAddressMapEntry entry = {0x0A010200u, 0xFFFFFF00u, kLoopback, 0x11223344u, 0, 6000};
    EXPECT_EQ(KeldSockSet(nullptr, KeldFourCC("+xam"), 0, &entry, nullptr), 0);
    ASSERT_EQ(KeldSockSet(nullptr, KeldFourCC("madr"), 0, &in, &out), 0);
    EXPECT_EQ(KeldSockAddrHost(&out), kLoopback);
    EXPECT_EQ(KeldSockAddrPort(&out), 6000); // match port 0 applies to every port
    uint32_t extra;
    std::memcpy(&extra, reinterpret_cast<uint8_t*>(&out) + 8, 4);
    EXPECT_EQ(extra, 0x11223344u);

    // The table is copied whole in its stored form.
    uint8_t table[640];
    ASSERT_EQ(KeldSockQuery(nullptr, KeldFourCC("xmap"), 0, table, sizeof table), 0);
    EXPECT_EQ(table[8], 0x01); // replacement 127.0.0.1, host order, little-endian
    EXPECT_EQ(table[11], 0x7F);
    EXPECT_EQ(table[18], 6000 & 0xFF);
    EXPECT_EQ(KeldSockSet(nullptr, KeldFourCC("-xam"), 0, &entry, nullptr), 0);

    KeldSockNameMapEntry name = {};
    std::strcpy(name.mPattern, "10.9.*");
    name.mReplacement = kLoopback;
    EXPECT_EQ(KeldSockSet(nullptr, KeldFourCC("+xnm"), 0, &name, nullptr), 0);
    KeldSockAddrSet(&in, 0x0A090001u, 7);
    ASSERT_EQ(KeldSockSet(nullptr, KeldFourCC("madr"), 0, &in, &out), 0);
    EXPECT_EQ(KeldSockAddrHost(&out), kLoopback);
    EXPECT_EQ(KeldSockAddrPort(&out), 7);
    EXPECT_EQ(KeldSockSet(nullptr, KeldFourCC("*xnm"), 0x7F000002, (void*)"10.9.*", nullptr), 0);
    ASSERT_EQ(KeldSockSet(nullptr, KeldFourCC("madr"), 0, &in, &out), 0);
    EXPECT_EQ(KeldSockAddrHost(&out), 0x7F000002u);
    uint8_t names[3456];
    ASSERT_EQ(KeldSockQuery(nullptr, KeldFourCC("xnam"), 0, names, sizeof names), 0);
    EXPECT_EQ(std::memcmp(names, "10.9.*", 7), 0);
    EXPECT_EQ(names[96], 0x02);
    EXPECT_EQ(KeldSockSet(nullptr, KeldFourCC("conn"), 0, nullptr, nullptr), 0);
    ASSERT_EQ(KeldSockSet(nullptr, KeldFourCC("madr"), 0, &in, &out), 0);
    EXPECT_EQ(KeldSockAddrHost(&out), 0x0A090001u);

    // A datagram to a remapped destination arrives on loopback.
    uint16_t portA = 0, portB = 0;
    KeldSocket* a = Datagram(&portA);
    KeldSocket* b = Datagram(&portB);
    KeldSockAddressMapEntry toB = {0x0A636363u, 0xFFFFFFFFu, kLoopback, 0, 0, portB};
    ASSERT_EQ(KeldSockSet(nullptr, KeldFourCC("+xam"), 0, &toB, nullptr), 0);
    sockaddr far;
    KeldSockAddrSet(&far, 0x0A636363u, 1);
    ASSERT_EQ(KeldSockSendTo(a, "mapped", 6, 0, &far, sizeof far), 6);
    char buffer[16];
    int got = -1;
    EXPECT_TRUE(WaitFor([&] { return (got = KeldSockRecvFrom(b, buffer, sizeof buffer, 0, nullptr, nullptr)) != -1; }));
    EXPECT_EQ(got, 6);
}

TEST_F(KeldSockTest, LookupsOfDottedTextAndNames)
{
    KeldLookup* bad = KeldSockLookup("10.0.1", 1000);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->Done(bad), -2);
    bad->Release(bad);
    KeldLookup* dotted = KeldSockLookup("192.168.7.9", 1000);
    EXPECT_EQ(dotted->Done(dotted), 1);
    EXPECT_EQ(KeldSockLookupAddress(dotted), 0xC0A80709u);
    dotted->Release(dotted);
    EXPECT_EQ(KeldSockLookup("localhost", -1), nullptr);

    KeldLookup* name = KeldSockLookup2("localhost", 30000);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(WaitFor([&] { return name->Done(name) != 0; }));
    EXPECT_EQ(name->Done(name), 1);
    EXPECT_EQ(KeldSockLookupAddress(name), kLoopback);
    name->Release(name);

    // Released while its thread may still run: the thread frees the record.
    for (int i = 0; i < 8; ++i) {
        KeldLookup* pending = KeldSockLookup("localhost", 30000);
        pending->Release(pending);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST_F(KeldSockTest, LocalAddressAnswers)
{
    sockaddr out, to;
    KeldSockAddrSet(&to, kLoopback, 80);
    EXPECT_EQ(KeldSockLocalAddress(&out, sizeof out, &to, 8), -1);
    ASSERT_EQ(KeldSockLocalAddress(&out, sizeof out, &to, sizeof to), 0);
    EXPECT_EQ(KeldSockAddrHost(&out), kLoopback);
    sockaddr other = to;
    other.sa_family = AF_UNIX;
    EXPECT_EQ(KeldSockLocalAddress(&out, sizeof out, &other, sizeof other), -3);
    EXPECT_EQ(KeldSockAddrHost(&out), 0u);
    ASSERT_EQ(KeldSockSet(nullptr, KeldFourCC("ladr"), 0x7F000005, nullptr, nullptr), 0);
    ASSERT_EQ(KeldSockLocalAddress(&out, sizeof out, &to, sizeof to), 0);
    EXPECT_EQ(KeldSockAddrHost(&out), 0x7F000005u);
    EXPECT_EQ(KeldSockHostAddress(), 0x7F000005u);
}

TEST_F(KeldSockTest, RawSocketsNeedThePrivilege)
{
    KeldSocket* raw = KeldSockOpen(AF_INET, kKeldSockRaw, IPPROTO_ICMP);
    if (!raw)
        GTEST_SKIP() << "no CAP_NET_RAW";
    EXPECT_EQ(KeldSockQuery(raw, KeldFourCC("prot"), 0, nullptr, 0), IPPROTO_ICMP);
    EXPECT_EQ(KeldSockClose(raw), 0);
}

} // namespace
