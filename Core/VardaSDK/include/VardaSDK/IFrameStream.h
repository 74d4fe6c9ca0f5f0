#pragma once
// IFrameStream: the byte stream under a frame transport (a plain or secure connection of
// the network library, or a fake in tests).

#include <cstdint>

namespace Varda {

class IFrameStream
{
public:
    virtual ~IFrameStream() = default;
    // Starts connecting; 0 on success, anything else is a failure.
    virtual int connect(bool secure, const char* host, uint32_t address, int port) = 0;
    virtual void disconnect() = 0;
    // Gives the stream time to make progress.
    virtual void pump() = 0;
    // -1 failed, 0 still connecting, positive connected.
    virtual int status() = 0;
    // Bytes read (0 when none are ready), negative when the peer closed or the stream failed.
    virtual int read(uint8_t* buffer, int size) = 0;
    // Bytes taken (0 when it cannot take any now), negative on failure.
    virtual int send(const uint8_t* data, int size) = 0;
    // Why the stream failed, once status is -1: the network library's failure code (-1 host
    // not found, -2 no connection, -3 bad certificate, -4 certificate of another host, -5
    // certificate of no trusted authority, -6 protocol error, -7 record too large); 0 unknown.
    virtual int failure() { return 0; }
};

} // namespace Varda
