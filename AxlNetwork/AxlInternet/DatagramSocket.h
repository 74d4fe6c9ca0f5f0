#pragma once
// A UDP socket object: send to the stored peer or a given address, receive with the sender.

#include "AxlNetwork/AxlInternet/SocketBase.h"

class DatagramSocket final : public SocketBase, public IDatagramSocket
{
public:
    DatagramSocket() : SocketBase(kSocketTypeDatagram) {}

    int32_t AddRef() override { return SocketBase::AddRef(); }
    int32_t Release() override { return SocketBase::Release(); }
    void* AsInterface(uint32_t id) override;
    ISocket* GetSocket() override { return this; }

    int32_t RecvFrom(void* buffer, int32_t size, SocketAddress& from, int flags) override;
    int32_t SendToPeer(const void* data, int32_t length, int flags) override;
    int32_t SendTo(const void* data, int32_t length, const SocketAddress& to) override;

private:
    ~DatagramSocket() override = default;
};
