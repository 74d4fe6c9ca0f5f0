#pragma once
// Animated GIFs from a sheet of frames: a square grid of equal tiles in one 32-bit image
// (bytes blue, green, red, alpha). All tiles share one palette of 255 colours built over the
// whole sheet plus a transparent entry 255 (pixels with alpha below 250); the frames loop for
// ever.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

namespace Pixor {

struct AnimatedGIFRequest
{
    const void* mSheet = nullptr; // width x height 32-bit pixels, row pitch 4 x width
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mFrameWidth = 0;        // tiles per row = width / frame width
    const int32_t* mOrder = nullptr; // frame count entries, or null: step i writes the tile whose entry is i
    int32_t mFrameCount = 0;
    float mFrameRate = 0.0f;        // frames per second
    bool mHoldLast = false;         // the last frame 10 more times
    int32_t mDitherMode = kDitherModeDefault;
    static constexpr int32_t kDitherModeDefault = 1;
};

// Writes the GIF to the stream; false when the request is unusable, the writer does not open
// or a frame is refused.
bool WriteAnimatedGIF(Zo::IO::IStream* stream, const AnimatedGIFRequest& request);

} // namespace Pixor
