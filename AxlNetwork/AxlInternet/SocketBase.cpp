/*
 * Implements the common socket operations as thin layers over the POSIX calls. Each call works on
 * the stored handle, except the two address queries that take a handle as a parameter. A failing
 * system call goes through Fail, which keeps errno, and the caller gets false, -1 or the wait
 * error bit. Readiness is tested with poll, and the option methods share four helpers for integer
 * and time values. The usual order is Create, options, bind, use, Close.
 */
#include "AxlNetwork/AxlInternet/SocketBase.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

SocketAddress SocketAddress::IPv4(uint32_t addressNetworkOrder, uint16_t portHostOrder)
{
    SocketAddress a;
    a.mFamily = AF_INET;
    // Only the port changes byte order, as the address already comes in network order. Port 80 is
    // stored as the bytes 0x00 0x50.
    a.mPort = htons(portHostOrder);
    a.mAddress = addressNetworkOrder;
    return a;
}

uint16_t SocketAddress::GetPort() const
{
    return ntohs(mPort);
}

namespace {

// Port and address are copied unconverted, both sides being in network order. The family is fixed
// to IPv4 whatever mFamily holds.
sockaddr_in ToSystem(const SocketAddress& a)
{
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_port = a.mPort;
    s.sin_addr.s_addr = a.mAddress;
    return s;
}

SocketAddress FromSystem(const sockaddr_in& s)
{
    SocketAddress a;
    a.mFamily = s.sin_family;
    a.mPort = s.sin_port;
    a.mAddress = s.sin_addr.s_addr;
    return a;
}

} // namespace

SocketBase::SocketBase(int32_t type) : mType(type) {}

SocketBase::~SocketBase()
{
    // A detached handle stays open, so someone else must close it.
    if (mHandle != -1 && !mDetached)
        ::close(mHandle);
}

// The pointer comes back as void, so the caller must cast it to the type that belongs to the
// identifier: ISocket for the first two, SocketBase for the range of three. No reference is added
// here.
void* SocketBase::CommonInterface(uint32_t id)
{
    if (id == kIIDSocket || id == kIIDSocketBase)
        return static_cast<ISocket*>(this);
    if (id >= kIIDSocketObject && id <= kIIDSocketObject + 2)
        return this;
    return nullptr;
}

// Must run directly after the failing call, before anything else can overwrite errno. Returning
// false lets callers write "return Fail()".
bool SocketBase::Fail()
{
    mLastError = errno;
    return false;
}

