/*
 * Wraps a TCP descriptor and pairs it with a stored state that the calls here keep up to date. A
 * socket becomes connected either through Connect, which uses the stored peer address, or by
 * taking over an accepted descriptor in InitAccepted. State asks the system about the connection
 * only while the stored state says connected. Sends, receives and accepts are repeated when a
 * signal interrupts them.
 */
#include "AxlNetwork/AxlInternet/StreamSocket.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

void* StreamSocket::AsInterface(uint32_t id)
{
    // The cast comes before the conversion to void* because the IStreamSocket base may lie at
    // another address than the object itself; the caller can then cast straight back to
    // IStreamSocket*.
    if (id == kIIDStreamSocket)
        return static_cast<IStreamSocket*>(this);
    return CommonInterface(id);
}

bool StreamSocket::Close()
{
    mState = kSocketStateClosed;
    return SocketBase::Close();
}

bool StreamSocket::Shutdown(int how)
{
    mState = kSocketStateShutDown;
    return SocketBase::Shutdown(how);
}

bool StreamSocket::Listen(int backlog)
{
    if (::listen(mHandle, backlog) != 0)
        return Fail();
    mState = kSocketStateListening;
    return true;
}

bool StreamSocket::Disconnect()
{
    SocketBase::Close();
    return true;
}

bool StreamSocket::ConnectTo(const SocketAddress& address, bool& success, int32_t timeoutMs)
{
    SetPeerAddress(address);
    return Connect(success, timeoutMs);
}

bool StreamSocket::Connect(bool& success, int32_t timeoutMs)
{
    success = false;
    ClearError();
    if (mHandle == -1)
    {
        mLastError = EBADF;
        return false;
    }
    sockaddr_in s{};
    s.sin_family = AF_INET;
    // Port and address are copied without htons or htonl, so mPeerAddress must hold both in
    // network byte order, as Accept stores them.
    s.sin_port = mPeerAddress.mPort;
    s.sin_addr.s_addr = mPeerAddress.mAddress;

    const int flags = ::fcntl(mHandle, F_GETFL);
    if (flags < 0 || ::fcntl(mHandle, F_SETFL, flags | O_NONBLOCK) != 0)
        return Fail();
    int result = ::connect(mHandle, reinterpret_cast<const sockaddr*>(&s), sizeof(s));
    int error = result == 0 ? 0 : errno;
    // A signal does not cancel a connect: it goes on in the background, so EINTR is waited for
    // like EINPROGRESS instead of calling connect again.
    if (error == EINPROGRESS || error == EINTR)
    {
        pollfd p{};
        p.fd = mHandle;
        p.events = POLLOUT;
        // A zero or negative timeoutMs waits without limit. After a signal the wait starts again
        // with the full time, so 5000 ms interrupted after 3000 can last 8000.
        do
            result = ::poll(&p, 1, timeoutMs > 0 ? timeoutMs : -1);
        while (result < 0 && errno == EINTR);
        if (result == 0)
            error = ETIMEDOUT;
        else if (result < 0)
            error = errno;
        else
        {
            // Writable only means that the attempt has ended. SO_ERROR tells how, and puts 0 into
            // error when the connection stands.
            socklen_t length = sizeof(error);
            if (::getsockopt(mHandle, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    // Blocking mode comes back before the result is examined, so a failed attempt restores it too.
    // The connect result is already in error, since fcntl may change errno.
    if (!mNonBlocking)
        ::fcntl(mHandle, F_SETFL, flags & ~O_NONBLOCK);
    if (error != 0)
    {
        mLastError = error;
        return false;
    }
    mState = kSocketStateConnected;
    success = true;
    return true;
}

int32_t StreamSocket::State()
{
    if (mHandle == -1)
        return kSocketStateClosed;
    if (mState != kSocketStateConnected)
        return mState;
    pollfd p{};
    p.fd = mHandle;
    p.events = POLLIN;
    if (::poll(&p, 1, 0) < 0 || (p.revents & (POLLERR | POLLNVAL)))
        return mState = kSocketStateClosed;
    if (p.revents & (POLLIN | POLLHUP))
    {
        // Readable with nothing to read: the peer has closed.
        char byte;
        // The byte is only peeked, so the next Recv still gets it. Unread data keeps the state
        // connected even if the peer has already closed.
        if (::recv(mHandle, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
            return mState = kSocketStateClosed;
    }
    return mState;
}

bool StreamSocket::Accept(int& handle, SocketAddress& address, bool& success)
{
    success = false;
    sockaddr_in s{};
    socklen_t length = sizeof(s);
    int result;
    do
        result = ::accept4(mHandle, reinterpret_cast<sockaddr*>(&s), &length, SOCK_CLOEXEC);
    while (result < 0 && errno == EINTR);
    if (result < 0)
        return Fail();
    handle = result;
    address = SocketAddress::IPv4(s.sin_addr.s_addr, 0);
    // Stored directly to keep the network byte order that Connect expects.
    address.mPort = s.sin_port;
    success = true;
    return true;
}

bool StreamSocket::AcceptInto(IStreamSocket* target, bool& success)
{
    int handle = -1;
    SocketAddress address;
    if (!target || !Accept(handle, address, success))
        return false;
    target->InitAccepted(handle, address, kSocketStateConnected);
    return true;
}

void StreamSocket::InitAccepted(int handle, const SocketAddress& address, int32_t state)
{
    // The object takes over the descriptor. The old mHandle is overwritten without a close, so the
    // object must not hold an open one.
    mHandle = handle;
    mPeerAddress = address;
    mState = state;
}

int32_t StreamSocket::Recv(void* buffer, int32_t size, int flags)
{
    // This 0 looks the same as an orderly close by the peer, so a caller that wants to detect a
    // close must ask for at least one byte.
    if (size <= 0)
        return 0;
    ssize_t result;
    do
        result = ::recv(mHandle, buffer, static_cast<size_t>(size), flags);
    while (result < 0 && errno == EINTR);
    if (result < 0)
    {
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            Fail(); // a receive time-out is not kept as an error
        return -1;
    }
    return static_cast<int32_t>(result);
}

int32_t StreamSocket::Send(const void* data, int32_t length, int flags)
{
    if (length <= 0)
        return 0;
    ssize_t result;
    // One call may send only part of the data; the caller has to continue from the returned count.
    do
        result = ::send(mHandle, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    while (result < 0 && errno == EINTR);
    if (result < 0)
    {
        Fail();
        return -1;
    }
    return static_cast<int32_t>(result);
}
