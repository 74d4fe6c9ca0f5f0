#pragma once
// TdfBitfield: one 32-bit word of bits; generated subclasses add accessors for bit ranges.

#include <cstdint>

namespace Varda {

class TdfBitfield
{
public:
    TdfBitfield() = default;
    explicit TdfBitfield(uint32_t bits) : mBits(bits) {}
    virtual ~TdfBitfield() = default;
    uint32_t getBits() const { return mBits; }
    void setBits(uint32_t bits) { mBits = bits; }

protected:
    uint32_t mBits = 0;
};

} // namespace Varda
