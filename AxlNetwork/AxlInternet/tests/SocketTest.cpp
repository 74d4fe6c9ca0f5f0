#include "AxlNetwork/AxlInternet/DatagramSocket.h"
#include "AxlNetwork/AxlInternet/StreamSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

StreamSocket* NewStream()
{
    auto* s = new StreamSocket();
    s->AddRef();
    return s;
}

// A listener that never accepts, with its one-place queue filled: further connects to it
// get no answer and run into their time-out.
struct tSilentListener
{
    int mFd = -1;
    std::vector<int> mFillers;
    uint16_t mPort = 0;

    tSilentListener()
    {
        mFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = kLoopback;
        socklen_t length = sizeof(a);
        bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        listen(mFd, 0);
        getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &length);
        mPort = ntohs(a.sin_port);
        // Fill the accept queue (non-blocking connects; the ones that stay pending keep the
        // SYN queue busy too).
        for (int i = 0; i < 4; ++i)
        {
            const int f = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            connect(f, reinterpret_cast<sockaddr*>(&a), sizeof(a));
            mFillers.push_back(f);
        }
    }
    ~tSilentListener()
    {
        for (int f : mFillers)
            close(f);
        close(mFd);
    }
};

TEST(StreamSocket, ConnectSendReceiveAndAccept)
{
    StreamSocket* listener = NewStream();
    ASSERT_TRUE(listener->Create());
    ASSERT_TRUE(listener->Bind(SocketAddress::IPv4(kLoopback, 0)));
    ASSERT_TRUE(listener->Listen(4));
    EXPECT_EQ(listener->State(), kSocketStateListening);
    SocketAddress bound;
    ASSERT_TRUE(listener->GetLocalAddress(bound, listener->GetHandle()));

    StreamSocket* client = NewStream();
    ASSERT_TRUE(client->Create());
    bool success = false;
    EXPECT_TRUE(client->ConnectTo(SocketAddress::IPv4(kLoopback, bound.GetPort()), success, 2000));
    EXPECT_TRUE(success);
    EXPECT_EQ(client->State(), kSocketStateConnected);

    StreamSocket* served = NewStream();
    bool accepted = false;
    ASSERT_TRUE(listener->AcceptInto(served, accepted));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(served->State(), kSocketStateConnected);

    EXPECT_EQ(client->Send("ping", 4, 0), 4);
    EXPECT_TRUE(served->WaitReadable(-1));
    EXPECT_EQ(served->BytesAvailable(0), 4);
    char buffer[8] = {};
    EXPECT_EQ(served->Recv(buffer, sizeof(buffer), 0), 4);
    EXPECT_STREQ(buffer, "ping");
    EXPECT_EQ(served->Recv(buffer, 0, 0), 0);
    EXPECT_EQ(served->Send(buffer, 0, 0), 0);
    EXPECT_FALSE(served->WaitReadable(0)) << "nothing waiting: the poll answers at once";

    // The peer's close shows in the state.
    served->Close();
    EXPECT_TRUE(client->WaitReadable(-1));
    EXPECT_EQ(client->State(), kSocketStateClosed);
    served->Release();
    client->Release();
    listener->Release();
}

TEST(StreamSocket, SetLocalAddressAfterBindIsRefused)
{
    StreamSocket* s = NewStream();
    ASSERT_TRUE(s->Create());
    ASSERT_TRUE(s->Bind(SocketAddress::IPv4(kLoopback, 0)));
    const SocketAddress before = s->GetLocalAddress();
    EXPECT_FALSE(s->SetLocalAddress(SocketAddress::IPv4(htonl(0x7F000002), 1234)));
    EXPECT_EQ(s->GetLocalAddress().mAddress, before.mAddress);
    EXPECT_EQ(s->GetLocalAddress().mPort, before.mPort);
    s->Close();
    EXPECT_TRUE(s->SetLocalAddress(SocketAddress::IPv4(kLoopback, 0))) << "Close clears the bound flag";
    s->Release();
}

TEST(StreamSocket, ConnectTimesOutWithoutSuccess)
{
    tSilentListener silent;
    StreamSocket* s = NewStream();
    ASSERT_TRUE(s->Create());
    bool success = true;
    EXPECT_FALSE(s->ConnectTo(SocketAddress::IPv4(kLoopback, silent.mPort), success, 2000));
    EXPECT_FALSE(success);
    EXPECT_EQ(s->GetLastError(), ETIMEDOUT);
    EXPECT_TRUE(s->IsValid()) << "the descriptor stays with its owner";
    s->Release();
}

TEST(StreamSocket, ConnectRefused)
{
    StreamSocket* s = NewStream();
    ASSERT_TRUE(s->Create());
    bool success = true;
    // Port 1 on loopback: nothing listens there in the test environment.
    EXPECT_FALSE(s->ConnectTo(SocketAddress::IPv4(kLoopback, 1), success, 2000));
    EXPECT_FALSE(success);
    EXPECT_EQ(s->GetLastError(), ECONNREFUSED);
    s->Release();
}

