#pragma once
// Test doubles for the HTTP wire code: a stream socket over an in-memory input (what the
// peer "sends", optionally handed out a few bytes per receive) that records what is sent,
// and a growable in-memory IStream for response bodies and trace output. Header-only, so
// the fuzz targets can use them too.

#include "AxlNetwork/AxlInternet/ISocket.h"
#include "Core/AxlKernel/io/IStream.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace AxlTest {

class cStringStream final : public Zo::IO::IStream
{
public:
    std::string mData;
    uint32_t mPosition = 0;
    bool mFailWrites = false;

    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; } // lives on the test's stack
    uint32_t GetType() override { return 0x54535452; }
    int32_t GetAccessFlags() override { return Zo::IO::kAccessFlagReadWrite; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return static_cast<uint32_t>(mData.size()); }
    bool SetSize(uint32_t size) override
    {
        mData.resize(size);
        mPosition = std::min(mPosition, size);
        return true;
    }
    int32_t GetPosition(int32_t type) override
    {
        return type == Zo::IO::kPositionTypeBegin ? static_cast<int32_t>(mPosition)
               : type == Zo::IO::kPositionTypeEnd ? static_cast<int32_t>(mPosition) - static_cast<int32_t>(mData.size())
                                                   : 0;
    }
    bool SetPosition(int32_t offset, int32_t type) override
    {
        const int64_t base = type == Zo::IO::kPositionTypeCurrent ? mPosition
                             : type == Zo::IO::kPositionTypeEnd   ? static_cast<int64_t>(mData.size())
                                                                  : 0;
        if (base + offset < 0 || base + offset > static_cast<int64_t>(mData.size()))
            return false;
        mPosition = static_cast<uint32_t>(base + offset);
        return true;
    }
    uint32_t GetAvailable() override { return static_cast<uint32_t>(mData.size()) - mPosition; }
    uint32_t Read(void* data, uint32_t size) override
    {
        const uint32_t n = std::min(size, GetAvailable());
        memcpy(data, mData.data() + mPosition, n);
        mPosition += n;
        return n;
    }
    bool Flush() override { return true; }
    bool Write(const void* data, uint32_t size) override
    {
        if (mFailWrites)
            return false;
        if (mPosition + size > mData.size())
            mData.resize(mPosition + size);
        memcpy(mData.data() + mPosition, data, size);
        mPosition += size;
        return true;
    }

private:
    int32_t mRefs = 1;
};

// Everything not needed by the wire code answers as a connected, idle socket.
class cMemorySocket final : public ISocket, public IStreamSocket
{
public:
    std::string mInput;       // what the peer sends
    size_t mOffset = 0;
    size_t mPiece = 0;        // bytes per receive at most; 0 = no limit
    std::string mSent;        // what was sent to the peer

    explicit cMemorySocket(std::string input = "") : mInput(std::move(input)) {}

    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override
    {
        if (id == kIIDStreamSocket)
            return static_cast<IStreamSocket*>(this);
        if (id == kIIDSocket)
            return static_cast<ISocket*>(this);
        return nullptr;
    }
    ISocket* GetSocket() override { return this; }

    // ISocket
    uint32_t GetOwnerValue() const override { return 0; }
    void SetOwnerValue(uint32_t) override {}
    int GetHandle() const override { return 3; }
    void SetHandle(int) override {}
    bool IsValid() const override { return true; }
    bool Create() override { return true; }
    bool BindStored() override { return true; }
    bool Bind(const SocketAddress&) override { return true; }
    bool Shutdown(int) override { return true; }
    bool Close() override { return true; }
    void SetParameters(int, int, int) override {}
    void SetDetached(bool) override {}
    const SocketAddress& GetLocalAddress() const override { return mAddress; }
    bool GetLocalAddress(SocketAddress&, int) override { return false; }
    bool SetLocalAddress(const SocketAddress&) override { return false; }
    const SocketAddress& GetPeerAddress() const override { return mAddress; }
    bool GetPeerAddress(SocketAddress&, int) override { return false; }
    void SetPeerAddress(const SocketAddress&) override {}
    int32_t GetType() const override { return kSocketTypeStream; }
    int32_t BytesAvailable(int32_t) override { return static_cast<int32_t>(mInput.size() - mOffset); }
    // The end of the input reads as the peer's close: readable, and then 0 bytes.
    bool WaitReadable(int32_t) override { return true; }
    bool WaitWritable(int32_t) override { return true; }
    int32_t Wait(int32_t flags, int32_t) override { return flags & (kSocketWaitRead | kSocketWaitWrite); }
    int GetLastError() const override { return 0; }
    bool GetBroadcast(int32_t&) override { return false; }
    bool SetBroadcast(int32_t) override { return false; }
    bool GetLinger(int32_t&, int32_t&) override { return false; }
    bool SetLinger(int32_t, int32_t) override { return false; }
    bool GetNonBlocking(int32_t&) override { return false; }
    bool SetNonBlocking(int32_t) override { return false; }
    bool GetRouting(int32_t&) override { return false; }
    bool SetRouting(int32_t) override { return false; }
    bool GetKeepAlive(int32_t&) override { return false; }
    bool SetKeepAlive(int32_t) override { return false; }
    bool GetReceiveBufferSize(int32_t&) override { return false; }
    bool SetReceiveBufferSize(int32_t) override { return false; }
    bool GetSendBufferSize(int32_t&) override { return false; }
    bool SetSendBufferSize(int32_t) override { return false; }
    bool GetReuseAddress(int32_t&) override { return false; }
    bool SetReuseAddress(int32_t) override { return false; }
    bool GetNoDelay(int32_t&) override { return false; }
    bool SetNoDelay(int32_t) override { return false; }
    bool GetSendTimeout(int32_t&) override { return false; }
    bool SetSendTimeout(int32_t) override { return false; }
    bool GetReceiveTimeout(int32_t&) override { return false; }
    bool SetReceiveTimeout(int32_t) override { return false; }
    bool GetOutOfBandInline(int32_t&) override { return false; }
    bool SetOutOfBandInline(int32_t) override { return false; }

    // IStreamSocket
    bool Listen(int) override { return false; }
    bool Disconnect() override { return true; }
    bool ConnectTo(const SocketAddress&, bool& success, int32_t) override { return success = true; }
    bool Connect(bool& success, int32_t) override { return success = true; }
    int32_t State() override { return kSocketStateConnected; }
    void SetState(int32_t) override {}
    bool WaitUntilReadable() override { return true; }
    bool Accept(int&, SocketAddress&, bool& success) override { return success = false; }
    bool AcceptInto(IStreamSocket*, bool& success) override { return success = false; }
    void InitAccepted(int, const SocketAddress&, int32_t) override {}
    int32_t Recv(void* buffer, int32_t size, int) override
    {
        size_t n = std::min(static_cast<size_t>(size), mInput.size() - mOffset);
        if (mPiece)
            n = std::min(n, mPiece);
        memcpy(buffer, mInput.data() + mOffset, n);
        mOffset += n;
        return static_cast<int32_t>(n);
    }
    int32_t Send(const void* data, int32_t length, int) override
    {
        mSent.append(static_cast<const char*>(data), static_cast<size_t>(length));
        return length;
    }

private:
    SocketAddress mAddress;
};

} // namespace AxlTest
