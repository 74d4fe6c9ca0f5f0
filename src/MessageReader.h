#pragma once
// Little-endian fields of a game-server message, read in order with a read context. Each read
// fails (false, the value untouched, the context where it was) when the message holds fewer
// bytes than the field. Every handler of incoming messages reads through this one reader.

#include <cstdint>

namespace nOrvelNet {

class cMessage;
class cMessageReadContext;

class cMessageReader
{
public:
    cMessageReader(const cMessage& message, cMessageReadContext& context) : mMessage(message), mContext(context) {}
    bool U8(uint8_t& value);
    bool U16(uint16_t& value);
    bool U32(uint32_t& value);
    bool I64(int64_t& value);
    bool F32(float& value);
    // n raw bytes.
    bool Bytes(uint8_t* out, uint32_t n);
    // Payload bytes not read yet.
    uint32_t Remaining() const;

private:
    bool Little(uint64_t& value, uint32_t n);
    const cMessage& mMessage;
    cMessageReadContext& mContext;
};

} // namespace nOrvelNet
