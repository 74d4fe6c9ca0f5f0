/*
 * Declares the shared state and operations on which the concrete socket classes build.
 * SetParameters and the addresses merely fill fields; Create and the bind calls then apply them to
 * a system socket, and Close ends its use while the object lives on and can be opened again.
 * Failures leave their errno in the object for GetLastError.
 */
#pragma once
// What every framework socket object has: the system handle (POSIX, close-on-exec), the
// local and peer addresses, family, type and protocol, the last errno, a value kept for the
// owner, the stream state and the bound, detached and non-blocking flags. Implements
// ISocket; StreamSocket and DatagramSocket add their own interface.

#include "AxlNetwork/AxlInternet/ISocket.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

// Constructor and destructor are protected, so only derived classes can be instantiated, and their
// objects end through Release rather than delete.
class SocketBase : public Zo::tCounted<ISocket>
{
public:
    // A copy would hold the same handle, and both objects would close it.
    SocketBase(const SocketBase&) = delete;
    SocketBase& operator=(const SocketBase&) = delete;

    uint32_t GetOwnerValue() const override { return mOwnerValue; }
    void SetOwnerValue(uint32_t value) override { mOwnerValue = value; }
    int GetHandle() const override { return mHandle; }
    // Only stores the number. The object then owns the handle and closes it on destruction unless
    // detached; a handle held before is not closed, so call Close first.
    void SetHandle(int handle) override { mHandle = handle; }
    bool IsValid() const override { return mHandle != -1; }
    bool Create() override;
    bool BindStored() override;
    bool Bind(const SocketAddress& address) override;
    bool Shutdown(int how) override;
    bool Close() override;
    void SetParameters(int family, int type, int protocol) override;
    void SetDetached(bool detached) override { mDetached = detached; }
    // The stored address, without asking the system; the overload with a handle does ask.
    const SocketAddress& GetLocalAddress() const override { return mLocalAddress; }
    bool GetLocalAddress(SocketAddress& out, int handle) override;
    bool SetLocalAddress(const SocketAddress& address) override;
    const SocketAddress& GetPeerAddress() const override { return mPeerAddress; }
    bool GetPeerAddress(SocketAddress& out, int handle) override;
    void SetPeerAddress(const SocketAddress& address) override { mPeerAddress = address; }
    int32_t GetType() const override { return mType; }
    int32_t BytesAvailable(int32_t waitMs) override;
    bool WaitReadable(int32_t ms) override;
    bool WaitWritable(int32_t ms) override;
    int32_t Wait(int32_t flags, int32_t ms) override;
    int GetLastError() const override { return mLastError; }

    bool GetBroadcast(int32_t& out) override;
    bool SetBroadcast(int32_t value) override;
    bool GetLinger(int32_t& on, int32_t& seconds) override;
    bool SetLinger(int32_t on, int32_t seconds) override;
    bool GetNonBlocking(int32_t& out) override;
    bool SetNonBlocking(int32_t value) override;
    bool GetRouting(int32_t& out) override;
    bool SetRouting(int32_t value) override;
    bool GetKeepAlive(int32_t& out) override;
    bool SetKeepAlive(int32_t value) override;
    bool GetReceiveBufferSize(int32_t& out) override;
    bool SetReceiveBufferSize(int32_t value) override;
    bool GetSendBufferSize(int32_t& out) override;
    bool SetSendBufferSize(int32_t value) override;
    bool GetReuseAddress(int32_t& out) override;
    bool SetReuseAddress(int32_t value) override;
    bool GetNoDelay(int32_t& out) override;
    bool SetNoDelay(int32_t value) override;
    bool GetSendTimeout(int32_t& out) override;
    bool SetSendTimeout(int32_t ms) override;
    bool GetReceiveTimeout(int32_t& out) override;
    bool SetReceiveTimeout(int32_t ms) override;
    bool GetOutOfBandInline(int32_t& out) override;
    bool SetOutOfBandInline(int32_t value) override;

protected:
    explicit SocketBase(int32_t type);
    ~SocketBase() override;

    // The answers every socket object gives: ISocket and the object itself; null otherwise.
    void* CommonInterface(uint32_t id);
    // Stores errno as the last error; returns false.
    bool Fail();
    // Create calls this; other successful calls in SocketBase.cpp leave an older error standing,
    // so GetLastError has a meaning only after a failure.
    void ClearError() { mLastError = 0; }
    bool GetIntOption(int level, int name, int32_t& out);
    bool SetIntOption(int level, int name, int32_t value);
    bool GetTimeOption(int name, int32_t& out);
    bool SetTimeOption(int name, int32_t ms);

    // -1 means no open socket.
    int mHandle = -1;
    // What BindStored binds to; changed by Bind even while bound, by SetLocalAddress only before.
    SocketAddress mLocalAddress;
    SocketAddress mPeerAddress;
    // The value of AF_INET, which Create passes to the system.
    int mFamily = 2;
    int32_t mType;
    int mProtocol = 0;
    int mLastError = 0;
    uint32_t mOwnerValue = 0;
    int32_t mState = kSocketStateClosed;
    // Set by a successful bind and cleared by Close.
    bool mBound = false;
    // Read by the destructor alone.
    bool mDetached = false;
    // The last mode set through SetNonBlocking; GetNonBlocking asks the system instead.
    bool mNonBlocking = false;
};
