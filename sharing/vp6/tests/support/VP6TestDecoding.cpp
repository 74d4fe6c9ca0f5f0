/*
 * Wraps the decoder's C-style calls in an object and builds small frame descriptions for the
 * tests. Picture asks Info for the decoded frame and copies it, so a test can keep one picture
 * while it decodes the next.
 */
#include "sharing/vp6/tests/support/VP6TestDecoding.h"

namespace vp6test {

cTestDecoder::cTestDecoder(uint32_t width, uint32_t height)
{
    VP6_Initialize();
    VP6_Create(&mpDecoder, width, height);
}

cTestDecoder::~cTestDecoder()
{
    VP6_Destroy(&mpDecoder);
}

int32_t cTestDecoder::Decode(const std::vector<uint8_t>& frame)
{
    return VP6_DecodeFrame(mpDecoder, frame.data(), frame.size());
}

VP6FrameInfo cTestDecoder::Info()
{
    // Cleared first, so a field that the call does not write reads as 0, and a height of 0 makes
    // Picture return empty planes.
    VP6FrameInfo info{};
    VP6_GetFrame(mpDecoder, &info);
    return info;
}

Planes cTestDecoder::Picture()
{
    const VP6FrameInfo info = Info();
    Planes p;
    p.mWidth = info.mWidth;
    p.mHeight = info.mHeight;
    // Copies just the visible width of a row, so the planes are packed and y * width + x indexes
    // them whatever the stride.
    for (int32_t y = 0; y < info.mHeight; ++y)
        p.mY.insert(p.mY.end(), info.mpY + y * info.mLumaStride, info.mpY + y * info.mLumaStride + info.mWidth);
    for (int32_t y = 0; y < info.mChromaHeight; ++y)
    {
        p.mU.insert(p.mU.end(), info.mpU + y * info.mChromaStride, info.mpU + y * info.mChromaStride + info.mChromaWidth);
        p.mV.insert(p.mV.end(), info.mpV + y * info.mChromaStride, info.mpV + y * info.mChromaStride + info.mChromaWidth);
    }
    return p;
}

FrameDescription KeyFrame(uint32_t rows, uint32_t columns)
{
    FrameDescription f;
    f.mKey = true;
    f.mRows = rows;
    f.mColumns = columns;
    f.mMacroblocks.resize(static_cast<size_t>(rows) * columns);
    return f;
}

FrameDescription InterFrame(uint32_t rows, uint32_t columns, uint32_t mode)
{
    FrameDescription f = KeyFrame(rows, columns);
    f.mKey = false;
    for (auto& mb : f.mMacroblocks)
        mb.mMode = mode;
    return f;
}

} // namespace vp6test
