#pragma once
// VideoRenderable: one decoded frame as it circulates between the decode thread, the player and
// the video output. The buffers come from the renderable allocator; the capacities are what it
// gave, the data sizes what the last decode wrote (the first is 0 when nothing was produced).

#include <cstdint>

namespace Movie {

constexpr uint32_t kVideoRenderableTag = 0x37047734;

enum eRenderableFormat : uint32_t
{
    kFormatYuv420 = 0,          // planar 4:2:0: Y, then U, then V
    kFormatYuv420Borders = 1,   // the same with the decoder's borders
    kFormatPacked32 = 3,        // packed 32-bit pixels
    kFormatNone = 4,            // no buffers yet
};

struct VideoRenderable
{
    uint32_t mTag = kVideoRenderableTag;
    uint8_t* mpData[3] = {};
    uint32_t mDataSize[3] = {};
    uint32_t mStride[3] = {};
    uint32_t mCapacity[3] = {};
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mFormat = kFormatNone;
    uint32_t mFrameNumber = 0;
    uint32_t mUseCount = 0;
    uint8_t mDone = 0;
    uint8_t mRepeat = 0;
    uint8_t mBottomUp = 0;  // the rows are to be shown in reverse order
};

} // namespace Movie
