#pragma once
// Little-endian fields of a game-server message, read in order with a read context. Each read
// fails (false, the value untouched) when the message holds fewer bytes than the field.

#include <cstdint>

namespace nOrvelNet {
class cMessage;
class cMessageReadContext;
}

class cLevelMessageReader
{
public:
    cLevelMessageReader(const nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context)
        : mMessage(message), mContext(context)
    {
    }
    bool U8(uint8_t& value);
    bool U16(uint16_t& value);
    bool U32(uint32_t& value);
    bool I64(int64_t& value);
    bool F32(float& value);
    // n raw bytes.
    bool Bytes(uint8_t* out, uint32_t n);

private:
    bool Little(uint64_t& value, uint32_t n);
    const nOrvelNet::cMessage& mMessage;
    nOrvelNet::cMessageReadContext& mContext;
};
