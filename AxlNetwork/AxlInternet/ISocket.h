#pragma once
// The framework's socket interfaces: ISocket for what every socket has (handle, addresses,
// readiness waits, options), IStreamSocket for TCP and IDatagramSocket for UDP. Objects are
// reference-counted and found through AsInterface with the 32-bit identifiers below.
// Failing calls keep errno in the object (GetLastError) and return false, -1 or 128.
// Time-outs are milliseconds; -1 waits without limit.

#include <cstdint>

// Interface identifiers (AsInterface).
inline constexpr uint32_t kIIDSocket = 0x23E12220u;
inline constexpr uint32_t kIIDSocketBase = 0xEE3F516Eu;
inline constexpr uint32_t kIIDDatagramSocket = 0x23E12221u;
inline constexpr uint32_t kIIDStreamSocket = 0x23E12222u;
inline constexpr uint32_t kIIDSocketObject = 0x23E12230u; // 0x23E12230 to 0x23E12232
inline constexpr uint32_t kIIDSSLSettings = 0x0164C507u;

// Socket types (GetType) and stream states (IStreamSocket::State).
inline constexpr int32_t kSocketTypeStream = 1;
inline constexpr int32_t kSocketTypeDatagram = 2;
inline constexpr int32_t kSocketStateClosed = 0;
inline constexpr int32_t kSocketStateConnected = 2;
inline constexpr int32_t kSocketStateListening = 3;
inline constexpr int32_t kSocketStateShutDown = 4;

// Wait flags and the error answer of ISocket::Wait.
inline constexpr int32_t kSocketWaitRead = 1;
inline constexpr int32_t kSocketWaitWrite = 2;
inline constexpr int32_t kSocketWaitError = 128;

// An IPv4 socket address with room to spare (28 bytes); address and port in network order.
struct SocketAddress
{
    uint16_t mFamily = 2; // AF_INET
    uint16_t mPort = 0;
    uint32_t mAddress = 0;
    uint8_t mSpare[20] = {};

    static SocketAddress IPv4(uint32_t addressNetworkOrder, uint16_t portHostOrder);
    uint16_t GetPort() const; // host order
};
static_assert(sizeof(SocketAddress) == 28);

class ISocket
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0; // the last release destroys the object
    virtual void* AsInterface(uint32_t id) = 0;

    virtual uint32_t GetOwnerValue() const = 0;
    virtual void SetOwnerValue(uint32_t value) = 0;
    virtual int GetHandle() const = 0;
    virtual void SetHandle(int handle) = 0;
    virtual bool IsValid() const = 0;
    // Opens the system socket with the stored family, type and protocol.
    virtual bool Create() = 0;
    virtual bool BindStored() = 0;
    virtual bool Bind(const SocketAddress& address) = 0;
    virtual bool Shutdown(int how) = 0;
    // Clears the bound flag and closes the handle.
    virtual bool Close() = 0;
    virtual void SetParameters(int family, int type, int protocol) = 0;
    // A detached socket leaves its handle open when destroyed.
    virtual void SetDetached(bool detached) = 0;
    virtual const SocketAddress& GetLocalAddress() const = 0;
    virtual bool GetLocalAddress(SocketAddress& out, int handle) = 0;
    // Refused once bound.
    virtual bool SetLocalAddress(const SocketAddress& address) = 0;
    virtual const SocketAddress& GetPeerAddress() const = 0;
    virtual bool GetPeerAddress(SocketAddress& out, int handle) = 0;
    virtual void SetPeerAddress(const SocketAddress& address) = 0;
    virtual int32_t GetType() const = 0;
    // Bytes waiting; with a wait, 0 when nothing arrives in time. -1 on error.
    virtual int32_t BytesAvailable(int32_t waitMs) = 0;
    virtual bool WaitReadable(int32_t ms) = 0;
    virtual bool WaitWritable(int32_t ms) = 0;
    // Bit mask of the ready directions among flags; kSocketWaitError on error.
    virtual int32_t Wait(int32_t flags, int32_t ms) = 0;
    virtual int GetLastError() const = 0;

    // Options; booleans as 0 or 1, buffer sizes in bytes, time-outs in ms, linger in s.
    virtual bool GetBroadcast(int32_t& out) = 0;
    virtual bool SetBroadcast(int32_t value) = 0;
    virtual bool GetLinger(int32_t& on, int32_t& seconds) = 0;
    virtual bool SetLinger(int32_t on, int32_t seconds) = 0;
    virtual bool GetNonBlocking(int32_t& out) = 0;
    virtual bool SetNonBlocking(int32_t value) = 0;
    virtual bool GetRouting(int32_t& out) = 0;
    virtual bool SetRouting(int32_t value) = 0;
    virtual bool GetKeepAlive(int32_t& out) = 0;
    virtual bool SetKeepAlive(int32_t value) = 0;
    virtual bool GetReceiveBufferSize(int32_t& out) = 0;
    virtual bool SetReceiveBufferSize(int32_t value) = 0;
    virtual bool GetSendBufferSize(int32_t& out) = 0;
    virtual bool SetSendBufferSize(int32_t value) = 0;
    virtual bool GetReuseAddress(int32_t& out) = 0;
    virtual bool SetReuseAddress(int32_t value) = 0;
    virtual bool GetNoDelay(int32_t& out) = 0;
    virtual bool SetNoDelay(int32_t value) = 0;
    virtual bool GetSendTimeout(int32_t& out) = 0;
    virtual bool SetSendTimeout(int32_t ms) = 0;
    virtual bool GetReceiveTimeout(int32_t& out) = 0;
    virtual bool SetReceiveTimeout(int32_t ms) = 0;
    virtual bool GetOutOfBandInline(int32_t& out) = 0;
    virtual bool SetOutOfBandInline(int32_t value) = 0;

