#pragma once
// Test helpers around the decoder: a decoder owned by an object, planes copied out of a
// decoded picture, and small frame descriptions.

#include "sharing/vp6/VP6Decoder.h"
#include "sharing/vp6/VP6FormatData.h"
#include "sharing/vp6/tests/support/VP6TestEncoder.h"

#include <cstdint>
#include <vector>

namespace vp6test {

struct Planes
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    std::vector<uint8_t> mY, mU, mV;
    bool operator==(const Planes& o) const
    {
        return mWidth == o.mWidth && mHeight == o.mHeight && mY == o.mY && mU == o.mU && mV == o.mV;
    }
};

// A decoder of the given size, destroyed with the object.
class cTestDecoder
{
public:
    cTestDecoder(uint32_t width, uint32_t height);
    ~cTestDecoder();
    cTestDecoder(const cTestDecoder&) = delete;
    cTestDecoder& operator=(const cTestDecoder&) = delete;

    int32_t Decode(const std::vector<uint8_t>& frame);
    Planes Picture();
    VP6FrameInfo Info();
    VP6Decoder* Get() { return mpDecoder; }

private:
    VP6Decoder* mpDecoder = nullptr;
};

// A key frame of rows x columns macroblocks, every block without coefficients.
FrameDescription KeyFrame(uint32_t rows, uint32_t columns);
// An inter frame of the same size, every macroblock in the given mode.
FrameDescription InterFrame(uint32_t rows, uint32_t columns, uint32_t mode);

} // namespace vp6test
