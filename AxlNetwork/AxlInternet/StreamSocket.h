#pragma once
// A TCP socket object: listen, connect with a time-out, accept, send and receive. A connect
// with a time-out runs non-blocking and polls, so the descriptor is never touched by another
// thread; sends never raise SIGPIPE.

#include "AxlNetwork/AxlInternet/SocketBase.h"

class StreamSocket : public SocketBase, public IStreamSocket
{
public:
    StreamSocket() : SocketBase(kSocketTypeStream) {}

    int32_t AddRef() override { return SocketBase::AddRef(); }
    int32_t Release() override { return SocketBase::Release(); }
    void* AsInterface(uint32_t id) override;
    ISocket* GetSocket() override { return this; }

    bool Close() override;
    bool Shutdown(int how) override;
    bool Listen(int backlog) override;
    bool Disconnect() override;
    bool ConnectTo(const SocketAddress& address, bool& success, int32_t timeoutMs) override;
    bool Connect(bool& success, int32_t timeoutMs) override;
    int32_t State() override;
    void SetState(int32_t state) override { mState = state; }
    bool WaitUntilReadable() override { return WaitReadable(-1); }
    bool Accept(int& handle, SocketAddress& address, bool& success) override;
    bool AcceptInto(IStreamSocket* target, bool& success) override;
    void InitAccepted(int handle, const SocketAddress& address, int32_t state) override;
    int32_t Recv(void* buffer, int32_t size, int flags) override;
    int32_t Send(const void* data, int32_t length, int flags) override;

protected:
    ~StreamSocket() override = default;
};