protected:
    virtual ~ISocket() = default;
};

class IStreamSocket
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void* AsInterface(uint32_t id) = 0;
    virtual ISocket* GetSocket() = 0;
    virtual bool Close() = 0;
    virtual bool Shutdown(int how) = 0;
    virtual bool Listen(int backlog) = 0;
    virtual bool Disconnect() = 0;
    // Stores the peer address, then Connect.
    virtual bool ConnectTo(const SocketAddress& address, bool& success, int32_t timeoutMs) = 0;
    // Connects to the stored peer; with a time-out above 0 gives up after it.
    virtual bool Connect(bool& success, int32_t timeoutMs) = 0;
    // kSocketStateConnected while the connection holds, else closed (or the stored state).
    virtual int32_t State() = 0;
    virtual void SetState(int32_t state) = 0;
    virtual bool WaitUntilReadable() = 0;
    virtual bool Accept(int& handle, SocketAddress& address, bool& success) = 0;
    virtual bool AcceptInto(IStreamSocket* target, bool& success) = 0;
    virtual void InitAccepted(int handle, const SocketAddress& address, int32_t state) = 0;
    // Bytes received, 0 when the peer closed, -1 on failure or time-out.
    virtual int32_t Recv(void* buffer, int32_t size, int flags) = 0;
    // Bytes sent, -1 on failure.
    virtual int32_t Send(const void* data, int32_t length, int flags) = 0;

protected:
    virtual ~IStreamSocket() = default;
};

class IDatagramSocket
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void* AsInterface(uint32_t id) = 0;
    virtual ISocket* GetSocket() = 0;
    virtual int32_t RecvFrom(void* buffer, int32_t size, SocketAddress& from, int flags) = 0;
    virtual int32_t SendToPeer(const void* data, int32_t length, int flags) = 0;
    virtual int32_t SendTo(const void* data, int32_t length, const SocketAddress& to) = 0;

protected:
    virtual ~IDatagramSocket() = default;
};

// The TLS settings of a TLS stream socket (kIIDSSLSettings).
class ISSLSettings
{
public:
    // The name the peer's certificate must carry; also sent as the server name.
    virtual void SetHostName(const char* host) = 0;
    virtual const char* GetHostName() const = 0;
    // 0 after a verified handshake; else the verification code of the last connect.
    virtual int32_t GetVerifyResult() const = 0;
    // Decrypted bytes waiting in the TLS layer (readable without touching the socket).
    virtual int32_t Pending() = 0;
    // True when the last receive or send gave nothing only because the TLS layer needs more
    // bytes first (a readable socket may carry records without application data, such as
    // the session tickets a server sends after the handshake): wait and try again.
    virtual bool WouldBlock() const { return false; }
    // Whether application data can be read now: 1 yes, 0 not yet (only TLS records without
    // data, such as session tickets, had arrived), -1 the connection failed or was closed.
    virtual int32_t PeekApplicationData() { return 1; }

protected:
    virtual ~ISSLSettings() = default;
};