bool SocketBase::Create()
{
    ClearError();
    // Any type other than datagram opens a stream socket. The close-on-exec flag keeps the handle
    // from leaking into programs started by this process.
    const int kind = (mType == kSocketTypeDatagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC;
    const int handle = ::socket(mFamily, kind, mProtocol);
    if (handle < 0)
        return Fail();
    mHandle = handle;
    return true;
}

bool SocketBase::BindStored()
{
    const sockaddr_in s = ToSystem(mLocalAddress);
    if (::bind(mHandle, reinterpret_cast<const sockaddr*>(&s), sizeof(s)) != 0)
        return Fail();
    // Set only after success; from here on SetLocalAddress refuses until Close. With port 0 the
    // system picks a port, which mLocalAddress does not show: ask GetLocalAddress with the handle.
    mBound = true;
    return true;
}

bool SocketBase::Bind(const SocketAddress& address)
{
    // Stored before the attempt, so a failed bind leaves the new address in place.
    mLocalAddress = address;
    return BindStored();
}

bool SocketBase::Shutdown(int how)
{
    if (::shutdown(mHandle, how) != 0)
        return Fail();
    return true;
}

bool SocketBase::Close()
{
    mBound = false;
    if (mHandle == -1)
        return true;
    // The member is reset before the system call, so even a failing close cannot lead to a second
    // one on a number the system may have given to another file. Closing an already closed socket
    // succeeds. The detached flag is not consulted here.
    const int handle = mHandle;
    mHandle = -1;
    if (::close(handle) != 0)
        return Fail();
    return true;
}

// Takes effect at the next Create; an open handle is not changed.
void SocketBase::SetParameters(int family, int type, int protocol)
{
    mFamily = family;
    mType = type;
    mProtocol = protocol;
}

// Asks the system about the given handle, which need not be this object's own. The stored address
// is not updated, and out keeps its value on failure.
bool SocketBase::GetLocalAddress(SocketAddress& out, int handle)
{
    sockaddr_in s{};
    socklen_t length = sizeof(s);
    if (::getsockname(handle, reinterpret_cast<sockaddr*>(&s), &length) != 0)
        return Fail();
    out = FromSystem(s);
    return true;
}

bool SocketBase::SetLocalAddress(const SocketAddress& address)
{
    if (mBound)
        return false;
    mLocalAddress = address;
    return true;
}

bool SocketBase::GetPeerAddress(SocketAddress& out, int handle)
{
    sockaddr_in s{};
    socklen_t length = sizeof(s);
    if (::getpeername(handle, reinterpret_cast<sockaddr*>(&s), &length) != 0)
        return Fail();
    out = FromSystem(s);
    return true;
}

// Returns 0 on time-out. Asking for both directions (flags 3) gives 3 when both are ready, 2 when
// only writing is possible, and 128 on error.
int32_t SocketBase::Wait(int32_t flags, int32_t ms)
{
    pollfd p{};
    p.fd = mHandle;
    if (flags & kSocketWaitRead)
        p.events |= POLLIN;
    if (flags & kSocketWaitWrite)
        p.events |= POLLOUT;
    int result;
    // A signal can interrupt poll; that is not a failure, so the wait is repeated.
    do
        result = ::poll(&p, 1, ms < 0 ? -1 : ms);
    while (result < 0 && errno == EINTR);
    // POLLNVAL means the handle is not open. poll itself succeeded then, so errno says nothing and
    // is not stored.
    if (result < 0 || (p.revents & POLLNVAL))
    {
        if (result < 0)
            Fail();
        return kSocketWaitError;
    }
    int32_t ready = 0;
    // An error or hang-up makes the next call answer at once, so it counts as ready.
    const short hang = POLLERR | POLLHUP;
    // If the peer hangs up during a wait for reading, the answer is 1, and the following receive
    // reports the end or the error.
    if ((flags & kSocketWaitRead) && (p.revents & (POLLIN | hang)))
        ready |= kSocketWaitRead;
    if ((flags & kSocketWaitWrite) && (p.revents & (POLLOUT | hang)))
        ready |= kSocketWaitWrite;
    return ready;
}

// False covers both a time-out and an error.
bool SocketBase::WaitReadable(int32_t ms)
{
    const int32_t r = Wait(kSocketWaitRead, ms);
    return r != kSocketWaitError && (r & kSocketWaitRead);
}

bool SocketBase::WaitWritable(int32_t ms)
{
    const int32_t r = Wait(kSocketWaitWrite, ms);
    return r != kSocketWaitError && (r & kSocketWaitWrite);
}

int32_t SocketBase::BytesAvailable(int32_t waitMs)
{
    // Zero skips the wait and just asks for the count; -1 waits without limit. When a stream's
    // peer has closed, the wait ends with nothing queued, so 0 does not prove that the connection
    // still holds.
    if (waitMs != 0 && !WaitReadable(waitMs))
        return 0;
    int count = 0;
    if (::ioctl(mHandle, FIONREAD, &count) != 0)
    {
        Fail();
        return -1;
    }
    return count;
}

bool SocketBase::GetIntOption(int level, int name, int32_t& out)
{
    // Read into a local first, so out stays unchanged when the call fails.
    int value = 0;
    socklen_t length = sizeof(value);
    if (::getsockopt(mHandle, level, name, &value, &length) != 0)
        return Fail();
    out = value;
    return true;
}

bool SocketBase::SetIntOption(int level, int name, int32_t value)
{
    const int v = value;
    if (::setsockopt(mHandle, level, name, &v, sizeof(v)) != 0)
        return Fail();
    return true;
}

bool SocketBase::GetTimeOption(int name, int32_t& out)
{
    timeval t{};
    socklen_t length = sizeof(t);
    if (::getsockopt(mHandle, SOL_SOCKET, name, &t, &length) != 0)
        return Fail();
    // Whole milliseconds, the rest cut off: 1 s and 500000 µs give 1500. A result of 0 means no
    // time-out is set.
    out = static_cast<int32_t>(t.tv_sec * 1000 + t.tv_usec / 1000);
    return true;
}

bool SocketBase::SetTimeOption(int name, int32_t ms)
{
    timeval t{};
    // 1500 ms becomes 1 s and 500000 µs. Zero and negative values leave the structure at zero,
    // which the system takes as no time-out.
    if (ms > 0)
    {
        t.tv_sec = ms / 1000;
        t.tv_usec = (ms % 1000) * 1000;
    }
    if (::setsockopt(mHandle, SOL_SOCKET, name, &t, sizeof(t)) != 0)
        return Fail();
    return true;
}

bool SocketBase::GetBroadcast(int32_t& out) { return GetIntOption(SOL_SOCKET, SO_BROADCAST, out); }
bool SocketBase::SetBroadcast(int32_t value) { return SetIntOption(SOL_SOCKET, SO_BROADCAST, value ? 1 : 0); }

bool SocketBase::GetLinger(int32_t& on, int32_t& seconds)
{
    linger l{};
    socklen_t length = sizeof(l);
    if (::getsockopt(mHandle, SOL_SOCKET, SO_LINGER, &l, &length) != 0)
        return Fail();
    on = l.l_onoff ? 1 : 0;
    seconds = l.l_linger;
    return true;
}

// On with 0 seconds makes closing a TCP connection drop unsent data and reset it; on with more
// seconds lets close wait that long for the data to go out.
bool SocketBase::SetLinger(int32_t on, int32_t seconds)
{
    linger l{};
    l.l_onoff = on ? 1 : 0;
    l.l_linger = seconds;
    if (::setsockopt(mHandle, SOL_SOCKET, SO_LINGER, &l, sizeof(l)) != 0)
        return Fail();
    return true;
}

bool SocketBase::GetNonBlocking(int32_t& out)
{
    const int flags = ::fcntl(mHandle, F_GETFL);
    if (flags < 0)
        return Fail();
    out = (flags & O_NONBLOCK) ? 1 : 0;
    return true;
}

bool SocketBase::SetNonBlocking(int32_t value)
{
    const int flags = ::fcntl(mHandle, F_GETFL);
    // The current flags are read first and only O_NONBLOCK is changed, so the other status flags
    // survive.
    if (flags < 0 || ::fcntl(mHandle, F_SETFL, value ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) != 0)
        return Fail();
    mNonBlocking = value != 0;
    return true;
}

bool SocketBase::GetRouting(int32_t& out)
{
    int32_t dontRoute = 0;
    if (!GetIntOption(SOL_SOCKET, SO_DONTROUTE, dontRoute))
        return false;
    // The system option means "do not route", so the value is inverted here and in SetRouting:
    // routing 1 is SO_DONTROUTE 0.
    out = dontRoute ? 0 : 1;
    return true;
}

bool SocketBase::SetRouting(int32_t value) { return SetIntOption(SOL_SOCKET, SO_DONTROUTE, value ? 0 : 1); }
bool SocketBase::GetKeepAlive(int32_t& out) { return GetIntOption(SOL_SOCKET, SO_KEEPALIVE, out); }
bool SocketBase::SetKeepAlive(int32_t value) { return SetIntOption(SOL_SOCKET, SO_KEEPALIVE, value ? 1 : 0); }
bool SocketBase::GetReceiveBufferSize(int32_t& out) { return GetIntOption(SOL_SOCKET, SO_RCVBUF, out); }
// Linux doubles the requested size for its own bookkeeping and limits it, so the getter can return
// a different number than was set. The send buffer behaves alike.
bool SocketBase::SetReceiveBufferSize(int32_t value) { return SetIntOption(SOL_SOCKET, SO_RCVBUF, value); }
bool SocketBase::GetSendBufferSize(int32_t& out) { return GetIntOption(SOL_SOCKET, SO_SNDBUF, out); }
bool SocketBase::SetSendBufferSize(int32_t value) { return SetIntOption(SOL_SOCKET, SO_SNDBUF, value); }
bool SocketBase::GetReuseAddress(int32_t& out) { return GetIntOption(SOL_SOCKET, SO_REUSEADDR, out); }
// Has to be set before binding to help with an address still held by old connections.
bool SocketBase::SetReuseAddress(int32_t value) { return SetIntOption(SOL_SOCKET, SO_REUSEADDR, value ? 1 : 0); }
// A TCP-level option: on a datagram socket the call fails.
bool SocketBase::GetNoDelay(int32_t& out) { return GetIntOption(IPPROTO_TCP, TCP_NODELAY, out); }
bool SocketBase::SetNoDelay(int32_t value) { return SetIntOption(IPPROTO_TCP, TCP_NODELAY, value ? 1 : 0); }
bool SocketBase::GetSendTimeout(int32_t& out) { return GetTimeOption(SO_SNDTIMEO, out); }
bool SocketBase::SetSendTimeout(int32_t ms) { return SetTimeOption(SO_SNDTIMEO, ms); }
bool SocketBase::GetReceiveTimeout(int32_t& out) { return GetTimeOption(SO_RCVTIMEO, out); }
bool SocketBase::SetReceiveTimeout(int32_t ms) { return SetTimeOption(SO_RCVTIMEO, ms); }
bool SocketBase::GetOutOfBandInline(int32_t& out) { return GetIntOption(SOL_SOCKET, SO_OOBINLINE, out); }
bool SocketBase::SetOutOfBandInline(int32_t value) { return SetIntOption(SOL_SOCKET, SO_OOBINLINE, value ? 1 : 0); }
