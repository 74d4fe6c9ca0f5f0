#pragma once
// KeldFrameStream: a frame stream over the network library's stream connection (SSL 3.0
// or plain TCP). The record is made in the SDK's memory group and freed on destruction.

#include "Core/VardaSDK/include/VardaSDK/IFrameStream.h"

struct KeldSsl;

namespace Varda {

class KeldFrameStream final : public IFrameStream
{
public:
    // The network library's memory group id under which the SDK's allocations are made.
    static constexpr uint32_t kKeldGroupId = 0x6FFFFFFF;

    KeldFrameStream();
    ~KeldFrameStream() override;
    KeldFrameStream(const KeldFrameStream&) = delete;
    KeldFrameStream& operator=(const KeldFrameStream&) = delete;

    int connect(bool secure, const char* host, uint32_t address, int port) override;
    void disconnect() override;
    void pump() override;
    int status() override;
    int read(uint8_t* buffer, int size) override;
    int send(const uint8_t* data, int size) override;
    int failure() override;

private:
    KeldSsl* mSsl = nullptr;
};

} // namespace Varda
