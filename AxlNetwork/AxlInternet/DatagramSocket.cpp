/*
 * Sends and receives single IPv4 datagrams through the handle kept by SocketBase, translating
 * between SocketAddress and sockaddr_in. SendToPeer goes through SendTo with the stored peer
 * address. Both directions repeat a call interrupted by a signal, and on any other error call Fail
 * and return -1; a size of zero or less returns 0 with no system call.
 */
#include "AxlNetwork/AxlInternet/DatagramSocket.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

void* DatagramSocket::AsInterface(uint32_t id)
{
    if (id == kIIDDatagramSocket)
        return static_cast<IDatagramSocket*>(this);
    return CommonInterface(id);
}

int32_t DatagramSocket::RecvFrom(void* buffer, int32_t size, SocketAddress& from, int flags)
{
    if (size <= 0)
        return 0;
    sockaddr_in s{};
    socklen_t length = sizeof(s);
    ssize_t result;
    do
        result = ::recvfrom(mHandle, buffer, static_cast<size_t>(size), flags, reinterpret_cast<sockaddr*>(&s),
                            &length);
    while (result < 0 && errno == EINTR);
    if (result < 0)
    {
        Fail();
        return -1;
    }
    from = SocketAddress::IPv4(s.sin_addr.s_addr, 0);
    // The port is copied in network byte order, just as SendTo puts mPort into sin_port, so a
    // received sender address can be answered unchanged.
    from.mPort = s.sin_port;
    return static_cast<int32_t>(result);
}

int32_t DatagramSocket::SendToPeer(const void* data, int32_t length, int)
{
    return SendTo(data, length, mPeerAddress);
}

int32_t DatagramSocket::SendTo(const void* data, int32_t length, const SocketAddress& to)
{
    if (length <= 0)
        return 0;
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_port = to.mPort;
    s.sin_addr.s_addr = to.mAddress;
    ssize_t result;
    do
        result = ::sendto(mHandle, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&s), sizeof(s));
    while (result < 0 && errno == EINTR);
    if (result < 0)
    {
        Fail();
        return -1;
    }
    return static_cast<int32_t>(result);
}
