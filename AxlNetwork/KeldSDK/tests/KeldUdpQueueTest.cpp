#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/KeldUdpQueue.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

class KeldUdpQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(KeldSockStartup(0), 0);
        mQueue = KeldUdpQueueNew(64, 4);
        ASSERT_NE(mQueue, nullptr);
        ASSERT_EQ(KeldUdpQueueBind(mQueue, 0), 0);
        mPort = uint16_t(KeldUdpQueuePort(mQueue));
        ASSERT_GT(mPort, 0);
        mSender = KeldSockOpen(AF_INET, kKeldSockDatagram, 0);
        ASSERT_NE(mSender, nullptr);
        sockaddr local;
        KeldSockAddrSet(&local, kLoopback, 0);
        ASSERT_EQ(KeldSockBind(mSender, &local, sizeof local), 0);
    }
    void TearDown() override
    {
        KeldSockClose(mSender);
        KeldUdpQueueFree(mQueue);
        KeldSockShutdown(0);
    }

    void Send(const std::string& text)
    {
        sockaddr to;
        KeldSockAddrSet(&to, kLoopback, mPort);
        ASSERT_EQ(KeldSockSendTo(mSender, text.data(), int(text.size()), 0, &to, sizeof to), int(text.size()));
    }
    // Pumps for a while (real time) so that every waiting datagram had its chance.
    void PumpAWhile()
    {
        for (int i = 0; i < 40; ++i) {
            KeldUdpQueuePump(mQueue);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::string Read()
    {
        char buffer[64];
        const int n = KeldUdpQueueRead(mQueue, buffer, sizeof buffer, nullptr);
        return n > 0 ? std::string(buffer, size_t(n)) : std::to_string(n);
    }

    KeldUdpQueue* mQueue = nullptr;
    KeldSocket* mSender = nullptr;
    uint16_t mPort = 0;
};

TEST_F(KeldUdpQueueTest, FourSlotsHoldThreeDatagramsOldestFirst)
{
    for (const char* text : {"one", "two", "three", "four", "five"})
        Send(text);
    PumpAWhile();
    EXPECT_EQ(Read(), "one");
    EXPECT_EQ(Read(), "two");
    EXPECT_EQ(Read(), "three");
    EXPECT_EQ(Read(), "0"); // the ring was full: the rest still waits at the socket
    PumpAWhile();
    EXPECT_EQ(Read(), "four");
    EXPECT_EQ(Read(), "five");
    EXPECT_EQ(Read(), "0");
}

TEST_F(KeldUdpQueueTest, TooSmallBufferLeavesTheDatagramQueuedAndSourceIsKept)
{
    Send("twelve bytes");
    PumpAWhile();
    char small[4];
    EXPECT_EQ(KeldUdpQueueRead(mQueue, small, sizeof small, nullptr), -1);
    char buffer[64];
    sockaddr from;
    ASSERT_EQ(KeldUdpQueueRead(mQueue, buffer, sizeof buffer, &from), 12);
    EXPECT_EQ(std::string(buffer, 12), "twelve bytes");
    EXPECT_EQ(KeldSockAddrHost(&from), kLoopback);
}

TEST_F(KeldUdpQueueTest, FilterDropsOtherSenders)
{
    sockaddr bound;
    ASSERT_EQ(KeldSockQuery(mSender, KeldFourCC("bind"), 0, &bound, sizeof bound), 0);
    KeldUdpQueueFilter(mQueue, kLoopback, uint16_t(KeldSockAddrPort(&bound) + 1));
    Send("dropped");
    PumpAWhile();
    EXPECT_EQ(Read(), "0");
    KeldUdpQueueFilter(mQueue, kLoopback, KeldSockAddrPort(&bound));
    Send("kept");
    PumpAWhile();
    EXPECT_EQ(Read(), "kept");
}

} // namespace
