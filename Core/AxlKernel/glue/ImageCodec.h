#pragma once
// The codec side of an open image, as the image reader and writer see it when they close.

#include <cstdint>

namespace Pixor {

class IImageCodec
{
public:
    virtual ~IImageCodec() = default;
    // Finishes the image opened under handle (reading: ends decoding; writing: completes the
    // encoded image on the stream).
    virtual void Finish(uint32_t handle) = 0;
};

} // namespace Pixor