// Connects that time out must never touch a descriptor that another socket owns by then:
// 50 of them run beside busy socket pairs, which must each see exactly their own bytes.
TEST(StreamSocket, ParallelTimedOutConnectsLeaveOtherDescriptorsAlone)
{
    tSilentListener silent;
    constexpr int kBusy = 8;
    int pairs[kBusy][2];
    for (auto& p : pairs)
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, p), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> corrupt{0};
    std::vector<std::thread> busy;
    for (int i = 0; i < kBusy; ++i)
    {
        busy.emplace_back([&, i] {
            const char mine = static_cast<char>('A' + i);
            while (!stop)
            {
                char out[64];
                memset(out, mine, sizeof(out));
                if (write(pairs[i][0], out, sizeof(out)) != static_cast<ssize_t>(sizeof(out)))
                {
                    ++corrupt;
                    return;
                }
                char in[64];
                size_t got = 0;
                while (got < sizeof(in))
                {
                    const ssize_t n = read(pairs[i][1], in + got, sizeof(in) - got);
                    if (n <= 0)
                    {
                        ++corrupt;
                        return;
                    }
                    got += static_cast<size_t>(n);
                }
                for (char c : in)
                    if (c != mine)
                        ++corrupt;
            }
        });
    }
    std::vector<std::thread> connects;
    std::atomic<int> succeeded{0};
    for (int i = 0; i < 50; ++i)
    {
        connects.emplace_back([&] {
            StreamSocket* s = NewStream();
            bool success = false;
            if (s->Create())
                s->ConnectTo(SocketAddress::IPv4(kLoopback, silent.mPort), success, 200);
            if (success)
                ++succeeded;
            s->Release();
        });
    }
    for (auto& t : connects)
        t.join();
    stop = true;
    for (auto& t : busy)
        t.join();
    EXPECT_EQ(corrupt.load(), 0);
    EXPECT_EQ(succeeded.load(), 0);
    for (auto& p : pairs)
    {
        EXPECT_NE(fcntl(p[0], F_GETFD), -1);
        EXPECT_NE(fcntl(p[1], F_GETFD), -1);
        close(p[0]);
        close(p[1]);
    }
}

TEST(StreamSocket, DetachedSocketKeepsItsHandle)
{
    StreamSocket* s = NewStream();
    ASSERT_TRUE(s->Create());
    const int handle = s->GetHandle();
    s->SetDetached(true);
    s->Release();
    EXPECT_NE(fcntl(handle, F_GETFD), -1);
    EXPECT_TRUE(fcntl(handle, F_GETFD) & FD_CLOEXEC);
    close(handle);

    StreamSocket* owned = NewStream();
    ASSERT_TRUE(owned->Create());
    const int ownedHandle = owned->GetHandle();
    owned->Release();
    EXPECT_EQ(fcntl(ownedHandle, F_GETFD), -1);
}

TEST(Sockets, AsInterface)
{
    StreamSocket* stream = NewStream();
    auto* datagram = new DatagramSocket();
    datagram->AddRef();
    struct Case
    {
        uint32_t mId;
        bool mStream;
        bool mDatagram;
    };
    for (const Case& c : {Case{kIIDSocket, true, true}, Case{kIIDSocketBase, true, true},
                          Case{kIIDStreamSocket, true, false}, Case{kIIDDatagramSocket, false, true},
                          Case{kIIDSocketObject + 2, true, true}, Case{kIIDSSLSettings, false, false},
                          Case{0x12345678, false, false}})
    {
        EXPECT_EQ(stream->AsInterface(c.mId) != nullptr, c.mStream) << std::hex << c.mId;
        EXPECT_EQ(datagram->AsInterface(c.mId) != nullptr, c.mDatagram) << std::hex << c.mId;
    }
    EXPECT_EQ(stream->AsInterface(kIIDStreamSocket), static_cast<IStreamSocket*>(stream));
    EXPECT_EQ(stream->GetType(), kSocketTypeStream);
    EXPECT_EQ(datagram->GetType(), kSocketTypeDatagram);
    datagram->Release();
    stream->Release();
}

TEST(DatagramSocket, SendToAndReceiveFrom)
{
    auto* a = new DatagramSocket();
    auto* b = new DatagramSocket();
    a->AddRef();
    b->AddRef();
    ASSERT_TRUE(a->Create() && b->Create());
    ASSERT_TRUE(b->Bind(SocketAddress::IPv4(kLoopback, 0)));
    SocketAddress to;
    ASSERT_TRUE(b->GetLocalAddress(to, b->GetHandle()));
    a->SetPeerAddress(to);
    EXPECT_EQ(a->SendToPeer("datagram", 8, 0), 8);
    ASSERT_TRUE(b->WaitReadable(-1));
    char buffer[16] = {};
    SocketAddress from;
    EXPECT_EQ(b->RecvFrom(buffer, sizeof(buffer), from, 0), 8);
    EXPECT_STREQ(buffer, "datagram");
    EXPECT_EQ(from.mAddress, kLoopback);
    a->Release();
    b->Release();
}

TEST(Sockets, Options)
{
    StreamSocket* s = NewStream();
    ASSERT_TRUE(s->Create());
    int32_t value = -1;
    ASSERT_TRUE(s->SetNoDelay(1));
    ASSERT_TRUE(s->GetNoDelay(value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(s->SetRouting(0));
    ASSERT_TRUE(s->GetRouting(value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(s->SetReceiveTimeout(1500));
    ASSERT_TRUE(s->GetReceiveTimeout(value));
    EXPECT_EQ(value, 1500);
    int32_t on = 0, seconds = 0;
    ASSERT_TRUE(s->SetLinger(1, 3));
    ASSERT_TRUE(s->GetLinger(on, seconds));
    EXPECT_EQ(on, 1);
    EXPECT_EQ(seconds, 3);
    ASSERT_TRUE(s->SetNonBlocking(1));
    ASSERT_TRUE(s->GetNonBlocking(value));
    EXPECT_EQ(value, 1);
    s->Close();
    EXPECT_FALSE(s->GetNoDelay(value));
    EXPECT_EQ(s->GetLastError(), EBADF);
    s->Release();
}

} // namespace
